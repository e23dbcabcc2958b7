// The official tables as the import sees them: for each host table, the columns it takes from
// a published file, the code that identifies a row across versions, and where rules point at it.
#pragma once

#include "platform/engine/value.h"

#include <string>
#include <vector>

namespace vorna::hostdb::import {

enum class FieldKind { Text, Number, Date };

struct Field {
    const char* column;
    const char* label; // as the drift report names it
    FieldKind kind;
};

struct TableShape {
    const char* name;          // "cClassTrib", "NCM", "Município" ...
    const char* table;         // "VORNA_FIS.CCLASSTRIB"
    const char* idColumn;      // the key rules hold; never changed by an import
    const char* codeColumn;    // the published code; the same column as the key for CST and UF
    const char* filter;        // rows of this table the file speaks for ("" = all)
    std::vector<Field> fields; // columns taken from the file, the end of validity among them
    const char* endColumn;     // set when a code leaves the table; "" = codes are never ended
    const char* endExtra;      // more to set on an ended row, e.g. ", ATIVA = 0"
    const char* ruleColumn;    // column of the rule tables holding this key; "" = none
    bool numericKey;           // the key is a number, the code's digits for a new row
    int describedBy;           // index of the field that names a row in the report
};

const TableShape& stateShape();
const TableShape& municipalityShape();
const TableShape& cnaeShape();
const TableShape& ncmShape();
const TableShape& nbsShape();
const TableShape& cstShape();
const TableShape& cClassTribShape();

// One row of a published table, its values in the order of the shape's fields.
struct OfficialRow {
    std::string code;
    std::vector<engine::Value> values;
};

struct OfficialTable {
    const TableShape* shape = nullptr;
    std::vector<OfficialRow> rows;
};

// A published file that was read and checked: what it is and the tables it holds.
struct OfficialFile {
    std::string path;
    std::string kind; // "cClassTrib/CST", "NCM", "NBS", "CNAE", "Municípios IBGE"
    std::vector<OfficialTable> tables;
};

int fieldIndex(const TableShape& shape, const char* column);

} // namespace vorna::hostdb::import
