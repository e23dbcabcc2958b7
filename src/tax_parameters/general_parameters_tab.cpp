/*
 * Builds the general parameters tab over a single configuration query: three group boxes of line
 * edits, each recorded in bound_ with its field name and whether it holds a date. mostraValores
 * copies the row into the edits. writeBack copies the edits into the row, but only while the query
 * is in Edit state, and every edit's editingFinished triggers it. The lock button toggles between
 * Browse and Edit, posting and applying the row when it locks. atualizaBloqueio then re-enables
 * the groups, restyles the button and reloads the texts.
 */
#include "tax_parameters/general_parameters_tab.h"

#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::tax {

GeneralParametersTab::GeneralParametersTab(dataset::Query& config, QWidget* parent)
    : QWidget(parent), config_(config) {
    auto* layout = new QVBoxLayout(this);
    // Each group box gets a QFormLayout as its own layout; dateEdit and the CST row rely on this
    // when they cast group->layout() to QFormLayout.
    auto group = [&](const QString& name, const QString& caption) {
        auto* g = new QGroupBox(caption, this);
        g->setObjectName(name);
        new QFormLayout(g);
        layout->addWidget(g);
        return g;
    };
    GroupBoxAtivacaoTributo =
        group("GroupBoxAtivacaoTributo", QStringLiteral("Ativação Tributos Reforma Tributária"));
    dateEdit(GroupBoxAtivacaoTributo, "cxDBDateEdit1", "INICIO_REFORMA_TRIBUTARIA");
    dateEdit(GroupBoxAtivacaoTributo, "cxDBDateEdit3", "INICIO_REFORMA_TRIBUTARIA_CTE");
    GroupBoxVigenciaReforma =
        group("GroupBoxVigenciaReforma", QStringLiteral("Vigência Reforma Tributária"));
    dateEdit(GroupBoxVigenciaReforma, "cxDBDateEdit4", "INICIO_VIGOR_REF_TRIBUTARIA");
    dateEdit(GroupBoxVigenciaReforma, "cxDBDateEdit5", "VIGOR_REFORMA_TRIBUTARIA_CTE");
    GroupBoxSituacaoTributaria =
        group("GroupBoxSituacaoTributaria", QStringLiteral("Situação Tributária"));
    auto* cst = new QLineEdit(GroupBoxSituacaoTributaria);
    cst->setObjectName("Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV");
    cst->setMaximumWidth(80);
    // Recorded with date false, so mostraValores and writeBack move it as plain text, trimmed on
    // the way back.
    bound_.push_back({cst, "COD_SIT_TRIBUTARIA_IBSCBS_DEV", false});
    descricaoCst_ = new QLabel(GroupBoxSituacaoTributaria);
    descricaoCst_->setObjectName("Txt_DESCRICAO_SITUACAO_TRIBUTARIA");
    QFont f = descricaoCst_->font();
    f.setBold(true);
    descricaoCst_->setFont(f);
    QPalette p = descricaoCst_->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    descricaoCst_->setPalette(p);
    auto* row = new QHBoxLayout;
    row->addWidget(cst);
    row->addWidget(descricaoCst_, 1);
    // The CST edit and its description share one form row, and the description takes the spare
    // width (stretch 1).
    static_cast<QFormLayout*>(GroupBoxSituacaoTributaria->layout())
        ->addRow(QStringLiteral("Devolução"), row);
    layout->addStretch(1);

    B_Bloqueio = new QToolButton(this);
    B_Bloqueio->setObjectName("B_Bloqueio");
    B_Bloqueio->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(B_Bloqueio, 0, Qt::AlignLeft);
    connect(B_Bloqueio, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { B_BloqueioClick(); }); });
    // Connected only after every field is in bound_; finishing any one edit writes back all bound
    // fields, not just that one.
    for (const Bound& b : bound_) {
        QLineEdit* edit = b.edit;
        connect(edit, &QLineEdit::editingFinished, this,
                [this] { ui::guarded([this] { writeBack(); }); });
    }
}

