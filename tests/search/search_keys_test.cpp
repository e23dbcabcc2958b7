// The keys of the search dialogs from every control the user can reach with Tab: no button
// takes the focus, and F3 searches wherever the focus is (the grid included).
#include "search_fixture.h"

#include "platform/dataset/query.h"
#include "search/pesquisa_global.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "search/search_grid.h"
#include "support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace vorna;
using namespace vorna::testing;

namespace {

QString nameOf(QWidget* w) {
    return w ? w->objectName() + " (" + w->metaObject()->className() + ")" : "none";
}

// The controls Tab reaches from `first`, in order, until it comes back or stays put.
QList<QWidget*> tabStops(QWidget* first) {
    QList<QWidget*> stops{first};
    first->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(first->window()));
    first->setFocus();
    for (QWidget* now = first; now && stops.size() < 30;) {
        QTest::keyClick(now, Qt::Key_Tab);
        now = first->window()->focusWidget();
        if (!now || stops.contains(now))
            break;
        stops << now;
    }
    return stops;
}

// Only the fields, lists, case buttons, check boxes and the grid take the focus.
void expectNoButtonAmong(const QList<QWidget*>& stops) {
    for (QWidget* w : stops) {
        const bool pushOrTool = qobject_cast<QAbstractButton*>(w) &&
                                !qobject_cast<QRadioButton*>(w) && !w->inherits("QCheckBox");
        EXPECT_FALSE(pushOrTool) << nameOf(w).toStdString();
    }
}

// Types a word no row holds (so no single match closes the dialog), tabs to stop `index` and
// presses F3 there; returns the control that had the focus.
QWidget* pressF3At(QWidget* dialog, int index, const QString& word) {
    typeWord(dialog, word);
    QWidget* at = dialog->focusWidget();
    for (int i = 0; i < index && at; ++i) {
        QTest::keyClick(at, Qt::Key_Tab);
        at = dialog->focusWidget();
    }
    if (at)
        QTest::keyClick(at, Qt::Key_F3);
    return at;
}

class SearchKeys : public SearchFixture {};

// TF_PesquisaGlobal5, TF_PesquisaGlobal2 (search button in the panel) and
// TF_PesquisaGlobal5Report (selection tools): F3 searches from every control Tab reaches.
TEST_F(SearchKeys, F3SearchesFromEveryControlOfTheWordSearchDialogs) {
    search::TF_PesquisaGlobal5 global5;
    search::TF_PesquisaGlobal2 global2;
    search::TF_PesquisaGlobal5Report report;
    report.parametrosPesquisa.Sql = QStringLiteral(
        "select 0 SEL, DESCRICAO, UF, ID_CIDADE, ATIVO from CIDADE order by ID_CIDADE");
    report.parametrosPesquisa.utilizaMultiplasSelecao = true;
    report.parametrosPesquisa.DefaultField = 1;
    struct Variant {
        search::WordSearchDialog* dialog;
        std::function<void()> open;
    };
    const Variant variants[] = {
        {&global5, [&] { global5.Open(municipalitySql(), 3, 1, 3, search::pgWordSearch, {}); }},
        {&global2, [&] { global2.Open(municipalitySql(), 3, 1, 3, search::pgWordSearch); }},
        {&report, [&] { report.Open(); }},
    };
    for (const Variant& v : variants) {
        const std::string name = v.dialog->objectName().toStdString();
        auto watch = whenModal([&](QWidget* w) {
            const QList<QWidget*> stops = tabStops(child<QLineEdit>(w, "Word_Search"));
            expectNoButtonAmong(stops);
            EXPECT_TRUE(stops.contains(v.dialog->grid())) << name;
            for (int i = 0; i < stops.size(); ++i) {
                const QString typed = QStringLiteral("XQ%1").arg(i);
                QWidget* at = pressF3At(w, i, typed);
                EXPECT_EQ(at, stops[i]) << name << " stop " << i;
                EXPECT_TRUE(v.dialog->query()->sql().join('\n').contains(typed))
                    << name << ": F3 in " << nameOf(at).toStdString();
                ASSERT_TRUE(w->isVisible()) << name;
            }
            QTest::keyClick(v.dialog->grid(), Qt::Key_Escape);
        });
        v.open();
        EXPECT_TRUE(watch->fired) << name;
    }
}

// TF_PesquisaGlobal: its search button stays out of the Tab order; F3 searches from the grid.
TEST_F(SearchKeys, GlobalSearchButtonTakesNoFocusAndF3SearchesFromTheGrid) {
    search::TF_PesquisaGlobal dialog;
    dialog.query()->setSql(
        QStringList{"select DESCRICAO \"Cidade\", UF, ID_CIDADE \"Id\" from CIDADE",
                    "where upper(DESCRICAO) like :WordSearch"});
    dialog.ResultField = 3;
    dialog.WordSearch = true;
    auto watch = whenModal([&](QWidget* w) {
        const QList<QWidget*> stops = tabStops(child<QLineEdit>(w, "Word_Search"));
        expectNoButtonAmong(stops);
        EXPECT_TRUE(stops.contains(dialog.grid()));
        typeWord(w, "XQ");
        dialog.grid()->setFocus();
        QTest::keyClick(dialog.grid(), Qt::Key_F3);
        EXPECT_EQ(dialog.query()->param("WordSearch"), engine::Value("%XQ%"));
        QTest::keyClick(dialog.grid(), Qt::Key_Escape);
    });
    dialog.Open();
    EXPECT_TRUE(watch->fired);
}

} // namespace
