// The copy command of a rule grid ("&Copiar"): the selected rules, the copy dialog, the run in
// one transaction and the re-read that lists the copies.
#include "tax/screen/parametros_form.h"
#include "tax/screen/rule_page.h"

#include "platform/dataset/guards.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/messages.h"
#include "tax/rules/rule_copy.h"
#include "tax/rules/rule_workflow.h"
#include "tax/screen/copia_dialog.h"
#include "tax/screen/rule_screen.h"

#include <memory>

namespace vorna::tax {
namespace {

QString noSelectionMessage() {
    return QStringLiteral("É necessário selecionar regra para a realização da cópia");
}

} // namespace

std::vector<engine::Value> RulePage::markedKeys() const {
    return workflow_->markedKeys(grid_->rowsInGridOrder());
}

void RulePage::copyMarked() {
    const std::vector<engine::Value> keys = markedKeys();
    if (keys.empty()) {
        ui::showInformation(noSelectionMessage(), screen_.screenWidget());
        return;
    }
    // A row still being edited is saved first, as moving off it would save it: it is neither
    // dropped by the re-read nor written a second time by the copy's apply step. When its checks
    // fail the copy does not start and the user stays in the row.
    if (editing())
        saveRule();

    auto dialog = std::make_unique<TF_ParametrosIBS_CBS_IS_Copia>(screen_.screenWidget());
    dialog->TipoImposto = tax_.tax == Tax::IBS ? 0 : 1;
    CopyResult result;
    try {
        if (dialog->exec() == QDialog::Accepted) {
            // The grid stops following the query for the run and comes back to its record.
            dataset::ControlsDisabled frozen(*query_);
            dataset::PositionKept back(*query_);
            if (grid_->rowCount() > 0) {
                const CopyDestination destination = dialog->destino();
                result = copyRulesTo(tax_, destination, sourceRules(tax_, *query_, keys), *query_);
            }
        }
    } catch (...) {
        // Nothing of the run stayed written; the grid shows what the table holds.
        dialog.reset();
        try {
            reopenKeepingPosition();
        } catch (...) {
            // The error of the run is the one to show.
        }
        throw;
    }
    if (result.conflictAt)
        ui::showWarning(QStringLiteral("Não foi possível concluir a cópia do IBS, já existe uma "
                                       "parametrização ativa com os dados informados no destino."),
                        screen_.screenWidget());
    dialog.reset();
    reopenKeepingPosition();
}

void TF_ParametrosIBS_CBS_IS::b_detalheClick() {
    if (RulePage* page = visiblePage())
        page->copyMarked();
    else
        ui::showInformation(noSelectionMessage(), this);
}

} // namespace vorna::tax
