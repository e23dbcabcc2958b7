// The base forms: toolbar strip, buttons, Escape and Enter, the filter dialog's buttons.
#include "forms/consult_form5.h"
#include "forms/db_grid.h"
#include "forms/filter5.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "session/session_fixture.h"
#include "support/modal.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::testing {
namespace {

using forms::TF_Consult_Form5;
using forms::TF_Single_Form5;
using forms::TFilter5;

struct ButtonCase {
    const char* name;
    const char* caption;
    const char* hint;
    bool visible;
};

// Cases are listed left to right. Only visible buttons take part in the position check, so a
// hidden button's x is ignored. previousX starts at -1 so that a first visible button at x 0 still
// passes.
TEST(BaseForms, ConsultFormButtonsInOrderWithCaptionsAndHints) {
    TF_Consult_Form5 form;
    const std::vector<ButtonCase> cases{
        {"B_Sair", "&Sair", "Fechar a janela", true},
        {"B_Localiza", "&Localizar", "Localiza um registro", true},
        {"b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado", true},
        {"b_imprime", "&Imprime", "Imprimir os dados da consulta", true},
        {"b_grafico", "&Gráfico", "Exibir o gráfico da consulta", false},
    };
    // The form is shown before the checks because isVisible reports false for every child of a
    // hidden window, which would make the visible flags meaningless.
    form.show();
    int previousX = -1;
    for (const auto& c : cases) {
        auto* button = form.findChild<QToolButton*>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        EXPECT_EQ(button->isVisible(), c.visible) << c.name;
        // Every button, hidden or not, must keep the fixed 65 by 26 size.
        EXPECT_EQ(button->size(), QSize(65, 26)) << c.name;
        EXPECT_TRUE(button->font().bold()) << c.name;
        if (c.visible) {
            EXPECT_GT(button->x(), previousX) << c.name;
            previousX = button->x();
        }
    }
    // These objects are only checked to exist under their names, whatever their type. Searching
    // for QObject rather than QWidget also finds children that are not widgets.
    for (const char* name : {"Panel_ToolBar", "Panel_TopToolBar", "ToolBar1", "Panel_Separator_1",
                             "Bevel_Panel", "ToolButton1", "PopupMenu3", "Sair1"})
        EXPECT_NE(form.findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(form.Panel_ToolBar->height(), 37);
    EXPECT_EQ(form.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form.PrintDialog1()->objectName(), "PrintDialog1");
    // The single form has its own defaults: its exit tooltip and its placeholder title differ from
    // the consult form's.
    TF_Single_Form5 single;
    EXPECT_EQ(single.B_Sair->toolTip(), "Fechar a tela");
    EXPECT_EQ(single.windowTitle(), "<Inserir um Título>");
}

// The watcher's callback presses Escape on the modal window, and exec must end with Rejected.
// fired confirms the callback really ran before exec returned.
TEST(BaseForms, EscapeClosesAModalSingleForm) {
    TF_Single_Form5 form;
    auto watch = whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_TRUE(watch->fired);
}

// A descendant that rebinds the exit button: Escape runs the new binding.
class Rebound : public TF_Single_Form5 {
public:
    // Disconnecting every receiver of clicked also drops the form's own reaction to the button, so
    // the counter is the only thing a press does.
    Rebound() {
        QObject::disconnect(B_Sair, &QToolButton::clicked, nullptr, nullptr);
        connect(B_Sair, &QToolButton::clicked, this, [this] { ++presses; });
    }
    int presses = 0;
};

// Escape is sent to a line edit inside the client area, not to the form, so the key must reach the
// exit button from within a field. presses equal to 1 shows exactly one press, and the form stays
// visible because the rebound button no longer closes it.
TEST(BaseForms, EscapePressesWhateverTheExitButtonIsBoundTo) {
    Rebound form;
    auto* edit = new QLineEdit(form.clientArea());
    form.clientLayout()->addWidget(edit);
    form.show();
    // Keyboard focus only takes effect in the active window, so setFocus and the later hasFocus
    // checks need this first.
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(form.presses, 1);
    EXPECT_TRUE(form.isVisible());
}

// A single form with two edits, a memo, a plain grid site and a plain data grid.
struct EnterForm {
    // The form is declared first so it is built before the widgets below are parented to its
    // client area, since members are initialised in declaration order.
    TF_Single_Form5 form;
    QLineEdit* first = new QLineEdit(form.clientArea());
    QLineEdit* second = new QLineEdit(form.clientArea());
    QPlainTextEdit* memo = new QPlainTextEdit(form.clientArea());
    QTableView* site = new QTableView(form.clientArea());
    // Three rows by three columns give the grid cells to move among.
    QStandardItemModel model{3, 3};
    // The widgets go into the client layout in this order, which sets the field order that the
    // Enter and Tab tests walk through.
    EnterForm() {
        for (QWidget* w : std::initializer_list<QWidget*>{first, second, memo, site})
            form.clientLayout()->addWidget(w);
        site->setModel(&model);
        form.show();
        QApplication::setActiveWindow(&form);
    }
};

// returnPressed staying at zero shows that the form takes Enter before the line edit handles it
// and turns it into a move to the next field.
TEST(EnterKey, InAnEditMovesToTheNextFieldAndTypesNothing) {
    EnterForm f;
    QSignalSpy returned(f.first, &QLineEdit::returnPressed);
    f.first->setFocus();
    QTest::keyClick(f.first, Qt::Key_Return);
    EXPECT_TRUE(f.second->hasFocus());
    EXPECT_EQ(returned.count(), 0);
}

// Enter and Tab go from field to field and round again; they never stop on a toolbar button
// ("Sair" of a single form, "OK"/"Cancela" of a filter dialog).
TEST(EnterKey, AndTabGoRoundTheFieldsAndNeverStopOnAToolbarButton) {
    // Hiding the memo and the grid leaves the two edits as the only fields, so each key press must
    // alternate between them.
    EnterForm f;
    f.memo->hide();
    f.site->hide();
    // The filter dialog is a second window with its own toolbar buttons, and it is put through the
    // same rounds.
    TFilter5 filter;
    auto* filterFirst = new QLineEdit(filter.clientArea());
    auto* filterSecond = new QLineEdit(filter.clientArea());
    filter.clientLayout()->addWidget(filterFirst);
    filter.clientLayout()->addWidget(filterSecond);
    filter.show();
    QApplication::setActiveWindow(&filter);
    struct Round {
        const char* name;
        QWidget* window;
        QLineEdit* first;
        QLineEdit* second;
    };
    for (const Round& r : {Round{"single form", &f.form, f.first, f.second},
                           Round{"filter dialog", &filter, filterFirst, filterSecond}}) {
        SCOPED_TRACE(r.name);
        QApplication::setActiveWindow(r.window);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
            r.first->setFocus();
            QStringList visited;
            // Four steps over two fields cover two full wraps. Each step records the focused
            // widget's class name, or "-" when no widget has focus, so a failure shows where focus
            // went.
            for (int step = 0; step < 4; ++step) {
                QTest::keyClick(QApplication::focusWidget(), key);
                QWidget* now = QApplication::focusWidget();
                visited << (now ? now->metaObject()->className() : QStringLiteral("-"));
                EXPECT_TRUE(now == r.first || now == r.second)
                    << "key " << key << " step " << step << " on " << visited.last().toStdString();
            }
        }
    }
}

// Owned by the module's hidden main window, a form still opens in the middle of the screen.
TEST(BaseForms, OpenCentredOnTheScreen) {
    // The module's main window becomes the owner and is moved to the top-left corner. A form
    // centred on its owner instead of the screen would then land far off the screen's centre.
    QWidget* owner = ui::ModuleApplication::instance().mainWindow();
    owner->move(0, 0);
    TF_Single_Form5 single(owner);
    TF_Consult_Form5 consult(owner);
    for (QWidget* form : std::initializer_list<QWidget*>{&single, &consult}) {
        SCOPED_TRACE(form->metaObject()->className());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // Both centres are in screen coordinates. frameGeometry includes the window frame, so the
        // whole window is compared.
        const QPoint offCentre =
            form->frameGeometry().center() - form->screen()->availableGeometry().center();
        // An 8-pixel Manhattan tolerance allows for integer halving of odd sizes and for frame
        // thickness.
        EXPECT_LE(offCentre.manhattanLength(), 8); // rounding and frame
        form->hide();
    }
}

// A descendant's FormDestroy runs, once, while the whole form still exists: on deleteLater, on
// destroyForm, and when the module's release takes the forms of its main window.
class FormWithCleanUp : public TF_Single_Form5 {
public:
    // The line edit is parented to the client area. FormDestroy reads its text, so a logged "meu
    // campo" proves the hook ran while the form's children still existed.
    FormWithCleanUp(QStringList& log, QWidget* parent = nullptr)
        : TF_Single_Form5(parent), log_(log), own_(new QLineEdit(clientArea())) {
        own_->setText("meu campo");
    }
    // Appends to the caller's log, so the number of entries counts how many times the hook ran.
    void FormDestroy() override { log_ << own_->text(); }

private:
    QStringList& log_;
    QLineEdit* own_;
};

// Three ways of ending a form, each expected to leave exactly one log entry.
TEST(BaseForms, DescendantFormDestroyRunsOnceBeforeDestruction) {
    QStringList log;
    auto* later = new FormWithCleanUp(log);
    QPointer<QWidget> gone(later);
    later->deleteLater();
    // Delivers the pending DeferredDelete event now, so the form is deleted before the checks
    // instead of at some later event loop pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(log, QStringList{"meu campo"});

    log.clear();
    // The log is checked straight after destroyForm returns, so the hook must have run during that
    // call.
    forms::destroyForm(new FormWithCleanUp(log));
    EXPECT_EQ(log, QStringList{"meu campo"});

    log.clear();
    {
        FormWithCleanUp onStack(log); // a plain destructor runs no descendant's clean-up twice
        onStack.runFormDestroy();
    }
    EXPECT_EQ(log, QStringList{"meu campo"});
}

// Unlike in a line edit, Enter in a single form's memo stays a newline: focus remains and the text
// gets a line break between the two typed characters.
TEST(EnterKey, InAMemoOfASingleFormIsANewLine) {
    EnterForm f;
    f.memo->setFocus();
    QTest::keyClicks(f.memo, "a");
    QTest::keyClick(f.memo, Qt::Key_Return);
    QTest::keyClicks(f.memo, "b");
    EXPECT_TRUE(f.memo->hasFocus());
    EXPECT_EQ(f.memo->toPlainText(), "a\nb");
}

// The grid keeps both focus and its current column, so the form does not turn Enter in a plain
// table view into a move.
TEST(EnterKey, InTheGridSiteIsLeftToTheGrid) {
    EnterForm f;
    f.site->setFocus();
    f.site->setCurrentIndex(f.model.index(0, 1));
    QTest::keyClick(f.site, Qt::Key_Return);
    EXPECT_TRUE(f.site->hasFocus());
    EXPECT_EQ(f.site->currentIndex().column(), 1);
}

// Checks the two buttons' captions and size, and that OK sits left of Cancela, then runs the
// dialog once for each button.
TEST(FilterDialog, EnterLeavesAMemoAndTheButtonsSetTheResultAfterTheExit) {
    TFilter5 dialog;
    EXPECT_EQ(dialog.SpeedButton2->text(), "&OK");
    EXPECT_EQ(dialog.SpeedButton1->text(), "&Cancela");
    EXPECT_EQ(dialog.SpeedButton2->size(), QSize(76, 25));
    // Widget positions are only laid out once the dialog is shown, so the x comparison needs it
    // visible. It is hidden again because exec shows it modally below.
    dialog.show();
    EXPECT_LT(dialog.SpeedButton2->x(), dialog.SpeedButton1->x());
    dialog.hide();
    auto* memo = new QPlainTextEdit(dialog.clientArea());
    auto* edit = new QLineEdit(dialog.clientArea());
    dialog.clientLayout()->addWidget(memo);
    dialog.clientLayout()->addWidget(edit);

    // Each pair holds a button and the exec result that pressing it must produce.
    for (const auto& [button, expected] : {std::pair{dialog.SpeedButton2, QDialog::Accepted},
                                           std::pair{dialog.SpeedButton1, QDialog::Rejected}}) {
        bool exitRan = false;
        // The connection is made fresh each round and removed at the end, so exitRan reports only
        // the current round's editingFinished.
        auto connection =
            QObject::connect(edit, &QLineEdit::editingFinished, [&] { exitRan = true; });
        auto watch = whenModal([&](QWidget*) {
            memo->setFocus();
            // In the filter dialog Enter leaves the memo for the next field without typing a
            // newline, unlike a single form's memo.
            QTest::keyClick(memo, Qt::Key_Return);
            EXPECT_TRUE(edit->hasFocus());
            EXPECT_EQ(memo->toPlainText(), "");
            QTest::keyClicks(edit, "x"); // an edited field reports its exit
            // Clicking the button takes focus off the edited field. exitRan being true after exec
            // shows editingFinished fired before the dialog finished.
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), expected);
        EXPECT_TRUE(watch->fired);
        EXPECT_TRUE(exitRan);
        QObject::disconnect(connection);
    }
}

// A plain data grid over a query of five columns.
class DataGrid : public DataModuleTest {
protected:
    // Builds a consult form holding a TDBGrid over an open query of three states. The query has
    // five columns, two of them computed aliases a and b.
    void SetUp() override {
        DataModuleTest::SetUp();
        createAttached();
        query.setDatabaseName("Data_Base");
        query.setSql(QStringList{"select uf, nome, codigo_ibge, uf || '1' a, nome || '2' b",
                                 "  from vorna_mat.estado", " where uf in ('SP', 'RJ', 'MG')"});
        query.open();
        source.setDataSet(&query);
        grid = new forms::TDBGrid(form.clientArea());
        grid->setDataSource(&source);
        form.clientLayout()->addWidget(grid);
        form.show();
        QApplication::setActiveWindow(&form);
    }
    dataset::Query query;
    dataset::DataSource source;
    TF_Consult_Form5 form;
    forms::TDBGrid* grid = nullptr;
};

// Enter moves the selected column one step right: from index 3 to 4, then past the last index (4)
// back to 0, without the grid losing focus.
TEST_F(DataGrid, EnterStepsTheSelectedColumnAndWrapsInBothFormKinds) {
    ASSERT_EQ(grid->columnCount(), 5);
    grid->setFocus();
    grid->setSelectedIndex(3);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 4);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 0);
    EXPECT_TRUE(grid->hasFocus());

    TFilter5 filter;
    // A second grid on the same source, placed inside a filter dialog, shows the same wrap from 4
    // to 0 in the other form kind.
    auto* other = new forms::TDBGrid(filter.clientArea());
    other->setDataSource(&source);
    filter.clientLayout()->addWidget(other);
    filter.show();
    QApplication::setActiveWindow(&filter);
    other->setFocus();
    other->setSelectedIndex(4);
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(other->selectedIndex(), 0);
}

