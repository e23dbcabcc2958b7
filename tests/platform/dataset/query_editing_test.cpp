// Editing with a query: states and events, aborts, cached updates and their apply step,
// disabling the controls that follow the query.
#include "dataset_fixture.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/update_sql.h"

#include <QSignalSpy>

#include <string>
#include <vector>

using namespace vorna;
using dataset::DataSetState;
using dataset::Query;
using dataset::UpdateStatus;
using engine::Value;

// Before each test the query runs with cached updates and an UpdateSql holding insert, modify and
// delete statements, and it is opened on the three rules.
class QueryEditing : public vorna::testing::DatasetFixture {
protected:
    void SetUp() override {
        DatasetFixture::SetUp();
        update.insertSql = {"insert into vorna_fis.regra (id, nivel, uf, aliquota, inicio, nome)",
                            "values (:id, :nivel, :uf, :aliquota, :inicio, :nome)"};
        // New values bind by field name. The WHERE uses :old_id, the key as it was read, so a
        // change to the key itself still finds its row.
        update.modifySql = {"update vorna_fis.regra set id = :id, nivel = :nivel, uf = :uf,",
                            "aliquota = :aliquota, inicio = :inicio, nome = :nome",
                            " where id = :old_id"};
        // The delete names the old key in upper case and the modify in lower case; the tests apply
        // both kinds.
        update.deleteSql = {"delete vorna_fis.regra where id = :OLD_ID"};
        q = ruleQuery();
        q->setCachedUpdates(true);
        q->setUpdateObject(&update);
        q->open();
    }
    // The apply step as the screens run it: one transaction, rolled back on failure.
    void applyInTransaction() {
        // applyUpdates runs inside the database's transaction. On any exception, the rollback
        // undoes statements already written and the exception goes on to the test.
        db->startTransaction();
        try {
            q->applyUpdates();
            db->commit();
        } catch (...) {
            db->rollback();
            throw;
        }
        // This is reached only after a successful commit. When the apply fails, the cache keeps
        // every pending change so the apply can be retried.
        q->commitUpdates();
    }
    // Reads column 0 of each buffered row, so cached inserts are listed and cached deletions are
    // not. The current row does not move, which the failed-apply test relies on when it compares
    // recNo.
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (int row = 0; row < q->recordCount(); ++row)
            out.push_back(q->valueAt(row, 0).toText());
        return out;
    }

    dataset::UpdateSql update;
    std::unique_ptr<Query> q;
    std::vector<std::string> log;
    // Each handler appends its own name to log, so a test can compare the order in which the
    // events fired.
    void recordEvents() {
        auto note = [this](const char* name) {
            return [this, name](Query&) { log.push_back(name); };
        };
        q->afterInsert = note("afterInsert");
        q->afterEdit = note("afterEdit");
        q->beforePost = note("beforePost");
        q->afterPost = note("afterPost");
        q->afterCancel = note("afterCancel");
        q->beforeDelete = note("beforeDelete");
        q->afterDelete = note("afterDelete");
        q->afterScroll = note("afterScroll");
        q->beforeClose = note("beforeClose");
    }
};

TEST_F(QueryEditing, EventsRunInThePlatformsOrder) {
    // Trace: insert fires afterInsert and afterScroll as the new row becomes current. Writing a
    // field on a browsing row fires afterEdit. deleteRecord fires beforeDelete, afterDelete and
    // afterScroll as the next row becomes current, and next adds one more afterScroll.
    recordEvents();
    q->insert();
    EXPECT_EQ(q->state(), DataSetState::Insert);
    q->fieldByName("ID").setAsInteger(9);
    q->post();
    q->fieldByName("NOME").setAsString("mudado"); // a browsing query enters editing first
    EXPECT_EQ(q->state(), DataSetState::Edit);
    q->cancel();
    q->deleteRecord();
    q->next();
    q->close();
    EXPECT_EQ(log,
              (std::vector<std::string>{"afterInsert", "afterScroll", "beforePost", "afterPost",
                                        "afterEdit", "afterCancel", "beforeDelete", "afterDelete",
                                        "afterScroll", "afterScroll", "beforeClose"}));
}

