/*
 * Helpers for the base forms' key preview. activeControl and isKeyPressForForm decide whether a
 * key belongs to a given form. dataGridOf and classifyControl tell which kind of control has the
 * focus, so that Enter can step a grid's column, be left to item views and memos, or move the
 * focus. Each ancestor walk stops at the control's window, so a grid in an enclosing window never
 * counts.
 */
#include "forms/key_preview.h"

#include "forms/db_grid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vorna::forms {

QWidget* activeControl(QWidget* form) {
    QWidget* focus = QApplication::focusWidget();
    // A focus widget in any other window, such as another form, gives nullptr.
    return focus && focus->window() == form ? focus : nullptr;
}

TDBGrid* dataGridOf(QWidget* control) {
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<TDBGrid*>(w))
            return grid;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

ActiveControlKind classifyControl(QWidget* control) {
    if (!control)
        return ActiveControlKind::None;
    // This test comes before the item-view walk because TDBGrid is itself a QAbstractItemView and
    // would otherwise be classed as GridSite.
    if (dataGridOf(control))
        return ActiveControlKind::DataGrid;
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<QAbstractItemView*>(w))
            return ActiveControlKind::GridSite;
    if (qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control))
        return ActiveControlKind::Memo;
    // The viewport of a memo takes key events for it.
    if (QWidget* parent = control->parentWidget())
        if (qobject_cast<QPlainTextEdit*>(parent) || qobject_cast<QTextEdit*>(parent))
            return ActiveControlKind::Memo;
    return ActiveControlKind::Other;
}

void stepSelectedColumn(TDBGrid* grid) {
    const int count = grid->columnCount();
    if (count <= 0)
        return;
    // The step wraps: with 4 columns and column 3 selected, the next is (3 + 1) % 4 = 0.
    grid->setSelectedIndex((grid->selectedIndex() + 1) % count);
}

bool isKeyPressForForm(QWidget* form, QObject* watched, QEvent* event) {
    // The application-wide filter also receives key events for objects that are not widgets; those
    // are not the form's.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != form)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // First delivery: to the focus widget, or to the form itself when nothing has the focus.
    return focus ? widget == focus : widget == form;
}

} // namespace vorna::forms
