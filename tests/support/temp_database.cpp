/*
 * Gives each test its own copy of a host database file. templateFile() builds one file per pair of
 * reference-data mode and example-rules flag, on the first request for that pair, inside one
 * process-wide temporary folder guarded by a mutex. Each TempDatabase copies that file into its
 * own folder and opens it. rolePassword() is generated once per process and written into every
 * template, so every copy shares it.
 */
#include "temp_database.h"

#include "db/host_database.h"

#include <QFile>
#include <QRandomGenerator>

#include <map>
#include <mutex>
#include <stdexcept>

namespace vorna::testing {
namespace {

// Gives 24 characters: one of the 26 letters first, then 23 drawn from all 36 digits and letters.
std::string randomPassword() {
    // Upper case: an unquoted password in SET ROLE reads in upper case.
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string password;
    // Starts with a letter: unquoted, a leading digit would read as a number.
    password += digits[10 + QRandomGenerator::system()->bounded(26)];
    for (int i = 1; i < 24; ++i)
        password += digits[QRandomGenerator::system()->bounded(36)];
    return password;
}

// One database per mode, built on first use and copied by every test of the binary.
const std::string& templateFile(const TempDatabaseOptions& options) {
    static QTemporaryDir folder;
    // References into a std::map stay valid across later inserts, so the reference returned
    // outlives the lock; HostData's two values times the flag give at most four keys.
    static std::map<std::pair<HostData, bool>, std::string> templates;
    static std::mutex guard;
    std::lock_guard lock(guard);
    const auto key = std::make_pair(options.data, options.exampleRules);
    if (auto found = templates.find(key); found != templates.end())
        return found->second;
    if (!folder.isValid())
        throw std::runtime_error("No temporary folder for the test database");
    const std::string path =
        folder
            .filePath(QStringLiteral("host-%1-%2.db")
                          .arg(options.data == HostData::Full ? "full" : "sample")
                          .arg(options.exampleRules ? "rules" : "empty"))
            .toStdString();
    hostdb::CreateOptions create;
    create.referenceData = options.data == HostData::Full ? hostdb::ReferenceData::Full
                                                          : hostdb::ReferenceData::Sample;
    create.exampleRules = options.exampleRules;
    create.rolePassword = TempDatabase::rolePassword();
    hostdb::createFile(path, create); // closing the connection folds the WAL into the file
    // The entry is stored only after createFile returns, so a throw leaves the key unbuilt and the
    // next call tries again.
    return templates.emplace(key, path).first->second;
}

} // namespace

const std::string& TempDatabase::rolePassword() {
    static const std::string password = randomPassword();
    return password;
}

TempDatabase::TempDatabase(TempDatabaseOptions options) {
    if (!folder_.isValid())
        throw std::runtime_error("No temporary folder for the test database");
    path_ = folder_.filePath(QStringLiteral("host.db")).toStdString();
    if (!QFile::copy(QString::fromStdString(templateFile(options)), QString::fromStdString(path_)))
        throw std::runtime_error("Cannot copy the test database to " + path_);
    QFile::setPermissions(QString::fromStdString(path_),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    connection_ = engine::Connection::open(path_, false);
    connection_->setUser("VORNA_TESTE");
}

// Members are destroyed in reverse order, so connection_ closes the file before folder_ removes
// the folder holding it.
TempDatabase::~TempDatabase() = default;

std::unique_ptr<engine::Connection> TempDatabase::openAnother() const {
    auto connection = engine::Connection::open(path_, false);
    connection->setUser("VORNA_TESTE");
    return connection;
}

} // namespace vorna::testing
