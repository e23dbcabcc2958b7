/*
 * A horizontal header with two rows: an upper row of bands, each spanning the visible sections
 * assigned to it, and a lower row of captions that wrap onto two lines. Each section carries a
 * band index and an optional colour, kept in vectors that grow on demand. A band can be fixed:
 * while the header is scrolled, paintEvent redraws its sections at their unscrolled places over
 * whatever scrolled beneath, and mouse events over that area are swallowed. bandRect derives each
 * band's span from its sections' shown positions and keeps non-fixed bands to the right of the
 * fixed width.
 */
#include "platform/ui/band_header.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vorna::ui {

BandHeader::BandHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

// The band row changes the height in sizeHint, so the geometry is recomputed.
void BandHeader::setBands(const QVector<Band>& bands) {
    bands_ = bands;
    updateGeometries();
    viewport()->update();
}

void BandHeader::setSectionBand(int logicalIndex, int band) {
    if (logicalIndex < 0)
        return;
    // New slots are filled with -1, meaning no band; negative indexes are ignored.
    if (sectionBands_.size() <= logicalIndex)
        sectionBands_.resize(logicalIndex + 1, -1);
    sectionBands_[logicalIndex] = band;
    viewport()->update();
}

int BandHeader::sectionBand(int logicalIndex) const {
    // Out of range reads the same as unassigned.
    return logicalIndex >= 0 && logicalIndex < sectionBands_.size() ? sectionBands_[logicalIndex]
                                                                    : -1;
}

void BandHeader::setSectionColor(int logicalIndex, const QColor& color) {
    if (logicalIndex < 0)
        return;
    // New slots hold invalid colours, which paintSection replaces with the band's colour.
    if (sectionColors_.size() <= logicalIndex)
        sectionColors_.resize(logicalIndex + 1);
    sectionColors_[logicalIndex] = color;
    viewport()->update();
}

int BandHeader::bandRowHeight() const {
    return fontMetrics().height() + 8;
}

namespace {
constexpr int kCaptionMargin = 2; // each side of a caption
} // namespace

int BandHeader::captionRowHeight() const {
    // Room for two caption lines.
    return 2 * fontMetrics().lineSpacing() + 6;
}

int BandHeader::captionWidth(const QString& caption) const {
    if (caption.isEmpty())
        return 0;
    const QFontMetrics fm = fontMetrics();
    // The best break between two words; the text's own wrapping, which fills the first line
    // as far as it can, then needs no more than two lines either.
    int narrowest = fm.horizontalAdvance(caption);
    // Each space is tried as the single break, keeping the wider half. For "Unit price total" that
    // compares "Unit" against "price total", then "Unit price" against "total", and takes the
    // smaller width. With no space, the whole width is used.
    for (int at = caption.indexOf(' '); at >= 0; at = caption.indexOf(' ', at + 1))
        narrowest = std::min(narrowest, std::max(fm.horizontalAdvance(caption.left(at)),
                                                 fm.horizontalAdvance(caption.mid(at + 1))));
    return narrowest + 2 * kCaptionMargin + 2; // and a pixel each side for the rounding of text
}

QRect BandHeader::captionRect(int logicalIndex) const {
    const int band = sectionBand(logicalIndex);
    // A column under no band takes both rows.
    const int top = bands_.isEmpty() || band < 0 ? 0 : bandRowHeight();
    return QRect(kCaptionMargin, top, sectionSize(logicalIndex) - 2 * kCaptionMargin,
                 height() - top);
}

QSize BandHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    // The base hint's width is kept; the height depends only on whether there are bands.
    size.setHeight(bands_.isEmpty() ? captionRowHeight() : bandRowHeight() + captionRowHeight());
    return size;
}

bool BandHeader::isFixedSection(int logicalIndex) const {
    const int band = sectionBand(logicalIndex);
    // A band index outside bands_ counts as not fixed.
    return band >= 0 && band < bands_.size() && bands_[band].fixed;
}

int BandHeader::fixedWidth() const {
    int width = 0;
    // The right edge of the rightmost visible fixed section, in unscrolled positions; 0 when there
    // is none.
    for (int logical = 0; logical < count(); ++logical)
        if (isFixedSection(logical) && !isSectionHidden(logical))
            width = std::max(width, sectionPosition(logical) + sectionSize(logical));
    return width;
}

int BandHeader::shownPosition(int logicalIndex) const {
    // Fixed sections are redrawn at sectionPosition, so band spans must use that too; other
    // sections move with the scroll offset.
    return isFixedSection(logicalIndex) ? sectionPosition(logicalIndex)
                                        : sectionViewportPosition(logicalIndex);
}

