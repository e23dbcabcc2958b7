// The in-cell editor of a lookup column: a drop-down list of the lookup query's rows with its
// list columns. The lookup query's current row follows the entry the editor holds, so that the
// column's handlers read the chosen entry's other fields from the query.
#pragma once

#include "platform/ui/banded_grid_column.h"

#include <QComboBox>

class QTableView;

namespace vorna::ui {

class GridLookupSource;

class GridLookupComboEditor : public QComboBox {
    Q_OBJECT
public:
    GridLookupComboEditor(GridLookupSource* source, QWidget* parent = nullptr);

    GridValue currentKey() const;
    void setCurrentKey(const GridValue& key);
    int entryOfKey(const GridValue& key) const; // the list's entry holding the key, -1 if none
    bool isPopupVisible() const { return popupVisible_; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void aboutToPopup(); // before the list opens (its rows may be read again)
    void closedUp();     // the list has closed, and a pick made in it is applied

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followEntry(int entry);
    void sizeListToContent();
    void announceCloseUp();

    GridLookupSource* source_;
    QTableView* list_;
    bool popupVisible_ = false;
    bool closeUpPending_ = false; // the list closed; its close-up is not announced yet
};

} // namespace vorna::ui
