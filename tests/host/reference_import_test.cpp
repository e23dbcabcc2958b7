// Importing new versions of the official tables into a database that holds rules: two small
// versions of each table (codes added, changed and ended), the drift report, the keys the rules
// hold, and the refusal of files that cannot be imported.
#include "db/reference_import.h"

#include "support/engine_host_database.h"
#include "support/temp_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace vorna::hostdb {
namespace {

using engine::DateTime;
using engine::Value;
using import::ImportError;

// The five fixture files of a version; version() turns them into paths under one version's folder.
const std::vector<std::string> kFiles = {"cclasstrib.json", "ncm.json", "nbs.json", "cnae.json",
                                         "municipios.tsv"};

// Path of one fixture file of one version.
std::string fixture(const std::string& version, const std::string& file) {
    return std::string(VORNA_IMPORT_FIXTURES) + "/" + version + "/" + file;
}

std::vector<std::string> version(const std::string& name) {
    std::vector<std::string> paths;
    for (const std::string& file : kFiles)
        paths.push_back(fixture(name, file));
    return paths;
}

// The day of the imports below: ended codes are valid up to 30/06/2026.
ImportOptions on1July(bool dryRun = false) {
    ImportOptions options;
    options.dryRun = dryRun;
    // today is fixed so the end day written for ended codes, the day before it, is the same on
    // every run.
    options.today = DateTime::fromParts(2026, 7, 1);
    return options;
}

// The report as text, so tests can search it for lines.
std::string report(const ImportResult& result) {
    std::ostringstream out;
    printImportReport(out, result);
    return out.str();
}

// Each test starts from a database where version 1 is loaded and six rules point at codes that
// version 2 adds, changes or ends.
class ReferenceImport : public ::testing::Test {
protected:
    // The database file, unless the test runs on each engine.
    virtual engine::EngineKind engineKind() const { return engine::EngineKind::Sqlite; }

    // engineKind() is virtual and called here rather than in a constructor, so the engine chosen
    // by ReferenceImportOnEachEngine takes effect.
    void SetUp() override {
        database = std::make_unique<testing::EngineHostDatabase>(engineKind());
        // A database whose official tables were loaded from version 1 of the fixture.
        for (const char* table :
             {"VORNA_FIN.CIDADE", "VORNA_VEN.CNAE", "VORNA_FIS.CLASSIFICACAO_FISCAL",
              "VORNA_FIS.CCLASSTRIB", "VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS"})
            db().execute(std::string("DELETE FROM ") + table);
        // Version 1 is imported on the same day as the later imports.
        importReferenceFiles(db(), version("v1"), on1July());
        // IBS 1: an ended cClassTrib; IBS 2: an ended municipality, CNAE and NCM; IBS 3: an ended
        // NBS; CBS 1: a cClassTrib and CST the new table ends itself; CBS 2: nothing ended;
        // CBS 3: a CST that leaves the table with its cClassTrib.
        rule("IBS", 1, 6, {}, {}, {}, {}, 200002, "200");
        rule("IBS", 2, 1, "SP", 3509502, 4930202, 2071100, 1, "000");
        rule("IBS", 3, 1, "RJ", 3304557, 1011201, 114031000, 1, "000");
        rule("CBS", 1, 7, {}, {}, {}, {}, 220001, "220");
        // CBS 2 uses only codes version 2 leaves alone, so the dry-run report must not list it.
        rule("CBS", 2, 5, {}, {}, 1011201, {}, 1, "000");
        rule("CBS", 3, 7, {}, {}, {}, {}, 830001, "830");
    }

    // The connection of the database made in SetUp.
    engine::Connection& db() { return database->connection(); }

