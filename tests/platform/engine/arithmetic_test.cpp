// Numbers as Oracle's NUMBER computes them: exact decimals, operators with Oracle's precedence,
// errors instead of silently wrong results, and statements of any length.
#include "platform/engine/connection.h"
#include "support/engine_database.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorna::engine;

namespace {

// A case's expected text, or, when it starts with "ORA-", the code its error must carry. Where
// the server's answer differs, `onServer` is it and `why` says why the difference is accepted.
struct Case {
    // Run through queryValue, so only the first column of the first row is compared.
    std::string sql;
    // Compared whole, or only as a prefix when it begins with "ORA-"; "<null>" stands for a NULL
    // result.
    std::string expected;
    // Named binds, empty for a statement that has no parameters.
    Binds binds = {};
    // Used instead of expected only on the PostgreSQL engine; check requires it and why to be both
    // set or both empty.
    std::string onServer = {};
    std::string why = {};
};

// Parameterised on EngineKind, so every test body runs once per engine listed in
// INSTANTIATE_TEST_SUITE_P, each time on the fresh database that SetUp builds.
class Arithmetic : public ::testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override {
        // DUAL gets exactly one row, so each "from dual" query yields one row; VORNA_FIS.T is
        // schema-qualified and left empty for each test to fill.
        database = std::make_unique<vorna::testing::EngineDatabase>(GetParam());
        db = &database->connection();
        db->execute("CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        db->execute("INSERT INTO DUAL VALUES ('X')");
        db->execute("CREATE TABLE VORNA_FIS.T (ID NUMBER, TAXA NUMBER, NOME VARCHAR2(60))");
    }

    // The first column of the first row as text, "<null>" for NULL, or the error's text.
    std::string outcome(const Case& c) {
        // Only Error is caught, turning a failure into its message so that check can compare it
        // with an expected code; any other exception ends the test.
        try {
            Value v = db->queryValue(c.sql, c.binds);
            return v.isNull() ? "<null>" : v.toText();
        } catch (const Error& e) {
            return e.what();
        }
    }

    // Runs every case and keeps going after a mismatch (EXPECT), so one run reports each failing
    // case together with its SQL.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // ASSERT stops the whole test at the first case that sets only one of onServer and
            // why.
            ASSERT_EQ(c.onServer.empty(), c.why.empty()) << "a server's answer needs its reason";
            // On the file engine a case's onServer is ignored and expected always applies.
            const bool server = GetParam() == EngineKind::Postgres && !c.onServer.empty();
            const std::string& expected = server ? c.onServer : c.expected;
            const std::string got = outcome(c);
            // rfind at position 0 is a prefix test. For an error the message may go on after the
            // code: with expected "ORA-01476" only the first 9 characters of got are compared. Any
            // other expectation, including a server's syntax message, must match exactly.
            if (expected.rfind("ORA-", 0) == 0)
                EXPECT_EQ(got.substr(0, expected.size()), expected) << c.sql << " -> " << got;
            else
                EXPECT_EQ(got, expected) << c.sql;
        }
    }

    // Unlike outcome, errors are not caught here. Rows come back in the order the statement
    // produces them, so ORDER BY results can be compared as whole vectors.
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> out;
        Statement st = db->prepare(sql);
        while (st.step())
            out.push_back(st.column(0).isNull() ? "<null>" : st.column(0).toText());
        return out;
    }

    // Owns the engine database; db points into it and stays valid only while this member lives.
    std::unique_ptr<vorna::testing::EngineDatabase> database;
    Connection* db = nullptr;
};

