// The product's programs under I/O faults: each write path runs once for every N = 1, 2, ...
// with its N-th write, sync or truncate failing (once, or from then on), via the preloaded
// injector. After every run: the file passes integrity_check, the change is wholly there or
// wholly absent, a failure is never reported as success, and a normal run works afterwards.
//
// VORNA_FAULT_WALK=full walks every N of the database creation too (some 800); by default the
// creation is walked at its first operations, at its last ones and at points spread between.
#include "fault_walk.h"

#include "db/host_database.h"
#include "platform/engine/connection.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace vorna::testing {
namespace {

// One write of vorna-sql and the query that shows whether it happened.
struct SqlWrite {
    const char* name;
    QStringList arguments;
    const char* state;
};

const SqlWrite kSqlWrites[] = {
    {"insert",
     {"insert into vorna_fis.parametros_cbs (id_parametros_cbs, nivel, uf_destino, aliquota) "
      "values (vorna_fis.sq_parametros_cbs.nextval, 1, 'SP', 0.9)"},
     "select id_parametros_cbs, uf_destino, aliquota from vorna_fis.parametros_cbs "
     "union all select last_value, null, null from vorna_engine_sequence "
     "where name = 'VORNA_FIS.SQ_PARAMETROS_CBS'"},
    {"update of many rows",
     {"update vorna_mat.estado set nome = nome || ' (alterado)' where uf <> 'SP'"},
     "select uf, nome from vorna_mat.estado order by uf"},
    {"delete",
     {"delete vorna_mat.estado where uf like 'S%'"},
     "select uf from vorna_mat.estado order by uf"},
    {"block of two statements",
     {"BEGIN UPDATE VORNA.CONFIG_VORNA SET INICIO_REFORMA_TRIBUTARIA = NULL; "
      "DELETE FROM VORNA_MAT.ESTADO WHERE UF = 'RJ'; END;"},
     "select (select count(*) from vorna_mat.estado), "
     "(select count(inicio_reforma_tributaria) from vorna.config_vorna) from dual"},
    {"query taking a sequence number",
     {"select vorna_fis.sq_parametros_ibs.nextval n from dual"},
     "select last_value from vorna_engine_sequence where name = 'VORNA_FIS.SQ_PARAMETROS_IBS'"},
    {"new sequence",
     {"CREATE SEQUENCE VORNA_FIS.SQ_NOVA START WITH 10"},
     "select name, last_value from vorna_engine_sequence order by name"},
};

class ProcessFaultWalk : public ::testing::TestWithParam<bool> {
protected:
    bool persistent() const { return GetParam(); }
};

TEST_P(ProcessFaultWalk, VornaSqlWritesAreWholeOrAbsent) {
    TempDatabase base;
    WalkTally tally;
    for (const SqlWrite& write : kSqlWrites) {
        SCOPED_TRACE(write.name);
        QTemporaryDir folder;
        const std::string expected = folder.filePath("expected.db").toStdString();
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(base.path()), QString::fromStdString(expected)));
        const std::string before = stateOf(expected, write.state);
        const ProgramRun clean = runProgram("vorna-sql", sqlArguments(expected, write.arguments));
        ASSERT_EQ(clean.exitCode, 0) << clean.err;
        const std::string after = stateOf(expected, write.state);
        ASSERT_NE(before, after) << "the statement changes nothing to watch";

