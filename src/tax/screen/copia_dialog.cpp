/*
 * Builds a dialog in which the user ticks which parts of a copy destination to set (level, state,
 * municipality, activity, classification) and picks each value from a CopyLookupList over the
 * dialog's own read-only query. A box's toggled signal runs its handler, which reopens that box's
 * query and shows or hides its list. Picking a level presets and locks the key boxes from the
 * tax's level rules, and picking a state narrows the municipality query. TipoImposto must be set
 * before showing, because FormShow binds the level list to it. destino() reads each ticked value
 * from its query's current row, which each list keeps on its shown entry.
 */
#include "tax/screen/copia_dialog.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/messages.h"
#include "platform/ui/module_application.h"
#include "session/database_alias.h"
#include "tax/rules/copy_statements.h"
#include "tax/rules/rule_statements.h"
#include "tax/screen/copy_lookup_list.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::tax {
namespace {

// Created with the dialog as owner and bound to the session's database, but not opened: FormShow
// and the box handlers open each query when it is needed.
dataset::Query* readOnlyQuery(QObject* owner, const QString& name, const QStringList& sql) {
    auto* q = new dataset::Query(owner);
    q->setObjectName(name);
    q->setDatabaseName(session::databaseAlias());
    q->setSql(sql);
    return q;
}

dataset::DataSource* dataSource(QObject* owner, const QString& name, dataset::Query* query) {
    auto* ds = new dataset::DataSource(owner);
    ds->setObjectName(name);
    ds->setDataSet(query);
    return ds;
}

// The key field is what each entry stands for, and the display field is what the closed list
// shows. A column given without a positive width is sized to its contents when the list drops
// down.
ui::LookupSettings lookup(dataset::Query* query, const QString& key, const QString& display,
                          QList<ui::LookupListColumn> columns, const QString& sortField) {
    ui::LookupSettings s;
    s.query = query;
    s.keyField = key;
    s.displayField = display;
    s.listColumns = std::move(columns);
    s.sortField = sortField;
    return s;
}

// The constructor builds this on the IBS query, and FormShow builds it again on the level query of
// the tax in use.
ui::LookupSettings levelLookup(dataset::Query* query) {
    return lookup(
        query, "NIVEL", "DESCRICAO",
        {{QStringLiteral("Descrição"), "DESCRICAO", 200}, {QStringLiteral("Nível"), "NIVEL"}},
        "NIVEL");
}

} // namespace

