// Statements of the embedded engine that must fail whole and clearly: routines calling
// themselves, sequences meeting another writer, numbers out of range.
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace vorna::engine;

namespace {

class StatementSafety : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("host.db").toStdString();
        db = Connection::open(path);
        catalog::install(*db);
        db->execute("CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        db->execute("INSERT INTO DUAL VALUES ('X')");
        db->execute("CREATE TABLE VORNA.T (ID NUMBER PRIMARY KEY, NOME VARCHAR2(20) NOT NULL)");
        catalog::createSequence(*db, "VORNA.SQ_T", 1);
    }
    std::int64_t count() { return db->queryValue("select count(*) from vorna.t").toInt(); }
    std::string errorOf(const std::string& sql) {
        try {
            db->execute(sql);
        } catch (const Error& e) {
            return e.what();
        }
        return "<no error>";
    }

    QTemporaryDir dir;
    std::string path;
    std::unique_ptr<Connection> db;
};

// Blocks that fail whole are in dialect_test.cpp, run on both engines. On the server a routine
// calling itself is refused when created (server_engine_test.cpp).
TEST_F(StatementSafety, RoutineCallingItselfFailsAtTheDepthLimit) {
    catalog::createRoutine(*db, "VORNA.SEM_FIM", catalog::RoutineKind::Function, 1,
                           "SELECT VORNA.SEM_FIM(:1 + 1) FROM DUAL");
    catalog::createRoutine(*db, "VORNA.FATORIAL", catalog::RoutineKind::Function, 1,
                           "SELECT CASE WHEN :1 <= 1 THEN 1 ELSE :1 * VORNA.FATORIAL(:1 - 1) END "
                           "FROM DUAL");
    catalog::createRoutine(*db, "VORNA.CHAMA_SEM_FIM", catalog::RoutineKind::Procedure, 0,
                           "SELECT VORNA.SEM_FIM(1) FROM DUAL");
    for (const char* sql :
         {"select vorna.sem_fim(1) from dual", "BEGIN VORNA.CHAMA_SEM_FIM; END;"}) {
        SCOPED_TRACE(sql);
        try {
            db->queryValue(sql);
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("VORNA.SEM_FIM"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("64"), std::string::npos) << e.what();
        }
    }
    // Recursion that ends within the limit works, and the session is usable afterwards.
    EXPECT_EQ(db->queryValue("select vorna.fatorial(10) from dual").toInt(), 3628800);
}

TEST_F(StatementSafety, NextvalWaitsForAnotherWriterLikeEveryWrite) {
    auto holder = Connection::open(path);
    holder->begin();
    holder->execute("insert into vorna.t (id, nome) values (1, 'x')");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        holder->commit();
    });
    Value next;
    std::string error;
    try {
        next = db->queryValue("select vorna.sq_t.nextval from dual");
    } catch (const Error& e) {
        error = e.what();
    }
    release.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(next.toText(), "1");
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->queryValue("select vorna.sq_t.nextval from dual").toText(), "2");
}

TEST_F(StatementSafety, NextvalBehindAHeldLockFailsWithTheLocksMessage) {
    auto holder = Connection::open(path);
    holder->begin();
    holder->execute("insert into vorna.t (id, nome) values (1, 'x')");
    db->setBusyTimeoutMs(200);
    try {
        db->queryValue("select vorna.sq_t.nextval from dual");
        FAIL() << "the write lock is held elsewhere";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isBusy());
        EXPECT_STREQ(e.what(), "database is locked");
    }
    EXPECT_FALSE(db->inTransaction());
    holder->rollback();
    EXPECT_EQ(db->queryValue("select vorna.sq_t.nextval from dual").toText(), "1");
}

