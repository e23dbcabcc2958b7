// Column widths given in pixels were measured for an 8-point MS Sans Serif; the screen font here
// is usually wider, and the same pixels would cut dates, rates and codes. A width is scaled by
// the font's digit or average character width, whichever is wider, against that font's, never
// below the width given.
#pragma once

class QFont;

namespace vorna::ui {

// Average character (and digit) width, in pixels, of the 8-point MS Sans Serif the widths were made for.
inline constexpr double kNominalCharWidth = 5.0;

double widthScale(const QFont& font);
int scaledWidth(int nominalPixels, const QFont& font);

} // namespace vorna::ui
