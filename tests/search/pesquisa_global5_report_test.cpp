// TF_PesquisaGlobal5Report: check boxes, selection tools, the active filter, the returned
// texts and the parameter record reset after every use.
#include "search_fixture.h"

#include "platform/dataset/query.h"
#include "platform/dataset/update_sql.h"
#include "platform/ui/module_application.h"
#include "search/pesquisa_global5_report.h"
#include "search/search_grid.h"
#include "support/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace vorna;
using namespace vorna::testing;
using Report = search::TF_PesquisaGlobal5Report;

namespace {

// These marker lines sit in the dialog's SQL list: the search condition follows W, and the
// active-flag filter is the last line, after O (see the expected list in the first test).
const QString W = QStringLiteral("/* Clausula WHERE */");
const QString O = QStringLiteral("/* Clausula ORDER BY */");
// SEL is the constant mark column, shown with an empty header. ATIVO is the flag column, which the
// grid keeps hidden, so four of the five columns are visible.
const QString MultiSql = QStringLiteral("select 0 SEL, DESCRICAO, UF, ID_CIDADE, ATIVO from CIDADE "
                                        "order by ID_CIDADE");

// One dialog is reused across every Open in a test, and errors that reach the application's
// handler are collected in `errors`.
class ReportTest : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        ui::ModuleApplication::instance().setExceptionHandler(
            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    }
    void TearDown() override {
        ui::ModuleApplication::instance().clearExceptionHandler();
        SearchFixture::TearDown();
    }
    // Turns on multiple selection. DefaultField 1 is the value the first test shows selecting
    // DESCRICAO in the field list.
    void fillMulti() {
        dialog.parametrosPesquisa.Sql = MultiSql;
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
        dialog.parametrosPesquisa.DefaultField = 1;
    }
    // The watch is installed before Open, because Open blocks while the dialog is modal. `act`
    // runs meanwhile and has to close it; the result is empty when the dialog is cancelled.
    std::optional<QStringList> open(std::function<void(QWidget*)> act) {
        auto watch = whenModal(std::move(act));
        auto result = dialog.Open();
        EXPECT_TRUE(watch->fired);
        return result;
    }
    // Compares the record with a default-constructed one, or with the literal defaults 1, 2 and 3.
    // Tests use it to show that Open resets the record after success, cancel and failure.
    bool atDefaults() const {
        const search::TParametrosPesquisa& p = dialog.parametrosPesquisa;
        const search::TParametrosPesquisa d;
        return p.Sql == d.Sql && p.ResultField == 1 && p.DefaultField == 2 &&
               p.DefaultOperator == 3 && p.nomeCampoAtivo.isEmpty() && p.Style == d.Style &&
               !p.utilizaMultiplasSelecao && !p.EscondeCheckAtivoInativo;
    }
    // Returns the headers of the grid columns that are not hidden, in model order.
    QStringList visibleColumns() {
        QStringList shown;
        for (int c = 0; c < dialog.grid()->model()->columnCount(); ++c)
            if (!dialog.grid()->isColumnHidden(c))
                shown << dialog.grid()->model()->headerData(c, Qt::Horizontal).toString();
        return shown;
    }

    Report dialog;
    QStringList errors;
};

} // namespace

