// The rule resolver of the host database: VORNA_FIS.PKG_REGRAS.REGRA_IBS and REGRA_CBS give, for
// one operation and date, the key of the rule that applies to it.
#pragma once

#include "platform/engine/connection.h"

#include <string>

namespace vorna::hostdb {

// The body of the resolver of one tax ("IBS" or "CBS"), as stored in the database.
std::string ruleResolverBody(const std::string& tax);

// Stores both functions and the indexes their look-ups use (idempotent).
void createRuleResolver(engine::Connection& connection);

} // namespace vorna::hostdb
