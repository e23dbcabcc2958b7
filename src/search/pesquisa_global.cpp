/*
 * TF_PesquisaGlobal adds a search panel (match-mode radio buttons, a word field, a search button
 * and a context menu) above the base dialog's grid, and runs every user action through runCommand.
 * A search first checks that the caller's statement has a WordSearch bind, fills it from the word
 * and the chosen mode, then closes and reopens the query. Showing the dialog clears the word,
 * shows or hides the panel according to WordSearch, and opens the query. Open runs the dialog
 * modally and, on acceptance, copies the current row into Results. Title clicks go to the static
 * OrdenaGrid, which rewrites the statement, keeps the bound parameter values, and restores the
 * previous statement on failure.
 */
#include "search/pesquisa_global.h"

#include "platform/dataset/exceptions.h"
#include "platform/dataset/guards.h"
#include "platform/dataset/query.h"
#include "platform/statement_text/search_statement.h"
#include "platform/ui/messages.h"
#include "platform/ui/wait_cursor.h"
#include "search/ordena_grid_text.h"
#include "search/search_grid.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::search {

namespace {

// Every line, the last one included, gets a trailing line break; this is the form that
// ordenaGridStatement trims before reading the final clause.
QString statementText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + u'\n';
    return text;
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : SearchDialogBase(QStringLiteral("F_PesquisaGlobal"), QStringLiteral("DBGrid1"),
                       QStringLiteral("&Pesquisar"), parent) {
    resize(426, 336);
    setCentredOnScreen(true);

    panel1_ = new QFrame(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel1_);
    panelLayout->setContentsMargins(4, 4, 4, 4);

    auto* modes = new QHBoxLayout;
    label1_ = new QLabel(QStringLiteral("Modo de Pesquisa:"), panel1_);
    label1_->setObjectName(QStringLiteral("Label1"));
    modes->addWidget(label1_);
    // The group makes the three radio buttons exclusive, so exactly one match mode is checked once
    // the first is set below.
    auto* modeGroup = new QButtonGroup(panel1_);
    const auto addMode = [&](const char* name, const QString& caption) {
        auto* radio = new QRadioButton(caption, panel1_);
        radio->setObjectName(QString::fromLatin1(name));
        QFont italic = radio->font();
        italic.setItalic(true);
        radio->setFont(italic);
        modeGroup->addButton(radio);
        modes->addWidget(radio);
        return radio;
    };
    radioButton1_ = addMode("RadioButton1", QStringLiteral("Conteúdo"));
    radioButton2_ = addMode("RadioButton2", QStringLiteral("Iniciado por"));
    radioButton3_ = addMode("RadioButton3", QStringLiteral("Finalizado por"));
    radioButton1_->setChecked(true);
    modes->addStretch();
    panelLayout->addLayout(modes);

    auto* wordRow = new QHBoxLayout;
    wordSearch_ = new QLineEdit(panel1_);
    wordSearch_->setObjectName(QStringLiteral("Word_Search"));
    searchButton_ = new QToolButton(panel1_);
    searchButton_->setObjectName(QStringLiteral("B_Pesquisa"));
    searchButton_->setText(QStringLiteral("&Pesquisar"));
    searchButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    searchButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A speed button: never the focus, so Enter and F3 stay with the field or grid in use.
    searchButton_->setFocusPolicy(Qt::NoFocus);
    wordRow->addWidget(wordSearch_, 1);
    wordRow->addWidget(searchButton_);
    panelLayout->addLayout(wordRow);

    popupMenu2_ = new QMenu(this);
    popupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* pesquisar2 = popupMenu2_->addAction(QStringLiteral("&Localizar"));
    pesquisar2->setObjectName(QStringLiteral("Pesquisar2"));
    pesquisar2->setShortcut(QKeySequence(Qt::Key_Return));
    pesquisar2->setShortcutContext(Qt::WidgetShortcut);
    connect(pesquisar2, &QAction::triggered, this, &TF_PesquisaGlobal::searchThenFocusGrid);
    panel1_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel1_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu2_->popup(panel1_->mapToGlobal(at)); });

    layout_->addWidget(panel1_);
    layout_->addWidget(grid_, 1);

    connect(searchButton_, &QToolButton::clicked, this,
            [this] { runCommand([this] { search(); }); });
    connect(searchAction_, &QAction::triggered, this, [this] { runCommand([this] { search(); }); });
    connect(grid_, &SearchGrid::titleClicked, this,
            [this](int column) { runCommand([&] { OrdenaGrid(grid_, column); }); });

    // Key presses in these widgets are routed to handleKey.
    watchKeys({wordSearch_, radioButton1_, radioButton2_, radioButton3_, grid_});
}

QString TF_PesquisaGlobal::wordSearchValue(const QString& word) const {
    // For the word "abc", "Iniciado por" gives "ABC%", "Finalizado por" gives "%ABC", and the
    // default mode gives "%ABC%".
    const QString value = trimControl(asciiUpper(word));
    if (radioButton2_->isChecked())
        return value + u'%';
    if (radioButton3_->isChecked())
        return u'%' + value;
    return u'%' + value + u'%';
}

