// Links a query to the controls that show it and reports its state changes.
#pragma once

#include <QObject>

namespace vorna::dataset {

class Query;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    void setDataSet(Query* query);
    Query* dataSet() const { return query_; }

signals:
    void stateChanged();                   // the query's state changed (or it opened/closed)
    void dataChanged(int row);             // one row's values changed (-1: the current row)
    void layoutChanged();                  // rows were added, removed or re-read
    void currentChanged(int row);          // the current record moved (0-based row)
    void rowsFetched(int first, int last); // rows read and added at the end

private:
    Query* query_ = nullptr;
};

} // namespace vorna::dataset
