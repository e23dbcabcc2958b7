// The record workflow of a rule table driven with no window: the values of a new rule, the
// apply step and its transaction, rules another user deleted, and a delete that cannot take
// the write lock; on each engine.
#include "platform/dataset/database.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/dataset/update_sql.h"
#include "support/engine_host_database.h"
#include "tax/rules/rule_workflow.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace vorna::tax {
namespace {

using engine::Value;

// Each test runs once per engine kind given to INSTANTIATE_TEST_SUITE_P at the end of the file.
class RuleWorkflowTest : public ::testing::TestWithParam<engine::EngineKind> {
protected:
    void SetUp() override {
        // Every test gets a fresh host database of the parameter's engine.
        temp = std::make_unique<testing::EngineHostDatabase>(GetParam());
        database.setDatabaseName("Data_Base");
        // On the server the dataset takes the native PostgreSQL connection; on the file engine it
        // takes the connection's own handle.
        if (temp->onServer())
            database.setHandle(static_cast<PGconn*>(temp->connection().nativeHandle()));
        else
            database.setHandle(temp->connection().handle());
        rules.setDatabaseName("Data_Base");
        rules.setSql(tax.querySql);
        rules.setCachedUpdates(true);
        update.insertSql = tax.insertSql;
        update.modifySql = tax.modifySql;
        update.deleteSql = tax.deleteSql;
        rules.setUpdateObject(&update);
        // Rules 1 and 2 are in SP and rule 3 in RJ, all at level 2 from 2026-01-01; they are
        // stored before open() so that the query lists all three.
        for (int id : {1, 2, 3})
            storeRule(id, id == 3 ? "RJ" : "SP");
        rules.open();
    }
    // The query is closed before the handle is cleared, while the connection is still attached.
    void TearDown() override {
        rules.close();
        database.clearHandle();
        // The workflow ran without a single widget.
        EXPECT_TRUE(QApplication::allWidgets().isEmpty());
    }

    engine::Connection& host() { return temp->connection(); }
    // With the default "1 = 1" every rule is counted; otherwise only the rules matching the given
    // SQL condition are counted.
    std::int64_t stored(const std::string& where = "1 = 1") {
        return host()
            .queryValue("select count(*) from vorna_fis.parametros_ibs where " + where)
            .toInt();
    }
    void storeRule(int id, const char* uf) {
        host().execute("insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, "
                       "uf_destino, id_cclasstrib, codigo_sit_tributaria_ibscbs, "
                       "data_inicial_vigencia) values (:id, 2, :uf, 1, '000', :ini)",
                       {{"id", id}, {"uf", uf}, {"ini", engine::DateTime::fromParts(2026, 1, 1)}});
    }
    // This uses EXPECT rather than ASSERT, so a key that is not found records a failure and the
    // mark of whatever row is current is still returned.
    QString marked(int id) {
        EXPECT_TRUE(rules.locate(tax.keyField, Value(id)));
        return rules.fieldByName(field::Selecionado).asString();
    }

    // These members are declared before workflow, so they are already constructed when workflow is
    // built from them.
    const TaxDescription& tax = describe(Tax::IBS);
    std::unique_ptr<testing::EngineHostDatabase> temp;
    dataset::Database database;
    dataset::Query rules;
    dataset::UpdateSql update;
    bool selectionOnlyPost = false;
    RuleWorkflow workflow{tax, rules, selectionOnlyPost};
};

TEST_P(RuleWorkflowTest, ANewRuleStartsWithItsDefaultsAndIsCheckedBeforeItIsPosted) {
    rules.insert();
    // fillNewRule runs on a row already in insert state.
    workflow.fillNewRule();
    EXPECT_TRUE(workflow.editing());
    // The new rule already has a positive key before it is posted.
    EXPECT_GT(rules.fieldByName(tax.keyField).value().toDouble(), 0);
    EXPECT_EQ(rules.fieldByName(field::Selecionado).asString(), "0");
    EXPECT_EQ(rules.fieldByName(field::BaseCalculo).asString(), "1");
    EXPECT_EQ(rules.fieldByName(field::DescricaoBase).asString(), "VALOR OPERAÇÃO");
    EXPECT_FALSE(rules.fieldByName(field::UsuarioCriacao).asString().isEmpty());
    // Every rate field starts at 0, not empty.
    for (const QString& rate : tax.rateFields)
        EXPECT_EQ(rules.fieldByName(rate).value().toDouble(), 0) << rate.toStdString();
    // Without a level the row is refused, and the message is the one a user reads.
    const auto failure = workflow.checkRow();
    // checkRow returns a failure when a check fails; here NIVEL was never set, so it must fail.
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->message.isEmpty());
    // Cancelling the insert ends the editing state that workflow reports.
    rules.cancel();
    EXPECT_FALSE(workflow.editing());
}

