// DBSync as the host calls it, with the module's start-up and exports linked into this program:
// the start-up runs when the program loads (creating the Qt application itself, as it does for
// a host that has none), and the language handed over in the session table becomes the active
// language of the module's dispatcher.
#include "platform/ui/language_dispatcher.h"
#include "session/data_module.h"
#include "support/temp_database.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <optional>

extern "C" void DBSync(void*, void*, void*);
extern "C" void LibExit();

namespace vorna::testing {
namespace {

TEST(DBSyncLanguage, TheHandedOverLanguageIsTheDispatchersAfterEachCall) {
    TempDatabase db;
    struct Case {
        std::optional<const char*> language; // nullopt: no LANGUAGE row left by the host
        int expected;
    };
    // Each call repeats the whole hand-over: rows left before it, none left by the call before.
    const Case cases[] = {{"2", 2}, {"3", 3}, {"abc", 1}, {"3", 3}, {"", 1}, {std::nullopt, 1}};
    for (const Case& c : cases) {
        if (c.language)
            db.connection().execute("INSERT INTO VORNA.VORNA_SESSION (NAME, C_VALUE, N_VALUE) "
                                    "VALUES ('*BDE*LANGUAGE', :v, 1)",
                                    {{"v", *c.language}});
        DBSync(nullptr, db.connection().handle(), nullptr);
        session::TDataModule_Library* dataModule = session::DataModule_Library();
        ASSERT_NE(dataModule, nullptr);
        EXPECT_EQ(dataModule->siLangDispatcher_Main->activeLanguage(), c.expected)
            << (c.language ? *c.language : "(none)");
        EXPECT_EQ(
            db.connection()
                .queryValue("SELECT COUNT(*) FROM VORNA.VORNA_SESSION WHERE NAME LIKE '*BDE*%'")
                .toInt(),
            0);
    }
    LibExit();
    EXPECT_EQ(session::DataModule_Library(), nullptr);
}

} // namespace
} // namespace vorna::testing

// The module made the Qt application when it loaded; the tests run inside it.
int main(int argc, char** argv) {
    EXPECT_NE(QApplication::instance(), nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
