// The import of new official tables into a database with 100,000 rules:
//  - NewTables: the whole NCM (about 10,000 items) and the 5,570 municipalities into a database
//    that holds neither yet, through the import (read, check, compare, write, one transaction)
//    and through raw SQLite inserting the same rows in one transaction;
//  - Drift: the same tables over a database that holds them, one item in ten changed, one in
//    twenty gone (among them codes that thousands of rules hold), so the report lists rules.
// The published NCM file ships only chapters 01 to 27; chapters 28 to 97 are filled with made-up
// items in the same format to reach the size of the whole table.
#include "bench_database.h"
#include "ratio_reporter.h"
#include "raw_statement.h"
#include "throwaway_database.h"

#include "db/host_database.h"
#include "db/reference_files.h"
#include "db/reference_import.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <set>
#include <stdexcept>

namespace vorna::bench {
namespace {

using engine::Value;
using engine::ValueType;

// Resolves a file name inside the folder runFilePath provides for this run.
std::string pathIn(const char* name) {
    return runFilePath(name).toStdString();
}

// Truncates any earlier file. Throws when the file cannot be opened or fewer bytes are written
// than given.
void writeFile(const std::string& path, const QByteArray& content) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path);
}

// Throws on open failure instead of returning an empty array.
QByteArray readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    return file.readAll();
}

// Only the code and description vary. The validity dates and act fields are the same for every
// made-up entry.
QJsonObject ncmEntry(const QString& code, const QString& description) {
    return {
        {"Codigo", code},           {"Descricao", description},    {"Data_Inicio", "01/04/2022"},
        {"Data_Fim", "31/12/9999"}, {"Tipo_Ato_Ini", "Res Gecex"}, {"Numero_Ato_Ini", "272"},
        {"Ano_Ato_Ini", "2021"}};
}

// The shipped chapters 01-27 and made-up chapters 28-97: 11 items under each of 11 headings.
QJsonDocument wholeNcm() {
    const QJsonDocument shipped =
        QJsonDocument::fromJson(readFile(hostdb::dataDirectory() + "/" + hostdb::kNcmFile));
    QJsonObject root = shipped.object();
    QJsonArray entries = root.value("Nomenclaturas").toArray();
    static const char* items[] = {"10.00", "21.00", "29.00", "30.10", "30.90", "41.00",
                                  "49.00", "50.00", "60.00", "70.00", "90.00"};
    // This covers 70 chapters. Each adds a chapter entry and 11 headings, and each heading adds
    // its own entry plus 11 items: 70 × (1 + 11 × 12) = 9,310 entries. For example, chapter 28,
    // heading 1, item "10.00" gives "2801.10.00".
    for (int chapter = 28; chapter <= 97; ++chapter) {
        const QString cc = QStringLiteral("%1").arg(chapter, 2, 10, QLatin1Char('0'));
        entries.append(ncmEntry(cc, QStringLiteral("Capítulo %1.").arg(cc)));
        for (int heading = 1; heading <= 11; ++heading) {
            const QString hh = QStringLiteral("%1").arg(heading, 2, 10, QLatin1Char('0'));
            entries.append(ncmEntry(cc + "." + hh, QStringLiteral("Posição %1.%2.").arg(cc, hh)));
            for (const char* item : items)
                entries.append(ncmEntry(cc + hh + "." + item,
                                        QStringLiteral("-- Produtos da posição %1%2, item %3")
                                            .arg(cc, hh, QString::fromLatin1(item))));
        }
    }
    root.insert("Nomenclaturas", entries);
    return QJsonDocument(root);
}

// A later version: every tenth item described anew, every twentieth gone, and gone too the
// NCM 0201.10.00 and the municipality 3509502 that the benchmark's rules hold.
QJsonDocument laterNcm(const QJsonDocument& whole) {
    // Only ten-character codes count as items. Item 20, 40 and so on are dropped, while 10, 30 and
    // so on get a new description. 0201.10.00 is dropped whatever its count, though it still
    // advances the counter.
    QJsonObject root = whole.object();
    QJsonArray kept;
    int item = 0;
    for (const QJsonValue& value : root.value("Nomenclaturas").toArray()) {
        QJsonObject entry = value.toObject();
        const QString code = entry.value("Codigo").toString();
        if (code.size() == 10) {
            ++item;
            if (item % 20 == 0 || code == QStringLiteral("0201.10.00"))
                continue;
            if (item % 10 == 0)
                entry.insert("Descricao", entry.value("Descricao").toString() + " (nova redação)");
        }
        kept.append(entry);
    }
    root.insert("Nomenclaturas", kept);
    return QJsonDocument(root);
}

