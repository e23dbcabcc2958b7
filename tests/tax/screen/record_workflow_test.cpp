// New, Modify, Save, Cancel and Delete on both grids, driven through the screen's widgets, on
// each engine.
#include "screen_driver.h"

#include "tax/screen/wait_panel.h"

#include <QTimer>

namespace vorna::testing {
namespace {

using tax::Tax;

class RecordWorkflow : public OnEachEngine<ScreenTest> {
protected:
    TempDatabaseOptions databaseOptions() const override { return {HostData::Sample, true}; }
};

TEST_P(RecordWorkflow, OpeningListsTheIbsRulesNewestFirst) {
    openScreen();
    EXPECT_EQ(keys(Tax::IBS), (QList<std::int64_t>{4, 3, 2, 1}));
    EXPECT_FALSE(query(Tax::CBS)->isActive()); // read when its tab is first entered
    EXPECT_TRUE(form->b_detalhe->isEnabled());
    EXPECT_EQ(query(Tax::IBS)->fieldByName("ALIQUOTA_UF").displayFormat(), "#,0.0000");
    // The expired cClassTrib of rule 4 is marked; the others are not.
    EXPECT_EQ(field(Tax::IBS, "EXPIRADA").asInteger(), 1);
    clickTab(1);
    EXPECT_EQ(keys(Tax::CBS), (QList<std::int64_t>{3, 2, 1}));
    EXPECT_EQ(query(Tax::CBS)->fieldByName("ALIQUOTA").displayFormat(), "#,0.00");
}

TEST_P(RecordWorkflow, NewIbsRuleIsFilledSavedAndListedFirst) {
    openScreen();
    click("Btn_NovoIBS");
    dataset::Query* q = query(Tax::IBS);
    ASSERT_EQ(q->state(), dataset::DataSetState::Insert);
    const std::int64_t key = field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger();
    EXPECT_GT(key, 4);
    EXPECT_EQ(field(Tax::IBS, "USUARIO_CRIACAO").asString(), "VORNA_TESTE");
    EXPECT_FALSE(field(Tax::IBS, "DATA_CRIACAO").isNull());
    EXPECT_TRUE(field(Tax::IBS, "USUARIO_ALTERACAO").isNull());
    EXPECT_EQ(field(Tax::IBS, "ALIQUOTA_TOTAL_EFETIVA").asFloat(), 0.0);
    EXPECT_EQ(field(Tax::IBS, "DESCRICAO_BASE_CALCULO").asString(),
              QStringLiteral("VALOR OPERAÇÃO"));
    EXPECT_EQ(focusedColumn(Tax::IBS), "View_IBSDESCRICAO_REGRA_NIVEL");
    EXPECT_FALSE(button("Btn_NovoIBS")->isEnabled());
    EXPECT_TRUE(button("Btn_GravarIBS")->isEnabled());
    EXPECT_TRUE(button("Btb_CancelarIBS")->isEnabled());

    pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(5));
    EXPECT_EQ(field(Tax::IBS, "NIVEL").asInteger(), 5);
    EXPECT_EQ(focusedColumn(Tax::IBS), "View_IBSUF_DESTINO");
    typeIntoCell(Tax::IBS, "UF_DESTINO", "rj");
    EXPECT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), "RJ");
    pickFromList(Tax::IBS, "ID_CCLASSTRIB", engine::Value(200034));
    EXPECT_EQ(field(Tax::IBS, "CODIGO_SIT_TRIBUTARIA_IBSCBS").asString(), "200");
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_REDUCAO").asFloat(), 60);
    typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "10");
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_UF").asFloat(), 10);
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_TOTAL").asFloat(), 10);
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_UF_EFETIVA").asFloat(), 4);
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "5");
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_TOTAL").asFloat(), 15);
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_MUNICIPIO_EFETIVA").asFloat(), 2);
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_TOTAL_EFETIVA").asFloat(), 6);

    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(q->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = " + std::to_string(key) +
                                                    " and uf_destino = 'RJ' and nivel = 5 and "
                                                    "aliquota_total_efetiva = 6"),
              1);
    // Read again: newest first, descriptions from the database.
    EXPECT_EQ(keys(Tax::IBS).first(), key);
    EXPECT_EQ(q->recordCount(), 5);
    EXPECT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), key);
    EXPECT_EQ(field(Tax::IBS, "DESCRICAO_BASE_CALCULO").asString(),
              QStringLiteral("Valor Operação"));
    EXPECT_FALSE(button("Btn_GravarIBS")->isEnabled());
    EXPECT_TRUE(button("Btn_NovoIBS")->isEnabled());
}

