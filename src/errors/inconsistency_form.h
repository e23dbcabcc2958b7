// The accounting inconsistency screen: the rows of the host's work table in a grid with a row
// count, and their printable report.
#pragma once

#include "forms/single_form5.h"
#include "platform/report/banded_report.h"

#include <QString>

class QLabel;
class QTableView;

namespace vorna::dataset {
class DataSource;
class Query;
} // namespace vorna::dataset

namespace vorna::ui {
class QueryTableModel;
} // namespace vorna::ui

namespace vorna::errors {

class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

    dataset::DataSource* DS_Inconsistencia;
    dataset::Query* Q_Inconsistencia;
    QWidget* ToolButton1;
    QToolButton* B_Imprime;
    report::BandedReport Relatorio; // fed by Q_Inconsistencia (the pipeline Q_Relatorio)
    QTableView* cxGrid1;
    ui::QueryTableModel* cxGrid1DBTableView1;
    QLabel* footerTotal; // "Total:" and the row count, under the company column
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate() override; // opens the query, then company and period of the header
    void FormShow() override;
    virtual void B_ImprimeClick();
    void RelatorioBeforePrint();

private:
    void updateFooter();
};

// The module-global reference to the screen of the running flow (nullptr once destroyed).
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia();
void setF_ProcessarContabilizacaoInconsistencia(TF_ProcessarContabilizacaoInconsistencia* form);

} // namespace vorna::errors
