// Exporting the rule grid: the CSV's quoting, a cancelled export that leaves nothing behind,
// and the grid's context menu writing a file that reads back as the grid shows it.
#include "screen_driver.h"

#include "session/helper_routines.h"
#include "tax/rules/rule_csv_export.h"
#include "tax/screen/rule_export_menu.h"
#include "tax/screen/rule_pdf_export.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace vorna::testing {
namespace {

using tax::Tax;

// Splits an RFC 4180 text (';' separated, CRLF records) back into fields.
QList<QStringList> parseCsv(const QString& text) {
    // Reads the text one character at a time, with `quoted` telling whether it is inside a quoted
    // stretch: ';' and CRLF split fields and records only outside quotes. For example, `"a;b";c`
    // followed by CRLF gives the single record {"a;b", "c"}.
    QList<QStringList> records;
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote, and the second one is
            // skipped. So `"diz ""x"""` reads back as `diz "x"`.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                ++i;
            } else if (c == '"') {
                // A lone quote closes the quoted stretch. Any characters after it join the same
                // field until the next ';' or CRLF.
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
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
    // Text left over at the end is not returned as a record, so this check reports it instead of
    // dropping it without notice.
    EXPECT_TRUE(current.isEmpty() && fields.isEmpty()) << "the last record has no CRLF";
    return records;
}

// `text` is a cell's value and `written` is the exact text csvField must turn it into.
struct FieldCase {
    QString text, written;
};

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    // Quoting is expected only for a separator, a quote, a line break or a leading space. Commas,
    // slashes and accented letters pass unchanged, since ';' is the separator.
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
    // Fields are joined with ';' and the record ends with CRLF. The empty last field leaves a ';'
    // right before the CRLF.
    EXPECT_EQ(tax::csvRecord({"a", "b;c", ""}), "a;\"b;c\";\r\n");
}

// Builds a source from two captions, a row count and a callback that makes each row's fields on
// demand; row 2 gives {"linha 2", "2,50"}.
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
    // The file must begin with the three-byte byte-order mark. mid(3) below skips it before
    // parsing.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Expects the header first, then one record per row in row order.
    EXPECT_EQ(
        parseCsv(QString::fromUtf8(bytes.mid(3))),
        (QList<QStringList>{
            {"Nome", "Valor"}, {"linha 0", "0,50"}, {"linha 1", "1,50"}, {"linha 2", "2,50"}}));
}

TEST(CsvFile, CancelledExportLeavesNothingAndKeepsAnOlderFile) {
    QTemporaryDir folder;
    const QString fresh = folder.filePath("nova.csv");
    int calls = 0;
    // The callback returns false to cancel. It returns true on calls 1 and 2 and false on call 3,
    // so each export is cancelled at its third progress report.
    auto cancelLater = [&](int, int) { return ++calls < 3; };
    EXPECT_EQ(tax::writeCsv(fresh, table(5000), cancelLater), tax::ExportOutcome::Cancelled);
    // A cancelled export to a new path must not create the file.
    EXPECT_FALSE(QFile::exists(fresh));

    const QString older = folder.filePath("antiga.csv");
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("conteudo anterior");
    }
    // Resets the counter so the second export is cancelled at the same report as the first.
    calls = 0;
    EXPECT_EQ(tax::writeCsv(older, table(5000), cancelLater), tax::ExportOutcome::Cancelled);
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The earlier file keeps its bytes, so a cancelled export never touches the target before it
    // finishes.
    EXPECT_EQ(file.readAll(), "conteudo anterior");
    // No temporary file is left in the folder either.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"antiga.csv"});
}

TEST(CsvFile, UnwritableFolderRaisesAPortugueseError) {
    try {
        // The parent folder does not exist, so the write cannot succeed. writeCsv must throw
        // std::runtime_error; any other exception type would escape this catch.
        tax::writeCsv("/proc/nao_existe/regras.csv", table(1));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Não foi possível gravar o arquivo"))
            << e.what();
    }
}

// Fixed header data for the PDF. The print time is pinned so the output does not depend on the
// clock, and there is one width per column of `table`.
tax::RuleListing listing(int rows) {
    tax::RuleListing l;
    l.company = "Empresa";
    l.taxName = "IBS";
    l.printedAt = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
    l.table = table(rows);
    l.columnWidths = {60, 40};
    return l;
}

