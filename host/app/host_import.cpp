#include "host_import.h"

#include "host_session.h"

#include "db/host_database.h"
#include "db/reference_import.h"
#include "db/routines.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace vorna::host {

namespace {

// The database file, opened only to read it; nullptr (and the reason on `err`) when there is
// none or it is no host database.
std::unique_ptr<engine::Connection> openFile(const std::string& databasePath, std::ostream& err) {
    std::error_code ignored;
    if (!std::filesystem::exists(databasePath, ignored)) {
        err << "vorna-host: o banco de dados " << databasePath
            << " não existe; crie-o com vorna-host --init antes de importar tabelas.\n";
        return nullptr;
    }
    std::unique_ptr<engine::Connection> connection;
    try {
        connection = engine::Connection::openReadOnly(databasePath);
    } catch (const engine::Error&) {
        // Not a database file at all; told below like any other foreign file.
    }
    if (!std::filesystem::is_regular_file(databasePath, ignored) || !connection ||
        !hostdb::isCreated(*connection)) {
        err << "vorna-host: " << databasePath << " não é um banco de dados do host.\n";
        return nullptr;
    }
    return connection;
}

// The server database; nullptr (and the reason on `err`) when it holds no host database. Its
// address is not repeated: the password never goes in it, but the rest is the user's business.
std::unique_ptr<engine::Connection> openServer(const std::string& uri, std::ostream& err) {
    auto connection = engine::Connection::openServer(uri);
    if (!hostdb::isCreated(*connection)) {
        err << "vorna-host: o banco de dados do servidor não é um banco de dados do host; crie-o "
               "com vorna-host --init antes de importar tabelas.\n";
        return nullptr;
    }
    return connection;
}

// After a commit whose answer never came: whether the import is in the database, looked at on
// a new session as a dry run of the same files (nothing left to add, change or end: written);
// nullopt when the server cannot be reached or read.
std::optional<bool> importWritten(const HostOptions& options, const std::string& uri,
                                  const std::string& user) {
    try {
        auto connection = engine::Connection::openServer(uri);
        connection->setUser(user);
        hostdb::ImportOptions dryRun;
        dryRun.dryRun = true;
        const hostdb::ImportResult left =
            hostdb::importReferenceFiles(*connection, options.importFiles, dryRun);
        return std::all_of(left.drifts.begin(), left.drifts.end(), [](const auto& drift) {
            return drift.added.empty() && drift.changed.empty() && drift.ended.empty();
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

int runImport(const HostOptions& options, const std::string& databasePath, const std::string& user,
              const HostSettings& settings, std::ostream& out, std::ostream& err) {
    const bool server = engine::Connection::isServerUri(databasePath);
    try {
        // A dry run only reads; a real run works in the host's own session.
        std::unique_ptr<engine::Connection> connection =
            server ? openServer(databasePath, err) : openFile(databasePath, err);
        if (!connection)
            return 1;
        connection->setUser(user);
        if (!options.dryRun) {
            if (server)
                prepareHostSession(*connection, databasePath, user, settings);
            else
                connection = openHostSession(databasePath, user, settings);
        }
        hostdb::ImportOptions importOptions;
        importOptions.dryRun = options.dryRun;
        const hostdb::ImportResult result =
            hostdb::importReferenceFiles(*connection, options.importFiles, importOptions);
        hostdb::printImportReport(out, result);
        return 0;
    } catch (const hostdb::import::ImportError& error) {
        err << "vorna-host: " << error.what() << '\n';
    } catch (const engine::Error& error) {
        if (!error.isCommitOutcomeUnknown()) {
            err << "vorna-host: a importação falhou e nada foi gravado: "
                << hostdb::userErrorText(error.what()) << '\n';
            return 1;
        }
        const std::optional<bool> written = importWritten(options, databasePath, user);
        if (!written) {
            err << "vorna-host: " << hostdb::userErrorText(error.what()) << '\n';
            return kOutcomeUnknownStatus;
        }
        if (*written) {
            err << "vorna-host: a conexão caiu durante a confirmação; conectado de novo, o banco "
                   "de dados já tem o que a importação traz: ela foi gravada.\n";
            return 0;
        }
        err << "vorna-host: a conexão caiu durante a confirmação; conectado de novo, o banco de "
               "dados não tem o que a importação traz: nada foi gravado.\n";
    } catch (const std::exception& error) {
        err << "vorna-host: a importação falhou e nada foi gravado: " << error.what() << '\n';
    }
    return 1;
}

} // namespace vorna::host
