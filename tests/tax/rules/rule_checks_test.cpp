// The checks before a rule is posted, case by case: message, focused column, order.
#include "tax/rules/rule_checks.h"

#include <gtest/gtest.h>

#include <map>

namespace vorna::tax {
namespace {

using Row = std::map<QString, engine::Value>;

// A complete rule of level 1 that passes every check.
Row fullRow(Tax tax) {
    // Level 1 requires all four keys for both taxes (see LevelTable below), so every key is
    // filled; each case then nulls or changes only what it tests.
    Row r{{"NIVEL", engine::Value(1)},
          {"UF_DESTINO", "SP"},
          {"MUNICIPIO_DESTINO", 3550308.0},
          {"ID_CNAE", 1011201.0},
          {"ID_CLASSIFICACAO_FISCAL", 5.0},
          {"ID_CCLASSTRIB", engine::Value(1)},
          {"CODIGO_SIT_TRIBUTARIA_IBSCBS", "000"}};
    // IBS carries a state rate and a municipal rate, CBS a single ALIQUOTA; the rate-limit cases
    // override these names.
    if (tax == Tax::IBS) {
        r["ALIQUOTA_UF"] = 10.0;
        r["ALIQUOTA_MUNICIPIO"] = 5.0;
    } else {
        r["ALIQUOTA"] = 8.8;
    }
    return r;
}

// Hands the map to checkRuleRow as a field lookup; an absent field yields a default engine::Value,
// the same as kNull, so a column missing from the row and a column set to null are checked alike.
std::optional<CheckFailure> check(Tax tax, const Row& row) {
    return checkRuleRow(describe(tax), [&](const QString& f) {
        auto it = row.find(f);
        return it == row.end() ? engine::Value() : it->second;
    });
}

// One check case: its changes overwrite or add entries of fullRow(tax); a null message means the
// row must pass, and focus and rateLimit are compared only when a failure is expected.
struct Case {
    const char* name;
    Tax tax;
    std::map<QString, engine::Value> changes; // applied to the full row
    const char* message;                      // nullptr: passes
    const char* focus;
    // True only where a rate above 100% is the failure.
    bool rateLimit = false;
};

const engine::Value kNull;

class RuleChecks : public ::testing::TestWithParam<Case> {};

// Only the first failure comes back, so cases with two faults pin which check runs first.
TEST_P(RuleChecks, MessageAndFocus) {
    const Case& c = GetParam();
    Row row = fullRow(c.tax);
    for (const auto& [k, v] : c.changes)
        row[k] = v;
    const auto failure = check(c.tax, row);
    if (!c.message) {
        // The streamed message is evaluated only when the expectation fails, that is when failure
        // holds a value, so the dereference never meets an empty optional.
        EXPECT_FALSE(failure.has_value()) << failure->message.toStdString();
        return;
    }
    // ASSERT rather than EXPECT, because the lines below dereference failure.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, QString::fromUtf8(c.message));
    EXPECT_EQ(failure->focusColumn, QString::fromUtf8(c.focus));
    EXPECT_EQ(failure->rateLimit, c.rateLimit);
}

const char* kRegra = "É obrigatório informar o campo \"Regra\"";
// Expected when CBS level 1 lacks the municipality.
const char* kMunicipio = "É obrigatório informar o campo \"Município Destino\"";
// IBS level 4 and CBS level 5 require the activity; IBS level 3 does not use it, so its row
// without CNAE passes.
const char* kCnae = "É obrigatório informar o campo \"CNAE\"";
// IBS level 2 and CBS level 4 require the classification.
const char* kNcm = "É obrigatório informar o campo \"NCM\"";
const char* kClass = "É obrigatório informar o campo \"cClassTrib\"";
// For IBS a blank CST fails with the focus on ID_CCLASSTRIB; for CBS a single space passes, and
// the CBS cClassTrib focus is pinned in its own letter case.
const char* kCst = "É obrigatório informar o campo \"CST\"";
// The limit is strictly above 100: 100 and -5 pass, 100.0001 fails; with both IBS rates over, the
// state rate is reported first.
const char* kUfLimit = "O valor informado para o campo Alíq. UF (%) não pode ser maior que 100%.";
const char* kMunLimit =
    "O valor informado para o campo Alíq. Município (%) não pode ser maior que 100%.";
const char* kCbsLimit = "O valor informado para o campo Alíquota (%) não pode ser maior que 100%.";

// The mixed cases fix the order of the checks: a null level reports Regra before the missing
// state, and a missing state comes before a missing cClassTrib. Levels outside the tax's table
// (IBS 0, 7, 9; CBS 0, 8) give Regra whatever the keys. IBS level 6 and CBS level 7 use no key and
// pass with every key null, and CBS level 6 passes without a state because the state is optional
// there. A null CBS rate passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleChecks,
    ::testing::Values(
        Case{"complete_ibs", Tax::IBS, {}, nullptr, ""},
        Case{"complete_cbs", Tax::CBS, {}, nullptr, ""},
        Case{"no_level",
             Tax::IBS,
             {{"NIVEL", kNull}, {"UF_DESTINO", kNull}},
             kRegra,
             "DESCRICAO_REGRA_NIVEL"},
        Case{"blank_state",
             Tax::IBS,
             {{"UF_DESTINO", "  "}},
             "É obrigatório informar o campo \"UF Destino\"",
             "UF_DESTINO"},
        Case{"ibs_level6_no_keys",
             Tax::IBS,
             {{"NIVEL", engine::Value(6)},
              {"UF_DESTINO", kNull},
              {"MUNICIPIO_DESTINO", kNull},
              {"ID_CNAE", kNull},
              {"ID_CLASSIFICACAO_FISCAL", kNull}},
             nullptr,
             ""},
        // A level outside the tax's table is no rule, whatever keys the row has.
        Case{"ibs_level9_is_no_rule",
             Tax::IBS,
             {{"NIVEL", engine::Value(9)}},
             kRegra,
             "DESCRICAO_REGRA_NIVEL"},
        Case{"ibs_level7_is_no_rule",
             Tax::IBS,
             {{"NIVEL", engine::Value(7)},
              {"UF_DESTINO", kNull},
              {"MUNICIPIO_DESTINO", kNull},
              {"ID_CNAE", kNull},
              {"ID_CLASSIFICACAO_FISCAL", kNull}},
             kRegra,
             "DESCRICAO_REGRA_NIVEL"},
        Case{"ibs_level0_is_no_rule",
             Tax::IBS,
             {{"NIVEL", engine::Value(0)}},
             kRegra,
             "DESCRICAO_REGRA_NIVEL"},
        Case{"cbs_level0_is_no_rule",
             Tax::CBS,
             {{"NIVEL", engine::Value(0)},
              {"UF_DESTINO", kNull},
              {"MUNICIPIO_DESTINO", kNull},
              {"ID_CNAE", kNull},
              {"ID_CLASSIFICACAO_FISCAL", kNull}},
             kRegra,
             "DESCRICAO_REGRA_NIVEL"},
        Case{"cbs_level8_is_no_rule",
             Tax::CBS,
             {{"NIVEL", engine::Value(8)}},
             kRegra,
             "DESCRICAO_REGRA_NIVEL"},
        Case{"cbs_level7_no_keys",
             Tax::CBS,
             {{"NIVEL", engine::Value(7)},
              {"UF_DESTINO", kNull},
              {"MUNICIPIO_DESTINO", kNull},
              {"ID_CNAE", kNull},
              {"ID_CLASSIFICACAO_FISCAL", kNull}},
             nullptr,
             ""},
        Case{"level1_no_city",
             Tax::CBS,
             {{"MUNICIPIO_DESTINO", kNull}},
             kMunicipio,
             "MUNICIPIO_DESTINO"},
        Case{"ibs_level4_no_cnae",
             Tax::IBS,
             {{"NIVEL", engine::Value(4)}, {"MUNICIPIO_DESTINO", kNull}, {"ID_CNAE", kNull}},
             kCnae,
             "ID_CNAE"},
        Case{"ibs_level3_no_cnae",
             Tax::IBS,
             {{"NIVEL", engine::Value(3)}, {"MUNICIPIO_DESTINO", kNull}, {"ID_CNAE", kNull}},
             nullptr,
             ""},
        Case{"cbs_level5_no_cnae",
             Tax::CBS,
             {{"NIVEL", engine::Value(5)}, {"UF_DESTINO", kNull}, {"ID_CNAE", kNull}},
             kCnae,
             "ID_CNAE"},
        Case{"cbs_level6_no_state",
             Tax::CBS,
             {{"NIVEL", engine::Value(6)}, {"UF_DESTINO", kNull}},
             nullptr,
             ""},
        Case{"cbs_level2_no_state",
             Tax::CBS,
             {{"NIVEL", engine::Value(2)}, {"UF_DESTINO", kNull}},
             "É obrigatório informar o campo \"UF Destino\"",
             "UF_DESTINO"},
        Case{"ibs_level2_no_ncm",
             Tax::IBS,
             {{"NIVEL", engine::Value(2)}, {"ID_CLASSIFICACAO_FISCAL", kNull}},
             kNcm,
             "ID_CLASSIFICACAO_FISCAL"},
        Case{"cbs_level4_no_ncm",
             Tax::CBS,
             {{"NIVEL", engine::Value(4)},
              {"UF_DESTINO", kNull},
              {"ID_CNAE", kNull},
              {"ID_CLASSIFICACAO_FISCAL", kNull}},
             kNcm,
             "ID_CLASSIFICACAO_FISCAL"},
        Case{"no_classtrib_ibs", Tax::IBS, {{"ID_CCLASSTRIB", kNull}}, kClass, "ID_CCLASSTRIB"},
        Case{"no_classtrib_cbs", Tax::CBS, {{"ID_CCLASSTRIB", kNull}}, kClass, "ID_cCLASSTRIB"},
        Case{"blank_cst_ibs",
             Tax::IBS,
             {{"CODIGO_SIT_TRIBUTARIA_IBSCBS", " "}},
             kCst,
             "ID_CCLASSTRIB"},
        Case{"blank_cst_cbs_is_not_null",
             Tax::CBS,
             {{"CODIGO_SIT_TRIBUTARIA_IBSCBS", " "}},
             nullptr,
             ""},
        Case{"state_first",
             Tax::IBS,
             {{"UF_DESTINO", kNull}, {"ID_CCLASSTRIB", kNull}},
             "É obrigatório informar o campo \"UF Destino\"",
             "UF_DESTINO"},
        Case{"uf_rate_100", Tax::IBS, {{"ALIQUOTA_UF", 100.0}}, nullptr, ""},
        Case{"uf_rate_negative", Tax::IBS, {{"ALIQUOTA_UF", -5.0}}, nullptr, ""},
        Case{"uf_rate_over", Tax::IBS, {{"ALIQUOTA_UF", 100.0001}}, kUfLimit, "ALIQUOTA_UF", true},
        Case{"both_rates_over",
             Tax::IBS,
             {{"ALIQUOTA_UF", 101.0}, {"ALIQUOTA_MUNICIPIO", 200.0}},
             kUfLimit,
             "ALIQUOTA_UF",
             true},
        Case{"municipal_rate_over",
             Tax::IBS,
             {{"ALIQUOTA_MUNICIPIO", 150.0}},
             kMunLimit,
             "ALIQUOTA_MUNICIPIO",
             true},
        Case{"cbs_rate_over", Tax::CBS, {{"ALIQUOTA", 100.5}}, kCbsLimit, "ALIQUOTA", true},
        Case{"empty_rate_passes", Tax::CBS, {{"ALIQUOTA", kNull}}, nullptr, ""}),
    [](const ::testing::TestParamInfo<Case>& testInfo) {
        // gtest needs each generated name to be unique and made only of letters, digits and
        // underscores, so every new case needs a name of that form.
        return std::string(testInfo.param.name);
    });

TEST(LevelTable, KeysOfEachLevel) {
    // The level table written out as "state municipality activity classification".
    auto describeLevel = [](const TaxDescription& tax, int level) {
        QString s;
        for (RuleKey key : kRuleKeys) {
            const auto e = tax.levels.entry(level);
            const KeyUse use = e ? e->use(key) : KeyUse::NotUsed;
            s += use == KeyUse::Required ? 'R' : use == KeyUse::Optional ? 'O' : '-';
        }
        return s;
    };
    // IBS level 4 "R-R-", for example, requires the state and the activity and ignores the
    // municipality and the classification.
    const QStringList ibsLevels = {"RRRR", "R-RR", "R--R", "R-R-", "R---", "----"};
    // CBS level 6 "O---" holds the only optional key in either table.
    const QStringList cbsLevels = {"RRRR", "R-RR", "--RR", "---R", "--R-", "O---", "----"};
    // The counts are checked first, so the loops below cover each table exactly.
    ASSERT_EQ(ibs().levels.levelCount(), 6);
    ASSERT_EQ(cbs().levels.levelCount(), 7);
    for (int l = 1; l <= 6; ++l)
        EXPECT_EQ(describeLevel(ibs(), l), ibsLevels[l - 1]) << "IBS level " << l;
    for (int l = 1; l <= 7; ++l)
        EXPECT_EQ(describeLevel(cbs(), l), cbsLevels[l - 1]) << "CBS level " << l;
    // Levels are numbered from 1; neither zero nor the first number past the count has an entry.
    EXPECT_FALSE(ibs().levels.entry(0));
    EXPECT_FALSE(ibs().levels.entry(7));
    EXPECT_FALSE(cbs().levels.entry(8));
}

} // namespace
} // namespace vorna::tax
