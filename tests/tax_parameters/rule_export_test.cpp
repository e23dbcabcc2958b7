// Exporting the rule grid: the CSV's quoting, a cancelled export that leaves nothing behind,
// and the grid's context menu writing a file that reads back as the grid shows it.
#include "screen_driver.h"

#include "session/helper_routines.h"
#include "tax_parameters/rule_csv_export.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace vorna::testing {
namespace {

using tax::Tax;

// Splits an RFC 4180 text (';' separated, CRLF records) back into fields.
QList<QStringList> parseCsv(const QString& text) {
    // Walks the text once: `quoted` is true between an opening quote and its closing quote, and
    // there ';' and CRLF are plain characters. Outside quotes, ';' ends a field and only the pair
    // CRLF ends a record, so a lone '\n' or '\r' stays inside the field.
    QList<QStringList> records;
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Tested before the closing-quote case, so a doubled quote is read as one quote and
            // both characters are consumed; "diz ""x""" gives diz "x".
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            // A quote outside a quoted run opens one wherever it appears in the field, and the
            // quote itself is not kept.
            quoted = true;
        } else if (c == ';') {
            fields << current;
            current.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            fields << current;
            records << fields;
            fields.clear();
            current.clear();
            ++i;
        } else {
            current += c;
        }
    }
    // A record is closed only by CRLF, so anything left here means the last record lacked its
    // CRLF; those leftovers are not returned. An empty text gives no records and passes.
    EXPECT_TRUE(current.isEmpty() && fields.isEmpty()) << "the last record has no CRLF";
    return records;
}

// One input text and the exact field csvField must write for it.
struct FieldCase {
    QString text, written;
};

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    // A field is quoted only when it holds ';', a quote, a line break or a leading space. Commas,
    // slashes, accented letters and the empty text are written as they are. Quotes inside a field
    // are doubled.
    const FieldCase cases[] = {
        {"abc", "abc"},
        {"", ""},
        {"0,1000", "0,1000"},
        {"01/01/2026", "01/01/2026"},
        {"a;b", "\"a;b\""},
        {"diz \"x\"", "\"diz \"\"x\"\"\""},
        {"linha\nnova", "\"linha\nnova\""},
        {"linha\r\nnova", "\"linha\r\nnova\""},
        {" espaço", "\" espaço\""},
        {"Município", "Município"},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(tax::csvField(c.text), c.written) << c.text.toStdString();
    // Fields are joined with ';' and the record ends in CRLF, so a trailing empty field leaves a
    // ';' right before the CRLF.
    EXPECT_EQ(tax::csvRecord({"a", "b;c", ""}), "a;\"b;c\";\r\n");
}

// Rows are produced on demand by the lambda: row n gives "linha n" and "n,50", so table(3) yields
// a header and three data rows.
tax::CsvSource table(int rows) {
    return {{"Nome", "Valor"}, rows, [](int row) {
                return QStringList{QString("linha %1").arg(row), QString("%1,50").arg(row)};
            }};
}

TEST(CsvFile, WrittenWithBomAndReadBack) {
    QTemporaryDir folder;
    const QString path = folder.filePath("regras.csv");
    ASSERT_EQ(tax::writeCsv(path, table(3)), tax::ExportOutcome::Written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the three-byte UTF-8 byte order mark, which mid(3) strips before
    // parsing.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The comma in "0,50" needs no quoting, so each field reads back exactly as written.
    EXPECT_EQ(
        parseCsv(QString::fromUtf8(bytes.mid(3))),
        (QList<QStringList>{
            {"Nome", "Valor"}, {"linha 0", "0,50"}, {"linha 1", "1,50"}, {"linha 2", "2,50"}}));
}

TEST(CsvFile, CancelledExportLeavesNothingAndKeepsAnOlderFile) {
    QTemporaryDir folder;
    const QString fresh = folder.filePath("nova.csv");
    int calls = 0;
    // The two ints are ignored; the callback returns true on its first two calls and false on the
    // third, which cancels the 5000-row export partway through.
    auto cancelLater = [&](int, int) { return ++calls < 3; };
    EXPECT_EQ(tax::writeCsv(fresh, table(5000), cancelLater), tax::ExportOutcome::Cancelled);
    // A cancelled export to a new path leaves no file behind.
    EXPECT_FALSE(QFile::exists(fresh));

    const QString older = folder.filePath("antiga.csv");
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("conteudo anterior");
    }
    // Reset so that the second export is cancelled at the same point.
    calls = 0;
    EXPECT_EQ(tax::writeCsv(older, table(5000), cancelLater), tax::ExportOutcome::Cancelled);
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Cancelling over an existing file keeps its earlier bytes unchanged.
    EXPECT_EQ(file.readAll(), "conteudo anterior");
    // No temporary file is left in the folder either.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"antiga.csv"});
}

TEST(CsvFile, UnwritableFolderRaisesAPortugueseError) {
    try {
        // The folder under /proc does not exist, so writing fails; the test expects a
        // std::runtime_error whose message starts with the Portuguese text, and fails if nothing
        // is thrown.
        tax::writeCsv("/proc/nao_existe/regras.csv", table(1));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Não foi possível gravar o arquivo"))
            << e.what();
    }
}

