// TF_PesquisaGlobal5Report, the pick-list for report filters: searches like TF_PesquisaGlobal5,
// marks several rows in a check-box column, filters on an active-flag column ("Ativos",
// "Inativos", inactive rows in red) and returns texts. The caller fills parametrosPesquisa;
// it is back at its defaults after every use.
#pragma once

#include "search/word_search_dialog.h"

#include <optional>

class QCheckBox;

namespace vorna::search {

struct TParametrosPesquisa {
    QString Sql;
    int ResultField = 1;     // multi-selection: 0-based column whose text is returned (SEL is 0)
    int DefaultField = 2;    // 1-based entry of the field list
    int DefaultOperator = 3; // 1-based entry of the comparison list ("Contendo")
    QString nomeCampoAtivo;  // upper-case name of the active flag (1 active, 0 inactive)
    pgStyle Style = pgWordSearch; // not read by the dialog
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false;
};

class TF_PesquisaGlobal5Report : public WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    static const WordSearchVariant& variantData();

    // Grid columns: the check box, nine data columns, the hidden active flag.
    static constexpr int kSelectionColumn = 0;
    static constexpr int kDataColumns = 9;
    static constexpr int kActiveColumn = 10;

    TParametrosPesquisa parametrosPesquisa;

    // Cancelled or failed before showing: no list. Otherwise the texts described for the mode.
    std::optional<QStringList> Open();

protected:
    QStringList statementForSearch() override;
    void completeSearchStatement(QStringList& lines) override;
    bool searchAllowed() override;
    void applyColumnVisibility() override;
    void gridDoubleClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    enum class SelectionTool { SelectAll, DeselectAll, Invert };
    void applySelectionTool(SelectionTool tool);
    void prepareUse();
    void acceptedTexts(QStringList& texts);
    QString textAt(int row, int column) const;
    bool activeFilterShown() const;
    int selectionField() const;

    QWidget* pnlAtivo_;
    QCheckBox* chkAtivos_;
    QCheckBox* chkInativos_;
    QWidget* pnlMultiplasSelecao_;
    QVector<bool> columnShown_;
};

} // namespace vorna::search