TF_ParametrosIBS_CBS_IS_Copia::TF_ParametrosIBS_CBS_IS_Copia(QWidget* parent) : TFilter5(parent) {
    setObjectName("F_ParametrosIBS_CBS_IS_Copia");
    setWindowTitle("Copiar Regras de IBS e CBS");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(611, 237);

    SpeedButton2->setText("&Copiar");
    SpeedButton2->setToolTip(QStringLiteral("Fazer a cópia das Regras selecionadas"));
    SpeedButton1->setText("&Sair");

    Qr_RegraIBS = readOnlyQuery(this, "Qr_RegraIBS", sql::regraIbs());
    Qr_RegraCBS = readOnlyQuery(this, "Qr_RegraCBS", sql::regraCbs());
    Qr_Uf = readOnlyQuery(this, "Qr_Uf", sql::uf());
    Qr_Cidade = readOnlyQuery(this, "Qr_Cidade", sql::copiaCidade());
    Qr_Cidade->setParam("UF", std::string());
    Qr_CNAE = readOnlyQuery(this, "Qr_CNAE", sql::cnae());
    Qr_NCM = readOnlyQuery(this, "Qr_NCM", sql::copiaNcm());
    DS_Regra = dataSource(this, "DS_Regra", Qr_RegraIBS);
    DS_UF = dataSource(this, "DS_UF", Qr_Uf);
    DS_Cidade = dataSource(this, "DS_Cidade", Qr_Cidade);
    DS_CNAE = dataSource(this, "DS_CNAE", Qr_CNAE);
    DS_NCM = dataSource(this, "DS_NCM", Qr_NCM);

    clientLayout()->setContentsMargins(10, 10, 10, 10);
    GroupBox1 = new QGroupBox(
        QStringLiteral("Copiar os registros selecionados para o seguinte DESTINO"), clientArea());
    GroupBox1->setObjectName("GroupBox1");
    QFont bold = GroupBox1->font();
    bold.setBold(true);
    GroupBox1->setFont(bold);
    clientLayout()->addWidget(GroupBox1);
    auto* rows = new QGridLayout(GroupBox1);
    rows->setColumnStretch(1, 1);

    const QFont plain = font();
    // Adds one grid row: the tick box goes in column 0 and its list goes in the stretching column
    // 1, hidden until the box is ticked.
    const auto row = [&](int at, const char* boxName, const QString& caption, const char* listName,
                         const ui::LookupSettings& settings) {
        auto* box = new QCheckBox(caption, GroupBox1);
        box->setObjectName(boxName);
        box->setFont(plain);
        auto* list = new CopyLookupList(GroupBox1);
        list->setObjectName(listName);
        list->setFont(plain);
        list->setLookup(settings);
        list->hide();
        rows->addWidget(box, at, 0);
        rows->addWidget(list, at, 1);
        return std::pair{box, list};
    };
    std::tie(CbRegra, LkCRegra) = row(0, "CbRegra", "Regra", "LkCRegra", levelLookup(Qr_RegraIBS));
    std::tie(CbUfDestino, LkbUFDestino) =
        row(1, "CbUfDestino", " UF Destino", "LkbUFDestino",
            lookup(Qr_Uf, "UF", "NOME", {{"Nome", "NOME", 200}, {QString(), "UF"}}, "UF"));
    std::tie(CbMunicipioDestino, LkCMunicipioDestino) =
        row(2, "CbMunicipioDestino", QStringLiteral("Município Destino"), "LkCMunicipioDestino",
            lookup(Qr_Cidade, "ID_CIDADE", "DESCRICAO",
                   {{QStringLiteral("Descrição"), "DESCRICAO", 300},
                    {QStringLiteral("Cód. Cidade"), "ID_CIDADE", 100}},
                   "DESCRICAO"));
    std::tie(CbCNAE, LkC_CNAE) = row(3, "CbCNAE", "CNAE", "LkC_CNAE",
                                     lookup(Qr_CNAE, "ID_CNAE", "CODIGO_CNAE",
                                            {{"CNAE", "CODIGO_CNAE"},
                                             {QStringLiteral("Descrição"), "DESCRICAO", 300},
                                             {QStringLiteral("Cód. CNAE"), "ID_CNAE", 80}},
                                            "DESCRICAO"));
    std::tie(CbNCM, LkCNCM) =
        row(4, "CbNCM", " NCM", "LkCNCM",
            lookup(Qr_NCM, "ID_CLASSIFICACAO_FISCAL", "CODIGO_NCM",
                   {{"NCM", "CODIGO_NCM"},
                    {QStringLiteral("Descrição"), "DESCRICAO", 300},
                    {QStringLiteral("Cód. Classificação"), "ID_CLASSIFICACAO_FISCAL"}},
                   "DESCRICAO"));
    rows->setRowStretch(5, 1);

    // A box changed by the dialog's own steps runs its handler as a click by the user does.
    const auto onToggle = [this](QCheckBox* box, void (TF_ParametrosIBS_CBS_IS_Copia::*handler)()) {
        connect(box, &QCheckBox::toggled, this,
                [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); });
    };
    // Because toggled also fires for setChecked, presetLevel, markRequiredFields and FormShow
    // reach these handlers too, reopening queries and showing or hiding lists as a click would.
    onToggle(CbRegra, &TF_ParametrosIBS_CBS_IS_Copia::CbRegraClick);
    onToggle(CbUfDestino, &TF_ParametrosIBS_CBS_IS_Copia::CbUfDestinoClick);
    onToggle(CbMunicipioDestino, &TF_ParametrosIBS_CBS_IS_Copia::CbMunicipioDestinoClick);
    onToggle(CbCNAE, &TF_ParametrosIBS_CBS_IS_Copia::CbCNAEClick);
    onToggle(CbNCM, &TF_ParametrosIBS_CBS_IS_Copia::CbNCMClick);
    connect(LkCRegra, &CopyLookupList::closedUp, this,
            [this] { ui::guarded([this] { LkCRegraPropertiesCloseUp(); }); });
    connect(LkbUFDestino, &CopyLookupList::closedUp, this,
            [this] { ui::guarded([this] { LkbUFDestinoPropertiesCloseUp(); }); });
}

