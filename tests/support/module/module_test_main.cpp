// main() of the test programs that link the module's start-up and exports in (DBSync called in
// process): the start-up made the Qt application when the program loaded, as it does for a
// host that has none, so the tests run inside it instead of one of their own.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    EXPECT_NE(QApplication::instance(), nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
