// The layout of the printed list of accounting inconsistencies (A4, Arial, millimetres).
#pragma once

#include "platform/report/banded_report.h"

namespace vorna::errors {

// Element names of the two header placeholders, which read "-" until the report fills them.
inline const char* const kEmpresaPlaceholder = "ppEmpresaContabil";
inline const char* const kPeriodoPlaceholder = "ppPeriodoContabil";

void buildInconsistencyReport(report::BandedReport& report);

} // namespace vorna::errors