    // Inserts one rule into PARAMETROS_IBS or PARAMETROS_CBS; tax must be "IBS" or "CBS", since it
    // completes both the table and the key name.
    void rule(const std::string& tax, int id, int level, Value uf, Value city, Value cnae,
              Value classification, std::int64_t cClassTrib, const char* cst) {
        // An empty Value becomes a null of the column's type, so every parameter is bound with a
        // type even when absent.
        auto orNull = [](Value v, engine::ValueType type) {
            return v.isNull() ? Value::null(type) : v;
        };
        db().execute(
            "INSERT INTO VORNA_FIS.PARAMETROS_" + tax + " (ID_PARAMETROS_" + tax +
                ", NIVEL, UF_DESTINO, MUNICIPIO_DESTINO, ID_CNAE, ID_CLASSIFICACAO_FISCAL, "
                "ID_CCLASSTRIB, CODIGO_SIT_TRIBUTARIA_IBSCBS, DATA_INICIAL_VIGENCIA) "
                "VALUES (:ID, :NIVEL, :UF, :CIDADE, :CNAE, :NCM, :CCLASS, :CST, :INICIO)",
            {{"ID", id},
             {"NIVEL", level},
             {"UF", orNull(uf, engine::ValueType::Text)},
             {"CIDADE", orNull(city, engine::ValueType::Float)},
             {"CNAE", orNull(cnae, engine::ValueType::Float)},
             {"NCM", orNull(classification, engine::ValueType::Float)},
             {"CCLASS", cClassTrib},
             {"CST", cst},
             {"INICIO", DateTime::fromParts(2026, 1, 1)}});
    }

    // Every row of the official tables and of the rules, one line each.
    std::string snapshot() {
        // Every query has an ORDER BY, so two snapshots of the same rows are equal text; values
        // end with a tab and rows with a newline.
        static const char* queries[] = {
            "SELECT UF, NOME, CODIGO_IBGE FROM VORNA_MAT.ESTADO ORDER BY UF",
            "SELECT ID_CIDADE, CODIGO, DESCRICAO, UF, FIM_VIGENCIA FROM VORNA_FIN.CIDADE "
            "ORDER BY ID_CIDADE",
            "SELECT ID_CNAE, CODIGO_CNAE, DESCRICAO, SECAO, DIVISAO, FIM_VIGENCIA "
            "FROM VORNA_VEN.CNAE ORDER BY ID_CNAE",
            "SELECT ID_CLASSIFICACAO_FISCAL, CODIGO_CLASSIFICACAO, CODIGO_NCM, CODIGO_NBS, "
            "DESCRICAO, INICIO_VIGENCIA, FIM_VIGENCIA FROM VORNA_FIS.CLASSIFICACAO_FISCAL "
            "ORDER BY ID_CLASSIFICACAO_FISCAL",
            "SELECT * FROM VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS "
            "ORDER BY CODIGO_SIT_TRIBUTARIA_IBSCBS",
            "SELECT * FROM VORNA_FIS.CCLASSTRIB ORDER BY ID_CCLASSTRIB",
            "SELECT * FROM VORNA_FIS.PARAMETROS_IBS ORDER BY ID_PARAMETROS_IBS",
            "SELECT * FROM VORNA_FIS.PARAMETROS_CBS ORDER BY ID_PARAMETROS_CBS"};
        std::string text;
        for (const char* query : queries) {
            engine::Statement statement = db().prepare(query);
            while (statement.step()) {
                for (int c = 0; c < statement.columnCount(); ++c)
                    text += statement.column(c).toText() + "\t";
                text += "\n";
            }
        }
        return text;
    }

    // First value of the first row of sql.
    Value valueOf(const std::string& sql) { return db().queryValue(sql); }

