// Marking rules one by one and in bulk, and what a later apply writes for the marks, on each
// engine.
#include "screen_driver.h"

#include "tax/screen/wait_panel.h"

#include <QTimer>

namespace vorna::testing {
namespace {

using tax::Tax;

// Fixture for the marking tests: it opens the screen over the sample host data and adds helpers
// that read every row's mark, press a bulk button while recording its wait text, and count the
// rows written with the test user's stamp.
class SelectionScreen : public ScreenTest {
protected:
    // On the sample data the IBS grid holds four rules and the CBS grid three, which is why the
    // IBS mark strings below have four characters and the CBS one has three.
    TempDatabaseOptions databaseOptions() const override { return {HostData::Sample, true}; }

    // Builds one string from the SELECIONADO display text of every record, in record order, so
    // "0100" means only the second row is marked.
    QString marks(Tax t) {
        QString s;
        dataset::Query* q = query(t);
        // The column is found by name once, then read for each record in turn.
        const int sel = q->fieldIndex("SELECIONADO");
        for (int row = 0; row < q->recordCount(); ++row)
            s += q->displayTextAt(row, sel);
        return s;
    }
    // The wait text shown while the bulk loop runs.
    QString bulk(const QString& buttonName) {
        // Keeps the last text seen while the panel was visible; it stays empty if the panel never
        // showed.
        QString seen;
        QTimer probe;
        // A zero-interval timer only fires when the event loop runs, so this lambda sees the panel
        // only while the bulk loop processes events. The panel is hidden again before click
        // returns, so reading its text afterwards would find nothing.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (form->Pn_StatusMensagem->isVisible())
                seen = form->Pn_StatusMensagem->text();
        });
        probe.start(0);
        // Returns after the bulk loop ends; the probe stops when it goes out of scope.
        click(buttonName);
        return seen;
    }
    // Counts the database rows that carry the test user in usuario_alteracao, so zero proves that
    // no mark was written.
    std::int64_t stamped() {
        return count("vorna_fis.parametros_ibs", "usuario_alteracao = 'VORNA_TESTE'");
    }
};

// Each TEST_P below runs once for each engine that eachEngine() yields.
class Selection : public OnEachEngine<SelectionScreen> {};

// Toggling one mark changes only the cached row: the query stays in Browse with an update pending,
// nothing reaches the table, and a second toggle on the same row clears the mark again.
TEST_P(Selection, CheckBoxPostsTheMarkIntoTheCacheOnly) {
    openScreen();
    toggleMark(Tax::IBS, 1);
    EXPECT_EQ(marks(Tax::IBS), "0100");
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_TRUE(query(Tax::IBS)->updatesPending());
    EXPECT_FALSE(form->V_Selecao);
    EXPECT_EQ(stamped(), 0); // nothing written
    // The row was stamped in memory by the edit.
    EXPECT_EQ(field(Tax::IBS, "USUARIO_ALTERACAO").asString(), "VORNA_TESTE");
    toggleMark(Tax::IBS, 1);
    EXPECT_EQ(marks(Tax::IBS), "0000");
}

// A rate of 150 fails the row's own check when the mark is toggled. The failure shows its message,
// leaves the row in Edit and writes nothing.
TEST_P(Selection, CheckBoxOnARowWithOtherChangesPostsItThroughTheChecks) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(1);
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "150");
    // Queues "OK" as the answer to the single expected message box and records that box's text in
    // log.
    auto log = answerMessageBoxes({"OK"});
    toggleMark(Tax::IBS, 1);
    EXPECT_EQ(log->texts, QStringList{QStringLiteral(
                              "O valor informado para o campo Alíq. UF (%) não pode ser maior "
                              "que 100%.")});
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Edit); // still being edited
    EXPECT_FALSE(form->V_Selecao);
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "aliquota_uf = 150"), 0);
}

