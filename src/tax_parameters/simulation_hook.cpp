/*
 * Adds a "Simular" tool button and an F9 action to the parameters form, and opens one simulation
 * window per form. The window gets the CNAE lookup of the CBS grid and a callback that brings a
 * simulated rule into view in the IBS or CBS grid. That callback refuses while the page is
 * inserting or editing, switches to the page's tab, and locates the rule by its key, reading the
 * rows again once when the rule is not there.
 */
#include "tax_parameters/simulation_hook.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/messages.h"
#include "platform/ui/module_application.h"
#include "platform/ui/window_placement.h"
#include "tax_parameters/parametros_form.h"
#include "tax_parameters/simular_window.h"

#include <QAction>
#include <QTabWidget>
#include <QToolButton>

namespace vorna::tax {

void installSimulation(TF_ParametrosIBS_CBS_IS& form) {
    QToolButton* button =
        form.addToolButton(QStringLiteral("B_Simular"), QStringLiteral("Si&mular"),
                           QStringLiteral("Simular a regra aplicável a uma operação (F9)"));
    auto* shortcut = new QAction(QStringLiteral("Simular"), &form);
    shortcut->setObjectName(QStringLiteral("Simular1"));
    shortcut->setShortcut(QKeySequence(Qt::Key_F9));
    shortcut->setShortcutContext(Qt::WindowShortcut);
    form.addAction(shortcut);
    // The click runs inside ui::guarded, so an exception from opening the window goes to the
    // module's handler and does not leave the slot.
    QObject::connect(button, &QToolButton::clicked, &form,
                     [&form] { ui::guarded([&form] { openSimulation(form); }); });
    // F9 clicks the button, so the key and the mouse take one path through the same guarded
    // handler.
    QObject::connect(shortcut, &QAction::triggered, button, &QToolButton::click);
}

void openSimulation(TF_ParametrosIBS_CBS_IS& form) {
    // The window is a child of the form, so later calls find and show it again; it is centred only
    // when it is created.
    auto* window = form.findChild<TF_ParametrosIBS_CBS_IS_Simular*>();
    if (!window) {
        // The CNAE list as the CBS grid offers it (sorted by code, opened by typing).
        ui::GridColumn* activities = form.cbsPage->column(field::IdCnae);
        window = new TF_ParametrosIBS_CBS_IS_Simular(
            activities->definition().lookup,
            [&form](Tax tax, qint64 rule) { showRuleInGrid(form, tax, rule); }, &form);
        ui::centreOver(window, &form);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void showRuleInGrid(TF_ParametrosIBS_CBS_IS& form, Tax tax, qint64 rule) {
    // Any tax other than IBS goes to the CBS page.
    RulePage* page = tax == Tax::IBS ? form.ibsPage : form.cbsPage;
    dataset::Query* query = page->query();
    const dataset::DataSetState state = query->state();
    // locate moves the current row, which would disturb a row that is being inserted or edited, so
    // the user must save or cancel it first.
    if (state == dataset::DataSetState::Insert || state == dataset::DataSetState::Edit) {
        ui::showInformation(QStringLiteral("Grave ou cancele a regra %1 em edição antes de ver a "
                                           "regra simulada.")
                                .arg(page->tax().name),
                            &form);
        return;
    }
    if (!form.isVisiblePage(page))
        form.PgC_Parametros->setCurrentWidget(page); // as a click on the tab: read again
    // The key is a double because afterInsert stores rule keys with setAsFloat.
    const engine::Value key(static_cast<double>(rule));
    // A closed query or a rule that is not among the rows as read leads to one re-read that keeps
    // the position; only a second miss is reported, naming the tax and the rule number.
    if (!query->isActive() || !query->locate(page->tax().keyField, key)) {
        page->reopenKeepingPosition(); // written since the grid was read
        if (!query->locate(page->tax().keyField, key)) {
            ui::showInformation(
                QStringLiteral("A regra %1 %2 não foi encontrada.").arg(page->tax().name).arg(rule),
                &form);
            return;
        }
    }
    // The form comes forward over the simulation window so that its grid, focused on the located
    // row, can be seen.
    form.raise();
    form.activateWindow();
    page->grid()->setFocus();
}

} // namespace vorna::tax
