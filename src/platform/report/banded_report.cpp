/*
 * Lays a BandedReport out on a paged paint device. print() draws the header band at the top of
 * each page, then one detail line per row, taken from the TextRows callback when set or otherwise
 * from the query pipeline, and starts a new page when the next line would reach the footer, which
 * sits at a fixed place above the bottom margin. Scale turns millimetre boxes into device units,
 * and Painter sets each element's font before measuring or drawing it. printToPdf and
 * printToDefaultPrinter give their device the report's page size and margins, then call print.
 */
#include "platform/report/banded_report.h"

#include "platform/dataset/query.h"

#include <QDate>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace vorna::report {

// The pointer points into elements, so adding elements to the band can leave it dangling; with
// duplicate names the first element wins.
Element* Band::find(const QString& name) {
    for (auto& element : elements)
        if (element.name == name)
            return &element;
    return nullptr;
}

// A NULL prints empty whatever type it was declared with. A date at 14:05:00 gets " 14:05:00"
// after the date; at midnight the time is left out.
QString BandedReport::valueText(const engine::Value& value) {
    if (value.isNull())
        return {};
    switch (value.type()) {
    case engine::ValueType::DateTime: {
        const engine::DateTime d = value.toDateTime();
        QString text = QStringLiteral("%1/%2/%3")
                           .arg(d.day(), 2, 10, QLatin1Char('0'))
                           .arg(d.month(), 2, 10, QLatin1Char('0'))
                           .arg(d.year(), 4, 10, QLatin1Char('0'));
        if (d.hour() || d.minute() || d.second())
            text += QStringLiteral(" %1:%2:%3")
                        .arg(d.hour(), 2, 10, QLatin1Char('0'))
                        .arg(d.minute(), 2, 10, QLatin1Char('0'))
                        .arg(d.second(), 2, 10, QLatin1Char('0'));
        return text;
    }
    case engine::ValueType::Float:
        return QString::fromStdString(engine::formatNumber(value.toDouble()));
    // Integers and texts use Value::toText.
    default:
        return QString::fromStdString(value.toText());
    }
}

