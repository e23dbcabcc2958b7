// The Oracle rules the engines must keep where SQLite's or PostgreSQL's differ. Every case
// runs on both engines, unless it says why not.
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"
#include "support/engine_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vorna::engine;

namespace {

// Upper-cases byte by byte through std::toupper; the unsigned char cast keeps bytes above 127
// valid arguments. The tests use it to find a name in an error text whatever case the engine
// spelled it in.
std::string upperCase(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The same per-engine setup as Arithmetic: a fresh database, a one-row DUAL, and an empty
// VORNA_FIS.T that also has a DATE column.
class Dialect : public ::testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override {
        database = std::make_unique<vorna::testing::EngineDatabase>(GetParam());
        db = &database->connection();
        db->execute("CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        db->execute("INSERT INTO DUAL VALUES ('X')");
        db->execute("CREATE TABLE VORNA_FIS.T (ID NUMBER, NOME VARCHAR2(60), QUANDO DATE)");
    }
    // The first column of the first row as text, "<null>" for NULL. Errors are not caught here, so
    // a failing statement fails the test.
    std::string text(const std::string& sql, const Binds& binds = {}) {
        Value v = db->queryValue(sql, binds);
        return v.isNull() ? "<null>" : v.toText();
    }
    std::unique_ptr<vorna::testing::EngineDatabase> database;
    Connection* db = nullptr;
};

TEST_P(Dialect, ExpressionsFollowOracle) {
    // 2026 is not a leap year, so 1 March minus one day is 28 February, and 31 December plus 0.5
    // is noon. SUBSTR from 0 starts at the first character, and -2 takes the last two. TRANSLATE
    // maps a to A and drops - and ., which have no counterpart. TRUNC reads '000123' as the number
    // 123, and the alias ORDEM may follow the parenthesis without a space.
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        // The empty text is NULL, written or computed.
        {"select case when '' is null then 'null' else 'text' end from dual", "null"},
        {"select nvl('', 'x') from dual", "x"},
        {"select substr('abc', 4) from dual", "<null>"},
        {"select trim('   ') from dual", "<null>"},
        // || treats NULL as empty; all NULL stays NULL.
        {"select 'a' || null || 'b' from dual", "ab"},
        {"select null || '' from dual", "<null>"},
        {"select 'x' || (1 + 2) || upper('y') from dual", "x3Y"},
        {"select 'n=' || 0.36 from dual", "n=0.36"},
        // DECODE matches NULL with NULL and numbers with numeric text.
        {"select decode(null, null, 'match', 'miss') from dual", "match"},
        {"select decode(1, '1', 'one', 'other') from dual", "one"},
        {"select decode(3, 1, 'one', 2, 'two') from dual", "<null>"},
        {"select decode(nvl(null,1),1,'Valor Operação','Valor Ad Rem') from dual",
         "Valor Operação"},
        // Division is exact.
        {"select 7/2 from dual", "3.5"},
        {"select 10 * 3 / 4 from dual", "7.5"},
        // Dates move by days; numbers add as numbers; signs and aliases are left alone.
        {"select to_date('01/03/2026', 'DD/MM/YYYY') - 1 from dual", "2026-02-28 00:00:00"},
        {"select to_date('31/12/2026', 'DD/MM/YYYY') + 0.5 from dual", "2026-12-31 12:00:00"},
        {"select to_date('10/01/2026','DD/MM/YYYY') - to_date('01/01/2026','DD/MM/YYYY') from dual",
         "9"},
        {"select 2 - -3 * 2 + 1 soma from dual", "9"},
        {"select nvl(null, 1) + decode(1, 1, 2) - (3 - 1) from dual", "1"},
        {"select case when 5 - 2 = 3 then 'ok' end from dual", "ok"},
        {"select 0.1 + 0.2 from dual", "0.3"},
        // TRUNC of dates, numbers and numeric text.
        {"select trunc(to_date('16/12/2026 15:30:00', 'DD/MM/YYYY HH24:MI:SS')) from dual",
         "2026-12-16 00:00:00"},
        {"select trunc(12.99) from dual", "12"},
        {"select trunc(-12.99) from dual", "-12"},
        {"select trunc('000123') from dual", "123"},
        {"select trunc(C.X)ORDEM from (select '010203' x from dual) C", "10203"},
        // Accented letters change case; LIKE is case-sensitive.
        {"select upper('frigorífico são joão') from dual", "FRIGORÍFICO SÃO JOÃO"},
        {"select lower('ÇÃO') from dual", "ção"},
        // TRANSLATE replaces character by character and drops what has no counterpart.
        {"select translate('São José', 'ãéÃÉ', 'aeAE') from dual", "Sao Jose"},
        {"select translate('a-b.c', 'a-.', 'A') from dual", "Abc"},
        {"select translate(null, 'a', 'b') from dual", "<null>"},
        {"select case when 'Abc' like 'a%' then 1 else 0 end from dual", "0"},
        {"select case when 'Abc' like 'A%' then 1 else 0 end from dual", "1"},
        // SUBSTR counts characters, from 1, and accepts 0 and negative starts.
        {"select substr('ação', 0, 2) from dual", "aç"},
        {"select substr('ação', -2) from dual", "ão"},
        // Comments, literals and quoted names are left alone.
        {"select 'it''s -- not /* a */ comment' from dual", "it's -- not /* a */ comment"},
        {"select \"a b\" from (select 1 \"a b\" from dual) -- trailing comment", "1"},
    };
    // EXPECT keeps every case running and reports each failing statement.
    for (const auto& c : cases)
        EXPECT_EQ(text(c.sql), c.expected) << c.sql;
}

// REPLACE with a NULL replacement deletes the searched text. The unquoted USER and SYSDATE items
// must keep those names in upper case and must work as values in an insert. Yesterday's midnight
// is today's date minus 86400 seconds, one day.
TEST_P(Dialect, ReplaceWithNullRemovesAndUserAndSysdateKeepTheirColumnNames) {
    EXPECT_EQ(text("select replace('a-b-c', '-', null) from dual"), "abc");
    Statement st = db->prepare("select user, sysdate from dual");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnName(0), "USER");
    EXPECT_EQ(st.columnName(1), "SYSDATE");
    db->execute("insert into vorna_fis.t (id, nome, quando) values (1, user, sysdate)");
    EXPECT_EQ(text("select count(*) from vorna_fis.t where quando is not null"), "1");
    EXPECT_EQ(
        text("select trunc(sysdate) - 1 from dual"),
        DateTime::fromSecondsSinceEpoch(DateTime::nowLocal().dateOnly().secondsSinceEpoch() - 86400)
            .toText());
}

