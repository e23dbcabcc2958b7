/*
 * Turns the published reference files into plain row structs. Each read* function loads its file
 * from disk and hands the bytes, or the parsed JSON, to the matching *Rows function, which does
 * all the parsing. The TSV municipality list feeds both states and municipalities through readTsv.
 * Both collapse repeated lines into one row per code, returned in ascending code order. The JSON
 * readers keep only entries of the expected form and turn codes into digits, dates into ISO text
 * and descriptions into plain text.
 */
#include "reference_files.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace vorna::hostdb {
namespace {

// The whole file is read in one piece. A failure to open it throws with Qt's reason appended, so a
// missing or unreadable file never yields empty content.
QByteArray readWhole(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("não foi possível ler o arquivo de referência " + path + ": " +
                                 file.errorString().toStdString());
    return file.readAll();
}

// Only a syntax error is rejected here. A document that parses but has another shape is returned
// as is, and the *Rows functions then find no entries; for example, document.array() of an object
// is empty.
QJsonDocument readJson(const std::string& path) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(readWhole(path), &error);
    if (document.isNull())
        throw std::runtime_error("arquivo de referência inválido " + path + ": " +
                                 error.errorString().toStdString());
    return document;
}

// Missing keys, numbers and other non-string values all read as an empty string. Strings are
// trimmed of surrounding whitespace.
std::string text(const QJsonValue& value) {
    return value.isString() ? value.toString().trimmed().toStdString() : std::string();
}

// Keeps the ASCII digits in order and drops everything else, so "1234-5/67" gives "1234567". A
// code with no digits gives an empty string.
std::string digitsOf(const std::string& code) {
    std::string digits;
    std::copy_if(code.begin(), code.end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    return digits;
}

// "dd/mm/yyyy" -> "yyyy-mm-dd"; the open end 31/12/9999 and anything unreadable -> none.
std::optional<std::string> brazilianDate(const std::string& value) {
    // Only the length and the two slash positions are checked. The substrings then reorder the
    // fields by position: characters 6-9 become the year, 3-4 the month and 0-1 the day.
    if (value.size() != 10 || value[2] != '/' || value[5] != '/' || value.ends_with("/9999"))
        return std::nullopt;
    return value.substr(6, 4) + "-" + value.substr(3, 2) + "-" + value.substr(0, 2);
}

// "2025-09-30T15:52:36.277" -> "2025-09-30 15:52:36" (milliseconds dropped).
std::optional<std::string> isoDateTime(const QJsonValue& value) {
    std::string raw = text(value);
    // Anything shorter than a date gives none. From 10 to 18 characters, the date part is kept and
    // midnight is appended, so "YYYY-MM-DD" becomes "YYYY-MM-DD 00:00:00".
    if (raw.size() < 10)
        return std::nullopt;
    if (raw.size() < 19)
        return raw.substr(0, 10) + " 00:00:00";
    std::string result = raw.substr(0, 19);
    result[10] = ' ';
    return result;
}

// NCM descriptions carry <i>/<sub> markup and the dashes that mark their depth.
std::string cleanDescription(const QString& description) {
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    // Tags are removed before trimming, so markup at either end cannot shield whitespace. The loop
    // then strips any mix of leading dashes and spaces, so "-- <i>x</i>" becomes "x".
    QString clean = QString(description).remove(markup).trimmed();
    while (clean.startsWith(QLatin1Char('-')) || clean.startsWith(QLatin1Char(' ')))
        clean.remove(0, 1);
    return clean.toStdString();
}

// IBGE's two-digit codes of the federative units and their abbreviations.
const std::map<int, std::string>& ufAbbreviations() {
    // A function-local static, built once on first use. Both ufOf and knownStateCode look codes up
    // here.
    static const std::map<int, std::string> abbreviations = {
        {11, "RO"}, {12, "AC"}, {13, "AM"}, {14, "RR"}, {15, "PA"}, {16, "AP"}, {17, "TO"},
        {21, "MA"}, {22, "PI"}, {23, "CE"}, {24, "RN"}, {25, "PB"}, {26, "PE"}, {27, "AL"},
        {28, "SE"}, {29, "BA"}, {31, "MG"}, {32, "ES"}, {33, "RJ"}, {35, "SP"}, {41, "PR"},
        {42, "SC"}, {43, "RS"}, {50, "MS"}, {51, "MT"}, {52, "GO"}, {53, "DF"}};
    return abbreviations;
}

struct TsvLine {
    int ufCode;
    std::string ufName;
    int municipalityCode;
    std::string name;
};

std::vector<TsvLine> readTsv(const QByteArray& content, const std::string& path) {
    std::vector<TsvLine> lines;
    const QList<QByteArray> rows = content.split('\n');
    for (const QByteArray& row : rows) {
        const QList<QByteArray> fields = row.split('\t');
        // Lines with fewer than four tab-separated fields are skipped without error; this covers
        // blank lines and the empty piece after a final newline. Fields beyond the fourth are
        // ignored.
        if (fields.size() < 4)
            continue;
        bool ufOk = false, suffixOk = false;
        const int uf = fields[0].trimmed().toInt(&ufOk);
        const int suffix = fields[2].trimmed().toInt(&suffixOk);
        // A line with four fields whose state code or suffix is not an integer stops the whole
        // read instead of being skipped.
        if (!ufOk || !suffixOk)
            throw std::runtime_error("linha inválida em " + path + ": " + row.toStdString());
        // The state code is placed in front of a five-digit suffix: state 35 with suffix 1 gives
        // 35 * 100000 + 1 = 3500001.
        lines.push_back({uf, QString::fromUtf8(fields[1]).trimmed().toStdString(),
                         uf * 100000 + suffix,
                         QString::fromUtf8(fields[3]).trimmed().toStdString()});
    }
    return lines;
}

std::string ufOf(int ufCode, const std::string& path) {
    auto found = ufAbbreviations().find(ufCode);
    if (found == ufAbbreviations().end())
        throw std::runtime_error("código de estado desconhecido em " + path + ": " +
                                 std::to_string(ufCode));
    return found->second;
}

} // namespace

