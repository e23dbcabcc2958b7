// The banded report rendered to PDF: page size, bands on every page, page numbers, detail
// lines that grow with a memo.
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/report/banded_report.h"
#include "support/temp_database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorna::testing {
namespace {

using report::Align;
using report::BandedReport;
using report::Element;
using report::ElementKind;

// Starts the program, waits at most 30 seconds for it and returns only its standard output; if the
// tool cannot start or prints nothing, the text checks on it fail rather than the test crashing.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Boxes are in millimetres within the band, as (left, top, width, height); the font size defaults
// to 8 points and alignment to the left.
Element element(ElementKind kind, const QString& text, QRectF box, double points = 8,
                Align align = Align::Left) {
    Element e;
    e.kind = kind;
    e.text = text;
    e.boxMm = box;
    e.points = points;
    e.align = align;
    return e;
}

class BandedReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The query below finds its connection through this name, so both must use the same
        // "Data_Base".
        database.setDatabaseName("Data_Base");
        database.setHandle(db.connection().handle());
        db.connection().execute("CREATE TABLE VORNA.LINHAS (N NUMBER, TEXTO VARCHAR2(4000))");
        query.setDatabaseName("Data_Base");
        query.setSql(QStringLiteral("select n, texto from vorna.linhas order by n"));

        // The layout is a 20 mm header with a title and a rule at 18 mm, a 4.5 mm detail line with
        // N right-aligned beside a TEXTO memo, and a 5 mm footer with "Página" followed by the
        // page number.
        r.header.heightMm = 20;
        r.header.elements = {element(ElementKind::Label, "Cabeçalho do teste", {0, 2, 120, 6}, 14),
                             element(ElementKind::Line, {}, {0, 18, 197, 0})};
        r.detail.heightMm = 4.5;
        r.detail.elements = {element(ElementKind::Field, "N", {0, 0.5, 12, 3.6}, 8, Align::Right),
                             element(ElementKind::Memo, "TEXTO", {20, 0.5, 60, 3.6})};
        r.footer.heightMm = 5;
        r.footer.elements = {
            element(ElementKind::Label, "Página", {150, 0.8, 15, 4}, 9),
            element(ElementKind::PageNumber, {}, {165, 0.8, 10, 4}, 9, Align::Right)};
        // The query is only opened in printPages, so the rows each test inserts are read there.
        r.setPipeline(&query);
    }
    // Numbers rows from 1 and appends the number to the text, so addRows(2, "linha") inserts
    // "linha 1" and "linha 2".
    void addRows(int count, const std::string& text) {
        for (int i = 1; i <= count; ++i)
            db.connection().execute("INSERT INTO VORNA.LINHAS VALUES (:n, :t)",
                                    {{"n", i}, {"t", text + " " + std::to_string(i)}});
    }
    int printPages(const QString& name) {
        // Closing before opening makes the query read again the rows inserted or deleted since the
        // last print.
        query.close();
        query.open();
        const QString path = folder.filePath(name);
        const int pages = r.printToPdf(path);
        // With -layout, pdftotext keeps each page's lines and separates pages with form feeds,
        // which the page-by-page checks split on.
        pdf = run("pdftotext", {"-layout", path, "-"});
        info = run("pdfinfo", {path});
        return pages;
    }

    TempDatabase db;
    dataset::Database database;
    dataset::Query query;
    BandedReport r;
    QTemporaryDir folder;
    QString pdf;
    QString info;
};

TEST_F(BandedReportTest, EmptyReportIsOneA4PageWithHeaderAndFooter) {
    EXPECT_EQ(printPages("vazio.pdf"), 1);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
    // A4 in points: 210.079 x 296.863 mm.
    EXPECT_TRUE(
        info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))
        << info.toStdString();
    EXPECT_TRUE(pdf.contains("Cabeçalho do teste"));
    EXPECT_TRUE(pdf.contains(QRegularExpression("Página\\s+1")));
}

TEST_F(BandedReportTest, RowsFlowOverNumberedPagesWithTheBandsOnEach) {
    addRows(120, "linha");
    const int pages = printPages("linhas.pdf");
    EXPECT_GE(pages, 2);
    EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1\\b").arg(pages))));
    // SkipEmptyParts drops the empty piece after the last form feed, so the count matches the
    // pages.
    const QStringList texts = pdf.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(texts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(texts[p].contains("Cabeçalho do teste")) << p;
        EXPECT_TRUE(texts[p].contains(QRegularExpression(QString("Página\\s+%1").arg(p + 1)))) << p;
    }
    // The trailing newline or space tells row 1 apart from rows such as "linha 10" or "linha 100",
    // which also begin with "linha 1".
    EXPECT_TRUE(pdf.contains("linha 1\n") || pdf.contains("linha 1 "));
    EXPECT_TRUE(pdf.contains("linha 120"));
}

TEST_F(BandedReportTest, LongMemoGrowsItsDetailLine) {
    addRows(60, "curta");
    const int shortPages = printPages("curtas.pdf");
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "texto" + std::to_string(i) + " ";
    // The same 60 rows again, each now with a 40-word memo that must wrap within its 60 mm box.
    db.connection().execute("DELETE FROM VORNA.LINHAS");
    addRows(60, longText);
    const int longPages = printPages("longas.pdf");
    EXPECT_GT(longPages, shortPages * 2); // several lines each, whatever the font's width
    EXPECT_EQ(pdf.count("texto39"), 60);  // every word of every memo is printed
}

TEST_F(BandedReportTest, BeforePrintFillsPlaceholdersAndValuesAreWrittenLikeTheScreen) {
    r.header.elements.push_back(element(ElementKind::Label, "-", {130, 2, 50, 5}, 9));
    r.header.elements.back().name = "marcador";
    // Runs before rendering; it replaces the "-" placeholder of the element named "marcador".
    r.beforePrint = [this] { r.header.find("marcador")->text = "preenchido"; };
    printPages("marcador.pdf");
    EXPECT_TRUE(pdf.contains("preenchido"));
    // A date at midnight prints as day/month/year with no time, a time adds hh:mm:ss, a double
    // keeps its dot, and a null Value prints as empty.
    EXPECT_EQ(BandedReport::valueText(engine::DateTime::fromParts(2026, 3, 1)), "01/03/2026");
    EXPECT_EQ(BandedReport::valueText(engine::DateTime::fromParts(2026, 3, 1, 8, 5, 0)),
              "01/03/2026 08:05:00");
    EXPECT_EQ(BandedReport::valueText(0.36), "0.36");
    EXPECT_EQ(BandedReport::valueText(engine::Value()), "");
}

} // namespace
} // namespace vorna::testing
