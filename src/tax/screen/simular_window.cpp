/*
 * Builds the simulation window: an operation box whose fields feed pickedOperation, and two panels
 * of the same shape, one per tax, each with a verdict label, a two-column table of the winning
 * rule and a table with one line per look-up. The state, municipality and classification are kept
 * in uf_, municipio_ and classificacao_ rather than read back from the field texts. For that
 * reason ufValidate runs before the municipality search and before a simulation, so that a state
 * typed but not yet confirmed still counts. simularClick runs simulate once per tax on the same
 * operation, and showSimulation stores each result in its panel; the double-click handlers read it
 * from there to pass the winning rule to showRule_.
 */
#include "tax/screen/simular_window.h"

#include "platform/ui/grid_editor_button_edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/module_application.h"
#include "session/helper_routines.h"
#include "tax/screen/config_date_edit.h"
#include "tax/screen/copy_lookup_list.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorna::tax {
namespace {

// Any tax other than IBS gets "CBS". The suffix goes into the group box caption and into every
// object name of the panel, for example "Gb_IBS" and "Lbl_ResultadoCBS".
QString panelSuffix(Tax tax) {
    return tax == Tax::IBS ? QStringLiteral("IBS") : QStringLiteral("CBS");
}

// The buddy binds the label to its field, and the grid layout places the label in the column to
// the left of that field.
QLabel* caption(const QString& name, const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

// Every column at least as wide as its caption, so that no caption is cut.
void widenToCaptions(QTableWidget* t) {
    // At creation the table has no rows, so only the header's size hint can widen a column here.
    for (int c = 0; c < t->columnCount(); ++c)
        t->setColumnWidth(c,
                          std::max(t->columnWidth(c), t->horizontalHeader()->sectionSizeHint(c)));
}

// Builds a read-only table that selects a whole row at a time, with no row header; its last column
// stretches to fill what is left of the width. The header viewport takes the table name plus
// "_Cabecalho", for example "Grd_RegraIBS_Cabecalho".
QTableWidget* table(const QString& name, const QStringList& captions, QWidget* parent) {
    auto* t = new QTableWidget(0, int(captions.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(captions);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setWordWrap(false);
    t->setTextElideMode(Qt::ElideNone);
    t->horizontalHeader()->setStretchLastSection(true);
    t->horizontalHeader()->viewport()->setObjectName(name + QStringLiteral("_Cabecalho"));
    widenToCaptions(t);
    return t;
}

// Fills a table with texts; every column is as wide as its longest text, so nothing is cut
// (the table scrolls sideways instead).
void fill(QTableWidget* t, const std::vector<QStringList>& rows, int boldRow = -1) {
    // clearContents deletes the old items but keeps the row count, so setRowCount must follow to
    // match the new rows. A row with fewer texts than columns leaves its last cells empty, and
    // texts beyond columnCount are dropped. The default boldRow of -1 matches no row, so no row is
    // made bold.
    t->clearContents();
    t->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size() && c < t->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(rows[size_t(r)][c]);
            if (r == boldRow) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            t->setItem(r, c, item);
        }
    // Resizing after filling fits the new texts. With no wrapping and no eliding, a long text
    // widens its column, and the table scrolls instead of cutting it.
    t->resizeColumnsToContents();
    t->resizeRowsToContents();
}

std::optional<qint64> keyOf(const engine::Value& v) {
    if (v.isNull())
        return std::nullopt;
    return static_cast<qint64>(v.toDouble());
}

} // namespace

TF_ParametrosIBS_CBS_IS_Simular::TF_ParametrosIBS_CBS_IS_Simular(
    const ui::LookupSettings& activities, ShowRule showRule, QWidget* parent)
    : QWidget(parent, Qt::Window), showRule_(std::move(showRule)) {
    setObjectName(QStringLiteral("F_ParametrosIBS_CBS_IS_Simular"));
    setWindowTitle(QStringLiteral("Simular regra aplicável"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildOperation());
    auto* results = new QWidget(this);
    results->setObjectName(QStringLiteral("Pn_Resultados"));
    auto* side = new QHBoxLayout(results);
    side->setContentsMargins(0, 0, 0, 0);
    ibsPanel = buildPanel(Tax::IBS);
    cbsPanel = buildPanel(Tax::CBS);
    // buildPanel parents each box to the window itself; here the boxes move into the results
    // widget, which takes the stretch factor 1 so that the panels get the spare height.
    ibsPanel.box->setParent(results);
    cbsPanel.box->setParent(results);
    side->addWidget(ibsPanel.box);
    side->addWidget(cbsPanel.box);
    layout->addWidget(results, 1);
    Btn_Fechar = new QPushButton(QStringLiteral("Fechar"), this);
    Btn_Fechar->setObjectName(QStringLiteral("Btn_Fechar"));
    Btn_Fechar->setAutoDefault(false);
    layout->addWidget(Btn_Fechar, 0, Qt::AlignRight);
    connect(Btn_Fechar, &QPushButton::clicked, this, &QWidget::close);
    // With a WindowShortcut context, Escape closes the window from whichever child has the focus,
    // just as the Fechar button does.
    auto* escape = new QAction(QStringLiteral("Fechar"), this);
    escape->setObjectName(QStringLiteral("Fechar1"));
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    addAction(escape);
    connect(escape, &QAction::triggered, this, &QWidget::close);
    // The lookup settings come from the caller because the CNAE list must match what the grid
    // offers.
    LkC_CNAE->setLookup(activities);
    resize(1280, 720);
}

QWidget* TF_ParametrosIBS_CBS_IS_Simular::buildOperation() {
    auto* box = new QGroupBox(QStringLiteral("Operação"), this);
    box->setObjectName(QStringLiteral("Gb_Operacao"));
    auto* grid = new QGridLayout(box);

    // The state field is upper-cased and limited to two characters. The municipality and NCM
    // fields are read-only as text, so only their search buttons can fill them, and each search
    // stores the key alongside the text.
    Edt_UF = new ui::GridButtonEditEditor(box);
    Edt_UF->setObjectName(QStringLiteral("Edt_UF"));
    Edt_UF->lineEdit()->setObjectName(QStringLiteral("Edt_UF_Texto"));
    Edt_UF->button()->setObjectName(QStringLiteral("Btn_PesquisaUF"));
    Edt_UF->setUpperCase(true);
    Edt_UF->lineEdit()->setMaxLength(2);
    Edt_Municipio = new ui::GridButtonEditEditor(box);
    Edt_Municipio->setObjectName(QStringLiteral("Edt_Municipio"));
    Edt_Municipio->lineEdit()->setObjectName(QStringLiteral("Edt_Municipio_Texto"));
    Edt_Municipio->button()->setObjectName(QStringLiteral("Btn_PesquisaMunicipio"));
    Edt_Municipio->setTextReadOnly(true);
    LkC_CNAE = new CopyLookupList(box);
    LkC_CNAE->setObjectName(QStringLiteral("LkC_CNAE"));
    Edt_NCM = new ui::GridButtonEditEditor(box);
    Edt_NCM->setObjectName(QStringLiteral("Edt_NCM"));
    Edt_NCM->lineEdit()->setObjectName(QStringLiteral("Edt_NCM_Texto"));
    Edt_NCM->button()->setObjectName(QStringLiteral("Btn_PesquisaNCM"));
    Edt_NCM->setTextReadOnly(true);
    Edt_Data = new ConfigDateEdit(box);
    Edt_Data->setObjectName(QStringLiteral("Edt_Data"));
    // The date starts at the server's date from session::DataHoraServidor, and not at the local
    // clock.
    Edt_Data->setDateOrNull(session::DataHoraServidor().date());
    Btn_Simular = new QPushButton(QStringLiteral("Simular"), box);
    Btn_Simular->setObjectName(QStringLiteral("Btn_Simular"));

    grid->addWidget(caption("Lbl_UF", QStringLiteral("UF Destino"), Edt_UF, box), 0, 0);
    grid->addWidget(Edt_UF, 0, 1);
    grid->addWidget(
        caption("Lbl_Municipio", QStringLiteral("Município Destino"), Edt_Municipio, box), 0, 2);
    grid->addWidget(Edt_Municipio, 0, 3);
    grid->addWidget(caption("Lbl_CNAE", QStringLiteral("CNAE"), LkC_CNAE, box), 1, 0);
    grid->addWidget(LkC_CNAE, 1, 1);
    grid->addWidget(caption("Lbl_NCM", QStringLiteral("NCM/NBS"), Edt_NCM, box), 1, 2);
    grid->addWidget(Edt_NCM, 1, 3);
    grid->addWidget(caption("Lbl_Data", QStringLiteral("Data"), Edt_Data, box), 2, 0);
    grid->addWidget(Edt_Data, 2, 1);
    grid->addWidget(Btn_Simular, 2, 3, Qt::AlignRight);
    grid->setColumnStretch(3, 1);
    Edt_UF->setMinimumWidth(80);
    Edt_Municipio->setMinimumWidth(320);
    LkC_CNAE->setMinimumWidth(130);
    Edt_NCM->setMinimumWidth(130);
    // This tab order is the same list that eventFilter follows for Enter. If either changes,
    // change both so that Tab and Enter keep moving the same way.
    setTabOrder(Edt_UF, Edt_Municipio);
    setTabOrder(Edt_Municipio, LkC_CNAE);
    setTabOrder(LkC_CNAE, Edt_NCM);
    setTabOrder(Edt_NCM, Edt_Data);
    setTabOrder(Edt_Data, Btn_Simular);

    // Only the state can be typed, so only its editingFinished is watched. Each handler runs
    // inside ui::guarded.
    connect(Edt_UF, &ui::GridButtonEditEditor::buttonClicked, this,
            [this] { ui::guarded([this] { ufButtonClick(); }); });
    connect(Edt_UF->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ui::guarded([this] { ufValidate(); }); });
    connect(Edt_Municipio, &ui::GridButtonEditEditor::buttonClicked, this,
            [this] { ui::guarded([this] { municipioButtonClick(); }); });
    connect(Edt_NCM, &ui::GridButtonEditEditor::buttonClicked, this,
            [this] { ui::guarded([this] { classificacaoButtonClick(); }); });
    connect(Btn_Simular, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { simularClick(); }); });
    // The filter on every field lets Enter move between fields, as described at eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{Edt_UF, Edt_Municipio, LkC_CNAE, Edt_NCM,
                                                      Edt_Data, Btn_Simular})
        w->installEventFilter(this);
    return box;
}

