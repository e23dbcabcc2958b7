// The host's routines on real engine errors and real sessions.
#include "support/temp_database.h"

#include "db/routines.h"
#include "platform/engine/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace vorna::testing {
namespace {

// Returns the text of the engine::Error that action throws, or an empty string when nothing is
// thrown. Exceptions of any other type propagate to the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const engine::Error& error) {
        return error.what();
    }
    return "";
}

// Runs the same select on mensagem_erro that the module uses and returns the result as text.
std::string translate(engine::Connection& connection, const std::string& message) {
    return connection
        .queryValue("select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", message}})
        .toText();
}

// name becomes the test's suffix through the lambda at the end of INSTANTIATE_TEST_SUITE_P.
// failingAction must throw engine::Error. translation is compared as a prefix, not as the whole
// text.
struct ErrorCase {
    const char* name;
    std::function<void(engine::Connection&)> failingAction;
    std::string translation;
};

class ErrorTranslation : public ::testing::TestWithParam<ErrorCase> {};

// Every case builds its own TempDatabase, so a failing action cannot affect the next case.
TEST_P(ErrorTranslation, GivesAPortugueseText) {
    TempDatabase database;
    engine::Connection& connection = database.connection();
    const std::string raw = errorOf([&] { GetParam().failingAction(connection); });
    // An empty raw text means errorOf caught nothing, and translating it would prove nothing.
    ASSERT_FALSE(raw.empty()) << "the action did not fail";
    // The detail after the text is SQLite's own wording; the text before it is the host's.
    EXPECT_TRUE(translate(connection, raw).starts_with(GetParam().translation))
        << translate(connection, raw) << "\nraw: " << raw;
}

