// TF_PesquisaGlobal5 driven as a user would: type, Enter, F3, title clicks, double click, Esc.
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
#include <QTest>
#include <QToolButton>

using namespace vorna;
using namespace vorna::testing;
using search::pgSingle;
using search::pgStyle;
using search::pgWordSearch;

namespace {

// Marker lines that every expected statement carries: lines() places the search predicate after W
// and the sort after O, so a test only passes when the dialog rebuilds its statement around these
// two markers.
const QString W = QStringLiteral("/* Clausula WHERE */");
const QString O = QStringLiteral("/* Clausula ORDER BY */");

// One dialog object serves every Open in a test, so the word, case mode and sort left by one
// showing are still there at the next, which TheLastWordIsShownSelectedButNotApplied depends on.
class PesquisaGlobal5Test : public SearchFixture {
protected:
    search::TF_PesquisaGlobal5 dialog;

    // The callback is registered to run once the dialog is modal, and Open blocks until the
    // callback closes it. The fired check catches an Open that returned without ever showing. The
    // first number picks the returned column counted from 1: 3 is "Id Cidade", so accepting
    // Campinas yields 2.
    engine::Value open(std::function<void(QWidget*)> act, pgStyle style = pgWordSearch,
                       const QString& orderField = {}) {
        auto watch = whenModal(std::move(act));
        const engine::Value result = dialog.Open(municipalitySql(), 3, 1, 3, style, orderField);
        EXPECT_TRUE(watch->fired);
        return result;
    }
    // Builds the expected statement line by line. For example, lines() with no arguments gives
    // five lines: "SELECT * FROM (", the municipality query, ")", W and O, which is the unfiltered
    // and unsorted form.
    QStringList lines(const QString& where = {}, const QString& order = {}) {
        QStringList l{"SELECT * FROM (", municipalitySql(), ")", W};
        if (!where.isEmpty())
            l << where;
        l << O;
        if (!order.isEmpty())
            l << order;
        return l;
    }
};

} // namespace

TEST_F(PesquisaGlobal5Test, ControlsAsCreated) {
    EXPECT_EQ(dialog.objectName(), "F_PesquisaGlobal5");
    EXPECT_EQ(dialog.windowTitle(), "Pesquisa ");
    EXPECT_EQ(dialog.size(), QSize(540, 438));
    // Other tests choose comparisons by index, so this order is load-bearing. Index 0 gives LIKE
    // 'X%', 1 gives LIKE '%X', 2 gives LIKE '%X%' and 3 gives =.
    auto* operators = child<QComboBox>(&dialog, "ComboBox2");
    QStringList entries;
    for (int i = 0; i < operators->count(); ++i)
        entries << operators->itemText(i);
    EXPECT_EQ(entries,
              (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_TRUE(child<QRadioButton>(&dialog, "RadioMaiuscula")->isChecked());
    // The search button starts disabled because the word is empty.
    EXPECT_FALSE(child<QToolButton>(&dialog, "B_Localiza")->isEnabled());
    EXPECT_EQ(child<QAction>(&dialog, "Pesquisar1")->text(), "&Localizar");
    EXPECT_EQ(child<QAction>(&dialog, "Pesquisar1")->shortcut(), QKeySequence(Qt::Key_F3));
    // The query is opened by Open and not by construction.
    EXPECT_FALSE(dialog.query()->isActive());
}

// "campi" becomes CAMPI inside LIKE '%CAMPI%', which only Campinas (id 2) matches, so Return
// accepts that row and Open returns 2 without any further input.
TEST_F(PesquisaGlobal5Test, EnterOnASingleMatchReturnsItsValueAtOnce) {
    QStringList seen;
    const engine::Value result = open([&](QWidget* w) {
        EXPECT_EQ(w->focusWidget(), child<QLineEdit>(w, "Word_Search"));
        // All eight fixture rows are listed before any search.
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 8);
        typeWord(w, "campi");
        EXPECT_TRUE(child<QToolButton>(w, "B_Localiza")->isEnabled());
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_Return);
        // The statement is copied here because the query is closed once the dialog accepts.
        seen = dialog.query()->sql();
    });
    EXPECT_EQ(result, engine::Value(std::int64_t(2)));
    EXPECT_EQ(seen, lines(caseWhere(true, "Cidade", "LIKE '%CAMPI%' ")));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.query()->isActive());
}

