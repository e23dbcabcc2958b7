// Hand-over rows, connection set-up, helper routines, error translation, the accounting
// inconsistency package and the statements the search dialogs build over a caller's select.
#include "statement_cases.h"

#include "platform/statement_text/search_statement.h"

#include "support/temp_database.h"

namespace vorna::testing {
namespace {

using engine::Value;
using engine::ValueType;

// Builds one insert into the hand-over table: the name goes to NAME, the value to C_VALUE and the
// position to N_VALUE. The position is the sort key that the read case orders by.
SqlStep handOverRow(const char* name, Value value, int position) {
    return {"INSERT INTO VORNA.VORNA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:N, :V, :P)",
            {{"N", name}, {"V", value}, {"P", position}}};
}

// These six rows are shared by both hand-over cases, so that reading and deleting by the same LIKE
// pattern can be checked against the same rows.
std::vector<SqlStep> handOverRows() {
    // Only four names begin with the exact upper-case marker: SERVER NAME (1), LANGUAGE (3),
    // SCHEMA CACHE DIR (5) and PAR*BDE*DUPLO (6). Ordered by N_VALUE, that is the read case's
    // expected order. The row with the marker twice matches once, and its NULL value shows as
    // "NULL". "X*BDE*USER NAME" has the marker past the start and "*bde*MINUSCULO" differs in
    // case, so both survive the delete. Ordered by name, '*' sorts before 'X', so the lower-case
    // row comes first.
    return {handOverRow("*BDE*LANGUAGE", "2", 3),
            handOverRow("*BDE*SERVER NAME", "/srv/vorna.db", 1),
            handOverRow("X*BDE*USER NAME", "outro", 2),
            handOverRow("*bde*MINUSCULO", "fora", 4),
            handOverRow("*BDE*SCHEMA CACHE DIR", Value::null(ValueType::Text), 5),
            handOverRow("*BDE*PAR*BDE*DUPLO", "x", 6)};
}

// Builds one pending-accounting insert for the given company and kind. The date is day `day` of
// March 2026, so pendingProblem(1, 5, ...) stores 2026-03-05 and is listed as "2026-03-05
// 00:00:00". Every row gets the same CHAVE 10 and document 'NF 1'; only company, day, kind and
// error text vary.
SqlStep pendingProblem(int company, int day, const char* kind, const char* error) {
    return {"INSERT INTO VORNA_FIS.CONTABILIZACAO_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
            "DOCUMENTO, DESCRICAO_ERRO) VALUES (:E, :D, 10, :K, 'NF 1', :M)",
            {{"E", company},
             {"D", engine::DateTime::fromParts(2026, 3, day)},
             {"K", kind},
             {"M", error}}};
}

// Cuts each error text to its first 250 characters and orders by date, then kind. With the three
// problems of the listing case, day 2's NFS row comes first, then day 5's CTE before NFE. The CTE
// row shows 250 'x' out of its 600.
const char* kInconsistencyQuery = "select i.*,\n"
                                  "       substr(i.descricao_erro, 1, 250) descricao\n"
                                  "  from vorna_fis.inconsistencia_contabilizacao i\n"
                                  "order by i.data,\n"
                                  "         i.especie\n"
                                  " ";

// The global search dialog's statement over a caller's select: the caller's text as an
// inline view, the WHERE marker with the search line, the ORDER BY marker with the sort line.
std::string searchStatement(const std::string& callerSelect, const std::string& whereLine,
                            const std::string& orderLine = "") {
    std::string text = "SELECT * FROM (\n" + callerSelect + "\n)\n/* Clausula WHERE */\n";
    // With an empty search line the WHERE marker is followed directly by the ORDER BY marker, as
    // in the rowid case, so the caller's rows come back unfiltered.
    if (!whereLine.empty())
        text += whereLine + "\n";
    // The ORDER BY marker is always written, even without a sort line. The text then ends on the
    // marker with no trailing newline.
    text += "/* Clausula ORDER BY */";
    // The sort line goes on its own line after the marker. Its quoted column names must match the
    // caller's aliases, as in ORDER BY "UF".
    if (!orderLine.empty())
        text += "\n" + orderLine;
    return text;
}

// The quoted aliases make the outer statement refer to "UF" and "Nome" in exactly that case. In
// the clicked-title case the outer ORDER BY "UF" replaces the inner name order, so the P states
// come out as PA, PB, PE, PI, PR: Pará, Paraíba, Pernambuco, Piauí, Paraná.
const char* kStates = "SELECT UF \"UF\", NOME \"Nome\" FROM VORNA_MAT.ESTADO ORDER BY NOME ";

} // namespace

// Each case runs its setup steps, then its text. When a check is given, the text is executed and
// the check's rows are compared; otherwise the text's own rows are compared. With an error, the
// engine's message only has to contain that text. Columns pick result columns by name, ignoring
// case; without columns every column is compared.
std::vector<StatementCase> sessionCases() {
    // Six hundred characters is more than the 250 that the inconsistency listing keeps, so the
    // listing case shows the cut.
    const std::string longError(600, 'x');
    // A case's setup runs before its text. In the sequence case that means one value is drawn
    // first, so the case's own draw returns 2. exampleRules makes the database start with the
    // example rules, which is why the CBS sequence stands at 4. On the PostgreSQL engine, onServer
    // replaces the expected rows and error, and it must say why. In the company case, SET_EMPRESA
    // and Get_Empresa run on the same connection, which is how the check reads back 1. Without
    // that call Get_Empresa gives 0. The empty-key lookup expects no rows, and the unknown company
    // 99 expects none either.
    std::vector<StatementCase> cases = {
        // Hand-over rows: "*" is an ordinary character of the pattern, LIKE is case-sensitive.
        {.name = "handover read only rows beginning with the marker",
         .setup = handOverRows(),
         .text = "select * from vorna.vorna_session where name like '*BDE*%' order by n_value",
         .columns = {"NAME", "C_VALUE"},
         .rows = {{"*BDE*SERVER NAME", "/srv/vorna.db"},
                  {"*BDE*LANGUAGE", "2"},
                  {"*BDE*SCHEMA CACHE DIR", "NULL"},
                  {"*BDE*PAR*BDE*DUPLO", "x"}}},
        {.name = "handover delete keeps the other rows",
         .setup = handOverRows(),
         .text = "delete vorna.vorna_session where name like '*BDE*%'",
         .check = {"select name from vorna.vorna_session order by name"},
         .rows = {{"*bde*MINUSCULO"}, {"X*BDE*USER NAME"}}},
        // Set-up of a connection that logs in by itself.
        {.name = "set role with the configured password",
         .text = "SET ROLE VORNA_USER IDENTIFIED BY " + TempDatabase::rolePassword(),
         .check = {"select 1 ok from dual"},
         .rows = {{"1"}}},
        {.name = "set role with a wrong password fails",
         .text = "SET ROLE VORNA_USER IDENTIFIED BY senhaerrada",
         .check = {"select 1 from dual"},
         .error = "VORNA_USER"},
        {.name = "nls parameters procedure runs",
         .text = "BEGIN VORNA.SET_NLS_PARAMETERS; END;",
         .check = {"select 1 ok from dual"},
         .rows = {{"1"}}},
        {.name = "set empresa then get empresa",
         .text = "BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;",
         .binds = {{"empresa", 1.0}},
         .check = {"select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual"},
         .rows = {{"1"}}},
        {.name = "get empresa without a company is zero",
         .text = "select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual",
         .rows = {{"0"}}},
        // Helper routines.
        {.name = "database user",
         .text = "select user \"USER\" from dual",
         .columns = {"USER"},
         .rows = {{"VORNA_TESTE"}}},
        {.name = "sequence next value",
         .setup = {{"SELECT VORNA_FIS.SQ_PARAMETROS_IBS.NEXTVAL SEQUENCIAL FROM DUAL"}},
         .text = "SELECT VORNA_FIS.SQ_PARAMETROS_IBS.NEXTVAL SEQUENCIAL FROM DUAL",
         .columns = {"SEQUENCIAL"},
         .rows = {{"2"}}},
        {.name = "sequence after the example rules",
         .text = "SELECT VORNA_FIS.SQ_PARAMETROS_CBS.NEXTVAL SEQUENCIAL FROM DUAL",
         .rows = {{"4"}},
         .exampleRules = true},
        {.name = "unknown sequence fails",
         .text = "SELECT VORNA_FIS.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL",
         .error = "SQ_NAO_EXISTE",
         .onServer = ServerAnswer{.why = "the server's messages name objects in lower case",
                                  .error = "vorna_fis.sq_nao_existe"}},
        {.name = "company name",
         .text = "select RAZAO_SOCIAL NOME from VORNA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
         .binds = {{"empresa", 1.0}},
         .columns = {"NOME"},
         .rows = {{"Frigorífico São João Ltda"}}},
        {.name = "company name of an unknown company",
         .text = "select RAZAO_SOCIAL NOME from VORNA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
         .binds = {{"empresa", 99.0}},
         .rows = {}},
        {.name = "field lookup by key",
         .text = "SELECT UF FROM VORNA_MAT.ESTADO WHERE UF = :1",
         .binds = {{"1", "SP"}},
         .rows = {{"SP"}}},
        {.name = "field lookup with an empty key finds nothing",
         .text = "SELECT UF FROM VORNA_MAT.ESTADO WHERE UF = :1",
         .binds = {{"1", ""}},
         .rows = {}},
        {.name = "field lookup with a condition line",
         .text = "SELECT NOME FROM VORNA_MAT.ESTADO WHERE UF = :1\nAND (NOME LIKE 'S%')",
         .binds = {{"1", "SP"}},
         .rows = {{"São Paulo"}}},
        // Error translation.
        {.name = "error translation of a unique key",
         .text = "select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual",
         .binds = {{"1", "UNIQUE constraint failed: VORNA_FIS.PARAMETROS_IBS.ID_PARAMETROS_IBS"}},
         .columns = {"mensagem"},
         .rows =
             {{"Já existe um registro com os mesmos dados "
               "(VORNA_FIS.PARAMETROS_IBS.ID_PARAMETROS_IBS). Verifique os valores informados."}}},
        {.name = "error translation of the server's unique key",
         .text = "select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual",
         .binds = {{"1", "duplicate key value violates unique constraint \"parametros_ibs_pkey\""}},
         .rows = {{"Já existe um registro com os mesmos dados (\"parametros_ibs_pkey\"). Verifique "
                   "os valores informados."}}},
        {.name = "error translation keeps a raised text",
         .text = "select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual",
         .binds = {{"1", "Período contábil fechado para a empresa 1"}},
         .rows = {{"Período contábil fechado para a empresa 1"}}},
        // Accounting inconsistencies.
        {.name = "inconsistencies recorded and listed by date and kind",
         .setup = {pendingProblem(1, 5, "NFE", "Conta sem saldo"),
                   pendingProblem(1, 2, "NFS", "Centro de custo inativo"),
                   pendingProblem(1, 5, "CTE", longError.c_str()),
                   {"BEGIN  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"}},
         .text = kInconsistencyQuery,
         .columns = {"CODIGO_EMPRESA", "DATA", "ESPECIE", "DESCRICAO"},
         .rows = {{"1", "2026-03-02 00:00:00", "NFS", "Centro de custo inativo"},
                  {"1", "2026-03-05 00:00:00", "CTE", std::string(250, 'x')},
                  {"1", "2026-03-05 00:00:00", "NFE", "Conta sem saldo"}}},
        {.name = "inconsistency clean up empties both tables",
         .setup = {pendingProblem(1, 5, "NFE", "Conta sem saldo"),
                   {"BEGIN  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"}},
         .text = "BEGIN  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                 "DELETE VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
         .check = {"select (select count(*) from vorna_fis.inconsistencia_contabilizacao) a, "
                   "(select count(*) from vorna_fis.contabilizacao_pendente) b from dual"},
         .rows = {{"0", "0"}}},
        // Search dialogs over a caller's select.
        {.name = "search contains in upper case",
         .text = searchStatement(kStates, "WHERE Upper(\"Nome\") LIKE '%RIO%' "),
         .columns = {"UF"},
         .rows = {{"RJ"}, {"RN"}, {"RS"}}},
        // Ignoring case ignores accents: the search dialogs' line for "sao" and "PARAIBA".
        {.name = "search ignoring case ignores accents",
         .text = searchStatement(
             kStates, search::searchWhereLine(search::CaseMode::Upper, "Nome", "Contendo", "sao")
                          .toStdString()),
         .columns = {"UF"},
         .rows = {{"SP"}}},
        {.name = "search in lower case ignores accents",
         .text = searchStatement(kStates, search::searchWhereLine(search::CaseMode::Lower, "Nome",
                                                                  "Iniciado", "PARAIBA")
                                              .toStdString()),
         .columns = {"UF"},
         .rows = {{"PB"}}},
        {.name = "identical search keeps the accents",
         .text = searchStatement(kStates, search::searchWhereLine(search::CaseMode::Identical,
                                                                  "Nome", "Iniciado", "Sao")
                                              .toStdString()),
         .rows = {}},
        {.name = "search does not upper case accented letters of the word",
         .text = searchStatement(kStates, "WHERE Upper(\"Nome\") LIKE 'SãO%' "),
         .rows = {}},
        {.name = "search column upper cases accented letters",
         .text = searchStatement(kStates, "WHERE Upper(\"Nome\") LIKE 'SÃO%' "),
         .columns = {"Nome"},
         .rows = {{"São Paulo"}}},
        {.name = "search in lower case",
         .text = searchStatement(kStates, "WHERE Lower(\"Nome\") LIKE '%paulo' "),
         .columns = {"UF"},
         .rows = {{"SP"}}},
        {.name = "search equal to an empty word finds nothing",
         .text = searchStatement(kStates, "WHERE \"UF\" = '' "),
         .rows = {}},
        {.name = "search contains an empty word lists every non null value",
         .text = "SELECT COUNT(*) FROM (" +
                 searchStatement(kStates, "WHERE Upper(\"Nome\") LIKE '%%' ") + ")",
         .rows = {{"27"}}},
        {.name = "search word with an apostrophe",
         .setup = {{"INSERT INTO VORNA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO) "
                    "VALUES (1100015, 'Alta Floresta D''Oeste', 'RO', '1100015')"}},
         .text = searchStatement("SELECT DESCRICAO \"Cidade\", UF, ID_CIDADE \"Id Cidade\", "
                                 "CODIGO \"Código\" FROM VORNA_FIN.CIDADE where uf = 'RO' "
                                 "ORDER BY DESCRICAO ",
                                 "WHERE Upper(\"Cidade\") LIKE '%D''OESTE%' "),
         .columns = {"Id Cidade"},
         .rows = {{"1100015"}}},
        {.name = "search sorted by a clicked title",
         .text = searchStatement(kStates, "WHERE Upper(\"Nome\") LIKE 'P%' ", "ORDER BY \"UF\" "),
         .columns = {"Nome"},
         .rows = {{"Pará"}, {"Paraíba"}, {"Pernambuco"}, {"Piauí"}, {"Paraná"}}},
        {.name = "search comparison against a number column",
         .text = searchStatement("select codigo_sit_tributaria_ibscbs \"Código\", descricao "
                                 "\"Descrição\" from vorna_fis.situacao_tributaria_ibscbs st "
                                 "where st.ativa = 1",
                                 "WHERE \"Código\" >= '800' ", "ORDER BY \"Código\""),
         .columns = {"Código"},
         .rows = {{"800"}, {"810"}, {"811"}, {"820"}, {"830"}}},
        {.name = "search over a select with rowid",
         .text = searchStatement("SELECT ROWID, UF FROM VORNA_MAT.ESTADO WHERE UF = 'SP'", ""),
         .columns = {"UF"},
         .rows = {{"SP"}}},
        {.name = "parameterised search binds the word",
         .text = "SELECT UF, NOME FROM VORNA_MAT.ESTADO WHERE UPPER(NOME) LIKE :WordSearch "
                 "order by \"NOME\" DESC /* ORDER DESC */",
         .binds = {{"WordSearch", "%SUL"}},
         .columns = {"UF"},
         .rows = {{"RS"}, {"MS"}}},
        {.name = "multi selection search with active flag",
         .text = "SELECT T.*  FROM (\nSELECT 0 SEL, UF, NOME, DECODE(UF, 'MS', 0, 1) ATIVO "
                 "FROM VORNA_MAT.ESTADO\n) T \n/* Clausula WHERE */\nWHERE Upper(\"NOME\") LIKE "
                 "'%SUL%' \n/* Clausula ORDER BY */\nAND \"ATIVO\" = 1",
         .columns = {"SEL", "UF"},
         .rows = {{"0", "RS"}}},
    };
    // The test runner puts these cases first, before the rule and lookup cases, and runs every one
    // on both the database-file engine and the PostgreSQL engine, each time on a newly created
    // host database.
    return cases;
}

} // namespace vorna::testing