TEST(PdfFile, ProgressReachesEveryRowAndACancelLeavesNothing) {
    QTemporaryDir folder;
    const QString path = folder.filePath("regras.pdf");
    QList<int> seen;
    // `total` must always be the row count. Returning true lets the export carry on.
    const tax::PdfOutcome done = tax::writeRulePdf(path, listing(120), [&](int printed, int total) {
        EXPECT_EQ(total, 120);
        seen << printed;
        return true;
    });
    EXPECT_EQ(done.outcome, tax::ExportOutcome::Written);
    // 120 rows must take more than one page.
    EXPECT_GE(done.pages, 2);
    ASSERT_FALSE(seen.isEmpty());
    // Progress must start at 0, end at 120 and never go backwards.
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 120);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // Cancelled halfway over the file just written: it stays as it was, and nothing else is
    // left in the folder.
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray written = before.readAll();
    before.close();
    const tax::PdfOutcome cancelled =
        tax::writeRulePdf(path, listing(5000), [](int printed, int) { return printed < 2500; });
    EXPECT_EQ(cancelled.outcome, tax::ExportOutcome::Cancelled);
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The PDF written above must be kept byte for byte.
    EXPECT_EQ(after.readAll(), written);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"regras.pdf"});
    const QString fresh = folder.filePath("nova.pdf");
    // Cancelled after 100 of 500 rows on a path that has no file yet, so no file may appear.
    EXPECT_EQ(tax::writeRulePdf(fresh, listing(500), [](int printed, int) { return printed < 100; })
                  .outcome,
              tax::ExportOutcome::Cancelled);
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST(PdfFile, UnwritableFolderRaisesAPortugueseError) {
    try {
        tax::writeRulePdf("/proc/nao_existe/regras.pdf", listing(1));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Não foi possível gravar o arquivo"))
            << e.what();
    }
}

// Fixture for tests that drive the rule screen as a user does, through the grid's context menu and
// the save dialog.
class RuleExport : public ScreenTest {
protected:
    // Each test runs on a temporary database filled with the sample host data.
    TempDatabaseOptions databaseOptions() const override { return {HostData::Sample, true}; }

    // Right-clicks the grid and clicks the menu entry, as the user does.
    void clickMenuEntry(Tax t, const QString& text) {
        QWidget* viewport = grid(t)->viewport();
        // The global position is mapped from the same viewport point, so the menu opens where the
        // click happened.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20),
                                     viewport->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(viewport, &rightClick);
        // The result of qWaitFor is ignored. The ASSERT below reports a menu that never became the
        // active popup within 2000 ms.
        QMenu* menu = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu != nullptr;
            },
            2000);
        ASSERT_NE(menu, nullptr);
        QAction* entry = nullptr;
        // Matches the entry's exact text, ellipsis included. If two entries had the same text, the
        // last one would win.
        for (QAction* a : menu->actions())
            if (a->text() == text)
                entry = a;
        // As with any gtest ASSERT in a helper, a failure returns only from this helper. The
        // caller's wait on the watch then fails.
        ASSERT_NE(entry, nullptr) << text.toStdString();
        // Clicks the centre of the entry's area, so the menu triggers it as it would for a real
        // click.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }

    // Types the file name into the save dialog and, when `message` is given, confirms the
    // closing message.
    std::shared_ptr<ModalWatch> answerSaveDialog(const QString& path, QString* message,
                                                 bool replacing = false) {
        // The lambda captures `path`, `message` and `replacing` by value because it runs after
        // this function has returned. `*message` must therefore outlive the dialog, as the tests'
        // local strings do.
        return whenModal([path, message, replacing](QWidget* w) {
            // A failure closes the dialog: left open, it would hold the test until it times out.
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // The name field is found by its object name "fileNameEdit". Anything else that shows
            // up modally fails the test.
            auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (!name) {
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
            // Clicking and then selecting all makes the typed path replace the suggested name
            // instead of being added to it.
            QTest::mouseClick(name, Qt::LeftButton);
            name->selectAll();
            QTest::keyClicks(name, path);
            // The handlers for the closing message and the replace question are registered before
            // the Return key press that leads to them.
            if (message)
                whenModal([message](QWidget* box) {
                    *message = messageBoxText(box);
                    clickButton(box, "OK");
                });
            if (replacing) // the dialog asks before replacing a file
                whenModal([](QWidget* box) {
                    // Tries both labels, since the button text depends on the language the dialog
                    // uses.
                    if (!clickButton(box, "Sim") && !clickButton(box, "Yes")) {
                        box->close();
                        ADD_FAILURE()
                            << "no Yes button: " << buttonTexts(box).join('|').toStdString();
                    }
                });
            // Return accepts the dialog with the typed path.
            QTest::keyClick(name, Qt::Key_Return);
        });
    }
};

