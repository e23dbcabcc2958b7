/*
 * Encodes texts as semicolon-separated CSV fields and streams them to a QSaveFile. CsvFile gathers
 * encoded bytes in a buffer; every add method places the separator through separate(). endRecord
 * closes the line and flushes once the buffer reaches kFlushAt, and commit writes the rest and
 * gives the file its name. writeCsv drives this for a header and the rows, polling the progress
 * callback between rows.
 */
#include "tax/rules/rule_csv_export.h"

#include <QByteArrayView>
#include <QStringView>

#include <stdexcept>

namespace vorna::tax {
namespace {

// 1 MiB of pending bytes. The check runs only at record ends, so the buffer can pass this by one
// record; the constructor reserves 4096 bytes beyond it for that overshoot.
constexpr qsizetype kFlushAt = 1 << 20;

bool needsQuotes(QStringView text) {
    // An empty field is written bare, which leaves two separators side by side.
    if (text.isEmpty())
        return false;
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
        // Each embedded quote is written twice: a"b becomes "a""b".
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

// The blanks QChar::isSpace knows among the ASCII characters.
bool isAsciiSpace(char c) {
    // '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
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

QByteArray csvFieldBytes(const QString& text) {
    return needsQuotes(text) ? csvField(text).toUtf8() : text.toUtf8();
}

CsvFile::CsvFile(const QString& path) : path_(path), file_(path) {
    if (!file_.open(QIODevice::WriteOnly))
        fail();
    pending_.reserve(kFlushAt + 4096);
    pending_ += "\xEF\xBB\xBF";
}

void CsvFile::addField(const QString& text) {
    separate();
    pending_ += csvFieldBytes(text);
}

// Texts in plain ASCII or valid UTF-8 with ASCII ends are written as they are, quoted when they
// hold a separator, a quote or a line break (bytes that never occur inside a multi-byte
// character). Any other text goes through QString, which decides its blanks and mends bad bytes.
void CsvFile::addUtf8Field(std::string_view text) {
    // An empty field still counts as a field, so the separators of the record stay in place.
    if (text.empty()) {
        separate();
        return;
    }
    const auto front = static_cast<unsigned char>(text.front());
    const auto back = static_cast<unsigned char>(text.back());
    if (front >= 0x80 || back >= 0x80 || !QByteArrayView(text).isValidUtf8()) {
        addField(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return;
    }
    separate();
    // With ASCII bytes at both ends, these byte tests give the same answer needsQuotes would give
    // on the decoded text.
    bool quoted = isAsciiSpace(text.front()) || isAsciiSpace(text.back());
    if (!quoted)
        quoted = text.find_first_of(";\"\r\n") != std::string_view::npos;
    if (!quoted) {
        pending_.append(text.data(), static_cast<qsizetype>(text.size()));
        return;
    }
    pending_ += '"';
    for (char c : text) {
        if (c == '"')
            pending_ += '"';
        pending_ += c;
    }
    pending_ += '"';
}

void CsvFile::endRecord() {
    pending_ += "\r\n";
    fieldsInRecord_ = 0;
    // Flushing only at record ends means every block written holds whole records.
    if (pending_.size() >= kFlushAt)
        flush();
}

void CsvFile::flush() {
    if (file_.write(pending_) != pending_.size())
        fail();
    pending_.resize(0); // keeps its room
}

void CsvFile::cancel() {
    file_.cancelWriting();
    pending_.clear();
}

void CsvFile::commit() {
    // The last partial block is written first, so a write error is raised before the file is
    // completed.
    flush();
    if (!file_.commit())
        fail();
}

void CsvFile::fail() {
    throw std::runtime_error(QString("Não foi possível gravar o arquivo %1: %2")
                                 .arg(path_, file_.errorString())
                                 .toStdString());
}

ExportOutcome writeCsv(const QString& path, const CsvSource& source,
                       const ExportProgress& progress) {
    CsvFile file(path);
    auto writeRecord = [&file](const QStringList& fields) {
        for (const QString& field : fields)
            file.addField(field);
        file.endRecord();
    };
    writeRecord(source.header);
    for (int row = 0; row < source.rowCount; ++row) {
        // Progress is asked before rows 0, 500, 1000 and so on, and once more at the end: 1200
        // rows give calls with 0, 500, 1000 and 1200 written.
        if (progress && row % kCsvProgressEvery == 0 && !progress(row, source.rowCount)) {
            file.cancel();
            return ExportOutcome::Cancelled;
        }
        writeRecord(source.row(row));
    }
    if (progress && !progress(source.rowCount, source.rowCount)) {
        file.cancel();
        return ExportOutcome::Cancelled;
    }
    file.commit();
    return ExportOutcome::Written;
}

} // namespace vorna::tax
