// Readers of the official reference tables in the formats their publishers ship them:
// the IBGE municipality list (TSV), the CNAE subclasses, the Siscomex NCM table, the NBS list
// and the SVRS CST/cClassTrib table (JSON). Each reader returns plain rows; loading them into
// the database is reference_loader's job.
#pragma once

#include <QByteArray>
#include <QJsonDocument>

#include <optional>
#include <string>
#include <vector>

namespace vorna::hostdb {

struct StateRow {
    int ibgeCode = 0; // 2 digits
    std::string uf;   // "SP"
    std::string name; // "São Paulo"
};

struct MunicipalityRow {
    int ibgeCode = 0; // 7 digits: UF code followed by the municipal suffix
    std::string uf;
    std::string name;
};

struct CnaeRow {
    long long id = 0;      // 7 digits
    std::string formatted; // "NNNN-N/NN"
    std::string title;
    std::string section;
    std::string division;
};

// An NCM item (8 digits) or an NBS item (9 digits).
struct ClassificationRow {
    long long id = 0;                     // the code's digits as a number: NCM < 10^8 <= NBS
    std::string dottedCode;               // as published: "0201.10.00", "1.0101.11.00"
    std::string ncm;                      // 8 digits, empty for a service
    std::string nbs;                      // 9 digits, empty for goods
    std::string description;              // markup and the hierarchy's leading dashes removed
    std::optional<std::string> validFrom; // "YYYY-MM-DD"
    std::optional<std::string> validTo;   // empty when open-ended (31/12/9999)
};

struct CstRow {
    std::string code; // 3 digits
    std::string name;
    bool monophasic = false;
    bool baseReduction = false;
    std::optional<std::string> validFrom; // "YYYY-MM-DD HH:MM:SS"
    std::optional<std::string> validTo;
};

struct CClassTribRow {
    std::string code; // 6 digits
    std::string cst;
    std::string name;
    std::string shortName;
    double ibsReduction = 0;
    double cbsReduction = 0;
    int rateKind = 0;
    bool baseReduction = false; // from its CST
    std::optional<std::string> validFrom;
    std::optional<std::string> validTo;
    std::string legislationUrl;
};

struct CstTable {
    std::vector<CstRow> csts;
    std::vector<CClassTribRow> classes;
};

// Every reader throws std::runtime_error naming the file when it cannot be read or parsed.
std::vector<StateRow> readStates(const std::string& municipalitiesTsv);
std::vector<MunicipalityRow> readMunicipalities(const std::string& municipalitiesTsv);
std::vector<CnaeRow> readCnae(const std::string& cnaeJson);
std::vector<ClassificationRow> readNcm(const std::string& ncmJson);
std::vector<ClassificationRow> readNbs(const std::string& nbsJson);
CstTable readCstTable(const std::string& cclasstribJson);

// The same readers on content already read (and, for JSON, parsed); `name` names the source in
// errors. The import checks a file's shape before it hands the content to these.
std::vector<StateRow> stateRows(const QByteArray& tsv, const std::string& name);
std::vector<MunicipalityRow> municipalityRows(const QByteArray& tsv, const std::string& name);
std::vector<CnaeRow> cnaeRows(const QJsonDocument& document);
std::vector<ClassificationRow> ncmRows(const QJsonDocument& document);
std::vector<ClassificationRow> nbsRows(const QJsonDocument& document);
CstTable cstTableRows(const QJsonDocument& document);

// Whether `code` is one of IBGE's two-digit codes of the federative units.
bool knownStateCode(int code);

// File names inside the data folder.
inline constexpr const char* kMunicipalitiesFile = "municipios_ibge.tsv";
inline constexpr const char* kCnaeFile = "cnae.json";
inline constexpr const char* kNcmFile = "ncm_vigente_20261005_parcial.json";
inline constexpr const char* kNbsFile = "nbs.json";
inline constexpr const char* kCClassTribFile = "cclasstrib_resumo.json";

} // namespace vorna::hostdb
