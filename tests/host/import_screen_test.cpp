// The parameter screen after new official tables were imported over its rules: every rule still
// opens with its references, rules on an ended cClassTrib are painted red, and an ended
// cClassTrib is refused for a new rule while a new one is offered.
#include "tax/screen/screen_driver.h"

#include "db/reference_import.h"
#include "tax/rules/lookup_statements.h"

#include <set>

namespace vorna::testing {
namespace {

using tax::Tax;

// Paths of the five fixture files of one version, in the order listed here.
std::vector<std::string> version(const std::string& name) {
    std::vector<std::string> paths;
    for (const char* file :
         {"cclasstrib.json", "ncm.json", "nbs.json", "cnae.json", "municipios.tsv"})
        paths.push_back(std::string(VORNA_IMPORT_FIXTURES) + "/" + name + "/" + file);
    return paths;
}

class ImportedTables : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The official tables are emptied so that version 1 alone fills them.
        for (const char* table :
             {"VORNA_FIN.CIDADE", "VORNA_VEN.CNAE", "VORNA_FIS.CLASSIFICACAO_FISCAL",
              "VORNA_FIS.CCLASSTRIB", "VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS"})
            host().execute(std::string("DELETE FROM ") + table);
        hostdb::importReferenceFiles(host(), version("v1"));
        // Every rule below starts on this day and has no end day.
        const engine::Value from = day(QDate(2026, 1, 1));
        // IBS 1 on a cClassTrib that version 2 drops; IBS 2 on a municipality, CNAE and NCM it
        // drops; IBS 3 on nothing it drops. CBS 1 on a cClassTrib version 2 ends itself.
        storeRule("ibs", 1, 6, noText(), noNumber(), from, noDate());
        storeRule("ibs", 2, 1, engine::Value("SP"), engine::Value(3509502), from, noDate(),
                  engine::Value(4930202), engine::Value(2071100));
        storeRule("ibs", 3, 1, engine::Value("SP"), engine::Value(3550308), from, noDate(),
                  engine::Value(1011201), engine::Value(2011000));
        storeRule("cbs", 1, 7, noText(), noNumber(), from, noDate());
        storeRule("cbs", 2, 7, noText(), noNumber(), from, noDate());
        // storeRule is given no cClassTrib or CST, so IBS 1 and CBS 1 are pointed afterwards at
        // the codes version 2 ends.
        host().execute("UPDATE VORNA_FIS.PARAMETROS_IBS SET ID_CCLASSTRIB = 200002, "
                       "CODIGO_SIT_TRIBUTARIA_IBSCBS = '200' WHERE ID_PARAMETROS_IBS = 1");
        host().execute("UPDATE VORNA_FIS.PARAMETROS_CBS SET ID_CCLASSTRIB = 220001, "
                       "CODIGO_SIT_TRIBUTARIA_IBSCBS = '220' WHERE ID_PARAMETROS_CBS = 1");
        // Today's import: the codes version 2 drops are valid up to yesterday.
        hostdb::importReferenceFiles(host(), version("v2"));
    }

    // Row of the open grid holding rule `id`, or -1.
    int rowOf(Tax t, std::int64_t id) {
        // The key column differs by tax; the scan reads the grid's query row by row, so it finds a
        // rule whatever order the grid shows.
        dataset::Query* q = query(t);
        const int key = q->fieldIndex(t == Tax::IBS ? "ID_PARAMETROS_IBS" : "ID_PARAMETROS_CBS");
        for (int row = 0; row < q->recordCount(); ++row)
            if (q->valueAt(row, key).toInt() == id)
                return row;
        return -1;
    }
    // Display text, trimmed so padding added by the grid does not change the comparison.
    QString text(Tax t, int row, const char* name) {
        return query(t)->displayTextAt(row, query(t)->fieldIndex(name)).trimmed();
    }
};

