// A printable list in bands, laid out in millimetres: a header and a footer on every page and
// one detail line per row of a query, which grows when a memo element needs more room.
#pragma once

#include "platform/engine/value.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace vorna::dataset {
class Query;
}

namespace vorna::report {

enum class ElementKind {
    Label,      // fixed text
    Line,       // horizontal line across the box's width at its top
    Field,      // a field of the current row, one line
    Memo,       // a field of the current row, wrapped; stretches the detail line
    PrintDate,  // today's date, "dd/mm/yyyy"
    PageNumber, // the page's number
};

enum class Align { Left, Right, Center };

struct Element {
    ElementKind kind = ElementKind::Label;
    QString name; // the element's component name
    QRectF boxMm; // from the left margin and the band's top
    QString text; // a label's text, or the field's name
    double points = 8;
    bool bold = false;
    bool italic = false;
    Align align = Align::Left;
};

struct Band {
    double heightMm = 0;
    std::vector<Element> elements;
    Element* find(const QString& name);
};

class BandedReport {
public:
    QSizeF pageSizeMm{210.079, 296.863};
    QMarginsF marginsMm{6.35, 6.35, 6.35, 19.05}; // left, top, right, bottom
    QString fontFamily = QStringLiteral("Arial");
    Band header;
    Band detail;
    Band footer;

    // The rows of the detail band; read from the first to the last without moving the query.
    void setPipeline(dataset::Query* query) { pipeline_ = query; }
    dataset::Query* pipeline() const { return pipeline_; }

    // Rows given as texts instead of a query (a grid's rows as it shows them): each Field and
    // Memo element of the detail asks for the text of its field in the row. Takes the
    // pipeline's place while set.
    struct TextRows {
        int count = 0;
        std::function<QString(int row, const QString& field)> text;
    };
    void setTextRows(TextRows rows) { textRows_ = std::move(rows); }

    // Runs before every printing (fills placeholders).
    std::function<void()> beforePrint;

    // Called every few detail rows with the rows printed so far; returning false stops the
    // printing there (stopped() then tells so). Lets a long listing show progress and be
    // cancelled.
    std::function<bool(int printed, int total)> progress;
    bool stopped() const { return stopped_; }

    // Draws every page on a device whose page layout already carries the size and margins
    // (see pageLayout()); returns the number of pages.
    int print(QPagedPaintDevice& device);

    // Convenience outputs.
    int printToPdf(const QString& path);
    // The system's default printer; false when there is none (nothing printed).
    bool printToDefaultPrinter(int* pages = nullptr);

    // How a value of a field is written: dates "dd/mm/yyyy" (with the time when not midnight),
    // numbers without spurious digits.
    static QString valueText(const engine::Value& value);

private:
    dataset::Query* pipeline_ = nullptr;
    TextRows textRows_;
    bool stopped_ = false;
};

} // namespace vorna::report
