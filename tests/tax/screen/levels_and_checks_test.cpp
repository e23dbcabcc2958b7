// The level rule on the grids, the checks before posting with their focus, and the conflict
// check, driven through the screen, on each engine.
#include "screen_driver.h"

#include <QWheelEvent>

namespace vorna::testing {
namespace {

using tax::Tax;

class LevelsScreen : public ScreenTest {
protected:
    TempDatabaseOptions databaseOptions() const override { return {HostData::Sample, true}; }

    QStringList editableKeys(Tax t) {
        QStringList names;
        for (const char* n :
             {"UF_DESTINO", "MUNICIPIO_DESTINO", "ID_CNAE", "ID_CLASSIFICACAO_FISCAL"})
            if (column(t, n)->isEditable())
                names << n;
        return names;
    }
    // Keys the editors of the search columns would fill.
    void fillAllKeys(Tax t) {
        field(t, "UF_DESTINO").setAsString("SP");
        field(t, "MUNICIPIO_DESTINO").setAsFloat(3550308);
        field(t, "DESCRICAO_MUNICIPIO_DESTINO").setAsString(QStringLiteral("São Paulo"));
        field(t, "ID_CNAE").setAsFloat(1011201);
        field(t, "ID_CLASSIFICACAO_FISCAL").setAsFloat(2011000);
        field(t, "CODIGO_NCM").setAsString("02011000");
    }
    // A warning is awaited; returns its text.
    QString saveExpectingWarning(Tax t) {
        auto log = answerMessageBoxes({"OK"});
        click(t == Tax::IBS ? "Btn_GravarIBS" : "Btn_GravarCBS");
        return log->texts.value(0);
    }
};

class LevelsAndChecks : public OnEachEngine<LevelsScreen> {};

TEST_P(LevelsAndChecks, LevelChangeClearsTheKeysItDoesNotUse) {
    openScreen();
    click("Btn_NovoIBS");
    EXPECT_TRUE(editableKeys(Tax::IBS).isEmpty()); // no level yet
    pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(1));
    EXPECT_EQ(editableKeys(Tax::IBS), (QStringList{"UF_DESTINO", "MUNICIPIO_DESTINO", "ID_CNAE",
                                                   "ID_CLASSIFICACAO_FISCAL"}));
    fillAllKeys(Tax::IBS);
    pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(5));
    EXPECT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), "SP");
    EXPECT_TRUE(field(Tax::IBS, "MUNICIPIO_DESTINO").isNull());
    EXPECT_TRUE(field(Tax::IBS, "DESCRICAO_MUNICIPIO_DESTINO").isNull());
    EXPECT_TRUE(field(Tax::IBS, "ID_CNAE").isNull());
    EXPECT_TRUE(field(Tax::IBS, "ID_CLASSIFICACAO_FISCAL").isNull());
    EXPECT_TRUE(field(Tax::IBS, "CODIGO_NCM").isNull());
    EXPECT_EQ(focusedColumn(Tax::IBS), "View_IBSUF_DESTINO");
    EXPECT_EQ(editableKeys(Tax::IBS), QStringList{"UF_DESTINO"});
    pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(6));
    EXPECT_TRUE(field(Tax::IBS, "UF_DESTINO").isNull());
    EXPECT_TRUE(editableKeys(Tax::IBS).isEmpty());
    EXPECT_EQ(focusedColumn(Tax::IBS), "View_IBSDATA_INICIAL_VIGENCIA");
    click("Btb_CancelarIBS");
    EXPECT_TRUE(editableKeys(Tax::IBS).isEmpty());
}

TEST_P(LevelsAndChecks, CbsStateOfLevelSixIsKeptAndOptional) {
    openScreen();
    clickTab(1);
    click("Btn_NovoCBS");
    pickFromList(Tax::CBS, "DESCRICAO_REGRA_NIVEL", engine::Value(2));
    typeIntoCell(Tax::CBS, "UF_DESTINO", "MG");
    pickFromList(Tax::CBS, "DESCRICAO_REGRA_NIVEL", engine::Value(6));
    EXPECT_EQ(field(Tax::CBS, "UF_DESTINO").asString(), "MG");
    EXPECT_EQ(editableKeys(Tax::CBS), QStringList{"UF_DESTINO"});
    EXPECT_EQ(focusedColumn(Tax::CBS), "View_CBSDATA_INICIAL_VIGENCIA");
    pickFromList(Tax::CBS, "DESCRICAO_REGRA_NIVEL", engine::Value(3));
    EXPECT_TRUE(field(Tax::CBS, "UF_DESTINO").isNull());
    EXPECT_EQ(focusedColumn(Tax::CBS), "View_CBSID_CNAE");
    pickFromList(Tax::CBS, "DESCRICAO_REGRA_NIVEL", engine::Value(4));
    EXPECT_EQ(focusedColumn(Tax::CBS), "View_CBSID_CLASSIFICACAO_FISCAL");
}

