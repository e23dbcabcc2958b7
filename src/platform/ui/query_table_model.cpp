/*
 * Adapts a data source's query to Qt's table model. The source's signals drive the model:
 * onLayoutChanged resets it, onRowsFetched appends fetched rows, and onRowChanged repaints a
 * single row. rowCount_ holds the count the views were last told, which is why the model compares
 * it with queryRows() before choosing between an insert, a repaint and a reset. While frozen,
 * those handlers only record what they missed in layoutMissed_ or dataMissed_, and the last thaw()
 * catches up once. Columns are mapped to query fields by resolveFields on every reset or column
 * change, and writes go through writeValue, which moves the query to the row before setting the
 * field.
 */
#include "platform/ui/query_table_model.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/query.h"
#include "platform/ui/grid_editor_lookup_source.h"
#include "platform/ui/module_application.h"

#include <QColor>
#include <QDateTime>
#include <QFont>

namespace vorna::ui {

QueryTableModel::QueryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

QueryTableModel::~QueryTableModel() = default;

void QueryTableModel::setDataSource(dataset::DataSource* source) {
    if (source_ == source)
        return;
    // Drops every connection from the old source to this model, including the stateChanged lambda,
    // so a source that is no longer followed cannot reset it.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &dataset::DataSource::layoutChanged, this,
                &QueryTableModel::onLayoutChanged);
        connect(source_, &dataset::DataSource::rowsFetched, this, &QueryTableModel::onRowsFetched);
        connect(source_, &dataset::DataSource::stateChanged, this, [this] {
            // Opening, closing, inserting and cancelling an insert change the row count; while
            // the query's controls are disabled it reports the rows once they are enabled.
            const dataset::Query* q = query();
            if (q && q->controlsDisabled())
                return;
            if (rowCount_ != queryRows())
                onLayoutChanged();
        });
        connect(source_, &dataset::DataSource::dataChanged, this, &QueryTableModel::onRowChanged);
    }
    // Runs even when the source is null, which resets the model to zero rows and to columns with
    // no field.
    onLayoutChanged();
}

dataset::Query* QueryTableModel::query() const {
    return source_ ? source_->dataSet() : nullptr;
}

int QueryTableModel::queryRows() const {
    const dataset::Query* q = query();
    if (!q || !q->isActive())
        return 0;
    // With 100 rows on the server and 30 read so far, on demand gives 30, while recordCount()
    // gives the query's full count.
    return onDemand_ ? q->fetchedCount() : q->recordCount();
}