QLineEdit* GeneralParametersTab::dateEdit(QGroupBox* group, const QString& name,
                                          const QString& field) {
    auto* edit = new QLineEdit(group);
    edit->setObjectName(name);
    edit->setInputMask("99/99/9999;_");
    edit->setMaximumWidth(100);
    bound_.push_back({edit, field, true});
    // The row label comes from the field name: INICIO_REFORMA_TRIBUTARIA_CTE ends in CTE and gets
    // "Início CT-e", while INICIO_VIGOR_REF_TRIBUTARIA gets "Início NF-e / NFC-e".
    static_cast<QFormLayout*>(group->layout())
        ->addRow(field.endsWith("CTE") ? QStringLiteral("Início CT-e")
                                       : QStringLiteral("Início NF-e / NFC-e"),
                 edit);
    return edit;
}

void GeneralParametersTab::mostraValores() {
    // With no open query or no row, every edit and the description are cleared, so earlier values
    // do not stay on screen.
    if (!config_.isActive() || config_.isEmpty()) {
        for (const Bound& b : bound_)
            b.edit->clear();
        descricaoCst_->clear();
        return;
    }
    for (const Bound& b : bound_) {
        dataset::Field f = config_.fieldByName(b.field);
        // Dates show as dd/MM/yyyy and a null date as empty text; the description label is only
        // ever read here, never written back.
        b.edit->setText(b.date ? (f.isNull() ? QString() : f.asDateTime().toString("dd/MM/yyyy"))
                               : f.asString());
    }
    descricaoCst_->setText(config_.fieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").asString());
}

void GeneralParametersTab::writeBack() {
    // Outside Edit state nothing is written, so an editingFinished while the tab is locked leaves
    // the row untouched.
    if (config_.state() != dataset::DataSetState::Edit)
        return;
    for (const Bound& b : bound_) {
        dataset::Field f = config_.fieldByName(b.field);
        if (!b.date) {
            f.setAsString(b.edit->text().trimmed());
            continue;
        }
        // Text that does not parse as a complete dd/MM/yyyy date, such as the bare separators of
        // an empty mask or an impossible day, clears the field instead of keeping the old date; a
        // valid one is stored at midnight.
        const QDate d = QDate::fromString(b.edit->text(), "dd/MM/yyyy");
        if (d.isValid())
            f.setAsDateTime(QDateTime(d, QTime(0, 0)));
        else
            f.clear();
    }
}

void GeneralParametersTab::habilitaGrupo(QGroupBox* group, bool enabled) {
    // Only direct children are touched; the CST edit and its label are children of the group box
    // even though a nested QHBoxLayout places them.
    for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(enabled);
}

void GeneralParametersTab::aparenciaBloqueio() {
    const bool unlocked = config_.state() == dataset::DataSetState::Edit;
    B_Bloqueio->setText(unlocked ? "Gravar e Bloquear" : "Desbloquear");
    B_Bloqueio->setToolTip(unlocked
                               ? QStringLiteral("Clique no Cadeado para gravar e evitar alterações.")
                               : QStringLiteral("Clique no cadeado para fazer alterações."));
    B_Bloqueio->setIcon(QApplication::style()->standardIcon(
        unlocked ? QStyle::SP_DialogOpenButton : QStyle::SP_DialogSaveButton));
}

void GeneralParametersTab::atualizaBloqueio() {
    const bool editing = config_.state() == dataset::DataSetState::Edit;
    habilitaGrupo(GroupBoxAtivacaoTributo, editing);
    habilitaGrupo(GroupBoxVigenciaReforma, editing);
    habilitaGrupo(GroupBoxSituacaoTributaria, editing);
    aparenciaBloqueio();
    // Reloading last redisplays the row as stored after a post, and shows it again after edit().
    mostraValores();
}

void GeneralParametersTab::B_BloqueioClick() {
    // Any state other than Browse is treated as saving; the edits are copied in first so post
    // stores what was typed even if no editingFinished came.
    if (config_.state() == dataset::DataSetState::Browse) {
        config_.edit();
    } else {
        writeBack();
        config_.post();
        // Committed by the connection's own commit mode, statement by statement; once written,
        // the change must leave the cache or the next apply would write it again.
        config_.applyUpdates();
        config_.commitUpdates();
    }
    atualizaBloqueio();
}

} // namespace vorna::tax
