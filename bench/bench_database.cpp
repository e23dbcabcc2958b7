/*
 * Builds the shared benchmark databases. Each accessor keeps its connection in a function-local
 * static, so the database is created on the first call and lives until the program exits. Creation
 * starts from a throwaway database with full reference data, then inserts the requested number of
 * IBS rules in one transaction. Each rule takes its keys from small arrays, indexed by the rule
 * number. The level, also derived from that number, decides which key columns hold a value and
 * which are null.
 */
#include "bench_database.h"

#include "throwaway_database.h"

#include "support/module_statements.h"

#include <array>
#include <memory>

namespace vorna::bench {
namespace {

using engine::DateTime;
using engine::Value;
using engine::ValueType;

// Keys drawn in turn from small tables of real codes, so every join finds its row.
constexpr std::array kStates = {"SP", "RJ", "MG", "DF", "PR", "BA", "RS"};
constexpr std::array<std::int64_t, 6> kMunicipalities = {3550308, 3509502, 3304557,
                                                         3303302, 3106200, 5300108};
constexpr std::array<std::int64_t, 4> kCnae = {1011201, 4711302, 4930202, 6201501};
constexpr std::array<std::int64_t, 5> kClassifications = {2011000, 1012100, 2071100, 10063021,
                                                          22021000};
constexpr std::array<std::int64_t, 5> kCClassTrib = {1, 200034, 220001, 11001, 410001};
constexpr std::array kCst = {"000", "200", "220", "011", "410"};

// Returns a typed null when the key is unused, so the null still carries the column's type.
Value orNull(bool used, Value value, ValueType type) {
    return used ? value : Value::null(type);
}

// One prepared insert is reset and rebound for every row, all inside one transaction. The level is
// 1 + i % 6, giving 1 to 6. For example, i = 6 gives level 1 and i = 5 gives level 6.
void insertRules(engine::Connection& connection, int count) {
    engine::Statement insert = connection.prepare(testing::statements::kInsertIbs);
    connection.begin();
    for (int i = 1; i <= count; ++i) {
        const int level = 1 + i % 6;
        insert.reset();
        insert.bind("id_parametros_ibs", i);
        insert.bind("nivel", level);
        // The state is filled for levels 1 to 5; level 6 leaves it null. For example, i = 7 gives
        // level 2 and kStates[0], "SP".
        insert.bind("uf_destino", orNull(level < 6, kStates[i % kStates.size()], ValueType::Text));
        insert.bind(
            "municipio_destino",
            orNull(level == 1, kMunicipalities[i % kMunicipalities.size()], ValueType::Float));
        // The CNAE is set only on levels 1, 2 and 4, while the classification is set on levels 1
        // to 3.
        insert.bind("id_cnae", orNull(level == 1 || level == 2 || level == 4,
                                      kCnae[i % kCnae.size()], ValueType::Float));
        insert.bind(
            "id_classificacao_fiscal",
            orNull(level <= 3, kClassifications[i % kClassifications.size()], ValueType::Float));
        insert.bind("id_cclasstrib", kCClassTrib[i % kCClassTrib.size()]);
        insert.bind("codigo_sit_tributaria_ibscbs", kCst[i % kCst.size()]);
        insert.bind("usuario_criacao", "VORNA");
        insert.bind("data_criacao", DateTime::fromParts(2026, 1, 1, 8, 30, 0));
        insert.bind("usuario_alteracao", Value::null(ValueType::Text));
        insert.bind("data_alteracao", Value::null(ValueType::DateTime));
        insert.bind("aliquota_uf", 0.1);
        insert.bind("aliquota_municipio", 0.0);
        insert.bind("aliquota_total", 0.1);
        insert.bind("aliquota_reducao", 60.0);
        insert.bind("aliquota_uf_efetiva", 0.04);
        insert.bind("aliquota_municipio_efetiva", 0.0);
        insert.bind("aliquota_total_efetiva", 0.04);
        insert.bind("base_calculo", 1);
        // The start month 1 + i % 12 runs from 1 to 12. Only rules with i divisible by 3 get an
        // end date. For example, i = 3 starts in month 4 and ends in month 4 of the next year,
        // while i = 4 has no end.
        insert.bind("data_inicial_vigencia", DateTime::fromParts(2026, 1 + i % 12, 1));
        insert.bind("data_final_vigencia", i % 3 ? Value::null(ValueType::DateTime)
                                                 : Value(DateTime::fromParts(2027, 1 + i % 12, 1)));
        insert.run();
    }
    connection.commit();
}

std::unique_ptr<engine::Connection> createBenchDatabase(const char* name, int rules) {
    auto created = throwAwayDatabase(name, hostdb::ReferenceData::Full);
    insertRules(*created, rules);
    return created;
}

} // namespace

// The first call pays for building the whole database. bench_main calls this before timing begins
// for that reason.
engine::Connection& benchDatabase() {
    static std::unique_ptr<engine::Connection> connection =
        createBenchDatabase("bench.db", kRuleCount);
    return *connection;
}

engine::Connection& largeBenchDatabase() {
    static std::unique_ptr<engine::Connection> connection =
        createBenchDatabase("large.db", kLargeRuleCount);
    return *connection;
}

engine::Connection& benchDatabase(int rules) {
    // Any count other than kLargeRuleCount gets the default database.
    return rules == kLargeRuleCount ? largeBenchDatabase() : benchDatabase();
}

} // namespace vorna::bench
