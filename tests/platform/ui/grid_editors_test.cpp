// The grid's column editors driven with keys and the mouse: the check box written and handed
// to its handler at once, the button edit's search button and F3, the lookup combo picked by a
// key press (with or without opening its list) and its events, the date editor.
#include "grid_test_fixture.h"

#include "platform/dataset/exceptions.h"
#include "platform/ui/grid_editor_button_edit.h"
#include "platform/ui/grid_editor_date.h"
#include "platform/ui/grid_editor_lookup_combo.h"
#include "platform/ui/grid_editor_lookup_source.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QToolButton>

using namespace vorna;
using dataset::DataSetState;

class GridEditorsTest : public vorna::testing::GridFixture {};

TEST_F(GridEditorsTest, CheckBoxTogglePutsTheRowIntoEditingAndCallsItsHandlerAtOnce) {
    QStringList seen; // state and value when the handler runs
    selecionado->onCheckToggled = [&](int row, const engine::Value& value) {
        seen << QString("%1:%2:%3")
                    .arg(row)
                    .arg(QString::fromStdString(value.toText()))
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
    EXPECT_EQ(grid->model()
                  ->data(grid->model()->index(2, selecionado->index()), Qt::CheckStateRole)
                  .toInt(),
              Qt::Unchecked);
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
        {"mg", [](engine::Value&) {}, "MG"},                            // accepted as typed
        {"zz", [](engine::Value& v) { v = engine::Value(); }, ""},      // replaced by NULL
        {"ba", [](engine::Value&) { dataset::abortSilently(); }, "SP"}, // refused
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
    EXPECT_EQ(editor->inputMask(), "00/00/0000;_");
    EXPECT_TRUE(editor->isEmpty()); // NULL shows empty
    QTest::keyClicks(keyTarget(), "15032026");
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    const engine::Value stored = rules.valueAt(2, rules.fieldIndex("INICIO"));
    EXPECT_EQ(stored.toDateTime().toText(), "2026-03-15 00:00:00");
    EXPECT_EQ(rules.state(), DataSetState::Edit);

    focusCell(2, inicio);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    editor = qobject_cast<ui::GridDateEditor*>(openEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->dateOrNull(), QDate(2026, 3, 15));
    QTest::keyClick(keyTarget(), Qt::Key_Delete); // empties the date
    EXPECT_TRUE(editor->isEmpty()) << editor->displayText().toStdString();
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    EXPECT_TRUE(rules.valueAt(2, rules.fieldIndex("INICIO")).isNull());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Digits typed one by one into an empty cell, the first of them opening the editor: the cell
// holds exactly those digits, and a date typed in part or one that does not exist is refused
// with its reason while the editor stays open.
TEST_F(GridEditorsTest, DateTypedDigitByDigitIsStoredExactlyAsTypedOrRefused) {
    struct Case {
        const char* typed;
        const char* stored; // nullptr: refused, the cell keeps its NULL
        const char* message;
    };
    const Case cases[] = {
        {"01012026", "2026-01-01 00:00:00", nullptr},
        {"31122026", "2026-12-31 00:00:00", nullptr},
        {"29022028", "2028-02-29 00:00:00", nullptr},
        {"0101202", nullptr,
         "Data incompleta: \"01/01/202\". Informe dia, mês e ano (dd/mm/aaaa)."},
        {"0101", nullptr, "Data incompleta: \"01/01/\". Informe dia, mês e ano (dd/mm/aaaa)."},
        {"31022026", nullptr, "Data inválida: \"31/02/2026\"."},
        {"29022027", nullptr, "Data inválida: \"29/02/2027\"."},
        {"01132026", nullptr, "Data inválida: \"01/13/2026\"."},
        {"00002026", nullptr, "Data inválida: \"00/00/2026\"."},
        {"01010026", nullptr, "Data inválida: \"01/01/0026\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        errors.clear();
        focusCell(1, inicio);
        typeIntoCell(c.typed);
        auto* editor = qobject_cast<ui::GridDateEditor*>(openEditor());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(keyTarget(), Qt::Key_Tab);
        const engine::Value stored = rules.valueAt(1, rules.fieldIndex("INICIO"));
        if (c.stored) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
            EXPECT_EQ(stored.toDateTime().toText(), c.stored);
            EXPECT_EQ(grid->focusedColumn(), aliquota); // Tab moved on
        } else {
            EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(stored.isNull());
            EXPECT_EQ(openEditor(), editor); // still open, the digits still there
            // Saving with the editor open meets the same refusal and writes nothing.
            EXPECT_THROW(grid->commitOpenEditor(), dataset::ConversionError);
            EXPECT_EQ(openEditor(), editor);
            QTest::keyClick(keyTarget(), Qt::Key_Escape);
            EXPECT_TRUE(rules.valueAt(1, rules.fieldIndex("INICIO")).isNull());
        }
        rules.cancel();
    }
}

TEST_F(GridEditorsTest, DateTypedOverAnotherDateReplacesItWhole) {
    rules.setCurrentRow(3);
    rules.edit();
    rules.fieldByName("INICIO").setAsDateTime(QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    rules.post();
    focusCell(3, inicio);
    typeIntoCell("15082026");
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(rules.valueAt(3, rules.fieldIndex("INICIO")).toDateTime().toText(),
              "2026-08-15 00:00:00");
}

// The close-up step reads the entry the user picked, however it was picked in the open list;
// leaving the list with Escape keeps the entry held before.
TEST_F(GridEditorsTest, LookupComboCloseUpSeesTheEntryPickedInTheOpenList) {
    enum class Pick { Mouse, EnterAfterArrows, EscapeAfterArrows };
    struct Case {
        const char* name;
        Pick pick;
        const char* key; // the close-up's key and the stored level
        int levelRow;    // the lookup query's row at the close-up
    };
    const Case cases[] = {
        {"mouse", Pick::Mouse, "3", 2},
        {"enter", Pick::EnterAfterArrows, "2", 1},
        {"escape", Pick::EscapeAfterArrows, "1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList closeUps;
        nivel->onCloseUp = [&](int, const engine::Value& key) {
            closeUps << QString::fromStdString(key.toText()) + " level row " +
                            QString::number(levels.currentRow());
        };
        focusCell(0, nivel);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        auto* combo = qobject_cast<ui::GridLookupComboEditor*>(openEditor());
        ASSERT_NE(combo, nullptr);
        QTest::keyClick(keyTarget(), Qt::Key_F4);
        ASSERT_TRUE(combo->isPopupVisible());
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        switch (c.pick) {
        case Pick::Mouse: {
            QCoreApplication::processEvents(); // the open list settles its layout first
            list->scrollTo(list->model()->index(2, 0));
            QCoreApplication::processEvents();
            const QRect entry = list->visualRect(list->model()->index(2, 0));
            QTest::mouseMove(list->viewport(), entry.center());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
            break;
        }
        case Pick::EnterAfterArrows:
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            break;
        case Pick::EscapeAfterArrows:
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Escape);
            break;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !closeUps.isEmpty(); }, 2000));
        EXPECT_FALSE(combo->isPopupVisible());
        EXPECT_EQ(closeUps,
                  QStringList{QString(c.key) + " level row " + QString::number(c.levelRow)});
        if (openEditor())
            QTest::keyClick(keyTarget(), Qt::Key_Tab);
        EXPECT_EQ(cell(0, "NIVEL"), c.key);
        rules.cancel();
        levels.first();
    }
}

// Cancel while an editor is open (Enter moved on and opened the next cell's): the row goes
// back to browsing and stays there when the focus leaves the cell; nothing typed is written.
TEST_F(GridEditorsTest, CancelWithAnEditorOpenLeavesTheRowBrowsing) {
    focusCell(1, uf);
    typeIntoCell("mg");
    QTest::keyClick(keyTarget(), Qt::Key_Return); // on to "Inicial", its editor open
    ASSERT_NE(qobject_cast<ui::GridDateEditor*>(openEditor()), nullptr);
    QTest::keyClick(keyTarget(), Qt::Key_Return); // on to "Alíquota"
    ASSERT_NE(qobject_cast<QLineEdit*>(openEditor()), nullptr);
    QTest::keyClicks(keyTarget(), "7");
    EXPECT_EQ(rules.state(), DataSetState::Edit);

    rules.cancel();
    EXPECT_EQ(rules.state(), DataSetState::Browse);
    EXPECT_EQ(openEditor(), nullptr);
    clickCell(1, nome); // the focus leaves the cell...
    clickCell(3, uf);   // ...and the row
    EXPECT_EQ(rules.state(), DataSetState::Browse);
    EXPECT_EQ(cell(1, "UF"), "SP");
    EXPECT_EQ(cell(1, "ALIQUOTA"), "18.5");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// A lookup list sorted on a text field reads as the database's ORDER BY does: in Portuguese, not
// in the order of the characters' codes; numbers still sort as numbers.
TEST_F(GridEditorsTest, LookupListSortedOnTextFollowsPortugueseOrder) {
    host->execute("CREATE TABLE VORNA_FIS.LISTA (ID INTEGER, NOME VARCHAR2(60))");
    const char* names[] = {"Zinco", "Óleo", "Amparo", "Américo Brasiliense", "abacate", "Ética",
                           "Etica", "10",   "9"};
    int nextId = 0;
    for (const char* name : names)
        host->execute("INSERT INTO VORNA_FIS.LISTA VALUES (:id, :nome)",
                      {{"id", ++nextId}, {"nome", std::string(name)}});
    dataset::Query list;
    list.setDatabaseName("Data_Base");
    list.setSql("select id, nome from vorna_fis.lista order by id desc");
    list.open();
    const auto shown = [&list](const QString& sortField, int column) {
        ui::LookupSettings settings;
        settings.query = &list;
        settings.keyField = "ID";
        settings.displayField = "NOME";
        settings.listColumns = {{"Nome", "NOME", 200, 0}, {"Id", "ID", 40, 0}};
        settings.sortField = sortField;
        ui::GridLookupSource lookup(settings);
        QStringList texts;
        for (int row = 0; row < lookup.listModel()->rowCount(); ++row)
            texts << lookup.listModel()->index(row, column).data().toString();
        return texts;
    };
    EXPECT_EQ(shown("NOME", 0), (QStringList{"10", "9", "abacate", "Américo Brasiliense", "Amparo",
                                             "Etica", "Ética", "Óleo", "Zinco"}));
    EXPECT_EQ(shown("ID", 1), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}
