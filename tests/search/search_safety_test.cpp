// A search word never changes a statement beyond its string literal; sorting quotes names.
#include "search_fixture.h"

#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "search/pesquisa_global.h"
#include "search/pesquisa_global5.h"
#include "search/search_grid.h"
#include "support/modal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace vorna;
using namespace vorna::testing;

namespace {

class SearchSafetyTest : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        // Any exception that reaches the application handler during a test is added to `errors`,
        // and each test checks at its end that the list is empty.
        ui::ModuleApplication::instance().setExceptionHandler(
            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        // The ten hostile names get ids 100 to 109; with the fixture's eight rows the table then
        // holds 18 rows.
        int id = 100;
        for (const QString& name : hostileNames())
            host->execute("INSERT INTO CIDADE VALUES (:id, :nome, 'XX', '0', 1)",
                          {{"id", id++}, {"nome", name.toStdString()}});
    }
    void TearDown() override {
        ui::ModuleApplication::instance().clearExceptionHandler();
        SearchFixture::TearDown();
    }
    // Names holding a quote, comment openers and closers, the LIKE wildcards % and _, a line break
    // and a lone apostrophe; "abc" is the row that the word with an inner NUL must find.
    static QStringList hostileNames() {
        return {"x' OR '1'='1", "a -- b",        "a /* b", "c */ d", "50%",
                "a_b",          "linha\nquebra", "abc",    "'",      "Olho d'Água"};
    }
    QStringList errors;
};

} // namespace

TEST_F(SearchSafetyTest, HostileWordsMatchOnlyAsLiterals) {
    struct Case {
        QString word;
        QStringList expected; // the names "=" finds
    };
    // Cases that expect no rows are words that would change the statement if they were pasted
    // outside a literal; finding nothing shows they were compared only as text.
    const Case cases[] = {
        {"x' OR '1'='1", {"x' OR '1'='1"}},
        {"' OR 1=1 --", {}},
        {"a -- b", {"a -- b"}},
        {"a /* b", {"a /* b"}},
        {"c */ d", {"c */ d"}},
        {"*/ OR 1=1 /*", {}},
        {"50%", {"50%"}},
        {"a_b", {"a_b"}},
        {"linha\nquebra", {"linha\nquebra"}},
        {QString::fromUtf16(u"ab\u0000c", 4), {"abc"}}, // NUL removed
        {"'", {"'"}},
        {"') union select 1,2,3,4 from CIDADE --", {}},
    };
    search::TF_PesquisaGlobal5 dialog;
    for (const Case& c : cases) {
        auto watch = whenModal([&](QWidget* w) {
            // The "Idêntico" button and the "=" operator at combo index 3 give an exact comparison
            // that keeps case and accents.
            QTest::mouseClick(child<QRadioButton>(w, "RadioIdentico"), Qt::LeftButton);
            child<QComboBox>(w, "ComboBox2")->setCurrentIndex(3); // "="
            typeWord(w, c.word);
            pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_F3);
            QStringList found = columnTexts(dialog.grid(), 0);
            // A single match is accepted and closes the dialog, so the grid can no longer be read;
            // `found` then becomes the expected list when one name was expected, and otherwise
            // "<accepted>", which equals no expected list.
            if (!w->isVisible()) // a single match was accepted
                found = c.expected.size() == 1 ? c.expected : QStringList{"<accepted>"};
            EXPECT_EQ(found, c.expected) << c.word.toStdString();
            // The statement is the dialog's own lines: one WHERE line, nothing after the marker.
            const QStringList lines = dialog.query()->sql();
            // Six lines are the five of the wrapped statement plus one WHERE line after the WHERE
            // marker; entry 5 being the ORDER BY marker shows that nothing follows it.
            EXPECT_EQ(lines.size(), 6);
            EXPECT_EQ(lines.at(5), "/* Clausula ORDER BY */");
            if (w->isVisible())
                pressKey(w, Qt::Key_Escape);
        });
        const engine::Value value =
            dialog.Open(municipalitySql(), 1, 1, 4, search::pgWordSearch, {});
        EXPECT_TRUE(watch->fired);
        // When one name was expected, Open returns that row's value, and its text must equal the
        // name.
        if (c.expected.size() == 1) {
            EXPECT_EQ(QString::fromStdString(value.toText()), c.expected.first());
        }
    }
    // Still 18 rows, 8 from the fixture and 10 inserted above: no word deleted or added a row.
    EXPECT_EQ(count("1 = 1"), 18);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(SearchSafetyTest, QuotedNamesInSearchAndSort) {
    // The alias is written with its inner quote doubled, so the column title is Ci"dade.
    const QString sql = QStringLiteral("select DESCRICAO \"Ci\"\"dade\", UF from CIDADE");
    search::TF_PesquisaGlobal5 dialog;
    auto watch = whenModal([&](QWidget* w) {
        child<QComboBox>(w, "ComboBox2")->setCurrentIndex(0); // "Iniciado"
        typeWord(w, "a");
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_F3);
        // Entry 4 is the WHERE line: "a" in upper mode with "Iniciado" becomes LIKE 'A%', and the
        // column keeps its doubled quote.
        EXPECT_EQ(dialog.query()->sql().at(4), caseWhere(true, "Ci\"\"dade", "LIKE 'A%' "));
        clickTitle(dialog.grid(), 0);
        // Clicking the title adds an ORDER BY line that quotes the name the same way.
        EXPECT_EQ(dialog.query()->sql().last(), "ORDER BY \"Ci\"\"dade\"");
        // Only the rows starting with "a" pass the search, and they come back in the order of the
        // clicked column.
        EXPECT_EQ(columnTexts(dialog.grid(), 0), (QStringList{"a -- b", "a /* b", "a_b", "abc"}));
        pressKey(w, Qt::Key_Escape);
    });
    dialog.Open(sql, 1, 1, 1, search::pgWordSearch, {});
    EXPECT_TRUE(watch->fired);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(SearchSafetyTest, TheParameterisedDialogNeverPastesTheWord) {
    search::TF_PesquisaGlobal dialog;
    const QStringList statement{"select DESCRICAO, ID_CIDADE from CIDADE",
                                "where upper(DESCRICAO) like :WordSearch"};
    dialog.query()->setSql(statement);
    dialog.WordSearch = true;
    auto watch = whenModal([&](QWidget* w) {
        typeWord(w, "x' OR '1'='1");
        pressKey(child<QLineEdit>(w, "Word_Search"), Qt::Key_Return);
        // The statement lines are unchanged after the search: the word reaches the database only
        // through the :WordSearch parameter.
        EXPECT_EQ(dialog.query()->sql(), statement);
        // Only the row that holds the quoted text is found, so the quotes in the word stayed data.
        EXPECT_EQ(columnTexts(dialog.grid(), 0), QStringList{"x' OR '1'='1"});
        pressKey(dialog.grid(), Qt::Key_Escape);
    });
    dialog.Open();
    EXPECT_TRUE(watch->fired);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