TEST_F(DataGrid, TitleClickSortsByTheColumnAndKeepsTheFilter) {
    // The test itself routes the grid's title click to the form's CliqueTitulo.
    QObject::connect(grid, &forms::TDBGrid::titleClick, &form,
                     [this](const forms::TColumn& c) { form.CliqueTitulo(c); });
    // Five pixels into section 1, the nome column, and five pixels down, so the click lands inside
    // that header section.
    const QPoint title(grid->horizontalHeader()->sectionViewportPosition(1) + 5, 5);
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
    // mid(3) skips the three original lines (select, from, where), so the where line is kept. The
    // rewrite appends both markers and an ORDER BY on the quoted upper-case field name.
    EXPECT_EQ(query.sql().mid(3), QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                               "ORDER BY \"NOME\""}));
    ASSERT_TRUE(query.isActive());
    EXPECT_EQ(query.recordCount(), 3);
    query.first();
    // Ordered by name, MG is first of the three states.
    EXPECT_EQ(query.fieldByName("UF").asString(), "MG"); // Minas Gerais, Rio, São Paulo
    // No override cursor remains, so any wait cursor set around the reopen was removed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The query is opened on a table that is then dropped, so reopening with the new order fails and
// CliqueTitulo throws.
TEST_F(DataGrid, RejectedOrderLeavesTheQueryClosedAndRestoresTheCursor) {
    exec("CREATE TABLE VORNA.T_ORDEM (A NUMBER, B NUMBER)");
    dataset::Query other;
    other.setDatabaseName("Data_Base");
    other.setSql(QStringLiteral("select a, b from vorna.t_ordem"));
    other.open();
    dataset::DataSource otherSource;
    otherSource.setDataSet(&other);
    grid->setDataSource(&otherSource);
    exec("DROP TABLE VORNA.T_ORDEM"); // the database now rejects the statement
    // Column 1 of this query is b, the second column.
    EXPECT_ANY_THROW(form.CliqueTitulo(forms::TColumn(grid, 1)));
    EXPECT_FALSE(other.isActive());
    // The statement is rewritten before the failing open, so the new order clause is there even
    // though the query stays closed.
    EXPECT_EQ(other.sql().last(), "ORDER BY \"B\"");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Points the grid back at the fixture's source before other and otherSource go out of scope at
    // the end of the test.
    grid->setDataSource(&source);
}

// Clicking Localizar must take focus away from the grid that held it.
TEST_F(DataGrid, LocateRemovesTheFocusFromTheActiveControl) {
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    QTest::mouseClick(form.B_Localiza, Qt::LeftButton);
    EXPECT_FALSE(grid->hasFocus());
}

} // namespace
} // namespace vorna::testing
