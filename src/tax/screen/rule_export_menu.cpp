#include "tax/screen/rule_export_menu.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/banded_grid_column.h"
#include "platform/ui/module_application.h"
#include "platform/ui/query_table_model.h"
#include "platform/ui/wait_cursor.h"
#include "session/database_alias.h"
#include "session/helper_routines.h"
#include "tax/screen/rule_page.h"
#include "tax/screen/rule_pdf_export.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorna::tax {
namespace {

// Below this many rows an export ends before a progress window would be worth showing.
constexpr int kRowsWorthProgress = 2000;

QString askFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                const QString& suggested) {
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

// What a column gave for each value met so far: its text, or its CSV field. While an export
// runs a cell's text depends only on its value (the display formats and look-up lists stay
// put), and dates, rates, levels and codes repeat from row to row, so each distinct value is
// formatted once. Text values are left to the caller.
template <class T> class ValueMemo {
public:
    // What `make` gives for `value`, made the first time only; null for a text value.
    template <class Make> const T* find(const engine::Value& value, Make make) {
        std::unordered_map<std::int64_t, T>* made = nullptr;
        std::int64_t key = 0;
        switch (value.isNull() ? engine::ValueType::Null : value.type()) {
        case engine::ValueType::Null:
            if (!null_)
                null_ = make();
            return &*null_;
        case engine::ValueType::Integer:
            made = &integers_;
            key = value.toInt();
            break;
        case engine::ValueType::Float:
            made = &floats_;
            key = std::bit_cast<std::int64_t>(value.toDouble());
            break;
        case engine::ValueType::DateTime:
            made = &dates_;
            key = value.toDateTime().secondsSinceEpoch();
            break;
        default:
            return nullptr;
        }
        auto [at, fresh] = made->try_emplace(key);
        if (fresh)
            at->second = make();
        return &at->second;
    }

private:
    std::unordered_map<std::int64_t, T> integers_, floats_, dates_;
    std::optional<T> null_;
};

// The progress window of a long export, with "Cancelar": shown at once (the export asks it
// every few rows whether to go on, and lets the window take the clicks meanwhile).
class ExportProgressWindow {
public:
    ExportProgressWindow(QWidget* parent, const QString& title, const QString& text, int rows) {
        if (rows < kRowsWorthProgress)
            return;
        dialog_ = std::make_unique<QProgressDialog>(text, "Cancelar", 0, rows, parent);
        dialog_->setObjectName("Dlg_ExportandoRegras");
        dialog_->setWindowTitle(title);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        dialog_->setValue(0);
        dialog_->show();
        QApplication::processEvents();
    }
    bool goOn(int done, int total) {
        if (!dialog_)
            return true;
        if (total > dialog_->maximum())
            dialog_->setMaximum(total);
        dialog_->setValue(done);
        QApplication::processEvents();
        return !dialog_->wasCanceled();
    }
    ExportProgress callback() {
        return [this](int done, int total) { return goOn(done, total); };
    }

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace

namespace {

// The columns an export writes: every visible column with a caption, in display order.
QList<ui::GridColumn*> exportedColumns(ui::BandedGrid* grid) {
    QList<ui::GridColumn*> columns;
    for (ui::GridColumn* column : grid->columns())
        if (column->isVisible() && !column->caption().isEmpty())
            columns << column;
    return columns;
}

// Their captions; a caption used twice (the audit bands' "Usuário" and "Data") is followed by
// its band's.
QStringList exportedCaptions(ui::BandedGrid* grid, const QList<ui::GridColumn*>& columns) {
    QStringList captions;
    for (ui::GridColumn* column : columns) {
        const bool repeated =
            std::count_if(columns.begin(), columns.end(), [&](ui::GridColumn* other) {
                return other->caption() == column->caption();
            }) > 1;
        QString caption = column->caption();
        const int band = column->definition().band;
        if (repeated && band >= 0)
            caption += " (" + grid->band(band).caption + ")";
        captions << caption;
    }
    return captions;
}

} // namespace

CsvSource gridTable(RulePage& page) {
    ui::BandedGrid* grid = page.grid();
    grid->commitOpenEditor();
    const QList<ui::GridColumn*> columns = exportedColumns(grid);
    CsvSource source;
    source.header = exportedCaptions(grid, columns);
    source.rowCount = grid->rowCount();
    // Texts are read as they are, every other value's text is remembered per column.
    std::vector<bool> remembered;
    for (ui::GridColumn* column : columns) {
        const int field = page.query()->fieldIndex(column->fieldName());
        remembered.push_back(field >= 0 &&
                             page.query()->field(field).dataType() != dataset::ValueType::Text);
    }
    auto memo = std::make_shared<std::vector<ValueMemo<QString>>>(columns.size());
    source.row = [grid, columns, remembered, memo](int row) {
        QStringList texts;
        texts.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            ui::GridColumn* column = columns[i];
            auto shown = [&] { return grid->displayText(row, column); };
            const QString* text = remembered[size_t(i)]
                                      ? (*memo)[size_t(i)].find(grid->value(row, column), shown)
                                      : nullptr;
            texts << (text ? *text : shown());
        }
        return texts;
    };
    return source;
}

namespace {

// One exported column: the CSV field of each value of its field, as the grid shows the value.
// Each distinct number or date is formatted and encoded once, and so are the first few
// thousand look-up keys and codes; a text the grid shows as it is goes to the file straight
// from its bytes.
class CsvColumn {
public:
    CsvColumn(ui::BandedGrid* grid, ui::GridColumn* column) : grid_(grid), column_(column) {
        const ui::QueryTableModel::Column& shown = grid->tableModel()->column(column->index());
        textAsItIs_ = !shown.format && !shown.lookup && !shown.upperCase;
    }

    void write(CsvFile& file, const engine::Value& value) {
        if (const QByteArray* field = fields_.find(value, [&] { return encoded(value); }))
            file.addEncodedField(*field);
        else
            writeText(file, value);
    }

private:
    QByteArray encoded(const engine::Value& value) const {
        return csvFieldBytes(grid_->displayTextOf(column_, value));
    }

    void writeText(CsvFile& file, const engine::Value& value) {
        const std::string text = value.toText();
        if (textAsItIs_) {
            file.addUtf8Field(text);
            return;
        }
        // Look-up keys and codes: few distinct ones, remembered up to a bound.
        if (auto at = texts_.find(text); at != texts_.end()) {
            file.addEncodedField(at->second);
            return;
        }
        QByteArray field = encoded(value);
        file.addEncodedField(field);
        if (texts_.size() < kRememberedTexts)
            texts_.emplace(std::string(text), std::move(field));
    }

    static constexpr std::size_t kRememberedTexts = 4096;
    ui::BandedGrid* grid_;
    ui::GridColumn* column_;
    bool textAsItIs_ = false;
    ValueMemo<QByteArray> fields_;
    // Found by a view of the text, without a string of its own.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, QByteArray, TextHash, std::equal_to<>> texts_;
};

} // namespace

int listedRowCount(RulePage& page) {
    dataset::Query* query = page.query();
    if (!query->isActive())
        return 0;
    if (!query->canFetchMore())
        return page.grid()->rowCount();
    // The listing has one row for each rule of the table (its joins only add descriptions), and
    // the table's rows are counted on an index, where counting the listing's would cost about as
    // much as reading it.
    dataset::Query count;
    count.setDatabaseName(query->databaseName());
    count.setSql(QString("select count(*) regras from %1").arg(page.tax().table));
    count.open();
    const int rows = static_cast<int>(count.fieldByName("REGRAS").asInteger());
    count.close();
    return rows;
}

ExportOutcome writeGridCsv(RulePage& page, const QString& path, const ExportProgress& progress,
                           int total, int* written) {
    ui::BandedGrid* grid = page.grid();
    dataset::Query* query = page.query();
    grid->commitOpenEditor();
    const QList<ui::GridColumn*> columns = exportedColumns(grid);
    std::vector<CsvColumn> writers;
    std::vector<int> fields;
    for (ui::GridColumn* column : columns) {
        writers.emplace_back(grid, column);
        fields.push_back(query->isActive() ? query->fieldIndex(column->fieldName()) : -1);
    }
    CsvFile file(path);
    for (const QString& caption : exportedCaptions(grid, columns))
        file.addField(caption);
    file.endRecord();

    // The rows of a bound column's field, read as the query holds them; a column bound to no
    // field shows nothing.
    std::vector<int> read;
    for (int field : fields)
        if (field >= 0)
            read.push_back(field);
    const engine::Value none;
    int rows = 0;
    bool cancelled = false;
    auto writeRow = [&](const std::vector<engine::Value>& values) {
        // The count may fall short of the rows (rules added meanwhile): the progress then
        // keeps a row ahead.
        if (progress && rows % kCsvProgressEvery == 0 &&
            !progress(rows, std::max(total, rows + 1))) {
            cancelled = true;
            return false;
        }
        size_t next = 0;
        for (size_t i = 0; i < writers.size(); ++i)
            writers[i].write(file, fields[i] >= 0 ? values[next++] : none);
        file.endRecord();
        ++rows;
        return true;
    };
    // The grid keeps the query's order: when the query's rows are as read, one pass over the
    // statement lists them without reading the rest into the grid. Otherwise (a row being
    // edited, changes not saved) the grid's own rows are the ones it lists.
    if (query->isActive() && !query->passRows(read, writeRow)) {
        std::vector<engine::Value> values(read.size());
        for (int row : grid->rowsInGridOrder()) {
            for (size_t i = 0; i < read.size(); ++i)
                values[i] = query->valueAt(row, read[i]);
            if (!writeRow(values))
                break;
        }
    }
    if (!cancelled && progress && !progress(rows, std::max(total, rows)))
        cancelled = true;
    if (written)
        *written = rows;
    if (cancelled) {
        file.cancel();
        return ExportOutcome::Cancelled;
    }
    file.commit();
    return ExportOutcome::Written;
}

void exportToCsv(RulePage& page) {
    const QString path = askFile(&page, "Exportar para CSV", "Arquivos CSV (*.csv)", "csv",
                                 QString("regras_%1.csv").arg(page.tax().name.toLower()));
    if (path.isEmpty())
        return;
    page.grid()->commitOpenEditor();
    const int total = listedRowCount(page);
    ExportOutcome outcome;
    int written = 0;
    {
        ExportProgressWindow progress(&page, "Exportar para CSV",
                                      QString("Exportando as regras %1...").arg(page.tax().name),
                                      total);
        outcome = writeGridCsv(page, path, progress.callback(), total, &written);
    }
    if (outcome == ExportOutcome::Written)
        QMessageBox::information(&page, "Exportar para CSV",
                                 QString("%1 regras exportadas para %2.")
                                     .arg(written)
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
    for (ui::GridColumn* column : grid->columns())
        if (column->isVisible() && !column->caption().isEmpty())
            listing.columnWidths.push_back(std::max(column->definition().width, 20));
    const QString expiredColumn = page.tax().viewName + field::Expirada;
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
    QObject::connect(csv, &QAction::triggered, &page,
                     [&page] { ui::guarded([&page] { exportToCsv(page); }); });
    QAction* pdf = menu->addAction("Exportar para PDF...");
    pdf->setObjectName("Act_ExportarPDF" + page.tax().name);
    QObject::connect(pdf, &QAction::triggered, &page,
                     [&page] { ui::guarded([&page] { exportToPdf(page); }); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid, menu](QPoint at) {
        ui::guarded([&] { menu->popup(grid->viewport()->mapToGlobal(at)); });
    });
}

} // namespace vorna::tax