// Rows 0, 2 and 4 are marked; row 1 is marked and then unmarked. OK returns the ResultField
// (DESCRICAO) text of the three marked rows.
TEST_F(ReportTest, MarkedRowsGiveTheirResultFieldTextsInResultOrder) {
    fillMulti();
    const auto result = open([&](QWidget* w) {
        EXPECT_EQ(w->focusWidget(), child<QLineEdit>(w, "Word_Search"));
        EXPECT_FALSE(child<QWidget>(w, "pnlMultiplasSelecao")->isHidden());
        EXPECT_FALSE(child<QWidget>(w, "pnlAtivo")->isHidden());
        EXPECT_TRUE(child<QCheckBox>(w, "chkAtivos")->isChecked());
        EXPECT_EQ(visibleColumns(), (QStringList{"", "DESCRICAO", "UF", "ID_CIDADE"}));
        auto* fields = child<QComboBox>(w, "ComboBox1");
        EXPECT_EQ(fields->count(), 3);
        EXPECT_EQ(fields->currentText(), "DESCRICAO");
        EXPECT_EQ(child<QComboBox>(w, "ComboBox2")->currentText(), "Contendo");
        // An empty word gives LIKE '%%', which matches every description. The trailing " AND ATIVO
        // = 1 " then keeps 6 of the 8 rows.
        EXPECT_EQ(dialog.query()->sql(),
                  (QStringList{"SELECT T.*  FROM (", MultiSql, ") T ", W,
                               caseWhere(true, "DESCRICAO", "LIKE '%%' "), O, " AND ATIVO = 1 "}));
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 6);
        for (int row : {0, 2, 4})
            clickCell(dialog.grid(), row, 0);
        clickCell(dialog.grid(), 1, 0); // on and off again
        clickCell(dialog.grid(), 1, 0);
        EXPECT_EQ(dialog.grid()->model()->index(2, 0).data(Qt::CheckStateRole), Qt::Checked);
        QTest::mouseClick(child<QToolButton>(w, "B_OK"), Qt::LeftButton);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QStringList{"São Paulo", "Santo André", "Rio de Janeiro"}));
    EXPECT_TRUE(atDefaults());
    EXPECT_FALSE(dialog.query()->isActive());
    EXPECT_EQ(count("1 = 1"), 8); // the marks never reach the database
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// ResultField 3 makes the dialog return ID_CIDADE texts. With both boxes checked the filter line
// is "" and all 8 rows show; with only inactive rows the filter is " AND ATIVO = 0 " and 2 rows
// show.
TEST_F(ReportTest, SelectionToolsAndTheInactiveRowsInRed) {
    fillMulti();
    dialog.parametrosPesquisa.ResultField = 3;
    const auto result = open([&](QWidget* w) {
        QTest::mouseClick(child<QCheckBox>(w, "chkInativos"), Qt::LeftButton);
        EXPECT_EQ(dialog.query()->sql().last(), "");
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 8);
        const QModelIndex niteroi = dialog.grid()->model()->index(6, 1);
        EXPECT_EQ(niteroi.data().toString(), "Niterói");
        EXPECT_EQ(niteroi.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(dialog.grid()->model()->index(5, 1).data(Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::black));
        QTest::mouseClick(child<QCheckBox>(w, "chkAtivos"), Qt::LeftButton);
        EXPECT_EQ(dialog.query()->sql().last(), " AND ATIVO = 0 ");
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 2);
        QTest::mouseClick(child<QCheckBox>(w, "chkAtivos"), Qt::LeftButton);

        dialog.grid()->setCurrentIndex(dialog.grid()->model()->index(3, 1));
        // Selecting all does not move the current row, so it stays at 3.
        QTest::mouseClick(child<QToolButton>(w, "b_SelecionarTodos"), Qt::LeftButton);
        EXPECT_EQ(dialog.query()->currentRow(), 3);
        QTest::mouseClick(child<QToolButton>(w, "b_DesmarcarTodos"), Qt::LeftButton);
        clickCell(dialog.grid(), 0, 0);
        clickCell(dialog.grid(), 7, 0);
        // After clearing, rows 0 and 7 are marked; inverting leaves rows 1 to 6 marked, whose IDs
        // are "2" to "7".
        QTest::mouseClick(child<QToolButton>(w, "b_InverterSelecao"), Qt::LeftButton);
        pressKey(child<QCheckBox>(w, "chkAtivos"), Qt::Key_Return); // Enter accepts here
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QStringList{"2", "3", "4", "5", "6", "7"}));
}

// A click marks row 1, and the double click marks row 3 and accepts, so two texts return.
TEST_F(ReportTest, DoubleClickMarksTheRowAndAccepts) {
    fillMulti();
    const auto result = open([&](QWidget*) {
        clickCell(dialog.grid(), 1, 0);
        doubleClickRow(dialog.grid(), 3);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QStringList{"Campinas", "Pau D'Arco"}));
}

// Enter in the word box searches for "camp". With a single match the dialog returns every field of
// that row in query order (SEL "0" through ATIVO "1") instead of the marked texts.
TEST_F(ReportTest, ASingleMatchReturnsTheWholeRowAndEnterInTheWordSearches) {
    fillMulti();
    const auto result = open([&](QWidget* w) {
        EXPECT_TRUE(w->isVisible()); // several rows at showing: it opened
        typeWord(w, "camp");
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_Return);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QStringList{"0", "Campinas", "SP", "2", "1"}));
}

// chkInativos starts unchecked, so unchecking chkAtivos leaves neither box checked. That click and
// the F3 search each show the message, and the SQL stays as it was.
TEST_F(ReportTest, WithNeitherBoxCheckedTheSearchOnlyShowsTheMessage) {
    fillMulti();
    const auto result = open([&](QWidget* w) {
        // Unchecking the last checked box is itself a click: the message comes at once.
        auto boxes = answerMessageBoxes({"OK", "OK"});
        const QStringList before = dialog.query()->sql();
        QTest::mouseClick(child<QCheckBox>(w, "chkAtivos"), Qt::LeftButton);
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_F3);
        const QString message =
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        EXPECT_EQ(boxes->texts, (QStringList{message, message}));
        EXPECT_EQ(dialog.query()->sql(), before);
        pressKey(dialog.grid(), Qt::Key_Escape);
    });
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(atDefaults());
}

