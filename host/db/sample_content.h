// What a new installation holds besides the official tables: level names, the configuration
// row, company 1, a few example rules, and the sample of the reference tables.
#pragma once

#include "platform/engine/connection.h"

#include <set>
#include <string>

namespace vorna::hostdb {

void insertLevels(engine::Connection& connection);
void insertConfiguration(engine::Connection& connection);
void insertCompany(engine::Connection& connection);
void insertExampleRules(engine::Connection& connection);

// Codes kept by ReferenceData::Sample (the example rules use only these).
const std::set<long long>& sampleMunicipalities();  // IBGE codes
const std::set<long long>& sampleCnae();            // 7-digit subclass ids
const std::set<long long>& sampleClassifications(); // NCM/NBS codes as numbers

} // namespace vorna::hostdb
