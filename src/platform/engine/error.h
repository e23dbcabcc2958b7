// Errors raised by the engine. The message is the engine's own text, or the text a routine
// or trigger raised, unchanged.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorna::engine {

// Oracle's errors that both engines raise with Oracle's codes, so that a translation by code
// works whichever engine runs the statement.
inline constexpr const char* kDivisorIsZero = "ORA-01476: o divisor é igual a zero";
inline constexpr const char* kNumericOverflow = "ORA-01426: estouro numérico";
inline constexpr const char* kDateOutOfRange =
    "ORA-01841: o ano deve estar entre -4713 e +9999 e não pode ser 0";
inline constexpr const char* kInconsistentTypes = "ORA-00932: tipos de dados inconsistentes: ";
inline std::string invalidNumberMessage(std::string_view text) {
    return "ORA-01722: número inválido: '" + std::string(text) + "'";
}

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, int code = 1)
        : std::runtime_error(message), code_(code) {}
    // Codes of the engine's own beyond SQLite's primary result codes.
    static constexpr int kConnectionLost = 1001;       // the server or the way to it went away
    static constexpr int kCommitOutcomeUnknown = 1002; // ... while COMMIT's answer was awaited

    // SQLite's primary result code, or 1 for errors of the dialect layer.
    int code() const { return code_; }
    bool isBusy() const { return code_ == 5 || code_ == 6; } // SQLITE_BUSY, SQLITE_LOCKED
    // The session is gone: nothing more runs on it (a commit's outcome counts too).
    bool isConnectionLost() const {
        return code_ == kConnectionLost || code_ == kCommitOutcomeUnknown;
    }
    // The commit may or may not have been written: the server committed or not, and the answer
    // never came. Retrying blindly may write the change twice.
    bool isCommitOutcomeUnknown() const { return code_ == kCommitOutcomeUnknown; }

private:
    int code_;
};

// A value could not be converted to the requested type.
class ConversionError : public Error {
public:
    explicit ConversionError(const std::string& message) : Error(message, 20) {}
};

} // namespace vorna::engine
