// Guards that undo a step on a query or its database however the scope ends: a return, an
// error, an aborted check. The wait cursor, which needs the GUI, is in platform/ui/wait_cursor.h.
#pragma once

#include "platform/dataset/database.h"
#include "platform/dataset/query.h"

namespace vorna::dataset {

// The controls of a query stand still for the scope and catch up once at its end.
class ControlsDisabled {
public:
    explicit ControlsDisabled(Query& query) : query_(query) { query_.disableControls(); }
    ~ControlsDisabled() { query_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    Query& query_;
};

// Comes back to the record number the query stood on (or its last record, when rows went)
// once the scope ends, e.g. after a re-read. Declare it after a ControlsDisabled, so that the
// controls catch up on the record it comes back to.
class PositionKept {
public:
    explicit PositionKept(Query& query) : query_(query), recNo_(query.recNo()) {}
    ~PositionKept() {
        try {
            if (query_.isActive() && recNo_ > 0 && !query_.isEmpty())
                query_.setRecNo(recNo_); // the last record when fewer remain
        } catch (...) {                  // the failure that ended the scope is the one to report
        }
    }
    PositionKept(const PositionKept&) = delete;
    PositionKept& operator=(const PositionKept&) = delete;

private:
    Query& query_;
    int recNo_;
};

// Closes a query when the scope ends (a dialog's query is closed between uses).
class QueryCloser {
public:
    explicit QueryCloser(Query& query) : query_(query) {}
    ~QueryCloser() {
        try {
            query_.close();
        } catch (...) { // closing only drops the rows read; a destructor must not throw
        }
    }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;

private:
    Query& query_;
};

// A transaction on the database that is rolled back unless committed, however the scope ends.
// One left open on the connection is joined rather than refused: the run commits it or rolls
// it back with its own changes.
class Transaction {
public:
    explicit Transaction(Database& database) : database_(database) {
        if (!database_.inTransaction())
            database_.startTransaction();
    }
    ~Transaction() {
        if (!ended_)
            rollback();
    }
    void commit() {
        if (database_.inTransaction())
            database_.commit();
        ended_ = true;
    }
    // Rolls back now (the run goes on, e.g. to try again); a failure to roll back is not
    // reported over the failure that led to it.
    void rollback() noexcept {
        ended_ = true;
        try {
            if (database_.inTransaction())
                database_.rollback();
        } catch (...) {
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& database_;
    bool ended_ = false;
};

} // namespace vorna::dataset
