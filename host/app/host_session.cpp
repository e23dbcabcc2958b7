/*
 * Opens or prepares the host's own database session and writes the connection parameters a loaded
 * module reads. openHostSession opens a server or file connection, then prepareHostSession checks
 * the database, sets the user, takes the role VORNA_USER with the settings' password, calls
 * VORNA.SET_NLS_PARAMETERS and sets the default company, in that order. handOverParameters builds
 * the ordered name/value list, and writeHandOver replaces the stored "*BDE*" rows with it in one
 * transaction.
 */
#include "host_session.h"

#include "db/host_database.h"

#include "platform/engine/error.h"

#include <filesystem>
#include <stdexcept>

namespace vorna::host {

std::unique_ptr<engine::Connection> openHostSession(const std::string& database,
                                                    const std::string& user,
                                                    const HostSettings& settings) {
    // Whatever isServerUri accepts goes to the server; anything else is opened as a file.
    auto connection = engine::Connection::isServerUri(database)
                          ? engine::Connection::openServer(database)
                          : engine::Connection::open(database, false);
    prepareHostSession(*connection, database, user, settings);
    return connection;
}

void prepareHostSession(engine::Connection& connection, const std::string& databasePath,
                        const std::string& user, const HostSettings& settings) {
    // For a server the message names no URI, so the URI is not repeated in the error text.
    if (!hostdb::isCreated(connection))
        throw std::runtime_error((engine::Connection::isServerUri(databasePath)
                                      ? "o banco de dados do servidor"
                                      : databasePath) +
                                 std::string(" não é um banco de dados do host"));
    connection.setUser(user);
    try {
        // Quoted, so that it keeps its case; it holds only letters, digits and _ (checked when
        // the settings were read), so the quotes cannot be broken out of.
        connection.execute("SET ROLE VORNA_USER IDENTIFIED BY \"" + settings.rolePassword + "\"");
    } catch (const engine::Error& error) {
        // Any engine error from SET ROLE is reported as a password mismatch naming the settings
        // file, with the engine's text appended.
        throw std::runtime_error("A senha do papel em " + settings.path +
                                 " não é a do banco de dados " + databasePath + " (" +
                                 error.what() + ")");
    }
    connection.execute("BEGIN VORNA.SET_NLS_PARAMETERS; END;");
    // The constant is bound as a double here; modules get the same value as DEFAULT COMPANY from
    // handOverParameters.
    connection.execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;",
                       {{"empresa", static_cast<double>(hostdb::kDefaultCompany)}});
}

const char* engineName(engine::EngineKind kind) {
    return kind == engine::EngineKind::Postgres ? "postgresql" : "sqlite";
}

ConnectionParameters handOverParameters(const std::string& database, const std::string& user,
                                        int language) {
    std::string server = database; // a server's URI as given (it holds no password)
    if (!engine::Connection::isServerUri(database)) {
        std::error_code ignored;
        // A relative name becomes absolute, e.g. vorna.db run from /home/a gives /home/a/vorna.db;
        // when absolute fails, the error is ignored, the result is empty and the name stays as
        // given.
        const std::filesystem::path absolute = std::filesystem::absolute(database, ignored);
        if (!absolute.empty())
            server = absolute.string();
    }
    // The order of this list is kept: writeHandOver stores each pair's place as its position.
    return {
        {"SERVER NAME", server},
        {"USER NAME", user},
        {"NET PROTOCOL", "TNS"},
        {"OPEN MODE", "READ/WRITE"},
        {"SCHEMA CACHE SIZE", "8"},
        {"LANGDRIVER", "BLLT1PT0"},
        {"SQLQRYMODE", "SERVER"},
        {"SQLPASSTHRU MODE", "SHARED AUTOCOMMIT"},
        {"SCHEMA CACHE TIME", "-1"},
        {"MAX ROWS", "-1"},
        {"BATCH COUNT", "200"},
        {"ENABLE SCHEMA CACHE", "FALSE"},
        {"SCHEMA CACHE DIR", ""},
        {"ENABLE BCD", "FALSE"},
        {"ENABLE INTEGERS", "FALSE"},
        {"LIST SYNONYMS", "NONE"},
        {"ROWSET SIZE", "20"},
        {"BLOBS TO CACHE", "6144"},
        {"BLOB SIZE", "8192"},
        {"DEFAULT COMPANY", std::to_string(hostdb::kDefaultCompany)},
        {"LANGUAGE", std::to_string(language)},
    };
}

void writeHandOver(engine::Connection& connection, const ConnectionParameters& parameters) {
    connection.begin();
    try {
        // Rows of an earlier run that never reached a module would be read as this run's.
        connection.execute("DELETE VORNA.VORNA_SESSION WHERE NAME LIKE '*BDE*%'");
        engine::Statement insert =
            connection.prepare("INSERT INTO VORNA.VORNA_SESSION (NAME, C_VALUE, N_VALUE) "
                               "VALUES (:NAME, :C_VALUE, :N_VALUE)");
        // Positions start at 1: SERVER NAME gets N_VALUE 1 and LANGUAGE, the last of the 21, gets
        // 21.
        int position = 0;
        for (const auto& [name, value] : parameters) {
            // The same prepared statement is cleared and rebound for each row.
            insert.reset();
            insert.bind("NAME", "*BDE*" + name);
            insert.bind("C_VALUE", value); // an empty value is stored as NULL
            insert.bind("N_VALUE", ++position);
            insert.run();
        }
        connection.commit();
    } catch (...) {
        // On any failure, the delete included, the rollback leaves the earlier rows as they were
        // and no half-written set behind, and the error goes on to the caller.
        connection.rollback();
        throw;
    }
}

} // namespace vorna::host