    std::unique_ptr<testing::EngineHostDatabase> database;
};

// Finds one table's drift by its shape's name; a missing table throws instead of returning an end
// iterator, so the failing test names it.
const import::TableDrift& driftOf(const ImportResult& result, const char* name) {
    const auto found =
        std::find_if(result.drifts.begin(), result.drifts.end(), [&](const import::TableDrift& d) {
            return std::string(d.shape->name) == name;
        });
    if (found == result.drifts.end())
        throw std::runtime_error(std::string("no drift of ") + name);
    return *found;
}

// The codes of drift rows, sorted so the comparison ignores the order in which the drift lists
// them.
template <typename Rows> std::vector<std::string> codes(const Rows& rows) {
    std::vector<std::string> list;
    for (const auto& row : rows)
        list.push_back(row.code);
    std::sort(list.begin(), list.end());
    return list;
}

using Codes = std::vector<std::string>;

// Codes expected per table, each list sorted as codes() returns them.
struct ExpectedDrift {
    const char* table;
    Codes added, changed, ended;
};

// Version 2 of the fixture against version 1.
const ExpectedDrift kVersion2[] = {
    {"CST", {"410"}, {"220"}, {"830"}},
    {"cClassTrib", {"200003", "410001"}, {"200001", "220001"}, {"200002", "830001"}},
    {"NCM", {"10063021"}, {"01012100"}, {"02071100"}},
    {"NBS", {"101021000"}, {"101011100"}, {"114031000"}},
    {"CNAE", {"6201-5/01"}, {"4711-3/02"}, {"4930-2/02"}},
    {"UF", {}, {}, {}},
    {"Município", {"5300108"}, {"3304557"}, {"3509502"}},
};

// Used by the dry and the real run, so both must find the same drift.
void expectVersion2Drift(const ImportResult& result) {
    for (const ExpectedDrift& expected : kVersion2) {
        SCOPED_TRACE(expected.table);
        const import::TableDrift& drift = driftOf(result, expected.table);
        EXPECT_EQ(codes(drift.added), expected.added);
        EXPECT_EQ(codes(drift.changed), expected.changed);
        EXPECT_EQ(codes(drift.ended), expected.ended);
    }
}

// Counts of what version 1 loads into the emptied tables.
TEST_F(ReferenceImport, FirstVersionFillsEmptyTables) {
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM VORNA_FIS.CCLASSTRIB").toInt(), 5);
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS").toInt(), 4);
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM VORNA_FIS.CLASSIFICACAO_FISCAL").toInt(), 5);
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM VORNA_VEN.CNAE").toInt(), 3);
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM VORNA_FIN.CIDADE").toInt(), 3);
    // The keys follow the codes as when the database is created.
    EXPECT_EQ(valueOf("SELECT CCLASS_TRIB FROM VORNA_FIS.CCLASSTRIB WHERE ID_CCLASSTRIB = 200002")
                  .toText(),
              "200002");
    // The id drops the leading zero of the code: "02071100" is stored under 2071100.
    EXPECT_EQ(valueOf("SELECT CODIGO_NCM FROM VORNA_FIS.CLASSIFICACAO_FISCAL "
                      "WHERE ID_CLASSIFICACAO_FISCAL = 2071100")
                  .toText(),
              "02071100");
    EXPECT_EQ(valueOf("SELECT DESCRICAO FROM VORNA_FIN.CIDADE WHERE ID_CIDADE = 3509502").toText(),
              "Campinas");
    EXPECT_EQ(
        valueOf("SELECT URL_LEGISLACAO FROM VORNA_FIS.CCLASSTRIB WHERE CCLASS_TRIB = '000001'")
            .toText(),
        "https://www.planalto.gov.br/ccivil_03/leis/lcp/lcp214.htm");
}

// A dry run reads and compares, reports that it wrote nothing, and leaves every row as before.
TEST_F(ReferenceImport, DryRunReportsTheDriftAndWritesNothing) {
    const std::string before = snapshot();
    const ImportResult result = importReferenceFiles(db(), version("v2"), on1July(true));
    EXPECT_FALSE(result.written);
    EXPECT_EQ(snapshot(), before);
    expectVersion2Drift(result);

    const std::string text = report(result);
    // Each line is a fragment found anywhere in the report. Totals come from kVersion2: added
    // 1+2+1+1+1+0+1 = 7, and changed and ended add up to 7 the same way. 220001 and CST 220 are
    // changes, not endings, since the new table itself gives them an end. A rule lists only the
    // codes it uses that end: rule 3 also uses 3304557, changed only in name, yet shows just its
    // NBS.
    for (const char* line :
         {"cClassTrib (arquivo " /* path follows */,
          "  Alterado 200001: Nome: \"Fornecimentos de bens e serviços do Anexo I.\" -> "
          "\"Fornecimentos de bens e serviços do Anexo I da LC 214.\"; Redução IBS (%): 60 -> 40\n",
          "  Alterado 220001: Fim de vigência: (vazio) -> 01/01/2026\n",
          "  Alterado 220: Ativa: 1 -> 0; Fim de vigência: (vazio) -> 01/01/2026\n",
          "  Incluído 410001: \"Fornecimento de bonificações quando constem do documento "
          "fiscal.\"\n",
          "  Encerrado 200002: \"Fornecimento de dispositivos médicos.\" (vigente até "
          "30/06/2026)\n",
          "  Alterado 01012100: Descrição: \"Reprodutores de raça pura\" -> \"Reprodutores de raça "
          "pura (puro-sangue)\"\n",
          "  Encerrado 3509502: \"Campinas\" (vigente até 30/06/2026)\n",
          "  Alterado 3304557: Nome: \"Rio de Janeiro\" -> \"Rio de Janeiro (capital)\"\n",
          "  Encerrado 4930-2/02: ", "  IBS: 3 regras\n",
          "    regra 1 (nível 6; cClassTrib 200002; CST 200) usa cClassTrib 200002\n",
          "    regra 2 (nível 1; UF SP; município 3509502; CNAE 4930202; NCM/NBS 2071100; "
          "cClassTrib 1; CST 000) usa Município 3509502, CNAE 4930-2/02, NCM 02071100\n",
          "    regra 3 (nível 1; UF RJ; município 3304557; CNAE 1011201; NCM/NBS 114031000; "
          "cClassTrib 1; CST 000) usa NBS 114031000\n",
          "  CBS: 2 regras\n",
          "    regra 1 (nível 7; cClassTrib 220001; CST 220) usa cClassTrib 220001, CST 220\n",
          "    regra 3 (nível 7; cClassTrib 830001; CST 830) usa cClassTrib 830001, CST 830\n",
          "Simulação (--dry-run): nada foi gravado; a importação faria 7 incluídos, 7 alterados, "
          "7 encerrados.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text;
    // CBS 2 uses no ending code, so the report leaves it out.
    EXPECT_EQ(text.find("regra 2 (nível 5"), std::string::npos) << text;
}

TEST_F(ReferenceImport, RealRunWritesTheDriftAndKeepsEveryKey) {
    // The dry report is taken first from the same starting rows, to compare with the real run's.
    const std::string dryReport = report(importReferenceFiles(db(), version("v2"), on1July(true)));
    const auto rulesBefore = valueOf("SELECT COUNT(*) FROM VORNA_FIS.PARAMETROS_IBS").toInt() +
                             valueOf("SELECT COUNT(*) FROM VORNA_FIS.PARAMETROS_CBS").toInt();
    const ImportResult result = importReferenceFiles(db(), version("v2"), on1July());
    EXPECT_TRUE(result.written);
    expectVersion2Drift(result);
    // The same report, but for its last line.
    const std::string written = report(result);
    // Everything before the last line must match; the dry line starts "Simulação", the real one
    // "Importação gravada".
    EXPECT_EQ(written.substr(0, written.rfind("Importação gravada")),
              dryReport.substr(0, dryReport.rfind("Simulação")));
    EXPECT_NE(written.find("Importação gravada: 7 incluídos, 7 alterados, 7 encerrados.\n"),
              std::string::npos)
        << written;

    struct Check {
        const char* query;
        const char* expected;
    };
    // Each query yields one value as text; TO_CHAR with DD/MM/YYYY fixes the date format, and
    // ended rows hold the day before the import day set by on1July.
    const Check checks[] = {
        // Changed in place, under the same key.
        {"SELECT PREDIBS || '/' || PREDCBS || '/' || NOME_CCLASS_TRIB FROM VORNA_FIS.CCLASSTRIB "
         "WHERE ID_CCLASSTRIB = 200001",
         "40/60/Fornecimentos de bens e serviços do Anexo I da LC 214."},
        {"SELECT DESCRICAO FROM VORNA_FIN.CIDADE WHERE ID_CIDADE = 3304557",
         "Rio de Janeiro (capital)"},
        // Ended, never deleted: valid up to the day before the import.
        {"SELECT TO_CHAR(DATA_FIM_VIGENCIA, 'DD/MM/YYYY') FROM VORNA_FIS.CCLASSTRIB "
         "WHERE ID_CCLASSTRIB = 200002",
         "30/06/2026"},
        {"SELECT TO_CHAR(FIM_VIGENCIA, 'DD/MM/YYYY') FROM VORNA_FIN.CIDADE WHERE ID_CIDADE = "
         "3509502",
         "30/06/2026"},
        {"SELECT TO_CHAR(FIM_VIGENCIA, 'DD/MM/YYYY') FROM VORNA_VEN.CNAE WHERE ID_CNAE = 4930202",
         "30/06/2026"},
        {"SELECT TO_CHAR(FIM_VIGENCIA, 'DD/MM/YYYY') FROM VORNA_FIS.CLASSIFICACAO_FISCAL "
         "WHERE ID_CLASSIFICACAO_FISCAL = 2071100",
         "30/06/2026"},
        {"SELECT TO_CHAR(FIM_VIGENCIA, 'DD/MM/YYYY') FROM VORNA_FIS.CLASSIFICACAO_FISCAL "
         "WHERE ID_CLASSIFICACAO_FISCAL = 114031000",
         "30/06/2026"},
        {"SELECT ATIVA || ' ' || TO_CHAR(DATA_FIM_VIGENCIA, 'DD/MM/YYYY') "
         "FROM VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS WHERE CODIGO_SIT_TRIBUTARIA_IBSCBS = '830'",
         "0 30/06/2026"},
        // Ended by the new table itself, on its own date.
        {"SELECT TO_CHAR(DATA_FIM_VIGENCIA, 'DD/MM/YYYY') FROM VORNA_FIS.CCLASSTRIB "
         "WHERE ID_CCLASSTRIB = 220001",
         "01/01/2026"},
        // Added, with keys from their codes.
        {"SELECT CODIGO_CLASSIFICACAO || ' ' || TO_CHAR(INICIO_VIGENCIA, 'DD/MM/YYYY') "
         "FROM VORNA_FIS.CLASSIFICACAO_FISCAL WHERE ID_CLASSIFICACAO_FISCAL = 10063021",
         "1006.30.21 01/02/2026"},
        {"SELECT CODIGO_CNAE || ' ' || SECAO || ' ' || DIVISAO FROM VORNA_VEN.CNAE "
         "WHERE ID_CNAE = 6201501",
         "6201-5/01 J 62"},
        {"SELECT CODIGO || ' ' || UF || ' ' || DESCRICAO FROM VORNA_FIN.CIDADE "
         "WHERE ID_CIDADE = 5300108",
         "5300108 DF Brasília"},
        {"SELECT CODIGO_SIT_TRIBUTARIA_IBSCBS || ' ' || PREDIBS FROM VORNA_FIS.CCLASSTRIB "
         "WHERE ID_CCLASSTRIB = 410001",
         "410 100"},
        // Untouched codes keep their open validity.
        {"SELECT NVL(TO_CHAR(DATA_FIM_VIGENCIA, 'DD/MM/YYYY'), 'aberta') FROM VORNA_FIS.CCLASSTRIB "
         "WHERE ID_CCLASSTRIB = 1",
         "aberta"},
    };
    for (const Check& check : checks)
        EXPECT_EQ(valueOf(check.query).toText(), check.expected) << check.query;
    // No rule is deleted, and IBS 2 still points at its ended municipality, CNAE and NCM.
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM VORNA_FIS.PARAMETROS_IBS").toInt() +
                  valueOf("SELECT COUNT(*) FROM VORNA_FIS.PARAMETROS_CBS").toInt(),
              rulesBefore);
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM VORNA_FIS.PARAMETROS_IBS WHERE ID_PARAMETROS_IBS = 2 "
                      "AND MUNICIPIO_DESTINO = 3509502 AND ID_CNAE = 4930202 "
                      "AND ID_CLASSIFICACAO_FISCAL = 2071100")
                  .toInt(),
              1);
}

