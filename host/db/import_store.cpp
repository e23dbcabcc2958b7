/*
 * Does the import's work on the host database: it reads the stored rows of a reference table keyed
 * by code, lists the numeric keys a table already uses, writes a drift's inserts, updates and end
 * marks, and finds IBS and CBS rules whose keys hold codes a drift ends. All SQL text is built
 * from a TableShape's table and column names, while values go in as bound parameters. Numeric keys
 * are rounded to whole numbers everywhere, so a key read as 42.0 binds and compares as 42. The end
 * column is checked or added before reading, and writeDrift runs inside the caller's transaction.
 */
#include "import_store.h"

#include <cmath>
#include <map>

namespace vorna::hostdb::import {
namespace {

using engine::Value;
using engine::ValueType;

std::string join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// An empty filter string gives no WHERE clause. The NBS shape, for example, yields " WHERE
// CODIGO_NBS IS NOT NULL AND CODIGO_NCM IS NULL".
std::string whereOf(const TableShape& shape) {
    return *shape.filter ? std::string(" WHERE ") + shape.filter : std::string();
}

// llround rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3.
std::int64_t wholeNumber(const Value& value) {
    return static_cast<std::int64_t>(std::llround(value.toDouble()));
}

// How a key is compared between a reference table and the rule tables.
std::string keyText(const Value& value, bool numeric) {
    // Numeric keys compare as the text of their rounded value, so 42 and 42.0 both become "42".
    // Text keys compare exactly as stored.
    return numeric ? std::to_string(wholeNumber(value)) : value.toText();
}

Value boundKey(const Value& key, bool numeric) {
    return numeric ? Value(wholeNumber(key)) : key;
}

} // namespace

// A shape without an end column counts as having one, so nothing is ever added for it. Otherwise a
// COUNT over zero rows probes the column, and any engine error is taken to mean the column is
// missing.
bool hasEndColumn(engine::Connection& connection, const TableShape& shape) {
    if (!*shape.endColumn)
        return true;
    try {
        connection.queryValue(std::string("SELECT COUNT(") + shape.endColumn + ") FROM " +
                              shape.table + " WHERE 1 = 0");
        return true;
    } catch (const engine::Error&) {
        return false;
    }
}

void addEndColumn(engine::Connection& connection, const TableShape& shape) {
    connection.execute(std::string("ALTER TABLE ") + shape.table + " ADD " + shape.endColumn +
                       " DATE");
}

// Selects the id at position 0, the code at 1 and the fields from 2 in shape order, so
// row.values[f] lines up with shape.fields[f]. Without the end column, a NULL literal takes its
// place so the positions stay the same. When two rows share a code, emplace keeps the first and
// drops the later ones.
StoredRows readStoredRows(engine::Connection& connection, const TableShape& shape, bool withEnd) {
    std::vector<std::string> columns = {shape.idColumn, shape.codeColumn};
    for (const Field& field : shape.fields)
        columns.push_back(!withEnd && std::string(field.column) == shape.endColumn
                              ? std::string("NULL")
                              : std::string(field.column));
    engine::Statement query = connection.prepare("SELECT " + join(columns, ", ") + " FROM " +
                                                 shape.table + whereOf(shape));
    StoredRows rows;
    while (query.step()) {
        if (query.columnIsNull(1))
            continue; // a row without a code cannot be matched with any published one
        StoredRow row{query.column(0), {}};
        for (std::size_t f = 0; f < shape.fields.size(); ++f)
            row.values.push_back(query.column(static_cast<int>(f) + 2));
        rows.emplace(query.column(1).toText(), std::move(row));
    }
    return rows;
}

// Returns an empty set for text keys. The query ignores the shape's filter, so for NCM and NBS,
// which share a table, it returns the ids of both kinds.
std::set<std::int64_t> readUsedKeys(engine::Connection& connection, const TableShape& shape) {
    std::set<std::int64_t> keys;
    if (!shape.numericKey)
        return keys;
    engine::Statement query =
        connection.prepare(std::string("SELECT ") + shape.idColumn + " FROM " + shape.table);
    while (query.step())
        if (!query.columnIsNull(0))
            keys.insert(wholeNumber(query.column(0)));
    return keys;
}

// Writes inserts, then field updates, then end marks, in that order. Each statement is prepared
// once and reset before each row.
void writeDrift(engine::Connection& connection, const TableDrift& drift) {
    const TableShape& shape = *drift.shape;
    // When the id column is also the code column, as for UF and CST, the column is listed and
    // bound only once, through the key.
    const bool keyIsCode = std::string(shape.idColumn) == shape.codeColumn;

    if (!drift.added.empty()) {
        std::vector<std::string> columns = {shape.idColumn};
        if (!keyIsCode)
            columns.push_back(shape.codeColumn);
        for (const Field& field : shape.fields)
            columns.push_back(field.column);
        std::vector<std::string> binds;
        // Each bind name is its column name with a colon, so fields bind by their column.
        for (const std::string& column : columns)
            binds.push_back(":" + column);
        engine::Statement insert =
            connection.prepare("INSERT INTO " + std::string(shape.table) + " (" +
                               join(columns, ", ") + ") VALUES (" + join(binds, ", ") + ")");
        for (const AddedRow& row : drift.added) {
            insert.reset();
            insert.bind(shape.idColumn, boundKey(row.key, shape.numericKey));
            if (!keyIsCode)
                insert.bind(shape.codeColumn, row.code);
            for (std::size_t f = 0; f < shape.fields.size(); ++f)
                insert.bind(shape.fields[f].column, row.values[f]);
            insert.run();
        }
    }

    // Sets every field from the row's new values, end column included, and matches the row by its
    // key.
    if (!drift.changed.empty()) {
        std::vector<std::string> sets;
        for (const Field& field : shape.fields)
            sets.push_back(std::string(field.column) + " = :" + field.column);
        engine::Statement update =
            connection.prepare("UPDATE " + std::string(shape.table) + " SET " + join(sets, ", ") +
                               " WHERE " + shape.idColumn + " = :KEY_");
        for (const ChangedRow& row : drift.changed) {
            update.reset();
            update.bind("KEY_", boundKey(row.key, shape.numericKey));
            for (std::size_t f = 0; f < shape.fields.size(); ++f)
                update.bind(shape.fields[f].column, row.values[f]);
            update.run();
        }
    }

    if (!drift.ended.empty()) {
        // endExtra is appended to the SET list; CST adds ", ATIVA = 0", so ending a code also
        // clears its active flag. Every row of the drift gets the same endDay.
        engine::Statement end = connection.prepare("UPDATE " + std::string(shape.table) + " SET " +
                                                   shape.endColumn + " = :FIM_" + shape.endExtra +
                                                   " WHERE " + shape.idColumn + " = :KEY_");
        for (const EndedRow& row : drift.ended) {
            end.reset();
            end.bind("KEY_", boundKey(row.key, shape.numericKey));
            end.bind("FIM_", drift.endDay);
            end.run();
        }
    }
}

// Gathers the keys each rule column would point at for ended codes, then scans every IBS and CBS
// rule and keeps those whose filled keys match one.
std::vector<AffectedRule> findAffectedRules(engine::Connection& connection,
                                            const std::vector<TableDrift>& drifts) {
    // Rule column -> key as text -> the ended code as the report names it.
    std::map<std::string, std::map<std::string, std::string>> ended;
    for (const TableDrift& drift : drifts) {
        const TableShape& shape = *drift.shape;
        // Shapes with no rule column, such as UF, cannot be referenced by rules.
        if (!*shape.ruleColumn)
            continue;
        // NCM and NBS share the rule column ID_CLASSIFICACAO_FISCAL, so both feed one map. emplace
        // keeps the first name given to a key.
        auto& keys = ended[shape.ruleColumn];
        for (const EndedRow& row : drift.ended)
            keys.emplace(keyText(row.key, shape.numericKey),
                         std::string(shape.name) + " " + row.code);
        // A changed row that closes its validity is treated like an ended one.
        for (const ChangedRow& row : drift.changed)
            if (row.endsValidity)
                keys.emplace(keyText(row.key, shape.numericKey),
                             std::string(shape.name) + " " + row.code);
    }
    // operator[] creates an entry even when a shape ended nothing; removing those entries lets an
    // import with no ended codes skip both queries.
    std::erase_if(ended, [](const auto& entry) { return entry.second.empty(); });
    if (ended.empty())
        return {};

    struct KeyColumn {
        const char* column;
        const char* label;
        bool numeric;
    };
    // Each entry gives the rule-table column, its report label and whether it compares as a
    // number. Key k is read from result column k + 1, after the id.
    static const KeyColumn keyColumns[] = {{"NIVEL", "nível", true},
                                           {"UF_DESTINO", "UF", false},
                                           {"MUNICIPIO_DESTINO", "município", true},
                                           {"ID_CNAE", "CNAE", true},
                                           {"ID_CLASSIFICACAO_FISCAL", "NCM/NBS", true},
                                           {"ID_CCLASSTRIB", "cClassTrib", true},
                                           {"CODIGO_SIT_TRIBUTARIA_IBSCBS", "CST", false}};
    std::vector<std::string> selected;
    for (const KeyColumn& key : keyColumns)
        selected.push_back(key.column);

    std::vector<AffectedRule> rules;
    for (const std::string tax : {"IBS", "CBS"}) {
        const std::string id = "ID_PARAMETROS_" + tax;
        engine::Statement query =
            connection.prepare("SELECT " + id + ", " + join(selected, ", ") +
                               " FROM VORNA_FIS.PARAMETROS_" + tax + " ORDER BY " + id);
        while (query.step()) {
            AffectedRule rule;
            // Every non-null key goes into rule.keys for the report, not only the matching ones,
            // and a rule may collect several ended codes.
            for (int k = 0; k < static_cast<int>(std::size(keyColumns)); ++k) {
                if (query.columnIsNull(k + 1))
                    continue;
                const Value value = query.column(k + 1);
                const std::string text = keyText(value, keyColumns[k].numeric);
                if (auto column = ended.find(keyColumns[k].column); column != ended.end())
                    if (auto code = column->second.find(text); code != column->second.end())
                        rule.endedCodes.push_back(code->second);
                rule.keys.emplace_back(keyColumns[k].label, text);
            }
            // Drops rules that match no ended code.
            if (rule.endedCodes.empty())
                continue;
            rule.tax = tax;
            rule.id = wholeNumber(query.column(0));
            rules.push_back(std::move(rule));
        }
    }
    return rules;
}

} // namespace vorna::hostdb::import
