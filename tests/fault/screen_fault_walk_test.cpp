// The parameter screen's write paths under I/O faults: each gesture that writes (saving a new
// or a changed rule, deleting one rule or several, saving the general parameters, copying
// rules) runs once for every N = 1, 2, ... with the N-th write, sync or truncate of the
// database failing (once, or from then on), in a fresh database each time. After every run:
// the file passes integrity_check, the change is wholly there or wholly absent, a failure is
// shown to the user and never as success, what the user typed is still there to save again,
// and doing the same again without a fault works.
//
// VORNA_FAULT_WALK=full walks every N; by default the first and last operations of each write
// and some spread between (see walkPoints).
#include "fault_vfs.h"
#include "fault_walk.h"

#include "tax/screen/copia_dialog.h"
#include "tax/screen/copy_lookup_list.h"
#include "tax/screen/general_parameters_tab.h"
#include "tax/screen/screen_driver.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>

#include <functional>
#include <iostream>
#include <set>

namespace vorna::testing {
namespace {

using tax::Tax;

class ScreenFaultWalk;

// One gesture of the user that writes, and how to tell that it did.
struct WritePath {
    const char* name;
    const char* state; // query whose rows show whether the change is in the database
    std::function<void(ScreenFaultWalk&)> prepare; // everything the user does before it
    std::function<void(ScreenFaultWalk&)> write;   // the click that writes
    // After a failed write: what the user typed or chose is still there (checks).
    std::function<void(ScreenFaultWalk&)> pendingKept;
    std::function<void(ScreenFaultWalk&)> again; // the user's next try, with no fault
};

class ScreenFaultWalk : public ScreenWithSearchTest, public ::testing::WithParamInterface<bool> {
public:
    // The driver's gestures, for the write paths below.
    using ScreenFixture::form;
    using ScreenTest::click;
    using ScreenTest::clickTab;
    using ScreenTest::field;
    using ScreenTest::grid;
    using ScreenTest::mark;
    using ScreenTest::openScreen;
    using ScreenTest::pickFromList;
    using ScreenTest::query;
    using ScreenTest::typeIntoCell;

    TempDatabaseOptions databaseOptions() const override { return {HostData::Sample, true}; }

    void SetUp() override {
        faultVfsInstall(); // databases opened from here on go through the injector
        faultVfsArm(0, 0);
        ScreenWithSearchTest::SetUp();
        // A message box that no step answers is closed and kept, so that nothing hangs.
        stray.start(500);
    }
    void TearDown() override {
        faultVfsArm(0, 0);
        stray.stop();
        errors.clear();
        ScreenWithSearchTest::TearDown();
        form = nullptr;
    }
    // A fresh database and screen for the next run.
    void restart() {
        TearDown();
        SetUp();
    }

    std::string path() const { return temp->path(); }

    bool listed(Tax t, int id) { return keys(t).contains(id); }
    // Deletes the marked rules, answering the confirmation.
    void deleteMarked() {
        auto log = answerMessageBoxes({"Sim"});
        click("Btn_ExcluirIBS");
        EXPECT_EQ(log->texts, QStringList{QStringLiteral(
                                  "Deseja realmente excluir os registros selecionados?")});
    }

    // The general parameters: the lock button, the return CST typed and left with Tab.
    tax::GeneralParametersTab* generalTab() const { return form->parametrosGerais; }
    void lockButton() { QTest::mouseClick(generalTab()->B_Bloqueio, Qt::LeftButton); }
    void typeCst(const QString& code) {
        QLineEdit* cst = generalTab()->Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV;
        cst->setFocus();
        cst->selectAll();
        QTest::keyClick(cst, Qt::Key_Backspace);
        QTest::keyClicks(cst, code);
        QTest::keyClick(cst, Qt::Key_Tab);
    }
    // The tab still shows the code typed, unlocked, and holds it for the next save.
    bool unlockedWith(const QString& code) const {
        return generalTab()->B_Bloqueio->text() == "Gravar e Bloquear" &&
               generalTab()->Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV->text() == code &&
               form->Qr_Config->fieldByName("COD_SIT_TRIBUTARIA_IBSCBS_DEV").asString() == code;
    }

