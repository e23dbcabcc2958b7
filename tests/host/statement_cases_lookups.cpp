// Lookup lists of the screen, the copy dialog and the grid editors, and the Oracle rules of
// nulls, dates and LIKE that the module's statements rely on.
#include "statement_cases.h"

#include "support/module_statements.h"

namespace vorna::testing {
namespace {

using engine::DateTime;
using engine::Value;
using engine::ValueType;
namespace sql = statements;

// Builds one insert into VORNA_FIS.CLASSIFICACAO_FISCAL whose classification code and NCM code are
// the same text, with the period bounds passed as values so a caller can leave either end NULL.
// When no description is given, it becomes "Teste " plus the code, so classification(1,
// "99999901", ...) stores "Teste 99999901". The cases use codes that begin with 999999 so their
// queries can keep only these rows with LIKE '999999%' and ignore the classifications the fresh
// database already holds.
SqlStep classification(int id, const char* ncm, Value from, Value to,
                       const std::string& description = {}) {
    // The one bind named N is used for both :N placeholders, so CODIGO_CLASSIFICACAO and
    // CODIGO_NCM get the same value.
    return {"INSERT INTO VORNA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, "
            "CODIGO_CLASSIFICACAO, CODIGO_NCM, DESCRICAO, INICIO_VIGENCIA, FIM_VIGENCIA) "
            "VALUES (:I, :N, :N, :D, :F, :T)",
            {{"I", id},
             {"N", ncm},
             {"D", description.empty() ? std::string("Teste ") + ncm : description},
             {"F", from},
             {"T", to}}};
}

// Inserts a municipality with only its key, name and state. CODIGO stays unset, so these rows
// matter only to lists that read the name, such as the Portuguese-order case.
SqlStep municipality(int id, const char* name, const char* uf) {
    // The name and state are turned into std::string so they are bound as text and not as
    // character pointers.
    return {"INSERT INTO VORNA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (:I, :D, :U)",
            {{"I", id}, {"D", std::string(name)}, {"U", std::string(uf)}}};
}

// Wraps daysFromToday as a Value so setup rows can bound their periods relative to the run's own
// today. A negative offset is in the past, so day(-1) is yesterday and day(0) is today.
Value day(int offset) {
    return daysFromToday(offset);
}
// A NULL that keeps the DateTime type, for a period bound left open.
Value noDate() {
    // The type travels with the NULL, so the bind is still a date even though it holds no value.
    return Value::null(ValueType::DateTime);
}

} // namespace

// Each case starts from a fresh database holding reference rows: 27 states, six municipalities,
// and the CNAE, NCM/NBS and cClassTrib codes named in the expected rows. Setup inserts therefore
// never reach another case. The six municipalities are why the copy query with an empty state
// counts 6. An empty UF is read as NULL, as the "empty text bound is null" case shows, and that
// empty UF lists the municipalities of every state.
std::vector<StatementCase> lookupCases() {
    // Some worked values. The period 99999902 runs from day 0 to day 0, so it is "Sim" today,
    // while 99999901 ended on day -1 and is "Não". In the copy case, one period ended yesterday
    // and the other starts tomorrow, so the count is 0. A start of 14:30 on 2026-03-01 is later
    // than the bound midnight of that day, so it is counted, and trunc then groups it at 00:00:00.
    // substr('Operação', 6, 3) counts characters and not bytes, giving "ção". In "null never
    // equals null", both comparisons are unknown, so the count is 0.
    return {
        {.name = "ibs levels in order",
         .text = sql::kQrRegraIbs,
         .columns = {"NIVEL"},
         .rows = {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}}},
        {.name = "cbs level names",
         .text = sql::kQrRegraCbs,
         .columns = {"DESCRICAO"},
         .rows = {{"UF + Município + CNAE + NCM/NBS"},
                  {"UF + CNAE + NCM/NBS"},
                  {"CNAE + NCM/NBS"},
                  {"NCM/NBS"},
                  {"CNAE"},
                  {"UF (opcional)"},
                  {"Geral"}}},
        {.name = "states by name",
         .text = "SELECT COUNT(*), MIN(NOME) FROM (" + std::string(sql::kQrUf) + ")",
         .rows = {{"27", "Acre"}}},
        {.name = "municipalities by name",
         .text = sql::kQrCidade,
         .columns = {"DESCRICAO", "UF", "ID_CIDADE"},
         .rows = {{"Belo Horizonte", "MG", "3106200"},
                  {"Brasília", "DF", "5300108"},
                  {"Campinas", "SP", "3509502"},
                  {"Niterói", "RJ", "3303302"},
                  {"Rio de Janeiro", "RJ", "3304557"},
                  {"São Paulo", "SP", "3550308"}}},
        // Lists sort names as a Brazilian reads them, accents and case aside.
        {.name = "municipalities in portuguese order",
         .setup = {municipality(3501707, "Américo Brasiliense", "SP"),
                   municipality(3501905, "Amparo", "SP"),
                   municipality(2910776, "Érico Cardoso", "BA"),
                   municipality(2114007, "Zé Doca", "MA")},
         .text = sql::kQrCidade,
         .columns = {"DESCRICAO"},
         .rows = {{"Américo Brasiliense"},
                  {"Amparo"},
                  {"Belo Horizonte"},
                  {"Brasília"},
                  {"Campinas"},
                  {"Érico Cardoso"},
                  {"Niterói"},
                  {"Rio de Janeiro"},
                  {"São Paulo"},
                  {"Zé Doca"}}},
        {.name = "ncm in portuguese order",
         .setup = {classification(1, "99999901", noDate(), noDate(), "Zinco em formas brutas"),
                   classification(2, "99999902", noDate(), noDate(), "Óleo de soja"),
                   classification(3, "99999903", noDate(), noDate(), "abacates frescos"),
                   classification(4, "99999904", noDate(), noDate(), "Ácido cítrico")},
         .text = "SELECT TMP2.DESCRICAO FROM (" + std::string(sql::kQrNcm) +
                 ") TMP2 WHERE TMP2.CODIGO_NCM LIKE '999999%'",
         .rows = {{"abacates frescos"},
                  {"Ácido cítrico"},
                  {"Óleo de soja"},
                  {"Zinco em formas brutas"}}},
        {.name = "cnae by description",
         .text = sql::kQrCnae,
         .columns = {"CODIGO_CNAE", "ID_CNAE"},
         .rows = {{"4711-3/02", "4711302"},
                  {"6201-5/01", "6201501"},
                  {"1011-2/01", "1011201"},
                  {"4930-2/02", "4930202"}}},
        {.name = "classifications valid today first",
         .setup = {classification(1, "99999901", day(-10), day(-1)),
                   classification(2, "99999902", day(0), day(0))},
         .text = "SELECT TMP2.CODIGO_NCM, TMP2.VIGENTE FROM (" + std::string(sql::kQrNcm) +
                 ") TMP2 WHERE TMP2.CODIGO_NCM LIKE '999999%'",
         .rows = {{"99999902", "Sim"}, {"99999901", "Não"}}},
        {.name = "cclasstrib list with cst flags and validity",
         .text =
             "SELECT L.CCLASS_TRIB, L.DESCRICAO_CST, L.ALIQUOTA_REDUCAO, L.DESCRICAO_MONOFASICA, "
             "L.DESCRICAO_REDUTOR_BASE, L.VIGENTE FROM (" +
             std::string(sql::kQrCClassTrib) +
             ") L WHERE L.CCLASS_TRIB IN ('000001', '200034', '220001', '222001', '620001')",
         .rows = {{"000001", "Tributação integral", "0", "Não", "Não", "Sim"},
                  {"200034", "Alíquota reduzida", "60", "Não", "Não", "Sim"},
                  {"220001", "Alíquota fixa", "0", "Não", "Não", "Não"},
                  {"222001", "Redução de Base de Cálculo", "0", "Não", "Sim", "Sim"},
                  {"620001", "Tributação Monofásica", "0", "Sim", "Não", "Sim"}}},
        // General parameters tab.
        {.name = "return cst check",
         .text = "select st.codigo_sit_tributaria_ibscbs, st.descricao, st.ativa\n"
                 "  from vorna_fis.situacao_tributaria_ibscbs st\n"
                 " where st.codigo_sit_tributaria_ibscbs = :codigo_sit_tributaria_ibscbs",
         .binds = {{"codigo_sit_tributaria_ibscbs", "410"}},
         .rows = {{"410", "Imunidade e não incidência", "1"}}},
        {.name = "return cst search lists active codes",
         .setup = {{"UPDATE VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS SET ATIVA = 0 "
                    "WHERE CODIGO_SIT_TRIBUTARIA_IBSCBS <> '000'"}},
         .text = "select st.codigo_sit_tributaria_ibscbs \"Código\", st.descricao \"Descrição\"\n"
                 "  from vorna_fis.situacao_tributaria_ibscbs st\n where st.ativa = 1",
         .columns = {"Código", "Descrição"},
         .rows = {{"000", "Tributação integral"}}},
        // Grid editors.
        {.name = "state search statement",
         .text = "SELECT UF \"UF\", NOME \"Nome\" FROM VORNA_MAT.ESTADO ORDER BY NOME ",
         .columns = {"UF"},
         // Portuguese order of the names: Pará, Paraíba, Paraná; Rio de Janeiro before Rio
         // Grande; São Paulo before Sergipe.
         .rows = {{"AC"}, {"AL"}, {"AP"}, {"AM"}, {"BA"}, {"CE"}, {"DF"}, {"ES"}, {"GO"},
                  {"MA"}, {"MT"}, {"MS"}, {"MG"}, {"PA"}, {"PB"}, {"PR"}, {"PE"}, {"PI"},
                  {"RJ"}, {"RN"}, {"RS"}, {"RO"}, {"RR"}, {"SC"}, {"SP"}, {"SE"}, {"TO"}}},
        {.name = "municipality search within a state",
         .text = "SELECT DESCRICAO \"Cidade\", UF, ID_CIDADE \"Id Cidade\", CODIGO \"Código\" "
                 "FROM VORNA_FIN.CIDADE where uf = 'SP' ORDER BY DESCRICAO ",
         .rows = {{"Campinas", "SP", "3509502", "3509502"},
                  {"São Paulo", "SP", "3550308", "3550308"}}},
        {.name = "municipality name by key",
         .text = "select DESCRICAO from VORNA_FIN.CIDADE where ID_CIDADE = 3304557",
         .rows = {{"Rio de Janeiro"}}},
        {.name = "classification search offers only valid codes",
         .setup = {classification(1, "99999901", day(-10), day(-1))},
         .text = " select codigo_ncm \"NCM\", codigo_nbs \"NBS\", substr(descricao,1,50) "
                 "\"Descrição\", codigo_classificacao \"Cód. Classificação\", "
                 "id_classificacao_fiscal id  from vorna_fis.classificacao_fiscal  where "
                 "trunc(sysdate) between trunc(nvl(inicio_vigencia, sysdate)) and trunc(nvl( "
                 "fim_vigencia, sysdate)) ",
         .columns = {"NCM", "NBS", "Cód. Classificação", "ID"},
         .rows = {{"01012100", "NULL", "0101.21.00", "1012100"},
                  {"02011000", "NULL", "0201.10.00", "2011000"},
                  {"02071100", "NULL", "0207.11.00", "2071100"},
                  {"10063021", "NULL", "1006.30.21", "10063021"},
                  {"22021000", "NULL", "2202.10.00", "22021000"},
                  {"NULL", "101011100", "1.0101.11.00", "101011100"},
                  {"NULL", "114031000", "1.1403.10.00", "114031000"}}},
        {.name = "classification code of a service is its nbs code",
         .text = "select NVL(codigo_ncm, codigo_nbs) codigo from vorna_fis.classificacao_fiscal "
                 "where id_classificacao_fiscal = 101011100",
         .columns = {"codigo"},
         .rows = {{"101011100"}}},
        // Copy dialog.
        {.name = "copy municipalities of a state",
         .text = sql::kCopyQrCidade,
         .binds = {{"UF", "RJ"}},
         .columns = {"DESCRICAO"},
         .rows = {{"Niterói"}, {"Rio de Janeiro"}}},
        {.name = "copy municipalities of every state when the state is empty",
         .text = "SELECT COUNT(*) FROM (" + std::string(sql::kCopyQrCidade) + ")",
         .binds = {{"UF", ""}},
         .rows = {{"6"}}},
        {.name = "copy classifications valid today only",
         .setup = {classification(1, "99999901", day(-10), day(-1)),
                   classification(2, "99999902", day(1), noDate())},
         .text = "SELECT COUNT(*) FROM (" + std::string(sql::kCopyQrNcm) +
                 ") X WHERE X.CODIGO_NCM LIKE '999999%'",
         .rows = {{"0"}}},
        // Oracle's rules that the statements rely on.
        {.name = "empty text is null",
         .text = "select nvl('', 'vazio') a, decode('', null, 'nulo', 'texto') b, "
                 "case when '' is null then 1 else 0 end c from dual",
         .rows = {{"vazio", "nulo", "1"}}},
        {.name = "empty text bound is null",
         .text = "select case when :v is null then 1 else 0 end a, nvl(:v, 'X') b from dual",
         .binds = {{"v", ""}},
         .rows = {{"1", "X"}}},
        {.name = "empty text stored is null",
         .setup = {{"INSERT INTO VORNA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO) "
                    "VALUES (1, 'Teste', 'SP', :C)",
                    {{"C", ""}}}},
         .text = "select count(*) from vorna_fin.cidade where id_cidade = 1 and codigo is null",
         .rows = {{"1"}}},
        {.name = "null never equals null",
         .text = "select count(*) from dual where null = null or '' = ''",
         .rows = {{"0"}}},
        {.name = "decode matches null with null",
         .text = "select decode(null, null, 'igual', 'diferente') from dual",
         .rows = {{"igual"}}},
        {.name = "concatenation skips null",
         .text = "select 'a' || null || 'b' from dual",
         .rows = {{"ab"}}},
        {.name = "like is case sensitive",
         .text = "select count(*) from vorna_mat.estado where nome like 'são%'",
         .rows = {{"0"}}},
        {.name = "like underscore matches one character",
         .text = "select uf from vorna_mat.estado where uf like 'S_' order by uf",
         .rows = {{"SC"}, {"SE"}, {"SP"}}},
        {.name = "like with a null pattern matches nothing",
         .text = "select count(*) from vorna_mat.estado where nome like :p",
         .binds = {{"p", ""}},
         .rows = {{"0"}}},
        {.name = "upper and lower of accented letters",
         .text = "select upper('são joão') u, lower('ÁGUA') l from dual",
         .rows = {{"SÃO JOÃO", "água"}}},
        {.name = "trunc of sysdate is today at midnight",
         .text = "select trunc(sysdate) from dual",
         .rows = {{dateText(today())}}},
        {.name = "date column compared with a bound date",
         .setup = {classification(1, "99999901", DateTime::fromParts(2026, 3, 1, 14, 30, 0),
                                  noDate())},
         .text = "select trunc(inicio_vigencia), count(*) from vorna_fis.classificacao_fiscal "
                 "where inicio_vigencia > :d and id_classificacao_fiscal = 1 "
                 "group by trunc(inicio_vigencia)",
         .binds = {{"d", DateTime::fromParts(2026, 3, 1)}},
         .rows = {{"2026-03-01 00:00:00", "1"}}},
        {.name = "date arithmetic in days",
         .text = "select trunc(sysdate) - 1 from dual",
         .rows = {{dateText(daysFromToday(-1))}}},
        {.name = "substr counts characters",
         .text = "select substr('Operação', 6, 3) from dual",
         .rows = {{"ção"}}},
    };
}

} // namespace vorna::testing
