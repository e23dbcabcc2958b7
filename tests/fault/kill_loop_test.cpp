// vorna-host --init killed (SIGKILL) at moments spread over a creation: what stays behind is
// either nothing or a whole host database, and the next --init always ends with a usable one.
// VORNA_KILL_LOOP_RUNS sets the number of kills (default 6).
#include "fault_walk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

namespace vorna::testing {
namespace {

TEST(KillLoop, InterruptedCreationLeavesNothingOrAWholeDatabase) {
    QTemporaryDir folder;
    const QString settings = folder.filePath("host.ini");
    const QString program = QString::fromStdString(binFolderPath()) + "/vorna-host";

    // The clean creation's duration bounds the kill moments: with 400 ms, bounded(401) draws a
    // delay from 0 to 400 ms.
    QElapsedTimer clock;
    clock.start();
    const ProgramRun clean =
        runProgram("vorna-host", {"--init", "--db", folder.filePath("clean.db")}, std::nullopt,
                   hostEnvironment(settings));
    const qint64 duration = clock.elapsed();
    ASSERT_EQ(clean.exitCode, 0) << clean.err;

    // When the variable is set but is not a number, the value read is 0 and no kill is made.
    const int runs = qEnvironmentVariableIsSet("VORNA_KILL_LOOP_RUNS")
                         ? qEnvironmentVariableIntValue("VORNA_KILL_LOOP_RUNS")
                         : 6;
    int killed = 0, leftWhole = 0, leftNothing = 0, partial = 0;
    const QString path = folder.filePath("killed/host.db");
    for (int i = 0; i < runs; ++i) {
        // Each round starts with no folder, so whatever exists afterwards was left by this round's
        // process.
        QDir(folder.filePath("killed")).removeRecursively();
        const qint64 delay = QRandomGenerator::global()->bounded(duration + 1);
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms of about " +
                     std::to_string(duration));
        QProcess process;
        process.setProcessEnvironment(hostEnvironment(settings));
        process.start(program, {"--init", "--db", path});
        ASSERT_TRUE(process.waitForStarted());
        // waitForFinished returns false while the process still runs after the delay; only then is
        // it killed and reaped, and counted as killed. A creation that finished in time is checked
        // all the same.
        if (!process.waitForFinished(static_cast<int>(delay))) {
            process.kill();
            process.waitForFinished();
            ++killed;
        }
        // Each round falls in one of three cases: no file, a whole host database, or anything
        // else, which fails the test.
        if (!QFile::exists(path)) {
            ++leftNothing;
        } else if (isWholeHostDatabase(path.toStdString())) {
            ++leftWhole;
        } else {
            ++partial;
            ADD_FAILURE() << "a killed creation left a partial database";
        }
        // Whatever the killed run left, a normal --init on the same path must end with a whole
        // database.
        const ProgramRun again = runProgram("vorna-host", {"--init", "--db", path}, std::nullopt,
                                            hostEnvironment(settings));
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_TRUE(isWholeHostDatabase(path.toStdString()));
        // What the killed creation built aside is cleared by the next one.
        const QStringList leftovers =
            QDir(folder.filePath("killed")).entryList({"host.db.creating-*"}, QDir::Files);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
    }
    // The counts of each case are printed, so a run can show how many kills actually landed during
    // a creation.
    std::cout << "kill loop, vorna-host --init: runs " << runs << ", killed " << killed
              << ", left nothing " << leftNothing << ", left whole " << leftWhole << ", partial "
              << partial << std::endl;
}

} // namespace
} // namespace vorna::testing
