// The key columns' searches and lists on both rule grids, driven by keys: F3 opens a search,
// the search dialog is answered while open, typed states are checked, and a level-1 rule is
// built and saved through them, on each engine.
#include "screen_driver.h"

#include "search/pesquisa_global5.h"
#include "tax/rules/lookup_statements.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

namespace vorna::testing {
namespace {

using tax::Tax;

const char* const kCampinas = "3509502";

// Fixture shared by the lookup suites: it opens the screen on a tax's tab and drives that tax's
// grid by keys, choosing the IBS or CBS widgets and column names from the Tax value.
class LookupsBase : public ScreenWithSearchTest {
protected:
    // The IBS grid is on the tab shown when the screen opens, so only CBS needs tab 1 clicked
    // before its grid is used.
    void openOn(Tax t) {
        openScreen();
        if (t == Tax::CBS)
            clickTab(1);
    }
    const char* taxName(Tax t) const { return t == Tax::IBS ? "IBS" : "CBS"; }
    // Grid columns carry the tax as a prefix: name(Tax::CBS, "UF_DESTINO") gives "CBSUF_DESTINO",
    // and the tests add "View_" in front to compare it with focusedColumn.
    QString name(Tax t, const char* suffix) const {
        return QString("%1%2").arg(QLatin1String(taxName(t)), QLatin1String(suffix));
    }
    void clickNew(Tax t) { click(t == Tax::IBS ? "Btn_NovoIBS" : "Btn_NovoCBS"); }
    void clickSave(Tax t) { click(t == Tax::IBS ? "Btn_GravarIBS" : "Btn_GravarCBS"); }

    // Picks an entry of the focused cell's list with the keyboard: F2 opens the cell's editor,
    // F4 its list, the typed text finds the entry (Home the first one when none is typed), Down
    // moves on and Enter takes it.
    void listByKeys(Tax t, const QString& typed, int downs = 0) {
        // F2 must open the cell's editor first, or openEditor below finds no combo; F4 then goes
        // to keyTarget, as F3 does in F3OnButtonColumns.
        QTest::keyClick(grid(t), Qt::Key_F2);
        QTest::keyClick(keyTarget(t), Qt::Key_F4);
        auto* combo = qobject_cast<QComboBox*>(openEditor(t));
        // ASSERT inside a void helper returns from the helper only, so the calling test carries on
        // after the failure is recorded.
        ASSERT_NE(combo, nullptr);
        // Keys go to the combo's popup view, so the typed text searches the open list rather than
        // editing the cell.
        QWidget* list = combo->view();
        // Home is how listByKeys(t, QString()) takes the first entry, as the level-1 test does
        // with the rule level.
        if (typed.isEmpty())
            QTest::keyClick(list, Qt::Key_Home);
        else
            QTest::keyClicks(list, typed);
        // `downs` counts steps past the entry that was found; the default of 0 takes that entry
        // itself.
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }

    // The returned watch's `fired` flag lets a test check that the modal search really opened
    // before Escape closed it.
    std::shared_ptr<ModalWatch> cancelSearch() {
        return whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    }
    // F3 in the focused cell of column `suffix`, the cell's editor closed.
    void f3(Tax t, const char* suffix) {
        focusCell(t, suffix);
        // F3 goes to the grid itself, with no editor open; the editor-open case is covered by
        // F3OnButtonColumns.
        QTest::keyClick(grid(t), Qt::Key_F3);
    }
    // A new level-1 rule with a state typed into its cell.
    void newLevelOne(Tax t, const QString& uf) {
        clickNew(t);
        // The level is picked by its key; the assert below stops the test if NIVEL did not follow
        // the pick.
        pickFromList(t, "DESCRICAO_REGRA_NIVEL", engine::Value(1));
        ASSERT_EQ(field(t, "NIVEL").asInteger(), 1);
        // An empty `uf` leaves the state null, which MunicipalitySearchWithoutAStateOnlyTellsSo
        // relies on.
        if (!uf.isEmpty())
            typeIntoCell(t, "UF_DESTINO", uf);
    }
    // On failure every collected error is printed, one per line.
    void expectNoErrors() { EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString(); }
};

// Each Lookups test runs once per engine.
class Lookups : public OnEachEngine<LookupsBase> {};

// These run once per engine and tax, with testCase() giving the Tax.
class LevelOneByKeyboard : public OnEachEngineWith<LookupsBase, Tax> {};

// Focus walks the rule's cells in order (level, state, municipality, CNAE, classification,
// cClassTrib, rate), and each step checks where the focus landed before the next key is sent.
TEST_P(LevelOneByKeyboard, BuiltThroughTheSearchesAndSaved) {
    const Tax t = testCase();
    openOn(t);
    clickNew(t);              // the focus is on "Regra"
    listByKeys(t, QString()); // the first level, "UF + Município + CNAE + NCM/NBS"
    ASSERT_EQ(field(t, "NIVEL").asInteger(), 1);
    // After level 1 is picked the focus jumps to the state column; for IBS the expected name is
    // "View_IBSUF_DESTINO".
    EXPECT_EQ(focusedColumn(t), name(t, "UF_DESTINO").prepend("View_"));

    // The answer is set up before F3 because the search dialog is modal: the key press only
    // returns after the dialog has been answered and closed.
    auto state = answerSearch("SP");
    QTest::keyClick(grid(t), Qt::Key_F3);
    EXPECT_TRUE(state->fired);
    EXPECT_EQ(field(t, "UF_DESTINO").asString(), "SP");

    QTest::keyClick(grid(t), Qt::Key_Tab); // "Município Destino"
    auto city = answerSearch("CAMPINAS");
    QTest::keyClick(grid(t), Qt::Key_F3);
    EXPECT_TRUE(city->fired);
    // The municipality search stores the city's key and also fills the description from the same
    // search.
    EXPECT_EQ(field(t, "MUNICIPIO_DESTINO").asString(), kCampinas);
    EXPECT_EQ(field(t, "DESCRICAO_MUNICIPIO_DESTINO").asString(), "Campinas");

    QTest::keyClick(grid(t), Qt::Key_Tab); // "CNAE"
    // CNAE is a list, not a search: typing "6201" finds the entry that is stored as 6201501.
    listByKeys(t, "6201");
    EXPECT_EQ(field(t, "ID_CNAE").asString(), "6201501");
    // Picking the CNAE moves the focus straight to the classification column, ready for the next
    // F3.
    EXPECT_EQ(focusedColumn(t), "View_" + name(t, "ID_CLASSIFICACAO_FISCAL"));

    auto ncm = answerSearch("020110");
    QTest::keyClick(grid(t), Qt::Key_F3);
    EXPECT_TRUE(ncm->fired);
    // The classification search on "020110" stores the key 2011000, while CODIGO_NCM keeps the
    // eight-character code 02011000.
    EXPECT_EQ(field(t, "ID_CLASSIFICACAO_FISCAL").asString(), "2011000");
    EXPECT_EQ(field(t, "CODIGO_NCM").asString(), "02011000");

    // The CBS grid spells this column with a lower-case c, so its name differs per tax.
    focusCell(t, t == Tax::IBS ? "ID_CCLASSTRIB" : "ID_cCLASSTRIB");
    listByKeys(t, "000001");
    // After cClassTrib, IBS focuses ALIQUOTA_UF and CBS focuses ALIQUOTA.
    EXPECT_EQ(focusedColumn(t), "View_" + name(t, t == Tax::IBS ? "ALIQUOTA_UF" : "ALIQUOTA"));
    // Each character is a separate key press into the rate's editor, with the comma as the decimal
    // separator.
    for (QChar c : QStringLiteral("1,5")) // typed into the rate's cell
        QTest::keyClick(keyTarget(t), c.toLatin1());
    // Tab leaves the rate cell so the typed value is posted to the field before Save.
    QTest::keyClick(keyTarget(t), Qt::Key_Tab);
    clickSave(t);
    expectNoErrors();
    // Browse after Save shows that the new row was posted, not left in Insert.
    EXPECT_EQ(query(t)->state(), dataset::DataSetState::Browse);
    const std::string table =
        std::string("vorna_fis.parametros_") + (t == Tax::IBS ? "ibs" : "cbs");
    // Exactly one stored row must match every key entered, so both a missing insert and a
    // duplicate fail.
    EXPECT_EQ(count(table, "nivel = 1 and uf_destino = 'SP' and municipio_destino = 3509502 and "
                           "id_cnae = 6201501 and id_classificacao_fiscal = 2011000 and "
                           "id_cclasstrib = 1"),
              1);
}

// Test names join the engine with "IBS" or "CBS".
INSTANTIATE_TEST_SUITE_P(Engines, LevelOneByKeyboard,
                         eachEngineWith(::testing::Values(Tax::IBS, Tax::CBS)),
                         engineAndCaseName<Tax>([](Tax tax) {
                             return tax == Tax::IBS ? "IBS" : "CBS";
                         }));

// Three answers are tried in turn: the same state keeps the city, a cancelled search keeps both,
// and a different state empties the city and its description.
TEST_P(Lookups, StateSearchEmptiesTheMunicipalityOnlyWhenTheStateChanges) {
    openOn(Tax::IBS);
    newLevelOne(Tax::IBS, "SP");
    auto city = answerSearch("CAMPINAS");
    f3(Tax::IBS, "MUNICIPIO_DESTINO");
    ASSERT_EQ(field(Tax::IBS, "MUNICIPIO_DESTINO").asString(), kCampinas);

    // Answering with the state already stored counts as no change, so the municipality survives.
    auto same = answerSearch("SP");
    f3(Tax::IBS, "UF_DESTINO");
    EXPECT_TRUE(same->fired);
    EXPECT_EQ(field(Tax::IBS, "MUNICIPIO_DESTINO").asString(), kCampinas);

    // Escape closes the search without a choice, so neither the state nor the city moves.
    auto cancelled = cancelSearch();
    f3(Tax::IBS, "UF_DESTINO");
    EXPECT_TRUE(cancelled->fired);
    EXPECT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), "SP");
    EXPECT_EQ(field(Tax::IBS, "MUNICIPIO_DESTINO").asString(), kCampinas);