TEST_P(RecordWorkflow, NewCbsRuleOfTheGeneralLevelIsSaved) {
    openScreen();
    clickTab(1);
    click("Btn_NovoCBS");
    pickFromList(Tax::CBS, "DESCRICAO_REGRA_NIVEL", engine::Value(5));
    EXPECT_EQ(focusedColumn(Tax::CBS), "View_CBSID_CNAE");
    pickFromList(Tax::CBS, "ID_CNAE", engine::Value(4711302));
    pickFromList(Tax::CBS, "ID_cCLASSTRIB", engine::Value(1));
    EXPECT_EQ(focusedColumn(Tax::CBS), "View_CBSALIQUOTA");
    typeIntoCell(Tax::CBS, "ALIQUOTA", "0,9");
    EXPECT_DOUBLE_EQ(field(Tax::CBS, "ALIQUOTA_EFETIVA").asFloat(), 0.9);
    click("Btn_GravarCBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(
        count("vorna_fis.parametros_cbs", "nivel = 5 and id_cnae = 4711302 and aliquota = 0.9"), 1);
    EXPECT_EQ(query(Tax::CBS)->recordCount(), 4);
}

TEST_P(RecordWorkflow, CancelDropsTheNewRowAndCommandsWhileEditingDoNothing) {
    openScreen();
    click("Btn_NovoIBS");
    const std::int64_t key = field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger();
    // New and Modify are disabled while the row is new; their handlers do nothing either.
    form->Btn_NovoIBSClick();
    form->Btn_ModificaIBSClick();
    EXPECT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), key);
    EXPECT_EQ(query(Tax::IBS)->recordCount(), 5);
    click("Btb_CancelarIBS");
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(query(Tax::IBS)->recordCount(), 4);
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 4);
    // Save and Cancel while browsing do nothing.
    form->Btn_GravarIBSClick();
    form->Btb_CancelarIBSClick();
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_TRUE(errors.isEmpty());
}

