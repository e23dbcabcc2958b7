// Drives the parameter screen through its widgets: buttons, grid cells, in-cell editors.
#pragma once

#include "screen_fixture.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/grid_editor_lookup_combo.h"

#include <QAbstractItemView>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace vorna::testing {

class ScreenTest : public ScreenFixture {
protected:
    tax::RulePage* page(tax::Tax t) const {
        return t == tax::Tax::IBS ? form->ibsPage : form->cbsPage;
    }
    ui::BandedGrid* grid(tax::Tax t) const { return page(t)->grid(); }
    dataset::Query* query(tax::Tax t) const { return page(t)->query(); }
    ui::GridColumn* column(tax::Tax t, const QString& name) const {
        ui::GridColumn* c = page(t)->column(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    QToolButton* button(const QString& name) const {
        auto* b = form->findChild<QToolButton*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    void click(const QString& name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Selects a tab the way the user does, with a click on it.
    void clickTab(int index) {
        QTabBar* bar = form->PgC_Parametros->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    QWidget* openEditor(tax::Tax t) const {
        ui::BandedGrid* g = grid(t);
        return g->indexWidget(g->currentIndex());
    }
    QWidget* keyTarget(tax::Tax t) const {
        QWidget* target = openEditor(t);
        if (!target)
            return grid(t);
        while (target->focusProxy())
            target = target->focusProxy();
        return target;
    }
    void focusCell(tax::Tax t, const QString& name) {
        grid(t)->setFocus();
        grid(t)->setFocusedColumn(column(t, name));
    }
    // Types into the focused row's cell and leaves it with Tab, as the user does.
    void typeIntoCell(tax::Tax t, const QString& name, const QString& text) {
        focusCell(t, name);
        QTest::keyClick(grid(t), Qt::Key_F2);
        QWidget* target = keyTarget(t);
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClicks(target, text);
        QTest::keyClick(keyTarget(t), Qt::Key_Tab);
    }
    // Opens the cell's list with F4 and clicks the entry of `key` with the mouse, as the user
    // picks it; an editor still open afterwards is left with Enter.
    void pickFromList(tax::Tax t, const QString& name, const engine::Value& key) {
        focusCell(t, name);
        QTest::keyClick(grid(t), Qt::Key_F2);
        auto* combo = qobject_cast<ui::GridLookupComboEditor*>(openEditor(t));
        ASSERT_NE(combo, nullptr) << name.toStdString();
        QTest::keyClick(keyTarget(t), Qt::Key_F4);
        ASSERT_TRUE(combo->isPopupVisible()) << name.toStdString();
        const int entry = combo->entryOfKey(key);
        ASSERT_GE(entry, 0) << name.toStdString() << " has no entry " << key.toText();
        QAbstractItemView* list = combo->view();
        QCoreApplication::processEvents(); // the open list settles its layout first
        const QModelIndex item = list->model()->index(entry, 0);
        list->scrollTo(item);
        QCoreApplication::processEvents();
        const QPoint at = list->visualRect(item).center();
        QTest::mouseMove(list->viewport(), at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (openEditor(t))
            QTest::keyClick(keyTarget(t), Qt::Key_Return);
    }
    QString focusedColumn(tax::Tax t) const {
        ui::GridColumn* c = grid(t)->focusedColumn();
        return c ? c->objectName() : QString();
    }
    dataset::Field field(tax::Tax t, const QString& name) { return query(t)->fieldByName(name); }
};

} // namespace vorna::testing
