#include "platform/ui/width_scale.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace vorna::ui {

double widthScale(const QFont& font) {
    // Dates, rates and codes are digits, which most fonts draw wider than their average letter.
    const QFontMetricsF metrics(font);
    const double widest = std::max(metrics.averageCharWidth(), metrics.horizontalAdvance(u'0'));
    return std::max(1.0, widest / kNominalCharWidth);
}

int scaledWidth(int nominalPixels, const QFont& font) {
    if (nominalPixels <= 0)
        return nominalPixels;
    return int(std::ceil(nominalPixels * widthScale(font)));
}

} // namespace vorna::ui
