/*
 * Builds a banded report for a rule listing on a landscape page, feeds it cell text through a
 * callback over the listing's table, and prints it to a PDF through QSaveFile. The report has a
 * header with company, title, print time and captions, a detail row of the mark column plus the
 * listing's columns scaled to the remaining width, and a footer with the page number. A stop
 * through the progress callback discards the file and returns Cancelled. A failure to open or
 * commit throws runtime_error naming the path and the reason.
 */
#include "tax/screen/rule_pdf_export.h"

#include "platform/dataset/query.h"
#include "platform/report/banded_report.h"
#include "session/helper_routines.h"

#include <QPdfWriter>
#include <QSaveFile>

#include <memory>
#include <numeric>
#include <stdexcept>

namespace vorna::tax {
namespace {

using report::Align;
using report::ElementKind;

// Page and margin sizes are in millimetres. The printable width is 296.863 − 2×8 = 280.863.
constexpr double kPageWidthMm = 296.863;
constexpr double kPageHeightMm = 210.079;
constexpr double kMarginMm = 8;
constexpr double kMarkWidthMm = 13; // the "Situação" column
constexpr double kCaptionTopMm = 15;
const QString kMarkField = QStringLiteral("SITUACAO");

report::Element element(ElementKind kind, const QString& name, QRectF box, const QString& text,
                        double points, bool bold = false, Align align = Align::Left) {
    report::Element e;
    e.kind = kind;
    e.name = name;
    e.boxMm = box;
    e.text = text;
    e.points = points;
    e.bold = bold;
    e.align = align;
    return e;
}

void layOut(report::BandedReport& r, const RuleListing& listing) {
    const double width = kPageWidthMm - 2 * kMarginMm;
    r.pageSizeMm = {kPageWidthMm, kPageHeightMm};
    // The bottom margin is 6 mm larger than the other three.
    r.marginsMm = {kMarginMm, kMarginMm, kMarginMm, kMarginMm + 6};

    auto& h = r.header.elements;
    h.push_back(element(ElementKind::Label, "Lb_Empresa", {0, 0, width * 0.7, 6}, listing.company,
                        11, true));
    h.push_back(element(ElementKind::Label, "Lb_Titulo", {0, 6.5, width * 0.7, 6},
                        QString("Regras %1").arg(listing.taxName), 10, true));
    h.push_back(element(ElementKind::Label, "Lb_Impressao", {width * 0.6, 0, width * 0.4, 5},
                        "Impresso em " + listing.printedAt.toString("dd/MM/yyyy") + " às " +
                            listing.printedAt.toString("HH:mm"),
                        8, false, Align::Right));

    // Listing widths are relative units scaled to the width left after the mark column. For
    // example, widths {10, 20, 30} give a total of 60 and a scale of (280.863 − 13) / 60 ≈ 4.46 mm
    // per unit, so the last column is about 133.9 mm. A zero total gives a scale of 0.
    const int total = std::accumulate(listing.columnWidths.begin(), listing.columnWidths.end(), 0);
    const double scale = total > 0 ? (width - kMarkWidthMm) / total : 0;
    double x = 0;
    h.push_back(element(ElementKind::Memo, "Lb_Situacao", {x, kCaptionTopMm, kMarkWidthMm, 6},
                        QString("Situação"), 5.5, true));
    r.detail.elements.push_back(element(ElementKind::Field, "Fld_Situacao",
                                        {x, 0.5, kMarkWidthMm, 3.5}, kMarkField, 5.5, true));
    x += kMarkWidthMm;
    // columnWidths needs at least as many entries as the header. Each box is 0.5 mm narrower than
    // its step, which leaves a gap between columns. A detail element's text is its column index,
    // which the text callback turns back into a cell index.
    for (qsizetype i = 0; i < listing.table.header.size(); ++i) {
        const double w = listing.columnWidths[static_cast<size_t>(i)] * scale;
        h.push_back(element(ElementKind::Memo, QString("Lb_Coluna%1").arg(i),
                            {x, kCaptionTopMm, w - 0.5, 6}, listing.table.header[i], 5.5, true));
        r.detail.elements.push_back(element(ElementKind::Memo, QString("Fld_Coluna%1").arg(i),
                                            {x, 0.5, w - 0.5, 3.5}, QString::number(i), 5.5));
        x += w;
    }
    // The rule sits 0.5 mm below the 6 mm captions, at 21.5 mm, inside the 22 mm header.
    h.push_back(
        element(ElementKind::Line, "Ln_Cabecalho", {0, kCaptionTopMm + 6.5, width, 0.3}, {}, 1));
    r.header.heightMm = kCaptionTopMm + 7;
    r.detail.heightMm = 4;

    auto& f = r.footer.elements;
    f.push_back(element(ElementKind::Line, "Ln_Rodape", {0, 0, width, 0.3}, {}, 1));
    // The label ends 10 mm before the right edge, and the page number fills the last 9.5 mm.
    f.push_back(element(ElementKind::Label, "Lb_Pagina", {width - 40, 1, 30, 4}, QString("Página"),
                        8, false, Align::Right));
    f.push_back(element(ElementKind::PageNumber, "Lb_NumeroPagina", {width - 9.5, 1, 9.5, 4}, {}, 8,
                        false, Align::Right));
    r.footer.heightMm = 6;
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw std::runtime_error(
        QString("Não foi possível gravar o arquivo %1: %2").arg(path, reason).toStdString());
}

} // namespace

PdfOutcome writeRulePdf(const QString& path, const RuleListing& listing,
                        const ExportProgress& progress) {
    report::BandedReport r;
    layOut(r, listing);
    r.progress = progress;
    // Every element of a row asks for its text: the row is fetched once.
    auto cachedRow = std::make_shared<std::pair<int, QStringList>>(-1, QStringList());
    r.setTextRows({listing.table.rowCount, [&listing, cachedRow](int row, const QString& field) {
                       // The mark column is answered from the expiry predicate, and is empty when
                       // the listing has none.
                       if (field == kMarkField)
                           return listing.expired && listing.expired(row) ? QString("Expirada")
                                                                          : QString();
                       if (cachedRow->first != row)
                           *cachedRow = {row, listing.table.row(row)};
                       // QStringList::value returns an empty string for an index past the row's
                       // cells.
                       return cachedRow->second.value(field.toInt());
                   }});

    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    PdfOutcome result;
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Vorna"));
        writer.setTitle(QString("Regras %1").arg(listing.taxName));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         r.marginsMm, QPageLayout::Millimeter));
        result.pages = r.print(writer);
    }
    // A stopped print leaves the target untouched, while the page count printed so far is still
    // returned.
    if (r.stopped()) {
        file.cancelWriting();
        result.outcome = ExportOutcome::Cancelled;
        return result;
    }
    if (!file.commit())
        fail(path, file.errorString());
    return result;
}

} // namespace vorna::tax
