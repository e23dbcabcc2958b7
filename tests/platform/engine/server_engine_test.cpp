// What the server engine does where PostgreSQL differs by nature from the embedded engine:
// row locks between sessions, a failed statement inside a transaction, adopted connections,
// the server's types behind the dialect's.
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"
#include "support/server_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

using namespace vorna::engine;
using vorna::testing::ServerDatabase;

namespace {

class ServerEngine : public ::testing::Test {
protected:
    void SetUp() override {
        db.connection().execute("CREATE TABLE VORNA_FIS.REGRA (ID NUMBER(10) PRIMARY KEY, "
                                "NOME VARCHAR2(60), ALIQUOTA NUMBER(15,4), QUANDO DATE)");
        db.connection().execute("INSERT INTO VORNA_FIS.REGRA (ID, NOME) VALUES (1, 'um')");
    }
    ServerDatabase db;
};

TEST_F(ServerEngine, AWriterWaitsForAnotherSessionsRowLockThenFailsAsBusy) {
    Connection& first = db.connection();
    auto second = db.openAnother();
    second->setBusyTimeoutMs(200);
    first.begin();
    first.execute("UPDATE VORNA_FIS.REGRA SET NOME = 'primeiro' WHERE ID = 1");
    second->begin();
    try {
        second->execute("UPDATE VORNA_FIS.REGRA SET NOME = 'segundo' WHERE ID = 1");
        FAIL() << "the second writer must not pass the first one's row lock";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isBusy()) << e.what();
        EXPECT_STREQ(e.what(), "database is locked");
    }
    // Another row is not locked, and the failed statement did not spoil the transaction.
    EXPECT_EQ(second->execute("INSERT INTO VORNA_FIS.REGRA (ID, NOME) VALUES (2, 'dois')"), 1);
    second->commit();
    first.commit();
    EXPECT_EQ(first.queryValue("SELECT NOME FROM VORNA_FIS.REGRA WHERE ID = 1").toText(),
              "primeiro");
    EXPECT_EQ(first.queryValue("SELECT NOME FROM VORNA_FIS.REGRA WHERE ID = 2").toText(), "dois");
}

TEST_F(ServerEngine, AFailedStatementInATransactionLeavesTheRestOfIt) {
    Connection& c = db.connection();
    c.begin();
    c.execute("INSERT INTO VORNA_FIS.REGRA (ID, NOME) VALUES (2, 'dois')");
    EXPECT_THROW(c.execute("INSERT INTO VORNA_FIS.REGRA (ID, NOME) VALUES (1, 'repetido')"), Error);
    EXPECT_TRUE(c.inTransaction());
    c.execute("INSERT INTO VORNA_FIS.REGRA (ID, NOME) VALUES (3, 'tres')");
    c.commit();
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM VORNA_FIS.REGRA").toInt(), 3);
    c.begin();
    c.execute("DELETE VORNA_FIS.REGRA WHERE ID > 1");
    c.rollback();
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM VORNA_FIS.REGRA").toInt(), 3);
}

TEST_F(ServerEngine, TwoClientsSavingAtOnceLoseNothingAndRepeatNoKey) {
    db.connection().execute("CREATE SEQUENCE VORNA_FIS.SQ_REGRA START WITH 100");
    constexpr int kRows = 40;
    auto save = [&](int client) {
        auto c = db.openAnother();
        for (int i = 0; i < kRows; ++i) {
            c->begin();
            c->execute("INSERT INTO VORNA_FIS.REGRA (ID, NOME) VALUES "
                       "(VORNA_FIS.SQ_REGRA.NEXTVAL, :NOME)",
                       {{"NOME", Value("cliente " + std::to_string(client))}});
            // Both touch the same row too: one waits for the other's lock.
            c->execute("UPDATE VORNA_FIS.REGRA SET ALIQUOTA = NVL(ALIQUOTA, 0) + 1 WHERE ID = 1");
            c->commit();
        }
    };
    std::thread a(save, 1), b(save, 2);
    a.join();
    b.join();
    Connection& c = db.connection();
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM VORNA_FIS.REGRA WHERE ID >= 100").toInt(),
              2 * kRows);
    EXPECT_EQ(c.queryValue("SELECT COUNT(DISTINCT ID) FROM VORNA_FIS.REGRA").toInt(),
              2 * kRows + 1);
    EXPECT_EQ(c.queryValue("SELECT ALIQUOTA FROM VORNA_FIS.REGRA WHERE ID = 1").toInt(), 2 * kRows);
}

