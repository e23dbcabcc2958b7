/*
 * Builds the frame shared by the search dialogs: a query on the session's database alias, a white
 * toolbar strip, the grid over that query, and a context menu whose actions only display their
 * keys. Button clicks, menu actions and grid double clicks all go through runCommand, so a failure
 * in accept, reject or gridDoubleClicked is handled by ui::guarded. Key presses in controls
 * registered with watchKeys are caught by eventFilter and passed to the subclass's handleKey.
 */
#include "search/search_dialog_base.h"

#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "platform/ui/window_placement.h"
#include "search/search_grid.h"
#include "session/database_alias.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::search {

// completed is set only after command returns, so a failure or abort caught by ui::guarded leaves
// it false, and the caller learns that the command did not finish.
bool runGuarded(const std::function<void()>& command) {
    bool completed = false;
    ui::guarded([&] {
        command();
        completed = true;
    });
    return completed;
}

SearchDialogBase::SearchDialogBase(const QString& objectName, const QString& gridName,
                                   const QString& searchActionCaption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);

    // The grid is built over this query further down, so the query must exist before the grid is
    // created. Parenting it to the dialog ties its lifetime to the dialog.
    query_ = new dataset::Query(this);
    query_->setObjectName(QStringLiteral("Query"));
    query_->setDatabaseName(session::databaseAlias());

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto* toolbar = new QFrame(this);
    toolbar->setObjectName(QStringLiteral("Panel_ToolBar"));
    toolbar->setAutoFillBackground(true);
    QPalette white = toolbar->palette();
    white.setColor(QPalette::Window, Qt::white);
    toolbar->setPalette(white);
    toolbar->setFixedHeight(37);
    toolbarLayout_ = new QHBoxLayout(toolbar);
    toolbarLayout_->setContentsMargins(2, 5, 2, 2);
    toolbarLayout_->setSpacing(2);
    // The stretch goes in first, and addToolButton inserts each button at count() - 1, just before
    // it. OK lands at index 0 and Cancela at 1, so the buttons line up from the left in creation
    // order.
    toolbarLayout_->addStretch();
    layout_->addWidget(toolbar);

    okButton_ = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    cancelButton_ = addToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));

    grid_ = new SearchGrid(query_, this);
    grid_->setObjectName(gridName);

    // The menu shows the keys; the keys themselves are dispatched by handleKey so that Enter
    // can mean "search" in one control and "OK" in the next.
    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    searchAction_ = popupMenu1_->addAction(searchActionCaption);
    searchAction_->setObjectName(QStringLiteral("Pesquisar1"));
    searchAction_->setShortcut(QKeySequence(Qt::Key_F3));
    popupMenu1_->addSeparator();
    okAction_ = popupMenu1_->addAction(QStringLiteral("OK"));
    okAction_->setObjectName(QStringLiteral("OK1"));
    okAction_->setShortcut(QKeySequence(Qt::Key_Return));
    cancelAction_ = popupMenu1_->addAction(QStringLiteral("Cancela"));
    cancelAction_->setObjectName(QStringLiteral("Cancela1"));
    cancelAction_->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* action : {searchAction_, okAction_, cancelAction_})
        action->setShortcutContext(Qt::WidgetShortcut); // shown in the menu, never a global key

    // Every gesture goes through runCommand, so a failure in accept or reject ends inside
    // ui::guarded instead of leaving the slot.
    connect(okButton_, &QToolButton::clicked, this, [this] { runCommand([this] { accept(); }); });
    connect(cancelButton_, &QToolButton::clicked, this,
            [this] { runCommand([this] { reject(); }); });
    connect(okAction_, &QAction::triggered, this, [this] { runCommand([this] { accept(); }); });
    connect(cancelAction_, &QAction::triggered, this, [this] { runCommand([this] { reject(); }); });
    connect(grid_, &QAbstractItemView::doubleClicked, this,
            [this] { runCommand([this] { gridDoubleClicked(); }); });

    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu1_->popup(grid_->viewport()->mapToGlobal(at)); });
}

QToolButton* SearchDialogBase::addToolButton(const QString& name, const QString& caption) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFixedSize(65, 26);
    // Never the focus: F3 and Enter keep working from the field or grid the user is in.
    button->setFocusPolicy(Qt::NoFocus);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    QPalette navy = button->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(navy);
    toolbarLayout_->insertWidget(toolbarLayout_->count() - 1, button);
    return button;
}

void SearchDialogBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring runs after QDialog::showEvent on every show, not only the first.
    if (centredOnScreen_)
        ui::centreOnScreen(this);
}

void SearchDialogBase::watchKeys(const QList<QWidget*>& controls) {
    for (QWidget* control : controls)
        control->installEventFilter(this);
}

bool SearchDialogBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
    case Qt::Key_Escape:
        // Any modifier other than the keypad flag lets the key through to the control, so
        // Shift+Enter or Ctrl+F3 are not commands. The keypad flag is ignored so that keypad Enter
        // still counts.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        // Keypad Enter is folded into Key_Return, so handleKey sees one code for both keys. Its
        // result decides whether the control still receives the key.
        return handleKey(static_cast<QWidget*>(watched),
                         key->key() == Qt::Key_Enter ? int(Qt::Key_Return) : key->key());
    default:
        return false;
    }
}

engine::Value SearchDialogBase::currentValue(int column) const {
    // An inactive or empty query returns a default Value before the index is checked, so a bad
    // column raises only when there is a row.
    if (!query_->isActive() || query_->isEmpty())
        return {};
    if (column < 0 || column >= query_->fieldCount())
        throw dataset::DataSetError("List index out of bounds (" + std::to_string(column) + ")");
    return query_->field(column).value();
}

} // namespace vorna::search
