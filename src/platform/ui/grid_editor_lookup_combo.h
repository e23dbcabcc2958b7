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
    bool isPopupVisible() const { return popupVisible_; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void aboutToPopup(); // before the list opens (its rows may be read again)
    void closedUp();     // the list has closed

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followEntry(int entry);
    void sizeListToContent();

    GridLookupSource* source_;
    QTableView* list_;
    bool popupVisible_ = false;
};

} // namespace vorna::ui
