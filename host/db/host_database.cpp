#include "host_database.h"

#include "reference_files.h"
#include "reference_loader.h"
#include "routines.h"
#include "rule_resolver_routines.h"
#include "sample_content.h"
#include "schema.h"

#include "platform/engine/catalog.h"
#include "platform/engine/transaction.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vorna::hostdb {
namespace {

bool holdsReferenceFiles(const std::filesystem::path& folder) {
    std::error_code ignored;
    return std::filesystem::exists(folder / kMunicipalitiesFile, ignored);
}

} // namespace

std::string dataDirectory() {
    if (const char* fromEnvironment = std::getenv("VORNA_HOST_DATA");
        fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&dataDirectory), &info) && info.dli_fname) {
        const auto folder = std::filesystem::path(info.dli_fname).parent_path();
        // The build folder first, then the installed data folder.
        for (const auto& candidate : {folder / "hostdata", folder / VORNA_HOST_DATA_FROM_LIBRARY})
            if (holdsReferenceFiles(candidate))
                return candidate.lexically_normal().string();
    }
    return VORNA_HOST_DATA_SOURCE_DIR;
}

std::optional<std::string> connectionStringRefusal(const std::string& database) {
    std::error_code ignored;
    if (!engine::Connection::looksLikeConnectionString(database) ||
        std::filesystem::exists(database, ignored))
        return std::nullopt;
    std::string keys;
    for (const std::string& key : engine::Connection::connectionStringKeys(database))
        keys += (keys.empty() ? " (" : ", ") + key;
    if (!keys.empty())
        keys += ')';
    return "--db recebeu uma cadeia de conexão da libpq" + keys +
           ", não um arquivo de banco de dados; nada foi criado. Um servidor se indica por uma "
           "URI: postgresql://usuário@servidor/banco, com a senha em ~/.pgpass (modo 0600) ou "
           "em PGPASSWORD.";
}

void create(engine::Connection& connection, const CreateOptions& options) {
    if (options.rolePassword.empty())
        throw std::invalid_argument("A senha do papel VORNA_USER não está configurada.");
    const std::string folder =
        options.dataDirectory.empty() ? dataDirectory() : options.dataDirectory;

    // The engine's catalog too: the server's DDL is transactional, so a creation stopped at any
    // point leaves nothing of itself.
    engine::Transaction transaction(connection);
    engine::catalog::install(connection);
    createSchema(connection);
    createErrorTranslations(connection);
    loadReferenceData(connection, folder, options.referenceData);
    insertLevels(connection);
    insertConfiguration(connection);
    insertCompany(connection);
    if (options.exampleRules)
        insertExampleRules(connection);
    createSequences(connection);
    createRoutines(connection);
    createRuleResolver(connection);
    createRole(connection, options.rolePassword);
    transaction.commit();
}

namespace {

void removeDatabaseFiles(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path + suffix, ignored);
}

constexpr const char* kCreatingMark = ".creating-";

// Files a creation killed before its end left beside `path` (their process is gone).
void removeLeftovers(const std::string& path) {
    const std::filesystem::path target(path);
    const auto folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const std::string prefix = target.filename().string() + kCreatingMark;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string rest = name.substr(prefix.size());
        const pid_t pid = static_cast<pid_t>(std::atol(rest.c_str()));
        if (pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM))
            continue; // another creation is still under way
        std::filesystem::remove(entry.path(), error);
    }
}

// Puts the finished file in its place, never over a file that appeared meanwhile.
void moveIntoPlace(const std::string& from, const std::string& to) {
    int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) { // a file system without it
        rc = ::link(from.c_str(), to.c_str());
        if (rc == 0)
            ::unlink(from.c_str());
    }
    if (rc != 0) {
        const int error = errno;
        if (error == EEXIST)
            throw std::runtime_error("O banco de dados " + to + " já existe.");
        throw std::runtime_error("Não foi possível criar o banco de dados " + to + ": " +
                                 std::strerror(error));
    }
    // The new name must survive a crash as well as the content did.
    const auto folder = std::filesystem::path(to).parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::unique_ptr<engine::Connection> createFile(const std::string& path,
                                               const CreateOptions& options) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored))
        throw std::runtime_error("O banco de dados " + path + " já existe.");
    // Built under another name and moved into place whole: whatever stops the creation (an
    // error, a full disk, a kill), no half-created file ever stands at `path`.
    removeLeftovers(path);
    const std::string aside = path + kCreatingMark + std::to_string(::getpid());
    removeDatabaseFiles(aside);
    try {
        auto connection = engine::Connection::open(aside, true);
        create(*connection, options);
        // Everything into the database file itself: the log stays behind when it is moved.
        const engine::Value busy = connection->queryValue("PRAGMA wal_checkpoint(TRUNCATE)");
        if (busy.isNull() || busy.toInt() != 0)
            throw std::runtime_error("Não foi possível concluir o banco de dados " + path +
                                     ": seu registro de transações não pôde ser gravado nele.");
        connection.reset();
        if (std::filesystem::exists(aside + "-wal", ignored) &&
            std::filesystem::file_size(aside + "-wal", ignored) > 0)
            throw std::runtime_error("Não foi possível concluir o banco de dados " + path +
                                     ": seu registro de transações não pôde ser gravado nele.");
        moveIntoPlace(aside, path);
    } catch (...) {
        removeDatabaseFiles(aside);
        throw;
    }
    removeDatabaseFiles(aside); // the emptied log and index of the file under its old name
    return engine::Connection::open(path, false);
}

