// The "Simular" window driven as a user drives it: the toolbar button and its shortcut, the
// state typed and searched with F3, the municipality, CNAE and NCM/NBS searches, a date, the
// simulate button, the results of both taxes read back, and a double click on the winner that
// shows the rule in its grid.
#include "screen_driver.h"

#include "platform/ui/grid_editor_button_edit.h"
#include "search/pesquisa_global5.h"
#include "session/helper_routines.h"
#include "tax/screen/config_date_edit.h"
#include "tax/screen/copy_lookup_list.h"
#include "tax/screen/simular_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace vorna::testing {
namespace {

using tax::Tax;
using Window = tax::TF_ParametrosIBS_CBS_IS_Simular;

// Keys shared by the stored rules and the search answers. The NCM key 2011000 is shown padded to
// eight digits as "02011000", and the CNAE key is shown as "4711-3/02".
constexpr qint64 kCampinas = 3509502;
constexpr qint64 kCnaeA = 4711302;
constexpr qint64 kNcmA = 2011000;

// Fixture for the simulation window: before each test it stores extra IBS and CBS rules over the
// search-ready database, then drives the window through its fields and reads its result tables by
// object name.
class SimularWindow : public ScreenWithSearchTest {
protected:
    void SetUp() override {
        ScreenWithSearchTest::SetUp();
        storeRules();
    }

    // d builds a day value. n wraps an integer key as a double engine value, which is the form
    // storeRule takes for numeric keys here.
    static engine::Value d(int y, int m, int dd) { return day(QDate(y, m, dd)); }
    static engine::Value n(qint64 v) { return engine::Value(static_cast<double>(v)); }

    // The stored IBS rules are 101 (level 1, all keys, open-ended), 102 (level 2, valid only
    // through 31/03/2026), and 105 and 106 (level 5, for SP and RJ). A simulation on 15/06/2026
    // for SP therefore picks 101, finds 102 out of its validity, and reaches 105 only as a later
    // level.
    void storeRules() {
        const auto open = noDate();
        const auto none = noNumber();
        storeRule("ibs", 101, 1, "SP", n(kCampinas), d(2026, 1, 1), open, n(kCnaeA), n(kNcmA));
        storeRule("ibs", 102, 2, "SP", none, d(2026, 1, 1), d(2026, 3, 31), n(kCnaeA), n(kNcmA));
        storeRule("ibs", 105, 5, "SP", none, d(2026, 1, 1), open);
        storeRule("ibs", 106, 5, "RJ", none, d(2026, 1, 1), open);
        // Gives rule 101 the rates that the winner table shows with four decimals and a decimal
        // comma, e.g. 0.1 as "0,1000" and 60 as "60,0000".
        host().execute("update vorna_fis.parametros_ibs set aliquota_uf = 0.1, "
                       "aliquota_municipio = 0.05, aliquota_total = 0.15, aliquota_reducao = 60, "
                       "aliquota_uf_efetiva = 0.04, aliquota_municipio_efetiva = 0.02, "
                       "aliquota_total_efetiva = 0.06, base_calculo = 1 "
                       "where id_parametros_ibs = 101");
        // Written by other means: two level-1 CBS rules for the same operation and date.
        storeRule("cbs", 201, 1, "SP", n(kCampinas), d(2026, 1, 1), open, n(kCnaeA), n(kNcmA));
        // Rule 202 starts on 01/05/2026, so on 15/06/2026 both 201 and 202 are valid at level 1,
        // and the CBS result reports the conflict.
        storeRule("cbs", 202, 1, "SP", n(kCampinas), d(2026, 5, 1), open, n(kCnaeA), n(kNcmA));
        storeRule("cbs", 206, 6, "RJ", none, d(2026, 1, 1), open);
        // The CBS winner table shows this rate with two decimals, as "0,90".
        host().execute("update vorna_fis.parametros_cbs set aliquota = 0.9, aliquota_reducao = 0, "
                       "aliquota_efetiva = 0.9 where id_parametros_cbs = 206");
        // A level-7 rule with no state works as the general rule. It is valid, but any earlier
        // level that decides stops the search before it.
        storeRule("cbs", 208, 7, noText(), none, d(2026, 1, 1), open);
    }

