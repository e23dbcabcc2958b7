// A search over the 5,570 municipalities in TF_PesquisaGlobal5, as the user runs it (F3 in the
// search word), until the grid has painted its first screenful; and, in the same run, the
// engine alone preparing the same final statement and reading every row. The report ends with
// the module's own time per search: the dialog's time less the engine's.
#include "own_time_reporter.h"
#include "read_every_row.h"
#include "throwaway_database.h"

#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/engine/connection.h"
#include "search/pesquisa_global5.h"
#include "search/search_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

using namespace vorna;

namespace {

const QString kMunicipalities =
    QStringLiteral("SELECT DESCRICAO \"Cidade\", UF, ID_CIDADE \"Id Cidade\", CODIGO \"Código\" "
                   "FROM VORNA_FIN.CIDADE ORDER BY DESCRICAO ");

// The database, the shared connection and a dialog showing the full list, built once.
struct SearchWorld {
    std::unique_ptr<engine::Connection> host;
    std::unique_ptr<dataset::Database> db;
    std::unique_ptr<search::TF_PesquisaGlobal5> dialog;
    QLineEdit* word = nullptr;

    SearchWorld() {
        host = bench::throwAwayDatabase("search.db", hostdb::ReferenceData::Full);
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
        rows = bench::readEveryRow(statement);
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK(Search_Module)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Search_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    world(); // built before any clock runs
    bench::OwnTimeReporter reporter(
        "Search_Module", "Search_Engine",
        {std::string("word \"") + wordFor(0) + "\"", std::string("word \"") + wordFor(1) + "\""},
        "per search");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    world().dialog.reset(); // a widget must go before the application
    return 0;
}