TEST_P(LevelsAndChecks, ModifyOfALevelOneRuleLeavesTheKeysReadOnly) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(0); // rule 4, level 1
    click("Btn_ModificaIBS");
    EXPECT_TRUE(editableKeys(Tax::IBS).isEmpty());
    EXPECT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), "SP");
    click("Btb_CancelarIBS");
}

// The focus after each level is picked in the "Regra" list, read off the screen.
TEST_P(LevelsAndChecks, FocusAfterEachLevelPick) {
    const QStringList ibsFocus = {"View_IBSUF_DESTINO", "View_IBSUF_DESTINO",
                                  "View_IBSUF_DESTINO", "View_IBSUF_DESTINO",
                                  "View_IBSUF_DESTINO", "View_IBSDATA_INICIAL_VIGENCIA"};
    const QStringList cbsFocus = {"View_CBSUF_DESTINO",
                                  "View_CBSUF_DESTINO",
                                  "View_CBSID_CNAE",
                                  "View_CBSID_CLASSIFICACAO_FISCAL",
                                  "View_CBSID_CNAE",
                                  "View_CBSDATA_INICIAL_VIGENCIA",
                                  "View_CBSDATA_INICIAL_VIGENCIA"};
    openScreen();
    for (Tax t : {Tax::IBS, Tax::CBS}) {
        if (t == Tax::CBS)
            clickTab(1);
        const QStringList& expected = t == Tax::IBS ? ibsFocus : cbsFocus;
        const QString suffix = t == Tax::IBS ? "IBS" : "CBS";
        for (int level = 1; level <= expected.size(); ++level) {
            SCOPED_TRACE(suffix.toStdString() + " level " + std::to_string(level));
            click("Btn_Novo" + suffix);
            pickFromList(t, "DESCRICAO_REGRA_NIVEL", engine::Value(level));
            EXPECT_EQ(field(t, "NIVEL").asInteger(), level);
            EXPECT_EQ(focusedColumn(t), expected[level - 1]);
            click(t == Tax::IBS ? "Btb_CancelarIBS" : "Btb_CancelarCBS");
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Leaving the "Regra" list with Escape on a new rule picks no level: the level stays empty and
// saving asks for the "Regra", on both grids.
TEST_P(LevelsAndChecks, EscapeInTheRegraListLeavesTheLevelEmpty) {
    openScreen();
    for (Tax t : {Tax::IBS, Tax::CBS}) {
        const QString suffix = t == Tax::IBS ? "IBS" : "CBS";
        SCOPED_TRACE(suffix.toStdString());
        if (t == Tax::CBS)
            clickTab(1);
        click("Btn_Novo" + suffix);
        focusCell(t, "DESCRICAO_REGRA_NIVEL");
        QTest::keyClick(grid(t), Qt::Key_F2);
        auto* combo = qobject_cast<ui::GridLookupComboEditor*>(openEditor(t));
        ASSERT_NE(combo, nullptr);
        QTest::keyClick(keyTarget(t), Qt::Key_F4);
        ASSERT_TRUE(combo->isPopupVisible());
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->isPopupVisible(); }, 2000));
        QCoreApplication::processEvents(); // the close-up of a list left without a pick
        EXPECT_TRUE(field(t, "NIVEL").isNull());
        EXPECT_TRUE(editableKeys(t).isEmpty());
        EXPECT_EQ(saveExpectingWarning(t),
                  QStringLiteral("É obrigatório informar o campo \"Regra\""));
        EXPECT_EQ(query(t)->state(), dataset::DataSetState::Insert);
        click("Btb_Cancelar" + suffix);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// A level outside the tax's table (written by hand into the row): the level rule leaves every
// key read-only and clears nothing, and the rule is not saved.
TEST_P(LevelsAndChecks, LevelOutsideTheTableOpensNoKeyAndIsNotSaved) {
    openScreen();
    for (Tax t : {Tax::IBS, Tax::CBS}) {
        const QString suffix = t == Tax::IBS ? "IBS" : "CBS";
        SCOPED_TRACE(suffix.toStdString());
        if (t == Tax::CBS)
            clickTab(1);
        click("Btn_Novo" + suffix);
        for (int level : {0, t == Tax::IBS ? 7 : 8}) {
            fillAllKeys(t);
            field(t, "NIVEL").setAsInteger(level);
            form->applyVisibleLevelRule();
            EXPECT_TRUE(editableKeys(t).isEmpty()) << level;
            EXPECT_EQ(field(t, "UF_DESTINO").asString(), "SP") << level;
            EXPECT_EQ(field(t, "CODIGO_NCM").asString(), "02011000") << level;
            EXPECT_EQ(saveExpectingWarning(t),
                      QStringLiteral("É obrigatório informar o campo \"Regra\""))
                << level;
            EXPECT_EQ(focusedColumn(t), "View_" + suffix + "DESCRICAO_REGRA_NIVEL");
        }
        click("Btb_Cancelar" + suffix);
    }
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "nivel not between 1 and 6"), 0);
    EXPECT_EQ(count("vorna_fis.parametros_cbs", "nivel not between 1 and 7"), 0);
}

