#include "display_check.h"

#include <QLibraryInfo>

#include <cstdlib>
#include <filesystem>

namespace vorna::host {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

const char* kAlternatives =
    "Without a display, scripts/run.sh serves the screen over VNC to this machine only, with a\n"
    "password; \"--screenshot FILE\" renders it to a PNG. (Qt's \"-platform vnc\" would serve it\n"
    "to the whole network without a password.)";

} // namespace

std::string chosenPlatform(const std::optional<std::string>& platformArgument) {
    std::string platform = platformArgument ? *platformArgument : environment("QT_QPA_PLATFORM");
    if (platform.empty())
        platform = !environment("WAYLAND_DISPLAY").empty() ? "wayland" : "xcb";
    // "vnc:size=1280x800" and "wayland;xcb" name their plugin first.
    return platform.substr(0, platform.find_first_of(":;"));
}

std::optional<std::string> displayProblem(const std::string& platform) {
    if (platform == "xcb" && environment("DISPLAY").empty())
        return "No display: DISPLAY is not set.\n" + std::string(kAlternatives);
    if (platform == "wayland" && environment("WAYLAND_DISPLAY").empty())
        return "No display: WAYLAND_DISPLAY is not set.\n" + std::string(kAlternatives);
    // Extra plugin folders may hold the plugin; only the installed folder can be checked.
    if (!environment("QT_PLUGIN_PATH").empty() ||
        !environment("QT_QPA_PLATFORM_PLUGIN_PATH").empty())
        return std::nullopt;
    const std::filesystem::path folder =
        std::filesystem::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) /
        "platforms";
    std::error_code ignored;
    if (!std::filesystem::exists(folder / ("libq" + platform + ".so"), ignored))
        return "Qt's platform plugin \"" + platform + "\" is not installed (looked in " +
               folder.string() + ").\n" + kAlternatives;
    return std::nullopt;
}

std::optional<std::string> platformWarning(const std::string& platform) {
    if (platform != "vnc")
        return std::nullopt;
    return "Qt's VNC platform serves the screen on every network interface, without a password:\n"
           "anyone who reaches this machine's VNC port can change the rules. scripts/run.sh\n"
           "serves it to this machine only, with a password.";
}

} // namespace vorna::host
