// The layout of the parameter screen: toolbar, tabs, lookups and the wait panel.
#include "tax/screen/parametros_form.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/query.h"
#include "platform/dataset/update_sql.h"
#include "platform/ui/module_application.h"
#include "session/database_alias.h"
#include "tax/rules/rule_statements.h"
#include "tax/screen/general_parameters_tab.h"
#include "tax/screen/simulation_hook.h"
#include "tax/screen/wait_panel.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::tax {

// QPointer clears itself when the form is destroyed, so after a modal showing deletes the form
// this reads null.
QPointer<TF_ParametrosIBS_CBS_IS> F_ParametrosIBS_CBS_IS;

namespace {

// Creates a query on the session's alias and a data source bound to it, both parented to `owner`
// so they are destroyed with it. Only the query is returned; the source can be found again by its
// object name.
dataset::Query* lookup(QObject* owner, const QString& name, const QStringList& sql,
                       const QString& sourceName) {
    auto* q = new dataset::Query(owner);
    q->setObjectName(name);
    q->setDatabaseName(session::databaseAlias());
    q->setSql(sql);
    auto* ds = new dataset::DataSource(owner);
    ds->setObjectName(sourceName);
    ds->setDataSet(q);
    return q;
}

} // namespace

// The flags give the parented form its own title bar with minimise, maximise and close buttons.
TF_ParametrosIBS_CBS_IS::TF_ParametrosIBS_CBS_IS(QWidget* parent) : TF_Consult_Form5(parent) {
    setObjectName("F_ParametrosIBS_CBS_IS");
    setWindowTitle(QStringLiteral("Parâmetros IBS/CBS/IS"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    buildLayout();
}

TF_ParametrosIBS_CBS_IS::~TF_ParametrosIBS_CBS_IS() {
    // Pages go first: their queries' events reach back into this form.
    delete ibsPage;
    delete cbsPage;
}

// Order matters: Qr_Config must exist before the general parameters tab takes it by reference, and
// the lookups must exist before the rule pages receive Qr_CNAE and Qr_cClassiTrib.
void TF_ParametrosIBS_CBS_IS::buildLayout() {
    // The detail button is reused as the copy button, its click runs inside ui::guarded, and the
    // print and chart buttons are hidden.
    b_detalhe->setText("&Copiar");
    connect(b_detalhe, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { b_detalheClick(); }); });
    b_imprime->hide();
    b_grafico->hide();

    Qr_Config = lookup(this, "Qr_Config", sql::configQuery(), "DS_Config");
    // Cached updates are switched on, and updConfig supplies the modify statement used when the
    // configuration row is written.
    Qr_Config->setCachedUpdates(true);
    updConfig = new dataset::UpdateSql(this);
    updConfig->setObjectName("updConfig");
    updConfig->modifySql = sql::configModify();
    Qr_Config->setUpdateObject(updConfig);
    // lookup does not return the data source, so it is fetched by the name given above; changing
    // either string leaves DS_Config null.
    DS_Config = findChild<dataset::DataSource*>("DS_Config");
    Qr_Uf = lookup(this, "Qr_Uf", sql::uf(), "DS_UF");
    Qr_Cidade = lookup(this, "Qr_Cidade", sql::cidade(), "DS_Cidade");
    Qr_CNAE = lookup(this, "Qr_CNAE", sql::cnae(), "DS_CNAE");
    Qr_NCM = lookup(this, "Qr_NCM", sql::ncm(), "DS_NCM");
    Qr_cClassiTrib = lookup(this, "Qr_cClassiTrib", sql::cClassiTrib(), "DS_cClassiTrib");

    PgC_Parametros = new QTabWidget(clientArea());
    PgC_Parametros->setObjectName("PgC_Parametros");
    QFont bold = PgC_Parametros->tabBar()->font();
    bold.setBold(true);
    PgC_Parametros->tabBar()->setFont(bold);
    clientLayout()->addWidget(PgC_Parametros);

    // Both rule pages share the same CNAE and classification queries.
    const RuleLookups lookups{Qr_CNAE, Qr_cClassiTrib};
    ibsPage = new RulePage(ibs(), *this, lookups, PgC_Parametros);
    cbsPage = new RulePage(cbs(), *this, lookups, PgC_Parametros);
    // These members are aliases of the pages and of the queries the pages expose.
    TbS_IBS = ibsPage;
    TbS_CBS = cbsPage;
    Qr_IBS = ibsPage->query();
    Qr_CBS = cbsPage->query();
    Qr_RegraIBS = ibsPage->levelQuery();
    Qr_RegraCBS = cbsPage->levelQuery();
    TbS_IS = buildIsTab();
    // The general tab holds a reference to Qr_Config, which this form owns, so the query must
    // outlive the tab.
    parametrosGerais = new GeneralParametersTab(*Qr_Config, PgC_Parametros);
    TbS_ParametrosGerais = parametrosGerais;
    TbS_ParametrosGerais->setObjectName("TbS_ParametrosGerais");

    PgC_Parametros->addTab(TbS_IBS, "IBS");
    PgC_Parametros->addTab(TbS_CBS, "CBS");
    PgC_Parametros->addTab(TbS_IS, "IS");
    PgC_Parametros->addTab(TbS_ParametrosGerais, QStringLiteral("Parâmetros Gerais"));
    // Tab changes made through activatePage set changingTabFromCode_, so only the user's tab
    // changes reopen the chosen tab's data here.
    connect(PgC_Parametros, &QTabWidget::currentChanged, this, [this] {
        if (!changingTabFromCode_)
            ui::guarded([this] { PgC_ParametrosChange(); });
    });

    Pn_StatusMensagem = new WaitPanel(this);
    // Hooks the simulation onto the form, both pages and the tab widget, all of which must already
    // exist at this point.
    installSimulation({*this, *ibsPage, *cbsPage, *PgC_Parametros});
}

QWidget* TF_ParametrosIBS_CBS_IS::buildIsTab() {
    auto* tab = new QWidget(PgC_Parametros);
    tab->setObjectName("TbS_IS");
    auto* layout = new QVBoxLayout(tab);
    auto* notice = new QLabel(
        QStringLiteral("A implementação referente ao Imposto Seletivo (IS) será realizada "
                       "futuramente, assim que as tabelas e definições oficiais forem publicadas "
                       "pelos órgãos competentes."),
        tab);
    notice->setObjectName("Lbl_AvisoIS");
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    QFont f = notice->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    notice->setFont(f);
    QPalette p = notice->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    notice->setPalette(p);
    layout->addWidget(notice);
    return tab;
}

// The form is parented to the main window and recorded in the global pointer before showing; a
// modal showing deletes it on return.
void openParametersScreen(bool modal) {
    auto* form =
        forms::createForm<TF_ParametrosIBS_CBS_IS>(ui::ModuleApplication::instance().mainWindow());
    F_ParametrosIBS_CBS_IS = form;
    form->ExibeTela(modal);
}

} // namespace vorna::tax
