/*
 * Works out which Qt platform plugin will be used and checks, before any window exists, whether it
 * can start here. chosenPlatform reduces the argument or environment to a plugin name, which
 * displayProblem and platformWarning then take. displayProblem first looks for a missing display
 * variable and then for the plugin file in the installed plugins folder; platformWarning speaks
 * only of the VNC platform. All three read the environment through environment().
 */
#include "display_check.h"

#include <QLibraryInfo>

#include <cstdlib>
#include <filesystem>

namespace vorna::host {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and one set to empty read alike, so every check below tests only empty().
    return value ? value : "";
}

const char* kAlternatives =
    "Sem monitor, scripts/run.sh serve a tela por VNC só a esta máquina, com senha;\n"
    "\"--screenshot ARQUIVO\" grava a tela num PNG. (O \"-platform vnc\" do Qt a serviria à\n"
    "rede inteira, sem senha.)";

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
        return "Sem monitor: DISPLAY não está definida.\n" + std::string(kAlternatives);
    if (platform == "wayland" && environment("WAYLAND_DISPLAY").empty())
        return "Sem monitor: WAYLAND_DISPLAY não está definida.\n" + std::string(kAlternatives);
    // Extra plugin folders may hold the plugin; only the installed folder can be checked.
    if (!environment("QT_PLUGIN_PATH").empty() ||
        !environment("QT_QPA_PLATFORM_PLUGIN_PATH").empty())
        return std::nullopt;
    const std::filesystem::path folder =
        std::filesystem::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) /
        "platforms";
    std::error_code ignored;
    // The plugin is looked for as libq<name>.so, so "xcb" gives platforms/libqxcb.so. The error
    // code is dropped, so a folder that cannot be read counts as a missing plugin.
    if (!std::filesystem::exists(folder / ("libq" + platform + ".so"), ignored))
        return "O plug-in de plataforma \"" + platform +
               "\" do Qt não está instalado (procurado em " + folder.string() + ").\n" +
               kAlternatives;
    return std::nullopt;
}

std::optional<std::string> platformWarning(const std::string& platform) {
    if (platform != "vnc")
        return std::nullopt;
    return "A plataforma VNC do Qt serve a tela em todas as interfaces de rede, sem senha:\n"
           "qualquer um que alcance a porta VNC desta máquina pode alterar as regras.\n"
           "scripts/run.sh a serve só a esta máquina, com senha.";
}

} // namespace vorna::host
