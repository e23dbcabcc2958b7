/*
 * TF_PesquisaGlobal5Report is a WordSearchDialog whose grid has a fixed set of columns: a
 * check-mark column, data columns, and a column for the active flag. Open calls prepareUse, which
 * reads parametrosPesquisa to bind the statement's fields to columns, show the multi-selection
 * tools and the active/inactive filter, and open the wrapped statement. After acceptance,
 * acceptedTexts collects either the texts of the current row or the ResultField text of each
 * marked row. Marks are kept only as cached updates. The parameters are reset after every Open,
 * whether it succeeds or fails.
 */
#include "search/pesquisa_global5_report.h"

#include "platform/dataset/exceptions.h"
#include "platform/dataset/guards.h"
#include "platform/dataset/query.h"
#include "platform/dataset/update_sql.h"
#include "platform/ui/messages.h"
#include "platform/ui/query_table_model.h"
#include "platform/ui/width_scale.h"
#include "search/search_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::search {

const WordSearchVariant& TF_PesquisaGlobal5Report::variantData() {
    static const WordSearchVariant variant{
        .gridName = QStringLiteral("cxGrid1"),
        .clientSize = QSize(526, 380),
        .centredOnScreen = true,
        .comparisons = standardComparisons(),
        .searchButtonName = QStringLiteral("B_Localiza"),
        .searchButtonCaption = QStringLiteral("&Localizar"),
        .searchButtonInToolbar = true,
        .searchButtonFollowsWord = true,
        .searchActionCaption = QStringLiteral("&Localizar"),
        .rowIdHidden = false,
        .acceptSingleMatch = true,
        .selectWordOnShow = true,
        .enterSearchesInWholePanel = false,
        .titlesSort = false,
    };
    return variant;
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : WordSearchDialog(QStringLiteral("F_PesquisaGlobal5Report"), variantData(), parent),
      columnShown_(kActiveColumn + 1, false) {
    // The marks live in the dialog's copy of the rows only: cached updates through an update
    // object without statements, never applied.
    query_->setCachedUpdates(true);
    auto* updQuery = new dataset::UpdateSql(this);
    updQuery->setObjectName(QStringLiteral("UPD_Query"));
    query_->setUpdateObject(updQuery);

    pnlAtivo_ = new QWidget(panel1_);
    pnlAtivo_->setObjectName(QStringLiteral("pnlAtivo"));
    auto* activeLayout = new QHBoxLayout(pnlAtivo_);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    chkAtivos_ = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo_);
    chkAtivos_->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos_->setChecked(true);
    chkInativos_ = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo_);
    chkInativos_->setObjectName(QStringLiteral("chkInativos"));
    activeLayout->addWidget(chkAtivos_);
    activeLayout->addWidget(chkInativos_);
    activeLayout->addStretch();
    panelLayout_->addWidget(pnlAtivo_);
    // The panel stays hidden until prepareUse finds an active-flag field.
    pnlAtivo_->hide();
    // Each toggle runs the search again with the new filter.
    connect(chkAtivos_, &QCheckBox::toggled, this, [this] { runCommand([this] { search(); }); });
    connect(chkInativos_, &QCheckBox::toggled, this, [this] { runCommand([this] { search(); }); });

    pnlMultiplasSelecao_ = new QFrame(this);
    pnlMultiplasSelecao_->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* toolsLayout = new QHBoxLayout(pnlMultiplasSelecao_);
    toolsLayout->setContentsMargins(4, 2, 4, 2);
    const auto addTool = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon,
                             SelectionTool tool) {
        auto* button = new QToolButton(pnlMultiplasSelecao_);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        button->setIcon(style()->standardIcon(icon));
        button->setFocusPolicy(Qt::NoFocus); // F3, Enter and Esc stay with the control in use
        toolsLayout->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, tool] { runCommand([&] { applySelectionTool(tool); }); });
    };
    addTool("b_SelecionarTodos", QStringLiteral("Selecionar Todos"), QStyle::SP_DialogApplyButton,
            SelectionTool::SelectAll);
    addTool("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), QStyle::SP_DialogDiscardButton,
            SelectionTool::DeselectAll);
    addTool("b_InverterSelecao", QStringLiteral("Inverter Seleção"), QStyle::SP_BrowserReload,
            SelectionTool::Invert);
    toolsLayout->addStretch();
    layout_->addWidget(pnlMultiplasSelecao_);
    pnlMultiplasSelecao_->hide();

    QAbstractItemModel* model = grid_->gridModel();
    // The table view and its two fixed columns, findable by name; a column's object carries its
    // position in the property "column".
    model->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    for (const auto& [name, column] : {std::pair{"grdColunSelecionado", kSelectionColumn},
                                       std::pair{"grdAtivo", kActiveColumn}}) {
        auto* named = new QObject(model);
        named->setObjectName(QString::fromLatin1(name));
        named->setProperty("column", column);
    }
    // kActiveColumn + 1 column slots, all unbound until prepareUse binds them.
    grid_->setBoundColumns(QVector<QString>(kActiveColumn + 1));
    grid_->setCheckColumn(kSelectionColumn);
    // A row is black unless the active filter is shown and the row's flag text is not "1", in
    // which case it is red.
    grid_->setRowTextColor([this](int row) -> QColor {
        if (!activeFilterShown())
            return QColor(Qt::black);
        const int flag = grid_->fieldIndex(kActiveColumn);
        const bool active = flag >= 0 && query_->valueAt(row, flag).toText() == "1";
        return active ? QColor(Qt::black) : QColor(Qt::red);
    });
    // A width of 41 nominal pixels for the check column, scaled to the grid's font.
    grid_->horizontalHeader()->resizeSection(kSelectionColumn, ui::scaledWidth(41, grid_->font()));

    watchKeys({chkAtivos_, chkInativos_});
}

