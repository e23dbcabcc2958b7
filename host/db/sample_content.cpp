/*
 * Fills a new database with its starting content: the level names of each tax, the single
 * configuration row, the default company and a few IBS and CBS rules. It also gives the code sets
 * that the reference sample is cut down to. Each insert function prepares one statement and, for
 * every row, resets it, binds it and runs it. The two rule tables share bindKeys for the columns
 * they have in common. The example rules point only at the company's city, an activity and a
 * classification found in these sets, so the sample reference tables hold what the rules name.
 */
#include "sample_content.h"

#include "host_database.h"

#include <optional>

namespace vorna::hostdb {
namespace {

using engine::DateTime;
using engine::Value;
using engine::ValueType;

Value date(int year, int month, int day) {
    return DateTime::fromParts(year, month, day);
}
Value noDate() {
    return Value::null(ValueType::DateTime);
}
// Typed nulls: a key, rate or date that a rule leaves empty is still bound with the type of its
// column.
Value noNumber() {
    return Value::null(ValueType::Float);
}
Value noText() {
    return Value::null(ValueType::Text);
}

constexpr std::int64_t kCarcacasBovinas = 2011000; // NCM 0201.10.00
constexpr std::int64_t kSaoPaulo = 3550308;
constexpr std::int64_t kFrigorifico = 1011201;         // CNAE 1011-2/01
constexpr std::int64_t kTributacaoIntegral = 1;        // cClassTrib 000001, CST 000
constexpr std::int64_t kAlimentosReducao60 = 200034;   // cClassTrib 200034, CST 200, 60 %
constexpr std::int64_t kIncorporacaoExpirada = 220001; // cClassTrib 220001, ended 2026-01-01

// One row of VORNA_FIS.REGRA_NIVEL: the tax, the level number and the name shown for it.
struct Level {
    const char* tax;
    int level;
    const char* description;
};

// Which keys each level uses; the screen's level table decides what is required.
constexpr Level kLevels[] = {
    {"IBS", 1, "UF + Município + CNAE + NCM/NBS"},
    {"IBS", 2, "UF + CNAE + NCM/NBS"},
    {"IBS", 3, "UF + NCM/NBS"},
    {"IBS", 4, "UF + CNAE"},
    {"IBS", 5, "UF"},
    {"IBS", 6, "Geral"},
    {"CBS", 1, "UF + Município + CNAE + NCM/NBS"},
    {"CBS", 2, "UF + CNAE + NCM/NBS"},
    {"CBS", 3, "CNAE + NCM/NBS"},
    {"CBS", 4, "NCM/NBS"},
    {"CBS", 5, "CNAE"},
    {"CBS", 6, "UF (opcional)"},
    {"CBS", 7, "Geral"},
};

// The columns both rule tables share. id becomes the table's primary key. uf, municipality, cnae
// and classification are Values, so a level that does not use a key leaves it null, and the
// resolver's steps then test only the keys they use.
struct RuleKeys {
    std::int64_t id;
    int level;
    Value uf, municipality, cnae, classification;
    std::int64_t cclasstrib;
    const char* cst;
    Value validFrom, validTo;
};

// keyColumn names the primary key, the one shared column whose name differs between the two
// tables. Every rule gets the same creation user and time, no alteration data, and BASE_CALCULO 1.
void bindKeys(engine::Statement& insert, const char* keyColumn, const RuleKeys& rule) {
    insert.bind(keyColumn, rule.id);
    insert.bind("NIVEL", rule.level);
    insert.bind("UF_DESTINO", rule.uf);
    insert.bind("MUNICIPIO_DESTINO", rule.municipality);
    insert.bind("ID_CNAE", rule.cnae);
    insert.bind("ID_CLASSIFICACAO_FISCAL", rule.classification);
    insert.bind("ID_CCLASSTRIB", rule.cclasstrib);
    insert.bind("CODIGO_SIT_TRIBUTARIA_IBSCBS", rule.cst);
    insert.bind("USUARIO_CRIACAO", "VORNA");
    insert.bind("DATA_CRIACAO", DateTime::fromParts(2025, 12, 1, 9, 0, 0));
    insert.bind("USUARIO_ALTERACAO", noText());
    insert.bind("DATA_ALTERACAO", noDate());
    insert.bind("BASE_CALCULO", 1);
    insert.bind("DATA_INICIAL_VIGENCIA", rule.validFrom);
    insert.bind("DATA_FINAL_VIGENCIA", rule.validTo);
}

} // namespace

// Function-local statics built on first use. 3550308 is kSaoPaulo, the company's city and the
// municipality of example rule 4.
const std::set<long long>& sampleMunicipalities() {
    static const std::set<long long> codes = {3550308, 3509502, 3304557, 3303302, 3106200, 5300108};
    return codes;
}

// Includes kFrigorifico (1011201), the activity of example rule 4.
const std::set<long long>& sampleCnae() {
    static const std::set<long long> codes = {1011201, 4711302, 4930202, 6201501};
    return codes;
}

// Includes kCarcacasBovinas (2011000), the classification used by the example rules.
const std::set<long long>& sampleClassifications() {
    static const std::set<long long> codes = {2011000,  1012100,   2071100,  10063021,
                                              22021000, 101011100, 114031000};
    return codes;
}

// Six IBS and seven CBS levels. The primary key (TRIBUTO, NIVEL) makes a second run fail on the
// first row.
void insertLevels(engine::Connection& connection) {
    engine::Statement insert =
        connection.prepare("INSERT INTO VORNA_FIS.REGRA_NIVEL (TRIBUTO, NIVEL, DESCRICAO) "
                           "VALUES (:TRIBUTO, :NIVEL, :DESCRICAO)");
    for (const Level& level : kLevels) {
        insert.reset();
        insert.bind("TRIBUTO", level.tax);
        insert.bind("NIVEL", level.level);
        insert.bind("DESCRICAO", level.description);
        insert.run();
    }
}

// The single row with ID_CONFIG 1. All four start dates are 2026-01-01, and
// COD_SIT_TRIBUTARIA_IBSCBS_DEV is '000'.
void insertConfiguration(engine::Connection& connection) {
    connection.execute(
        "INSERT INTO VORNA.CONFIG_VORNA (ID_CONFIG, INICIO_REFORMA_TRIBUTARIA, "
        "INICIO_REFORMA_TRIBUTARIA_CTE, INICIO_VIGOR_REF_TRIBUTARIA, VIGOR_REFORMA_TRIBUTARIA_CTE, "
        "COD_SIT_TRIBUTARIA_IBSCBS_DEV) VALUES (1, :INICIO, :INICIO_CTE, :VIGOR, :VIGOR_CTE, "
        "'000')",
        {{"INICIO", date(2026, 1, 1)},
         {"INICIO_CTE", date(2026, 1, 1)},
         {"VIGOR", date(2026, 1, 1)},
         {"VIGOR_CTE", date(2026, 1, 1)}});
}

// kDefaultCompany comes from host_database.h. The company is in SP with city kSaoPaulo, matching
// the sample municipalities.
void insertCompany(engine::Connection& connection) {
    connection.execute(
        "INSERT INTO VORNA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, UF, "
        "ID_CIDADE) "
        "VALUES (:CODIGO, 'Frigorífico São João Ltda', 'Frigorífico São João', 'SP', :CIDADE)",
        {{"CODIGO", kDefaultCompany}, {"CIDADE", kSaoPaulo}});
}

void insertExampleRules(engine::Connection& connection) {
    engine::Statement ibs = connection.prepare(
        "INSERT INTO VORNA_FIS.PARAMETROS_IBS (ID_PARAMETROS_IBS, NIVEL, UF_DESTINO, "
        "MUNICIPIO_DESTINO, ID_CNAE, ID_CLASSIFICACAO_FISCAL, ID_CCLASSTRIB, "
        "CODIGO_SIT_TRIBUTARIA_IBSCBS, USUARIO_CRIACAO, DATA_CRIACAO, USUARIO_ALTERACAO, "
        "DATA_ALTERACAO, ALIQUOTA_UF, ALIQUOTA_MUNICIPIO, ALIQUOTA_TOTAL, ALIQUOTA_REDUCAO, "
        "ALIQUOTA_UF_EFETIVA, ALIQUOTA_MUNICIPIO_EFETIVA, ALIQUOTA_TOTAL_EFETIVA, BASE_CALCULO, "
        "DATA_INICIAL_VIGENCIA, DATA_FINAL_VIGENCIA) VALUES (:ID_PARAMETROS_IBS, :NIVEL, "
        ":UF_DESTINO, :MUNICIPIO_DESTINO, :ID_CNAE, :ID_CLASSIFICACAO_FISCAL, :ID_CCLASSTRIB, "
        ":CODIGO_SIT_TRIBUTARIA_IBSCBS, :USUARIO_CRIACAO, :DATA_CRIACAO, :USUARIO_ALTERACAO, "
        ":DATA_ALTERACAO, :ALIQUOTA_UF, :ALIQUOTA_MUNICIPIO, :ALIQUOTA_TOTAL, :ALIQUOTA_REDUCAO, "
        ":ALIQUOTA_UF_EFETIVA, :ALIQUOTA_MUNICIPIO_EFETIVA, :ALIQUOTA_TOTAL_EFETIVA, "
        ":BASE_CALCULO, :DATA_INICIAL_VIGENCIA, :DATA_FINAL_VIGENCIA)");
    // reduction is a percentage and ufEffective is the resulting state rate. For rule 3: 0.1 × (1
    // − 60/100) = 0.04.
    struct IbsRule {
        RuleKeys keys;
        double reduction, ufEffective;
    };
    // The 2026 test rate: 0.1 % of IBS for the state, none for the municipality.
    const IbsRule ibsRules[] = {
        {{1, 6, noText(), noNumber(), noNumber(), noNumber(), kTributacaoIntegral, "000",
          date(2026, 1, 1), noDate()},
         0,
         0.1},
        {{2, 5, "SP", noNumber(), noNumber(), noNumber(), kTributacaoIntegral, "000",
          date(2026, 1, 1), noDate()},
         0,
         0.1},
        {{3, 3, "SP", noNumber(), noNumber(), kCarcacasBovinas, kAlimentosReducao60, "200",
          date(2026, 1, 1), noDate()},
         60,
         0.04},
        {{4, 1, "SP", kSaoPaulo, kFrigorifico, kCarcacasBovinas, kIncorporacaoExpirada, "220",
          date(2025, 6, 1), date(2025, 12, 31)},
         0,
         0.1},
    };
    // Traced through the resolver for SP, kSaoPaulo, kFrigorifico and kCarcacasBovinas on
    // 2026-03-01. Level 1 finds rule 4, but its validity ended on 2025-12-31, so it is skipped.
    // Level 2 has no rule. Level 3 finds rule 3 (0.04 %). For an operation in a state with no
    // rules, level 6 gives rule 1.
    for (const IbsRule& rule : ibsRules) {
        ibs.reset();
        bindKeys(ibs, "ID_PARAMETROS_IBS", rule.keys);
        ibs.bind("ALIQUOTA_UF", 0.1);
        ibs.bind("ALIQUOTA_MUNICIPIO", 0.0);
        ibs.bind("ALIQUOTA_TOTAL", 0.1);
        ibs.bind("ALIQUOTA_REDUCAO", rule.reduction);
        ibs.bind("ALIQUOTA_UF_EFETIVA", rule.ufEffective);
        ibs.bind("ALIQUOTA_MUNICIPIO_EFETIVA", 0.0);
        // The municipality rate is zero, so the total effective rate equals the state's.
        ibs.bind("ALIQUOTA_TOTAL_EFETIVA", rule.ufEffective);
        ibs.run();
    }

    engine::Statement cbs = connection.prepare(
        "INSERT INTO VORNA_FIS.PARAMETROS_CBS (ID_PARAMETROS_CBS, NIVEL, UF_DESTINO, "
        "MUNICIPIO_DESTINO, ID_CNAE, ID_CLASSIFICACAO_FISCAL, ID_CCLASSTRIB, "
        "CODIGO_SIT_TRIBUTARIA_IBSCBS, USUARIO_CRIACAO, DATA_CRIACAO, USUARIO_ALTERACAO, "
        "DATA_ALTERACAO, ALIQUOTA, ALIQUOTA_REDUCAO, ALIQUOTA_EFETIVA, BASE_CALCULO, "
        "DATA_INICIAL_VIGENCIA, DATA_FINAL_VIGENCIA) VALUES (:ID_PARAMETROS_CBS, :NIVEL, "
        ":UF_DESTINO, :MUNICIPIO_DESTINO, :ID_CNAE, :ID_CLASSIFICACAO_FISCAL, :ID_CCLASSTRIB, "
        ":CODIGO_SIT_TRIBUTARIA_IBSCBS, :USUARIO_CRIACAO, :DATA_CRIACAO, :USUARIO_ALTERACAO, "
        ":DATA_ALTERACAO, :ALIQUOTA, :ALIQUOTA_REDUCAO, :ALIQUOTA_EFETIVA, :BASE_CALCULO, "
        ":DATA_INICIAL_VIGENCIA, :DATA_FINAL_VIGENCIA)");
    // For rule 2: 0.9 × (1 − 60/100) = 0.36.
    struct CbsRule {
        RuleKeys keys;
        double reduction, effective;
    };
    // The 2026 test rate: 0.9 % of CBS.
    const CbsRule cbsRules[] = {
        {{1, 7, noText(), noNumber(), noNumber(), noNumber(), kTributacaoIntegral, "000",
          date(2026, 1, 1), noDate()},
         0,
         0.9},
        {{2, 4, noText(), noNumber(), noNumber(), kCarcacasBovinas, kAlimentosReducao60, "200",
          date(2026, 1, 1), noDate()},
         60,
         0.36},
        {{3, 6, "RJ", noNumber(), noNumber(), noNumber(), kTributacaoIntegral, "000",
          date(2026, 1, 1), date(2026, 12, 31)},
         0,
         0.9},
    };
    // Traced through the resolver: kCarcacasBovinas in any state gives rule 2 at level 4. Another
    // product in RJ during 2026 gives rule 3 at level 6's state step. The same product in another
    // state, or in RJ from 2027 on, falls through to rule 1 at level 7.
    for (const CbsRule& rule : cbsRules) {
        cbs.reset();
        bindKeys(cbs, "ID_PARAMETROS_CBS", rule.keys);
        // The full 0.9 % rate is bound for every CBS rule; only the reduction and the effective
        // rate vary.
        cbs.bind("ALIQUOTA", 0.9);
        cbs.bind("ALIQUOTA_REDUCAO", rule.reduction);
        cbs.bind("ALIQUOTA_EFETIVA", rule.effective);
        cbs.run();
    }
}

} // namespace vorna::hostdb
