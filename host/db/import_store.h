// The host database side of the import: the stored rows of a reference table, the writing of
// a drift, and the rules that point at the codes a drift ends. Every statement goes through
// the connection in the host's dialect.
#pragma once

#include "import_drift.h"

#include "platform/engine/connection.h"

#include <string>
#include <vector>

namespace vorna::hostdb::import {

// Whether the table already has the shape's end-of-validity column (older databases lack it
// in the CNAE and municipality tables). Asked outside any transaction: a failed statement ends
// the transaction on some servers.
bool hasEndColumn(engine::Connection& connection, const TableShape& shape);
// Adds it; run before the import's transaction (a definition change ends a transaction on
// some servers). An empty column changes nothing for the rows already there.
void addEndColumn(engine::Connection& connection, const TableShape& shape);

// The rows this table holds for the shape, keyed by code. Without `withEndColumn` (a dry run
// on an older database) every row reads as open.
StoredRows readStoredRows(engine::Connection& connection, const TableShape& shape,
                          bool withEndColumn);
// Every numeric key of the shape's table.
std::set<std::int64_t> readUsedKeys(engine::Connection& connection, const TableShape& shape);

// Writes the additions, changes and ends of a drift; the caller holds the transaction.
void writeDrift(engine::Connection& connection, const TableDrift& drift);

// A rule that holds a code which the import ends.
struct AffectedRule {
    std::string tax; // "IBS" or "CBS"
    std::int64_t id = 0;
    std::vector<std::pair<std::string, std::string>> keys; // label, value; filled keys only
    std::vector<std::string> endedCodes;                   // "cClassTrib 220001"
};

std::vector<AffectedRule> findAffectedRules(engine::Connection& connection,
                                            const std::vector<TableDrift>& drifts);

} // namespace vorna::hostdb::import
