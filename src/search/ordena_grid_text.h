// The statement rewrite behind a title click of the parameterised search dialog: the outer
// WHERE and ORDER BY are found as plain text and the order alternates between ascending and
// descending, or is dropped when the statement was ordered by exactly that column.
#pragma once

#include <QString>
#include <QStringList>

namespace vorna::search {

// `statement` is the full text, every line ended by a line break. Returns the new statement as
// one line (see OrdenaGrid).
QString ordenaGridStatement(const QString& statement, const QString& fieldName);

// Names of the binds (":name") of a statement, outside literals, quoted names and comments,
// each once, in order of appearance.
QStringList bindNames(const QString& statement);

} // namespace vorna::search