// Trace: mark row 2, select all gives "1111", invert gives "0000", mark row 0 then invert gives
// "0111", and unmark all gives "0000". After each bulk press the panel is hidden, and nothing is
// stamped in the database.
TEST_P(Selection, BulkButtonsMarkWithTheirWaitTexts) {
    openScreen();
    toggleMark(Tax::IBS, 2);
    EXPECT_EQ(bulk("b_SelecionarTodos_ICMS"), "Aguarde Selecioando registro IBS ...");
    EXPECT_EQ(marks(Tax::IBS), "1111");
    EXPECT_FALSE(form->Pn_StatusMensagem->isVisible());
    EXPECT_EQ(bulk("b_InverterSelecao_ICMS"),
              QStringLiteral("Aguarde Invertendo seleção de registro IBS..."));
    EXPECT_EQ(marks(Tax::IBS), "0000");
    toggleMark(Tax::IBS, 0);
    EXPECT_EQ(bulk("b_InverterSelecao_ICMS"),
              QStringLiteral("Aguarde Invertendo seleção de registro IBS..."));
    EXPECT_EQ(marks(Tax::IBS), "0111");
    EXPECT_EQ(bulk("b_DesmarcarTodos_ICMS"), "Aguarde Desmarcando registro IBS...");
    EXPECT_EQ(marks(Tax::IBS), "0000");
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(stamped(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The grid reads its rows as it scrolls; the bulk buttons still reach every rule, and a rule the
// grid had not read is marked like the others.
TEST_P(Selection, SelecionarTodosMarksRulesTheGridHasNotReadYet) {
    // Ids 100 to 699 add 600 level-6 rules, giving 604 with the four sample rules.
    for (int id = 100; id < 700; ++id)
        storeRule("ibs", id, 6, noText(), noNumber(), day(QDate(2026, 1, 1)), noDate());
    openScreen();
    const int rules = 604; // with the four example rules
    // Both asserts confirm that neither the query nor the grid has read every row before the
    // click, so the bulk loop really meets unread rows.
    ASSERT_LT(query(Tax::IBS)->fetchedCount(), rules);
    ASSERT_LT(grid(Tax::IBS)->model()->rowCount(), rules);
    bulk("b_SelecionarTodos_ICMS");
    EXPECT_EQ(marks(Tax::IBS), QString(rules, '1'));
    EXPECT_EQ(form->countMarked(), rules);
    // Once the loop has reached every rule, the grid holds all 604 rows.
    EXPECT_EQ(grid(Tax::IBS)->model()->rowCount(), rules);
    EXPECT_EQ(stamped(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_P(Selection, CbsButtonsWorkOnTheCbsGrid) {
    openScreen();
    // The second tab holds the CBS grid. Its select-all button must leave the IBS marks untouched.
    clickTab(1);
    EXPECT_EQ(bulk("SpeedButton1"), "Aguarde Selecioando registro CBS ...");
    EXPECT_EQ(marks(Tax::CBS), "111");
    EXPECT_EQ(form->countMarked(), 3);
    EXPECT_EQ(marks(Tax::IBS), "0000");
}

TEST_P(Selection, SavingAnotherRuleWritesThePendingMarksAndClearsThem) {
    openScreen();
    // The grid lists the rules in descending id order, so row 0 is rule 4 and row 3 is rule 1.
    toggleMark(Tax::IBS, 0);          // rule 4
    toggleMark(Tax::IBS, 3);          // rule 1
    grid(Tax::IBS)->setFocusedRow(2); // rule 2
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "1");
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // Ids 1 and 4 are the two marked rows and id 2 is the edited one. A stamped count of exactly 3
    // shows that no other row was written.
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "usuario_alteracao = 'VORNA_TESTE' and "
                                                "id_parametros_ibs in (1, 2, 4)"),
              3);
    EXPECT_EQ(stamped(), 3);
    EXPECT_EQ(marks(Tax::IBS), "0000");
    EXPECT_FALSE(query(Tax::IBS)->updatesPending());
}

TEST_P(Selection, InvertingTwiceLeavesOnePendingChangePerRow) {
    openScreen();
    // Each row is inverted twice, ending unmarked.
    bulk("b_InverterSelecao_ICMS");
    bulk("b_InverterSelecao_ICMS");
    EXPECT_EQ(marks(Tax::IBS), "0000");
    // The next apply (a deletion here) writes each row once, with its stamp.
    toggleMark(Tax::IBS, 3);
    auto log = answerMessageBoxes({"Sim"});
    click("Btn_ExcluirIBS");
    // Four sample rules minus the deleted rule 1 leaves 3, and all three remaining rows carry the
    // stamp, so each was written once.
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 3);
    EXPECT_EQ(stamped(), 3);
}

// A new rule is the grid's first row right after New: bulk marking saves it as Save would,
// then marks every row, the new one included.
TEST_P(Selection, BulkMarkingSavesTheNewFirstRowThenMarks) {
    openScreen();
    click("Btn_NovoIBS");
    pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(5));
    typeIntoCell(Tax::IBS, "UF_DESTINO", "RJ");
    pickFromList(Tax::IBS, "ID_CCLASSTRIB", engine::Value(200034));
    // The key is read before any save, so the count below can find the row by the key it was given
    // on New.
    const std::int64_t key = field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger();
    ASSERT_EQ(grid(Tax::IBS)->focusedRow(), 0);
    EXPECT_EQ(bulk("b_SelecionarTodos_ICMS"), "Aguarde Selecioando registro IBS ...");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = " + std::to_string(key) +
                                                    " and nivel = 5 and uf_destino = 'RJ'"),
              1);
    // Five marks: the four sample rules plus the new rule that was just saved.
    EXPECT_EQ(marks(Tax::IBS), "11111");
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
}

// The same row failing its checks: the check's message, the row still being inserted, no mark.
TEST_P(Selection, BulkMarkingStopsWithTheMessageWhenTheNewFirstRowFailsItsChecks) {
    openScreen();
    click("Btn_NovoIBS");
    auto log = answerMessageBoxes({"OK"});
    // The new rule has no Regra yet, so its check fails before any row is marked.
    click("b_SelecionarTodos_ICMS");
    EXPECT_EQ(log->texts, QStringList{QStringLiteral("É obrigatório informar o campo \"Regra\"")});
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Insert);
    // The grid already shows five rows, the unsaved one included, but the database still holds
    // four.
    EXPECT_EQ(marks(Tax::IBS), "00000");
    EXPECT_FALSE(form->Pn_StatusMensagem->isVisible());
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 4);
}

TEST_P(Selection, EmptyGridOnlyFlashesTheWaitText) {
    // With the table emptied, the bulk loop has no rows to mark, yet the wait text is still shown
    // and then hidden.
    host().execute("delete vorna_fis.parametros_ibs");
    openScreen();
    EXPECT_EQ(bulk("b_SelecionarTodos_ICMS"), "Aguarde Selecioando registro IBS ...");
    EXPECT_FALSE(form->Pn_StatusMensagem->isVisible());
    EXPECT_EQ(query(Tax::IBS)->recordCount(), 0);
}

TEST_P(Selection, MarksAreDroppedWhenTheTabIsEnteredAgain) {
    openScreen();
    toggleMark(Tax::IBS, 1);
    // Leaving for the CBS tab and coming back discards the cached mark along with its pending
    // update.
    clickTab(1);
    clickTab(0);
    EXPECT_EQ(marks(Tax::IBS), "0000");
    EXPECT_FALSE(query(Tax::IBS)->updatesPending());
}

INSTANTIATE_TEST_SUITE_P(Engines, Selection, eachEngine(), engineName);

} // namespace
} // namespace vorna::testing
