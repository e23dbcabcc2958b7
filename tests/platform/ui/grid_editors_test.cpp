// The grid's column editors driven with keys and the mouse: the check box written and handed
// to its handler at once, the button edit's search button and F3, the lookup combo picked by a
// key press (with or without opening its list) and its events, the date editor.
#include "grid_test_fixture.h"

#include "platform/dataset/exceptions.h"
#include "platform/ui/grid_editor_button_edit.h"
#include "platform/ui/grid_editor_date.h"
#include "platform/ui/grid_editor_lookup_combo.h"

#include <QLineEdit>
#include <QToolButton>

using namespace vorna;
using dataset::DataSetState;

class GridEditorsTest : public vorna::testing::GridFixture {};

TEST_F(GridEditorsTest, CheckBoxTogglePutsTheRowIntoEditingAndCallsItsHandlerAtOnce) {
    QStringList seen; // state and value when the handler runs
    selecionado->onCheckToggled = [&](int row, const engine::Value& value) {
        seen << QString("%1:%2:%3").arg(row).arg(QString::fromStdString(value.toText()))
                    .arg(rules.state() == DataSetState::Edit ? "edit" : "other");
        rules.post(); // the screen posts the selection alone
    };
    clickCell(2, selecionado); // the press focuses the row, the release toggles
    EXPECT_EQ(cell(2, "SELECIONADO"), "1");
    EXPECT_EQ(rules.state(), DataSetState::Browse);
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_Space); // the space bar toggles back
    EXPECT_EQ(cell(2, "SELECIONADO"), "0");
    EXPECT_EQ(seen, (QStringList{"2:1:edit", "2:0:edit"}));
    EXPECT_EQ(grid->model()->data(grid->model()->index(2, selecionado->index()),
                                  Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(GridEditorsTest, ButtonEditSearchRunsFromF3AndFromItsButton) {
    QList<int> searchedRows;
    uf->onButtonClick = [&](int row) {
        searchedRows << row;
        rules.fieldByName("UF").setAsString("RJ"); // as a search dialog's result
    };
    focusCell(3, uf);
    QTest::keyClick(grid.get(), Qt::Key_F3); // on the cell, no editor open
    EXPECT_EQ(searchedRows, QList<int>{3});
    EXPECT_EQ(cell(3, "UF"), "RJ");
    rules.cancel();

    QTest::keyClick(grid.get(), Qt::Key_M); // the editor opens with the typed letter...
    auto* editor = qobject_cast<ui::GridButtonEditEditor*>(openEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "M"); // ...in upper case
    QTest::keyClick(keyTarget(), Qt::Key_F3);
    EXPECT_EQ(editor->text(), "RJ"); // shows what the search wrote
    rules.fieldByName("UF").setAsString("MG");
    editor->setText("GO");
    QTest::mouseClick(editor->button(), Qt::LeftButton);
    EXPECT_EQ(searchedRows, (QList<int>{3, 3, 3}));
    EXPECT_EQ(editor->text(), "RJ");

    grid->setColumnEditable(uf, false); // a read-only column has no search
    grid->commitOpenEditor();
    QTest::keyClick(grid.get(), Qt::Key_F3);
    EXPECT_EQ(searchedRows.size(), 3);
}

TEST_F(GridEditorsTest, TypedValueIsValidatedBeforeItIsWritten) {
    struct Case {
        const char* typed;
        std::function<void(engine::Value&)> validate;
        const char* stored;
    };
    const Case cases[] = {
        {"mg", [](engine::Value&) {}, "MG"},                              // accepted as typed
        {"zz", [](engine::Value& v) { v = engine::Value(); }, ""},        // replaced by NULL
        {"ba", [](engine::Value&) { dataset::abortSilently(); }, "SP"},   // refused
    };
    for (const Case& c : cases) {
        uf->onValidate = [&](int row, engine::Value& value) {
            EXPECT_EQ(row, 1);
            c.validate(value);
        };
        focusCell(1, uf);
        typeIntoCell(c.typed);
        QTest::keyClick(keyTarget(), Qt::Key_Tab);
        EXPECT_EQ(cell(1, "UF"), c.stored) << c.typed;
        EXPECT_TRUE(errors.isEmpty());
        rules.cancel();
    }
}

TEST_F(GridEditorsTest, LookupComboPicksByKeyPressAndRaisesItsEvents) {
    QStringList events;
    nivel->onCloseUp = [&](int, const engine::Value& key) {
        events << "closeup " + QString::fromStdString(key.toText());
    };
    nivel->onValidate = [&](int, engine::Value& key) {
        events << "validate " + QString::fromStdString(key.toText()) + " level row " +
                      QString::number(levels.currentRow());
    };
    focusCell(0, nivel);
    QTest::keyClick(grid.get(), Qt::Key_S); // no list opens: the key picks "SOMENTE ESTADO"
    auto* combo = qobject_cast<ui::GridLookupComboEditor*>(openEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isPopupVisible());
    EXPECT_EQ(combo->currentKey().toText(), "2");
    EXPECT_EQ(levels.currentRow(), 1); // the lookup query follows the entry held
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    EXPECT_EQ(cell(0, "NIVEL"), "2");
    EXPECT_EQ(grid->displayText(0, nivel), "SOMENTE ESTADO");
    EXPECT_EQ(events, QStringList{"validate 2 level row 1"});
}

TEST_F(GridEditorsTest, LookupComboThatDropsDownOnKeyPressOpensItsList) {
    ui::GridColumnSpec definition = nivel->definition();
    definition.name = "View_REGRANIVEL2";
    definition.lookup.dropDownOnKeyPress = true;
    ui::GridColumn* dropping = grid->addColumn(definition);
    int popups = 0;
    QStringList closeUps;
    dropping->onInitPopup = [&] {
        ++popups;
        levels.close(); // a handler may read the list again
        levels.open();
    };
    dropping->onCloseUp = [&](int, const engine::Value& key) {
        closeUps << QString::fromStdString(key.toText());
    };
    focusCell(0, dropping);
    QTest::keyClick(grid.get(), Qt::Key_G);
    auto* combo = qobject_cast<ui::GridLookupComboEditor*>(openEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isPopupVisible());
    EXPECT_EQ(popups, 1);
    combo->setCurrentIndex(2); // "GERAL", as the list's keyboard search picks it
    combo->hidePopup();
    EXPECT_EQ(closeUps, QStringList{"3"});
    QTest::keyClick(keyTarget(), Qt::Key_Return);
    EXPECT_EQ(cell(0, "NIVEL"), "3");
}

TEST_F(GridEditorsTest, DateEditorWritesADateWithoutTime) {
    focusCell(2, inicio);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    auto* editor = qobject_cast<ui::GridDateEditor*>(openEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->displayFormat(), "dd/MM/yyyy");
    EXPECT_TRUE(editor->isEmpty()); // NULL shows empty
    editor->setDate(QDate(2026, 3, 15));
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    const engine::Value stored = rules.valueAt(2, rules.fieldIndex("INICIO"));
    EXPECT_EQ(stored.toDateTime().toText(), "2026-03-15 00:00:00");
    EXPECT_EQ(rules.state(), DataSetState::Edit);

    focusCell(2, inicio);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    editor = qobject_cast<ui::GridDateEditor*>(openEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->date(), QDate(2026, 3, 15));
    QTest::keyClick(keyTarget(), Qt::Key_Delete); // empties the date
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    EXPECT_TRUE(rules.valueAt(2, rules.fieldIndex("INICIO")).isNull());
}