    // Opens the window with the toolbar's shortcut.
    Window* openWindow() {
        // Uses the F9 shortcut rather than the toolbar button. EXPECT is used instead of ASSERT
        // because this helper returns a value; callers assert on the pointer.
        openScreen();
        QTest::keyClick(form, Qt::Key_F9);
        auto* w = form->findChild<Window*>();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }

    // Focuses the field, selects all and presses Backspace to clear it, then types. Typed text of
    // "" just leaves the field empty.
    static void typeInto(ui::GridButtonEditEditor* edit, const QString& text) {
        edit->setFocus(Qt::TabFocusReason);
        edit->lineEdit()->selectAll();
        QTest::keyClick(edit->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(edit->lineEdit(), text);
    }
    // F3 starts the field's search. The matching answerSearch must be set up before this call,
    // because the dialog appears while the key is being handled.
    static void f3(ui::GridButtonEditEditor* edit) {
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit->lineEdit(), Qt::Key_F3);
    }
    static void typeDate(tax::ConfigDateEdit* edit, const QString& digits) {
        edit->setFocus(Qt::TabFocusReason);
        // Starting in the day section makes the digits fill day, month and year in order, so
        // "15062026" gives 15/06/2026.
        edit->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(edit, digits);
    }
    static void simulate(Window* w) { QTest::mouseClick(w->Btn_Simular, Qt::LeftButton); }