INSTANTIATE_TEST_SUITE_P(
    HostRoutines, ErrorTranslation,
    ::testing::Values(
        ErrorCase{"unique",
                  [](engine::Connection& c) {
                      // Expects ESTADO to hold an 'SP' row already, so a second one breaks the
                      // unique key on UF.
                      c.execute("insert into vorna_mat.estado (uf, nome) values ('SP', 'Outro')");
                  },
                  "Já existe um registro com os mesmos dados (VORNA_MAT.ESTADO.UF). Verifique os "
                  "valores informados."},
        ErrorCase{"not_null",
                  [](engine::Connection& c) {
                      // NOME is omitted, and the expected text names it as the required field.
                      c.execute("insert into vorna_mat.estado (uf) values ('ZZ')");
                  },
                  "É obrigatório informar um valor para o campo VORNA_MAT.ESTADO.NOME."},
        ErrorCase{"check",
                  [](engine::Connection& c) {
                      // The value 5 is expected to fail a check on ATIVA. The prefix ends right
                      // after the column name.
                      c.execute("update vorna_fis.situacao_tributaria_ibscbs set ativa = 5");
                  },
                  "O valor informado não é permitido pela regra de validação (ATIVA"},
        ErrorCase{"missing_table",
                  [](engine::Connection& c) { c.queryValue("select 1 from vorna_fis.nao_existe"); },
                  "A tabela ou visão VORNA_FIS.NAO_EXISTE não existe no banco de dados."},
        ErrorCase{"missing_column",
                  [](engine::Connection& c) { c.queryValue("select nada from vorna_mat.estado"); },
                  "A coluna NADA não existe no banco de dados."},
        ErrorCase{"raised_text_kept",
                  [](engine::Connection& c) {
                      // Text raised through raise_application_error comes back as the user's own
                      // wording. The -20001 code is not part of the expected text.
                      c.queryValue("select raise_application_error(-20001, "
                                   "'CTB_ONLINE: período 03/2026 fechado') from dual");
                  },
                  "CTB_ONLINE: período 03/2026 fechado"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Faults of the disk, the file and the server connection, in the wording each engine uses,
// reach the user in Portuguese too.
TEST(HostRoutines, EngineFaultsAreTranslated) {
    // These raw texts are passed straight to translate rather than produced by the engine. Some
    // carry a detail on following lines, and they still have to match by prefix.
    TempDatabase database;
    const std::pair<const char*, const char*> cases[] = {
        {"disk I/O error", "O banco de dados não pôde ser lido ou gravado no disco"},
        {"database or disk is full", "O disco do banco de dados está cheio"},
        {"unable to open database file", "O arquivo do banco de dados não pôde ser aberto"},
        {"database disk image is malformed", "O arquivo do banco de dados está danificado"},
        {"file is not a database", "O arquivo informado não é um banco de dados"},
        {"deadlock detected\nDETAIL:  Process 4711 waits for ShareLock on transaction 42",
         "Duas alterações esperavam uma pela outra"},
        {"server closed the connection unexpectedly\n\tThis probably means the server "
         "terminated abnormally",
         "A conexão com o servidor de banco de dados foi perdida"},
        {"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: No such file or directory",
         "Não foi possível conectar ao servidor de banco de dados"},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_TRUE(translate(database.connection(), raw).starts_with(expected))
            << raw << " -> " << translate(database.connection(), raw);
}

// Connection and server errors: the database's function and the programs' own reading of the
// same table (for when the database is out of reach) give one Portuguese text, the programs
// keeping the server's text as the technical detail.
TEST(HostRoutines, ConnectionAndServerErrorsHaveOneTextInAndOutsideTheDatabase) {
    // Each message is translated twice: by the database function, and by hostdb::userErrorText,
    // which reads the same table outside the database.
    TempDatabase database;
    const std::pair<const char*, const char*> cases[] = {
        {"the connection was lost while COMMIT was answered; the commit's outcome is unknown: "
         "server closed the connection unexpectedly",
         "a conexão caiu durante a confirmação; verifique se a alteração foi gravada antes de "
         "repeti-la"},
        {"terminating connection due to administrator command",
         "O servidor de banco de dados encerrou a conexão"},
        {"cannot connect to the database server: could not connect to server: Connection refused",
         "Não foi possível conectar ao servidor de banco de dados"},
        {"cannot connect to the database server: could not translate host name \"db.example\" to "
         "address: Name or service not known",
         "O endereço do servidor de banco de dados não foi encontrado"},
        {"the database system is shutting down",
         "O servidor de banco de dados está sendo desligado"},
        {"the database system is starting up", "O servidor de banco de dados está sendo iniciado"},
        {"the database system is in recovery mode",
         "O servidor de banco de dados está se recuperando"},
        {"password authentication failed for user \"vorna\"",
         "O servidor de banco de dados recusou o usuário ou a senha"},
        {"fe_sendauth: no password supplied", "O servidor de banco de dados pede uma senha"},
        {"SSL connection has been closed unexpectedly",
         "A conexão com o servidor de banco de dados foi perdida"},
        {"no connection to the server", "A conexão com o servidor de banco de dados foi perdida"},
        {"canceling statement due to statement timeout",
         "A operação demorou mais do que o permitido"},
        {"canceling statement due to user request", "A operação foi cancelada."},
        {"sorry, too many clients already",
         "O servidor de banco de dados não aceita mais conexões"},
    };
    // SCOPED_TRACE tags any failure with the raw message.
    for (const auto& [raw, expected] : cases) {
        SCOPED_TRACE(raw);
        const std::string inDatabase = translate(database.connection(), raw);
        EXPECT_TRUE(inDatabase.starts_with(expected)) << inDatabase;
        // The outside text must equal the database text plus the raw message as a detail. For
        // example, "sorry, too many clients already" gives the database's text followed by
        // "\n(detalhe técnico: sorry, too many clients already)".
        EXPECT_EQ(hostdb::userErrorText(raw),
                  inDatabase + "\n(detalhe técnico: " + std::string(raw) + ")");
    }
    // A message the table does not know comes back alone, as the database's function gives it.
    EXPECT_EQ(hostdb::userErrorText("algo inesperado"), "algo inesperado");
}

TEST(HostRoutines, LockedDatabaseIsTranslated) {
    TempDatabase database;
    // A second connection to the same database, so the two can contend for its lock.
    auto other = database.openAnother();
    // The 50 ms busy timeout makes the second begin give up quickly instead of waiting for the
    // first transaction.
    other->setBusyTimeoutMs(50);
    database.connection().begin();
    const std::string raw = errorOf([&] { other->begin(); });
    // The rollback runs before the assertion, so the lock is released even when the check fails,
    // and the translation below runs on a free connection.
    database.connection().rollback();
    ASSERT_NE(raw.find("database is locked"), std::string::npos) << raw;
    EXPECT_EQ(translate(database.connection(), raw),
              "O banco de dados está bloqueado por outro usuário. Aguarde alguns instantes e "
              "tente novamente.");
}

// Unknown text passes through unchanged, and an empty message gives null, as on the server.
TEST(HostRoutines, UnknownMessageAndNullComeBackAsTheyAre) {
    TempDatabase database;
    EXPECT_EQ(translate(database.connection(), "algo inesperado"), "algo inesperado");
    EXPECT_TRUE(database.connection()
                    .queryValue("select vorna.pkg_erro.mensagem_erro(:1) from dual", {{"1", ""}})
                    .isNull());
}

// Each connection sets its own company. Each then reads back its own value, so the company is held
// per connection and neither overwrites the other.
TEST(HostRoutines, CompanyIsKeptPerSession) {
    TempDatabase database;
    auto other = database.openAnother();
    database.connection().execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;",
                                  {{"empresa", 1.0}});
    other->execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;", {{"empresa", 7.0}});
    const char* current = "select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual";
    EXPECT_EQ(database.connection().queryValue(current).toInt(), 1);
    EXPECT_EQ(other->queryValue(current).toInt(), 7);
}

// Company 2 is current, so only its pending row is recorded. The two counts show that no row of
// company 1 appears.
TEST(HostRoutines, InconsistenciesOfTheCurrentCompanyOnly) {
    TempDatabase database;
    engine::Connection& connection = database.connection();
    for (int company : {1, 2})
        connection.execute("insert into vorna_fis.contabilizacao_pendente (codigo_empresa, data, "
                           "especie, descricao_erro) values (:e, sysdate, 'NFE', 'erro')",
                           {{"e", company}});
    connection.execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
    connection.execute("BEGIN  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(connection
                  .queryValue("select count(*) from vorna_fis.inconsistencia_contabilizacao "
                              "where codigo_empresa = 2")
                  .toInt(),
              1);
    EXPECT_EQ(connection.queryValue("select count(*) from vorna_fis.inconsistencia_contabilizacao")
                  .toInt(),
              1);
    // Recording again does not double the rows.
    connection.execute("BEGIN  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(connection.queryValue("select count(*) from vorna_fis.inconsistencia_contabilizacao")
                  .toInt(),
              1);
    // Clearing removes only company 2's pending row, leaving company 1's row for "1/1".
    connection.execute("BEGIN  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;END;");
    EXPECT_EQ(connection
                  .queryValue("select min(codigo_empresa) || '/' || count(*) from "
                              "vorna_fis.contabilizacao_pendente")
                  .toText(),
              "1/1");
}

// The right role password is accepted and a wrong one throws engine::Error. The LIKE search with
// '%' on both sides then finds no password_hash that contains the password text anywhere.
TEST(HostRoutines, RolePasswordIsCheckedAndNotStored) {
    TempDatabase database;
    engine::Connection& connection = database.connection();
    EXPECT_NO_THROW(
        connection.execute("SET ROLE VORNA_USER IDENTIFIED BY " + TempDatabase::rolePassword()));
    EXPECT_THROW(connection.execute("SET ROLE VORNA_USER IDENTIFIED BY OUTRA"), engine::Error);
    EXPECT_EQ(connection
                  .queryValue("select count(*) from vorna_engine_role "
                              "where password_hash like :p",
                              {{"p", "%" + TempDatabase::rolePassword() + "%"}})
                  .toInt(),
              0);
}

} // namespace
} // namespace vorna::testing