// AN is found in SANTO ANDRE and RIO DE JANEIRO and in no other name (CAMPINAS holds NA, not AN).
// The rows keep the id order, 3 then 6.
TEST_F(PesquisaGlobal5Test, SeveralMatchesKeepTheFocusAndTheFirstRowThenEscCancels) {
    const engine::Value result = open([&](QWidget* w) {
        auto* word = child<QLineEdit>(w, "Word_Search");
        typeWord(w, "an");
        pressKey(word, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->focusWidget(), word);
        EXPECT_EQ(columnTexts(dialog.grid(), 0), (QStringList{"Santo André", "Rio de Janeiro"}));
        // recNo counts from 1, so the first row stays current.
        EXPECT_EQ(dialog.query()->recNo(), 1);
        EXPECT_EQ(dialog.query()->sql(), lines(caseWhere(true, "Cidade", "LIKE '%AN%' ")));
        // Escape in the grid cancels, so Open returns a null value.
        pressKey(dialog.grid(), Qt::Key_Escape);
    });
    EXPECT_TRUE(result.isNull());
}

TEST_F(PesquisaGlobal5Test, NoMatchMovesTheFocusToTheGridAndOkOnTheEmptyListGivesNull) {
    // No municipality holds "Tóquio", with or without its accent.
    const engine::Value result = open([&](QWidget* w) {
        typeWord(w, QStringLiteral("tóquio"));
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_Return);
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 0);
        EXPECT_EQ(w->focusWidget(), dialog.grid());
        // The typed accent is removed before the predicate is built: "tóquio" is sent as TOQUIO.
        EXPECT_EQ(dialog.query()->sql(), lines(caseWhere(true, "Cidade", "LIKE '%TOQUIO%' ")));
        // Return on an empty grid still accepts, and the result is null because there is no row.
        pressKey(dialog.grid(), Qt::Key_Return);
    });
    EXPECT_TRUE(result.isNull());
}

// A search that ignores case ignores accents too, typed or stored; "&Idêntico" tells them apart.
TEST_F(PesquisaGlobal5Test, CaseInsensitiveSearchesIgnoreAccents) {
    struct Case {
        const char* radio;
        QString word;
        QStringList cities;
    } cases[] = {
        {"RadioMaiuscula", QStringLiteral("sao "), {"São Paulo", "SÃO SEBASTIÃO"}},
        {"RadioMaiuscula", QStringLiteral("SANTO ANDRÉ"), {"Santo André"}},
        {"RadioMinuscula", QStringLiteral("olho d'agua"), {"Olho d'Água das Flores"}},
        {"RadioMinuscula", QStringLiteral("NITEROI"), {"Niterói"}},
        {"RadioIdentico", QStringLiteral("Sao"), {}},
    };
    // Each case clicks its own radio button, because the case mode chosen in one showing persists
    // into the next.
    for (const Case& c : cases) {
        QStringList found;
        open([&](QWidget* w) {
            QTest::mouseClick(child<QRadioButton>(w, c.radio), Qt::LeftButton);
            typeWord(w, c.word);
            pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_F3);
            found = columnTexts(dialog.grid(), 0);
            pressKey(dialog.grid(), Qt::Key_Escape);
        });
        EXPECT_EQ(found, c.cities) << c.radio << " " << c.word.toStdString();
    }
}

TEST_F(PesquisaGlobal5Test, CaseModesAndComparisonsChosenWithTheMouse) {
    struct Case {
        const char* radio;
        int comparison;
        QString word;
        QString where;
        QStringList cities;
    };
    // In exact mode there is no TRANSLATE wrapper, and the word is compared as typed. With "=",
    // 'SÃO' equals no whole name, while LIKE 'SÃO%' matches only SÃO SEBASTIÃO.
    const Case cases[] = {
        {"RadioIdentico",
         3,
         QStringLiteral("SÃO"),
         QStringLiteral("WHERE \"Cidade\" = 'SÃO' "),
         {}},
        {"RadioIdentico",
         0,
         QStringLiteral("SÃO"),
         QStringLiteral("WHERE \"Cidade\" LIKE 'SÃO%' "),
         {QStringLiteral("SÃO SEBASTIÃO")}},
        {"RadioMinuscula",
         1,
         QStringLiteral("S"),
         caseWhere(false, "Cidade", "LIKE '%s' "),
         {"Olho d'Água das Flores", "Campinas"}},
        {"RadioMaiuscula",
         2,
         QStringLiteral("d'"),
         caseWhere(true, "Cidade", "LIKE '%D''%' "),
         {"Pau D'Arco", "Olho d'Água das Flores"}},
    };
    for (const Case& c : cases) {
        open([&](QWidget* w) {
            QTest::mouseClick(child<QRadioButton>(w, c.radio), Qt::LeftButton);
            child<QComboBox>(w, "ComboBox2")->setCurrentIndex(c.comparison);
            typeWord(w, c.word);
            pressKey(child<QComboBox>(w, "ComboBox2"), Qt::Key_F3);
            EXPECT_EQ(dialog.query()->sql(), lines(c.where)) << c.radio;
            QStringList cities = columnTexts(dialog.grid(), 0);
            // Only membership is compared, so both lists are sorted first.
            cities.sort();
            QStringList expected = c.cities;
            expected.sort();
            // A single match closes the dialog, so the grid is only compared while the dialog is
            // still open.
            if (w->isVisible()) {
                EXPECT_EQ(cities, expected) << c.radio;
                pressKey(dialog.grid(), Qt::Key_Escape);
            } else {
                EXPECT_EQ(expected.size(), 1) << c.radio; // accepted on a single match
            }
        });
    }
}