// On the "IS" tab the level rule touches neither grid.
TEST_P(LevelsAndChecks, LevelRuleOnTheIsTabDoesNothing) {
    openScreen();
    click("Btn_NovoIBS");
    pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(1));
    fillAllKeys(Tax::IBS);
    clickTab(2);
    ASSERT_EQ(form->PgC_Parametros->currentIndex(), 2);
    field(Tax::IBS, "NIVEL").setAsInteger(6); // would clear every key on the IBS tab
    form->applyVisibleLevelRule();
    EXPECT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), "SP");
    EXPECT_EQ(field(Tax::IBS, "CODIGO_NCM").asString(), "02011000");
    EXPECT_EQ(editableKeys(Tax::IBS).size(), 4);
}

struct CheckCase {
    const char* name;
    Tax tax;
    int level;
    const char* uf;          // typed, "" for none
    std::int64_t cclasstrib; // 0 for none
    const char* message;
    const char* focus;
};

class CheckMessages : public OnEachEngineWith<LevelsScreen, CheckCase> {};

TEST_P(CheckMessages, MessageFocusAndRowKept) {
    openScreen();
    const CheckCase& c = testCase();
    if (c.tax == Tax::CBS)
        clickTab(1);
    click(c.tax == Tax::IBS ? "Btn_NovoIBS" : "Btn_NovoCBS");
    if (c.level)
        pickFromList(c.tax, "DESCRICAO_REGRA_NIVEL", engine::Value(c.level));
    if (*c.uf)
        typeIntoCell(c.tax, "UF_DESTINO", c.uf);
    if (c.cclasstrib)
        pickFromList(c.tax, c.tax == Tax::IBS ? "ID_CCLASSTRIB" : "ID_cCLASSTRIB",
                     engine::Value(c.cclasstrib));
    EXPECT_EQ(saveExpectingWarning(c.tax), QString::fromUtf8(c.message));
    EXPECT_EQ(query(c.tax)->state(), dataset::DataSetState::Insert);
    EXPECT_EQ(focusedColumn(c.tax), QString(c.focus));
    EXPECT_TRUE(button(c.tax == Tax::IBS ? "Btn_GravarIBS" : "Btn_GravarCBS")->isEnabled());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Engines, CheckMessages,
    eachEngineWith(::testing::Values(
        CheckCase{"no_level", Tax::IBS, 0, "", 0, "É obrigatório informar o campo \"Regra\"",
                  "View_IBSDESCRICAO_REGRA_NIVEL"},
        CheckCase{"ibs_level4_no_cnae", Tax::IBS, 4, "SP", 1,
                  "É obrigatório informar o campo \"CNAE\"", "View_IBSID_CNAE"},
        CheckCase{"cbs_level2_no_state", Tax::CBS, 2, "", 1,
                  "É obrigatório informar o campo \"UF Destino\"", "View_CBSUF_DESTINO"},
        CheckCase{"cbs_level1_no_city", Tax::CBS, 1, "SP", 1,
                  "É obrigatório informar o campo \"Município Destino\"",
                  "View_CBSMUNICIPIO_DESTINO"},
        CheckCase{"ibs_level3_no_ncm", Tax::IBS, 3, "SP", 1,
                  "É obrigatório informar o campo \"NCM\"", "View_IBSID_CLASSIFICACAO_FISCAL"},
        CheckCase{"ibs_no_classtrib", Tax::IBS, 6, "", 0,
                  "É obrigatório informar o campo \"cClassTrib\"", "View_IBSID_CCLASSTRIB"},
        CheckCase{"cbs_no_classtrib", Tax::CBS, 7, "", 0,
                  "É obrigatório informar o campo \"cClassTrib\"", "View_CBSID_cCLASSTRIB"},
        // The example rules hold a level-5 SP rule from 2026 without a last day.
        CheckCase{"conflict", Tax::IBS, 5, "SP", 1,
                  "Esta regra está em conflito com uma regra já existente.",
                  "View_IBSALIQUOTA_UF"})),
    engineAndCaseName<CheckCase>([](const CheckCase& c) { return c.name; }));

