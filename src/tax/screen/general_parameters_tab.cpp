/*
 * Builds the general-parameters tab over a configuration query owned by the caller: four date
 * fields, a return tax-situation code with a search button and its description, and a lock button.
 * The fields are editable only while the query is in Edit. B_BloqueioClick either enters Edit or
 * checks, writes, posts, applies and commits; atualizaBloqueio then enables or disables the
 * groups, redraws the lock button and refills the fields through mostraValores. Typed changes
 * reach the query through editOnChange, which puts a browsing row into Edit, followed by saveDate
 * or gravaCodigo. mostrando_ is set while mostraValores fills the fields, so the change signals
 * that this causes are ignored.
 */
#include "tax/screen/general_parameters_tab.h"

#include "platform/dataset/changed_fields.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/messages.h"
#include "platform/ui/module_application.h"
#include "session/database_alias.h"
#include "tax/rules/lookup_statements.h"
#include "tax/screen/config_date_edit.h"
#include "tax/screen/global_search.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::tax {
namespace {

// Columns of the configuration row: the return code and the description read for it.
const QString kCodigo = QStringLiteral("COD_SIT_TRIBUTARIA_IBSCBS_DEV");
const QString kDescricao = QStringLiteral("DESCRICAO_SITUACAO_TRIBUTARIA");
constexpr int kIniciado = 1;

// Disabled fields are painted in the button-face colour.
void buttonFaceWhenDisabled(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
    w->setPalette(p);
}

// The lock button's glyph, drawn for the usual icon sizes: a padlock whose shackle is shut into
// its body while the values are locked, and raised clear of it while they are unlocked.
QIcon padlock(bool closed) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0); // drawn on a 16 by 16 grid
        QPen steel(QColor(96, 96, 104), 1.8);
        steel.setCapStyle(Qt::FlatCap);
        p.setPen(steel);
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        // On the 16-unit grid the body starts at y 7.5. The closed shackle's legs end at y 8,
        // inside the body, while the open one's left leg stops at 5.5, which leaves a gap.
        if (closed) {
            shackle.moveTo(11, 8);
            shackle.lineTo(11, 5);
            shackle.arcTo(QRectF(5, 2, 6, 6), 0, 180);
            shackle.lineTo(5, 8);
        } else {
            shackle.moveTo(11, 8);
            shackle.lineTo(11, 4);
            shackle.arcTo(QRectF(5, 1, 6, 6), 0, 180);
            shackle.lineTo(5, 5.5); // short of the body: the shackle is out
        }
        p.drawPath(shackle);
        p.setPen(QPen(QColor(140, 100, 20), 0.8));
        p.setBrush(QColor(232, 182, 48));
        p.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 62, 10));
        p.drawEllipse(QPointF(8, 10.7), 1.3, 1.3);
        p.drawRect(QRectF(7.4, 11, 1.2, 2.8));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Focus moving to another window, such as a message box, or to a popup is not the user leaving the
// field, so the checks on leaving are skipped for these reasons.
bool leavesTheWindow(const QFocusEvent* event) {
    return event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::PopupFocusReason;
}

} // namespace