void QueryTableModel::setFetchOnDemand(bool onDemand) {
    if (onDemand_ == onDemand)
        return;
    onDemand_ = onDemand;
    onLayoutChanged();
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const {
    const dataset::Query* q = query();
    // notifying_ keeps a view from reading more rows while it is still handling a reset or insert
    // that this model is reporting.
    return !parent.isValid() && onDemand_ && !isFrozen() && !notifying_ && q && q->isActive() &&
           !q->controlsDisabled() && q->canFetchMore();
}

// Views ask for more rows from their event handlers (a scroll, a resize): a failed read goes to
// the module's error handler and ends the reading there.
void QueryTableModel::fetchMore(const QModelIndex& parent) {
    // guarded reports a failed read through the module's handler; fetchMore itself never throws to
    // the view.
    if (canFetchMore(parent))
        guarded([this] { query()->fetchMore(); }); // reported back through rowsFetched
}

void QueryTableModel::fetchAll() {
    dataset::Query* q = query();
    if (q && q->isActive() && q->canFetchMore())
        q->fetchAll();
    // While frozen, the row change is left for thaw(), which compares the counts again.
    if (!isFrozen() && rowCount_ != queryRows())
        onLayoutChanged();
}

void QueryTableModel::onRowsFetched(int first, int last) {
    if (isFrozen()) {
        layoutMissed_ = true;
        return;
    }
    // For example, with rowCount_ 50 and rows 50 to 99 fetched for a query that now shows 100, the
    // rows are inserted; a batch that does not start at rowCount_ or end at the last row falls
    // back to a reset.
    if (first != rowCount_ || last + 1 != queryRows()) {
        onLayoutChanged();
        return;
    }
    notifying_ = true; // no rows fetched by those told of these, until all have been told
    beginInsertRows({}, first, last);
    rowCount_ = last + 1;
    endInsertRows();
    notifying_ = false;
}

void QueryTableModel::setColumns(const QVector<Column>& columns) {
    beginResetModel();
    // Declared columns end the every-field mode, so the next opening does not rebuild them.
    everyField_ = false;
    columns_ = columns;
    resolveFields();
    endResetModel();
}

void QueryTableModel::appendColumn(const Column& column) {
    const int at = int(columns_.size());
    beginInsertColumns({}, at, at);
    columns_.append(column);
    // The new column's field is resolved before endInsertColumns, so views that read the column on
    // that signal see it bound.
    resolveFields();
    endInsertColumns();
}

void QueryTableModel::setColumn(int index, const Column& column) {
    if (index < 0 || index >= columns_.size())
        return;
    columns_[index] = column;
    resolveFields();
    // The column count is unchanged, so the header and the column's cells are repainted without a
    // reset and an open editor elsewhere stays open.
    emit headerDataChanged(Qt::Horizontal, index, index);
    if (rowCount_ > 0)
        emit dataChanged(this->index(0, index), this->index(rowCount_ - 1, index));
}

void QueryTableModel::setEveryField() {
    beginResetModel();
    everyField_ = true;
    columns_.clear();
    resolveFields();
    endResetModel();
}

int QueryTableModel::fieldIndexOf(int column) const {
    // Out of range gives -1, the same as an unbound column, so callers need no bounds check of
    // their own.
    return column >= 0 && column < fieldIndexes_.size() ? fieldIndexes_[column] : -1;
}

void QueryTableModel::setColumnEditable(int column, bool editable) {
    if (column < 0 || column >= columns_.size() || columns_[column].editable == editable)
        return;
    columns_[column].editable = editable;
    if (rowCount_ > 0)
        emit dataChanged(index(0, column), index(rowCount_ - 1, column), {Qt::BackgroundRole});
}

void QueryTableModel::setStyleCallback(StyleCallback callback) {
    style_ = std::move(callback);
}

CellStyle QueryTableModel::cellStyle(int row, int column) const {
    CellStyle style;
    // Outside the model's rows or columns, the callback is never called and the default style is
    // returned.
    if (style_ && row >= 0 && row < rowCount_ && column >= 0 && column < columns_.size())
        style_(row, column, style);
    return style;
}

void QueryTableModel::freeze() {
    // Freezes nest: two freeze() calls need two thaw() calls.
    ++frozen_;
}

void QueryTableModel::thaw() {
    // An unmatched thaw at zero is ignored, and only the thaw that brings the count to zero
    // catches up.
    if (frozen_ == 0 || --frozen_ > 0)
        return;
    const int count = queryRows();
    // Reset only when the rows changed: a reset closes an open editor.
    if (layoutMissed_ || count != rowCount_)
        onLayoutChanged();
    else if (dataMissed_ && rowCount_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount_ - 1, int(columns_.size()) - 1));
    // Both flags are cleared even when the reset already covered the missed values.
    layoutMissed_ = dataMissed_ = false;
}

void QueryTableModel::resolveFields() {
    const dataset::Query* q = query();
    const bool active = q && q->isActive();
    if (everyField_) {
        // Columns are rebuilt from the query's fields on each call, so an inactive query leaves no
        // columns at all.
        columns_.clear();
        const QStringList names = active ? q->fieldNames() : QStringList();
        for (const QString& name : names) {
            Column column;
            column.fieldName = name;
            column.captionFromField = true;
            columns_.append(column);
        }
    }
    fieldIndexes_.resize(columns_.size());
    for (int i = 0; i < columns_.size(); ++i) {
        const QString& name = columns_[i].fieldName;
        // Unbound columns and an inactive query get -1, which makes every cell of that column
        // empty.
        fieldIndexes_[i] = active && !name.isEmpty() ? q->fieldIndex(name) : -1;
    }
}