    static QTableWidget* table(Window* w, const QString& name) {
        // A missing table or label is reported by its name. label returns empty text in that case
        // so the test can go on.
        auto* t = w->findChild<QTableWidget*>(name);
        EXPECT_NE(t, nullptr) << name.toStdString();
        return t;
    }
    static QString label(Window* w, const QString& name) {
        auto* l = w->findChild<QLabel*>(name);
        EXPECT_NE(l, nullptr) << name.toStdString();
        return l ? l->text() : QString();
    }
    // The value beside a caption in a winner table.
    static QString valueOf(QTableWidget* t, const QString& caption) {
        // Scans the caption column for the given caption and returns the text in the column next
        // to it; a missing caption fails the test.
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == caption)
                return t->item(r, 1)->text();
        ADD_FAILURE() << "no row " << caption.toStdString();
        return {};
    }
    // The explanation's lines as "level|keys|finding".
    static QStringList lines(QTableWidget* t) {
        QStringList out;
        // Column 1 is left out of the joined text; it is the column the double-click tests aim at.
        for (int r = 0; r < t->rowCount(); ++r)
            out << t->item(r, 0)->text() + '|' + t->item(r, 2)->text() + '|' +
                       t->item(r, 3)->text();
        return out;
    }
    // No text is cut: every column is at least as wide as its longest text.
    static void expectNothingCut(QTableWidget* t) {
        // Compares each column width against the raw text advance in the item's own font, without
        // the margin that the header check adds.
        for (int c = 0; c < t->columnCount(); ++c)
            for (int r = 0; r < t->rowCount(); ++r) {
                QTableWidgetItem* item = t->item(r, c);
                const int needed = QFontMetrics(item->font()).horizontalAdvance(item->text());
                EXPECT_GE(t->columnWidth(c), needed)
                    << t->objectName().toStdString() << " " << item->text().toStdString();
            }
    }
    static void doubleClick(QTableWidget* t, int row, int column) {
        // The clicks go to the viewport, where the item view takes its mouse events. A single
        // click comes first, then the double click on the same centre point.
        const QPoint at = t->visualItemRect(t->item(row, column)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    }
    void expectNoErrors() { EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString(); }
};

TEST_F(SimularWindow, ToolbarButtonComesAfterTheScreensOwn) {
    openScreen();
    auto* bar = form->findChild<QWidget*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    QStringList shown;
    QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
    // Sorted by x so the list follows the toolbar's visible left-to-right order; the texts keep
    // their & mnemonic markers.
    std::sort(buttons.begin(), buttons.end(),
              [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    for (QToolButton* b : buttons)
        if (b->isVisible())
            shown << b->objectName() + '=' + b->text();
    EXPECT_EQ(shown, (QStringList{"B_Localiza=&Localizar", "B_Sair=&Sair", "b_detalhe=&Copiar",
                                  "B_Simular=Si&mular"}));
    // Clicked, it opens one window; a second click brings the same one forward.
    click("B_Simular");
    // The second click must not create a second window.
    click("B_Simular");
    EXPECT_EQ(form->findChildren<tax::TF_ParametrosIBS_CBS_IS_Simular*>().size(), 1);
    auto* w = form->findChild<Window*>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QString("Simular regra aplicável"));
    // Today by default.
    EXPECT_EQ(w->Edt_Data->typedDate(), session::DataHoraServidor().date());
    // Every direct child, and every table, label and push button at any depth, must have an object
    // name, which is how the tests find them.
    for (QWidget* child : w->findChildren<QWidget*>())
        if (child->parentWidget() == w || qobject_cast<QTableWidget*>(child) ||
            qobject_cast<QLabel*>(child) || qobject_cast<QPushButton*>(child)) {
            EXPECT_FALSE(child->objectName().isEmpty()) << child->metaObject()->className();
        }
}

TEST_F(SimularWindow, OperationBuiltThroughTheSearchesShowsBothTaxesAndGoesToTheWinner) {
    Window* w = openWindow();
    ASSERT_NE(w, nullptr);
    // A typed state in lower case, left with Enter as in the grid: the focus moves on.
    typeInto(w->Edt_UF, "sp");
    QTest::keyClick(w->Edt_UF->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->Edt_UF->text(), "SP");
    EXPECT_TRUE(w->Edt_Municipio->lineEdit()->hasFocus());
    // "CAMPINAS" is the answer given to the search dialog; fired reports whether the dialog
    // actually appeared.
    auto city = answerSearch("CAMPINAS");
    QTest::keyClick(w->Edt_Municipio->lineEdit(), Qt::Key_F3);
    ASSERT_TRUE(city->fired);
    EXPECT_EQ(w->Edt_Municipio->text(), "Campinas");
    pickEntry(w->LkC_CNAE, n(kCnaeA));
    // The partial code "020110" is answered in the search, and the field ends up with the full
    // eight-digit code.
    auto ncm = answerSearch("020110");
    f3(w->Edt_NCM);
    ASSERT_TRUE(ncm->fired);
    EXPECT_EQ(w->Edt_NCM->text(), "02011000");
    typeDate(w->Edt_Data, "15062026");
    // Enter on the date moves the focus to the simulate button.
    QTest::keyClick(w->Edt_Data, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->Btn_Simular);
    simulate(w);
    expectNoErrors();

    // IBS: level 1 wins; level 2 is outside its validity, level 5 valid but not reached.
    EXPECT_EQ(label(w, "Lbl_ResultadoIBS").left(26), "Aplica-se a regra 101 (nív");
    QTableWidget* winner = table(w, "Grd_RegraIBS");
    EXPECT_EQ(valueOf(winner, "Nível"), "1");
    EXPECT_EQ(valueOf(winner, "UF Destino"), "SP");
    EXPECT_EQ(valueOf(winner, "Município Destino"), "Campinas");
    EXPECT_EQ(valueOf(winner, "NCM/NBS"), "02011000");
    EXPECT_EQ(valueOf(winner, "Vigência"), "01/01/2026 em diante");
    EXPECT_EQ(valueOf(winner, "CST"), "000");
    EXPECT_EQ(valueOf(winner, QString("Alíq. UF (%)")), "0,1000");
    EXPECT_EQ(valueOf(winner, QString("Redução (%)")), "60,0000");
    EXPECT_EQ(valueOf(winner, QString("Alíq. Total Efetiva (%)")), "0,0600");
    EXPECT_EQ(valueOf(winner, QString("Base de Cálculo")), QString("Valor Operação"));
    EXPECT_FALSE(valueOf(winner, "cClassTrib").isEmpty());
    EXPECT_FALSE(valueOf(winner, QString("Descrição cClassTrib")).isEmpty());
    const QStringList ibsLines = lines(table(w, "Grd_ExplicacaoIBS"));
    // One explanation line for each IBS level, 1 to 6. The level-4 line at index 3 is not checked.
    ASSERT_EQ(ibsLines.size(), 6);
    EXPECT_EQ(ibsLines[0], QString("1|UF: SP; Município: Campinas; CNAE: 4711-3/02; NCM/NBS: "
                                   "02011000|Vencedora: regra 101"));
    EXPECT_EQ(ibsLines[1], QString("2|UF: SP; CNAE: 4711-3/02; NCM/NBS: 02011000|Fora da "
                                   "vigência: regra 102"));
    EXPECT_EQ(ibsLines[2], QString("3|UF: SP; NCM/NBS: 02011000|Nenhuma regra"));
    EXPECT_EQ(ibsLines[4], QString("5|UF: SP|Vigente (regra 105), mas um nível anterior decidiu"));
    EXPECT_EQ(ibsLines[5], QString("6|nenhuma (regra geral)|Nenhuma regra"));

    // CBS: the two level-1 rules break the uniqueness; nothing applies.
    EXPECT_TRUE(label(w, "Lbl_ResultadoCBS").startsWith("Mais de uma regra CBS de nível 1"))
        << label(w, "Lbl_ResultadoCBS").toStdString();
    EXPECT_EQ(table(w, "Grd_RegraCBS")->rowCount(), 0);
    const QStringList cbsLines = lines(table(w, "Grd_ExplicacaoCBS"));
    // Levels 1 to 7 plus a second level-6 line give eight lines.
    ASSERT_EQ(cbsLines.size(), 8); // level 6 twice: with the state, then without
    EXPECT_TRUE(cbsLines[0].endsWith("Conflito: regras 201 e 202 valem na data (unicidade "
                                     "quebrada)"))
        << cbsLines[0].toStdString();
    EXPECT_EQ(cbsLines[6], QString("6|UF: vazia na regra|Nenhuma regra"));
    EXPECT_EQ(cbsLines[7], QString("7|nenhuma (regra geral)|Vigente (regra 208), mas um nível "
                                   "anterior decidiu"));
    for (const char* name : {"Grd_RegraIBS", "Grd_ExplicacaoIBS", "Grd_ExplicacaoCBS"})
        expectNothingCut(table(w, name));

    // A double click on the CBS lines changes nothing: there is no winner there.
    doubleClick(table(w, "Grd_ExplicacaoCBS"), 0, 1);
    EXPECT_EQ(form->PgC_Parametros->currentWidget(), form->ibsPage);

    // The IBS winner, double-clicked, is the current row of the IBS grid.
    clickTab(1);
    ASSERT_EQ(form->PgC_Parametros->currentWidget(), form->cbsPage);
    doubleClick(winner, 3, 1);
    expectNoErrors();
    EXPECT_EQ(form->PgC_Parametros->currentWidget(), form->ibsPage);
    EXPECT_EQ(field(Tax::IBS, "ID_PARAMETROS_IBS").asInteger(), 101);
    const int row = grid(Tax::IBS)->currentIndex().row();
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid(Tax::IBS)->displayText(row, column(Tax::IBS, "NIVEL")), "1");
    // recNo counts from 1 while grid rows count from 0, so the query's cursor and the grid's
    // current row agree.
    EXPECT_EQ(query(Tax::IBS)->recNo(), row + 1);
}

TEST_F(SimularWindow, CbsWinnerFromTheExplanationOpensItsTabAndRow) {
    Window* w = openWindow();
    ASSERT_NE(w, nullptr);
    // The state is picked through the F3 search this time, not typed.
    auto state = answerSearch("RJ");
    f3(w->Edt_UF);
    ASSERT_TRUE(state->fired);
    EXPECT_EQ(w->Edt_UF->text(), "RJ");
    typeDate(w->Edt_Data, "01022026");
    simulate(w);
    expectNoErrors();
    // With only RJ given, IBS rule 106 at level 5 wins.
    EXPECT_EQ(valueOf(table(w, "Grd_RegraIBS"), "Nível"), "5");
    QTableWidget* cbs = table(w, "Grd_ExplicacaoCBS");
    // The first levels need keys the operation does not have.
    EXPECT_EQ(lines(cbs)[0], QString("1|UF: RJ; Município: não informado; CNAE: não informado; "
                                     "NCM/NBS: não informado|Nenhuma regra (a operação não "
                                     "informa Município, CNAE, NCM/NBS)"));
    EXPECT_EQ(valueOf(table(w, "Grd_RegraCBS"), "UF Destino"), "RJ");
    EXPECT_EQ(valueOf(table(w, "Grd_RegraCBS"), QString("Alíquota (%)")), "0,90");
    int winnerLine = -1;
    for (int r = 0; r < cbs->rowCount(); ++r)
        if (cbs->item(r, 3)->text() == "Vencedora: regra 206")
            winnerLine = r;
    ASSERT_EQ(winnerLine, 5);
    doubleClick(cbs, winnerLine, 1);
    expectNoErrors();
    EXPECT_EQ(form->PgC_Parametros->currentWidget(), form->cbsPage);
    EXPECT_EQ(field(Tax::CBS, "ID_PARAMETROS_CBS").asInteger(), 206);
    EXPECT_EQ(query(Tax::CBS)->recNo(), grid(Tax::CBS)->currentIndex().row() + 1);
}

TEST_F(SimularWindow, StateRulesOfTheSearches) {
    Window* w = openWindow();
    ASSERT_NE(w, nullptr);
    // No state: the municipality search only says so.
    auto log = answerMessageBoxes({"OK"});
    f3(w->Edt_Municipio);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log->texts.size() == 1; }, 5000));
    EXPECT_EQ(log->texts,
              (QStringList{QString("É necessário informar a UF antes de pesquisar o municipio!")}));
    // The global search's query was never opened.
    EXPECT_FALSE(search::F_PesquisaGlobal5()->query()->isActive());
    // A municipality, then another state: the municipality goes.
    typeInto(w->Edt_UF, "SP");
    QTest::keyClick(w->Edt_UF->lineEdit(), Qt::Key_Return);
    auto city = answerSearch("CAMPINAS");
    f3(w->Edt_Municipio);
    ASSERT_TRUE(city->fired);
    ASSERT_EQ(w->Edt_Municipio->text(), "Campinas");
    EXPECT_EQ(w->pickedOperation().municipality.value_or(0), kCampinas);
    // Started before F3 so that it catches the box that follows the search dialog.
    StrayMessageBoxes why; // the box that says why comes right after the search dialog
    why.start(20);
    auto other = answerSearch("RJ");
    f3(w->Edt_UF);
    ASSERT_TRUE(other->fired);
    EXPECT_EQ(why.texts,
              QStringList{QStringLiteral("O município Campinas foi retirado: ele não pertence à "
                                         "UF RJ.")});
    why.stop();
    EXPECT_EQ(w->Edt_UF->text(), "RJ");
    EXPECT_EQ(w->Edt_Municipio->text(), "");
    EXPECT_FALSE(w->pickedOperation().municipality.has_value());
    // An unknown typed state empties the field, without a message.
    typeInto(w->Edt_UF, "ZZ");
    QTest::keyClick(w->Edt_UF->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->Edt_UF->text(), "");
    EXPECT_EQ(w->pickedOperation().state, "");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    expectNoErrors();
}

