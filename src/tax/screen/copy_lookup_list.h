// A drop-down list over a lookup query for the copy dialog. It starts with no entry, and the
// query's current row follows the entry it shows: when the query is read again the entry held
// before is shown again if the new rows still have it, otherwise none is.
#pragma once

#include "platform/ui/banded_grid_column.h"

#include <QComboBox>

class QTableView;

namespace vorna::ui {
class GridLookupSource;
}

namespace vorna::tax {

class CopyLookupList : public QComboBox {
    Q_OBJECT
public:
    explicit CopyLookupList(QWidget* parent = nullptr);
    ~CopyLookupList() override;

    // The list's rows, key and columns; may be set again (the entry held is dropped).
    void setLookup(const ui::LookupSettings& settings);
    dataset::Query* query() const;

    bool hasEntry() const { return currentIndex() >= 0; }
    ui::GridValue currentKey() const;
    void setCurrentKey(const ui::GridValue& key);   // none when no entry has it
    int entryOfKey(const ui::GridValue& key) const; // -1 when no entry has it

    void showPopup() override;
    void hidePopup() override;

signals:
    // The list has closed, after a pick or without one. Sent once the pick is in place.
    void closedUp();

private:
    void entryChanged(int entry);
    void beforeReset();
    void afterReset();
    void sizeListToContent();

    ui::GridLookupSource* source_ = nullptr;
    QTableView* list_;
    ui::GridValue held_;
    bool resetting_ = false;
    bool popupVisible_ = false;
};

} // namespace vorna::tax
