// The accounting inconsistency flow for errors of on-line accounting ("CTB_ONLINE"): the host
// package records the inconsistencies in its work table, the report screen lists them when
// there are any, and the work table is emptied again whatever happened in between.
#pragma once

namespace vorna::errors {

// Errors of recording, of the screen or of the clean-up leave this routine; the error that
// carried the marker is never shown.
void ProcessarInconsistenciasContabeis();

} // namespace vorna::errors