bool knownStateCode(int code) {
    return ufAbbreviations().contains(code);
}

std::vector<StateRow> readStates(const std::string& municipalitiesTsv) {
    return stateRows(readWhole(municipalitiesTsv), municipalitiesTsv);
}

// try_emplace keeps the first name seen for each state code, and the ordered map returns the
// states sorted by code. ufOf is evaluated as an argument on every line, so an unknown code throws
// even when its state is already present.
std::vector<StateRow> stateRows(const QByteArray& content, const std::string& municipalitiesTsv) {
    std::map<int, StateRow> states;
    for (const TsvLine& line : readTsv(content, municipalitiesTsv))
        states.try_emplace(
            line.ufCode, StateRow{line.ufCode, ufOf(line.ufCode, municipalitiesTsv), line.ufName});
    std::vector<StateRow> rows;
    for (auto& [code, state] : states)
        rows.push_back(state);
    return rows;
}

std::vector<MunicipalityRow> readMunicipalities(const std::string& municipalitiesTsv) {
    return municipalityRows(readWhole(municipalitiesTsv), municipalitiesTsv);
}

std::vector<MunicipalityRow> municipalityRows(const QByteArray& content,
                                              const std::string& municipalitiesTsv) {
    // The source lists each municipality several times; the code identifies it.
    std::map<int, MunicipalityRow> municipalities;
    // Same first-wins rule as stateRows, keyed by the seven-digit code; the rows come back sorted
    // by that code.
    for (const TsvLine& line : readTsv(content, municipalitiesTsv))
        municipalities.try_emplace(line.municipalityCode,
                                   MunicipalityRow{line.municipalityCode,
                                                   ufOf(line.ufCode, municipalitiesTsv),
                                                   line.name});
    std::vector<MunicipalityRow> rows;
    for (auto& [code, municipality] : municipalities)
        rows.push_back(municipality);
    return rows;
}

std::vector<CnaeRow> readCnae(const std::string& cnaeJson) {
    return cnaeRows(readJson(cnaeJson));
}

