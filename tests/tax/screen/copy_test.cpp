// Copying selected rules through the real copy dialog: the level presets, the acceptance
// warnings, the copies written (or none, on a conflict or a failure), each case a row of data,
// on each engine.
#include "screen_driver.h"

#include "tax/screen/copia_dialog.h"
#include "tax/screen/copy_lookup_list.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QMessageBox>

#include <functional>

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vorna::testing {
namespace {

using tax::CopyLookupList;
using tax::Tax;
using tax::TF_ParametrosIBS_CBS_IS_Copia;
using Copia = TF_ParametrosIBS_CBS_IS_Copia;

// The same IBS wording is expected for CBS conflicts too.
const char* const kConflict = "Não foi possível concluir a cópia do IBS, já existe uma "
                              "parametrização ativa com os dados informados no destino.";

// One gesture of the user in the dialog.
enum class Act { Pick, Click, Accept };
// One step of the case tables; target is empty for Accept, and key is used only by Pick.
struct Step {
    Act act;
    const char* target = ""; // a list (Pick) or a check box (Click)
    engine::Value key = {};
};
Step pick(const char* list, engine::Value key) {
    return {Act::Pick, list, std::move(key)};
}
Step clickBox(const char* box) {
    return {Act::Click, box};
}
Step accept() {
    return {Act::Accept};
}

// The screen fixture adds the rules these cases copy from, the stray-box catcher, helpers that
// read back the copies and the dialog's boxes, and a way to play a case's steps.
class CopyScreen : public ScreenTest {
public:
    using ScreenFixture::day;

    // Rules of each tax that started in 2020 and have no last day, so they are in force today.
    void SetUp() override {
        ScreenTest::SetUp();
        // Every rule starts on 2020-01-01 and has no final date, so all are in force.
        const engine::Value from = day(QDate(2020, 1, 1));
        // The arguments are id, level, state, municipality, CNAE, NCM, cClassTrib, CST, the seven
        // rates, base and start date; rule 1 fills every key.
        storeIbs(1, 1, "SP", 3550308, 4711302, 2011000, 1, "000",
                 {0.1, 0.05, 0.15, 0.0, 0.1, 0.05, 0.15}, 1, from);
        storeIbs(2, 5, "SP", {}, {}, {}, 200034, "200", {12.5, 0.0, 12.5, 60.0, 5.0, 0.0, 5.0}, 2,
                 from);
        // The empty rates vector binds all seven rates as null.
        storeIbs(3, 3, "SP", {}, {}, 2011000, 1, "000", {}, {}, from); // rates and base empty
        storeIbs(4, 5, "MG", {}, {}, {}, 1, "000", {1.0, 2.0, 3.0, 0.0, 1.0, 2.0, 3.0}, 1, from);
        storeIbs(5, 3, "RJ", {}, {}, 2011000, 1, "000", {1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0}, 1,
                 from);
        // The arguments are id, level, state, municipality, CNAE, NCM, three rates and start date;
        // CBS rules always get cClassTrib 1, CST '000' and base 1.
        storeCbs(1, 2, "SP", {}, 4711302, 2011000, {0.9, 0.0, 0.9}, from);
        storeCbs(2, 4, {}, {}, {}, 1012100, {0.9, 60.0, 0.36}, from);
        storeCbs(3, 6, "RJ", {}, {}, {}, {0.9, 0.0, 0.9}, from);
        // A message box no step expects is closed and kept, so that a failure cannot hang.
        stray.start(700);
        // Copies get keys from 100 on. The file engine keeps its sequences in a table of its own.
        if (onServer()) {
            // Restarting at 100 makes the first copy get key 100, where copies(t, 100) starts
            // reading.
            host().execute("alter sequence vorna_fis.sq_parametros_ibs restart with 100");
            host().execute("alter sequence vorna_fis.sq_parametros_cbs restart with 100");
        } else {
            // Setting last_value to 99 on the file engine matches the server's restart at 100.
            host().execute("update vorna_engine_sequence set last_value = 99 where name in "
                           "('VORNA_FIS.SQ_PARAMETROS_IBS', 'VORNA_FIS.SQ_PARAMETROS_CBS')");
        }
    }

    // A null pointer becomes a null text value.
    static engine::Value text(const char* s) { return s ? engine::Value(s) : noText(); }
    // An empty optional becomes a null number.
    static engine::Value number(std::optional<std::int64_t> n) {
        return n ? engine::Value(*n) : noNumber();
    }

    void storeIbs(int id, int level, const char* uf, std::optional<std::int64_t> municipio,
                  std::optional<std::int64_t> cnae, std::optional<std::int64_t> ncm,
                  std::int64_t cClassTrib, const char* cst, std::vector<double> rates,
                  std::optional<std::int64_t> base, const engine::Value& from) {
        engine::Binds binds = {{"id", id},
                               {"nivel", level},
                               {"uf", text(uf)},
                               {"mun", number(municipio)},
                               {"cnae", number(cnae)},
                               {"ncm", number(ncm)},
                               {"cct", cClassTrib},
                               {"cst", cst},
                               {"base", number(base)},
                               {"ini", from}};
        // Each rate is bound as a1 to a7 in order; a non-empty vector must hold at least seven
        // values, because it is indexed without a size check.
        const char* names[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7"};
        for (int i = 0; i < 7; ++i)
            binds.emplace_back(names[i], rates.empty() ? noNumber() : engine::Value(rates[i]));
        // The creation user is always 'VORNA', and :ini fills both the creation date and the first
        // day of validity.
        host().execute(
            "insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, uf_destino, "
            "municipio_destino, id_cnae, id_classificacao_fiscal, id_cclasstrib, "
            "codigo_sit_tributaria_ibscbs, usuario_criacao, data_criacao, aliquota_uf, "
            "aliquota_municipio, aliquota_total, aliquota_reducao, aliquota_uf_efetiva, "
            "aliquota_municipio_efetiva, aliquota_total_efetiva, base_calculo, "
            "data_inicial_vigencia) values (:id, :nivel, :uf, :mun, :cnae, :ncm, :cct, :cst, "
            "'VORNA', :ini, :a1, :a2, :a3, :a4, :a5, :a6, :a7, :base, :ini)",
            binds);
    }

    void storeCbs(int id, int level, const char* uf, std::optional<std::int64_t> municipio,
                  std::optional<std::int64_t> cnae, std::optional<std::int64_t> ncm,
                  std::vector<double> rates, const engine::Value& from) {
        // rates must hold at least three values, for a1 to a3.
        host().execute(
            "insert into vorna_fis.parametros_cbs (id_parametros_cbs, nivel, uf_destino, "
            "municipio_destino, id_cnae, id_classificacao_fiscal, id_cclasstrib, "
            "codigo_sit_tributaria_ibscbs, usuario_criacao, data_criacao, aliquota, "
            "aliquota_reducao, aliquota_efetiva, base_calculo, data_inicial_vigencia) values "
            "(:id, :nivel, :uf, :mun, :cnae, :ncm, 1, '000', 'VORNA', :ini, :a1, :a2, :a3, 1, "
            ":ini)",
            {{"id", id},
             {"nivel", level},
             {"uf", text(uf)},
             {"mun", number(municipio)},
             {"cnae", number(cnae)},
             {"ncm", number(ncm)},
             {"a1", rates[0]},
             {"a2", rates[1]},
             {"a3", rates[2]},
             {"ini", from}});
    }

    static std::string table(Tax t) {
        return t == Tax::IBS ? "vorna_fis.parametros_ibs" : "vorna_fis.parametros_cbs";
    }

    // The rows added to the tax's table, oldest first, one line each; TODAY stands for today.
    QStringList copies(Tax t, int firstNewId) {
        // The rate columns are the seven IBS rates or the three CBS rates, in the same order as
        // the expected rows.
        const std::string rates = t == Tax::IBS
                                      ? "aliquota_uf, aliquota_municipio, aliquota_total, "
                                        "aliquota_reducao, aliquota_uf_efetiva, "
                                        "aliquota_municipio_efetiva, aliquota_total_efetiva"
                                      : "aliquota, aliquota_reducao, aliquota_efetiva";
        const std::string key = t == Tax::IBS ? "id_parametros_ibs" : "id_parametros_cbs";
        // The column count is 7 keys, plus the rates, plus 6 trailing columns: 7+7+6 = 20 for IBS
        // and 7+3+6 = 16 for CBS.
        const int columns = t == Tax::IBS ? 20 : 16;
        engine::Statement s = host().prepare(
            "select nivel, uf_destino, municipio_destino, id_cnae, id_classificacao_fiscal, "
            "id_cclasstrib, codigo_sit_tributaria_ibscbs, " +
            rates +
            ", base_calculo, usuario_criacao, data_inicial_vigencia, data_final_vigencia, "
            "usuario_alteracao, data_alteracao from " +
            table(t) + " where " + key + " >= :first order by " + key);
        // Only keys at or after firstNewId are read, which are the copies, ordered by key.
        s.bind("first", firstNewId);
        // Today's date is rendered the same way day() stores it, so it can be replaced by TODAY in
        // each row and the expected rows do not change from day to day.
        const QString today = QString::fromStdString(day(QDate::currentDate()).toText());
        QStringList rows;
        while (s.step()) {
            QStringList values;
            for (int c = 0; c < columns; ++c)
                values << QString::fromStdString(s.column(c).toText());
            // Each row joins its values with '|'; the expected rows show null columns as nothing
            // between two bars, such as the trailing "|||".
            rows << values.join('|').replace(today, "TODAY");
        }
        return rows;
    }

    // This returns null when the active modal widget is not the copy dialog.
    Copia* dialog() const { return qobject_cast<Copia*>(QApplication::activeModalWidget()); }

    static QCheckBox* box(Copia* d, const char* name) { return d->findChild<QCheckBox*>(name); }
    static CopyLookupList* list(Copia* d, const char* name) {
        return d->findChild<CopyLookupList*>(name);
    }

    // Each box of the dialog in order: X ticked, - unticked; x and . when disabled.
    static QString boxes(Copia* d) {
        QString s;
        for (const char* name :
             {"CbRegra", "CbUfDestino", "CbMunicipioDestino", "CbCNAE", "CbNCM"}) {
            QCheckBox* b = box(d, name);
            if (b->isEnabled())
                s += b->isChecked() ? QLatin1Char('X') : QLatin1Char('-');
            else
                s += b->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
        }
        return s;
    }

    void perform(Copia* d, const Step& step) {
        switch (step.act) {
        case Act::Pick:
            pickEntry(list(d, step.target), step.key);
            break;
        case Act::Click:
            // The click lands 6 pixels from the box's left edge, halfway down.
            QTest::mouseClick(box(d, step.target), Qt::LeftButton, {},
                              QPoint(6, box(d, step.target)->height() / 2));
            break;
        case Act::Accept:
            // SpeedButton2 is "&Copiar", which accepts the dialog; SpeedButton1 is "&Sair".
            QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
            break;
        }
    }

    StrayMessageBoxes stray;

public:
    using ScreenFixture::another;
    using ScreenFixture::host;
    // This is public so that the failure cases' lambdas, which receive a CopyScreen&, can choose
    // an engine-specific statement.
    bool server() const { return onServer(); }
    // It is set only by the DatabaseLocked case, and the failure test rolls it back before
    // counting.
    std::unique_ptr<engine::Connection> other; // another session of the host
};

class CopyTest : public OnEachEngine<CopyScreen> {};

// ---- the dialog and the run, case by case

struct CopyCase {
    // This name becomes part of the test's name after the engine title.
    const char* name;
    Tax tax;
    // The keys of the rules marked in the grid before the copy command is clicked.
    std::vector<int> marked;
    std::vector<Step> steps; // in the dialog; "&Sair" closes it afterwards if still open
    const char* boxesAfter;  // the boxes once the steps are done (nullptr: not looked at)
    QStringList messages;    // every message box seen, in order
    QStringList copies;      // rows added to the table
};

// Each instance runs one row of kCases on one engine.
class CopyCases : public OnEachEngineWith<CopyScreen, CopyCase> {};

// IBS columns: level|UF|municipality|CNAE|NCM|cClassTrib|CST|7 rates|base|user|first|last|
// alteration user|alteration date. CBS has 3 rates.
const CopyCase kCases[] = {
    {"NothingSelected",
     Tax::IBS,
     {},
     {},
     nullptr,
     {QStringLiteral("É necessário selecionar regra para a realização da cópia")},
     {}},
    {"EveryBoxUnticked",
     Tax::IBS,
     {2},
     {clickBox("CbRegra"), accept()},
     "-----",
     {QStringLiteral("é necessário selecionar um DESTINO para realização a cópia.")},
     {}},
    {"IbsLevel3Presets", Tax::IBS, {2}, {pick("LkCRegra", 3)}, "XX..X", {}, {}},
    {"IbsLevel6LeavesNoKeyToTick", Tax::IBS, {2}, {pick("LkCRegra", 6)}, "X....", {}, {}},
    {"CbsLevel3Presets", Tax::CBS, {2}, {pick("LkCRegra", 3)}, "X..XX", {}, {}},
    {"RequiredKeyUntickedByTheUserIsTickedAgain",
     Tax::IBS,
     {2},
     {pick("LkCRegra", 2), pick("LkbUFDestino", "RJ"), pick("LkCNCM", 2011000), clickBox("CbCNAE"),
      accept()},
     "XX.XX",
     {QStringLiteral("É necessário selecionar uma \"CNAE\" como destino.")},
     {}},
    {"RegraUntickedTicksTheKeysOfTheListsLevel",
     Tax::IBS,
     {2},
     {clickBox("CbRegra"), clickBox("CbCNAE"), accept()},
     "-XXXX",
     {QStringLiteral("É necessário selecionar uma \" UF Destino\" como destino.")},
     {}},
    {"LevelListLeftEmpty",
     Tax::CBS,
     {1},
     {accept()},
     "XXXXX",
     {QStringLiteral("É necessário selecionar uma \"Regra\" como destino.")},
     {}},
    {"IbsRuleToLevel5InRJ",
     Tax::IBS,
     {2},
     {pick("LkCRegra", 5), pick("LkbUFDestino", "RJ"), accept()},
     nullptr,
     {},
     {"5|RJ||||200034|200|12.5|0|12.5|60|5|0|5|2|VORNA_TESTE|TODAY|||"}},
    {"EmptyRatesBecomeZeroAndAnEmptyBaseStaysEmpty",
     Tax::IBS,
     {3},
     {pick("LkCRegra", 3), pick("LkbUFDestino", "BA"), pick("LkCNCM", 1012100), accept()},
     nullptr,
     {},
     {"3|BA|||1012100|1|000|0|0|0|0|0|0|0||VORNA_TESTE|TODAY|||"}},
    {"UntickedKeysKeepEachSourceRulesOwn",
     Tax::IBS,
     {1, 3},
     {pick("LkCRegra", 5), pick("LkbUFDestino", "BA"), clickBox("CbRegra"), accept()},
     nullptr,
     {},
     // Grid order is newest first: rule 3, then rule 1.
     {"3|BA|||2011000|1|000|0|0|0|0|0|0|0||VORNA_TESTE|TODAY|||",
      "1|BA|3550308|4711302|2011000|1|000|0.1|0.05|0.15|0|0.1|0.05|0.15|1|VORNA_TESTE|TODAY|||"}},
    {"ConflictOnTheSecondOfThreeCopiesNone",
     Tax::IBS,
     {1, 3, 4},
     {pick("LkCRegra", 5), pick("LkbUFDestino", "RJ"), clickBox("CbRegra"), accept()},
     nullptr,
     {QString::fromUtf8(kConflict)},
     {}},
    {"ConflictWithACopyOfTheSameRun",
     Tax::IBS,
     {2, 4},
     {pick("LkCRegra", 5), pick("LkbUFDestino", "RJ"), accept()},
     nullptr,
     {QString::fromUtf8(kConflict)},
     {}},
    {"CbsLevel6StateOptionalKeepsTheSourceState",
     Tax::CBS,
     {1},
     {pick("LkCRegra", 6), clickBox("CbUfDestino"), accept()},
     nullptr,
     {},
     {"6|SP||||1|000|0.9|0|0.9|1|VORNA_TESTE|TODAY|||"}},
    {"CbsLevel5TakesTheChosenActivity",
     Tax::CBS,
     {2},
     {pick("LkCRegra", 5), pick("LkC_CNAE", 6201501), accept()},
     nullptr,
     {},
     {"5|||6201501||1|000|0.9|60|0.36|1|VORNA_TESTE|TODAY|||"}},
    {"CbsConflictNamesTheIbsAsItAlwaysHas",
     Tax::CBS,
     {3},
     {pick("LkCRegra", 6), pick("LkbUFDestino", "RJ"), accept()},
     nullptr,
     {QString::fromUtf8(kConflict)},
     {}},
};

TEST_P(CopyCases, DialogAndCopies) {
    const CopyCase& c = testCase();
    openScreen();
    // Tab 1 shows the CBS rules.
    if (c.tax == Tax::CBS)
        clickTab(1);
    mark(c.tax, c.marked);
    const std::int64_t before = count(table(c.tax));

    QStringList seen;
    std::shared_ptr<MessageBoxLog> answered;
    QString boxesSeen;
    bool dialogSeen = false;
    // This handler runs for every modal window; when nothing is marked, the command shows a
    // message box instead of the dialog, and that box is answered OK here.
    auto watch = whenModal([&](QWidget* w) {
        if (auto* message = asMessageBox(w)) { // no dialog: the command's own message
            seen << messageBoxText(message);
            clickButton(message, "OK");
            return;
        }
        dialogSeen = true;
        auto* d = qobject_cast<Copia*>(w);
        ASSERT_NE(d, nullptr);
        for (const Step& step : c.steps) {
            // The acceptance's warnings and the run's, each answered while open.
            if (step.act == Act::Accept && !c.messages.isEmpty())
                answered = answerMessageBoxes(QStringList(c.messages.size(), "OK"));
            perform(d, step);
            // A failed ASSERT inside a step stops the remaining steps.
            if (HasFatalFailure())
                break;
        }
        // The dialog is still visible only when accepting was refused or never happened, and only
        // then are its boxes read.
        if (c.boxesAfter && d->isVisible())
            boxesSeen = boxes(d);
        if (d->isVisible())
            QTest::mouseClick(d->SpeedButton1, Qt::LeftButton); // "&Sair"
    });
    QTest::mouseClick(button("b_detalhe"), Qt::LeftButton);
    // When rules are marked, the dialog must have opened.
    if (!c.marked.empty() && !dialogSeen)
        FAIL() << "the copy dialog did not open";
    // Pending events are processed so that the run and its boxes finish before the checks.
    QCoreApplication::processEvents();

    // Messages answered during acceptance follow those the watcher saw itself.
    if (answered)
        seen += answered->texts;
    EXPECT_EQ(seen, c.messages);
    EXPECT_TRUE(stray.texts.isEmpty()) << stray.texts.join("\n").toStdString();
    if (c.boxesAfter) {
        EXPECT_EQ(boxesSeen, QString::fromLatin1(c.boxesAfter));
    }
    EXPECT_EQ(copies(c.tax, 100), c.copies);
    // The table grows by exactly the expected copies, which is none on a conflict or a refusal.
    EXPECT_EQ(count(table(c.tax)), before + c.copies.size());
    EXPECT_FALSE(database->inTransaction());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // The grid lists what the table holds, copies included.
    EXPECT_EQ(query(c.tax)->recordCount(), count(table(c.tax)));
    EXPECT_EQ(query(c.tax)->state(), dataset::DataSetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(Engines, CopyCases, eachEngineWith(::testing::ValuesIn(kCases)),
                         engineAndCaseName<CopyCase>([](const CopyCase& c) { return c.name; }));

// ---- the municipality list follows the state list

TEST_P(CopyTest, StateListRestrictsTheMunicipalityListUntilTheBoxIsTickedAgain) {
    openScreen();
    mark(Tax::IBS, {2});
    QList<int> offered;
    QString kept;
    auto watch = whenModal([&](QWidget* w) {
        auto* d = qobject_cast<Copia*>(w);
        ASSERT_NE(d, nullptr);
        CopyLookupList* municipios = list(d, "LkCMunicipioDestino");
        // After level 1 is picked, 6 municipalities are offered.
        pickEntry(list(d, "LkCRegra"), engine::Value(1)); // ticks all four keys
        offered << municipios->count();
        pickEntry(municipios, engine::Value(3304557)); // Rio de Janeiro
        // Choosing RJ narrows the list to 2.
        pickEntry(list(d, "LkbUFDestino"), engine::Value("RJ"));
        offered << municipios->count();
        kept = municipios->currentText(); // still offered: still shown
        // After SP is chosen the list still offers 2, but the current entry is no longer offered.
        pickEntry(list(d, "LkbUFDestino"), engine::Value("SP"));
        offered << municipios->count();
        kept += "|" + municipios->currentText(); // no longer offered: nothing shown
        // The first click unticks the box and the second ticks it again, which lifts the
        // restriction and offers 6 again.
        QTest::mouseClick(box(d, "CbMunicipioDestino"), Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseClick(box(d, "CbMunicipioDestino"), Qt::LeftButton, {}, QPoint(6, 6));
        offered << municipios->count();
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
    });
    click("b_detalhe");
    ASSERT_TRUE(watch->fired);
    EXPECT_EQ(offered, (QList<int>{6, 2, 2, 6}));
    EXPECT_EQ(kept, "Rio de Janeiro|");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// ---- the dialog's look and its lists

TEST_P(CopyTest, DialogOpensWithTheLevelListFocusedAndEveryListEmpty) {
    openScreen();
    mark(Tax::IBS, {1});
    QStringList seen;
    auto watch = whenModal([&](QWidget* w) {
        auto* d = qobject_cast<Copia*>(w);
        ASSERT_NE(d, nullptr);
        seen << d->windowTitle() << d->SpeedButton2->text() << d->SpeedButton2->toolTip()
             << d->SpeedButton1->text() << d->GroupBox1->title();
        for (const char* name : {"CbRegra", "CbUfDestino", "CbMunicipioDestino", "CbCNAE", "CbNCM"})
            seen << box(d, name)->text();
        // The focused widget is expected to be the level list.
        seen << d->focusWidget()->objectName();
        // The level list holds 6 entries and none is current (index -1); the dialog's size is
        // 611x237.
        seen << QString::number(list(d, "LkCRegra")->count())
             << QString::number(list(d, "LkCRegra")->currentIndex())
             << QString::number(d->width()) + "x" + QString::number(d->height());
        // Ticking a key box reads its list, which shows no entry until the user picks one.
        QTest::mouseClick(box(d, "CbCNAE"), Qt::LeftButton, {}, QPoint(6, 6));
        // Ticking CNAE loads 4 entries with none current and moves the focus to LkC_CNAE.
        seen << QString::number(list(d, "LkC_CNAE")->count())
             << QString::number(list(d, "LkC_CNAE")->currentIndex())
             << d->focusWidget()->objectName();
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
    });
    click("b_detalhe");
    ASSERT_TRUE(watch->fired);
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("Copiar Regras de IBS e CBS"), "&Copiar",
                           QStringLiteral("Fazer a cópia das Regras selecionadas"), "&Sair",
                           "Copiar os registros selecionados para o seguinte DESTINO", "Regra",
                           " UF Destino", QStringLiteral("Município Destino"), "CNAE", " NCM",
                           "LkCRegra", "6", "-1", "611x237", "4", "-1", "LkC_CNAE"}));
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 5); // cancelled: nothing copied
}

// ---- what is pending in the grid when the copy starts

TEST_P(CopyTest, RowBeingEditedIsSavedOnceAndTheMarkedRulesAreStillCopied) {
    openScreen();
    mark(Tax::IBS, {2});
    // The grid lists newest first, so with five rules, rule 1 is row 4.
    grid(Tax::IBS)->setFocusedRow(4); // rule 1
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "7");
    auto watch = whenModal([&](QWidget* w) {
        auto* d = qobject_cast<Copia*>(w);
        ASSERT_NE(d, nullptr);
        // Rule 2 is copied to level 5 in RJ while rule 1 is still being edited.
        pickEntry(list(d, "LkCRegra"), engine::Value(5));
        pickEntry(list(d, "LkbUFDestino"), engine::Value("RJ"));
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
    });
    click("b_detalhe");
    ASSERT_TRUE(watch->fired);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // The pending edit was saved with its 7.
    EXPECT_EQ(value("select aliquota_municipio from vorna_fis.parametros_ibs "
                    "where id_parametros_ibs = 1")
                  .toDouble(),
              7.0);
    // Only rule 2, the marked rule, is copied; the edited rule 1 is not.
    EXPECT_EQ(copies(Tax::IBS, 100),
              QStringList{"5|RJ||||200034|200|12.5|0|12.5|60|5|0|5|2|VORNA_TESTE|TODAY|||"});
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_FALSE(query(Tax::IBS)->updatesPending());
}

TEST_P(CopyTest, RowThatFailsItsChecksStaysInEditingAndNothingIsCopied) {
    openScreen();
    mark(Tax::IBS, {2});
    grid(Tax::IBS)->setFocusedRow(4);
    click("Btn_ModificaIBS");
    // The value 150 exceeds the 100% limit that this rate's check enforces.
    typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "150");
    // One "OK" answers the single check message.
    auto log = answerMessageBoxes({"OK"});
    click("b_detalhe");
    EXPECT_EQ(log->texts, QStringList{QStringLiteral("O valor informado para o campo Alíq. UF "
                                                     "(%) não pode ser maior que 100%.")});
    // The row stays in edit state with the rejected value, and the copy dialog never opens.
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_UF").asFloat(), 150.0);
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 5);
}

