// Which rule applies to an operation: the database functions VORNA_FIS.PKG_REGRAS.REGRA_IBS /
// REGRA_CBS and the module's resolver, over one small set of rules covering every level of both
// taxes, run on the same table of operations.
#include "tax/rules/rules_fixture.h"

#include "platform/engine/error.h"
#include "tax/rules/rule_resolver.h"

#include <optional>

namespace vorna::tax {
namespace {

using testing::RulesFixture;

// Only kSaoPaulo has level-1 rules, so Campinas and Rio fall past level 1.
constexpr qint64 kSaoPaulo = 3550308, kCampinas = 3509502, kRio = 3304557;
constexpr qint64 kCnaeA = 4711302, kCnaeB = 1011201;
// kNcmC feeds the duplicate IBS level-3 pair and kNcmD the overlapping CBS level-4 pair; kNcmB
// matches no stored rule.
constexpr qint64 kNcmA = 2011000, kNcmB = 1012100, kNcmC = 10063021, kNcmD = 22021000;
// Negative, so it cannot collide with 0 (no rule) or with a stored key.
constexpr qint64 kConflict = -1; // expected outcome: the uniqueness is broken

struct Op {
    QString state;
    // An empty optional is passed as a null number, and an empty state as null text.
    std::optional<qint64> municipality, activity, classification;
};

struct ResolverCase {
    const char* name;
    Tax tax;
    Op op;
    QDate date;
    qint64 expected; // the rule's key; 0: none; kConflict
    // 0 when no rule applies; for a conflict, the level where the duplicates were found.
    int level = 0;   // the winner's level (or the conflict's)
};

// The rules of every case, stored on the engine of the case.
class ResolverRules : public RulesFixture {
protected:
    // The base SetUp runs before the rules are stored, since storeRule belongs to the fixture it
    // prepares.
    void SetUp() override {
        RulesFixture::SetUp();
        storeRules();
    }

    static engine::Value d(int y, int m, int dd) { return day(QDate(y, m, dd)); }
    // Keys are stored as doubles, matching the numbers fromDatabase binds.
    static engine::Value n(qint64 v) { return engine::Value(static_cast<double>(v)); }

    void storeRules() {
        // open and none stand for a period without an end and a key the rule does not use.
        const auto open = noDate();
        const auto none = noNumber();
        // IBS: one rule per level for SP, with periods that end, start late and stay open.
        storeRule("ibs", 101, 1, "SP", n(kSaoPaulo), d(2026, 1, 1), open, n(kCnaeA), n(kNcmA));
        storeRule("ibs", 102, 2, "SP", none, d(2026, 1, 1), d(2026, 12, 31), n(kCnaeA), n(kNcmA));
        storeRule("ibs", 103, 3, "SP", none, d(2026, 1, 1), open, none, n(kNcmA));
        storeRule("ibs", 104, 4, "SP", none, d(2026, 1, 1), open, n(kCnaeA), none);
        // 105 ends on 31 March and 106 starts on 1 July, which leaves April to June without a
        // level-5 SP rule, so in kJune SP falls through to level 6 (107).
        storeRule("ibs", 105, 5, "SP", none, d(2026, 1, 1), d(2026, 3, 31));
        storeRule("ibs", 106, 5, "SP", none, d(2026, 7, 1), open);
        storeRule("ibs", 107, 6, noText(), none, d(2026, 1, 1), open);
        // Written by other means: two level-3 rules for the same keys and period.
        storeRule("ibs", 108, 3, "RJ", none, d(2026, 1, 1), open, none, n(kNcmC));
        storeRule("ibs", 109, 3, "RJ", none, d(2026, 2, 1), open, none, n(kNcmC));
        // CBS: every level; level 6 with and without a state.
        storeRule("cbs", 201, 1, "SP", n(kSaoPaulo), d(2026, 1, 1), open, n(kCnaeA), n(kNcmA));
        storeRule("cbs", 202, 2, "SP", none, d(2026, 1, 1), open, n(kCnaeA), n(kNcmA));
        storeRule("cbs", 203, 3, noText(), none, d(2026, 1, 1), open, n(kCnaeA), n(kNcmA));
        storeRule("cbs", 204, 4, noText(), none, d(2026, 1, 1), open, none, n(kNcmA));
        storeRule("cbs", 205, 5, noText(), none, d(2026, 1, 1), open, n(kCnaeA), none);
        // 206 needs the state SP; 207 has no state and ends on 30 June, so RJ gets 207 in kJune
        // but falls to level 7 on 1 August.
        storeRule("cbs", 206, 6, "SP", none, d(2026, 1, 1), open);
        storeRule("cbs", 207, 6, noText(), none, d(2026, 1, 1), d(2026, 6, 30));
        storeRule("cbs", 208, 7, noText(), none, d(2026, 1, 1), open);
        // 209 covers only 2025, so CBS finds nothing in 2024.
        storeRule("cbs", 209, 7, noText(), none, d(2025, 1, 1), d(2025, 12, 31));
        // 211 overlaps 210 only in May 2026: 10 May is a conflict, and kJune gives 210.
        storeRule("cbs", 210, 4, noText(), none, d(2026, 1, 1), open, none, n(kNcmD));
        storeRule("cbs", 211, 4, noText(), none, d(2026, 5, 1), d(2026, 5, 31), none, n(kNcmD));
    }

