// The named connection: alias, parameter list, attached handle, own login, transactions.
#include "dataset_fixture.h"
#include "platform/dataset/exceptions.h"

#include <chrono>

using namespace vorna;
using dataset::Database;
using dataset::DataSetError;

// Each test starts with the fixture's "Data_Base" connection attached to the host's handle, on a
// fresh file holding three rules.
class DatabaseTest : public vorna::testing::DatasetFixture {};

TEST_F(DatabaseTest, AliasesAreFoundWithoutRegardToCase) {
    // find ignores case, so "data_base" and "DATA_BASE" both reach the fixture's connection. Once
    // db is destroyed, no name finds it.
    EXPECT_EQ(Database::find("data_base"), db.get());
    EXPECT_EQ(Database::find("DATA_BASE"), db.get());
    EXPECT_EQ(Database::find("Outra"), nullptr);
    db.reset();
    EXPECT_EQ(Database::find("Data_Base"), nullptr);
}

TEST_F(DatabaseTest, ParameterListIsReplacedOnlyWhileNoHandleIsAttached) {
    // While a handle is attached, replacing the parameter list throws DataSetError; clearHandle
    // has to let the handle go first.
    EXPECT_THROW(db->setParams({"USER NAME=X"}), DataSetError);
    db->clearHandle();
    EXPECT_FALSE(db->connected());
    // All five lines are kept as given, including the duplicate name and the line without "=".
    // paramValue matches names regardless of case and takes the first match, so "Language" gives
    // "2", not "3". An absent name gives an empty text, the same as "DEFAULT COMPANY=".
    db->setParams({"SERVER NAME=/tmp/x.db", "LANGUAGE=2", "language=3", "DEFAULT COMPANY=", "X"});
    EXPECT_EQ(db->paramValue("Language"), "2"); // the first of two lines
    EXPECT_EQ(db->paramValue("DEFAULT COMPANY"), "");
    EXPECT_EQ(db->paramValue("MISSING"), "");
    EXPECT_EQ(db->params().size(), 5);
    db->setHandle(host->handle());
    EXPECT_EQ(db->handle(), host->handle());
}

// afterConnect runs only on the module's own login, never when a handle is attached.
TEST_F(DatabaseTest, AttachedHandleIsLetGoNeverClosed) {
    bool connectedEvent = false;
    db->afterConnect = [&](Database&) { connectedEvent = true; };
    auto q = ruleQuery();
    q->open();
    EXPECT_FALSE(connectedEvent); // attaching is no login
    EXPECT_EQ(db->connection().queryValue("select user from dual").toText(), "VORNA_TESTE");
    // close closes every dataset on the database and leaves connected false. Destroying db
    // afterwards still leaves the host able to count its three rules.
    db->close();
    EXPECT_FALSE(q->isActive()); // closing the database closes its datasets
    EXPECT_FALSE(db->connected());
    db.reset();
    EXPECT_EQ(host->queryValue("select count(*) from vorna_fis.regra").toInt(), 3);
}

// With no handle attached, opening a query logs in with SERVER NAME from the list and gets a
// handle of its own. afterConnect runs once per login, so a close followed by an open brings the
// count to 2.
TEST_F(DatabaseTest, OwnLoginUsesTheParameterListAndRunsAfterConnect) {
    db->clearHandle();
    db->setParams({"SERVER NAME=" + QString::fromStdString(path), "USER NAME=MODULO",
                   "PASSWORD=not-used-by-the-file"});
    int logins = 0;
    db->afterConnect = [&](Database& sender) {
        ++logins;
        EXPECT_EQ(&sender, db.get());
        // Writes the session user into rule 3, so the test can see that the login used USER
        // NAME=MODULO.
        sender.connection().execute("update vorna_fis.regra set nome = user where id = 3");
    };
    auto q = ruleQuery();
    q->open(); // a query on a closed database logs in
    EXPECT_EQ(logins, 1);
    EXPECT_NE(db->handle(), host->handle());
    q->last();
    EXPECT_EQ(q->fieldByName("NOME").asString(), "MODULO");
    db->close();
    db->open();
    EXPECT_EQ(logins, 2);
}

// An exception thrown in afterConnect reaches the caller, but the login stays. A missing file
// fails without connecting, and a connection with an empty parameter list throws DataSetError.
TEST_F(DatabaseTest, FailingAfterConnectLeavesTheConnectionLoggedIn) {
    db->clearHandle();
    db->setParams({"SERVER NAME=" + QString::fromStdString(path)});
    db->afterConnect = [](Database&) { throw engine::Error("ORA-01924: role not granted"); };
    EXPECT_THROW(db->open(), engine::Error);
    EXPECT_TRUE(db->connected());

    Database missing;
    missing.setDatabaseName("Sem_Arquivo");
    missing.setParams({"SERVER NAME=" + dir.filePath("nao-existe.db")});
    EXPECT_ANY_THROW(missing.open());
    EXPECT_FALSE(missing.connected());
    Database noServer;
    EXPECT_THROW(noServer.open(), DataSetError);
}

TEST_F(DatabaseTest, TransactionsCommitAndRollBack) {
    EXPECT_FALSE(db->inTransaction());
    db->startTransaction();
    EXPECT_TRUE(db->inTransaction());
    db->connection().execute("delete vorna_fis.regra");
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), 3);
    db->startTransaction();
    db->connection().execute("delete vorna_fis.regra where id = 3");
    db->commit();
    EXPECT_EQ(count(), 2);
}

TEST_F(DatabaseTest, AnotherWriterMakesStartTransactionWaitThenFailCleanly) {
    // This connection's uncommitted update holds the file's write lock until it commits below.
    auto other = engine::Connection::open(path);
    other->begin();
    other->execute("update vorna_fis.regra set nome = 'outro' where id = 1");
    // startTransaction waits up to this 300 ms busy timeout before failing; the elapsed-time check
    // below expects at least 250 ms of that wait.
    db->connection().setBusyTimeoutMs(300);
    const auto start = std::chrono::steady_clock::now();
    try {
        db->startTransaction();
        FAIL() << "the other connection holds the write lock";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "database is locked");
        EXPECT_TRUE(e.isBusy());
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // A failed start leaves no transaction open. Once the other writer commits, a new start
    // succeeds and its row is visible.
    EXPECT_FALSE(db->inTransaction());
    other->commit();
    db->startTransaction(); // free again
    db->commit();
    EXPECT_EQ(count("nome = 'outro'"), 1);
}
