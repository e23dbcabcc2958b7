#include "forms/statement_order.h"

#include "platform/statement_text/search_statement.h"

namespace vorna::forms {

// The title click of the base forms sorts exactly as the search dialogs do: one implementation.
QStringList statementOrderedBy(const QStringList& statement, const QString& fieldName) {
    QStringList lines = statement;
    search::replaceOrderBy(lines, fieldName);
    return lines;
}

} // namespace vorna::forms
