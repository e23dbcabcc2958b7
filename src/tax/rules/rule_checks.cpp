/*
 * Validates a rule row before posting, reading columns only through the caller's RowReader and
 * returning the first failure. The level comes first because the key checks need its entry. Then
 * come the required keys in state, municipality, CNAE, classification order, then cClassTrib and
 * CST, and last the typed rate limits.
 */
#include "tax/rules/rule_checks.h"

namespace vorna::tax {
namespace {

// A value is empty when null or only blanks, so a text of two spaces fails a required field.
bool emptyText(const engine::Value& v) {
    return v.isNull() || QString::fromStdString(v.toText()).trimmed().isEmpty();
}

QString required(const QString& caption) {
    return QStringLiteral("É obrigatório informar o campo \"%1\"").arg(caption);
}

struct KeyCheck {
    RuleKey key;
    QString field;
    QString caption;
    QString focusColumn;
};

} // namespace

std::optional<CheckFailure> checkRuleRow(const TaxDescription& tax, const RowReader& row) {
    // A level outside the tax's table has no name and no keys: it is no "Regra" at all.
    const engine::Value nivel = row(field::Nivel);
    if (nivel.isNull() || !tax.levels.entry(nivel.toInt()))
        return CheckFailure{required("Regra"), "DESCRICAO_REGRA_NIVEL"};
    const qint64 level = nivel.toInt();

    const KeyCheck keys[] = {
        {RuleKey::State, field::UfDestino, "UF Destino", "UF_DESTINO"},
        {RuleKey::Municipality, field::MunicipioDestino, QStringLiteral("Município Destino"),
         "MUNICIPIO_DESTINO"},
        {RuleKey::Activity, field::IdCnae, "CNAE", "ID_CNAE"},
        {RuleKey::Classification, field::IdClassificacao, "NCM", "ID_CLASSIFICACAO_FISCAL"},
    };
    for (const KeyCheck& k : keys) {
        // Optional and unused keys are never checked, so a blank optional key passes.
        if (!tax.levels.isRequired(level, k.key))
            continue;
        const engine::Value v = row(k.field);
        // The classification is judged by text only when the tax says so; otherwise only a null
        // fails it, and a blank non-null value passes.
        const bool byText = k.key != RuleKey::Classification || tax.classificationEmptyByText;
        if (byText ? emptyText(v) : v.isNull())
            return CheckFailure{required(k.caption), k.focusColumn};
    }

    const QString classTribColumn = tax.tax == Tax::IBS ? "ID_CCLASSTRIB" : "ID_cCLASSTRIB";
    if (emptyText(row(field::IdCClassTrib)))
        return CheckFailure{required("cClassTrib"), classTribColumn};
    const engine::Value cst = row(field::Cst);
    // Both the cClassTrib and the CST failure send the focus to the cClassTrib column.
    if (tax.cstEmptyByText ? emptyText(cst) : cst.isNull())
        return CheckFailure{required("CST"), classTribColumn};

    for (const TypedRate& rate : tax.typedRates) {
        const engine::Value v = row(rate.field);
        // Blank rates are skipped and the limit is strict: 100 passes, 100.5 fails.
        if (!emptyText(v) && v.toDouble() > 100.0)
            return CheckFailure{rate.limitMessage, rate.field, true};
    }
    return std::nullopt;
}

QString conflictMessage() {
    return QStringLiteral("Esta regra está em conflito com uma regra já existente.");
}

} // namespace vorna::tax
