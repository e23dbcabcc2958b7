// TF_PesquisaGlobal: the word goes into the bound parameter WordSearch; titles sort through
// OrdenaGrid; Results keeps the last accepted row.
#include "search_fixture.h"

#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "search/pesquisa_global.h"
#include "search/search_grid.h"
#include "support/modal.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace vorna;
using namespace vorna::testing;

namespace {

// Uses a caller-written statement that binds :WordSearch together with a second parameter. The
// exception handler gathers reported errors so that tests can assert on them instead of seeing a
// message.
class PesquisaGlobalTest : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        ui::ModuleApplication::instance().setExceptionHandler(
            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        // uf_excluida = 'AL' leaves out Olho d'Água, so an unfiltered search lists 7 of the 8
        // rows.
        dialog.query()->setSql(
            QStringList{"select DESCRICAO \"Cidade\", UF, ID_CIDADE \"Id\" from CIDADE",
                        "where upper(DESCRICAO) like :WordSearch and UF <> :uf_excluida"});
        dialog.query()->setParam("uf_excluida", engine::Value("AL"));
        // Column 3, "Id", is the value Open returns.
        dialog.ResultField = 3;
        dialog.WordSearch = true;
    }
    void TearDown() override {
        ui::ModuleApplication::instance().clearExceptionHandler();
        SearchFixture::TearDown();
    }
    QString wordParam() {
        return QString::fromStdString(dialog.query()->param("WordSearch").toText());
    }

    search::TF_PesquisaGlobal dialog;
    QStringList errors;
};

} // namespace

TEST_F(PesquisaGlobalTest, ControlsAsCreated) {
    EXPECT_EQ(dialog.objectName(), "F_PesquisaGlobal");
    EXPECT_EQ(dialog.size(), QSize(426, 336));
    EXPECT_TRUE(child<QRadioButton>(&dialog, "RadioButton1")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&dialog, "RadioButton2")->font().italic());
    EXPECT_EQ(child<QToolButton>(&dialog, "B_Pesquisa")->text(), "&Pesquisar");
    EXPECT_EQ(child<QAction>(&dialog, "Pesquisar2")->text(), "&Localizar");
}

