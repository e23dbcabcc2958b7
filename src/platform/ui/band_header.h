// The grid's two-row header: band captions above the captions of their columns. A band spans
// the visible sections of its columns, which the grid keeps next to each other.
#pragma once

#include <QColor>
#include <QHeaderView>
#include <QString>
#include <QVector>

namespace vorna::ui {

class BandHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandHeader(QWidget* parent = nullptr);

    struct Band {
        QString caption;
        QColor color;       // invalid: the palette's button colour
        bool fixed = false; // stays at the left while the others scroll beneath it
    };
    void setBands(const QVector<Band>& bands);
    int bandCount() const { return int(bands_.size()); }
    // Band of a logical section (-1: none) and the colour of the section's caption.
    void setSectionBand(int logicalIndex, int band);
    int sectionBand(int logicalIndex) const;
    void setSectionColor(int logicalIndex, const QColor& color);

    // The rectangle of a band's caption in the header's coordinates (empty when not shown). A
    // scrolled band is cut where the fixed bands cover it, so that its caption stays readable.
    QRect bandRect(int band) const;
    // Fixed bands: whether a section belongs to one, and the width they take at the left.
    bool isFixedSection(int logicalIndex) const;
    int fixedWidth() const;
    // Where a section is shown: fixed sections do not move when the header scrolls.
    int shownPosition(int logicalIndex) const;
    int bandRowHeight() const;
    // Column captions take up to two lines, broken between words, as spreadsheets show them.
    int captionRowHeight() const;
    // The narrowest section in which `caption` fits those two lines.
    int captionWidth(const QString& caption) const;
    // Where a section's caption is drawn, in the section's own coordinates.
    QRect captionRect(int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    // `wrap`: over the lines the rectangle holds (a column's caption); else one line (a band's).
    void paintCell(QPainter* painter, const QRect& rect, const QString& text, const QColor& color,
                   bool wrap = false) const;
    bool coveredByFixedBands(const QPoint& pos) const;

    QVector<Band> bands_;
    QVector<int> sectionBands_;
    QVector<QColor> sectionColors_;
};

} // namespace vorna::ui