// Each lambda captures the tax rather than the panel. The TaxPanel built here is a local that gets
// copied into ibsPanel or cbsPanel, so handlers must look the panel up through the member when the
// click happens.
TF_ParametrosIBS_CBS_IS_Simular::TaxPanel TF_ParametrosIBS_CBS_IS_Simular::buildPanel(Tax tax) {
    const QString suffix = panelSuffix(tax);
    TaxPanel panel;
    panel.box = new QGroupBox(suffix, this);
    panel.box->setObjectName(QStringLiteral("Gb_") + suffix);
    auto* layout = new QVBoxLayout(panel.box);
    panel.verdict = new QLabel(panel.box);
    panel.verdict->setObjectName(QStringLiteral("Lbl_Resultado") + suffix);
    panel.verdict->setWordWrap(true);
    panel.verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel.winner = table(QStringLiteral("Grd_Regra") + suffix,
                         {QStringLiteral("Campo"), QStringLiteral("Valor")}, panel.box);
    panel.winner->setToolTip(QStringLiteral("Clique duas vezes para ver a regra na grade"));
    panel.explanation = table(QStringLiteral("Grd_Explicacao") + suffix,
                              {QStringLiteral("Nível"), QStringLiteral("Regra"),
                               QStringLiteral("Chaves procuradas"), QStringLiteral("Resultado")},
                              panel.box);
    auto* explanationCaption = new QLabel(QStringLiteral("Como a regra foi escolhida"), panel.box);
    explanationCaption->setObjectName(QStringLiteral("Lbl_Explicacao") + suffix);
    layout->addWidget(panel.verdict);
    layout->addWidget(panel.winner, 3);
    layout->addWidget(explanationCaption);
    layout->addWidget(panel.explanation, 2);
    connect(panel.winner, &QTableWidget::cellDoubleClicked, this,
            [this, tax] { ui::guarded([this, tax] { showWinner(tax); }); });
    connect(panel.explanation, &QTableWidget::cellDoubleClicked, this, [this, tax](int row, int) {
        ui::guarded([this, tax, row] {
            const TaxPanel& p = tax == Tax::IBS ? ibsPanel : cbsPanel;
            // Only a double click on the explanation line flagged as winner opens the rule. A row
            // beyond the stored explanation, or any click before a first simulation, does nothing.
            if (p.shown && row < int(p.shown->explanation.size()) &&
                p.shown->explanation[size_t(row)].winner)
                showWinner(tax);
        });
    });
    return panel;
}