TEST_P(Arithmetic, DecimalResultsAsOracleGivesThem) {
    // The stored 0.29 lets the same arithmetic be checked on a table column as well as on literals
    // and binds.
    db->execute("insert into vorna_fis.t (id, taxa) values (1, 0.29)");
    // In binary doubles 0.29 * 100 and 1.15 * 100 fall just below 29 and 115, and 0.1 + 0.2
    // differs from 0.3, so the trunc and equality cases here pass only when the engines compute in
    // decimal. For the large bind, 1234567890123.45 * 0.29 = 358024688135.8005; divided by 100
    // that is 3580246881.358005, which truncates to 3580246881.35.
    check({
        {"select trunc(4.35, 2) from dual", "4.35"},
        {"select trunc(taxa * 100) from vorna_fis.t", "29"},
        {"select trunc(:aliquota, 2) from dual", "0.29", {{"aliquota", 0.29}}},
        {"select count(*) from dual where 0.1 + 0.2 = 0.3", "1"},
        {"select 0.1 + 0.2 from dual", "0.3"},
        {"select count(*) from dual where 0.3 - 0.1 = 0.2", "1"},
        {"select count(*) from vorna_fis.t where taxa * 3 = 0.87", "1"},
        {"select trunc(1.15 * 100) from dual", "115"},
        {"select trunc(:valor * :aliquota / 100, 2) from dual",
         "8.2",
         {{"valor", 8.2}, {"aliquota", 100.0}}},
        {"select trunc(:valor * :aliquota / 100, 2) from dual",
         "3580246881.35",
         {{"valor", 1234567890123.45}, {"aliquota", 0.29}}},
        {"select 1000000000000.05 + 0.01 from dual", "1000000000000.06"},
        {"select 1 - 0.9 from dual", "0.1"},
        {"select 1.1 * 1.1 from dual", "1.21"},
        {"select 10 / 4 from dual", "2.5"},
        {"select 10 / 3 from dual", "3.33333333333333"},
        {"select 7 / 7 * 3 from dual", "3"},
        // Rounding half away from zero, on the decimal digits.
        {"select round(2.675, 2) from dual", "2.68"},
        {"select round(-2.5) from dual", "-3"},
        {"select round(1234.5678, -2) from dual", "1200"},
        {"select round(0.125, 2) from dual", "0.13"},
        {"select trunc(-12.99) from dual", "-12"},
        {"select trunc(1299, -2) from dual", "1200"},
        {"select trunc(5, null) from dual", "<null>"},
        {"select abs(-0.29) from dual", "0.29"},
        {"select abs(:v) from dual", "0.36", {{"v", -0.36}}},
        {"select to_number('0012.50') from dual", "12.5"},
        {"select '10' + 1 from dual", "11"},
        {"select 'abc' + 1 from dual", "ORA-01722"},
        // The screen's rate computations.
        {"select abs(:aliquota - ((:aliquota * nvl(:aliquota_reducao, 0)) / 100)) valor from dual",
         "4",
         {{"aliquota", 10.0}, {"aliquota_reducao", 60.0}}},
        {"select abs(:aliquota - ((:aliquota * nvl(:aliquota_reducao, 0)) / 100)) valor from dual",
         "0.36",
         {{"aliquota", 0.9}, {"aliquota_reducao", 60.0}}},
        {"select abs(:aliquota_uf + :aliquota_municipio) valor from dual",
         "0.3",
         {{"aliquota_uf", 0.1}, {"aliquota_municipio", 0.2}}},
    });
}

// A NULL dividend yields NULL even over a zero divisor; a non-NULL value divided by zero raises
// the error whether the zero comes from a literal, an expression or a bind.
TEST_P(Arithmetic, DivisionByZeroIsAnError) {
    check({
        {"select 1 / 0 from dual", "ORA-01476"},
        {"select 1.5 / (2 - 2) from dual", "ORA-01476"},
        {"select :a / :b from dual", "ORA-01476", {{"a", 1.0}, {"b", 0.0}}},
        {"select null / 0 from dual", "<null>"},
    });
}