// ---- failures in the middle of a run

struct FailureCase {
    const char* name;
    std::function<void(CopyScreen&)> inject; // after the dialog was accepted, before the run
    const char* errorContains;
    const char* serverErrorContains = nullptr; // where the server's own message differs
};

class CopyFailures : public OnEachEngineWith<CopyScreen, FailureCase> {};

TEST_P(CopyFailures, NoCopyRemainsAndTheGridShowsTheTable) {
    const FailureCase& c = testCase();
    // The server's own wording is used where the case gives one.
    const char* errorContains =
        onServer() && c.serverErrorContains ? c.serverErrorContains : c.errorContains;
    std::int64_t rulesBefore = 0;
    openScreen();
    // A 100 ms busy timeout makes the locked case fail quickly.
    database->connection().setBusyTimeoutMs(100);
    // Three rules are marked, so the failure can strike partway through a run.
    mark(Tax::IBS, {1, 3, 4});
    auto watch = whenModal([&](QWidget* w) {
        auto* d = qobject_cast<Copia*>(w);
        ASSERT_NE(d, nullptr);
        // With CbRegra unticked, each copy keeps its source rule's level, as in
        // UntickedKeysKeepEachSourceRulesOwn.
        pickEntry(list(d, "LkCRegra"), engine::Value(5));
        pickEntry(list(d, "LkbUFDestino"), engine::Value("BA"));
        QTest::mouseClick(box(d, "CbRegra"), Qt::LeftButton, {}, QPoint(6, 6));
        try {
            // The failure is injected inside the dialog, after the choices and before accepting;
            // if injecting it throws, that is recorded as a test failure.
            c.inject(*this);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the failure could not be prepared: " << e.what();
        }
        // Counted after the injection, so rows the injection added or deleted are part of the
        // baseline.
        rulesBefore = count("vorna_fis.parametros_ibs");
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
    });
    click("b_detalhe");
    ASSERT_TRUE(watch->fired);
    // Exactly one error must have been reported.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QString::fromUtf8(errorContains)))
        << errors.first().toStdString();
    EXPECT_FALSE(database->inTransaction());
    // The other session's transaction is rolled back before the counts below.
    if (other)
        other->rollback();
    // No copy stays in the table, and the grid matches it.
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), rulesBefore);
    // Level 6 is excluded because SecondInsertRefused stores its level-6 rule 101 itself.
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs >= 100 and nivel <> 6"), 0);
    // No rule was stamped with an alteration.
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "usuario_alteracao is not null"), 0);
    EXPECT_EQ(query(Tax::IBS)->recordCount(), rulesBefore);
    EXPECT_FALSE(query(Tax::IBS)->updatesPending());
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    // The copy command is usable again after the failure.
    EXPECT_TRUE(button("b_detalhe")->isEnabled());
}