TEST_F(ServerEngine, ColumnsReadBackInTheDialectsTypes) {
    Connection& c = db.connection();
    c.execute("UPDATE VORNA_FIS.REGRA SET ALIQUOTA = 0.1 + 0.2, QUANDO = SYSDATE WHERE ID = 1");
    Statement st = c.prepare("SELECT ID, NOME, ALIQUOTA, QUANDO, ALIQUOTA * 2 DOBRO "
                             "FROM VORNA_FIS.REGRA WHERE ID = :ID");
    st.bind("ID", 1);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnName(0), "ID");
    EXPECT_EQ(st.columnName(4), "DOBRO");
    EXPECT_EQ(st.columnKind(0), ColumnKind::Integer);
    EXPECT_EQ(st.columnKind(1), ColumnKind::Text);
    EXPECT_EQ(st.columnKind(2), ColumnKind::Float);
    EXPECT_EQ(st.columnKind(3), ColumnKind::DateTime);
    EXPECT_EQ(st.column(0), Value(1));
    EXPECT_EQ(st.column(2).toText(), "0.3");
    EXPECT_EQ(st.column(4).toText(), "0.6");
    // Dates keep whole seconds only.
    EXPECT_EQ(st.column(3).type(), ValueType::DateTime);
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM VORNA_FIS.REGRA "
                           "WHERE QUANDO <> DATE_TRUNC('second', QUANDO)")
                  .toInt(),
              0);
    EXPECT_FALSE(st.step());
}

TEST_F(ServerEngine, AnAdoptedConnectionIsNeverClosed) {
    PGconn* raw = PQconnectdb(db.uri().c_str());
    ASSERT_EQ(PQstatus(raw), CONNECTION_OK);
    {
        auto a = Connection::adoptServer(raw);
        a->setUser("HOST_USER");
        EXPECT_FALSE(a->ownsHandle());
        EXPECT_EQ(a->kind(), EngineKind::Postgres);
        EXPECT_EQ(a->nativeHandle(), raw);
        EXPECT_EQ(a->handle(), nullptr);
    }
    EXPECT_EQ(PQstatus(raw), CONNECTION_OK);
    auto again = Connection::adoptServer(raw);
    EXPECT_EQ(again->queryValue("SELECT USER FROM DUAL").toText(), "HOST_USER");
    again.reset();
    PQfinish(raw);
}

// The host's session values (the company of SET_EMPRESA) belong to the server session: each
// connection sees its own, also one that adopted the host's handle.
TEST_F(ServerEngine, SessionValuesOfRoutinesArePerConnection) {
    Connection& first = db.connection();
    catalog::createRoutine(first, "VORNA.PKG_VORNA.SET_EMPRESA", catalog::RoutineKind::Procedure, 1,
                           "SELECT VORNA_SESSION_SET('EMPRESA', :1) FROM DUAL");
    catalog::createRoutine(first, "VORNA.PKG_VORNA.GET_EMPRESA", catalog::RoutineKind::Function, 0,
                           "SELECT NVL(TO_NUMBER(VORNA_SESSION_GET('EMPRESA')), 0) FROM DUAL");
    auto second = db.openAnother();
    first.execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:e); END;", {{"e", 3}});
    second->execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:e); END;", {{"e", 12.0}});
    const char* get = "select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual";
    EXPECT_EQ(first.queryValue(get).toInt(), 3);
    EXPECT_EQ(second->queryValue(get).toInt(), 12);
    EXPECT_EQ(db.openAnother()->queryValue(get).toInt(), 0);

    PGconn* raw = PQconnectdb(db.uri().c_str());
    ASSERT_EQ(PQstatus(raw), CONNECTION_OK);
    Connection::adoptServer(raw)->execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:e); END;",
                                          {{"e", 9}});
    EXPECT_EQ(Connection::adoptServer(raw)->queryValue(get).toInt(), 9);
    PQfinish(raw);
}

