// The conflict check against stored rules and the server's rate arithmetic, on each engine.
#include "tax/rules/rules_fixture.h"

#include "tax/rules/conflict_check.h"
#include "tax/rules/rate_calculation.h"

namespace vorna::tax {
namespace {

using testing::eachEngine;
using testing::engineName;
using testing::OnEachEngine;
using testing::RulesFixture;

class ConflictCheck : public OnEachEngine<RulesFixture> {
protected:
    QDate today = QDate::currentDate();

    // The candidate's period comes from a row set of its own ("N").
    bool conflicts(const TaxDescription& tax, ConflictCandidate c, const QDate& from,
                   const QDate& to) {
        dataset::Query row;
        row.setDatabaseName("Data_Base");
        row.setSql(QStringList{"select :ini data_inicial_vigencia, :fim data_final_vigencia",
                               "  from dual"});
        row.setParam("INI", from.isValid() ? day(from) : noDate());
        row.setParam("FIM", to.isValid() ? day(to) : noDate());
        row.open();
        return ruleInConflict(tax, c, {"N", &row});
    }
    static ConflictCandidate candidate(int level, const QString& uf, double key = 900) {
        ConflictCandidate c;
        c.level = level;
        c.state = uf;
        c.key = key;
        return c;
    }
};

// A stored level-5 rule for SP since some months ago without a last day: a new one starting in
// the future without a last day counts until today, which lies inside the stored period.
TEST_P(ConflictCheck, OpenEndedCandidateCountsUntilToday) {
    storeRule("ibs", 10, 5, "SP", noNumber(), day(today.addMonths(-2)), noDate());
    EXPECT_TRUE(conflicts(ibs(), candidate(5, "SP"), today.addMonths(3), QDate()));
    EXPECT_FALSE(conflicts(ibs(), candidate(5, "RJ"), today.addMonths(3), QDate()));
    EXPECT_FALSE(conflicts(ibs(), candidate(4, "SP"), today.addMonths(3), QDate()));
    // The rule itself is never a conflict.
    EXPECT_FALSE(conflicts(ibs(), candidate(5, "SP", 10), today.addMonths(3), QDate()));
    // The CBS table is another table.
    EXPECT_FALSE(conflicts(cbs(), candidate(5, "SP"), today.addMonths(3), QDate()));
}

TEST_P(ConflictCheck, PeriodThatContainsTheStoredOneIsNotReported) {
    const int y = today.year() - 1;
    storeRule("ibs", 10, 5, "SP", noNumber(), day(QDate(y, 3, 1)), day(QDate(y, 3, 31)));
    EXPECT_FALSE(conflicts(ibs(), candidate(5, "SP"), QDate(y, 1, 1), QDate(y, 12, 31)));
    EXPECT_TRUE(conflicts(ibs(), candidate(5, "SP"), QDate(y, 1, 1), QDate(y, 3, 1)));
    EXPECT_TRUE(conflicts(ibs(), candidate(5, "SP"), QDate(y, 3, 31), QDate(y, 12, 31)));
    EXPECT_FALSE(conflicts(ibs(), candidate(5, "SP"), QDate(y, 4, 1), QDate(y, 12, 31)));
}

TEST_P(ConflictCheck, EmptyKeyOfTheCandidateMatchesAnyStoredValue) {
    const QDate from = today.addDays(-10);
    storeRule("cbs", 20, 1, "SP", 3550308.0, day(from), noDate(), 1011201.0, 2011000.0);
    storeRule("cbs", 21, 1, "SP", noNumber(), day(from), noDate(), 1011201.0, 2011000.0);
    ConflictCandidate c = candidate(1, "SP");
    c.activity = 1011201;
    c.classification = 2011000;
    c.municipality = 0; // any: both stored rules match
    EXPECT_TRUE(conflicts(cbs(), c, today, QDate()));
    c.municipality = 3509502; // Campinas: neither the SP city nor the rule without one
    EXPECT_FALSE(conflicts(cbs(), c, today, QDate()));
    c.municipality = 3550308;
    EXPECT_TRUE(conflicts(cbs(), c, today, QDate()));
}

TEST_P(ConflictCheck, StoredRuleStartingAfterTodayWithoutEndConflictsWithNothing) {
    storeRule("ibs", 10, 6, noText(), noNumber(), day(today.addDays(30)), noDate());
    EXPECT_FALSE(conflicts(ibs(), candidate(6, ""), today.addDays(31), today.addDays(60)));
}

TEST_P(ConflictCheck, RuleWithoutFirstDayCountsFromTheReformStart) {
    host().execute("update vorna.config_vorna set inicio_reforma_tributaria = :d",
                   {{"d", day(QDate(2026, 1, 1))}});
    storeRule("ibs", 10, 5, "SP", noNumber(), noDate(), day(QDate(2026, 1, 31)));
    EXPECT_TRUE(conflicts(ibs(), candidate(5, "SP"), QDate(2025, 6, 1), QDate(2026, 1, 1)));
    EXPECT_FALSE(conflicts(ibs(), candidate(5, "SP"), QDate(2025, 6, 1), QDate(2025, 12, 31)));
}

TEST_P(ConflictCheck, PeriodSourceSStartsTodayWithoutEnd) {
    storeRule("ibs", 10, 5, "SP", noNumber(), day(today.addDays(-5)), day(today.addDays(5)));
    EXPECT_TRUE(ruleInConflict(ibs(), candidate(5, "SP"), {"S", nullptr}));
    storeRule("ibs", 11, 5, "RJ", noNumber(), day(today.addDays(-5)), day(today.addDays(-1)));
    EXPECT_FALSE(ruleInConflict(ibs(), candidate(5, "RJ"), {"S", nullptr}));
}

class RateArithmetic : public OnEachEngine<RulesFixture> {};

TEST_P(RateArithmetic, ComputedByTheServer) {
    EXPECT_DOUBLE_EQ(effectiveRate(10, 60), 4);
    EXPECT_DOUBLE_EQ(effectiveRate(10, 150), 5);
    EXPECT_DOUBLE_EQ(effectiveRate(10, 0), 10);
    EXPECT_DOUBLE_EQ(addRates(-1, 0), 1);
    EXPECT_DOUBLE_EQ(addRates(0.1, 0.05), 0.15);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConflictCheck, eachEngine(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, RateArithmetic, eachEngine(), engineName);

} // namespace
} // namespace vorna::tax