    // Copies rule 2 (level 5, SP) to level 5 in Bahia through the dialog.
    void copyRuleToBahia() {
        auto watch = whenModal([](QWidget* w) {
            auto* d = qobject_cast<tax::TF_ParametrosIBS_CBS_IS_Copia*>(w);
            ASSERT_NE(d, nullptr);
            pickEntry(d->findChild<tax::CopyLookupList*>("LkCRegra"), engine::Value(5));
            pickEntry(d->findChild<tax::CopyLookupList*>("LkbUFDestino"), engine::Value("BA"));
            QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        });
        click("b_detalhe");
        EXPECT_TRUE(watch->fired);
    }

    StrayMessageBoxes stray;
};

void newLevel5Rule(ScreenFaultWalk& t) {
    t.openScreen();
    t.click("Btn_NovoIBS");
    t.pickFromList(Tax::IBS, "DESCRICAO_REGRA_NIVEL", engine::Value(5));
    t.typeIntoCell(Tax::IBS, "UF_DESTINO", "BA");
    t.pickFromList(Tax::IBS, "ID_CCLASSTRIB", engine::Value(1));
    t.typeIntoCell(Tax::IBS, "ALIQUOTA_UF", "12,5");
}

const WritePath kPaths[] = {
    {"new rule saved",
     "select id_parametros_ibs, nivel, uf_destino, aliquota_uf from vorna_fis.parametros_ibs "
     "order by id_parametros_ibs",
     newLevel5Rule, [](ScreenFaultWalk& t) { t.click("Btn_GravarIBS"); },
     [](ScreenFaultWalk& t) {
         EXPECT_NE(t.query(Tax::IBS)->state(), dataset::DataSetState::Browse);
         EXPECT_EQ(t.field(Tax::IBS, "UF_DESTINO").asString(), "BA");
         EXPECT_DOUBLE_EQ(t.field(Tax::IBS, "ALIQUOTA_UF").asFloat(), 12.5);
     },
     [](ScreenFaultWalk& t) { t.click("Btn_GravarIBS"); }},
    {"changed rule saved",
     "select id_parametros_ibs, aliquota_municipio, aliquota_total, usuario_alteracao "
     "from vorna_fis.parametros_ibs order by id_parametros_ibs",
     [](ScreenFaultWalk& t) {
         t.openScreen();
         t.grid(Tax::IBS)->setFocusedRow(2); // rule 2
         t.click("Btn_ModificaIBS");
         t.typeIntoCell(Tax::IBS, "ALIQUOTA_MUNICIPIO", "1,5");
     },
     [](ScreenFaultWalk& t) { t.click("Btn_GravarIBS"); },
     [](ScreenFaultWalk& t) {
         EXPECT_EQ(t.query(Tax::IBS)->state(), dataset::DataSetState::Edit);
         EXPECT_EQ(t.field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), 2);
         EXPECT_DOUBLE_EQ(t.field(Tax::IBS, "ALIQUOTA_MUNICIPIO").asFloat(), 1.5);
     },
     [](ScreenFaultWalk& t) { t.click("Btn_GravarIBS"); }},
    {"one rule deleted",
     "select id_parametros_ibs from vorna_fis.parametros_ibs order by id_parametros_ibs",
     [](ScreenFaultWalk& t) {
         t.openScreen();
         t.mark(Tax::IBS, {3});
     },
     [](ScreenFaultWalk& t) { t.deleteMarked(); },
     [](ScreenFaultWalk& t) {
         EXPECT_TRUE(t.listed(Tax::IBS, 3));
         EXPECT_EQ(t.form->countMarked(), 1);
     },
     [](ScreenFaultWalk& t) { t.deleteMarked(); }},
    {"three rules deleted at once",
     "select id_parametros_ibs from vorna_fis.parametros_ibs order by id_parametros_ibs",
     [](ScreenFaultWalk& t) {
         t.openScreen();
         t.mark(Tax::IBS, {1, 3, 4});
     },
     [](ScreenFaultWalk& t) { t.deleteMarked(); },
     [](ScreenFaultWalk& t) {
         for (int id : {1, 3, 4})
             EXPECT_TRUE(t.listed(Tax::IBS, id)) << id;
         EXPECT_EQ(t.form->countMarked(), 3);
     },
     [](ScreenFaultWalk& t) { t.deleteMarked(); }},
    {"general parameters saved", "select cod_sit_tributaria_ibscbs_dev from vorna.config_vorna",
     [](ScreenFaultWalk& t) {
         t.openScreen();
         t.form->activateWindow(); // leaving a field is a focus change of the active window
         ASSERT_TRUE(QTest::qWaitForWindowActive(t.form));
         t.clickTab(3);
         t.lockButton();
         t.typeCst("200");
     },
     [](ScreenFaultWalk& t) { t.lockButton(); },
     [](ScreenFaultWalk& t) { EXPECT_TRUE(t.unlockedWith("200")); },
     [](ScreenFaultWalk& t) {
         // A failed save leaves the change posted: the first click edits again, the next saves.
         if (t.form->Qr_Config->state() != dataset::DataSetState::Edit)
             t.lockButton();
         t.lockButton();
     }},
    {"rule copied",
     "select nivel, uf_destino, id_cclasstrib, aliquota_uf from vorna_fis.parametros_ibs "
     "order by id_parametros_ibs",
     [](ScreenFaultWalk& t) {
         t.openScreen();
         t.mark(Tax::IBS, {2});
     },
     [](ScreenFaultWalk& t) { t.copyRuleToBahia(); },
     [](ScreenFaultWalk& t) {
         EXPECT_FALSE(t.query(Tax::IBS)->updatesPending());
         EXPECT_TRUE(t.listed(Tax::IBS, 2));
     },
     [](ScreenFaultWalk& t) {
         t.mark(Tax::IBS, {2});
         t.copyRuleToBahia();
     }},
};

// Rules whose key the sequence has not passed yet: the next new rule would take it again.
const char* const kKeysAhead =
    "select count(*) from vorna_fis.parametros_ibs where id_parametros_ibs > (select last_value "
    "from vorna_engine_sequence where name = 'VORNA_FIS.SQ_PARAMETROS_IBS')";

TEST_P(ScreenFaultWalk, EveryWriteIsWholeOrAbsentAndFailuresAreShown) {
    const bool persistent = GetParam();
    for (const WritePath& p : kPaths) {
        SCOPED_TRACE(p.name);
        // The run without faults: what it changes, and how many operations it takes.
        restart();
        p.prepare(*this);
        if (HasFatalFailure())
            return;
        const std::string before = stateOf(path(), p.state);
        faultVfsArm(0, 0);
        p.write(*this);
        const long operations = faultVfsOperations();
        ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        ASSERT_TRUE(stray.texts.isEmpty()) << stray.texts.join("\n").toStdString();
        const std::string after = stateOf(path(), p.state);
        ASSERT_NE(before, after) << "the write changes nothing to watch";
        ASSERT_GT(operations, 0);

        WalkTally tally;
        std::set<std::string> shown; // what the user was told, once each
        for (const long n : walkPoints(operations)) {
            SCOPED_TRACE("fault at operation " + std::to_string(n) + " of " +
                         std::to_string(operations));
            restart();
            p.prepare(*this);
            faultVfsArm(n, persistent);
            p.write(*this);
            const long faults = faultVfsFaults();
            faultVfsArm(0, 0);
            const bool reportedSuccess = errors.isEmpty();
            const Outcome outcome = judge(path(), p.state, before, after, reportedSuccess);
            tally.add(outcome, faults > 0);
            EXPECT_EQ(outcome, Outcome::Sound)
                << describe(outcome) << "; errors: " << errors.join(" / ").toStdString()
                << "; stray messages: " << stray.texts.join(" / ").toStdString();
            EXPECT_FALSE(database->inTransaction());
            EXPECT_EQ(stateOf(path(), kKeysAhead), "0\n") << "a key will be handed out twice";
            if (faults == 0)
                continue;
            if (!reportedSuccess) {
                shown.insert(errors.join(" / ").toStdString());
                p.pendingKept(*this);
                // The user tries again, and this time it works.
                errors.clear();
                stray.texts.clear();
                p.again(*this);
                EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
                EXPECT_EQ(stateOf(path(), p.state), after);
                EXPECT_EQ(stateOf(path(), kKeysAhead), "0\n");
            }
        }
        tally.print(std::string("screen, ") + p.name +
                    (persistent ? ", faults from then on" : ", one fault"));
        for (const std::string& message : shown)
            std::cout << "  shown: " << message << std::endl;
        EXPECT_GT(tally.faults, 0);
        EXPECT_EQ(tally.partial + tally.lost + tally.misreported, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(OnceAndFromThenOn, ScreenFaultWalk, ::testing::Bool());

} // namespace
} // namespace vorna::testing
