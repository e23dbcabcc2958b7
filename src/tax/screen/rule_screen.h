// What a rule page asks of the screen that holds it: the visible tab, the shared flag of
// selection-only posts, the wait panel, the level rule and the conflict check.
#pragma once

#include "tax/rules/conflict_check.h"

#include <QString>

class QWidget;

namespace vorna::tax {

class RulePage;
class WaitPanel;

class RuleScreen {
public:
    virtual ~RuleScreen() = default;
    virtual QWidget* screenWidget() = 0;
    virtual bool isVisiblePage(const RulePage* page) const = 0;
    virtual void activatePage(RulePage* page) = 0; // from code: no re-read
    virtual bool& selectionOnlyPost() = 0;         // V_Selecao
    virtual WaitPanel& waitPanel() = 0;
    virtual void applyVisibleLevelRule() = 0; // the level rule on the visible grid
    // The conflict check on the visible tab's tax and rule query.
    virtual bool hasConflict(const ConflictCandidate& candidate, const QString& periodSource) = 0;
    // The copy button follows the rule query opened last.
    virtual void setCopyEnabled(bool enabled) = 0;
};

} // namespace vorna::tax