GeneralParametersTab::GeneralParametersTab(dataset::Query& config, QWidget* parent)
    : QWidget(parent), config_(config) {
    auto* layout = new QVBoxLayout(this);
    auto group = [&](const QString& name, const QString& caption) {
        auto* g = new QGroupBox(caption, this);
        g->setObjectName(name);
        new QFormLayout(g);
        layout->addWidget(g);
        return g;
    };
    const QString nfe = QStringLiteral("Início NF-e / NFC-e");
    const QString cte = QStringLiteral("Início CT-e");
    GroupBoxAtivacaoTributo =
        group("GroupBoxAtivacaoTributo", QStringLiteral("Ativação Tributos Reforma Tributária"));
    // Each date is bound to its configuration column by name, and both groups use the same two
    // captions.
    dateEdit(GroupBoxAtivacaoTributo, "cxDBDateEdit1", "INICIO_REFORMA_TRIBUTARIA", nfe);
    dateEdit(GroupBoxAtivacaoTributo, "cxDBDateEdit3", "INICIO_REFORMA_TRIBUTARIA_CTE", cte);
    GroupBoxVigenciaReforma =
        group("GroupBoxVigenciaReforma", QStringLiteral("Vigência Reforma Tributária"));
    dateEdit(GroupBoxVigenciaReforma, "cxDBDateEdit4", "INICIO_VIGOR_REF_TRIBUTARIA", nfe);
    dateEdit(GroupBoxVigenciaReforma, "cxDBDateEdit5", "VIGOR_REFORMA_TRIBUTARIA_CTE", cte);

    GroupBoxSituacaoTributaria =
        group("GroupBoxSituacaoTributaria", QStringLiteral("Situação Tributária"));
    Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV = new QLineEdit(GroupBoxSituacaoTributaria);
    Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV->setObjectName("Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV");
    Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV->setMaximumWidth(80);
    buttonFaceWhenDisabled(Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV);
    // The tab filters the code field's events to catch F3 and the focus leaving the field.
    Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV->installEventFilter(this);
    Spb_SituacaoTributariaDev = new QToolButton(GroupBoxSituacaoTributaria);
    Spb_SituacaoTributariaDev->setObjectName("Spb_SituacaoTributariaDev");
    Spb_SituacaoTributariaDev->setIcon(
        QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    Spb_SituacaoTributariaDev->setFocusPolicy(Qt::NoFocus); // the field keeps the focus
    Spb_SituacaoTributariaDev->setAutoRaise(true);
    Txt_DESCRICAO_SITUACAO_TRIBUTARIA = new QLabel(GroupBoxSituacaoTributaria);
    Txt_DESCRICAO_SITUACAO_TRIBUTARIA->setObjectName("Txt_DESCRICAO_SITUACAO_TRIBUTARIA");
    QFont f = Txt_DESCRICAO_SITUACAO_TRIBUTARIA->font();
    f.setBold(true);
    Txt_DESCRICAO_SITUACAO_TRIBUTARIA->setFont(f);
    QPalette p = Txt_DESCRICAO_SITUACAO_TRIBUTARIA->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Txt_DESCRICAO_SITUACAO_TRIBUTARIA->setPalette(p);
    auto* row = new QHBoxLayout;
    row->addWidget(Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV);
    row->addWidget(Spb_SituacaoTributariaDev);
    row->addWidget(Txt_DESCRICAO_SITUACAO_TRIBUTARIA, 1);
    static_cast<QFormLayout*>(GroupBoxSituacaoTributaria->layout())
        ->addRow(QStringLiteral("Devolução"), row);
    layout->addStretch(1);

    B_Bloqueio = new QToolButton(this);
    B_Bloqueio->setObjectName("B_Bloqueio");
    B_Bloqueio->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(B_Bloqueio, 0, Qt::AlignLeft);

    connect(B_Bloqueio, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { B_BloqueioClick(); }); });
    connect(Spb_SituacaoTributariaDev, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { Spb_SituacaoTributariaDevClick(); }); });
    // editOnChange runs first because gravaCodigo writes only while the row is in Edit; each
    // keystroke writes the trimmed text at once.
    connect(Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV, &QLineEdit::textEdited, this, [this] {
        ui::guarded([this] {
            editOnChange();
            gravaCodigo();
        });
    });
}

void GeneralParametersTab::dateEdit(QGroupBox* group, const QString& name, const QString& field,
                                    const QString& caption) {
    auto* edit = new ConfigDateEdit(group);
    edit->setObjectName(name);
    // The handlers keep the index rather than a reference, because later additions to dates_ may
    // move its elements.
    const size_t index = dates_.size();
    dates_.push_back({edit, field});
    static_cast<QFormLayout*>(group->layout())->addRow(caption, edit);
    // dateChanged also fires for dates set by the program, so it is ignored while mostraValores
    // fills the fields. edited covers typing that does not yet change the date, so the row still
    // enters Edit.
    connect(edit, &ConfigDateEdit::dateChanged, this, [this, index] {
        if (mostrando_)
            return;
        ui::guarded([this, index] {
            editOnChange();
            saveDate(dates_[index]);
        });
    });
    connect(edit, &ConfigDateEdit::edited, this, [this] {
        if (!mostrando_)
            ui::guarded([this] { editOnChange(); });
    });
    connect(edit, &ConfigDateEdit::invalidTextLeft, this,
            [this, edit] { ui::guarded([this, edit] { refuseInvalidDate(edit); }); });
}

bool GeneralParametersTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV) {
        // F3 runs the search as the button does, and the key is consumed so the field never sees
        // it.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
            ui::guarded([this] { Spb_SituacaoTributariaDevClick(); });
            return true;
        }
        if (event->type() == QEvent::FocusOut && !leavesTheWindow(static_cast<QFocusEvent*>(event)))
            ui::guarded([this] { Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEVExit(); });
    }
    return QWidget::eventFilter(watched, event);
}

