#include "platform/ui/grid_editor_lookup_combo.h"

#include "platform/dataset/query.h"
#include "platform/ui/grid_editor_lookup_grip.h"
#include "platform/ui/grid_editor_lookup_source.h"
#include "platform/ui/module_application.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace vorna::ui {

GridLookupComboEditor::GridLookupComboEditor(GridLookupSource* source, QWidget* parent)
    : QComboBox(parent), source_(source), list_(new QTableView(this)) {
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setShowGrid(false);
    setModel(source_->listModel());
    setView(list_); // the combo takes the view over; set the model first
    setModelColumn(source_->displayColumn());
    addResizeGrip(this);
    setMaxVisibleItems(12);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::currentIndexChanged, this, &GridLookupComboEditor::followEntry);
    connect(this, &QComboBox::activated, this, &GridLookupComboEditor::announceCloseUp);
}

GridValue GridLookupComboEditor::currentKey() const {
    return source_->keyOfEntry(currentIndex());
}

void GridLookupComboEditor::setCurrentKey(const GridValue& key) {
    setCurrentIndex(source_->entryOfKey(key));
}

int GridLookupComboEditor::entryOfKey(const GridValue& key) const {
    return source_->entryOfKey(key);
}

void GridLookupComboEditor::followEntry(int entry) {
    const int row = source_->queryRowOfEntry(entry);
    dataset::Query* query = source_->query();
    if (row < 0 || !query || !query->isActive() || query->currentRow() == row)
        return;
    guarded([&] { query->setCurrentRow(row); });
}

void GridLookupComboEditor::sizeListToContent() {
    const auto& columns = source_->settings().listColumns;
    const int shown = source_->listColumnCount();
    const int total = source_->listModel()->columnCount();
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->resizeColumnsToContents();
    int width = 0;
    for (int c = 0; c < total; ++c) {
        if (c >= shown) { // key or display field that the list does not show
            list_->setColumnHidden(c, true);
            continue;
        }
        int w = columns[c].width > 0 ? columns[c].width : list_->columnWidth(c);
        w = std::max(w, columns[c].minWidth);
        list_->setColumnWidth(c, w);
        width += w;
    }
    if (shown == 0) { // no list columns: the display field alone
        list_->setColumnHidden(source_->displayColumn(), false);
        width = list_->columnWidth(source_->displayColumn());
    }
    list_->setMinimumWidth(std::max(width + list_->frameWidth() * 2 + 20, this->width()));
}

void GridLookupComboEditor::showPopup() {
    // The handler may read the list again; keep the entry the editor holds.
    const GridValue key = currentKey();
    emit aboutToPopup();
    setCurrentKey(key);
    sizeListToContent();
    popupVisible_ = true;
    QComboBox::showPopup();
}

// The list hides itself before it applies a pick made with the mouse or Enter. When the list
// points at the entry the editor already holds, there is nothing left to apply and the close-up
// is announced at once. Otherwise it waits: a pick announces itself with activated() right after;
// Escape or a click outside does not, and the queued call announces the close-up once the event
// is done, with the entry the editor still holds.
void GridLookupComboEditor::hidePopup() {
    const bool wasVisible = popupVisible_;
    const int pointed = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
    popupVisible_ = false;
    QComboBox::hidePopup();
    if (!wasVisible)
        return;
    closeUpPending_ = true;
    if (pointed == currentIndex()) {
        announceCloseUp();
        return;
    }
    QMetaObject::invokeMethod(this, &GridLookupComboEditor::announceCloseUp, Qt::QueuedConnection);
}

void GridLookupComboEditor::announceCloseUp() {
    if (!closeUpPending_)
        return;
    closeUpPending_ = false;
    emit closedUp();
}

void GridLookupComboEditor::keyPressEvent(QKeyEvent* event) {
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typing && source_->settings().dropDownOnKeyPress && !popupVisible_) {
        showPopup();
        list_->keyboardSearch(event->text());
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event); // a typed letter picks the next entry starting with it
}

} // namespace vorna::ui
