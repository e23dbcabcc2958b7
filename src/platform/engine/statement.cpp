/*
 * Statement forwards each call to its engine backend; run() steps to the end and reports the
 * changed rows.
 */
#include "statement.h"

namespace vorna::engine {

Statement::Statement(std::unique_ptr<StatementBackend> backend) : s_(std::move(backend)) {}
Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

std::int64_t Statement::run() {
    // Rows returned on the way are discarded; the count is the backend's after its final step.
    while (step()) {
    }
    return changes();
}

} // namespace vorna::engine
