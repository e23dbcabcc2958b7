// A statement of the embedded engine: the Oracle text translated for SQLite, run on the
// per-handle session (see session.h).
#pragma once

#include "platform/engine/statement.h"

namespace vorna::engine {

class SqliteStatement final : public StatementBackend {
public:
    SqliteStatement(Session* session, std::shared_ptr<Program> program);
    ~SqliteStatement() override;

    void bind(std::string_view name, const Value& value) override;
    bool hasParameter(std::string_view name) const override;
    std::vector<std::string> parameterNames() const override;
    void clearBindings() override;
    bool step() override;
    void reset() override;
    int columnCount() const override;
    std::string columnName(int index) const override;
    ColumnKind columnKind(int index) const override;
    Value column(int index) const override;
    bool columnIsNull(int index) const override;
    std::int64_t changes() const override;
    const std::string& oracleText() const override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace vorna::engine
