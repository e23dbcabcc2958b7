/*
 * Builds the word-search dialog and wires it to its query. A search takes the statement the list
 * shows, puts a WHERE line built from the chosen field, comparison, word and case mode between the
 * marker lines, and reopens the query with it. openList wraps the caller's SQL, fills the field
 * list from the opened query, runs the modal loop and returns a field of the current row when
 * accepted. Title clicks rewrite the ORDER BY line in the same way, and every model reset of the
 * grid re-applies column visibility. What differs between dialogs comes from the WordSearchVariant
 * copy and the virtual hooks.
 */
#include "search/word_search_dialog.h"

#include "platform/dataset/exceptions.h"
#include "platform/dataset/guards.h"
#include "platform/dataset/query.h"
#include "platform/ui/query_table_model.h"
#include "platform/ui/wait_cursor.h"
#include "search/search_grid.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::search {

// The list is built once, on the first call.
const QStringList& standardComparisons() {
    static const QStringList comparisons{
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return comparisons;
}

WordSearchDialog::WordSearchDialog(const QString& objectName, const WordSearchVariant& variant,
                                   QWidget* parent)
    : SearchDialogBase(objectName, variant.gridName, variant.searchActionCaption, parent),
      variant_(variant) {
    resize(variant_.clientSize);
    setCentredOnScreen(variant_.centredOnScreen);

    panel1_ = new QFrame(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFrameShape(QFrame::StyledPanel);
    panelLayout_ = new QVBoxLayout(panel1_);
    panelLayout_->setContentsMargins(4, 4, 4, 4);
    auto* fields = new QHBoxLayout;
    panelLayout_->addLayout(fields);

    comboBox1_ = new QComboBox(panel1_);
    comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    comboBox1_->setEditable(false);
    comboBox1_->setMinimumContentsLength(12);
    comboBox2_ = new QComboBox(panel1_);
    comboBox2_->setObjectName(QStringLiteral("ComboBox2"));
    comboBox2_->setEditable(false);
    comboBox2_->addItems(variant_.comparisons);
    wordSearch_ = new QLineEdit(panel1_);
    wordSearch_->setObjectName(QStringLiteral("Word_Search"));
    fields->addWidget(comboBox1_);
    fields->addWidget(comboBox2_);
    fields->addWidget(wordSearch_, 1);

    auto* caseModes = new QHBoxLayout;
    panelLayout_->addLayout(caseModes);
    auto* caseGroup = new QButtonGroup(panel1_);
    caseGroup->setObjectName(QStringLiteral("RadioGroup_Caixa"));
    const auto addRadio = [&](const char* name, const QString& caption) {
        auto* radio = new QRadioButton(caption, panel1_);
        radio->setObjectName(QString::fromLatin1(name));
        caseGroup->addButton(radio);
        caseModes->addWidget(radio);
        return radio;
    };
    radioMaiuscula_ = addRadio("RadioMaiuscula", QStringLiteral("&Maiúsculas"));
    radioMinuscula_ = addRadio("RadioMinuscula", QStringLiteral("Mi&núsculas"));
    radioIdentico_ = addRadio("RadioIdentico", QStringLiteral("&Idêntico"));
    caseModes->addStretch();
    // Upper case is the starting mode, which matches caseMode()'s fallback when no other button is
    // checked.
    radioMaiuscula_->setChecked(true);

    if (variant_.searchButtonInToolbar) {
        searchButton_ = addToolButton(variant_.searchButtonName, variant_.searchButtonCaption);
    } else {
        searchButton_ = new QToolButton(panel1_);
        searchButton_->setObjectName(variant_.searchButtonName);
        searchButton_->setText(variant_.searchButtonCaption);
        searchButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        searchButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A speed button: never the focus, so Enter and F3 stay with the control in use.
        searchButton_->setFocusPolicy(Qt::NoFocus);
        fields->addWidget(searchButton_);
    }
    // The button starts disabled because the word starts empty; from then on it follows whether
    // the text is empty.
    if (variant_.searchButtonFollowsWord) {
        searchButton_->setEnabled(false);
        connect(wordSearch_, &QLineEdit::textChanged, this,
                [this](const QString& text) { searchButton_->setEnabled(!text.isEmpty()); });
    }
    connect(searchButton_, &QToolButton::clicked, this,
            [this] { runCommand([this] { search(); }); });
    connect(searchAction_, &QAction::triggered, this, [this] { runCommand([this] { search(); }); });

    popupMenu2_ = new QMenu(this);
    popupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* localizar1 = popupMenu2_->addAction(QStringLiteral("Localizar"));
    localizar1->setObjectName(QStringLiteral("Localizar1"));
    // WidgetShortcut limits this Return shortcut to the menu the action belongs to; Return in the
    // panel goes through handleKey instead.
    localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    localizar1->setShortcutContext(Qt::WidgetShortcut);
    connect(localizar1, &QAction::triggered, this, &WordSearchDialog::searchThenFocusGrid);
    wordSearch_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(wordSearch_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu2_->popup(wordSearch_->mapToGlobal(at)); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu1_->popup(mapToGlobal(at)); });

    layout_->addWidget(panel1_);
    layout_->addWidget(grid_, 1);

    if (variant_.titlesSort)
        connect(grid_, &SearchGrid::titleClicked, this,
                [this](int column) { runCommand([&] { sortByColumn(column); }); });
    // Each reopening of the query resets the grid's model, so hidden columns and the followed row
    // are applied again after every search and sort.
    connect(grid_->gridModel(), &QAbstractItemModel::modelReset, this,
            [this] { runCommand([this] { applyColumnVisibility(); }); });

    watchKeys({wordSearch_, comboBox1_, comboBox2_, radioMaiuscula_, radioMinuscula_,
               radioIdentico_, grid_});
}

CaseMode WordSearchDialog::caseMode() const {
    if (radioMinuscula_->isChecked())
        return CaseMode::Lower;
    if (radioIdentico_->isChecked())
        return CaseMode::Identical;
    return CaseMode::Upper;
}

// The query is closed before its SQL is replaced and then opened with the new lines.
void WordSearchDialog::reopen(const QStringList& lines) {
    query_->close();
    query_->setSql(lines);
    query_->open();
}

QStringList WordSearchDialog::statementForSearch() {
    return query_->sql();
}

// The WHERE line is built from the panel's current choices. Subclasses can refuse the search,
// choose the starting statement and add lines after the WHERE line.
void WordSearchDialog::search() {
    if (!searchAllowed())
        return;
    QStringList lines = statementForSearch();
    {
        // The wait cursor's scope ends before any acceptance, so the cursor is restored before the
        // dialog closes.
        ui::WaitCursor wait;
        replaceWhereLine(lines, searchWhereLine(caseMode(), comboBox1_->currentText(),
                                                comboBox2_->currentText(), wordSearch_->text()));
        completeSearchStatement(lines);
        reopen(lines);
    }
    // Single-match acceptance is skipped when the variant disables it or the search found no rows.
    if (!variant_.acceptSingleMatch || query_->isEmpty())
        return;
    // With more than one row, the query moves to its first row and dataset::abortSilently is
    // called before the accept below is reached.
    if (query_->recordCount() > 1) {
        query_->first();
        dataset::abortSilently();
    }
    // acceptanceSuppressed_ keeps the dialog open even when exactly one row was found.
    if (!acceptanceSuppressed_)
        accept();
}

void WordSearchDialog::searchThenFocusGrid() {
    runCommand([this] {
        search();
        grid_->setFocus();
    });
}

void WordSearchDialog::sortByColumn(int column) {
    // Columns not bound to a field (-1) cannot be sorted and are ignored.
    const int field = grid_->fieldIndex(column);
    if (field < 0)
        return;
    ui::WaitCursor wait;
    // The sort starts from the query's current SQL, so the last search's WHERE line stays in
    // place.
    QStringList lines = query_->sql();
    replaceOrderBy(lines, query_->field(field).fieldName());
    reopen(lines);
}

void WordSearchDialog::applyColumnVisibility() {
    const int columns = grid_->gridModel()->columnCount();
    for (int column = 0; column < columns; ++column) {
        const int field = grid_->fieldIndex(column);
        // The ROWID comparison ignores ASCII case, and the column is hidden only when the variant
        // asks for it.
        const bool rowId = field >= 0 && asciiUpper(query_->field(field).fieldName()) == u"ROWID";
        grid_->setColumnHidden(column, variant_.rowIdHidden && rowId);
    }
    // An inactive query gives -1 as the row to follow.
    grid_->followQueryRow(query_->isActive() ? query_->currentRow() : -1);
}

engine::Value WordSearchDialog::openList(const QString& sql, int resultField, int defaultField,
                                         int defaultOperator, pgStyle style,
                                         const QString& orderField) {
    const dataset::QueryCloser closeAtEnd(*query_);

    query_->close();
    query_->setSql(wrappedStatement(sql, orderField));
    query_->open();

    // Only the pgWordSearch style shows the panel, the search button and the F3 action; other
    // styles show just the grid.
    const bool withPanel = style == pgWordSearch;
    searchButton_->setVisible(withPanel);
    panel1_->setVisible(withPanel);
    searchAction_->setEnabled(withPanel);
    if (withPanel) {
        comboBox1_->clear();
        comboBox1_->addItems(query_->fieldNames());
        // defaultField and defaultOperator are 1-based: 1 selects the first entry, and 0 gives
        // index -1, which leaves no current item.
        comboBox1_->setCurrentIndex(defaultField - 1);
        if (variant_.rowIdHidden) {
            // ROWID is removed after the default field was selected, so defaultField counts it;
            // only the last ROWID entry is removed.
            for (int i = comboBox1_->count() - 1; i >= 0; --i) {
                if (asciiUpper(comboBox1_->itemText(i)) == u"ROWID") {
                    comboBox1_->removeItem(i);
                    break;
                }
            }
        }
        comboBox2_->setCurrentIndex(defaultOperator - 1);
    }
    searchPanelInUse_ = withPanel;

    // A rejected dialog returns an empty value; resultField is 1-based like the other positions.
    if (exec() != QDialog::Accepted)
        return {};
    return currentValue(resultField - 1);
}

void WordSearchDialog::showEvent(QShowEvent* event) {
    SearchDialogBase::showEvent(event);
    // The word field takes the focus only when the panel is in use and the field is enabled;
    // otherwise the grid does.
    if (searchPanelInUse_ && wordSearch_->isEnabled()) {
        wordSearch_->setFocus();
        if (variant_.selectWordOnShow)
            wordSearch_->selectAll();
    } else {
        grid_->setFocus();
    }
}

void WordSearchDialog::setVisible(bool visible) {
    SearchDialogBase::setVisible(visible);
    // Showing a dialog hands its focus widget a tab-reason focus, which selects a line edit's
    // whole text; the variants that do not select take it back.
    if (visible && !variant_.selectWordOnShow && focusWidget() == wordSearch_)
        wordSearch_->deselect();
}

// F3, Escape and Return are always consumed, and F3 does nothing while the panel is hidden. Return
// searches and focuses the grid from the word field, or from anywhere in the panel for some
// variants; elsewhere, including the grid, it accepts the dialog.
bool WordSearchDialog::handleKey(QWidget* target, int key) {
    switch (key) {
    case Qt::Key_F3:
        if (searchPanelInUse_)
            runCommand([this] { search(); });
        return true;
    case Qt::Key_Escape:
        runCommand([this] { reject(); });
        return true;
    case Qt::Key_Return: {
        const bool inPanel = panel1_->isAncestorOf(target);
        if (target == wordSearch_ || (variant_.enterSearchesInWholePanel && inPanel)) {
            searchThenFocusGrid();
            return true;
        }
        runCommand([this] { accept(); });
        return true;
    }
    default:
        return false;
    }
}

} // namespace vorna::search
