// The host's packages and procedures, written as the dialect's stored routines: each body runs
// on the caller's connection with the arguments bound as :1, :2, ...
#include "routines.h"

#include "platform/engine/catalog.h"

#include <cstring>
#include <optional>
#include <stdexcept>

namespace vorna::hostdb {
namespace {

using engine::catalog::RoutineKind;

// One stored routine as createRoutines hands it to the catalog: its qualified name, whether it
// returns a value, how many positional arguments it takes (the body refers to them as :1 up to
// that count), and the SQL text that is its body.
struct RoutineDefinition {
    const char* name;
    RoutineKind kind;
    int paramCount;
    const char* body;
};

// MENSAGEM_ERRO looks the raw message up in VORNA.ERRO_TRADUCAO (data, not code): the pattern
// with the lowest priority number found in the message gives the text, its {detalhe} replaced
// by whatever follows the pattern; a message that matches nothing is returned as it came, so
// a routine's own raised text reaches the user unchanged.
constexpr const char* kMensagemErro =
    "SELECT NVL((SELECT CASE WHEN INSTR(T.MENSAGEM, '{detalhe}') = 0 THEN T.MENSAGEM"
    "                        ELSE REPLACE(T.MENSAGEM, '{detalhe}',"
    "                                     TRIM(SUBSTR(:1, INSTR(:1, T.PADRAO) + LENGTH(T.PADRAO))))"
    "                   END"
    "              FROM VORNA.ERRO_TRADUCAO T"
    "             WHERE T.PRIORIDADE = (SELECT MIN(P.PRIORIDADE)"
    "                                     FROM VORNA.ERRO_TRADUCAO P"
    "                                    WHERE INSTR(:1, P.PADRAO) > 0)),"
    "           :1) FROM DUAL";

// Session values are kept as text on a server: the company is read back as a number.
// The inconsistency package works on the current company's pending problems (every company's
// when the session has none or company 0). grava_inconsistencia rebuilds the work table from
// them; zera_inconsistencia drops them once reported.
constexpr const char* kGravaInconsistencia =
    "DELETE FROM VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO;"
    "INSERT INTO VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO"
    "       (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
    " SELECT P.CODIGO_EMPRESA, P.DATA, P.CHAVE, P.ESPECIE, P.DOCUMENTO, P.DESCRICAO_ERRO"
    "   FROM VORNA_FIS.CONTABILIZACAO_PENDENTE P"
    "  WHERE NVL(TO_NUMBER(VORNA_SESSION_GET('EMPRESA')), 0) IN (0, P.CODIGO_EMPRESA)";
// Uses the same company filter as kGravaInconsistencia, so with the session unchanged between the
// two calls it deletes the pending rows grava copied. With EMPRESA set to '5', only company 5's
// rows go. With EMPRESA unset, NVL turns it into 0 and every company's rows go. The work table
// keeps whatever grava last put in it.
constexpr const char* kZeraInconsistencia =
    "DELETE FROM VORNA_FIS.CONTABILIZACAO_PENDENTE"
    " WHERE NVL(TO_NUMBER(VORNA_SESSION_GET('EMPRESA')), 0) IN (0, CODIGO_EMPRESA)";

// Walked in order by createRoutines. SET_EMPRESA stores its one argument under the session name
// EMPRESA. GET_EMPRESA and both inconsistency procedures read that name back as a number, treating
// an unset value as 0.
const RoutineDefinition kRoutines[] = {
    {"VORNA.PKG_ERRO.MENSAGEM_ERRO", RoutineKind::Function, 1, kMensagemErro},
    {"VORNA.PKG_VORNA.SET_EMPRESA", RoutineKind::Procedure, 1,
     "SELECT VORNA_SESSION_SET('EMPRESA', :1) FROM DUAL"},
    {"VORNA.PKG_VORNA.GET_EMPRESA", RoutineKind::Function, 0,
     "SELECT NVL(TO_NUMBER(VORNA_SESSION_GET('EMPRESA')), 0) FROM DUAL"},
    // Date and number formats are fixed by the engine; the call exists for the modules.
    {"VORNA.SET_NLS_PARAMETERS", RoutineKind::Procedure, 0, "SELECT NULL FROM DUAL"},
    {"VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", RoutineKind::Procedure, 0,
     kGravaInconsistencia},
    {"VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", RoutineKind::Procedure, 0,
     kZeraInconsistencia},
};

// One row of VORNA.ERRO_TRADUCAO, kept in code so that createErrorTranslations can fill the table
// and lookUp can apply the same choice without a connection. priority is the table's primary key,
// so no two entries may share a number.
struct Translation {
    int priority;
    const char* pattern; // SQLite's own wording
    const char* message;
};

// The order of the entries does not matter; only priority decides. When a message holds two
// patterns, the lower number wins. For example, a message with both "the commit's outcome is
// unknown" (1) and "server closed the connection unexpectedly" (96) gets priority 1's text.
// Entries without {detalhe}, such as 21, show their text without any part of the message.
const Translation kTranslations[] = {
    {10, "UNIQUE constraint failed:",
     "Já existe um registro com os mesmos dados ({detalhe}). Verifique os valores informados."},
    {20, "NOT NULL constraint failed:", "É obrigatório informar um valor para o campo {detalhe}."},
    {30, "CHECK constraint failed:",
     "O valor informado não é permitido pela regra de validação ({detalhe})."},
    {40, "FOREIGN KEY constraint failed",
     "O registro está relacionado a outro cadastro e não pode ser alterado ou excluído."},
    {50, "database is locked",
     "O banco de dados está bloqueado por outro usuário. Aguarde alguns instantes e tente "
     "novamente."},
    {51, "database table is locked",
     "A tabela está bloqueada por outro usuário. Aguarde alguns instantes e tente novamente."},
    {60, "no such table:", "A tabela ou visão {detalhe} não existe no banco de dados."},
    {70, "no such column:", "A coluna {detalhe} não existe no banco de dados."},
    {80, "attempt to write a readonly database",
     "O banco de dados está aberto somente para leitura; a alteração não foi gravada."},
    {90, "disk I/O error",
     "O banco de dados não pôde ser lido ou gravado no disco; a alteração não foi gravada. "
     "Verifique o disco e tente novamente."},
    {91, "database or disk is full",
     "O disco do banco de dados está cheio; a alteração não foi gravada. Libere espaço e tente "
     "novamente."},
    {92, "unable to open database file",
     "O arquivo do banco de dados não pôde ser aberto. Verifique se ele existe e se há permissão "
     "de acesso."},
    {93, "database disk image is malformed",
     "O arquivo do banco de dados está danificado. Restaure a cópia de segurança mais recente."},
    {94, "file is not a database", "O arquivo informado não é um banco de dados."},
    {95, "out of memory", "Não há memória suficiente para concluir a operação."},
    // The same faults in a PostgreSQL server's wording.
    {52, "deadlock detected",
     "Duas alterações esperavam uma pela outra e esta foi desfeita. Tente novamente."},
    {53, "could not serialize access",
     "Outro usuário alterou os mesmos dados ao mesmo tempo; esta alteração foi desfeita. Tente "
     "novamente."},
    {96, "server closed the connection unexpectedly",
     "A conexão com o servidor de banco de dados foi perdida. Feche a tela e abra-a novamente."},
    {97, "no connection to the server",
     "A conexão com o servidor de banco de dados foi perdida. Feche a tela e abra-a novamente."},
    {98, "connection to server",
     "Não foi possível conectar ao servidor de banco de dados. Verifique o endereço e se o "
     "servidor está no ar."},
    {11, "duplicate key value violates unique constraint",
     "Já existe um registro com os mesmos dados ({detalhe}). Verifique os valores informados."},
    {21, "violates not-null constraint",
     "É obrigatório informar um valor para todos os campos obrigatórios. Verifique os valores "
     "informados."},
    {31, "violates check constraint",
     "O valor informado não é permitido pela regra de validação ({detalhe})."},
    {41, "violates foreign key constraint",
     "O registro está relacionado a outro cadastro e não pode ser alterado ou excluído."},
    {81, "in a read-only transaction",
     "O banco de dados está aberto somente para leitura; a alteração não foi gravada."},
    // A commit whose answer never came: first, whatever the server's text after it says.
    {1, "the commit's outcome is unknown",
     "a conexão caiu durante a confirmação; verifique se a alteração foi gravada antes de "
     "repeti-la"},
    {99, "terminating connection due to administrator command",
     "O servidor de banco de dados encerrou a conexão (foi parado, reiniciado ou a sessão foi "
     "encerrada por um administrador). Conecte-se novamente."},
    {100, "could not connect to server",
     "Não foi possível conectar ao servidor de banco de dados. Verifique o endereço e se o "
     "servidor está no ar."},
    {101, "could not translate host name",
     "O endereço do servidor de banco de dados não foi encontrado. Verifique o nome do servidor."},
    {102, "the database system is shutting down",
     "O servidor de banco de dados está sendo desligado. Tente novamente quando ele voltar."},
    {103, "the database system is starting up",
     "O servidor de banco de dados está sendo iniciado. Aguarde alguns instantes e tente "
     "novamente."},
    {104, "the database system is in recovery mode",
     "O servidor de banco de dados está se recuperando de uma falha. Aguarde alguns instantes e "
     "tente novamente."},
    {105, "password authentication failed",
     "O servidor de banco de dados recusou o usuário ou a senha. Verifique ~/.pgpass ou "
     "PGPASSWORD."},
    {106, "no password supplied",
     "O servidor de banco de dados pede uma senha: ponha-a em ~/.pgpass (modo 0600) ou em "
     "PGPASSWORD."},
    {107, "SSL connection has been closed unexpectedly",
     "A conexão com o servidor de banco de dados foi perdida. Feche a tela e abra-a novamente."},
    {108, "canceling statement due to user request", "A operação foi cancelada."},
    {109, "canceling statement due to statement timeout",
     "A operação demorou mais do que o permitido e foi cancelada."},
    {110, "too many clients already",
     "O servidor de banco de dados não aceita mais conexões agora. Tente novamente em alguns "
     "instantes."},
    {111, "too many connections",
     "O servidor de banco de dados não aceita mais conexões agora. Tente novamente em alguns "
     "instantes."},
};

// The text of the first pattern of the table found in `message`, as MENSAGEM_ERRO gives it.
std::optional<std::string> lookUp(const std::string& message) {
    // A linear scan over every entry that keeps the lowest-priority pattern found anywhere in the
    // message. The strict comparison keeps the earlier entry on a tie, though the priorities are
    // distinct.
    const Translation* best = nullptr;
    for (const Translation& t : kTranslations)
        if (message.find(t.pattern) != std::string::npos && (!best || t.priority < best->priority))
            best = &t;
    // No pattern found: userErrorText then returns the raw message unchanged.
    if (!best)
        return std::nullopt;
    std::string text = best->message;
    // Worked example: for "NOT NULL constraint failed: EMPRESA.RAZAO_SOCIAL", priority 20 wins.
    // The text after the pattern is " EMPRESA.RAZAO_SOCIAL", trimmed to "EMPRESA.RAZAO_SOCIAL",
    // giving "É obrigatório informar um valor para o campo EMPRESA.RAZAO_SOCIAL.".
    if (const auto at = text.find("{detalhe}"); at != std::string::npos) {
        // Takes everything after the first occurrence of the pattern up to the end of the message,
        // so any trailing text becomes part of the detail.
        std::string rest = message.substr(message.find(best->pattern) + std::strlen(best->pattern));
        const auto first = rest.find_first_not_of(" \t\n");
        const auto last = rest.find_last_not_of(" \t\n");
        // A remainder made only of blanks, tabs or newlines becomes empty. Otherwise the span runs
        // from the first to the last non-blank character, inclusive.
        rest = first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
        // Only the first {detalhe} in the text is replaced.
        text.replace(at, std::strlen("{detalhe}"), rest);
    }
    return text;
}

} // namespace

// Each sequence starts at the highest stored key plus one. An empty table makes NVL give 0, so the
// sequence starts at 1. Run after insertExampleRules, SQ_PARAMETROS_IBS starts at 5 (IBS keys 1 to
// 4) and SQ_PARAMETROS_CBS at 4 (CBS keys 1 to 3). The rule tables must already exist.
void createSequences(engine::Connection& connection) {
    for (const char* table : {"IBS", "CBS"}) {
        const std::string key = std::string("ID_PARAMETROS_") + table;
        const engine::Value highest = connection.queryValue(
            "SELECT NVL(MAX(" + key + "), 0) FROM VORNA_FIS.PARAMETROS_" + table);
        engine::catalog::createSequence(connection, std::string("VORNA_FIS.SQ_PARAMETROS_") + table,
                                        highest.toInt() + 1);
    }
}

// Registers the routines of kRoutines in array order. MENSAGEM_ERRO reads VORNA.ERRO_TRADUCAO,
// which createErrorTranslations fills. GRAVA_INCONSISTENCIA and ZERA_INCONSISTENCIA work on the
// two accounting tables of the schema.
void createRoutines(engine::Connection& connection) {
    for (const RoutineDefinition& routine : kRoutines)
        engine::catalog::createRoutine(connection, routine.name, routine.kind, routine.paramCount,
                                       routine.body);
}

// One prepared statement, reset and rebound for each entry. Because PRIORIDADE is the primary key,
// inserting the entries a second time into the same table fails on the first duplicate.
void createErrorTranslations(engine::Connection& connection) {
    engine::Statement insert =
        connection.prepare("INSERT INTO VORNA.ERRO_TRADUCAO (PRIORIDADE, PADRAO, MENSAGEM) "
                           "VALUES (:PRIORIDADE, :PADRAO, :MENSAGEM)");
    for (const Translation& translation : kTranslations) {
        insert.reset();
        insert.bind("PRIORIDADE", translation.priority);
        insert.bind("PADRAO", translation.pattern);
        insert.bind("MENSAGEM", translation.message);
        insert.run();
    }
}

// Worked example: "database is locked" gives priority 50's text, then a new line, then "(detalhe
// técnico: database is locked)". A message matching no pattern is returned as it came, without the
// technical line.
std::string userErrorText(const std::string& message) {
    const std::optional<std::string> text = lookUp(message);
    if (!text)
        return message;
    return *text + "\n(detalhe técnico: " + message + ")";
}

// An empty password is rejected with invalid_argument before the catalog is called, so no role is
// created.
void createRole(engine::Connection& connection, const std::string& password) {
    if (password.empty())
        throw std::invalid_argument("A senha do papel VORNA_USER não está configurada.");
    engine::catalog::createRole(connection, "VORNA_USER", password);
}

} // namespace vorna::hostdb
