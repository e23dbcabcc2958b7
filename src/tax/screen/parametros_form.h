// The IBS/CBS/IS parameter screen: the IBS and CBS rule grids, the IS notice and the general
// parameters, under the consultation form's toolbar.
#pragma once

#include "forms/consult_form5.h"
#include "tax/screen/rule_page.h"
#include "tax/screen/rule_screen.h"

#include <QDateTime>
#include <QPointer>

class QTabWidget;
class QLabel;

namespace vorna::dataset {
class DataSource;
class Query;
class UpdateSql;
} // namespace vorna::dataset

namespace vorna::tax {

class GeneralParametersTab;
class WaitPanel;

class TF_ParametrosIBS_CBS_IS : public forms::TF_Consult_Form5, public RuleScreen {
    Q_OBJECT
public:
    explicit TF_ParametrosIBS_CBS_IS(QWidget* parent = nullptr);
    ~TF_ParametrosIBS_CBS_IS() override;

    // Shows the form without waiting, or modally after the clock check.
    void ExibeTela(bool modal);

    // Components.
    QTabWidget* PgC_Parametros;
    QWidget* TbS_IBS;
    QWidget* TbS_CBS;
    QWidget* TbS_IS;
    QWidget* TbS_ParametrosGerais;
    RulePage* ibsPage;
    RulePage* cbsPage;
    dataset::Query* Qr_IBS;
    dataset::Query* Qr_CBS;
    dataset::Query* Qr_Config;
    dataset::UpdateSql* updConfig;
    dataset::DataSource* DS_Config;
    dataset::Query* Qr_RegraIBS;
    dataset::Query* Qr_RegraCBS;
    dataset::Query* Qr_Uf;
    dataset::Query* Qr_Cidade;
    dataset::Query* Qr_CNAE;
    dataset::Query* Qr_NCM;
    dataset::Query* Qr_cClassiTrib;
    GeneralParametersTab* parametrosGerais;
    WaitPanel* Pn_StatusMensagem;

    bool V_Selecao = false;
    double V_ID_PARAMETROS_IBS = 0;
    double V_ID_PARAMETROS_CBS = 0;

    // Handlers.
    void FormShow() override;
    void PgC_ParametrosChange();
    void B_LocalizaClick() override;
    void b_detalheClick(); // "&Copiar"
    void Btn_NovoIBSClick() { ibsPage->insertRule(); }
    void Btn_NovoCBSClick() { cbsPage->insertRule(); }
    void Btn_ModificaIBSClick() { ibsPage->editRule(); }
    void Btn_ModificaCBSClick() { cbsPage->editRule(); }
    void Btn_GravarIBSClick() { ibsPage->saveRule(); }
    void Btn_GravarCBSClick() { cbsPage->saveRule(); }
    void Btb_CancelarIBSClick() { ibsPage->cancelEdit(); }
    void Btb_CancelarCBSClick() { cbsPage->cancelEdit(); }
    void Btn_ExcluirIBSClick() { ibsPage->deleteMarked(); }
    void Btn_ExcluirCBSClick() { cbsPage->deleteMarked(); }
    void b_SelecionarTodos_ICMSClick() { changeMarks(SelectionMode::Select); }
    void b_DesmarcarTodos_ICMSClick() { changeMarks(SelectionMode::Deselect); }
    void b_InverterSelecao_ICMSClick() { changeMarks(SelectionMode::Invert); }

    // Operations of the screen.
    int countMarked() const;              // count of marked rows on the visible grid
    void changeMarks(SelectionMode mode); // on the visible grid
    void showStatusMessage(const QString& text);
    void hideStatusMessage();
    RulePage* visiblePage() const;

    // RuleScreen
    QWidget* screenWidget() override { return this; }
    bool isVisiblePage(const RulePage* page) const override;
    void activatePage(RulePage* page) override;
    bool& selectionOnlyPost() override { return V_Selecao; }
    WaitPanel& waitPanel() override { return *Pn_StatusMensagem; }
    void applyVisibleLevelRule() override;
    bool hasConflict(const ConflictCandidate& candidate, const QString& periodSource) override;
    void setCopyEnabled(bool enabled) override;

    // The clock tolerance of a modal opening: 0.125 day either way.
    static bool clocksAgree(const QDateTime& server, const QDateTime& local);

private:
    void buildLayout();
    QWidget* buildIsTab();
    void openLookups();
    bool changingTabFromCode_ = false;
};

// The form created by the latest call of the entry point.
extern QPointer<TF_ParametrosIBS_CBS_IS> F_ParametrosIBS_CBS_IS;

// Creates a parameters form owned by the module application and shows it.
void openParametersScreen(bool modal);

} // namespace vorna::tax