// Clears both the stored key and the shown text, so that pickedOperation no longer sends a
// municipality.
void TF_ParametrosIBS_CBS_IS_Simular::limpaMunicipio() {
    municipio_.reset();
    Edt_Municipio->setText(QString());
}

// A municipality belongs to the state it was searched under: another state takes it away, and
// the user is told why rather than finding the field empty.
void TF_ParametrosIBS_CBS_IS_Simular::trocaUf(const QString& uf) {
    // The old text is kept only when a municipality was actually picked. Switching from one state
    // to another therefore removes it and shows municipioRetirado with that text. An empty uf
    // clears the state as well.
    const QString municipio = municipio_ ? Edt_Municipio->text() : QString();
    limpaMunicipio();
    uf_ = uf;
    Edt_UF->setText(uf_);
    if (!municipio.isEmpty())
        ui::showInformation(municipioRetirado(municipio, uf_), this);
}

void TF_ParametrosIBS_CBS_IS_Simular::ufButtonClick() {
    // A cancelled search changes nothing. Picking the same state again only writes uf_ back into
    // the field, in case its text had been edited.
    const std::optional<QString> picked = searchState();
    if (!picked)
        return;
    if (*picked != uf_)
        trocaUf(*picked);
    else
        Edt_UF->setText(uf_);
}

