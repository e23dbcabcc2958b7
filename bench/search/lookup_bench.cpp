// Opening the screen's two large searches in TF_PesquisaGlobal5, as F3 in the grid opens them,
// until the list has painted its first rows: the municipality search over all 5,570
// municipalities and the classification search over the whole NCM/NBS table. In the same run the
// engine alone prepares the dialog's final statement and reads every row; the report ends with
// the module's own time per opening (the dialog's time less the engine's).
#include "own_time_reporter.h"
#include "read_every_row.h"
#include "throwaway_database.h"

#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/engine/connection.h"
#include "search/pesquisa_global5.h"
#include "search/search_grid.h"
#include "tax/rules/lookup_statements.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

using namespace vorna;

namespace {

// The municipality search as the screen sends it, over every state at once.
QString allMunicipalities() {
    QString sql = tax::sql::cidadeSearch(QStringLiteral("SP"));
    sql.replace(QStringLiteral(" where uf = 'SP'"), QString());
    return sql;
}

struct Search {
    const char* name;
    QString sql;
    int resultField;
};

const Search& searchFor(int index) {
    static const Search searches[] = {{"municipios", allMunicipalities(), 3},
                                      {"classificacao", tax::sql::classificacaoSearch(), 5}};
    return searches[index];
}

// Closes the dialog once its list has painted (the close runs after the paint is done).
class CloseAfterPaint : public QObject {
public:
    explicit CloseAfterPaint(QDialog* dialog) : dialog_(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !closing_) {
            closing_ = true;
            QPointer<QDialog> dialog(dialog_);
            QTimer::singleShot(0, dialog_, [dialog] {
                if (dialog)
                    dialog->reject();
            });
        }
        return QObject::eventFilter(watched, event);
    }
    void rearm() { closing_ = false; }

private:
    QDialog* dialog_;
    bool closing_ = false;
};

struct LookupWorld {
    std::unique_ptr<engine::Connection> host;
    std::unique_ptr<dataset::Database> db;
    std::unique_ptr<search::TF_PesquisaGlobal5> dialog;
    std::unique_ptr<CloseAfterPaint> closer;

    LookupWorld() {
        host = bench::throwAwayDatabase("lookups.db", hostdb::ReferenceData::Full);
        db = std::make_unique<dataset::Database>();
        db->setDatabaseName("Data_Base");
        db->setHandle(host->handle());
        dialog = std::make_unique<search::TF_PesquisaGlobal5>();
        closer = std::make_unique<CloseAfterPaint>(dialog.get());
        dialog->grid()->viewport()->installEventFilter(closer.get());
    }
    // One opening as F3 runs it; returns the rows listed.
    int open(const Search& search) {
        closer->rearm();
        int rows = 0;
        QObject::connect(
            dialog.get(), &QDialog::finished, dialog.get(),
            [&] { rows = dialog->query()->isActive() ? dialog->query()->recordCount() : 0; },
            Qt::SingleShotConnection);
        dialog->Open(search.sql, search.resultField, 1, 3, search::pgWordSearch, QString());
        return rows;
    }
    std::string finalStatement(const Search& search) const {
        return QStringList{"SELECT * FROM (", search.sql, ")", "/* Clausula WHERE */",
                           "/* Clausula ORDER BY */"}
            .join('\n')
            .toStdString();
    }
};

LookupWorld& world() {
    static LookupWorld instance;
    return instance;
}

void Lookup_Module(benchmark::State& state) {
    LookupWorld& w = world();
    const Search& search = searchFor(int(state.range(0)));
    int rows = 0;
    for (auto _ : state)
        rows = w.open(search);
    state.counters["rows"] = rows;
}

void Lookup_Engine(benchmark::State& state) {
    LookupWorld& w = world();
    const std::string text = w.finalStatement(searchFor(int(state.range(0))));
    long long rows = 0;
    for (auto _ : state) {
        engine::Statement statement = w.host->prepare(text);
        rows = bench::readEveryRow(statement);
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK(Lookup_Module)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Lookup_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    world(); // built before any clock runs
    bench::OwnTimeReporter reporter("Lookup_Module", "Lookup_Engine",
                                    {searchFor(0).name, searchFor(1).name},
                                    "per opening (goal: under 100 ms)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    world().dialog.reset();
    return 0;
}
