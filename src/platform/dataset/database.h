// The named connection every query of the module runs on (alias matched without regard to case).
// It either logs in by itself from its parameter list or is attached to a host's handle, which
// it never closes.
#pragma once

#include "platform/engine/connection.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct sqlite3;

namespace vorna::dataset {

class Query;

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    void setDatabaseName(const QString& alias); // "Data_Base"
    QString databaseName() const;
    // The connection registered under an alias, compared without regard to case; nullptr if none.
    static Database* find(const QString& alias);

    // Parameter list as NAME=VALUE lines. Changing it while a handle is attached raises.
    void setParams(const QStringList& lines);
    QStringList params() const;
    // Value of the first line named `name` (case-insensitive), or an empty string.
    QString paramValue(const QString& name) const;

    // Attach to / let go of a handle opened elsewhere (a database file's sqlite3*, a server's
    // PGconn*). Attaching runs no after-connect step.
    void setHandle(sqlite3* handle);
    void setHandle(PGconn* handle);
    void clearHandle();
    sqlite3* handle() const;

    // Own login from the parameter list ("SERVER NAME" is the database file or a postgresql://
    // URI of a server, "USER NAME" the user); runs afterConnect. Opening a query on a closed
    // database logs in.
    void open();
    void close(); // closes the datasets first; an attached handle is only let go
    void closeDataSets();
    bool connected() const;

    engine::Connection& connection(); // logs in first when closed

    bool inTransaction() const;
    // Each of these first lets the open statements of the connection's queries go, so that no
    // read in progress holds the write back or sees it half done.
    void startTransaction(); // takes the write lock at once
    void commit();
    void rollback();
    void releaseCursors(); // before any write of the connection

    std::function<void(Database&)> afterConnect;

    // Queries register themselves so that closeDataSets() can reach them.
    void registerDataSet(Query* query);
    void unregisterDataSet(Query* query);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vorna::dataset