TEST_P(LevelsAndChecks, RateLimitMakesTheTaxTabActive) {
    openScreen();
    click("Btn_NovoIBS");
    pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(5));
    typeIntoCell(Tax::IBS, "UF_DESTINO", "MG");
    pickFromList(Tax::IBS, "ID_CCLASSTRIB", engine::Value(1));
    typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "100.0001");
    clickTab(2); // the row stays new while another tab is shown
    auto log = answerMessageBoxes({"OK"});
    ui::guarded([this] { form->Btn_GravarIBSClick(); }); // as the hidden tab's button would
    EXPECT_EQ(log->texts, QStringList{QStringLiteral(
                              "O valor informado para o campo Alíq. UF (%) não pode ser maior "
                              "que 100%.")});
    EXPECT_EQ(form->PgC_Parametros->currentWidget(), form->TbS_IBS);
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Insert); // not re-read
    EXPECT_EQ(focusedColumn(Tax::IBS), "View_IBSALIQUOTA_UF");

    typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "100");
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "uf_destino = 'MG' and aliquota_uf = 100"), 1);
}

TEST_P(LevelsAndChecks, ChangingOnlyTheRatesDoesNotConflictWithItself) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(2); // rule 2, level 5 SP
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "0,2");
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = 2 and aliquota_uf = 0.2"), 1);
}

TEST_P(LevelsAndChecks, CreationStampIsSetAgainWhenMissing) {
    host().execute("update vorna_fis.parametros_ibs set usuario_criacao = null, data_criacao = "
                   "null where id_parametros_ibs = 2");
    openScreen();
    grid(Tax::IBS)->setFocusedRow(2);
    click("Btn_ModificaIBS");
    click("Btn_GravarIBS");
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = 2 and usuario_criacao = "
                                                "'VORNA_TESTE' and data_criacao is not null"),
              1);
}

TEST_P(LevelsAndChecks, RateThatIsNotANumberChangesNothing) {
    openScreen();
    grid(Tax::IBS)->setFocusedRow(2);
    click("Btn_ModificaIBS");
    const double before = field(Tax::IBS, "ALIQUOTA_UF").asFloat();
    const double total = field(Tax::IBS, "ALIQUOTA_TOTAL").asFloat();
    typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "dez");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_UF").asFloat(), before);
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_TOTAL").asFloat(), total);
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Edit);
}

