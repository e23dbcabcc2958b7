/*
 * Builds the module's frameless error dialog and uses it as the exception handler. Translate
 * either hands a message that carries the CTB_ONLINE marker to the inconsistency flow and returns
 * without showing anything, or keeps the raw text, asks the database for its translation, puts
 * that in the memo and runs the dialog modally. The OK button, the Fechar action, the Enter
 * shortcut and keyPressEvent all end in SpeedButton1Click, which accepts the dialog. The context
 * menu copies both texts to the clipboard, with memoText shaping the shown text and
 * initialEmptyLine_ telling it whether a translation has been shown yet.
 */
#include "errors/erro_dialog.h"

#include "errors/inconsistency_flow.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/handler_failure.h"
#include "platform/ui/module_application.h"
#include "platform/ui/window_placement.h"
#include "session/database_alias.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace vorna::errors {

namespace {

// Backs F_Erro and setF_Erro; it starts null, so F_Erro returns null until setF_Erro is called.
TF_Erro* g_erro = nullptr;

// The line end written after every line of the clipboard text, whatever line breaks the memo's
// text holds.
const QString kCrLf = QStringLiteral("\r\n");

// Sets navy text on the widget's palette as a side effect and returns its font with the weight
// asked for; the caller must still apply the returned font, as the constructor does each time.
QFont navyFont(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    palette.setColor(QPalette::Text, QColor(0, 0, 128));
    widget->setPalette(palette);
    return font;
}

} // namespace

// Geometry is fixed in pixels: the background label covers the whole 479 by 208 dialog, and the
// other controls are placed at fixed positions on top of it.
TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    // Clicks on the full-size background label pass on to whatever lies under it.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setFocusPolicy(Qt::NoFocus); // the memo is the only control with the focus
    SpeedButton1->setFont(navyFont(SpeedButton1, true));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxWarning));
    Image2->setAlignment(Qt::AlignCenter);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setFont(navyFont(Memo1, false));
    Memo1->setPlainText(QString()); // one empty line
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = new QAction(QStringLiteral("Copiar informações técnicas"), this);
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Both Return and the keypad's Enter trigger Fechar1, which does the same as the OK button.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu1->addAction(Copiarinformaestcnicas1);
    PopupMenu1->addAction(Fechar1);
    addAction(Fechar1); // Enter closes while the dialog is shown, menu open or not

    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
    // Every slot below is wrapped in ui::guarded, the same wrapper keyPressEvent uses, so buttons,
    // menu and keys reach SpeedButton1Click by one path.
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { SpeedButton1Click(); }); });
    connect(Fechar1, &QAction::triggered, this,
            [this] { ui::guarded([this] { SpeedButton1Click(); }); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            [this] { ui::guarded([this] { Copiarinformaestcnicas1Click(); }); });
}

// sender is not used. The CTB_ONLINE test is case-sensitive and matches the marker anywhere in the
// message.
void TF_Erro::Translate(QObject* sender, const std::exception& error) {
    Q_UNUSED(sender);
    const QString message = QString::fromUtf8(error.what());
    if (message.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive)) {
        // The marked message only starts the flow; whatever happens, it is never shown.
        try {
            ProcessarInconsistenciasContabeis();
        } catch (const dataset::Abort&) {
            // dataset::Abort passes out unchanged; any other standard exception of the flow is
            // rethrown as ui::HandlerFailure carrying the same text.
            throw;
        } catch (const std::exception& flowError) {
            throw ui::HandlerFailure(flowError.what());
        }
        // Returns without touching sMensagemTecnica or the memo, so both keep the texts of the
        // previous error shown here.
        return;
    }
    // The raw text is stored before the query runs, so it is kept even when the translation query
    // throws and the dialog never opens.
    sMensagemTecnica = message;
    {
        // The query lives only in this block and is parented to the dialog; the message is bound
        // as parameter :1 of the package function, and the alias mensagem names the one field read
        // back.
        dataset::Query query(this);
        query.setDatabaseName(session::databaseAlias());
        query.setSql(QStringLiteral("select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        query.setParam(QStringLiteral("1"), engine::Value(message.toStdString()));
        query.open();
        const QString translated = query.fieldByName(QStringLiteral("mensagem")).asString();
        Memo1->setPlainText(translated);
        // From here an empty memo is copied as an empty string instead of a single CR LF.
        initialEmptyLine_ = false;
    }
    // The memo takes the keys (Enter closes) even when the dialog opens over a form that is
    // itself still being shown.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        Memo1->setFocus();
    });
    // Blocks until SpeedButton1Click accepts the dialog.
    exec();
}

void TF_Erro::SpeedButton1Click() {
    done(QDialog::Accepted);
}

void TF_Erro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::centreOnScreen(this);
}

// Return and keypad Enter are consumed here and never reach QDialog's own key handling; every
// other key goes to it.
void TF_Erro::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ui::guarded([this] { SpeedButton1Click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// Splits on CR LF, CR or LF and appends CR LF after each piece. For example "a\nb" becomes "a" CR
// LF "b" CR LF, and an empty memo gives a single CR LF only before the first translation has been
// set.
QString TF_Erro::memoText() const {
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return initialEmptyLine_ ? kCrLf : QString();
    QString result;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        result += line + kCrLf;
    return result;
}

// The copied text is a heading line, the memo's lines, a blank line, the technical heading, and
// then the raw message of the last error that took the translation path, each ended by CR LF.
void TF_Erro::Copiarinformaestcnicas1Click() {
    const QString text = QStringLiteral("****** Mensagem Exibida ******") + kCrLf + memoText() +
                         kCrLf + kCrLf + QStringLiteral("****** Mensagem Técnica ******") + kCrLf +
                         sMensagemTecnica + kCrLf;
    QGuiApplication::clipboard()->setText(text);
}

// A plain getter and setter of the module-wide pointer; nothing here tracks whether the dialog
// still exists.
TF_Erro* F_Erro() {
    return g_erro;
}

void setF_Erro(TF_Erro* dialog) {
    g_erro = dialog;
}

} // namespace vorna::errors
