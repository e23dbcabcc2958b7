// One QApplication for every test binary, created before the tests run (GUI tests need it;
// engine tests do not mind it).
#include <QApplication>
#include <gtest/gtest.h>

namespace {
void setDefault(const char* name, const char* value) {
    if (qgetenv(name).isEmpty())
        qputenv(name, value);
}
} // namespace

int main(int argc, char** argv) {
    setDefault("QT_QPA_PLATFORM", "offscreen");
    // Where the tests find the sources (reference files) and the built programs.
    setDefault("VORNA_SOURCE_DIR", VORNA_SOURCE_DIR_DEFAULT);
    setDefault("VORNA_BIN_DIR", VORNA_BIN_DIR_DEFAULT);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