// A bound "" and a written '' both store NULL, so both rows are counted.
TEST_P(Dialect, EmptyTextBindsAndStoresAsNull) {
    db->execute("insert into vorna_fis.t (id, nome) values (:id, :nome)",
                {{"id", 1}, {"nome", ""}});
    db->execute("insert into vorna_fis.t (id, nome) values (2, '')");
    EXPECT_EQ(text("select count(*) from vorna_fis.t where nome is null"), "2");
    EXPECT_EQ(text("select nvl(:v, 'empty') from dual", {{"v", Value("")}}), "empty");
}

// :a and :A are one parameter bound once as "A", so the sum is 1 + 1 + 2 = 4, and ":1" is a name
// like any other. Binding a name the statement lacks throws.
TEST_P(Dialect, BindsAreNamedCaseInsensitiveAndRepeatable) {
    EXPECT_EQ(text("select :a + :A + :b from dual", {{"A", 1}, {"b", 2}}), "4");
    EXPECT_EQ(text("select nvl(:1, 'none') from dual", {{"1", Value("one")}}), "one");
    Statement st = db->prepare("select :x from dual");
    EXPECT_THROW(st.bind("y", 1), Error);
    // A bind inside a literal is text, not a parameter.
    Statement lit = db->prepare("select ':x' from dual");
    EXPECT_FALSE(lit.hasParameter("x"));
}

