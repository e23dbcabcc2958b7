/*
 * Gives each search test a fresh database file holding a CIDADE table of eight towns, with
 * accents, an apostrophe, an all-capitals name and two inactive rows. The table is exposed through
 * a dataset::Database named "Data_Base". The free helpers drive a dialog as a user would, with key
 * presses, title clicks and row clicks found through widget object names, and they read the grid
 * back as text. caseWhere builds the predicate the dialogs are expected to send for
 * case-insensitive searches, so the tests compare statements exactly.
 */
#include "search_fixture.h"

#include "platform/statement_text/search_statement.h"

#include "platform/dataset/query.h"
#include "platform/engine/catalog.h"
#include "search/search_dialog_base.h"
#include "search/search_grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace vorna::testing {

void SearchFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    host = engine::Connection::open(dir.filePath("host.db").toStdString());
    // The catalog is installed before the table is created, on the same connection.
    engine::catalog::install(*host);
    host->execute("CREATE TABLE CIDADE (ID_CIDADE NUMBER PRIMARY KEY, DESCRICAO VARCHAR2(100), "
                  "UF VARCHAR2(2), CODIGO VARCHAR2(7), ATIVO NUMBER)");
    struct Row {
        int id;
        const char* name;
        const char* uf;
        const char* code;
        int active;
    };
    const Row rows[] = {
        {1, "São Paulo", "SP", "3550308", 1},
        {2, "Campinas", "SP", "3509502", 1},
        {3, "Santo André", "SP", "3547809", 1},
        {4, "Pau D'Arco", "PA", "1505551", 1},
        {5, "Olho d'Água das Flores", "AL", "2705804", 0},
        {6, "Rio de Janeiro", "RJ", "3304557", 1},
        {7, "Niterói", "RJ", "3303302", 0},
        {8, "SÃO SEBASTIÃO", "SP", "3550704", 1},
    };
    for (const Row& r : rows)
        host->execute("INSERT INTO CIDADE VALUES (:id, :nome, :uf, :codigo, :ativo)",
                      {{"id", r.id},
                       {"nome", r.name},
                       {"uf", r.uf},
                       {"codigo", r.code},
                       {"ativo", r.active}});
    // The dataset database borrows the host connection's handle, so the host must outlive it.
    host->setUser("VORNA_TESTE");
    db = std::make_unique<dataset::Database>();
    db->setDatabaseName("Data_Base");
    db->setHandle(host->handle());
}

void SearchFixture::TearDown() {
    // db is released first because it still uses the host's handle.
    db.reset();
    host.reset();
}

// The where text goes between FROM and ORDER BY. The aliases contain spaces and an accent, so the
// dialogs must quote them.
QString SearchFixture::municipalitySql(const QString& where) {
    return QStringLiteral("SELECT DESCRICAO \"Cidade\", UF, ID_CIDADE \"Id Cidade\", CODIGO "
                          "\"Código\" FROM CIDADE ") +
           where + QStringLiteral(" ORDER BY ID_CIDADE ");
}

std::int64_t SearchFixture::count(const std::string& where) {
    // where is appended as raw SQL after "where".
    return host->queryValue("select count(*) from CIDADE where " + where).toInt();
}

void typeWord(QWidget* dialog, const QString& word) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Word_Search"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Select-all then Backspace clears the edit through a key event, so the edit's change signals
    // fire as they would for a user.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Each character is a key press with its text; NUL and line breaks cannot be typed into a
    // line edit, so a word holding them arrives as a paste would.
    bool typeable = true;
    // A single control character makes the whole word be inserted at once.
    for (QChar c : word)
        typeable = typeable && c.unicode() >= 0x20;
    if (!typeable) {
        edit->insert(word);
        return;
    }
    for (QChar c : word) {
        // ASCII characters go through keyClick. Others, such as 'ó', are sent as text with
        // Key_unknown.
        if (c.unicode() < 0x7f)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void pressKey(QWidget* target, int key) {
    QTest::keyClick(target, Qt::Key(key));
}

void clickTitle(search::SearchGrid* grid, int column) {
    QHeaderView* header = grid->horizontalHeader();
    // The click lands at the middle of the section, measured in viewport coordinates so that
    // scrolling is accounted for.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void clickCell(search::SearchGrid* grid, int row, int column) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void doubleClickRow(search::SearchGrid* grid, int row) {
    int column = 0; // a data cell: a click on the check box would toggle it
    // Hidden columns such as ROWID are skipped, so the click lands on a visible data cell.
    while (grid->isColumnHidden(column) || column == grid->checkColumn())
        ++column;
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    // The single click first makes the row current, then the double click acts on it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList columnTexts(search::SearchGrid* grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

QString sentText(QWidget* dialog) {
    auto* base = qobject_cast<search::SearchDialogBase*>(dialog);
    // Returns an empty string for widgets that are not search dialogs.
    return base ? base->query()->sql().join('\n') : QString();
}

// For example, caseWhere(true, "Cidade", "LIKE '%AN%' ") gives WHERE TRANSLATE(Upper("Cidade"),
// accented list, plain upper list) LIKE '%AN%' followed by a space. The two lists come from the
// search module's own tables, so the tests follow any change to them.
QString caseWhere(bool upper, const QString& quotedName, const QString& predicate) {
    return QStringLiteral("WHERE TRANSLATE(%1(\"%2\"), '%3', '%4') %5")
        .arg(upper ? QStringLiteral("Upper") : QStringLiteral("Lower"), quotedName,
             QString::fromUtf16(search::kAccented),
             QString::fromUtf16(upper ? search::kPlainUpper : search::kPlainLower), predicate);
}

} // namespace vorna::testing
