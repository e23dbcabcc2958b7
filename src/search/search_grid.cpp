#include "search/search_grid.h"

#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "platform/ui/width_scale.h"
#include "search/search_grid_model.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace vorna::search {

SearchGrid::SearchGrid(dataset::Query* query, QWidget* parent)
    : QTableView(parent), model_(new SearchGridModel(query, this)) {
    setModel(model_);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultSectionSize(
        ui::scaledWidth(horizontalHeader()->defaultSectionSize(), font()));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);

    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, QColor(10, 36, 106));
    colours.setColor(QPalette::HighlightedText, Qt::white);
    colours.setColor(QPalette::Inactive, QPalette::Highlight, QColor(10, 36, 106));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    setPalette(colours);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &SearchGrid::titleClicked);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (syncing_ || !current.isValid())
                    return;
                ui::guarded([&] {
                    dataset::Query* q = this->query();
                    if (q && q->isActive() && q->currentRow() != current.row())
                        q->setCurrentRow(current.row());
                });
            });
    connect(query, &dataset::Query::currentRowChanged, this, &SearchGrid::followQueryRow);
    connect(model_, &QAbstractItemModel::modelReset, this,
            [this] { followQueryRow(this->query() ? this->query()->currentRow() : -1); });
    connect(this, &QAbstractItemView::clicked, this, &SearchGrid::toggleCheckAt);
}

dataset::Query* SearchGrid::query() const {
    return model_->query();
}

void SearchGrid::followQueryRow(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    // Keep the column of the current cell; a hidden one would stop the arrow keys.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (column >= model_->columnCount() || isColumnHidden(column)) {
        column = 0;
        while (column < model_->columnCount() - 1 && isColumnHidden(column))
            ++column;
    }
    const QModelIndex target = model_->index(row, column);
    if (!target.isValid() || target == currentIndex())
        return;
    syncing_ = true;
    setCurrentIndex(target);
    syncing_ = false;
}

void SearchGrid::toggleCheckAt(const QModelIndex& index) {
    if (!index.isValid() || index.column() != model_->checkColumn() ||
        isColumnHidden(index.column()))
        return;
    ui::guarded([&] {
        model_->toggleCheck(index.row());
        emit checkToggled(index.row());
    });
}

void SearchGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && model_->checkColumn() >= 0 && currentIndex().isValid()) {
        toggleCheckAt(model_->index(currentIndex().row(), model_->checkColumn()));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace vorna::search
