/*
 * Converts pixel widths made for a 5-pixel nominal character into widths for a given font.
 * widthScale uses whichever is wider, the font's average character or its '0'; scaledWidth
 * multiplies by that factor and rounds up; widestTextWidth measures a sample text with every digit
 * drawn as the font's widest digit.
 */
#include "platform/ui/width_scale.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace vorna::ui {

double widthScale(const QFont& font) {
    // Dates, rates and codes are digits, which most fonts draw wider than their average letter.
    const QFontMetricsF metrics(font);
    const double widest = std::max(metrics.averageCharWidth(), metrics.horizontalAdvance(u'0'));
    // The factor is floored at 1.0, so a narrow font never shrinks a width: a 7-pixel digit gives
    // 7 / 5 = 1.4, while a 4-pixel one gives 1.0.
    return std::max(1.0, widest / kNominalCharWidth);
}

int scaledWidth(int nominalPixels, const QFont& font) {
    // Zero and negative widths come back unchanged.
    if (nominalPixels <= 0)
        return nominalPixels;
    return int(std::ceil(nominalPixels * widthScale(font)));
}

int widestTextWidth(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    QChar widestDigit = u'0';
    // The scan starts at '1' because '0' is already the candidate, and a tie keeps the earlier
    // digit.
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QChar(digit);
    QString drawn = text;
    for (QChar& c : drawn)
        if (c.isDigit())
            c = widestDigit;
    return int(std::ceil(metrics.horizontalAdvance(drawn)));
}

} // namespace vorna::ui