namespace {

// Whether a statement on an object of the host schema runs (the object exists and is readable).
bool runs(engine::Connection& connection, const std::string& query) {
    try {
        connection.queryValue(query);
        return true;
    } catch (const engine::Error&) {
        return false;
    }
}

bool holdsRuleTable(engine::Connection& connection) {
    return runs(connection, "SELECT COUNT(*) FROM VORNA_FIS.PARAMETROS_IBS WHERE 1 = 0");
}

// The role is created last, in the creation's one transaction: its row marks a whole database.
bool holdsRole(engine::Connection& connection) {
    const char* query = connection.kind() == engine::EngineKind::Postgres
                            ? "SELECT COUNT(*) FROM VORNA_ENGINE.ROLE WHERE NAME = 'VORNA_USER'"
                            : "SELECT COUNT(*) FROM VORNA_ENGINE_ROLE WHERE NAME = 'VORNA_USER'";
    try {
        return connection.queryValue(query).toInt() > 0;
    } catch (const engine::Error&) {
        return false; // no catalog: not a host database
    }
}

} // namespace

bool isCreated(engine::Connection& connection) {
    if (connection.kind() == engine::EngineKind::Postgres)
        return holdsRuleTable(connection) && holdsRole(connection);
    try {
        return connection
                       .queryValue("SELECT COUNT(*) FROM SQLITE_MASTER "
                                   "WHERE TYPE = 'table' AND NAME = 'VORNA_FIS.PARAMETROS_IBS'")
                       .toInt() > 0 &&
               holdsRole(connection);
    } catch (const engine::Error&) {
        return false;
    }
}

namespace {

// Serialises the creations on one server database (two `vorna-host --init` at once): the
// second waits for the first, then finds the host database whole. A lock of the session, let
// go when it ends, whatever ends it.
constexpr const char* kCreationLock =
    "7401190012"; // any number of this program's own; the queries name no table: the engine's DUAL
                  // may not be there yet

class CreationLock {
public:
    explicit CreationLock(engine::Connection& connection) : connection_(connection) {
        // A creation with the whole official tables takes longer than a row lock is waited for.
        connection_.setBusyTimeoutMs(0);
        connection_.queryValue(std::string("SELECT pg_advisory_lock(") + kCreationLock + ")");
    }
    ~CreationLock() {
        try {
            if (connection_.inTransaction())
                connection_.rollback();
            connection_.queryValue(std::string("SELECT pg_advisory_unlock(") + kCreationLock + ")");
            connection_.setBusyTimeoutMs(5000);
        } catch (...) {
            // The session's end lets the lock go.
        }
    }
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;

private:
    engine::Connection& connection_;
};

} // namespace

ServerCreation createOnServer(engine::Connection& connection, const CreateOptions& options) {
    if (connection.kind() != engine::EngineKind::Postgres)
        throw std::invalid_argument("createOnServer needs a server connection");
    try {
        const CreationLock lock(connection);
        // Read before anything is written, so that a second run changes nothing at all.
        if (isCreated(connection))
            return ServerCreation::AlreadyCreated;
        if (holdsRuleTable(connection))
            throw std::runtime_error(
                "O banco de dados do servidor já contém parte das tabelas do host, mas não um "
                "banco do host completo; nada foi alterado. Use um banco de dados vazio.");
        create(connection, options);
        return ServerCreation::Created;
    } catch (const engine::Error& error) {
        if (error.isCommitOutcomeUnknown())
            throw; // the creation may be there: the caller looks
        const std::string translated = userErrorText(error.what());
        throw std::runtime_error(
            "Não foi possível criar o banco de dados do host no servidor; "
            "nada foi alterado. " +
            (translated == error.what() ? "Mensagem do servidor: " + translated : translated));
    }
}

} // namespace vorna::hostdb
