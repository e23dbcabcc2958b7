// The databases a benchmark builds for itself: the host's schema in a folder of this run,
// removed when the program ends.
#pragma once

#include "db/host_database.h"
#include "platform/engine/connection.h"

#include <QString>

#include <memory>

namespace vorna::bench {

// The folder of this run's files.
QString runFilePath(const char* name);

// A new database file `name` in that folder with the given reference data and no example rules.
std::unique_ptr<engine::Connection> throwAwayDatabase(const char* name,
                                                      hostdb::ReferenceData reference);

} // namespace vorna::bench
