// vorna-host --import: merges new versions of the official tables into an existing database.
#pragma once

#include "host_options.h"
#include "host_settings.h"

#include <ostream>
#include <string>

namespace vorna::host {

// Prints the drift on `out` and a refusal on `err`; returns the process's exit code. The
// database must exist already: an import never creates one. A dry run opens it read-only.
int runImport(const HostOptions& options, const std::string& databasePath, const std::string& user,
              const HostSettings& settings, std::ostream& out, std::ostream& err);

} // namespace vorna::host
