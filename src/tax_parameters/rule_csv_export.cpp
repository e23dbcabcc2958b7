/*
 * Builds CSV text record by record into one growing QString and writes it through QSaveFile, so
 * the target is replaced only at commit. needsQuotes decides per field, appendField doubles
 * embedded quotes, and appendRecord joins the fields with ';' and ends with CRLF. writeCsv flushes
 * in blocks of about a million UTF-16 units and asks the progress callback every 500 rows and once
 * at the end. It throws through fail on any open, write or commit error.
 */
#include "tax_parameters/rule_csv_export.h"

#include <QByteArray>
#include <QSaveFile>
#include <QStringView>

#include <stdexcept>

namespace vorna::tax {
namespace {

constexpr int kProgressEvery = 500;
constexpr qsizetype kFlushAt = 1 << 20;

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw std::runtime_error(
        QString("Não foi possível gravar o arquivo %1: %2").arg(path, reason).toStdString());
}

} // namespace

namespace {

bool needsQuotes(QStringView text) {
    if (text.isEmpty())
        return false;
    // Leading or trailing whitespace is quoted so a spreadsheet keeps it; an empty field is
    // written as nothing.
    if (text.front().isSpace() || text.back().isSpace())
        return true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u';' || u == u'"' || u == u'\n' || u == u'\r')
            return true;
    }
    return false;
}

void appendField(QString& out, const QString& text) {
    if (!needsQuotes(text)) {
        out += text;
        return;
    }
    out += QLatin1Char('"');
    for (QChar c : text) {
        // Each quote is doubled, so a"b becomes "a""b".
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

// One record appended to `out`, fields and CRLF, without a string of its own.
void appendRecord(QString& out, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += QLatin1Char(';');
        appendField(out, fields[i]);
    }
    out += QLatin1String("\r\n");
}

} // namespace

QString csvField(const QString& text) {
    QString out;
    appendField(out, text);
    return out;
}

QString csvRecord(const QStringList& fields) {
    QString line;
    appendRecord(line, fields);
    return line;
}

ExportOutcome writeCsv(const QString& path, const CsvSource& source,
                       const ExportProgress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    // Records gather as text and go to UTF-8 a large block at a time.
    QString pending;
    pending.reserve(kFlushAt);
    appendRecord(pending, source.header);
    // The byte-order mark goes only in front of the first block, because bytes is emptied after
    // each write.
    QByteArray bytes("\xEF\xBB\xBF");
    auto flush = [&] {
        bytes += pending.toUtf8();
        pending.resize(0); // keeps its room
        if (file.write(bytes) != bytes.size())
            fail(path, file.errorString());
        bytes.clear();
    };
    for (int row = 0; row < source.rowCount; ++row) {
        // Asked at rows 0, 500, 1000 and so on; a false answer discards the temporary file.
        if (progress && row % kProgressEvery == 0 && !progress(row, source.rowCount)) {
            file.cancelWriting();
            return ExportOutcome::Cancelled;
        }
        appendRecord(pending, source.row(row));
        if (pending.size() >= kFlushAt)
            flush();
    }
    flush();
    // This final call can still cancel after every row is written but before commit.
    if (progress && !progress(source.rowCount, source.rowCount)) {
        file.cancelWriting();
        return ExportOutcome::Cancelled;
    }
    if (!file.commit())
        fail(path, file.errorString());
    return ExportOutcome::Written;
}

} // namespace vorna::tax
