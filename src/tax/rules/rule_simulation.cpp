/*
 * Builds what the simulation window shows for one tax. simulate asks resolveRule for the decision,
 * then turns each ResolutionStep into an explanation line, using the user's texts for the
 * operation's keys. Level names come from their own query. When a single rule won without
 * conflict, that rule's row is read again through ruleByKeySql, so its fields carry the same
 * joined descriptions and captions as the grid. A simulation therefore runs the resolution
 * statement, the level-name statement and, only for a winner, the row statement, all on the
 * session's database alias.
 */
#include "tax/rules/rule_simulation.h"

#include "platform/dataset/query.h"
#include "platform/dataset/value_conversion.h"
#include "session/database_alias.h"
#include "session/helper_routines.h"

#include <QHash>
#include <QStringList>

namespace vorna::tax {
namespace {

// A null date gives an empty text, which the validity line in winnerFields reads as an open end.
QString dayText(const dataset::Field& f) {
    return f.isNull() ? QString() : f.asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// One key gives "regra 12"; several give "regras 3, 5 e 9", with the last key joined by "e"
// instead of a comma.
QString ruleList(const std::vector<qint64>& rules) {
    QStringList keys;
    for (qint64 id : rules)
        keys << QString::number(id);
    if (keys.size() == 1)
        return QStringLiteral("regra ") + keys.front();
    const QString last = keys.takeLast();
    return QStringLiteral("regras ") + keys.join(QStringLiteral(", ")) + QStringLiteral(" e ") +
           last;
}

QString keyCaption(RuleKey key) {
    switch (key) {
    case RuleKey::State:
        return QStringLiteral("UF");
    case RuleKey::Municipality:
        return QStringLiteral("Município");
    case RuleKey::Activity:
        return QStringLiteral("CNAE");
    case RuleKey::Classification:
        return QStringLiteral("NCM/NBS");
    }
    // Reached only for a value outside the enumerators, which then has no caption.
    return {};
}

// An empty text is what the callers below treat as a key the operation does not give; the
// Operation's optional values are not consulted.
QString keyText(RuleKey key, const OperationTexts& texts) {
    switch (key) {
    case RuleKey::State:
        return texts.state;
    case RuleKey::Municipality:
        return texts.municipality;
    case RuleKey::Activity:
        return texts.activity;
    case RuleKey::Classification:
        return texts.classification;
    }
    return {};
}

// For keys State and Activity with texts "SP" and "", this gives "UF: SP; CNAE: não informado".
// The second step of an optional-state level gets "UF: vazia na regra" first, because the rules it
// compared have no state. A level without keys reads "nenhuma (regra geral)".
QString keysLookedFor(const ResolutionStep& step, const OperationTexts& texts) {
    QStringList parts;
    for (RuleKey key : step.keys) {
        const QString text = keyText(key, texts);
        parts << keyCaption(key) + QStringLiteral(": ") +
                     (text.isEmpty() ? QStringLiteral("não informado") : text);
    }
    if (step.withoutState)
        parts.prepend(QStringLiteral("UF: vazia na regra"));
    return parts.isEmpty() ? QStringLiteral("nenhuma (regra geral)")
                           : parts.join(QStringLiteral("; "));
}

// Lists the captions of the step's keys that have an empty text, for example "Município, CNAE".
QString missingKeys(const ResolutionStep& step, const OperationTexts& texts) {
    QStringList missing;
    for (RuleKey key : step.keys)
        if (keyText(key, texts).isEmpty())
            missing << keyCaption(key);
    return missing.join(QStringLiteral(", "));
}

// NoRule and OutsideValidity return at once, and OutsideValidity already lists the expired rules
// in its main text. The other three findings fall through so that expired rules found beside the
// valid ones are appended, for example "Vencedora: regra 12; fora da vigência: regra 7".
QString finding(const ResolutionStep& step, const OperationTexts& texts) {
    QString text;
    switch (step.finding) {
    case StepFinding::NoRule:
        text = QStringLiteral("Nenhuma regra");
        if (step.missingKey)
            text += QStringLiteral(" (a operação não informa ") + missingKeys(step, texts) + ')';
        return text;
    case StepFinding::OutsideValidity:
        return QStringLiteral("Fora da vigência: ") + ruleList(step.expiredRules);
    case StepFinding::Winner:
        text = QStringLiteral("Vencedora: ") + ruleList(step.validRules);
        break;
    case StepFinding::Conflict:
        text = QStringLiteral("Conflito: ") + ruleList(step.validRules) +
               QStringLiteral(" valem na data (unicidade quebrada)");
        break;
    case StepFinding::Superseded:
        text = QStringLiteral("Vigente (") + ruleList(step.validRules) +
               QStringLiteral("), mas um nível anterior decidiu");
        break;
    }
    if (!step.expiredRules.empty())
        text += QStringLiteral("; fora da vigência: ") + ruleList(step.expiredRules);
    return text;
}

// The level statement must return the level field and DESCRICAO. A level absent from its result
// gets an empty name through QHash::value.
QHash<int, QString> levelNames(const TaxDescription& tax) {
    dataset::Query query;
    query.setDatabaseName(session::databaseAlias());
    query.setSql(tax.levelSql);
    query.open();
    QHash<int, QString> names;
    for (query.first(); !query.eof(); query.next())
        names.insert(static_cast<int>(query.fieldByName(field::Nivel).asInteger()),
                     query.fieldByName(QStringLiteral("DESCRICAO")).asString());
    return names;
}

// Prefers the grid column's caption so that the simulation's labels match the grid, and falls back
// when there is no column or its caption is empty.
QString captionOf(const TaxDescription& tax, const QString& fieldName, const QString& otherwise) {
    const RuleColumn* column = tax.columnByField(fieldName);
    return column && !column->caption.isEmpty() ? column->caption : otherwise;
}

// Reads the winning row with ruleByKeySql bound to :ID. When no row comes back, the empty list
// leaves the window with a verdict but no fields.
std::vector<ShownField> winnerFields(const TaxDescription& tax, qint64 rule) {
    dataset::Query query;
    query.setDatabaseName(session::databaseAlias());
    query.setSql(ruleByKeySql(tax));
    query.setParam(QStringLiteral("ID"), engine::Value(static_cast<double>(rule)));
    query.open();
    std::vector<ShownField> shown;
    if (query.isEmpty())
        return shown;
    query.first();
    auto text = [&](const QString& name) { return query.fieldByName(name).asString(); };
    auto add = [&](const QString& fieldName, const QString& caption, const QString& value) {
        shown.push_back({captionOf(tax, fieldName, caption), value});
    };
    add(field::RegraNivel, QStringLiteral("Regra"), text(field::RegraNivel));
    add(field::Nivel, QStringLiteral("Nível"), text(field::Nivel));
    // The rule's key has no grid column of its own, so its caption is fixed here.
    shown.push_back({QStringLiteral("Código da regra"), QString::number(rule)});
    add(field::UfDestino, QStringLiteral("UF Destino"), text(field::UfDestino));
    add(field::DescricaoMunicipio, QStringLiteral("Município Destino"),
        text(field::DescricaoMunicipio));
    // Uses the CNAE column's caption but shows CODIGO_CNAE, so the user sees the code rather than
    // the internal ID.
    add(field::IdCnae, QStringLiteral("CNAE"), text(QStringLiteral("CODIGO_CNAE")));
    add(field::CodigoNcm, QStringLiteral("NCM/NBS"), text(field::CodigoNcm));
    // Gives "start a end", or "start em diante" when the rule has no final date.
    const QString last = dayText(query.fieldByName(field::DataFinal));
    shown.push_back(
        {QStringLiteral("Vigência"),
         dayText(query.fieldByName(field::DataInicial)) +
             (last.isEmpty() ? QStringLiteral(" em diante") : QStringLiteral(" a ") + last)});
    add(field::IdCClassTrib, QStringLiteral("cClassTrib"), text(QStringLiteral("CCLASS_TRIB")));
    shown.push_back(
        {QStringLiteral("Descrição cClassTrib"), text(QStringLiteral("NOME_CCLASS_TRIB"))});
    add(field::Cst, QStringLiteral("CST"), text(field::Cst));
    add(QStringLiteral("DESCRICAO_SITUACAO_TRIBUTARIA"), QStringLiteral("Descrição CST"),
        text(QStringLiteral("DESCRICAO_SITUACAO_TRIBUTARIA")));
    // Each rate named by the tax is formatted with the tax's display format. A null rate stays
    // empty instead of showing 0.
    for (const QString& rate : tax.rateFields) {
        const dataset::Field f = query.fieldByName(rate);
        add(rate, rate,
            f.isNull() ? QString() : dataset::formatNumber(f.asFloat(), tax.rateDisplayFormat));
    }
    add(field::DescricaoBase, QStringLiteral("Base de Cálculo"), text(field::DescricaoBase));
    return shown;
}

} // namespace

// Wraps the grid's listing statement as a subquery filtered on the lower-cased key field. For a
// key field ID_PARAMETROS_IBS, this yields "r.id_parametros_ibs = :ID". Only whole trailing lines
// that start with "order by" are dropped, so the listing must keep its ordering on separate final
// lines.
QStringList ruleByKeySql(const TaxDescription& tax) {
    QStringList inner = tax.querySql;
    // The listing's order means nothing for one row.
    while (!inner.isEmpty() &&
           inner.back().trimmed().startsWith(QLatin1String("order by"), Qt::CaseInsensitive))
        inner.removeLast();
    QStringList lines{QStringLiteral("select r.* from (")};
    lines += inner;
    lines << QStringLiteral(") r where r.%1 = :ID").arg(tax.keyField.toLower());
    return lines;
}

// Every step is kept in resolveRule's order. Only a step whose finding is Winner is marked as the
// winner.
TaxSimulation simulate(const TaxDescription& tax, const Operation& operation,
                       const OperationTexts& texts) {
    TaxSimulation result;
    result.tax = tax.tax;
    result.resolution = resolveRule(tax, operation);
    const Resolution& r = result.resolution;
    const QHash<int, QString> names = levelNames(tax);
    for (const ResolutionStep& step : r.steps)
        result.explanation.push_back({step.level, names.value(step.level),
                                      keysLookedFor(step, texts), finding(step, texts),
                                      step.finding == StepFinding::Winner});
    // A conflict message takes precedence, and no winner fields are read for it. A single rule
    // gives a verdict such as "Aplica-se a regra 12 (nível 3 - name).", where name is the level's
    // description.
    if (r.conflict()) {
        result.verdict = r.conflictMessage;
    } else if (r.rule) {
        result.winner = winnerFields(tax, *r.rule);
        result.verdict = QStringLiteral("Aplica-se a regra %1 (nível %2 - %3).")
                             .arg(*r.rule)
                             .arg(r.level)
                             .arg(names.value(r.level));
    } else {
        result.verdict = QStringLiteral("Nenhuma regra %1 se aplica à operação.").arg(tax.name);
    }
    return result;
}

} // namespace vorna::tax
