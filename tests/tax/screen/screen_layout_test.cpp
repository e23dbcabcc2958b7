// The screen as laid out: components by name, captions, hints, bands, columns and widths.
#include "screen_driver.h"

#include "platform/dataset/data_source.h"
#include "platform/ui/band_header.h"
#include "tax/screen/wait_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace vorna::testing {
namespace {

using tax::Tax;

// Fixture for the layout tests: it only changes the database the rules' fixture builds, here
// sample host data with the second option set to true, so each test still calls openScreen itself
// and TearDown deletes the form.
class ScreenLayout : public ScreenTest {
protected:
    // Overrides the options the rules' fixture reads in SetUp, so every test here, and
    // ScreenColumns through inheritance, starts on the sample rows that later tests count and
    // colour by row.
    TempDatabaseOptions databaseOptions() const override { return {HostData::Sample, true}; }
};

TEST_F(ScreenLayout, ComponentsCarryTheirNames) {
    openScreen();
    // Names of widgets the form must own; each is looked up with findChild, which searches all
    // descendants, so where a widget sits in the tree does not matter.
    const QStringList names = {"PgC_Parametros",
                               "TbS_IBS",
                               "TbS_CBS",
                               "TbS_IS",
                               "TbS_ParametrosGerais",
                               "Grd_IBS",
                               "Grd_CBS",
                               "View_IBS",
                               "View_CBS",
                               "Btn_NovoIBS",
                               "Btn_ModificaIBS",
                               "Btn_ExcluirIBS",
                               "Btn_GravarIBS",
                               "Btb_CancelarIBS",
                               "Btn_NovoCBS",
                               "Btn_ModificaCBS",
                               "Btn_ExcluirCBS",
                               "Btn_GravarCBS",
                               "Btb_CancelarCBS",
                               "b_SelecionarTodos_ICMS",
                               "b_DesmarcarTodos_ICMS",
                               "b_InverterSelecao_ICMS",
                               "SpeedButton1",
                               "SpeedButton2",
                               "SpeedButton3",
                               "Pn_IbsLegenda",
                               "Pn_CbsLegenda",
                               "Pn_StatusMensagem",
                               "B_Bloqueio"};
    // EXPECT rather than ASSERT, so one run reports every missing name, each streamed with its
    // failure.
    for (const QString& n : names)
        EXPECT_NE(form->findChild<QWidget*>(n), nullptr) << n.toStdString();
    // Queries, update objects and data sources are searched as QObject, since they are not looked
    // up as widgets and a QWidget search would not match a non-widget object.
    const QStringList objects = {
        "Qr_IBS",      "Qr_CBS",    "Upd_IBS",   "Upd_CBS",        "DS_IBS",        "DS_CBS",
        "Qr_Config",   "updConfig", "DS_Config", "Qr_RegraIBS",    "Qr_RegraCBS",   "DS_RegraIBS",
        "DS_RegraCBS", "Qr_Uf",     "DS_UF",     "Qr_Cidade",      "DS_Cidade",     "Qr_CNAE",
        "DS_CNAE",     "Qr_NCM",    "DS_NCM",    "Qr_cClassiTrib", "DS_cClassiTrib"};
    for (const QString& n : objects)
        EXPECT_NE(form->findChild<QObject*>(n), nullptr) << n.toStdString();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Parâmetros IBS/CBS/IS"));
    // Tested as a flag with a bitwise and, so other state bits set alongside maximized do not fail
    // the check.
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
}

TEST_F(ScreenLayout, TabsToolbarAndNotice) {
    openScreen();
    QTabWidget* tabs = form->PgC_Parametros;
    // ASSERT here, because the tabText and currentWidget checks below index tabs 0 to 3 and must
    // not run on a shorter tab set.
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "IBS");
    EXPECT_EQ(tabs->tabText(1), "CBS");
    EXPECT_EQ(tabs->tabText(2), "IS");
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Parâmetros Gerais"));
    EXPECT_EQ(tabs->currentWidget(), form->TbS_IBS);