std::vector<CnaeRow> cnaeRows(const QJsonDocument& document) {
    std::vector<CnaeRow> rows;
    for (const QJsonValue& entry : document.array()) {
        const QJsonObject object = entry.toObject();
        CnaeRow row;
        // The numeric id comes from the digits of "id" alone, so "1234-5/67" and "1234567" both
        // give 1234567.
        row.id = std::stoll(digitsOf(text(object.value("id"))));
        row.formatted = text(object.value("f"));
        row.title = text(object.value("d"));
        row.section = text(object.value("sec"));
        row.division = text(object.value("div"));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ClassificationRow> readNcm(const std::string& ncmJson) {
    return ncmRows(readJson(ncmJson));
}

std::vector<ClassificationRow> ncmRows(const QJsonDocument& document) {
    std::vector<ClassificationRow> rows;
    // Only the Nomenclaturas array of a top-level object is read; any other top-level shape yields
    // no rows.
    const QJsonArray entries = document.object().value("Nomenclaturas").toArray();
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        const std::string dotted = text(object.value("Codigo"));
        const std::string digits = digitsOf(dotted);
        if (digits.size() != 8)
            continue; // chapters, headings and subheadings are not items
        ClassificationRow row;
        // "0201.10.00" gives ncm "02011000" and id 2011000. The text keeps the leading zero that
        // the number loses.
        row.id = std::stoll(digits);
        row.dottedCode = dotted;
        row.ncm = digits;
        row.description = cleanDescription(object.value("Descricao").toString());
        row.validFrom = brazilianDate(text(object.value("Data_Inicio")));
        row.validTo = brazilianDate(text(object.value("Data_Fim")));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ClassificationRow> readNbs(const std::string& nbsJson) {
    return nbsRows(readJson(nbsJson));
}

std::vector<ClassificationRow> nbsRows(const QJsonDocument& document) {
    std::vector<ClassificationRow> rows;
    std::set<long long> seen;
    // A code is an item only if it matches the full dotted nine-digit form; shorter codes are
    // skipped.
    static const QRegularExpression itemShape(QStringLiteral("^\\d\\.\\d{4}\\.\\d{2}\\.\\d{2}$"));
    for (const QJsonValue& entry : document.array()) {
        const QJsonObject object = entry.toObject();
        const QString code = object.value("NBS").toString().trimmed();
        if (!itemShape.match(code).hasMatch())
            continue; // positions, and the few codes one digit short of an item
        ClassificationRow row;
        row.nbs = digitsOf(code.toStdString());
        row.id = std::stoll(row.nbs);
        // A repeated code keeps its first entry. A later duplicate is dropped whole, even if its
        // description differs.
        if (!seen.insert(row.id).second)
            continue;
        row.dottedCode = code.toStdString();
        row.description = cleanDescription(object.value(QStringLiteral("DESCRIÇÃO")).toString());
        rows.push_back(std::move(row));
    }
    return rows;
}

CstTable readCstTable(const std::string& cclasstribJson) {
    return cstTableRows(readJson(cclasstribJson));
}

// Each CST object nests its ClassificacoesTributarias. All classes are flattened, in document
// order, into one list beside csts.
CstTable cstTableRows(const QJsonDocument& document) {
    CstTable table;
    for (const QJsonValue& entry : document.array()) {
        const QJsonObject cst = entry.toObject();
        CstRow cstRow;
        cstRow.code = text(cst.value("Cst"));
        cstRow.name = text(cst.value("NomeCst"));
        cstRow.monophasic = cst.value("IndMonofasica").toBool();
        cstRow.baseReduction = cst.value("IndReducaoBc").toBool();
        cstRow.validFrom = isoDateTime(cst.value("DthIniVig"));
        cstRow.validTo = isoDateTime(cst.value("DthFimVig"));
        for (const QJsonValue& classValue : cst.value("ClassificacoesTributarias").toArray()) {
            const QJsonObject object = classValue.toObject();
            CClassTribRow row;
            row.code = text(object.value("CodClassTrib"));
            row.cst = text(object.value("Cst"));
            row.name = text(object.value("NomeClassTrib"));
            row.shortName = text(object.value("NomeReduzido"));
            row.ibsReduction = object.value("PercRedIbs").toDouble();
            row.cbsReduction = object.value("PercRedCbs").toDouble();
            row.rateKind = object.value("TipoAliq").toInt();
            // Only baseReduction comes from the enclosing CST, which is why the CST row is filled
            // before its classes are read. The class's cst code is read from the class object
            // itself.
            row.baseReduction = cstRow.baseReduction;
            row.validFrom = isoDateTime(object.value("DthIniVig"));
            row.validTo = isoDateTime(object.value("DthFimVig"));
            row.legislationUrl = text(object.value("TexUrlLegislacao"));
            table.classes.push_back(std::move(row));
        }
        table.csts.push_back(std::move(cstRow));
    }
    return table;
}

} // namespace vorna::hostdb
