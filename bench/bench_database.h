// The database every benchmark reads: full reference data and 100,000 rules of each tax,
// built once per run in a temporary folder.
#pragma once

#include "platform/engine/connection.h"

namespace vorna::bench {

inline constexpr int kRuleCount = 100000;

engine::Connection& benchDatabase();

} // namespace vorna::bench
