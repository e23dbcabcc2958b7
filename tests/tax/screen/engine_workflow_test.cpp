// The screen's main workflow on both engines from one set of cases: opening, a new rule typed
// and saved, a rule changed, a rule another user changed since it was listed, marked rules
// deleted, the general parameters saved. Then two users on the server at once: a save that
// meets the other user's uncommitted change to the same rule waits for its row lock (a bounded
// time), and nothing is lost.
#include "screen_driver.h"

#include "tax/screen/general_parameters_tab.h"

#include <QDateEdit>

#include <atomic>
#include <chrono>
#include <thread>

namespace vorna::testing {
namespace {

using engine::EngineKind;
using tax::Tax;

class EngineWorkflow : public ScreenTest, public ::testing::WithParamInterface<EngineKind> {
protected:
    TempDatabaseOptions databaseOptions() const override { return {HostData::Sample, true}; }
    bool onServer() const override { return GetParam() == EngineKind::Postgres; }

    // Rule 2 (level 5, SP) put in editing, its municipal rate typed.
    void modifyRule2(const QString& municipalRate) {
        const int row = static_cast<int>(keys(Tax::IBS).indexOf(2));
        ASSERT_GE(row, 0);
        grid(Tax::IBS)->setFocusedRow(row);
        ASSERT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), 2);
        click("Btn_ModificaIBS");
        ASSERT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Edit);
        typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", municipalRate);
    }
    void newLevel5Rule(const QString& uf, const QString& rate) {
        click("Btn_NovoIBS");
        pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(5));
        typeIntoCell(Tax::IBS, "UF_DESTINO", uf);
        pickFromList(Tax::IBS, "ID_CCLASSTRIB", engine::Value(200034));
        typeIntoCell(Tax::IBS, "ALIQUOTA_UF", rate);
    }
};

TEST_P(EngineWorkflow, OpeningListsTheRulesNewestFirst) {
    openScreen();
    EXPECT_EQ(keys(Tax::IBS), (QList<std::int64_t>{4, 3, 2, 1}));
    EXPECT_EQ(field(Tax::IBS, "EXPIRADA").asInteger(), 1); // rule 4's cClassTrib has ended
    clickTab(1);
    EXPECT_EQ(keys(Tax::CBS), (QList<std::int64_t>{3, 2, 1}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_P(EngineWorkflow, NewRuleTypedIsSavedAndListedFirst) {
    openScreen();
    newLevel5Rule("rj", "10");
    const std::int64_t key = field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger();
    EXPECT_GT(key, 4);
    EXPECT_EQ(field(Tax::IBS, "UF_DESTINO").asString(), "RJ");
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_UF_EFETIVA").asFloat(), 4); // 60 % reduction
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(count("vorna_fis.parametros_ibs",
                    "id_parametros_ibs = " + std::to_string(key) +
                        " and uf_destino = 'RJ' and nivel = 5 and aliquota_uf = 10 and "
                        "aliquota_uf_efetiva = 4 and usuario_criacao = 'VORNA_TESTE' and "
                        "data_criacao is not null"),
              1);
    EXPECT_EQ(keys(Tax::IBS).first(), key);
}

TEST_P(EngineWorkflow, ChangedRuleIsStampedAndSaved) {
    openScreen();
    modifyRule2("1,5");
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs",
                    "id_parametros_ibs = 2 and aliquota_municipio = 1.5 and aliquota_total = 1.6 "
                    "and usuario_alteracao = 'VORNA_TESTE' and data_alteracao is not null"),
              1);
    EXPECT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), 2);
}

const QString changedMeanwhile =
    QStringLiteral("A regra 2 (IBS) não foi encontrada como foi lida: foi alterada ou excluída por "
                   "outro usuário. Os valores atuais da regra foram lidos de novo e o que foi "
                   "digitado foi mantido: confira e grave novamente.");