    // The ampersand is Qt's mnemonic marker, so the caption is compared with it in place.
    EXPECT_EQ(form->b_detalhe->text(), "&Copiar");
    // isVisible is true only for a widget whose window is shown, which openScreen has done and
    // waited for.
    EXPECT_TRUE(form->b_detalhe->isVisible());
    EXPECT_FALSE(form->b_imprime->isVisible());
    EXPECT_FALSE(form->b_grafico->isVisible());
    // The cast yields null when the toolbar's layout is not a horizontal box, so the ASSERT stops
    // the test before indexOf is called on it.
    auto* box = qobject_cast<QHBoxLayout*>(form->B_Localiza->parentWidget()->layout());
    ASSERT_NE(box, nullptr);
    // Layout order puts Sair right after Localiza; the x comparison below also checks the
    // placement on screen, since layout order alone does not prove where the buttons are drawn.
    EXPECT_EQ(box->indexOf(form->B_Sair), box->indexOf(form->B_Localiza) + 1);
    EXPECT_GT(form->B_Sair->x(), form->B_Localiza->x());

    // findChild without a name returns the first QLabel under the IS tab, so this relies on the
    // notice being the label found there.
    auto* notice = form->TbS_IS->findChild<QLabel*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(),
              QStringLiteral("A implementação referente ao Imposto Seletivo (IS) será realizada "
                             "futuramente, assim que as tabelas e definições oficiais forem "
                             "publicadas pelos órgãos competentes."));
    EXPECT_TRUE(notice->wordWrap());
    // The status message panel starts hidden after the screen opens.
    EXPECT_FALSE(form->Pn_StatusMensagem->isVisible());
}

// Each row pairs an IBS button with its CBS twin; both must carry the same hint, compared exactly,
// trailing spaces included.
TEST_F(ScreenLayout, SideAndSelectionButtonsWithHintsAndStartState) {
    openScreen();
    struct B {
        const char* ibs;
        const char* cbs;
        const char* hint;
        // Checked on the IBS button only: with the sample rules listed, the write and cancel
        // buttons start disabled while new, modify, delete and the selection buttons start
        // enabled.
        bool enabled; // with the example rules listed
    };
    const B buttons[] = {{"Btn_NovoIBS", "Btn_NovoCBS", "Adiciona registro ", true},
                         {"Btn_ModificaIBS", "Btn_ModificaCBS", "Modifica registro ", true},
                         {"Btn_ExcluirIBS", "Btn_ExcluirCBS", "Exclui registro ", true},
                         {"Btn_GravarIBS", "Btn_GravarCBS", "Gravar registro ", false},
                         {"Btb_CancelarIBS", "Btb_CancelarCBS", "Cancelar Edição", false},
                         {"b_SelecionarTodos_ICMS", "SpeedButton1", "Selecionar Todos", true},
                         {"b_DesmarcarTodos_ICMS", "SpeedButton2", "Desmarcar Todos", true},
                         {"b_InverterSelecao_ICMS", "SpeedButton3", "Inverter Seleção", true}};
    for (const B& b : buttons) {
        EXPECT_EQ(button(b.ibs)->toolTip(), QString::fromUtf8(b.hint)) << b.ibs;
        EXPECT_EQ(button(b.cbs)->toolTip(), QString::fromUtf8(b.hint)) << b.cbs;
        EXPECT_EQ(button(b.ibs)->isEnabled(), b.enabled) << b.ibs;
    }
    auto* legend = form->findChild<QWidget*>("Pn_IbsLegenda");
    // The legend swatch's size is fixed at 12 by 12 pixels.
    EXPECT_EQ(legend->size(), QSize(12, 12));
    EXPECT_NE(form->TbS_IBS->findChild<QLabel*>("Lbl_LegendaIBS"), nullptr);
    EXPECT_EQ(form->TbS_IBS->findChild<QLabel*>("Lbl_LegendaIBS")->text(),
              QStringLiteral("Regras com Classificação Tributária Expirada"));
}

