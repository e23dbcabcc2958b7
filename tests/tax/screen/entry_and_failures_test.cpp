// The entry point with its clock check and an unreadable server date, the failures of a save (a
// locked database, a missing sequence, the connection cut while the commit is answered) and a
// delete the database refuses half-way, on each engine.
#include "screen_driver.h"

#include "platform/dataset/database.h"
#include "platform/dataset/update_sql.h"
#include "platform/engine/catalog.h"
#include "platform/engine/postgres/pg_connection.h"
#include "tax/screen/wait_panel.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <thread>

namespace vorna::testing {
namespace {

using tax::Tax;

class EntryPoint : public OnEachEngine<ScreenTest> {
protected:
    void TearDown() override {
        for (auto& f : opened)
            delete f.data();
        ScreenTest::TearDown();
    }
    // The server clock shifted by `seconds`.
    void serverClockOffset(std::int64_t seconds) {
        engine::catalog::setSysdateOffset(host(), seconds);
    }
    // Opens modally; returns whether the form was shown and the warnings seen.
    bool openModal(QStringList& warnings) {
        bool shown = false;
        auto watch = whenModal([&](QWidget* w) {
            if (auto* f = qobject_cast<tax::TF_ParametrosIBS_CBS_IS*>(w)) {
                shown = true;
                QTest::mouseClick(f->B_Sair, Qt::LeftButton);
            } else {
                warnings << messageBoxText(w);
                clickButton(w, "OK");
            }
        });
        tax::openParametersScreen(true);
        return shown;
    }
    QList<QPointer<tax::TF_ParametrosIBS_CBS_IS>> opened;
};

// The limit itself, to the second, on the comparison alone: a screen opened at the limit would
// depend on how long opening takes.
TEST(ClockCheck, AgreesUpToExactlyThreeHoursEitherWay) {
    struct Case {
        QDateTime local;
        qint64 serverAhead;
        bool agree;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 17), QTime(12, 0)), 0, true},
        {QDateTime(QDate(2026, 12, 17), QTime(12, 0)), 10800, true},
        {QDateTime(QDate(2026, 12, 17), QTime(12, 0)), -10800, true},
        {QDateTime(QDate(2026, 12, 17), QTime(12, 0)), 10801, false},
        {QDateTime(QDate(2026, 12, 17), QTime(12, 0)), -10801, false},
        // Across midnight and the year's end: the date counts as well as the time.
        {QDateTime(QDate(2026, 12, 31), QTime(22, 30)), 10800, true},
        {QDateTime(QDate(2026, 12, 31), QTime(22, 30)), 10801, false},
        {QDateTime(QDate(2026, 12, 17), QTime(12, 0)), 86400, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            tax::TF_ParametrosIBS_CBS_IS::clocksAgree(c.local.addSecs(c.serverAhead), c.local),
            c.agree)
            << c.local.toString(Qt::ISODate).toStdString() << " " << c.serverAhead;
}

// The screen, far enough from the limit that the time opening takes cannot matter.
TEST_P(EntryPoint, WithinThreeHoursEitherWayOpens) {
    for (std::int64_t offset : {3 * 3600 - 600, -3 * 3600 + 600}) {
        serverClockOffset(offset);
        QStringList warnings;
        EXPECT_TRUE(openModal(warnings)) << offset;
        EXPECT_TRUE(warnings.isEmpty()) << offset;
        // A modal form is gone once the call returns.
        EXPECT_TRUE(tax::F_ParametrosIBS_CBS_IS.isNull());
    }
}

TEST_P(EntryPoint, BeyondThreeHoursIsRefused) {
    for (std::int64_t offset : {3 * 3600 + 600, -3 * 3600 - 600}) {
        serverClockOffset(offset);
        QStringList warnings;
        EXPECT_FALSE(openModal(warnings)) << offset;
        EXPECT_EQ(warnings, QStringList{QStringLiteral(
                                "Data/hora do servidor é muito diferente do computador local.")});
        EXPECT_TRUE(tax::F_ParametrosIBS_CBS_IS.isNull());
    }
}