// New and Modify while the grid's own row is new or being edited do nothing, on either grid.
TEST_P(RecordWorkflow, NewAndModifyWhileEditingDoNothingOnEitherGrid) {
    struct Case {
        Tax tax;
        bool existingRow; // Modify on the first rule; else New
    };
    openScreen();
    for (const Case c : {Case{Tax::IBS, false}, Case{Tax::IBS, true}, Case{Tax::CBS, false},
                         Case{Tax::CBS, true}}) {
        const QString suffix = c.tax == Tax::IBS ? "IBS" : "CBS";
        SCOPED_TRACE(suffix.toStdString() + (c.existingRow ? " modify" : " new"));
        if (c.tax == Tax::CBS)
            clickTab(1);
        if (c.existingRow)
            grid(c.tax)->setFocusedRow(0);
        click(c.existingRow ? "Btn_Modifica" + suffix : "Btn_Novo" + suffix);
        const dataset::DataSetState state = query(c.tax)->state();
        const int rows = query(c.tax)->recordCount();
        const std::int64_t key = field(c.tax, page(c.tax)->tax().keyField).asInteger();
        // The buttons are disabled; their handlers do nothing either.
        if (c.tax == Tax::IBS) {
            form->Btn_NovoIBSClick();
            form->Btn_ModificaIBSClick();
        } else {
            form->Btn_NovoCBSClick();
            form->Btn_ModificaCBSClick();
        }
        EXPECT_EQ(query(c.tax)->state(), state);
        EXPECT_EQ(query(c.tax)->recordCount(), rows);
        EXPECT_EQ(field(c.tax, page(c.tax)->tax().keyField).asInteger(), key);
        click("Btb_Cancelar" + suffix);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// "&Localizar" on the "IS" and "Parâmetros Gerais" tabs reads no rules: a new IBS row left on
// its tab stays new.
TEST_P(RecordWorkflow, LocalizarOnTheIsAndGeneralTabsReadsNoRules) {
    openScreen();
    click("Btn_NovoIBS");
    for (int tab : {2, 3}) {
        SCOPED_TRACE(tab);
        clickTab(tab);
        click("B_Localiza");
        EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Insert);
        EXPECT_EQ(query(Tax::IBS)->recordCount(), 5);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The copy button follows the rule query opened last, also while the "IS" tab is shown.
TEST_P(RecordWorkflow, CopyButtonFollowsTheRuleQueryOpenedLast) {
    host().execute("delete from vorna_fis.parametros_cbs");
    openScreen();
    const struct {
        int tab;
        bool enabled;
    } steps[] = {{0, true}, {1, false}, {2, false}, {0, true}, {2, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tab);
        clickTab(step.tab);
        EXPECT_EQ(form->b_detalhe->isEnabled(), step.enabled);
    }
}

TEST_P(RecordWorkflow, ModifyStampsTheRowAndSavesTheChange) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(2); // rule 2: level 5, SP
    ASSERT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), 2);
    click("Btn_ModificaIBS");
    ASSERT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Edit);
    EXPECT_EQ(field(Tax::IBS, "USUARIO_ALTERACAO").asString(), "VORNA_TESTE");
    EXPECT_EQ(focusedColumn(Tax::IBS), "View_IBSDATA_INICIAL_VIGENCIA");
    // The keys of a saved rule stay read-only; the rates are editable.
    EXPECT_FALSE(column(Tax::IBS, "UF_DESTINO")->isEditable());
    EXPECT_FALSE(column(Tax::IBS, "DESCRICAO_REGRA_NIVEL")->isEditable());
    EXPECT_TRUE(column(Tax::IBS, "ALIQUOTA_UF")->isEditable());
    EXPECT_FALSE(column(Tax::IBS, "ALIQUOTA_TOTAL")->isEditable());
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "1.5");
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs",
                    "id_parametros_ibs = 2 and aliquota_municipio = 1.5 and aliquota_total = 1.6 "
                    "and usuario_alteracao = 'VORNA_TESTE'"),
              1);
    // Back on the same row after the re-read.
    EXPECT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), 2);
}

// A rule far down the list: the save comes back to it reading the rules only as far as its row,
// not the whole table.
TEST_P(RecordWorkflow, SaveBeyondTheFirstRowsReadComesBackWithoutReadingEveryRule) {
    host().begin();
    for (int id = 100; id < 2100; ++id) { // one day each, so that no two conflict
        const QDate d = QDate(2000, 1, 1).addDays(2 * id);
        storeRule("ibs", id, 6, noText(), noNumber(), day(d), day(d));
    }
    host().commit();
    openScreen();
    const int rules = 2004; // with the four example rules
    grid(Tax::IBS)->setFocusedRow(400);
    ASSERT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), 1699);
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "1.5");
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(
        count("vorna_fis.parametros_ibs", "id_parametros_ibs = 1699 and aliquota_municipio = 1.5"),
        1);
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(query(Tax::IBS)->currentRow(), 400);
    EXPECT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), 1699);
    EXPECT_EQ(grid(Tax::IBS)->focusedRow(), 400);
    EXPECT_LT(query(Tax::IBS)->fetchedCount(), rules);
}