TEST_F(ScreenLayout, BandsOfBothViews) {
    openScreen();
    struct Band {
        const char* caption;
        int width;
        QColor color;
    };
    // Header colours of the period band and of the creation and change bands; an empty brace below
    // makes an invalid QColor, the value a band without its own colour must report.
    const QColor blue(85, 170, 255), grey(202, 202, 202);
    // Bands as laid out on the IBS grid; the CBS grid differs only in the third band, adjusted in
    // the loop.
    const std::vector<Band> ibsBands = {{"Regra", 750, {}},
                                        {"Vigência", 175, blue},
                                        {"IBS", 1450, {}},
                                        {"Criação", 305, grey},
                                        {"Alteração", 305, grey}};
    for (Tax t : {Tax::IBS, Tax::CBS}) {
        ui::BandedGrid* g = grid(t);
        // ASSERT, so the loop below never reads a band past the grid's count.
        ASSERT_EQ(g->bandCount(), 5);
        for (int i = 0; i < 5; ++i) {
            QString caption = QString::fromUtf8(ibsBands[i].caption);
            int width = ibsBands[i].width;
            // Example: for CBS at i == 2 the expected band becomes caption CBS with width 1101
            // instead of IBS with 1450, while its header colour stays the invalid default.
            if (i == 2 && t == Tax::CBS)
                caption = "CBS", width = 1101;
            EXPECT_EQ(g->band(i).caption, caption);
            EXPECT_EQ(g->band(i).width, width);
            EXPECT_EQ(g->band(i).headerColor, ibsBands[i].color);
        }
        // Only the first band, the rule band, is checked for being pinned to the left.
        EXPECT_TRUE(g->band(0).fixedLeft);
    }
}

// One column check: the tax picks the grid, and the other fields give the expected binding,
// caption, declared width, editor kind and visibility.
struct ColumnCase {
    Tax tax;
    const char* name; // after View_IBS / View_CBS
    const char* field;
    const char* caption;
    int width;
    ui::GridEditorKind editor;
    bool visible;
};

// Combines the sample-database fixture with gtest parameters, so each ColumnCase below runs as its
// own test on a freshly opened screen.
class ScreenColumns : public ScreenLayout, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ScreenColumns, CaptionFieldWidthEditor) {
    openScreen();
    const ColumnCase& c = GetParam();
    ui::GridColumn* col = column(c.tax, c.name);
    // ScreenTest::column already records a failure for a missing column; this ASSERT then stops
    // the test before col is dereferenced.
    ASSERT_NE(col, nullptr);
    // Column name and bound field may differ: MUNICIPIO_DESTINO shows DESCRICAO_MUNICIPIO_DESTINO
    // and ID_CLASSIFICACAO_FISCAL shows CODIGO_NCM.
    EXPECT_EQ(col->fieldName(), QString(c.field));
    EXPECT_EQ(col->caption(), QString::fromUtf8(c.caption));
    // The declared width from the column's definition, not the drawn width that the fit tests
    // further down read through columnWidth.
    EXPECT_EQ(col->definition().width, c.width);
    EXPECT_EQ(col->editorKind(), c.editor);
    EXPECT_EQ(col->isVisible(), c.visible);
}

