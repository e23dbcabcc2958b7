// The record workflow of a rule grid: New, Modify, Save, Cancel, Delete, the events of the rule
// query, the apply step and the button and column rule.
#include "tax_parameters/rule_page.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/database.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/messages.h"
#include "session/helper_routines.h"
#include "tax_parameters/rule_checks.h"
#include "tax_parameters/rule_screen.h"
#include "tax_parameters/wait_panel.h"

#include <QCoreApplication>
#include <QToolButton>

#include <functional>
#include <utility>

namespace vorna::tax {
namespace {

using dataset::DataSetState;

// Resumes the controls of a query however the scope ends.
class ControlsDisabled {
public:
    explicit ControlsDisabled(dataset::Query& q) : q_(q) { q_.disableControls(); }
    ~ControlsDisabled() { q_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    dataset::Query& q_;
};

} // namespace

bool RulePage::editando() const {
    const auto s = query_->state();
    return s == DataSetState::Insert || s == DataSetState::Edit;
}

void RulePage::focaColuna(const QString& name, bool giveFocus) {
    if (giveFocus)
        grid_->setFocus();
    if (auto* c = column(name))
        grid_->setFocusedColumn(c);
}

// Only a setting of the grid: locking the grid around it would make it read every row again.
void RulePage::imediatoDesligado() { grid_->setImmediatePost(false); }

// ---- commands

void RulePage::novo() {
    if (editando())
        return;
    query_->insert();
    focaColuna("DESCRICAO_REGRA_NIVEL");
}

void RulePage::modifica() {
    if (editando())
        return;
    query_->edit();
    focaColuna("DATA_INICIAL_VIGENCIA");
}

void RulePage::grava() {
    if (!editando())
        return;
    // A value still being typed in a cell belongs to the row being saved.
    grid_->commitOpenEditor();
    query_->post();
}

void RulePage::cancela() {
    if (!editando())
        return;
    query_->cancel();
}

void RulePage::exclui() {
    if (contaMarcados() == 0) {
        ui::showInformation(QStringLiteral("Não foi selecionado um registro para excluir"),
                            screen_.screenWidget());
        return;
    }
    if (!ui::confirm(QStringLiteral("Deseja realmente excluir os registros selecionados?"),
                     screen_.screenWidget()))
        return;

    WaitPanel& wait = screen_.waitPanel();
    const int recNo = query_->recNo();
    {
        WaitPanelGuard hideWait(wait);
        ControlsDisabled frozen(*query_);
        struct Resume {
            dataset::Query& q;
            int recNo;
            ~Resume() {
                if (q.isActive() && recNo > 0 && !q.isEmpty())
                    q.setRecNo(recNo); // the last row when fewer remain
            }
        } resume{*query_, recNo};

        if (grid_->rowCount() > 0) {
            wait.mostra(tax_.deleteWaitText);
            // The grid's rows are read once, so deleting rows does not disturb the loop.
            const int keyIndex = query_->fieldIndex(tax_.keyField);
            const int selIndex = query_->fieldIndex(field::Selecionado);
            std::vector<engine::Value> keys;
            for (int row : grid_->rowsInGridOrder())
                if (query_->displayTextAt(row, selIndex) == "1")
                    keys.push_back(query_->valueAt(row, keyIndex));
            // Every marked rule goes in one transaction: a failure deletes none of them.
            {
                auto each = std::exchange(query_->afterDelete, nullptr);
                struct Restore {
                    dataset::Query& q;
                    std::function<void(dataset::Query&)> afterDelete;
                    ~Restore() { q.afterDelete = std::move(afterDelete); }
                } restore{*query_, std::move(each)};
                for (const engine::Value& key : keys)
                    if (query_->locate(tax_.keyField, key))
                        query_->deleteRecord();
            }
            try {
                aplicaAtualizacoes(false);
            } catch (...) {
                // The rules come back into the grid, still marked for the next try.
                query_->cancelUpdates();
                for (const engine::Value& key : keys) {
                    if (!query_->locate(tax_.keyField, key))
                        continue;
                    query_->edit();
                    query_->fieldByName(field::Selecionado).setAsInteger(1);
                    screen_.selectionOnlyPost() = true;
                    query_->post();
                }
                throw;
            }
        }
        QCoreApplication::processEvents();
    }
}

int RulePage::contaMarcados() const {
    if (!query_->isActive())
        return 0;
    const int selIndex = query_->fieldIndex(field::Selecionado);
    int count = 0;
    for (int row : grid_->rowsInGridOrder())
        if (query_->displayTextAt(row, selIndex) == "1")
            ++count;
    return count;
}

// ---- re-reads

void RulePage::reabreComRegra() {
    levelQuery_->close();
    levelQuery_->open();
    // The grid catches up once, after the new reading.
    ControlsDisabled frozen(*query_);
    query_->close();
    query_->open();
}

void RulePage::releMantendoPosicao() {
    if (!query_->isActive()) {
        query_->open();
        return;
    }
    ControlsDisabled frozen(*query_);
    const int recNo = query_->recNo();
    struct Back {
        dataset::Query& q;
        int recNo;
        ~Back() {
            if (q.isActive() && recNo > 0 && !q.isEmpty())
                q.setRecNo(recNo); // the last row when fewer remain
        }
    } back{*query_, recNo};
    query_->close();
    query_->open();
}

// ---- events of the rule query

void RulePage::afterOpen() {
    for (const QString& rate : tax_.rateFields)
        query_->fieldByName(rate).setDisplayFormat(tax_.rateDisplayFormat);
    screen_.setCopyEnabled(!query_->isEmpty());
}

void RulePage::afterInsert() {
    query_->fieldByName(field::Selecionado).setAsInteger(0);
    query_->fieldByName(tax_.keyField).setAsFloat(session::ProximoValorSequence(tax_.sequence));
    query_->fieldByName(field::UsuarioCriacao).setAsString(session::UsuarioBanco());
    query_->fieldByName(field::DataCriacao).setAsDateTime(session::DataHoraServidor());
    for (const QString& rate : tax_.rateFields)
        query_->fieldByName(rate).setAsFloat(0);
    query_->fieldByName(field::BaseCalculo).setAsInteger(1);
    query_->fieldByName(field::DescricaoBase).setAsString(QStringLiteral("VALOR OPERAÇÃO"));
    imediatoDesligado();
    if (auto* c = column("DESCRICAO_REGRA_NIVEL"))
        grid_->setFocusedColumn(c);
}

void RulePage::afterEdit() {
    query_->fieldByName(field::UsuarioAlteracao).setAsString(session::UsuarioBanco());
    query_->fieldByName(field::DataAlteracao).setAsDateTime(session::DataHoraServidor());
    imediatoDesligado();
}

void RulePage::beforePost() {
    if (screen_.selectionOnlyPost())
        return;
    const auto failure = checkRuleRow(tax_, [this](const QString& name) {
        return query_->fieldByName(name).value();
    });
    if (failure) {
        ui::showWarning(failure->message, screen_.screenWidget());
        if (failure->rateLimit) {
            screen_.activatePage(this);
            if (grid_->isEnabled() && grid_->isVisible())
                focaColuna(failure->focusColumn, false);
        } else {
            focaColuna(failure->focusColumn);
        }
        dataset::abortSilently();
    }

    // The creation stamp, which a new row normally has already.
    dataset::Field usuario = query_->fieldByName(field::UsuarioCriacao);
    if (usuario.asString().trimmed().isEmpty())
        usuario.setAsString(session::UsuarioBanco());
    dataset::Field data = query_->fieldByName(field::DataCriacao);
    if (data.asString().trimmed().isEmpty())
        data.setAsDateTime(session::DataHoraServidor());

    if (screen_.conflito(candidateFromRow(tax_, *query_), "N")) {
        ui::showWarning(conflictMessage(), screen_.screenWidget());
        dataset::abortSilently();
    }
}

void RulePage::afterPost() {
    bool& selecao = screen_.selectionOnlyPost();
    if (selecao) {
        // A change of the selection alone stays in the cache until the next apply.
        selecao = false;
        return;
    }
    aplicaAtualizacoes(true);
    try {
        grid_->setImmediatePost(true);
        selecao = false;
        const dataset::Query::Bookmark mark = query_->bookmark();
        ControlsDisabled frozen(*query_);
        query_->close();
        query_->open();
        if (!query_->isEmpty() && query_->bookmarkValid(mark))
            query_->gotoBookmark(mark);
    } catch (const std::exception&) {
        // The rows are written and committed; a failed re-read is not reported.
    }
}

void RulePage::afterDelete() { aplicaAtualizacoes(false); }

void RulePage::aplicaAtualizacoes(bool reEditOnFailure) {
    dataset::Database* db = query_->database();
    QStringList descartadas; // rules another user changed or deleted, whose pending change went
    for (;;) {
        try {
            if (!db->inTransaction())
                db->startTransaction();
            query_->applyUpdates();
            if (db->inTransaction())
                db->commit();
            break;
        } catch (const dataset::RowNotFound& notFound) {
            if (db->inTransaction())
                db->rollback();
            const engine::Value chave = query_->pendingChangeValue(notFound.change, tax_.keyField);
            const QString regra =
                chave.isNull() ? QStringLiteral("?") : QString::number(qint64(chave.toDouble()));
            const bool proprio = reEditOnFailure && query_->isActive() && !query_->isEmpty() &&
                                 query_->fieldByName(tax_.keyField).value() == chave;
            // A change that can never be written would fail every later apply: it goes.
            query_->dropPendingChange(notFound.change);
            if (proprio)
                throw dataset::DataSetError(regraNaoEncontrada(regra).toStdString());
            descartadas << regra; // the other pending changes are written without it
        } catch (...) {
            if (db->inTransaction())
                db->rollback();
            // The row the user was saving goes back into editing with what was typed.
            if (reEditOnFailure && query_->isActive() && !query_->isEmpty() &&
                query_->state() == DataSetState::Browse)
                query_->edit();
            throw;
        }
    }
    query_->commitUpdates();
    if (!descartadas.isEmpty()) {
        QStringList linhas;
        for (const QString& regra : descartadas)
            linhas << regraNaoEncontrada(regra) +
                          QStringLiteral(" A alteração pendente desta regra foi descartada.");
        ui::showWarning(linhas.join('\n'), screen_.screenWidget());
    }
}

QString RulePage::regraNaoEncontrada(const QString& regra) const {
    return QStringLiteral("A regra %1 (%2) não foi encontrada como foi lida: foi alterada ou "
                          "excluída por outro usuário.")
        .arg(regra, tax_.name);
}

// ---- button and column rule

void RulePage::stateChange() {
    const auto state = query_->state();
    const bool browsing = state == DataSetState::Browse;
    const bool inserting = state == DataSetState::Insert;
    const bool editing = inserting || state == DataSetState::Edit;
    btnNovo->setEnabled(browsing);
    const bool hasRows = query_->isActive() && !query_->isEmpty();
    btnModifica->setEnabled(hasRows && browsing);
    btnExcluir->setEnabled(hasRows && browsing);
    btnGravar->setEnabled(editing);
    btnCancelar->setEnabled(editing);

    for (const RuleColumn& c : tax_.columns) {
        bool editable = false;
        switch (c.editable) {
        case Editability::Always:
            continue;
        case Editability::ByLevel:
            continue; // the level rule decides
        case Editability::WhileInserting:
            editable = inserting;
            break;
        case Editability::WhileEditing:
            editable = editing;
            break;
        case Editability::Never:
            editable = false;
            break;
        }
        grid_->setColumnEditable(tax_.columnObjectName(c), editable);
    }
    screen_.regraNivel();
}

} // namespace vorna::tax
