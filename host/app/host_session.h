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
// national-language settings and company 1. `database` is a file, or a server's libpq URI
// (postgresql://..., whose password comes from ~/.pgpass or PGPASSWORD). Throws engine::Error
// or std::runtime_error.
std::unique_ptr<engine::Connection>
openHostSession(const std::string& database, const std::string& user, const HostSettings& settings);

// Prepares a connection on a host database as the host's session (see above).
void prepareHostSession(engine::Connection& connection, const std::string& database,
                        const std::string& user, const HostSettings& settings);

// The connection parameters a host hands to its modules: the Oracle driver's settings, the
// server (the database file, or the server's URI), the user, the default company and the
// language. No password: the module works on the host's own session and never logs in by
// itself.
ConnectionParameters handOverParameters(const std::string& database, const std::string& user,
                                        int language);

// The environment variable that tells the module which kind of handle DBSync hands over:
// "postgresql" for a PGconn*, "sqlite" (or unset, as with a host that predates servers) for a
// sqlite3*. The host sets it in its own process before it calls DBSync.
inline constexpr const char* kEngineVariable = "VORNA_HOST_ENGINE";
const char* engineName(engine::EngineKind kind);

// Replaces any hand-over rows left behind by those given, as "*BDE*" + name, value and
// position, and commits.
void writeHandOver(engine::Connection& connection, const ConnectionParameters& parameters);

} // namespace vorna::host
