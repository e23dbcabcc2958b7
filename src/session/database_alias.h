// The alias of the module's one connection, which every query of the module names.
#pragma once

#include <QString>

namespace vorna::session {

inline QString databaseAlias() {
    return QStringLiteral("Data_Base");
}

} // namespace vorna::session
