// vorna-sql as users run it: a process on a database file, its output and exit status.
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vorna::testing {
namespace {

// The folder of the built programs: $VORNA_BIN_DIR, else the folder of this test binary
// (every binary of the build lands in the same bin folder).
QString binFolder() {
    const QString configured = qEnvironmentVariable("VORNA_BIN_DIR");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured;
}

// vorna-sql as an ordinary user can run it wherever the build lives, also under a folder that
// only its owner may enter (root's home, a mktemp -d folder): a copy in a folder of its own
// that everyone may enter, with the libraries beside it that its $ORIGIN run path finds.
QString programForOrdinaryUser() {
    static QTemporaryDir copies;
    static const QString program = [] {
        const QDir built(binFolder());
        QStringList files = built.entryList({"lib*.so*"}, QDir::Files);
        files << "vorna-sql";
        for (const QString& file : files) {
            const QString copy = copies.filePath(file);
            if (!QFile::copy(built.filePath(file), copy) ||
                !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                 QFileDevice::WriteOwner))
                return QString();
        }
        if (::chmod(copies.path().toLocal8Bit().constData(), 0755) != 0)
            return QString();
        return copies.filePath("vorna-sql");
    }();
    return program;
}

struct Result {
    int exitCode;
    std::string out;
    std::string err;
};

// `input` goes to its standard input; `asUser`: run as an ordinary user (for rights a root
// process would not be refused).
Result runSql(const std::string& database, const QStringList& arguments,
              const QByteArray& input = {}, bool asOrdinaryUser = false) {
    QProcess process;
    QString program = binFolder() + "/vorna-sql";
    QStringList all = QStringList{"--db", QString::fromStdString(database)} + arguments;
    if (asOrdinaryUser && ::geteuid() == 0) {
        all = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                          programForOrdinaryUser()} +
              all;
        program = "setpriv";
    }
    process.start(program, all);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return {-1, "", "vorna-sql did not finish: " + process.errorString().toStdString()};
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// A libpq key=value string where a file or a URI belongs: refused, no file made under its name,
// none of its values (a password) repeated.
TEST(VornaSqlProcess, ConnectionStringIsRefusedNeverCreatedNorRepeated) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path())); // where a relative name would be created
    const struct {
        const char* value;
        QStringList keysNamed; // none when libpq cannot read it either
    } cases[] = {
        {"host=db.example dbname=vorna user=ana password=Segredo-123",
         {"host", "dbname", "user", "password"}},
        {"hots=db.example password=Segredo-123", {}}, // a misspelt key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Result result = runSql(c.value, {"insert into dual values ('Y')"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("cadeia de conexão"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("postgresql://"), std::string::npos) << result.err;
        for (const QString& key : c.keysNamed)
            EXPECT_NE(result.err.find(key.toStdString()), std::string::npos) << result.err;
        for (const char* secret : {"Segredo", "ana", "db.example"})
            EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
        EXPECT_TRUE(QDir(folder.path()).isEmpty());
    }
    QDir::setCurrent(here);
}

