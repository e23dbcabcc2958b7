// The copy dialog: the user ticks which parts of the destination to change (level, state,
// municipality, activity, classification) and picks their values from the dialog's own lists.
#pragma once

#include "forms/filter5.h"
#include "tax/rules/rule_copy.h"

class QCheckBox;
class QGroupBox;

namespace vorna::dataset {
class DataSource;
class Query;
} // namespace vorna::dataset

namespace vorna::tax {

class CopyLookupList;

class TF_ParametrosIBS_CBS_IS_Copia : public forms::TFilter5 {
    Q_OBJECT
public:
    explicit TF_ParametrosIBS_CBS_IS_Copia(QWidget* parent = nullptr);
    ~TF_ParametrosIBS_CBS_IS_Copia() override;

    int TipoImposto = 0; // 0 IBS, 1 CBS; set before the dialog is shown

    QGroupBox* GroupBox1;
    QCheckBox* CbRegra;
    CopyLookupList* LkCRegra;
    QCheckBox* CbUfDestino;
    CopyLookupList* LkbUFDestino;
    QCheckBox* CbMunicipioDestino;
    CopyLookupList* LkCMunicipioDestino;
    QCheckBox* CbCNAE;
    CopyLookupList* LkC_CNAE;
    QCheckBox* CbNCM;
    CopyLookupList* LkCNCM;

    dataset::Query* Qr_RegraIBS;
    dataset::Query* Qr_RegraCBS;
    dataset::Query* Qr_Uf;
    dataset::Query* Qr_Cidade;
    dataset::Query* Qr_CNAE;
    dataset::Query* Qr_NCM;
    dataset::DataSource* DS_Regra;
    dataset::DataSource* DS_UF;
    dataset::DataSource* DS_Cidade;
    dataset::DataSource* DS_CNAE;
    dataset::DataSource* DS_NCM;

    // Handlers.
    void FormShow();
    void CbRegraClick();
    void CbUfDestinoClick();
    void CbMunicipioDestinoClick();
    void CbCNAEClick();
    void CbNCMClick();
    void LkCRegraPropertiesCloseUp();
    void LkbUFDestinoPropertiesCloseUp();
    void SpeedButton2Click() override;

    // Ticks the key boxes of the keys a level uses and lets the user tick no other.
    void presetLevel(qint64 level);
    // Ticks (never unticks) the boxes of the keys a level requires.
    void markRequiredFields(qint64 level);

    // The level in the current row of the tax's level query (0 when there is none).
    qint64 currentLevel() const;
    // The values of the ticked boxes, read from the current rows of their queries.
    CopyDestination destino() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TaxDescription& tax() const;
    dataset::Query* levelQuery() const;
    void showList(QCheckBox* box, CopyLookupList* list);
    static void reopenQuery(dataset::Query* query);
};

} // namespace vorna::tax
