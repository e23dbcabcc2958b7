// Every grid of the module shows its query through the one query table model. For each
// configuration in use (the rule grid, a search list of every field, the report search with its
// marks and bound columns, the inconsistency grid and the plain data grid), Qt's model tester
// watches the model while the grid reads the rows as the user scrolls down, and while the query
// is read again after the table has changed.
#include "screen_driver.h"

#include "errors/inconsistency_form.h"
#include "forms/consult_form5.h"
#include "forms/db_grid.h"
#include "platform/dataset/data_source.h"
#include "platform/engine/transaction.h"
#include "platform/ui/query_table_model.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "search/search_grid.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace vorna::testing {
namespace {

using tax::Tax;

constexpr int kRules = 2500; // more than two of the query's batches
const QString kRuleList =
    QStringLiteral("select id_parametros_ibs, uf_destino from vorna_fis.parametros_ibs order by 1");

class GridModels : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        engine::Transaction work(host());
        for (int id = 1; id <= kRules; ++id)
            storeOne(id);
        work.commit();
    }

    void storeOne(int id) {
        storeRule("ibs", id, 2, engine::Value(std::string("SP")), noNumber(),
                  day(QDate(2026, 1, 1)), noDate());
        host().execute("insert into vorna_fis.inconsistencia_contabilizacao (codigo_empresa, data, "
                       "chave, especie, documento, descricao_erro) values (1, :d, :c, 'NF', '1', "
                       "'sem conta')",
                       {{"d", day(QDate(2026, 1, 1))}, {"c", id}});
    }

    // Drags the scroll bar to its end, as often as the grid has rows left to read.
    static int scrollToEnd(QAbstractItemView* view) {
        int scrolls = 0;
        while (view->model()->canFetchMore({}) && scrolls <= kRules) {
            view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            QCoreApplication::processEvents();
            ++scrolls;
        }
        return scrolls;
    }

    // The rules' keys as the model has them, each once.
    static QSet<qint64> keysShown(const ui::QueryTableModel* model, int keyColumn) {
        QSet<qint64> keys;
        for (int row = 0; row < model->rowCount(); ++row)
            keys.insert(model->index(row, keyColumn)
                            .data(ui::QueryTableModel::ValueRole)
                            .value<engine::Value>()
                            .toInt());
        return keys;
    }

    // The checks every configuration goes through: the first rows only on opening (unless the
    // screen counts its rows then), the rest read while scrolling, and after one more rule is
    // stored a re-read that shows exactly the table's rows.
    void scrollAndReadAgain(QAbstractItemView* view, int keyColumn, bool countedOnOpening) {
        auto* model = qobject_cast<ui::QueryTableModel*>(view->model());
        ASSERT_NE(model, nullptr);
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        dataset::Query* query = model->query();
        ASSERT_TRUE(query && query->isActive());

        if (!countedOnOpening) {
            EXPECT_GT(model->rowCount(), 0);
            EXPECT_LT(model->rowCount(), kRules); // a batch, not the table
            EXPECT_TRUE(model->canFetchMore({}));
            EXPECT_GE(scrollToEnd(view), 1);
        }
        EXPECT_FALSE(model->canFetchMore({}));
        EXPECT_EQ(model->rowCount(), kRules);
        EXPECT_EQ(keysShown(model, keyColumn).size(), kRules);

        storeOne(kRules + 1);
        query->close();
        query->open();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        if (!countedOnOpening) {
            EXPECT_LT(model->rowCount(), kRules);
        }
        scrollToEnd(view);
        EXPECT_EQ(model->rowCount(), kRules + 1);
        const QSet<qint64> keys = keysShown(model, keyColumn);
        EXPECT_EQ(keys.size(), kRules + 1); // none stale, none twice
        EXPECT_TRUE(keys.contains(kRules + 1));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }
};

TEST_F(GridModels, RuleGrid) {
    openScreen();
    ui::BandedGrid* rules = grid(Tax::IBS);
    ui::GridColumn* key = rules->columnByField("ID_PARAMETROS_IBS");
    ASSERT_NE(key, nullptr);
    scrollAndReadAgain(rules, key->index(), false);
}

TEST_F(GridModels, SearchListOfEveryField) {
    search::TF_PesquisaGlobal5 dialog;
    dataset::Query* query = dialog.query();
    query->setSql(QStringList{"SELECT * FROM (", kRuleList, ")", "/* Clausula WHERE */",
                              "/* Clausula ORDER BY */"});
    query->open();
    dialog.show();
    ASSERT_EQ(dialog.grid()->model()->columnCount(), 2);
    scrollAndReadAgain(dialog.grid(), 0, false);
}

TEST_F(GridModels, ReportSearchWithMarksAndBoundColumns) {
    search::TF_PesquisaGlobal5Report dialog;
    dialog.parametrosPesquisa.Sql = QStringLiteral(
        "select 0 SEL, id_parametros_ibs, uf_destino from vorna_fis.parametros_ibs order by 2");
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialog.parametrosPesquisa.DefaultField = 1;
    auto watch = whenModal([&](QWidget* w) {
        search::SearchGrid* shown = dialog.grid();
        EXPECT_EQ(shown->checkColumn(), 0);
        EXPECT_EQ(shown->fieldIndex(1), 1); // ID_PARAMETROS_IBS
        // The dialog counts the rows on opening (its marks loop over them), so they are all read.
        scrollAndReadAgain(shown, 1, true);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dialog.Open();
    EXPECT_TRUE(watch->fired);
}

TEST_F(GridModels, InconsistencyGrid) {
    std::unique_ptr<errors::TF_ProcessarContabilizacaoInconsistencia> inconsistencies(
        forms::createForm<errors::TF_ProcessarContabilizacaoInconsistencia>());
    inconsistencies->show();
    // Its footer counts the rows on opening, so they are all read then.
    scrollAndReadAgain(inconsistencies->cxGrid1, 2, true); // CHAVE
}

TEST_F(GridModels, PlainDataGrid) {
    dataset::Query query;
    query.setDatabaseName("Data_Base");
    query.setSql(kRuleList);
    query.open();
    dataset::DataSource source;
    source.setDataSet(&query);
    forms::TF_Consult_Form5 consult;
    auto* data = new forms::TDBGrid(consult.clientArea());
    data->setDataSource(&source);
    consult.clientLayout()->addWidget(data);
    consult.show();
    scrollAndReadAgain(data, 0, false);

    // Ctrl+End reaches the last rule even before the rows are read.
    query.close();
    query.open();
    data->setFocus();
    QTest::keyClick(data, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(data->currentIndex().row(), kRules);
}

} // namespace
} // namespace vorna::testing