// Each failure tells its own cause: only a taken name reads "already exists", and a statement
// of the engine's catalog that cannot even be prepared says why instead of "does not exist".
TEST_F(StatementSafety, FailuresTellTheEnginesOwnCause) {
    catalog::createRole(*db, "VORNA_USER", "s3cret-Pw");
    auto holder = Connection::open(path);
    holder->begin();
    holder->execute("insert into vorna.t (id, nome) values (1, 'x')");
    db->setBusyTimeoutMs(200);
    auto readOnly = Connection::openReadOnly(path);
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* message;
    };
    const Case cases[] = {
        {"a sequence created behind another writer's lock",
         [&] { db->execute("CREATE SEQUENCE VORNA.SQ_NOVA START WITH 1"); }, "database is locked"},
        {"a sequence created on a read-only connection",
         [&] { readOnly->execute("CREATE SEQUENCE VORNA.SQ_NOVA START WITH 1"); },
         "attempt to write a readonly database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    holder->rollback();
    EXPECT_EQ(errorOf("CREATE SEQUENCE VORNA.SQ_T START WITH 1"),
              "sequence VORNA.SQ_T already exists");
    // Without the roles' catalog table the role is not "missing": the table is.
    db->execute("DROP TABLE VORNA_ENGINE_ROLE");
    const std::string role = errorOf("SET ROLE VORNA_USER IDENTIFIED BY \"s3cret-Pw\"");
    EXPECT_NE(role.find("VORNA_ENGINE_ROLE"), std::string::npos) << role;
    EXPECT_EQ(role.find("does not exist"), std::string::npos) << role;
    // The failures left nothing half done: the sequence can still be created.
    db->execute("CREATE SEQUENCE VORNA.SQ_NOVA START WITH 7");
    EXPECT_EQ(db->queryValue("select vorna.sq_nova.nextval from dual").toInt(), 7);
}

TEST_F(StatementSafety, NextvalReadStoppedEarlyStillCountsOnce) {
    db->execute("insert into vorna.t (id, nome) values (1, 'a')");
    db->execute("insert into vorna.t (id, nome) values (2, 'b')");
    {
        Statement st = db->prepare("select vorna.sq_t.nextval n from vorna.t order by id");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.column(0).toInt(), 1);
    } // dropped before its last row
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->queryValue("select vorna.sq_t.currval from dual").toInt(), 1);
    EXPECT_EQ(db->queryValue("select vorna.sq_t.nextval from dual").toInt(), 2);
}

TEST_F(StatementSafety, SequenceNumbersOutOfRangeAreNamed) {
    struct Case {
        const char* sql;
        const char* number;
    };
    const Case cases[] = {
        {"CREATE SEQUENCE VORNA.SQ_A START WITH 9223372036854775808", "9223372036854775808"},
        {"CREATE SEQUENCE VORNA.SQ_A START WITH 99999999999999999999999",
         "99999999999999999999999"},
        {"CREATE SEQUENCE VORNA.SQ_A START WITH 1 INCREMENT BY -9223372036854775809",
         "-9223372036854775809"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string message = errorOf(c.sql);
        EXPECT_NE(message.find(c.number), std::string::npos) << message;
        EXPECT_NE(message.find("VORNA.SQ_A"), std::string::npos) << message;
        EXPECT_EQ(message.find("stoll"), std::string::npos) << message;
    }
    // The extremes themselves are numbers.
    db->execute("CREATE SEQUENCE VORNA.SQ_MAX START WITH 9223372036854775807");
    EXPECT_EQ(db->queryValue("select vorna.sq_max.nextval from dual").toText(),
              "9223372036854775807");
    db->execute("CREATE SEQUENCE VORNA.SQ_MIN START WITH -9223372036854775808 INCREMENT BY -1");
    EXPECT_EQ(db->queryValue("select vorna.sq_min.nextval from dual").toText(),
              "-9223372036854775808");
    // No number before the smallest one for the sequence to start from.
    const std::string message =
        errorOf("CREATE SEQUENCE VORNA.SQ_B START WITH -9223372036854775808");
    EXPECT_NE(message.find("VORNA.SQ_B"), std::string::npos) << message;
}

} // namespace

