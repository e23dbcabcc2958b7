// A query on a named connection: statement as lines, named typed parameters, an in-memory row
// set read in batches as it is needed, with navigation, bookmarks and locate, the states
// inactive/browse/insert/edit with the events the screens bind, and cached updates written by an
// UpdateSql.
#pragma once

#include "platform/engine/value.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vorna::engine {
class Connection;
class Statement;
} // namespace vorna::engine

namespace vorna::dataset {

class Database;
class DataSource;
class UpdateSql;
struct StoredRow;
struct ChangeToWrite;

enum class DataSetState { Inactive, Browse, Insert, Edit };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
using engine::Value;
using engine::ValueType;

class Query;

// A column of the row set, read and written on the current record.
class Field {
public:
    Field(Query* query, int index) : query_(query), index_(index) {}
    QString fieldName() const;
    int index() const { return index_; }
    ValueType dataType() const;

    Value value() const;
    bool isNull() const;
    QString asString() const; // NULL gives ""
    double asFloat() const;   // NULL gives 0
    qint64 asInteger() const; // NULL gives 0
    QDateTime asDateTime() const;
    Value oldValue() const; // as read from the database

    // Writes need the insert or edit state (a browse query enters editing first).
    void setValue(const Value& v);
    void setAsString(const QString& s);
    void setAsFloat(double v);
    void setAsInteger(qint64 v);
    void setAsDateTime(const QDateTime& v);
    void clear();

    QString displayFormat() const; // e.g. "#,0.0000"
    void setDisplayFormat(const QString& format);
    QString displayText() const; // value formatted with the display format

private:
    Query* query_;
    int index_;
};

class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    void setDatabaseName(const QString& alias); // "Data_Base"
    QString databaseName() const;
    Database* database() const; // resolved on use; raises when no connection has the alias

    // The statement, one entry per line; joined with line breaks when sent. Edit the list only
    // while the query is closed (setSql closes it first).
    QStringList& sql();
    void setSql(const QStringList& lines);
    void setSql(const QString& text);

    // Parameters by name (without colon, case-insensitive); a NULL keeps its type.
    void setParam(const QString& name, const Value& value);
    Value param(const QString& name) const;
    void clearParams();

    void open();
    void close();   // drops a row being edited and every cached change
    void execSql(); // a statement without rows; returns nothing
    std::int64_t rowsAffected() const;
    bool isActive() const;
    DataSetState state() const;

    // Fields of the current record.
    int fieldCount() const;
    // Whether every field but those at `except` holds its value as read (Field::value against
    // Field::oldValue, NULLs alike), without a Field per column.
    bool unchangedExcept(std::initializer_list<int> except) const;
    Field field(int index);
    Field fieldByName(const QString& name);    // raises DataSetError when missing
    int fieldIndex(const QString& name) const; // -1 when missing
    QStringList fieldNames() const;

    // Navigation over the visible rows (deleted cached rows are skipped; a row being inserted
    // counts). Moving off a row being edited posts it first, as the platform's grids do.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const; // reads the rows not read yet first
    int recNo() const;       // 1-based; 0 when empty
    void setRecNo(int recNo);
    int currentRow() const; // 0-based index of the current visible row, -1 when empty
    void setCurrentRow(int row);

    // Rows are read in batches: the first on opening, the next ones as grids scroll or code
    // moves past the rows read so far. recordCount(), last(), locate() and append() read the rest
    // first. Grids count the rows read (fetchedCount) and ask for more (fetchMore).
    int fetchedCount() const;  // visible rows read so far
    bool canFetchMore() const; // the statement has rows not read yet
    void fetchMore();          // the next batch
    void fetchAll();
    // Lets the open statement go (its connection is about to write, or it sat idle): the
    // statement then neither holds the database's read snapshot nor keeps the connection's own
    // writes from committing. More rows run it again and continue where it stopped; should the
    // rows before that place have changed, the query is read again from the start instead.
    void releaseCursor();

    // Values of any visible row without moving (for grids); a row not read yet is read first.
    Value valueAt(int row, int column) const;
    QString displayTextAt(int row, int column) const;
    // The text displayTextAt shows for `value` in `column` (its display format applied).
    QString displayTextOf(int column, const Value& value) const;

