// Arguments: :1 state, :2 municipality (ID_CIDADE), :3 activity (ID_CNAE), :4 fiscal
// classification (ID_CLASSIFICACAO_FISCAL), :5 date (NULL: today). A key the caller does not
// have is NULL and matches no level that uses it.
//
// Every level is one indexed look-up of the rules of that level whose used keys equal the
// operation's and whose validity contains the date; the first step that finds a rule wins and
// the steps after it are not run.
// The state of CBS level 6 is optional: a rule for the operation's state comes before the
// rule without one, so they are two steps. Two rules found at the winning step break the
// uniqueness the conflict check keeps: the function raises an error naming them instead of
// choosing one.
#include "rule_resolver_routines.h"

#include "platform/engine/catalog.h"

#include <array>
#include <vector>

namespace vorna::hostdb {
namespace {

enum Use { N, R, O }; // not used, required, optional (the rule may leave it empty)

struct Level {
    int level;
    std::array<Use, 4> keys; // state, municipality, activity, classification
};

constexpr std::array<const char*, 4> kKeyColumns = {"UF_DESTINO", "MUNICIPIO_DESTINO", "ID_CNAE",
                                                    "ID_CLASSIFICACAO_FISCAL"};

const std::vector<Level> kIbsLevels = {{1, {R, R, R, R}}, {2, {R, N, R, R}}, {3, {R, N, N, R}},
                                       {4, {R, N, R, N}}, {5, {R, N, N, N}}, {6, {N, N, N, N}}};
const std::vector<Level> kCbsLevels = {{1, {R, R, R, R}}, {2, {R, N, R, R}}, {3, {N, N, R, R}},
                                       {4, {N, N, N, R}}, {5, {N, N, R, N}}, {6, {O, N, N, N}},
                                       {7, {N, N, N, N}}};

constexpr const char* kDate = "TRUNC(NVL(:5, SYSDATE))";

// The raised error is typed as a number like the key beside it (a server wants one type).
// One step as a value: the key of the rule of `level` whose used keys equal the operation's
// and whose validity contains the date, NULL when there is none; two or more break the
// uniqueness the conflict check keeps and raise an error naming them. `stateless` takes the
// rules of an optional-state level that name no state.
std::string step(const std::string& tax, const Level& level, bool stateless) {
    const std::string key = "P.ID_PARAMETROS_" + tax;
    const std::string number = std::to_string(level.level);
    std::string sql =
        "(SELECT CASE WHEN COUNT(*) > 1 THEN TO_NUMBER(RAISE_APPLICATION_ERROR(-20101, "
        "'Mais de uma regra " +
        tax + " de nível " + number + " vale para a operação em ' || TO_CHAR(" + kDate +
        ", 'DD/MM/YYYY') || ' (' || TO_CHAR(COUNT(*)) || ' regras, chaves ' || "
        "TO_CHAR(MIN(" +
        key + ")) || CASE WHEN COUNT(*) = 2 THEN ' e ' ELSE ' a ' END || TO_CHAR(MAX(" + key +
        ")) || '). Corrija as regras em conflito antes de usá-las.')) ELSE MIN(" + key +
        ") END FROM VORNA_FIS.PARAMETROS_" + tax + " P WHERE P.NIVEL = " + number;
    for (size_t k = 0; k < kKeyColumns.size(); ++k) {
        const std::string column = std::string("P.") + kKeyColumns[k];
        // The state is compared as the rules store it: upper case, without blanks.
        const std::string argument = k == 0 ? "UPPER(TRIM(:1))" : ":" + std::to_string(k + 1);
        if (level.keys[k] == R || (level.keys[k] == O && !stateless))
            sql += " AND " + column + " = " + argument;
        else if (level.keys[k] == O)
            sql += " AND " + column + " IS NULL";
    }
    sql +=
        std::string(" AND (P.DATA_INICIAL_VIGENCIA IS NULL OR TRUNC(P.DATA_INICIAL_VIGENCIA) <= ") +
        kDate + ")" +
        " AND (P.DATA_FINAL_VIGENCIA IS NULL OR TRUNC(P.DATA_FINAL_VIGENCIA) >= " + kDate + "))";
    return sql;
}

} // namespace

// COALESCE stops at the first step that finds a rule: the levels below the winner are not
// looked at.
std::string ruleResolverBody(const std::string& tax) {
    std::string steps;
    for (const Level& level : tax == "IBS" ? kIbsLevels : kCbsLevels) {
        const bool optionalState = level.keys[0] == O;
        for (bool stateless : {false, true}) {
            if (stateless && !optionalState)
                continue;
            steps += (steps.empty() ? "" : ", ") + step(tax, level, stateless);
        }
    }
    return "SELECT COALESCE(" + steps + ") FROM DUAL";
}

void createRuleResolver(engine::Connection& connection) {
    // One index per shape of look-up, so that each level reads only the rules with its keys
    // (the listing's index on (NIVEL, UF_DESTINO) alone reads every rule of a state).
    const char* shapes[][2] = {{"UCA", "NIVEL, UF_DESTINO, ID_CLASSIFICACAO_FISCAL, ID_CNAE"},
                               {"UA", "NIVEL, UF_DESTINO, ID_CNAE"},
                               {"CA", "NIVEL, ID_CLASSIFICACAO_FISCAL, ID_CNAE"},
                               {"A", "NIVEL, ID_CNAE"}};
    for (const char* tax : {"IBS", "CBS"}) {
        const std::string table = std::string("VORNA_FIS.PARAMETROS_") + tax;
        for (const auto& [suffix, columns] : shapes)
            connection.execute("CREATE INDEX IF NOT EXISTS VORNA_FIS.IX_PARAMETROS_" +
                               std::string(tax) + "_REGRA_" + suffix + " ON " + table + " (" +
                               columns + ")");
        engine::catalog::createRoutine(connection, std::string("VORNA_FIS.PKG_REGRAS.REGRA_") + tax,
                                       engine::catalog::RoutineKind::Function, 5,
                                       ruleResolverBody(tax));
    }
}

} // namespace vorna::hostdb