QRect BandHeader::bandRect(int band) const {
    int left = 0;
    int right = -1;
    bool found = false;
    // Takes the smallest left and the largest right edge over the band's visible sections; hidden
    // ones are skipped.
    for (int logical = 0; logical < count(); ++logical) {
        if (sectionBand(logical) != band || isSectionHidden(logical))
            continue;
        const int x = shownPosition(logical);
        const int w = sectionSize(logical);
        if (!found || x < left)
            left = x;
        if (!found || x + w - 1 > right)
            right = x + w - 1;
        found = true;
    }
    if (!found)
        return {};
    // A scrolling band is clipped at the fixed area's edge; once it has scrolled fully beneath it,
    // right < left and the band is not drawn.
    if (band >= 0 && band < bands_.size() && !bands_[band].fixed)
        left = std::max(left, fixedWidth());
    if (right < left)
        return {};
    return QRect(QPoint(left, 0), QPoint(right, bandRowHeight() - 1));
}

void BandHeader::paintCell(QPainter* painter, const QRect& rect, const QString& text,
                           const QColor& color, bool wrap) const {
    // An invalid colour falls back to the button colour; mid-tone lines separate cells on the
    // right and bottom.
    painter->fillRect(rect, color.isValid() ? color : palette().button().color());
    painter->setPen(palette().mid().color());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(palette().buttonText().color());
    const QRect textRect = rect.adjusted(kCaptionMargin, 0, -kCaptionMargin, 0);
    // Captions wrap; band captions stay on one line, elided at the right.
    if (wrap)
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text);
    else
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                          fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

void BandHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const int band = sectionBand(logicalIndex);
    // The given rect's top is ignored, so the band row above a banded section stays free for
    // paintEvent's band cells.
    const int top = captionRect(logicalIndex).top();
    // Colour order: the section's own, then its band's, then the button colour.
    QColor color = logicalIndex < sectionColors_.size() ? sectionColors_[logicalIndex] : QColor();
    if (!color.isValid() && band >= 0 && band < bands_.size())
        color = bands_[band].color;
    const QString caption =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    paintCell(painter, QRect(rect.left(), top, rect.width(), rect.height() - top), caption, color,
              true);
}

void BandHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    // The fixed sections are painted again where they stay, over whatever scrolled beneath.
    const int fixed = offset() > 0 ? fixedWidth() : 0;
    if (fixed > 0) {
        // Clears what scrolled beneath before redrawing the fixed sections.
        painter.fillRect(QRect(0, 0, fixed, height()), palette().button());
        for (int logical = 0; logical < count(); ++logical) {
            if (!isFixedSection(logical) || isSectionHidden(logical))
                continue;
            const QRect rect(sectionPosition(logical), 0, sectionSize(logical), height());
            // paintSection changes the pen, and the band loop that follows needs clean painter
            // state.
            painter.save();
            paintSection(&painter, rect, logical);
            painter.restore();
        }
    }
    // Bands are painted last, over the sections' upper row.
    for (int band = 0; band < bands_.size(); ++band) {
        const QRect rect = bandRect(band);
        if (rect.isValid())
            paintCell(&painter, rect, bands_[band].caption, bands_[band].color);
    }
}

bool BandHeader::coveredByFixedBands(const QPoint& pos) const {
    return offset() > 0 && pos.x() < fixedWidth();
}

// While the header is scrolled, the fixed sections stand over sections that the base class
// would resize or click: the mouse does nothing there.
void BandHeader::mousePressEvent(QMouseEvent* event) {
    if (coveredByFixedBands(event->position().toPoint()))
        return event->accept();
    QHeaderView::mousePressEvent(event);
}

void BandHeader::mouseMoveEvent(QMouseEvent* event) {
    // Only without buttons held, so a drag begun elsewhere keeps its base handling; the cursor is
    // reset because a resize cursor may have been set over a hidden section edge.
    if (event->buttons() == Qt::NoButton && coveredByFixedBands(event->position().toPoint())) {
        viewport()->unsetCursor();
        return event->accept();
    }
    QHeaderView::mouseMoveEvent(event);
}

void BandHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (coveredByFixedBands(event->position().toPoint()))
        return event->accept();
    QHeaderView::mouseReleaseEvent(event);
}

void BandHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    if (coveredByFixedBands(event->position().toPoint()))
        return event->accept();
    QHeaderView::mouseDoubleClickEvent(event);
}

} // namespace vorna::ui
