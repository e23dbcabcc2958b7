// The drop-down list of a lookup column can be resized by the user: a size grip at the bottom
// right corner of the open list.
#pragma once

class QComboBox;

namespace vorna::ui {

// Adds the grip to the combo's list window; call once the combo has its list view.
void addResizeGrip(QComboBox* combo);

} // namespace vorna::ui
