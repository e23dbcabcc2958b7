// Message dialogs: Portuguese captions and buttons, and the answer of a confirmation.
#include "platform/ui/messages.h"
#include "support/modal.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace vorna;
using namespace vorna::testing;

// Each row gives one message kind: the call under test, and the title and icon its box must show.
struct MessageCase {
    const char* name;
    std::function<void(const QString&)> show;
    QString title;
    QMessageBox::Icon icon;
};

TEST(Messages, EachKindShowsItsCaptionIconTextAndOk) {
    const MessageCase cases[] = {
        {"warning", [](const QString& t) { ui::showWarning(t); }, "Aviso", QMessageBox::Warning},
        {"information", [](const QString& t) { ui::showInformation(t); }, "Informação",
         QMessageBox::Information},
        {"error", [](const QString& t) { ui::showError(t); }, "Erro", QMessageBox::Critical},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString title, text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The watcher is armed before c.show because the box is modal; its callback records what
        // the box shows, then presses OK.
        auto seen = whenModal([&](QWidget* w) {
            title = w->windowTitle();
            text = messageBoxText(w);
            buttons = buttonTexts(w);
            icon = asMessageBox(w)->icon();
            EXPECT_TRUE(clickButton(w, "OK"));
        });
        c.show("Não foi selecionado um registro para excluir");
        // fired proves the callback ran, so the checks below do not just compare empty defaults.
        EXPECT_TRUE(seen->fired);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(text, "Não foi selecionado um registro para excluir");
        EXPECT_EQ(buttons, QStringList{"OK"});
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(Messages, ConfirmationAnswersSimNaoAndEscape) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> answer;
        bool expected;
    };
    // Escape counts as No, and Return presses the default button, which the expected true makes
    // Sim.
    const Case cases[] = {
        {"Sim", [](QWidget* w) { clickButton(w, "Sim"); }, true},
        {"Não", [](QWidget* w) { clickButton(w, "Não"); }, false},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, false},
        {"Enter on the default button", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList buttons;
        QString title;
        auto seen = whenModal([&](QWidget* w) {
            buttons = buttonTexts(w);
            title = w->windowTitle();
            c.answer(w);
        });
        const bool answer = ui::confirm("Deseja realmente excluir os registros selecionados?");
        EXPECT_TRUE(seen->fired);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(title, "Confirmação");
        // Sorting keeps the check from depending on the order of the buttons.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"Não", "Sim"}));
    }
}

TEST(Messages, QtsOwnButtonsReadInPortugueseOnceTheTranslationsAreLoaded) {
    // This is qtbase's Brazilian Portuguese file in Qt's own translations directory.
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_pt_BR.qm";
    // A machine without Qt's translations would show the user English buttons: that fails here
    // rather than passing unseen (scripts/setup.sh installs qt6-translations-l10n).
    ASSERT_TRUE(QFileInfo::exists(file)) << "no " << file.toStdString() << " on this machine";
    ui::installPortugueseTranslations();
    ui::installPortugueseTranslations(); // once is enough; twice is harmless
    // plainBox uses Qt's standard Yes and No buttons, so their Portuguese texts can only come from
    // the installed translations.
    QMessageBox plainBox(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::No);
    QStringList buttons = buttonTexts(&plainBox);
    plainBox.show();
    // The texts read before show are replaced, and only those read from the shown box are
    // compared.
    buttons = buttonTexts(&plainBox);
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Não", "Sim"}));
}
