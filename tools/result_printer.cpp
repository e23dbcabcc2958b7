#include "result_printer.h"

namespace vorna::tools {

// Value's own text already prints NULL as empty, dates in the stored form and numbers without
// spurious digits.
std::string displayText(const engine::Value& value) {
    return value.toText();
}

long long printRows(engine::Statement& statement, std::ostream& out) {
    return printRows(statement, [&out]() -> std::ostream& { return out; });
}

long long printRows(engine::Statement& statement, const std::function<std::ostream&()>& whereTo) {
    std::ostream* out = nullptr;
    long long rows = 0;
    auto header = [&] {
        out = &whereTo();
        for (int i = 0; i < statement.columnCount(); ++i)
            *out << (i ? "\t" : "") << statement.columnName(i);
        *out << '\n';
    };
    while (statement.step()) {
        // Column names are known once the statement has run; print them with the first row,
        // or alone when there is none (below).
        if (!out)
            header();
        for (int i = 0; i < statement.columnCount(); ++i)
            *out << (i ? "\t" : "") << displayText(statement.column(i));
        *out << '\n';
        ++rows;
    }
    if (!out)
        header();
    return rows;
}

} // namespace vorna::tools