void TF_PesquisaGlobal::fillWordSearchParameter() {
    const QString name = QStringLiteral("WordSearch");
    // Bind names are matched without regard to case and only outside literals and comments; a
    // statement without :WordSearch fails here, before any value is set.
    if (!bindNames(query_->sql().join(u'\n')).contains(name, Qt::CaseInsensitive))
        throw dataset::DataSetError("Parameter 'WordSearch' not found");
    query_->setParam(name, engine::Value(wordSearchValue(wordSearch_->text()).toStdString()));
}

void TF_PesquisaGlobal::search() {
    fillWordSearchParameter();
    // The query is closed before it is opened, so that a query that is already active runs again
    // with the new value.
    query_->close();
    query_->open();
}

void TF_PesquisaGlobal::searchThenFocusGrid() {
    runCommand([this] {
        search();
        grid_->setFocus();
    });
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
    SearchDialogBase::showEvent(event);
    runCommand([this] {
        // The search action works only when the caller asked for a word search.
        searchAction_->setEnabled(WordSearch);
        wordSearch_->clear();
        if (WordSearch) {
            panel1_->show();
            wordSearch_->setFocus();
            // The parameter is filled before the open below; without the panel, the statement is
            // opened exactly as written.
            fillWordSearchParameter();
        } else {
            panel1_->hide();
            grid_->setFocus();
        }
        query_->close();
        query_->open();
    });
}

engine::Value TF_PesquisaGlobal::Open() {
    // The closer closes the query on every way out of Open, exceptions included.
    const dataset::QueryCloser closeAtEnd(*query_);

    if (exec() != QDialog::Accepted)
        return {};
    std::vector<engine::Value> row;
    // A closed query leaves Results empty.
    const int columns = query_->isActive() ? query_->fieldCount() : 0;
    for (int column = 0; column < columns; ++column)
        row.push_back(currentValue(column));
    // ResultField is 1-based, so ResultField 2 reads column 1. Results is replaced only on
    // acceptance; a cancel keeps the previous row.
    const engine::Value result = currentValue(ResultField - 1);
    Results = std::move(row);
    return result;
}

engine::Value TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > int(Results.size()))
        throw dataset::DataSetError("List index out of bounds (" + std::to_string(index - 1) + ")");
    return Results[index - 1];
}

void TF_PesquisaGlobal::OrdenaGrid(SearchGrid* grid, int column) {
    dataset::Query* query = grid ? grid->query() : nullptr;
    // fieldIndex maps a grid column to a query field; -1 means the column is bound to no field,
    // and nothing happens.
    const int field = grid ? grid->fieldIndex(column) : -1;
    if (!query || field < 0)
        return;
    OrdenaGrid(*query, query->field(field).fieldName(), grid->window());
}

void TF_PesquisaGlobal::OrdenaGrid(dataset::Query& query, const QString& fieldName,
                                   QWidget* window) {
    ui::WaitCursor wait;
    const QStringList previous = query.sql();
    const QString statement = statementText(previous);

    // Setting a new text must not lose the caller's parameter values.
    std::vector<std::pair<QString, engine::Value>> kept;
    // Each bind's value is read while the old text is still in place, so that it can be written
    // back after each setSql.
    for (const QString& name : bindNames(statement))
        kept.emplace_back(name, query.param(name));
    const auto restoreParams = [&] {
        for (const auto& [name, value] : kept)
            query.setParam(name, value);
    };

    query.close();
    query.setSql(QStringList{ordenaGridStatement(statement, fieldName)});
    restoreParams();
    try {
        query.open();
    } catch (const dataset::Abort&) {
        // An Abort is passed up unchanged; only other failures are handled here.
        throw;
    } catch (const std::exception&) {
        // Any other failure shows the message, puts back the previous text and parameters, reopens
        // the query, and then ends the command with a silent abort.
        ui::showError(QStringLiteral("Erro no filtro!"), window);
        query.close();
        query.setSql(previous);
        restoreParams();
        query.open();
        dataset::abortSilently();
    }
}

bool TF_PesquisaGlobal::handleKey(QWidget* target, int key) {
    const bool inGrid = target == grid_;
    switch (key) {
    case Qt::Key_F3:
        if (inGrid && WordSearch)
            runCommand([this] { search(); });
        // F3 is consumed only in the grid; elsewhere it passes on.
        return inGrid;
    case Qt::Key_Escape:
        if (inGrid)
            runCommand([this] { reject(); });
        // Escape is consumed everywhere, but only the grid closes the dialog.
        return true; // Esc in the search panel does nothing
    case Qt::Key_Return:
        if (inGrid)
            runCommand([this] { accept(); });
        else
            searchThenFocusGrid();
        return true;
    default:
        return false;
    }
}

} // namespace vorna::search
