// Field: typed reads and writes of one column on the query's current record.
#include "exceptions.h"
#include "platform/dataset/query.h"
#include "query_private.h"
#include "value_conversion.h"

#include <algorithm>

namespace vorna::dataset {

QString Field::fieldName() const {
    return query_->d->columns.at(index_).name;
}

ValueType Field::dataType() const {
    return query_->d->columns.at(index_).type;
}

Value Field::value() const {
    const Query::Private& d = *query_->d;
    if (d.current < 0)
        return d.typedNull(index_);
    return d.cell(d.current, index_);
}

bool Field::isNull() const {
    return value().isNull();
}

QString Field::asString() const {
    return textOf(value());
}

double Field::asFloat() const {
    const Value v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

qint64 Field::asInteger() const {
    const Value v = value();
    return v.isNull() ? 0 : v.toInt();
}

QDateTime Field::asDateTime() const {
    const Value v = value();
    return v.isNull() ? QDateTime() : toQDateTime(v.toDateTime());
}

Value Field::oldValue() const {
    const Query::Private& d = *query_->d;
    if (d.current < 0)
        return d.typedNull(index_);
    const StoredRow& row = d.rows.visible(d.current);
    if (row.status == UpdateStatus::Inserted || (d.state == DataSetState::Insert))
        return d.typedNull(index_);
    const PackedRow& asRead = row.original.empty() ? row.values : row.original;
    return asRead.isNull(index_) ? d.typedNull(index_) : asRead.value(index_);
}

void Field::setValue(const Value& v) {
    query_->setFieldValue(index_, v);
}

void Field::setAsString(const QString& s) {
    setValue(parseForColumn(s, dataType()));
}

void Field::setAsFloat(double v) {
    setValue(Value(v));
}

void Field::setAsInteger(qint64 v) {
    setValue(Value(static_cast<std::int64_t>(v)));
}

void Field::setAsDateTime(const QDateTime& v) {
    setValue(fromQDateTime(v));
}

void Field::clear() {
    setValue(Value::null(dataType()));
}

QString Field::displayFormat() const {
    return query_->d->displayFormats.value(query_->d->columns.at(index_).key);
}

void Field::setDisplayFormat(const QString& format) {
    query_->d->displayFormats.insert(query_->d->columns.at(index_).key, format);
    if (!query_->controlsDisabled())
        emit query_->rowsReset();
}

QString Field::displayText() const {
    return displayTextOf(value(), displayFormat());
}

QString Query::displayTextAt(int row, int column) const {
    // Texts of stored rows go straight from the packed bytes: the grid paints many of them.
    if (row >= 0 && row < d->rows.visibleCount() && column >= 0 && column < fieldCount() &&
        !(d->editing() && row == d->current)) {
        const PackedRow& values = d->rows.visible(row).values;
        if (values.type(column) == ValueType::Text && !values.isNull(column)) {
            const std::string_view text = values.textView(column);
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
    }
    const Value v = valueAt(row, column);
    // The upper-case name was made once on opening: grids and exports ask for every cell.
    return dataset::displayTextOf(v, d->displayFormats.value(d->columns[column].key));
}

QString Query::displayTextOf(int column, const Value& value) const {
    if (column < 0 || column >= fieldCount())
        throw DataSetError("Field index out of range: " + std::to_string(column));
    return dataset::displayTextOf(value, d->displayFormats.value(d->columns[column].key));
}

// Writing a field of a browsing query first puts the current record into editing, as the
// platform's data controls do.
bool Query::unchangedExcept(std::initializer_list<int> except) const {
    if (d->current < 0)
        return true; // every field and its value as read are typed NULLs
    const StoredRow& row = d->rows.visible(d->current);
    // What Field::oldValue gives: nothing as read for a row being or having been inserted.
    const bool noneAsRead =
        row.status == UpdateStatus::Inserted || d->state == DataSetState::Insert;
    const PackedRow& asRead = row.original.empty() ? row.values : row.original;
    const bool fromBuffer = d->editing();
    for (int i = 0; i < fieldCount(); ++i) {
        if (std::find(except.begin(), except.end(), i) != except.end())
            continue;
        const bool beforeIsNull = noneAsRead || asRead.isNull(i);
        if (fromBuffer) {
            const Value& now = d->buffer[i];
            if (now.isNull() != beforeIsNull || (!now.isNull() && !(now == asRead.value(i))))
                return false;
        } else {
            // Browsing: the row's values against its values as read.
            const PackedRow& values = row.values;
            if (values.isNull(i) != beforeIsNull ||
                (!beforeIsNull && !(values.value(i) == asRead.value(i))))
                return false;
        }
    }
    return true;
}

void Query::setFieldValue(int column, const Value& v) {
    checkActive();
    if (!d->editing())
        edit();
    if (!d->editing())
        throw DataSetError("Dataset not in edit or insert mode");
    d->buffer[column] = coerceForColumn(v, d->columns[column].type);
    d->modified = true;
    emitRowChanged(d->current);
}

} // namespace vorna::dataset
