/*
 * Helpers for fault-walk tests that run a product program as a child process, optionally with the
 * fault preload armed through the environment, and then judge the database it left. runProgram
 * passes the plan in VORNA_FAULT_* variables and reads back the count file the preload writes at
 * exit. stateOf renders query results as text so states before and after can be compared as
 * strings, and judge sorts a run into an Outcome from integrity, that state and what the program
 * reported. WalkTally adds up outcomes, and walkPoints picks which operation numbers to fail from
 * the count of a run with no fault.
 */
#include "fault_walk.h"

#include "db/host_database.h"
#include "platform/engine/connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace vorna::testing {
namespace {

// VORNA_BIN_DIR, when set, overrides the test executable's own folder as the place of programs and
// the preload library.
QString binFolder() {
    const QString configured = qEnvironmentVariable("VORNA_BIN_DIR");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured;
}

} // namespace

std::string binFolderPath() {
    return binFolder().toStdString();
}

// The report file exists only when a plan is given; it stays open while the child runs so its name
// stays reserved, and the preload then writes its two counts into it.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      std::optional<FaultPlan> plan, QProcessEnvironment environment) {
    QTemporaryFile report;
    if (plan) {
        if (!report.open())
            return {-1, "", "no temporary file for the fault report", std::nullopt};
        environment.insert("LD_PRELOAD", binFolder() + "/libvorna_fault_preload.so");
        environment.insert("VORNA_FAULT_AT", QString::number(plan->at));
        environment.insert("VORNA_FAULT_PERSIST", plan->persistent ? "1" : "0");
        environment.insert("VORNA_FAULT_REPORT", report.fileName());
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(binFolder() + "/" + program, arguments);
    // Five minutes at most; a program still running is killed and then waited for, so no process
    // is left behind.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return {-1, "", program.toStdString() + " did not finish", std::nullopt};
    }
    ProgramRun run;
    // A crash or kill gives -1, so death by a signal is never read as an ordinary exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    if (plan) {
        QFile in(report.fileName());
        FaultReport seen;
        // faultReport stays empty when the file cannot be opened or lacks two numbers, which
        // happens when the child never reached its exit handler.
        if (in.open(QIODevice::ReadOnly) &&
            std::sscanf(in.readAll().constData(), "%ld %ld", &seen.operations, &seen.faults) == 2)
            run.faultReport = seen;
    }
    return run;
}

QStringList sqlArguments(const std::string& database, const QStringList& arguments) {
    return QStringList{"--db", QString::fromStdString(database)} + arguments;
}

QProcessEnvironment hostEnvironment(const QString& settingsFile) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORNA_HOST_CONFIG", settingsFile);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

// Columns are joined by tabs and rows end in a newline, with NULL written as "<null>", so a NULL
// and an empty string give different text. For example, two rows (1, 'a') and (2, NULL) give
// "1\ta\n2\t<null>\n".
std::string stateOf(const std::string& database, const std::string& query) {
    auto connection = engine::Connection::open(database, false);
    engine::Statement statement = connection->prepare(query);
    std::string text;
    while (statement.step()) {
        for (int i = 0; i < statement.columnCount(); ++i) {
            if (i > 0)
                text += '\t';
            const engine::Value value = statement.column(i);
            text += value.isNull() ? "<null>" : value.toText();
        }
        text += '\n';
    }
    return text;
}

bool integrityOk(const std::string& database) {
    try {
        // integrity_check yields the single row "ok" only for a sound file; any other report, or a
        // failure to open or read, gives false.
        return stateOf(database, "PRAGMA integrity_check") == "ok\n";
    } catch (const std::exception&) {
        return false;
    }
}

// A host database counts as whole only when it passes the integrity check and hostdb::isCreated
// accepts it; any exception gives false.
bool isWholeHostDatabase(const std::string& database) {
    try {
        if (!integrityOk(database))
            return false;
        auto connection = engine::Connection::open(database, false);
        return hostdb::isCreated(*connection);
    } catch (const std::exception&) {
        return false;
    }
}

const char* describe(Outcome outcome) {
    switch (outcome) {
    case Outcome::Sound:
        return "sound";
    case Outcome::Partial:
        return "partial or damaged";
    case Outcome::Lost:
        return "reported success, change lost";
    case Outcome::Misreported:
        return "reported failure, change kept";
    }
    return "?";
}

// Integrity is checked first, then the current state is compared with the expected states.
// Matching after is Sound when success was reported and Misreported otherwise. Matching before is
// Sound after a reported failure and Lost after a reported success. Anything else is Partial. When
// before equals after, the after branch wins.
Outcome judge(const std::string& database, const std::string& stateQuery, const std::string& before,
              const std::string& after, bool reportedSuccess) {
    if (!integrityOk(database))
        return Outcome::Partial;
    const std::string now = stateOf(database, stateQuery);
    if (now == after)
        return reportedSuccess ? Outcome::Sound : Outcome::Misreported;
    if (now == before)
        return reportedSuccess ? Outcome::Lost : Outcome::Sound;
    return Outcome::Partial;
}

// Each boolean comparison adds 1 or 0, so one call raises at most one of the three bad counters.
void WalkTally::add(Outcome outcome, bool faulted) {
    ++runs;
    faults += faulted ? 1 : 0;
    partial += outcome == Outcome::Partial;
    lost += outcome == Outcome::Lost;
    misreported += outcome == Outcome::Misreported;
}

void WalkTally::print(const std::string& what) const {
    std::cout << "fault walk, " << what << ": runs " << runs << ", faults " << faults
              << ", partial " << partial << ", lost " << lost << ", misreported " << misreported
              << std::endl;
}

// Operation numbers up to operations + 1 are returned; the last never arrives in a run like the
// measured one, so it serves as a run with no fault.
std::vector<long> walkPoints(long operations) {
    std::vector<long> points;
    // VORNA_FAULT_WALK=full tries every point, at the cost of one program run each.
    if (qEnvironmentVariable("VORNA_FAULT_WALK") == "full") {
        for (long n = 1; n <= operations + 1; ++n)
            points.push_back(n);
        return points;
    }
    constexpr long kEdge = 6;
    constexpr long kSpread = 20;
    // Otherwise the first six, twenty spread evenly, and the last six plus one are chosen. With
    // 100 operations the spread gives 4, 9, 14 … 95 and the tail gives 95 to 101, about 31 points
    // once duplicates go.
    for (long n = 1; n <= std::min(kEdge, operations); ++n)
        points.push_back(n);
    for (long k = 1; k <= kSpread; ++k)
        points.push_back(operations * k / (kSpread + 1));
    // max keeps the tail from starting below 1 when there are fewer than six operations.
    for (long n = std::max(1L, operations - kEdge + 1); n <= operations + 1; ++n)
        points.push_back(n);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // Spread points are 0 when operations is below 21 (for 10 operations, 10 * 1 / 21 is 0), and
    // no operation has number 0.
    points.erase(std::remove(points.begin(), points.end(), 0L), points.end());
    return points;
}

} // namespace vorna::testing