    // One pass over every row the query lists, in order, for work over many rows that need not
    // stay in memory (an export): the rows read so far come from memory, the rest straight from
    // the statement without being kept. `visit` gets the values of `columns` (field indexes) of
    // each row, NULLs typed as the query's, and returns false to stop the pass early.
    // The rows must be as read: with a row being edited, pending changes, rows this query has
    // written, or rows before the statement's place changed since they were read, nothing is
    // visited and the result is false (reading every row, fetchAll, then lists them).
    using RowVisitor = std::function<bool(const std::vector<Value>& values)>;
    bool passRows(const std::vector<int>& columns, const RowVisitor& visit);

    // A bookmark names its row while the row exists, wherever inserts and deletes move it.
    // Once the query is read again (close and open) its rows are new: a bookmark of an earlier
    // reading then stands for the position it was taken at, valid while a row is there.
    using Bookmark = std::uint64_t; // 0 is no bookmark
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b);

    // Moves to the first row whose fields equal the values; false (and no move) if none.
    bool locate(const QString& fieldName, const Value& value);

    void insert(); // a new row at the current position
    void append(); // a new row at the end
    void edit();
    void post(); // runs beforePost (which may abort), then afterPost
    void cancel();
    void deleteRecord();

    // Cached updates.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const;
    void setUpdateObject(UpdateSql* update);
    bool updatesPending() const;
    UpdateStatus updateStatus() const; // of the current row
    void applyUpdates();  // writes every pending change; the cache is untouched on failure
    void commitUpdates(); // the written changes become plain rows
    void cancelUpdates(); // drops every pending change
    // One pending change, by the number a RowNotFound carries: a field of its row (the values
    // now; a deleted row's as read; NULL when there is no such change), and dropping it alone
    // (a modified row gets its values as read back; a deleted or inserted row goes, since the
    // database no longer has it as read).
    Value pendingChangeValue(std::uint64_t change, const QString& fieldName) const;
    void dropPendingChange(std::uint64_t change);
    // The deletions among the pending changes, and some of them undone: each row comes back
    // where it was, with the change it had before it was deleted; other changes stay pending.
    std::vector<std::uint64_t> pendingDeletions() const;
    void undoDeletions(const std::vector<std::uint64_t>& changes);

    // Controls that follow the query stop and resume updating (nested).
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // Bytes held by the rows (values, values as read of pending changes, bookkeeping).
    std::size_t memoryUsage() const;

    // Events. Handlers may throw (Abort included); the exception leaves the operation.
    std::function<void(Query&)> afterOpen;
    std::function<void(Query&)> beforeClose;
    std::function<void(Query&)> afterInsert;
    std::function<void(Query&)> afterEdit;
    std::function<void(Query&)> beforePost;
    std::function<void(Query&)> afterPost;
    std::function<void(Query&)> afterCancel;
    std::function<void(Query&)> beforeDelete;
    std::function<void(Query&)> afterDelete;
    std::function<void(Query&)> afterScroll;

signals:
    void stateChanged();
    void rowChanged(int row);              // values of one visible row changed
    void rowsReset();                      // opened, closed, re-read, rows inserted or removed
    void rowsFetched(int first, int last); // visible rows read and added at the end
    void currentRowChanged(int row);

private:
    friend class Field;
    void checkActive() const;
    void readRows(engine::Connection& connection);
    // Reading in batches (query_fetch.cpp).
    int readBatch(int limit);          // rows added; no signal
    void fetchRows(int limit);         // reads and reports them
    void ensureFetched(int row) const; // reads until `row` exists or no rows remain
    void reopenCursor();
    void readAgainFromStart(int keepRows);
    void armIdleTimer();
    void checkBrowseMode(); // posts a modified row being edited, drops an untouched one
    void moveTo(int row);
    void startInsert(bool atEnd);
    void setFieldValue(int column, const Value& v);
    ChangeToWrite changeOf(const StoredRow& row, UpdateStatus kind) const;
    void writeOne(const ChangeToWrite& change);
    void emitRowsReset(); // rowsReset and currentRowChanged, unless controls are disabled
    void emitRowChanged(int row);
    // A fresh run of the statement stepped past the rows read so far; false when the last of
    // them does not come back at its place (query_pass.cpp).
    bool stepPastRowsRead(engine::Statement& statement) const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vorna::dataset