using K = ui::GridEditorKind;
// The same column name can differ by grid: EXPIRADA is 35 wide on IBS and 20 on CBS, and the
// cClassTrib column is named ID_CCLASSTRIB on IBS but ID_cCLASSTRIB on CBS while both bind field
// ID_CCLASSTRIB.
INSTANTIATE_TEST_SUITE_P(
    Views, ScreenColumns,
    ::testing::Values(
        ColumnCase{Tax::IBS, "EXPIRADA", "EXPIRADA", "", 35, K::None, false},
        ColumnCase{Tax::CBS, "EXPIRADA", "EXPIRADA", "", 20, K::None, false},
        ColumnCase{Tax::IBS, "SELECIONADO", "SELECIONADO", "", 20, K::CheckBox, true},
        ColumnCase{Tax::IBS, "DESCRICAO_REGRA_NIVEL", "NIVEL", "Regra", 212, K::LookupCombo, true},
        ColumnCase{Tax::CBS, "DESCRICAO_REGRA_NIVEL", "NIVEL", "Regra", 282, K::LookupCombo, true},
        ColumnCase{Tax::IBS, "NIVEL", "NIVEL", "Nível", 35, K::None, true},
        ColumnCase{Tax::CBS, "UF_DESTINO", "UF_DESTINO", "UF Destino", 67, K::ButtonEdit, true},
        ColumnCase{Tax::IBS, "MUNICIPIO_DESTINO", "DESCRICAO_MUNICIPIO_DESTINO",
                   "Município Destino", 115, K::ButtonEdit, true},
        ColumnCase{Tax::CBS, "ID_CNAE", "ID_CNAE", "CNAE", 79, K::LookupCombo, true},
        ColumnCase{Tax::IBS, "ID_CLASSIFICACAO_FISCAL", "CODIGO_NCM", "NCM/NBS", 70, K::ButtonEdit,
                   true},
        ColumnCase{Tax::IBS, "DATA_INICIAL_VIGENCIA", "DATA_INICIAL_VIGENCIA", "Inicial", 60,
                   K::Date, true},
        ColumnCase{Tax::IBS, "ID_CCLASSTRIB", "ID_CCLASSTRIB", "cClassTrib", 70, K::LookupCombo,
                   true},
        ColumnCase{Tax::CBS, "ID_cCLASSTRIB", "ID_CCLASSTRIB", "cClassTrib", 128, K::LookupCombo,
                   true},
        ColumnCase{Tax::IBS, "CCLASS_TRIB", "CCLASS_TRIB", "", 0, K::None, false},
        ColumnCase{Tax::CBS, "DESCRICAO_SITUACAO_TRIBUTARIA", "DESCRICAO_SITUACAO_TRIBUTARIA",
                   "Descrição CST", 399, K::None, true},
        ColumnCase{Tax::IBS, "ALIQUOTA_UF", "ALIQUOTA_UF", "Alíq. UF (%)", 37, K::Text, true},
        ColumnCase{Tax::IBS, "ALIQUOTA_MUNICIPIO_EFETIVA", "ALIQUOTA_MUNICIPIO_EFETIVA",
                   "Alíq. Município Efetiva (%)", 75, K::None, true},
        ColumnCase{Tax::CBS, "ALIQUOTA", "ALIQUOTA", "Alíquota (%)", 105, K::Text, true},
        ColumnCase{Tax::CBS, "ALIQUOTA_EFETIVA", "ALIQUOTA_EFETIVA", "Alíquota Efetiva (%)", 129,
                   K::None, true},
        ColumnCase{Tax::CBS, "DESCRICAO_BASE_CALCULO", "DESCRICAO_BASE_CALCULO", "Base de Cálculo",
                   142, K::None, true},
        ColumnCase{Tax::IBS, "USUARIO_ALTERACAO", "USUARIO_ALTERACAO", "Usuário", 90, K::None,
                   true}));

// Every column caption reads whole at the default font: it fits the room its section gives it
// over the header's lines (a word never wider than the section, never a third line), on both
// grids.
TEST_F(ScreenLayout, EveryColumnCaptionFitsItsSection) {
    openScreen();
    for (Tax t : {Tax::IBS, Tax::CBS}) {
        // The CBS grid sits on the second tab, which is clicked so that grid is shown before its
        // header is measured.
        if (t == Tax::CBS)
            clickTab(1);
        ui::BandedGrid* g = grid(t);
        ui::BandHeader* header = g->bandHeader();
        for (int logical = 0; logical < header->count(); ++logical) {
            // Hidden sections, such as EXPIRADA and CCLASS_TRIB, have no room to measure and are
            // skipped.
            if (header->isSectionHidden(logical))
                continue;
            const QString caption = g->model()->headerData(logical, Qt::Horizontal).toString();
            const QRect room = header->captionRect(logical);
            // Word-wrapped and centred inside the room: a word wider than the section, or text
            // needing more lines than fit, yields a rectangle reaching past the room, so contains
            // fails.
            const QRect needed = header->fontMetrics().boundingRect(
                room, Qt::AlignCenter | Qt::TextWordWrap, caption);
            EXPECT_TRUE(room.contains(needed))
                << caption.toStdString() << ": " << needed.width() << "x" << needed.height()
                << " in " << room.width() << "x" << room.height();
        }
    }
}

// Width a cell needs to show `text` whole at the grid's font.
int cellWidthFor(ui::BandedGrid* g, const QString& text) {
    // The focus frame's horizontal margin plus one pixel, on both sides; example: with a metric of
    // 2 the margins are 2 * (2 + 1) = 6, so text 50 pixels wide needs a 56-pixel column.
    const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    return QFontMetrics(g->font()).horizontalAdvance(text) + margins;
}