// Another user (or program) changes one column of rule 2 after the screen listed it; this user
// then types a municipal rate into it and saves. Their change is never written over: the save
// reports it, the rule is read again and the typing stays on it in editing; saved once more,
// both changes are stored. Each case changes a column this user did not touch, from a value to
// another, from NULL to a value and back.
TEST_P(EngineWorkflow, ASaveNeverWritesOverAnotherUsersChangeAndKeepsTheTyping) {
    const struct {
        const char* change; // their assignment
        const char* column; // the column it changes
        const char* stored; // the condition their change leaves
    } cases[] = {
        {"data_final_vigencia = to_date('31/12/2030', 'DD/MM/YYYY')", "DATA_FINAL_VIGENCIA",
         "data_final_vigencia = to_date('31/12/2030', 'DD/MM/YYYY')"},
        {"data_inicial_vigencia = null", "DATA_INICIAL_VIGENCIA", "data_inicial_vigencia is null"},
        {"usuario_criacao = 'OUTRA'", "USUARIO_CRIACAO", "usuario_criacao = 'OUTRA'"},
        {"aliquota_uf = 9", "ALIQUOTA_UF", "aliquota_uf = 9"},
    };
    openScreen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        click("B_Localiza"); // the rule as it is stored now
        another()->execute(std::string("update vorna_fis.parametros_ibs set ") + c.change +
                           " where id_parametros_ibs = 2");
        modifyRule2("2");
        click("Btn_GravarIBS");
        EXPECT_EQ(errors, QStringList{changedMeanwhile});
        const std::string rule2 = "id_parametros_ibs = 2 and ";
        EXPECT_EQ(
            count("vorna_fis.parametros_ibs", rule2 + c.stored + " and aliquota_municipio = 0"), 1);
        // The rule as it is now, with what was typed, still being edited.
        EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Edit);
        EXPECT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), 2);
        EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_MUNICIPIO").asFloat(), 2);
        EXPECT_EQ(field(Tax::IBS, c.column).value().toText(),
                  value(std::string("select ") + c.column +
                        " from vorna_fis.parametros_ibs where id_parametros_ibs = 2")
                      .toText());

        errors.clear();
        click("Btn_GravarIBS");
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        // The total follows the state rate as it now is.
        EXPECT_EQ(count("vorna_fis.parametros_ibs",
                        rule2 + c.stored +
                            " and aliquota_municipio = 2 and aliquota_total = aliquota_uf + 2"),
                  1);
        EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);

        host().execute("update vorna_fis.parametros_ibs set data_inicial_vigencia = "
                       "to_date('01/01/2026', 'DD/MM/YYYY'), data_final_vigencia = null, "
                       "usuario_criacao = 'VORNA', aliquota_uf = 0.1, aliquota_municipio = 0, "
                       "aliquota_total = 0.1 where id_parametros_ibs = 2");
    }
}

