// A consultation screen: locate, detail, print and graph buttons after B_Sair, and a
// sort-by-title routine for plain data grids.
#pragma once

#include "forms/single_form5.h"

class QPrintDialog;

namespace vorna::forms {

class TColumn;

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QWidget* ToolButton1;         // divider after B_Sair
    QToolButton* B_Localiza;      // "&Localizar"
    QToolButton* b_detalhe;       // "&Detalhes"; no handler here
    QToolButton* b_imprime;       // "&Imprime"; no handler here
    QToolButton* b_grafico;       // "&Gráfico", hidden; no handler here
    QPrintDialog* PrintDialog1(); // created on first use, for descendants

    virtual void B_LocalizaClick();
    // Sorts the rows of the grid by the clicked column by rewriting the ORDER BY of the
    // query behind the grid (marker lines "/* Clausula WHERE */", "/* Clausula ORDER BY */").
    void CliqueTitulo(const TColumn& column);

private:
    QPrintDialog* printDialog_ = nullptr;
};

} // namespace vorna::forms
