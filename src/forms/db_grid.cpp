#include "forms/db_grid.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/query.h"

#include <QAbstractTableModel>
#include <QHeaderView>

namespace vorna::forms {

// Read-only rows of the query behind the data source, one column per field.
class TDBGrid::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setQuery(dataset::Query* query) {
        beginResetModel();
        if (query_)
            QObject::disconnect(query_, nullptr, this, nullptr);
        query_ = query;
        if (query_) {
            connect(query_, &dataset::Query::rowsReset, this, [this] {
                beginResetModel();
                endResetModel();
            });
            connect(query_, &dataset::Query::rowChanged, this, [this](int row) {
                if (row >= 0 && row < rowCount())
                    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            });
            connect(query_, &QObject::destroyed, this, [this] { setQuery(nullptr); });
        }
        endResetModel();
    }
    dataset::Query* query() const { return query_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !query_ || !query_->isActive() ? 0 : query_->recordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !query_ || !query_->isActive() ? 0 : query_->fieldCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole || !query_)
            return {};
        return query_->displayTextAt(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && query_ &&
            section < query_->fieldCount())
            return query_->fieldNames().value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    dataset::Query* query_ = nullptr;
};

QString TColumn::fieldName() const {
    dataset::Query* query = grid_ ? grid_->dataSet() : nullptr;
    return query ? query->fieldNames().value(index_) : QString();
}

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new Model(this)) {
    setObjectName(QStringLiteral("DBGrid1"));
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit titleClick(TColumn(this, section)); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (model_->rowCount() > 0)
            setCurrentIndex(model_->index(0, qBound(0, selected_, model_->columnCount() - 1)));
    });
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::setDataSource(dataset::DataSource* source) {
    source_ = source;
    model_->setQuery(source ? source->dataSet() : nullptr);
}

dataset::Query* TDBGrid::dataSet() const {
    return model_->query();
}

int TDBGrid::columnCount() const {
    return model_->columnCount();
}

int TDBGrid::selectedIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : selected_;
}

void TDBGrid::setSelectedIndex(int column) {
    if (column < 0 || column >= columnCount())
        return;
    selected_ = column;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (model_->rowCount() > 0)
        setCurrentIndex(model_->index(row, column));
}

} // namespace vorna::forms
