/*
 * Finds which rule of a tax applies to an operation and records how it was found. stepsOf lists
 * the levels in order, twice for a level whose state is optional. candidateSql fetches, in one
 * query, every rule that could match at any level. resolveRule files each fetched rule under its
 * step as valid or outside validity on the operation's date, then walks the steps in order to pick
 * a winner or a conflict.
 */
#include "tax/rules/rule_resolver.h"

#include "platform/dataset/query.h"
#include "session/database_alias.h"
#include "session/helper_routines.h"

#include <QStringList>

#include <algorithm>
#include <memory>

namespace vorna::tax {
namespace {

const std::array<QString, 4> kBindNames = {"UF", "MUNICIPIO", "CNAE", "CLASSIFICACAO"};

// The steps of a tax in the order they are tried.
std::vector<ResolutionStep> stepsOf(const TaxDescription& tax, const Operation& op) {
    // A state made only of blanks counts as unknown, like any key the operation leaves out.
    const std::array<bool, 4> known = {!op.state.trimmed().isEmpty(), op.municipality.has_value(),
                                       op.activity.has_value(), op.classification.has_value()};
    std::vector<ResolutionStep> steps;
    for (int level = 1; level <= tax.levels.levelCount(); ++level) {
        const LevelEntry entry = *tax.levels.entry(level);
        const bool optionalState = entry.use(RuleKey::State) == KeyUse::Optional;
        // A level with an optional state is tried first with its optional keys and then without
        // any of them; state Optional and municipality Required give one step with state and
        // municipality, then one with municipality only.
        for (bool withoutState : {false, true}) {
            if (withoutState && !optionalState)
                continue;
            ResolutionStep step;
            step.level = level;
            step.withoutState = withoutState;
            for (size_t k = 0; k < kRuleKeys.size(); ++k) {
                const KeyUse use = entry.keys[k];
                if (use == KeyUse::Required || (use == KeyUse::Optional && !withoutState)) {
                    step.keys.push_back(kRuleKeys[k]);
                    step.missingKey = step.missingKey || !known[k];
                }
            }
            steps.push_back(std::move(step));
        }
    }
    return steps;
}

// Rules whose used keys equal the operation's at any level, whatever their validity: the
// validity is judged here so that the explanation can name the rules outside it.
QStringList candidateSql(const TaxDescription& tax) {
    static const std::array<QString, 4> columns = {"p.uf_destino", "p.municipio_destino",
                                                   "p.id_cnae", "p.id_classificacao_fiscal"};
    // Starting from 1 = 0 lets each level add its own "or" branch; with state Required and
    // municipality Optional, level 2 adds or (p.nivel = 2 and p.uf_destino = :UF and
    // (p.municipio_destino = :MUNICIPIO or p.municipio_destino is null)).
    QStringList lines = {QString("select p.%1 id, p.nivel, p.uf_destino, p.data_inicial_vigencia, "
                                 "p.data_final_vigencia")
                             .arg(tax.keyField.toLower()),
                         QString("  from %1 p").arg(tax.table.toLower()), " where 1 = 0"};
    for (int level = 1; level <= tax.levels.levelCount(); ++level) {
        const LevelEntry entry = *tax.levels.entry(level);
        QString line = QString("    or (p.nivel = %1").arg(level);
        for (size_t k = 0; k < kRuleKeys.size(); ++k) {
            // A null bind never equals a column in SQL, so a Required key the operation lacks
            // excludes that level, while an Optional one still matches rules that leave the key
            // null.
            const QString compare = QString("%1 = :%2").arg(columns[k], kBindNames[k]);
            if (entry.keys[k] == KeyUse::Required)
                line += " and " + compare;
            else if (entry.keys[k] == KeyUse::Optional)
                line += QString(" and (%1 or %2 is null)").arg(compare, columns[k]);
        }
        lines << line + ")";
    }
    return lines;
}

dataset::Value number(const std::optional<qint64>& v) {
    return v ? dataset::Value(static_cast<double>(*v))
             : dataset::Value::null(dataset::ValueType::Float);
}

bool validOn(dataset::Query& row, const QDate& date) {
    dataset::Field first = row.fieldByName(field::DataInicial);
    dataset::Field last = row.fieldByName(field::DataFinal);
    // A null start or end leaves that side of the period open; both end days count as valid.
    return (first.isNull() || first.asDateTime().date() <= date) &&
           (last.isNull() || last.asDateTime().date() >= date);
}

} // namespace

QString conflictMessage(const TaxDescription& tax, int level, const QDate& date,
                        const std::vector<qint64>& rules) {
    // Both ends are dereferenced, so rules must hold at least one id; resolveRule calls this only
    // with two or more. Two ids read "7 e 12"; more read as a range such as "7 a 30".
    const auto [low, high] = std::minmax_element(rules.begin(), rules.end());
    return QString("Mais de uma regra %1 de nível %2 vale para a operação em %3 (%4 regras, "
                   "chaves %5%6%7). Corrija as regras em conflito antes de usá-las.")
        .arg(tax.name)
        .arg(level)
        .arg(date.toString("dd/MM/yyyy"))
        .arg(rules.size())
        .arg(*low)
        .arg(rules.size() == 2 ? " e " : " a ")
        .arg(*high);
}

Resolution resolveRule(const TaxDescription& tax, const Operation& operation) {
    Resolution result;
    result.steps = stepsOf(tax, operation);
    // An invalid operation date falls back to the server's current date.
    const QDate date =
        operation.date.isValid() ? operation.date : session::DataHoraServidor().date();

    auto query = std::make_unique<dataset::Query>();
    query->setDatabaseName(session::databaseAlias());
    query->setSql(candidateSql(tax));
    // The state is bound trimmed and upper-cased, and a blank state binds as a typed null.
    const QString state = operation.state.trimmed().toUpper();
    query->setParam(kBindNames[0], state.isEmpty() ? dataset::Value::null(dataset::ValueType::Text)
                                                   : dataset::Value(state.toStdString()));
    query->setParam(kBindNames[1], number(operation.municipality));
    query->setParam(kBindNames[2], number(operation.activity));
    query->setParam(kBindNames[3], number(operation.classification));
    query->open();
    for (query->first(); !query->eof(); query->next()) {
        const int level = static_cast<int>(query->fieldByName(field::Nivel).asInteger());
        const bool withoutState = query->fieldByName(field::UfDestino).isNull();
        // Where the state is not optional the level has a single step, which takes every row of
        // that level; otherwise rows without a state go to the without-state step.
        auto step = std::find_if(result.steps.begin(), result.steps.end(), [&](const auto& s) {
            return s.level == level &&
                   (s.withoutState == withoutState ||
                    tax.levels.entry(level)->use(RuleKey::State) != KeyUse::Optional);
        });
        if (step == result.steps.end())
            continue;
        const qint64 id = query->fieldByName("ID").asInteger();
        (validOn(*query, date) ? step->validRules : step->expiredRules).push_back(id);
    }
    query->close();

    for (ResolutionStep& step : result.steps) {
        // Ids are sorted so each step lists its rules in ascending order.
        std::sort(step.validRules.begin(), step.validRules.end());
        std::sort(step.expiredRules.begin(), step.expiredRules.end());
        if (step.validRules.empty()) {
            step.finding =
                step.expiredRules.empty() ? StepFinding::NoRule : StepFinding::OutsideValidity;
        } else if (result.rule || result.conflict()) {
            step.finding = StepFinding::Superseded;
        } else if (step.validRules.size() > 1) {
            step.finding = StepFinding::Conflict;
            result.level = step.level;
            result.conflictMessage = conflictMessage(tax, step.level, date, step.validRules);
        } else {
            step.finding = StepFinding::Winner;
            result.rule = step.validRules.front();
            result.level = step.level;
        }
    }
    return result;
}

} // namespace vorna::tax