        for (long n = 1;; ++n) {
            SCOPED_TRACE("fault at operation " + std::to_string(n));
            const std::string path =
                folder.filePath(QStringLiteral("walk-%1.db").arg(n)).toStdString();
            ASSERT_TRUE(
                QFile::copy(QString::fromStdString(base.path()), QString::fromStdString(path)));
            const ProgramRun run = runProgram("vorna-sql", sqlArguments(path, write.arguments),
                                              FaultPlan{n, persistent()});
            ASSERT_NE(run.exitCode, -1) << run.err;
            ASSERT_TRUE(run.faultReport) << "the injector was not loaded";
            const Outcome outcome = judge(path, write.state, before, after, run.exitCode == 0);
            tally.add(outcome, run.faultReport->faults > 0);
            EXPECT_EQ(outcome, Outcome::Sound)
                << describe(outcome) << "; exit " << run.exitCode << ": " << run.err;
            // A normal run afterwards does what the failed one did not.
            if (stateOf(path, write.state) == before) {
                const ProgramRun again =
                    runProgram("vorna-sql", sqlArguments(path, write.arguments));
                EXPECT_EQ(again.exitCode, 0) << again.err;
                EXPECT_EQ(stateOf(path, write.state), after);
            }
            QFile::remove(QString::fromStdString(path));
            if (run.faultReport->faults == 0)
                break;
        }
    }
    tally.print(std::string("vorna-sql") +
                (persistent() ? ", faults from then on" : ", one fault"));
    EXPECT_GT(tally.faults, 0);
    EXPECT_EQ(tally.partial + tally.lost + tally.misreported, 0);
}

TEST_P(ProcessFaultWalk, HostInitCreatesAWholeDatabaseOrNone) {
    QTemporaryDir folder;
    const QString settings = folder.filePath("host.ini");
    // The number of operations of a creation without faults.
    const QString counted = folder.filePath("counted.db");
    const ProgramRun clean = runProgram("vorna-host", {"--init", "--db", counted},
                                        FaultPlan{0, false}, hostEnvironment(settings));
    ASSERT_EQ(clean.exitCode, 0) << clean.err;
    ASSERT_TRUE(clean.faultReport);
    const long operations = clean.faultReport->operations;
    ASSERT_GT(operations, 0);
    EXPECT_TRUE(isWholeHostDatabase(counted.toStdString()));

    WalkTally tally;
    for (const long n : walkPoints(operations)) {
        SCOPED_TRACE("fault at operation " + std::to_string(n) + " of " +
                     std::to_string(operations));
        const QString path = folder.filePath(QStringLiteral("walk-%1/host.db").arg(n));
        const ProgramRun run = runProgram("vorna-host", {"--init", "--db", path},
                                          FaultPlan{n, persistent()}, hostEnvironment(settings));
        ASSERT_NE(run.exitCode, -1) << run.err;
        const bool exists = QFile::exists(path);
        Outcome outcome = Outcome::Sound;
        if (run.exitCode == 0 && !(exists && isWholeHostDatabase(path.toStdString())))
            outcome = exists ? Outcome::Partial : Outcome::Lost;
        else if (run.exitCode != 0 && exists)
            outcome =
                isWholeHostDatabase(path.toStdString()) ? Outcome::Misreported : Outcome::Partial;
        tally.add(outcome, run.faultReport && run.faultReport->faults > 0);
        EXPECT_EQ(outcome, Outcome::Sound)
            << describe(outcome) << "; exit " << run.exitCode << ": " << run.err;
        // Whatever was left, --init now either creates the database or refuses clearly.
        const ProgramRun again = runProgram("vorna-host", {"--init", "--db", path}, std::nullopt,
                                            hostEnvironment(settings));
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_TRUE(isWholeHostDatabase(path.toStdString()));
        QDir(folder.filePath(QStringLiteral("walk-%1").arg(n))).removeRecursively();
    }
    std::cout << "vorna-host --init: " << operations << " write operations without faults\n";
    tally.print(std::string("vorna-host --init") +
                (persistent() ? ", faults from then on" : ", one fault"));
    EXPECT_GT(tally.faults, 0);
    EXPECT_EQ(tally.partial + tally.lost + tally.misreported, 0);
}

INSTANTIATE_TEST_SUITE_P(OnceAndFromThenOn, ProcessFaultWalk, ::testing::Bool());

} // namespace
} // namespace vorna::testing
