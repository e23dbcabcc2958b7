// vorna-host's early look at the display, before Qt would abort on its own.
#include "app/display_check.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace vorna::host {
namespace {

// An explicit argument wins over QT_QPA_PLATFORM, and only the part before its colon counts. From
// the variable, a semicolon-separated list gives its first entry. The variable is set back to
// offscreen at the end so later tests stay headless.
TEST(DisplayCheck, PlatformFromTheArgumentThenTheEnvironment) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(chosenPlatform(std::string("vnc:size=1280x800")), "vnc");
    EXPECT_EQ(chosenPlatform(std::nullopt), "offscreen");
    qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    EXPECT_EQ(chosenPlatform(std::nullopt), "wayland");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// With DISPLAY unset, xcb gets a message pointing at the run script and its screenshot option.
// offscreen needs no display. An unknown plugin is named in its message. DISPLAY is restored only
// if it had a value.
TEST(DisplayCheck, ExplainsAMissingDisplayOrPlugin) {
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const auto noDisplay = displayProblem("xcb");
    ASSERT_TRUE(noDisplay.has_value());
    EXPECT_NE(noDisplay->find("scripts/run.sh"), std::string::npos);
    EXPECT_NE(noDisplay->find("--screenshot"), std::string::npos);
    EXPECT_FALSE(displayProblem("offscreen").has_value());
    const auto noPlugin = displayProblem("naoexiste");
    ASSERT_TRUE(noPlugin.has_value());
    EXPECT_NE(noPlugin->find("naoexiste"), std::string::npos);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

// Only vnc gets a warning, and its text must mention the missing password and the run script. The
// other three platforms get none.
TEST(DisplayCheck, WarnsThatQtsVncPlatformIsOpenToTheNetwork) {
    const auto vnc = platformWarning(chosenPlatform(std::string("vnc:size=1280x800")));
    ASSERT_TRUE(vnc.has_value());
    EXPECT_NE(vnc->find("sem senha"), std::string::npos);
    EXPECT_NE(vnc->find("scripts/run.sh"), std::string::npos);
    for (const char* quiet : {"xcb", "wayland", "offscreen"})
        EXPECT_FALSE(platformWarning(quiet).has_value()) << quiet;
}

} // namespace
} // namespace vorna::host
