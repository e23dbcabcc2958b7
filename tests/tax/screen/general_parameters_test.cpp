// The "Parâmetros Gerais" tab driven as the user does: the lock button's clicks, dates typed into
// the date fields, the return CST typed, searched with F3 and checked on leaving the field, on
// each engine.
#include "screen_driver.h"

#include "search/pesquisa_global5.h"
#include "tax/screen/general_parameters_tab.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace vorna::testing {
namespace {

class GeneralParametersTab : public ScreenWithSearchTest {
protected:
    void SetUp() override {
        ScreenWithSearchTest::SetUp();
        // A CST of this test that is no longer active; the host's table has none.
        host().execute("insert into vorna_fis.situacao_tributaria_ibscbs "
                       "(codigo_sit_tributaria_ibscbs, descricao, tributacao_monofasica, ativa) "
                       "values ('990', 'Inativa de teste', 0, 0)");
        openScreen();
        form->activateWindow(); // leaving a field is a focus change of the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        clickTab(3);
        tab = form->parametrosGerais;
    }
    QDateEdit* date(const char* name) const { return tab->findChild<QDateEdit*>(name); }
    QLineEdit* cst() const { return tab->Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV; }
    QString description() const { return tab->Txt_DESCRICAO_SITUACAO_TRIBUTARIA->text(); }
    void lock() { QTest::mouseClick(tab->B_Bloqueio, Qt::LeftButton); }
    bool unlockedLook() const {
        return tab->B_Bloqueio->text() == "Gravar e Bloquear" && cst()->isEnabled() &&
               date("cxDBDateEdit1")->isEnabled();
    }
    // Types a date as the user does: into the field, its day selected, digits only.
    void typeDate(const char* name, const QString& digits) {
        QDateEdit* edit = date(name);
        edit->setFocus(Qt::TabFocusReason);
        edit->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(edit, digits);
    }
    // Types into the CST field and leaves it with Tab.
    void typeCst(const QString& code) {
        cst()->setFocus();
        cst()->selectAll();
        QTest::keyClick(cst(), Qt::Key_Backspace);
        QTest::keyClicks(cst(), code);
        QTest::keyClick(cst(), Qt::Key_Tab);
    }
    std::string stored(const char* column) {
        return value(std::string("select ") + column + " from vorna.config_vorna").toText();
    }