    auto other = answerSearch("RJ");
    f3(Tax::IBS, "UF_DESTINO");
    EXPECT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), "RJ");
    EXPECT_TRUE(field(Tax::IBS, "MUNICIPIO_DESTINO").isNull());
    EXPECT_TRUE(field(Tax::IBS, "DESCRICAO_MUNICIPIO_DESTINO").isNull());
    expectNoErrors();
}

// One typed state and its expected outcome. `stored` is both the field's text and the grid's
// display text afterwards; `cityKept` says whether the municipality and its description survive.
struct TypedStateCase {
    const char* name;
    const char* typed;
    const char* stored; // "" for null
    // True only when the typed text names the state already stored, as "sp" does for "SP".
    bool cityKept;
};

class TypedState : public OnEachEngineWith<LookupsBase, TypedStateCase> {};

TEST_P(TypedState, CheckedAgainstTheStates) {
    const TypedStateCase& c = testCase();
    openOn(Tax::CBS);
    newLevelOne(Tax::CBS, "SP");
    auto city = answerSearch("CAMPINAS");
    f3(Tax::CBS, "MUNICIPIO_DESTINO");
    ASSERT_EQ(field(Tax::CBS, "MUNICIPIO_DESTINO").asString(), kCampinas);

    // Typing goes through the cell editor, so the text is checked against the known states as on
    // normal entry.
    typeIntoCell(Tax::CBS, "UF_DESTINO", c.typed);
    EXPECT_EQ(field(Tax::CBS, "UF_DESTINO").asString(), c.stored);
    // The display text is compared too, so the cell shows the stored value rather than the raw
    // typed text.
    EXPECT_EQ(
        grid(Tax::CBS)->displayText(grid(Tax::CBS)->focusedRow(), column(Tax::CBS, "UF_DESTINO")),
        c.stored);
    EXPECT_EQ(field(Tax::CBS, "MUNICIPIO_DESTINO").isNull(), !c.cityKept);
    EXPECT_EQ(field(Tax::CBS, "DESCRICAO_MUNICIPIO_DESTINO").isNull(), !c.cityKept);
    expectNoErrors();
    // The state table keeps its 27 rows, so the statement-text case changed no data.
    EXPECT_EQ(count("vorna_mat.estado"), 27);
}

