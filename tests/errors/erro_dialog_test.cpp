// The error dialog: translation by the host's function, the clipboard text, closing by Enter,
// and the failure of the translation query.
#include "errors_fixture.h"

#include "platform/ui/module_application.h"
#include "support/modal.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

namespace vorna::testing {
namespace {

class ErroDialog : public ErrorsTest {
protected:
    // Ahead of the host's own patterns (the lowest priority number wins).
    void addTranslation(const char* pattern, const std::string& message) {
        // Pattern and message are bound parameters, so newlines in the message reach the table as
        // typed.
        exec("INSERT INTO VORNA.ERRO_TRADUCAO (PRIORIDADE, PADRAO, MENSAGEM) VALUES (0, :p, :m)",
             {{"p", pattern}, {"m", message}});
    }
    // Opens the memo's pop-up menu as a right click does (the window system turns the click
    // into a context-menu event) and clicks "Copiar informações técnicas".
    static void copyThroughPopupMenu(errors::TF_Erro& dialog) {
        // The event goes straight to the memo's viewport, in viewport coordinates with the
        // matching global point, as a right click there would arrive.
        QWidget* viewport = dialog.Memo1->viewport();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(10, 10),
                                     viewport->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(viewport, &rightClick);
        QMenu* menu = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu != nullptr;
            },
            2000);
        // qWaitFor's result is ignored; this check fails instead when no popup or a different menu
        // opened.
        ASSERT_EQ(menu, dialog.PopupMenu1);
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(dialog.Copiarinformaestcnicas1).center());
    }
};

