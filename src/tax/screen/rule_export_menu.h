// The rule grid's context menu: "Exportar para CSV..." and "Exportar para PDF..." of the rows
// as the grid lists them.
#pragma once

#include "tax/rules/rule_csv_export.h"

namespace vorna::tax {

class RulePage;

void installRuleExportMenu(RulePage& page);

// The grid's rows as texts: every visible column with a caption, in display order; a caption
// used twice (the audit bands' "Usuário" and "Data") is followed by its band's.
CsvSource gridTable(RulePage& page);

// The number of rows the grid lists; counted by the database when the grid has not read them
// all.
int listedRowCount(RulePage& page);
// Writes the grid's rows as CSV, as the grid shows them, without reading into the grid the rows
// it has not read yet (as long as the grid holds no edited or unsaved row). `total` is the
// count given to the progress; `written` receives the rows written. Raises std::runtime_error
// with a Portuguese text when the file cannot be written.
ExportOutcome writeGridCsv(RulePage& page, const QString& path, const ExportProgress& progress = {},
                           int total = 0, int* written = nullptr);

// Asks for the file and writes it, with a cancellable progress window on long exports.
void exportToCsv(RulePage& page);
// Asks for the file and prints the grid's rows to it.
void exportToPdf(RulePage& page);

} // namespace vorna::tax