TEST_P(EngineWorkflow, MarkedRulesAreDeletedAfterTheQuestion) {
    openScreen();
    toggleMark(Tax::IBS, 1);
    toggleMark(Tax::IBS, 3);
    auto log = answerMessageBoxes({"Sim"});
    click("Btn_ExcluirIBS");
    EXPECT_EQ(log->texts, QStringList{"Deseja realmente excluir os registros selecionados?"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs in (3, 1)"), 0);
    EXPECT_EQ(keys(Tax::IBS), (QList<std::int64_t>{4, 2}));
}

TEST_P(EngineWorkflow, GeneralParametersAreSavedWhenLocked) {
    openScreen();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    clickTab(3);
    tax::GeneralParametersTab* tab = form->parametrosGerais;
    QTest::mouseClick(tab->B_Bloqueio, Qt::LeftButton); // unlock
    ASSERT_EQ(tab->B_Bloqueio->text(), "Gravar e Bloquear");
    QDateEdit* date = tab->findChild<QDateEdit*>("cxDBDateEdit4");
    ASSERT_NE(date, nullptr);
    date->setFocus(Qt::TabFocusReason);
    date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(date, "15032027");
    QTest::mouseClick(tab->B_Bloqueio, Qt::LeftButton); // save and lock
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(tab->B_Bloqueio->text(), "Desbloquear");
    EXPECT_EQ(value("select count(*) from vorna.config_vorna where inicio_vigor_ref_tributaria = "
                    ":vigor",
                    {{"vigor", day(QDate(2027, 3, 15))}})
                  .toInt(),
              1);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineWorkflow,
                         ::testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         [](const auto& testInfo) {
                             return testInfo.param == EngineKind::Postgres ? "Server" : "File";
                         });

// Two users of one server: the screen on one session, another user's session beside it.
class ServerTwoUsers : public EngineWorkflow {};

// Commits `other` once a session of this database waits for a lock (the screen's save, blocked
// on the row `other` changed); whether one was seen is kept.
std::thread commitWhenSomeoneWaits(engine::Connection& other, std::string uri,
                                   std::atomic<bool>& sawWaiter) {
    return std::thread([&other, uri = std::move(uri), &sawWaiter] {
        auto watcher = engine::Connection::openServer(uri);
        for (int attempt = 0; attempt < 1500 && !sawWaiter; ++attempt) {
            sawWaiter = watcher
                            ->queryValue("select count(*) from pg_stat_activity "
                                         "where wait_event_type = 'Lock' "
                                         "and datname = current_database()")
                            .toInt() > 0;
            if (!sawWaiter)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        other.commit();
    });
}

TEST_P(ServerTwoUsers, SaveWaitsForTheOtherUsersRowLockAndNothingIsLost) {
    openScreen();
    auto other = another();
    other->begin();
    // The other user adds a rule and changes rule 2, not yet committed.
    const std::int64_t theirs =
        other->queryValue("select vorna_fis.sq_parametros_ibs.nextval from dual").toInt();
    other->execute("insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, uf_destino, "
                   "id_cclasstrib, codigo_sit_tributaria_ibscbs, aliquota_uf) "
                   "values (:id, 5, 'MG', 200034, '200', 3)",
                   {{"id", theirs}});
    other->execute("update vorna_fis.parametros_ibs set data_final_vigencia = "
                   "to_date('31/12/2030', 'DD/MM/YYYY') where id_parametros_ibs = 2");

    // A new rule of this user does not meet their change: saved at once, its own key.
    newLevel5Rule("BA", "12");
    const std::int64_t mine = field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger();
    EXPECT_NE(mine, theirs);
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    // Rule 2 is theirs until they commit: the save waits, then finds the rule no longer as it
    // was read and writes nothing over their change.
    modifyRule2("2");
    std::atomic<bool> sawWaiter = false;
    std::thread committer = commitWhenSomeoneWaits(*other, server->uri(), sawWaiter);
    click("Btn_GravarIBS");
    committer.join();
    EXPECT_TRUE(sawWaiter);
    EXPECT_EQ(errors, QStringList{changedMeanwhile});
    EXPECT_EQ(count("vorna_fis.parametros_ibs",
                    "id_parametros_ibs = 2 and aliquota_municipio = 0 and data_final_vigencia = "
                    "to_date('31/12/2030', 'DD/MM/YYYY')"),
              1);
    // Their end of validity is shown, this user's rate still typed; saved again, both stay.
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Edit);
    EXPECT_EQ(field(Tax::IBS, "DATA_FINAL_VIGENCIA").asDateTime().date(), QDate(2030, 12, 31));
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_MUNICIPIO").asFloat(), 2);
    errors.clear();
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Browse);

    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 6); // 4 examples, theirs and mine
    EXPECT_EQ(count("vorna_fis.parametros_ibs",
                    "id_parametros_ibs = " + std::to_string(theirs) + " and uf_destino = 'MG'"),
              1);
    EXPECT_EQ(count("vorna_fis.parametros_ibs", "id_parametros_ibs = " + std::to_string(mine) +
                                                    " and uf_destino = 'BA' and aliquota_uf = 12"),
              1);
    // Their change was committed first; this user's save came after it and kept it.
    EXPECT_EQ(count("vorna_fis.parametros_ibs",
                    "id_parametros_ibs = 2 and aliquota_municipio = 2 and data_final_vigencia = "
                    "to_date('31/12/2030', 'DD/MM/YYYY')"),
              1);
}

TEST_P(ServerTwoUsers, SaveGivesUpAfterTheWaitAndKeepsTheEdit) {
    openScreen();
    // Sessions handed over wait 5 seconds for a row lock, as the embedded engine waits for
    // its database lock.
    EXPECT_EQ(host().queryValue("select current_setting('lock_timeout') from dual").toText(), "5s");
    database->connection().setBusyTimeoutMs(200);
    auto other = another();
    other->begin();
    other->execute("update vorna_fis.parametros_ibs set aliquota_uf = 9 "
                   "where id_parametros_ibs = 2");

    modifyRule2("3,25");
    click("Btn_GravarIBS");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("locked")) << errors.first().toStdString();
    // The Portuguese text the error dialog shows for it.
    EXPECT_EQ(host()
                  .queryValue("select vorna.pkg_erro.mensagem_erro(:1) from dual",
                              {{"1", errors.first().toStdString()}})
                  .toText(),
              "O banco de dados está bloqueado por outro usuário. Aguarde alguns instantes e "
              "tente novamente.");
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(query(Tax::IBS)->state(), dataset::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(field(Tax::IBS, "ALIQUOTA_MUNICIPIO").asFloat(), 3.25);

    other->rollback();
    errors.clear();
    click("Btn_GravarIBS");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(
        count("vorna_fis.parametros_ibs", "id_parametros_ibs = 2 and aliquota_municipio = 3.25"),
        1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerTwoUsers, ::testing::Values(EngineKind::Postgres),
                         [](const auto&) { return "Server"; });

} // namespace
} // namespace vorna::testing
