// The fixed bands of the banded grid: their columns stay at the left while the other columns
// scroll sideways beneath them. The view keeps one set of columns (so Tab, editors and the
// focus work as everywhere else); only where a fixed cell is shown, hit and edited changes.
#include "platform/ui/band_header.h"
#include "platform/ui/banded_grid.h"

#include <QPainter>
#include <QScrollBar>

namespace vorna::ui {

bool BandedGrid::isFixedColumn(int logical) const {
    return bandHeader()->isFixedSection(logical);
}

int BandedGrid::fixedWidth() const {
    return bandHeader()->fixedWidth();
}

QRect BandedGrid::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || !isFixedColumn(index.column()) || horizontalOffset() == 0)
        return QTableView::visualRect(index);
    const QRect scrolled = QTableView::visualRect(index);
    if (scrolled.isEmpty())
        return scrolled;
    return QRect(bandHeader()->sectionPosition(index.column()), scrolled.top(), scrolled.width(),
                 scrolled.height());
}

QModelIndex BandedGrid::indexAt(const QPoint& point) const {
    if (horizontalOffset() == 0 || point.x() >= fixedWidth())
        return QTableView::indexAt(point);
    const int row = rowAt(point.y());
    if (row < 0)
        return {};
    const BandHeader* header = bandHeader();
    for (int logical = 0; logical < header->count(); ++logical) {
        if (!isFixedColumn(logical) || isColumnHidden(logical))
            continue;
        const int x = header->sectionPosition(logical);
        if (point.x() >= x && point.x() < x + header->sectionSize(logical))
            return model()->index(row, logical);
    }
    return {};
}

void BandedGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return QTableView::scrollTo(index, hint);
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    if (isFixedColumn(index.column())) {
        bar->setValue(before); // a fixed column is always in view: only the rows move
        return;
    }
    // A scrolling column must not end up beneath the fixed ones.
    const int fixed = fixedWidth();
    const int shownAt = columnViewportPosition(index.column());
    if (fixed > 0 && shownAt < fixed)
        bar->setValue(std::max(0, bar->value() - (fixed - shownAt)));
}

void BandedGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && fixedWidth() > 0) {
        // The scrolled pixels moved the fixed band too: paint it again where it stays.
        viewport()->update();
        bandHeader()->viewport()->update();
    }
}

void BandedGrid::paintFixedBand(QPainter& painter) {
    const int fixed = fixedWidth();
    if (fixed == 0 || horizontalOffset() == 0 || !model())
        return;
    const QRect area(0, 0, fixed, viewport()->height());
    painter.fillRect(area, palette().base());
    const int first = rowAt(0);
    if (first >= 0) {
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = model()->rowCount() - 1;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QColor gridColor = QColor::fromRgba(
            static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
        const QModelIndex current = currentIndex();
        for (int row = first; row <= last; ++row) {
            for (int logical = 0; logical < model()->columnCount(); ++logical) {
                if (!isFixedColumn(logical) || isColumnHidden(logical))
                    continue;
                const QModelIndex index = model()->index(row, logical);
                QStyleOptionViewItem cell = option;
                cell.rect = visualRect(index);
                cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
                if (selectionModel() && selectionModel()->isSelected(index))
                    cell.state |= QStyle::State_Selected;
                if (index == current && hasFocus())
                    cell.state |= QStyle::State_HasFocus;
                itemDelegateForIndex(index)->paint(&painter, cell, index);
                if (showGrid()) {
                    painter.setPen(gridColor);
                    painter.drawLine(cell.rect.topRight(), cell.rect.bottomRight());
                    painter.drawLine(cell.rect.bottomLeft(), cell.rect.bottomRight());
                }
            }
        }
    }
    // The edge between the fixed band and the columns scrolling beneath it.
    painter.setPen(palette().dark().color());
    painter.drawLine(QPoint(fixed - 1, 0), QPoint(fixed - 1, viewport()->height()));
}

} // namespace vorna::ui