// Drops the four-field row whose first and third fields join to 3509502, plus every 97th line
// counted over all lines. Rows with another field count are always kept.
QByteArray laterMunicipalities(const QByteArray& tsv) {
    QByteArray kept;
    int line = 0;
    for (const QByteArray& row : tsv.split('\n')) {
        ++line;
        const QList<QByteArray> fields = row.split('\t');
        if (fields.size() == 4 && (fields[0] + fields[2] == "3509502" || line % 97 == 0))
            continue;
        kept += row + '\n';
    }
    return kept;
}

struct Files {
    std::string ncm, municipalities, laterNcm, laterMunicipalities;
};

// Built once. The municipalities path is the shipped file, and the other three are written from it
// and from the shipped NCM into the run folder.
const Files& files() {
    static const Files f = [] {
        Files made{pathIn("ncm_completa.json"),
                   hostdb::dataDirectory() + "/" + hostdb::kMunicipalitiesFile,
                   pathIn("ncm_posterior.json"), pathIn("municipios_posterior.tsv")};
        const QJsonDocument whole = wholeNcm();
        writeFile(made.ncm, whole.toJson(QJsonDocument::Compact));
        writeFile(made.laterNcm, laterNcm(whole).toJson(QJsonDocument::Compact));
        writeFile(made.laterMunicipalities, laterMunicipalities(readFile(made.municipalities)));
        return made;
    }();
    return f;
}

// Throws with SQLite's message, or "?" when none is given, followed by the statement. The error
// buffer is freed first.
void exec(sqlite3* handle, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + "\n" + sql);
    }
}

// Fixes the import's current day so every run compares validity against the same date.
hostdb::ImportOptions realRun() {
    hostdb::ImportOptions options;
    options.today = engine::DateTime::fromParts(2026, 7, 1);
    return options;
}

// Two starting points, copied from the shared benchmark database (full reference data and
// 100,000 IBS rules): without the NCM items and municipalities, and with the whole tables.
const std::string& withoutTables() {
    // VACUUM INTO writes a copy of the shared database. The copy then loses every NCM
    // classification and all municipalities, so the import finds both tables empty.
    static const std::string path = [] {
        const std::string made = pathIn("sem_tabelas.db");
        exec(benchDatabase().handle(), "VACUUM INTO '" + made + "'");
        auto connection = engine::Connection::open(made, false);
        connection->execute(
            "DELETE FROM VORNA_FIS.CLASSIFICACAO_FISCAL WHERE CODIGO_NCM IS NOT NULL");
        connection->execute("DELETE FROM VORNA_FIN.CIDADE");
        return made;
    }();
    return path;
}

const std::string& withTables() {
    // Starts from the same copy and imports the whole generated NCM and the shipped
    // municipalities. The drift runs then compare against these.
    static const std::string path = [] {
        const std::string made = pathIn("com_tabelas.db");
        exec(benchDatabase().handle(), "VACUUM INTO '" + made + "'");
        auto connection = engine::Connection::open(made, false);
        hostdb::importReferenceFiles(*connection, {files().ncm, files().municipalities}, realRun());
        return made;
    }();
    return path;
}

// Clears any leftover WAL and shared-memory files beside the target, which SQLite would otherwise
// pair with the new copy. QFile::copy also fails when the target already exists.
std::string freshCopy(const std::string& from) {
    const std::string path = pathIn("trabalho.db");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(QString::fromStdString(path + suffix));
    if (!QFile::copy(QString::fromStdString(from), QString::fromStdString(path)))
        throw std::runtime_error("cannot copy " + from);
    return path;
}

// Counts every added, changed and ended row across all the import's drifts.
std::size_t rowsOf(const hostdb::ImportResult& result) {
    std::size_t rows = 0;
    for (const auto& drift : result.drifts)
        rows += drift.added.size() + drift.changed.size() + drift.ended.size();
    return rows;
}