namespace {

// Millimetres to device units of the painter's device.
class Scale {
public:
    // Logical DPI divided by 25.4 gives units per millimetre: at the PDF writer's 300 dpi, 1 mm is
    // about 11.81 units.
    explicit Scale(const QPagedPaintDevice& device)
        : x_(device.logicalDpiX() / 25.4), y_(device.logicalDpiY() / 25.4) {}
    // Element boxes are relative to their band's top, so topMm is added to y before scaling.
    QRectF rect(const QRectF& mm, double topMm) const {
        return QRectF(mm.x() * x_, (mm.y() + topMm) * y_, mm.width() * x_, mm.height() * y_);
    }
    double x(double mm) const { return mm * x_; }
    double y(double mm) const { return mm * y_; }
    // The inverse of y(), used to turn a measured text height back into millimetres.
    double toMmY(double units) const { return units / y_; }

private:
    double x_;
    double y_;
};

// Text is always pinned to the top of its box, so a memo's extra lines grow downward into the
// stretched line.
int alignment(Align align) {
    switch (align) {
    case Align::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case Align::Center:
        return Qt::AlignHCenter | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

class Painter {
public:
    Painter(QPainter& painter, const Scale& scale, const QString& family)
        : p_(painter), scale_(scale), family_(family) {}

    // A fresh font is built for each element because all elements share one painter.
    void setFont(const Element& e) {
        QFont font(family_);
        font.setPointSizeF(e.points);
        font.setBold(e.bold);
        font.setItalic(e.italic);
        p_.setFont(font);
    }

    // Height in millimetres that a memo element needs for `text`.
    double memoHeightMm(const Element& e, const QString& text) {
        setFont(e);
        const QRectF box = scale_.rect(e.boxMm, 0);
        // The almost unbounded height of 1e7 lets boundingRect report the full wrapped height at
        // the box's width.
        const QRectF needed = p_.boundingRect(QRectF(box.x(), 0, box.width(), 1e7),
                                              alignment(e.align) | Qt::TextWordWrap, text);
        return scale_.toMmY(needed.height());
    }

    // A heightMm of zero or less keeps the box's own height; a positive one replaces it for a
    // stretched memo.
    void draw(const Element& e, double topMm, const QString& text, double heightMm = -1) {
        // A line ignores its text: a 0.25 mm pen runs across the box's width at the box's top.
        if (e.kind == ElementKind::Line) {
            p_.setPen(QPen(Qt::black, scale_.x(0.25)));
            const double y = scale_.y(e.boxMm.y() + topMm);
            p_.drawLine(QPointF(scale_.x(e.boxMm.x()), y), QPointF(scale_.x(e.boxMm.right()), y));
            return;
        }
        setFont(e);
        p_.setPen(Qt::black);
        QRectF mm = e.boxMm;
        if (heightMm > 0)
            mm.setHeight(heightMm);
        // One-line elements print whole even where the face Qt substitutes for the report's
        // font is wider than the box; a memo wraps inside its box instead.
        const int flags =
            alignment(e.align) |
            (e.kind == ElementKind::Memo ? int(Qt::TextWordWrap) : int(Qt::TextDontClip));
        p_.drawText(scale_.rect(mm, topMm), flags, text);
    }

private:
    QPainter& p_;
    const Scale& scale_;
    QString family_;
};

} // namespace

int BandedReport::print(QPagedPaintDevice& device) {
    if (beforePrint)
        beforePrint();
    QPainter painter(&device);
    const Scale scale(device);
    Painter out(painter, scale, fontFamily);
    // Coordinates start at the top margin. With the default page, the area is 296.863 − 6.35 −
    // 19.05 = 271.463 mm, so a 10 mm footer starts at 261.463 mm.
    const double areaHeightMm = pageSizeMm.height() - marginsMm.top() - marginsMm.bottom();
    const double footerTopMm = areaHeightMm - footer.heightMm;
    // Read once, so every page shows the same date.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    int page = 1;
    // page is captured by reference, so PageNumber elements show the current page.
    auto drawBand = [&](const Band& band, double topMm) {
        for (const auto& e : band.elements) {
            QString text = e.text;
            if (e.kind == ElementKind::PrintDate)
                text = today;
            else if (e.kind == ElementKind::PageNumber)
                text = QString::number(page);
            out.draw(e, topMm, text);
        }
    };

    drawBand(header, 0);
    double y = header.heightMm;
    // A set text callback wins even when its count is 0. An inactive or missing pipeline gives no
    // rows, and header and footer still print on one page.
    const bool fromTexts = static_cast<bool>(textRows_.text);
    const int rows = fromTexts                            ? textRows_.count
                     : pipeline_ && pipeline_->isActive() ? pipeline_->recordCount()
                                                          : 0;
    stopped_ = false;
    constexpr int kProgressEvery = 50;
    for (int row = 0; row < rows; ++row) {
        // Checked at rows 0, 50, 100, and so on; returning false stops before that row is printed.
        if (progress && row % kProgressEvery == 0 && !progress(row, rows)) {
            stopped_ = true;
            break;
        }
        // All texts are gathered first so the line's height, which the tallest memo sets, is known
        // before the page-break decision.
        std::vector<QString> texts;
        double lineHeight = detail.heightMm;
        for (const auto& e : detail.elements) {
            QString text = e.text;
            if (e.kind == ElementKind::Field || e.kind == ElementKind::Memo) {
                if (fromTexts) {
                    text = textRows_.text(row, e.text);
                } else {
                    const int column = pipeline_->fieldIndex(e.text);
                    // A field name the query lacks prints empty.
                    text = column < 0 ? QString() : valueText(pipeline_->valueAt(row, column));
                }
            }
            if (e.kind == ElementKind::Memo)
                lineHeight = std::max(lineHeight, e.boxMm.y() + out.memoHeightMm(e, text));
            texts.push_back(text);
        }
        // A break happens only when the page already holds a detail line, so a line taller than
        // the free area still prints and no empty pages loop.
        if (y + lineHeight > footerTopMm && y > header.heightMm) {
            drawBand(footer, footerTopMm);
            device.newPage();
            ++page;
            drawBand(header, 0);
            y = header.heightMm;
        }
        for (size_t i = 0; i < detail.elements.size(); ++i) {
            const auto& e = detail.elements[i];
            // The memo fills down to the bottom of the stretched line.
            out.draw(e, y, texts[i], e.kind == ElementKind::Memo ? lineHeight - e.boxMm.y() : -1);
        }
        y += lineHeight;
    }
    // The final call reports completion; a false return there marks the run stopped even though
    // every row printed.
    if (!stopped_ && progress && !progress(rows, rows))
        stopped_ = true;
    // The last page's footer; the painter ends before the page count is returned.
    drawBand(footer, footerTopMm);
    painter.end();
    return page;
}

namespace {

QPageLayout layoutFor(const BandedReport& report) {
    return QPageLayout(QPageSize(report.pageSizeMm, QPageSize::Millimeter), QPageLayout::Portrait,
                       report.marginsMm, QPageLayout::Millimeter);
}

} // namespace

int BandedReport::printToPdf(const QString& path) {
    QPdfWriter writer(path);
    // This resolution sets the Scale ratio for PDF output.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Vorna"));
    writer.setPageLayout(layoutFor(*this));
    return print(writer);
}

bool BandedReport::printToDefaultPrinter(int* pages) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    // With fullPage off, the painter's origin is the margins' corner, matching boxes measured from
    // the margin.
    printer.setFullPage(false);
    printer.setPageLayout(layoutFor(*this));
    const int printed = print(printer);
    if (pages)
        *pages = printed;
    return true;
}

} // namespace vorna::report