TEST_F(QueryEditing, AbortInBeforePostLeavesTheRowBeingEditedAndBlocksTheMove) {
    // abortSilently throws dataset::Abort while UF is null. post then leaves the row in Insert
    // with its values and caches nothing.
    q->beforePost = [](Query& query) {
        if (query.fieldByName("UF").isNull())
            dataset::abortSilently();
    };
    q->insert();
    q->fieldByName("ID").setAsInteger(7);
    EXPECT_THROW(q->post(), dataset::Abort);
    EXPECT_EQ(q->state(), DataSetState::Insert);
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 7);
    EXPECT_FALSE(q->updatesPending());       // nothing reached the cache
    // next has to post the row first; that post aborts, so the query stays on record 1 in Insert.
    EXPECT_THROW(q->next(), dataset::Abort); // moving posts, and the post aborts
    EXPECT_EQ(q->state(), DataSetState::Insert);
    EXPECT_EQ(q->recNo(), 1);
    q->fieldByName("UF").setAsString("MG");
    q->post();
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Inserted);
}

TEST_F(QueryEditing, FailingAfterInsertKeepsTheNewRowWithWhatWasFilled) {
    // The exception escapes insert, but the new row stays in Insert as a fourth row with NIVEL 1
    // already set. cancel removes it and leaves nothing cached.
    q->afterInsert = [](Query& query) {
        query.fieldByName("NIVEL").setAsInteger(1);
        throw engine::Error("Sequence VORNA_FIS.SQ_REGRA não existe!");
    };
    EXPECT_THROW(q->insert(), engine::Error);
    EXPECT_EQ(q->state(), DataSetState::Insert);
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_EQ(q->fieldByName("NIVEL").asInteger(), 1);
    q->cancel();
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_FALSE(q->updatesPending());
}

TEST_F(QueryEditing, FieldWritesConvertToTheColumnType) {
    q->edit();
    // Text is converted by the column's type: "12,5" becomes 12.5, "31/12/2026" a date at
    // midnight, and "" a NULL. Text that cannot be converted throws ConversionError, and oldValue
    // keeps the value as read, 18.5.
    q->fieldByName("ALIQUOTA").setAsString("12,5");
    EXPECT_EQ(q->fieldByName("ALIQUOTA").asFloat(), 12.5);
    q->fieldByName("INICIO").setAsString("31/12/2026");
    EXPECT_EQ(q->fieldByName("INICIO").asDateTime(), QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    q->fieldByName("UF").setAsString("");
    EXPECT_TRUE(q->fieldByName("UF").isNull()); // an empty text is a NULL
    EXPECT_THROW(q->fieldByName("ALIQUOTA").setAsString("doze"), engine::ConversionError);
    EXPECT_EQ(q->fieldByName("ALIQUOTA").oldValue().toDouble(), 18.5);
}

TEST_F(QueryEditing, ApplyWritesEachKindWithOldValuesAsRead) {
    // Before the apply the cache holds one change of each kind: rule 1 modified with a new key,
    // rule 2 deleted, and rule 4 appended. The table stays untouched until the apply.
    q->first();
    q->fieldByName("ID").setAsInteger(100); // the key itself changes: old_id finds the row
    q->fieldByName("NOME").setAsString("Regra cem");
    q->post();
    q->next();
    q->deleteRecord(); // id 2
    q->append();
    q->fieldByName("ID").setAsInteger(4);
    q->fieldByName("NIVEL").setAsInteger(3);
    // A typed DateTime null for INICIO, which the insert writes as NULL.
    q->fieldByName("INICIO").setValue(Value::null(engine::ValueType::DateTime));
    q->post();
    EXPECT_EQ(ids(), (std::vector<std::string>{"100", "3", "4"}));
    EXPECT_EQ(count(), 3); // nothing written yet

    applyInTransaction();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count("id = 100 and nome = 'Regra cem' and uf = 'SP'"), 1);
    EXPECT_EQ(count("id in (1, 2)"), 0);
    EXPECT_EQ(count("id = 4 and nivel = 3 and inicio is null and uf is null"), 1);
    // After commitUpdates each row is Unmodified, and its old values become the values just
    // written, so ID's old value is now 100.
    q->first();
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(q->fieldByName("ID").oldValue().toInt(), 100);
}