TEST_P(Arithmetic, SumAndAverageAddDecimals) {
    // Ten rows of 0.1 (ids 0 to 9) and one row with NULL taxa. The sum must be exactly 1,
    // avg(taxa) skips the NULL (1 / 10 = 0.1), and avg(id) counts all eleven ids (55 / 11 = 5).
    for (int i = 0; i < 10; ++i)
        db->execute("insert into vorna_fis.t (id, taxa) values (:id, 0.1)", {{"id", i}});
    db->execute("insert into vorna_fis.t (id, taxa) values (10, null)");
    // Without GROUP BY the HAVING case treats the whole table as one group, so it counts all 11
    // rows when the sum is exactly 1. The window case needs the running sum to reach exactly 1 on
    // its last row, and an empty or all-NULL input must sum to NULL.
    check({
        {"select sum(taxa) from vorna_fis.t", "1"},
        {"select count(*) from vorna_fis.t having sum(taxa) = 1", "11"},
        {"select avg(taxa) from vorna_fis.t", "0.1"},
        {"select avg(id) from vorna_fis.t", "5"},
        {"select sum(taxa) from vorna_fis.t where id > 100", "<null>"},
        {"select max(s) from (select sum(taxa) over (order by id) s from vorna_fis.t)", "1"},
        {"select sum(to_number(nome)) from vorna_fis.t", "<null>"},
    });
    // 9223372036854775807 is the largest signed 64-bit integer. Rows 20 and 21 together go past
    // it, and the first case below requires the overflow error rather than a float near 1.8e19;
    // row 20 alone still subtracts to 0.
    db->execute("insert into vorna_fis.t (id, taxa) values (20, 9223372036854775807)");
    db->execute("insert into vorna_fis.t (id, taxa) values (21, 9223372036854775807)");
    check({{"select sum(taxa) from vorna_fis.t where id >= 20", "ORA-01426"}, // not 1.8e19
           {"select sum(taxa) - sum(taxa) from vorna_fis.t where id = 20", "0"}});
}

// A DECODE result takes the type of its first result expression. With 1 first, '007' becomes the
// number 7 and 'x' cannot be converted, so it fails; with 'um' first, 0.50 becomes the text "0.5".
TEST_P(Arithmetic, DecodeTakesTheTypeOfItsFirstResult) {
    check({
        {"select decode(2, 1, 1, 2, '007') from dual", "7"},
        {"select decode(1, 1, 'um', 2) from dual", "um"},
        {"select decode(3, 1, 'um', 0.5) from dual", "0.5"},
        {"select decode(3, 1, 'um', 2, 'dois', 0.50) from dual", "0.5"},
        {"select decode(3, 1, null, 2, 'dois', taxa) from (select 1.20 taxa from dual)", "1.2"},
        {"select decode(2, 1, 1, 'x') from dual", "ORA-01722"},
    });
    // The column's type must be Integer, not merely its text "7".
    Statement st = db->prepare("select decode(2, 1, 1, 2, '007') from dual");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0).type(), ValueType::Integer);
    // Ids 10, 0 and 2. In the first ordering the first result is text, so the ids compare as texts
    // and "10" sorts before "2".
    for (int n : {10, 0, 2})
        db->execute("insert into vorna_fis.t (id) values (:n)", {{"n", n}});
    // Text results sort as texts, also when the first result is written NULL.
    EXPECT_EQ(column("select decode(id, 0, 'zero', id) from vorna_fis.t order by 1"),
              (std::vector<std::string>{"10", "2", "zero"}));
    // NULL sorts first on the file engine (SQLite's order), last on the server as in Oracle.
    const std::vector<std::string> nullFirst{"<null>", "10", "2"}, nullLast{"10", "2", "<null>"};
    EXPECT_EQ(column("select decode(id, 0, null, id) from vorna_fis.t order by 1"),
              GetParam() == EngineKind::Postgres ? nullLast : nullFirst);
}

// A trim set of two characters is refused with an error, and a multibyte letter such as 'ã' counts
// as one character. Trimming every character, or trimming with NULL, yields NULL.
TEST_P(Arithmetic, TrimTakesLeadingTrailingBothAndACharacter) {
    check({
        {"select trim(leading '0' from '00120') from dual", "120"},
        {"select trim('x' from 'xxaxx') from dual", "a"},
        {"select trim(trailing 'x' from 'xxaxx') from dual", "xxa"},
        {"select trim(both from '  a  ') from dual", "a"},
        {"select trim(leading from '  a  ') || '|' from dual", "a  |"},
        {"select trim('ã' from 'ããoã') from dual", "o"},
        {"select trim('0' from '000') from dual", "<null>"},
        {"select trim(null from 'a') from dual", "<null>"},
        {"select trim(leading '0' from nome) from (select '0' || '01' nome from dual)", "1"},
        {"select trim('xy' from 'x') from dual", "ORA-30001"},
        {"select trim('  a ') from dual", "a"},
    });
}

