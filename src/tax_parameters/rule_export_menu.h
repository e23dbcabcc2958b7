// The rule grid's context menu: "Exportar para CSV..." and "Exportar para PDF..." of the rows
// as the grid lists them.
#pragma once

#include "tax_parameters/rule_csv_export.h"

namespace vorna::tax {

class RulePage;

void installRuleExportMenu(RulePage& page);

// The grid's rows as texts: every visible column with a caption, in display order; a caption
// used twice (the audit bands' "Usuário" and "Data") is followed by its band's.
CsvSource gridTable(RulePage& page);

// Asks for the file and writes it, with a cancellable progress window on long exports.
void exportToCsv(RulePage& page);
// Asks for the file and prints the grid's rows to it.
void exportToPdf(RulePage& page);

} // namespace vorna::tax
