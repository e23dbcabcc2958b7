// Connections: adopting foreign handles, transactions and the write lock between processes.
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <chrono>

using namespace vorna::engine;

namespace {

class Connections : public ::testing::Test {
protected:
    // Each test gets a new database file in its own temporary directory. The catalog, DUAL and
    // VORNA.T are created through a connection that is released when SetUp returns, so each test
    // opens its own connections.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("host.db").toStdString();
        auto db = Connection::open(path);
        catalog::install(*db);
        db->execute("CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        db->execute("INSERT INTO DUAL VALUES ('X')");
        db->execute("CREATE TABLE VORNA.T (ID NUMBER PRIMARY KEY)");
    }
    // QTemporaryDir removes the directory, with the database and its side files, when the fixture
    // is destroyed.
    QTemporaryDir dir;
    std::string path;
};

// The handle comes from the plain SQLite API; adopt wraps it with ownsHandle false, so neither
// wrapper closes it. The user set through a is seen through b, so that session state lives with
// the handle rather than the wrapper.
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
    // The last wrapper must go before sqlite3_close, since SQLite's close returns SQLITE_BUSY
    // while any prepared statement on the handle is left unfinalized.
    again.reset();
    EXPECT_EQ(sqlite3_close(raw), SQLITE_OK);
}

// The routine is created, replaced and deleted through a second connection. The caller must see
// the new body at its next call even though it keeps a translation, and the call must fail once
// the routine's row in vorna_engine_routine is gone.
TEST_F(Connections, AFunctionReplacedElsewhereRunsItsNewBodyAtTheNextCall) {
    auto caller = Connection::open(path);
    auto other = Connection::open(path);
    catalog::createRoutine(*other, "VORNA.DOBRO", catalog::RoutineKind::Function, 1,
                           "SELECT :1 * 2 FROM DUAL");
    const std::string call = "select vorna.dobro(id) from vorna.t";
    caller->execute("insert into vorna.t values (21)");
    EXPECT_EQ(caller->queryValue(call).toText(), "42");
    EXPECT_EQ(caller->queryValue(call).toText(), "42"); // the kept translation
    catalog::createRoutine(*other, "VORNA.DOBRO", catalog::RoutineKind::Function, 1,
                           "SELECT :1 * 2 + 1 FROM DUAL");
    EXPECT_EQ(caller->queryValue(call).toText(), "43");
    other->execute("delete from vorna_engine_routine where name = 'VORNA.DOBRO'");
    EXPECT_THROW(caller->queryValue(call), Error);
}

// The rolled-back 1 disappears and the committed 2 stays, so exactly one row remains.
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

// begin is where other asks for the write lock, so it waits out its 300 ms busy timeout there
// (checked against 250 ms) and then fails with a busy Error and no open transaction. Meanwhile it
// can still read, seeing none of holder's uncommitted rows, and once holder commits its begin
// succeeds.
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

// Both statements share one SQL text, yet the assertions require each to keep its own position:
// outer reaches id 2 while inner still reads id 1.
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

unsigned modeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 01000; // no such file: a value no mode can have
    // Only the permission bits are returned. 01000 lies outside 0777, so a missing file never
    // equals an expected mode.
    return info.st_mode & 0777;
}

// Restores the process's umask when the test ends, also on a failed assertion.
struct ScopedUmask {
    // umask returns the mask it replaces, and the destructor puts that mask back.
    explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous); }
    mode_t previous;
};

TEST(NewDatabaseFile, IsOwnerOnlyWithItsSideFilesWhateverTheUmask) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        ScopedUmask scoped(mask);
        // QString::arg writes the mask in decimal, giving novo-0.db, novo-18.db and novo-63.db, so
        // each mask creates a fresh file.
        const std::string path = dir.filePath(QString("novo-%1.db").arg(mask)).toStdString();
        auto db = Connection::open(path);
        db->execute("CREATE TABLE T (ID NUMBER)");
        db->execute("INSERT INTO T VALUES (1)");
        // Open and written: the WAL and its index exist beside the file.
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(modeOf(path + suffix), 0600u) << "umask " << mask << " file" << suffix;
    }
}

TEST(NewDatabaseFile, AnExistingFileKeepsTheModeItsOwnerGaveIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("shared.db").toStdString();
    // This connection is a temporary released at the end of the statement. chmod then widens the
    // file to 0640, and reopening and writing must leave that mode as it is.
    Connection::open(path)->execute("CREATE TABLE T (ID NUMBER)");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    auto db = Connection::open(path);
    db->execute("INSERT INTO T VALUES (1)");
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(modeOf(path + "-wal"), 0640u); // SQLite's side files follow the database file
}

TEST(NewDatabaseFile, InMemoryDatabasesCreateNoFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    // The working directory becomes an empty temporary directory, so any file that opening
    // ":memory:" created would land there; the directory is restored before the check.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Connection::open(":memory:")->execute("CREATE TABLE T (ID NUMBER)");
    QDir::setCurrent(previous);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
