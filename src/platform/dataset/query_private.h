// What a Query holds, shared by the files that implement it (navigation and states, fields,
// cached updates).
#pragma once

#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/dataset/update_sql.h"
#include "row_store.h"

#include "platform/engine/statement.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

namespace vorna::dataset {

// Rows read on opening: a screenful and more, so that a grid paints without asking again.
constexpr int kFirstBatch = 256;
// Rows read each time a grid or a move needs more.
constexpr int kBatch = 1024;
// How long an open statement may sit unused before it is let go.
constexpr int kIdleCursorMs = 1000;

struct ColumnInfo {
    QString name;                     // as the database spells it
    ValueType type = ValueType::Null; // Null until a value tells
    QString key;                      // the name in upper case, as formats are kept
};

// Binds the parameters the statement holds; each name once, however often it occurs.
void bindParams(engine::Statement& statement, const std::vector<std::pair<QString, Value>>& params);

struct Query::Private {
    QString alias;
    QStringList sql;
    std::vector<std::pair<QString, Value>> params; // names in upper case
    QPointer<Database> registeredWith;

    DataSetState state = DataSetState::Inactive;
    std::vector<ColumnInfo> columns;
    QHash<QString, int> columnByName;       // upper-case name -> index
    QHash<QString, QString> displayFormats; // upper-case name -> format, kept across openings
    RowStore rows;
    std::uint64_t firstIdOfReading = 0; // ids below it belong to an earlier reading
    int current = -1;
    bool bof = true;
    bool eof = true;
    std::vector<Value> buffer; // the row being inserted or edited
    PackedRowBuilder packer;   // packs the buffer on post, its storage kept between posts
    bool modified = false;

    bool cachedUpdates = false;
    QPointer<UpdateSql> updateObject;
    int disableCount = 0;
    std::int64_t rowsAffected = 0;

    // Reading in batches. The statement stays open between batches; an idle one, or one whose
    // connection is about to write, is let go and run again from where it stopped when more
    // rows are needed (see query_fetch.cpp).
    std::optional<engine::Statement> cursor;
    bool rowsRemain = false;        // the statement has rows not read yet
    std::int64_t rowsRead = 0;      // rows the statement gave in this reading
    PackedRow lastRead;             // the last of them, to find the place again
    bool wroteSinceReading = false; // rows written by this query could come back twice
    QTimer* idleTimer = nullptr;

    bool editing() const { return state == DataSetState::Insert || state == DataSetState::Edit; }
    int indexOf(const QString& name) const { return columnByName.value(name.toUpper(), -1); }
    // A cell as the query shows it: the edit buffer for the row being edited; NULLs typed.
    Value cell(int row, int column) const;
    Value typedNull(int column) const { return Value::null(columns[column].type); }
};

} // namespace vorna::dataset
