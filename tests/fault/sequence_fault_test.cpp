// Sequences under I/O errors: every write, sync and truncate of a NEXTVAL in turn fails once
// (and from it on); a number is handed out only when its advance is on disk, never twice.
#include "fault_vfs.h"

#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace vorna::engine;

namespace {

// Counts over one walk: runs made, and runs that met at least one fault.
struct WalkCount {
    int runs = 0;
    int faults = 0;
};

class SequenceFaults : public ::testing::TestWithParam<bool> {
protected:
    // The injector is installed before the connection is opened, so that connection's file
    // operations go through it; arming with 0 here, in TearDown and after each step leaves no
    // fault pending.
    void SetUp() override {
        faultVfsInstall();
        faultVfsArm(0, 0);
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("host.db").toStdString();
        db = Connection::open(path);
        catalog::install(*db);
        // The NEXTVAL queries select from DUAL, so the table and its one row are created here.
        db->execute("CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        db->execute("INSERT INTO DUAL VALUES ('X')");
        db->execute("CREATE TABLE VORNA.T (ID NUMBER PRIMARY KEY)");
        catalog::createSequence(*db, "VORNA.SQ_T", 1);
    }
    void TearDown() override { faultVfsArm(0, 0); }

    // The sequence's last number as a new connection reads it from the file.
    std::int64_t lastOnDisk() {
        // A separate connection reads what is in the file, not what db holds, and every read also
        // requires integrity_check to answer "ok".
        auto reader = Connection::open(path);
        EXPECT_EQ(reader->queryValue("PRAGMA integrity_check").toText(), "ok");
        return reader
            ->queryValue("SELECT LAST_VALUE FROM VORNA_ENGINE_SEQUENCE WHERE NAME = 'VORNA.SQ_T'")
            .toInt();
    }

    // Walks N = 1, 2, ... until the statement runs without meeting its N-th operation.
    template <typename Run> WalkCount walk(Run run) {
        WalkCount count;
        // The walk stops at the first N the statement does not reach; 200 only bounds it.
        for (long n = 1; n < 200; ++n) {
            // Read before arming, so this reader's own operations are neither counted nor faulted.
            const std::int64_t before = lastOnDisk();
            faultVfsArm(n, GetParam());
            bool succeeded = false;
            std::int64_t number = 0;
            std::string error;
            try {
                number = run();
                succeeded = true;
            } catch (const Error& e) {
                error = e.what();
            }
            // The fault count is read before re-arming with 0.
            const long faults = faultVfsFaults();
            faultVfsArm(0, 0);
            ++count.runs;
            count.faults += faults > 0;
            SCOPED_TRACE("fault at operation " + std::to_string(n) + ": " + error);
            const std::int64_t after = lastOnDisk();
            // A handed-out number must be the one on disk and new to this test; a failed statement
            // must leave the disk value as it was before the run.
            if (succeeded) {
                EXPECT_EQ(after, number) << "a number was handed out but not kept";
                EXPECT_TRUE(seen.insert(number).second) << number << " handed out twice";
            } else {
                EXPECT_EQ(after, before) << "a failed statement advanced the sequence";
            }
            // Neither success nor failure may leave db inside a transaction.
            EXPECT_FALSE(db->inTransaction());
            // A run that met no fault went past the statement's last operation: it must succeed,
            // and it ends the walk.
            if (faults == 0) {
                EXPECT_TRUE(succeeded) << "failed without a fault";
                break;
            }
        }
        // A normal run works afterwards.
        const std::int64_t next = db->queryValue("select vorna.sq_t.nextval from dual").toInt();
        EXPECT_TRUE(seen.insert(next).second);
        EXPECT_EQ(lastOnDisk(), next);
        return count;
    }

    QTemporaryDir dir;
    std::string path;
    std::unique_ptr<Connection> db;
    // Every number handed out in this test, across the walk and the final query.
    std::set<std::int64_t> seen;
};

TEST_P(SequenceFaults, NextvalInAQueryIsHandedOutOnlyOnceItIsKept) {
    const WalkCount count = walk([&]() -> std::int64_t {
        return db->queryValue("select vorna.sq_t.nextval from dual").toInt();
    });
    EXPECT_GT(count.faults, 0);
}

TEST_P(SequenceFaults, NextvalInAnInsertKeepsTheRowAndTheNumberTogether) {
    const WalkCount count = walk([&]() -> std::int64_t {
        db->execute("insert into vorna.t (id) values (vorna.sq_t.nextval)");
        return db->queryValue("select max(id) from vorna.t").toInt();
    });
    EXPECT_GT(count.faults, 0);
    // Each successful insert adds one row and one number to seen, and a failed one adds neither.
    auto reader = Connection::open(path);
    EXPECT_EQ(reader->queryValue("select count(*) from vorna.t").toInt(),
              static_cast<std::int64_t>(seen.size()) - 1); // the last number came from a query
}

// The parameter selects a single fault (false) or failures from the N-th operation on (true).
INSTANTIATE_TEST_SUITE_P(OnceAndFromThenOn, SequenceFaults, ::testing::Bool());

} // namespace
