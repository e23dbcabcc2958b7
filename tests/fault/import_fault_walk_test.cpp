// vorna-host --import under I/O faults: for N spread over the import's write operations, the
// N-th write, sync or truncate fails (once, or from then on). After each run the file passes
// integrity_check, the official tables hold either the old or the new version whole, a failure
// is never reported as success, and a normal run afterwards imports everything.
#include "fault_walk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace vorna::testing {
namespace {

// Rows of four tables, each tagged with its table's name and ordered by tag and key, so two
// snapshots compare as plain strings; the `||` joins fold two columns into one so that every
// branch of the union has four columns.
const char* kState =
    "select 'CIDADE', id_cidade, descricao, fim_vigencia from vorna_fin.cidade "
    "union all select 'CNAE', id_cnae, descricao, fim_vigencia from vorna_ven.cnae "
    "union all select 'CCLASSTRIB', id_cclasstrib, nome_cclass_trib || predibs, data_fim_vigencia "
    "from vorna_fis.cclasstrib "
    "union all select 'CST', codigo_sit_tributaria_ibscbs, descricao || ativa, data_fim_vigencia "
    "from vorna_fis.situacao_tributaria_ibscbs order by 1, 2";

// The same three fixture files of the v2 set on every run, so the counting run and each faulted
// run do the same import.
QStringList importArguments(const QString& database) {
    QStringList arguments = {"--db", database, "--import"};
    for (const char* file : {"cclasstrib.json", "cnae.json", "municipios.tsv"})
        arguments << QStringLiteral(VORNA_IMPORT_FIXTURES "/v2/%1").arg(file);
    return arguments;
}

class ImportFaultWalk : public ::testing::TestWithParam<bool> {};

TEST_P(ImportFaultWalk, TablesAreWhollyOldOrWhollyNew) {
    QTemporaryDir folder;
    const QProcessEnvironment environment = hostEnvironment(folder.filePath("host.ini"));
    const QString base = folder.filePath("base.db");
    // The base database is created once without the injector, and each run below starts from its
    // own copy of it, so no run sees another's damage.
    const ProgramRun created =
        runProgram("vorna-host", {"--init", "--db", base}, std::nullopt, environment);
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const std::string before = stateOf(base.toStdString(), kState);

    const QString counted = folder.filePath("counted.db");
    ASSERT_TRUE(QFile::copy(base, counted));
    // A plan at 0 only counts: this run on a copy gives the number of write operations to walk and
    // the state a whole import leaves.
    const ProgramRun clean =
        runProgram("vorna-host", importArguments(counted), FaultPlan{0, false}, environment);
    ASSERT_EQ(clean.exitCode, 0) << clean.err;
    ASSERT_TRUE(clean.faultReport) << "the injector was not loaded";
    const long operations = clean.faultReport->operations;
    const std::string after = stateOf(counted.toStdString(), kState);
    // Were the import to change nothing, judge could not tell a kept change from a lost one.
    ASSERT_NE(before, after);

    WalkTally tally;
    // walkPoints ends one past the last operation, so the last point is a run that meets no fault
    // and must import everything.
    for (const long n : walkPoints(operations)) {
        SCOPED_TRACE("fault at operation " + std::to_string(n) + " of " +
                     std::to_string(operations));
        const QString path = folder.filePath(QStringLiteral("walk-%1.db").arg(n));
        ASSERT_TRUE(QFile::copy(base, path));
        const ProgramRun run =
            runProgram("vorna-host", importArguments(path), FaultPlan{n, GetParam()}, environment);
        // An exit code of -1 means the program did not start or finish, so there is nothing to
        // judge.
        ASSERT_NE(run.exitCode, -1) << run.err;
        const Outcome outcome = judge(path.toStdString(), kState, before, after, run.exitCode == 0);
        // A run counts as faulted only when the injector reported at least one fault.
        tally.add(outcome, run.faultReport && run.faultReport->faults > 0);
        EXPECT_EQ(outcome, Outcome::Sound)
            << describe(outcome) << "; exit " << run.exitCode << ": " << run.err;
        if (run.exitCode != 0) {
            EXPECT_NE(run.err.find("vorna-host: "), std::string::npos) << run.err;
        }
        // Only a file still in the old state is imported again, and that normal run must reach
        // exactly the state of the counting run.
        if (stateOf(path.toStdString(), kState) == before) {
            const ProgramRun again =
                runProgram("vorna-host", importArguments(path), std::nullopt, environment);
            EXPECT_EQ(again.exitCode, 0) << again.err;
            EXPECT_EQ(stateOf(path.toStdString(), kState), after);
        }
        // The write-ahead log and shared-memory files are removed with the database, so the folder
        // does not grow over the walk.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + suffix);
    }
    std::cout << "vorna-host --import: " << operations << " write operations without faults\n";
    tally.print(std::string("vorna-host --import") +
                (GetParam() ? ", faults from then on" : ", one fault"));
    // Without a single faulted run the walk would have proved nothing.
    EXPECT_GT(tally.faults, 0);
    EXPECT_EQ(tally.partial + tally.lost + tally.misreported, 0);
}

INSTANTIATE_TEST_SUITE_P(OnceAndFromThenOn, ImportFaultWalk, ::testing::Bool());

} // namespace
} // namespace vorna::testing