TEST_F(QueryEditing, AFailedApplyRollsBackAndLeavesCacheAndTableAsBefore) {
    q->first();
    q->fieldByName("NOME").setAsString("primeira");
    q->post();
    q->append();
    // The buffer now reads 1, 2, 3, 2; record 3 is rule 3, which setRecNo selects for deletion.
    q->fieldByName("ID").setAsInteger(2); // duplicate key: the second change fails
    q->post();
    q->setRecNo(3);
    q->deleteRecord();
    const auto before = ids();
    const int current = q->recNo();

    // The apply fails on the insert. The rollback also undoes the modify already written, and
    // because commitUpdates is never reached, the cache, the row order and the current row stay as
    // they were.
    EXPECT_THROW(applyInTransaction(), engine::Error);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count("nome = 'primeira'"), 0); // the first change went back with the rollback
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(q->recNo(), current);
    q->first();
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "primeira");
    EXPECT_EQ(q->fieldByName("NOME").oldValue().toText(), "Regra um");
    q->last();
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Inserted);

    q->fieldByName("ID").setAsInteger(20); // fixed: the whole cache applies
    q->post();
    // With the key changed to 20, all three cached changes apply: the modify, the insert and the
    // deletion of rule 3.
    applyInTransaction();
    EXPECT_EQ(count("nome = 'primeira'"), 1);
    EXPECT_EQ(count("id = 20"), 1);
    EXPECT_EQ(count("id = 3"), 0);
}

TEST_F(QueryEditing, AModifyThatFindsNoRowIsAFailureNotASuccess) {
    // The modify's WHERE now matches no row. That counts as a DataSetError, not as a write, and
    // the cache stays pending.
    host->execute("delete vorna_fis.regra where id = 1"); // another user got there first
    q->first();
    q->fieldByName("NOME").setAsString("x");
    q->post();
    EXPECT_THROW(applyInTransaction(), dataset::DataSetError);
    EXPECT_TRUE(q->updatesPending());
}

// The failure names the pending change that found no row; that change alone can be read and
// dropped, and the rest of the cache then applies.
TEST_F(QueryEditing, AChangeThatFindsNoRowIsNamedAndCanBeDroppedAlone) {
    struct Case {
        const char* name;
        bool deletion; // the stale change deletes rule 2 rather than modifying it
    };
    // Each case rebuilds three rules, caches changes to rules 1, 2 and 3, and then deletes rule 2
    // on the host, so its pending change finds no row.
    for (const Case& c : {Case{"modify", false}, Case{"delete", true}}) {
        SCOPED_TRACE(c.name);
        q->close();
        host->execute("delete vorna_fis.regra");
        for (int id = 1; id <= 3; ++id)
            host->execute("insert into vorna_fis.regra (id, nivel, uf, nome) values (:id, 1, 'SP', "
                          "'Regra')",
                          {{"id", id}});
        q->open();
        q->first();
        q->fieldByName("NOME").setAsString("primeira");
        q->post();
        q->next(); // rule 2
        if (c.deletion) {
            q->deleteRecord();
        } else {
            q->edit();
            q->fieldByName("NOME").setAsString("segunda");
            q->post();
        }
        // After a deletion the buffer holds rules 1 and 3, so rule 3 is record 2; otherwise it is
        // record 3.
        q->setRecNo(c.deletion ? 2 : 3); // rule 3
        q->edit();
        q->fieldByName("NOME").setAsString("terceira");
        q->post();
        host->execute("delete vorna_fis.regra where id = 2"); // another user got there first

        std::uint64_t stale = 0;
        try {
            applyInTransaction();
            ADD_FAILURE() << "the apply wrote a change that found no row";
        } catch (const dataset::RowNotFound& e) {
            // RowNotFound carries the id of the pending change that failed and whether it was a
            // deletion. pendingChangeValue reads that change's values by field name and gives a
            // null for an unknown id.
            stale = e.change;
            EXPECT_EQ(e.deletion, c.deletion);
        }
        EXPECT_EQ(q->pendingChangeValue(stale, "ID").toInt(), 2);
        EXPECT_EQ(q->pendingChangeValue(stale, "NOME").toText(), c.deletion ? "Regra" : "segunda");
        EXPECT_TRUE(q->pendingChangeValue(stale + 1000, "ID").isNull());
        EXPECT_EQ(q->fieldByName("ID").asInteger(), 3); // the current row stays
        // Only the stale change leaves the cache. A dropped deletion keeps rule 2 out of the
        // buffer, while a dropped modify leaves it in. The next apply writes rules 1 and 3, and
        // the table ends with two rows because the host removed rule 2.
        q->dropPendingChange(stale);
        EXPECT_EQ(q->fieldByName("ID").asInteger(), 3);
        EXPECT_EQ(ids(), c.deletion ? (std::vector<std::string>{"1", "3"})
                                    : (std::vector<std::string>{"1", "2", "3"}));
        applyInTransaction();
        EXPECT_FALSE(q->updatesPending());
        EXPECT_EQ(count("id = 1 and nome = 'primeira'"), 1);
        EXPECT_EQ(count("id = 3 and nome = 'terceira'"), 1);
        EXPECT_EQ(count(), 2);
    }
}