TEST(VornaSqlProcess, PrintsHeaderAndTabSeparatedRows) {
    TempDatabase database;
    const Result result = runSql(
        database.path(),
        {"select uf, nome from vorna_mat.estado where uf like :p order by uf", "--bind", "p=S%"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "UF\tNOME\nSC\tSanta Catarina\nSE\tSergipe\nSP\tSão Paulo\n");
}

TEST(VornaSqlProcess, PrintsNullsDatesAndNumbers) {
    TempDatabase database;
    const Result result = runSql(
        database.path(),
        {"select :vazio a, :d d, abs(:aliquota - ((:aliquota * nvl(:reducao, 0)) / 100)) valor, "
         ":n n from dual",
         "--bind", "vazio=", "--bind", "d:date=2026-03-01", "--bind", "aliquota:float=0.9",
         "--bind", "reducao:float=60", "--bind", "n:int=7"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "A\tD\tVALOR\tN\n\t2026-03-01 00:00:00\t0.36\t7\n");
}

TEST(VornaSqlProcess, QueryWithoutRowsPrintsTheHeader) {
    TempDatabase database;
    const Result result =
        runSql(database.path(), {"select uf from vorna_mat.estado where uf = 'XX'"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "UF\n");
}

TEST(VornaSqlProcess, UserIsTheGivenOneOrTheDefault) {
    TempDatabase database;
    EXPECT_EQ(runSql(database.path(), {"--user", "ANA", "select user \"USER\" from dual"}).out,
              "USER\nANA\n");
    EXPECT_EQ(runSql(database.path(), {"select user \"USER\" from dual"}).out, "USER\nVORNA\n");
}

TEST(VornaSqlProcess, ChangesAreCommitted) {
    TempDatabase database;
    const Result insert =
        runSql(database.path(),
               {"insert into vorna.vorna_session (name, c_value, n_value) values (:n, :v, 1)",
                "--bind", "n=*BDE*LANGUAGE", "--bind", "v=2"});
    ASSERT_EQ(insert.exitCode, 0) << insert.err;
    EXPECT_EQ(insert.out, "");
    // Seen by another session: the change was committed.
    EXPECT_EQ(
        database.connection()
            .queryValue("select c_value from vorna.vorna_session where name = '*BDE*LANGUAGE'")
            .toText(),
        "2");
}

TEST(VornaSqlProcess, BlocksRunAndCommit) {
    TempDatabase database;
    const Result result = runSql(database.path(), {"BEGIN VORNA.PKG_VORNA.SET_EMPRESA(1); END;"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST(VornaSqlProcess, FailureGivesTheEngineMessageAndStatusOne) {
    TempDatabase database;
    const Result result = runSql(database.path(), {"select nada from vorna_fis.nao_existe"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("VORNA_FIS.NAO_EXISTE"), std::string::npos) << result.err;
}

TEST(VornaSqlProcess, FailedChangeLeavesNothingBehind) {
    TempDatabase database;
    const Result result =
        runSql(database.path(), {"insert into vorna_mat.estado (uf, nome) values ('SP', 'Outro')"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("UNIQUE constraint failed"), std::string::npos) << result.err;
    EXPECT_EQ(database.connection().queryValue("select count(*) from vorna_mat.estado").toInt(),
              27);
}

TEST(VornaSqlProcess, MissingDatabaseAndBadOptionsFail) {
    const Result missing = runSql("/nonexistent/vorna.db", {"select 1 from dual"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("vorna-sql: banco de dados não encontrado: /nonexistent/vorna.db"),
              std::string::npos)
        << missing.err;

    TempDatabase database;
    const Result badBind = runSql(database.path(), {"--bind", "n:int=abc", "select 1 from dual"});
    EXPECT_EQ(badBind.exitCode, 1);
    EXPECT_NE(badBind.err.find("não é um número inteiro"), std::string::npos) << badBind.err;
    EXPECT_NE(badBind.err.find("Uso: vorna-sql"), std::string::npos) << badBind.err;
}

TEST(VornaSqlProcess, StatementFromStandardInputOrAFileOfAnyLength) {
    TempDatabase database;
    // Longer than one argument of a command line may be (128 KiB on Linux).
    const QByteArray text(200000, 'a');
    const QByteArray longQuery = "select length('" + text + "') n from dual";
    const Result fromInput = runSql(database.path(), {"-"}, longQuery);
    ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, "N\n200000\n");

    QTemporaryDir folder;
    QFile file(folder.filePath("insert.sql"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("insert into vorna.vorna_session (name, c_value, n_value)\n"
               "values (:n, 'x', 1);\n");
    file.close();
    const Result fromFile =
        runSql(database.path(), {"--bind", "n=ARQUIVO", "--file", file.fileName()});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(database.connection()
                  .queryValue("select count(*) from vorna.vorna_session where name = 'ARQUIVO'")
                  .toInt(),
              1);

    struct Case {
        QStringList arguments;
        QByteArray input;
        const char* message;
    };
    const Case wrong[] = {
        {{"-"}, "  \n", "nenhum comando"},
        {{"--file", folder.filePath("nao-existe.sql")}, "", "nao-existe.sql"},
        {{"--file", file.fileName(), "select 1 from dual"}, "", "exatamente um"},
        {{"-", "--file", file.fileName()}, "", "exatamente um"},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result result = runSql(database.path(), c.arguments, c.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(VornaSqlProcess, ReadsInAFolderThatCannotBeWritten) {
    TempDatabase source;
    QTemporaryDir folder;
    const QString path = folder.filePath("somente-leitura/host.db");
    ASSERT_TRUE(QDir().mkpath(folder.filePath("somente-leitura")));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(source.path()), path));
    ASSERT_EQ(::chmod(folder.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0644), 0);
    ASSERT_EQ(::chmod(folder.filePath("somente-leitura").toLocal8Bit().constData(), 0555), 0);

    const Result read =
        runSql(path.toStdString(), {"select count(*) n from vorna_mat.estado"}, {}, true);
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "N\n27\n");

    const Result write =
        runSql(path.toStdString(), {"delete from vorna_mat.estado where uf = 'SP'"}, {}, true);
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_NE(write.err.find("foi aberto só para leitura: "), std::string::npos) << write.err;
    EXPECT_NE(write.err.find(" não pode ser gravad"), std::string::npos) << write.err;
    EXPECT_EQ(write.out, "");
    ASSERT_EQ(::chmod(folder.filePath("somente-leitura").toLocal8Bit().constData(), 0755), 0);
    EXPECT_EQ(runSql(path.toStdString(), {"select count(*) n from vorna_mat.estado"}).out,
              "N\n27\n");
}

// Several programs writing to one file at once, each insert a vorna-sql process of its own:
// opening the file and writing wait for the others' locks, so none fails. No connection of
// this test stays open on the file: the last program to close it ends its log, and the next
// one to open it must take the file for a moment to start a new log, as between programs
// users run.
TEST(VornaSqlProcess, WritersInSeveralProcessesWaitForEachOther) {
    TempDatabase source;
    QTemporaryDir folder;
    const QString file = folder.filePath("host.db");
    for (const QString suffix : {"", "-wal"})
        if (QFile::exists(QString::fromStdString(source.path()) + suffix))
            ASSERT_TRUE(QFile::copy(QString::fromStdString(source.path()) + suffix, file + suffix));
    const std::string path = file.toStdString();
    const Result created = runSql(path, {"create table vorna.carga (escritor number, n number)"});
    ASSERT_EQ(created.exitCode, 0) << created.err;

    constexpr int writers = 4, insertsEach = 50;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int w = 0; w < writers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setProgram("sh");
        process->setArguments(
            {"-c",
             QString("i=0; while [ $i -lt %1 ]; do \"$0\" --db \"$1\" \"insert into "
                     "vorna.carga (escritor, n) values (%2, $i)\" || echo falhou; "
                     "i=$((i + 1)); done")
                 .arg(insertsEach)
                 .arg(w),
             binFolder() + "/vorna-sql", file});
        process->start();
        running.push_back(std::move(process));
    }
    for (auto& process : running) {
        ASSERT_TRUE(process->waitForFinished(600000)) << process->errorString().toStdString();
        EXPECT_EQ(process->readAll().toStdString(), ""); // no failure, no message
    }
    EXPECT_EQ(runSql(path, {"select count(*) n from vorna.carga"}).out,
              "N\n" + std::to_string(writers * insertsEach) + "\n");
}

} // namespace
} // namespace vorna::testing