namespace {

// A sequence at the end of the whole numbers is exhausted: it neither wraps nor rounds, and
// stays exhausted.
TEST_F(StatementSafety, ExhaustedSequenceFailsInsteadOfWrapping) {
    struct Case {
        const char* create;
        std::vector<const char*> numbers; // handed out before the end
        const char* bound;                // named in the error
    };
    const Case cases[] = {
        {"CREATE SEQUENCE VORNA.SQ_E START WITH 9223372036854775807",
         {"9223372036854775807"},
         "MAXVALUE"},
        {"CREATE SEQUENCE VORNA.SQ_E START WITH 9223372036854775790 INCREMENT BY 10",
         {"9223372036854775790", "9223372036854775800"},
         "MAXVALUE"},
        {"CREATE SEQUENCE VORNA.SQ_E START WITH 0 INCREMENT BY 9223372036854775807",
         {"0", "9223372036854775807"},
         "MAXVALUE"},
        {"CREATE SEQUENCE VORNA.SQ_E START WITH -9223372036854775807 INCREMENT BY -1",
         {"-9223372036854775807", "-9223372036854775808"},
         "MINVALUE"},
        {"CREATE SEQUENCE VORNA.SQ_E START WITH -1 INCREMENT BY -9223372036854775808",
         {"-1"},
         "MINVALUE"},
        {"CREATE SEQUENCE VORNA.SQ_E START WITH 0 INCREMENT BY -4611686018427387904",
         {"0", "-4611686018427387904", "-9223372036854775808"},
         "MINVALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.create);
        db->execute("DELETE FROM VORNA.T");
        db->execute("DELETE FROM VORNA_ENGINE_SEQUENCE WHERE NAME = 'VORNA.SQ_E'");
        db->execute(c.create);
        for (const char* number : c.numbers)
            EXPECT_EQ(db->queryValue("select vorna.sq_e.nextval from dual").toText(), number);
        const std::string last = c.numbers.back();
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string message;
            try {
                const Value v = db->queryValue("select vorna.sq_e.nextval from dual");
                message = "<no error, handed out " + v.toText() + ">";
            } catch (const Error& e) {
                message = e.what();
            }
            EXPECT_NE(message.find("ORA-08004"), std::string::npos) << message;
            EXPECT_NE(message.find("VORNA.SQ_E"), std::string::npos) << message;
            EXPECT_NE(message.find(c.bound), std::string::npos) << message;
            // In an insert the row goes with the number.
            const std::string insertError =
                errorOf("insert into vorna.t (id, nome) values (vorna.sq_e.nextval, 'x')");
            EXPECT_NE(insertError.find("ORA-08004"), std::string::npos) << insertError;
            EXPECT_EQ(count(), 0);
            EXPECT_EQ(db->queryValue("select vorna.sq_e.currval from dual").toText(), last);
        }
        EXPECT_FALSE(db->inTransaction());
    }
    // A descending sequence from the largest number has no number before its first to keep:
    // it is refused by name rather than wrapped.
    const std::string refused =
        errorOf("CREATE SEQUENCE VORNA.SQ_D START WITH 9223372036854775807 INCREMENT BY -1");
    EXPECT_NE(refused.find("VORNA.SQ_D"), std::string::npos) << refused;
    EXPECT_EQ(db->queryValue("select count(*) from vorna_engine_sequence where name = 'VORNA.SQ_D'")
                  .toInt(),
              0);
}

TEST_F(StatementSafety, SequenceThatWouldNotMoveIsRefused) {
    const std::string message = errorOf("CREATE SEQUENCE VORNA.SQ_Z START WITH 5 INCREMENT BY 0");
    EXPECT_NE(message.find("ORA-04002"), std::string::npos) << message;
    EXPECT_THROW(catalog::createSequence(*db, "VORNA.SQ_Z", 5, 0), Error);
    // A row set by hand to stand still, or left as an inexact number, hands out nothing.
    db->execute("CREATE SEQUENCE VORNA.SQ_Z START WITH 5");
    db->execute("UPDATE VORNA_ENGINE_SEQUENCE SET INCREMENT_BY = 0 WHERE NAME = 'VORNA.SQ_Z'");
    EXPECT_NE(errorOf("select vorna.sq_z.nextval from dual").find("ORA-04002"), std::string::npos);
    db->execute("UPDATE VORNA_ENGINE_SEQUENCE SET INCREMENT_BY = 1, LAST_VALUE = 1e19 "
                "WHERE NAME = 'VORNA.SQ_Z'");
    EXPECT_NE(errorOf("select vorna.sq_z.nextval from dual").find("ORA-08004"), std::string::npos);
    // Asking for an unknown sequence still says so.
    EXPECT_NE(errorOf("select vorna.sq_none.nextval from dual").find("does not exist"),
              std::string::npos);
}

} // namespace