class RuleExport : public ScreenTest {
protected:
    // Every test in this fixture runs on the sample host data.
    TempDatabaseOptions databaseOptions() const override { return {HostData::Sample, true}; }

    // Right-clicks the grid and clicks the menu entry, as the user does.
    void clickMenuEntry(Tax t, const QString& text) {
        QWidget* viewport = grid(t)->viewport();
        // The event carries both the viewport-local point and its global position, as a real
        // right-click does.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20),
                                     viewport->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(viewport, &rightClick);
        // The menu may open after the event returns, so this polls up to 2 s for the active popup.
        // The qWaitFor result is discarded, and the assertion below reports a missing menu.
        QMenu* menu = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu != nullptr;
            },
            2000);
        ASSERT_NE(menu, nullptr);
        QAction* entry = nullptr;
        // Matching is on the exact text, including the trailing dots; if several entries match,
        // the last one is taken.
        for (QAction* a : menu->actions())
            if (a->text() == text)
                entry = a;
        ASSERT_NE(entry, nullptr) << text.toStdString();
        // Clicking the centre of the entry's rectangle triggers it the way a mouse user does.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }

    // Types the file name into the save dialog and confirms the closing message.
    std::shared_ptr<ModalWatch> answerSaveDialog(const QString& path, QString* message) {
        // The handler waits for the next modal widget, so it must be registered before the menu
        // click that opens the dialog. The returned watch is what the tests poll with finished()
        // and fired.
        return whenModal([path, message](QWidget* w) {
            // A failure closes the dialog: left open, it would hold the test until it times out.
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // "fileNameEdit" is the object name of the name field in Qt's non-native file dialog;
            // any other widget has no such field and is closed.
            auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (!name) {
                // FAIL() returns from the lambda, so closing comes first and nothing after it
                // runs.
                w->close();
                FAIL() << "no file name field in " << w->metaObject()->className();
            }
            // The dialog takes the activation with the name field focused, as a user sees it:
            // only then does it follow the typed path in its list (otherwise the folders typed
            // on the way stay selected and the dialog opens them instead of saving).
            if (!QTest::qWaitFor([&] { return name->hasFocus(); }, 2000)) {
                dialog->reject();
                FAIL() << "the file name field never had the focus";
            }
            // The click and selectAll make the typed path replace any suggested name.
            QTest::mouseClick(name, Qt::LeftButton);
            name->selectAll();
            QTest::keyClicks(name, path);
            // This is registered before Return because Return saves the file and the confirmation
            // box follows. Its text is copied out through the pointer, and the box is closed with
            // OK.
            whenModal([message](QWidget* box) {
                *message = messageBoxText(box);
                clickButton(box, "OK");
            });
            QTest::keyClick(name, Qt::Key_Return);
        });
    }
};

