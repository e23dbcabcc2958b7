// The layout of a rule page: the banded grid with its whole column table, the side buttons,
// the legend and the selection buttons, and the wiring of their events.
#include "tax/screen/rule_page.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/query.h"
#include "platform/dataset/update_sql.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/module_application.h"
#include "session/database_alias.h"
#include "tax/rules/rule_workflow.h"
#include "tax/screen/rule_export_menu.h"
#include "tax/screen/rule_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::tax {
namespace {

// Builds one 28×28 auto-raised side button with an icon from the application style. Its object
// name comes from the tax description, so the IBS and CBS buttons are told apart by name.
QToolButton* glyphButton(QWidget* parent, const QString& name, const QString& hint,
                         QStyle::StandardPixmap pixmap) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(QApplication::style()->standardIcon(pixmap));
    b->setAutoRaise(true);
    b->setFixedSize(28, 28);
    return b;
}

// The three list editors share the look-up combo and both search editors share the button edit.
// None and any other value give no editor.
ui::GridEditorKind editorKind(ColumnEditor e) {
    switch (e) {
    case ColumnEditor::CheckBox:
        return ui::GridEditorKind::CheckBox;
    case ColumnEditor::LevelList:
    case ColumnEditor::ActivityList:
    case ColumnEditor::ClassTribList:
        return ui::GridEditorKind::LookupCombo;
    case ColumnEditor::TextWithSearch:
    case ColumnEditor::SearchOnly:
        return ui::GridEditorKind::ButtonEdit;
    case ColumnEditor::Date:
        return ui::GridEditorKind::Date;
    case ColumnEditor::Text:
        return ui::GridEditorKind::Text;
    case ColumnEditor::None:
        break;
    }
    return ui::GridEditorKind::None;
}

} // namespace

// The order matters: the query and its update statements come first, then the workflow and data
// source over them, then the event hooks. The grid is built next, because the export menu reads
// the page's grid and its columns. The side buttons and the bottom row follow.
RulePage::RulePage(const TaxDescription& tax, RuleScreen& screen, const RuleLookups& lookups,
                   QWidget* parent)
    : QWidget(parent), tax_(tax), screen_(screen), cClassiTrib_(lookups.cClassiTrib),
      cnae_(lookups.cnae) {
    setObjectName(tax.tabName);

    query_ = new dataset::Query(this);
    query_->setObjectName(tax.queryName);
    query_->setDatabaseName(session::databaseAlias());
    query_->setSql(tax.querySql);
    // With cached updates, inserts, edits and deletes stay in the query until the apply step sends
    // them all in one transaction.
    query_->setCachedUpdates(true);
    update_ = new dataset::UpdateSql(this);
    update_->setObjectName(tax.updateName);
    update_->insertSql = tax.insertSql;
    update_->modifySql = tax.modifySql;
    update_->deleteSql = tax.deleteSql;
    query_->setUpdateObject(update_);
    // The workflow is built over the query before any event hook is set, so the page's handlers
    // can reach it as soon as events fire.
    workflow_ = std::make_unique<RuleWorkflow>(tax_, *query_, screen.selectionOnlyPost());
    dataSource_ = new dataset::DataSource(this);
    dataSource_->setObjectName(tax.dataSourceName);
    dataSource_->setDataSet(query_);

    levelQuery_ = new dataset::Query(this);
    levelQuery_->setObjectName(tax.levelQueryName);
    levelQuery_->setDatabaseName(session::databaseAlias());
    levelQuery_->setSql(tax.levelSql);
    levelDataSource_ = new dataset::DataSource(this);
    levelDataSource_->setObjectName(tax.levelDataSourceName);
    levelDataSource_->setDataSet(levelQuery_);

    // Each query event is routed to the page method of the same name. The destructor clears these
    // hooks again.
    query_->afterOpen = [this](dataset::Query&) { afterOpen(); };
    query_->afterInsert = [this](dataset::Query&) { afterInsert(); };
    query_->afterEdit = [this](dataset::Query&) { afterEdit(); };
    query_->beforePost = [this](dataset::Query&) { beforePost(); };
    query_->afterPost = [this](dataset::Query&) { afterPost(); };
    query_->afterDelete = [this](dataset::Query&) { afterDelete(); };
    // Every state change of the rule data source runs the button and column rule through
    // ui::guarded.
    connect(dataSource_, &dataset::DataSource::stateChanged, this,
            [this] { ui::guarded([this] { stateChange(); }); });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    auto* gridBox = new QWidget(this);
    gridBox->setObjectName(tax.gridName);
    auto* gridLayout = new QVBoxLayout(gridBox);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    grid_ = new ui::BandedGrid(gridBox);
    grid_->setObjectName(tax.viewName);
    gridLayout->addWidget(grid_);
    buildGrid(lookups);
    // This must follow buildGrid, since the menu's actions export the grid's visible captioned
    // columns.
    installRuleExportMenu(*this);
    top->addWidget(gridBox, 1);

    auto* side = new QWidget(this);
    side->setObjectName("Pn_Botoes" + tax.name);
    buildButtons(side);
    top->addWidget(side);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top, 1);
    layout->addWidget(buildBottom());
}