// A change made while the row is only being shown (the tab was entered again with its fields
// still enabled) puts the row into editing, as data-bound controls do, so that it is kept.
void GeneralParametersTab::editOnChange() {
    // Only a browsing row is put into Edit; a closed or empty query, or one in any other state, is
    // left alone.
    if (mostrando_ || !config_.isActive() || config_.isEmpty())
        return;
    if (config_.state() == dataset::DataSetState::Browse)
        config_.edit();
}

// A half-typed or invalid text writes nothing. An empty text clears the column, and a date is
// stored with a time of 00:00.
void GeneralParametersTab::saveDate(const DateBinding& binding) {
    if (config_.state() != dataset::DataSetState::Edit || !binding.edit->holdsValidText())
        return;
    dataset::Field f = config_.fieldByName(binding.field);
    const QDate d = binding.edit->typedDate();
    if (d.isValid())
        f.setAsDateTime(QDateTime(d, QTime(0, 0)));
    else
        f.clear();
}

// Outside Edit nothing is written, and an empty code is written as an empty text.
void GeneralParametersTab::gravaCodigo() {
    if (config_.state() != dataset::DataSetState::Edit)
        return;
    config_.fieldByName(kCodigo).setAsString(Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV->text().trimmed());
}

void GeneralParametersTab::refuseInvalidDate(ConfigDateEdit* edit) {
    ui::showWarning(QStringLiteral("Data inválida. Informe uma data existente no formato "
                                   "dd/mm/aaaa."),
                    window());
    // The focus goes back only to an enabled field, because a disabled one cannot take it.
    if (edit->isEnabled())
        edit->setFocus();
}

void GeneralParametersTab::mostraValores() {
    // Done resets mostrando_ however the function ends, including when reading a field throws, so
    // the change handlers are not left switched off.
    mostrando_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{mostrando_};
    const bool hasRow = config_.isActive() && !config_.isEmpty();
    for (const DateBinding& b : dates_) {
        dataset::Field f = config_.fieldByName(b.field);
        // A null column or a missing row gives an invalid date, which setDateOrNull shows as an
        // empty field.
        b.edit->setDateOrNull(hasRow && !f.isNull() ? f.asDateTime().date() : QDate());
    }
    Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV->setText(hasRow ? config_.fieldByName(kCodigo).asString()
                                                      : QString());
    Txt_DESCRICAO_SITUACAO_TRIBUTARIA->setText(hasRow ? config_.fieldByName(kDescricao).asString()
                                                      : QString());
}

void GeneralParametersTab::enableGroup(QGroupBox* group, bool enabled) {
    // Every direct child widget of the group, including the form captions, follows the lock.
    for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(enabled);
}

void GeneralParametersTab::showLockedLook() {
    const bool unlocked = config_.state() == dataset::DataSetState::Edit;
    B_Bloqueio->setText(unlocked ? "Gravar e Bloquear" : "Desbloquear");
    B_Bloqueio->setToolTip(
        unlocked ? QStringLiteral("Clique no Cadeado para gravar e evitar alterações.")
                 : QStringLiteral("Clique no cadeado para fazer alterações."));
    // Each icon is drawn once, on the first call, and reused afterwards.
    static const QIcon open = padlock(false);
    static const QIcon closed = padlock(true);
    B_Bloqueio->setIcon(unlocked ? open : closed);
}

void GeneralParametersTab::atualizaBloqueio() {
    const bool editing = config_.state() == dataset::DataSetState::Edit;
    enableGroup(GroupBoxAtivacaoTributo, editing);
    enableGroup(GroupBoxVigenciaReforma, editing);
    enableGroup(GroupBoxSituacaoTributaria, editing);
    showLockedLook();
    mostraValores();
}

