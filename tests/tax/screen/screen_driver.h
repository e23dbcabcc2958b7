// Drives the parameter screen through its widgets: buttons, grid cells, in-cell editors.
#pragma once

#include "screen_fixture.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/grid_editor_lookup_combo.h"
#include "search/pesquisa_global5.h"
#include "search/search_dialogs.h"
#include "tax/screen/copy_lookup_list.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <vector>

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

    // The rules' keys in the grid's order.
    QList<std::int64_t> keys(tax::Tax t) const {
        QList<std::int64_t> k;
        dataset::Query* q = query(t);
        const int key = q->fieldIndex(page(t)->tax().keyField);
        for (int row = 0; row < q->recordCount(); ++row)
            k << q->valueAt(row, key).toInt();
        return k;
    }
    // Space on the row's check-box cell, as the user marks or unmarks a rule.
    void toggleMark(tax::Tax t, int row) {
        grid(t)->setFocusedRow(row);
        focusCell(t, "SELECIONADO");
        QTest::keyClick(grid(t), Qt::Key_Space);
    }
    // Marks the rules with the given keys.
    void mark(tax::Tax t, const std::vector<int>& ids) {
        const QList<std::int64_t> listed = keys(t);
        for (int row = 0; row < listed.size(); ++row)
            if (std::find(ids.begin(), ids.end(), listed[row]) != ids.end())
                toggleMark(t, row);
    }

    // A list of the copy dialog or of the "Simular" window: opened with a click, its entry
    // reached with the keys and taken with Enter.
    static void pickEntry(tax::CopyLookupList* l, const engine::Value& key) {
        ASSERT_NE(l, nullptr);
        const int entry = l->entryOfKey(key);
        ASSERT_GE(entry, 0) << l->objectName().toStdString() << " " << key.toText();
        QTest::mouseClick(l, Qt::LeftButton);
        QAbstractItemView* view = l->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 2000));
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        for (int i = view->currentIndex().row(); i < entry; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 2000));
        QCoreApplication::processEvents(); // the close-up handler
    }
};

// The screen with the module's search dialogs, which F3 on a key field opens.
class ScreenWithSearchTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        search::createSearchDialogs(ui::ModuleApplication::instance().mainWindow());
    }
    void TearDown() override {
        ScreenTest::TearDown();
        search::destroySearchDialogs();
    }

    // The search dialog, answered while open: `word` is typed into the search word and Enter
    // searches; a single match is taken at once, of several the first. Returns the texts the
    // dialog's list held at its opening (first column), when asked.
    static std::shared_ptr<ModalWatch> answerSearch(const QString& word,
                                                    QStringList* listed = nullptr) {
        return whenModal([word, listed](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>("Word_Search");
            ASSERT_NE(edit, nullptr) << w->objectName().toStdString();
            if (listed) {
                dataset::Query* q = search::F_PesquisaGlobal5()->query();
                for (int row = 0; row < q->recordCount(); ++row)
                    *listed << q->displayTextAt(row, 0);
            }
            edit->selectAll();
            QTest::keyClicks(edit, word);
            QTest::keyClick(edit, Qt::Key_Return);
            if (w->isVisible())
                QTest::keyClick(w->findChild<QWidget*>("DBGrid1"), Qt::Key_Return);
        });
    }
};

} // namespace vorna::testing