RulePage::~RulePage() {
    // The query's events reach this page; close it while the page is still whole.
    query_->afterOpen = nullptr;
    query_->afterInsert = nullptr;
    query_->afterEdit = nullptr;
    query_->beforePost = nullptr;
    query_->afterPost = nullptr;
    query_->afterDelete = nullptr;
    // Dropping the data source's connections to this page stops a state change during teardown
    // from calling stateChange on a half-destroyed page.
    disconnect(dataSource_, nullptr, this, nullptr);
}

// Bands are added before columns because each column names its band by position in the tax
// description's band list. bandIndex maps that position to the grid's own band number.
void RulePage::buildGrid(const RuleLookups& lookups) {
    grid_->setDataSource(dataSource_);
    grid_->setImmediatePost(false);
    std::vector<int> bandIndex;
    for (size_t i = 0; i < tax_.bands.size(); ++i) {
        const RuleBand& b = tax_.bands[i];
        bandIndex.push_back(grid_->addBand({b.caption, i == 0, b.headerColor, b.width}));
    }
    for (const RuleColumn& c : tax_.columns) {
        ui::GridColumnSpec definition;
        definition.name = tax_.columnObjectName(c);
        definition.fieldName = c.field;
        definition.caption = c.caption;
        // c.band must be a valid position in tax_.bands, since it is used unchecked as an index.
        definition.band = bandIndex[static_cast<size_t>(c.band)];
        definition.width = c.width;
        definition.longestTexts = c.longestTexts;
        definition.editor = editorKind(c.editor);
        // Only columns marked Always are editable in the grid definition. Every other editability
        // is left non-editable here.
        definition.editable = c.editable == Editability::Always;
        definition.visible = c.visible;
        // The list editors convert typed text to upper case and bind a look-up query by key and
        // display fields. The IBS activity list sets no sort field and does not open on a key
        // press; the CBS one sorts by code and opens on any key.
        switch (c.editor) {
        case ColumnEditor::LevelList:
            definition.upperCase = true;
            definition.lookup.query = levelQuery_;
            definition.lookup.keyField = "NIVEL";
            definition.lookup.displayField = "DESCRICAO";
            definition.lookup.listColumns = {{QStringLiteral("Descrição"), "DESCRICAO", 200, 0},
                                             {QStringLiteral("Nível"), "NIVEL", 0, 0}};
            definition.lookup.sortField = "NIVEL";
            definition.lookup.dropDownOnKeyPress = tax_.levelListOpensOnKey;
            break;
        case ColumnEditor::ActivityList:
            definition.upperCase = true;
            definition.lookup.query = lookups.cnae;
            definition.lookup.keyField = "ID_CNAE";
            definition.lookup.displayField = "CODIGO_CNAE";
            if (tax_.tax == Tax::IBS) {
                definition.lookup.listColumns = {{"CNAE", "CODIGO_CNAE", 0, 0},
                                                 {QStringLiteral("Descrição"), "DESCRICAO", 0, 200},
                                                 {QStringLiteral("Cód. CNAE"), "ID_CNAE", 0, 30}};
            } else {
                definition.lookup.listColumns = {{"CNAE", "CODIGO_CNAE", 0, 0},
                                                 {QStringLiteral("Descrição"), "DESCRICAO", 100, 0},
                                                 {QStringLiteral("Cód. CNAE"), "ID_CNAE", 0, 0}};
                definition.lookup.sortField = "CODIGO_CNAE";
                definition.lookup.dropDownOnKeyPress = true;
            }
            break;
        case ColumnEditor::ClassTribList:
            definition.upperCase = true;
            definition.lookup.query = lookups.cClassiTrib;
            definition.lookup.keyField = "ID_CCLASSTRIB";
            definition.lookup.displayField = "CCLASS_TRIB";
            definition.lookup.listColumns = {
                {"cClassTrib", "CCLASS_TRIB", 0, 45},
                {"CST", "CODIGO_SIT_TRIBUTARIA_IBSCBS", 0, 45},
                {QStringLiteral("Descrição CST"), "DESCRICAO_CST", 300, 200},
                {QStringLiteral("Cód. cClassifTrib"), "ID_CCLASSTRIB", 0, 45},
                {"Vigente", "VIGENTE", 100, 40}};
            definition.lookup.sortField = "ID_CCLASSTRIB";
            break;
        case ColumnEditor::TextWithSearch:
            definition.upperCase = true;
            break;
        case ColumnEditor::SearchOnly:
            // A search-only column takes no typed text, so its value changes only through its
            // button.
            definition.textReadOnly = true;
            break;
        default:
            break;
        }
        grid_->addColumn(definition);
    }

    // Columns are found by name suffix, and a tax whose column table lacks one simply gets no
    // handler for it.
    if (auto* c = column("DESCRICAO_REGRA_NIVEL")) {
        c->onCloseUp = [this](int, const engine::Value& key) { regraCloseUp(key); };
        c->onValidate = [this](int, engine::Value& value) { regraValidate(value); };
        c->onAccepted = [this](int, const engine::Value&) { regraAccepted(); };
    }
    if (auto* c = column("SELECIONADO"))
        c->onCheckToggled = [this](int, const engine::Value&) { onMarkChanged(); };
    for (const TypedRate& rate : tax_.typedRates) {
        if (auto* c = column(rate.field)) {
            // The field name is copied into the lambda, so each rate column's handler keeps its
            // own field after the loop variable is gone.
            const QString f = rate.field;
            c->onValidate = [this, f](int, engine::Value& value) { aliquotaValidate(f, value); };
        }
    }
    grid_->setCellStyleCallback([this](int row, const ui::GridColumn& column,
                                       ui::CellStyle& style) { paintCell(row, column, style); });
    // The two taxes spell this column's suffix with different case, "ID_CCLASSTRIB" for IBS and
    // "ID_cCLASSTRIB" otherwise. The suffix must match the column object name exactly, or no
    // handler is attached.
    const QString classTrib = tax_.tax == Tax::IBS ? "ID_CCLASSTRIB" : "ID_cCLASSTRIB";
    if (auto* c = column(classTrib)) {
        c->onValidate = [this](int, engine::Value& value) { cClassTribValidate(value); };
        c->onCloseUp = [this](int, const engine::Value&) { cClassTribCloseUp(); };
    }
    // Runs last, after every column and its handlers exist.
    wireLookups();
}

