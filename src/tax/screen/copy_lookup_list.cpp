/*
 * Implements a combo box whose popup is a table over a GridLookupSource's model. setLookup builds
 * the source and model. entryChanged moves the lookup query's current row to the picked entry and
 * remembers its key in held_. When the model is reset, beforeReset and afterReset restore the
 * entry for that key or drop it. resetting_ keeps programmatic index changes from moving the
 * query, and popupVisible_ lets hidePopup emit closedUp only for a popup the list opened.
 */
#include "tax/screen/copy_lookup_list.h"

#include "platform/dataset/query.h"
#include "platform/ui/grid_editor_lookup_source.h"
#include "platform/ui/module_application.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace vorna::tax {

// Rows get a fixed height of the font's line plus 6 pixels, and at most 12 show before the list
// scrolls.
CopyLookupList::CopyLookupList(QWidget* parent) : QComboBox(parent), list_(new QTableView(this)) {
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    list_->setShowGrid(false);
    setMaxVisibleItems(12);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::currentIndexChanged, this, &CopyLookupList::entryChanged);
}

CopyLookupList::~CopyLookupList() = default;

// The old source is deleted only after the combo has moved to the new model, because until then it
// still shows the old one. resetting_ keeps setModel and setCurrentIndex(-1) from moving the new
// query.
void CopyLookupList::setLookup(const ui::LookupSettings& settings) {
    ui::GridLookupSource* old = source_;
    held_ = ui::GridValue();
    source_ = new ui::GridLookupSource(settings, this);
    QAbstractItemModel* model = source_->listModel();
    resetting_ = true;
    setModel(model);
    if (view() != list_)
        setView(list_); // the combo takes the view over; the model comes first
    setModelColumn(source_->displayColumn());
    setCurrentIndex(-1);
    resetting_ = false;
    // Connected after the combo's own handler, which would show the first entry.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &CopyLookupList::beforeReset);
    connect(model, &QAbstractItemModel::modelReset, this, &CopyLookupList::afterReset);
    delete old;
}

dataset::Query* CopyLookupList::query() const {
    return source_ ? source_->query() : nullptr;
}

ui::GridValue CopyLookupList::currentKey() const {
    return source_ ? source_->keyOfEntry(currentIndex()) : ui::GridValue();
}

void CopyLookupList::setCurrentKey(const ui::GridValue& key) {
    setCurrentIndex(source_ ? source_->entryOfKey(key) : -1);
}

int CopyLookupList::entryOfKey(const ui::GridValue& key) const {
    return source_ ? source_->entryOfKey(key) : -1;
}

// An entry without a query row, a closed query, or a query already on that row leaves the query as
// it is.
void CopyLookupList::entryChanged(int entry) {
    if (resetting_ || !source_)
        return;
    held_ = source_->keyOfEntry(entry);
    const int row = source_->queryRowOfEntry(entry);
    dataset::Query* q = query();
    if (row < 0 || !q || !q->isActive() || q->currentRow() == row)
        return;
    ui::guarded([&] { q->setCurrentRow(row); });
}

void CopyLookupList::beforeReset() {
    resetting_ = true;
}

// For example, with key 35 held, new rows that still hold 35 show its entry again and put the
// query back on its row; new rows without it show no entry.
void CopyLookupList::afterReset() {
    const int entry = source_->entryOfKey(held_);
    setCurrentIndex(entry);
    resetting_ = false;
    dataset::Query* q = query();
    if (entry >= 0)
        entryChanged(entry); // the query's current row goes back to the entry shown
    else if (q && q->isActive())
        held_ = ui::GridValue(); // the rows read now do not have it; a closed query keeps it
}

void CopyLookupList::sizeListToContent() {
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
        const int w = columns[c].width > 0 ? columns[c].width : list_->columnWidth(c);
        list_->setColumnWidth(c, w);
        width += w;
    }
    // Shown columns 200 and 100 wide with a frame of 1 give 200 + 100 + 2 + 20 = 322 pixels,
    // unless the combo itself is wider.
    list_->setMinimumWidth(std::max(width + list_->frameWidth() * 2 + 20, this->width()));
}

void CopyLookupList::showPopup() {
    if (!source_)
        return;
    sizeListToContent();
    popupVisible_ = true;
    QComboBox::showPopup();
}

// Only a popup opened by showPopup counts: a hidePopup while none is shown emits no closedUp.
void CopyLookupList::hidePopup() {
    const bool wasVisible = popupVisible_;
    popupVisible_ = false;
    QComboBox::hidePopup();
    if (!wasVisible)
        return;
    // The combo sets the picked entry only after it has hidden the list.
    QPointer<CopyLookupList> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            emit self->closedUp();
    });
}

} // namespace vorna::tax