// "mg" is stored upper-cased as "MG", and since it differs from SP the city is emptied; unknown
// text, a quote and statement text all leave the state null.
INSTANTIATE_TEST_SUITE_P(
    Engines, TypedState,
    eachEngineWith(::testing::Values(
        TypedStateCase{"unknown", "ZZ", "", false},
        TypedStateCase{"lower_case_known", "mg", "MG", false},
        TypedStateCase{"same_state", "sp", "SP", true}, TypedStateCase{"quote", "O'", "", false},
        TypedStateCase{"statement_text", "'; DELETE FROM VORNA_MAT.ESTADO; --", "", false})),
    engineAndCaseName<TypedStateCase>([](const TypedStateCase& c) { return c.name; }));

TEST_P(Lookups, MunicipalitySearchWithoutAStateOnlyTellsSo) {
    openOn(Tax::IBS);
    newLevelOne(Tax::IBS, "");
    // The message box is answered with OK and its text is logged for the check below.
    auto log = answerMessageBoxes({"OK"});
    f3(Tax::IBS, "MUNICIPIO_DESTINO");
    EXPECT_EQ(log->texts, QStringList{QStringLiteral(
                              "É necessário informar a UF antes de pesquisar o municipio!")});
    // The global search's query stays inactive, so no search ran.
    EXPECT_FALSE(search::F_PesquisaGlobal5()->query()->isActive());
    EXPECT_TRUE(field(Tax::IBS, "MUNICIPIO_DESTINO").isNull());
}

// States and keys that hold quotes or statement text are sent as literals or binds.
struct UnsafeStateCase {
    const char* name;
    const char* uf;
    // The server holds a state to its column's two characters, where the file engine keeps any
    // text: there the case stores a state of two characters with the same kind of quote.
    const char* serverUf;
};

class UnsafeState : public OnEachEngineWith<LookupsBase, UnsafeStateCase> {};

// The state and a city of that state are inserted with binds, so quotes and statement text reach
// the tables as plain text.
TEST_P(UnsafeState, MunicipalitySearchStaysInsideItsLiteral) {
    const QString uf = QString::fromUtf8(onServer() ? testCase().serverUf : testCase().uf);
    host().execute("insert into vorna_mat.estado (uf, nome) values (:uf, 'Estado de teste')",
                   {{"uf", uf.toStdString()}});
    host().execute("insert into vorna_fin.cidade (id_cidade, descricao, uf, codigo) values "
                   "(9999001, 'Cidade de Teste', :uf, 9999001)",
                   {{"uf", uf.toStdString()}});
    // The count is taken before the search; it must be unchanged afterwards, which would not hold
    // had the DELETE in the state's text run.
    const std::int64_t cities = count("vorna_fin.cidade");
    openOn(Tax::IBS);
    newLevelOne(Tax::IBS, uf);
    ASSERT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), uf);

    QStringList listed;
    // Passing `listed` records the rows the dialog offered before it is answered with "TESTE".
    auto city = answerSearch("TESTE", &listed);
    f3(Tax::IBS, "MUNICIPIO_DESTINO");
    EXPECT_TRUE(city->fired);
    expectNoErrors();
    // Only the inserted city is offered, so the where clause matched the whole state text, quotes
    // included.
    EXPECT_EQ(listed, QStringList{"Cidade de Teste"});
    EXPECT_EQ(field(Tax::IBS, "MUNICIPIO_DESTINO").asString(), "9999001");
    EXPECT_EQ(field(Tax::IBS, "DESCRICAO_MUNICIPIO_DESTINO").asString(), "Cidade de Teste");
    EXPECT_EQ(count("vorna_fin.cidade"), cities);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, UnsafeState,
    eachEngineWith(::testing::Values(UnsafeStateCase{"apostrophe", "O'BRIEN", "O'"},
                                     UnsafeStateCase{"statement",
                                                     "'; DELETE FROM VORNA_FIN.CIDADE; --", "';"},
                                     UnsafeStateCase{"doubled", "''", "''"})),
    engineAndCaseName<UnsafeStateCase>([](const UnsafeStateCase& c) { return c.name; }));