// Another session's routines: one created after this session read the routines is called
// without parentheses all the same, and one replaced runs its new body at the next call.
TEST_F(ServerEngine, RoutinesCreatedOrReplacedByAnotherSessionAreCalledAsTheyAreNow) {
    Connection& caller = db.connection();
    auto other = db.openAnother();
    EXPECT_EQ(caller.queryValue("select nome from vorna_fis.regra").toText(), "um");
    catalog::createRoutine(*other, "VORNA_FIS.PKG_REGRA.NOME_UM", catalog::RoutineKind::Function, 0,
                           "SELECT NOME FROM VORNA_FIS.REGRA WHERE ID = 1");
    EXPECT_EQ(caller.queryValue("select vorna_fis.pkg_regra.nome_um from dual").toText(), "um");
    catalog::createRoutine(*other, "VORNA.DOBRO", catalog::RoutineKind::Function, 1,
                           "SELECT :1 * 2 FROM DUAL");
    const char* call = "select vorna.dobro(id) from vorna_fis.regra";
    EXPECT_EQ(caller.queryValue(call).toText(), "2");
    // Another result type: the old function goes, the call finds the new one.
    catalog::createRoutine(*other, "VORNA.DOBRO", catalog::RoutineKind::Function, 1,
                           "SELECT 'dobro: ' || TO_CHAR(:1 * 2) FROM DUAL");
    EXPECT_EQ(caller.queryValue(call).toText(), "dobro: 2");
    EXPECT_EQ(caller.queryValue("select count(*) from pg_proc where proname = 'dobro'").toInt(), 1);
}

// The server types a routine from its body before it exists, so a body that calls its own
// routine is refused, naming it (the embedded engine runs it, up to 64 calls deep).
TEST_F(ServerEngine, ARoutineCallingItselfIsRefusedByName) {
    Connection& c = db.connection();
    try {
        catalog::createRoutine(c, "VORNA.SEM_FIM", catalog::RoutineKind::Function, 1,
                               "SELECT VORNA.SEM_FIM(:1 + 1) FROM DUAL");
        FAIL() << "created";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("VORNA.SEM_FIM"), std::string::npos) << e.what();
    }
    // Inside a transaction the refusal leaves the transaction usable.
    c.begin();
    c.execute("INSERT INTO VORNA_FIS.REGRA (ID, NOME) VALUES (2, 'dois')");
    EXPECT_THROW(catalog::createRoutine(c, "VORNA.SEM_FIM", catalog::RoutineKind::Function, 1,
                                        "SELECT VORNA.SEM_FIM(:1 + 1) FROM DUAL"),
                 Error);
    c.commit();
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM VORNA_FIS.REGRA").toInt(), 2);
}

