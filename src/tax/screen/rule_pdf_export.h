// The rule grid printed to PDF on the report platform: A4 landscape, the company, the tax, the
// date and time of printing, page numbers, every shown column with the grid's captions, and the
// rules whose cClassTrib has expired marked "Expirada".
#pragma once

#include "tax/rules/rule_csv_export.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace vorna::tax {

struct RuleListing {
    QString company;
    QString taxName; // "IBS" / "CBS"
    QDateTime printedAt;
    CsvSource table;               // captions and rows as the grid shows them
    std::vector<int> columnWidths; // the grid's widths, shared out over the page's width
    std::function<bool(int row)> expired;
};

struct PdfOutcome {
    ExportOutcome outcome = ExportOutcome::Written;
    int pages = 0;
};

// Writes the listing to `path` under a temporary name that takes the chosen name only once the
// file is complete: a cancelled or failed export leaves nothing under that name (and an older
// file of that name untouched). Raises std::runtime_error with a Portuguese text when the file
// cannot be written.
PdfOutcome writeRulePdf(const QString& path, const RuleListing& listing,
                        const ExportProgress& progress = {});

} // namespace vorna::tax
