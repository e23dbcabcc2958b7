// The screen's own steps: showing it (with the clock check), opening, tab changes, re-reads,
// the visible grid's operations and the conflict check on the visible tab.
#include "tax/screen/parametros_form.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_placement.h"
#include "session/helper_routines.h"
#include "tax/screen/general_parameters_tab.h"
#include "tax/screen/wait_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>

namespace vorna::tax {

bool TF_ParametrosIBS_CBS_IS::clocksAgree(const QDateTime& server, const QDateTime& local) {
    // With the server at 12:00:00, any local time from 09:00:00 to 15:00:00 inclusive agrees,
    // while 15:00:01 does not.
    constexpr qint64 tolerance = 3 * 60 * 60; // 0.125 day
    const qint64 s = server.toSecsSinceEpoch();
    const qint64 l = local.toSecsSinceEpoch();
    return !(s - tolerance > l || s + tolerance < l);
}

// Non-modal returns right after show(). Modal either warns or runs exec(), and in both cases
// deletes the form afterwards, so nothing may touch this object after a modal call.
void TF_ParametrosIBS_CBS_IS::ExibeTela(bool modal) {
    // The server time is read before the modal test, so even a non-modal showing queries it.
    const QDateTime server = session::DataHoraServidor();
    // Compared at the server's resolution of whole seconds.
    QDateTime local = QDateTime::currentDateTime();
    local.setTime(QTime(local.time().hour(), local.time().minute(), local.time().second()));
    if (!modal) {
        show();
        return;
    }
    if (!clocksAgree(server, local)) {
        ui::showWarning(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    } else {
        exec();
    }
    delete this;
}

void TF_ParametrosIBS_CBS_IS::FormShow() {
    // The close button goes just right of "&Localizar".
    if (auto* box = qobject_cast<QHBoxLayout*>(B_Localiza->parentWidget()->layout())) {
        box->removeWidget(B_Sair);
        box->insertWidget(box->indexOf(B_Localiza) + 1, B_Sair);
    }
    // Each showing closes and reopens the configuration and every lookup, so the screen starts
    // from current data.
    for (dataset::Query* q : {Qr_Config, Qr_Uf, Qr_NCM, Qr_CNAE, Qr_cClassiTrib, Qr_Cidade}) {
        q->close();
        q->open();
    }
    // activatePage selects the IBS tab without firing PgC_ParametrosChange, which is instead
    // called once explicitly after the base FormShow.
    activatePage(ibsPage);
    ui::showMaximizedEverywhere(this);
    TF_Consult_Form5::FormShow();
    PgC_ParametrosChange();
    // The lock state is applied last, once Qr_Config has been reopened.
    parametrosGerais->atualizaBloqueio();
}

void TF_ParametrosIBS_CBS_IS::PgC_ParametrosChange() {
    QWidget* tab = PgC_Parametros->currentWidget();
    // The IS tab matches no branch and reads nothing.
    if (tab == ibsPage) {
        ibsPage->reopenWithLevels();
    } else if (tab == cbsPage) {
        cbsPage->reopenWithLevels();
    } else if (tab == TbS_ParametrosGerais) {
        // Reopening the configuration before mostraValores makes the general tab show the row as
        // it is stored now.
        Qr_Config->close();
        Qr_Config->open();
        parametrosGerais->mostraValores();
    }
}

void TF_ParametrosIBS_CBS_IS::B_LocalizaClick() {
    TF_Consult_Form5::B_LocalizaClick();
    // After the base search, only a visible rule page is reopened; on the IS or general tab
    // nothing more happens.
    if (RulePage* page = visiblePage())
        page->reopenKeepingPosition();
}

RulePage* TF_ParametrosIBS_CBS_IS::visiblePage() const {
    QWidget* tab = PgC_Parametros->currentWidget();
    if (tab == ibsPage)
        return ibsPage;
    if (tab == cbsPage)
        return cbsPage;
    return nullptr;
}

bool TF_ParametrosIBS_CBS_IS::isVisiblePage(const RulePage* page) const {
    return page && visiblePage() == page;
}

void TF_ParametrosIBS_CBS_IS::activatePage(RulePage* page) {
    // setCurrentWidget emits currentChanged synchronously, so raising the flag around it is enough
    // for the handler to skip this change.
    changingTabFromCode_ = true;
    PgC_Parametros->setCurrentWidget(page);
    changingTabFromCode_ = false;
}

int TF_ParametrosIBS_CBS_IS::countMarked() const {
    RulePage* page = visiblePage();
    // Zero when the IS or general tab is visible, since visiblePage then returns null.
    return page ? page->countMarked() : 0;
}

void TF_ParametrosIBS_CBS_IS::changeMarks(SelectionMode mode) {
    if (RulePage* page = visiblePage())
        page->changeMarks(mode);
}

void TF_ParametrosIBS_CBS_IS::showStatusMessage(const QString& text) {
    Pn_StatusMensagem->showMessage(text);
}

void TF_ParametrosIBS_CBS_IS::hideStatusMessage() {
    Pn_StatusMensagem->hideMessage();
}

void TF_ParametrosIBS_CBS_IS::applyVisibleLevelRule() {
    if (RulePage* page = visiblePage())
        page->applyLevelRule();
}

bool TF_ParametrosIBS_CBS_IS::hasConflict(const ConflictCandidate& candidate,
                                          const QString& periodSource) {
    // The tax is the visible tab's: IBS on "IBS", CBS on any other.
    RulePage* page = PgC_Parametros->currentWidget() == ibsPage ? ibsPage : cbsPage;
    return ruleInConflict(page->tax(), candidate, {periodSource, page->query()});
}

void TF_ParametrosIBS_CBS_IS::setCopyEnabled(bool enabled) {
    b_detalhe->setEnabled(enabled);
}

} // namespace vorna::tax
