// The drift report of the import, in Portuguese.
#include "reference_import.h"

#include <cstdio>
#include <map>

namespace vorna::hostdb {
namespace {

using namespace import;
using engine::Value;

// Uses the singular only when n is exactly 1, so zero takes the plural: counted(0, "regra",
// "regras") gives "0 regras" and counted(1, ...) gives "1 regra".
std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Writes day first. A value equal to its own date-only part, meaning midnight, prints as
// dd/mm/yyyy; any other time adds hh:mm:ss. The longest form is 19 characters, so the 32-byte
// buffer always holds it.
std::string brazilianDate(const engine::DateTime& date) {
    char text[32];
    if (date == date.dateOnly())
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day(), date.month(), date.year());
    else
        std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", date.day(), date.month(),
                      date.year(), date.hour(), date.minute(), date.second());
    return text;
}

// Null values, and empty text for text fields, show as "(vazio)". Text is quoted so leading or
// trailing spaces stay visible in the report.
std::string shown(FieldKind kind, const Value& value) {
    if (value.isNull() || (kind == FieldKind::Text && value.toText().empty()))
        return "(vazio)";
    switch (kind) {
    case FieldKind::Number: {
        // Every '.' becomes a comma for the Brazilian decimal mark, so a formatted "12.5" prints
        // as "12,5".
        std::string number = engine::formatNumber(value.toDouble());
        for (char& c : number)
            if (c == '.')
                c = ',';
        return number;
    }
    case FieldKind::Date:
        return brazilianDate(value.toDateTime());
    case FieldKind::Text:
        break;
    }
    return "\"" + value.toText() + "\"";
}

// Prints a header with the table's file and counts, then one line per added, changed and ended
// row. Added and ended rows are named by the shape's describing field (describedBy). The warning
// triggers only with at least 20 stored codes and more than half of them ended. For example, 20
// stored with 11 ended gives 22 > 20 and warns, while 10 ended does not warn.
void printTable(std::ostream& out, const TableDrift& drift, const std::string& path) {
    const TableShape& shape = *drift.shape;
    const Field& described = shape.fields[shape.describedBy];
    out << shape.name << " (arquivo " << path
        << "): " << counted(drift.added.size(), "incluído", "incluídos") << ", "
        << counted(drift.changed.size(), "alterado", "alterados") << ", "
        << counted(drift.ended.size(), "encerrado", "encerrados") << '\n';
    // A cut or partial download reads as a valid table that ends most codes.
    if (drift.storedCount >= 20 && drift.ended.size() * 2 > drift.storedCount)
        out << "  Atenção: a nova tabela encerra " << drift.ended.size() << " dos "
            << drift.storedCount << " códigos de " << shape.name
            << " guardados; confira se o arquivo está completo.\n";
    for (const AddedRow& row : drift.added)
        out << "  Incluído " << row.code << ": "
            << shown(described.kind, row.values[shape.describedBy]) << '\n';
    for (const ChangedRow& row : drift.changed) {
        out << "  Alterado " << row.code << ":";
        // Starts as a space and then becomes "; ", so a row reads "Alterado X: A: a -> b; B: c ->
        // d".
        const char* separator = " ";
        for (const FieldChange& change : row.changes) {
            const Field& field = shape.fields[change.field];
            out << separator << field.label << ": " << shown(field.kind, change.before) << " -> "
                << shown(field.kind, change.after);
            separator = "; ";
        }
        out << '\n';
    }
    for (const EndedRow& row : drift.ended)
        out << "  Encerrado " << row.code << ": " << shown(described.kind, row.description)
            << " (vigente até " << brazilianDate(drift.endDay) << ")\n";
}

// With no rules, "nenhuma" goes on the heading line. Otherwise rules are grouped under IBS and
// then CBS, each group with its count. A rule whose tax is neither of these is never printed.
void printRules(std::ostream& out, const std::vector<AffectedRule>& rules) {
    out << "Regras que usam códigos encerrados por esta importação:";
    if (rules.empty()) {
        out << " nenhuma\n";
        return;
    }
    out << '\n';
    for (const char* tax : {"IBS", "CBS"}) {
        std::size_t count = 0;
        for (const AffectedRule& rule : rules)
            count += rule.tax == tax;
        out << "  " << tax << ": " << counted(count, "regra", "regras") << '\n';
        for (const AffectedRule& rule : rules) {
            if (rule.tax != tax)
                continue;
            out << "    regra " << rule.id << " (";
            // Keys are listed as "label value" pairs joined by "; ", and the ended codes follow
            // joined by ", ".
            const char* separator = "";
            for (const auto& [label, value] : rule.keys) {
                out << separator << label << " " << value;
                separator = "; ";
            }
            out << ") usa";
            separator = " ";
            for (const std::string& code : rule.endedCodes) {
                out << separator << code;
                separator = ", ";
            }
            out << '\n';
        }
    }
}

} // namespace

// Maps each shape to the path of the file that carried it, so each table header names its file; a
// later file with the same shape overwrites the earlier path. A drift whose shape is in no file
// gets an empty path. The totals add up every drift, and `written` picks between the saved and the
// dry-run closing line.
void printImportReport(std::ostream& out, const ImportResult& result) {
    std::map<const TableShape*, std::string> pathOf;
    for (const OfficialFile& file : result.files)
        for (const OfficialTable& table : file.tables)
            pathOf[table.shape] = file.path;
    std::size_t added = 0, changed = 0, ended = 0;
    for (const TableDrift& drift : result.drifts) {
        printTable(out, drift, pathOf[drift.shape]);
        added += drift.added.size();
        changed += drift.changed.size();
        ended += drift.ended.size();
    }
    printRules(out, result.rules);
    const std::string totals = counted(added, "incluído", "incluídos") + ", " +
                               counted(changed, "alterado", "alterados") + ", " +
                               counted(ended, "encerrado", "encerrados");
    if (result.written)
        out << "Importação gravada: " << totals << ".\n";
    else
        out << "Simulação (--dry-run): nada foi gravado; a importação faria " << totals << ".\n";
}

} // namespace vorna::hostdb
