// Creation of the host database: every table, view, sequence and routine that the module uses,
// the official reference tables, the level names, the configuration row, company 1 and a few
// example rules.
#pragma once

#include "platform/engine/connection.h"

#include <memory>
#include <optional>
#include <string>

namespace vorna::hostdb {

enum class ReferenceData {
    // All states, a handful of municipalities, CNAE subclasses and NCM/NBS codes, every CST
    // and cClassTrib: enough for the screen and its tests, quick to build.
    Sample,
    // Every row of the official tables shipped in host/data.
    Full,
};

struct CreateOptions {
    ReferenceData referenceData = ReferenceData::Full;
    bool exampleRules = true;
    // Password of the role VORNA_USER; the database keeps only a salted hash of it.
    std::string rolePassword;
    // Folder holding the official files; empty: the folder found by dataDirectory().
    std::string dataDirectory;
};

// Creates every object and row in an empty database, in one transaction.
// Throws engine::Error (or std::runtime_error for an unreadable reference file).
void create(engine::Connection& connection, const CreateOptions& options);

// Creates the database file `path` (which must not exist yet) and returns its connection.
std::unique_ptr<engine::Connection> createFile(const std::string& path,
                                               const CreateOptions& options);

// True when the database already holds the host schema.
bool isCreated(engine::Connection& connection);

enum class ServerCreation { Created, AlreadyCreated };

// Creates the host database in the server database of `connection`, in one transaction (the
// server's DDL is transactional, so a failure leaves nothing). A server database that already
// holds the whole host database is left as it is (AlreadyCreated). One that holds part of it,
// or other tables under the host's names, is refused with a message and left alone.
ServerCreation createOnServer(engine::Connection& connection, const CreateOptions& options);

// The message refusing a libpq key=value connection string given where a database file or a
// server URI is expected (nothing is created under such a name, and only the names of its keys
// are repeated: it may hold a password); nullopt for anything else, an existing file included.
std::optional<std::string> connectionStringRefusal(const std::string& database);

// Folder of the reference files: $VORNA_HOST_DATA when set, else "hostdata" beside this
// library (the build), else the installed data folder relative to this library, else the
// source tree's host/data.
std::string dataDirectory();

// The company that the examples and a new host session work with.
inline constexpr int kDefaultCompany = 1;

} // namespace vorna::hostdb
