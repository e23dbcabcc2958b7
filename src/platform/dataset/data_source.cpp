/*
 * Forwards the signals of whichever Query it is set to, so controls connect once to the source
 * while the query behind it changes.
 */
#include "platform/dataset/data_source.h"

#include "platform/dataset/query.h"

namespace vorna::dataset {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

void DataSource::setDataSet(Query* query) {
    if (query_ == query)
        return;
    if (query_)
        disconnect(query_, nullptr, this, nullptr);
    query_ = query;
    if (query_) {
        connect(query_, &Query::stateChanged, this, &DataSource::stateChanged);
        connect(query_, &Query::rowChanged, this, &DataSource::dataChanged);
        connect(query_, &Query::rowsReset, this, &DataSource::layoutChanged);
        connect(query_, &Query::currentRowChanged, this, &DataSource::currentChanged);
        connect(query_, &Query::rowsFetched, this, &DataSource::rowsFetched);
        // Clears the pointer when the query is deleted, so dataSet() then returns nullptr.
        connect(query_, &QObject::destroyed, this, [this] { query_ = nullptr; });
    }
    // These fire even for a null query, so the controls redraw empty.
    emit layoutChanged();
    emit stateChanged();
}

} // namespace vorna::dataset