// A NULL typed as DateTime must still bind and must read back as NULL.
TEST_P(Dialect, TypedNullsKeepTheirType) {
    Statement st = db->prepare("select :d from dual");
    st.bind("d", Value::null(ValueType::DateTime));
    ASSERT_TRUE(st.step());
    EXPECT_TRUE(st.column(0).isNull());
}

// A date bound from its parts is stored as the text "2026-01-31 00:00:00". Reading it back, and
// reading trunc(sysdate), must still give DateTime values, and trunc(sysdate) must equal today's
// local date.
TEST_P(Dialect, DatesAreStoredInOneTextFormAndReadBackAsDates) {
    db->execute("insert into vorna_fis.t (id, quando) values (1, :d)",
                {{"d", DateTime::fromParts(2026, 1, 31)}});
    EXPECT_EQ(text("select quando from vorna_fis.t"), "2026-01-31 00:00:00");
    Statement st = db->prepare("select quando, trunc(sysdate) from vorna_fis.t");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0).type(), ValueType::DateTime);
    EXPECT_EQ(st.column(1).type(), ValueType::DateTime);
    EXPECT_EQ(st.column(1).toDateTime(), DateTime::nowLocal().dateOnly());
}

// The offset is 3 * 3600 = 10800 seconds. before is read before the setting, so SYSDATE must be at
// least before + 10800 and at most 2 seconds more, the room left for the calls in between.
TEST_P(Dialect, SysdateIsTheServerClockShiftedByTheSetting) {
    const auto before = DateTime::nowLocal().secondsSinceEpoch();
    catalog::setSysdateOffset(*db, 3 * 3600);
    const auto shifted = db->queryValue("SELECT SYSDATE \"Data\" FROM DUAL").toDateTime();
    EXPECT_GE(shifted.secondsSinceEpoch(), before + 3 * 3600);
    EXPECT_LE(shifted.secondsSinceEpoch(), before + 3 * 3600 + 2);
}

TEST_P(Dialect, SchemaQualifiedNamesAliasesAndColumnNames) {
    db->execute("insert into VORNA_FIS.T (id, nome) values (1, 'a')");
    // The server refuses one table listed twice under the same name (T and VORNA_FIS.T), which
    // Oracle and SQLite accept: there the table's name appears once.
    const char* sql = GetParam() == EngineKind::Postgres
                          ? "select user \"USER\", id sequencial, vorna_fis.t.nome from vorna_fis.t"
                          : "select user \"USER\", t.id sequencial, vorna_fis.t.nome from "
                            "vorna_fis.t t, vorna_fis.t";
    // The unquoted alias comes back upper-cased as SEQUENCIAL, and the quoted "USER" names its
    // column as written.
    Statement st = db->prepare(sql);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnName(0), "USER");
    EXPECT_EQ(st.columnName(1), "SEQUENCIAL");
}

// DELETE without FROM returns the number of rows deleted, here 1. Only id 2 is left, so MINUS
// takes away its only row and the count is 0.
TEST_P(Dialect, DeleteWithoutFromAndMinus) {
    db->execute("insert into vorna_fis.t (id) values (1)");
    db->execute("insert into vorna_fis.t (id) values (2)");
    EXPECT_EQ(db->execute("delete vorna_fis.t where id = 1"), 1);
    EXPECT_EQ(text("select count(*) from (select id from vorna_fis.t minus select 2 from dual)"),
              "0");
}

