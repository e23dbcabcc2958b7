/*
 * Validates one rule row against the tax's description. It returns the first missing or
 * out-of-range value as a Portuguese message plus the grid column to focus, or nothing when the
 * row passes. Checks run in a fixed order: level, the keys the level requires, cClassTrib, CST,
 * then each typed rate.
 */
#include "tax_parameters/rule_checks.h"

namespace vorna::tax {
namespace {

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
    const engine::Value nivel = row(field::Nivel);
    if (nivel.isNull())
        return CheckFailure{required("Regra"), "DESCRICAO_REGRA_NIVEL"};
    const qint64 level = nivel.toInt();
    // A level absent from the level table takes its state requirement from
    // outOfRangeLevelRequiresState instead of isRequired.
    const bool inTable = tax.levels.entry(level).has_value();

    const KeyCheck keys[] = {
        {RuleKey::State, field::UfDestino, "UF Destino", "UF_DESTINO"},
        {RuleKey::Municipality, field::MunicipioDestino, QStringLiteral("Município Destino"),
         "MUNICIPIO_DESTINO"},
        {RuleKey::Activity, field::IdCnae, "CNAE", "ID_CNAE"},
        {RuleKey::Classification, field::IdClassificacao, "NCM", "ID_CLASSIFICACAO_FISCAL"},
    };
    for (const KeyCheck& k : keys) {
        bool needed = tax.levels.isRequired(level, k.key);
        if (!inTable && k.key == RuleKey::State)
            needed = tax.outOfRangeLevelRequiresState;
        if (!needed)
            continue;
        const engine::Value v = row(k.field);
        // Only the classification may be tested as null rather than as blank text, and only when
        // classificationEmptyByText is false.
        const bool byText = k.key != RuleKey::Classification || tax.classificationEmptyByText;
        if (byText ? emptyText(v) : v.isNull())
            return CheckFailure{required(k.caption), k.focusColumn};
    }

    // The column name differs only in letter case between IBS and the other taxes; both the
    // cClassTrib and the CST failure focus it.
    const QString classTribColumn = tax.tax == Tax::IBS ? "ID_CCLASSTRIB" : "ID_cCLASSTRIB";
    if (emptyText(row(field::IdCClassTrib)))
        return CheckFailure{required("cClassTrib"), classTribColumn};
    const engine::Value cst = row(field::Cst);
    if (tax.cstEmptyByText ? emptyText(cst) : cst.isNull())
        return CheckFailure{required("CST"), classTribColumn};

    for (const TypedRate& rate : tax.typedRates) {
        const engine::Value v = row(rate.field);
        // Blank rates pass, and a rate fails only above 100, so 100 passes and 100.01 fails.
        if (!emptyText(v) && v.toDouble() > 100.0)
            return CheckFailure{rate.limitMessage, rate.field, true};
    }
    return std::nullopt;
}

QString conflictMessage() {
    return QStringLiteral("Esta regra está em conflito com uma regra já existente.");
}

} // namespace vorna::tax
