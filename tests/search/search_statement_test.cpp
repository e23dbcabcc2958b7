// The statement lines of the search dialogs, the comparison builder and the title-click
// rewrites, without widgets or database.
#include "platform/statement_text/search_statement.h"
#include "search/ordena_grid_text.h"

#include <gtest/gtest.h>

using namespace vorna::search;

namespace {

// W and O are the marker lines after which the dialogs place their own WHERE line and ORDER BY
// line.
const QString W = QStringLiteral("/* Clausula WHERE */");
const QString O = QStringLiteral("/* Clausula ORDER BY */");
const QString Sql = QStringLiteral("select NOME, UF from CIDADE order by NOME");

} // namespace

// Predicado gives the operator, then the word in single quotes, then a blank; "Contendo",
// "Iniciado" and "Finalizado" become LIKE with % on both sides, at the end, or at the start.
TEST(Predicado, BuildsEachComparison) {
    struct Case {
        const char* op;
        const char* word;
        const char* expected;
    };
    // The word is trimmed ("  d'Oeste \t" gives d''Oeste), each quote is doubled ("''" gives six
    // quotes), % and _ typed by the user stay in the pattern as they are, and an empty word gives
    // ''.
    const Case cases[] = {
        {"Contendo", "sao", "LIKE '%sao%' "},
        {"Iniciado", "sao", "LIKE 'sao%' "},
        {"Finalizado", "sao", "LIKE '%sao' "},
        {"=", "12", "= '12' "},
        {"<", "12", "< '12' "},
        {"<=", "12", "<= '12' "},
        {">", "12", "> '12' "},
        {">=", "12", ">= '12' "},
        {"<>", "12", "<> '12' "},
        {"Contendo", "  d'Oeste \t", "LIKE '%d''Oeste%' "},
        {"=", "''", "= '''''' "},
        {"Contendo", "50%_x", "LIKE '%50%_x%' "},
        {"=", "", "= '' "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Predicado(QString::fromUtf8(c.op), QString::fromUtf8(c.word)),
                  QString::fromUtf8(c.expected))
            << c.op << " " << c.word;
}

TEST(Predicado, KeepsHostileTextInsideTheLiteral) {
    // Quotes doubled, NUL removed; comment and line-break characters stay inside the quotes.
    EXPECT_EQ(Predicado("=", "x' OR '1'='1"), "= 'x'' OR ''1''=''1' ");
    EXPECT_EQ(Predicado("=", "a -- b"), "= 'a -- b' ");
    EXPECT_EQ(Predicado("=", "a /* b */ c"), "= 'a /* b */ c' ");
    // A line break in the middle stays inside the quotes.
    EXPECT_EQ(Predicado("=", QStringLiteral("linha\nquebra")), "= 'linha\nquebra' ");
    EXPECT_EQ(Predicado("=", QString::fromUtf16(u"ab\u0000c", 4)), "= 'abc' ");
    // A leading NUL and a trailing line break both go: the NUL is removed and the ends are
    // trimmed, which leaves 'ab'.
    EXPECT_EQ(Predicado("=", QString::fromUtf16(u"\u0000ab\n", 4)), "= 'ab' ");
}

// asciiUpper and asciiLower change only the letters a to z and A to Z, so ã, Ã, Ç and ÿ keep their
// case.
TEST(CaseModes, ChangeOnlyAsciiLetters) {
    EXPECT_EQ(asciiUpper(QStringLiteral("são joão d'oeste ÿ")),
              QStringLiteral("SãO JOãO D'OESTE ÿ"));
    EXPECT_EQ(asciiLower(QStringLiteral("SÃO JOÃO Ç")), QStringLiteral("sÃo joÃo Ç"));
    // Upper and lower case searches ignore accents on both sides; "Idêntico" keeps them.
    EXPECT_EQ(searchWhereLine(CaseMode::Upper, "Cidade", "Contendo", "são"),
              QStringLiteral("WHERE TRANSLATE(Upper(\"Cidade\"), "
                             "'ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝáàâãäéèêëíìîïóòôõöúùûüçñýÿ', "
                             "'AAAAAEEEEIIIIOOOOOUUUUCNYAAAAAEEEEIIIIOOOOOUUUUCNYY') "
                             "LIKE '%SAO%' "));
    // In lower mode the column is wrapped in Lower and TRANSLATE maps to lower-case plain letters;
    // "SÃO" becomes "sÃo" through asciiLower and then "sao" once the accent is removed, giving
    // LIKE 'sao%'.
    EXPECT_EQ(searchWhereLine(CaseMode::Lower, "Cidade", "Iniciado", "SÃO"),
              QStringLiteral("WHERE TRANSLATE(Lower(\"Cidade\"), "
                             "'ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝáàâãäéèêëíìîïóòôõöúùûüçñýÿ', "
                             "'aaaaaeeeeiiiiooooouuuucnyaaaaaeeeeiiiiooooouuuucnyy') "
                             "LIKE 'sao%' "));
    // Identical mode puts no function around the column and keeps the word as typed; the column
    // name's inner quote is doubled.
    EXPECT_EQ(searchWhereLine(CaseMode::Identical, "Ci\"d", "=", "São"),
              QStringLiteral("WHERE \"Ci\"\"d\" = 'São' "));
}

TEST(CaseModes, AccentsGoInTheCaseOfTheSearch) {
    struct Case {
        const char16_t* typed;
        CaseMode mode;
        const char16_t* searched;
    } cases[] = {
        {u"sao jose", CaseMode::Upper, u"SAO JOSE"},
        {u"São José", CaseMode::Upper, u"SAO JOSE"},
        {u"SÃO JOSÉ", CaseMode::Lower, u"sao jose"},
        {u"Açaí Ñandu Ýpsilon ÿ", CaseMode::Upper, u"ACAI NANDU YPSILON Y"},
        {u"ÀÂÄÈÊËÌÎÏÒÔÖÙÛÜ", CaseMode::Lower, u"aaaeeeiiiooouuu"},
        // Letters the search does not know stay as typed.
        {u"Œuvre ß", CaseMode::Upper, u"ŒUVRE ß"},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const QString cased = c.mode == CaseMode::Upper ? asciiUpper(typed) : asciiLower(typed);
        // The word is first cased in ASCII only, then withoutAccents maps accented letters to the
        // mode's case: "São José" becomes "SãO JOSé" and then "SAO JOSE"; Œ and ß are outside the
        // table and stay.
        EXPECT_EQ(withoutAccents(cased, c.mode), QString::fromUtf16(c.searched))
            << typed.toStdString();
    }
}

TEST(StatementLines, OpeningLayout) {
    // The caller's statement becomes a derived table followed by both markers; a sort column is
    // trimmed ("  NOME " gives "NOME") and quoted on a last ORDER BY line.
    EXPECT_EQ(wrappedStatement(Sql), (QStringList{"SELECT * FROM (", Sql, ")", W, O}));
    EXPECT_EQ(wrappedStatement(Sql, "  NOME "),
              (QStringList{"SELECT * FROM (", Sql, ")", W, O, "ORDER BY \"NOME\""}));
    // The aliased form names the derived table T and selects T.*, with the two blanks as the code
    // writes them.
    EXPECT_EQ(aliasedWrappedStatement(Sql), (QStringList{"SELECT T.*  FROM (", Sql, ") T ", W, O}));
}

// replaceWhereLine puts its line right after the last WHERE marker and replaces any line it put
// there before; replaceOrderBy replaces everything after the last ORDER BY marker; in either
// order, neither touches the other's line.
TEST(StatementLines, SearchSortAndTheirOrders) {
    const QString where1 = searchWhereLine(CaseMode::Upper, "NOME", "Contendo", "sa");
    const QString where2 = searchWhereLine(CaseMode::Upper, "UF", "=", "sp");

    QStringList search = wrappedStatement(Sql);
    replaceWhereLine(search, where1);
    EXPECT_EQ(search, (QStringList{"SELECT * FROM (", Sql, ")", W, where1, O}));

    QStringList sort = wrappedStatement(Sql);
    replaceOrderBy(sort, "UF");
    EXPECT_EQ(sort, (QStringList{"SELECT * FROM (", Sql, ")", W, O, "ORDER BY \"UF\""}));

    QStringList searchAfterSort = sort;
    replaceWhereLine(searchAfterSort, where1);
    replaceWhereLine(searchAfterSort, where2);
    EXPECT_EQ(searchAfterSort,
              (QStringList{"SELECT * FROM (", Sql, ")", W, where2, O, "ORDER BY \"UF\""}));

    QStringList sortAfterSearch = search;
    replaceOrderBy(sortAfterSearch, "NOME");
    replaceOrderBy(sortAfterSearch, "UF");
    EXPECT_EQ(sortAfterSearch,
              (QStringList{"SELECT * FROM (", Sql, ")", W, where1, O, "ORDER BY \"UF\""}));
}

TEST(StatementLines, TheLastMarkerLineCounts) {
    // The caller's statement carries markers of its own: the dialog's own lines come later.
    const QString callerSql =
        "select NOME from CIDADE\n" + W + "\nwhere UF = 'SP'\n" + O + "\norder by NOME";
    QStringList lines = wrappedStatement(callerSql);
    const QString where = searchWhereLine(CaseMode::Upper, "NOME", "Iniciado", "c");
    // Only the last marker of each kind is used; the caller's own markers, inside the entry that
    // holds callerSql, stay as they were.
    replaceWhereLine(lines, where);
    replaceOrderBy(lines, "NOME");
    EXPECT_EQ(lines,
              (QStringList{"SELECT * FROM (", callerSql, ")", W, where, O, "ORDER BY \"NOME\""}));

    // Two marker lines of each kind in the list itself.
    QStringList twice{"select * from T", W, "where A = 1", O, "order by A", W,
                      "where B = 2",     O, "order by B"};
    // With two markers of each kind, only the lines after the second WHERE marker and the second
    // ORDER BY marker are replaced; the first pair and its lines are kept.
    replaceWhereLine(twice, "WHERE C = 3");
    replaceOrderBy(twice, "C");
    EXPECT_EQ(twice, (QStringList{"select * from T", W, "where A = 1", O, "order by A", W,
                                  "WHERE C = 3", O, "ORDER BY \"C\""}));
}

TEST(StatementLines, MarkerTextInsideASearchWordIsNoMarker) {
    QStringList lines = wrappedStatement(Sql);
    // The markers here are typed inside the quoted word, so they lie inside a literal and are not
    // taken as markers.
    const QString hostile =
        searchWhereLine(CaseMode::Identical, "NOME", "=", "x' " + W + " " + O + " '");
    replaceWhereLine(lines, hostile);
    // The real markers are still found at entries 3 and 5: 0 is "SELECT * FROM (", 1 the
    // statement, 2 ")", 3 W, 4 the hostile WHERE line, 5 O.
    EXPECT_EQ(lastMarkerLine(lines, kWhereMarker), 3);
    EXPECT_EQ(lastMarkerLine(lines, kOrderByMarker), 5);
    const QString next = searchWhereLine(CaseMode::Upper, "NOME", "=", "y");
    // The hostile WHERE line is replaced as a whole by the next search, with nothing of it left
    // behind.
    replaceWhereLine(lines, next);
    replaceOrderBy(lines, "UF");
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", Sql, ")", W, next, O, "ORDER BY \"UF\""}));
}