// The sequence starts at 1000 and is found whatever case its name is written in, so the second
// call gives 1001. One made by CREATE SEQUENCE START WITH 5 INCREMENT BY 5 yields 5 and then 10.
TEST_P(Dialect, SequencesLiveInTheDatabase) {
    catalog::createSequence(*db, "VORNA_FIS.SQ_T", 1000);
    EXPECT_EQ(text("SELECT VORNA_FIS.SQ_T.NEXTVAL SEQUENCIAL FROM DUAL"), "1000");
    EXPECT_EQ(text("select vorna_fis.sq_t.nextval from dual"), "1001");
    db->execute("CREATE SEQUENCE VORNA.SQ_X START WITH 5 INCREMENT BY 5");
    EXPECT_EQ(text("select vorna.sq_x.nextval from dual"), "5");
    EXPECT_EQ(text("select vorna.sq_x.nextval from dual"), "10");
    try {
        db->queryValue("SELECT VORNA_FIS.SQ_NADA.NEXTVAL FROM DUAL");
        FAIL() << "an unknown sequence must fail";
    } catch (const Error& e) {
        // The server spells the name in lower case.
        EXPECT_NE(upperCase(e.what()).find("VORNA_FIS.SQ_NADA"), std::string::npos);
    }
}

// Routine bodies refer to their arguments as :1 and :2. SET_EMPRESA stores a session value that
// GET_EMPRESA reads back. GRAVA deletes before it inserts, so calling it again for an id replaces
// that row, and SET_NLS_PARAMETERS has an empty body.
TEST_P(Dialect, RoutinesCalledWithOrWithoutParenthesesAndFromBlocks) {
    catalog::createRoutine(*db, "VORNA.PKG_VORNA.SET_EMPRESA", catalog::RoutineKind::Procedure, 1,
                           "SELECT VORNA_SESSION_SET('EMPRESA', :1) FROM DUAL");
    catalog::createRoutine(*db, "VORNA.PKG_VORNA.GET_EMPRESA", catalog::RoutineKind::Function, 0,
                           "SELECT VORNA_SESSION_GET('EMPRESA') FROM DUAL");
    catalog::createRoutine(*db, "VORNA.SET_NLS_PARAMETERS", catalog::RoutineKind::Procedure, 0, "");
    catalog::createRoutine(*db, "VORNA_FIS.PKG_T.NOME_DE", catalog::RoutineKind::Function, 1,
                           "SELECT NOME FROM VORNA_FIS.T WHERE ID = :1");
    catalog::createRoutine(*db, "VORNA_FIS.PKG_T.DOBRO", catalog::RoutineKind::Function, 1,
                           "SELECT :1 * 2 FROM DUAL");
    catalog::createRoutine(*db, "VORNA_FIS.PKG_T.GRAVA", catalog::RoutineKind::Procedure, 2,
                           "DELETE FROM VORNA_FIS.T WHERE ID = :1; "
                           "INSERT INTO VORNA_FIS.T (ID, NOME, QUANDO) VALUES (:1, :2, SYSDATE)");
    catalog::createRoutine(*db, "VORNA_FIS.QUANDO_DE", catalog::RoutineKind::Function, 1,
                           "SELECT QUANDO FROM VORNA_FIS.T WHERE ID = :1");

    db->execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(5); END;");
    EXPECT_EQ(text("select vorna.pkg_vorna.get_empresa from dual"), "5");
    // The bound 7 replaces the literal 5, and every GET_EMPRESA case below expects 7.
    db->execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;", {{"empresa", 7.0}});
    EXPECT_NO_THROW(db->execute("BEGIN VORNA.SET_NLS_PARAMETERS; END;"));
    // Blocks may hold several calls, binds, NULL statements and lower-case names spread over
    // lines. Together they leave rows 1 'um', 2 'dois' and 3 'três' for the lookups below.
    db->execute("BEGIN VORNA_FIS.PKG_T.GRAVA(:id, :nome); VORNA_FIS.PKG_T.GRAVA(2, 'dois'); END;",
                {{"id", 1}, {"nome", "um"}});
    db->execute("BEGIN\n  vorna_fis.pkg_t.grava(3, 'três');\n  NULL;\nEND;");
    // With n = 1.25, dobro(:n + 1) is 2.25 * 2 = 4.5. The count case matches all three rows, each
    // name being found again by its id.
    struct Case {
        const char* sql;
        Binds binds;
        const char* expected;
    } cases[] = {
        {"select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual", {}, "7"},
        {"select vorna.pkg_vorna.get_empresa() from dual", {}, "7"},
        {"select nvl(vorna.pkg_vorna.get_empresa, 'x') || '!' from dual", {}, "7!"},
        // Arguments bound with any type of value, or taken from columns and expressions.
        {"select vorna_fis.pkg_t.nome_de(:id) from dual", {{"id", 1}}, "um"},
        {"select vorna_fis.pkg_t.nome_de(:id) from dual", {{"id", 2.0}}, "dois"},
        {"select vorna_fis.pkg_t.nome_de(:id) from dual", {{"id", "3"}}, "três"},
        {"select vorna_fis.pkg_t.dobro(id) from vorna_fis.t where nome = 'dois'", {}, "4"},
        {"select vorna_fis.pkg_t.dobro(:n + 1) from dual", {{"n", 1.25}}, "4.5"},
        {"select count(*) from vorna_fis.t where vorna_fis.pkg_t.nome_de(id) = nome", {}, "3"},
        // A function without a row gives NULL; a date comes back as a date.
        {"select nvl(vorna_fis.pkg_t.nome_de(99), 'nenhum') from dual", {}, "nenhum"},
        {"select case when trunc(vorna_fis.quando_de(1)) = trunc(sysdate) then 'hoje' end "
         "from dual",
         {},
         "hoje"},
        // A table's column of the same shape as a call is still the column.
        {"select vorna_fis.t.nome from vorna_fis.t where vorna_fis.t.id = 2", {}, "dois"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.sql, c.binds), c.expected) << c.sql;

    // Each of these must fail: a procedure not in the catalog, an argument given without
    // parentheses, and a block with a DECLARE section.
    EXPECT_THROW(db->execute("BEGIN VORNA.NAO_EXISTE; END;"), Error);
    EXPECT_THROW(db->execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA 1; END;"), Error);
    EXPECT_THROW(db->execute("DECLARE X NUMBER; BEGIN NULL; END;"), Error);
}

// The raised message must be e.what() exactly, with no error number or other text around it.
// VALIDA raises only above 10 and builds its message from the argument.
TEST_P(Dialect, RaisedTextsReachTheCallerUnchanged) {
    catalog::createRoutine(*db, "VORNA.FALHA", catalog::RoutineKind::Procedure, 1,
                           "SELECT RAISE_APPLICATION_ERROR(-20001, :1) FROM DUAL");
    catalog::createRoutine(*db, "VORNA.PKG_REGRA.VALIDA", catalog::RoutineKind::Function, 1,
                           "SELECT CASE WHEN :1 > 10 THEN TO_NUMBER(RAISE_APPLICATION_ERROR("
                           "-20002, 'Alíquota ' || :1 || ' acima do limite.')) ELSE :1 END "
                           "FROM DUAL");
    const char* message = "Erro CTB_ONLINE: período fechado";
    struct Case {
        const char* sql;
        Binds binds;
        const char* expected;
    } cases[] = {
        {"BEGIN VORNA.FALHA('Erro CTB_ONLINE: período fechado'); END;", {}, message},
        {"BEGIN VORNA.FALHA(:m); END;", {{"m", message}}, message},
        {"select vorna.pkg_regra.valida(:v) from dual",
         {{"v", 12}},
         "Alíquota 12 acima do limite."},
        {"select vorna.pkg_regra.valida(id) from vorna_fis.t", {}, "Alíquota 11 acima do limite."},
    };
    // Inserted after the cases are written but before they run, since the last case reads id 11
    // from the table; 11 > 10 makes it raise.
    db->execute("insert into vorna_fis.t (id) values (11)");
    for (const Case& c : cases) {
        try {
            db->queryValue(c.sql, c.binds);
            ADD_FAILURE() << "no error: " << c.sql;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.expected) << c.sql;
        }
    }
    // At 4 the same function returns its argument instead of raising.
    EXPECT_EQ(text("select vorna.pkg_regra.valida(:v) from dual", {{"v", 4}}), "4");
}

