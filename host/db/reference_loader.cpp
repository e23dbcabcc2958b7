/*
 * Fills the reference tables of a host database from the files in the data folder. Each reader
 * from reference_files produces rows, and insertRows pushes them through one prepared INSERT per
 * table. Tables load in a fixed order: states, municipalities, CNAE, NCM and NBS classifications,
 * then CST and cClassTrib. Outside Full mode, municipalities, CNAE and classifications are limited
 * to the codes in the sample sets, while states, CSTs and classes always load whole. Reader errors
 * are not caught here.
 */
#include "reference_loader.h"

#include "host_database.h"
#include "reference_files.h"
#include "sample_content.h"

#include <optional>

namespace vorna::hostdb {
namespace {

using engine::Value;
using engine::ValueType;

// A missing date and a text the engine cannot parse both become a typed null, so a bad date is
// stored as NULL instead of failing the insert.
Value dateValue(const std::optional<std::string>& text) {
    if (!text)
        return Value::null(ValueType::DateTime);
    auto parsed = engine::DateTime::parse(*text);
    return parsed ? Value(*parsed) : Value::null(ValueType::DateTime);
}

// Empty strings are stored as NULL, so an absent optional field reads back as NULL, not as empty
// text.
Value textOrNull(const std::string& text) {
    return text.empty() ? Value::null(ValueType::Text) : Value(text);
}

// Prepares the statement once and reuses it. For each row that keep accepts, the statement is
// reset, bound by bind and run.
template <typename Row, typename Keep, typename Bind>
void insertRows(engine::Connection& connection, const char* statementText,
                const std::vector<Row>& rows, Keep keep, Bind bind) {
    engine::Statement insert = connection.prepare(statementText);
    for (const Row& row : rows) {
        if (!keep(row))
            continue;
        insert.reset();
        bind(insert, row);
        insert.run();
    }
}

std::string path(const std::string& folder, const char* file) {
    return folder + "/" + file;
}

} // namespace

void loadReferenceData(engine::Connection& connection, const std::string& dataDirectory,
                       ReferenceData which) {
    // Any value other than Full loads only the sample subset.
    const bool full = which == ReferenceData::Full;
    const std::string municipalitiesFile = path(dataDirectory, kMunicipalitiesFile);

    insertRows(
        connection,
        "INSERT INTO VORNA_MAT.ESTADO (UF, NOME, CODIGO_IBGE) VALUES (:UF, :NOME, :CODIGO)",
        readStates(municipalitiesFile), [](const StateRow&) { return true; },
        [](engine::Statement& s, const StateRow& row) {
            s.bind("UF", row.uf);
            s.bind("NOME", row.name);
            s.bind("CODIGO", row.ibgeCode);
        });

    insertRows(
        connection,
        "INSERT INTO VORNA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO) "
        "VALUES (:ID, :DESCRICAO, :UF, :CODIGO)",
        readMunicipalities(municipalitiesFile),
        [full](const MunicipalityRow& row) {
            return full || sampleMunicipalities().contains(row.ibgeCode);
        },
        [](engine::Statement& s, const MunicipalityRow& row) {
            s.bind("ID", row.ibgeCode);
            s.bind("DESCRICAO", row.name);
            s.bind("UF", row.uf);
            // The municipality code is stored twice: as the numeric id and as its decimal text in
            // CODIGO.
            s.bind("CODIGO", std::to_string(row.ibgeCode));
        });

    insertRows(
        connection,
        "INSERT INTO VORNA_VEN.CNAE (ID_CNAE, CODIGO_CNAE, DESCRICAO, SECAO, DIVISAO) "
        "VALUES (:ID, :CODIGO, :DESCRICAO, :SECAO, :DIVISAO)",
        readCnae(path(dataDirectory, kCnaeFile)),
        [full](const CnaeRow& row) { return full || sampleCnae().contains(row.id); },
        [](engine::Statement& s, const CnaeRow& row) {
            s.bind("ID", static_cast<std::int64_t>(row.id));
            s.bind("CODIGO", row.formatted);
            s.bind("DESCRICAO", row.title);
            s.bind("SECAO", textOrNull(row.section));
            s.bind("DIVISAO", textOrNull(row.division));
        });

    // NCM and NBS rows share this statement and its filter. Each row binds NULL for the other
    // kind's code column through textOrNull.
    const char* classificationInsert =
        "INSERT INTO VORNA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, "
        "CODIGO_CLASSIFICACAO, CODIGO_NCM, CODIGO_NBS, DESCRICAO, INICIO_VIGENCIA, FIM_VIGENCIA) "
        "VALUES (:ID, :CODIGO, :NCM, :NBS, :DESCRICAO, :INICIO, :FIM)";
    auto keepClassification = [full](const ClassificationRow& row) {
        return full || sampleClassifications().contains(row.id);
    };
    auto bindClassification = [](engine::Statement& s, const ClassificationRow& row) {
        s.bind("ID", static_cast<std::int64_t>(row.id));
        s.bind("CODIGO", row.dottedCode);
        s.bind("NCM", textOrNull(row.ncm));
        s.bind("NBS", textOrNull(row.nbs));
        s.bind("DESCRICAO", textOrNull(row.description));
        s.bind("INICIO", dateValue(row.validFrom));
        s.bind("FIM", dateValue(row.validTo));
    };
    insertRows(connection, classificationInsert, readNcm(path(dataDirectory, kNcmFile)),
               keepClassification, bindClassification);
    insertRows(connection, classificationInsert, readNbs(path(dataDirectory, kNbsFile)),
               keepClassification, bindClassification);

    // The CST and cClassTrib tables are small: every mode holds them whole.
    const CstTable cst = readCstTable(path(dataDirectory, kCClassTribFile));
    insertRows(
        connection,
        "INSERT INTO VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS (CODIGO_SIT_TRIBUTARIA_IBSCBS, "
        "DESCRICAO, TRIBUTACAO_MONOFASICA, ATIVA, IND_REDUCAO_BC, DATA_INICIO_VIGENCIA, "
        "DATA_FIM_VIGENCIA) VALUES (:CODIGO, :DESCRICAO, :MONOFASICA, :ATIVA, :REDUCAO, "
        ":INICIO, :FIM)",
        cst.csts, [](const CstRow&) { return true; },
        [](engine::Statement& s, const CstRow& row) {
            s.bind("CODIGO", row.code);
            s.bind("DESCRICAO", row.name);
            s.bind("MONOFASICA", row.monophasic ? 1 : 0);
            // A CST is stored as inactive whenever the file gives it an end date, whatever that
            // date is.
            s.bind("ATIVA", row.validTo ? 0 : 1);
            // Flags are stored as "S" or "N" text, while MONOFASICA is 1 or 0.
            s.bind("REDUCAO", row.baseReduction ? "S" : "N");
            s.bind("INICIO", dateValue(row.validFrom));
            s.bind("FIM", dateValue(row.validTo));
        });
    insertRows(
        connection,
        "INSERT INTO VORNA_FIS.CCLASSTRIB (ID_CCLASSTRIB, CCLASS_TRIB, NOME_CCLASS_TRIB, "
        "NOME_REDUZIDO, CODIGO_SIT_TRIBUTARIA_IBSCBS, PREDIBS, PREDCBS, IND_REDUTORBC, "
        "TIPO_ALIQUOTA, DATA_INICIO_VIGENCIA, DATA_FIM_VIGENCIA, URL_LEGISLACAO) "
        "VALUES (:ID, :CODIGO, :NOME, :NOME_REDUZIDO, :CST, :PREDIBS, :PREDCBS, "
        ":REDUTOR, :TIPO, :INICIO, :FIM, :URL)",
        cst.classes, [](const CClassTribRow&) { return true; },
        [](engine::Statement& s, const CClassTribRow& row) {
            // The numeric id is the code's value, so "000001" gives 1, while CCLASS_TRIB keeps the
            // six-digit text.
            s.bind("ID", static_cast<std::int64_t>(std::stoll(row.code)));
            s.bind("CODIGO", row.code);
            s.bind("NOME", row.name);
            s.bind("NOME_REDUZIDO", textOrNull(row.shortName));
            s.bind("CST", row.cst);
            s.bind("PREDIBS", row.ibsReduction);
            s.bind("PREDCBS", row.cbsReduction);
            s.bind("REDUTOR", row.baseReduction ? "S" : "N");
            s.bind("TIPO", row.rateKind);
            s.bind("INICIO", dateValue(row.validFrom));
            s.bind("FIM", dateValue(row.validTo));
            s.bind("URL", textOrNull(row.legislationUrl));
        });
}

} // namespace vorna::hostdb