bool TF_PesquisaGlobal5Report::activeFilterShown() const {
    return !pnlAtivo_->isHidden();
}

int TF_PesquisaGlobal5Report::selectionField() const {
    return grid_->fieldIndex(kSelectionColumn);
}

QStringList TF_PesquisaGlobal5Report::statementForSearch() {
    const QStringList base = aliasedWrappedStatement(parametrosPesquisa.Sql);
    // The wrapped caller statement is reopened as it stands before its lines are handed back for
    // extending.
    reopen(base);
    return base;
}

void TF_PesquisaGlobal5Report::completeSearchStatement(QStringList& lines) {
    if (!activeFilterShown())
        return;
    const QString& flag = parametrosPesquisa.nomeCampoAtivo;
    const bool active = chkAtivos_->isChecked();
    const bool inactive = chkInativos_->isChecked();
    // Only Ativos gives " AND <flag> = 1 "; only Inativos gives " AND <flag> = 0 "; both (or
    // neither) add an empty line and no filter.
    if (active && !inactive)
        lines << QStringLiteral(" AND ") + flag + QStringLiteral(" = 1 ");
    else if (inactive && !active)
        lines << QStringLiteral(" AND ") + flag + QStringLiteral(" = 0 ");
    else
        lines << QString();
}

bool TF_PesquisaGlobal5Report::searchAllowed() {
    // With the filter shown, unchecking both boxes refuses the search with a message.
    if (activeFilterShown() && !chkAtivos_->isChecked() && !chkInativos_->isChecked()) {
        ui::showInformation(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                            this);
        return false;
    }
    return true;
}

void TF_PesquisaGlobal5Report::applyColumnVisibility() {
    for (int column = 0; column < columnShown_.size(); ++column)
        grid_->setColumnHidden(column, !columnShown_[column]);
    // The grid follows the query's current row, or -1 when the query is closed.
    grid_->followQueryRow(query_->isActive() ? query_->currentRow() : -1);
}

void TF_PesquisaGlobal5Report::gridDoubleClicked() {
    if (!query_->isActive() || query_->isEmpty())
        return;
    // With multi-selection, a double-click marks and posts the row before accepting, so that it
    // counts among the marked rows.
    if (parametrosPesquisa.utilizaMultiplasSelecao && selectionField() >= 0) {
        query_->field(selectionField()).setAsInteger(1);
        query_->post();
    }
    accept();
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event) {
    WordSearchDialog::showEvent(event);
    // While showing, a single match must not close the dialog: it always opens.
    acceptanceSuppressed_ = true;
    chkInativos_->setChecked(false);
    chkAtivos_->setChecked(true);
    runCommand([this] { search(); });
    // Re-enabled after the search; the checkbox toggles above also start searches while acceptance
    // is still suppressed.
    acceptanceSuppressed_ = false;
}

void TF_PesquisaGlobal5Report::applySelectionTool(SelectionTool tool) {
    if (!query_->isActive() || query_->isEmpty())
        return;
    const int remembered = query_->currentRow();
    const int rows = query_->recordCount();
    for (int row = 0; row < rows; ++row) {
        if (!query_->isActive())
            query_->open();
        query_->setCurrentRow(row);
        const int field = selectionField();
        // A statement without the selection field fails on the first row, before any mark is
        // written.
        if (field < 0)
            throw dataset::DataSetError("Field 'SEL' not found");
        dataset::Field sel = query_->field(field);
        // Select all writes 1, deselect all writes 0, and invert writes 0 for any nonzero mark and
        // 1 otherwise.
        qint64 mark = 1;
        if (tool == SelectionTool::DeselectAll)
            mark = 0;
        else if (tool == SelectionTool::Invert)
            mark = sel.asInteger() != 0 ? 0 : 1;
        sel.setAsInteger(mark);
        query_->post();
    }
    // The row that was current before the sweep is made current again.
    query_->setCurrentRow(remembered);
}