// A second import of the same files on a later day finds no drift and lists no rule.
TEST_F(ReferenceImport, SameVersionAgainChangesNothing) {
    importReferenceFiles(db(), version("v2"), on1July());
    const std::string before = snapshot();
    // Only the day differs from the first run.
    ImportOptions later = on1July();
    later.today = DateTime::fromParts(2026, 9, 1);
    const ImportResult again = importReferenceFiles(db(), version("v2"), later);
    for (const import::TableDrift& drift : again.drifts) {
        // The shape's name labels the failing table.
        EXPECT_TRUE(drift.added.empty()) << drift.shape->name;
        EXPECT_TRUE(drift.changed.empty()) << drift.shape->name;
        EXPECT_TRUE(drift.ended.empty()) << drift.shape->name;
    }
    EXPECT_TRUE(again.rules.empty());
    // The snapshot is unchanged, so codes already ended keep their first end day rather than
    // moving to the later day.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReferenceImport, CodeListedAgainIsReopened) {
    importReferenceFiles(db(), version("v2"), on1July());
    // Only the version 1 NCM file is imported, after version 2.
    const ImportResult back = importReferenceFiles(db(), {fixture("v1", "ncm.json")}, on1July());
    const import::TableDrift& ncm = driftOf(back, "NCM");
    EXPECT_TRUE(ncm.added.empty());
    // 02071100, listed again, counts as changed and loses its end; 01012100 returns to its old
    // description; 10063021, absent from version 1, ends.
    EXPECT_EQ(codes(ncm.changed), (Codes{"01012100", "02071100"}));
    EXPECT_EQ(codes(ncm.ended), Codes{"10063021"});
    EXPECT_TRUE(valueOf("SELECT FIM_VIGENCIA FROM VORNA_FIS.CLASSIFICACAO_FISCAL "
                        "WHERE ID_CLASSIFICACAO_FISCAL = 2071100")
                    .isNull());
    // The NBS codes in the same table are not the NCM file's to end.
    EXPECT_TRUE(valueOf("SELECT FIM_VIGENCIA FROM VORNA_FIS.CLASSIFICACAO_FISCAL "
                        "WHERE ID_CLASSIFICACAO_FISCAL = 101021000")
                    .isNull());
}