void TF_ParametrosIBS_CBS_IS_Simular::ufValidate() {
    // The typed text is trimmed and upper-cased before the comparison, so " sp" matches a stored
    // "SP" and nothing happens.
    const QString typed = Edt_UF->text().trimmed().toUpper();
    if (typed == uf_)
        return;
    // An unknown state empties the field without a message of its own, as in the grid.
    trocaUf(existingState(typed));
}

void TF_ParametrosIBS_CBS_IS_Simular::municipioButtonClick() {
    // The state is checked first, so the search always runs under a confirmed uf_. With no state,
    // the user gets municipioSemUf and no search opens.
    ufValidate();
    if (uf_.isEmpty()) {
        ui::showInformation(municipioSemUf(), this);
        return;
    }
    const std::optional<KeyPick> city = searchMunicipality(uf_);
    if (!city)
        return;
    municipio_ = city;
    Edt_Municipio->setText(QString::fromStdString(city->shown.toText()));
}

void TF_ParametrosIBS_CBS_IS_Simular::classificacaoButtonClick() {
    // A cancelled search keeps the previous classification.
    const std::optional<KeyPick> picked = searchClassification();
    if (!picked)
        return;
    classificacao_ = picked;
    Edt_NCM->setText(QString::fromStdString(picked->shown.toText()));
}

Operation TF_ParametrosIBS_CBS_IS_Simular::pickedOperation() const {
    // Any field left unpicked stays empty in the Operation. A date that is empty or does not parse
    // stays an invalid QDate, and simularClick replaces it.
    Operation op;
    op.state = uf_;
    if (municipio_)
        op.municipality = keyOf(municipio_->key);
    if (LkC_CNAE->hasEntry())
        op.activity = keyOf(LkC_CNAE->currentKey());
    if (classificacao_)
        op.classification = keyOf(classificacao_->key);
    op.date = Edt_Data->typedDate();
    return op;
}