// A row that ended yesterday and one that starts tomorrow must be left out; one that ends today
// must stay in.
TEST_P(Lookups, ClassificationSearchOffersOnlyWhatIsValidTodayAndShowsTheNbsCode) {
    host().execute("insert into vorna_fis.classificacao_fiscal (id_classificacao_fiscal, "
                   "codigo_classificacao, codigo_ncm, codigo_nbs, descricao, inicio_vigencia, "
                   "fim_vigencia) values (99000001, 'X1', '99000001', null, 'Encerrada ontem', "
                   "null, trunc(sysdate) - 1)");
    host().execute("insert into vorna_fis.classificacao_fiscal (id_classificacao_fiscal, "
                   "codigo_classificacao, codigo_ncm, codigo_nbs, descricao, inicio_vigencia, "
                   "fim_vigencia) values (99000002, 'X2', '99000002', null, 'Começa amanhã', "
                   "trunc(sysdate) + 1, null)");
    host().execute("insert into vorna_fis.classificacao_fiscal (id_classificacao_fiscal, "
                   "codigo_classificacao, codigo_ncm, codigo_nbs, descricao, inicio_vigencia, "
                   "fim_vigencia) values (99000003, 'X3', '99000003', null, 'Termina hoje', "
                   "null, trunc(sysdate))");
    openOn(Tax::CBS);
    clickNew(Tax::CBS);
    pickFromList(Tax::CBS, "DESCRICAO_REGRA_NIVEL", engine::Value(4)); // "NCM/NBS"
    ASSERT_EQ(field(Tax::CBS, "NIVEL").asInteger(), 4);

    // The list as opened, then the NBS row found by its code.
    QStringList listed;
    // The handler first copies column 0 of every row the dialog's query holds, then switches the
    // search field to NBS and looks up code 1140310.
    auto nbs = whenModal([&listed](QWidget* w) {
        dataset::Query* q = search::F_PesquisaGlobal5()->query();
        for (int row = 0; row < q->recordCount(); ++row)
            listed << q->displayTextAt(row, 0);
        auto* fields = w->findChild<QComboBox*>("ComboBox1");
        fields->setCurrentIndex(fields->findText("NBS"));
        auto* edit = w->findChild<QLineEdit*>("Word_Search");
        QTest::keyClicks(edit, "1140310");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    f3(Tax::CBS, "ID_CLASSIFICACAO_FISCAL");
    EXPECT_TRUE(nbs->fired);
    EXPECT_TRUE(listed.contains("99000003"));
    EXPECT_FALSE(listed.contains("99000001"));
    EXPECT_FALSE(listed.contains("99000002"));
    // The row found by its NBS code stores 114031000 both as the key and as CODIGO_NCM.
    EXPECT_EQ(field(Tax::CBS, "ID_CLASSIFICACAO_FISCAL").asString(), "114031000");
    EXPECT_EQ(field(Tax::CBS, "CODIGO_NCM").asString(), "114031000");
    expectNoErrors();
}

// The CNAE is inserted after the screen opened, so finding it in the list shows the list is read
// again for the new rule.
TEST_P(Lookups, ActivityListIsReadAgainAndMovesTheFocusByLevel) {
    openOn(Tax::IBS);
    host().execute("insert into vorna_ven.cnae (id_cnae, codigo_cnae, descricao) values "
                   "(9999999, '9999-9/99', 'Atividade nova')");
    clickNew(Tax::IBS);
    pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(4)); // "UF + CNAE"
    ASSERT_EQ(field(Tax::IBS, "NIVEL").asInteger(), 4);
    pickFromList(Tax::IBS, "ID_CNAE", engine::Value(9999999));
    EXPECT_EQ(field(Tax::IBS, "ID_CNAE").asString(), "9999999");
    // At level 4, choosing the CNAE moves the focus on to the initial validity date.
    EXPECT_EQ(focusedColumn(Tax::IBS), "View_IBSDATA_INICIAL_VIGENCIA");
    expectNoErrors();
}

// F3 opens the search of every button column, with the cell's editor closed or open.
struct F3Case {
    const char* name;
    Tax tax;
    const char* column;
    // When true, F2 opens the cell's editor before F3 is sent.
    bool editorOpen;
};

class F3OnButtonColumns : public OnEachEngineWith<LookupsBase, F3Case> {};

TEST_P(F3OnButtonColumns, OpensTheSearch) {
    const F3Case& c = testCase();
    openOn(c.tax);
    newLevelOne(c.tax, "SP");
    focusCell(c.tax, c.column);
    // The assert makes sure the editor really is open, so this case differs from the closed one.
    if (c.editorOpen) {
        QTest::keyClick(grid(c.tax), Qt::Key_F2);
        ASSERT_NE(openEditor(c.tax), nullptr);
    }
    QString title;
    // The dialog's object name identifies the global search; Escape then cancels it.
    auto watch = whenModal([&title](QWidget* w) {
        title = w->objectName();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::keyClick(keyTarget(c.tax), Qt::Key_F3);
    EXPECT_TRUE(watch->fired);
    EXPECT_EQ(title, "F_PesquisaGlobal5");
    EXPECT_EQ(field(c.tax, "UF_DESTINO").asString(), "SP"); // a cancelled search changes nothing
    expectNoErrors();
}

// Cases cover both taxes and all three search columns, with the editor both open and closed.
INSTANTIATE_TEST_SUITE_P(Engines, F3OnButtonColumns,
                         eachEngineWith(::testing::Values(
                             F3Case{"ibs_uf", Tax::IBS, "UF_DESTINO", false},
                             F3Case{"ibs_uf_editing", Tax::IBS, "UF_DESTINO", true},
                             F3Case{"ibs_city", Tax::IBS, "MUNICIPIO_DESTINO", false},
                             F3Case{"cbs_city_editing", Tax::CBS, "MUNICIPIO_DESTINO", true},
                             F3Case{"cbs_ncm", Tax::CBS, "ID_CLASSIFICACAO_FISCAL", false},
                             F3Case{"ibs_ncm_editing", Tax::IBS, "ID_CLASSIFICACAO_FISCAL", true})),
                         engineAndCaseName<F3Case>([](const F3Case& c) { return c.name; }));

INSTANTIATE_TEST_SUITE_P(Engines, Lookups, eachEngine(), engineName);

// The search statements as the module sends them.
struct LiteralCase {
    const char* name;
    const char* text;
    // The expected result: the text inside single quotes, with each quote in it doubled.
    const char* literal;
};

// A plain parameterized test: it checks statement text only, with no engine or screen.
class SearchLiterals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(SearchLiterals, QuotesAreDoubled) {
    const LiteralCase& c = GetParam();
    // For example "O'BRIEN" gives "'O''BRIEN'": the outer quotes are added and the inner quote is
    // doubled.
    EXPECT_EQ(tax::sql::stringLiteral(QString::fromUtf8(c.text)), QString::fromUtf8(c.literal));
    // The city search must end in a where clause on uf that holds the same literal, followed by
    // ORDER BY DESCRICAO and a trailing space.
    EXPECT_TRUE(
        tax::sql::cidadeSearch(QString::fromUtf8(c.text))
            .endsWith(
                QString(" where uf = %1 ORDER BY DESCRICAO ").arg(QString::fromUtf8(c.literal))));
}

// In the "two" case two quotes become four, plus the two outer quotes, six in all.
INSTANTIATE_TEST_SUITE_P(Cases, SearchLiterals,
                         ::testing::Values(LiteralCase{"plain", "SP", "'SP'"},
                                           LiteralCase{"empty", "", "''"},
                                           LiteralCase{"apostrophe", "O'BRIEN", "'O''BRIEN'"},
                                           LiteralCase{"statement", "'; DELETE", "'''; DELETE'"},
                                           LiteralCase{"two", "''", "''''''"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace vorna::testing
