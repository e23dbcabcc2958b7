// Running the product's programs with the preloaded fault injector, and judging what a faulted
// run left behind.
#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace vorna::testing {

struct FaultPlan {
    long at = 0; // the operation to fail; 0: only count
    bool persistent = false;
};

struct FaultReport {
    long operations = 0;
    long faults = 0;
};

struct ProgramRun {
    int exitCode = -1; // -1: did not start or finish
    std::string out;
    std::string err;
    std::optional<FaultReport> faultReport; // with a plan: what the injector saw
};

// The folder of the built programs: $VORNA_BIN_DIR, else the test binary's.
std::string binFolderPath();

// Runs a program of the build (bin folder), with the injector preloaded when a plan is given.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      std::optional<FaultPlan> plan = std::nullopt,
                      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

QStringList sqlArguments(const std::string& database, const QStringList& arguments);
// vorna-host's environment: its settings file, no display needed.
QProcessEnvironment hostEnvironment(const QString& settingsFile);

// Every row of a query on the file, one line each, tab-separated.
std::string stateOf(const std::string& database, const std::string& query);
bool integrityOk(const std::string& database);
bool isWholeHostDatabase(const std::string& database);

enum class Outcome {
    Sound,       // failed and left nothing, or succeeded and kept everything
    Partial,     // damaged, or neither the state before nor the one after
    Lost,        // said it succeeded, but the change is not there
    Misreported, // said it failed, but the change is there
};
const char* describe(Outcome outcome);
Outcome judge(const std::string& database, const std::string& stateQuery, const std::string& before,
              const std::string& after, bool reportedSuccess);

struct WalkTally {
    int runs = 0;
    int faults = 0;
    int partial = 0;
    int lost = 0;
    int misreported = 0;
    void add(Outcome outcome, bool faulted);
    void print(const std::string& what) const; // one line on standard output
};

// The operations to fail for a run of `operations` write operations: every one when
// VORNA_FAULT_WALK=full, else the first and last ones and some spread between; always one
// past the end (a run that meets no fault).
std::vector<long> walkPoints(long operations);

} // namespace vorna::testing
