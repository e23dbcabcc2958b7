// The parameter screen over 100,000 IBS rules, each case against the raw engine running the same
// statements in the same run: opening the IBS tab until the grid paints its first rows, a save
// (edit stamp, checks, conflict query, apply in a transaction, re-read, bookmark), "Selecionar
// Todos" over 10,000 rows (rows per second), and the memory of the open grid.
#include "bench_database.h"
#include "db/host_database.h"
#include "ratio_reporter.h"
#include "raw_statement.h"

#include "forms/global_form5.h"
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/module_application.h"
#include "tax_parameters/parametros_form.h"
#include "tax_parameters/rule_statements.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <benchmark/benchmark.h>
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

// Destroyed by main before the application object goes.
std::unique_ptr<TF_ParametrosIBS_CBS_IS> theScreen;

TF_ParametrosIBS_CBS_IS& screen() {
    if (!theScreen)
        theScreen = openScreen(benchDatabase().handle());
    return *theScreen;
}

QString text(const QStringList& lines) { return lines.join('\n'); }

// ---- opening the IBS tab

void OpenIbsTab_Engine(benchmark::State& state) {
    TF_ParametrosIBS_CBS_IS& form = screen();
    for (auto _ : state) {
        form.PgC_ParametrosChange(); // levels and rules read again
        form.ibsPage->grid()->viewport()->repaint();
    }
    state.counters["rows"] = form.Qr_IBS->recordCount();
}

void OpenIbsTab_Raw(benchmark::State& state) {
    RawStatement levels(benchDatabase().handle(), text(tax::sql::regraIbs()).toStdString());
    RawStatement rules(benchDatabase().handle(), text(tax::sql::ibsQuery()).toStdString());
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
void isolateTopRule() {
    benchDatabase().execute("update vorna_fis.parametros_ibs set data_inicial_vigencia = :ini, "
                            "data_final_vigencia = :fim where id_parametros_ibs = :id",
                            {{"ini", engine::DateTime::fromParts(2001, 1, 1)},
                             {"fim", engine::DateTime::fromParts(2001, 12, 31)},
                             {"id", kRuleCount}});
}

void Save_Engine(benchmark::State& state) {
    isolateTopRule();
    TF_ParametrosIBS_CBS_IS& form = screen();
    form.PgC_ParametrosChange();
    int i = 0;
    for (auto _ : state) {
        form.ibsPage->grid()->setFocusedRow(0);
        form.ibsPage->modifica();
        form.Qr_IBS->fieldByName("ALIQUOTA_MUNICIPIO").setAsFloat(++i % 2 ? 0.05 : 0.0);
        form.ibsPage->grava();
        form.ibsPage->grid()->viewport()->repaint();
    }
}

void Save_Raw(benchmark::State& state) {
    isolateTopRule();
    sqlite3* h = benchDatabase().handle();
    RawStatement sysdate(h, "SELECT SYSDATE \"Data\" FROM DUAL");
    RawStatement user(h, "select user \"USER\" from dual");
    RawStatement conflict(h, text(tax::sql::ibsConflict()).toStdString());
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
                row.emplace_back(name, engine::Value(std::string(
                                           reinterpret_cast<const char*>(sqlite3_column_text(top, c)))));
                break;
            default:
                row.emplace_back(name, engine::Value());
            }
        }
    }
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
        rules.readAll();
    }
}

// ---- "Selecionar Todos" over 10,000 rules

constexpr int kMarkedRows = 10000;

engine::Connection& tenThousandRules() {
    static QTemporaryDir folder;
    static std::unique_ptr<engine::Connection> connection = [] {
        hostdb::CreateOptions options;
        options.referenceData = hostdb::ReferenceData::Sample;
        options.exampleRules = false;
        options.rolePassword =
            QString::number(QRandomGenerator::system()->generate64(), 36).toStdString();
        auto c = hostdb::createFile(folder.filePath("ten.db").toStdString(), options);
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

void SelectAll_Engine(benchmark::State& state) {
    auto form = openScreen(tenThousandRules().handle());
    for (auto _ : state) {
        state.PauseTiming();
        form->PgC_ParametrosChange(); // every mark cleared
        state.ResumeTiming();
        form->b_SelecionarTodos_ICMSClick();
    }
    state.counters["rows_per_second"] = benchmark::Counter(
        static_cast<double>(kMarkedRows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["marked"] = form->contaMarcados();
    form.reset();
}

// The two helper queries per row that the change stamp costs.
void SelectAll_Raw(benchmark::State& state) {
    sqlite3* h = tenThousandRules().handle();
    RawStatement sysdate(h, "SELECT SYSDATE \"Data\" FROM DUAL");
    RawStatement user(h, "select user \"USER\" from dual");
    for (auto _ : state) {
        for (int row = 0; row < kMarkedRows; ++row) {
            sysdate.bind({});
            sysdate.readAll();
            user.bind({});
            user.readAll();
        }
    }
    state.counters["rows_per_second"] = benchmark::Counter(
        static_cast<double>(kMarkedRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// ---- memory of the open grid against the bytes of the rows as SQLite hands them over

void GridMemory(benchmark::State& state) {
    TF_ParametrosIBS_CBS_IS& form = screen();
    form.PgC_ParametrosChange();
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

BENCHMARK(OpenIbsTab_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenIbsTab_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Save_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Save_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(GridMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SelectAll_Engine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SelectAll_Raw)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace vorna::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vorna::bench::benchDatabase(); // built before any clock runs
    vorna::bench::tenThousandRules();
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