void RulePage::buildButtons(QWidget* side) {
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(2, 0, 2, 0);
    auto* s = QApplication::style();
    Q_UNUSED(s);
    btnNovo = glyphButton(side, tax_.btnNovo, "Adiciona registro ", QStyle::SP_FileIcon);
    btnModifica = glyphButton(side, tax_.btnModifica, "Modifica registro ",
                              QStyle::SP_FileDialogDetailedView);
    btnExcluir = glyphButton(side, tax_.btnExcluir, "Exclui registro ", QStyle::SP_TrashIcon);
    btnGravar = glyphButton(side, tax_.btnGravar, "Gravar registro ", QStyle::SP_DialogSaveButton);
    btnCancelar = glyphButton(side, tax_.btnCancelar, QStringLiteral("Cancelar Edição"),
                              QStyle::SP_DialogCancelButton);
    for (QToolButton* b : {btnNovo, btnModifica, btnExcluir, btnGravar, btnCancelar})
        layout->addWidget(b);
    layout->addStretch(1);
    // Only "Novo" starts enabled. The other four wait for stateChange, which runs on each state
    // change of the data source.
    btnModifica->setEnabled(false);
    btnExcluir->setEnabled(false);
    btnGravar->setEnabled(false);
    btnCancelar->setEnabled(false);

    // Every button's command runs through ui::guarded.
    connect(btnNovo, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { insertRule(); }); });
    connect(btnModifica, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { editRule(); }); });
    connect(btnExcluir, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { deleteMarked(); }); });
    connect(btnGravar, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { saveRule(); }); });
    connect(btnCancelar, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { cancelEdit(); }); });
}

