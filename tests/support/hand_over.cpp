/*
 * leaveHandOverRow puts the "*BDE*" marker before the name and inserts the row with its value and
 * position. handOverRowsLeft counts the rows whose names start with that marker; '*' is not a LIKE
 * wildcard, so only the literal prefix matches.
 */
#include "hand_over.h"

namespace vorna::testing {

void leaveHandOverRow(engine::Connection& host, const std::string& name, const engine::Value& value,
                      int position) {
    host.execute("INSERT INTO VORNA.VORNA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:n, :v, :p)",
                 {{"n", "*BDE*" + name}, {"v", value}, {"p", position}});
}

std::int64_t handOverRowsLeft(engine::Connection& host) {
    return host.queryValue("SELECT COUNT(*) FROM VORNA.VORNA_SESSION WHERE NAME LIKE '*BDE*%'")
        .toInt();
}

} // namespace vorna::testing
