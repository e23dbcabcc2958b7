// Reading in batches: what a query holds after opening, moves and searches past the rows read,
// writes of this and another connection while rows remain, and the idle statement let go.
#include "dataset_fixture.h"
#include "platform/dataset/update_sql.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace vorna;
using dataset::Query;
using engine::Value;

namespace {

constexpr int kRules = 3000;

class QueryFetch : public vorna::testing::DatasetFixture {
protected:
    void SetUp() override {
        DatasetFixture::SetUp();
        host->begin();
        for (int id = 4; id <= kRules; ++id)
            host->execute("insert into vorna_fis.regra (id, nivel, uf, nome) values (:id, 1, "
                          "'SP', :nome)",
                          {{"id", id}, {"nome", "Regra " + std::to_string(id)}});
        host->commit();
    }

    // A fresh database for the next case of a table.
    void restart() {
        TearDown();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(QString::fromStdString(path) + suffix);
        SetUp();
    }
    // The keys of the table in the query's order.
    std::vector<std::int64_t> tableIds() {
        auto q = host->prepare("select id from vorna_fis.regra order by id");
        std::vector<std::int64_t> ids;
        while (q.step())
            ids.push_back(q.column(0).toInt());
        return ids;
    }
    // The keys the query shows, read by moving through it as the screens' loops do.
    static std::vector<std::int64_t> shownIds(Query& q) {
        std::vector<std::int64_t> ids;
        for (q.first(); !q.eof(); q.next())
            ids.push_back(q.fieldByName("ID").asInteger());
        return ids;
    }
    // Runs a statement through a query of the module, as the screens write.
    void write(const QString& sql) {
        Query w;
        w.setDatabaseName("Data_Base");
        w.setSql(sql);
        w.execSql();
    }
};

TEST_F(QueryFetch, OpeningReadsOneBatchAndTheRestOnDemand) {
    auto q = ruleQuery();
    q->open();
    const int first = q->fetchedCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kRules);
    EXPECT_TRUE(q->canFetchMore());
    const std::size_t openMemory = q->memoryUsage();

    QSignalSpy fetched(q.get(), &Query::rowsFetched);
    q->fetchMore();
    ASSERT_EQ(fetched.count(), 1);
    EXPECT_EQ(fetched.at(0).at(0).toInt(), first);
    EXPECT_EQ(fetched.at(0).at(1).toInt(), q->fetchedCount() - 1);
    EXPECT_GT(q->fetchedCount(), first);

    EXPECT_EQ(q->recordCount(), kRules); // asks for every row
    EXPECT_FALSE(q->canFetchMore());
    EXPECT_EQ(q->fetchedCount(), kRules);
    EXPECT_GT(q->memoryUsage(), 2 * openMemory); // memory follows the rows read
    EXPECT_EQ(shownIds(*q), tableIds());
}