const FailureCase kFailures[] = {
    // The sequence is behind the table: the second copy's key is taken already.
    {"SecondInsertRefused",
     [](CopyScreen& t) {
         // Rule 101 ended in 2001, so it is no longer in force; the sequence gives the first copy
         // 100 and the second 101, which is already taken.
         t.storeIbs(101, 6, nullptr, {}, {}, {}, 1, "000", {}, 1,
                    CopyScreen::day(QDate(2001, 1, 1)));
         // The final date is written in a separate statement because storeIbs stores none.
         t.host().execute("update vorna_fis.parametros_ibs set data_final_vigencia = :fim "
                          "where id_parametros_ibs = 101",
                          {{"fim", CopyScreen::day(QDate(2001, 12, 31))}});
     },
     "UNIQUE", "duplicate key"},
    // A marked rule was deleted by another user: writing its mark fails after every copy.
    {"MarkOfADeletedRule",
     [](CopyScreen& t) {
         // Rule 4 is still marked in the grid when its row is deleted.
         t.host().execute("delete from vorna_fis.parametros_ibs where id_parametros_ibs = 4");
     },
     "not found"},
    {"SequenceMissing",
     [](CopyScreen& t) {
         // The file engine keeps its sequences in a table of its own.
         t.host().execute(t.server() ? "drop sequence vorna_fis.sq_parametros_ibs"
                                     : "delete from vorna_engine_sequence where name = "
                                       "'VORNA_FIS.SQ_PARAMETROS_IBS'");
     },
     "Sequence VORNA_FIS.SQ_PARAMETROS_IBS não existe!"},
    // Another session holds the write lock; on the server, the lock of a marked rule's row.
    {"DatabaseLocked",
     [](CopyScreen& t) {
         // The update stays uncommitted, so the other session keeps its lock until the test rolls
         // it back.
         t.other = t.another();
         t.other->begin();
         t.other->execute("update vorna_fis.parametros_ibs set nivel = nivel "
                          "where id_parametros_ibs = 1");
     },
     "locked"},
};

INSTANTIATE_TEST_SUITE_P(Engines, CopyFailures, eachEngineWith(::testing::ValuesIn(kFailures)),
                         engineAndCaseName<FailureCase>([](const FailureCase& c) {
                             return c.name;
                         }));
// CopyTest's own tests run once per engine, named by the engine.
INSTANTIATE_TEST_SUITE_P(Engines, CopyTest, eachEngine(), engineName);

} // namespace
} // namespace vorna::testing
