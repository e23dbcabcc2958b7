#include "result_printer.h"

namespace vorna::tools {

// Value's own text already prints NULL as empty, dates in the stored form and numbers without
// spurious digits.
std::string displayText(const engine::Value& value) {
    return value.toText();
}

long long printRows(engine::Statement& statement, std::ostream& out) {
    bool headerDone = false;
    long long rows = 0;
    while (statement.step()) {
        // Column names are known once the statement has run; print them with the first row,
        // or alone when there is none (below).
        if (!headerDone) {
            for (int i = 0; i < statement.columnCount(); ++i)
                out << (i ? "\t" : "") << statement.columnName(i);
            out << '\n';
            headerDone = true;
        }
        for (int i = 0; i < statement.columnCount(); ++i)
            out << (i ? "\t" : "") << displayText(statement.column(i));
        out << '\n';
        ++rows;
    }
    if (!headerDone) {
        for (int i = 0; i < statement.columnCount(); ++i)
            out << (i ? "\t" : "") << statement.columnName(i);
        out << '\n';
    }
    return rows;
}

} // namespace vorna::tools
