// DBSync as the host calls it, with the module's start-up and exports linked into this program:
// the start-up runs when the program loads (creating the Qt application itself, as it does for
// a host that has none), and the language handed over in the session table becomes the active
// language of the module's dispatcher.
#include "platform/ui/language_dispatcher.h"
#include "session/data_module.h"
#include "support/hand_over.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <optional>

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
            leaveHandOverRow(db.connection(), "LANGUAGE", *c.language, 1);
        DBSync(nullptr, db.connection().handle(), nullptr);
        session::TDataModule_Library* dataModule = session::DataModule_Library();
        ASSERT_NE(dataModule, nullptr);
        EXPECT_EQ(dataModule->siLangDispatcher_Main->activeLanguage(), c.expected)
            << (c.language ? *c.language : "(none)");
        EXPECT_EQ(handOverRowsLeft(db.connection()), 0);
    }
    LibExit();
    EXPECT_EQ(session::DataModule_Library(), nullptr);
}

} // namespace
} // namespace vorna::testing
