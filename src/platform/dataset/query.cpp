// Query: opening and closing, navigation, bookmarks, locate, and the editing states.
#include "platform/dataset/query.h"

#include "exceptions.h"
#include "platform/dataset/database.h"
#include "platform/engine/connection.h"
#include "query_private.h"
#include "value_conversion.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace vorna::dataset {

namespace {
// Maps the engine's column kind to the field type. Unknown, and any kind not listed, falls through
// to Null, so such a column gets a Null type and its NULLs are typed Null too.
ValueType typeOfKind(engine::ColumnKind kind) {
    switch (kind) {
    case engine::ColumnKind::Integer:
        return ValueType::Integer;
    case engine::ColumnKind::Float:
        return ValueType::Float;
    case engine::ColumnKind::Text:
        return ValueType::Text;
    case engine::ColumnKind::DateTime:
        return ValueType::DateTime;
    case engine::ColumnKind::Unknown:
        break;
    }
    return ValueType::Null;
}

// A bookmark carries the row's identity and, for a reading that has since been replaced, the
// position it was taken at: row id in the low 40 bits, position + 1 above.
constexpr int kIdBits = 40;
// Low 40 bits set. bookmark() puts position + 1 above them, so the result is never 0 (0 means no
// bookmark), even for row id 0 at position 0. Example: current row 2 with id 7 gives (3 << 40) |
// 7.
constexpr std::uint64_t kIdMask = (std::uint64_t(1) << kIdBits) - 1;
} // namespace

// While a row is being inserted or edited, its cells come from the edit buffer and not from the
// stored row, so grids show values not posted yet. A stored NULL is returned as the column's typed
// NULL.
Value Query::Private::cell(int row, int column) const {
    if (editing() && row == current)
        return buffer[column];
    const PackedRow& values = rows.visible(row).values;
    if (values.isNull(column))
        return typedNull(column);
    return values.value(column);
}

