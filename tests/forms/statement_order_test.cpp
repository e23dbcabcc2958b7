// The order clause rewrite of CliqueTitulo.
#include "forms/statement_order.h"

#include <gtest/gtest.h>

namespace vorna::forms {
namespace {

// One rewrite case: a title used as the test name, the statement lines, the field clicked, and the
// lines expected back.
struct OrderCase {
    const char* title;
    QStringList statement;
    const char* field;
    QStringList expected;
};

class StatementOrder : public ::testing::TestWithParam<OrderCase> {};

// statementOrderedBy returns the whole rewritten list, so each case compares its full output.
TEST_P(StatementOrder, ReplacesFromTheLastMarkerOn) {
    EXPECT_EQ(statementOrderedBy(GetParam().statement, GetParam().field), GetParam().expected);
}

// W and O are the two marker lines that the rewrite both looks for and writes.
const QString W = "/* Clausula WHERE */";
const QString O = "/* Clausula ORDER BY */";

// No order marker: W, O and the clause are appended. With markers, everything after the last O
// becomes the one clause. A marker on the first line is not counted. A marker inside a line
// replaces that line with O alone. A double quote in the field is doubled inside the quoted name.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementOrder,
    ::testing::Values(OrderCase{"NoMarkers",
                                {"select a, b", "from t"},
                                "A",
                                {"select a, b", "from t", W, O, "ORDER BY \"A\""}},
                      OrderCase{"SecondClickReplacesOnlyTheOrder",
                                {"select a, b", "from t", W, O, "ORDER BY \"A\""},
                                "B",
                                {"select a, b", "from t", W, O, "ORDER BY \"B\""}},
                      OrderCase{"MarkerFollowedByTwoOrderLines",
                                {"select a", "from t", "where x = 1", O, "order by a,", "  b"},
                                "A",
                                {"select a", "from t", "where x = 1", O, "ORDER BY \"A\""}},
                      OrderCase{"TwoMarkersKeepTheFirst",
                                {"select a", O, "x", O, "order by b"},
                                "A",
                                {"select a", O, "x", O, "ORDER BY \"A\""}},
                      OrderCase{"FirstLineNeverCounts",
                                {O + " select a", "from t"},
                                "A",
                                {O + " select a", "from t", W, O, "ORDER BY \"A\""}},
                      OrderCase{"MarkerInsideALine",
                                {"select a", "from t -- " + O, "order by b"},
                                "A",
                                {"select a", O, "ORDER BY \"A\""}},
                      OrderCase{"QuoteInTheNameIsDoubled",
                                {"select 1 \"a\"\"b\" from t"},
                                "a\"b",
                                {"select 1 \"a\"\"b\" from t", W, O, "ORDER BY \"a\"\"b\""}}),
    [](const auto& testInfo) { return std::string(testInfo.param.title); });

} // namespace
} // namespace vorna::forms