// With the boxes hidden, the active filter stays on and the list holds the 6 active rows.
TEST_F(ReportTest, HiddenActiveBoxesKeepTheListAtActiveRows) {
    fillMulti();
    dialog.parametrosPesquisa.EscondeCheckAtivoInativo = true;
    open([&](QWidget* w) {
        EXPECT_TRUE(child<QCheckBox>(w, "chkAtivos")->isHidden());
        EXPECT_TRUE(child<QCheckBox>(w, "chkInativos")->isHidden());
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 6);
        pressKey(w, Qt::Key_Escape);
    });
}

// Without multiple selection both panels are hidden and every column shows. Down then Enter
// returns row 1's fields. The column set is rebuilt on each Open: 5 columns, then 2.
TEST_F(ReportTest, SingleSelectionReturnsTheCurrentRowAndColumnsFollowEachUse) {
    dialog.parametrosPesquisa.Sql = QStringLiteral("select DESCRICAO, UF from CIDADE order by 1");
    const auto result = open([&](QWidget* w) {
        EXPECT_TRUE(child<QWidget>(w, "pnlMultiplasSelecao")->isHidden());
        EXPECT_TRUE(child<QWidget>(w, "pnlAtivo")->isHidden());
        EXPECT_EQ(visibleColumns(), (QStringList{"DESCRICAO", "UF"}));
        pressKey(dialog.grid(), Qt::Key_Down);
        pressKey(dialog.grid(), Qt::Key_Return);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QStringList{"Niterói", "RJ"}));

    dialog.parametrosPesquisa.Sql =
        QStringLiteral("select DESCRICAO, UF, CODIGO, ID_CIDADE, DESCRICAO D2 from CIDADE");
    open([&](QWidget* w) {
        EXPECT_EQ(visibleColumns().size(), 5);
        pressKey(w, Qt::Key_Escape);
    });
    dialog.parametrosPesquisa.Sql = QStringLiteral("select UF, CODIGO from CIDADE");
    open([&](QWidget* w) {
        EXPECT_EQ(visibleColumns(), (QStringList{"UF", "CODIGO"}));
        pressKey(w, Qt::Key_Escape);
    });
}

// A missing column, the empty statement left after the reset, and eleven columns besides SEL each
// make Open return empty without showing the dialog and without calling the handler.
TEST_F(ReportTest, ErrorsInOpenAreSwallowedAndTheRecordIsReset) {
    bool shown = false;
    auto watch = whenModal([&](QWidget* w) {
        shown = true;
        w->close();
    });
    dialog.parametrosPesquisa.Sql = QStringLiteral("select NAO_EXISTE from CIDADE");
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_FALSE(dialog.Open().has_value());
    EXPECT_TRUE(atDefaults());
    EXPECT_FALSE(dialog.Open().has_value()); // an empty statement fails silently too
    // Eleven columns do not fit the grid.
    dialog.parametrosPesquisa.Sql = QStringLiteral(
        "select 0 SEL, 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J, 11 K from CIDADE");
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_FALSE(dialog.Open().has_value());
    // Every Open has returned: a dialog shown by one would have held it until the watch closed it.
    settle(*watch);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The SQL contains the word INATIVO but has no ATIVO column. The dialog still opens, the first
// search fails into the handler, and the grid stays empty.
TEST_F(ReportTest, AnInactiveWordWithoutTheFlagColumnFailsAtTheFirstSearch) {
    dialog.parametrosPesquisa.Sql =
        QStringLiteral("select DESCRICAO, UF from CIDADE where 'INATIVO' is not null");
    const auto result = open([&](QWidget* w) {
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the hourglass went back
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 0);
        pressKey(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(result.has_value());
}

namespace {

// Every component the dialog is known by can be found by its name: the table view, its fixed
// selection and active-flag columns (with their positions) and the update object of the marks.
TEST_F(ReportTest, NamedComponentsAreFindable) {
    // The object named cxGrid1DBTableView1 is the grid's model itself.
    auto* view = dialog.findChild<QAbstractItemModel*>("cxGrid1DBTableView1");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dialog.grid()->model(), view);
    for (const auto& [name, column] :
         {std::pair{"grdColunSelecionado", 0}, std::pair{"grdAtivo", 10}}) {
        QObject* named = dialog.findChild<QObject*>(name);
        ASSERT_NE(named, nullptr) << name;
        EXPECT_EQ(named->property("column").toInt(), column) << name;
    }
    auto* upd = dialog.findChild<dataset::UpdateSql*>("UPD_Query");
    ASSERT_NE(upd, nullptr);
    // The update object is present, and its insert, modify and delete statements are all empty.
    EXPECT_TRUE(upd->insertSql.isEmpty() && upd->modifySql.isEmpty() && upd->deleteSql.isEmpty());
}

} // namespace