TEST_P(RecordWorkflow, ClearedIbsRateIsStoredAsZeroOnModify) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(2);
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "");
    EXPECT_TRUE(field(Tax::IBS, "ALIQUOTA_UF").isNull());
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = 2 and aliquota_uf = 0"), 1);
}

TEST_P(RecordWorkflow, DeleteAsksAndCommitsEachMarkedRule) {
    openScreen();
    // Nothing marked: the information only, no confirmation.
    auto log = answerMessageBoxes({"OK"});
    click("Btn_ExcluirIBS");
    EXPECT_EQ(log->texts, QStringList{"Não foi selecionado um registro para excluir"});

    // Mark rules 3 and 1 with their check boxes (space on the check-box cell).
    for (int row : {1, 3}) {
        grid(Tax::IBS)->setFocusedRow(row);
        focusCell(Tax::IBS, "SELECIONADO");
        QTest::keyClick(grid(Tax::IBS), Qt::Key_Space);
    }
    EXPECT_EQ(form->countMarked(), 2);
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 4); // marks are not stored

    log = answerMessageBoxes({"Não"});
    click("Btn_ExcluirIBS");
    EXPECT_EQ(log->texts, QStringList{"Deseja realmente excluir os registros selecionados?"});
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 4);

    log = answerMessageBoxes({"Sim"});
    click("Btn_ExcluirIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 2);
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs in (3, 1)"), 0);
    EXPECT_EQ(keys(Tax::IBS), (QList<std::int64_t>{4, 2}));
    EXPECT_FALSE(form->Pn_StatusMensagem->isVisible());
}

// Rules the grid has not read yet are read under Delete's wait text: nothing more is read to
// count the marks or while the question is up.
TEST_P(RecordWorkflow, DeleteReadsTheRulesNotReadYetUnderItsWaitText) {
    host().begin();
    for (int id = 100; id < 700; ++id)
        storeRule("ibs", id, 6, noText(), noNumber(), day(QDate(2026, 1, 1)), noDate());
    host().commit();
    openScreen();
    const int rules = 604; // with the four example rules
    dataset::Query* rulesQuery = query(Tax::IBS);
    const int readOnOpening = rulesQuery->fetchedCount();
    ASSERT_LT(readOnOpening, rules);
    grid(Tax::IBS)->setFocusedRow(0);
    focusCell(Tax::IBS, "SELECIONADO");
    QTest::keyClick(grid(Tax::IBS), Qt::Key_Space);
    int readWhenTheTextShowed = -1;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (readWhenTheTextShowed < 0 && form->Pn_StatusMensagem->isVisible())
            readWhenTheTextShowed = rulesQuery->fetchedCount();
    });
    probe.start(0);
    auto log = answerMessageBoxes({"Sim"});
    click("Btn_ExcluirIBS");
    probe.stop();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(log->texts, QStringList{"Deseja realmente excluir os registros selecionados?"});
    EXPECT_EQ(readWhenTheTextShowed, readOnOpening);
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), rules - 1);
}

TEST_P(RecordWorkflow, DeleteCountsOnlyTheVisibleGrid) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(0);
    focusCell(Tax::IBS, "SELECIONADO");
    QTest::keyClick(grid(Tax::IBS), Qt::Key_Space);
    clickTab(1);
    auto log = answerMessageBoxes({"OK"});
    click("Btn_ExcluirCBS");
    EXPECT_EQ(log->texts, QStringList{"Não foi selecionado um registro para excluir"});
    clickTab(2);
    EXPECT_EQ(form->countMarked(), 0);
}

TEST_P(RecordWorkflow, LocalizarReadsAgainKeepingThePosition) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(2);
    host().execute(
        "update vorna_fis.parametros_ibs set aliquota_uf = 7 where id_parametros_ibs = 2");
    click("B_Localiza");
    EXPECT_EQ(query(Tax::IBS)->recNo(), 3);
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_UF").asFloat(), 7);
}