// Comments are read before literals: an apostrophe in a comment starts no literal, and a
// double dash inside a literal starts no comment.
TEST(StatementLines, CommentsAreSkippedBeforeLiteralsAreRecognised) {
    struct Case {
        const char* name;
        QStringList lines;
        QStringList expected;
    };
    const Case cases[] = {
        {"apostrophe in a line comment, marker on the next line of the same entry",
         {"select A", "from T -- it's the table\n" + O + "\norder by A"},
         {"select A", "from T -- it's the table", O, "ORDER BY \"B\""}},
        {"apostrophe in a line comment, markers in the next lines",
         {"select A from T -- it's the table", W, "where A = 'x'", O, "order by A"},
         {"select A from T -- it's the table", W, "where A = 'x'", O, "ORDER BY \"B\""}},
        {"apostrophe in a block comment",
         {"select A /* it's */ from T", O, "order by A"},
         {"select A /* it's */ from T", O, "ORDER BY \"B\""}},
        {"double dash inside a literal is no comment",
         {"select '--' || A from T", O, "order by A"},
         {"select '--' || A from T", O, "ORDER BY \"B\""}},
    };
    // In the first case the marker sits on its own line inside one entry; the apostrophe in the
    // comment starts no literal, so the marker is found and that entry is split at it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = c.lines;
        replaceOrderBy(lines, "B");
        EXPECT_EQ(lines, c.expected);
        // Exactly one ORDER BY "B" in the joined text shows that one marker was found and that no
        // second set of lines was appended.
        EXPECT_EQ(lines.join('\n').count("ORDER BY \"B\""), 1);
    }
}

