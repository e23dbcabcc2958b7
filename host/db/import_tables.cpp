/*
 * Defines the fixed description of each reference table the import handles: the host table, its
 * key and code columns, an optional row filter, the fields compared and shown, the end-of-validity
 * column with any extra SET text, the rule column that points at it, whether keys are numeric, and
 * which field names a row in the report. Each shape is a function-local static built on its first
 * call and returned by reference. Its address therefore stays the same, which is how the report
 * matches tables to files. fieldIndex finds a field's position by column name.
 */
#include "import_tables.h"

#include <cstring>
#include <stdexcept>

namespace vorna::hostdb::import {
namespace {

// Short aliases keep the field lists below on few lines.
constexpr FieldKind kText = FieldKind::Text;
constexpr FieldKind kNumber = FieldKind::Number;
constexpr FieldKind kDate = FieldKind::Date;

// NCM and NBS share one table: each file speaks only for its own kind of code.
std::vector<Field> classificationFields() {
    // DESCRICAO sits at index 1, which the NCM and NBS shapes name as their describing field.
    return {{"CODIGO_CLASSIFICACAO", "Código", kText},
            {"DESCRICAO", "Descrição", kText},
            {"INICIO_VIGENCIA", "Início de vigência", kDate},
            {"FIM_VIGENCIA", "Fim de vigência", kDate}};
}

} // namespace

// UF is both key and code and compares as text. With no end column and no rule column, the
// end-column check passes at once and rule lookups skip this table.
const TableShape& stateShape() {
    static const TableShape shape{
        "UF", "VORNA_MAT.ESTADO",
        "UF", "UF",
        "",   {{"NOME", "Nome", kText}, {"CODIGO_IBGE", "Código IBGE", kNumber}},
        "",   "",
        "",   false,
        0};
    return shape;
}

// The key ID_CIDADE differs from the code CODIGO, so an insert writes both. MUNICIPIO_DESTINO is
// the rule-table column compared against the numeric key.
const TableShape& municipalityShape() {
    static const TableShape shape{"Município",
                                  "VORNA_FIN.CIDADE",
                                  "ID_CIDADE",
                                  "CODIGO",
                                  "",
                                  {{"DESCRICAO", "Nome", kText},
                                   {"UF", "UF", kText},
                                   {"FIM_VIGENCIA", "Fim de vigência", kDate}},
                                  "FIM_VIGENCIA",
                                  "",
                                  "MUNICIPIO_DESTINO",
                                  true,
                                  0};
    return shape;
}

// Rules point at CNAE through ID_CNAE, the same name as the key column here.
const TableShape& cnaeShape() {
    static const TableShape shape{"CNAE",
                                  "VORNA_VEN.CNAE",
                                  "ID_CNAE",
                                  "CODIGO_CNAE",
                                  "",
                                  {{"DESCRICAO", "Descrição", kText},
                                   {"SECAO", "Seção", kText},
                                   {"DIVISAO", "Divisão", kText},
                                   {"FIM_VIGENCIA", "Fim de vigência", kDate}},
                                  "FIM_VIGENCIA",
                                  "",
                                  "ID_CNAE",
                                  true,
                                  0};
    return shape;
}

// Reads only rows with an NCM code from the shared classification table.
const TableShape& ncmShape() {
    static const TableShape shape{"NCM",
                                  "VORNA_FIS.CLASSIFICACAO_FISCAL",
                                  "ID_CLASSIFICACAO_FISCAL",
                                  "CODIGO_NCM",
                                  "CODIGO_NCM IS NOT NULL",
                                  classificationFields(),
                                  "FIM_VIGENCIA",
                                  "",
                                  "ID_CLASSIFICACAO_FISCAL",
                                  true,
                                  1};
    return shape;
}

// Excludes rows that also carry an NCM code, so such a row is read as NCM only and not by both
// shapes.
const TableShape& nbsShape() {
    static const TableShape shape{"NBS",
                                  "VORNA_FIS.CLASSIFICACAO_FISCAL",
                                  "ID_CLASSIFICACAO_FISCAL",
                                  "CODIGO_NBS",
                                  "CODIGO_NBS IS NOT NULL AND CODIGO_NCM IS NULL",
                                  classificationFields(),
                                  "FIM_VIGENCIA",
                                  "",
                                  "ID_CLASSIFICACAO_FISCAL",
                                  true,
                                  1};
    return shape;
}

// The key is the code itself, compared as text. Ending a CST also sets ATIVA to 0 through the
// extra SET text.
const TableShape& cstShape() {
    static const TableShape shape{"CST",
                                  "VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS",
                                  "CODIGO_SIT_TRIBUTARIA_IBSCBS",
                                  "CODIGO_SIT_TRIBUTARIA_IBSCBS",
                                  "",
                                  {{"DESCRICAO", "Descrição", kText},
                                   {"TRIBUTACAO_MONOFASICA", "Monofásica", kNumber},
                                   {"ATIVA", "Ativa", kNumber},
                                   {"IND_REDUCAO_BC", "Redução da base", kText},
                                   {"DATA_INICIO_VIGENCIA", "Início de vigência", kDate},
                                   {"DATA_FIM_VIGENCIA", "Fim de vigência", kDate}},
                                  "DATA_FIM_VIGENCIA",
                                  ", ATIVA = 0",
                                  "CODIGO_SIT_TRIBUTARIA_IBSCBS",
                                  false,
                                  0};
    return shape;
}

// Named in the report by its first field, NOME_CCLASS_TRIB.
const TableShape& cClassTribShape() {
    static const TableShape shape{"cClassTrib",
                                  "VORNA_FIS.CCLASSTRIB",
                                  "ID_CCLASSTRIB",
                                  "CCLASS_TRIB",
                                  "",
                                  {{"NOME_CCLASS_TRIB", "Nome", kText},
                                   {"NOME_REDUZIDO", "Nome reduzido", kText},
                                   {"CODIGO_SIT_TRIBUTARIA_IBSCBS", "CST", kText},
                                   {"PREDIBS", "Redução IBS (%)", kNumber},
                                   {"PREDCBS", "Redução CBS (%)", kNumber},
                                   {"IND_REDUTORBC", "Redutor da base", kText},
                                   {"TIPO_ALIQUOTA", "Tipo de alíquota", kNumber},
                                   {"DATA_INICIO_VIGENCIA", "Início de vigência", kDate},
                                   {"DATA_FIM_VIGENCIA", "Fim de vigência", kDate},
                                   {"URL_LEGISLACAO", "URL da legislação", kText}},
                                  "DATA_FIM_VIGENCIA",
                                  "",
                                  "ID_CCLASSTRIB",
                                  true,
                                  0};
    return shape;
}

// Searches linearly with strcmp. A missing column throws logic_error rather than ImportError,
// since it points to a shape that does not match its caller rather than to a bad file.
int fieldIndex(const TableShape& shape, const char* column) {
    for (std::size_t i = 0; i < shape.fields.size(); ++i)
        if (std::strcmp(shape.fields[i].column, column) == 0)
            return static_cast<int>(i);
    throw std::logic_error(std::string("No field ") + column + " in " + shape.table);
}

} // namespace vorna::hostdb::import