TEST_P(EntryPoint, NonModalFormsAccumulateWhateverTheClock) {
    serverClockOffset(24 * 3600);
    tax::openParametersScreen(false);
    QPointer<tax::TF_ParametrosIBS_CBS_IS> first = tax::F_ParametrosIBS_CBS_IS;
    tax::openParametersScreen(false);
    QPointer<tax::TF_ParametrosIBS_CBS_IS> second = tax::F_ParametrosIBS_CBS_IS;
    opened << first << second;
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(errors.isEmpty());
}

// The server date cannot be read (the session lost DUAL): the error reaches the error handler
// once, and the screen is neither shown nor refused with the clock warning, modal or not.
TEST_P(EntryPoint, UnreadableServerDateIsReportedAndNothingIsShown) {
    host().execute("drop table dual");
    if (onServer()) // the server has the engine's own DUAL behind the host's
        host().execute("drop view vorna_engine.dual");
    for (bool modal : {true, false}) {
        errors.clear();
        QStringList dialogs;
        auto watch = whenModal([&](QWidget* w) {
            dialogs << (w->objectName() + ": " + messageBoxText(w));
            w->close();
        });
        ui::guarded(
            [&] { tax::openParametersScreen(modal); }); // as the exported entry point runs it
        // Opening has returned: a dialog it had shown would have been closed by the watch.
        // No watch outlives the case.
        settle(*watch);
        QPointer<tax::TF_ParametrosIBS_CBS_IS> created = tax::F_ParametrosIBS_CBS_IS;
        opened << created;
        EXPECT_TRUE(dialogs.isEmpty()) << modal << " " << dialogs.join("; ").toStdString();
        ASSERT_EQ(errors.size(), 1) << modal;
        // The server names it in lower case.
        EXPECT_TRUE(errors.first().contains("DUAL", Qt::CaseInsensitive))
            << errors.first().toStdString();
        ASSERT_FALSE(created.isNull()) << modal; // kept hidden until the module is released
        EXPECT_FALSE(created->isVisible()) << modal;
    }
}

class SaveFailures : public OnEachEngine<ScreenTest> {
protected:
    TempDatabaseOptions databaseOptions() const override { return {HostData::Sample, true}; }

    void newLevel5Rule(const QString& uf) {
        click("Btn_NovoIBS");
        pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(5));
        typeIntoCell(Tax::IBS, "UF_DESTINO", uf);
        pickFromList(Tax::IBS, "ID_CCLASSTRIB", engine::Value(1));
        typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "12,5");
    }
};

TEST_P(SaveFailures, LockedDatabaseRollsBackAndKeepsTheRowInEditing) {
    openScreen();
    database->connection().setBusyTimeoutMs(100);
    newLevel5Rule("BA");
    const std::int64_t key = field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger();

    // Another session holds the write lock: on the server, the lock of the new rule's key, which
    // that session stored too and has not committed.
    auto other = another();
    other->begin();
    other->execute("insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, uf_destino, "
                   "id_cclasstrib, codigo_sit_tributaria_ibscbs) values (:id, 5, 'BA', 1, '000')",
                   {{"id", key}});
    click("Btn_GravarIBS");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("locked")) << errors.first().toStdString();
    EXPECT_FALSE(database->inTransaction());
    EXPECT_NE(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), key);
    EXPECT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), "BA");
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_UF").asFloat(), 12.5);
    EXPECT_TRUE(button("Btn_GravarIBS")->isEnabled());
    other->rollback();

    errors.clear();
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(
        count("vorna_fis.parametros_ibs", "id_parametros_ibs = " + std::to_string(key) +
                                              " and uf_destino = 'BA' and aliquota_uf = 12.5"),
        1);
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 5);
}