// A block is all or nothing: outside a transaction it runs in one of its own, inside one it
// returns to where it began and the caller's transaction goes on.
TEST_P(Dialect, FailingBlockLeavesNothingBehind) {
    // NOME is NOT NULL and GRAVA's second insert writes NULL into it. Every GRAVA call therefore
    // fails after its first insert has succeeded, and so each block below fails part way.
    db->execute("CREATE TABLE VORNA.BLOCO (ID NUMBER PRIMARY KEY, NOME VARCHAR2(20) NOT NULL)");
    catalog::createRoutine(*db, "VORNA.GRAVA", catalog::RoutineKind::Procedure, 1,
                           "INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (:1, 'proc'); "
                           "INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (:1 + 100, NULL)");
    auto count = [&] { return db->queryValue("select count(*) from vorna.bloco").toInt(); };
    auto errorOf = [&](const std::string& sql, const Binds& binds = {}) -> std::string {
        try {
            db->execute(sql, binds);
        } catch (const Error& e) {
            return e.what();
        }
        return "<no error>";
    };
    struct Case {
        const char* block;
        bool inTransaction;
    };
    // The first block fails on a repeated key, and the GRAVA blocks fail inside the procedure.
    // With :id 5 the block inserts 5 itself, so GRAVA(5) fails on the key before it reaches the
    // NULL.
    const Case cases[] = {
        {"BEGIN INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (1, 'a'); "
         "INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (1, 'b'); END;",
         false},
        {"BEGIN INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (1, 'a'); VORNA.GRAVA(2); END;", false},
        {"BEGIN VORNA.GRAVA(3); END;", false},
        {"BEGIN INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (:id, 'a'); VORNA.GRAVA(:id); END;",
         false},
        {"BEGIN INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (1, 'a'); "
         "INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (1, 'b'); END;",
         true},
        {"BEGIN VORNA.GRAVA(3); END;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + (c.inTransaction ? " in a transaction" : ""));
        // Inside a transaction, row 50 comes first to show that the failed block undoes only its
        // own changes.
        if (c.inTransaction) {
            db->begin();
            db->execute("insert into vorna.bloco (id, nome) values (50, 'before')");
        }
        // Binds are passed only to the block that names :id.
        const Binds binds =
            std::string(c.block).find(":id") != std::string::npos ? Binds{{"id", 5}} : Binds{};
        EXPECT_NE(errorOf(c.block, binds), "<no error>");
        if (c.inTransaction) {
            // The caller's own earlier change stays, and its transaction goes on.
            EXPECT_TRUE(db->inTransaction());
            EXPECT_EQ(count(), 1);
            // The rollback ends the case's transaction and removes row 50, so the next case starts
            // from an empty table.
            db->rollback();
        }
        EXPECT_EQ(count(), 0);
        EXPECT_FALSE(db->inTransaction());
    }
    // A block that succeeds keeps every change, also inside a transaction, and counts them.
    EXPECT_EQ(db->execute("BEGIN INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (1, 'a'); "
                          "INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (2, 'b'); END;"),
              2);
    EXPECT_EQ(count(), 2);
    // Inside the transaction row 7 stays, the failed block removes only its own rows, and the
    // commit leaves 2 + 1 = 3 rows.
    db->begin();
    db->execute("BEGIN INSERT INTO VORNA.BLOCO (ID, NOME) VALUES (7, 'a'); END;");
    EXPECT_NE(errorOf("BEGIN VORNA.GRAVA(8); END;"), "<no error>");
    db->commit();
    EXPECT_EQ(count(), 3);
}

// The password must match exactly as written, quoted or not, so MIXEDCASE9 fails against
// MixedCase9. The wrong-password error must name the role and must not contain the upper-cased
// form WRONG_PW.
TEST_P(Dialect, RolesCheckThePasswordWithoutRevealingIt) {
    catalog::createRole(*db, "VORNA_USER", "s3cret-Pw");
    EXPECT_NO_THROW(db->execute("SET ROLE VORNA_USER IDENTIFIED BY \"s3cret-Pw\""));
    catalog::createRole(*db, "VORNA_ADMIN", "MixedCase9");
    EXPECT_NO_THROW(db->execute("SET ROLE VORNA_ADMIN IDENTIFIED BY MixedCase9"));
    EXPECT_THROW(db->execute("SET ROLE VORNA_ADMIN IDENTIFIED BY MIXEDCASE9"), Error);
    try {
        db->execute("SET ROLE VORNA_USER IDENTIFIED BY wrong_pw");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).find("WRONG_PW"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("VORNA_USER"), std::string::npos);
    }
}

