/*
 * Builds the two rule-table descriptions of the parameter screen, one for IBS and one for CBS:
 * table, key, sequence, rate fields, statements, level table, widget names, grid bands and
 * columns. Each maker starts from a designated initializer holding the shared key and validity
 * columns, appends its own tax columns and then the audit columns, and only then computes the
 * longest texts over the finished list. ibs() and cbs() build their description once, on first
 * call, and hand out a const reference; describe() chooses between them, and the column lookups
 * search the finished list in order.
 */
#include "tax/rules/tax_description.h"

#include "tax/rules/rule_statements.h"

namespace vorna::tax {
namespace {

// Short aliases so each level row of a LevelTable reads as a compact grid of four key uses.
constexpr auto R = KeyUse::Required;
constexpr auto O = KeyUse::Optional;
constexpr auto N = KeyUse::NotUsed;

// Colours of the Vigência band and of the two audit bands; the other bands get a
// default-constructed QColor, which Qt treats as invalid.
const QColor kValidityBlue(85, 170, 255);
const QColor kAuditGrey(202, 202, 202);

// Five bands in a fixed order; the band number each column gives is its position here: 0 rule
// keys, 1 validity dates, 2 the tax, 3 creation, 4 change. Only the tax band's width differs, 1450
// for IBS and 1101 for CBS.
std::vector<RuleBand> bands(const QString& taxName, int taxBandWidth) {
    return {{"Regra", 750, QColor()},
            {QStringLiteral("Vigência"), 175, kValidityBlue},
            {taxName, taxBandWidth, QColor()},
            {QStringLiteral("Criação"), 305, kAuditGrey},
            {QStringLiteral("Alteração"), 305, kAuditGrey}};
}

using E = ColumnEditor;
using W = Editability;

// Columns of the "Regra" and "Vigência" bands; widths differ between the twins.
std::vector<RuleColumn> keyBandColumns(const QString& keyField, int expiredWidth, int levelWidth,
                                       int ufWidth, int cityWidth, int cnaeWidth, int ncmWidth) {
    // Each entry gives the column name first and the bound field second. DESCRICAO_REGRA_NIVEL and
    // NIVEL share the field NIVEL, and MUNICIPIO_DESTINO and ID_CLASSIFICACAO_FISCAL show a text
    // field rather than their own name. The trailing false appears only on columns without a
    // caption.
    return {
        {"EXPIRADA", "EXPIRADA", "", 0, expiredWidth, E::None, W::Never, false},
        {keyField, keyField, "", 0, 0, E::None, W::Never, false},
        {"SELECIONADO", "SELECIONADO", "", 0, 20, E::CheckBox, W::Always},
        {"DESCRICAO_REGRA_NIVEL", "NIVEL", "Regra", 0, levelWidth, E::LevelList, W::WhileInserting},
        {"NIVEL", "NIVEL", QStringLiteral("Nível"), 0, 35, E::None, W::Never},
        {"UF_DESTINO", "UF_DESTINO", "UF Destino", 0, ufWidth, E::TextWithSearch, W::ByLevel},
        {"MUNICIPIO_DESTINO", "DESCRICAO_MUNICIPIO_DESTINO", QStringLiteral("Município Destino"), 0,
         cityWidth, E::SearchOnly, W::ByLevel},
        {"ID_CNAE", "ID_CNAE", "CNAE", 0, cnaeWidth, E::ActivityList, W::ByLevel},
        {"ID_CLASSIFICACAO_FISCAL", "CODIGO_NCM", "NCM/NBS", 0, ncmWidth, E::SearchOnly,
         W::ByLevel},
        {"DATA_INICIAL_VIGENCIA", "DATA_INICIAL_VIGENCIA", "Inicial", 1, 60, E::Date,
         W::WhileEditing},
        {"DATA_FINAL_VIGENCIA", "DATA_FINAL_VIGENCIA", "Final", 1, 60, E::Date, W::WhileEditing},
    };
}

// Both makers append these last, in bands 3 and 4, never editable.
std::vector<RuleColumn> auditColumns() {
    return {
        {"USUARIO_CRIACAO", "USUARIO_CRIACAO", QStringLiteral("Usuário"), 3, 90, E::None, W::Never},
        {"DATA_CRIACAO", "DATA_CRIACAO", "Data", 3, 60, E::None, W::Never},
        {"USUARIO_ALTERACAO", "USUARIO_ALTERACAO", QStringLiteral("Usuário"), 4, 90, E::None,
         W::Never},
        {"DATA_ALTERACAO", "DATA_ALTERACAO", "Data", 4, 60, E::None, W::Never},
    };
}

// The longest value of every column whose values are bounded: dates, date-times, codes, rates
// (each typed rate at most 100%, a total at most the sum of two) and the base's descriptions, as
// the query and a new row spell them. The column is never narrower than these.
void setLongestTexts(TaxDescription& d) {
    // The decimals match each tax's rateDisplayFormat: four for IBS ("#,0.0000"), two for CBS. A
    // total may reach the sum of two rates of 100, so "200,0000" for IBS.
    const QString rate = d.tax == Tax::IBS ? "100,0000" : "100,00";
    const QString total = d.tax == Tax::IBS ? "200,0000" : "200,00";
    // All 27 abbreviations are listed, since they differ in their letters; the other columns give
    // one sample that stands for every value.
    const QStringList states = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    // Matching is on the field, not the name, so the ID_CLASSIFICACAO_FISCAL column is reached
    // through CODIGO_NCM, and MUNICIPIO_DESTINO, whose field matches no branch, is left as it was.
    // The branch order matters: ALIQUOTA_TOTAL and ALIQUOTA_TOTAL_EFETIVA are also IBS rate
    // fields, and testing them first gives them the total text instead of the single rate.
    for (RuleColumn& c : d.columns) {
        const QString& f = c.field;
        if (f == "DATA_INICIAL_VIGENCIA" || f == "DATA_FINAL_VIGENCIA")
            c.longestTexts = {"00/00/0000"};
        else if (f == "DATA_CRIACAO" || f == "DATA_ALTERACAO")
            c.longestTexts = {"00/00/0000 00:00:00"};
        else if (f == "ALIQUOTA_TOTAL" || f == "ALIQUOTA_TOTAL_EFETIVA")
            c.longestTexts = {total};
        else if (d.rateFields.contains(f))
            c.longestTexts = {rate};
        else if (f == "DESCRICAO_BASE_CALCULO")
            c.longestTexts = {QStringLiteral("VALOR OPERAÇÃO"), QStringLiteral("Valor Operação"),
                              "Valor Ad Rem", "Valor ad rem"};
        else if (f == "UF_DESTINO")
            c.longestTexts = states;
        else if (f == "ID_CNAE")
            c.longestTexts = {"0000-0/00"};
        else if (f == "CODIGO_NCM")
            c.longestTexts = {"000000000"}; // an NCM has 8 digits, an NBS 9
        else if (f == "ID_CCLASSTRIB" || f == "CCLASS_TRIB")
            c.longestTexts = {"000000"};
        else if (f == "CODIGO_SIT_TRIBUTARIA_IBSCBS")
            c.longestTexts = {"000"};
        else if (f == "NIVEL" && c.name == "NIVEL")
            c.longestTexts = {"0"};
    }
}

// Designated initializers must follow the declaration order of TaxDescription. conflictSql stores
// the function itself, not its result, so the conflict statement can be built for each candidate's
// ConflictKeys. The columns are completed below because setLongestTexts must see every appended
// column.
TaxDescription makeIbs() {
    TaxDescription d{
        .tax = Tax::IBS,
        .name = "IBS",
        .table = "VORNA_FIS.PARAMETROS_IBS",
        .keyField = "ID_PARAMETROS_IBS",
        .sequence = "VORNA_FIS.SQ_PARAMETROS_IBS",
        .rateFields = {"ALIQUOTA_UF", "ALIQUOTA_MUNICIPIO", "ALIQUOTA_TOTAL", "ALIQUOTA_REDUCAO",
                       "ALIQUOTA_UF_EFETIVA", "ALIQUOTA_MUNICIPIO_EFETIVA",
                       "ALIQUOTA_TOTAL_EFETIVA"},
        .typedRates = {{"ALIQUOTA_UF", QStringLiteral("O valor informado para o campo Alíq. UF (%) "
                                                      "não pode ser maior que 100%.")},
                       {"ALIQUOTA_MUNICIPIO",
                        QStringLiteral("O valor informado para o campo Alíq. Município (%) não "
                                       "pode ser maior que 100%.")}},
        .rateDisplayFormat = "#,0.0000",
        .querySql = sql::ibsQuery(),
        .insertSql = sql::ibsInsert(),
        .modifySql = sql::ibsModify(),
        .deleteSql = sql::ibsDelete(),
        .conflictSql = sql::ibsConflict,
        .levelSql = sql::regraIbs(),
        .levels = LevelTable({{{R, R, R, R}, field::UfDestino},
                              {{R, N, R, R}, field::UfDestino},
                              {{R, N, N, R}, field::UfDestino},
                              {{R, N, R, N}, field::UfDestino},
                              {{R, N, N, N}, field::UfDestino},
                              {{N, N, N, N}, field::DataInicial}}),
        .outOfRangeFocusField = field::UfDestino,
        .classificationEmptyByText = true,
        .cstEmptyByText = true,
        .levelListOpensOnKey = false,
        .ufGreyFrom = 6,
        .municipioGreyFrom = 2,
        .cnaeGreyLevels = {3, 5, 6},
        .ncmGreyFrom = 4,
        .tabName = "TbS_IBS",
        .queryName = "Qr_IBS",
        .updateName = "Upd_IBS",
        .dataSourceName = "DS_IBS",
        .gridName = "Grd_IBS",
        .viewName = "View_IBS",
        .levelQueryName = "Qr_RegraIBS",
        .levelDataSourceName = "DS_RegraIBS",
        .legendPanelName = "Pn_IbsLegenda",
        .btnNovo = "Btn_NovoIBS",
        .btnModifica = "Btn_ModificaIBS",
        .btnExcluir = "Btn_ExcluirIBS",
        .btnGravar = "Btn_GravarIBS",
        .btnCancelar = "Btb_CancelarIBS",
        .selectionButtons = {"b_SelecionarTodos_ICMS", "b_DesmarcarTodos_ICMS",
                             "b_InverterSelecao_ICMS"},
        .bands = bands("IBS", 1450),
        .columns = keyBandColumns("ID_PARAMETROS_IBS", 35, 212, 60, 115, 60, 70),
        .deleteWaitText = "Excluindo os registros IBS selecionados...",
        .selectionWaitTexts = {"Aguarde Selecioando registro IBS ...",
                               "Aguarde Desmarcando registro IBS...",
                               QStringLiteral("Aguarde Invertendo seleção de registro IBS...")},
    };
    // Only the UF and municipality rates are typed (Text editor, editable while editing), matching
    // the two typedRates entries and their over-100% messages; the total, reduction and effective
    // rates are never editable. CCLASS_TRIB is kept with width 0 and no caption.
    const std::vector<RuleColumn> taxColumns = {
        {"ID_CCLASSTRIB", "ID_CCLASSTRIB", "cClassTrib", 2, 70, E::ClassTribList, W::WhileEditing},
        {"CCLASS_TRIB", "CCLASS_TRIB", "", 2, 0, E::None, W::Never, false},
        {"CODIGO_SIT_TRIBUTARIA_IBSCBS", "CODIGO_SIT_TRIBUTARIA_IBSCBS", "CST", 2, 30, E::None,
         W::Never},
        {"DESCRICAO_SITUACAO_TRIBUTARIA", "DESCRICAO_SITUACAO_TRIBUTARIA",
         QStringLiteral("Descrição CST"), 2, 90, E::None, W::Never},
        {"ALIQUOTA_UF", "ALIQUOTA_UF", QStringLiteral("Alíq. UF (%)"), 2, 37, E::Text,
         W::WhileEditing},
        {"ALIQUOTA_MUNICIPIO", "ALIQUOTA_MUNICIPIO", QStringLiteral("Alíq. Município (%)"), 2, 55,
         E::Text, W::WhileEditing},
        {"ALIQUOTA_TOTAL", "ALIQUOTA_TOTAL", QStringLiteral("Alíquota Total (%)"), 2, 52, E::None,
         W::Never},
        {"ALIQUOTA_REDUCAO", "ALIQUOTA_REDUCAO", QStringLiteral("Redução (%)"), 2, 40, E::None,
         W::Never},
        {"ALIQUOTA_UF_EFETIVA", "ALIQUOTA_UF_EFETIVA", QStringLiteral("Alíq. UF Efetiva (%)"), 2,
         60, E::None, W::Never},
        {"ALIQUOTA_MUNICIPIO_EFETIVA", "ALIQUOTA_MUNICIPIO_EFETIVA",
         QStringLiteral("Alíq. Município Efetiva (%)"), 2, 75, E::None, W::Never},
        {"ALIQUOTA_TOTAL_EFETIVA", "ALIQUOTA_TOTAL_EFETIVA",
         QStringLiteral("Alíq. Total Efetiva (%)"), 2, 60, E::None, W::Never},
        {"DESCRICAO_BASE_CALCULO", "DESCRICAO_BASE_CALCULO", QStringLiteral("Base de Cálculo"), 2,
         60, E::None, W::Never},
    };
    // Order of the final list: key and validity columns, then these, then audit.
    d.columns.insert(d.columns.end(), taxColumns.begin(), taxColumns.end());
    const auto audit = auditColumns();
    d.columns.insert(d.columns.end(), audit.begin(), audit.end());
    setLongestTexts(d);
    return d;
}

// Unlike IBS, CBS has one typed rate and seven levels, one with an Optional key. Its out-of-range
// focus goes to DataInicial, its level list opens on a key press, and classification and CST
// emptiness is not judged by text.
TaxDescription makeCbs() {
    TaxDescription d{
        .tax = Tax::CBS,
        .name = "CBS",
        .table = "VORNA_FIS.PARAMETROS_CBS",
        .keyField = "ID_PARAMETROS_CBS",
        .sequence = "VORNA_FIS.SQ_PARAMETROS_CBS",
        .rateFields = {"ALIQUOTA", "ALIQUOTA_REDUCAO", "ALIQUOTA_EFETIVA"},
        .typedRates = {{"ALIQUOTA",
                        QStringLiteral("O valor informado para o campo Alíquota (%) não "
                                       "pode ser maior que 100%.")}},
        .rateDisplayFormat = "#,0.00",
        .querySql = sql::cbsQuery(),
        .insertSql = sql::cbsInsert(),
        .modifySql = sql::cbsModify(),
        .deleteSql = sql::cbsDelete(),
        .conflictSql = sql::cbsConflict,
        .levelSql = sql::regraCbs(),
        .levels = LevelTable({{{R, R, R, R}, field::UfDestino},
                              {{R, N, R, R}, field::UfDestino},
                              {{N, N, R, R}, field::IdCnae},
                              {{N, N, N, R}, field::CodigoNcm},
                              {{N, N, R, N}, field::IdCnae},
                              {{O, N, N, N}, field::DataInicial},
                              {{N, N, N, N}, field::DataInicial}}),
        .outOfRangeFocusField = field::DataInicial,
        .classificationEmptyByText = false,
        .cstEmptyByText = false,
        .levelListOpensOnKey = true,
        .ufGreyFrom = 3,
        .municipioGreyFrom = 2,
        .cnaeGreyLevels = {4, 6},
        .ncmGreyFrom = 5,
        .tabName = "TbS_CBS",
        .queryName = "Qr_CBS",
        .updateName = "Upd_CBS",
        .dataSourceName = "DS_CBS",
        .gridName = "Grd_CBS",
        .viewName = "View_CBS",
        .levelQueryName = "Qr_RegraCBS",
        .levelDataSourceName = "DS_RegraCBS",
        .legendPanelName = "Pn_CbsLegenda",
        .btnNovo = "Btn_NovoCBS",
        .btnModifica = "Btn_ModificaCBS",
        .btnExcluir = "Btn_ExcluirCBS",
        .btnGravar = "Btn_GravarCBS",
        .btnCancelar = "Btb_CancelarCBS",
        .selectionButtons = {"SpeedButton1", "SpeedButton2", "SpeedButton3"},
        .bands = bands("CBS", 1101),
        .columns = keyBandColumns("ID_PARAMETROS_CBS", 20, 282, 67, 145, 79, 93),
        .deleteWaitText = "Excluindo os registros CBS selecionados...",
        .selectionWaitTexts = {"Aguarde Selecioando registro CBS ...",
                               "Aguarde Desmarcando registro CBS...",
                               QStringLiteral("Aguarde Invertendo seleção de registro CBS...")},
    };
    // The first column is named "ID_cCLASSTRIB" with a lowercase c; columnByName ignores case, so
    // a lookup for "ID_CCLASSTRIB" still finds it. Its field is spelled in upper case, which
    // setLongestTexts matches. CBS has no CCLASS_TRIB column.
    const std::vector<RuleColumn> taxColumns = {
        {"ID_cCLASSTRIB", "ID_CCLASSTRIB", "cClassTrib", 2, 128, E::ClassTribList, W::WhileEditing},
        {"CODIGO_SIT_TRIBUTARIA_IBSCBS", "CODIGO_SIT_TRIBUTARIA_IBSCBS", "CST", 2, 94, E::None,
         W::Never},
        {"DESCRICAO_SITUACAO_TRIBUTARIA", "DESCRICAO_SITUACAO_TRIBUTARIA",
         QStringLiteral("Descrição CST"), 2, 399, E::None, W::Never},
        {"ALIQUOTA", "ALIQUOTA", QStringLiteral("Alíquota (%)"), 2, 105, E::Text, W::WhileEditing},
        {"ALIQUOTA_REDUCAO", "ALIQUOTA_REDUCAO", QStringLiteral("Redução (%)"), 2, 104, E::None,
         W::Never},
        {"ALIQUOTA_EFETIVA", "ALIQUOTA_EFETIVA", QStringLiteral("Alíquota Efetiva (%)"), 2, 129,
         E::None, W::Never},
        {"DESCRICAO_BASE_CALCULO", "DESCRICAO_BASE_CALCULO", QStringLiteral("Base de Cálculo"), 2,
         142, E::None, W::Never},
    };
    d.columns.insert(d.columns.end(), taxColumns.begin(), taxColumns.end());
    const auto audit = auditColumns();
    d.columns.insert(d.columns.end(), audit.begin(), audit.end());
    setLongestTexts(d);
    return d;
}

} // namespace

// Case-insensitive, first match in column order; nullptr when no name matches, so callers must
// check.
const RuleColumn* TaxDescription::columnByName(const QString& n) const {
    for (const auto& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Exact-case match on the bound field. It skips DESCRICAO_REGRA_NIVEL, so NIVEL resolves to the
// Nível column even though the level-list column, placed earlier, shares that field.
const RuleColumn* TaxDescription::columnByField(const QString& f) const {
    for (const auto& c : columns)
        if (c.field == f && c.name != "DESCRICAO_REGRA_NIVEL")
            return &c;
    return nullptr;
}

// A function-local static, so it is built once on the first call, with thread-safe initialization,
// and the returned reference stays valid for the rest of the program.
const TaxDescription& ibs() {
    static const TaxDescription d = makeIbs();
    return d;
}

const TaxDescription& cbs() {
    static const TaxDescription d = makeCbs();
    return d;
}

// Any value other than Tax::IBS gets the CBS description.
const TaxDescription& describe(Tax tax) {
    return tax == Tax::IBS ? ibs() : cbs();
}

} // namespace vorna::tax
