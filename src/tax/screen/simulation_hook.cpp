/*
 * Adds a "Si&mular" tool button and an F9 action to the form, and sends both through
 * openSimulation, which creates the single simulation window or brings it forward. The window gets
 * a callback to showRuleInGrid, so a double-clicked winner comes back here to be located in the
 * grid of its tax. SimulationScreen holds only references, so the copies captured by value in the
 * lambdas refer to the same form, pages and tabs.
 */
#include "tax/screen/simulation_hook.h"

#include "forms/global_form5.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/messages.h"
#include "platform/ui/module_application.h"
#include "platform/ui/window_placement.h"
#include "tax/screen/rule_page.h"
#include "tax/screen/simular_window.h"

#include <QAction>
#include <QTabWidget>
#include <QToolButton>

namespace vorna::tax {

void installSimulation(const SimulationScreen& screen) {
    forms::TF_Global_Form5& form = screen.window;
    QToolButton* button =
        form.addToolButton(QStringLiteral("B_Simular"), QStringLiteral("Si&mular"),
                           QStringLiteral("Simular a regra aplicável a uma operação (F9)"));
    auto* shortcut = new QAction(QStringLiteral("Simular"), &form);
    shortcut->setObjectName(QStringLiteral("Simular1"));
    shortcut->setShortcut(QKeySequence(Qt::Key_F9));
    shortcut->setShortcutContext(Qt::WindowShortcut);
    form.addAction(shortcut);
    // The outer lambda holds its own copy of screen, and the inner lambda refers to that copy,
    // which lasts for the whole call.
    QObject::connect(button, &QToolButton::clicked, &form,
                     [screen] { ui::guarded([&screen] { openSimulation(screen); }); });
    // F9 clicks the button, so the key and the mouse take the same path.
    QObject::connect(shortcut, &QAction::triggered, button, &QToolButton::click);
}

void openSimulation(const SimulationScreen& screen) {
    // findChild searches every descendant of the form, and the window is parented to the form, so
    // later calls find the first window again instead of creating another.
    auto* window = screen.window.findChild<TF_ParametrosIBS_CBS_IS_Simular*>();
    if (!window) {
        // The CNAE list as the CBS grid offers it (sorted by code, opened by typing).
        ui::GridColumn* activities = screen.cbsPage.column(field::IdCnae);
        window = new TF_ParametrosIBS_CBS_IS_Simular(
            activities->definition().lookup,
            [screen](Tax tax, qint64 rule) { showRuleInGrid(screen, tax, rule); }, &screen.window);
        // The window is centred over the form only when created; after that it keeps the place the
        // user gave it.
        ui::centreOver(window, &screen.window);
    }
    // show, raise and activateWindow bring forward a window that was closed (closing only hides
    // it, since it is never deleted here) or one lying behind the form.
    window->show();
    window->raise();
    window->activateWindow();
}

void showRuleInGrid(const SimulationScreen& screen, Tax tax, qint64 rule) {
    forms::TF_Global_Form5& form = screen.window;
    RulePage* page = tax == Tax::IBS ? &screen.ibsPage : &screen.cbsPage;
    dataset::Query* query = page->query();
    const dataset::DataSetState state = query->state();
    // While the page's query is in Insert or Edit state, nothing moves: the user is asked to save
    // or cancel the rule named by the tax first.
    if (state == dataset::DataSetState::Insert || state == dataset::DataSetState::Edit) {
        ui::showInformation(QStringLiteral("Grave ou cancele a regra %1 em edição antes de ver a "
                                           "regra simulada.")
                                .arg(page->tax().name),
                            &form);
        return;
    }
    // The tab changes only when it is not already current, since a change of tab reads the page
    // again just as a user click does.
    if (screen.tabs.currentWidget() != page)
        screen.tabs.setCurrentWidget(page); // as a click on the tab: read again
    // The key is built as a double Value, so rule 42 is searched as 42.0 in the tax's key field.
    const engine::Value key(static_cast<double>(rule));
    // If the query is closed or the rule is missing, the page is reopened once and the rule
    // searched again. A second miss shows a message with the tax name and rule number and leaves
    // the grid where it was.
    if (!query->isActive() || !query->locate(page->tax().keyField, key)) {
        page->reopenKeepingPosition(); // written since the grid was read
        if (!query->locate(page->tax().keyField, key)) {
            ui::showInformation(
                QStringLiteral("A regra %1 %2 não foi encontrada.").arg(page->tax().name).arg(rule),
                &form);
            return;
        }
    }
    // The form comes in front of the simulation window, and the grid takes the focus so that its
    // current row shows the rule.
    form.raise();
    form.activateWindow();
    page->grid()->setFocus();
}

} // namespace vorna::tax
