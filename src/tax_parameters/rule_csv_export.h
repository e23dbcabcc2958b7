// Writing a table of texts as the CSV that Brazilian spreadsheets open as they are: UTF-8 with
// a byte-order mark, ';' between fields, CRLF between records, fields quoted as RFC 4180 asks.
// The texts come as the grid shows them (decimal comma, dd/mm/yyyy). The file is written under a
// temporary name and takes the chosen name only once complete, so a cancelled or failed export
// leaves nothing under that name (and an older file of that name untouched).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vorna::tax {

// One field: quoted when it holds ';', '"', a line break or leading/trailing blanks.
QString csvField(const QString& text);
QString csvRecord(const QStringList& fields);

struct CsvSource {
    QStringList header;
    int rowCount = 0;
    std::function<QStringList(int row)> row;
};

// Called every few rows with the rows written so far; returning false cancels.
using ExportProgress = std::function<bool(int written, int total)>;

enum class ExportOutcome { Written, Cancelled };

// Raises std::runtime_error with a Portuguese text when the file cannot be written.
ExportOutcome writeCsv(const QString& path, const CsvSource& source,
                       const ExportProgress& progress = {});

} // namespace vorna::tax
