// The grid rows of the inconsistency screen: six columns of Q_Inconsistencia with their
// headings, read-only.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace vorna::dataset {
class Query;
}

namespace vorna::errors {

struct InconsistencyColumn {
    const char* field;
    const char* heading;
    int width; // pixels; 0: the rest of the grid
};

const std::vector<InconsistencyColumn>& inconsistencyColumns();

class InconsistencyGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    InconsistencyGridModel(dataset::Query* query, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    dataset::Query* query_;
};

} // namespace vorna::errors
