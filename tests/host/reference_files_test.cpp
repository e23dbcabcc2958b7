// Readers of the official formats, on the shipped files and on small hand-made ones.
#include "db/host_database.h"
#include "db/reference_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorna::hostdb {
namespace {

// Path of a file shipped in the data directory.
std::string shipped(const char* file) {
    return dataDirectory() + "/" + file;
}

// Writes content into the temp folder and returns its full path; the name is taken before QFile
// closes the file on leaving scope.
std::string writeFile(QTemporaryDir& folder, const char* name, const QByteArray& content) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName().toStdString();
}

// The shipped file yields 5570 municipalities and, from the same file, 27 states, which are not
// sorted by UF: first RO, last Distrito Federal.
TEST(ReferenceFiles, MunicipalitiesAreDistinctCodesWithTheirState) {
    const auto rows = readMunicipalities(shipped(kMunicipalitiesFile));
    ASSERT_EQ(rows.size(), 5570u);
    const auto saoPaulo = std::find_if(
        rows.begin(), rows.end(), [](const MunicipalityRow& r) { return r.ibgeCode == 3550308; });
    ASSERT_NE(saoPaulo, rows.end());
    EXPECT_EQ(saoPaulo->uf, "SP");
    EXPECT_EQ(saoPaulo->name, "São Paulo");
    const auto states = readStates(shipped(kMunicipalitiesFile));
    ASSERT_EQ(states.size(), 27u);
    EXPECT_EQ(states.front().uf, "RO");
    EXPECT_EQ(states.back().name, "Distrito Federal");
}

// The two-digit chapter "01" is dropped, leaving two items. For "0101.21.00" the dots go, giving
// "01012100", and the id is that number, 1012100, without the leading zero. Leading dashes and
// HTML tags leave the description, dates turn from day/month/year into year-month-day, and the
// first item's far end date becomes no end at all.
TEST(ReferenceFiles, NcmItemsWithDatesAndWithoutMarkup) {
    QTemporaryDir folder;
    const std::string file = writeFile(folder, "ncm.json",
                                       R"({"Data_Ultima_Atualizacao_NCM":"x","Nomenclaturas":[
            {"Codigo":"01","Descricao":"Animais vivos.","Data_Inicio":"01/04/2022","Data_Fim":"31/12/9999"},
            {"Codigo":"0101.21.00","Descricao":"-- Reprodutores de <i>raça</i> pura","Data_Inicio":"01/04/2022","Data_Fim":"31/12/9999"},
            {"Codigo":"2710.12.59","Descricao":"Outras","Data_Inicio":"01/02/2026","Data_Fim":"30/06/2026"}]})");
    const auto rows = readNcm(file);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 1012100);
    EXPECT_EQ(rows[0].ncm, "01012100");
    EXPECT_EQ(rows[0].dottedCode, "0101.21.00");
    EXPECT_EQ(rows[0].description, "Reprodutores de raça pura");
    EXPECT_EQ(rows[0].validFrom, "2022-04-01");
    EXPECT_FALSE(rows[0].validTo.has_value());
    EXPECT_EQ(rows[1].validTo, "2026-06-30");
}

// Only "1.0101.11.00" survives: without dots it is nine digits, "101011100", also its id; the
// other codes are not nine digits without their dots. Its description is trimmed.
TEST(ReferenceFiles, NbsKeepsOnlyNineDigitItems) {
    QTemporaryDir folder;
    const std::string file = writeFile(folder, "nbs.json", R"([
        {"NBS":"1.01","DESCRIÇÃO":"Serviços de construção"},
        {"NBS":"10.101","DESCRIÇÃO":"Posição mal formada"},
        {"NBS":"1.0101.11.00","DESCRIÇÃO":" Serviços de construção de edificações "},
        {"NBS":"1.0401.11.1","DESCRIÇÃO":"Curto demais"}])");
    const auto rows = readNbs(file);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 101011100);
    EXPECT_EQ(rows[0].nbs, "101011100");
    EXPECT_EQ(rows[0].description, "Serviços de construção de edificações");
    // The shipped file has 920 nine-digit items.
    EXPECT_EQ(readNbs(shipped(kNbsFile)).size(), 920u);
}

// On the shipped table: CST 620 is monophasic, cClassTrib 200034 belongs to CST 200 with a 60 per
// cent IBS reduction, a CST 222 class carries the base reduction flag, and 220001's end keeps both
// date and time.
TEST(ReferenceFiles, CstTableWithItsClassifications) {
    const CstTable table = readCstTable(shipped(kCClassTribFile));
    EXPECT_EQ(table.csts.size(), 18u);
    ASSERT_EQ(table.classes.size(), 164u);
    const auto monophasic = std::find_if(table.csts.begin(), table.csts.end(),
                                         [](const CstRow& r) { return r.code == "620"; });
    ASSERT_NE(monophasic, table.csts.end());
    EXPECT_TRUE(monophasic->monophasic);
    const auto reduced = std::find_if(table.classes.begin(), table.classes.end(),
                                      [](const CClassTribRow& r) { return r.code == "200034"; });
    ASSERT_NE(reduced, table.classes.end());
    EXPECT_EQ(reduced->cst, "200");
    EXPECT_DOUBLE_EQ(reduced->ibsReduction, 60);
    const auto baseReduction = std::find_if(table.classes.begin(), table.classes.end(),
                                            [](const CClassTribRow& r) { return r.cst == "222"; });
    ASSERT_NE(baseReduction, table.classes.end());
    EXPECT_TRUE(baseReduction->baseReduction);
    const auto ended = std::find_if(table.classes.begin(), table.classes.end(),
                                    [](const CClassTribRow& r) { return r.code == "220001"; });
    ASSERT_NE(ended, table.classes.end());
    EXPECT_EQ(ended->validTo, "2026-01-01 00:00:00");
}

// A broken JSON names its file in the error; a missing file and a TSV with an unknown state code
// are refused too.
TEST(ReferenceFiles, UnreadableFilesNameThemselves) {
    QTemporaryDir folder;
    const std::string broken = writeFile(folder, "broken.json", "[{\"id\": ");
    try {
        readCnae(broken);
        FAIL() << "a broken file was read";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("broken.json"), std::string::npos);
    }
    EXPECT_THROW(readMunicipalities(folder.filePath("missing.tsv").toStdString()),
                 std::runtime_error);
    EXPECT_THROW(readMunicipalities(writeFile(folder, "bad.tsv", "99\tNenhum\t00001\tX\n")),
                 std::runtime_error);
}

} // namespace
} // namespace vorna::hostdb
