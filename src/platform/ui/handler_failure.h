// Raised by an error handler whose own work for an error failed, when the error it was handling
// is not for the user's eyes: the module's plain box then shows this failure alone.
#pragma once

#include <stdexcept>

namespace vorna::ui {

class HandlerFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vorna::ui
