/*
 * Keeps every Database in a process-wide registry for lookup by alias, and holds a connection
 * either opened from the NAME=VALUE parameter list or adopted from a handle supplied by the host.
 * Queries register with it; close, commit, rollback and starting a transaction reach them through
 * that list, closing them or releasing their cursors before the connection acts. An object is in
 * the registry from construction to destruction.
 */
#include "platform/dataset/database.h"

#include "exceptions.h"
#include "platform/dataset/query.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace vorna::dataset {

namespace {
// A function-local static, so it is built on first use by any constructor, whatever the order of
// static initialisation.
std::vector<Database*>& registry() {
    static std::vector<Database*> databases;
    return databases;
}

// The part of a line before its first '=', or the whole line when it has none: "SERVER NAME=a=b"
// gives "SERVER NAME".
QString lineName(const QString& line) {
    const int eq = static_cast<int>(line.indexOf('='));
    return eq < 0 ? line : line.left(eq);
}
} // namespace

struct Database::Private {
    QString alias;
    QStringList params;
    std::unique_ptr<engine::Connection> connection;
    bool attached = false; // running on a handle opened elsewhere
    // Weak pointers: a Query destroyed without unregistering reads as null and is skipped.
    std::vector<QPointer<Query>> dataSets;
};

Database::Database(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    registry().push_back(this);
}

Database::~Database() {
    try {
        close();
    } catch (...) {
        // Closing datasets runs their before-close handlers; nothing may escape a destructor.
        d->connection.reset();
    }
    // Removing the entry keeps find from returning a destroyed object.
    std::erase(registry(), this);
}

void Database::setDatabaseName(const QString& alias) {
    d->alias = alias;
}

QString Database::databaseName() const {
    return d->alias;
}

Database* Database::find(const QString& alias) {
    for (Database* db : registry())
        if (db->d->alias.compare(alias, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void Database::setParams(const QStringList& lines) {
    if (d->attached)
        throw DataSetError("Cannot change the parameters of a database attached to a handle");
    d->params = lines;
}

QStringList Database::params() const {
    return d->params;
}

// Only the first matching line counts; "SERVER NAME=a=b" yields "a=b", and a matching line without
// '=' yields an empty string.
QString Database::paramValue(const QString& name) const {
    for (const QString& line : d->params) {
        if (lineName(line).compare(name, Qt::CaseInsensitive) == 0) {
            const int eq = static_cast<int>(line.indexOf('='));
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    return QString();
}

void Database::setHandle(sqlite3* handle) {
    if (!handle) {
        clearHandle();
        return;
    }
    // Closing first ends the datasets on any previous connection before the new handle replaces
    // it.
    close();
    d->connection = engine::Connection::adopt(handle);
    d->attached = true;
}

void Database::setHandle(PGconn* handle) {
    if (!handle) {
        clearHandle();
        return;
    }
    close();
    d->connection = engine::Connection::adoptServer(handle);
    d->attached = true;
}

// Only an attached handle is let go here; a connection opened by open() is left alone.
void Database::clearHandle() {
    if (!d->attached)
        return;
    close();
}

sqlite3* Database::handle() const {
    return d->connection ? d->connection->handle() : nullptr;
}

// Does nothing while a connection exists, whether opened here or attached.
void Database::open() {
    if (d->connection)
        return;
    const QString file = paramValue(QStringLiteral("SERVER NAME"));
    if (file.isEmpty())
        throw DataSetError("Database " + d->alias.toStdString() +
                           ": no SERVER NAME in the parameter list");
    // A postgresql:// URI names a database server, anything else the file of the embedded one.
    auto connection = engine::Connection::isServerUri(file.toStdString())
                          ? engine::Connection::openServer(file.toStdString())
                          : engine::Connection::open(file.toStdString(), /*create=*/false);
    connection->setUser(paramValue(QStringLiteral("USER NAME")).toStdString());
    d->connection = std::move(connection);
    d->attached = false;
    // A failing step leaves the connection logged in and reaches whoever caused the login.
    if (afterConnect)
        afterConnect(*this);
}

void Database::close() {
    closeDataSets();
    d->connection.reset(); // an adopted handle is only let go
    d->attached = false;
}

void Database::closeDataSets() {
    // Loops over a copy, so that changes to the list during a query's close cannot upset the
    // iteration.
    const auto dataSets = d->dataSets;
    for (const QPointer<Query>& query : dataSets)
        if (query)
            query->close();
}

bool Database::connected() const {
    return d->connection != nullptr;
}

// Logging in here is what makes the first use of a closed database connect; without a SERVER NAME
// it throws DataSetError.
engine::Connection& Database::connection() {
    if (!d->connection)
        open();
    return *d->connection;
}

bool Database::inTransaction() const {
    return d->connection && d->connection->inTransaction();
}

void Database::releaseCursors() {
    for (const QPointer<Query>& query : d->dataSets)
        if (query)
            query->releaseCursor();
}

// Unlike commit and rollback, this logs in when not connected.
void Database::startTransaction() {
    releaseCursors();
    connection().begin();
}

void Database::commit() {
    if (!d->connection)
        throw DataSetError("Database " + d->alias.toStdString() + " is not connected");
    releaseCursors();
    d->connection->commit();
}

void Database::rollback() {
    if (!d->connection)
        throw DataSetError("Database " + d->alias.toStdString() + " is not connected");
    releaseCursors();
    d->connection->rollback();
}

// A query registered twice is kept once.
void Database::registerDataSet(Query* query) {
    if (std::find(d->dataSets.begin(), d->dataSets.end(), query) == d->dataSets.end())
        d->dataSets.emplace_back(query);
}

void Database::unregisterDataSet(Query* query) {
    // Also sweeps out entries whose query is gone.
    std::erase_if(d->dataSets, [query](const QPointer<Query>& q) { return !q || q == query; });
}

} // namespace vorna::dataset