// Exports saved by other tools: a byte-order mark before the JSON, Windows line ends in the TSV.
TEST_F(ReferenceImport, ByteOrderMarkAndWindowsLineEndsReadAsThePublishedFiles) {
    QTemporaryDir folder;
    // Copies a version 2 fixture under the same name into the temp folder, with prefix before its
    // bytes and, when crlf is set, every newline turned into carriage return plus newline.
    auto rewritten = [&](const char* name, const QByteArray& prefix, bool crlf) {
        QFile source(QString::fromStdString(fixture("v2", name)));
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray content = prefix + source.readAll();
        if (crlf)
            content.replace("\n", "\r\n");
        QFile copy(folder.filePath(name));
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(content);
        return copy.fileName().toStdString();
    };
    // A dry run of just these two files must give the same CNAE and municipality drift as the
    // published files.
    const ImportResult result = importReferenceFiles(
        db(),
        {rewritten("cnae.json", "\xEF\xBB\xBF", false), rewritten("municipios.tsv", "", true)},
        on1July(true));
    // Only the two imported tables have drifts to check here.
    for (const ExpectedDrift& expected : kVersion2) {
        if (std::string(expected.table) != "CNAE" && std::string(expected.table) != "Município")
            continue;
        SCOPED_TRACE(expected.table);
        const import::TableDrift& drift = driftOf(result, expected.table);
        EXPECT_EQ(codes(drift.added), expected.added);
        EXPECT_EQ(codes(drift.changed), expected.changed);
        EXPECT_EQ(codes(drift.ended), expected.ended);
    }
}

