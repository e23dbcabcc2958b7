// Renders the module's open windows to a PNG without a display (--screenshot).
#pragma once

#include <functional>
#include <string>

namespace vorna::host {

// Opens the screen through `open` and, once the event loop has settled, grabs every visible
// top-level window into one PNG (stacked top to bottom) at `path`. A modal window that the
// module opened meanwhile (an error message, for instance) is captured too and then closed,
// so the capture never waits for a user. Throws std::runtime_error when nothing was shown or
// the file cannot be written.
void captureScreen(const std::function<void()>& open, const std::string& path);

} // namespace vorna::host
