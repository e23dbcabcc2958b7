// A prepared statement of the dialect: named binds (case-insensitive, a name may occur many
// times), stepping, typed column reads. The same for every engine: each engine supplies a
// StatementBackend and Statement hands every call to it.
#pragma once

#include "value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorna::engine {

class Session;
class Program;

enum class ColumnKind { Unknown, Integer, Float, Text, DateTime };

// One engine's prepared statement; the contract of each call is Statement's.
class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void bind(std::string_view name, const Value& value) = 0;
    virtual bool hasParameter(std::string_view name) const = 0;
    virtual std::vector<std::string> parameterNames() const = 0;
    virtual void clearBindings() = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual std::string columnName(int index) const = 0;
    virtual ColumnKind columnKind(int index) const = 0;
    virtual Value column(int index) const = 0;
    virtual bool columnIsNull(int index) const = 0;
    virtual std::int64_t changes() const = 0;
    virtual const std::string& oracleText() const = 0;
};

class Statement {
public:
    explicit Statement(std::unique_ptr<StatementBackend> backend);
    // A statement of the embedded engine on its per-handle session.
    Statement(Session* session, std::shared_ptr<Program> program);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;

    // Bind names are given without the colon; ":1" is the name "1". Binding a name that the
    // statement does not hold raises an error. The empty text binds as NULL.
    void bind(std::string_view name, const Value& value) { s_->bind(name, value); }
    bool hasParameter(std::string_view name) const { return s_->hasParameter(name); }
    // Upper case, in order of appearance.
    std::vector<std::string> parameterNames() const { return s_->parameterNames(); }
    void clearBindings() { s_->clearBindings(); }

    // Runs to the next row; false when there is none (or for statements without rows).
    // A query that takes a sequence's number outside a transaction runs in one of its own,
    // committed when it reaches its end or reset(); a failed commit fails that call. Read it to
    // the end or reset() it before using the number.
    bool step() { return s_->step(); }
    // Runs a statement to its end; returns the rows it changed.
    std::int64_t run();
    void reset() { s_->reset(); }

    int columnCount() const { return s_->columnCount(); }
    // As the database spells it.
    std::string columnName(int index) const { return s_->columnName(index); }
    // Declared kind of a column when known (DATE columns, numbers), else Unknown.
    ColumnKind columnKind(int index) const { return s_->columnKind(index); }
    // Dates come back as DateTime.
    Value column(int index) const { return s_->column(index); }
    bool columnIsNull(int index) const { return s_->columnIsNull(index); }

    std::int64_t changes() const { return s_->changes(); }
    const std::string& oracleText() const { return s_->oracleText(); }

private:
    std::unique_ptr<StatementBackend> s_;
};

} // namespace vorna::engine