TEST_F(RuleExport, CsvFromTheContextMenuReadsBackAsTheGridShowsIt) {
    // A user name with the separator and quotes must come back whole.
    host().execute("update vorna_fis.parametros_ibs set usuario_criacao = 'ANA; \"CHEFE\"' "
                   "where id_parametros_ibs = 3");
    // The screen is opened after the update so the grid loads the changed row.
    openScreen();
    QTemporaryDir folder;
    // The space in the file name checks that the typed path is taken whole.
    const QString path = folder.filePath("regras ibs.csv");
    QString message;
    auto watch = answerSaveDialog(path, &message);
    clickMenuEntry(Tax::IBS, "Exportar para CSV...");
    // Waits up to 5 s for the handler; fired shows that a dialog actually appeared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->finished(); }, 5000));
    EXPECT_TRUE(watch->fired);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(message.startsWith("4 regras exportadas")) << message.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
    // One header record plus one record per grid row.
    ASSERT_EQ(records.size(), 1 + grid(Tax::IBS)->rowCount());

    // The file is expected to hold only the visible columns that have a caption, in grid order.
    QList<ui::GridColumn*> shown;
    QStringList captions;
    for (ui::GridColumn* c : grid(Tax::IBS)->columns())
        if (c->isVisible() && !c->caption().isEmpty()) {
            shown << c;
            captions << c->caption();
        }
    ASSERT_EQ(records[0].size(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_TRUE(records[0][i].startsWith(captions[i])) << records[0][i].toStdString();
    EXPECT_TRUE(records[0].contains(QString("Usuário (Criação)")));
    EXPECT_TRUE(records[0].contains(QString("Usuário (Alteração)")));
    // Every cell must equal the grid's display text, so the export's formatting comes from the
    // grid and not from the raw field values.
    for (int row = 0; row < grid(Tax::IBS)->rowCount(); ++row)
        for (int col = 0; col < shown.size(); ++col)
            EXPECT_EQ(records[row + 1][col], grid(Tax::IBS)->displayText(row, shown[col]))
                << "row " << row << " " << captions[col].toStdString();

    // The texts are the Brazilian ones: dates dd/mm/yyyy, decimal comma.
    const int inicial = static_cast<int>(captions.indexOf("Inicial"));
    // indexOf gives -1 for a missing caption, and the assertions below catch that.
    const int aliquota = static_cast<int>(captions.indexOf(QString("Alíq. UF (%)")));
    ASSERT_GE(inicial, 0);
    ASSERT_GE(aliquota, 0);
    bool sawUser = false;
    for (int row = 1; row < records.size(); ++row) {
        EXPECT_TRUE(
            QRegularExpression("^\\d\\d/\\d\\d/\\d{4}$").match(records[row][inicial]).hasMatch())
            << records[row][inicial].toStdString();
        EXPECT_TRUE(records[row][aliquota].contains(',')) << records[row][aliquota].toStdString();
        // The user name with ';' and quotes must survive quoting and parsing as a single field in
        // some row.
        sawUser = sawUser || records[row].contains(QString("ANA; \"CHEFE\""));
    }
    EXPECT_TRUE(sawUser);
}

// With '-' as output file, pdftotext writes to stdout; -layout keeps the columns in place, and
// pages are separated by form feeds. A timeout fails the expectation, but whatever was read is
// still returned.
QString pdfText(const QString& path, const QStringList& options = {"-layout"}) {
    QProcess process;
    process.start("pdftotext", options + QStringList{path, "-"});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(RuleExport, PdfFromTheContextMenuHasTheHeaderPagesAndExpiredRules) {
    // Enough rules for a second page.
    for (int id = 10; id < 70; ++id)
        host().execute("insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, "
                       "uf_destino, id_cclasstrib, codigo_sit_tributaria_ibscbs, "
                       "data_inicial_vigencia) values (:id, 5, 'RJ', 1, '000', :ini)",
                       {{"id", id}, {"ini", day(QDate(2026, 1, 1).addDays(id))}});
    // Sets the session company; that same company's name is read below and expected on every page.
    host().execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(1); END;"); // as the host does at login
    const QString company =
        QString::fromStdString(value("select razao_social from vorna_fis.empresa "
                                     "where codigo_empresa = 1")
                                   .toText());
    openScreen();
    QTemporaryDir folder;
    const QString path = folder.filePath("regras.pdf");
    QString message;
    auto watch = answerSaveDialog(path, &message);
    clickMenuEntry(Tax::IBS, "Exportar para PDF...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->finished(); }, 10000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The 60 inserted rules (ids 10 to 69) join the 4 from the sample data that the CSV test
    // counts, which gives 64.
    EXPECT_TRUE(message.startsWith("64 regras exportadas")) << message.toStdString();

    const QString text = pdfText(path);
    // Pages split on form feed; SkipEmptyParts drops the empty piece after the final one.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << text.toStdString();
    // Only the server date is compared; the time printed after "às" is left out.
    const QString printed =
        QString("Impresso em %1 às ").arg(session::DataHoraServidor().toString("dd/MM/yyyy"));
    for (int i = 0; i < pages.size(); ++i) {
        if (pages[i].trimmed().isEmpty())
            continue;
        EXPECT_TRUE(pages[i].contains(company)) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains("Regras IBS")) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains(printed)) << "page " << i + 1;
        // \s+ allows any spacing after "Página", and \b keeps page 1 from matching "Página 10".
        EXPECT_TRUE(pages[i].contains(QRegularExpression(QString("Página\\s+%1\\b").arg(i + 1))))
            << pages[i].toStdString();
        // The captions are repeated on every page (a caption may wrap inside its column).
        EXPECT_TRUE(pages[i].contains(QString("Situação"))) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains("cClassTrib")) << "page " << i + 1;
    }
    // The expired example rule (incorporation cClassTrib) is marked; the others are not.
    EXPECT_EQ(text.count("Expirada"),
              count("vorna_fis.parametros_ibs p join vorna_fis.cclasstrib c "
                    "on c.id_cclasstrib = p.id_cclasstrib",
                    "c.data_fim_vigencia < trunc(sysdate)"));
    // Requiring at least one rules out the equality above passing with zero on both sides.
    EXPECT_GE(text.count("Expirada"), 1);

    // A4 landscape.
    QProcess info;
    info.start("pdfinfo", {path});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // A4 landscape is about 842 by 595 points; accepting 841 or 842 with optional decimals covers
    // rounding.
    EXPECT_TRUE(
        infoText.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts")))
        << infoText.toStdString();
}

TEST_F(RuleExport, CancelledSaveDialogWritesNothing) {
    openScreen();
    // The dialog suggests this name in the home folder.
    const QString suggested = QDir::home().filePath("regras_ibs.csv");
    ASSERT_FALSE(QFile::exists(suggested));
    QString title;
    auto watch = whenModal([&title](QWidget* w) {
        title = w->windowTitle();
        // Cancelling the save dialog must end the export with no file and no message.
        clickButton(w, "Cancelar");
    });
    clickMenuEntry(Tax::IBS, "Exportar para CSV...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->finished(); }, 5000));
    EXPECT_TRUE(watch->fired);
    EXPECT_EQ(title, "Exportar para CSV");
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(QFile::exists(suggested));
    // No modal widget is left open, so no closing message followed the cancel.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no message followed
}

} // namespace
} // namespace vorna::testing