TEST_P(Arithmetic, OperatorsFollowOraclePrecedence) {
    // The row (id 4, taxa 2.5) lets unary minus be checked on columns: -id - 1 = -5, id * -taxa =
    // -10, -taxa + id = 1.5, and only 4 matches in (-4, 4).
    db->execute("insert into vorna_fis.t (id, taxa) values (4, 2.5)");
    // +, - and || share one level and group from the left, so 1 - 2 || 'a' is (1 - 2) || 'a' =
    // "-1a", while 'a' || 1 + 2 is ('a' || 1) + 2, which fails on the file engine.
    check({
        {"select -5 - 2 from dual", "-7"},
        {"select -5 + 2 from dual", "-3"},
        {"select 2 * -5 - 2 from dual", "-12"},
        {"select count(*) from dual where -1 + 3 = 2", "1"},
        {"select - 2 * 3 from dual", "-6"},
        {"select -(2 + 3) * 2 from dual", "-10"},
        {"select - -5 from dual", "5"},
        {"select 10 - 2 - 3 from dual", "5"},
        {"select 10 - (2 - 3) from dual", "11"},
        {"select 2 + 3 * 4 from dual", "14"},
        {"select (2 + 3) * 4 from dual", "20"},
        {"select 8 / 2 / 2 from dual", "2"},
        {"select 8 / (2 / 2) from dual", "8"},
        {"select 1 - 2 || 'a' from dual", "-1a"},
        {"select 'x' || -1 from dual", "x-1"},
        {"select 'a' || 1 + 2 from dual",
         "ORA-01722",
         {},
         "a3",
         "the server binds + and - tighter than ||; Oracle's equal precedence is the file "
         "engine's"},
        {"select :a - -:b from dual", "7", {{"a", 5}, {"b", 2}}},
        {"select -:a * 2 from dual", "-10", {{"a", 5}}},
        {"select -id - 1 from vorna_fis.t", "-5"},
        {"select id * -taxa from vorna_fis.t", "-10"},
        {"select -t.taxa + t.id from vorna_fis.t t", "1.5"},
        {"select case when -id < 0 then -1 else 1 end * 3 from vorna_fis.t", "-3"},
        {"select nvl(null, -2) - abs(-3) from dual", "-5"},
        {"select count(*) from dual where 3 - 1 - 1 = 1 and -2 < -1", "1"},
        {"select count(*) from vorna_fis.t where id in (-4, 4)", "1"},
        {"select 1 + from dual",
         "operando ausente depois de +",
         {},
         "syntax error at or near \"FROM\"",
         "the server's parser reports the statement's syntax in its own words"},
    });
}

TEST_P(Arithmetic, OverflowIsAnErrorNeverAWrappedNumber) {
    // The row's id is the largest signed 64-bit integer, so id + taxa crosses the 64-bit range
    // through columns as well as through literals.
    db->execute("insert into vorna_fis.t (id, taxa) values (9223372036854775807, 1)");
    // Integer results must stay within signed 64 bits: -9223372036854775807 - 1 is the lowest
    // value and fits, but negating it does not. Exponent literals such as 1e20 may go beyond 64
    // bits, up to the limit that 1e125 * 10 crosses. A date plus a number adds days, so 1.5 days
    // gives noon of the next day; multiplying a date, or subtracting one from a number, is a type
    // error.
    check({
        {"select 9223372036854775807 + 1 from dual", "ORA-01426"},
        {"select id + taxa from vorna_fis.t",
         "ORA-01426",
         {},
         "9.22337203685478e+18",
         "the server's NUMBER adds past 64 bits as Oracle does, and 2^63 is exact in a double"},
        {"select 9223372036854775807 + 0 from dual", "9223372036854775807"},
        {"select -9223372036854775807 - 1 from dual", "-9223372036854775808"},
        {"select 9223372036854775807 * 2 from dual", "ORA-01426"},
        {"select -(-9223372036854775807 - 1) from dual", "ORA-01426"},
        {"select 1e20 * 10 from dual", "1e+21"},
        {"select 1e125 * 10 from dual", "ORA-01426"},
        {"select to_date('01/01/2026', 'DD/MM/YYYY') + 1e300 from dual",
         "ORA-01426",
         {},
         "ORA-01841",
         "the server reports any number of days past its dates as a date out of range"},
        {"select to_date('01/01/2026', 'DD/MM/YYYY') + 1e10 from dual", "ORA-01841"},
        {"select to_date('01/01/2026', 'DD/MM/YYYY') - 3000000 from dual", "ORA-01841"},
        {"select to_date('01/01/2026', 'DD/MM/YYYY') + 1.5 from dual", "2026-01-02 12:00:00"},
        {"select to_date('01/01/2026', 'DD/MM/YYYY') * 2 from dual", "ORA-00932"},
        {"select 1 - to_date('01/01/2026', 'DD/MM/YYYY') from dual", "ORA-00932"},
    });
}

