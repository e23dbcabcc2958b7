// DBSync with either kind of host handle: a database file's sqlite3* (the host sets nothing, or
// VORNA_HOST_ENGINE=sqlite) or a server's PGconn* (VORNA_HOST_ENGINE=postgresql). The module
// takes the host's session over and never closes the handle. The module's start-up and
// exports are linked into this program, as in dbsync_language_test.
#include "platform/ui/language_dispatcher.h"
#include "session/data_module.h"
#include "session/helper_routines.h"
#include "support/hand_over.h"
#include "support/server_host_database.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <optional>

#include <stdlib.h>

namespace vorna::testing {
namespace {

struct EngineCase {
    const char* title;
    std::optional<const char*> variable; // VORNA_HOST_ENGINE as the host sets it; nullopt: unset
    bool server;
};

const EngineCase kCases[] = {
    {"FileHostThatSetsNothing", std::nullopt, false},
    {"FileHostNamingItsEngine", "sqlite", false},
    {"ServerHost", "postgresql", true},
    {"ServerHostUpperCase", "PostgreSQL", true},
};

void setVariable(const std::optional<const char*>& value) {
    if (value)
        ::setenv("VORNA_HOST_ENGINE", *value, 1);
    else
        ::unsetenv("VORNA_HOST_ENGINE");
}

TEST(DBSyncEngines, EachKindOfHandleIsTakenOverAndLeftOpen) {
    TempDatabase file;
    ServerHostDatabase server;
    for (const EngineCase& c : kCases) {
        SCOPED_TRACE(c.title);
        engine::Connection& host = c.server ? server.connection() : file.connection();
        host.setUser(c.server ? "FISCAL_SERVIDOR" : "FISCAL_ARQUIVO");
        leaveHandOverRow(host, "LANGUAGE", "2", 1);
        leaveHandOverRow(host, "SERVER NAME", "servidor-ou-arquivo", 2);
        setVariable(c.variable);
        DBSync(nullptr, host.nativeHandle(), nullptr);

        session::TDataModule_Library* dataModule = session::DataModule_Library();
        ASSERT_NE(dataModule, nullptr);
        EXPECT_EQ(dataModule->siLangDispatcher_Main->activeLanguage(), 2);
        EXPECT_EQ(handOverRowsLeft(host), 0); // read and deleted on the host's session
        EXPECT_EQ(dataModule->Database1->connection().kind(),
                  c.server ? engine::EngineKind::Postgres : engine::EngineKind::Sqlite);
        EXPECT_EQ(dataModule->Database1->connection().nativeHandle(), host.nativeHandle());
        // The module's statements run in the host's session: its user, its uncommitted rows.
        EXPECT_EQ(session::UsuarioBanco(), c.server ? "FISCAL_SERVIDOR" : "FISCAL_ARQUIVO");
        host.begin();
        host.execute("UPDATE VORNA.CONFIG_VORNA SET COD_SIT_TRIBUTARIA_IBSCBS_DEV = '410'");
        EXPECT_EQ(dataModule->Database1->connection()
                      .queryValue("SELECT COD_SIT_TRIBUTARIA_IBSCBS_DEV FROM VORNA.CONFIG_VORNA")
                      .toText(),
                  "410");
        host.rollback();
        EXPECT_EQ(dataModule->Database1->params(),
                  QStringList({"LANGUAGE=2", "SERVER NAME=servidor-ou-arquivo"}));
    }
    LibExit();
    // Neither handle was closed: the host goes on working on both.
    EXPECT_EQ(file.connection().queryValue("SELECT COUNT(*) FROM DUAL").toInt(), 1);
    EXPECT_EQ(server.connection().queryValue("SELECT COUNT(*) FROM DUAL").toInt(), 1);
    ::unsetenv("VORNA_HOST_ENGINE");
}

TEST(DBSyncEngines, UnknownEngineNameFailsBeforeTheHandleIsUsed) {
    TempDatabase file;
    leaveHandOverRow(file.connection(), "LANGUAGE", "3", 1);
    ::setenv("VORNA_HOST_ENGINE", "oracle", 1);
    try {
        DBSync(nullptr, file.connection().nativeHandle(), nullptr);
        ADD_FAILURE() << "DBSync took a handle of an unknown kind";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("tipo de banco de dados desconhecido"),
                  std::string::npos)
            << error.what();
    }
    ::unsetenv("VORNA_HOST_ENGINE");
    EXPECT_EQ(handOverRowsLeft(file.connection()), 1); // nothing read, nothing deleted
}

} // namespace
} // namespace vorna::testing