TEST_F(RuleExport, CsvFromTheContextMenuReadsBackAsTheGridShowsIt) {
    // A user name with the separator and quotes must come back whole.
    host().execute("update vorna_fis.parametros_ibs set usuario_criacao = 'ANA; \"CHEFE\"' "
                   "where id_parametros_ibs = 3");
    // Opened after the update, so the grid reads the changed user name.
    openScreen();
    QTemporaryDir folder;
    const QString path = folder.filePath("regras ibs.csv");
    QString message;
    // The dialog answer is set up before the click that opens the dialog.
    auto watch = answerSaveDialog(path, &message);
    clickMenuEntry(Tax::IBS, "Exportar para CSV...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->finished(); }, 5000));
    EXPECT_TRUE(watch->fired);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The message must begin with the count of rules written, which is four for this grid.
    EXPECT_TRUE(message.startsWith("4 regras exportadas")) << message.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
    // One header record plus one record per grid row.
    ASSERT_EQ(records.size(), 1 + grid(Tax::IBS)->rowCount());

    QList<ui::GridColumn*> shown;
    QStringList captions;
    // Only visible columns with a caption are expected in the file, in the grid's column order.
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
    // Every cell must equal the text the grid shows for it.
    for (int row = 0; row < grid(Tax::IBS)->rowCount(); ++row)
        for (int col = 0; col < shown.size(); ++col)
            EXPECT_EQ(records[row + 1][col], grid(Tax::IBS)->displayText(row, shown[col]))
                << "row " << row << " " << captions[col].toStdString();

    // The texts are the Brazilian ones: dates dd/mm/yyyy, decimal comma.
    const int inicial = static_cast<int>(captions.indexOf("Inicial"));
    // indexOf returns -1 for a missing caption, which the ASSERTs below catch.
    const int aliquota = static_cast<int>(captions.indexOf(QString("Alíq. UF (%)")));
    ASSERT_GE(inicial, 0);
    ASSERT_GE(aliquota, 0);
    bool sawUser = false;
    for (int row = 1; row < records.size(); ++row) {
        // The date must be exactly two digits, two digits and four digits, separated by slashes.
        EXPECT_TRUE(
            QRegularExpression("^\\d\\d/\\d\\d/\\d{4}$").match(records[row][inicial]).hasMatch())
            << records[row][inicial].toStdString();
        EXPECT_TRUE(records[row][aliquota].contains(',')) << records[row][aliquota].toStdString();
        // The user name with ';' and quotes must come back whole in some record.
        sawUser = sawUser || records[row].contains(QString("ANA; \"CHEFE\""));
    }
    EXPECT_TRUE(sawUser);
}

// On a failed open the failure is recorded and readAll reads nothing, so the comparison that
// follows fails too.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// What the grid holds when its rows are exported.
struct PartlyReadCase {
    // Used as the test name's suffix.
    const char* name;
    // Runs after the screen opens and before the export, on the host connection and on the grid's
    // query.
    std::function<void(engine::Connection& host, dataset::Query& rules)> afterOpening;
    bool gridReadsEveryRow; // the export reads the rows into the grid
};

// The RuleExport fixture, run once per PartlyReadCase.
class PartlyReadGrid : public RuleExport, public ::testing::WithParamInterface<PartlyReadCase> {};

// An export of a grid that has read only its first rows writes the bytes the grid's own texts
// give, cell by cell, once every row is read: the same rows in the same order, look-ups,
// numbers, dates and quoting alike. Its rows as read go over the statement without filling the
// grid; a row being edited, or rows that moved since the grid read them, are exported as the
// grid then lists them.
TEST_P(PartlyReadGrid, CsvEqualsTheGridsTextsByteForByte) {
    constexpr int kRules = 700; // well beyond the rows a grid reads on opening
    // Each user needs a different treatment: a separator with quotes, a leading space, a non-ASCII
    // letter that is not quoted, and a line feed.
    const char* users[] = {"ANA; \"CHEFE\"", " BIA", "JOÃO", "CARLA\nSILVA"};
    const char* ufs[] = {"SP", "RJ", "MG"};
    const std::int64_t cities[] = {3550308, 3304557, 3106200};
    // All rows go in as one transaction, committed before the screen opens so the grid sees them.
    // Values cycle by id: id 10 gets ufs[1], users[2] and an aliquota of (10 % 7) / 8 = 0.375.
    host().begin();
    for (int id = 10; id < 10 + kRules; ++id)
        host().execute(
            "insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, uf_destino, "
            "municipio_destino, id_cclasstrib, codigo_sit_tributaria_ibscbs, usuario_criacao, "
            "aliquota_uf, aliquota_total, data_inicial_vigencia, data_final_vigencia) values "
            "(:id, 4, :uf, :cidade, 1, '000', :usuario, :aliq, :aliq, :ini, :fim)",
            {{"id", id},
             {"uf", ufs[id % 3]},
             {"cidade", cities[id % 3]},
             {"usuario", users[id % 4]},
             {"aliq", (id % 7) / 8.0},
             {"ini", day(QDate(2026, 1, 1).addDays(id % 90))},
             {"fim", day(QDate(2027, 1, 1).addDays(id % 30))}});
    // Rules whose id is a multiple of 5 are left without an end date.
    host().execute("update vorna_fis.parametros_ibs set data_final_vigencia = null "
                   "where mod(id_parametros_ibs, 5) = 0");
    host().commit();
    openScreen();
    const PartlyReadCase& c = GetParam();
    dataset::Query* rules = query(Tax::IBS);
    // The grid must not yet have read every row, or the test would prove nothing about partly read
    // grids.
    ASSERT_TRUE(rules->canFetchMore());
    c.afterOpening(host(), *rules);
    // The row count read so far, which the AsRead case compares with after the export.
    const int readBefore = rules->fetchedCount();

    QTemporaryDir folder;
    int written = 0;
    // `written` receives the number of rules the export wrote.
    ASSERT_EQ(
        tax::writeGridCsv(*page(Tax::IBS), folder.filePath("exportadas.csv"), {}, 0, &written),
        tax::ExportOutcome::Written);
    // In AsRead the export leaves the grid still able to fetch more rows. The other cases expect
    // the grid to have read them all.
    EXPECT_EQ(rules->canFetchMore(), !c.gridReadsEveryRow);
    if (!c.gridReadsEveryRow) {
        EXPECT_EQ(rules->fetchedCount(), readBefore);
    }

    // The grid's texts, cell by cell, with every row read.
    ASSERT_EQ(tax::writeCsv(folder.filePath("grade.csv"), tax::gridTable(*page(Tax::IBS))),
              tax::ExportOutcome::Written);
    // Every grid row is written, including the 700 inserted ones.
    EXPECT_EQ(written, grid(Tax::IBS)->rowCount());
    EXPECT_GE(written, kRules);
    const QByteArray exported = fileBytes(folder.filePath("exportadas.csv"));
    // The two files must match byte for byte.
    EXPECT_EQ(exported, fileBytes(folder.filePath("grade.csv")));
    // The fixture's quoting and look-ups are in it.
    EXPECT_TRUE(exported.contains("\"ANA; \"\"CHEFE\"\"\""));
    EXPECT_TRUE(exported.contains("\" BIA\""));
    EXPECT_TRUE(exported.contains("\"CARLA\nSILVA\""));
    // A city name the grid looks up must appear, encoded as UTF-8.
    EXPECT_TRUE(exported.contains(QString("São Paulo").toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(
    Grids, PartlyReadGrid,
    ::testing::Values(PartlyReadCase{"AsRead", [](engine::Connection&, dataset::Query&) {}, false},
                      PartlyReadCase{"RowBeingEdited",
                                     [](engine::Connection&, dataset::Query& rules) {
                                         // Changes a field of the current row without saving it,
                                         // so the row is in the middle of an edit when the export
                                         // runs.
                                         rules.fieldByName("ALIQUOTA_UF").setAsFloat(0.4321);
                                     },
                                     true},
                      PartlyReadCase{
                          "RuleAddedSinceReading",
                          [](engine::Connection& host, dataset::Query&) {
                              // Adds a rule through the host connection after the grid has read
                              // its first rows. Id 5000 lies outside the 10 to 709 range of the
                              // fixture.
                              host.execute(
                                  "insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, "
                                  "uf_destino, id_cclasstrib, codigo_sit_tributaria_ibscbs, "
                                  "data_inicial_vigencia) values (5000, 5, 'RJ', 1, '000', :ini)",
                                  {{"ini", engine::DateTime::fromParts(2026, 3, 1)}});
                          },
                          true}),
    [](const ::testing::TestParamInfo<PartlyReadCase>& testInfo) {
        // Turns each case's name into the test name's suffix.
        return std::string(testInfo.param.name);
    });

// Runs pdftotext with the text written to standard output ("-") and waits up to 30 s. With -layout
// the columns keep their places on the line.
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
    host().execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(1); END;"); // as the host does at login
    // The company name comes from the database, so it is compared whatever the sample data holds.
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
    // Ids 10 to 69 add 60 rules to the 4 the CSV test counts, which makes 64.
    EXPECT_TRUE(message.startsWith("64 regras exportadas")) << message.toStdString();

    const QString text = pdfText(path);
    // pdftotext ends each page with a form feed. SkipEmptyParts drops the empty piece after the
    // last one.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << text.toStdString();
    // Only the date of the server time is checked, so a minute passing during the test cannot make
    // it fail.
    const QString printed =
        QString("Impresso em %1 às ").arg(session::DataHoraServidor().toString("dd/MM/yyyy"));
    for (int i = 0; i < pages.size(); ++i) {
        // Blank pages are skipped, but `i` still counts them for the page number.
        if (pages[i].trimmed().isEmpty())
            continue;
        EXPECT_TRUE(pages[i].contains(company)) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains("Regras IBS")) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains(printed)) << "page " << i + 1;
        // The \b keeps "Página 1" from matching "Página 12".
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
    // At least one rule must be expired, so the count above cannot pass by being zero on both
    // sides.
    EXPECT_GE(text.count("Expirada"), 1);

    // A4 landscape.
    QProcess info;
    // pdfinfo reports the page size in points.
    info.start("pdfinfo", {path});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(
        infoText.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts")))
        << infoText.toStdString();
}

// HOME pointed at an empty folder of the test's own while it lives: what the test looks for in
// the home folder is never a file of whoever runs it.
class TemporaryHome {
public:
    // dir_ is declared before had_ and old_, so it is built first. That makes its path ready when
    // the body points HOME at it.
    TemporaryHome() : had_(qEnvironmentVariableIsSet("HOME")), old_(qgetenv("HOME")) {
        qputenv("HOME", dir_.path().toLocal8Bit());
    }
    ~TemporaryHome() {
        // Tells an unset HOME from an empty one and puts back whichever it was. The restore runs
        // before dir_ is removed, because members are destroyed after the destructor body.
        if (had_)
            qputenv("HOME", old_);
        else
            qunsetenv("HOME");
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool had_;
    QByteArray old_;
};

TEST_F(RuleExport, CancelledSaveDialogWritesNothing) {
    TemporaryHome home;
    // QDir::homePath follows HOME on Unix, and this confirms the fake home is in effect.
    ASSERT_EQ(QDir::homePath(), home.path());
    openScreen();
    // The dialog suggests this name in the home folder.
    const QString suggested = QDir::home().filePath("regras_ibs.csv");
    // The suggested file is absent before the test, so its absence at the end shows nothing was
    // written.
    ASSERT_FALSE(QFile::exists(suggested));
    QString title;
    QString folder;
    // Records the dialog's title and starting folder, then cancels it the way a user does.
    auto watch = whenModal([&title, &folder](QWidget* w) {
        title = w->windowTitle();
        if (auto* dialog = qobject_cast<QFileDialog*>(w))
            folder = dialog->directory().absolutePath();
        clickButton(w, "Cancelar");
    });
    clickMenuEntry(Tax::IBS, "Exportar para CSV...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->finished(); }, 5000));
    EXPECT_TRUE(watch->fired);
    EXPECT_EQ(title, "Exportar para CSV");
    EXPECT_EQ(folder, QDir(home.path()).absolutePath());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(QFile::exists(suggested));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no message followed
}

// Presses "Cancelar" of an export's progress window, as a user does, once the export has
// gone past `afterRows` rows with the window open.
class CancelHalfway : public QObject {
public:
    // The filter sees every object's events for as long as this object lives, so it must be
    // created before the click that starts the export.
    explicit CancelHalfway(int afterRows) : afterRows_(afterRows) {
        qApp->installEventFilter(this);
    }
    ~CancelHalfway() override { qApp->removeEventFilter(this); }

    // `title` stays empty until the first progress window shows, and the filter uses that as its
    // flag.
    QString title, label, message;
    int cancelledAt = -1; // the progress shown when "Cancelar" was clicked

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A message after the export (none is expected) is noted and closed, not waited on.
        auto* box = qobject_cast<QMessageBox*>(watched);
        // Message boxes are handled only after the progress window was seen. Each is closed on the
        // next turn of the event loop, not inside the Show event.
        if (box && event->type() == QEvent::Show && !title.isEmpty()) {
            message = box->text();
            QTimer::singleShot(0, box, [box] { box->close(); });
            return false;
        }
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        // Reacts only to the first progress window that shows.
        if (!dialog || event->type() != QEvent::Show || !title.isEmpty())
            return false;
        title = dialog->windowTitle();
        label = dialog->labelText();
        auto* bar = dialog->findChild<QProgressBar*>();
        if (!bar) {
            ADD_FAILURE() << "no progress bar";
            return false;
        }
        // `dialog` is the connection's context, so the connection goes away with the dialog.
        QObject::connect(bar, &QProgressBar::valueChanged, dialog, [this, dialog](int value) {
            // With afterRows_ 1000, values below 1000 are ignored and the first value at 1000 or
            // more is kept. `cancelledAt >= 0` makes sure only one click is sent.
            if (value < afterRows_ || cancelledAt >= 0)
                return;
            cancelledAt = value;
            // Clicked from the event loop the export lets run between rows.
            QTimer::singleShot(0, dialog,
                               [dialog] { EXPECT_TRUE(clickButton(dialog, "Cancelar")); });
        });
        // Returning false lets the Show event reach the dialog.
        return false;
    }

private:
    int afterRows_;
};

// One export format: its menu entry, the file it writes and the expected progress window title.
struct CancelCase {
    const char* name;
    const char* entry;
    const char* file;
    const char* title;
};

class CancelledExport : public RuleExport, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledExport, LeavesTheOlderFileAndNoMessage) {
    const CancelCase& c = GetParam();
    // More rules than the 1000 at which the cancel is clicked, so it happens before the last row.
    constexpr int kRules = 2500;
    host().begin();
    for (int id = 10; id < 10 + kRules; ++id)
        host().execute("insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, "
                       "uf_destino, id_cclasstrib, codigo_sit_tributaria_ibscbs, "
                       "data_inicial_vigencia) values (:id, 5, 'RJ', 1, '000', :ini)",
                       {{"id", id}, {"ini", day(QDate(2026, 1, 1).addDays(id % 300))}});
    host().commit();
    openScreen();
    ASSERT_GE(grid(Tax::IBS)->rowCount(), kRules);
    QTemporaryDir folder;
    const QString path = folder.filePath(c.file);
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        // Content the cancelled export must leave as it is.
        older.write("conteudo anterior");
    }
    CancelHalfway cancel(1000);
    // `replacing` is true because the file already exists, so the dialog asks before replacing it.
    auto watch = answerSaveDialog(path, nullptr, true);
    clickMenuEntry(Tax::IBS, c.entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->finished(); }, 10000));
    ASSERT_TRUE(watch->fired);
    // The export has ended once no window of it is left open.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); },
        20000));
    EXPECT_EQ(cancel.title, c.title);
    EXPECT_EQ(cancel.label, "Exportando as regras IBS...");
    // The click came at row 1000 or later and before the last row, so the export was really
    // halfway through.
    EXPECT_GE(cancel.cancelledAt, 1000);
    EXPECT_LT(cancel.cancelledAt, grid(Tax::IBS)->rowCount());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // No message box appeared after the cancel.
    EXPECT_EQ(cancel.message, "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "conteudo anterior");
    // Only the original file is in the folder, with no other file left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{c.file});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CancelledExport,
    ::testing::Values(CancelCase{"csv", "Exportar para CSV...", "regras.csv", "Exportar para CSV"},
                      CancelCase{"pdf", "Exportar para PDF...", "regras.pdf", "Exportar para PDF"}),
    [](const ::testing::TestParamInfo<CancelCase>& testInfo) {
        // Gives each instance the format name as its suffix.
        return std::string(testInfo.param.name);
    });

} // namespace
} // namespace vorna::testing
