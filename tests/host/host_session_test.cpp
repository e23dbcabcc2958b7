// The host's own session and the hand-over rows, read the way the module reads them.
#include "app/host_session.h"

#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace vorna::host {
namespace {

using testing::TempDatabase;

// Only the path and the role password are set; the path is what the wrong-password error must
// name.
HostSettings settingsFor(const std::string& password) {
    HostSettings settings;
    settings.path = "host.ini";
    settings.rolePassword = password;
    return settings;
}

// The session reports MARIA as its own user, and the company query must give 1 once the session is
// open.
TEST(HostSession, OpensWithRoleCompanyAndUser) {
    TempDatabase database;
    auto session =
        openHostSession(database.path(), "MARIA", settingsFor(TempDatabase::rolePassword()));
    EXPECT_EQ(session->queryValue("select user from dual").toText(), "MARIA");
    EXPECT_EQ(session->queryValue("select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual").toInt(),
              1);
}

// A bad role password must surface as runtime_error whose text contains the settings path, so the
// user knows which file to edit.
TEST(HostSession, WrongRolePasswordNamesTheSettingsFile) {
    TempDatabase database;
    try {
        openHostSession(database.path(), "MARIA", settingsFor("ERRADA"));
        FAIL() << "opened with a wrong role password";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("host.ini"), std::string::npos) << error.what();
    }
}

TEST(HostSession, HandOverRowsAsTheModuleReadsThem) {
    TempDatabase database;
    engine::Connection& connection = database.connection();
    // A leftover language row with n_value 1 and a row outside the '*BDE*' names are in place
    // before the hand-over is written.
    connection.execute("insert into vorna.vorna_session (name, c_value, n_value) "
                       "values ('*BDE*LANGUAGE', '9', 1), ('OUTRA', 'fica', 2)");
    writeHandOver(connection, handOverParameters(database.path(), "MARIA", 3));

    // Ordered by n_value, so front and back below are the first and last hand-over rows.
    engine::Statement rows = connection.prepare(
        "select * from vorna.vorna_session where name like '*BDE*%' order by n_value");
    std::vector<std::pair<std::string, std::string>> read;
    while (rows.step())
        read.emplace_back(rows.column(0).toText(), rows.column(1).toText());
    ASSERT_FALSE(read.empty());
    // The server name row carries the database path and comes first; the language row carries the
    // number given to handOverParameters and comes last.
    EXPECT_EQ(read.front(), std::make_pair(std::string("*BDE*SERVER NAME"), database.path()));
    EXPECT_EQ(read.back(), std::make_pair(std::string("*BDE*LANGUAGE"), std::string("3")));
    EXPECT_NE(std::find(read.begin(), read.end(),
                        std::make_pair(std::string("*BDE*USER NAME"), std::string("MARIA"))),
              read.end());
    // The leftover row of an earlier run is gone, the foreign row stays, no password goes over.
    EXPECT_EQ(std::count_if(read.begin(), read.end(),
                            [](const auto& row) { return row.first == "*BDE*LANGUAGE"; }),
              1);
    EXPECT_EQ(connection.queryValue("select count(*) from vorna.vorna_session where name = 'OUTRA'")
                  .toInt(),
              1);
    EXPECT_EQ(connection
                  .queryValue("select count(*) from vorna.vorna_session "
                              "where upper(name) like '%PASSWORD%'")
                  .toInt(),
              0);
    // The schema cache directory row is written with a null value.
    EXPECT_EQ(connection
                  .queryValue("select count(*) from vorna.vorna_session where "
                              "name = '*BDE*SCHEMA CACHE DIR' and c_value is null")
                  .toInt(),
              1);
}

} // namespace
} // namespace vorna::host
