// The banded grid over 100,000 rules: what the view asks the model for one screenful, a full
// scroll painted page by page, and the reset after the rows are read again. Runs headless.
#include "platform/dataset/data_source.h"
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/query_table_model.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace vorna;

namespace {

// This is the number of rows inserted. It also sets where the screenful benchmark starts, in the
// middle.
constexpr int kRows = 100000;

// One database, query and grid for every case: building them is not what is measured.
struct GridWorld {
    // Declared first so it is destroyed last, after the connection to grid.db inside it has gone.
    QTemporaryDir dir;
    // The engine connection that owns the file. Its raw handle is also given to the dataset
    // database.
    std::unique_ptr<engine::Connection> host;
    std::unique_ptr<dataset::Database> db;
    dataset::Query rules;
    // Holds a pointer to rules, which is declared before it and therefore outlives it.
    dataset::DataSource source;
    // Declared last so it is destroyed first, before the source and query it reads.
    std::unique_ptr<ui::BandedGrid> grid;

    // Fills the table, then wraps the same SQLite handle in a dataset database named "Data_Base".
    // The query finds that database by this name. The grid is built over the open query.
    GridWorld() {
        host = engine::Connection::open(dir.filePath("grid.db").toStdString());
        engine::catalog::install(*host);
        host->execute("CREATE TABLE VORNA_FIS.REGRA (ID NUMBER PRIMARY KEY, NIVEL INTEGER, "
                      "UF VARCHAR2(2), CNAE VARCHAR2(10), NCM VARCHAR2(12), INICIO DATE, "
                      "FIM DATE, ALIQUOTA_UF NUMBER, ALIQUOTA_MUN NUMBER, TOTAL NUMBER, "
                      "EXPIRADA VARCHAR2(1), USUARIO VARCHAR2(30), CRIACAO DATE)");
        host->begin();
        // NIVEL cycles 1 to 6. Every seventh id, such as 7 or 14, gets EXPIRADA '1'.
        for (int id = 1; id <= kRows; ++id)
            host->execute("INSERT INTO VORNA_FIS.REGRA VALUES (:id, :nivel, 'SP', '4711302', "
                          "'0201.10.00', SYSDATE, NULL, 0.1, 0.05, 0.15, :exp, 'VORNA', SYSDATE)",
                          {{"id", id}, {"nivel", 1 + id % 6}, {"exp", id % 7 == 0 ? "1" : "0"}});
        host->commit();
        db = std::make_unique<dataset::Database>();
        db->setDatabaseName("Data_Base");
        db->setHandle(host->handle());
        rules.setDatabaseName("Data_Base");
        // Descending order puts id 100000 in row 0. The constant SELECIONADO column gives the
        // check-box column a field.
        rules.setSql("select r.*, '0' selecionado from vorna_fis.regra r order by id desc");
        rules.open();
        source.setDataSet(&rules);

        grid = std::make_unique<ui::BandedGrid>();
        // Each column below is attached to the band index returned here.
        const int band = grid->addBand({"Regra", true, {}, 0});
        for (const char* field :
             {"SELECIONADO", "EXPIRADA", "ID", "NIVEL", "UF", "CNAE", "NCM", "INICIO", "FIM",
              "ALIQUOTA_UF", "ALIQUOTA_MUN", "TOTAL", "USUARIO", "CRIACAO"}) {
            ui::GridColumnSpec definition;
            // The "View_BENCH" prefix plus the field name is how the two columns are found again
            // below.
            definition.name = QString("View_BENCH") + field;
            definition.fieldName = field;
            definition.caption = field;
            definition.band = band;
            definition.width = 70;
            definition.editable = true;
            definition.editor = QString(field) == "SELECIONADO" ? ui::GridEditorKind::CheckBox
                                                                : ui::GridEditorKind::Text;
            grid->addColumn(definition);
        }
        // The parameter screen's kind of painting rule: red expired rows, grey level keys.
        ui::GridColumn* expirada = grid->columnByName("View_BENCHEXPIRADA");
        ui::GridColumn* nivel = grid->columnByName("View_BENCHNIVEL");
        // The focused row overrides everything and returns early. Otherwise an expired row gets
        // red text, and the NIVEL cell also gets a grey background.
        grid->setCellStyleCallback(
            [this, expirada, nivel](int row, const ui::GridColumn& column, ui::CellStyle& style) {
                if (row == grid->focusedRow()) {
                    style.background = QColor(0x00, 0x00, 0x80);
                    style.textColor = Qt::white;
                    return;
                }
                if (grid->value(row, expirada).toText() == "1")
                    style.textColor = Qt::red;
                if (&column == nivel)
                    style.background = QColor(0xF0, 0xF0, 0xF0);
            });
        grid->setDataSource(&source);
        grid->resize(1280, 800);
        // Shown and given a size so that the viewport has an area to render. The offscreen
        // platform set in main keeps this headless.
        grid->show();
    }
};

// Built by whichever benchmark runs first. It is kept until main resets the grid.
GridWorld& world() {
    static GridWorld instance;
    return instance;
}

// The roles a delegate reads for each painted cell.
void BM_ModelDataScreenful(benchmark::State& state) {
    auto& w = world();
    QAbstractItemModel* model = w.grid->model();
    const int rows = 40;
    const int columns = model->columnCount();
    // 40 rows from the middle, read as Display, Foreground and Background roles for every column.
    const int first = kRows / 2;
    for (auto _ : state) {
        for (int r = first; r < first + rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model->index(r, c);
                benchmark::DoNotOptimize(model->data(index, Qt::DisplayRole));
                benchmark::DoNotOptimize(model->data(index, Qt::ForegroundRole));
                benchmark::DoNotOptimize(model->data(index, Qt::BackgroundRole));
            }
    }
    // For example, with the 14 columns defined above the counter would be 40 × 14 = 560 cells.
    state.counters["cells"] = rows * columns;
    state.SetItemsProcessed(state.iterations() * rows * columns);
}
BENCHMARK(BM_ModelDataScreenful)->Unit(benchmark::kMicrosecond);

// Painting one page at a time from the top to the bottom of the grid.
void BM_FullScrollPainted(benchmark::State& state) {
    auto& w = world();
    QScrollBar* bar = w.grid->verticalScrollBar();
    QPixmap canvas(w.grid->viewport()->size());
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        // Clamped to at least 1 so the loop still advances if the page step is zero.
        const int step = std::max(1, bar->pageStep());
        // The loop steps from 0 up to the maximum inclusive. pages counts how many positions were
        // rendered.
        for (int value = 0; value <= bar->maximum(); value += step, ++pages) {
            bar->setValue(value);
            w.grid->viewport()->render(&canvas);
        }
    }
    state.counters["pages"] = pages;
}
// A single iteration, so the counter reports the pages of one full scroll.
BENCHMARK(BM_FullScrollPainted)->Unit(benchmark::kMillisecond)->Iterations(1);

// The grid brought up to date after the query is read again (close and open is not measured).
void BM_ResetAfterReRead(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        // The close and reopen run between beginUpdate and endUpdate with the clock paused. Only
        // the two update calls are timed.
        w.grid->beginUpdate();
        state.PauseTiming();
        w.rules.close();
        w.rules.open();
        state.ResumeTiming();
        w.grid->endUpdate();
    }
}
BENCHMARK(BM_ResetAfterReRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication exists, because Qt chooses its platform plugin when the application
    // is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The static world would otherwise destroy the widget after the application.
    world().grid.reset(); // a widget must go before the application
    return 0;
}
