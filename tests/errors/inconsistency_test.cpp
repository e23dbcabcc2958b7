// The accounting inconsistency flow, its screen and its printed report.
#include "errors_fixture.h"

#include "errors/inconsistency_flow.h"
#include "errors/inconsistency_form.h"
#include "errors/inconsistency_report.h"
#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "session/date_format.h"
#include "session/helper_routines.h"
#include "support/modal.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <stdexcept>

namespace vorna::testing {
namespace {

using engine::DateTime;
using errors::F_ProcessarContabilizacaoInconsistencia;
using errors::TF_ProcessarContabilizacaoInconsistencia;

// Filled in by the modal handler; rows starts at -1, so a screen that never appeared differs from
// an empty grid.
struct ScreenSeen {
    int rows = -1;
    QString footer;
    QStringList headings;
    QStringList firstColumnOrder; // DATA + ESPECIE of each row
    QString descriptionShown;
    QString pdf;
};

// Adds a PDF folder and a handler that inspects the inconsistency screen to the error fixture.
class Inconsistency : public ErrorsTest {
protected:
    // Records what the screen shows, prints its report to a PDF and closes it with Escape.
    std::shared_ptr<ModalWatch> inspectScreen(ScreenSeen& seen) {
        // seen is captured by reference, so it must outlive the handler; each test keeps it on its
        // stack across the flow call that opens the screen.
        return whenModal([this, &seen](QWidget* w) {
            auto* form = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
            // An ASSERT only leaves this lambda, so the fields keep their defaults and the test's
            // own checks then fail.
            ASSERT_NE(form, nullptr);
            auto* model = form->cxGrid1->model();
            // The grid's model is read rather than the widget, so the values are the ones the
            // columns display.
            seen.rows = model->rowCount();
            seen.footer = form->footerTotal->text();
            for (int c = 0; c < model->columnCount(); ++c)
                seen.headings << model->headerData(c, Qt::Horizontal).toString();
            // Column 1 is the date and column 3 the kind, after the headings Empresa, Data, Chave,
            // Espécie, Documento, Descrição.
            for (int r = 0; r < model->rowCount(); ++r)
                seen.firstColumnOrder << model->index(r, 1).data().toString() + " " +
                                             model->index(r, 3).data().toString();
            // Column 5 is the description; only the first row's is kept, for the length test.
            if (model->rowCount() > 0)
                seen.descriptionShown = model->index(0, 5).data().toString();
            // The folder belongs to this fixture object, so each test writes into its own folder.
            const QString path = pdfFolder.filePath("relatorio.pdf");
            form->Relatorio.printToPdf(path);
            seen.pdf = pdfText(path);
            // When files are kept the path goes to stderr, so the report can be found after the
            // run.
            if (!pdfFolder.autoRemove())
                std::fprintf(stderr, "report kept: %s\n", qPrintable(path));
            // Escape goes to the focused widget, or to the form itself when nothing has focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                            Qt::Key_Escape);
        });
    }
    // VORNA_KEEP_TEST_FILES=1 keeps the printed PDF for a look at the layout.
    QTemporaryDir pdfFolder = [] {
        QTemporaryDir folder;
        // autoRemove is switched off by any non-empty value of the variable, not only by 1.
        folder.setAutoRemove(qEnvironmentVariableIsEmpty("VORNA_KEEP_TEST_FILES"));
        return folder;
    }();
};

// The leftover work row (1, 9) must be gone afterwards, even though company 2 has no pending
// problem and no screen ever opens.
TEST_F(Inconsistency, NothingRecordedShowsNothingAndStillCleansUp) {
    exec("INSERT INTO VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, CHAVE) VALUES (1, "
         "9)");
    // The only pending row, added next, belongs to company 1.
    dataModule->SetEmpresa(2); // company 2 has no pending problem
    addPending(1, DateTime::fromParts(2026, 1, 5), 1, "NFE", "1", "outra empresa");
    auto watch = whenModal([](QWidget* w) { w->close(); });
    // A marked database error reaches the dialog, which starts the flow instead of showing the
    // message.
    erro->Translate(nullptr, std::runtime_error("ORA-20500: CTB_ONLINE erro de contabilização"));
    settle(*watch);
    EXPECT_FALSE(watch->fired);
    EXPECT_EQ(workRows(), 0);
    EXPECT_EQ(erro->sMensagemTecnica, QString()); // the marked error is never kept nor shown
    // The form is removed by a deferred delete, so the global pointer can only be null once those
    // events have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia(), nullptr);
}

// Company 1 with three pending rows on two dates and three kinds.
TEST_F(Inconsistency, ThreeInconsistenciesAreListedCountedPrintedAndCleared) {
    dataModule->SetEmpresa(1);
    addPending(1, DateTime::fromParts(2026, 3, 2), 30, "NFE", "1002", "Conta sem centro de custo");
    addPending(1, DateTime::fromParts(2026, 3, 1), 20, "NFS", "1001", "Histórico ausente");
    addPending(1, DateTime::fromParts(2026, 3, 2), 10, "CTE", "1003", "Período fechado");
    ScreenSeen seen;
    auto watch = inspectScreen(seen);
    errors::ProcessarInconsistenciasContabeis();
    ASSERT_TRUE(watch->fired);

    EXPECT_EQ(seen.rows, 3);
    // The footer has no space after the colon.
    EXPECT_EQ(seen.footer, "Total:3");
    EXPECT_EQ(seen.headings,
              QStringList({"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    // Rows come out by date first; the two 2 March rows come out CTE before NFE, although their
    // keys are 10 and 30.
    EXPECT_EQ(seen.firstColumnOrder,
              QStringList({"01/03/2026 NFS", "02/03/2026 CTE", "02/03/2026 NFE"}));

    // The report: one page, title, company, period, headings, rows, footer.
    EXPECT_EQ(pdfPages(seen.pdf), 1);
    // The period printed is the server's date to the same date.
    const QString today = session::dateToText(session::DataHoraServidor().date());
    for (const QString& text :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"),
          QString::fromUtf8("FRIGORíFICO SãO JOãO LTDA"), QStringLiteral("Período:"),
          today + " a " + today, QStringLiteral("Documento"), QStringLiteral("Descrição"),
          QStringLiteral("Histórico ausente"), QStringLiteral("01/03/2026"),
          QStringLiteral("Vorna - Sistemas Corporativos - RB"), QStringLiteral("Emissão:"),
          QStringLiteral("Pag.:")})
        EXPECT_TRUE(seen.pdf.contains(text)) << text.toStdString() << "\n"
                                             << seen.pdf.toStdString();

    // Both the work table and the pending problems are emptied after the screen closes.
    EXPECT_EQ(workRows(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM VORNA_FIS.CONTABILIZACAO_PENDENTE").toInt(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia(), nullptr);
}

TEST_F(Inconsistency, LongTextIsCutInTheGridAndWholeInTheReport) {
    // Words "palavra0 " to "palavra9 " take 9 characters each and the later ones 10, so after 10 +
    // 51 words the text is exactly 600 characters, ending in "palavra60 ".
    std::string text;
    for (int i = 0; text.size() < 600; ++i)
        text += "palavra" + std::to_string(i) + " ";
    // Here resize changes nothing, since the loop stops at exactly 600.
    text.resize(600);
    addPending(0, DateTime::fromParts(2026, 4, 1), 1, "NFE", "1", text);
    ScreenSeen seen;
    auto watch = inspectScreen(seen);
    errors::ProcessarInconsistenciasContabeis();
    ASSERT_TRUE(watch->fired);
    // The grid holds only the first 250 characters.
    EXPECT_EQ(seen.descriptionShown, QString::fromStdString(text.substr(0, 250)));
    // The memo wraps over several lines of the detail band; every word is printed.
    QString printed = seen.pdf;
    EXPECT_TRUE(printed.contains("palavra0 ")) << printed.toStdString();
    // The last word is palavra60.
    const QString lastWord = QString::fromStdString(text).split(' ', Qt::SkipEmptyParts).last();
    EXPECT_TRUE(printed.contains(lastWord)) << lastWord.toStdString();
    // 61 words are stored, so more than 60 matches means every one was printed.
    EXPECT_GT(printed.count(QRegularExpression("palavra\\d+")), 60);
}

// 90 rows, dated 1 to 28 May in turn, with keys 0 to 89.
TEST_F(Inconsistency, ManyRowsBreakIntoNumberedPages) {
    for (int i = 0; i < 90; ++i)
        addPending(0, DateTime::fromParts(2026, 5, 1 + i % 28), i, "NFE", "doc",
                   "Inconsistência número " + std::to_string(i));
    ScreenSeen seen;
    auto watch = inspectScreen(seen);
    errors::ProcessarInconsistenciasContabeis();
    ASSERT_TRUE(watch->fired);
    EXPECT_EQ(seen.footer, "Total:90");
    // pdftotext ends each page with a form feed, so the count of form feeds is the page count.
    const int pages = pdfPages(seen.pdf);
    EXPECT_GE(pages, 2);
    // SkipEmptyParts drops the empty text after the last form feed, leaving one part per page.
    const QStringList pageTexts = seen.pdf.split('\f', Qt::SkipEmptyParts);
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(pageTexts[p].contains("Relação Inconsistências Contabilização")) << p;
        EXPECT_TRUE(
            pageTexts[p].contains(QRegularExpression("Pag\\.:\\s+" + QString::number(p + 1))))
            << pageTexts[p].toStdString();
    }
    // The last row added must reach the last page.
    EXPECT_TRUE(seen.pdf.contains("Inconsistência número 89"));
}

// The form is built directly, without the flow, to check its fixed texts and column widths.
TEST_F(Inconsistency, CompanyZeroReadsTodas) {
    dataModule->SetEmpresa(0);
    auto form = std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia>(
        forms::createForm<TF_ProcessarContabilizacaoInconsistencia>());
    EXPECT_EQ(form->sEmpresaContabil, "<Todas>");
    // The query is already open once the form is created.
    EXPECT_TRUE(form->Q_Inconsistencia->isActive());
    // The placeholders read "-" until the report fills them before printing.
    EXPECT_EQ(form->Relatorio.header.find(errors::kEmpresaPlaceholder)->text, "-");
    EXPECT_EQ(form->windowTitle(), "Inconsistências Contábeis");
    EXPECT_EQ(form->B_Imprime->text(), "&Imprime");
    EXPECT_EQ(form->B_Imprime->toolTip(), "Imprimir o relatório");
    // The nominal widths (76, 74, 146) grow with the screen font, all by the same factor, so
    // that a date shows whole in the 74-pixel "Data" column.
    const int empresa = form->cxGrid1->columnWidth(0);
    const int data = form->cxGrid1->columnWidth(1);
    const int documento = form->cxGrid1->columnWidth(4);
    EXPECT_GE(empresa, 76);
    EXPECT_GE(documento, 146);
    // 146 / 76 is about 1.92; the measured ratio must stay within 0.03 of it.
    EXPECT_NEAR(double(documento) / empresa, 146.0 / 76.0, 0.03);
    // The focus frame margin plus one pixel on each side is added to the text width of a date.
    const int margins = 2 * (form->cxGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                 nullptr, form->cxGrid1) +
                             1);
    EXPECT_LE(QFontMetrics(form->cxGrid1->font()).horizontalAdvance("01/06/2026") + margins, data);
}

// Recording is the first step, so its failure throws before any screen or clean-up.
TEST_F(Inconsistency, RecordingFailureLeavesAtOnce) {
    dropRoutine("VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    exec("INSERT INTO VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, CHAVE) VALUES (1, "
         "9)");
    EXPECT_ANY_THROW(errors::ProcessarInconsistenciasContabeis());
    // The seeded work row is still there.
    EXPECT_EQ(workRows(), 1); // no clean-up either
}

// The pending row is recorded, the form fails while reading the company name, and the work table
// is still cleared before the error leaves.
TEST_F(Inconsistency, ScreenFailureStillCleansUpAndThenLeaves) {
    addPending(0, DateTime::fromParts(2026, 4, 1), 1, "NFE", "1", "x");
    dropRoutine("VORNA.PKG_VORNA.GET_EMPRESA"); // the company of the report header
    auto watch = whenModal([](QWidget* w) { w->close(); });
    EXPECT_ANY_THROW(errors::ProcessarInconsistenciasContabeis());
    settle(*watch);
    EXPECT_FALSE(watch->fired);
    EXPECT_EQ(workRows(), 0);
}

// Through the installed handler, as the module reports every error: when the flow started by a
// marked error fails, the plain box shows the flow's own error and never the marked text.
TEST_F(Inconsistency, FailingFlowShowsOnlyItsOwnErrorThroughTheHandler) {
    // The flow is run once on its own to learn the text of the error it raises when recording
    // fails.
    dropRoutine("VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    QString flowError;
    try {
        errors::ProcessarInconsistenciasContabeis();
    } catch (const std::exception& e) {
        flowError = QString::fromUtf8(e.what());
    }
    ASSERT_FALSE(flowError.isEmpty());

    auto& application = ui::ModuleApplication::instance();
    // Every error caught by ui::guarded now goes through the dialog's Translate.
    application.setExceptionHandler(
        [this](const std::exception& e) { erro->Translate(nullptr, e); });
    // Each message box is answered with OK, and its text is logged.
    auto log = answerMessageBoxes({"OK"});
    ui::guarded(
        [] { throw engine::Error("ORA-20001: CTB_ONLINE lançamento contábil pendente", 20001); });
    // The handler is removed before the checks, so a failing check cannot leave it installed.
    application.clearExceptionHandler();
    // Exactly one box is shown, and it holds the flow's error.
    EXPECT_EQ(log->texts, QStringList{flowError});
    EXPECT_FALSE(erro->isVisible());
}

// With clean-up unable to run, the screen is still shown and inspected; the error comes after it
// closes, and the form is released all the same.
TEST_F(Inconsistency, CleanUpFailureLeavesAfterTheFormIsReleased) {
    addPending(0, DateTime::fromParts(2026, 4, 1), 1, "NFE", "1", "x");
    dropRoutine("VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");
    ScreenSeen seen;
    auto watch = inspectScreen(seen);
    EXPECT_ANY_THROW(errors::ProcessarInconsistenciasContabeis());
    EXPECT_TRUE(watch->fired);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia(), nullptr);
}

} // namespace
} // namespace vorna::testing
