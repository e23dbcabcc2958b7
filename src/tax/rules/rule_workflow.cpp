#include "tax/rules/rule_workflow.h"

#include "platform/dataset/changed_fields.h"
#include "platform/dataset/database.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/guards.h"
#include "platform/dataset/query.h"
#include "session/helper_routines.h"
#include "tax/rules/rate_calculation.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace vorna::tax {

using dataset::DataSetState;

RuleWorkflow::RuleWorkflow(const TaxDescription& tax, dataset::Query& rules,
                           bool& selectionOnlyPost)
    : tax_(tax), rules_(rules), selectionOnlyPost_(selectionOnlyPost) {}

bool RuleWorkflow::editing() const {
    const auto s = rules_.state();
    return s == DataSetState::Insert || s == DataSetState::Edit;
}

void RuleWorkflow::fillNewRule() {
    rules_.fieldByName(field::Selecionado).setAsInteger(0);
    rules_.fieldByName(tax_.keyField).setAsFloat(session::ProximoValorSequence(tax_.sequence));
    rules_.fieldByName(field::UsuarioCriacao).setAsString(session::UsuarioBanco());
    rules_.fieldByName(field::DataCriacao).setValue(session::serverClock());
    for (const QString& rate : tax_.rateFields)
        rules_.fieldByName(rate).setAsFloat(0);
    rules_.fieldByName(field::BaseCalculo).setAsInteger(1);
    rules_.fieldByName(field::DescricaoBase).setAsString(QStringLiteral("VALOR OPERAÇÃO"));
}

void RuleWorkflow::stampChange() {
    rules_.fieldByName(field::UsuarioAlteracao).setAsString(session::UsuarioBanco());
    rules_.fieldByName(field::DataAlteracao).setValue(session::serverClock());
}

std::optional<CheckFailure> RuleWorkflow::checkRow() const {
    return checkRuleRow(tax_,
                        [this](const QString& name) { return rules_.fieldByName(name).value(); });
}

void RuleWorkflow::clearKeysTheLevelDoesNotUse() {
    dataset::Field nivel = rules_.fieldByName(field::Nivel);
    if (nivel.asString().isEmpty())
        return;
    const auto entry = tax_.levels.entry(nivel.asInteger());
    if (!entry)
        return;
    for (RuleKey key : kRuleKeys) {
        if (entry->use(key) != KeyUse::NotUsed)
            continue;
        const KeyColumns cols = keyColumns(key);
        // Both columns of the pair: an identifier without its shown text is a key all the same.
        for (const QString& name : {cols.shownField, cols.valueField}) {
            dataset::Field f = rules_.fieldByName(name);
            if (!f.isNull())
                f.clear();
        }
    }
}

void RuleWorkflow::stampCreationIfMissing() {
    dataset::Field user = rules_.fieldByName(field::UsuarioCriacao);
    if (user.asString().trimmed().isEmpty())
        user.setAsString(session::UsuarioBanco());
    dataset::Field date = rules_.fieldByName(field::DataCriacao);
    if (date.asString().trimmed().isEmpty())
        date.setValue(session::serverClock());
}

ConflictCandidate RuleWorkflow::candidate() const {
    return candidateFromRow(tax_, rules_);
}

QStringList RuleWorkflow::applyUpdates(bool reEditOnFailure) {
    dataset::Database& db = *rules_.database();
    QStringList dropped; // rules another user changed or deleted, whose pending change went
    for (;;) {
        // Taken inside the try: a lock that cannot be had sends the row back into editing too.
        std::optional<dataset::Transaction> transaction;
        try {
            transaction.emplace(db);
            rules_.applyUpdates();
            transaction->commit();
            break;
        } catch (const dataset::RowNotFound& notFound) {
            transaction.reset(); // rolled back
            const engine::Value key = rules_.pendingChangeValue(notFound.change, tax_.keyField);
            const QString rule =
                key.isNull() ? QStringLiteral("?") : QString::number(qint64(key.toDouble()));
            const bool own = reEditOnFailure && rules_.isActive() && !rules_.isEmpty() &&
                             rules_.fieldByName(tax_.keyField).value() == key;
            // What the user typed into the rule being saved, taken before the change goes.
            const TypedValues typed = own && !notFound.deletion ? typedValues() : TypedValues{};
            // A change that can never be written would fail every later apply: it goes.
            rules_.dropPendingChange(notFound.change);
            if (own) {
                // Nothing of the other user's change is written over: the rule is read again
                // as it is now and, while it still exists, the typing goes back onto it.
                QString message = ruleNotFound(rule);
                if (!notFound.deletion && reReadKeepingTyping(key, typed))
                    message += QStringLiteral(" Os valores atuais da regra foram lidos de novo e o "
                                              "que foi digitado foi mantido: confira e grave "
                                              "novamente.");
                throw dataset::DataSetError(message.toStdString());
            }
            dropped << rule; // the other pending changes are written without it
        } catch (...) {
            transaction.reset(); // rolled back
            // The row the user was saving goes back into editing with what was typed. Its
            // edit event may need the database, which may be what failed (the connection is
            // gone): the failure of the save is the one reported.
            if (reEditOnFailure && rules_.isActive() && !rules_.isEmpty() &&
                rules_.state() == DataSetState::Browse) {
                try {
                    rules_.edit();
                } catch (const std::exception&) {
                }
            }
            throw;
        }
    }
    rules_.commitUpdates();
    QStringList messages;
    for (const QString& rule : dropped)
        messages << ruleNotFound(rule) +
                        QStringLiteral(" A alteração pendente desta regra foi descartada.");
    return messages;
}

