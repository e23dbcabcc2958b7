/*
 * Copies selected rule rows to a new level and keys. sourceRules reads the chosen rows from the
 * grid's query. destinoDaCopia merges each row with the dialog's ticked values and clears the keys
 * the target level does not use. copyRulesTo checks each result for conflicts and inserts it,
 * inside one transaction that also writes the rule query's pending changes. levelKeyBoxes tells
 * the dialog which keys a level uses.
 */
#include "tax/rules/rule_copy.h"

#include "platform/dataset/database.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/guards.h"
#include "platform/dataset/query.h"
#include "session/helper_routines.h"
#include "tax/rules/conflict_check.h"

#include <QHash>

#include <memory>

namespace vorna::tax {
namespace {

using engine::Value;
using engine::ValueType;

QString text(const Value& v) {
    return QString::fromStdString(v.toText());
}

// Trims before parsing, so " 3 " gives 3; an empty text or one that is not a whole number raises
// ConversionError.
qint64 wholeNumber(const QString& level) {
    bool ok = false;
    const qint64 n = level.trimmed().toLongLong(&ok);
    if (!ok)
        throw dataset::ConversionError("'" + level.toStdString() +
                                       "' não é um valor inteiro válido");
    return n;
}

// Identifiers of the conflict check: 0 when empty or not a number.
double identifier(const QString& s) {
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    return ok ? d : 0;
}

Value numberOrNull(const QString& s) {
    // An empty text binds as a typed null instead of failing; any other text must parse as a
    // number or ConversionError is raised.
    if (s.isEmpty())
        return Value::null(ValueType::Float);
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    if (!ok)
        throw dataset::ConversionError("'" + s.toStdString() + "' não é um número válido");
    return d;
}

Value textOrNull(const QString& s) {
    return s.isEmpty() ? Value::null(ValueType::Text) : Value(s.toStdString());
}

Value dateOnly(const QDate& d) {
    return engine::DateTime::fromParts(d.year(), d.month(), d.day());
}

} // namespace

CopyTarget destinoDaCopia(const TaxDescription& tax, const CopyDestination& destination,
                          const SourceRule& source) {
    CopyTarget t;
    // Each ticked box wins over the source rule's value: a ticked level "2" sends every source
    // rule to level 2, while an unticked state keeps each rule's own state.
    t.level = wholeNumber(destination.level.value_or(source.level));
    t.state = destination.state.value_or(source.state);
    t.municipality = destination.municipality.value_or(source.municipality);
    t.activity = destination.activity.value_or(source.activity);
    t.classification = destination.classification.value_or(source.classification);
    // A level missing from the tax's table leaves all merged keys in place; otherwise the keys the
    // level marks NotUsed are emptied and later bind as nulls.
    if (const auto entry = tax.levels.entry(t.level)) {
        // The array follows kRuleKeys order, so each key's enum value indexes its matching field.
        QString* keys[] = {&t.state, &t.municipality, &t.activity, &t.classification};
        for (RuleKey key : kRuleKeys)
            if (entry->use(key) == KeyUse::NotUsed)
                keys[static_cast<int>(key)]->clear();
    }
    return t;
}

std::vector<SourceRule> sourceRules(const TaxDescription& tax, const dataset::Query& query,
                                    const std::vector<Value>& keys) {
    // Every column is resolved once up front, so a missing one raises DataSetError before any row
    // is read.
    const auto column = [&](const QString& name) {
        const int i = query.fieldIndex(name);
        if (i < 0)
            throw dataset::DataSetError("Campo " + name.toStdString() + " não encontrado");
        return i;
    };
    const int keyColumn = column(tax.keyField);
    const int level = column(field::Nivel), state = column(field::UfDestino),
              municipality = column(field::MunicipioDestino), activity = column(field::IdCnae),
              classification = column(field::IdClassificacao),
              cClassTrib = column(field::IdCClassTrib), cst = column(field::Cst),
              base = column(field::BaseCalculo);
    std::vector<int> rates;
    for (const QString& rate : tax.rateFields)
        rates.push_back(column(rate));

    // One pass over the rows, so that a large grid is not searched once per selected rule.
    QHash<QString, int> rowOfKey;
    const int rows = query.recordCount();
    rowOfKey.reserve(rows);
    // Keys are compared as text; when two rows share a key text, the later row replaces the
    // earlier one in the map.
    for (int row = 0; row < rows; ++row)
        rowOfKey.insert(text(query.valueAt(row, keyColumn)), row);

    std::vector<SourceRule> sources;
    sources.reserve(keys.size());
    for (const Value& key : keys) {
        const auto it = rowOfKey.constFind(text(key));
        // A selected key that is no longer in the query is skipped without error, so the result
        // can be shorter than keys.
        if (it == rowOfKey.cend())
            continue;
        const int row = *it;
        SourceRule s;
        s.key = query.valueAt(row, keyColumn);
        s.level = text(query.valueAt(row, level));
        s.state = text(query.valueAt(row, state));
        s.municipality = text(query.valueAt(row, municipality));
        s.activity = text(query.valueAt(row, activity));
        s.classification = text(query.valueAt(row, classification));
        s.cClassTrib = query.valueAt(row, cClassTrib);
        s.cst = query.valueAt(row, cst);
        for (int rate : rates)
            s.rates.push_back(query.valueAt(row, rate));
        s.base = query.valueAt(row, base);
        sources.push_back(std::move(s));
    }
    return sources;
}

std::optional<std::array<bool, 4>> levelKeyBoxes(const TaxDescription& tax, qint64 level) {
    if (!tax.levels.entry(level))
        return std::nullopt;
    std::array<bool, 4> boxes{};
    for (RuleKey key : kRuleKeys)
        boxes[static_cast<int>(key)] = tax.levels.isEditable(level, key);
    return boxes;
}

CopyResult copyRulesTo(const TaxDescription& tax, const CopyDestination& destination,
                       const std::vector<SourceRule>& sources, dataset::Query& ruleQuery) {
    CopyResult result;
    // With nothing to copy, the run ends before any transaction or server call.
    if (sources.empty())
        return result;
    dataset::Database& db = *ruleQuery.database();
    dataset::Transaction transaction(db); // rolls the run back unless committed

    // One user and one instant for the whole run: every copy of it starts on the same day.
    const QString user = session::UsuarioBanco();
    const QDateTime now = session::DataHoraServidor();
    // The creation stamp keeps the time to the second, while today, date only, becomes the start
    // of validity of every copy.
    const Value created =
        engine::DateTime::fromParts(now.date().year(), now.date().month(), now.date().day(),
                                    now.time().hour(), now.time().minute(), now.time().second());
    const Value today = dateOnly(now.date());

    // One insert statement is reused for the whole run; only its parameters change per copy.
    auto insert = std::make_unique<dataset::Query>();
    insert->setDatabaseName(ruleQuery.databaseName());
    insert->setSql(tax.insertSql);

    for (size_t i = 0; i < sources.size(); ++i) {
        const SourceRule& source = sources[i];
        const CopyTarget target = destinoDaCopia(tax, destination, source);

        ConflictCandidate candidate;
        candidate.level = target.level;
        candidate.state = target.state;
        candidate.key = 0;
        candidate.municipality = identifier(target.municipality);
        candidate.activity = identifier(target.activity);
        candidate.classification = identifier(target.classification);
        // Each copy is checked just before its insert, so copies made earlier in the run are
        // undone with the conflicting one; conflictAt indexes sources, e.g. 2 for the third rule.
        if (ruleInConflict(tax, candidate, {QStringLiteral("S"), nullptr})) {
            result.conflictAt = static_cast<int>(i);
            // copied is reset so the result never counts copies that the rollback removes.
            result.copied = 0;
            return result; // the transaction rolls every copy of the run back
        }

        // Each copy takes a fresh key from the tax's sequence.
        insert->setParam(tax.keyField, session::ProximoValorSequence(tax.sequence));
        insert->setParam(field::Nivel, static_cast<std::int64_t>(target.level));
        insert->setParam(field::UfDestino, textOrNull(target.state));
        insert->setParam(field::MunicipioDestino, textOrNull(target.municipality));
        insert->setParam(field::IdCnae, numberOrNull(target.activity));
        insert->setParam(field::IdClassificacao, numberOrNull(target.classification));
        // cClassTrib binds as a number and CST as text, each null kept as a typed null.
        insert->setParam(field::IdCClassTrib, source.cClassTrib.isNull()
                                                  ? Value::null(ValueType::Float)
                                                  : Value(source.cClassTrib.toDouble()));
        insert->setParam(field::Cst, textOrNull(text(source.cst)));
        insert->setParam(field::UsuarioCriacao, user.toStdString());
        insert->setParam(field::DataCriacao, created);
        for (int r = 0; r < tax.rateFields.size(); ++r) {
            const Value& rate = source.rates[static_cast<size_t>(r)];
            // Rates are read by position in tax.rateFields order, the order sourceRules used to
            // fill source.rates; a null rate is stored as 0.
            insert->setParam(tax.rateFields[r], rate.isNull() ? 0.0 : rate.toDouble());
        }
        // A rule without a base reads as the value of the operation; so does its copy.
        insert->setParam(field::BaseCalculo, source.base.isNull() ? Value::null(ValueType::Integer)
                                                                  : Value(source.base.toInt()));
        insert->setParam(field::DataInicial, today);
        insert->setParam(field::DataFinal, Value::null(ValueType::DateTime));
        insert->setParam(field::UsuarioAlteracao, Value::null(ValueType::Text));
        insert->setParam(field::DataAlteracao, Value::null(ValueType::DateTime));
        insert->execSql();
        ++result.copied;
    }

    // The marks and other changes posted into the query's cache go with the copies.
    ruleQuery.applyUpdates();
    transaction.commit();
    ruleQuery.commitUpdates();
    return result;
}

} // namespace vorna::tax