    // The database function, as an invoicing statement would call it.
    std::optional<qint64> fromDatabase(const ResolverCase& c, std::string* error) {
        // Both functions take state, city, CNAE, NCM and date, in that order.
        const std::string function =
            c.tax == Tax::IBS ? "vorna_fis.pkg_regras.regra_ibs" : "vorna_fis.pkg_regras.regra_cbs";
        auto number = [](const std::optional<qint64>& v) {
            return v ? engine::Value(static_cast<double>(*v)) : noNumber();
        };
        try {
            const engine::Value v = host().queryValue(
                "select " + function + "(:uf, :cidade, :cnae, :ncm, :data) regra from dual",
                {{"uf", c.op.state.isEmpty() ? noText() : engine::Value(c.op.state.toStdString())},
                 {"cidade", number(c.op.municipality)},
                 {"cnae", number(c.op.activity)},
                 {"ncm", number(c.op.classification)},
                 {"data", day(c.date)}});
            // A null result becomes nullopt, the same as an error; the caller tells the two apart
            // by the error text.
            return v.isNull() ? std::nullopt : std::optional<qint64>(v.toInt());
        } catch (const engine::Error& e) {
            *error = e.what();
            return std::nullopt;
        }
    }

    static Resolution fromModule(const ResolverCase& c) {
        return resolveRule(describe(c.tax), {c.op.state, c.op.municipality, c.op.activity,
                                             c.op.classification, c.date});
    }
};

// The database function and the module's resolver read the same rules on each engine: the
// file's functions are the engine's stored routines, the server's its own functions.
class RuleResolver : public testing::OnEachEngineWith<ResolverRules, ResolverCase> {};
// Runs per engine only: these tests build their own operations but still get the rules of
// storeRules.
class RuleResolverExplanation : public testing::OnEachEngine<ResolverRules> {};

// Falls inside the level-5 gap, before 207 ends and after 211 ends.
const QDate kJune(2026, 6, 15);

TEST_P(RuleResolver, DatabaseFunctionAndModuleAgree) {
    // testCase() gives the case half of the engine-and-case parameter.
    const ResolverCase& c = testCase();
    std::string error;
    const std::optional<qint64> stored = fromDatabase(c, &error);
    const Resolution resolved = fromModule(c);
    // A conflict must show the same way on both sides: no rule plus an error from the function,
    // and conflict() with no rule from the module.
    if (c.expected == kConflict) {
        EXPECT_FALSE(stored.has_value());
        EXPECT_NE(error.find("Mais de uma regra"), std::string::npos) << error;
        EXPECT_TRUE(resolved.conflict());
        EXPECT_FALSE(resolved.rule.has_value());
        // Both name the same rules in the same words.
        EXPECT_EQ(QString::fromStdString(error), resolved.conflictMessage);
    } else {
        EXPECT_EQ(error, "");
        // value_or(0) lets an expected 0 stand for no rule on both sides.
        EXPECT_EQ(stored.value_or(0), c.expected);
        EXPECT_EQ(resolved.rule.value_or(0), c.expected) << resolved.conflictMessage.toStdString();
        EXPECT_FALSE(resolved.conflict());
    }
    // Checked in both branches: the winner's level, the conflict's level, or 0.
    EXPECT_EQ(resolved.level, c.level);
}

// Boundaries pinned by these cases: lower-case "sp" still matches SP; a rule's first and last days
// lie inside its period (1 July gives 106, 31 December gives 102), and the day after a last day
// falls to the next level; an open end stays valid years later. An empty CBS state skips 206 and
// takes 207, the level-6 rule without a state.
INSTANTIATE_TEST_SUITE_P(
    Operations, RuleResolver,
    testing::eachEngineWith(::testing::Values(
        ResolverCase{"ibs_level1", Tax::IBS, {"SP", kSaoPaulo, kCnaeA, kNcmA}, kJune, 101, 1},
        ResolverCase{"ibs_level1_lower_case_state",
                     Tax::IBS,
                     {"sp", kSaoPaulo, kCnaeA, kNcmA},
                     kJune,
                     101,
                     1},
        ResolverCase{"ibs_level2", Tax::IBS, {"SP", kCampinas, kCnaeA, kNcmA}, kJune, 102, 2},
        ResolverCase{"ibs_level2_on_its_last_day",
                     Tax::IBS,
                     {"SP", kCampinas, kCnaeA, kNcmA},
                     QDate(2026, 12, 31),
                     102,
                     2},
        ResolverCase{"ibs_level2_ended_gives_level3",
                     Tax::IBS,
                     {"SP", kCampinas, kCnaeA, kNcmA},
                     QDate(2027, 1, 1),
                     103,
                     3},
        ResolverCase{"ibs_open_end_years_later",
                     Tax::IBS,
                     {"SP", kSaoPaulo, kCnaeA, kNcmA},
                     QDate(2040, 1, 1),
                     101,
                     1},
        ResolverCase{"ibs_level3", Tax::IBS, {"SP", kCampinas, kCnaeB, kNcmA}, kJune, 103, 3},
        ResolverCase{
            "ibs_level4_without_municipality", Tax::IBS, {"SP", {}, kCnaeA, kNcmB}, kJune, 104, 4},
        ResolverCase{"ibs_level5_in_its_period",
                     Tax::IBS,
                     {"SP", {}, kCnaeB, kNcmB},
                     QDate(2026, 2, 1),
                     105,
                     5},
        ResolverCase{
            "ibs_level5_outside_both_periods", Tax::IBS, {"SP", {}, kCnaeB, kNcmB}, kJune, 107, 6},
        ResolverCase{"ibs_level5_on_its_first_day",
                     Tax::IBS,
                     {"SP", {}, kCnaeB, kNcmB},
                     QDate(2026, 7, 1),
                     106,
                     5},
        ResolverCase{"ibs_level6_without_any_key", Tax::IBS, {"", {}, {}, {}}, kJune, 107, 6},
        ResolverCase{"ibs_no_rule_before_every_start",
                     Tax::IBS,
                     {"SP", kSaoPaulo, kCnaeA, kNcmA},
                     QDate(2025, 12, 31),
                     0,
                     0},
        ResolverCase{"ibs_two_valid_level3_rules",
                     Tax::IBS,
                     {"RJ", kRio, kCnaeA, kNcmC},
                     kJune,
                     kConflict,
                     3},
        ResolverCase{"ibs_only_one_of_them_valid",
                     Tax::IBS,
                     {"RJ", kRio, kCnaeA, kNcmC},
                     QDate(2026, 1, 15),
                     108,
                     3},
        ResolverCase{"cbs_level1", Tax::CBS, {"SP", kSaoPaulo, kCnaeA, kNcmA}, kJune, 201, 1},
        ResolverCase{"cbs_level2", Tax::CBS, {"SP", kCampinas, kCnaeA, kNcmA}, kJune, 202, 2},
        ResolverCase{"cbs_level3", Tax::CBS, {"RJ", kRio, kCnaeA, kNcmA}, kJune, 203, 3},
        ResolverCase{"cbs_level4", Tax::CBS, {"RJ", {}, kCnaeB, kNcmA}, kJune, 204, 4},
        ResolverCase{"cbs_level5", Tax::CBS, {"RJ", {}, kCnaeA, kNcmB}, kJune, 205, 5},
        ResolverCase{
            "cbs_level6_for_the_state", Tax::CBS, {"SP", {}, kCnaeB, kNcmB}, kJune, 206, 6},
        ResolverCase{
            "cbs_level6_without_state", Tax::CBS, {"RJ", {}, kCnaeB, kNcmB}, kJune, 207, 6},
        ResolverCase{"cbs_unknown_state_takes_level6_without_state",
                     Tax::CBS,
                     {"", {}, {}, {}},
                     kJune,
                     207,
                     6},
        ResolverCase{"cbs_level7", Tax::CBS, {"RJ", {}, kCnaeB, kNcmB}, QDate(2026, 8, 1), 208, 7},
        ResolverCase{"cbs_level7_of_an_earlier_year",
                     Tax::CBS,
                     {"RJ", {}, kCnaeB, kNcmB},
                     QDate(2025, 6, 1),
                     209,
                     7},
        ResolverCase{"cbs_no_rule", Tax::CBS, {"RJ", {}, kCnaeB, kNcmB}, QDate(2024, 6, 1), 0, 0},
        ResolverCase{"cbs_two_valid_level4_rules",
                     Tax::CBS,
                     {"RJ", {}, kCnaeB, kNcmD},
                     QDate(2026, 5, 10),
                     kConflict,
                     4},
        ResolverCase{"cbs_one_of_them_ended", Tax::CBS, {"RJ", {}, kCnaeB, kNcmD}, kJune, 210, 4})),
    testing::engineAndCaseName<ResolverCase>([](const ResolverCase& c) { return c.name; }));

// The finding of each step, in step order, so whole sequences can be compared.
std::vector<StepFinding> findings(const Resolution& r) {
    std::vector<StepFinding> out;
    for (const ResolutionStep& s : r.steps)
        out.push_back(s.finding);
    return out;
}

using F = StepFinding;

TEST_P(RuleResolverExplanation, NamesWhatEveryLevelFound) {
    // Level 5 has two rules for SP, neither valid in June: level 6 wins.
    const Resolution r = fromModule({"", Tax::IBS, {"SP", kCampinas, kCnaeB, kNcmB}, kJune, 0});
    // Levels 1 to 4 each miss on a key: 101 wants São Paulo, 102 and 104 want kCnaeA, and 103
    // wants kNcmA.
    EXPECT_EQ(findings(r), (std::vector<F>{F::NoRule, F::NoRule, F::NoRule, F::NoRule,
                                           F::OutsideValidity, F::Winner}));
    EXPECT_EQ(r.steps[4].expiredRules, (std::vector<qint64>{105, 106}));
    EXPECT_EQ(r.steps[5].validRules, (std::vector<qint64>{107}));
    // Level 2 lists only the keys it uses, with the municipality left out.
    EXPECT_EQ(r.steps[1].keys,
              (std::vector<RuleKey>{RuleKey::State, RuleKey::Activity, RuleKey::Classification}));
}

TEST_P(RuleResolverExplanation, LevelsAfterTheWinnerAreSuperseded) {
    // Campinas misses 101 at level 1 and 102 wins at level 2; levels 3, 4 and 6 have matching
    // rules but are Superseded, while level 5 still reports OutsideValidity because its rules are
    // not valid in kJune.
    const Resolution r = fromModule({"", Tax::IBS, {"SP", kCampinas, kCnaeA, kNcmA}, kJune, 0});
    EXPECT_EQ(findings(r), (std::vector<F>{F::NoRule, F::Winner, F::Superseded, F::Superseded,
                                           F::OutsideValidity, F::Superseded}));
}

TEST_P(RuleResolverExplanation, CbsLevel6LooksForTheStateThenForNone) {
    const Resolution r = fromModule({"", Tax::CBS, {"SP", {}, kCnaeB, kNcmB}, kJune, 0});
    // Eight steps for seven CBS levels: level 6 is tried twice, first with the state and then
    // without it.
    ASSERT_EQ(r.steps.size(), 8u);
    EXPECT_EQ(r.steps[5].level, 6);
    EXPECT_FALSE(r.steps[5].withoutState);
    EXPECT_EQ(r.steps[5].keys, std::vector<RuleKey>{RuleKey::State});
    EXPECT_TRUE(r.steps[6].withoutState);
    EXPECT_TRUE(r.steps[6].keys.empty());
    // 206 matches SP at the first level-6 step, so the stateless level-6 step and level 7 are
    // Superseded.
    EXPECT_EQ(findings(r), (std::vector<F>{F::NoRule, F::NoRule, F::NoRule, F::NoRule, F::NoRule,
                                           F::Winner, F::Superseded, F::Superseded}));
}

TEST_P(RuleResolverExplanation, AKeyTheOperationLacksIsMarked) {
    const Resolution r = fromModule({"", Tax::IBS, {"SP", {}, kCnaeA, kNcmB}, kJune, 0});
    // Level 1 needs the municipality the operation lacks, and level 2 does not use it; the winner
    // is 104, since 103 wants kNcmA.
    EXPECT_TRUE(r.steps[0].missingKey);
    EXPECT_FALSE(r.steps[1].missingKey);
    EXPECT_EQ(r.rule.value_or(0), 104);
}

// Callable inside any statement: a join picks the applicable rule's CST for every operation.
TEST_P(RuleResolverExplanation, DatabaseFunctionWorksInsideAJoin) {
    host().execute("create table vorna_fis.operacao_teste (id number, uf varchar2(2), "
                   "cidade number, cnae number, ncm number)");
    host().execute("insert into vorna_fis.operacao_teste values (1, 'SP', 3550308, 4711302, "
                   "2011000)");
    host().execute("insert into vorna_fis.operacao_teste values (2, 'SP', 3509502, 1011201, "
                   "2011000)");
    host().execute("insert into vorna_fis.operacao_teste values (3, 'AC', null, null, null)");
    // A left join keeps an operation whose rule id finds no row; its null id reads as 0 below.
    engine::Statement s = host().prepare(
        "select o.id, p.id_parametros_ibs from vorna_fis.operacao_teste o "
        "left join vorna_fis.parametros_ibs p on p.id_parametros_ibs = "
        "vorna_fis.pkg_regras.regra_ibs(o.uf, o.cidade, o.cnae, o.ncm, :data) order by o.id");
    s.bind("data", day(kJune));
    std::vector<std::pair<qint64, qint64>> rows;
    while (s.step())
        rows.emplace_back(s.column(0).toInt(), s.column(1).isNull() ? 0 : s.column(1).toInt());
    // Operation 1 hits level 1 (101), operation 2 with Campinas and kCnaeB reaches level 3 (103),
    // and AC with no keys gets the level-6 rule without a state (107).
    EXPECT_EQ(rows, (std::vector<std::pair<qint64, qint64>>{{1, 101}, {2, 103}, {3, 107}}));
}

TEST_P(RuleResolverExplanation, DatabaseFunctionWithoutDateUsesToday) {
    // The date argument is null; the module gets today's date for the same operation and must name
    // the same rule.
    const engine::Value v = host().queryValue(
        "select vorna_fis.pkg_regras.regra_cbs('SP', null, null, null, null) from dual");
    const Resolution r = fromModule({"", Tax::CBS, {"SP", {}, {}, {}}, QDate::currentDate(), 0});
    EXPECT_EQ(v.isNull() ? 0 : v.toInt(), r.rule.value_or(0));
    // A rule must also exist today, so the equality cannot pass with both sides finding nothing.
    EXPECT_FALSE(v.isNull());
}

INSTANTIATE_TEST_SUITE_P(Engines, RuleResolverExplanation, testing::eachEngine(),
                         testing::engineName);

} // namespace
} // namespace vorna::tax
