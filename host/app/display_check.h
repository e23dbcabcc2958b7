// Catches, before QApplication exists, the situations in which Qt would abort with its own
// cryptic "could not load the Qt platform plugin" message, and says what to do instead.
#pragma once

#include <optional>
#include <string>

namespace vorna::host {

// The platform Qt will use: -platform, else $QT_QPA_PLATFORM, else the desktop's.
std::string chosenPlatform(const std::optional<std::string>& platformArgument);

// An explanation when that platform cannot work here (plugin not installed, no display);
// nothing when it looks usable.
std::optional<std::string> displayProblem(const std::string& platform);

// What the user should know before the screen is shown on that platform: Qt's VNC platform
// serves it on every network interface without a password.
std::optional<std::string> platformWarning(const std::string& platform);

} // namespace vorna::host