// Every caption of the window's tables reads whole at the default font, before and after a
// simulation fills them.
TEST_F(SimularWindow, EveryTableCaptionFitsItsColumn) {
    Window* w = openWindow();
    ASSERT_NE(w, nullptr);
    auto expectCaptionsFit = [w](const char* when) {
        for (QTableWidget* t : w->findChildren<QTableWidget*>()) {
            QHeaderView* header = t->horizontalHeader();
            // Header sections need room for the caption plus the style's header margin on both
            // sides.
            const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
            for (int c = 0; c < t->columnCount(); ++c) {
                const QString caption = t->horizontalHeaderItem(c)->text();
                EXPECT_GE(header->sectionSize(c),
                          header->fontMetrics().horizontalAdvance(caption) + margins)
                    << when << " " << t->objectName().toStdString() << " " << caption.toStdString();
            }
        }
    };
    expectCaptionsFit("before");
    typeInto(w->Edt_UF, "RJ");
    QTest::keyClick(w->Edt_UF->lineEdit(), Qt::Key_Return);
    typeDate(w->Edt_Data, "15062026");
    simulate(w);
    expectNoErrors();
    ASSERT_GT(table(w, "Grd_ExplicacaoIBS")->rowCount(), 0);
    expectCaptionsFit("after");
}