QStringList RuleWorkflow::deleteRules(const std::vector<engine::Value>& keys) {
    // Deletions already pending (none, normally) are not this command's to undo.
    const std::vector<std::uint64_t> pendingBefore = rules_.pendingDeletions();
    // Every rule goes in one apply: the query's own apply after each delete waits.
    {
        auto each = std::exchange(rules_.afterDelete, nullptr);
        struct Restore {
            dataset::Query& q;
            std::function<void(dataset::Query&)> afterDelete;
            ~Restore() { q.afterDelete = std::move(afterDelete); }
        } restore{rules_, std::move(each)};
        for (const engine::Value& key : keys)
            if (rules_.locate(tax_.keyField, key))
                rules_.deleteRecord();
    }
    std::vector<std::uint64_t> ours = rules_.pendingDeletions();
    std::erase_if(ours, [&](std::uint64_t change) {
        return std::find(pendingBefore.begin(), pendingBefore.end(), change) != pendingBefore.end();
    });
    try {
        return applyUpdates(false);
    } catch (...) {
        // Only this command's deletions are undone: the rules come back with their marks (a
        // pending change of the query, such as one kept after a failed save, stays).
        rules_.undoDeletions(ours);
        // Rules deleted by key rather than by their marks come back marked, for the next try.
        for (const engine::Value& key : keys) {
            if (!rules_.locate(tax_.keyField, key) ||
                rules_.fieldByName(field::Selecionado).asInteger() == 1)
                continue;
            rules_.edit();
            rules_.fieldByName(field::Selecionado).setAsInteger(1);
            selectionOnlyPost_ = true;
            rules_.post();
        }
        throw;
    }
}

std::vector<engine::Value> RuleWorkflow::markedKeys(const QList<int>& rows) const {
    std::vector<engine::Value> keys;
    if (!rules_.isActive())
        return keys;
    const int keyIndex = rules_.fieldIndex(tax_.keyField);
    const int selIndex = rules_.fieldIndex(field::Selecionado);
    for (int row : rows)
        if (rules_.displayTextAt(row, selIndex) == "1")
            keys.push_back(rules_.valueAt(row, keyIndex));
    return keys;
}

int RuleWorkflow::countMarked(const QList<int>& rows) const {
    if (!rules_.isActive())
        return 0;
    const int selIndex = rules_.fieldIndex(field::Selecionado);
    int count = 0;
    for (int row : rows)
        if (rules_.displayTextAt(row, selIndex) == "1")
            ++count;
    return count;
}

void RuleWorkflow::reopenKeepingPosition() {
    if (!rules_.isActive()) {
        rules_.open();
        return;
    }
    dataset::ControlsDisabled frozen(rules_);
    dataset::PositionKept back(rules_);
    rules_.close();
    rules_.open();
}

void RuleWorkflow::reopenAtCurrentRule() {
    const dataset::Query::Bookmark mark = rules_.bookmark();
    dataset::ControlsDisabled frozen(rules_);
    rules_.close();
    rules_.open();
    if (!rules_.isEmpty() && rules_.bookmarkValid(mark))
        rules_.gotoBookmark(mark);
}

RuleWorkflow::TypedValues RuleWorkflow::typedValues() const {
    return dataset::changedFields(rules_);
}

bool RuleWorkflow::reReadKeepingTyping(const engine::Value& key, const TypedValues& typed) {
    try {
        reopenAtCurrentRule();
        if (rules_.isEmpty() || (!(rules_.fieldByName(tax_.keyField).value() == key) &&
                                 !rules_.locate(tax_.keyField, key)))
            return false; // deleted meanwhile
        rules_.edit();
        bool rateTyped = false;
        for (const auto& [column, value] : typed) {
            rules_.field(column).setValue(value);
            const QString name = rules_.field(column).fieldName();
            rateTyped = rateTyped || name == field::IdCClassTrib || tax_.rateFields.contains(name);
        }
        // The computed rates follow the row as it now stands: the other user may have changed
        // a rate this one did not type.
        if (rateTyped)
            recalculateRates(tax_, rules_, field::IdCClassTrib);
        return true;
    } catch (const std::exception&) {
        return false; // the conflict is still reported; the re-read's failure is not
    }
}

QString RuleWorkflow::ruleNotFound(const QString& rule) const {
    return QStringLiteral("A regra %1 (%2) não foi encontrada como foi lida: foi alterada ou "
                          "excluída por outro usuário.")
        .arg(rule, tax_.name);
}

} // namespace vorna::tax
