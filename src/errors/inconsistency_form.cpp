/*
 * Builds the inconsistency screen. Q_Inconsistencia reads the work table ordered by date and
 * species, and DS_Inconsistencia ties it to a read-only grid model that fetches rows on demand. A
 * footer label shows the row count again after each reset of the query's rows. The same query
 * feeds the banded report, whose two header placeholders RelatorioBeforePrint fills with the
 * company name and period computed in FormCreate. A guarded pointer holds the module-global
 * reference.
 */
#include "errors/inconsistency_form.h"

#include "errors/inconsistency_grid.h"
#include "errors/inconsistency_report.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/query.h"
#include "platform/ui/messages.h"
#include "platform/ui/module_application.h"
#include "platform/ui/query_table_model.h"
#include "platform/ui/width_scale.h"
#include "session/database_alias.h"
#include "session/date_format.h"
#include "session/helper_routines.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::errors {

namespace {

// QPointer turns null when the form is deleted, for example after the flow's deleteLater has run.
QPointer<TF_ProcessarContabilizacaoInconsistencia> g_form;

// descricao is descricao_erro cut to its first 250 characters, for the grid; the statement still
// selects every column of the table.
const QStringList kStatement{
    QStringLiteral("select i.*,"),
    QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
    QStringLiteral("  from vorna_fis.inconsistencia_contabilizacao i"),
    QStringLiteral("order by i.data,"),
    QStringLiteral("         i.especie"),
    QStringLiteral(" "),
};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    Q_Inconsistencia = new dataset::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(session::databaseAlias());
    Q_Inconsistencia->setSql(kStatement);
    DS_Inconsistencia = new dataset::DataSource(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->setDataSet(Q_Inconsistencia);

    ToolButton1 = addDivider(QStringLiteral("ToolButton1"));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    connect(B_Imprime, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { B_ImprimeClick(); }); });

    cxGrid1 = new QTableView(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    const QVector<ui::QueryModelColumn> columns = inconsistencyColumns();
    cxGrid1DBTableView1 = new ui::QueryTableModel(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setColumns(columns);
    cxGrid1DBTableView1->setFetchOnDemand(true); // rows read as the grid scrolls
    cxGrid1DBTableView1->setDataSource(DS_Inconsistencia);
    cxGrid1->setModel(cxGrid1DBTableView1);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    // Columns of width 0 keep the default width and are left to the stretched last section; the
    // other widths are pixels scaled to the grid's font.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            cxGrid1->setColumnWidth(i, ui::scaledWidth(columns[i].width, cxGrid1->font()));
    clientLayout()->addWidget(cxGrid1, 1);

    footerTotal = new QLabel(clientArea());
    footerTotal->setObjectName(QStringLiteral("cxGrid1DBTableView1Footer"));
    // The footer label is as wide as the first column, the company column, so the right-aligned
    // total sits under it.
    footerTotal->setFixedWidth(ui::scaledWidth(columns.front().width, cxGrid1->font()));
    footerTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 2, 0, 2);
    footer->addWidget(footerTotal);
    footer->addStretch(1);
    clientLayout()->addLayout(footer);
    // The count is refreshed whenever the query resets its rows, and once at the end of the
    // constructor, before the query has been opened here.
    connect(Q_Inconsistencia, &dataset::Query::rowsReset, this, [this] { updateFooter(); });

    // The layout is built before printing can start, so the placeholder elements exist when
    // RelatorioBeforePrint looks them up by name.
    buildInconsistencyReport(Relatorio);
    Relatorio.setPipeline(Q_Inconsistencia);
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };
    updateFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    // The query is opened before the base class's FormCreate runs.
    Q_Inconsistencia->open(); // open as the form is created
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = session::RazaoSocialEmpresa(session::CodigoEmpresaAtual().toDouble());
    // Both ends of the period are the server's current date, so the header reads that date, " a ",
    // and the same date again.
    const QString from = session::dateToText(session::DataHoraServidor().date());
    const QString to = session::dateToText(session::DataHoraServidor().date());
    sPeriodoContabil = from + QStringLiteral(" a ") + to;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() {
    TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    // Looks up each placeholder by its element name and replaces its "-" with the value computed
    // in FormCreate.
    Relatorio.header.find(QString::fromLatin1(kEmpresaPlaceholder))->text = sEmpresaContabil;
    Relatorio.header.find(QString::fromLatin1(kPeriodoPlaceholder))->text = sPeriodoContabil;
}

// Straight to the default printer, no preview. Without any printer the report can be kept
// as a PDF file instead.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    // When printToDefaultPrinter returns false, the PDF is offered; a refused confirmation or a
    // cancelled file dialog, which gives an empty path, prints nothing.
    if (Relatorio.printToDefaultPrinter())
        return;
    if (!ui::confirm(
            QStringLiteral("Nenhuma impressora disponível. Deseja salvar o relatório em PDF?"),
            this))
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Salvar relatório"), QStringLiteral("inconsistencias_contabeis.pdf"),
        QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty())
        Relatorio.printToPdf(path);
}

void TF_ProcessarContabilizacaoInconsistencia::updateFooter() {
    // An inactive query counts as 0 rows. The number uses Brazilian Portuguese grouping, so 1234
    // is written as 1.234 and the label reads "Total:1.234".
    const int rows = Q_Inconsistencia->isActive() ? Q_Inconsistencia->recordCount() : 0;
    footerTotal->setText(QStringLiteral("Total:") +
                         QLocale(QLocale::Portuguese, QLocale::Brazil).toString(rows));
}

// Null before the first setter call and again once the form has been destroyed.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia() {
    return g_form.data();
}

void setF_ProcessarContabilizacaoInconsistencia(TF_ProcessarContabilizacaoInconsistencia* form) {
    g_form = form;
}

} // namespace vorna::errors