QWidget* RulePage::buildBottom() {
    auto* bottom = new QWidget(this);
    auto* layout = new QHBoxLayout(bottom);
    layout->setContentsMargins(0, 2, 0, 0);

    // The three entries follow SelectionMode's values (Select 0, Deselect 1, Invert 2). The cast
    // at 1038 turns the loop index into the mode on that basis, so reordering either list changes
    // which command a button runs.
    const QString hints[3] = {"Selecionar Todos", "Desmarcar Todos",
                              QStringLiteral("Inverter Seleção")};
    const QStyle::StandardPixmap glyphs[3] = {
        QStyle::SP_DialogApplyButton, QStyle::SP_DialogResetButton, QStyle::SP_BrowserReload};
    for (int i = 0; i < 3; ++i) {
        selectionButtons[i] = glyphButton(bottom, tax_.selectionButtons[i], hints[i], glyphs[i]);
        layout->addWidget(selectionButtons[i]);
        const auto mode = static_cast<SelectionMode>(i);
        connect(selectionButtons[i], &QToolButton::clicked, this,
                [this, mode] { ui::guarded([this, mode] { changeMarks(mode); }); });
    }
    layout->addSpacing(20);

    // A fixed red square stands next to the bold caption about rules whose tax classification has
    // expired.
    legendSquare = new QFrame(bottom);
    legendSquare->setObjectName(tax_.legendPanelName);
    legendSquare->setFixedSize(12, 12);
    legendSquare->setAutoFillBackground(true);
    QPalette p = legendSquare->palette();
    p.setColor(QPalette::Window, Qt::red);
    p.setColor(QPalette::WindowText, Qt::red);
    legendSquare->setPalette(p);
    layout->addWidget(legendSquare);
    auto* legend =
        new QLabel(QStringLiteral("Regras com Classificação Tributária Expirada"), bottom);
    legend->setObjectName("Lbl_Legenda" + tax_.name);
    QFont f = legend->font();
    f.setBold(true);
    legend->setFont(f);
    layout->addWidget(legend);
    layout->addStretch(1);
    return bottom;
}

// The name is a suffix: "ALIQUOTA_UF" looks up the tax's view name followed by "ALIQUOTA_UF". The
// result is null when the grid has no such column.
ui::GridColumn* RulePage::column(const QString& name) const {
    return grid_->columnByName(tax_.viewName + name);
}

} // namespace vorna::tax
