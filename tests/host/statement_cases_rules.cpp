// The rule listings, the rule and configuration updates, the conflict queries, the rate
// arithmetic and the copy's insert.
#include "statement_cases.h"

#include "support/module_statements.h"

namespace vorna::testing {
namespace {

using engine::DateTime;
using engine::Value;
using engine::ValueType;
namespace sql = statements;

// A NULL that keeps the Text type, for the state and CST keys a rule leaves empty.
Value noText() {
    return Value::null(ValueType::Text);
}
// A NULL Float, the default of every numeric key of Rule. Passed as the rate to ibs or cbs, it
// leaves every rate column NULL.
Value noNumber() {
    return Value::null(ValueType::Float);
}
// A NULL date for the open ends of a rule's period.
Value noDate() {
    return Value::null(ValueType::DateTime);
}
// A date that many days from today, so periods stay the same relative to the run day; day(-200) is
// the reform start that reformStart writes.
Value day(int offset) {
    return daysFromToday(offset);
}

// One stored IBS or CBS rule row. Only id and level lack defaults, so {.id = 4, .level = 6} is a
// rule with every key NULL, base 1 and an open period.
struct Rule {
    int id;
    int level;
    Value uf = noText();
    Value municipality = noNumber();
    Value cnae = noNumber();
    Value classification = noNumber();
    Value cclasstrib = noNumber();
    Value cst = noText();
    // Base 1 is listed as "Valor Operação" and base 2 as "Valor Ad Rem". A NULL base also lists as
    // "Valor Operação", as the case with missing references expects.
    Value base = 1;
    // A NULL first day counts from the reform start in the conflict query. The case "stored rule
    // without first day counts from the reform start" depends on this.
    Value from = noDate();
    Value to = noDate();
};

// The binds that the IBS and CBS inserts share. They hold the rule's key columns plus fixed audit
// values: creator VORNA, a fixed creation time, and a NULL alteration user and time. Callers add
// the id and the rate columns of their table.
engine::Binds keyBinds(const Rule& rule) {
    return {{"nivel", rule.level},
            {"uf_destino", rule.uf},
            {"municipio_destino", rule.municipality},
            {"id_cnae", rule.cnae},
            {"id_classificacao_fiscal", rule.classification},
            {"id_cclasstrib", rule.cclasstrib},
            {"codigo_sit_tributaria_ibscbs", rule.cst},
            {"usuario_criacao", "VORNA"},
            {"data_criacao", DateTime::fromParts(2026, 1, 2, 10, 0, 0)},
            {"usuario_alteracao", noText()},
            {"data_alteracao", noDate()},
            {"base_calculo", rule.base},
            {"data_inicial_vigencia", rule.from},
            {"data_final_vigencia", rule.to}};
}

// Gives all seven IBS rate columns the same rate, 5.0 unless given. Passing noNumber() yields a
// row whose rates are all NULL, which the insert and modify cases check.
SqlStep ibs(const Rule& rule, Value rate = 5.0) {
    engine::Binds binds = keyBinds(rule);
    binds.push_back({"id_parametros_ibs", rule.id});
    for (const char* column :
         {"aliquota_uf", "aliquota_municipio", "aliquota_total", "aliquota_reducao",
          "aliquota_uf_efetiva", "aliquota_municipio_efetiva", "aliquota_total_efetiva"})
        binds.push_back({column, rate});
    return {sql::kInsertIbs, binds};
}

// The CBS counterpart of ibs, with three rate columns and a default rate of 0.9. The CBS listing
// expects 0.9 as its rate.
SqlStep cbs(const Rule& rule, Value rate = 0.9) {
    engine::Binds binds = keyBinds(rule);
    binds.push_back({"id_parametros_cbs", rule.id});
    for (const char* column : {"aliquota", "aliquota_reducao", "aliquota_efetiva"})
        binds.push_back({column, rate});
    return {sql::kInsertCbs, binds};
}

// Inserts a cClassTrib whose code is its id written as text, so 990001 gets the code "990001". Its
// CST is '000' and its end of validity is the given date; the listing's EXPIRADA column is tested
// against that date.
SqlStep cclasstrib(int id, Value endOfValidity) {
    return {"INSERT INTO VORNA_FIS.CCLASSTRIB (ID_CCLASSTRIB, CCLASS_TRIB, NOME_CCLASS_TRIB, "
            "CODIGO_SIT_TRIBUTARIA_IBSCBS, DATA_FIM_VIGENCIA) VALUES (:I, :C, 'Teste', '000', :F)",
            {{"I", id}, {"C", std::to_string(id)}, {"F", endOfValidity}}};
}

// The reform starts 200 days ago, so that open periods do not depend on the calendar.
SqlStep reformStart() {
    // The update has no WHERE, so it sets the start on every configuration row. Day -200 lies
    // before every period the conflict cases use except the one at days -300 to -250, which must
    // therefore fall outside the reform.
    return {"UPDATE VORNA.CONFIG_VORNA SET INICIO_REFORMA_TRIBUTARIA = :D", {{"D", day(-200)}}};
}

// The rule being checked for conflicts. id 0 matches no stored rule, and level 5 is the level of
// the stored SP rules. A municipality, CNAE or classification left at 0 is bound as 0, and the
// cases expect it to match any stored value.
struct Candidate {
    double id = 0;
    int level = 5;
    std::string uf;
    double municipality = 0, cnae = 0, classification = 0;
    // Only `to` defaults to a NULL date; every candidate below sets `from` itself.
    Value from, to = noDate();
};

// Bind names are upper case, as the conflict statements of both taxes use them. The state is bound
// as text even when empty, and the cases expect an empty state to match any state, including a
// rule without one.
engine::Binds conflictBinds(const Candidate& c) {
    return {{"ID_PARAMETROS", c.id}, {"NIVEL", c.level},
            {"UF_DESTINO", c.uf},    {"MUNICIPIO_DESTINO", c.municipality},
            {"ID_CNAE", c.cnae},     {"ID_CLASSIFICACAO_FISCAL", c.classification},
            {"DATA_INI", c.from},    {"DATA_FIM", c.to}};
}

// Builds a conflict case in this order: reform start, the stored IBS rules, then the IBS conflict
// query run with the candidate's binds, comparing only ID_PARAMETROS_IBS. When `expected` is
// false, rows stays empty, so the query must return no row. `expected` may be true only when
// `stored` is non-empty, because the answer is read from its first rule.
StatementCase conflict(std::string name, std::vector<Rule> stored, Candidate candidate,
                       bool expected) {
    StatementCase c;
    c.name = "conflict " + std::move(name);
    // Every conflict case sets the reform start, so stored rules without a first day have a known
    // beginning.
    c.setup.push_back(reformStart());
    for (const Rule& rule : stored)
        c.setup.push_back(ibs(rule));
    c.text = sql::kConflictIbs;
    c.binds = conflictBinds(candidate);
    c.columns = {"ID_PARAMETROS_IBS"};
    if (expected)
        c.rows = {{std::to_string(stored.front().id)}};
    return c;
}

// The columns the IBS listing cases compare. SELECIONADO is expected as 0 in every listed row.
const std::vector<std::string> kListingColumns = {"SELECIONADO",
                                                  "ID_PARAMETROS_IBS",
                                                  "DESCRICAO_REGRA_NIVEL",
                                                  "DESCRICAO_UF_DESTINO",
                                                  "DESCRICAO_MUNICIPIO_DESTINO",
                                                  "CODIGO_CNAE",
                                                  "CODIGO_NCM",
                                                  "CCLASS_TRIB",
                                                  "DESCRICAO_SITUACAO_TRIBUTARIA",
                                                  "DESCRICAO_BASE_CALCULO"};

// Keys from the fresh database: the São Paulo ID_CIDADE is the one the municipality lookup lists.
constexpr std::int64_t kSaoPaulo = 3550308;
// The CNAE whose code is 1011-2/01 in the CNAE lookup.
constexpr std::int64_t kFrigorifico = 1011201;
// The classification whose NCM is 02011000.
constexpr std::int64_t kCarcacas = 2011000;
// A service: its NCM is NULL, so the listing shows its NBS code 101011100.
constexpr std::int64_t kConstrucao = 101011100; // NBS 1.0101.11.00

} // namespace

// Rate examples. The effective rate of 10 with a 60 reduction is 10 × (1 − 0.6) = 4. A 150
// reduction must still give a positive 5. A rate of 0.9 with 60 must give exactly 0.36. A NULL
// reduction leaves 10. The rate sum of −1 and 0 is 1. The configuration update case adds a second
// row, and both rows must take the new values, with the empty CST bind stored as NULL.
std::vector<StatementCase> ruleCases() {
    // The listings run newest first, by descending id. In the expiry case, the cClassTrib ending
    // today is not expired (0), the one ending yesterday is (1), and the rule with an open
    // cClassTrib or none at all shows 0. The CBS row 2 reduces 0.9 by 60 to 0.36.
    std::vector<StatementCase> cases = {
        {.name = "ibs listing of the example rules newest first",
         .text = sql::kQrIbs,
         .columns = kListingColumns,
         .rows = {{"0", "4", "UF + Município + CNAE + NCM/NBS", "São Paulo", "São Paulo",
                   "1011-2/01", "02011000", "220001", "Alíquota fixa", "Valor Operação"},
                  {"0", "3", "UF + NCM/NBS", "São Paulo", "NULL", "NULL", "02011000", "200034",
                   "Alíquota reduzida", "Valor Operação"},
                  {"0", "2", "UF", "São Paulo", "NULL", "NULL", "NULL", "000001",
                   "Tributação integral", "Valor Operação"},
                  {"0", "1", "Geral", "NULL", "NULL", "NULL", "NULL", "000001",
                   "Tributação integral", "Valor Operação"}},
         .exampleRules = true},
        {.name = "cbs listing of the example rules",
         .text = sql::kQrCbs,
         .columns = {"ID_PARAMETROS_CBS", "DESCRICAO_REGRA_NIVEL", "DESCRICAO_UF_DESTINO",
                     "CODIGO_NCM", "ALIQUOTA", "ALIQUOTA_REDUCAO", "ALIQUOTA_EFETIVA",
                     "DATA_INICIAL_VIGENCIA", "DATA_FINAL_VIGENCIA"},
         .rows = {{"3", "UF (opcional)", "Rio de Janeiro", "NULL", "0.9", "0", "0.9",
                   "2026-01-01 00:00:00", "2026-12-31 00:00:00"},
                  {"2", "NCM/NBS", "NULL", "02011000", "0.9", "60", "0.36", "2026-01-01 00:00:00",
                   "NULL"},
                  {"1", "Geral", "NULL", "NULL", "0.9", "0", "0.9", "2026-01-01 00:00:00", "NULL"}},
         .exampleRules = true},
        {.name = "listing marks a cClassTrib ended yesterday as expired but not one ending today",
         .setup = {cclasstrib(990001, day(0)), cclasstrib(990002, day(-1)),
                   cclasstrib(990003, noDate()), ibs({.id = 1, .level = 6, .cclasstrib = 990001}),
                   ibs({.id = 2, .level = 6, .cclasstrib = 990002}),
                   ibs({.id = 3, .level = 6, .cclasstrib = 990003}), ibs({.id = 4, .level = 6})},
         .text = sql::kQrIbs,
         .columns = {"ID_PARAMETROS_IBS", "EXPIRADA"},
         .rows = {{"4", "0"}, {"3", "0"}, {"2", "1"}, {"1", "0"}}},
        {.name = "cbs listing expiry as the ibs one",
         .setup = {cclasstrib(990001, day(0)), cclasstrib(990002, day(-1)),
                   cbs({.id = 1, .level = 7, .cclasstrib = 990001}),
                   cbs({.id = 2, .level = 7, .cclasstrib = 990002})},
         .text = sql::kQrCbs,
         .columns = {"ID_PARAMETROS_CBS", "EXPIRADA"},
         .rows = {{"2", "1"}, {"1", "0"}}},
        {.name = "listing keeps a rule whose references are gone",
         .setup = {ibs({.id = 7,
                        .level = 9,
                        .uf = "XX",
                        .municipality = 1.0,
                        .cnae = 1.0,
                        .classification = 1.0,
                        .cclasstrib = 1234.0,
                        .cst = "999",
                        .base = noNumber()})},
         .text = sql::kQrIbs,
         .columns = kListingColumns,
         .rows = {{"0", "7", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
                   "Valor Operação"}}},
        {.name = "listing shows the nbs code of a service and the ad rem base",
         .setup = {ibs(
             {.id = 1, .level = 3, .uf = "SP", .classification = kConstrucao, .base = 2})},
         .text = sql::kQrIbs,
         .columns = {"CODIGO_NCM", "DESCRICAO_CLASSIFICACAO_FISCAL", "DESCRICAO_BASE_CALCULO"},
         .rows = {{"101011100",
                   "Serviços de construção de edificações residenciais de um e dois pavimentos",
                   "Valor Ad Rem"}}},
        // Updates of the rule queries.
        {.name = "ibs insert keeps an empty rate empty",
         .text = sql::kInsertIbs,
         .binds = ibs({.id = 5, .level = 6}, noNumber()).binds,
         .check = {"select aliquota_uf, aliquota_total_efetiva from vorna_fis.parametros_ibs"},
         .rows = {{"NULL", "NULL"}}},
        {.name = "ibs modify writes an empty rate as zero",
         .setup = {ibs({.id = 5, .level = 6})},
         .text = sql::kModifyIbs,
         .binds =
             [] {
                 // The same row, now with level 5, state SP and NULL rates. The expected row shows
                 // that this IBS modify writes the empty rates as 0, while the CBS modify below
                 // keeps them NULL.
                 engine::Binds binds = ibs({.id = 5, .level = 5, .uf = "SP"}, noNumber()).binds;
                 // The row to change is named by the key as it was read.
                 binds.push_back({"old_id_parametros_ibs", 5.0});
                 // The new-id bind is removed, so only old_id_parametros_ibs identifies the row.
                 std::erase_if(binds, [](const auto& b) { return b.first == "id_parametros_ibs"; });
                 return binds;
             }(),
         .check = {"select nivel, uf_destino, aliquota_uf, aliquota_municipio_efetiva "
                   "from vorna_fis.parametros_ibs where id_parametros_ibs = 5"},
         .rows = {{"5", "SP", "0", "0"}}},
        {.name = "cbs modify keeps an empty rate empty",
         .setup = {cbs({.id = 5, .level = 7})},
         .text = sql::kModifyCbs,
         .binds =
             [] {
                 // Same shape as the IBS modify: NULL rates and the old key as read. Here the
                 // expected rates stay NULL.
                 engine::Binds binds = cbs({.id = 5, .level = 7}, noNumber()).binds;
                 binds.push_back({"old_id_parametros_cbs", 5.0});
                 // The row is named by old_id_parametros_cbs alone.
                 std::erase_if(binds, [](const auto& b) { return b.first == "id_parametros_cbs"; });
                 return binds;
             }(),
         .check = {"select aliquota, aliquota_efetiva from vorna_fis.parametros_cbs"},
         .rows = {{"NULL", "NULL"}}},
        {.name = "ibs delete by the key as read",
         .setup = {ibs({.id = 5, .level = 6}), ibs({.id = 6, .level = 6})},
         .text = sql::kDeleteIbs,
         .binds = {{"old_id_parametros_ibs", 5.0}},
         .check = {"select id_parametros_ibs from vorna_fis.parametros_ibs"},
         .rows = {{"6"}}},
        {.name = "cbs delete by the key as read",
         .setup = {cbs({.id = 5, .level = 7})},
         .text = sql::kDeleteCbs,
         .binds = {{"old_id_parametros_cbs", 5.0}},
         .check = {"select count(*) from vorna_fis.parametros_cbs"},
         .rows = {{"0"}}},
        {.name = "duplicate key fails with the engine's message",
         .setup = {ibs({.id = 5, .level = 6})},
         .text = sql::kInsertIbs,
         .binds = ibs({.id = 5, .level = 6}).binds,
         .check = {"select 1 from dual"},
         .error = "UNIQUE constraint failed: VORNA_FIS.PARAMETROS_IBS.ID_PARAMETROS_IBS",
         .onServer =
             ServerAnswer{.why = "each engine's own message: the server names the key's "
                                 "constraint, not its columns (VORNA.PKG_ERRO turns both into "
                                 "the same Portuguese text, see the error translation cases)",
                          .error = "duplicate key value violates unique constraint "
                                   "\"parametros_ibs_pkey\""}},
        // Configuration row.
        {.name = "configuration row with the return cst description",
         .text = sql::kQrConfig,
         .columns = {"INICIO_REFORMA_TRIBUTARIA", "COD_SIT_TRIBUTARIA_IBSCBS_DEV",
                     "DESCRICAO_SITUACAO_TRIBUTARIA", "VIGOR_REFORMA_TRIBUTARIA_CTE"},
         .rows = {{"2026-01-01 00:00:00", "000", "Tributação integral", "2026-01-01 00:00:00"}}},
        {.name = "configuration update writes every row",
         .setup = {{"INSERT INTO VORNA.CONFIG_VORNA (ID_CONFIG) VALUES (2)"}},
         .text = sql::kUpdConfig,
         .binds = {{"cod_sit_tributaria_ibscbs_dev", ""},
                   {"inicio_vigor_ref_tributaria", DateTime::fromParts(2027, 1, 1)},
                   {"inicio_reforma_tributaria", DateTime::fromParts(2026, 2, 1)},
                   {"inicio_reforma_tributaria_cte", DateTime::fromParts(2026, 3, 1)},
                   {"vigor_reforma_tributaria_cte", noDate()}},
         .check = {"select id_config, cod_sit_tributaria_ibscbs_dev, inicio_reforma_tributaria, "
                   "vigor_reforma_tributaria_cte from vorna.config_vorna order by id_config"},
         .rows = {{"1", "NULL", "2026-02-01 00:00:00", "NULL"},
                  {"2", "NULL", "2026-02-01 00:00:00", "NULL"}}},
        // Rate arithmetic.
        {.name = "effective rate",
         .text = sql::kEffectiveRate,
         .binds = {{"ALIQUOTA", 10.0}, {"ALIQUOTA_REDUCAO", 60.0}},
         .columns = {"VALOR"},
         .rows = {{"4"}}},
        {.name = "effective rate of a reduction above 100 is positive",
         .text = sql::kEffectiveRate,
         .binds = {{"ALIQUOTA", 10.0}, {"ALIQUOTA_REDUCAO", 150.0}},
         .rows = {{"5"}}},
        {.name = "effective rate without spurious digits",
         .text = sql::kEffectiveRate,
         .binds = {{"ALIQUOTA", 0.9}, {"ALIQUOTA_REDUCAO", 60.0}},
         .rows = {{"0.36"}}},
        {.name = "effective rate with an empty reduction",
         .text = sql::kEffectiveRate,
         .binds = {{"ALIQUOTA", 10.0}, {"ALIQUOTA_REDUCAO", noNumber()}},
         .rows = {{"10"}}},
        {.name = "rate sum is absolute",
         .text = sql::kRateSum,
         .binds = {{"ALIQUOTA_UF", -1.0}, {"ALIQUOTA_MUNICIPIO", 0.0}},
         .columns = {"VALOR"},
         .rows = {{"1"}}},
        // The copy's insert: municipality bound as text, empty keys as typed NULLs.
        {.name = "copy insert lists the copy with its municipality",
         .text = sql::kInsertIbs,
         .binds =
             [] {
                 // A copied rule with every key filled, cClassTrib 1 and CST 000, starting today
                 // with no last day. The listing must show it with São Paulo as its municipality
                 // and NULL as its last day.
                 engine::Binds binds = ibs({.id = 8,
                                            .level = 1,
                                            .uf = "SP",
                                            .cnae = kFrigorifico,
                                            .classification = kCarcacas,
                                            .cclasstrib = 1.0,
                                            .cst = "000",
                                            .from = day(0)})
                                           .binds;
                 // The copy binds the municipality as text, so "3550308" replaces the numeric key.
                 // The listing must still resolve it to São Paulo.
                 for (auto& [name, value] : binds)
                     if (name == "municipio_destino")
                         value = std::to_string(kSaoPaulo);
                 return binds;
             }(),
         .check = {sql::kQrIbs},
         .columns = {"ID_PARAMETROS_IBS", "DESCRICAO_MUNICIPIO_DESTINO", "DATA_FINAL_VIGENCIA"},
         .rows = {{"8", "São Paulo", "NULL"}}},
    };

    // Conflict query: keys, levels and the touching of periods.
    const Rule storedSp{.id = 1, .level = 5, .uf = "SP", .from = day(-60)};
    // The stored SP rule runs from day -60 with no last day. A candidate from day 30 with no last
    // day lies inside it, so rule 1 is reported.
    cases.push_back(conflict("open stored rule and a candidate without last day", {storedSp},
                             {.uf = "SP", .from = day(30)}, true));
    // The state differs, so no row.
    cases.push_back(conflict("other state", {storedSp}, {.uf = "RJ", .from = day(30)}, false));
    // The level differs, so no row, even with the same state and an overlapping period.
    cases.push_back(
        conflict("other level", {storedSp}, {.level = 4, .uf = "SP", .from = day(30)}, false));
    // A candidate with id 1 is the stored rule itself, so it never conflicts with itself.
    cases.push_back(
        conflict("the rule itself", {storedSp}, {.id = 1, .uf = "SP", .from = day(-60)}, false));
    // An empty candidate state matches the stored SP rule, and day -1 falls inside its open
    // period.
    cases.push_back(conflict("empty candidate state matches any state", {storedSp},
                             {.uf = "", .from = day(-1)}, true));
    // The stored period is days -30 to -20. The candidate spans days -100 to 100 around it, and
    // the query must return no row.
    cases.push_back(conflict("candidate period strictly containing the stored one",
                             {{.id = 1, .level = 5, .uf = "SP", .from = day(-30), .to = day(-20)}},
                             {.uf = "SP", .from = day(-100), .to = day(100)}, false));
    // The candidate starts on day -25, inside days -30 to -20, so rule 1 is reported.
    cases.push_back(conflict("candidate starting inside the stored period",
                             {{.id = 1, .level = 5, .uf = "SP", .from = day(-30), .to = day(-20)}},
                             {.uf = "SP", .from = day(-25), .to = day(100)}, true));
    // The candidate's last day, day 10, is the stored first day, so periods that only touch on one
    // day still conflict.
    cases.push_back(conflict("candidate ending on the stored first day",
                             {{.id = 1, .level = 5, .uf = "SP", .from = day(10), .to = day(20)}},
                             {.uf = "SP", .from = day(0), .to = day(10)}, true));
    // The stored rule starts yesterday at 15:30 (15 × 3600 + 1800 = 55800 seconds after midnight).
    // A candidate for yesterday alone still conflicts, because the stored start counts from
    // midnight.
    cases.push_back(conflict("stored first day with a time counts from midnight",
                             {{.id = 1,
                               .level = 5,
                               .uf = "SP",
                               .from = DateTime::fromSecondsSinceEpoch(
                                   daysFromToday(-1).secondsSinceEpoch() + 15 * 3600 + 1800),
                               .to = day(5)}},
                             {.uf = "SP", .from = day(-1), .to = day(-1)}, true));
    // A stored rule from day 5 with no last day, and a candidate from day 10 with no last day,
    // must give no row.
    cases.push_back(conflict("stored rule starting after today without last day is empty",
                             {{.id = 1, .level = 5, .uf = "SP", .from = day(5)}},
                             {.uf = "SP", .from = day(10)}, false));
    // With no first day, the stored rule counts from day -200, so a candidate at days -100 to -90
    // conflicts.
    cases.push_back(conflict("stored rule without first day counts from the reform start",
                             {{.id = 1, .level = 5, .uf = "SP"}},
                             {.uf = "SP", .from = day(-100), .to = day(-90)}, true));
    // Days -300 to -250 end before the reform start at day -200, so no row.
    cases.push_back(conflict("candidate before the reform start",
                             {{.id = 1, .level = 5, .uf = "SP"}},
                             {.uf = "SP", .from = day(-300), .to = day(-250)}, false));
    // A level-1 rule with every key set. The cases below vary one key at a time against it.
    const Rule storedLevel1{.id = 1,
                            .level = 1,
                            .uf = "SP",
                            .municipality = kSaoPaulo,
                            .cnae = kFrigorifico,
                            .classification = kCarcacas,
                            .from = day(-10)};
    // The candidate's municipality is left at 0 and still matches the stored São Paulo.
    cases.push_back(conflict(
        "candidate without municipality matches any municipality", {storedLevel1},
        {.level = 1, .uf = "SP", .cnae = kFrigorifico, .classification = kCarcacas, .from = day(0)},
        true));
    // The reverse case: a stored NULL municipality does not match the candidate's São Paulo.
    cases.push_back(conflict("stored rule without municipality does not match a candidate's",
                             {{.id = 1,
                               .level = 1,
                               .uf = "SP",
                               .cnae = kFrigorifico,
                               .classification = kCarcacas,
                               .from = day(-10)}},
                             {.level = 1,
                              .uf = "SP",
                              .municipality = kSaoPaulo,
                              .cnae = kFrigorifico,
                              .classification = kCarcacas,
                              .from = day(0)},
                             false));
    // Only the classification differs (a service instead of carcasses), so no row.
    cases.push_back(conflict("other classification", {storedLevel1},
                             {.level = 1,
                              .uf = "SP",
                              .municipality = kSaoPaulo,
                              .cnae = kFrigorifico,
                              .classification = kConstrucao,
                              .from = day(0)},
                             false));

    // Built with no stored IBS rules, so its expected answer must be false. The CBS rule is
    // appended after the reform start, and the text and compared column are then switched to the
    // CBS conflict query.
    StatementCase cbsConflict =
        conflict("cbs optional state", {}, {.level = 6, .uf = "SP", .from = day(0)}, false);
    // A CBS rule at level 6 with no state, from day -5, which is open on the candidate's day 0.
    cbsConflict.setup.push_back(cbs({.id = 3, .level = 6, .from = day(-5)}));
    cbsConflict.text = sql::kConflictCbs;
    cbsConflict.columns = {"ID_PARAMETROS_CBS"};
    // The case is copied into the list, so the copy kept here can be reused for the second CBS
    // case.
    cases.push_back(cbsConflict);
    cbsConflict.name = "conflict cbs empty state matches a rule without state";
    // The same rule, now with an empty candidate state.
    cbsConflict.binds = conflictBinds({.level = 6, .uf = "", .from = day(0)});
    // An empty candidate state matches the stateless rule 3, so its id is returned.
    cbsConflict.rows = {{"3"}};
    cases.push_back(cbsConflict);
    return cases;
}

} // namespace vorna::testing