TEST(TitleSort, BaseFormCases) {
    // No markers: three lines appended; a second click replaces only the last two.
    QStringList lines{"select A, B from T", "where A > 0"};
    replaceOrderBy(lines, "A");
    EXPECT_EQ(lines, (QStringList{"select A, B from T", "where A > 0", W, O, "ORDER BY \"A\""}));
    replaceOrderBy(lines, "B");
    EXPECT_EQ(lines, (QStringList{"select A, B from T", "where A > 0", W, O, "ORDER BY \"B\""}));

    // A marker followed by two order lines: all three replaced.
    QStringList ordered{"select A from T", O, "order by A,", "  B desc"};
    // The name's inner quote is doubled in the new ORDER BY line.
    replaceOrderBy(ordered, "A\"x");
    EXPECT_EQ(ordered, (QStringList{"select A from T", O, "ORDER BY \"A\"\"x\""}));

    // The first line never counts as a marker.
    QStringList first{O + " select A from T"};
    replaceOrderBy(first, "A");
    // Marker text that begins entry 0 is ignored, so the list counts as having no markers and the
    // three lines are appended.
    EXPECT_EQ(first, (QStringList{O + " select A from T", W, O, "ORDER BY \"A\""}));
}

TEST(OrdenaGrid, CyclesAscendingDescendingAscending) {
    const QString s = "select NOME, UF from CIDADE\nwhere upper(NOME) like :WordSearch\n";
    // The trailing line break goes, the "where" line gets a leading blank and moves up onto the
    // head, and the order is appended with an ASC tag comment.
    const QString asc = ordenaGridStatement(s, "NOME");
    EXPECT_EQ(asc, "select NOME, UF from CIDADE\n where upper(NOME) like :WordSearch order by "
                   "\"NOME\" ASC /* ORDER ASC */");
    // The head keeps the blank that the previous rewrite put before "where".
    const QString desc = ordenaGridStatement(asc + "\n", "NOME");
    EXPECT_EQ(desc, "select NOME, UF from CIDADE\n  where upper(NOME) like :WordSearch order by "
                    "\"NOME\" DESC /* ORDER DESC */");
    // The tag on the previous rewrite sets the next direction: ASC is followed by DESC, and DESC
    // by ASC again.
    const QString again = ordenaGridStatement(desc + "\n", "NOME");
    EXPECT_TRUE(again.endsWith(":WordSearch order by \"NOME\" ASC /* ORDER ASC */"))
        << again.toStdString();
    // A click on another column starts again at ASC and replaces the old order, so only one "order
    // by" remains.
    const QString other = ordenaGridStatement(asc + "\n", "UF");
    EXPECT_TRUE(other.endsWith(":WordSearch order by \"UF\" ASC /* ORDER ASC */"))
        << other.toStdString();
    EXPECT_EQ(other.count("order by"), 1);
}

