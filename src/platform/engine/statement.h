// A prepared statement of the dialect: named binds (case-insensitive, a name may occur many
// times), stepping, typed column reads.
#pragma once

#include "value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorna::engine {

class Session;
class Program;

enum class ColumnKind { Unknown, Integer, Float, Text, DateTime };

class Statement {
public:
    Statement(Session* session, std::shared_ptr<Program> program);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;

    // Bind names are given without the colon; ":1" is the name "1". Binding a name that the
    // statement does not hold raises an error. The empty text binds as NULL.
    void bind(std::string_view name, const Value& value);
    bool hasParameter(std::string_view name) const;
    std::vector<std::string> parameterNames() const; // upper case, in order of appearance
    void clearBindings();

    // Runs to the next row; false when there is none (or for statements without rows).
    // A query that takes a sequence's number outside a transaction runs in one of its own,
    // committed when it reaches its end or reset(); a failed commit fails that call. Read it to
    // the end or reset() it before using the number.
    bool step();
    // Runs a statement to its end; returns the rows it changed.
    std::int64_t run();
    void reset();

    int columnCount() const;
    std::string columnName(int index) const; // as the database spells it
    // Declared kind of a column when known (DATE columns, numbers), else Unknown.
    ColumnKind columnKind(int index) const;
    Value column(int index) const; // dates come back as DateTime
    bool columnIsNull(int index) const;

    std::int64_t changes() const;
    const std::string& oracleText() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace vorna::engine
