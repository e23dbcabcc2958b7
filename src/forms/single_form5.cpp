/*
 * Adds the behaviour every single screen shares to the root dialog. B_Sair closes the window;
 * Escape, through Sair1 (also on the form's pop-up menu), clicks B_Sair; and an application-wide
 * event filter hands each typed character to FormKeyPress before the control sees it. Creation,
 * show and destruction run as virtual hooks: FormCreate through createForm, FormShow on each show
 * the program starts, and FormDestroy once through runFormDestroy. runFormDestroy is reached from
 * a deferred delete or from destroyForm, while the object is still whole.
 */
#include "forms/single_form5.h"

#include "forms/key_preview.h"
#include "platform/ui/module_application.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace vorna::forms {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    // addToolButton places it after Panel_Separator_1 and before the stretch, so it is the first
    // button.
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a tela"));
    connect(B_Sair, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { B_SairClick(); }); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    addAction(Sair1); // the shortcut works while the form is active, menu open or not
    connect(Sair1, &QAction::triggered, this, [this] { ui::guarded([this] { Sair1Click(); }); });
    // The menu pops up at the clicked point, mapped to screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });

    qApp->installEventFilter(this); // key preview
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::runFormDestroy() {
    // A second call does nothing, so FormDestroy runs once even when both the deferred delete and
    // destroyForm ask for it.
    if (formDestroyed_)
        return;
    formDestroyed_ = true;
    ui::guarded([this] { FormDestroy(); });
}

bool TF_Single_Form5::event(QEvent* event) {
    if (event->type() == QEvent::DeferredDelete)
        runFormDestroy(); // the object is still whole here
    return TF_Global_Form5::event(event);
}

void TF_Single_Form5::B_SairClick() {
    close();
}

// Escape presses the exit button: whatever is bound to its click at this moment runs.
void TF_Single_Form5::Sair1Click() {
    B_Sair->click();
}

void TF_Single_Form5::FormCreate() {
    TF_Global_Form5::FormCreate();
    QCoreApplication::processEvents();
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    // Only shows started by the program run FormShow. A show from the window system, such as
    // restoring from minimised, does not.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TF_Single_Form5::FormKeyPress(QChar& key) {
    if (key != QLatin1Char('\r'))
        return;
    QWidget* control = activeControl(this);
    // A memo keeps Enter so it can break the line, and other item views keep it for their own
    // editing. In a data grid the key steps the column and still reaches the grid.
    switch (classifyControl(control)) {
    case ActiveControlKind::DataGrid:
        stepSelectedColumn(dataGridOf(control)); // the grid gets the key too
        break;
    case ActiveControlKind::GridSite:
    case ActiveControlKind::Memo:
        break;
    case ActiveControlKind::None:
    case ActiveControlKind::Other:
        key = QChar();
        focusNextChild();
        break;
    }
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (!isKeyPressForForm(this, watched, event))
        return TF_Global_Form5::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    QString text = keyEvent->text();
    // Return and Enter both become a carriage return whatever text the event carries, so both
    // Enter keys behave alike.
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        text = QStringLiteral("\r");
    // Keys whose text is empty, such as arrows and function keys, pass through without calling
    // FormKeyPress.
    if (text.size() != 1)
        return false;
    QChar key = text.at(0);
    bool swallowed = false;
    ui::guarded([&] {
        FormKeyPress(key);
        // The key is swallowed only when the override nulled it. Changing it to another character
        // does not change what the control receives.
        swallowed = key.isNull();
    });
    return swallowed;
}

} // namespace vorna::forms