// "o" matches several rows. Sorting by UF puts the only AL row, Olho d'Água, first. Clicking
// Cidade twice stays ascending rather than flipping direction. The later search for "e" keeps the
// ORDER BY, and the sorted row 2 is Rio de Janeiro, whose id is 6.
TEST_F(PesquisaGlobal5Test, SortAfterSearchAndSearchAfterSortKeepEachOther) {
    const engine::Value result = open([&](QWidget* w) {
        auto* word = child<QLineEdit>(w, "Word_Search");
        typeWord(w, "o");
        pressKey(word, Qt::Key_Return); // several rows
        const QString where = caseWhere(true, "Cidade", "LIKE '%O%' ");
        clickTitle(dialog.grid(), 1); // UF
        EXPECT_EQ(dialog.query()->sql(), lines(where, "ORDER BY \"UF\""));
        EXPECT_EQ(columnTexts(dialog.grid(), 1).first(), "AL");
        clickTitle(dialog.grid(), 0); // Cidade, ascending again and again
        clickTitle(dialog.grid(), 0);
        EXPECT_EQ(dialog.query()->sql(), lines(where, "ORDER BY \"Cidade\""));
        typeWord(w, "e");
        pressKey(word, Qt::Key_F3);
        EXPECT_EQ(dialog.query()->sql(),
                  lines(caseWhere(true, "Cidade", "LIKE '%E%' "), "ORDER BY \"Cidade\""));
        // "Santo André" holds an E once its accent goes.
        EXPECT_EQ(columnTexts(dialog.grid(), 0),
                  (QStringList{"Niterói", "Olho d'Água das Flores", "Rio de Janeiro", "Santo André",
                               "SÃO SEBASTIÃO"}));
        doubleClickRow(dialog.grid(), 2);
    });
    EXPECT_EQ(result, engine::Value(std::int64_t(6)));
}

TEST_F(PesquisaGlobal5Test, InitialOrderFieldIsReplacedByTheFirstTitleClick) {
    open(
        [&](QWidget* w) {
            // The given order field " Código " is trimmed and quoted. Pau D'Arco has the smallest
            // code, 1505551, so it comes first.
            EXPECT_EQ(dialog.query()->sql(), lines({}, "ORDER BY \"Código\""));
            EXPECT_EQ(columnTexts(dialog.grid(), 0).first(), "Pau D'Arco");
            clickTitle(dialog.grid(), 2);
            // The title click replaces the initial order instead of adding to it.
            EXPECT_EQ(dialog.query()->sql(), lines({}, "ORDER BY \"Id Cidade\""));
            pressKey(w, Qt::Key_Escape);
        },
        pgWordSearch, QStringLiteral(" Código "));
}

