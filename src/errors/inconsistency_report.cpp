/*
 * Lays out the printed inconsistency list on a banded report. The header holds the title, the
 * company and period placeholders and the column headings between rules, the detail band prints
 * six fields per row, and the footer holds a caption, the print date and the page number.
 * Positions and sizes are millimetres measured from each band's top-left corner, and the two
 * helpers build text and rule elements so that each one takes a single call.
 */
#include "errors/inconsistency_report.h"

namespace vorna::errors {

namespace {

using report::Align;
using report::Element;
using report::ElementKind;

// Width in millimetres of every horizontal rule that line builds.
constexpr double kFullWidth = 202.1;

Element text(const char* name, ElementKind kind, const QString& content, double left, double top,
             double width, double points, Align align = Align::Left) {
    Element e;
    e.kind = kind;
    e.name = QString::fromLatin1(name);
    e.text = content;
    // Box height follows the font size at 0.45 mm per point, so 8 pt gives 3.6 mm and 14 pt gives
    // 6.3 mm.
    e.boxMm = QRectF(left, top, width, points * 0.45);
    e.points = points;
    e.align = align;
    return e;
}

// A rule is a box of zero height at the given top, starting at the band's left edge.
Element line(const char* name, double top) {
    Element e;
    e.kind = ElementKind::Line;
    e.name = QString::fromLatin1(name);
    e.boxMm = QRectF(0, top, kFullWidth, 0);
    return e;
}

} // namespace

void buildInconsistencyReport(report::BandedReport& r) {
    // Page size in millimetres, with a bottom margin of 19.05 against 6.35 on the other three
    // sides.
    r.pageSizeMm = QSizeF(210.079, 296.863);
    r.marginsMm = QMarginsF(6.35, 6.35, 6.35, 19.05);
    r.fontFamily = QStringLiteral("Arial");

    r.header.heightMm = 38.1;
    auto& h = r.header.elements;
    // The title box runs from 99.7 to 196.9 mm, a width of 97.2, and the title is right-aligned
    // inside it, so it ends at 196.9.
    Element title = text("ppLabel1", ElementKind::Label,
                         QStringLiteral("Relação Inconsistências Contabilização"), 99.7, 8.0,
                         196.9 - 99.7, 14, Align::Right);
    title.bold = true;
    h.push_back(title);
    h.push_back(line("ppLine1", 18.3));
    h.push_back(text("ppLabel2", ElementKind::Label, QStringLiteral("Empresa:"), 0.8, 20.6, 14, 9));
    // Named by the placeholder constant so that RelatorioBeforePrint can find it; it prints "-"
    // until it is filled.
    Element empresa =
        text(kEmpresaPlaceholder, ElementKind::Label, QStringLiteral("-"), 15.6, 20.6, 113.2, 9);
    empresa.italic = true;
    h.push_back(empresa);
    h.push_back(text("ppLabel3", ElementKind::Label, QStringLiteral("Período:"), 2.1, 25.4, 13, 9));
    Element periodo =
        text(kPeriodoPlaceholder, ElementKind::Label, QStringLiteral("-"), 15.6, 25.4, 67.7, 9);
    periodo.italic = true;
    h.push_back(periodo);
    h.push_back(line("ppLine2", 32.8));
    h.push_back(text("ppLabel4", ElementKind::Label, QStringLiteral("Empresa"), 0.8, 33.3, 12, 8));
    h.push_back(text("ppLabel5", ElementKind::Label, QStringLiteral("Data"), 13.2, 33.3, 20, 8));
    h.push_back(text("ppLabel6", ElementKind::Label, QStringLiteral("Chave"), 40.2, 33.3, 9, 8));
    h.push_back(text("ppLabel7", ElementKind::Label, QStringLiteral("Espécie"), 49.5, 33.3, 36, 8));
    h.push_back(
        text("ppLabel8", ElementKind::Label, QStringLiteral("Documento"), 86.5, 33.3, 21, 8));
    h.push_back(
        text("ppLabel9", ElementKind::Label, QStringLiteral("Descrição"), 108.0, 33.3, 85.5, 8));
    h.push_back(line("ppLine3", 37.3));

    // A detail band of 4.5 mm holds an 8 pt field, whose box is 3.6 mm tall and starts at 0.5,
    // ending at 4.1.
    r.detail.heightMm = 4.5;
    auto& d = r.detail.elements;
    d.push_back(text("ppDBText1", ElementKind::Field, QStringLiteral("CODIGO_EMPRESA"), 0.5, 0.5,
                     11.6 - 0.5, 8, Align::Right));
    d.push_back(text("ppDBText2", ElementKind::Field, QStringLiteral("DATA"), 13.2, 0.5, 17.5, 8));
    d.push_back(text("ppDBText3", ElementKind::Field, QStringLiteral("CHAVE"), 31.0, 0.5,
                     48.4 - 31.0, 8, Align::Right));
    d.push_back(
        text("ppDBText4", ElementKind::Field, QStringLiteral("ESPECIE"), 49.2, 0.5, 36.0, 8));
    d.push_back(
        text("ppDBText5", ElementKind::Field, QStringLiteral("DOCUMENTO"), 86.5, 0.5, 20.6, 8));
    // Printed as a memo from DESCRICAO_ERRO in full, not from the shortened DESCRICAO that the
    // statement also selects.
    d.push_back(text("ppDBMemo1", ElementKind::Memo, QStringLiteral("DESCRICAO_ERRO"), 108.0, 0.5,
                     85.5, 8));

    r.footer.heightMm = 5.0;
    auto& f = r.footer.elements;
    f.push_back(line("ppLine4", 0));
    f.push_back(text("ppLabel10", ElementKind::Label,
                     QStringLiteral("Vorna - Sistemas Corporativos - RB"), 0, 0.8, 80, 9));
    f.push_back(
        text("ppLabel11", ElementKind::Label, QStringLiteral("Emissão:"), 138.4, 0.8, 15, 9));
    // The print date and page number elements carry no text of their own; their kind tells the
    // report what to print there.
    f.push_back(text("ppSystemVariable1", ElementKind::PrintDate, QString(), 153.7, 0.8, 22, 9));
    f.push_back(text("ppLabel12", ElementKind::Label, QStringLiteral("Pag.:"), 178.9, 0.8, 10, 9));
    f.push_back(text("ppSystemVariable2", ElementKind::PageNumber, QString(), 188.0, 0.8,
                     195.0 - 188.0, 9, Align::Right));
}

} // namespace vorna::errors