TEST_F(ImportedTables, EveryRuleStillOpensWithItsReferencesAndEndedOnesAreRed) {
    openScreen();
    struct Expected {
        Tax tax;
        std::int64_t id;
        const char* column;
        const char* text;
    };
    // Codes are checked as displayed: cClassTrib padded to six digits, CNAE with its dash and
    // slash, NCM padded to eight. EXPIRADA follows the cClassTrib here: IBS 2 stays "0" although
    // its municipality, CNAE and NCM ended.
    const Expected cases[] = {
        {Tax::IBS, 1, "CCLASS_TRIB", "200002"},
        {Tax::IBS, 1, "EXPIRADA", "1"},
        {Tax::IBS, 2, "DESCRICAO_MUNICIPIO_DESTINO", "Campinas"},
        {Tax::IBS, 2, "CODIGO_CNAE", "4930-2/02"},
        {Tax::IBS, 2, "CODIGO_NCM", "02071100"},
        {Tax::IBS, 2, "EXPIRADA", "0"},
        {Tax::IBS, 3, "DESCRICAO_MUNICIPIO_DESTINO", "São Paulo"},
        {Tax::IBS, 3, "EXPIRADA", "0"},
        {Tax::CBS, 1, "CCLASS_TRIB", "220001"},
        {Tax::CBS, 1, "EXPIRADA", "1"},
        {Tax::CBS, 2, "CCLASS_TRIB", "000001"},
        {Tax::CBS, 2, "EXPIRADA", "0"},
    };
    // Row counts equal the table counts, so no rule drops out of either grid because one of its
    // references ended.
    EXPECT_EQ(query(Tax::IBS)->recordCount(), count("vorna_fis.parametros_ibs"));
    // The CBS grid is checked after its tab is opened.
    clickTab(1);
    EXPECT_EQ(query(Tax::CBS)->recordCount(), count("vorna_fis.parametros_cbs"));
    for (const Expected& c : cases) {
        SCOPED_TRACE(std::string(c.tax == Tax::IBS ? "IBS " : "CBS ") + std::to_string(c.id) + " " +
                     c.column);
        const int row = rowOf(c.tax, c.id);
        ASSERT_GE(row, 0);
        EXPECT_EQ(text(c.tax, row, c.column), QString::fromUtf8(c.text));
    }
    // Any error the screen reported during the checks fails the test, listing all of them.
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    // Painted: the expired rule red, the other in black (neither is the focused row).
    clickTab(0);
    // Focus goes to rule 3 so that neither painted row is drawn in the focused row's style.
    grid(Tax::IBS)->setFocusedRow(rowOf(Tax::IBS, 3));
    ui::GridColumn* level = column(Tax::IBS, "ID_CCLASSTRIB");
    ASSERT_NE(level, nullptr);
    ui::CellStyle expired, current;
    // paintCell fills the given style; only its text colour is checked.
    page(Tax::IBS)->paintCell(rowOf(Tax::IBS, 1), *level, expired);
    page(Tax::IBS)->paintCell(rowOf(Tax::IBS, 2), *level, current);
    EXPECT_EQ(expired.textColor, QColor(Qt::red));
    EXPECT_EQ(current.textColor, QColor(Qt::black));
}

TEST_F(ImportedTables, EndedCClassTribIsRefusedAndANewOneIsOffered) {
    openScreen();
    click("Btn_NovoIBS");
    // The rule's level is chosen before the cClassTrib pick below.
    pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(6));
    // The answerer is installed before the pick, so the box the pick raises is answered with OK
    // and its text recorded.
    auto refused = answerMessageBoxes({"OK"});
    pickFromList(Tax::IBS, "ID_CCLASSTRIB", engine::Value(200002));
    // Lets queued events run, so the box raised by the pick has been shown and answered before its
    // text is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(refused->texts.size(), 1);
    EXPECT_EQ(refused->texts.first(),
              QStringLiteral("O código [ 200002 ] da Classificação Tributária selecionada não "
                             "está vigente. Por favor, selecione uma Classificação ativa."));
    // After the refusal the field does not keep the ended code.
    EXPECT_NE(field(Tax::IBS, "ID_CCLASSTRIB").value(), engine::Value(200002));

    pickFromList(Tax::IBS, "ID_CCLASSTRIB", engine::Value(200003));
    EXPECT_EQ(field(Tax::IBS, "ID_CCLASSTRIB").asInteger(), 200003);
    // Picking the current code also fills in its CST, "200".
    EXPECT_EQ(field(Tax::IBS, "CODIGO_SIT_TRIBUTARIA_IBSCBS").asString(), "200");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The screen's classification search and its returns-CST search offer only current codes.
TEST_F(ImportedTables, SearchesOfferNoEndedCode) {
    // Keys of one column, kept in a set so duplicates collapse and row order does not matter.
    auto keysOf = [this](const QString& statement, int column) {
        std::set<std::string> keys;
        engine::Statement query = host().prepare(statement.toStdString());
        while (query.step())
            keys.insert(query.column(column).toText());
        return keys;
    };
    // Column 4 holds the classification key; version 2 ended the NCM and NBS codes checked first,
    // and the current ones include codes version 2 added.
    const auto classifications = keysOf(tax::sql::classificacaoSearch(), 4);
    for (const char* ended : {"2071100", "114031000"})
        EXPECT_FALSE(classifications.contains(ended)) << ended;
    for (const char* current : {"10063021", "101021000", "1012100"})
        EXPECT_TRUE(classifications.contains(current)) << current;
    const auto csts = keysOf(tax::sql::situacaoDevolucaoSearch(), 0);
    // Exactly the current CSTs: "220", which the new table ends itself, and "830", dropped by
    // version 2, are absent, while "410", added by version 2, is present.
    EXPECT_EQ(csts, (std::set<std::string>{"000", "200", "410"}));
}

} // namespace
} // namespace vorna::testing
