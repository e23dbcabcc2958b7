// Connections: adopting foreign handles, transactions and the write lock between processes.
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

using namespace vorna::engine;

namespace {

class Connections : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("host.db").toStdString();
        auto db = Connection::open(path);
        catalog::install(*db);
        db->execute("CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        db->execute("INSERT INTO DUAL VALUES ('X')");
        db->execute("CREATE TABLE VORNA.T (ID NUMBER PRIMARY KEY)");
    }
    QTemporaryDir dir;
    std::string path;
};

TEST_F(Connections, AdoptedHandleIsPreparedOnceAndNeverClosed) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    {
        auto a = Connection::adopt(raw);
        a->setUser("HOST_USER");
        Connection::prepareDialect(raw); // a second preparation keeps the session
        auto b = Connection::adopt(raw);
        EXPECT_EQ(b->queryValue("select user from dual").toText(), "HOST_USER");
        EXPECT_FALSE(b->ownsHandle());
    }
    // The handle still works after both wrappers are gone.
    EXPECT_EQ(sqlite3_exec(raw, "select 1", nullptr, nullptr, nullptr), SQLITE_OK);
    auto again = Connection::adopt(raw);
    EXPECT_EQ(again->queryValue("select nvl('', 'ok') from dual").toText(), "ok");
    again.reset();
    EXPECT_EQ(sqlite3_close(raw), SQLITE_OK);
}

TEST_F(Connections, RollbackUndoesAndCommitKeeps) {
    auto db = Connection::open(path);
    db->begin();
    EXPECT_TRUE(db->inTransaction());
    db->execute("insert into vorna.t values (1)");
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
    db->begin();
    db->execute("insert into vorna.t values (2)");
    db->commit();
    EXPECT_EQ(db->queryValue("select count(*) from vorna.t").toInt(), 1);
}

TEST_F(Connections, WriterWaitsABoundedTimeThenFailsWithLockedDatabase) {
    auto holder = Connection::open(path);
    auto other = Connection::open(path);
    other->setBusyTimeoutMs(300);
    holder->begin();
    holder->execute("insert into vorna.t values (10)");
    const auto start = std::chrono::steady_clock::now();
    try {
        other->begin();
        FAIL() << "the write lock is held elsewhere";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isBusy());
        EXPECT_STREQ(e.what(), "database is locked");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_FALSE(other->inTransaction());
    // Readers are not blocked by the writer (WAL).
    EXPECT_EQ(other->queryValue("select count(*) from vorna.t").toInt(), 0);
    holder->commit();
    EXPECT_NO_THROW(other->begin());
    other->rollback();
}

TEST_F(Connections, CachedStatementsCanBeUsedTwiceAtOnce) {
    auto db = Connection::open(path);
    db->execute("insert into vorna.t values (1)");
    db->execute("insert into vorna.t values (2)");
    Statement outer = db->prepare("select id from vorna.t order by id");
    ASSERT_TRUE(outer.step());
    Statement inner = db->prepare("select id from vorna.t order by id");
    ASSERT_TRUE(inner.step());
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(outer.column(0).toInt(), 2);
    EXPECT_EQ(inner.column(0).toInt(), 1);
}

} // namespace
