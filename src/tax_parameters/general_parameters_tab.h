// The "Parâmetros Gerais" tab: the reform's activation and validity dates and the return CST of
// the configuration row, read-only until the lock button unlocks them.
#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QLabel;
class QToolButton;

namespace vorna::dataset {
class Query;
}

namespace vorna::tax {

class GeneralParametersTab : public QWidget {
    Q_OBJECT
public:
    GeneralParametersTab(dataset::Query& config, QWidget* parent);

    QGroupBox* GroupBoxAtivacaoTributo;
    QGroupBox* GroupBoxVigenciaReforma;
    QGroupBox* GroupBoxSituacaoTributaria;
    QToolButton* B_Bloqueio;

    // Every control directly inside the group box gets `enabled`.
    void habilitaGrupo(QGroupBox* group, bool enabled);
    // Caption, hint and glyph of the lock button from the state of the configuration query.
    void aparenciaBloqueio();
    // The group boxes and the lock button follow the configuration query's state.
    void atualizaBloqueio();
    // Shows the values of the configuration row.
    void mostraValores();

    void B_BloqueioClick();

private:
    QLineEdit* dateEdit(QGroupBox* group, const QString& name, const QString& field);
    void writeBack();

    dataset::Query& config_;
    struct Bound {
        QLineEdit* edit;
        QString field;
        bool date;
    };
    std::vector<Bound> bound_;
    QLabel* descricaoCst_ = nullptr;
};

} // namespace vorna::tax