// At the screen's own font, dates, date-times, rates, codes and the base show whole in their
// cells (the widths were made for a narrower font); the bands cover their columns.
TEST_F(ScreenLayout, DatesRatesCodesAndTheBaseShowWhole) {
    // With no where clause, every IBS row gets a long end date, a one-decimal and a four-decimal
    // rate and a change time with two-digit hours, so the cells show wide text.
    host().execute("update vorna_fis.parametros_ibs set data_final_vigencia = "
                   "to_date('01/06/2026', 'dd/mm/yyyy'), "
                   "aliquota_uf = 0.1, aliquota_municipio = 88.8888, "
                   "data_alteracao = to_date('28/08/2026 18:48:58', 'dd/mm/yyyy hh24:mi:ss')");
    // The same widening for every CBS row, done before openScreen so the grid's query loads the
    // changed values.
    host().execute("update vorna_fis.parametros_cbs set data_final_vigencia = "
                   "to_date('01/06/2026', 'dd/mm/yyyy'), "
                   "aliquota = 0.1, base_calculo = 2, "
                   "data_alteracao = to_date('28/08/2026 18:48:58', 'dd/mm/yyyy hh24:mi:ss')");
    openScreen();
    // Fields checked on both grids; a field a grid lacks simply matches no column there.
    const QStringList fields = {"DATA_INICIAL_VIGENCIA",
                                "DATA_FINAL_VIGENCIA",
                                "ALIQUOTA_UF",
                                "ALIQUOTA_MUNICIPIO",
                                "ALIQUOTA",
                                "ALIQUOTA_TOTAL",
                                "ALIQUOTA_REDUCAO",
                                "ALIQUOTA_UF_EFETIVA",
                                "ALIQUOTA_MUNICIPIO_EFETIVA",
                                "ALIQUOTA_TOTAL_EFETIVA",
                                "ALIQUOTA_EFETIVA",
                                "CODIGO_NCM",
                                "ID_CNAE",
                                "UF_DESTINO",
                                "CCLASS_TRIB",
                                "ID_CCLASSTRIB",
                                "CODIGO_SIT_TRIBUTARIA_IBSCBS",
                                "DATA_CRIACAO",
                                "DATA_ALTERACAO",
                                "DESCRICAO_BASE_CALCULO"};
    for (Tax t : {Tax::IBS, Tax::CBS}) {
        if (t == Tax::CBS)
            clickTab(1);
        ui::BandedGrid* g = grid(t);
        int checked = 0;
        for (const QString& f : fields) {
            // Matching is by bound field, ignoring case, so a column whose object name differs,
            // like ID_cCLASSTRIB, is still found by its field.
            for (ui::GridColumn* c : g->columns()) {
                // Hidden columns are skipped, since their width need not fit any text.
                if (c->fieldName().compare(f, Qt::CaseInsensitive) != 0 || !c->isVisible())
                    continue;
                for (int row = 0; row < g->rowCount(); ++row) {
                    // The text as the grid formats it, with dates and rates in display form,
                    // measured against the column's drawn width.
                    const QString text = g->displayText(row, c);
                    EXPECT_LE(cellWidthFor(g, text), g->columnWidth(c->index()))
                        << c->objectName().toStdString() << " row " << row << " \""
                        << text.toStdString() << "\"";
                    // Counts every cell checked on this grid; the counter restarts for each grid.
                    ++checked;
                }
            }
        }
        // More than 30 cells per grid must have been measured, so an empty grid or renamed fields
        // fail here instead of passing with nothing checked.
        EXPECT_GT(checked, 30);
    }
}