// The general level of each tax (IBS 6, CBS 7) uses no key: a new rule picked at it has every key
// read-only and empty, and a stored IBS rule of that level shows all four key cells grey.
TEST_P(LevelsAndChecks, GeneralLevelLeavesEveryKeyReadOnlyEmptyAndGrey) {
    openScreen();
    for (const auto& [t, general] : {std::pair{Tax::IBS, 6}, std::pair{Tax::CBS, 7}}) {
        const QString suffix = t == Tax::IBS ? "IBS" : "CBS";
        SCOPED_TRACE(suffix.toStdString());
        if (t == Tax::CBS)
            clickTab(1);
        click("Btn_Novo" + suffix);
        pickFromList(t, "DESCRICAO_REGRA_NIVEL", engine::Value(1));
        fillAllKeys(t);
        pickFromList(t, "DESCRICAO_REGRA_NIVEL", engine::Value(general));
        EXPECT_TRUE(editableKeys(t).isEmpty());
        for (const char* key : {"UF_DESTINO", "MUNICIPIO_DESTINO", "DESCRICAO_MUNICIPIO_DESTINO",
                                "ID_CNAE", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NCM"})
            EXPECT_TRUE(field(t, key).isNull()) << key;
        click("Btb_Cancelar" + suffix);

        if (t == Tax::CBS)
            continue; // the CBS grid greys its keys otherwise (its level 7 leaves the CNAE white)
        int stored = -1; // the example rule of the general level
        for (int row = 0; row < query(t)->recordCount(); ++row)
            if (query(t)->valueAt(row, query(t)->fieldIndex("NIVEL")).toInt() == general)
                stored = row;
        ASSERT_GE(stored, 0);
        for (const char* key :
             {"UF_DESTINO", "MUNICIPIO_DESTINO", "ID_CNAE", "ID_CLASSIFICACAO_FISCAL"})
            EXPECT_EQ(grid(t)->cellStyle(stored, *column(t, key)).background,
                      QColor(0xF0, 0xF0, 0xF0))
                << key;
    }
}

// An expired cClassTrib is refused with its warning and copies nothing of its CST, reduction or
// base into the rule, on both grids.
TEST_P(LevelsAndChecks, ExpiredClassTribCopiesNothing) {
    openScreen();
    for (Tax t : {Tax::IBS, Tax::CBS}) {
        const QString suffix = t == Tax::IBS ? "IBS" : "CBS";
        SCOPED_TRACE(suffix.toStdString());
        if (t == Tax::CBS)
            clickTab(1);
        click("Btn_Novo" + suffix);
        pickFromList(t, "DESCRICAO_REGRA_NIVEL", engine::Value(t == Tax::IBS ? 6 : 7));
        auto log = answerMessageBoxes({"OK"});
        pickFromList(t, t == Tax::IBS ? "ID_CCLASSTRIB" : "ID_cCLASSTRIB",
                     engine::Value(220001)); // ended on 2026-01-01
        ASSERT_EQ(log->texts.size(), 1);
        EXPECT_TRUE(log->texts.first().contains(QStringLiteral("não está vigente")))
            << log->texts.first().toStdString();
        EXPECT_TRUE(field(t, "ID_CCLASSTRIB").isNull());
        EXPECT_TRUE(field(t, "CODIGO_SIT_TRIBUTARIA_IBSCBS").isNull());
        EXPECT_DOUBLE_EQ(field(t, "ALIQUOTA_REDUCAO").asFloat(), 0);
        EXPECT_EQ(field(t, "BASE_CALCULO").asInteger(), 1);
        EXPECT_EQ(field(t, "DESCRICAO_BASE_CALCULO").asString(), QStringLiteral("VALOR OPERAÇÃO"));
        click("Btb_Cancelar" + suffix);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// However the level of a new rule changes without its list (keys with the list closed, a typed
// letter, the mouse wheel), the level rule runs on the level written: the keys the new level
// does not use are emptied, its own keys become editable and the focus goes where a pick from
// the list sends it. Saving then meets the stored rule of the new level with the same keys.
enum class LevelGesture { ArrowDown, TypedLetter, Wheel };

struct LevelChangeCase {
    const char* name;
    Tax tax;
    int from, to;
    LevelGesture gesture;
    const char* typed; // the state typed at the first level, "" for none
    const char* focus; // the focused column once the level is written
};

class LevelChangeWithoutTheList : public OnEachEngineWith<LevelsScreen, LevelChangeCase> {};

TEST_P(LevelChangeWithoutTheList, RunsTheLevelRuleOnTheNewLevel) {
    const LevelChangeCase& c = testCase();
    const bool ibs = c.tax == Tax::IBS;
    const QString suffix = ibs ? "IBS" : "CBS";
    // The stored rule the new one meets at its new level: any CNAE, from long ago, no end.
    storeRule(ibs ? "ibs" : "cbs", 90, c.to, ibs ? engine::Value("SP") : noText(), noNumber(),
              day(QDate(2020, 1, 1)), noDate());
    openScreen();
    if (!ibs)
        clickTab(1);
    click("Btn_Novo" + suffix);
    pickFromList(c.tax, "DESCRICAO_REGRA_NIVEL", engine::Value(c.from));
    if (*c.typed)
        typeIntoCell(c.tax, "UF_DESTINO", c.typed);
    field(c.tax, "ID_CNAE").setAsFloat(1011201); // as the CNAE list fills it
    pickFromList(c.tax, ibs ? "ID_CCLASSTRIB" : "ID_cCLASSTRIB", engine::Value(1));

    focusCell(c.tax, "DESCRICAO_REGRA_NIVEL");
    QTest::keyClick(grid(c.tax), Qt::Key_F2);
    auto* combo = qobject_cast<ui::GridLookupComboEditor*>(openEditor(c.tax));
    ASSERT_NE(combo, nullptr);
    switch (c.gesture) {
    case LevelGesture::ArrowDown:
        QTest::keyClick(keyTarget(c.tax), Qt::Key_Down);
        break;
    case LevelGesture::TypedLetter: // the next level whose name starts with it
        QTest::keyClick(keyTarget(c.tax), Qt::Key_U);
        break;
    case LevelGesture::Wheel: {
        const QPointF at(combo->rect().center());
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
        break;
    }
    }
    ASSERT_FALSE(combo->isPopupVisible());
    ASSERT_EQ(combo->currentKey(), engine::Value(c.to));
    QTest::keyClick(keyTarget(c.tax), Qt::Key_Tab);

    EXPECT_EQ(field(c.tax, "NIVEL").asInteger(), c.to);
    EXPECT_TRUE(field(c.tax, "ID_CNAE").isNull());
    EXPECT_EQ(editableKeys(c.tax), QStringList{"UF_DESTINO"});
    EXPECT_EQ(focusedColumn(c.tax), QString(c.focus));
    EXPECT_EQ(saveExpectingWarning(c.tax),
              QStringLiteral("Esta regra está em conflito com uma regra já existente."));
    EXPECT_EQ(query(c.tax)->state(), dataset::DataSetState::Insert);
    click("Btb_Cancelar" + suffix);
    // No rule of the new level holds a CNAE (the example level-1 rule holds one).
    EXPECT_EQ(count("vorna_fis.parametros_" + suffix.toLower().toStdString(),
                    "nivel = " + std::to_string(c.to) + " and id_cnae is not null"),
              0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, LevelChangeWithoutTheList,
                         eachEngineWith(::testing::Values(
                             LevelChangeCase{"ibs_arrow", Tax::IBS, 4, 5, LevelGesture::ArrowDown,
                                             "SP", "View_IBSUF_DESTINO"},
                             LevelChangeCase{"ibs_letter", Tax::IBS, 4, 5,
                                             LevelGesture::TypedLetter, "SP", "View_IBSUF_DESTINO"},
                             LevelChangeCase{"ibs_wheel", Tax::IBS, 4, 5, LevelGesture::Wheel, "SP",
                                             "View_IBSUF_DESTINO"},
                             LevelChangeCase{"cbs_arrow", Tax::CBS, 5, 6, LevelGesture::ArrowDown,
                                             "", "View_CBSDATA_INICIAL_VIGENCIA"},
                             LevelChangeCase{"cbs_wheel", Tax::CBS, 5, 6, LevelGesture::Wheel, "",
                                             "View_CBSDATA_INICIAL_VIGENCIA"})),
                         engineAndCaseName<LevelChangeCase>([](const LevelChangeCase& c) {
                             return c.name;
                         }));

// A level written into the row by any other way than its editor: the keys that level does not
// use never reach the table, on both grids.
TEST_P(LevelsAndChecks, KeysTheLevelDoesNotUseAreNeverSaved) {
    openScreen();
    for (Tax t : {Tax::IBS, Tax::CBS}) {
        const QString suffix = t == Tax::IBS ? "IBS" : "CBS";
        SCOPED_TRACE(suffix.toStdString());
        if (t == Tax::CBS)
            clickTab(1);
        click("Btn_Novo" + suffix);
        pickFromList(t, "DESCRICAO_REGRA_NIVEL", engine::Value(1));
        pickFromList(t, t == Tax::IBS ? "ID_CCLASSTRIB" : "ID_cCLASSTRIB", engine::Value(1));
        fillAllKeys(t);
        field(t, "UF_DESTINO").setAsString("MG");
        field(t, "NIVEL").setAsInteger(t == Tax::IBS ? 5 : 6); // the state alone is used
        click("Btn_Gravar" + suffix);
        EXPECT_EQ(query(t)->state(), dataset::DataSetState::Browse);
        EXPECT_EQ(count("vorna_fis.parametros_" + suffix.toLower().toStdString(),
                        "uf_destino = 'MG' and municipio_destino is null and id_cnae is null "
                        "and id_classificacao_fiscal is null"),
                  1);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, LevelsAndChecks, eachEngine(), engineName);

} // namespace
} // namespace vorna::testing