void QueryTableModel::onLayoutChanged() {
    if (isFrozen()) {
        layoutMissed_ = true;
        return;
    }
    queryRows(); // reading the rows may report them back here first: read before the reset
    // Set before beginResetModel so that views reacting to the reset cannot start a nested fetch.
    notifying_ = true;
    beginResetModel();
    rowCount_ = queryRows();
    resolveFields();
    endResetModel();
    notifying_ = false;
}

void QueryTableModel::onRowChanged(int row) {
    if (isFrozen()) {
        dataMissed_ = true;
        return;
    }
    const dataset::Query* q = query();
    // When the row count no longer matches what views were told, a repaint would be wrong, so the
    // model resets instead.
    if (!q || !q->isActive() || queryRows() != rowCount_) {
        onLayoutChanged();
        return;
    }
    // A negative row stands for the query's current row.
    if (row < 0)
        row = q->currentRow();
    if (row >= 0 && row < rowCount_ && !columns_.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCount_;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

engine::Value QueryTableModel::valueAt(int row, int column) const {
    const dataset::Query* q = query();
    const int field = fieldIndexOf(column);
    // A frozen model may still count rows the query no longer has.
    if (!q || field < 0 || row < 0 || row >= rowCount_ || !q->isActive() ||
        row >= q->fetchedCount())
        return {};
    return q->valueAt(row, field);
}

QString QueryTableModel::displayTextAt(int row, int column) const {
    const dataset::Query* q = query();
    const int field = fieldIndexOf(column);
    // Same bounds as valueAt, so a frozen model with stale rows shows empty text.
    if (!q || field < 0 || row < 0 || row >= rowCount_ || !q->isActive() ||
        row >= q->fetchedCount())
        return {};
    const Column& c = columns_[column];
    // Precedence: the column's format, then its lookup, then the query's own display text for the
    // field.
    QString text = c.format   ? c.format(q->valueAt(row, field))
                   : c.lookup ? c.lookup->displayTextOfKey(q->valueAt(row, field))
                              : q->displayTextAt(row, field);
    // Upper case is applied after formatting, so it also covers formatted and lookup texts.
    return c.upperCase ? std::move(text).toUpper() : text;
}

QString QueryTableModel::displayTextOf(int column, const engine::Value& value) const {
    const dataset::Query* q = query();
    const int field = fieldIndexOf(column);
    if (!q || field < 0 || !q->isActive())
        return {};
    const Column& c = columns_[column];
    // Uses the same precedence as displayTextAt, for a value that is not in a row.
    QString text = c.format   ? c.format(value)
                   : c.lookup ? c.lookup->displayTextOfKey(value)
                              : q->displayTextOf(field, value);
    return c.upperCase ? std::move(text).toUpper() : text;
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount_ || index.column() >= columns_.size())
        return {};
    const Column& c = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // A check box column paints its box, not the text; an unbound column shows nothing.
        if (c.checkBox || fieldIndexOf(index.column()) < 0)
            return {};
        return displayTextAt(index.row(), index.column());
    case Qt::EditRole:
        return toVariant(valueAt(index.row(), index.column()));
    case ValueRole:
        return QVariant::fromValue(valueAt(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        // With no alignment, an invalid QVariant leaves the view's default.
        return c.alignment ? QVariant(int(c.alignment)) : QVariant();
    case Qt::CheckStateRole:
        if (!c.checkBox || fieldIndexOf(index.column()) < 0) // an unbound column shows no box
            return {};
        // The comparison is against the displayed text, so format, lookup and upper case all
        // affect it; a field holding 1 shown as "1" is Checked with the default checkedValue.
        return displayTextAt(index.row(), index.column()) == c.checkedValue ? Qt::Checked
                                                                            : Qt::Unchecked;
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole: {
        if (!style_)
            return {};
        // A style lent by the painting delegate avoids running the callback once per role.
        const CellStyle style = lentStyle_ ? *lentStyle_ : cellStyle(index.row(), index.column());
        if (role == Qt::ForegroundRole)
            return style.textColor.isValid() ? QVariant(style.textColor) : QVariant();
        if (role == Qt::BackgroundRole)
            return style.background.isValid() ? QVariant(style.background) : QVariant();
        // No font is returned unless bold, so the view's font applies.
        if (!style.bold)
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& c = columns_[section];
    if (role == Qt::TextAlignmentRole)
        return c.captionAlignment ? QVariant(int(c.captionAlignment)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    if (!c.captionFromField)
        return c.caption;
    const int field = fieldIndexOf(section);
    dataset::Query* q = query();
    // The title uses the query's spelling of the field name, falling back to the column's
    // fieldName while the field is unresolved.
    return field >= 0 && q ? q->field(field).fieldName() : c.fieldName;
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Column& c = columns_[index.column()];
    // An editable check box column is toggled by the view rather than opened in an editor.
    if (c.editable)
        flags |= c.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount_ || index.column() >= columns_.size())
        return false;
    const Column& c = columns_[index.column()];
    if (!c.editable)
        return false;
    if (role == Qt::CheckStateRole && c.checkBox) {
        writeCheck(index.row(), index.column(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // A QVariant that already holds an engine::Value, as ValueRole gives, is written unchanged;
    // anything else is converted by fromVariant.
    writeValue(index.row(), index.column(),
               value.canConvert<engine::Value>() && value.userType() == qMetaTypeId<engine::Value>()
                   ? value.value<engine::Value>()
                   : fromVariant(value));
    return true;
}

void QueryTableModel::writeValue(int row, int column, const engine::Value& value) {
    dataset::Query* q = query();
    const int field = fieldIndexOf(column);
    if (!q || field < 0 || row < 0 || row >= rowCount_)
        return;
    // The field is written on the current row, so the query must be moved to the target row first.
    if (q->currentRow() != row)
        q->setCurrentRow(row);
    q->field(field).setValue(value);
    // The query reports the change too; this keeps the cell right if it reports only the state.
    onRowChanged(q->currentRow());
}

void QueryTableModel::writeCheck(int row, int column, bool checked) {
    const Column& c = columns_[column];
    // The check values are written as text, and the query converts them to the field's type.
    writeValue(row, column,
               engine::Value((checked ? c.checkedValue : c.uncheckedValue).toStdString()));
}

void QueryTableModel::toggleCheck(const QModelIndex& index) {
    if (!index.isValid() || index.row() >= rowCount_ || index.column() >= columns_.size() ||
        !columns_[index.column()].checkBox)
        return;
    // The check is inverted from what the cell shows now, whether or not the column is editable.
    writeCheck(index.row(), index.column(), data(index, Qt::CheckStateRole).toInt() != Qt::Checked);
}

QVariant QueryTableModel::toVariant(const engine::Value& value) {
    switch (value.type()) {
    case engine::ValueType::Null:
        return {};
    case engine::ValueType::Integer:
        // A typed but null value gives an invalid QVariant, the same as ValueType::Null.
        return value.isNull() ? QVariant() : QVariant(qint64(value.toInt()));
    case engine::ValueType::Float:
        return value.isNull() ? QVariant() : QVariant(value.toDouble());
    case engine::ValueType::Text:
        return value.isNull() ? QVariant() : QVariant(QString::fromStdString(value.toText()));
    case engine::ValueType::DateTime: {
        if (value.isNull())
            return {};
        const engine::DateTime d = value.toDateTime();
        // Built from the date parts and the hour, minute and second only.
        return QDateTime(QDate(d.year(), d.month(), d.day()),
                         QTime(d.hour(), d.minute(), d.second()));
    }
    }
    return {};
}

engine::Value QueryTableModel::fromVariant(const QVariant& value) {
    // An invalid or null QVariant becomes an engine null.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    // A Bool becomes the integer 1 or 0.
    case QMetaType::Bool:
        return engine::Value(std::int64_t(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return engine::Value(value.toDouble());
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return engine::Value(engine::DateTime::fromParts(d.year(), d.month(), d.day()));
    }
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        return engine::Value(engine::DateTime::fromParts(t.date().year(), t.date().month(),
                                                         t.date().day(), t.time().hour(),
                                                         t.time().minute(), t.time().second()));
    }
    default: {
        // Any other type, including QString and QTime, is written as its text.
        const QString text = value.toString();
        // An empty text is NULL, as the database keeps it.
        return text.isEmpty() ? engine::Value() : engine::Value(text.toStdString());
    }
    }
}

} // namespace vorna::ui