// The longest value each bounded column can hold, whatever the rows listed now: a date-time
// with two-digit hours, the highest rates (a total adds two of them), the longest codes and
// both spellings of the base.
TEST_F(ScreenLayout, TheLongestValueOfEveryBoundedColumnShowsWhole) {
    openScreen();
    struct Longest {
        Tax tax;
        const char* column;
        const char* text;
    };
    // Fixed texts, independent of the rows listed: rates use a decimal comma, a total's 200 adds
    // two rates of 100, and the base appears in both upper and mixed case.
    const Longest cases[] = {
        {Tax::IBS, "DATA_INICIAL_VIGENCIA", "28/08/2088"},
        {Tax::CBS, "DATA_FINAL_VIGENCIA", "28/08/2088"},
        {Tax::IBS, "DATA_CRIACAO", "28/08/2026 18:48:58"},
        {Tax::IBS, "DATA_ALTERACAO", "28/08/2026 18:48:58"},
        {Tax::CBS, "DATA_CRIACAO", "28/08/2026 18:48:58"},
        {Tax::CBS, "DATA_ALTERACAO", "28/08/2026 18:48:58"},
        {Tax::IBS, "ALIQUOTA_UF", "100,0000"},
        {Tax::IBS, "ALIQUOTA_MUNICIPIO", "100,0000"},
        {Tax::IBS, "ALIQUOTA_TOTAL", "200,0000"},
        {Tax::IBS, "ALIQUOTA_REDUCAO", "100,0000"},
        {Tax::IBS, "ALIQUOTA_UF_EFETIVA", "100,0000"},
        {Tax::IBS, "ALIQUOTA_MUNICIPIO_EFETIVA", "100,0000"},
        {Tax::IBS, "ALIQUOTA_TOTAL_EFETIVA", "200,0000"},
        {Tax::CBS, "ALIQUOTA", "100,00"},
        {Tax::CBS, "ALIQUOTA_REDUCAO", "100,00"},
        {Tax::CBS, "ALIQUOTA_EFETIVA", "100,00"},
        {Tax::IBS, "DESCRICAO_BASE_CALCULO", "VALOR OPERAÇÃO"},
        {Tax::IBS, "DESCRICAO_BASE_CALCULO", "Valor Operação"},
        {Tax::IBS, "DESCRICAO_BASE_CALCULO", "Valor Ad Rem"},
        {Tax::CBS, "DESCRICAO_BASE_CALCULO", "VALOR OPERAÇÃO"},
        {Tax::IBS, "UF_DESTINO", "MG"},
        {Tax::IBS, "ID_CNAE", "8888-8/88"},
        {Tax::IBS, "ID_CLASSIFICACAO_FISCAL", "188888888"},
        {Tax::CBS, "ID_CLASSIFICACAO_FISCAL", "188888888"},
        {Tax::IBS, "ID_CCLASSTRIB", "888888"},
        {Tax::IBS, "CODIGO_SIT_TRIBUTARIA_IBSCBS", "888"},
        {Tax::IBS, "NIVEL", "6"},
    };
    for (const Longest& c : cases) {
        ui::GridColumn* col = column(c.tax, c.column);
        // ASSERT stops at the first missing column, before its index is read.
        ASSERT_NE(col, nullptr);
        ui::BandedGrid* g = grid(c.tax);
        // Compared with the column's drawn width, by the same margin rule as the test above.
        EXPECT_LE(cellWidthFor(g, QString::fromUtf8(c.text)), g->columnWidth(col->index()))
            << col->objectName().toStdString() << " \"" << c.text << "\"";
    }
}

TEST_F(ScreenLayout, CellColoursFollowExpiryLevelAndFocus) {
    openScreen();
    ui::BandedGrid* g = grid(Tax::IBS);
    g->setFocusedRow(3); // rule 1, level 6; row 0 is rule 4 (level 1, expired cClassTrib)
    // Reads the style the grid gives one cell, looked up by row and column name on the IBS grid.
    auto style = [&](int row, const char* name) {
        return g->cellStyle(row, *column(Tax::IBS, name));
    };
    // Row 0 holds the rule whose cClassTrib has expired, so its tax situation code is drawn red,
    // while row 1's stays black.
    EXPECT_EQ(style(0, "CODIGO_SIT_TRIBUTARIA_IBSCBS").textColor, QColor(Qt::red));
    EXPECT_EQ(style(1, "CODIGO_SIT_TRIBUTARIA_IBSCBS").textColor, QColor(Qt::black));
    // Row 3 is the focused row, so its cell gets a dark blue background with white text.
    EXPECT_EQ(style(3, "UF_DESTINO").background, QColor(0, 0, 0x80));
    EXPECT_EQ(style(3, "UF_DESTINO").textColor, QColor(Qt::white));
    // Two backgrounds compared below: grey for cells the row's level leaves out, near-white for
    // the other checked cells.
    const QColor grey(0xF0, 0xF0, 0xF0), nearWhite(0xFB, 0xFB, 0xFB);
    EXPECT_EQ(style(0, "NIVEL").background, grey);
    EXPECT_EQ(style(0, "UF_DESTINO").background, nearWhite);         // level 1 uses the state
    EXPECT_EQ(style(1, "ID_CNAE").background, grey);                 // level 3 leaves it out
    EXPECT_EQ(style(2, "ID_CLASSIFICACAO_FISCAL").background, grey); // level 5
    EXPECT_EQ(style(1, "ALIQUOTA_TOTAL").background, nearWhite);
    // An invalid colour means the grid sets no background of its own and the view paints the
    // check-box cell as usual.
    EXPECT_FALSE(style(1, "SELECIONADO").background.isValid()); // editable: the view's own
}

