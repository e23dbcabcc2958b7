#include "host_database.h"

#include "reference_files.h"
#include "reference_loader.h"
#include "routines.h"
#include "rule_resolver_routines.h"
#include "sample_content.h"
#include "schema.h"

#include "platform/engine/catalog.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vorna::hostdb {
namespace {

bool holdsReferenceFiles(const std::filesystem::path& folder) {
    std::error_code ignored;
    return std::filesystem::exists(folder / kMunicipalitiesFile, ignored);
}

// Rolls back unless the creation reached its commit.
class CreationTransaction {
public:
    explicit CreationTransaction(engine::Connection& connection) : connection_(connection) {
        connection_.begin();
    }
    ~CreationTransaction() {
        if (!committed_) {
            try {
                connection_.rollback();
            } catch (...) {
                // The original error is the one worth reporting.
            }
        }
    }
    void commit() {
        connection_.commit();
        committed_ = true;
    }

private:
    engine::Connection& connection_;
    bool committed_ = false;
};

} // namespace

std::string dataDirectory() {
    if (const char* fromEnvironment = std::getenv("VORNA_HOST_DATA"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&dataDirectory), &info) && info.dli_fname) {
        const auto beside = std::filesystem::path(info.dli_fname).parent_path() / "hostdata";
        if (holdsReferenceFiles(beside))
            return beside.string();
    }
    return VORNA_HOST_DATA_SOURCE_DIR;
}

void create(engine::Connection& connection, const CreateOptions& options) {
    if (options.rolePassword.empty())
        throw std::invalid_argument("The password of the role VORNA_USER is not configured.");
    const std::string folder =
        options.dataDirectory.empty() ? dataDirectory() : options.dataDirectory;

    engine::catalog::install(connection);
    CreationTransaction transaction(connection);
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

std::unique_ptr<engine::Connection> createFile(const std::string& path,
                                               const CreateOptions& options) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored))
        throw std::runtime_error("The database " + path + " exists already.");
    auto connection = engine::Connection::open(path, true);
    try {
        create(*connection, options);
    } catch (...) {
        connection.reset();
        // A half-created file would pass for a database on the next start.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path + suffix, ignored);
        throw;
    }
    return connection;
}

bool isCreated(engine::Connection& connection) {
    return connection
               .queryValue("SELECT COUNT(*) FROM SQLITE_MASTER "
                           "WHERE TYPE = 'table' AND NAME = 'VORNA_FIS.PARAMETROS_IBS'")
               .toInt() > 0;
}

} // namespace vorna::hostdb
