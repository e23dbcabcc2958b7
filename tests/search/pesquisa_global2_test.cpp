// TF_PesquisaGlobal2: the same dialog with its own comparison order, no single-match
// acceptance, ROWID shown, Enter searching anywhere in the panel.
#include "search_fixture.h"

#include "platform/dataset/query.h"
#include "search/pesquisa_global5.h"
#include "search/search_grid.h"
#include "support/modal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace vorna;
using namespace vorna::testing;

TEST_F(SearchFixture, PesquisaGlobal2DiffersOnlyWhereItsVariantSays) {
    search::TF_PesquisaGlobal2 dialog;
    EXPECT_EQ(dialog.objectName(), "F_PesquisaGlobal2");
    EXPECT_EQ(dialog.size(), QSize(705, 440));
    EXPECT_EQ(child<QComboBox>(&dialog, "ComboBox2")->itemText(0), "Contendo");
    EXPECT_EQ(child<QComboBox>(&dialog, "ComboBox2")->itemText(1), "Iniciado");
    EXPECT_EQ(child<QAction>(&dialog, "Pesquisar1")->text(), "&Pesquisar");
    auto* button = child<QToolButton>(&dialog, "B_Pesquisa");
    EXPECT_EQ(button->text(), "&Pesquisar");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(child<QWidget>(&dialog, "Panel1")->isAncestorOf(button));
    EXPECT_EQ(dialog.findChild<QToolButton*>("B_Localiza"), nullptr);

    const QString sql = QStringLiteral("select ROWID, DESCRICAO \"Cidade\" from CIDADE order by 2");
    auto watch = whenModal([&](QWidget* w) {
        auto* word = child<QLineEdit>(w, "Word_Search");
        EXPECT_EQ(w->focusWidget(), word);
        const QPoint offCentre =
            w->frameGeometry().center() - w->screen()->availableGeometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 8); // rounding and frame
        auto* fields = child<QComboBox>(w, "ComboBox1");
        EXPECT_EQ(fields->count(), 2); // ROWID listed
        EXPECT_FALSE(dialog.grid()->isColumnHidden(0));
        fields->setCurrentIndex(1);
        typeWord(w, "campinas");
        // Enter in the comparison list searches; a single match stays listed.
        pressKey(child<QComboBox>(w, "ComboBox2"), Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(dialog.query()->sql().at(4), caseWhere(true, "Cidade", "LIKE '%CAMPINAS%' "));
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 1);
        EXPECT_EQ(w->focusWidget(), dialog.grid());
        // Enter on a case button searches too, then the grid again has the focus.
        typeWord(w, "AN");
        QTest::mouseClick(child<QRadioButton>(w, "RadioIdentico"), Qt::LeftButton);
        pressKey(child<QRadioButton>(w, "RadioIdentico"), Qt::Key_Return);
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 0); // "AN" as typed: none
        EXPECT_EQ(w->focusWidget(), dialog.grid());
        QTest::mouseClick(child<QRadioButton>(w, "RadioMaiuscula"), Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 2);
        pressKey(dialog.grid(), Qt::Key_Down);
        pressKey(dialog.grid(), Qt::Key_Return);
    });
    const engine::Value result = dialog.Open(sql, 2, 2, 1, search::pgWordSearch);
    EXPECT_TRUE(watch->fired);
    EXPECT_EQ(result, engine::Value("Santo André"));
    // The search word is not selected when it takes the focus.
    auto again = whenModal([&](QWidget* w) {
        EXPECT_TRUE(child<QLineEdit>(w, "Word_Search")->selectedText().isEmpty());
        pressKey(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Open(sql, 2, 2, 1, search::pgWordSearch).isNull());
    EXPECT_TRUE(again->fired);
}
