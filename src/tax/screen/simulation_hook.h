// Hooks the "Simular" window into the parameter screen: a toolbar button after the screen's
// own (F9 presses it) and the way back from a winning rule to its grid.
#pragma once

#include "tax/rules/tax_description.h"

namespace vorna::tax {

class TF_ParametrosIBS_CBS_IS;

void installSimulation(TF_ParametrosIBS_CBS_IS& form);

// Opens the window (one per screen) or brings it forward.
void openSimulation(TF_ParametrosIBS_CBS_IS& form);

// Shows `rule` of `tax` as the current row of its grid, entering its tab as a click on the tab
// does. Refused with a message while that grid has a rule being edited.
void showRuleInGrid(TF_ParametrosIBS_CBS_IS& form, Tax tax, qint64 rule);

} // namespace vorna::tax
