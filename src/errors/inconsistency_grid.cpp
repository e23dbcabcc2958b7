#include "errors/inconsistency_grid.h"

#include "platform/dataset/query.h"
#include "platform/report/banded_report.h"

namespace vorna::errors {

const std::vector<InconsistencyColumn>& inconsistencyColumns() {
    static const std::vector<InconsistencyColumn> columns{
        {"CODIGO_EMPRESA", "Empresa", 76},
        {"DATA", "Data", 74},
        {"CHAVE", "Chave", 69},
        {"ESPECIE", "Espécie", 126},
        {"DOCUMENTO", "Documento", 146},
        {"DESCRICAO", "Descrição", 0},
    };
    return columns;
}

InconsistencyGridModel::InconsistencyGridModel(dataset::Query* query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {
    connect(query_, &dataset::Query::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int InconsistencyGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !query_->isActive() ? 0 : query_->recordCount();
}

int InconsistencyGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(inconsistencyColumns().size());
}

QVariant InconsistencyGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !query_->isActive())
        return {};
    const auto& column = inconsistencyColumns()[static_cast<size_t>(index.column())];
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const int field = query_->fieldIndex(QString::fromLatin1(column.field));
    return field < 0 ? QString()
                     : report::BandedReport::valueText(query_->valueAt(index.row(), field));
}

QVariant InconsistencyGridModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(inconsistencyColumns()[static_cast<size_t>(section)].heading);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

} // namespace vorna::errors