TEST_F(ScreenLayout, LevelListsOpenOnAKeyPressOnlyOnTheCbsGrid) {
    openScreen();
    const auto& ibsLevels = column(Tax::IBS, "DESCRICAO_REGRA_NIVEL")->definition().lookup;
    const auto& cbsLevels = column(Tax::CBS, "DESCRICAO_REGRA_NIVEL")->definition().lookup;
    // Only the CBS rule list opens when a key is pressed in the cell; the IBS one does not.
    EXPECT_FALSE(ibsLevels.dropDownOnKeyPress);
    EXPECT_TRUE(cbsLevels.dropDownOnKeyPress);
    // Each grid's rule list reads its own rule query and shows its DESCRICAO field.
    EXPECT_EQ(ibsLevels.query, form->Qr_RegraIBS);
    EXPECT_EQ(cbsLevels.query, form->Qr_RegraCBS);
    EXPECT_EQ(ibsLevels.displayField, "DESCRICAO");
    // Neither grid's cClassTrib list opens on a key press.
    EXPECT_FALSE(column(Tax::IBS, "ID_CCLASSTRIB")->definition().lookup.dropDownOnKeyPress);
    EXPECT_FALSE(column(Tax::CBS, "ID_cCLASSTRIB")->definition().lookup.dropDownOnKeyPress);
}

TEST_F(ScreenLayout, ColumnCountAndOrder) {
    openScreen();
    QStringList ibsOrder, cbsOrder;
    // mid(8) drops the first eight characters, the View_IBS or View_CBS prefix; example:
    // View_IBSEXPIRADA becomes EXPIRADA.
    for (ui::GridColumn* c : grid(Tax::IBS)->columns())
        ibsOrder << c->objectName().mid(8);
    for (ui::GridColumn* c : grid(Tax::CBS)->columns())
        cbsOrder << c->objectName().mid(8);
    // The IBS grid's full order, 27 columns, hidden ones included since columns() lists them all.
    EXPECT_EQ(ibsOrder, (QStringList{"EXPIRADA",
                                     "ID_PARAMETROS_IBS",
                                     "SELECIONADO",
                                     "DESCRICAO_REGRA_NIVEL",
                                     "NIVEL",
                                     "UF_DESTINO",
                                     "MUNICIPIO_DESTINO",
                                     "ID_CNAE",
                                     "ID_CLASSIFICACAO_FISCAL",
                                     "DATA_INICIAL_VIGENCIA",
                                     "DATA_FINAL_VIGENCIA",
                                     "ID_CCLASSTRIB",
                                     "CCLASS_TRIB",
                                     "CODIGO_SIT_TRIBUTARIA_IBSCBS",
                                     "DESCRICAO_SITUACAO_TRIBUTARIA",
                                     "ALIQUOTA_UF",
                                     "ALIQUOTA_MUNICIPIO",
                                     "ALIQUOTA_TOTAL",
                                     "ALIQUOTA_REDUCAO",
                                     "ALIQUOTA_UF_EFETIVA",
                                     "ALIQUOTA_MUNICIPIO_EFETIVA",
                                     "ALIQUOTA_TOTAL_EFETIVA",
                                     "DESCRICAO_BASE_CALCULO",
                                     "USUARIO_CRIACAO",
                                     "DATA_CRIACAO",
                                     "USUARIO_ALTERACAO",
                                     "DATA_ALTERACAO"}));
    // The CBS grid has 22 columns; only part of their order is checked below.
    EXPECT_EQ(cbsOrder.size(), 22);
    // The seven CBS columns at positions 11 to 17: no CCLASS_TRIB follows cClassTrib, and one
    // ALIQUOTA stands where IBS has the state, municipal and total rates.
    EXPECT_EQ(cbsOrder.mid(11, 7),
              (QStringList{"ID_cCLASSTRIB", "CODIGO_SIT_TRIBUTARIA_IBSCBS",
                           "DESCRICAO_SITUACAO_TRIBUTARIA", "ALIQUOTA", "ALIQUOTA_REDUCAO",
                           "ALIQUOTA_EFETIVA", "DESCRICAO_BASE_CALCULO"}));
}

} // namespace
} // namespace vorna::testing
