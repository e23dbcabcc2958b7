// The parameter screen against the raw engine running the same statements in the same run:
// opening the IBS tab until the grid paints its first rows, at 100,000 and 1,000,000 rules,
// against the raw full listing (with the memory of the open grid); a save (edit stamp, checks,
// conflict query, apply in a transaction, re-read, bookmark) at both sizes, against the same
// statements with a full re-read; "Selecionar Todos" over 10,000 and 100,000 rows (rows per
// second); the memory of the grid with every row read; the copy of 1,000 marked rules among
// 100,000 (copies per second); and the CSV export of the 100,000 listed rules against the raw
// listing plus writing the same bytes.
#include "bench_database.h"
#include "ratio_reporter.h"
#include "raw_statement.h"
#include "throwaway_database.h"

#include "forms/global_form5.h"
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/module_application.h"
#include "tax/rules/rule_copy.h"
#include "tax/rules/rule_statements.h"
#include "tax/screen/parametros_form.h"
#include "tax/screen/rule_export_menu.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

#include <memory>

namespace vorna::bench {
namespace {

using tax::TF_ParametrosIBS_CBS_IS;

dataset::Database& dataBase() {
    static dataset::Database db;
    return db;
}

// The screen open on `handle` ("Data_Base" attached to it), IBS tab shown.
std::unique_ptr<TF_ParametrosIBS_CBS_IS> openScreen(sqlite3* handle) {
    dataset::Database& db = dataBase();
    db.closeDataSets();
    db.clearHandle();
    db.setDatabaseName("Data_Base");
    db.setHandle(handle);
    std::unique_ptr<TF_ParametrosIBS_CBS_IS> form(forms::createForm<TF_ParametrosIBS_CBS_IS>());
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    return form;
}

// Destroyed by main before the application object goes. One screen at a time: each opens on
// the one "Data_Base" connection.
std::unique_ptr<TF_ParametrosIBS_CBS_IS> theScreen;

TF_ParametrosIBS_CBS_IS& screenOn(sqlite3* handle) {
    if (!theScreen || dataBase().handle() != handle) {
        theScreen.reset();
        theScreen = openScreen(handle);
    }
    return *theScreen;
}

TF_ParametrosIBS_CBS_IS& screen(int rules = kRuleCount) {
    return screenOn(benchDatabase(rules).handle());
}

QString text(const QStringList& lines) {
    return lines.join('\n');
}

int rulesOf(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

// ---- opening the IBS tab until its first rows paint, against the raw full listing

void OpenIbsTab_Engine(benchmark::State& state) {
    TF_ParametrosIBS_CBS_IS& form = screen(rulesOf(state));
    for (auto _ : state) {
        form.PgC_ParametrosChange(); // levels and rules read again
        form.ibsPage->grid()->viewport()->repaint();
    }
    state.counters["rows_read"] = form.Qr_IBS->fetchedCount();
    // Memory of the open grid: the rows the query holds.
    state.counters["grid_MB"] = static_cast<double>(form.Qr_IBS->memoryUsage()) / 1e6;
}

void OpenIbsTab_Raw(benchmark::State& state) {
    sqlite3* h = benchDatabase(rulesOf(state)).handle();
    RawStatement levels(h, text(tax::sql::regraIbs()).toStdString());
    RawStatement rules(h, text(tax::sql::ibsQuery()).toStdString());
    long long rows = 0;
    for (auto _ : state) {
        levels.bind({});
        levels.readAll();
        rules.bind({});
        rows = rules.readAll();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// ---- a save of a changed rate on the top row

// The top rule gets a period of its own, so that the save passes its conflict query.
void isolateTopRule(int rules) {
    benchDatabase(rules).execute(
        "update vorna_fis.parametros_ibs set data_inicial_vigencia = :ini, "
        "data_final_vigencia = :fim where id_parametros_ibs = :id",
        {{"ini", engine::DateTime::fromParts(2001, 1, 1)},
         {"fim", engine::DateTime::fromParts(2001, 12, 31)},
         {"id", rules}});
}

// The module's own time of a save with its re-read (target: 50 ms at any size).
void Save_Engine(benchmark::State& state) {
    isolateTopRule(rulesOf(state));
    TF_ParametrosIBS_CBS_IS& form = screen(rulesOf(state));
    form.PgC_ParametrosChange();
    int i = 0;
    for (auto _ : state) {
        form.ibsPage->grid()->setFocusedRow(0);
        form.ibsPage->editRule();
        form.Qr_IBS->fieldByName("ALIQUOTA_MUNICIPIO").setAsFloat(++i % 2 ? 0.05 : 0.0);
        form.ibsPage->saveRule();
        form.ibsPage->grid()->viewport()->repaint();
    }
    state.counters["rows_read"] = form.Qr_IBS->fetchedCount();
}

// The statements of a save: the edit stamp, the conflict query, the modify statement in a
// transaction, and the re-read of the listing, whole (`firstRows` 0) or its first rows only.
void runSaveStatements(benchmark::State& state, long long firstRows) {
    isolateTopRule(rulesOf(state));
    sqlite3* h = benchDatabase(rulesOf(state)).handle();
    RawStatement sysdate(h, "SELECT SYSDATE \"Data\" FROM DUAL");
    RawStatement user(h, "select user \"USER\" from dual");
    RawStatement modify(h, text(tax::sql::ibsModify()).toStdString());
    RawStatement rules(h, text(tax::sql::ibsQuery()).toStdString());
    // The row as the screen holds it: the top rule.
    rules.bind({});
    sqlite3_stmt* top = rules.get();
    std::vector<std::pair<std::string, engine::Value>> row;
    if (sqlite3_step(top) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(top); ++c) {
            const std::string name = sqlite3_column_name(top, c);
            switch (sqlite3_column_type(top, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(name, engine::Value(std::int64_t(sqlite3_column_int64(top, c))));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(name, engine::Value(sqlite3_column_double(top, c)));
                break;
            case SQLITE_TEXT:
                row.emplace_back(name, engine::Value(std::string(reinterpret_cast<const char*>(
                                           sqlite3_column_text(top, c)))));
                break;
            default:
                row.emplace_back(name, engine::Value());
            }
        }
    }
    sqlite3_reset(top);
    // The conflict query as the screen sends it: an equality for each key the rule has.
    const auto has = [&row](const char* column) {
        for (const auto& [name, value] : row)
            if (QString::fromStdString(name).compare(column, Qt::CaseInsensitive) == 0)
                return !value.isNull();
        return false;
    };
    RawStatement conflict(
        h, text(tax::sql::ibsConflict({.state = has("uf_destino"),
                                       .municipality = has("municipio_destino"),
                                       .activity = has("id_cnae"),
                                       .classification = has("id_classificacao_fiscal")}))
               .toStdString());
    auto binds = row;
    for (const auto& [name, value] : row)
        binds.emplace_back("old_" + name, value);
    auto conflictBinds = binds;
    conflictBinds.emplace_back("id_parametros", row.size() > 1 ? row[1].second : engine::Value());
    conflictBinds.emplace_back("data_ini", engine::DateTime::fromParts(2001, 1, 1));
    conflictBinds.emplace_back("data_fim", engine::DateTime::fromParts(2001, 12, 31));
    int i = 0;
    for (auto _ : state) {
        for (RawStatement* s : {&sysdate, &user}) { // the edit stamp
            s->bind({});
            s->readAll();
        }
        conflict.bind(conflictBinds);
        benchmark::DoNotOptimize(conflict.hasRow());
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        binds.emplace_back("aliquota_municipio", engine::Value(++i % 2 ? 0.05 : 0.0));
        modify.bind(binds);
        binds.pop_back();
        sqlite3_step(modify.get());
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        rules.bind({});
        if (firstRows == 0) {
            rules.readAll();
            continue;
        }
        sqlite3_stmt* listing = rules.get();
        for (long long n = 0; n < firstRows && sqlite3_step(listing) == SQLITE_ROW; ++n)
            for (int c = 0; c < sqlite3_column_count(listing); ++c)
                benchmark::DoNotOptimize(sqlite3_column_value(listing, c));
        sqlite3_reset(listing);
    }
}

// The same statements with the full re-read the screen made before it read in batches.
void Save_Raw(benchmark::State& state) {
    runSaveStatements(state, 0);
}

// The statements the screen runs now, its re-read reading the first batch only. The save's
// time less this is the module's own time (target: 50 ms at any size).
void Save_Statements(benchmark::State& state) {
    runSaveStatements(state, 256);
}

// ---- "Selecionar Todos" over 10,000 and 100,000 rules

constexpr int kMarkedRows = 10000;

engine::Connection& tenThousandRules() {
    static std::unique_ptr<engine::Connection> connection = [] {
        auto c = throwAwayDatabase("ten.db", hostdb::ReferenceData::Sample);
        engine::Statement insert = c->prepare(text(tax::sql::ibsInsert()).toStdString());
        c->begin();
        for (int id = 1; id <= kMarkedRows; ++id) {
            insert.reset();
            insert.bind("id_parametros_ibs", id);
            insert.bind("nivel", 6);
            insert.bind("id_cclasstrib", 1);
            insert.bind("codigo_sit_tributaria_ibscbs", "000");
            insert.bind("usuario_criacao", "VORNA");
            insert.bind("aliquota_uf", 0.1);
            insert.bind("base_calculo", 1);
            insert.bind("data_inicial_vigencia", engine::DateTime::fromParts(2026, 1, 1));
            insert.run();
        }
        c->commit();
        return c;
    }();
    return *connection;
}

engine::Connection& markedRules(int rows) {
    return rows == kMarkedRows ? tenThousandRules() : benchDatabase();
}

void SelectAll_Engine(benchmark::State& state) {
    const int rows = rulesOf(state);
    TF_ParametrosIBS_CBS_IS& form = screenOn(markedRules(rows).handle());
    for (auto _ : state) {
        state.PauseTiming();
        form.PgC_ParametrosChange(); // every mark cleared
        state.ResumeTiming();
        form.b_SelecionarTodos_ICMSClick();
    }
    state.counters["rows_per_second"] = benchmark::Counter(
        static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["marked"] = form.countMarked();
    form.PgC_ParametrosChange(); // the marks go
}

// The statements of "Selecionar Todos": the rows of the listing the grid has not read yet
// (the first batch is read on opening, outside the timing, as the screen's is) and the two
// helper queries per row that the change stamp costs.
void SelectAll_Raw(benchmark::State& state) {
    const int rows = rulesOf(state);
    sqlite3* h = markedRules(rows).handle();
    // An open reading of the screen on this handle would hold a read transaction, which each
    // stamp query would then find already taken. The screen's own loop runs after its reading
    // has finished, so the reference runs with nothing open either.
    if (dataBase().handle() == h)
        dataBase().releaseCursors();
    RawStatement listing(h, text(tax::sql::ibsQuery()).toStdString());
    RawStatement sysdate(h, "SELECT SYSDATE \"Data\" FROM DUAL");
    RawStatement user(h, "select user \"USER\" from dual");
    constexpr int kFirstBatch = 256; // the rows a query reads on opening
    long long listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        listing.bind({});
        int skipped = 0;
        while (skipped < kFirstBatch && sqlite3_step(listing.get()) == SQLITE_ROW)
            ++skipped;
        state.ResumeTiming();
        listed = skipped + listing.readAll();
        for (int row = 0; row < rows; ++row) {
            sysdate.bind({});
            sysdate.readAll();
            user.bind({});
            user.readAll();
        }
    }
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["rows_per_second"] = benchmark::Counter(
        static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
}

// ---- memory of the grid with every row read against the bytes of the rows as SQLite hands
// them over

void GridMemory(benchmark::State& state) {
    TF_ParametrosIBS_CBS_IS& form = screen();
    form.PgC_ParametrosChange();
    form.Qr_IBS->fetchAll();
    RawStatement rules(benchDatabase().handle(), text(tax::sql::ibsQuery()).toStdString());
    double raw = 0;
    for (auto _ : state) {
        raw = 0;
        rules.bind({});
        sqlite3_stmt* s = rules.get();
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    raw += 8;
                    break;
                case SQLITE_TEXT:
                    raw += sqlite3_column_bytes(s, c);
                    break;
                default:
                    break;
                }
    }
    const double held = static_cast<double>(form.Qr_IBS->memoryUsage());
    state.counters["grid_bytes"] = held;
    state.counters["raw_bytes"] = raw;
    state.counters["ratio"] = raw > 0 ? held / raw : 0;
}

// ---- copying 1,000 marked rules among 100,000

constexpr int kCopyRules = 100000;
constexpr int kCopied = 1000;
constexpr std::int64_t kFirstCopyClassification = 90000000;

// 100,000 IBS rules of every level; the 1,000 oldest (keys 1 to 1,000) are level-1 rules of "SP"
// with a classification each of their own, so that their copies to "AC" (a state no rule has)
// conflict with nothing. The conflict queries go to the keys by index; without that each would
// read the level's 16,000 rules or so.
engine::Connection& copyRules() {
    static std::unique_ptr<engine::Connection> connection = [] {
        auto c = throwAwayDatabase("copy.db", hostdb::ReferenceData::Sample);
        engine::Statement insert = c->prepare(text(tax::sql::ibsInsert()).toStdString());
        const char* states[] = {"SP", "RJ", "MG", "DF", "PR", "BA", "RS"};
        c->begin();
        for (int id = 1; id <= kCopyRules; ++id) {
            const bool source = id <= kCopied;
            const int level = source ? 1 : 1 + id % 6;
            insert.reset();
            insert.bind("id_parametros_ibs", id);
            insert.bind("nivel", level);
            insert.bind("uf_destino", level < 6 ? engine::Value(source ? "SP" : states[id % 7])
                                                : engine::Value::null(engine::ValueType::Text));
            if (level == 1)
                insert.bind("municipio_destino", 3550308);
            if (level == 1 || level == 2 || level == 4)
                insert.bind("id_cnae", 4711302);
            if (level <= 3)
                insert.bind("id_classificacao_fiscal",
                            source ? kFirstCopyClassification + id : std::int64_t(2011000));
            insert.bind("id_cclasstrib", 1);
            insert.bind("codigo_sit_tributaria_ibscbs", "000");
            insert.bind("usuario_criacao", "VORNA");
            insert.bind("aliquota_uf", 0.1);
            insert.bind("aliquota_total", 0.1);
            insert.bind("aliquota_uf_efetiva", 0.1);
            insert.bind("aliquota_total_efetiva", 0.1);
            insert.bind("base_calculo", 1);
            insert.bind("data_inicial_vigencia", engine::DateTime::fromParts(2026, 1, 1));
            insert.run();
        }
        c->commit();
        c->execute("update vorna_engine_sequence set last_value = 1000000 "
                   "where name = 'VORNA_FIS.SQ_PARAMETROS_IBS'");
        return c;
    }();
    return *connection;
}

void removeCopies() {
    copyRules().execute("delete from vorna_fis.parametros_ibs where id_parametros_ibs > :last",
                        {{"last", kCopyRules}});
}

// The rules with keys 1 to 1,000 marked as the check box marks them: an edit posted into the
// cache only.
void markSources(TF_ParametrosIBS_CBS_IS& form) {
    form.PgC_ParametrosChange();
    dataset::Query& q = *form.Qr_IBS;
    const int key = q.fieldIndex("ID_PARAMETROS_IBS");
    for (int row = q.recordCount() - 1; row >= 0; --row) {
        if (q.valueAt(row, key).toInt() > kCopied)
            break;
        q.setCurrentRow(row);
        q.edit();
        q.fieldByName("SELECIONADO").setAsInteger(1);
        form.V_Selecao = true;
        q.post();
    }
}

void Copy1000_Engine(benchmark::State& state) {
    theScreen.reset();
    auto form = openScreen(copyRules().handle());
    tax::CopyDestination toAcre;
    toAcre.state = QStringLiteral("AC");
    int copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        removeCopies();
        markSources(*form);
        state.ResumeTiming();
        // What the command does between the dialog's acceptance and the re-read.
        const auto keys = form->ibsPage->markedKeys();
        form->Qr_IBS->disableControls();
        const auto result = tax::copyRulesTo(
            tax::ibs(), toAcre, tax::sourceRules(tax::ibs(), *form->Qr_IBS, keys), *form->Qr_IBS);
        form->Qr_IBS->enableControls();
        copied = result.copied;
        if (copied != kCopied)
            state.SkipWithError("the copies conflicted");
    }
    state.counters["copies_per_second"] = benchmark::Counter(
        static_cast<double>(kCopied) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["copied"] = copied;
    form.reset();
    removeCopies();
}

// The same statements in one transaction: user and clock once, then per copy the conflict
// query with its clock, the next key and the insert, then the marked rows' modify statements.
void Copy1000_Raw(benchmark::State& state) {
    sqlite3* h = copyRules().handle();
    RawStatement sysdate(h, "SELECT SYSDATE \"Data\" FROM DUAL");
    RawStatement user(h, "select user \"USER\" from dual");
    RawStatement nextKey(h, "SELECT VORNA_FIS.SQ_PARAMETROS_IBS.NEXTVAL SEQUENCIAL FROM DUAL");
    // The conflict query as the screen sends it for a copy with every key: an equality each.
    RawStatement conflict(
        h,
        text(tax::sql::ibsConflict(
                 {.state = true, .municipality = true, .activity = true, .classification = true}))
            .toStdString());
    RawStatement insert(h, text(tax::sql::ibsInsert()).toStdString());
    RawStatement modify(h, text(tax::sql::ibsModify()).toStdString());
    const auto today = engine::DateTime::fromParts(2026, 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        removeCopies();
        state.ResumeTiming();
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (RawStatement* s : {&user, &sysdate}) {
            s->bind({});
            s->readAll();
        }
        for (int id = 1; id <= kCopied; ++id) {
            const engine::Value classification = kFirstCopyClassification + id;
            sysdate.bind({});
            sysdate.readAll();
            conflict.bind({{"id_parametros", 0.0},
                           {"nivel", 1},
                           {"uf_destino", "AC"},
                           {"municipio_destino", 3550308.0},
                           {"id_cnae", 4711302.0},
                           {"id_classificacao_fiscal", classification},
                           {"data_ini", today},
                           {"data_fim", engine::Value::null(engine::ValueType::DateTime)}});
            if (conflict.hasRow())
                state.SkipWithError("the copies conflicted");
            nextKey.bind({});
            sqlite3_step(nextKey.get());
            const double key = sqlite3_column_double(nextKey.get(), 0);
            insert.bind({{"id_parametros_ibs", key},
                         {"nivel", 1},
                         {"uf_destino", "AC"},
                         {"municipio_destino", "3550308"},
                         {"id_cnae", 4711302.0},
                         {"id_classificacao_fiscal", classification},
                         {"id_cclasstrib", 1.0},
                         {"codigo_sit_tributaria_ibscbs", "000"},
                         {"usuario_criacao", "VORNA"},
                         {"data_criacao", engine::DateTime::fromParts(2026, 1, 1, 8)},
                         {"aliquota_uf", 0.1},
                         {"aliquota_municipio", 0.0},
                         {"aliquota_total", 0.1},
                         {"aliquota_reducao", 0.0},
                         {"aliquota_uf_efetiva", 0.1},
                         {"aliquota_municipio_efetiva", 0.0},
                         {"aliquota_total_efetiva", 0.1},
                         {"base_calculo", 1},
                         {"data_inicial_vigencia", today}});
            sqlite3_step(insert.get());
        }
        // The marks: every stored column of the marked row written back with the stamp.
        for (int id = 1; id <= kCopied; ++id) {
            modify.bind({{"old_id_parametros_ibs", id},
                         {"nivel", 1},
                         {"uf_destino", "SP"},
                         {"municipio_destino", 3550308},
                         {"id_cnae", 4711302},
                         {"id_classificacao_fiscal", kFirstCopyClassification + id},
                         {"id_cclasstrib", 1},
                         {"codigo_sit_tributaria_ibscbs", "000"},
                         {"usuario_criacao", "VORNA"},
                         {"usuario_alteracao", "VORNA"},
                         {"data_alteracao", engine::DateTime::fromParts(2026, 1, 1, 8)},
                         {"aliquota_uf", 0.1},
                         {"aliquota_total", 0.1},
                         {"aliquota_uf_efetiva", 0.1},
                         {"aliquota_total_efetiva", 0.1},
                         {"base_calculo", 1},
                         {"data_inicial_vigencia", today}});
            sqlite3_step(modify.get());
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.counters["copies_per_second"] = benchmark::Counter(
        static_cast<double>(kCopied) * state.iterations(), benchmark::Counter::kIsRate);
    removeCopies();
}

// ---- CSV export of the listed rules

QString csvPath(const char* name) {
    static QTemporaryDir folder;
    return folder.filePath(name);
}

// The listing read again, then every row as the grid shows it written to the file, as the
// context menu's export does it: the rows counted for the progress, then written.
void ExportCsv_Engine(benchmark::State& state) {
    TF_ParametrosIBS_CBS_IS& form = screen();
    int written = 0;
    for (auto _ : state) {
        form.PgC_ParametrosChange();
        const int total = tax::listedRowCount(*form.ibsPage);
        tax::writeGridCsv(
            *form.ibsPage, csvPath("engine.csv"), [](int, int) { return true; }, total, &written);
    }
    state.counters["rows"] = written;
    state.counters["rows_in_grid"] = form.Qr_IBS->fetchedCount();
    state.counters["bytes"] = static_cast<double>(QFile(csvPath("engine.csv")).size());
}

// The export alone, over the listing with every row read into the grid: tells the export's own
// cost from the reading's.
void ExportCsvOfTheListedRows(benchmark::State& state) {
    TF_ParametrosIBS_CBS_IS& form = screen();
    form.Qr_IBS->fetchAll();
    int written = 0;
    for (auto _ : state)
        tax::writeGridCsv(*form.ibsPage, csvPath("listed.csv"), {}, 0, &written);
    state.counters["rows"] = written;
}

// The raw listing of the same statement and the writing of the bytes the engine's file holds.
void ExportCsv_Raw(benchmark::State& state) {
    if (!QFile::exists(csvPath("engine.csv")))
        tax::writeGridCsv(*screen().ibsPage, csvPath("engine.csv"));
    QFile written(csvPath("engine.csv"));
    written.open(QIODevice::ReadOnly);
    const QByteArray bytes = written.readAll();
    RawStatement rules(benchDatabase().handle(), text(tax::sql::ibsQuery()).toStdString());
    long long rows = 0;
    for (auto _ : state) {
        rules.bind({});
        rows = rules.readAll();
        QFile out(csvPath("raw.csv"));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(OpenIbsTab_Engine)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Arg(kRuleCount)
    ->Arg(kLargeRuleCount);
BENCHMARK(OpenIbsTab_Raw)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Arg(kRuleCount)
    ->Arg(kLargeRuleCount);
BENCHMARK(Save_Engine)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Arg(kRuleCount)
    ->Arg(kLargeRuleCount);
BENCHMARK(Save_Raw)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Arg(kRuleCount)
    ->Arg(kLargeRuleCount);
BENCHMARK(Save_Statements)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Arg(kRuleCount)
    ->Arg(kLargeRuleCount);
BENCHMARK(GridMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SelectAll_Engine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Arg(kMarkedRows)
    ->Arg(kRuleCount);
BENCHMARK(SelectAll_Raw)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Arg(kMarkedRows)
    ->Arg(kRuleCount);
BENCHMARK(Copy1000_Engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Copy1000_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ExportCsv_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportCsv_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportCsvOfTheListedRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vorna::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vorna::bench::benchDatabase(); // built before any clock runs (the large one on first use)
    vorna::bench::tenThousandRules();
    vorna::bench::copyRules();
    // A message box would stop the run: close it and say so.
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ++dialogs;
            w->close();
        }
    });
    closer.start(50);
    vorna::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    vorna::bench::theScreen.reset();
    if (dialogs)
        std::fprintf(stderr, "%d dialog(s) were closed during the run: a figure is not valid\n",
                     dialogs);
    return dialogs ? 2 : 0;
}
