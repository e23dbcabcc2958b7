// The dataset layer on a database server: its own login from a postgresql:// SERVER NAME, rows
// read with their columns' types, cached changes written in one transaction, and a save that
// meets another session's uncommitted change to the same row.
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/dataset/update_sql.h"
#include "support/server_database.h"

#include <gtest/gtest.h>

using namespace vorna;
using dataset::Database;
using dataset::Query;
using engine::Value;
using engine::ValueType;

namespace {

// Each case gets a table with two rules on the server, a Database registered as "Data_Base" that
// logs in from SERVER NAME and USER NAME, and a query that finds it under "data_base" and keeps
// its edits cached until they are applied through the modify statement.
class ServerDataset : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Connection& c = server.connection();
        c.execute("CREATE TABLE VORNA_FIS.REGRA (ID NUMBER PRIMARY KEY, NIVEL INTEGER, "
                  "UF VARCHAR2(2), ALIQUOTA NUMBER, INICIO DATE, NOME VARCHAR2(100))");
        c.execute("INSERT INTO VORNA_FIS.REGRA VALUES (1, 1, 'SP', 18.5, "
                  "TO_DATE('01/01/2026','DD/MM/YYYY'), 'Regra um')");
        c.execute("INSERT INTO VORNA_FIS.REGRA VALUES (2, 2, 'RJ', 20, NULL, 'Regra dois')");
        db.setDatabaseName("Data_Base");
        db.setParams(QStringList{"SERVER NAME=" + QString::fromStdString(server.uri()),
                                 QStringLiteral("USER NAME=MODULO")});
        // The statement is given as lines; :old_id stands for the row's id as read, so the row is
        // found even if its id is edited.
        update.modifySql = {"update vorna_fis.regra set aliquota = :aliquota, nome = :nome",
                            " where id = :old_id"};
        q.setDatabaseName("data_base");
        q.setSql(QStringList{"select id, nivel, uf, aliquota, inicio, nome",
                             "  from vorna_fis.regra", " order by id"});
        q.setCachedUpdates(true);
        q.setUpdateObject(&update);
    }
    // The cached changes are applied inside a transaction, and any failure rolls it back and
    // rethrows, so commitUpdates runs only after a commit and a failed save leaves the changes
    // pending.
    void applyInTransaction() {
        db.startTransaction();
        try {
            q.applyUpdates();
            db.commit();
        } catch (...) {
            db.rollback();
            throw;
        }
        q.commitUpdates();
    }

    vorna::testing::ServerDatabase server;
    Database db;
    dataset::UpdateSql update;
    Query q;
};

TEST_F(ServerDataset, ReadsRowsWithTheirTypesThroughItsOwnLogin) {
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "NIVEL", "UF", "ALIQUOTA", "INICIO", "NOME"}));
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
    EXPECT_EQ(q.fieldByName("ALIQUOTA").asFloat(), 18.5);
    EXPECT_EQ(q.fieldByName("INICIO").asDateTime(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Regra um");
    q.next();
    EXPECT_TRUE(q.fieldByName("INICIO").value().isNull());
    // The query's connection is the Database's own login, so the server sees the user named in
    // USER NAME.
    EXPECT_EQ(db.connection().queryValue("select user from dual").toText(), "MODULO");
}

TEST_F(ServerDataset, CachedChangesAreWrittenInOneTransaction) {
    q.open();
    q.edit();
    q.fieldByName("NOME").setAsString("Regra um, alterada");
    q.fieldByName("ALIQUOTA").setAsFloat(17.25);
    q.post();
    applyInTransaction();
    // The edit reaches the table only through applyInTransaction; the check reads it back through
    // the server's own connection.
    EXPECT_EQ(
        server.connection().queryValue("select nome from vorna_fis.regra where id = 1").toText(),
        "Regra um, alterada");
    EXPECT_EQ(server.connection()
                  .queryValue("select aliquota from vorna_fis.regra where id = 1")
                  .toText(),
              "17.25");
}

TEST_F(ServerDataset, ASaveThatMeetsAnotherUsersChangeFailsAsBusyAndKeepsTheEdit) {
    q.open();
    // With a short busy timeout, a save blocked by a row lock fails instead of waiting for the
    // other session.
    db.connection().setBusyTimeoutMs(200);
    auto other = server.openAnother();
    other->begin();
    // The other session's uncommitted update keeps the lock on row 1 until it rolls back.
    other->execute("update vorna_fis.regra set nome = 'outro usuário' where id = 1");
    q.edit();
    q.fieldByName("NOME").setAsString("minha alteração");
    q.post();
    try {
        applyInTransaction();
        FAIL() << "the row is locked by the other session";
    } catch (const engine::Error& e) {
        EXPECT_TRUE(e.isBusy()) << e.what();
    }
    // After the failure no transaction is left open, and the edit is still pending and shown, so
    // the same save can be tried again.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(q.fieldByName("NOME").asString(), "minha alteração");
    other->rollback();
    // With the lock released, the pending edit is written on this second try.
    applyInTransaction();
    EXPECT_EQ(
        server.connection().queryValue("select nome from vorna_fis.regra where id = 1").toText(),
        "minha alteração");
}

} // namespace