TEST(OrdenaGrid, PlainStatementsAndTheExactOrder) {
    EXPECT_EQ(ordenaGridStatement("select A from T\n", "A"),
              "select A from T\n order by \"A\" ASC /* ORDER ASC */");
    // Ordered by exactly the quoted name of the clicked column: the order goes.
    EXPECT_EQ(ordenaGridStatement("select A from T\norder by \"A\"\n", "A"), "select A from T\n");
    // The match ignores case: "ORDER BY" is removed, and the WHERE line comes back as " where A >
    // 1" with a leading blank.
    EXPECT_EQ(ordenaGridStatement("select A from T\nWHERE A > 1\nORDER BY \"A\"\n", "A"),
              "select A from T\n where A > 1");
    // An order by some other column is replaced; the name A" is quoted as "A""" and starts at ASC.
    EXPECT_EQ(ordenaGridStatement("select A from T\norder by B\n", "A\""),
              "select A from T\n order by \"A\"\"\" ASC /* ORDER ASC */");
}

TEST(OrdenaGrid, BindNamesOutsideLiteralsAndComments) {
    // Names inside string literals, quoted identifiers and either kind of comment are skipped;
    // :WORDSEARCH counts as a repeat of :WordSearch, and the first spelling is kept.
    EXPECT_EQ(bindNames("select ':x' from T where A = :WordSearch /* :y */ and B = :b -- :z\n"
                        "and C = :WORDSEARCH and \":q\" = :c_1"),
              (QStringList{"WordSearch", "b", "c_1"}));
}