// Files that cannot be imported: each is given after the valid version 2, and nothing at all
// may be written.
struct BadFile {
    const char* name;
    QByteArray content;
    const char* message; // part of the refusal
};

// Each case gives a file and a fragment its refusal must contain: blank or cut JSON, content
// matching no known table, a code of the wrong length, a non-number percentage, an impossible
// date, a repeated code, a CNAE code that does not match its id, no NBS item, a short TSV line, an
// unknown state code and text not in UTF-8.
const BadFile kBadFiles[] = {
    {"vazio.json", "  \n", "o arquivo está vazio"},
    {"cortado.json",
     R"([{"Cst":"000","NomeCst":"Tributação integral","ClassificacoesTributarias":[)",
     "JSON inválido perto do caractere"},
    {"outro.json", R"({"produtos":[{"codigo":1}]})", "conteúdo não reconhecido"},
    {"texto.txt", "Tabela NCM vigente\nsem colunas\n", "conteúdo não reconhecido"},
    {"cclass.json",
     R"([{"Cst":"000","NomeCst":"Tributação integral","ClassificacoesTributarias":[{"CodClassTrib":"00001","Cst":"000","NomeClassTrib":"X"}]}])",
     "CST 000, cClassTrib 1: o código \"00001\" não tem 6 dígitos"},
    {"reducao.json",
     R"([{"Cst":"200","NomeCst":"Reduzida","ClassificacoesTributarias":[{"CodClassTrib":"200001","Cst":"200","NomeClassTrib":"X","PercRedIbs":"sessenta"}]}])",
     "o campo PercRedIbs deve ser um número de 0 a 100"},
    {"ncm.json",
     R"({"Nomenclaturas":[{"Codigo":"0101.21.00","Descricao":"X","Data_Inicio":"31/02/2026","Data_Fim":"31/12/9999"}]})",
     "item 1: data inválida no campo Data_Inicio: \"31/02/2026\""},
    {"ncm2.json",
     R"({"Nomenclaturas":[{"Codigo":"0101.21.00","Descricao":"X"},{"Codigo":"0101.21.00","Descricao":"Y"}]})",
     "item 2: o código 0101.21.00 aparece mais de uma vez"},
    {"cnae.json", R"([{"id":"4711302","f":"4711-3/01","d":"SUPERMERCADOS"}])",
     "não está no formato NNNN-N/NN do id 4711302"},
    {"nbs.json", R"([{"NBS":"10.101","DESCRIÇÃO":"Posição"}])",
     "nenhum item no formato N.NNNN.NN.NN"},
    {"municipios.tsv", "35\tSão Paulo\t50308\tSão Paulo\n35\tSão Paulo\t09502\n",
     "linha 2: esperados 4 campos"},
    {"uf.tsv", "99\tNenhum\t00001\tLugar\n", "linha 1: código de UF desconhecido: \"99\""},
    {"latin1.tsv", "35\tS\xe3o Paulo\t50308\tS\xe3o Paulo\n", "não está em UTF-8"},
};