TEST_P(RecordWorkflow, EnteringATabDropsItsUnsavedRow) {
    openScreen();
    click("Btn_NovoIBS");
    clickTab(1);
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Insert); // left as it was
    clickTab(0);
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(query(Tax::IBS)->recordCount(), 4);
}

// Another user deleted a rule that holds a pending mark here: the next save names it, drops
// its mark and writes the rule being saved.
TEST_P(RecordWorkflow, AMarkOnARuleAnotherUserDeletedDoesNotBlockTheSave) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(1); // rule 3
    focusCell(Tax::IBS, "SELECIONADO");
    QTest::keyClick(grid(Tax::IBS), Qt::Key_Space);
    ASSERT_TRUE(query(Tax::IBS)->updatesPending());
    host().execute("delete vorna_fis.parametros_ibs where id_parametros_ibs = 3");

    grid(Tax::IBS)->setFocusedRow(2); // rule 2
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "1");
    auto log = answerMessageBoxes({"OK"});
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(log->texts,
              QStringList{QStringLiteral(
                  "A regra 3 (IBS) não foi encontrada como foi lida: foi alterada ou excluída por "
                  "outro usuário. A alteração pendente desta regra foi descartada.")});
    EXPECT_EQ(count("vorna_fis.parametros_ibs",
                    "id_parametros_ibs = 2 and aliquota_municipio = 1 and "
                    "usuario_alteracao = 'VORNA_TESTE'"),
              1);
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(keys(Tax::IBS), (QList<std::int64_t>{4, 2, 1}));
}

// The rule being saved is the one another user deleted: the message names it, its change is
// dropped, and the next save of another rule goes through.
TEST_P(RecordWorkflow, SavingARuleAnotherUserDeletedNamesItAndLeavesLaterSavesWorking) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(1); // rule 3
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "1");
    host().execute("delete vorna_fis.parametros_ibs where id_parametros_ibs = 3");
    click("Btn_GravarIBS");
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "A regra 3 (IBS) não foi encontrada como foi lida: foi alterada ou "
                          "excluída por outro usuário.")});
    EXPECT_FALSE(query(Tax::IBS)->updatesPending());
    EXPECT_TRUE(button("Btn_NovoIBS")->isEnabled());
    EXPECT_FALSE(button("Btn_GravarIBS")->isEnabled());

    errors.clear();
    grid(Tax::IBS)->setFocusedRow(0); // rule 4
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "2");
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = 4 and aliquota_municipio = 2"),
              1);
}

// Cancel with a cell editor open (Enter moved on and opened the next cell's): back to browsing,
// Save off and New on, and the focus leaving the cell does not start editing again.
TEST_P(RecordWorkflow, CancelWithACellEditorOpenReturnsToBrowsing) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(1);
    click("Btn_ModificaIBS");
    focusCell(Tax::IBS, "DATA_INICIAL_VIGENCIA");
    QTest::keyClick(grid(Tax::IBS), Qt::Key_F2);
    QTest::keyClick(keyTarget(Tax::IBS), Qt::Key_Delete);
    QTest::keyClicks(keyTarget(Tax::IBS), "01012027");
    QTest::keyClick(keyTarget(Tax::IBS), Qt::Key_Return); // on to "Final", its editor open
    ASSERT_NE(openEditor(Tax::IBS), nullptr);
    click("Btb_CancelarIBS");
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(openEditor(Tax::IBS), nullptr);
    grid(Tax::IBS)->setFocusedRow(2);
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_TRUE(button("Btn_NovoIBS")->isEnabled());
    EXPECT_FALSE(button("Btn_GravarIBS")->isEnabled());
    EXPECT_EQ(
        value("select count(*) from vorna_fis.parametros_ibs where data_inicial_vigencia = :d",
              {{"d", day(QDate(2027, 1, 1))}})
            .toInt(),
        0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordWorkflow, eachEngine(), engineName);

} // namespace
} // namespace vorna::testing
