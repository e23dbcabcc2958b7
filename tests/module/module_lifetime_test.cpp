// Loading the module, DBSync's hand-over, an error inside the module reaching F_Erro with the
// host's translation, and LibExit's release.
#include "support/modal.h"
#include "support/temp_database.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace vorna::testing {
namespace {

using DBSyncFunction = void (*)(void*, void*, void*);
using OpenScreenFunction = void (*)(void*, bool);
using LibExitFunction = void (*)();

// Looks the module's main window up by object name among the application's top-level widgets; when
// no widget has that name it returns null, and the test's assertion fails.
QWidget* moduleMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ModuleMainWindow")
            return w;
    return nullptr;
}

TEST(Module, LoadHandOverErrorDialogAndRelease) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    TempDatabase db;
    // The host leaves three rows before the hand-over: two with the "*BDE*" prefix, which DBSync
    // reads and deletes, and one of its own, HOST_ONLY, which must still be there afterwards,
    // giving a count of 1.
    for (const auto& [name, value, position] :
         {std::tuple{"*BDE*SERVER NAME", "host.db", 1}, std::tuple{"*BDE*LANGUAGE", "2", 2},
          std::tuple{"HOST_ONLY", "x", 3}})
        db.connection().execute("INSERT INTO VORNA.VORNA_SESSION (NAME, C_VALUE, N_VALUE) "
                                "VALUES (:n, :v, :p)",
                                {{"n", name}, {"v", value}, {"p", position}});

    const QByteArray path = qgetenv("VORNA_BIN_DIR") + "/libparametros_ibs_cbs_is.so";
    // RTLD_NOW resolves every symbol at load time, so a missing one fails here and dlerror reports
    // it. Loading also runs the module's start-up, and the checks that follow look at what it
    // created.
    void* library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    auto openScreen =
        reinterpret_cast<OpenScreenFunction>(dlsym(library, "Ex_F_ParametrosIBS_CBS_IS"));
    auto libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    ASSERT_TRUE(dbSync && openScreen && libExit);

    // Loading created the module-global dialogs, hidden, under the module's main window.
    QWidget* main = moduleMainWindow();
    ASSERT_NE(main, nullptr);
    for (const char* name : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                             "F_PesquisaGlobal5Report", "F_Erro"}) {
        auto* dialog = main->findChild<QWidget*>(name);
        ASSERT_NE(dialog, nullptr) << name;
        EXPECT_FALSE(dialog->isVisible()) << name;
    }

    // Hands the host's open handle over; after this only the host's own row is left in the session
    // table.
    dbSync(nullptr, db.connection().handle(), nullptr);
    EXPECT_EQ(db.connection()
                  .queryValue("SELECT COUNT(*) FROM VORNA.VORNA_SESSION WHERE NAME LIKE '*BDE*%'")
                  .toInt(),
              0);
    EXPECT_EQ(db.connection().queryValue("SELECT COUNT(*) FROM VORNA.VORNA_SESSION").toInt(), 1);

    // An error inside the module: the screen's rule table is gone.
    db.connection().execute("DROP TABLE VORNA_FIS.PARAMETROS_IBS");
    QString shownBy;
    QString memo;
    bool closedByEnter = false;
    // Runs when a modal dialog appears. It records the dialog's name and Memo1's text, then
    // presses Return in the memo to check that Enter alone closes the dialog.
    auto watch = whenModal([&](QWidget* w) {
        shownBy = w->objectName();
        if (auto* text = w->findChild<QPlainTextEdit*>("Memo1"))
            memo = text->toPlainText();
        QTest::keyClick(w->findChild<QPlainTextEdit*>("Memo1"), Qt::Key_Return);
        closedByEnter = !w->isVisible();
        if (!closedByEnter)
            w->close(); // keep the test from hanging on a failure
    });
    openScreen(nullptr, false);
    // Waits at most five seconds for the watcher, so a dialog that never appears fails the test
    // instead of blocking it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch->finished(); }, 5000));
    EXPECT_TRUE(watch->fired);
    EXPECT_EQ(shownBy, "F_Erro");
    EXPECT_TRUE(closedByEnter);
    EXPECT_TRUE(memo.contains("não existe no banco de dados")) << memo.toStdString();

    // After LibExit the module-global dialogs are gone from the main window, but the host's
    // connection still answers queries.
    libExit();
    EXPECT_EQ(main->findChild<QWidget*>("F_Erro"), nullptr);
    EXPECT_EQ(main->findChild<QWidget*>("F_PesquisaGlobal"), nullptr);
    // The host's connection is still open and usable: the module only let it go.
    EXPECT_EQ(db.connection().queryValue("SELECT COUNT(*) FROM VORNA.VORNA_SESSION").toInt(), 1);
}

} // namespace
} // namespace vorna::testing
