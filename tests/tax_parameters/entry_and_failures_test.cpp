// The entry point with its clock check and an unreadable server date, the failures of a save (a
// locked database, a missing sequence) and a delete the database refuses half-way, on each
// engine.
#include "screen_driver.h"

#include "platform/dataset/database.h"
#include "platform/dataset/update_sql.h"
#include "platform/engine/catalog.h"
#include "tax_parameters/wait_panel.h"

#include <QDateTime>
#include <QThread>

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
    // The server clock shifted by `seconds`; waits for the start of a second so that the two
    // readings of the clock fall within the same second.
    void serverClockOffset(std::int64_t seconds) {
        engine::catalog::setSysdateOffset(host(), seconds);
        while (QTime::currentTime().msec() > 200)
            QThread::msleep(5);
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

TEST_P(EntryPoint, ExactlyThreeHoursEitherWayOpens) {
    for (std::int64_t offset : {3 * 3600, -3 * 3600}) {
        serverClockOffset(offset);
        QStringList warnings;
        EXPECT_TRUE(openModal(warnings)) << offset;
        EXPECT_TRUE(warnings.isEmpty()) << offset;
        // A modal form is gone once the call returns.
        EXPECT_TRUE(tax::F_ParametrosIBS_CBS_IS.isNull());
    }
}

TEST_P(EntryPoint, OneSecondMoreIsRefused) {
    for (std::int64_t offset : {3 * 3600 + 1, -3 * 3600 - 1}) {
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
        auto watch = whenModal(
            [&](QWidget* w) {
                dialogs << (w->objectName() + ": " + messageBoxText(w));
                w->close();
            },
            300);
        ui::guarded(
            [&] { tax::openParametersScreen(modal); }); // as the exported entry point runs it
        // No watch outlives the case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch->finished(); })) << modal;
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

} // namespace
} // namespace vorna::testing
