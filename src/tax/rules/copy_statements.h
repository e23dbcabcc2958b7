// The statements of the copy dialog's own lists: the municipalities of one state (or all) and
// the classifications valid today. The level, state and activity lists read the screen's texts.
#pragma once

#include <QStringList>

namespace vorna::tax::sql {

QStringList copiaCidade(); // parameter UF: the state, or empty for every municipality
QStringList copiaNcm();

} // namespace vorna::tax::sql
