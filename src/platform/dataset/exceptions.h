// The exceptions that end a user command.
#pragma once

#include "platform/engine/error.h"

#include <cstdint>
#include <stdexcept>

namespace vorna::dataset {

// Ends the running user command without any message (a failed check already showed its own).
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abortSilently() {
    throw Abort();
}

// Errors of the database and of value conversions are the engine's.
using DatabaseError = engine::Error;
using ConversionError = engine::ConversionError;

// Misuse of a dataset: a field that does not exist, a write outside edit or insert mode...
class DataSetError : public engine::Error {
public:
    explicit DataSetError(const std::string& message) : engine::Error(message, 21) {}
};

// A cached modify or delete found no row to change: another user changed or deleted the row
// since it was read. `change` names the pending change that failed (see Query).
class RowNotFound : public DataSetError {
public:
    RowNotFound(std::uint64_t failedChange, bool wasDeletion)
        : DataSetError("Update failed: the record was not found (changed by another user?)"),
          change(failedChange), deletion(wasDeletion) {}
    std::uint64_t change;
    bool deletion;
};

} // namespace vorna::dataset
