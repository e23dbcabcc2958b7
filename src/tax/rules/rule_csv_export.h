// Writing a table of texts as the CSV that Brazilian spreadsheets open as they are: UTF-8 with
// a byte-order mark, ';' between fields, CRLF between records, fields quoted as RFC 4180 asks.
// The texts come as the grid shows them (decimal comma, dd/mm/yyyy). The file is written under a
// temporary name and takes the chosen name only once complete, so a cancelled or failed export
// leaves nothing under that name (and an older file of that name untouched).
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

namespace vorna::tax {

// One field: quoted when it holds ';', '"', a line break or leading/trailing blanks.
QString csvField(const QString& text);
QString csvRecord(const QStringList& fields);
// The same field as the file holds it: quoted as needed, in UTF-8.
QByteArray csvFieldBytes(const QString& text);

// A CSV file being written: the byte-order mark, then records gathered in memory and written
// a large block at a time. Until commit() the file has a temporary name; a file dropped
// without commit() (cancelled, or left by an error) leaves nothing behind.
class CsvFile {
public:
    explicit CsvFile(const QString& path); // raises when the file cannot be created
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    void addField(const QString& text);
    // A field already in its CSV form (csvFieldBytes).
    void addEncodedField(const QByteArray& bytes) {
        separate();
        pending_ += bytes;
    }
    // Text in UTF-8, quoted here when it needs it.
    void addUtf8Field(std::string_view text);
    void endRecord();

    void cancel();
    void commit(); // raises when the file cannot be completed

private:
    void separate() {
        if (fieldsInRecord_++)
            pending_ += ';';
    }
    void flush();
    [[noreturn]] void fail();

    QString path_;
    QSaveFile file_;
    QByteArray pending_;
    int fieldsInRecord_ = 0;
};

struct CsvSource {
    QStringList header;
    int rowCount = 0;
    std::function<QStringList(int row)> row;
};

// Called every few rows with the rows written so far; returning false cancels.
using ExportProgress = std::function<bool(int written, int total)>;
// Rows between two calls of the progress.
inline constexpr int kCsvProgressEvery = 500;

enum class ExportOutcome { Written, Cancelled };

// Raises std::runtime_error with a Portuguese text when the file cannot be written.
ExportOutcome writeCsv(const QString& path, const CsvSource& source,
                       const ExportProgress& progress = {});

} // namespace vorna::tax
