// The module's application object: the guard around event handlers, the installed error
// handler and the plain error box, the components it owns.
#include "platform/dataset/exceptions.h"
#include "platform/ui/module_application.h"
#include "support/modal.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace vorna;
using ui::ModuleApplication;
using vorna::testing::whenModal;

// Each test installs a handler that appends every caught error's what() text to `handled`, and
// TearDown removes it. The application is one shared instance, so a handler left in place would
// carry into the next test.
class ModuleApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures `this`, so it has to be cleared before the fixture dies; otherwise
        // a later guarded call would write into a destroyed list.
        app().setExceptionHandler(
            [this](const std::exception& e) { handled << QString::fromUtf8(e.what()); });
    }
    void TearDown() override { app().clearExceptionHandler(); }
    static ModuleApplication& app() { return ModuleApplication::instance(); }
    QStringList handled;
};

// guarded catches whatever the block throws. The silent abort produces nothing; the engine and
// standard errors reach the handler with their own text; a thrown int reaches it as the generic
// text.
TEST_F(ModuleApplicationTest, SilentAbortShowsNothingAndOtherErrorsReachTheHandler) {
    // The watch closes any modal window that appears, so a box shown by mistake cannot block the
    // test; `fired` records whether one appeared.
    auto anyDialog = whenModal([](QWidget* w) { w->close(); }, 300);
    ui::guarded([] { dataset::abortSilently(); });
    ui::guarded([] { throw engine::Error("ORA-20001: CTB_ONLINE periodo fechado"); });
    ui::guarded([] { throw std::runtime_error("Sequence X não existe!"); });
    ui::guarded([] { throw 42; }); // not even an exception object
    // The test waits until the watch has finished before reading `fired`, so the check cannot pass
    // simply by being made too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return anyDialog->finished(); }));
    EXPECT_FALSE(anyDialog->fired);
    // There are three entries for four throws: the silent abort adds none, and the int arrives as
    // "Erro desconhecido".
    EXPECT_EQ(handled, (QStringList{"ORA-20001: CTB_ONLINE periodo fechado",
                                    "Sequence X não existe!", "Erro desconhecido"}));
}

TEST_F(ModuleApplicationTest, WithoutAHandlerAPlainErrorBoxShowsTheText) {
    // SetUp installed a handler, so it is removed here to reach the fallback box.
    app().clearExceptionHandler();
    EXPECT_FALSE(app().hasExceptionHandler());
    QString shownText, shownTitle;
    QStringList buttons;
    auto seen = whenModal([&](QWidget* w) {
        shownText = vorna::testing::messageBoxText(w);
        shownTitle = w->windowTitle();
        buttons = vorna::testing::buttonTexts(w);
        // Clicking OK ends the modal box, which lets guarded return; clickButton's result shows
        // that the button existed.
        EXPECT_TRUE(vorna::testing::clickButton(w, "OK"));
    });
    ui::guarded([] { throw engine::Error("database is locked"); });
    EXPECT_TRUE(seen->fired);
    EXPECT_EQ(shownText, "database is locked");
    EXPECT_EQ(shownTitle, "Erro");
    EXPECT_EQ(buttons, QStringList{"OK"});
}

// When the handler itself throws, the box carries both texts: "original" and "handler broke".
TEST_F(ModuleApplicationTest, AHandlerThatFailsDoesNotHideTheError) {
    app().setExceptionHandler(
        [](const std::exception&) { throw std::runtime_error("handler broke"); });
    QString shownText;
    auto seen = whenModal([&](QWidget* w) {
        shownText = vorna::testing::messageBoxText(w);
        vorna::testing::clickButton(w, "OK");
    });
    ui::guarded([] { throw std::runtime_error("original"); });
    EXPECT_TRUE(seen->fired);
    EXPECT_TRUE(shownText.contains("original"));
    EXPECT_TRUE(shownText.contains("handler broke"));
}

// The handler asks the database for the text, and the session is gone: the box says so in
// Portuguese (a commit sent whose answer never came may be written), the raw message kept as
// the technical detail, the handler's own failure left out.
TEST_F(ModuleApplicationTest, AHandlerWithoutItsSessionStillGivesAPortugueseText) {
    // The handler always fails with the connection-lost kind. The case's own kind picks the
    // Portuguese sentence, and the handler's text does not appear.
    app().setExceptionHandler([](const std::exception&) {
        throw engine::Error("no connection to the server", engine::Error::kConnectionLost);
    });
    const struct {
        engine::Error error;
        QString shown;
    } cases[] = {
        {engine::Error("the connection was lost while COMMIT was answered; the commit's outcome "
                       "is unknown: server closed the connection unexpectedly",
                       engine::Error::kCommitOutcomeUnknown),
         "a conexão caiu durante a confirmação; verifique se a alteração foi gravada antes de "
         "repeti-la"},
        {engine::Error("server closed the connection unexpectedly", engine::Error::kConnectionLost),
         "A conexão com o servidor de banco de dados foi perdida. Feche a tela e abra-a "
         "novamente."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.what());
        QString shownText;
        auto seen = whenModal([&](QWidget* w) {
            shownText = vorna::testing::messageBoxText(w);
            vorna::testing::clickButton(w, "OK");
        });
        // c.error is const, so the throw sends a copy and the case stays intact for the check
        // below.
        ui::guarded([&] { throw c.error; });
        EXPECT_TRUE(seen->fired);
        // For the second case the box reads "A conexão com o servidor de banco de dados foi
        // perdida. Feche a tela e abra-a novamente." followed by a blank line, then "Detalhe
        // técnico: server closed the connection unexpectedly".
        EXPECT_EQ(shownText, c.shown + "\n\nDetalhe técnico: " + c.error.what());
    }
}

// An error thrown inside a real click's slot, wrapped by guarded, goes to the handler instead of
// escaping through Qt's event loop.
TEST_F(ModuleApplicationTest, AnErrorInAClickedButtonsHandlerGoesToTheHandler) {
    QWidget window;
    auto* button = new QPushButton("Gravar", &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&] {
        ui::guarded([&] {
            ++clicks;
            throw engine::Error("ORA-00001: unique constraint violated");
        });
    });
    window.show();
    // The window has to be exposed before the synthetic click, so that the click reaches the
    // button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(handled, QStringList{"ORA-00001: unique constraint violated"});
}

// findComponent searches windows parented to the hidden main window and objects parented to the
// application itself.
TEST_F(ModuleApplicationTest, OwnsAHiddenMainWindowAndFindsItsComponentsByName) {
    QWidget* main = app().mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(app().mainWindow(), main);
    EXPECT_FALSE(main->isVisible());

    auto* form = new QWidget(main, Qt::Window);
    form->setObjectName("F_Erro");
    auto* inner = new QObject(form);
    inner->setObjectName("Qr_Interno");
    auto* dataModule = new QObject(&app());
    dataModule->setObjectName("DataModule_Library");

    EXPECT_EQ(app().findComponent("F_Erro"), form);
    EXPECT_EQ(app().findComponent("DataModule_Library"), dataModule);
    // Qr_Interno is a child of the form, not of the main window or the application, so the lookup
    // does not descend into forms.
    EXPECT_EQ(app().findComponent("Qr_Interno"), nullptr); // a form's own component
    EXPECT_EQ(app().findComponent("F_Nenhum"), nullptr);
    // The application outlives this test, so these objects are deleted to keep them out of later
    // lookups.
    delete form;
    delete dataModule;
    EXPECT_EQ(app().findComponent("F_Erro"), nullptr);
}