TEST_F(PesquisaGlobalTest, WordIsBoundTitlesCycleAndResultsAreKept) {
    auto watch = whenModal([&](QWidget* w) {
        auto* word = child<QLineEdit>(w, "Word_Search");
        EXPECT_EQ(w->focusWidget(), word);
        // The initial mode (RadioButton1) wraps the empty word on both sides, giving "%%".
        EXPECT_EQ(wordParam(), "%%");
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 7); // AL left out by the caller's parameter
        QTest::mouseClick(child<QRadioButton>(w, "RadioButton2"), Qt::LeftButton);
        // Surrounding blanks and the tab are dropped, and the word is uppercased. In the
        // RadioButton2 mode it becomes "S%", which matches the three names starting with S.
        typeWord(w, QStringLiteral(" s\t"));
        pressKey(word, Qt::Key_Return);
        EXPECT_EQ(wordParam(), "S%");
        // Unlike TF_PesquisaGlobal5, a search with several matches moves the focus to the grid.
        EXPECT_EQ(w->focusWidget(), dialog.grid());
        EXPECT_EQ(columnTexts(dialog.grid(), 0),
                  (QStringList{"São Paulo", "Santo André", "SÃO SEBASTIÃO"}));

        // Sorting joins the statement into one line, appends the order with a direction marker,
        // and flips between ASC and DESC on each click of the same title. The bound parameters
        // survive the reopen.
        clickTitle(dialog.grid(), 0);
        EXPECT_EQ(
            dialog.query()->sql(),
            QStringList{"select DESCRICAO \"Cidade\", UF, ID_CIDADE \"Id\" from CIDADE\n where "
                        "upper(DESCRICAO) like :WordSearch and UF <> :uf_excluida order by "
                        "\"Cidade\" ASC /* ORDER ASC */"});
        // Portuguese order: accents and case only break ties.
        EXPECT_EQ(columnTexts(dialog.grid(), 0),
                  (QStringList{"Santo André", "São Paulo", "SÃO SEBASTIÃO"}));
        clickTitle(dialog.grid(), 0);
        EXPECT_TRUE(dialog.query()->sql().join('\n').endsWith("\"Cidade\" DESC /* ORDER DESC */"));
        EXPECT_EQ(columnTexts(dialog.grid(), 0),
                  (QStringList{"SÃO SEBASTIÃO", "São Paulo", "Santo André"}));
        clickTitle(dialog.grid(), 0);
        EXPECT_TRUE(dialog.query()->sql().join('\n').endsWith("\"Cidade\" ASC /* ORDER ASC */"));
        EXPECT_EQ(dialog.query()->param("uf_excluida"), engine::Value("AL"));
        EXPECT_EQ(wordParam(), "S%");

        // RadioButton3 puts % only in front, giving "%O": names ending in O, still in ascending
        // order. Row 1 is Rio de Janeiro, so Open returns its Id, 6.
        QTest::mouseClick(child<QRadioButton>(w, "RadioButton3"), Qt::LeftButton);
        typeWord(w, "O");
        pressKey(dialog.grid(), Qt::Key_F3);
        EXPECT_EQ(wordParam(), "%O");
        EXPECT_EQ(columnTexts(dialog.grid(), 0),
                  (QStringList{"Pau D'Arco", "Rio de Janeiro", "São Paulo", "SÃO SEBASTIÃO"}));
        doubleClickRow(dialog.grid(), 1);
    });
    EXPECT_EQ(dialog.Open(), engine::Value(std::int64_t(6)));
    EXPECT_TRUE(watch->fired);
    // GetResults counts columns from 1 and reads the row last accepted.
    EXPECT_EQ(dialog.GetResults(1), engine::Value("Rio de Janeiro"));
    EXPECT_EQ(dialog.GetResults(2), engine::Value("RJ"));
    EXPECT_FALSE(dialog.query()->isActive());

    // The word is emptied at every showing; a cancel keeps the last accepted row.
    auto cancel = whenModal([&](QWidget* w) {
        EXPECT_TRUE(child<QLineEdit>(w, "Word_Search")->text().isEmpty());
        // The ending mode is still selected, so the emptied word gives "%" where the first mode
        // gave "%%".
        EXPECT_EQ(wordParam(), "%");
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_Escape); // nothing outside the grid
        EXPECT_TRUE(w->isVisible());
        pressKey(dialog.grid(), Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Open().isNull());
    EXPECT_TRUE(cancel->fired);
    // After the cancel, the row accepted before is still reported.
    EXPECT_EQ(dialog.GetResults(3), engine::Value(std::int64_t(6)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// With WordSearch off, the statement needs no parameter, and ResultField 2 returns UF. Clicking
// the title of the column it is already ordered by removes the order. São Paulo then comes first,
// so Return returns "SP". Results holds one value per column, 2 here.
TEST_F(PesquisaGlobalTest, ListAloneWithoutTheParameter) {
    dialog.WordSearch = false;
    dialog.ResultField = 2;
    dialog.query()->setSql(
        QStringList{"select DESCRICAO, UF from CIDADE", "order by \"DESCRICAO\""});
    auto watch = whenModal([&](QWidget* w) {
        EXPECT_TRUE(child<QWidget>(w, "Panel1")->isHidden());
        EXPECT_FALSE(child<QAction>(w, "Pesquisar1")->isEnabled());
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 8);
        clickTitle(dialog.grid(), 0); // ordered by exactly that name: the order goes
        EXPECT_EQ(dialog.query()->sql(), QStringList{"select DESCRICAO, UF from CIDADE\n"});
        pressKey(dialog.grid(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(), engine::Value("SP")); // São Paulo: no longer ordered by name
    EXPECT_TRUE(watch->fired);
    EXPECT_EQ(dialog.Results.size(), 2u);
}

// The statement lacks :WordSearch, so the failure goes to the handler and the grid stays empty.
// The later sort failure is shown in a message box instead, so the error count stays at 1.
TEST_F(PesquisaGlobalTest, MissingParameterAndFailedSortAreReported) {
    dialog.query()->setSql(QStringList{"select 'somewhere' LUGAR, DESCRICAO from CIDADE"});
    auto watch = whenModal([&](QWidget*) {
        EXPECT_EQ(errors, QStringList{"Parameter 'WordSearch' not found"});
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 0);
        // With the panel off, F3 neither searches nor reports again.
        dialog.WordSearch = false;
        pressKey(dialog.grid(), Qt::Key_F3); // no search without the panel
        EXPECT_EQ(errors.size(), 1);
        dialog.query()->open();
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 8);
        // "where" inside the literal cuts the statement: "Erro no filtro!" and the old one back.
        auto box = answerMessageBoxes({"OK"});
        clickTitle(dialog.grid(), 1);
        EXPECT_EQ(box->texts, QStringList{"Erro no filtro!"});
        EXPECT_EQ(dialog.query()->sql(),
                  QStringList{"select 'somewhere' LUGAR, DESCRICAO from CIDADE"});
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 8);
        pressKey(dialog.grid(), Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Open().isNull());
    EXPECT_TRUE(watch->fired);
    EXPECT_EQ(errors.size(), 1);
}