TF_ParametrosIBS_CBS_IS_Copia::~TF_ParametrosIBS_CBS_IS_Copia() = default;

const TaxDescription& TF_ParametrosIBS_CBS_IS_Copia::tax() const {
    return TipoImposto == 0 ? ibs() : cbs();
}

dataset::Query* TF_ParametrosIBS_CBS_IS_Copia::levelQuery() const {
    return TipoImposto == 0 ? Qr_RegraIBS : Qr_RegraCBS;
}

// Spontaneous show events come from the window system, such as a restore after minimizing. Only a
// show asked for by the program centres the dialog and runs FormShow.
void TF_ParametrosIBS_CBS_IS_Copia::showEvent(QShowEvent* event) {
    TFilter5::showEvent(event);
    if (event->spontaneous())
        return;
    if (screen())
        move(screen()->availableGeometry().center() - rect().center());
    ui::guarded([this] { FormShow(); });
}

void TF_ParametrosIBS_CBS_IS_Copia::reopenQuery(dataset::Query* query) {
    query->close();
    query->open();
}

void TF_ParametrosIBS_CBS_IS_Copia::FormShow() {
    if (TipoImposto == 0 || TipoImposto == 1) {
        DS_Regra->setDataSet(levelQuery());
        LkCRegra->setLookup(levelLookup(levelQuery()));
    }
    reopenQuery(Qr_RegraIBS);
    reopenQuery(Qr_RegraCBS);
    // setChecked(true) on a box that is already ticked emits no toggled, so the handler is called
    // directly to show the level list either way.
    if (CbRegra->isChecked())
        CbRegraClick();
    else
        CbRegra->setChecked(true);
}

void TF_ParametrosIBS_CBS_IS_Copia::showList(QCheckBox* box, CopyLookupList* list) {
    if (!box->isChecked()) {
        list->hide(); // the last choice stays in its query
        return;
    }
    list->show();
    if (list->isVisibleTo(this) && list->isEnabled())
        list->setFocus();
}

void TF_ParametrosIBS_CBS_IS_Copia::CbRegraClick() {
    showList(CbRegra, LkCRegra);
}

// Ticking reads the state list again so that it offers the rows as they are now, and unticking
// leaves the query as it was. The activity and classification handlers do the same.
void TF_ParametrosIBS_CBS_IS_Copia::CbUfDestinoClick() {
    if (CbUfDestino->isChecked())
        reopenQuery(Qr_Uf);
    showList(CbUfDestino, LkbUFDestino);
}

// Ticking drops any narrowing that a state pick made; a later state pick narrows the list again.
void TF_ParametrosIBS_CBS_IS_Copia::CbMunicipioDestinoClick() {
    if (CbMunicipioDestino->isChecked()) {
        Qr_Cidade->close();
        Qr_Cidade->setParam("UF", std::string()); // every municipality
        Qr_Cidade->open();
    }
    showList(CbMunicipioDestino, LkCMunicipioDestino);
}

void TF_ParametrosIBS_CBS_IS_Copia::CbCNAEClick() {
    if (CbCNAE->isChecked())
        reopenQuery(Qr_CNAE);
    showList(CbCNAE, LkC_CNAE);
}

void TF_ParametrosIBS_CBS_IS_Copia::CbNCMClick() {
    if (CbNCM->isChecked())
        reopenQuery(Qr_NCM);
    showList(CbNCM, LkCNCM);
}

void TF_ParametrosIBS_CBS_IS_Copia::LkbUFDestinoPropertiesCloseUp() {
    // Without a chosen state the list offers every municipality, not those of a state the
    // user cannot see.
    const std::string uf =
        LkbUFDestino->hasEntry() ? Qr_Uf->fieldByName("UF").asString().toStdString() : "";
    // Qr_Uf's current row is the picked state, because the list moves its query to the entry it
    // shows. Reopening resets the municipality list, which keeps its entry only if the new rows
    // still have it.
    Qr_Cidade->close();
    Qr_Cidade->setParam("UF", uf);
    Qr_Cidade->open();
}