// First argument 1 returns the ROWID column even though it is hidden in the grid and missing from
// the field list. "niter" matches only Niterói, whose ROWID is 7. In the second showing the
// earlier word is no longer applied, so one Down from row 1 lands on Campinas, and Return in the
// field list returns 2.
TEST_F(PesquisaGlobal5Test, RowIdIsHiddenAndLeftOutOfTheFieldListYetReturnable) {
    const QString sql = QStringLiteral("select ROWID, DESCRICAO \"Cidade\", UF from CIDADE "
                                       "order by ID_CIDADE");
    auto watch = whenModal([&](QWidget* w) {
        auto* fields = child<QComboBox>(w, "ComboBox1");
        QStringList entries;
        for (int i = 0; i < fields->count(); ++i)
            entries << fields->itemText(i);
        EXPECT_EQ(entries, (QStringList{"Cidade", "UF"}));
        EXPECT_EQ(fields->currentText(), "Cidade"); // DefaultField 2 counted with ROWID
        EXPECT_TRUE(dialog.grid()->isColumnHidden(0));
        EXPECT_FALSE(dialog.grid()->isColumnHidden(1));
        // The arrow keys move from the first visible cell; Enter in the field list accepts.
        EXPECT_EQ(dialog.grid()->currentIndex().column(), 1);
        pressKey(dialog.grid(), Qt::Key_Down);
        pressKey(dialog.grid(), Qt::Key_Down);
        // Two Down presses starting from record 1 reach record 3.
        EXPECT_EQ(dialog.query()->recNo(), 3);
        typeWord(w, "niter");
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_Return);
    });
    const engine::Value rowId = dialog.Open(sql, 1, 2, 3, pgWordSearch, {});
    EXPECT_TRUE(watch->fired);
    EXPECT_EQ(rowId, engine::Value(std::int64_t(7)));

    auto fieldList = whenModal([&](QWidget* w) {
        pressKey(dialog.grid(), Qt::Key_Down);
        pressKey(child<QComboBox>(w, "ComboBox1"), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(sql, 1, 2, 3, pgWordSearch, {}), engine::Value(std::int64_t(2)));
    EXPECT_TRUE(fieldList->fired);
}

// In single style the search panel is hidden, and F3 leaves the statement unchanged. Sorting by
// Cidade puts Campinas first, and Return accepts it, returning its id 2.
TEST_F(PesquisaGlobal5Test, SingleStyleHasNoSearchButSortsAndAccepts) {
    const engine::Value result = open(
        [&](QWidget* w) {
            EXPECT_TRUE(child<QWidget>(w, "Panel1")->isHidden());
            EXPECT_TRUE(child<QToolButton>(w, "B_Localiza")->isHidden());
            EXPECT_FALSE(child<QAction>(w, "Pesquisar1")->isEnabled());
            EXPECT_EQ(w->focusWidget(), dialog.grid());
            const QStringList before = dialog.query()->sql();
            pressKey(dialog.grid(), Qt::Key_F3);
            EXPECT_EQ(dialog.query()->sql(), before);
            clickTitle(dialog.grid(), 0);
            EXPECT_EQ(columnTexts(dialog.grid(), 0).first(), "Campinas");
            pressKey(dialog.grid(), Qt::Key_Return);
        },
        pgSingle);
    EXPECT_EQ(result, engine::Value(std::int64_t(2)));
}

// The first showing leaves the word "an" and lowercase mode behind. The next showing shows them
// again, with the word selected, but runs the plain statement over all eight rows.
TEST_F(PesquisaGlobal5Test, TheLastWordIsShownSelectedButNotApplied) {
    open([&](QWidget* w) {
        QTest::mouseClick(child<QRadioButton>(w, "RadioMinuscula"), Qt::LeftButton);
        typeWord(w, "an");
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_F3);
        pressKey(w, Qt::Key_Escape);
    });
    open([&](QWidget* w) {
        auto* word = child<QLineEdit>(w, "Word_Search");
        EXPECT_EQ(word->text(), "an");
        EXPECT_EQ(word->selectedText(), "an");
        EXPECT_TRUE(child<QRadioButton>(w, "RadioMinuscula")->isChecked());
        EXPECT_TRUE(child<QToolButton>(w, "B_Localiza")->isEnabled());
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 8);
        EXPECT_EQ(dialog.query()->sql(), lines());
        QTest::mouseClick(child<QToolButton>(w, "B_Cancela"), Qt::LeftButton);
    });
}

// The added row has a NULL name, so the table holds nine rows. An empty word with Contendo becomes
// LIKE '%%', which leaves out the NULL row and lists 8. The same empty word with "=" lists none.
// F3 searches even though the button is disabled.
TEST_F(PesquisaGlobal5Test, AnEmptyWordListsNonNullRowsWithContendoAndNothingWithEquals) {
    host->execute("INSERT INTO CIDADE VALUES (9, NULL, 'SP', '0000000', 1)");
    open([&](QWidget* w) {
        typeWord(w, "");
        EXPECT_FALSE(child<QToolButton>(w, "B_Localiza")->isEnabled());
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_F3);
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 8);
        child<QComboBox>(w, "ComboBox2")->setCurrentIndex(3);
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_F3);
        EXPECT_EQ(dialog.grid()->model()->rowCount(), 0);
        QTest::mouseClick(child<QToolButton>(w, "B_OK"), Qt::LeftButton);
    });
}

// The bad column makes Open throw before the dialog is shown, so the modal watch must never fire,
// and the query is left closed.
TEST_F(PesquisaGlobal5Test, ARejectedStatementLeavesOpenBeforeShowing) {
    bool shown = false;
    auto watch = whenModal([&](QWidget* w) {
        shown = true;
        w->close();
    });
    EXPECT_ANY_THROW(dialog.Open("select NAO_EXISTE from CIDADE", 1, 1, 1, pgWordSearch, {}));
    // Open has returned: a dialog it had shown would have held it until the watch closed it.
    settle(*watch);
    EXPECT_FALSE(watch->fired);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dialog.query()->isActive());
}
