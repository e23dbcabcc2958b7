// The "Simular" window of the parameter screen: the user describes an operation (destination
// state, municipality, CNAE, NCM/NBS, date) with the grid's own searches and sees, for IBS and
// CBS side by side, the rule that applies and why. A double click on a winner shows it in its
// grid.
#pragma once

#include "platform/ui/banded_grid_column.h"
#include "tax/rules/rule_simulation.h"
#include "tax/screen/key_searches.h"

#include <QWidget>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vorna::ui {
class GridButtonEditEditor;
}

namespace vorna::tax {

class ConfigDateEdit;
class CopyLookupList;

class TF_ParametrosIBS_CBS_IS_Simular : public QWidget {
    Q_OBJECT
public:
    using ShowRule = std::function<void(Tax, qint64 rule)>;
    // `activities`: the CNAE list as the grid offers it; `showRule` shows a rule in its grid.
    TF_ParametrosIBS_CBS_IS_Simular(const ui::LookupSettings& activities, ShowRule showRule,
                                    QWidget* parent);

    ui::GridButtonEditEditor* Edt_UF;
    ui::GridButtonEditEditor* Edt_Municipio;
    CopyLookupList* LkC_CNAE;
    ui::GridButtonEditEditor* Edt_NCM;
    ConfigDateEdit* Edt_Data;
    QPushButton* Btn_Simular;
    QPushButton* Btn_Fechar; // "Fechar", as Escape

    struct TaxPanel {
        QGroupBox* box = nullptr;
        QLabel* verdict = nullptr;
        QTableWidget* winner = nullptr;      // caption / value of the winning rule
        QTableWidget* explanation = nullptr; // a line per look-up
        std::optional<TaxSimulation> shown;
    };
    TaxPanel ibsPanel, cbsPanel;

    // Handlers.
    void ufButtonClick();
    void ufValidate();
    void municipioButtonClick();
    void classificacaoButtonClick();
    void simularClick();
    void showWinner(Tax tax);

    // The operation as the fields hold it (the date empty when not a valid date).
    Operation pickedOperation() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildOperation();
    TaxPanel buildPanel(Tax tax);
    void showSimulation(TaxPanel& panel, TaxSimulation simulation);
    void limpaMunicipio();
    void trocaUf(const QString& uf); // another state (or none): the municipality goes

    ShowRule showRule_;
    QString uf_; // the state as checked against the states table
    std::optional<KeyPick> municipio_;
    std::optional<KeyPick> classificacao_;
};

} // namespace vorna::tax
