// The test helper that drives modal dialogs while they are open.
#include "platform/ui/messages.h"
#include "support/modal.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorna;
using namespace vorna::testing;

TEST(ModalDriver, AMessageBoxOverAModalFormIsTheOneAwaited) {
    QStringList seen;
    QDialog form;
    form.setWindowTitle("Formulário");
    // The outer watcher gets the form once exec opens it; a second watcher is armed inside, before
    // showWarning, so the box over the form is the one answered.
    whenModal([&](QWidget* first) {
        seen << first->windowTitle();
        whenModal([&](QWidget* second) {
            seen << second->windowTitle() + ": " + messageBoxText(second);
            clickButton(second, "OK");
        });
        ui::showWarning("Sobre o formulário", first);
        // Closing the form ends exec, letting the test go on.
        first->close();
    });
    form.exec();
    EXPECT_EQ(seen, (QStringList{"Formulário", "Aviso: Sobre o formulário"}));
}

TEST(ModalDriver, AnswersAChainOfMessageBoxesInTurn) {
    // Each box is answered with the next button in the list, in turn; log keeps each box's text
    // and button.
    auto log = answerMessageBoxes({"Não", "OK"});
    const bool answer = ui::confirm("Deseja realmente excluir os registros selecionados?");
    ui::showInformation("Nada foi excluído");
    EXPECT_FALSE(answer);
    EXPECT_EQ(log->texts, (QStringList{"Deseja realmente excluir os registros selecionados?",
                                       "Nada foi excluído"}));
    EXPECT_EQ(log->buttons.size(), 2);
    EXPECT_EQ(log->buttons.at(1), "OK");
}

TEST(ModalDriver, AWatchThatSeesNoDialogGivesUp) {
    // 50 is how long this watch waits, and no dialog opens, so it expires without firing; qWaitFor
    // gives it up to 2000 ms to finish.
    auto watch = whenModal([](QWidget* w) { w->close(); }, 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch->finished(); }, 2000));
    EXPECT_TRUE(watch->expired);
    EXPECT_FALSE(watch->fired);
    QWidget plain;
    // A plain widget has no OK button to click and no message text.
    EXPECT_FALSE(clickButton(&plain, "OK"));
    EXPECT_EQ(messageBoxText(&plain), "");
}