TEST_F(QueryEditing, CancelUpdatesAndCloseDropEveryPendingChange) {
    q->first();
    q->fieldByName("NOME").setAsString("x");
    q->post();
    q->next();
    q->deleteRecord();
    q->append();
    q->fieldByName("ID").setAsInteger(5);
    q->post();
    // cancelUpdates restores every row as it was read: deleted rule 2 comes back, the appended 5
    // goes, and rule 1's NOME returns.
    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3"}));
    q->first();
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Regra um");

    q->edit();
    q->fieldByName("NOME").setAsString("y");
    q->post();
    q->insert();
    // Closing with a posted edit and an open insert discards both, so reopening reads the three
    // stored rules with nothing pending.
    q->close();
    q->open();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Regra um");
}

// Undoing some deletions leaves every other pending change alone: a row modified before it was
// deleted comes back modified, a plain one unmodified, and an apply then writes the rest.
TEST_F(QueryEditing, UndoingDeletionsKeepsTheOtherPendingChanges) {
    // Trace: after rule 1 is deleted, first() lands on rule 2, and last() later reaches rule 3.
    q->first(); // 1: modified, then deleted
    q->fieldByName("NOME").setAsString("um mudado");
    q->post();
    q->deleteRecord();
    q->first(); // 2: modified only
    q->fieldByName("NOME").setAsString("dois mudado");
    q->post();
    // pendingDeletions lists the change ids of cached deletions; at this point it holds only rule
    // 1's.
    const std::vector<std::uint64_t> before = q->pendingDeletions();
    q->last(); // 3: deleted only
    q->deleteRecord();
    std::vector<std::uint64_t> deleted = q->pendingDeletions();
    ASSERT_EQ(deleted.size(), 2u);
    q->undoDeletions(deleted);
    EXPECT_TRUE(q->pendingDeletions().empty());
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3"}));
    const struct {
        int row;
        UpdateStatus status;
        const char* nome;
    } expected[] = {{0, UpdateStatus::Modified, "um mudado"},
                    {1, UpdateStatus::Modified, "dois mudado"},
                    {2, UpdateStatus::Unmodified, ""}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.row);
        q->setCurrentRow(e.row);
        EXPECT_EQ(q->updateStatus(), e.status);
        EXPECT_EQ(q->fieldByName("NOME").asString(), QString::fromUtf8(e.nome));
    }
    EXPECT_EQ(before.size(), 1u);
    // The apply writes the two modifies and no deletion, so all three rules remain and two of them
    // end in "mudado".
    applyInTransaction();
    EXPECT_EQ(
        host->queryValue("select count(*) from vorna_fis.regra where nome like '%mudado'").toInt(),
        2);
    EXPECT_EQ(host->queryValue("select count(*) from vorna_fis.regra").toInt(), 3);
}

TEST_F(QueryEditing, WithoutCachedUpdatesEachPostAndDeleteIsWrittenAtOnce) {
    // Without cached updates, each post and delete is written to the table immediately. A failed
    // insert keeps the row in Insert, so it can be corrected.
    q->close();
    q->setCachedUpdates(false);
    q->open();
    q->first();
    q->fieldByName("NOME").setAsString("direto");
    q->post();
    EXPECT_EQ(count("nome = 'direto'"), 1);
    q->deleteRecord();
    EXPECT_EQ(count("id = 1"), 0);
    q->insert();
    q->fieldByName("ID").setAsInteger(3); // duplicate: the row stays in insert
    EXPECT_THROW(q->post(), engine::Error);
    EXPECT_EQ(q->state(), DataSetState::Insert);
}