void TF_ParametrosIBS_CBS_IS_Simular::simularClick() {
    ufValidate();
    // Text that is not a real date in the dd/mm/aaaa format stops the simulation with a warning
    // and returns the focus to the date, so neither panel changes.
    if (!Edt_Data->holdsValidText() || (!Edt_Data->isEmpty() && !Edt_Data->typedDate().isValid())) {
        ui::showWarning(QStringLiteral("Data inválida. Informe uma data existente no formato "
                                       "dd/mm/aaaa."),
                        this);
        Edt_Data->setFocus();
        return;
    }
    Operation op = pickedOperation();
    // The server's date is written back into the field, so the user sees which date was simulated.
    if (!op.date.isValid()) { // an emptied date means today
        op.date = session::DataHoraServidor().date();
        Edt_Data->setDateOrNull(op.date);
    }
    // The texts go along with the operation so that results can name what the user chose; the CNAE
    // text is sent only when an entry is picked.
    const OperationTexts texts{uf_, Edt_Municipio->text(),
                               LkC_CNAE->hasEntry() ? LkC_CNAE->currentText() : QString(),
                               Edt_NCM->text()};
    // Both taxes are simulated on the same Operation and texts, and each result fills its own
    // panel.
    showSimulation(ibsPanel, simulate(ibs(), op, texts));
    showSimulation(cbsPanel, simulate(cbs(), op, texts));
}

void TF_ParametrosIBS_CBS_IS_Simular::showSimulation(TaxPanel& panel, TaxSimulation simulation) {
    // The winner table gets one caption/value row per field. The explanation table gets one row
    // per look-up line, and the winning line is bold; if several lines were flagged, the last one
    // is bold. The simulation is stored only after both tables are filled, so the double-click
    // handlers always work on what is on screen.
    panel.verdict->setText(simulation.verdict);
    std::vector<QStringList> rows;
    for (const ShownField& f : simulation.winner)
        rows.push_back({f.caption, f.text});
    fill(panel.winner, rows);
    rows.clear();
    int winnerRow = -1;
    for (const ExplanationLine& line : simulation.explanation) {
        if (line.winner)
            winnerRow = int(rows.size());
        rows.push_back({QString::number(line.level), line.levelName, line.keys, line.finding});
    }
    fill(panel.explanation, rows, winnerRow);
    panel.shown = std::move(simulation);
}

void TF_ParametrosIBS_CBS_IS_Simular::showWinner(Tax tax) {
    const TaxPanel& panel = tax == Tax::IBS ? ibsPanel : cbsPanel;
    // Nothing happens when no simulation is shown, when it found no rule, or when no callback was
    // given.
    if (!panel.shown || !panel.shown->resolution.rule || !showRule_)
        return;
    showRule_(tax, *panel.shown->resolution.rule);
}

// Enter moves on to the next field as in the grid, and on the button runs the simulation.
bool TF_ParametrosIBS_CBS_IS_Simular::eventFilter(QObject* watched, QEvent* event) {
    // Enter or Return on the Simular button clicks it, so the simulation runs through the guarded
    // clicked slot. On the state field, ufValidate runs directly, since editingFinished may not
    // fire when a search window took the activation. Enter is always consumed on these widgets, so
    // none of them handles it itself; any other key goes on to QWidget.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Btn_Simular) {
                Btn_Simular->click();
                return true;
            }
            if (watched == Edt_UF) // also when the window has lost its activation to a search
                ui::guarded([this] { ufValidate(); });
            const QList<QWidget*> order = {Edt_UF,  Edt_Municipio, LkC_CNAE,
                                           Edt_NCM, Edt_Data,      Btn_Simular};
            // indexOf returns -1 for a widget not in the list, and Btn_Simular, the last entry,
            // has already been handled above, so the focus never wraps around.
            const qsizetype at = order.indexOf(static_cast<QWidget*>(watched));
            if (at >= 0 && at + 1 < order.size())
                order[at + 1]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorna::tax