    tax::GeneralParametersTab* tab = nullptr;
};

class GeneralParameters : public OnEachEngine<GeneralParametersTab> {};

TEST_P(GeneralParameters, LockedAtOpening) {
    EXPECT_EQ(tab->B_Bloqueio->text(), "Desbloquear");
    EXPECT_EQ(tab->B_Bloqueio->toolTip(),
              QStringLiteral("Clique no cadeado para fazer alterações."));
    for (QGroupBox* group : {tab->GroupBoxAtivacaoTributo, tab->GroupBoxVigenciaReforma,
                             tab->GroupBoxSituacaoTributaria})
        for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(date("cxDBDateEdit1")->text(), "01/01/2026");
    EXPECT_EQ(date("cxDBDateEdit1")->displayFormat(), "dd/MM/yyyy");
    EXPECT_EQ(cst()->text(), "000");
    EXPECT_FALSE(description().isEmpty());
    // Disabled fields are painted in the button-face colour.
    EXPECT_EQ(date("cxDBDateEdit4")->palette().color(QPalette::Disabled, QPalette::Base),
              tab->palette().color(QPalette::Active, QPalette::Button));
}

TEST_P(GeneralParameters, UnlockTypeADateAndLockWritesAllFiveColumns) {
    host().execute("update vorna.config_vorna set inicio_reforma_tributaria_cte = null");
    clickTab(0);
    clickTab(3); // read again
    lock();
    ASSERT_TRUE(unlockedLook());
    EXPECT_EQ(tab->B_Bloqueio->toolTip(),
              QStringLiteral("Clique no Cadeado para gravar e evitar alterações."));
    typeDate("cxDBDateEdit4", "15032027");
    EXPECT_EQ(date("cxDBDateEdit4")->text(), "15/03/2027");
    lock();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(tab->B_Bloqueio->text(), "Desbloquear");
    EXPECT_FALSE(cst()->isEnabled());
    EXPECT_EQ(
        value("select count(*) from vorna.config_vorna where inicio_vigor_ref_tributaria = "
              ":vigor and inicio_reforma_tributaria = :inicio and "
              "inicio_reforma_tributaria_cte is null and cod_sit_tributaria_ibscbs_dev = '000'",
              {{"vigor", day(QDate(2027, 3, 15))}, {"inicio", day(QDate(2026, 1, 1))}})
            .toInt(),
        1);
}

TEST_P(GeneralParameters, DateThatIsNotADateIsRefusedAndNeverSavedAsEmpty) {
    lock();
    QDateEdit* edit = date("cxDBDateEdit1");
    edit->setFocus(Qt::TabFocusReason);
    edit->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(edit, Qt::Key_Backspace);
    auto log = answerMessageBoxes({"OK"});
    lock();
    ASSERT_EQ(log->texts.size(), 1);
    EXPECT_TRUE(log->texts.first().contains(QStringLiteral("Data inválida")))
        << log->texts.first().toStdString();
    EXPECT_TRUE(unlockedLook());
    EXPECT_EQ(form->Qr_Config->state(), dataset::DataSetState::Edit);
    EXPECT_EQ(value("select count(*) from vorna.config_vorna where inicio_reforma_tributaria = :d",
                    {{"d", day(QDate(2026, 1, 1))}})
                  .toInt(),
              1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// A date started in an empty field is whole only with all its digits: nothing is completed
// from today's date.
TEST_P(GeneralParameters, DateStartedInAnEmptyFieldIsKeptOnlyWhenWhole) {
    host().execute("update vorna.config_vorna set inicio_reforma_tributaria_cte = null");
    clickTab(0);
    clickTab(3);
    lock();
    typeDate("cxDBDateEdit3", "15");
    auto log = answerMessageBoxes({"OK"});
    lock();
    ASSERT_EQ(log->texts.size(), 1);
    EXPECT_TRUE(unlockedLook());
    EXPECT_EQ(count("vorna.config_vorna", "inicio_reforma_tributaria_cte is null"), 1);

    date("cxDBDateEdit3")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(date("cxDBDateEdit3"), Qt::Key_Delete);
    typeDate("cxDBDateEdit3", "01022027");
    lock();
    EXPECT_EQ(tab->B_Bloqueio->text(), "Desbloquear");
    EXPECT_EQ(value("select count(*) from vorna.config_vorna where inicio_reforma_tributaria_cte = "
                    ":d",
                    {{"d", day(QDate(2027, 2, 1))}})
                  .toInt(),
              1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

struct CstCase {
    const char* name;
    const char* typed;
    const char* warning; // "" for none
    bool descriptionCleared;
    bool descriptionKept;
    bool focusBack;
};

class ReturnCst : public OnEachEngineWith<GeneralParametersTab, CstCase> {};

TEST_P(ReturnCst, CheckedOnLeavingTheField) {
    const CstCase& c = testCase();
    lock();
    const QString before = description();
    // A warning is answered while open; once typing has returned, no warning means none came.
    QString warning;
    auto watch = whenModal([&warning](QWidget* w) {
        warning = messageBoxText(w);
        clickButton(w, "OK");
    });
    typeCst(c.typed);
    settle(*watch);
    EXPECT_EQ(warning, QString::fromUtf8(c.warning));
    if (c.descriptionCleared)
        EXPECT_TRUE(description().isEmpty());
    else if (c.descriptionKept)
        EXPECT_EQ(description(), before);
    else
        EXPECT_FALSE(description().isEmpty());
    // The window's focus widget: after a message box the window may not be the active one.
    auto focused = [this] { return form->focusWidget() == cst(); };
    for (int tries = 0; tries < 50 && focused() != c.focusBack; ++tries)
        QTest::qWait(10);
    EXPECT_EQ(focused(), c.focusBack);
    EXPECT_EQ(cst()->text(), c.typed); // the typed code stays
    // Saving checks the code again: a refused code is not saved and the tab stays unlocked. A
    // box is answered while open and read once the click has returned.
    StrayMessageBoxes onSave;
    onSave.start(20);
    lock();
    EXPECT_EQ(onSave.texts,
              c.warning[0] ? QStringList{QString::fromUtf8(c.warning)} : QStringList{});
    onSave.stop();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(stored("cod_sit_tributaria_ibscbs_dev"), *c.warning ? "000" : c.typed);
    EXPECT_EQ(unlockedLook(), *c.warning != 0);
}

// The code typed and the lock clicked with the mouse at once: the button takes no focus, so the
// field is never left, and the save runs the same check as leaving it would.
TEST_P(ReturnCst, CheckedWhenTheLockSavesWithoutLeavingTheField) {
    const CstCase& c = testCase();
    lock();
    const QString before = description();
    cst()->setFocus();
    cst()->selectAll();
    QTest::keyClick(cst(), Qt::Key_Backspace);
    QTest::keyClicks(cst(), c.typed);
    StrayMessageBoxes onSave;
    onSave.start(20);
    lock();
    EXPECT_EQ(onSave.texts,
              c.warning[0] ? QStringList{QString::fromUtf8(c.warning)} : QStringList{});
    onSave.stop();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(unlockedLook(), *c.warning != 0);
    EXPECT_EQ(stored("cod_sit_tributaria_ibscbs_dev"), *c.warning ? "000" : c.typed);
    if (c.descriptionCleared)
        EXPECT_TRUE(description().isEmpty());
    else if (c.descriptionKept)
        EXPECT_EQ(description(), before);
    else
        EXPECT_FALSE(description().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ReturnCst,
    eachEngineWith(::testing::Values(
        CstCase{"active", "200", "", false, false, false},
        CstCase{"unknown", "ZZZ",
                "Situação Tributária Devolução não localizada, ou não "
                "cadastrada no Tarvelio. !",
                true, false, true},
        CstCase{"inactive", "990", "Situação Tributária Devolução não está ativa. !", false, true,
                false},
        CstCase{"quote", "'1",
                "Situação Tributária Devolução não localizada, ou não cadastrada "
                "no Tarvelio. !",
                true, false, true},
        CstCase{"empty", "", "", true, false, false})),
    engineAndCaseName<CstCase>([](const CstCase& c) { return c.name; }));

TEST_P(GeneralParameters, F3SearchesOnlyActiveCodesAndFillsFieldAndDescription) {
    lock();
    cst()->setFocus();
    QStringList listed;
    auto pick = whenModal([&listed](QWidget* w) {
        dataset::Query* q = search::F_PesquisaGlobal5()->query();
        for (int row = 0; row < q->recordCount(); ++row)
            listed << q->displayTextAt(row, 0);
        auto* word = w->findChild<QLineEdit*>("Word_Search");
        QTest::keyClicks(word, "41");
        QTest::keyClick(word, Qt::Key_Return); // "Iniciado": one code starts with 41
    });
    QTest::keyClick(cst(), Qt::Key_F3);
    EXPECT_TRUE(pick->fired) << errors.join("\n").toStdString();
    EXPECT_FALSE(listed.contains("990"));
    EXPECT_TRUE(listed.contains("000"));
    EXPECT_EQ(cst()->text(), "410");
    EXPECT_EQ(description().toStdString(),
              value("select descricao from vorna_fis.situacao_tributaria_ibscbs where "
                    "codigo_sit_tributaria_ibscbs = '410'")
                  .toText());

    auto cancel = whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    const QString kept = description();
    QTest::mouseClick(tab->Spb_SituacaoTributariaDev, Qt::LeftButton);
    EXPECT_TRUE(cancel->fired);
    EXPECT_EQ(cst()->text(), "410");
    EXPECT_EQ(description(), kept);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_P(GeneralParameters, TabRoundTripDropsValuesButKeepsWhatIsTypedAfterwards) {
    lock();
    typeCst("200");
    clickTab(0);
    clickTab(3);
    EXPECT_EQ(cst()->text(), "000"); // unsaved value dropped
    EXPECT_TRUE(cst()->isEnabled()); // the look stays unlocked
    EXPECT_EQ(form->Qr_Config->state(), dataset::DataSetState::Browse);

    // One click unlocks again (the look does not change), the next saves and locks.
    lock();
    EXPECT_TRUE(unlockedLook());
    EXPECT_EQ(form->Qr_Config->state(), dataset::DataSetState::Edit);
    lock();
    EXPECT_EQ(tab->B_Bloqueio->text(), "Desbloquear");

    // Typing while the row is only shown (enabled after a round trip) is kept, not dropped.
    lock();
    clickTab(0);
    clickTab(3);
    typeCst("200");
    EXPECT_EQ(form->Qr_Config->state(), dataset::DataSetState::Edit);
    lock();
    EXPECT_EQ(stored("cod_sit_tributaria_ibscbs_dev"), "200");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_P(GeneralParameters, FailedSaveKeepsTheUnlockedLookAndTheNextClicksApplyAgain) {
    database->connection().setBusyTimeoutMs(100);
    lock();
    typeCst("200");
    // Another session holds the row's lock (on the file engine the whole database's).
    auto other = another();
    other->begin();
    other->execute("update vorna.config_vorna set cod_sit_tributaria_ibscbs_dev = "
                   "cod_sit_tributaria_ibscbs_dev");
    lock();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(unlockedLook());
    EXPECT_EQ(stored("cod_sit_tributaria_ibscbs_dev"), "000");
    other->rollback();

    errors.clear();
    lock(); // into editing again; the look does not change
    EXPECT_TRUE(unlockedLook());
    EXPECT_EQ(form->Qr_Config->state(), dataset::DataSetState::Edit);
    lock();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(tab->B_Bloqueio->text(), "Desbloquear");
    EXPECT_EQ(stored("cod_sit_tributaria_ibscbs_dev"), "200");
}

// Another user changes the return CST while this one has the tab unlocked and types a date:
// the save writes nothing over their CST, says so, and shows their CST with the typed date
// still unlocked; the next click saves both.
TEST_P(GeneralParameters, SaveNeverWritesOverAnotherUsersChangeAndKeepsTheTyping) {
    lock();
    typeDate("cxDBDateEdit4", "15032027");
    another()->execute("update vorna.config_vorna set cod_sit_tributaria_ibscbs_dev = '200'");
    lock();
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "Os parâmetros gerais não foram encontrados como foram lidos: foram "
                          "alterados por outro usuário. Os valores atuais foram lidos de novo e o "
                          "que foi digitado foi mantido: confira e grave novamente.")});
    EXPECT_EQ(stored("cod_sit_tributaria_ibscbs_dev"), "200");
    EXPECT_EQ(value("select count(*) from vorna.config_vorna where inicio_vigor_ref_tributaria = "
                    ":inicio",
                    {{"inicio", day(QDate(2026, 1, 1))}})
                  .toInt(),
              1);
    EXPECT_TRUE(unlockedLook());
    EXPECT_EQ(cst()->text(), "200");
    EXPECT_EQ(date("cxDBDateEdit4")->text(), "15/03/2027");

    errors.clear();
    lock();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(tab->B_Bloqueio->text(), "Desbloquear");
    EXPECT_EQ(value("select count(*) from vorna.config_vorna where inicio_vigor_ref_tributaria = "
                    ":vigor and cod_sit_tributaria_ibscbs_dev = '200'",
                    {{"vigor", day(QDate(2027, 3, 15))}})
                  .toInt(),
              1);
}

// The lock button shows a padlock: its shackle shut into the body while locked, lifted out of it
// while unlocked (read off the 32-pixel image where the shackle's left leg meets the body), and
// its hints speak of that padlock.
TEST_P(GeneralParameters, PadlockShutWhileLockedAndOpenWhileUnlocked) {
    auto shut = [this] {
        const QImage image = tab->B_Bloqueio->icon().pixmap(32, 32).toImage();
        EXPECT_EQ(image.size(), QSize(32, 32));
        return image.pixelColor(10, 13).alpha() > 0;
    };
    EXPECT_TRUE(shut());
    EXPECT_TRUE(tab->B_Bloqueio->toolTip().contains("cadeado", Qt::CaseInsensitive));
    lock();
    ASSERT_TRUE(unlockedLook());
    EXPECT_FALSE(shut());
    EXPECT_TRUE(tab->B_Bloqueio->toolTip().contains("cadeado", Qt::CaseInsensitive));
    lock();
    EXPECT_EQ(tab->B_Bloqueio->text(), "Desbloquear");
    EXPECT_TRUE(shut());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, GeneralParameters, eachEngine(), engineName);

} // namespace
} // namespace vorna::testing