// A query outside a transaction is read a row at a time; the connection stays usable by other
// statements (through any Connection object on it) while the query is half read, and the query
// still gives every row, once.
TEST_F(ServerEngine, AQueryReadARowAtATimeLeavesTheConnectionFreeForOthers) {
    Connection& c = db.connection();
    c.execute("INSERT INTO VORNA_FIS.REGRA (ID, NOME) SELECT G, 'r' || G FROM "
              "GENERATE_SERIES(2, 500) G");
    auto other = Connection::adoptServer(static_cast<PGconn*>(c.nativeHandle()));
    struct Interruption {
        const char* name;
        std::function<void()> run;
    } interruptions[] = {
        {"a query",
         [&] { EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM VORNA_FIS.REGRA").toInt(), 500); }},
        {"a write through another object",
         [&] { other->execute("UPDATE VORNA_FIS.REGRA SET ALIQUOTA = 1 WHERE ID = 1"); }},
        {"a transaction",
         [&] {
             EXPECT_FALSE(c.inTransaction());
             c.begin();
             c.execute("UPDATE VORNA_FIS.REGRA SET ALIQUOTA = 2 WHERE ID = 2");
             c.commit();
         }},
        {"nothing", [] {}},
    };
    for (const auto& interruption : interruptions) {
        SCOPED_TRACE(interruption.name);
        Statement st = c.prepare("SELECT ID FROM VORNA_FIS.REGRA ORDER BY ID");
        std::int64_t sum = 0;
        int rows = 0;
        while (st.step()) {
            sum += st.column(0).toInt();
            if (++rows == 10)
                interruption.run();
        }
        EXPECT_EQ(rows, 500);
        EXPECT_EQ(sum, 500 * 501 / 2);
        EXPECT_EQ(st.columnName(0), "ID");
    }
    // A query left half read, or failing half-way, leaves the connection as it was.
    {
        Statement st = c.prepare("SELECT ID FROM VORNA_FIS.REGRA");
        ASSERT_TRUE(st.step());
    }
    Statement failing = c.prepare("SELECT 1 / (400 - ID) FROM VORNA_FIS.REGRA ORDER BY ID");
    EXPECT_THROW(while (failing.step()){}, Error);
    EXPECT_EQ(c.queryValue("SELECT SUM(ALIQUOTA) FROM VORNA_FIS.REGRA").toInt(), 3);
}

// SET ROLE ... IDENTIFIED BY checks the password against the salted hash, then takes the
// server's role of that name. The password reaches neither the server (its log of every
// statement) nor any message.
TEST_F(ServerEngine, SetRoleTakesTheServersRoleAndNeverShowsThePassword) {
    Connection& c = db.connection();
    auto* conn = static_cast<PGconn*>(c.nativeHandle());
    // Server roles belong to the whole cluster: a name of this test program's own.
    const std::string role = "VORNA_PAPEL_" + std::to_string(::getpid());
    std::string lower = role;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string password = "Pw_s3cr3t_" + std::to_string(::getpid());
    PQclear(PQexec(conn, ("DROP ROLE IF EXISTS " + lower).c_str()));
    PQclear(PQexec(conn, ("CREATE ROLE " + lower + " NOLOGIN").c_str()));
    PGresult* logged = PQexec(conn, "SET log_statement = 'all'");
    ASSERT_EQ(PQresultStatus(logged), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(logged);

    catalog::createRole(c, role, password);
    for (const std::string& wrong : {password + "x", password.substr(1), password + " " + password,
                                     std::string("\"") + password + "x\""}) {
        try {
            c.execute("SET ROLE " + role + " IDENTIFIED BY " + wrong);
            ADD_FAILURE() << "a wrong password was taken";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).find(password.substr(3)), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(role), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(c.queryValue("SELECT current_user").toText(), "vorna");
    c.execute("SET ROLE " + role + " IDENTIFIED BY " + password);
    EXPECT_EQ(c.queryValue("SELECT current_user").toText(), lower);
    // A role known to the engine only checks the password and leaves the server's role alone.
    PQclear(PQexec(conn, "RESET ROLE"));
    catalog::createRole(c, "VORNA_SO_MOTOR", password);
    c.execute("SET ROLE VORNA_SO_MOTOR IDENTIFIED BY " + password);
    EXPECT_EQ(c.queryValue("SELECT current_user").toText(), "vorna");

    // The server logged this session's statements (the role's check among them), never the
    // password.
    std::ifstream logFile(ServerDatabase::serverLogPath());
    ASSERT_TRUE(logFile.good());
    std::stringstream log;
    log << logFile.rdbuf();
    EXPECT_NE(log.str().find("vorna_engine.role"), std::string::npos);
    EXPECT_EQ(log.str().find(password.substr(3)), std::string::npos);
    PQclear(PQexec(conn, "RESET ROLE"));
    PQclear(PQexec(conn, ("DROP ROLE IF EXISTS " + lower).c_str()));
}

TEST(ServerUri, OnlyLibpqUrisNameAServer) {
    EXPECT_TRUE(Connection::isServerUri("postgresql://vorna@db.example/vorna"));
    EXPECT_TRUE(Connection::isServerUri("postgres:///vorna?host=/run/postgresql"));
    EXPECT_FALSE(Connection::isServerUri("/home/u/.local/share/vorna/vorna.db"));
    EXPECT_FALSE(Connection::isServerUri("postgresql.db"));
}

TEST(ServerUri, AnUnreachableServerFailsWithTheReason) {
    try {
        Connection::openServer("postgresql://nobody@/nodb?host=/nonexistent-socket-dir&port=1");
        FAIL() << "no server listens there";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot connect to the database server"),
                  std::string::npos);
    }
}

} // namespace