TEST_F(ErroDialog, ShowsTheTranslationCopiesBothTextsAndEnterCloses) {
    addTranslation("FALHA_X", "linha 1\nlinha 2\nlinha 3");
    // With this handler the exception thrown inside ui::guarded reaches Translate, which shows the
    // dialog modally.
    ui::ModuleApplication::instance().setExceptionHandler(
        [this](const std::exception& e) { erro->Translate(nullptr, e); });
    QString memo;
    bool wasVisible = false;
    // The watch runs while the dialog is modal: it records visibility and the memo, copies through
    // the menu, then presses Return on the focused widget to close it.
    auto watch = whenModal([&](QWidget* w) {
        wasVisible = w == erro.get() && w->isVisible();
        memo = erro->Memo1->toPlainText();
        copyThroughPopupMenu(*erro);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ui::guarded([] { throw std::runtime_error("ORA-20001: FALHA_X no lançamento"); });
    ui::ModuleApplication::instance().clearExceptionHandler();

    ASSERT_TRUE(watch->fired);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(erro->isVisible());
    EXPECT_EQ(memo, "linha 1\nlinha 2\nlinha 3");
    // The copied text uses CRLF line ends: the shown message, two blank lines, then the technical
    // message, each under its heading.
    const QString expected = QString::fromUtf8(
        "****** Mensagem Exibida ******\r\nlinha 1\r\nlinha 2\r\nlinha 3\r\n\r\n\r\n"
        "****** Mensagem Técnica ******\r\nORA-20001: FALHA_X no lançamento\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_EQ(erro->sMensagemTecnica, "ORA-20001: FALHA_X no lançamento");

    // Until the next error the copy still gives this one's texts.
    QGuiApplication::clipboard()->clear();
    // With the clipboard cleared, the menu item alone copies the same texts, so they are kept in
    // the dialog rather than rebuilt from the exception.
    erro->Copiarinformaestcnicas1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

// Owned by the module's hidden main window, the dialog still opens in the middle of the screen.
TEST_F(ErroDialog, OpensCentredOnTheScreen) {
    QWidget* owner = ui::ModuleApplication::instance().mainWindow();
    // With the owner at the screen's top-left corner, centring over the owner would be far from
    // the screen's centre; offCentre starts at 1000,1000 so a dialog that never showed also fails.
    owner->move(0, 0);
    errors::TF_Erro owned(owner);
    QPoint offCentre(1000, 1000);
    auto watch = whenModal([&](QWidget* w) {
        offCentre = w->frameGeometry().center() - w->screen()->availableGeometry().center();
        QTest::mouseClick(owned.SpeedButton1, Qt::LeftButton);
    });
    owned.Translate(nullptr, std::runtime_error("sem tradução"));
    EXPECT_TRUE(watch->fired);
    EXPECT_LE(offCentre.manhattanLength(), 8); // rounding and frame
}

TEST_F(ErroDialog, OkButtonAndMenuItemCloseTheDialog) {
    // The same dialog is closed once by its OK button and once by the menu's "Fechar" item.
    for (const char* how : {"ok", "menu"}) {
        auto watch = whenModal([&](QWidget*) {
            if (std::string(how) == "ok")
                QTest::mouseClick(erro->SpeedButton1, Qt::LeftButton);
            else
                erro->Fechar1->trigger();
        });
        erro->Translate(nullptr, std::runtime_error("sem tradução"));
        EXPECT_TRUE(watch->fired) << how;
        EXPECT_FALSE(erro->isVisible()) << how;
        // A message no pattern matches comes back as it was.
        EXPECT_EQ(erro->Memo1->toPlainText(), "sem tradução");
    }
}

TEST_F(ErroDialog, MarkerInLowerCaseIsAnOrdinaryError) {
    auto watch = whenModal([](QWidget* w) { w->close(); });
    erro->Translate(nullptr, std::runtime_error("ORA-20000: ctb_online falhou"));
    EXPECT_TRUE(watch->fired);
    // The whole text stays as the technical message.
    EXPECT_EQ(erro->sMensagemTecnica, "ORA-20000: ctb_online falhou");
}

TEST_F(ErroDialog, FailingTranslationLeavesTranslateBeforeTheDialogShows) {
    auto first = whenModal([](QWidget* w) { w->close(); });
    erro->Translate(nullptr, std::runtime_error("primeiro"));
    ASSERT_TRUE(first->fired);

    // Without the translation routine the query fails, and Translate throws before it shows the
    // dialog.
    dropRoutine("VORNA.PKG_ERRO.MENSAGEM_ERRO");
    auto second = whenModal([](QWidget* w) { w->close(); });
    EXPECT_ANY_THROW(erro->Translate(nullptr, std::runtime_error("segundo")));
    // settle gives a late modal dialog time to appear, so fired stays false only if none opened.
    settle(*second);
    EXPECT_FALSE(second->fired);
    // The technical message is already replaced while the memo keeps the first error's text.
    EXPECT_EQ(erro->sMensagemTecnica, "segundo");
    EXPECT_EQ(erro->Memo1->toPlainText(), "primeiro");
}

TEST_F(ErroDialog, LayoutAndNames) {
    EXPECT_EQ(erro->objectName(), "F_Erro");
    EXPECT_EQ(erro->windowTitle(), "Mensagem");
    EXPECT_TRUE(erro->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(erro->size(), QSize(479, 208));
    EXPECT_EQ(erro->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(erro->SpeedButton1->text(), "&OK");
    EXPECT_EQ(erro->SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    EXPECT_EQ(erro->Memo1->geometry(), QRect(159, 71, 305, 90));
    EXPECT_TRUE(erro->Memo1->isReadOnly());
    EXPECT_EQ(erro->Copiarinformaestcnicas1->text(), "Copiar informações técnicas");
    EXPECT_EQ(erro->Fechar1->text(), "Fechar");
    for (const char* name : {"Image1", "SpeedButton1", "Image2", "Memo1", "PopupMenu1",
                             "Copiarinformaestcnicas1", "Fechar1"})
        EXPECT_NE(erro->findChild<QObject*>(name), nullptr) << name;
}

} // namespace
} // namespace vorna::testing
