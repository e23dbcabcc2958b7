// A statement of the server engine: the Oracle text translated for PostgreSQL, its binds sent
// as typed parameters, its rows read from the server's result.
#pragma once

#include "statement.h"
#include "translator.h"

#include <memory>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace vorna::engine {

class PgConnection;

class PgStatement final : public StatementBackend {
public:
    PgStatement(PgConnection& connection, std::string oracleText,
                std::shared_ptr<const Translation> translation);
    ~PgStatement() override;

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
    std::int64_t changes() const override { return changes_; }
    const std::string& oracleText() const override { return oracleText_; }

private:
    // Runs the statement; a query runs as soon as its columns are asked for, as the dataset
    // layer reads them before the first row (the server tells them only with a result).
    void execute() const;
    void ensureResult() const;
    void runBlock();
    void setRole();
    void clearResult();

    PgConnection& connection_;
    PGconn* conn_;
    std::string oracleText_;
    mutable std::shared_ptr<const Translation> tr_; // translated again when routines change
    std::vector<Value> values_;                     // per bind, in the order of $1, $2, ...
    bool query_ = false;
    mutable PGresult* result_ = nullptr;
    mutable int row_ = -1;
    bool done_ = false;
    mutable std::int64_t changes_ = 0;
};

} // namespace vorna::engine
