/*
 * Compares a published official table with the host's stored rows and sorts the differences into
 * added, changed and ended codes, writing nothing. compareTable walks the published rows and looks
 * each code up in the stored map. New codes get a key from newKey, which also records that key in
 * the caller's shared usedKeys set; matched codes have each field compared through sameValue.
 * Stored codes absent from the publication are listed as ended only when the shape has an
 * end-of-validity column and the stored end does not already fall on or before endDay.
 */
#include "import_drift.h"

#include <cmath>
#include <unordered_set>

namespace vorna::hostdb::import {

using engine::DateTime;
using engine::Value;

// Non-digits are skipped and leading zeros vanish: "01.01" and "101" both give the key 101.
std::int64_t keyOfCode(const std::string& code) {
    std::int64_t key = 0;
    for (char c : code)
        if (c >= '0' && c <= '9')
            key = key * 10 + (c - '0');
    return key;
}

bool sameValue(FieldKind kind, const Value& a, const Value& b) {
    const bool aEmpty = a.isNull() || (kind == FieldKind::Text && a.toText().empty());
    const bool bEmpty = b.isNull() || (kind == FieldKind::Text && b.toText().empty());
    // An empty side equals only another empty side. For text, "" counts as empty too, so "" and
    // NULL match.
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    switch (kind) {
    case FieldKind::Number:
        // The tolerance absorbs rounding, so 12.5 and 12.500000000001 count as equal.
        return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
    case FieldKind::Date:
        return a.toDateTime() == b.toDateTime();
    case FieldKind::Text:
        break;
    }
    return a.toText() == b.toText();
}

namespace {

// True when `after` ends the validity sooner than `before` did.
bool endsSooner(const Value& before, const Value& after) {
    // A new NULL end means open validity, which never ends sooner.
    if (after.isNull())
        return false;
    // An open stored end is brought forward by any new date.
    return before.isNull() || after.toDateTime() < before.toDateTime();
}

Value newKey(const TableShape& shape, const std::string& code, std::set<std::int64_t>& usedKeys) {
    if (!shape.numericKey)
        return Value(code);
    std::int64_t key = keyOfCode(code);
    // On a collision, for example with another kind of code, the key is one past the largest in
    // use. With keys {5, 101}, the code "101" gets 102.
    if (usedKeys.contains(key))
        key = *usedKeys.rbegin() + 1;
    usedKeys.insert(key);
    return Value(key);
}

} // namespace

TableDrift compareTable(const OfficialTable& table, const StoredRows& stored,
                        std::set<std::int64_t>& usedKeys, DateTime endDay) {
    const TableShape& shape = *table.shape;
    TableDrift drift;
    drift.shape = &shape;
    drift.endDay = endDay;
    drift.storedCount = stored.size();
    // An empty endColumn means the table has no validity end; -1 then also skips the search for
    // ended codes below.
    const int endField = *shape.endColumn ? fieldIndex(shape, shape.endColumn) : -1;

    std::unordered_set<std::string> published;
    for (const OfficialRow& row : table.rows) {
        published.insert(row.code);
        const auto found = stored.find(row.code);
        if (found == stored.end()) {
            drift.added.push_back({row.code, newKey(shape, row.code, usedKeys), row.values});
            continue;
        }
        // values carries every new field, so a changed row can be rewritten whole rather than only
        // its changed fields.
        ChangedRow changed{row.code, found->second.key, row.values, {}, false};
        for (std::size_t f = 0; f < shape.fields.size(); ++f) {
            const Value& before = found->second.values[f];
            if (!sameValue(shape.fields[f].kind, before, row.values[f]))
                changed.changes.push_back({static_cast<int>(f), before, row.values[f]});
        }
        if (changed.changes.empty())
            continue;
        changed.endsValidity =
            endField >= 0 && endsSooner(found->second.values[endField], row.values[endField]);
        drift.changed.push_back(std::move(changed));
    }

    if (endField < 0)
        return drift;
    for (const auto& [code, row] : stored) {
        if (published.contains(code))
            continue;
        const Value& end = row.values[endField];
        // Because the test is <=, a stored end that falls on endDay itself already counts as
        // ended.
        if (!end.isNull() && end.toDateTime() <= endDay)
            continue; // ended before: nothing new
        // describedBy is the index of the field reported as the ended row's description.
        drift.ended.push_back({code, row.key, row.values[shape.describedBy]});
    }
    return drift;
}

} // namespace vorna::hostdb::import
