// The rows a host leaves in VORNA.VORNA_SESSION before it calls the module's DBSync, which
// reads and deletes them on the host's session.
#pragma once

#include "platform/engine/connection.h"

#include <cstdint>
#include <string>

extern "C" void DBSync(void*, void*, void*);
extern "C" void LibExit();

namespace vorna::testing {

// Leaves the hand-over row *BDE*`name` with `value`, at `position`.
void leaveHandOverRow(engine::Connection& host, const std::string& name, const engine::Value& value,
                      int position);
// How many hand-over rows are left on the host's session.
std::int64_t handOverRowsLeft(engine::Connection& host);

} // namespace vorna::testing
