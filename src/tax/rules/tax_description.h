// IBS and CBS are twins: everything that differs between their grids, queries, buttons and
// texts is held in one description per tax, and every behaviour is written once over it.
#pragma once

#include "tax/rules/level_rules.h"
#include "tax/rules/rule_statements.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace vorna::tax {

enum class Tax { IBS, CBS };

enum class ColumnEditor {
    None,
    CheckBox,       // "1" ticked, "0" cleared
    LevelList,      // drop-down over the level query
    TextWithSearch, // upper case, search button
    SearchOnly,     // read-only text with search button
    ActivityList,   // drop-down over Qr_CNAE
    Date,
    ClassTribList, // drop-down over Qr_cClassiTrib
    Text,
};

enum class Editability { Never, Always, WhileInserting, WhileEditing, ByLevel };

struct RuleBand {
    QString caption;
    int width;
    QColor headerColor; // invalid: the view's own
};

struct RuleColumn {
    QString name;    // suffix of the objectName after the view's name: View_IBS + name
    QString field;   // row column it is bound to
    QString caption; // empty: no caption
    int band;        // index into the view's bands
    int width;       // 0: the grid's default
    ColumnEditor editor;
    Editability editable;
    bool visible = true;
    QStringList longestTexts = {}; // the longest values it shows (digits stand for any digit)
};

struct TypedRate {
    QString field;        // ALIQUOTA_UF
    QString limitMessage; // shown when the rate exceeds 100
};

struct TaxDescription {
    Tax tax;
    QString name; // "IBS" / "CBS"

    // Database
    QString table;                     // VORNA_FIS.PARAMETROS_IBS
    QString keyField;                  // ID_PARAMETROS_IBS
    QString sequence;                  // VORNA_FIS.SQ_PARAMETROS_IBS
    QStringList rateFields;            // every rate column, zero on a new rule
    std::vector<TypedRate> typedRates; // the rates the user types, in check order
    QString rateDisplayFormat;         // "#,0.0000" / "#,0.00"
    QStringList querySql, insertSql, modifySql, deleteSql;
    // The conflict query with an equality for each key the candidate has (rule_statements.h).
    QStringList (*conflictSql)(const sql::ConflictKeys& keys) = nullptr;
    QStringList levelSql;

    // Levels and checks
    LevelTable levels;
    QString outOfRangeFocusField;   // focus after picking a level outside the table
    bool classificationEmptyByText; // "empty" is a trimmed text, not only null
    bool cstEmptyByText;
    bool levelListOpensOnKey; // the "Regra" list opens on a key press

    // Key cells painted grey by level (the keys a level leaves out, as the grid shows them)
    int ufGreyFrom;
    int municipioGreyFrom;
    QList<int> cnaeGreyLevels;
    int ncmGreyFrom;

    // Components
    QString tabName, queryName, updateName, dataSourceName, gridName, viewName;
    QString levelQueryName, levelDataSourceName, legendPanelName;
    QString btnNovo, btnModifica, btnExcluir, btnGravar, btnCancelar;
    std::array<QString, 3> selectionButtons; // select all, deselect all, invert

    // Grid
    std::vector<RuleBand> bands;
    std::vector<RuleColumn> columns;

    // Texts
    QString deleteWaitText;
    std::array<QString, 3> selectionWaitTexts; // select, deselect, invert

    const RuleColumn* columnByName(const QString& name) const;
    const RuleColumn* columnByField(const QString& field) const;
    QString columnObjectName(const RuleColumn& column) const { return viewName + column.name; }
};

const TaxDescription& ibs();
const TaxDescription& cbs();
const TaxDescription& describe(Tax tax);

// Row columns named by the checks and the focus rules.
namespace field {
inline const QString Selecionado = QStringLiteral("SELECIONADO");
inline const QString Nivel = QStringLiteral("NIVEL");
inline const QString RegraNivel = QStringLiteral("DESCRICAO_REGRA_NIVEL");
inline const QString UfDestino = QStringLiteral("UF_DESTINO");
inline const QString MunicipioDestino = QStringLiteral("MUNICIPIO_DESTINO");
inline const QString DescricaoMunicipio = QStringLiteral("DESCRICAO_MUNICIPIO_DESTINO");
inline const QString IdCnae = QStringLiteral("ID_CNAE");
inline const QString IdClassificacao = QStringLiteral("ID_CLASSIFICACAO_FISCAL");
inline const QString CodigoNcm = QStringLiteral("CODIGO_NCM");
inline const QString IdCClassTrib = QStringLiteral("ID_CCLASSTRIB");
inline const QString Cst = QStringLiteral("CODIGO_SIT_TRIBUTARIA_IBSCBS");
inline const QString DataInicial = QStringLiteral("DATA_INICIAL_VIGENCIA");
inline const QString DataFinal = QStringLiteral("DATA_FINAL_VIGENCIA");
inline const QString UsuarioCriacao = QStringLiteral("USUARIO_CRIACAO");
inline const QString DataCriacao = QStringLiteral("DATA_CRIACAO");
inline const QString UsuarioAlteracao = QStringLiteral("USUARIO_ALTERACAO");
inline const QString DataAlteracao = QStringLiteral("DATA_ALTERACAO");
inline const QString BaseCalculo = QStringLiteral("BASE_CALCULO");
inline const QString DescricaoBase = QStringLiteral("DESCRICAO_BASE_CALCULO");
inline const QString Expirada = QStringLiteral("EXPIRADA");
inline const QString AliquotaReducao = QStringLiteral("ALIQUOTA_REDUCAO");
} // namespace field

} // namespace vorna::tax