TEST_F(QueryEditing, DisabledControlsHearNothingUntilOneResetAtTheEnd) {
    dataset::DataSource source;
    source.setDataSet(q.get());
    QSignalSpy resets(&source, &dataset::DataSource::layoutChanged);
    QSignalSpy rows(&source, &dataset::DataSource::dataChanged);
    QSignalSpy moves(&source, &dataset::DataSource::currentChanged);
    QSignalSpy states(&source, &dataset::DataSource::stateChanged);

    // disableControls nests, so every call needs a matching enableControls. Until the last enable,
    // the source sends no layout, data or current-row signals; the last one sends a single
    // layoutChanged.
    q->disableControls();
    q->disableControls(); // nested
    q->first();
    q->next();
    q->fieldByName("NOME").setAsString("a");
    q->post();
    q->close();
    q->open();
    q->enableControls();
    EXPECT_TRUE(q->controlsDisabled());
    EXPECT_EQ(resets.count() + rows.count() + moves.count(), 0);
    q->enableControls();
    EXPECT_FALSE(q->controlsDisabled());
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(states.count(), 4); // state changes still reach the button rules

    // With controls back on, a field write sends dataChanged once, with the current row as its
    // first argument.
    q->fieldByName("NOME").setAsString("b");
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.takeFirst().at(0).toInt(), q->currentRow());
}

// A handler that aborts leaves the operation where the platform does: a "before" event stops
// it untouched, an "after" event finds it done.
TEST_F(QueryEditing, AbortingHandlersLeaveAConsistentState) {
    // Each case points one event, through a member pointer, at a handler that aborts, runs an
    // operation, and checks state, count, position and cache. "Before" events stop the operation
    // untouched; afterDelete and afterPost find their change already cached.
    struct Case {
        const char* name;
        std::function<void(Query&)> Query::*event;
        std::function<void(Query&)> operation;
        DataSetState state;
        int recordCount;
        int recNo;
        bool pending;
    };
    const Case cases[] = {
        {"beforeDelete", &Query::beforeDelete, [](Query& target) { target.deleteRecord(); },
         DataSetState::Browse, 3, 1, false},
        {"afterDelete", &Query::afterDelete, [](Query& target) { target.deleteRecord(); },
         DataSetState::Browse, 2, 1, true},
        {"beforeClose", &Query::beforeClose, [](Query& target) { target.close(); },
         DataSetState::Browse, 3, 1, false},
        {"afterEdit", &Query::afterEdit, [](Query& target) { target.edit(); }, DataSetState::Edit,
         3, 1, false},
        {"afterPost", &Query::afterPost,
         [](Query& target) {
             target.fieldByName("NOME").setAsString("x");
             target.post();
         },
         DataSetState::Browse, 3, 1, true},
        {"afterCancel", &Query::afterCancel,
         [](Query& target) {
             target.insert();
             target.cancel();
         },
         DataSetState::Browse, 3, 1, false},
        {"afterScroll", &Query::afterScroll, [](Query& target) { target.next(); },
         DataSetState::Browse, 3, 2, false},
        {"afterOpen", &Query::afterOpen,
         [](Query& target) {
             // The reopen has already happened when afterOpen aborts, so the query ends open in
             // Browse on record 1.
             target.close();
             target.open();
         },
         DataSetState::Browse, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q->close();
        q->open();
        (*q).*c.event = [](Query&) { dataset::abortSilently(); };
        EXPECT_THROW(c.operation(*q), dataset::Abort);
        (*q).*c.event = nullptr;
        EXPECT_EQ(q->state(), c.state);
        EXPECT_EQ(q->recordCount(), c.recordCount);
        EXPECT_EQ(q->recNo(), c.recNo);
        EXPECT_EQ(q->updatesPending(), c.pending);
        // cancel ends any Edit left by the afterEdit case, and cancelUpdates empties the cache, so
        // the next case's close and reopen read the three stored rules.
        q->cancel();
        q->cancelUpdates();
    }
}
