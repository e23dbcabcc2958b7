// Hooks the "Simular" window into the parameter screen: a toolbar button after the screen's
// own (F9 presses it) and the way back from a winning rule to its grid. It sees only the parts
// of the screen it works on, so the form includes it and never the other way round.
#pragma once

#include "tax/rules/tax_description.h"

class QTabWidget;

namespace vorna::forms {
class TF_Global_Form5;
}

namespace vorna::tax {

class RulePage;

// The screen as the simulation sees it: the window with its toolbar, the two rule pages and
// the tabs that hold them. All of them live as long as the window.
struct SimulationScreen {
    forms::TF_Global_Form5& window;
    RulePage& ibsPage;
    RulePage& cbsPage;
    QTabWidget& tabs;
};

void installSimulation(const SimulationScreen& screen);

// Opens the window (one per screen) or brings it forward.
void openSimulation(const SimulationScreen& screen);

// Shows `rule` of `tax` as the current row of its grid, entering its tab as a click on the tab
// does. Refused with a message while that grid has a rule being edited.
void showRuleInGrid(const SimulationScreen& screen, Tax tax, qint64 rule);

} // namespace vorna::tax