TEST_P(RuleWorkflowTest, AChangeIsAppliedInOneCommittedTransaction) {
    ASSERT_TRUE(rules.locate(tax.keyField, Value(2)));
    rules.edit();
    // stampChange is called inside the edit, and its alteration user is the value the other
    // session checks below.
    workflow.stampChange();
    rules.fieldByName(field::UfDestino).setAsString("MG");
    rules.post();
    // The call returns the list of messages, and an empty list means nothing was lost.
    EXPECT_TRUE(workflow.applyUpdates(true).isEmpty());
    EXPECT_FALSE(rules.updatesPending());
    // No transaction is left open once the changes are applied.
    EXPECT_FALSE(database.inTransaction());
    // Another session sees the change and its stamp: it was committed.
    auto other = temp->openAnother();
    EXPECT_EQ(other
                  ->queryValue("select uf_destino from vorna_fis.parametros_ibs "
                               "where id_parametros_ibs = 2")
                  .toText(),
              "MG");
    EXPECT_FALSE(other
                     ->queryValue("select usuario_alteracao from vorna_fis.parametros_ibs "
                                  "where id_parametros_ibs = 2")
                     .isNull());
}

TEST_P(RuleWorkflowTest, ARuleDeletedElsewhereLosesItsChangeAndTheOthersAreWritten) {
    // Both edits stay in the cache and are not yet applied.
    for (int id : {1, 2}) {
        ASSERT_TRUE(rules.locate(tax.keyField, Value(id)));
        rules.edit();
        rules.fieldByName(field::UfDestino).setAsString("PR");
        rules.post();
    }
    // Rule 1 is deleted on the host behind its cached edit.
    host().execute("delete from vorna_fis.parametros_ibs where id_parametros_ibs = 1");
    // With false, the lost rule is reported as one message instead of raising an error, and rule
    // 2's edit is still written, so exactly one row reads PR.
    const QStringList messages = workflow.applyUpdates(false);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("A regra 1 (IBS)")) << messages[0].toStdString();
    EXPECT_EQ(stored("uf_destino = 'PR'"), 1);
    // The cache is empty afterwards, including the change that was lost.
    EXPECT_FALSE(rules.updatesPending());

    // When it is the rule being saved, the save fails with that message.
    ASSERT_TRUE(rules.locate(tax.keyField, Value(2)));
    rules.edit();
    rules.fieldByName(field::UfDestino).setAsString("SC");
    rules.post();
    host().execute("delete from vorna_fis.parametros_ibs where id_parametros_ibs = 2");
    // Rule 2 is made the current record again, so the save of the rule being edited meets the
    // vanished row and raises an error.
    ASSERT_TRUE(rules.locate(tax.keyField, Value(2)));
    try {
        workflow.applyUpdates(true);
        // Reached only if no exception was thrown.
        ADD_FAILURE() << "the vanished rule was saved";
    } catch (const dataset::DataSetError& e) {
        EXPECT_NE(std::string(e.what()).find("A regra 2 (IBS)"), std::string::npos) << e.what();
    }
    // No transaction is left open after the failed save.
    EXPECT_FALSE(database.inTransaction());
}

TEST_P(RuleWorkflowTest, ADeleteBehindAnotherWritersLockDeletesNoneAndKeepsTheMarks) {
    // Another writer holds rule 3: the file's write lock, the server's row lock of that rule.
    auto holder = temp->openAnother();
    // The holder's transaction stays open until the rollback below, so the lock on rule 3 is held
    // throughout the first attempt.
    holder->begin();
    holder->execute("update vorna_fis.parametros_ibs set uf_destino = uf_destino "
                    "where id_parametros_ibs = 3");
    // The busy timeout is 200 ms, so the delete gives up quickly instead of waiting.
    host().setBusyTimeoutMs(200);
    const std::vector<Value> keys{Value(1), Value(3)};
    try {
        // The call must raise a busy error, since rule 3 cannot be deleted while the lock is held.
        workflow.deleteRules(keys);
        ADD_FAILURE() << "the write lock is held elsewhere";
    } catch (const engine::Error& e) {
        EXPECT_TRUE(e.isBusy()) << e.what();
    }
    // Not even rule 1, which nobody locked, was deleted: the delete removes all the given rules or
    // none.
    EXPECT_EQ(stored(), 3);
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(rules.recordCount(), 3);
    // The rules passed to deleteRules, 1 and 3, carry the mark "1" and rule 2 carries "0", so the
    // failed delete left the marks in place.
    EXPECT_EQ(marked(1), "1");
    EXPECT_EQ(marked(2), "0");
    EXPECT_EQ(marked(3), "1");
    // countMarked over grid rows 0, 1 and 2 finds the two marked rules.
    EXPECT_EQ(workflow.countMarked({0, 1, 2}), 2);

    // The rollback releases the lock, so the next delete can go through.
    holder->rollback();
    selectionOnlyPost = false;
    // The keys are read back from the marks over rows 0 to 2, which gives rules 1 and 3; success
    // returns no messages and leaves only rule 2.
    EXPECT_TRUE(workflow.deleteRules(workflow.markedKeys({0, 1, 2})).isEmpty());
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(stored("id_parametros_ibs = 2"), 1);
    EXPECT_FALSE(rules.updatesPending());
}

// The engine title is used as each instance's name.
INSTANTIATE_TEST_SUITE_P(Engines, RuleWorkflowTest,
                         ::testing::Values(engine::EngineKind::Sqlite,
                                           engine::EngineKind::Postgres),
                         [](const auto& testInfo) {
                             return std::string(testing::engineTitle(testInfo.param));
                         });

} // namespace
} // namespace vorna::tax
