// The "Parâmetros Gerais" tab: the reform's activation and validity dates and the return CST of
// the configuration row, read-only until the lock button unlocks them.
#pragma once

#include <QWidget>

#include <vector>

class QGroupBox;
class QLineEdit;
class QLabel;
class QToolButton;

namespace vorna::dataset {
class Query;
}

namespace vorna::tax {

class ConfigDateEdit;

class GeneralParametersTab : public QWidget {
    Q_OBJECT
public:
    GeneralParametersTab(dataset::Query& config, QWidget* parent);

    QGroupBox* GroupBoxAtivacaoTributo;
    QGroupBox* GroupBoxVigenciaReforma;
    QGroupBox* GroupBoxSituacaoTributaria;
    QLineEdit* Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV;
    QToolButton* Spb_SituacaoTributariaDev;
    QLabel* Txt_DESCRICAO_SITUACAO_TRIBUTARIA;
    QToolButton* B_Bloqueio;

    // Every control directly inside the group box gets `enabled`.
    void enableGroup(QGroupBox* group, bool enabled);
    // Caption, hint and glyph of the lock button from the state of the configuration query.
    void showLockedLook();
    // The group boxes and the lock button follow the configuration query's state.
    void atualizaBloqueio();
    // Shows the values of the configuration row.
    void mostraValores();

    void B_BloqueioClick();
    void Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEVExit();
    void Spb_SituacaoTributariaDevClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DateBinding {
        ConfigDateEdit* edit;
        QString field;
    };
    void dateEdit(QGroupBox* group, const QString& name, const QString& field,
                  const QString& caption);
    void editOnChange();
    void saveDate(const DateBinding& binding);
    void gravaCodigo();
    void refuseInvalidDate(ConfigDateEdit* edit);
    // Writes the posted row; when another user changed it since it was read, reads it again,
    // puts what was typed back onto it in editing and raises the message saying so.
    void applyUnlessChangedMeanwhile();
    bool mostrando_ = false; // values being shown: no change of the user's

    dataset::Query& config_;
    std::vector<DateBinding> dates_;
};

} // namespace vorna::tax