// The bad file comes after the valid version 2 files, so the unchanged snapshot shows none of
// those was written either. The bad ncm.json, cnae.json, nbs.json and municipios.tsv repeat a
// table of version 2, yet the expected message is the file's own fault.
TEST_F(ReferenceImport, MalformedOrUnknownFileIsRefusedAndNothingIsWritten) {
    const std::string before = snapshot();
    QTemporaryDir folder;
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        const QString path = folder.filePath(QString::fromUtf8(bad.name));
        QFile file(path);
        // Truncate replaces anything already in the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad.content);
        file.close();
        // A fresh list of the version 2 paths for each case.
        std::vector<std::string> paths = version("v2");
        paths.push_back(path.toStdString());
        try {
            importReferenceFiles(db(), paths, on1July());
            ADD_FAILURE() << "accepted";
        } catch (const ImportError& error) {
            const std::string message = error.what();
            // The refusal names the bad file by its full path.
            EXPECT_NE(message.find("Arquivo " + path.toStdString() + ": "), std::string::npos)
                << message;
            EXPECT_NE(message.find(bad.message), std::string::npos) << message;
        }
        // Compared after every case, so one partial write fails the case that caused it.
        EXPECT_EQ(snapshot(), before);
    }
}

// A missing file, two files of the same table (the NCM of two versions) and an empty list are each
// refused with nothing written.
TEST_F(ReferenceImport, MissingFileAndSameTableTwiceAreRefused) {
    const std::string before = snapshot();
    struct Case {
        std::vector<std::string> paths;
        const char* message;
    };
    const Case cases[] = {
        {{fixture("v2", "ncm.json"), fixture("v2", "nao-existe.json")}, "o arquivo não existe"},
        {{fixture("v2", "ncm.json"), fixture("v1", "ncm.json")}, "trazem a mesma tabela (NCM)"},
        {{}, "Nenhum arquivo para importar"},
    };
    for (const Case& c : cases) {
        try {
            importReferenceFiles(db(), c.paths, on1July());
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const ImportError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(snapshot(), before);
}

// Cases run on the database file and on the test run's PostgreSQL server.
class ReferenceImportOnEachEngine : public ReferenceImport,
                                    public ::testing::WithParamInterface<engine::EngineKind> {
protected:
    // The engine comes from the suite's parameter.
    engine::EngineKind engineKind() const override { return GetParam(); }
};

// A failure of the database half-way through the writing leaves everything as it was.
TEST_P(ReferenceImportOnEachEngine, FailureWhileWritingRollsEverythingBack) {
    // A CNAE table whose descriptions must be short: the CNAE writes of version 2 break it,
    // after the cClassTrib, NCM and NBS files were written.
    if (database->onServer()) {
        // Descriptions are cut to 30 characters first so the rows already present satisfy the
        // check added next.
        db().execute("UPDATE VORNA_VEN.CNAE SET DESCRICAO = SUBSTR(DESCRICAO, 1, 30)");
        db().execute("ALTER TABLE VORNA_VEN.CNAE ADD CONSTRAINT CNAE_CURTA "
                     "CHECK (LENGTH(DESCRICAO) < 40)");
    } else {
        // SQLite cannot add a constraint to a table: the table is made again with it.
        db().execute("CREATE TABLE VORNA_VEN.CNAE_NOVO (ID_CNAE NUMBER NOT NULL PRIMARY KEY, "
                     "CODIGO_CNAE VARCHAR2(9) NOT NULL, DESCRICAO VARCHAR2(400) NOT NULL "
                     "CHECK (LENGTH(DESCRICAO) < 40), SECAO VARCHAR2(1), DIVISAO VARCHAR2(2), "
                     "FIM_VIGENCIA DATE)");
        // The rows are copied with descriptions cut to 30 characters, for the same reason.
        db().execute(
            "INSERT INTO VORNA_VEN.CNAE_NOVO (ID_CNAE, CODIGO_CNAE, DESCRICAO, SECAO, "
            "DIVISAO, FIM_VIGENCIA) SELECT ID_CNAE, CODIGO_CNAE, SUBSTR(DESCRICAO, 1, 30), "
            "SECAO, DIVISAO, FIM_VIGENCIA FROM VORNA_VEN.CNAE");
        db().execute("DROP TABLE VORNA_VEN.CNAE");
        // The new name is quoted so it is taken as one identifier.
        db().execute("ALTER TABLE VORNA_VEN.CNAE_NOVO RENAME TO \"VORNA_VEN.CNAE\"");
    }
    // Taken after the table change, so it holds the shortened rows.
    const std::string before = snapshot();
    try {
        importReferenceFiles(db(), version("v2"), on1July());
        ADD_FAILURE() << "accepted";
    } catch (const ImportError& error) {
        // The error must say nothing was written, and the checks below confirm it.
        EXPECT_NE(std::string(error.what()).find("nada foi gravado"), std::string::npos)
            << error.what();
    }
    // No transaction is left open after the failure.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(snapshot(), before);
}

// Runs the suite once per engine, naming each run by engineTitle.
INSTANTIATE_TEST_SUITE_P(Engines, ReferenceImportOnEachEngine,
                         ::testing::Values(engine::EngineKind::Sqlite,
                                           engine::EngineKind::Postgres),
                         [](const ::testing::TestParamInfo<engine::EngineKind>& info) {
                             return std::string(testing::engineTitle(info.param));
                         });

// Databases created before the end column existed in the CNAE and municipality tables.
TEST_F(ReferenceImport, OlderDatabaseGetsTheEndColumnOnTheRealRunOnly) {
    // Dropping the end column makes the tables look as in an older database.
    for (const char* table : {"VORNA_VEN.CNAE", "VORNA_FIN.CIDADE"})
        db().execute(std::string("ALTER TABLE ") + table + " DROP COLUMN FIM_VIGENCIA");
    const ImportResult dry = importReferenceFiles(
        db(), {fixture("v2", "cnae.json"), fixture("v2", "municipios.tsv")}, on1July(true));
    // The dry run still reports the CNAE code as ended without the column.
    EXPECT_EQ(codes(driftOf(dry, "CNAE").ended), Codes{"4930-2/02"});
    // The column is still missing after the dry run, so reading it fails.
    EXPECT_THROW(db().queryValue("SELECT COUNT(FIM_VIGENCIA) FROM VORNA_VEN.CNAE"), engine::Error);

    // The real run adds the column and fills it.
    importReferenceFiles(db(), {fixture("v2", "cnae.json"), fixture("v2", "municipios.tsv")},
                         on1July());
    EXPECT_EQ(valueOf("SELECT TO_CHAR(FIM_VIGENCIA, 'DD/MM/YYYY') FROM VORNA_VEN.CNAE "
                      "WHERE ID_CNAE = 4930202")
                  .toText(),
              "30/06/2026");
    EXPECT_EQ(valueOf("SELECT TO_CHAR(FIM_VIGENCIA, 'DD/MM/YYYY') FROM VORNA_FIN.CIDADE "
                      "WHERE ID_CIDADE = 3509502")
                  .toText(),
              "30/06/2026");
    // Version 1 loads 3 cities; version 2 adds 5300108 and ends 3509502, so of 4 rows 3 have no
    // end.
    EXPECT_EQ(valueOf("SELECT COUNT(*) FROM VORNA_FIN.CIDADE WHERE FIM_VIGENCIA IS NULL").toInt(),
              3);
}

} // namespace
} // namespace vorna::hostdb
