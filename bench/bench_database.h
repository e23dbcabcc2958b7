// The database every benchmark reads: full reference data and 100,000 IBS rules, built once per
// run in a temporary folder; and one with 1,000,000 rules for the cases that grow with the table.
#pragma once

#include "platform/engine/connection.h"

namespace vorna::bench {

inline constexpr int kRuleCount = 100000;
inline constexpr int kLargeRuleCount = 1000000;

engine::Connection& benchDatabase();
engine::Connection& largeBenchDatabase(); // built on first use
// The database of kRuleCount or kLargeRuleCount rules.
engine::Connection& benchDatabase(int rules);

} // namespace vorna::bench