void GeneralParametersTab::B_BloqueioClick() {
    // In Browse the click only unlocks, and atualizaBloqueio then enables the fields. Otherwise
    // the values are checked and written before posting, in the order below.
    if (config_.state() == dataset::DataSetState::Browse) {
        config_.edit();
    } else {
        // A date that is not a date is refused, never written as an empty one.
        for (const DateBinding& b : dates_) {
            // Every date is checked before any is written, so a refused date leaves the query
            // unposted and the values unlocked.
            if (!b.edit->holdsValidText()) {
                refuseInvalidDate(b.edit);
                dataset::abortSilently();
            }
        }
        for (const DateBinding& b : dates_)
            saveDate(b);
        gravaCodigo();
        // The button takes no focus, so a code typed and never left is checked here, as
        // leaving the field would: a refused code is not saved and the values stay unlocked.
        Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEVExit();
        // The order is post, then apply, then commit: applying sends the cached change, and
        // commitUpdates is reached only when applyUnlessChangedMeanwhile returns without throwing.
        config_.post();
        // Committed by the connection's own commit mode, statement by statement; once written,
        // the change must leave the cache or the next apply would write it again.
        applyUnlessChangedMeanwhile();
        config_.commitUpdates();
    }
    atualizaBloqueio();
}

void GeneralParametersTab::applyUnlessChangedMeanwhile() {
    try {
        config_.applyUpdates();
    } catch (const dataset::RowNotFound&) {
        // The typed values are read before cancelUpdates drops them. After reopening, the row is
        // put into Edit and the values are set again, so the user sees the current row with their
        // changes on top. If the reopened query is empty, the typed values are not set again. The
        // error then propagates, so commitUpdates in B_BloqueioClick is skipped.
        const dataset::ChangedFields typed = dataset::changedFields(config_);
        config_.cancelUpdates();
        config_.close();
        config_.open();
        if (!config_.isEmpty()) {
            config_.edit();
            for (const auto& [column, value] : typed)
                config_.field(column).setValue(value);
        }
        atualizaBloqueio();
        throw dataset::DataSetError(
            "Os parâmetros gerais não foram encontrados como foram lidos: foram alterados por "
            "outro usuário. Os valores atuais foram lidos de novo e o que foi digitado foi "
            "mantido: confira e grave novamente.");
    }
}

void GeneralParametersTab::Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEVExit() {
    if (config_.state() != dataset::DataSetState::Edit)
        return;
    const QString code = config_.fieldByName(kCodigo).asString();
    // An empty code is accepted and clears the description.
    if (code.isEmpty()) {
        config_.fieldByName(kDescricao).clear();
        Txt_DESCRICAO_SITUACAO_TRIBUTARIA->clear();
        return;
    }
    dataset::Query query;
    query.setDatabaseName(session::databaseAlias());
    query.setSql(sql::situacaoDevolucao());
    query.setParam(QStringLiteral("codigo_sit_tributaria_ibscbs"),
                   engine::Value(code.toStdString()));
    query.open();
    if (query.isEmpty()) {
        ui::showWarning(QStringLiteral("Situação Tributária Devolução não localizada, ou não "
                                       "cadastrada no Tarvelio. !"),
                        window());
        config_.fieldByName(kDescricao).clear();
        Txt_DESCRICAO_SITUACAO_TRIBUTARIA->clear();
        // The focus is on its way to the next control: it is brought back once it got there.
        QPointer<QLineEdit> field(Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV);
        QTimer::singleShot(0, field, [field] {
            if (field && field->isEnabled() && field->isVisible())
                field->setFocus(Qt::OtherFocusReason);
        });
        dataset::abortSilently();
    }
    query.first();
    // A code that is found but has ATIVA 0 is refused, and the description keeps its previous
    // value.
    if (query.fieldByName(QStringLiteral("ATIVA")).asInteger() == 0) {
        ui::showWarning(QStringLiteral("Situação Tributária Devolução não está ativa. !"),
                        window());
        dataset::abortSilently();
    }
    const QString descricao = query.fieldByName(QStringLiteral("DESCRICAO")).asString();
    config_.fieldByName(kDescricao).setAsString(descricao);
    Txt_DESCRICAO_SITUACAO_TRIBUTARIA->setText(descricao);
}

void GeneralParametersTab::Spb_SituacaoTributariaDevClick() {
    // A null value means the search was closed without a pick. setText emits no textEdited, so
    // editOnChange and gravaCodigo are called here; the exit check then fetches the description.
    const engine::Value code = pesquisaGlobal(sql::situacaoDevolucaoSearch(), 1, kIniciado);
    if (code.isNull())
        return;
    editOnChange();
    Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEV->setText(QString::fromStdString(code.toText()));
    gravaCodigo();
    Edt_COD_SIT_TRIBUTARIA_IBSCBS_DEVExit();
}

} // namespace vorna::tax
