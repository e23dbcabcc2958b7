// A search over the 5,570 municipalities in TF_PesquisaGlobal5, as the user runs it (F3 in the
// search word), until the grid has painted its first screenful; and, in the same run, the
// engine alone preparing the same final statement and reading every row. The report ends with
// the module's own time per search: the dialog's time less the engine's.
#include "db/host_database.h"
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/engine/connection.h"
#include "search/pesquisa_global5.h"
#include "search/search_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace vorna;

namespace {

const QString kMunicipalities =
    QStringLiteral("SELECT DESCRICAO \"Cidade\", UF, ID_CIDADE \"Id Cidade\", CODIGO \"Código\" "
                   "FROM VORNA_FIN.CIDADE ORDER BY DESCRICAO ");

// The database, the shared connection and a dialog showing the full list, built once.
struct SearchWorld {
    QTemporaryDir dir;
    std::unique_ptr<engine::Connection> host;
    std::unique_ptr<dataset::Database> db;
    std::unique_ptr<search::TF_PesquisaGlobal5> dialog;
    QLineEdit* word = nullptr;

    SearchWorld() {
        hostdb::CreateOptions options;
        options.referenceData = hostdb::ReferenceData::Full;
        options.exampleRules = false;
        // A throw-away database of this run: any password will do, none is kept.
        options.rolePassword =
            QString::number(QRandomGenerator::system()->generate64(), 36).toStdString();
        host = hostdb::createFile(dir.filePath("search.db").toStdString(), options);
        db = std::make_unique<dataset::Database>();
        db->setDatabaseName("Data_Base");
        db->setHandle(host->handle());

        // The list as Open leaves it, shown without its modal loop so that each case can drive it.
        dialog = std::make_unique<search::TF_PesquisaGlobal5>();
        dataset::Query* query = dialog->query();
        query->setSql(QStringList{"SELECT * FROM (", kMunicipalities, ")", "/* Clausula WHERE */",
                                  "/* Clausula ORDER BY */"});
        query->open();
        auto* fields = dialog->findChild<QComboBox*>("ComboBox1");
        fields->addItems(query->fieldNames());
        fields->setCurrentIndex(0);
        dialog->findChild<QComboBox*>("ComboBox2")->setCurrentIndex(2); // "Contendo"
        dialog->show();
        word = dialog->findChild<QLineEdit*>("Word_Search");
    }
    int search(const QString& text) {
        word->setText(text);
        QTest::keyClick(word, Qt::Key_F3);
        dialog->grid()->viewport()->repaint(); // the first screenful painted
        return dialog->query()->recordCount();
    }
    std::string sentText() const { return dialog->query()->sql().join('\n').toStdString(); }
};

SearchWorld& world() {
    static SearchWorld instance;
    return instance;
}

// The words: every municipality ("" with "Contendo" lists all 5,570), and a narrow word.
const char* wordFor(int index) {
    return index == 0 ? "" : "ar";
}

void Search_Module(benchmark::State& state) {
    SearchWorld& w = world();
    const QString text = QString::fromLatin1(wordFor(int(state.range(0))));
    int rows = 0;
    for (auto _ : state)
        rows = w.search(text);
    state.counters["rows"] = rows;
}

void Search_Engine(benchmark::State& state) {
    SearchWorld& w = world();
    w.search(QString::fromLatin1(wordFor(int(state.range(0)))));
    const std::string statementText = w.sentText();
    long long rows = 0;
    for (auto _ : state) {
        engine::Statement statement = w.host->prepare(statementText);
        const int columns = statement.columnCount();
        rows = 0;
        while (statement.step()) {
            for (int c = 0; c < columns; ++c) {
                engine::Value value = statement.column(c);
                benchmark::DoNotOptimize(value);
            }
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK(Search_Module)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Search_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Prints, per word, the dialog's CPU time less the engine's.
class OwnTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Per-iteration runs, or the medians when the run is repeated; milliseconds, as every
        // case is registered with that unit.
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median)
                times_[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* arg : {"0", "1"}) {
            const std::string module = std::string("Search_Module/") + arg;
            const std::string engine = std::string("Search_Engine/") + arg;
            if (!times_.count(module) || !times_.count(engine))
                continue;
            std::printf("word \"%s\": dialog %.2f ms, engine %.2f ms, module's own %.2f ms per "
                        "search\n",
                        wordFor(std::atoi(arg)), times_[module], times_[engine],
                        times_[module] - times_[engine]);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    world(); // built before any clock runs
    OwnTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    world().dialog.reset(); // a widget must go before the application
    return 0;
}