// Joins count copies of operand with op between them, so chain("1", "+", 3) is "1 + 1 + 1"; a
// count of 1 or less gives the operand alone.
std::string chain(const std::string& operand, const std::string& op, int count) {
    std::string s = operand;
    for (int i = 1; i < count; ++i)
        s += " " + op + " " + operand;
    return s;
}

TEST_P(Arithmetic, LongChainsOfOperatorsRun) {
    // For i from 1 to 999, odd i appends " - 1" and even i appends " + 1". That makes 500 minus
    // and 499 plus signs, so the result is 1 - 500 + 499 = 0.
    const std::string alternating = [] {
        std::string s = "1";
        for (int i = 1; i < 1000; ++i)
            s += i % 2 ? " - 1" : " + 1";
        return s; // 1 - 1 + 1 - 1 ... ends with - 1
    }();
    // Grouping from the left gives 5000 - 1 - ... (a thousand ones) = 4000. 0.5 multiplied ten
    // times is 1/1024, so 1024 times it is 1. 1e100 divided by 10 two hundred times is 1e-100,
    // which times 1e100 is 1. 1001 factors of -1 give -1. 900 nested parentheses pass, while 2000
    // exceed the file engine's limit.
    check({
        {"select " + chain("1", "+", 1000) + " from dual", "1000"},
        {"select " + chain("1", "+", 25000) + " from dual",
         "25000",
         {},
         "stack depth limit exceeded",
         "the server's parser runs out of stack (max_stack_depth) on a chain this long"},
        {"select " + alternating + " from dual", "0"},
        {"select 5000 - " + chain("1", "-", 1000) + " from dual", "4000"},
        {"select length(" + chain("'ab'", "||", 1000) + ") from dual", "2000"},
        {"select length(" + chain("'a'", "||", 20000) + ") from dual",
         "20000",
         {},
         "stack depth limit exceeded",
         "the server's parser runs out of stack (max_stack_depth) on a chain this long"},
        {"select 1024 * " + chain("0.5", "*", 10) + " from dual", "1"},
        {"select 1e100 / " + chain("10", "/", 200) + " * 1e100 from dual", "1"},
        {"select length(" + chain("'a' || 1 + 1", "||", 400) + ") from dual",
         "ORA-01722",
         {},
         "800",
         "the server binds + and - tighter than ||; Oracle's equal precedence is the file "
         "engine's"},
        {"select 0" +
             [] {
                 std::string s;
                 // Each of the 400 steps adds 1 and then turns the sum into text with || '', so
                 // with equal precedence the value climbs 1, 2, ... and ends as the text "400".
                 for (int i = 0; i < 400; ++i)
                     s += " + 1 || ''";
                 return s;
             }() +
             " from dual",
         "400",
         {},
         "operator does not exist: integer || integer",
         "the server binds + and - tighter than ||; Oracle's equal precedence is the file "
         "engine's"},
        {"select " + chain("-1", "*", 1001) + " from dual", "-1"},
        {"select " + std::string(900, '(') + "1" + std::string(900, ')') + " + 1 from dual", "2"},
        {"select " + std::string(2000, '(') + "1" + std::string(2000, ')') + " from dual",
         "expressão aninhada em mais de 1000 níveis",
         {},
         "1",
         "the server's parser takes this depth; the limit guards the file engine's rewriting"},
    });
}

// Runs every Arithmetic test on both engines; engineName names each instance after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, Arithmetic,
                         ::testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         vorna::testing::engineName);

} // namespace
