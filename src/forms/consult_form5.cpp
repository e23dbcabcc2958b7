/*
 * Adds the tool buttons of a query screen to the single form: locate, details, print and a chart
 * button that starts hidden. It also builds a print dialog on first use and re-sorts a grid's
 * query by a clicked column heading. Of the buttons, only B_Localiza is connected here.
 */
#include "forms/consult_form5.h"

#include "forms/db_grid.h"
#include "forms/statement_order.h"
#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "platform/ui/wait_cursor.h"

#include <QApplication>
#include <QPrintDialog>
#include <QToolButton>

#include <stdexcept>

namespace vorna::forms {

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = addDivider(QStringLiteral("ToolButton1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"));
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"));
    b_grafico->setVisible(false);
    connect(B_Localiza, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { B_LocalizaClick(); }); });
}

// The dialog is created on the first call, parented to the form, and returned again on every later
// call.
QPrintDialog* TF_Consult_Form5::PrintDialog1() {
    if (!printDialog_) {
        printDialog_ = new QPrintDialog(this);
        printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return printDialog_;
}

// Locating only takes the focus off whichever widget holds it.
void TF_Consult_Form5::B_LocalizaClick() {
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
}

// Rewrites the grid's statement to order by the clicked column's field and reopens the query,
// under a wait cursor that lasts the whole call; a column whose grid has no query raises
// std::runtime_error before anything changes.
void TF_Consult_Form5::CliqueTitulo(const TColumn& column) {
    ui::WaitCursor hourglass;
    const QString fieldName = column.fieldName();
    dataset::Query* query = column.grid() ? column.grid()->dataSet() : nullptr;
    if (!query)
        throw std::runtime_error("A grade não está ligada a uma consulta");
    const QStringList lines = statementOrderedBy(query->sql(), fieldName);
    query->close(); // a new statement closes the query
    query->setSql(lines);
    query->open();
}

} // namespace vorna::forms
