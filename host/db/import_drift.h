// What a new version of an official table changes in the host database: the codes it adds,
// the fields it changes and the codes it ends. Computed without touching the database.
#pragma once

#include "import_tables.h"

#include "platform/engine/value.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorna::hostdb::import {

// A row of the host table as it stands, keyed by its code.
struct StoredRow {
    engine::Value key;
    std::vector<engine::Value> values; // the shape's fields
};
using StoredRows = std::map<std::string, StoredRow>;

struct FieldChange {
    int field; // index into the shape's fields
    engine::Value before;
    engine::Value after;
};

struct AddedRow {
    std::string code;
    engine::Value key;
    std::vector<engine::Value> values;
};

struct ChangedRow {
    std::string code;
    engine::Value key;
    std::vector<engine::Value> values; // the new values of every field
    std::vector<FieldChange> changes;
    bool endsValidity = false; // the new table itself sets (or brings forward) its end
};

struct EndedRow {
    std::string code;
    engine::Value key;
    engine::Value description;
};

struct TableDrift {
    const TableShape* shape = nullptr;
    std::vector<AddedRow> added;
    std::vector<ChangedRow> changed;
    std::vector<EndedRow> ended;
    engine::DateTime endDay;     // the last day of validity of the ended codes
    std::size_t storedCount = 0; // codes the host table held for this table before
};

// Compares a published table with the stored rows. `usedKeys` holds every key of the host
// table (other kinds of code included), so a new numeric key never takes one; the keys given
// to new rows are added to it. Codes absent from the table are ended on `endDay` unless their
// validity already ended by then.
TableDrift compareTable(const OfficialTable& table, const StoredRows& stored,
                        std::set<std::int64_t>& usedKeys, engine::DateTime endDay);

// Equality as the host stores values: empty text is NULL, numbers compare by value.
bool sameValue(FieldKind kind, const engine::Value& a, const engine::Value& b);

// The key of a numeric code's row: its digits as a number.
std::int64_t keyOfCode(const std::string& code);

} // namespace vorna::hostdb::import