void TF_PesquisaGlobal5Report::prepareUse() {
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;

    pnlMultiplasSelecao_->setVisible(multi);
    // Every column is hidden first; the visible ones are switched back on below.
    columnShown_.fill(false);
    columnShown_[kSelectionColumn] = multi;
    // The data columns are unbound before being bound again to this statement's fields.
    for (int column = 0; column < kActiveColumn; ++column)
        grid_->bindColumn(column, QString());

    // When no flag name is given but the upper-cased statement contains "ATIVO" anywhere, "ATIVO"
    // is used as the flag name.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(u"ATIVO"))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    const bool withActiveFlag = !p.nomeCampoAtivo.isEmpty();
    pnlAtivo_->setVisible(withActiveFlag);
    if (withActiveFlag) {
        grid_->bindColumn(kActiveColumn, p.nomeCampoAtivo);
        chkAtivos_->setVisible(!p.EscondeCheckAtivoInativo);
        chkInativos_->setVisible(!p.EscondeCheckAtivoInativo);
    }

    // The statement is opened here so that its field names can be read below.
    reopen(aliasedWrappedStatement(p.Sql));

    searchButton_->show();
    panel1_->show();
    searchAction_->setEnabled(true);

    const QStringList names = query_->fieldNames();
    comboBox1_->clear();
    comboBox1_->addItems(names);
    int activeEntry = -1;
    int selectionEntry = -1;
    for (int i = 0; i < names.size(); ++i) {
        const QString upper = names[i].toUpper();
        // The upper-cased field name is compared with nomeCampoAtivo as it is given.
        if (upper == p.nomeCampoAtivo)
            activeEntry = i;
        if (multi && upper == u"SEL")
            selectionEntry = i;
        // With multi-selection, field i goes to column i; without it, to column i + 1. A statement
        // with more fields than the grid has columns throws.
        const int column = multi ? i : i + 1;
        if (column > kActiveColumn)
            throw dataset::DataSetError("List index out of bounds (" + std::to_string(column) +
                                        ")");
        grid_->bindColumn(column, names[i]);
    }
    if (activeEntry >= 0)
        comboBox1_->removeItem(activeEntry);
    // n counts the fields left after removing the active flag. With multi-selection, one of them
    // is SEL, so columns 1..n-1 are shown; otherwise 1..n. For example, four fields including
    // ATIVO without multi-selection give n = 3 and show columns 1 to 3.
    const int n = comboBox1_->count();
    for (int column = 1; column <= kDataColumns; ++column)
        columnShown_[column] = multi ? column <= n - 1 : column <= n;
    applyColumnVisibility();
    if (multi)
        grid_->setHeaderCaption(kSelectionColumn, QString(""));

    QHeaderView* header = grid_->horizontalHeader();
    // More than three fields keep resizable columns sized to their contents; three or fewer
    // stretch to fill the grid.
    if (n > 3) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        grid_->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
    header->setSectionResizeMode(kSelectionColumn, QHeaderView::Fixed);
    header->resizeSection(kSelectionColumn, ui::scaledWidth(41, grid_->font()));

    if (selectionEntry >= 0)
        comboBox1_->removeItem(activeEntry >= 0 && activeEntry < selectionEntry ? selectionEntry - 1
                                                                                : selectionEntry);
    // DefaultField and DefaultOperator are 1-based; a 0 gives index -1, which leaves the combo box
    // with no current item.
    comboBox1_->setCurrentIndex(p.DefaultField - 1);
    comboBox2_->setCurrentIndex(p.DefaultOperator - 1);
    searchPanelInUse_ = true;
}

QString TF_PesquisaGlobal5Report::textAt(int row, int column) const {
    if (column < 0 || column >= query_->fieldCount())
        throw dataset::DataSetError("List index out of bounds (" + std::to_string(column) + ")");
    return QString::fromStdString(query_->valueAt(row, column).toText());
}

void TF_PesquisaGlobal5Report::acceptedTexts(QStringList& texts) {
    const int columns = query_->isActive() ? query_->fieldCount() : 0;
    const auto wholeRow = [&](int row) {
        for (int column = 0; column < columns; ++column)
            texts << (row >= 0 ? textAt(row, column) : QString());
    };
    if (!parametrosPesquisa.utilizaMultiplasSelecao) {
        // Without multi-selection, every column of the current row is returned, or one empty text
        // per column when there is no row.
        wholeRow(query_->isActive() ? query_->currentRow() : -1);
        return;
    }
    query_->first();
    const int rows = query_->isActive() ? query_->recordCount() : 0;
    // With exactly one row, the whole row is returned whether or not it is marked.
    if (rows == 1) {
        wholeRow(0);
        return;
    }
    const int sel = selectionField();
    for (int row = 0; row < rows; ++row) {
        // A row counts as marked when its selection field reads "1"; its text is taken at query
        // column ResultField.
        if (sel >= 0 && query_->valueAt(row, sel).toText() == "1")
            texts << textAt(row, parametrosPesquisa.ResultField);
    }
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    const dataset::QueryCloser closeAtEnd(*query_);
    std::optional<QStringList> result;
    try {
        prepareUse();
        if (exec() == QDialog::Accepted) {
            // The list exists as soon as the dialog is accepted, so an acceptance returns a list
            // even if no texts are added.
            result = QStringList(); // what was built stays if building fails
            acceptedTexts(*result);
        }
    } catch (...) {
        // Swallowed: a report filter that cannot be offered simply returns nothing.
    }
    // The parameters are reset after each Open, on success and on failure alike, so the next
    // caller starts from the defaults.
    parametrosPesquisa = TParametrosPesquisa();
    return result;
}

} // namespace vorna::search
