#include "platform/ui/width_scale.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace vorna::ui {

double widthScale(const QFont& font) {
    return std::max(1.0, QFontMetricsF(font).averageCharWidth() / kNominalCharWidth);
}

int scaledWidth(int nominalPixels, const QFont& font) {
    if (nominalPixels <= 0)
        return nominalPixels;
    return int(std::ceil(nominalPixels * widthScale(font)));
}

} // namespace vorna::ui
