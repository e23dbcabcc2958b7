// Errors raised by the engine. The message is the engine's own text, or the text a routine
// or trigger raised, unchanged.
#pragma once

#include <stdexcept>
#include <string>

namespace vorna::engine {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, int code = 1)
        : std::runtime_error(message), code_(code) {}
    // SQLite's primary result code, or 1 for errors of the dialect layer.
    int code() const { return code_; }
    bool isBusy() const { return code_ == 5 || code_ == 6; } // SQLITE_BUSY, SQLITE_LOCKED

private:
    int code_;
};

// A value could not be converted to the requested type.
class ConversionError : public Error {
public:
    explicit ConversionError(const std::string& message) : Error(message, 20) {}
};

} // namespace vorna::engine