// ORDER BY sorts text as an Oracle session set up for Brazilian Portuguese: base letters first,
// then accents, then lower before upper case; blanks and punctuation before digits, digits
// before letters. Comparisons and LIKE still tell every accent and case apart.
TEST_P(Dialect, TextOrdersInPortugueseAndComparesExactly) {
    // The 19 names in the order that ORDER BY must return them.
    const std::vector<std::string> portuguese = {"_x",
                                                 "10",
                                                 "9",
                                                 "a b",
                                                 "a-b",
                                                 "a1",
                                                 "ab",
                                                 "Américo Brasiliense",
                                                 "Amparo",
                                                 "Amparo de São Francisco",
                                                 "Amparo do Serra",
                                                 "etica",
                                                 "Etica",
                                                 "Ética",
                                                 "oleo",
                                                 "Oleo",
                                                 "óleo",
                                                 "Óleo",
                                                 "Zinco"};
    // Inserted in byte order, so that an engine that ignored the collation would keep it.
    std::vector<std::string> bytes = portuguese;
    // Byte order puts upper-case letters before lower case and accented letters after every ASCII
    // letter, unlike the expected order.
    std::sort(bytes.begin(), bytes.end());
    // Ids 1 to 19 follow byte order, so the ID tie-break in the quoted-alias case cannot produce
    // the expected order by itself.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        db->execute("INSERT INTO VORNA_FIS.T (ID, NOME) VALUES (:I, :N)",
                    {{"I", static_cast<std::int64_t>(i + 1)}, {"N", bytes[i]}});
    // Reads column 0 of every row, using columnIsNull to spell NULL as "<null>".
    const auto rows = [&](const std::string& sql) {
        std::vector<std::string> out;
        Statement st = db->prepare(sql);
        while (st.step())
            out.push_back(st.columnIsNull(0) ? "<null>" : st.column(0).toText());
        return out;
    };
    const std::vector<std::string> reversed(portuguese.rbegin(), portuguese.rend());
    const std::vector<std::string> startingWithA = {"Américo Brasiliense", "Amparo",
                                                    "Amparo de São Francisco", "Amparo do Serra"};
    // The ROW_NUMBER case numbers the rows in descending name order and keeps all 19; reading R
    // from high to low gives ascending order again. LIKE 'A%' matches only the four names with a
    // capital A, not "a b" or "ab".
    struct Case {
        const char* sql;
        const std::vector<std::string>& expected;
    } cases[] = {
        {"SELECT NOME FROM VORNA_FIS.T ORDER BY NOME", portuguese},
        {"SELECT NOME FROM VORNA_FIS.T ORDER BY NOME DESC", reversed},
        {"SELECT NOME FROM VORNA_FIS.T ORDER BY 1 NULLS LAST", portuguese},
        {"SELECT NOME \"Nome\" FROM VORNA_FIS.T ORDER BY \"Nome\" ASC, ID", portuguese},
        {"SELECT * FROM (SELECT NOME, ID FROM VORNA_FIS.T) ORDER BY NOME", portuguese},
        {"SELECT NOME FROM VORNA_FIS.T WHERE NOME LIKE 'A%' ORDER BY NOME", startingWithA},
        {"SELECT NOME FROM (SELECT NOME, ROW_NUMBER() OVER (ORDER BY NOME DESC) R "
         "FROM VORNA_FIS.T) WHERE R <= 19 ORDER BY R DESC",
         portuguese},
    };
    // After this loop, ID IN (2, 10, 9) ordered by ID must give 2, 9, 10 in numeric order, not
    // "10" before "9" as texts.
    for (const Case& c : cases)
        EXPECT_EQ(rows(c.sql), c.expected) << c.sql;

    // Numbers keep their numeric order beside the collated text.
    EXPECT_EQ(rows("SELECT ID FROM VORNA_FIS.T WHERE ID IN (2, 10, 9) ORDER BY ID, NOME"),
              (std::vector<std::string>{"2", "9", "10"}));
    // Equal only when written alike.
    EXPECT_EQ(text("SELECT COUNT(*) FROM VORNA_FIS.T WHERE NOME = 'Oleo'"), "1");
    // Besides 'Oleo' matching only itself, 'Ó%' matches only "Óleo" and 'e%' only "etica".
    EXPECT_EQ(text("SELECT COUNT(*) FROM VORNA_FIS.T WHERE NOME LIKE 'Ó%'"), "1");
    EXPECT_EQ(text("SELECT COUNT(*) FROM VORNA_FIS.T WHERE NOME LIKE 'e%'"), "1");
    // All 19 names count as distinct, so none is merged with another by the collation.
    EXPECT_EQ(text("SELECT COUNT(DISTINCT NOME) FROM VORNA_FIS.T"),
              std::to_string(portuguese.size()));
}