TEST_P(SaveFailures, MissingSequenceLeavesTheNewRowForCancel) {
    // The file engine keeps its sequences in a table of its own.
    host().execute(onServer() ? "drop sequence vorna_fis.sq_parametros_ibs"
                              : "delete from vorna_engine_sequence where name = "
                                "'VORNA_FIS.SQ_PARAMETROS_IBS'");
    openScreen();
    click("Btn_NovoIBS");
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("Sequence VORNA_FIS.SQ_PARAMETROS_IBS não existe!")});
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Insert);
    EXPECT_TRUE(field(Tax::IBS, "ID_PARAMETROS_IBS").isNull());
    click("Btb_CancelarIBS");
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(query(Tax::IBS)->recordCount(), 4);
}

// Three marked rules, the database refusing to delete the second (as a host trigger would):
// none is deleted, the database's own message is the one shown, the three stay listed and
// marked, and neither a later save nor a later delete finds a deletion left behind.
TEST_P(SaveFailures, DeleteRefusedOnTheSecondOfThreeDeletesNoneAndSaysWhy) {
    openScreen();
    for (int row : {0, 1, 3}) { // rules 4, 3 and 1
        grid(Tax::IBS)->setFocusedRow(row);
        focusCell(Tax::IBS, "SELECIONADO");
        QTest::keyClick(grid(Tax::IBS), Qt::Key_Space);
    }
    ASSERT_EQ(form->countMarked(), 3);
    auto* update = form->findChild<dataset::UpdateSql*>("Upd_IBS");
    ASSERT_NE(update, nullptr);
    const QStringList deleteSql = update->deleteSql;
    const QString refusal = QStringLiteral("A regra 3 está em uso e não pode ser excluída.");
    // TO_NUMBER: on the server RAISE_APPLICATION_ERROR returns text, which DECODE cannot put
    // beside the number 1.
    update->deleteSql =
        deleteSql +
        QStringList{"   and decode(:old_id_parametros_ibs, 3, to_number(raise_application_error("
                    "-20001, '" +
                    refusal + "')), 1) = 1"};

    auto log = answerMessageBoxes({"Sim"});
    click("Btn_ExcluirIBS");
    EXPECT_EQ(log->texts,
              QStringList{QStringLiteral("Deseja realmente excluir os registros selecionados?")});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(refusal)) << errors.first().toStdString();
    EXPECT_FALSE(errors.first().contains("failed", Qt::CaseInsensitive))
        << errors.first().toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 4);
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(query(Tax::IBS)->recordCount(), 4);
    EXPECT_EQ(form->countMarked(), 3);
    EXPECT_FALSE(form->Pn_StatusMensagem->isVisible());
    EXPECT_TRUE(button("Btn_ExcluirIBS")->isEnabled());

    // A save of another rule writes only what the user changed (and reads the rules again,
    // which clears the marks).
    update->deleteSql = deleteSql;
    errors.clear();
    grid(Tax::IBS)->setFocusedRow(2); // rule 2
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "3");
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 4);
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = 2 and aliquota_municipio = 3"),
              1);

    // Once the database allows it, the same Delete removes exactly the three marked rules.
    for (int row : {0, 1, 3}) {
        grid(Tax::IBS)->setFocusedRow(row);
        focusCell(Tax::IBS, "SELECIONADO");
        QTest::keyClick(grid(Tax::IBS), Qt::Key_Space);
    }
    ASSERT_EQ(form->countMarked(), 3);
    log = answerMessageBoxes({"Sim"});
    click("Btn_ExcluirIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 1);
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = 2"), 1);
}

// The connection drops while the save's COMMIT is answered (a deferred trigger holds the commit
// on the server until the session is ended): the outcome is unknown to the screen, which says so
// and keeps what the user typed for a check and another try.
class CommitCut : public SaveFailures {};