// Copying the start file and opening it, and later closing the connection, are outside the clock,
// so only the import is timed. The counters keep the last iteration's figures.
void runImport(benchmark::State& state, const std::string& start,
               const std::vector<std::string>& paths) {
    std::size_t rows = 0, rules = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto connection = engine::Connection::open(freshCopy(start), false);
        state.ResumeTiming();
        const hostdb::ImportResult result =
            hostdb::importReferenceFiles(*connection, paths, realRun());
        rows = rowsOf(result);
        rules = result.rules.size();
        state.PauseTiming();
        connection.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rules_reported"] = static_cast<double>(rules);
}

void NewTables_Engine(benchmark::State& state) {
    runImport(state, withoutTables(), {files().ncm, files().municipalities});
}

// The same rows, read beforehand, inserted by raw SQLite with the engine's translation of the
// same INSERT statements, in one transaction.
void NewTables_Raw(benchmark::State& state) {
    // Both files are parsed before the loop, so the raw side times only the inserts.
    const auto ncm = hostdb::ncmRows(QJsonDocument::fromJson(readFile(files().ncm)));
    const QByteArray tsv = readFile(files().municipalities);
    const auto municipalities = hostdb::municipalityRows(tsv, files().municipalities);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = freshCopy(withoutTables());
        sqlite3* handle = nullptr;
        sqlite3_open(path.c_str(), &handle);
        state.ResumeTiming();
        // BEGIN IMMEDIATE and COMMIT wrap both tables' inserts in one transaction, as the import
        // does.
        exec(handle, "BEGIN IMMEDIATE");
        {
            // The block ends both statements' lifetime before COMMIT and the close.
            RawStatement insert(
                handle, "INSERT INTO VORNA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, "
                        "CODIGO_NCM, CODIGO_CLASSIFICACAO, DESCRICAO, INICIO_VIGENCIA, "
                        "FIM_VIGENCIA) VALUES (:ID, :NCM, :CODIGO, :DESCRICAO, :INICIO, :FIM)");
            for (const auto& row : ncm) {
                // A missing validFrom and one that fails to parse both become a typed null start.
                const auto from =
                    row.validFrom ? engine::DateTime::parse(*row.validFrom) : std::nullopt;
                insert.bind({{"ID", static_cast<std::int64_t>(row.id)},
                             {"NCM", row.ncm},
                             {"CODIGO", row.dottedCode},
                             {"DESCRICAO", row.description},
                             {"INICIO", from ? Value(*from) : Value::null(ValueType::DateTime)},
                             {"FIM", Value::null(ValueType::DateTime)}});
                // hasRow is what steps the insert. Its result is not needed.
                insert.hasRow();
            }
            RawStatement city(handle,
                              "INSERT INTO VORNA_FIN.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, "
                              "UF, FIM_VIGENCIA) VALUES (:ID, :CODIGO, :DESCRICAO, :UF, :FIM)");
            for (const auto& row : municipalities) {
                // The IBGE code serves both as the row id and, as decimal text, as CODIGO.
                city.bind({{"ID", row.ibgeCode},
                           {"CODIGO", std::to_string(row.ibgeCode)},
                           {"DESCRICAO", row.name},
                           {"UF", row.uf},
                           {"FIM", Value::null(ValueType::DateTime)}});
                city.hasRow();
            }
        }
        exec(handle, "COMMIT");
        state.PauseTiming();
        sqlite3_close(handle);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(ncm.size() + municipalities.size());
}

void Drift_Engine(benchmark::State& state) {
    runImport(state, withTables(), {files().laterNcm, files().laterMunicipalities});
}

// The copy is opened once, outside the loop, and the same connection serves every dry run.
void DriftDryRun_Engine(benchmark::State& state) {
    auto connection = engine::Connection::open(freshCopy(withTables()), false);
    hostdb::ImportOptions options = realRun();
    options.dryRun = true;
    std::size_t rules = 0;
    for (auto _ : state) {
        const hostdb::ImportResult result = hostdb::importReferenceFiles(
            *connection, {files().laterNcm, files().laterMunicipalities}, options);
        rules = result.rules.size();
    }
    state.counters["rules_reported"] = static_cast<double>(rules);
}

// Three iterations each, timed on the wall clock rather than the main thread's CPU time.
BENCHMARK(NewTables_Engine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(NewTables_Raw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Drift_Engine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DriftDryRun_Engine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace vorna::bench

// Unknown arguments stop the run. The generated files and both starting databases are made before
// any benchmark starts, and the results go through RatioReporter.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built before any clock runs.
    vorna::bench::files();
    vorna::bench::withoutTables();
    vorna::bench::withTables();
    vorna::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