// Accents in ICU's order (acute, grave, circumflex, tilde...), lower before upper case, and texts
// that share a beginning cut inside a character ("é" and "è" share their first byte).
TEST_P(Dialect, AccentsAndCaseOrderAsIcuOrdersThem) {
    // 30 texts in the order that ORDER BY must return them.
    const std::vector<std::string> icu = {
        " a", "1", "a",    "á",    "à",  "â",  "ã",  "a,b",         "a.b",       "c",
        "ç",  "d", "e",    "E",    "é",  "É",  "è",  "ê",           "ë",         "n",
        "ñ",  "o", "Ólea", "Óleo", "pe", "pé", "Pé", "Santo André", "Sao Paulo", "São Paulo"};
    std::vector<std::string> shuffled(icu.rbegin(), icu.rend());
    // Reversed and then rotated by 7, so the insertion order is neither the expected order nor its
    // reverse.
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    for (std::size_t i = 0; i < shuffled.size(); ++i)
        db->execute("INSERT INTO VORNA_FIS.T (ID, NOME) VALUES (:I, :N)",
                    {{"I", static_cast<std::int64_t>(i)}, {"N", shuffled[i]}});
    std::vector<std::string> sorted;
    Statement st = db->prepare("SELECT NOME FROM VORNA_FIS.T ORDER BY NOME");
    while (st.step())
        sorted.push_back(st.column(0).toText());
    // The whole sequence must match, so a single misplaced accent or case fails the test.
    EXPECT_EQ(sorted, icu);
}

// Each statement must throw Error: an unknown table, an unterminated literal, two statements in
// one call, and an unknown quoted column in ORDER BY. The unknown column's name must also appear
// in the message.
TEST_P(Dialect, StatementsTheEngineCannotRunFailClearly) {
    EXPECT_THROW(db->execute("select * from vorna_fis.nao_existe"), Error);
    EXPECT_THROW(db->execute("select 'unterminated from dual"), Error);
    EXPECT_THROW(db->execute("select 1 from dual; select 2 from dual"), Error);
    EXPECT_THROW(db->execute("select * from dual order by \"NAO_EXISTE\""), Error);
    try {
        db->execute("select nada from dual");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(upperCase(e.what()).find("NADA"), std::string::npos); // lower case on the server
    }
}

// Runs every Dialect test once per engine, naming each instance with engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Dialect,
                         ::testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         vorna::testing::engineName);

} // namespace