// A state typed over the one a municipality was picked under: the municipality goes, and the
// user is told why; the same state typed again keeps it without a word.
TEST_F(SimularWindow, TypedStateSaysWhyThePickedMunicipalityWent) {
    struct Case {
        const char* typed;
        const char* state; // what the field holds afterwards
        const char* why;   // "" for no message
    };
    // The same state typed in another case keeps the municipality with no message. A different,
    // unknown or cleared state removes it, and each removal gives its own reason.
    const Case cases[] = {
        {"sp", "SP", ""},
        {"RJ", "RJ", "O município Campinas foi retirado: ele não pertence à UF RJ."},
        {"ZZ", "", "O município Campinas foi retirado: a UF foi apagada ou não existe."},
        {"", "", "O município Campinas foi retirado: a UF foi apagada ou não existe."},
    };
    Window* w = openWindow();
    ASSERT_NE(w, nullptr);
    // Each case first restores SP and Campinas, so the cases do not depend on one another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(w->Edt_UF, "SP");
        QTest::keyClick(w->Edt_UF->lineEdit(), Qt::Key_Return);
        auto city = answerSearch("CAMPINAS");
        f3(w->Edt_Municipio);
        ASSERT_TRUE(city->fired);
        ASSERT_EQ(w->Edt_Municipio->text(), "Campinas");

        typeInto(w->Edt_UF, c.typed);
        // The watcher must be running before Enter, because the box is shown and closed before
        // keyClick returns.
        StrayMessageBoxes seen;
        seen.start(20);
        QTest::keyClick(w->Edt_UF->lineEdit(), Qt::Key_Return);
        // A message was closed before the key returned.
        EXPECT_EQ(seen.texts.value(0), QString::fromUtf8(c.why));
        EXPECT_LE(seen.texts.size(), 1);
        seen.stop();
        EXPECT_EQ(w->Edt_UF->text(), c.state);
        // A non-empty reason means the municipality was removed; an empty one means it was kept.
        EXPECT_EQ(w->Edt_Municipio->text(), *c.why ? "" : "Campinas");
        EXPECT_EQ(w->pickedOperation().municipality.has_value(), !*c.why);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    expectNoErrors();
}

} // namespace
} // namespace vorna::testing
