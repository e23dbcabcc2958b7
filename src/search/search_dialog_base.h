// What every search dialog has: its read-only query `Query` on "Data_Base", the toolbar with
// "&OK" and "&Cancela", the grid, the form's context menu `PopupMenu1`, and one place where
// the keys Enter, F3 and Esc of the watched controls are turned into commands.
#pragma once

#include "platform/engine/value.h"

#include <QDialog>

#include <functional>

class QAction;
class QHBoxLayout;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace vorna::dataset {
class Query;
}

namespace vorna::search {

class SearchGrid;

class SearchDialogBase : public QDialog {
    Q_OBJECT
public:
    dataset::Query* query() const { return query_; }
    SearchGrid* grid() const { return grid_; }

protected:
    // `gridName` is the grid's objectName ("DBGrid1"); `searchActionCaption` the caption of the
    // F3 entry `Pesquisar1`.
    SearchDialogBase(const QString& objectName, const QString& gridName,
                     const QString& searchActionCaption, QWidget* parent);

    // A key pressed in a watched control; true when it was used.
    virtual bool handleKey(QWidget* target, int key) = 0;
    // A double click on the grid; accepts the dialog.
    virtual void gridDoubleClicked() { accept(); }
    // Send the keys of these controls to handleKey first.
    void watchKeys(const QList<QWidget*>& controls);

    // Places the dialog in the middle of its screen each time it shows.
    void setCentredOnScreen(bool centred) { centredOnScreen_ = centred; }
    void showEvent(QShowEvent* event) override;

    // Buttons are QToolButtons in the white strip at the top.
    QToolButton* addToolButton(const QString& name, const QString& caption);

    // The value of a column (0-based) of the current row; Null when the list is empty.
    engine::Value currentValue(int column) const;

    // Runs `command` for a user gesture: errors go to the module's handler, a silent abort ends
    // it quietly; returns false when the command did not complete.
    template <class F> bool runCommand(F&& command);

    dataset::Query* query_;
    SearchGrid* grid_;
    QVBoxLayout* layout_;
    QHBoxLayout* toolbarLayout_;
    QToolButton* okButton_;
    QToolButton* cancelButton_;
    QMenu* popupMenu1_;
    QAction* searchAction_; // Pesquisar1
    QAction* okAction_;     // OK1
    QAction* cancelAction_; // Cancela1

private:
    bool centredOnScreen_ = false;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

bool runGuarded(const std::function<void()>& command);

template <class F> bool SearchDialogBase::runCommand(F&& command) {
    return runGuarded(std::function<void()>(std::forward<F>(command)));
}

} // namespace vorna::search
