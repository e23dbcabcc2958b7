// The host's own database session and the hand-over rows it leaves for the module.
#pragma once

#include "host_settings.h"

#include "platform/engine/connection.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorna::host {

using ConnectionParameters = std::vector<std::pair<std::string, std::string>>;

// Opens an existing host database as the host does: its user, the role VORNA_USER, the
// national-language settings and company 1. Throws engine::Error or std::runtime_error.
std::unique_ptr<engine::Connection> openHostSession(const std::string& databasePath,
                                                    const std::string& user,
                                                    const HostSettings& settings);

// The connection parameters a host hands to its modules: the Oracle driver's settings, the
// server (here the database file), the user, the default company and the language. No
// password: the module works on the host's own session and never logs in by itself.
ConnectionParameters handOverParameters(const std::string& databasePath, const std::string& user,
                                        int language);

// Replaces any hand-over rows left behind by those given, as "*BDE*" + name, value and
// position, and commits.
void writeHandOver(engine::Connection& connection, const ConnectionParameters& parameters);

} // namespace vorna::host