TEST_P(CommitCut, ACommitWhoseAnswerNeverCameKeepsWhatWasTyped) {
    auto& session = static_cast<engine::PgConnection&>(host());
    session.exec("CREATE FUNCTION vorna_fis.hold_commit() RETURNS trigger LANGUAGE plpgsql AS "
                 "$$ BEGIN PERFORM pg_sleep(600); RETURN NULL; END $$");
    session.exec("CREATE CONSTRAINT TRIGGER hold_commit AFTER INSERT ON vorna_fis.parametros_ibs "
                 "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
                 "vorna_fis.hold_commit()");
    openScreen();
    newLevel5Rule("BA");
    const std::int64_t key = field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger();
    std::atomic<bool> ended = false;
    std::thread administrator([this, &ended] {
        auto admin = another();
        const char* held = "select max(pid) from pg_stat_activity where wait_event = 'PgSleep' "
                           "and datname = current_database()";
        for (int attempt = 0; attempt < 3000 && !ended; ++attempt) {
            const engine::Value pid = admin->queryValue(held);
            if (pid.isNull()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            admin->queryValue("select pg_terminate_backend(" + pid.toText() + ") from dual");
            ended = true;
        }
    });
    click("Btn_GravarIBS");
    administrator.join();
    ASSERT_TRUE(ended) << "the commit was not held";
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first().contains("the commit's outcome is unknown"))
        << errors.join(" | ").toStdString();
    EXPECT_NE(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), key);
    EXPECT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), "BA");
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_UF").asFloat(), 12.5);
    // Here the trigger's session ended before the commit was done: a look shows it was not.
    EXPECT_EQ(another()
                  ->queryValue("select count(*) from vorna_fis.parametros_ibs where "
                               "id_parametros_ibs = :id",
                               {{"id", key}})
                  .toInt(),
              0);
}

// A save the database refuses keeps its change; a Delete the database refuses afterwards
// undoes only its own deletions: the kept change is still there, and the next apply writes it.
TEST_P(SaveFailures, RefusedDeleteUndoesOnlyItsOwnDeletions) {
    openScreen();
    auto* update = form->findChild<dataset::UpdateSql*>("Upd_IBS");
    ASSERT_NE(update, nullptr);
    const QStringList modifySql = update->modifySql;
    const QStringList deleteSql = update->deleteSql;
    auto refusing = [](const QStringList& sql, int rule) {
        return sql + QStringList{QString("   and decode(:old_id_parametros_ibs, %1, "
                                         "to_number(raise_application_error(-20001, "
                                         "'Recusada pelo banco.')), 1) = 1")
                                     .arg(rule)};
    };
    update->modifySql = refusing(modifySql, 2);
    grid(Tax::IBS)->setFocusedRow(2); // rule 2
    click("Btn_ModificaIBS");
    typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "3");
    click("Btn_GravarIBS");
    ASSERT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Edit); // refused, kept
    click("Btb_CancelarIBS");
    update->modifySql = modifySql;
    ASSERT_TRUE(query(Tax::IBS)->updatesPending());

    update->deleteSql = refusing(deleteSql, 3);
    for (int row : {0, 1}) { // rules 4 and 3
        grid(Tax::IBS)->setFocusedRow(row);
        focusCell(Tax::IBS, "SELECIONADO");
        QTest::keyClick(grid(Tax::IBS), Qt::Key_Space);
    }
    ASSERT_EQ(form->countMarked(), 2);
    errors.clear();
    auto log = answerMessageBoxes({"Sim"});
    click("Btn_ExcluirIBS");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 4);
    EXPECT_EQ(query(Tax::IBS)->recordCount(), 4);
    EXPECT_EQ(form->countMarked(), 2);
    ASSERT_TRUE(query(Tax::IBS)->locate("ID_PARAMETROS_IBS", engine::Value(2)));
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_MUNICIPIO").asFloat(), 3);

    // Allowed now: the two rules go, and the change kept goes with them.
    update->deleteSql = deleteSql;
    errors.clear();
    log = answerMessageBoxes({"Sim"});
    click("Btn_ExcluirIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs in (3, 4)"), 0);
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = 2 and aliquota_municipio = 3"),
              1);
}

INSTANTIATE_TEST_SUITE_P(Engines, EntryPoint, eachEngine(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, SaveFailures, eachEngine(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, CommitCut, ::testing::Values(engine::EngineKind::Postgres),
                         engineName);

} // namespace
} // namespace vorna::testing
