// Column widths given in pixels were measured for an 8-point MS Sans Serif; the screen font here
// is usually wider, and the same pixels would cut dates, rates and codes. A width is scaled by
// the font's digit or average character width, whichever is wider, against that font's, never
// below the width given.
#pragma once

class QFont;
class QString;

namespace vorna::ui {

// Average character (and digit) width, in pixels, of the 8-point MS Sans Serif the widths were made
// for.
inline constexpr double kNominalCharWidth = 5.0;

double widthScale(const QFont& font);
int scaledWidth(int nominalPixels, const QFont& font);

// Pixels that `text` takes at this font with every digit drawn as the font's widest one, so that
// "00/00/0000" stands for any date.
int widestTextWidth(const QString& text, const QFont& font);

} // namespace vorna::ui