// 0 stands for no level: an unknown tax, or a level query that is closed or has no rows. Otherwise
// the level is read from the current row, which LkCRegra keeps on its shown entry.
qint64 TF_ParametrosIBS_CBS_IS_Copia::currentLevel() const {
    if (TipoImposto != 0 && TipoImposto != 1)
        return 0;
    dataset::Query* q = levelQuery();
    if (!q->isActive() || q->isEmpty())
        return 0;
    return q->fieldByName("NIVEL").asInteger();
}

void TF_ParametrosIBS_CBS_IS_Copia::LkCRegraPropertiesCloseUp() {
    presetLevel(currentLevel());
}

// levelKeyBoxes gives four ticks in the order UF, municipality, CNAE, NCM, or none for a level it
// does not describe, in which case the ticks stay as they are. Either way a box ends enabled only
// if it is ticked. With ticks {true, false, false, true}, UF and NCM end ticked and enabled, and
// the other two end cleared and locked.
void TF_ParametrosIBS_CBS_IS_Copia::presetLevel(qint64 level) {
    QCheckBox* boxes[] = {CbUfDestino, CbMunicipioDestino, CbCNAE, CbNCM};
    if (const auto ticks = levelKeyBoxes(tax(), level))
        for (int i = 0; i < 4; ++i)
            boxes[i]->setChecked((*ticks)[i]);
    for (QCheckBox* box : boxes)
        box->setEnabled(box->isChecked());
}

void TF_ParametrosIBS_CBS_IS_Copia::markRequiredFields(qint64 level) {
    QCheckBox* boxes[] = {CbUfDestino, CbMunicipioDestino, CbCNAE, CbNCM};
    // boxes is indexed by the RuleKey value, so its order must follow the enum's order of keys.
    for (RuleKey key : kRuleKeys)
        if (tax().levels.isRequired(level, key))
            boxes[static_cast<int>(key)]->setChecked(true);
}

void TF_ParametrosIBS_CBS_IS_Copia::SpeedButton2Click() {
    setResult(0);
    const std::pair<QCheckBox*, CopyLookupList*> rows[] = {
        {CbRegra, LkCRegra},
        {CbUfDestino, LkbUFDestino},
        {CbMunicipioDestino, LkCMunicipioDestino},
        {CbCNAE, LkC_CNAE},
        {CbNCM, LkCNCM}};
    const bool anyTicked = std::any_of(std::begin(rows), std::end(rows),
                                       [](const auto& r) { return r.first->isChecked(); });
    if (!anyTicked) {
        ui::showWarning(
            QStringLiteral("é necessário selecionar um DESTINO para realização a cópia."), this);
        dataset::abortSilently();
    }
    // The required keys of the chosen level are ticked before the loop, so a required key that the
    // user left unticked is still asked for a value. A ticked row without an entry gets a warning
    // naming its box caption, and the focus moves to its list.
    markRequiredFields(currentLevel());
    for (const auto& [box, list] : rows) {
        if (!box->isChecked() || list->hasEntry())
            continue;
        ui::showWarning(
            QStringLiteral("É necessário selecionar uma \"%1\" como destino.").arg(box->text()),
            this);
        list->setFocus();
        dataset::abortSilently();
    }
    TFilter5::SpeedButton2Click();
}

// Each value is the text of the key field in its query's current row, and fields of unticked boxes
// keep CopyDestination's defaults. The level is read from the level query of the tax in use, not
// from DS_Regra.
CopyDestination TF_ParametrosIBS_CBS_IS_Copia::destino() const {
    const auto chosen = [](dataset::Query* q, const char* field) {
        return q->fieldByName(field).asString();
    };
    CopyDestination d;
    if (CbRegra->isChecked())
        d.level = chosen(levelQuery(), "NIVEL");
    if (CbUfDestino->isChecked())
        d.state = chosen(Qr_Uf, "UF");
    if (CbMunicipioDestino->isChecked())
        d.municipality = chosen(Qr_Cidade, "ID_CIDADE");
    if (CbCNAE->isChecked())
        d.activity = chosen(Qr_CNAE, "ID_CNAE");
    if (CbNCM->isChecked())
        d.classification = chosen(Qr_NCM, "ID_CLASSIFICACAO_FISCAL");
    return d;
}

} // namespace vorna::tax