Query::Query(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

// Unregisters only from the database that open() last registered with, so that database keeps no
// pointer to a destroyed query.
Query::~Query() {
    if (d->registeredWith)
        d->registeredWith->unregisterDataSet(this);
}

void Query::setDatabaseName(const QString& alias) {
    d->alias = alias;
}

QString Query::databaseName() const {
    return d->alias;
}

// Looked up by alias on every call, so a changed alias or a connection added later takes effect on
// the next use.
Database* Query::database() const {
    Database* db = Database::find(d->alias);
    if (!db)
        throw DataSetError("Unknown database: " + d->alias.toStdString());
    return db;
}

QStringList& Query::sql() {
    return d->sql;
}

// Closing first means rows read by the old statement never stay alongside the new text.
void Query::setSql(const QStringList& lines) {
    close();
    d->sql = lines;
}

void Query::setSql(const QString& text) {
    setSql(text.split('\n'));
}

// Names are upper-cased, so "id" and "Id" are one parameter. An existing entry gets the new value;
// otherwise the name is appended.
void Query::setParam(const QString& name, const Value& value) {
    const QString key = name.toUpper();
    for (auto& [n, v] : d->params) {
        if (n == key) {
            v = value;
            return;
        }
    }
    d->params.emplace_back(key, value);
}

Value Query::param(const QString& name) const {
    const QString key = name.toUpper();
    for (const auto& [n, v] : d->params)
        if (n == key)
            return v;
    return Value();
}

void Query::clearParams() {
    d->params.clear();
}

// Binds the parameters the statement holds; each name once, however often it occurs.
void bindParams(engine::Statement& statement,
                const std::vector<std::pair<QString, Value>>& params) {
    // Each name the statement reports is looked up case-insensitively. A missing value throws
    // before anything runs. The value is bound under the name as the statement spelled it.
    for (const std::string& rawName : statement.parameterNames()) {
        const QString name = QString::fromStdString(rawName).toUpper();
        auto it = std::find_if(params.begin(), params.end(),
                               [&](const auto& p) { return p.first == name; });
        if (it == params.end())
            throw DataSetError("No value for parameter '" + rawName + "'");
        statement.bind(rawName, it->second);
    }
}

// Starts a reading: the statement prepared and bound, its columns, and the first batch. The
// statement stays open for the rest (see query_fetch.cpp).
void Query::readRows(engine::Connection& connection) {
    // The previous cursor goes before the new prepare. If prepare or binding throws, no cursor is
    // left and rowsRemain stays false.
    d->cursor.reset();
    d->rowsRemain = false;
    engine::Statement statement = connection.prepare(d->sql.join('\n').toStdString());
    bindParams(statement, d->params);

    d->columns.clear();
    d->columnByName.clear();
    d->rows.clear();
    const int columnCount = statement.columnCount();
    for (int i = 0; i < columnCount; ++i) {
        ColumnInfo column{QString::fromStdString(statement.columnName(i)),
                          typeOfKind(statement.columnKind(i)),
                          {}};
        column.key = column.name.toUpper();
        d->columnByName.insert(column.key, i);
        d->columns.push_back(std::move(column));
    }
    // The first id this reading will hand out. bookmarkRow compares ids against it to tell rows of
    // this reading from those of an earlier one.
    d->firstIdOfReading = d->rows.nextId();
    d->rowsRead = 0;
    d->lastRead = PackedRow();
    d->wroteSinceReading = false;
    // The cursor must be in place, with rowsRemain set, before readBatch, which reads from it.
    d->cursor.emplace(std::move(statement));
    d->rowsRemain = true;
    // A failed first batch leaves no columns and no rows, so nothing is left half read.
    try {
        readBatch(kFirstBatch);
    } catch (...) {
        d->rows.clear();
        d->columns.clear();
        d->columnByName.clear();
        throw;
    }
}

// Does nothing on an open query. Switching databases unregisters from the old one first, so a
// query is registered with at most one.
void Query::open() {
    if (d->state != DataSetState::Inactive)
        return;
    Database* db = database();
    engine::Connection& connection = db->connection();
    if (d->registeredWith != db) {
        if (d->registeredWith)
            d->registeredWith->unregisterDataSet(this);
        db->registerDataSet(this);
        d->registeredWith = db;
    }

    readRows(connection);
    armIdleTimer();

    d->state = DataSetState::Browse;
    // An empty result gives current -1 with both bof and eof true. Otherwise the first row is
    // current with bof true and eof false.
    d->current = d->rows.visibleCount() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->current < 0;
    d->modified = false;
    emitRowsReset();
    emit stateChanged();
    if (afterOpen)
        afterOpen(*this);
    // afterScroll runs only when there is a current row, and only after afterOpen.
    if (afterScroll && d->current >= 0)
        afterScroll(*this);
}

void Query::close() {
    if (d->state == DataSetState::Inactive)
        return;
    // beforeClose runs while the rows are still present. If it throws, the query stays open and
    // unchanged.
    if (beforeClose)
        beforeClose(*this);
    d->cursor.reset();
    d->rowsRemain = false;
    if (d->idleTimer)
        d->idleTimer->stop();
    d->rows.clear();
    d->columns.clear();
    d->columnByName.clear();
    d->buffer.clear();
    d->current = -1;
    d->bof = d->eof = true;
    d->modified = false;
    d->state = DataSetState::Inactive;
    emitRowsReset();
    emit stateChanged();
}

void Query::execSql() {
    Database* db = database();
    // Releases the database's open cursors before running, so an open reading does not hold up
    // this statement's write. Rows and state are untouched.
    db->releaseCursors();
    engine::Connection& connection = db->connection();
    engine::Statement statement = connection.prepare(d->sql.join('\n').toStdString());
    bindParams(statement, d->params);
    d->rowsAffected = statement.run();
}

std::int64_t Query::rowsAffected() const {
    return d->rowsAffected;
}

bool Query::isActive() const {
    return d->state != DataSetState::Inactive;
}

DataSetState Query::state() const {
    return d->state;
}

int Query::fieldCount() const {
    return static_cast<int>(d->columns.size());
}

Field Query::field(int index) {
    if (index < 0 || index >= fieldCount())
        throw DataSetError("Field index out of range: " + std::to_string(index));
    return Field(this, index);
}

Field Query::fieldByName(const QString& name) {
    const int index = d->indexOf(name);
    if (index < 0)
        throw DataSetError("Field '" + name.toStdString() + "' not found");
    return Field(this, index);
}

int Query::fieldIndex(const QString& name) const {
    return d->indexOf(name);
}

QStringList Query::fieldNames() const {
    QStringList names;
    for (const ColumnInfo& c : d->columns)
        names << c.name;
    return names;
}

// ---- navigation

void Query::checkActive() const {
    if (d->state == DataSetState::Inactive)
        throw DataSetError("Cannot perform this operation on a closed dataset");
}

// Leaving insert or edit: a modified row is posted, so a throwing beforePost leaves it being
// edited. An untouched row is cancelled, which removes a row being inserted.
void Query::checkBrowseMode() {
    checkActive();
    if (!d->editing())
        return;
    if (d->modified)
        post();
    else
        cancel();
}

// Reads up to `row` first, then clamps. With 3 rows, moveTo(10) lands on row 2. An unchanged
// position emits nothing and skips afterScroll.
void Query::moveTo(int row) {
    checkBrowseMode();
    ensureFetched(row);
    const int count = d->rows.visibleCount();
    if (count == 0)
        return;
    row = std::clamp(row, 0, count - 1);
    if (row == d->current)
        return;
    d->current = row;
    if (!controlsDisabled())
        emit currentRowChanged(row);
    if (afterScroll)
        afterScroll(*this);
}

void Query::first() {
    moveTo(0);
    d->bof = true;
    d->eof = d->rows.visibleCount() == 0;
}

// fetchAll first, so the end is the statement's end, not the last batch read. On an empty result,
// moveTo returns at its count check.
void Query::last() {
    checkBrowseMode();
    fetchAll();
    moveTo(d->rows.visibleCount() - 1);
    d->eof = true;
    d->bof = d->rows.visibleCount() == 0;
}

void Query::next() {
    checkBrowseMode();
    // When the current row is the last one read, this reads the next batch, so next() can step
    // past it. Only at the true end is eof set without a move.
    ensureFetched(d->current + 1);
    if (d->current + 1 < d->rows.visibleCount()) {
        moveTo(d->current + 1);
        d->bof = d->eof = false;
    } else {
        d->eof = true;
    }
}

void Query::prior() {
    checkBrowseMode();
    // No fetch is needed here, because rows above the current one are always already read.
    if (d->current > 0) {
        moveTo(d->current - 1);
        d->bof = d->eof = false;
    } else {
        d->bof = true;
    }
}

bool Query::eof() const {
    return d->eof;
}

bool Query::bof() const {
    return d->bof;
}

bool Query::isEmpty() const {
    // Reads the first batch if nothing has been read yet. Because ensureFetched is const, const
    // callers can read rows too.
    ensureFetched(0);
    return d->rows.visibleCount() == 0;
}

int Query::recordCount() const {
    // Asking for row INT_MAX reads every remaining row.
    ensureFetched(std::numeric_limits<int>::max());
    return d->rows.visibleCount();
}

int Query::recNo() const {
    return d->current + 1;
}

void Query::setRecNo(int recNo) {
    setCurrentRow(recNo - 1);
}

int Query::currentRow() const {
    return d->current;
}

void Query::setCurrentRow(int row) {
    moveTo(row); // reads up to the row first
    // Unlike first() and last(), this clears bof and eof unless the query is empty.
    d->bof = d->eof = d->rows.visibleCount() == 0;
}

Value Query::valueAt(int row, int column) const {
    ensureFetched(row);
    // Checked after reading, so a row past the statement's end throws, while one not read yet is
    // read first.
    if (row < 0 || row >= d->rows.visibleCount() || column < 0 || column >= fieldCount())
        throw DataSetError("Cell out of range");
    return d->cell(row, column);
}

// ---- bookmarks and locate

Query::Bookmark Query::bookmark() const {
    // Returns 0 when there is no current row.
    if (d->current < 0)
        return 0;
    const std::uint64_t id = d->rows.visible(d->current).id & kIdMask;
    return (std::uint64_t(d->current + 1) << kIdBits) | id;
}

// A bookmark names a row while that row exists. After the query is read again (close and open)
// its rows are new, so a bookmark of the earlier reading falls back on the position it was
// taken at, valid while the query has a row there.
static int bookmarkRow(const RowStore& rows, std::uint64_t firstIdOfReading, Query::Bookmark b,
                       const std::function<void(int)>& ensureFetched) {
    if (b == 0)
        return -1;
    const std::uint64_t id = b & kIdMask;
    const int found = rows.findVisible(id);
    if (found >= 0)
        return found;
    // An id at or above this reading's first id belongs to this reading. If it is not visible, it
    // was deleted, and the position is not used.
    if (id >= (firstIdOfReading & kIdMask))
        return -1; // a row of this reading that has been deleted
    // Example: the bookmark (3 << 40) | 7 from an earlier reading, with firstIdOfReading 100. Id 7
    // is not found, and 7 is below 100, so the position is 2, valid only if the query now has at
    // least 3 rows.
    const int position = static_cast<int>(b >> kIdBits) - 1;
    ensureFetched(position);
    return position < rows.visibleCount() ? position : -1;
}

bool Query::bookmarkValid(Bookmark b) const {
    // Reports false on a closed query instead of throwing. It may read rows to reach an old
    // position.
    return isActive() && bookmarkRow(d->rows, d->firstIdOfReading, b,
                                     [this](int row) { ensureFetched(row); }) >= 0;
}

void Query::gotoBookmark(Bookmark b) {
    checkActive();
    const int row =
        bookmarkRow(d->rows, d->firstIdOfReading, b, [this](int r) { ensureFetched(r); });
    if (row < 0)
        throw DataSetError("Record not found");
    setCurrentRow(row);
}

bool Query::locate(const QString& fieldName, const Value& value) {
    // Any row being edited is posted or cancelled before the search, so the compared cells are
    // stored values.
    checkBrowseMode();
    const int column = d->indexOf(fieldName);
    if (column < 0)
        throw DataSetError("Field '" + fieldName.toStdString() + "' not found");
    // The rows read so far first, then batch by batch: a match near the top reads no more.
    for (int row = 0;; ++row) {
        if (row >= d->rows.visibleCount()) {
            if (!canFetchMore())
                return false;
            fetchMore();
            // Stops when a batch adds no visible row, which would otherwise loop forever.
            if (row >= d->rows.visibleCount())
                return false;
        }
        if (valuesMatch(d->cell(row, column), value)) {
            setCurrentRow(row);
            return true;
        }
    }
}

// ---- controls

void Query::disableControls() {
    // Counts nesting. Only the enableControls call that brings the count back to 0 resumes the
    // signals.
    ++d->disableCount;
}

void Query::enableControls() {
    // An extra enable at 0 is ignored, so the count never goes negative.
    if (d->disableCount == 0)
        return;
    if (--d->disableCount == 0) {
        // Views missed every reset and move while disabled, so one reset and the current row are
        // sent to bring them up to date.
        emit rowsReset();
        emit currentRowChanged(d->current);
    }
}

bool Query::controlsDisabled() const {
    return d->disableCount > 0;
}

void Query::emitRowsReset() {
    // Suppressed while disabled. The final enableControls sends the same pair.
    if (controlsDisabled())
        return;
    emit rowsReset();
    emit currentRowChanged(d->current);
}

void Query::emitRowChanged(int row) {
    if (!controlsDisabled())
        emit rowChanged(row);
}

} // namespace vorna::dataset