TEST_F(QueryFetch, MovesAndSearchesReachRowsNotReadYet) {
    struct Case {
        const char* name;
        std::function<void(Query&)> move;
        std::int64_t expectedId;
    };
    const std::vector<Case> cases = {
        {"setRecNo", [](Query& q) { q.setRecNo(2500); }, 2500},
        {"last", [](Query& q) { q.last(); }, kRules},
        {"locate", [](Query& q) { EXPECT_TRUE(q.locate("ID", Value(2999))); }, 2999},
        {"next past the batch",
         [](Query& q) {
             const int batch = q.fetchedCount();
             for (int i = 0; i < batch + 5; ++i)
                 q.next();
         },
         -1}, // checked below: the row after the batch and five more
        {"valueAt", [](Query& q) { EXPECT_EQ(q.valueAt(2800, 0).toInt(), 2801); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = ruleQuery();
        q->open();
        const int batch = q->fetchedCount();
        c.move(*q);
        const std::int64_t expected = c.expectedId < 0 ? batch + 6 : c.expectedId;
        EXPECT_EQ(q->fieldByName("ID").asInteger(), expected);
        EXPECT_EQ(q->recordCount(), kRules);
    }

    auto q = ruleQuery();
    q->open();
    EXPECT_FALSE(q->locate("ID", Value(kRules + 1))); // searched to the end, no move
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_FALSE(q->canFetchMore());

    // A bookmark taken far down stands for its position after the query is read again.
    q->setRecNo(2000);
    const Query::Bookmark mark = q->bookmark();
    q->close();
    q->open();
    ASSERT_TRUE(q->bookmarkValid(mark));
    q->gotoBookmark(mark);
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 2000);
}

// Rows written while the query still has rows to read: whatever the write, the rows shown are
// the table's, once each, when the query reads on.
TEST_F(QueryFetch, WritesBeforeTheRestIsReadLeaveNoDoubledOrMissingRows) {
    struct Case {
        const char* name;
        QString sql;
    };
    const std::vector<Case> cases = {
        {"insert before the rows read", "insert into vorna_fis.regra (id, nivel) values (0, 1)"},
        {"insert after them", "insert into vorna_fis.regra (id, nivel) values (9000, 1)"},
        {"delete among them", "delete vorna_fis.regra where id = 10"},
        {"delete after them", "delete vorna_fis.regra where id = 2900"},
        {"update moving a row read to the end",
         "update vorna_fis.regra set id = 9001 where id = 5"},
        {"update of a value", "update vorna_fis.regra set nome = 'x' where id = 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        auto q = ruleQuery();
        q->open();
        ASSERT_TRUE(q->canFetchMore());
        write(c.sql);
        q->fetchAll();
        const std::vector<std::int64_t> shown = shownIds(*q);
        EXPECT_EQ(shown, tableIds());
    }
}

// A save as the screens make it (cached changes applied in a transaction) with rows not read
// yet: reading on without a re-read, and the re-read, both show exactly the table.
TEST_F(QueryFetch, RowsAfterASaveAreTheTablesOnce) {
    dataset::UpdateSql update;
    update.insertSql = {
        "insert into vorna_fis.regra (id, nivel, nome) values (:id, :nivel, :nome)"};
    update.modifySql = {"update vorna_fis.regra set nome = :nome where id = :old_id"};
    update.deleteSql = {"delete vorna_fis.regra where id = :old_id"};
    for (bool readAgain : {false, true}) {
        SCOPED_TRACE(readAgain ? "read again" : "reading on");
        restart();
        auto q = ruleQuery();
        q->setCachedUpdates(true);
        q->setUpdateObject(&update);
        q->open();
        q->setRecNo(3); // a new row among the rows read, with a key that sorts after them
        q->insert();
        q->fieldByName("ID").setAsInteger(kRules + 10);
        q->fieldByName("NIVEL").setAsInteger(1);
        q->post();
        ASSERT_TRUE(q->locate("ID", Value(10)));
        q->edit();
        q->fieldByName("NOME").setAsString("editada");
        q->post();
        ASSERT_TRUE(q->locate("ID", Value(20)));
        q->deleteRecord();
        db->startTransaction();
        q->applyUpdates();
        db->commit();
        q->commitUpdates();
        if (readAgain) {
            q->close();
            q->open();
        }
        EXPECT_EQ(shownIds(*q), tableIds());
        ASSERT_TRUE(q->locate("ID", Value(10)));
        EXPECT_EQ(q->fieldByName("NOME").asString(), "editada");
        EXPECT_FALSE(q->locate("ID", Value(20)));
    }
}

// An open query with rows left holds no write back, neither its own connection's nor another's,
// and, once idle, no checkpoint of the write-ahead log either.
TEST_F(QueryFetch, AnOpenReadHoldsNoWriteOrCheckpointBack) {
    auto q = ruleQuery();
    q->open();
    ASSERT_TRUE(q->canFetchMore());
    write("insert into vorna_fis.regra (id, nivel) values (9000, 1)");

    auto other = engine::Connection::open(path, false);
    other->setBusyTimeoutMs(0); // a lock held by the first connection fails at once
    EXPECT_NO_THROW({
        other->begin();
        other->execute("insert into vorna_fis.regra (id, nivel) values (9001, 1)");
        other->commit();
    });

    // The statement still reading holds the snapshot the log cannot be checkpointed past,
    // until it has been idle for a while.
    q->fetchMore();
    ASSERT_TRUE(q->canFetchMore());
    other->execute("insert into vorna_fis.regra (id, nivel) values (9002, 1)");
    auto checkpointed = [&] {
        int logFrames = 0, done = 0;
        return sqlite3_wal_checkpoint_v2(other->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                         &logFrames, &done) == SQLITE_OK;
    };
    EXPECT_FALSE(checkpointed());
    QTRY_VERIFY_WITH_TIMEOUT(checkpointed(), 10000);

    // The rest comes from where the reading stopped, new rows included.
    EXPECT_EQ(shownIds(*q), tableIds());
}

} // namespace
