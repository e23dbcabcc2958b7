/*
 * Turns a rule page's grid into exportable text and drives the CSV and PDF exports from a context
 * menu. gridTable picks the visible captioned columns, names them, and returns a CsvSource whose
 * row function reads display texts from the grid at write time, caching the texts of non-text
 * columns by value in CellTexts. Each export asks for a path with askFile, builds its source, and
 * writes it while polling an ExportProgressWindow through the progress callback. That window is
 * shown only for long tables. A message box reports the count only when the file was written.
 */
#include "tax_parameters/rule_export_menu.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/banded_grid_column.h"
#include "platform/ui/module_application.h"
#include "platform/ui/wait_cursor.h"
#include "session/database_alias.h"
#include "session/helper_routines.h"
#include "tax_parameters/rule_page.h"
#include "tax_parameters/rule_pdf_export.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vorna::tax {
namespace {

// Below this many rows an export ends before a progress window would be worth showing.
constexpr int kRowsWorthProgress = 2000;

QString askFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                const QString& suggested) {
    // A Qt-drawn dialog starting in the home directory, with Portuguese button and field labels;
    // an empty result means no file was chosen.
    QFileDialog dialog(parent, title, QDir::homePath(), filter);
    dialog.setObjectName("Dlg_Exportar");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setLabelText(QFileDialog::Accept, "Salvar");
    dialog.setLabelText(QFileDialog::Reject, "Cancelar");
    dialog.setLabelText(QFileDialog::FileName, "Nome do arquivo:");
    dialog.setLabelText(QFileDialog::FileType, "Tipo:");
    dialog.setLabelText(QFileDialog::LookIn, "Salvar em:");
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// The texts a column has shown for the values met so far. A cell's text depends only on its
// value while an export runs (the display formats and look-up lists stay put), and dates,
// rates, levels and codes repeat from row to row, so most cells skip the formatting.
class CellTexts {
public:
    template <class Format> QString text(const engine::Value& value, Format format) {
        std::unordered_map<std::int64_t, QString>* texts = nullptr;
        std::int64_t key = 0;
        // A null value of any type shares one cached text; types other than integer, float and
        // date-time are formatted every time.
        switch (value.isNull() ? engine::ValueType::Null : value.type()) {
        case engine::ValueType::Integer:
            texts = &integers_;
            key = value.toInt();
            break;
        case engine::ValueType::Float:
            texts = &floats_;
            // Floats are keyed by their bit pattern, so equal doubles share a text while 0.0 and
            // -0.0 stay apart.
            key = std::bit_cast<std::int64_t>(value.toDouble());
            break;
        case engine::ValueType::DateTime:
            texts = &dates_;
            // Dates are keyed by whole seconds, so two values within the same second share the
            // first one's text.
            key = value.toDateTime().secondsSinceEpoch();
            break;
        case engine::ValueType::Null:
            if (!null_)
                null_ = format();
            return *null_;
        default:
            return format();
        }
        // try_emplace inserts an empty text for a new key and the format runs only then; a key
        // already seen returns its stored text.
        auto [at, fresh] = texts->try_emplace(key);
        if (fresh)
            at->second = format();
        return at->second;
    }

private:
    std::unordered_map<std::int64_t, QString> integers_, floats_, dates_;
    std::optional<QString> null_;
};

// The progress window of a long export, with "Cancelar": shown at once (the export asks it
// every few rows whether to go on, and lets the window take the clicks meanwhile).
class ExportProgressWindow {
public:
    ExportProgressWindow(QWidget* parent, const QString& title, const QString& text, int rows) {
        // Under 2000 rows no dialog is made and goOn always answers true.
        if (rows < kRowsWorthProgress)
            return;
        dialog_ = std::make_unique<QProgressDialog>(text, "Cancelar", 0, rows, parent);
        dialog_->setObjectName("Dlg_ExportandoRegras");
        dialog_->setWindowTitle(title);
        dialog_->setWindowModality(Qt::WindowModal);
        // A minimum duration of 0, plus show() and one processEvents, paints the window before the
        // first row is written.
        dialog_->setMinimumDuration(0);
        dialog_->setValue(0);
        dialog_->show();
        QApplication::processEvents();
    }
    bool goOn(int done) {
        if (!dialog_)
            return true;
        dialog_->setValue(done);
        // Processing events here lets a click on Cancelar reach the dialog while the export loop
        // runs.
        QApplication::processEvents();
        return !dialog_->wasCanceled();
    }
    ExportProgress callback() {
        // The callback holds this, so the window must outlive the write it is passed to; the total
        // is ignored.
        return [this](int done, int) { return goOn(done); };
    }

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace

CsvSource gridTable(RulePage& page) {
    ui::BandedGrid* grid = page.grid();
    grid->commitOpenEditor();
    QList<ui::GridColumn*> columns;
    // exportToPdf applies the same filter to the widths, so header, cells and widths line up
    // column for column.
    for (ui::GridColumn* column : grid->columns())
        if (column->isVisible() && !column->caption().isEmpty())
            columns << column;
    CsvSource source;
    for (ui::GridColumn* column : columns) {
        // A caption that appears more than once gets its band's caption appended, as in "Usuário
        // (band caption)"; a column outside any band (band < 0) keeps the bare caption.
        const bool repeated =
            std::count_if(columns.begin(), columns.end(), [&](ui::GridColumn* other) {
                return other->caption() == column->caption();
            }) > 1;
        QString caption = column->caption();
        const int band = column->definition().band;
        if (repeated && band >= 0)
            caption += " (" + grid->band(band).caption + ")";
        source.header << caption;
    }
    source.rowCount = grid->rowCount();
    // Texts are read as they are, every other value's text is remembered per column.
    std::vector<bool> remembered;
    for (ui::GridColumn* column : columns) {
        const int field = page.query()->fieldIndex(column->fieldName());
        // A column whose field is missing from the query, or is text, is read fresh for each row.
        remembered.push_back(field >= 0 &&
                             page.query()->field(field).dataType() != dataset::ValueType::Text);
    }
    // The caches sit behind a shared_ptr, so every copy of the row function, including those
    // inside copied CsvSources, fills the same caches.
    auto memo = std::make_shared<std::vector<CellTexts>>(columns.size());
    // The lambda keeps the grid pointer and reads the grid only when rows are asked for, so the
    // grid must stay as it is until writing ends.
    source.row = [grid, columns, remembered, memo](int row) {
        QStringList texts;
        texts.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            ui::GridColumn* column = columns[i];
            texts << (remembered[size_t(i)]
                          ? (*memo)[size_t(i)].text(grid->value(row, column),
                                                    [&] { return grid->displayText(row, column); })
                          : grid->displayText(row, column));
        }
        return texts;
    };
    return source;
}

void exportToCsv(RulePage& page) {
    const QString path = askFile(&page, "Exportar para CSV", "Arquivos CSV (*.csv)", "csv",
                                 QString("regras_%1.csv").arg(page.tax().name.toLower()));
    if (path.isEmpty())
        return;
    const CsvSource source = gridTable(page);
    ExportOutcome outcome;
    {
        ExportProgressWindow progress(&page, "Exportar para CSV",
                                      QString("Exportando as regras %1...").arg(page.tax().name),
                                      source.rowCount);
        outcome = writeCsv(path, source, progress.callback());
    }
    // A cancelled export shows nothing, and a write error leaves writeCsv as an exception before
    // this point.
    if (outcome == ExportOutcome::Written)
        QMessageBox::information(&page, "Exportar para CSV",
                                 QString("%1 regras exportadas para %2.")
                                     .arg(source.rowCount)
                                     .arg(QDir::toNativeSeparators(path)));
}

namespace {

QString companyName() {
    dataset::Query query;
    query.setDatabaseName(session::databaseAlias());
    query.setSql(QStringList{"select e.razao_social from vorna_fis.empresa e",
                             " where e.codigo_empresa = :codigo_empresa"});
    query.setParam("CODIGO_EMPRESA", session::CodigoEmpresaAtual());
    query.open();
    // With no company row the name is empty.
    const QString name = query.isEmpty() ? QString() : query.fieldByName("RAZAO_SOCIAL").asString();
    query.close();
    return name;
}

} // namespace

void exportToPdf(RulePage& page) {
    const QString path = askFile(&page, "Exportar para PDF", "Arquivos PDF (*.pdf)", "pdf",
                                 QString("regras_%1.pdf").arg(page.tax().name.toLower()));
    if (path.isEmpty())
        return;
    ui::BandedGrid* grid = page.grid();
    RuleListing listing;
    listing.company = companyName();
    listing.taxName = page.tax().name;
    listing.printedAt = session::DataHoraServidor();
    listing.table = gridTable(page);
    // Same column filter and order as gridTable; each width has a floor of 20.
    for (ui::GridColumn* column : grid->columns())
        if (column->isVisible() && !column->caption().isEmpty())
            listing.columnWidths.push_back(std::max(column->definition().width, 20));
    const QString expiredColumn = page.tax().viewName + field::Expirada;
    // A row counts as expired when the grid shows 1 in the view's expired column, spaces ignored.
    listing.expired = [grid, expiredColumn](int row) {
        return grid->displayText(row, expiredColumn).trimmed() == "1";
    };
    PdfOutcome outcome;
    {
        ui::WaitCursor hourglass; // a short listing has no progress window
        ExportProgressWindow progress(&page, "Exportar para PDF",
                                      QString("Exportando as regras %1...").arg(page.tax().name),
                                      listing.table.rowCount);
        outcome = writeRulePdf(path, listing, progress.callback());
    }
    // A cancelled listing ends silently; the page count comes from writeRulePdf.
    if (outcome.outcome != ExportOutcome::Written)
        return;
    QMessageBox::information(&page, "Exportar para PDF",
                             QString("%1 regras exportadas para %2 (%3 páginas).")
                                 .arg(listing.table.rowCount)
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(outcome.pages));
}

void installRuleExportMenu(RulePage& page) {
    ui::BandedGrid* grid = page.grid();
    auto* menu = new QMenu(grid);
    menu->setObjectName(page.tax().viewName + "_MenuExportar");
    QAction* csv = menu->addAction("Exportar para CSV...");
    csv->setObjectName("Act_ExportarCSV" + page.tax().name);
    // The page is the connection's context, so the actions stop firing once the page is destroyed;
    // the lambdas hold it by reference.
    QObject::connect(csv, &QAction::triggered, &page,
                     [&page] { ui::guarded([&page] { exportToCsv(page); }); });
    QAction* pdf = menu->addAction("Exportar para PDF...");
    pdf->setObjectName("Act_ExportarPDF" + page.tax().name);
    QObject::connect(pdf, &QAction::triggered, &page,
                     [&page] { ui::guarded([&page] { exportToPdf(page); }); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is in viewport coordinates, hence the mapping through viewport() before
    // the popup.
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid, menu](QPoint at) {
        ui::guarded([&] { menu->popup(grid->viewport()->mapToGlobal(at)); });
    });
}

} // namespace vorna::tax
