// The hand-over of the host's session rows and DBSync's database steps.
#include "session_fixture.h"

#include "session/helper_routines.h"
#include "session/host_session.h"

namespace vorna::testing {
namespace {

// Tests the hand-over of the host's session rows. Rows whose names start with "*BDE*" in
// VORNA.VORNA_SESSION are read in N_VALUE order and turned into NAME=value lines with every marker
// removed. The rows that were read are then deleted, and the other rows stay. insertRows writes
// each case's rows through the fixture's connection. The module is then either attached with
// createAttached or handed the host's handle through takeOverHostSession. The checks cover the
// resulting parameter list, the language, the handle, the user and how many rows remain.
struct Row {
    const char* name;
    std::optional<const char*> value;
    int position;
};

// A nullopt value is bound as a Text-typed null, so C_VALUE gets NULL and not a string. The
// position goes into N_VALUE, which sets the reading order.
void insertRows(engine::Connection& c, const std::vector<Row>& rows) {
    for (const auto& row : rows)
        c.execute("INSERT INTO VORNA.VORNA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:n, :v, :p)",
                  {{"n", row.name},
                   {"v", row.value ? engine::Value(*row.value)
                                   : engine::Value::null(engine::ValueType::Text)},
                   {"p", row.position}});
}

// expected is the whole text LeParametrosSessao should return, each line ended by "\r\n". rowsLeft
// counts every row still in the table afterwards, hand-over or not.
struct HandOverCase {
    const char* title;
    std::vector<Row> rows;
    const char* expected;
    std::int64_t rowsLeft;
};

class HandOver : public DataModuleTest, public ::testing::WithParamInterface<HandOverCase> {};

// The rows must be in place before LeParametrosSessao runs. The count afterwards shows which rows
// it deleted.
TEST_P(HandOver, ReadsInOrderRemovesMarkerAndDeletesOnlyHandOverRows) {
    insertRows(db.connection(), GetParam().rows);
    createAttached();
    EXPECT_EQ(dataModule->LeParametrosSessao(), QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(value("SELECT COUNT(*) FROM VORNA.VORNA_SESSION").toInt(), GetParam().rowsLeft);
}

// In OrderOfPositionDuplicatesKept the positions 2, 1 and 0 come back as X (0), then LANGUAGE=2
// (1), then LANGUAGE=3 (2), so rows are sorted by position and repeated names are all kept. A row
// with the marker later in its name or in lower case is neither read nor deleted, which leaves
// rowsLeft at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOver,
    ::testing::Values(
        HandOverCase{
            "ServerName", {{"*BDE*SERVER NAME", "host.db", 1}}, "SERVER NAME=host.db\r\n", 0},
        HandOverCase{"MarkerNotAtStartIsLeftAlone",
                     {{"x*BDE*LANGUAGE", "2", 1}, {"*BDE*USER NAME", "ana", 2}},
                     "USER NAME=ana\r\n",
                     1},
        HandOverCase{"EveryOccurrenceRemoved", {{"*BDE*A*BDE*B", "v", 1}}, "AB=v\r\n", 0},
        HandOverCase{"OrderOfPositionDuplicatesKept",
                     {{"*BDE*LANGUAGE", "3", 2}, {"*BDE*LANGUAGE", "2", 1}, {"*BDE*X", "y", 0}},
                     "X=y\r\nLANGUAGE=2\r\nLANGUAGE=3\r\n",
                     0},
        HandOverCase{"NullValueGivesNameAndEquals",
                     {{"*BDE*PASSWORD", std::nullopt, 1}},
                     "PASSWORD=\r\n",
                     0},
        HandOverCase{"LowerCaseMarkerIsNotOurs", {{"*bde*LANGUAGE", "2", 1}}, "", 1},
        HandOverCase{"NoRows", {}, "", 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.title); });

// expected is the active language after the takeover. Any integer text is taken as given, while
// letters, a fraction, an empty value or no row give 1.
struct LanguageCase {
    const char* title;
    std::optional<const char*> language; // nullopt: no LANGUAGE row
    int expected;
};

class TakeOverLanguage : public DataModuleTest,
                         public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(TakeOverLanguage, SetsTheDispatcherFromTheHandOver) {
    if (GetParam().language)
        insertRows(db.connection(), {{"*BDE*LANGUAGE", *GetParam().language, 1}});
    dataModule = std::make_unique<session::TDataModule_Library>();
    // Language 3 is set first so that a value left over from before cannot pass for a taken-over
    // one: Absent expects 1, not 3, so the takeover sets the language even without a LANGUAGE row.
    dataModule->siLangDispatcher_Main->setActiveLanguage(3);
    session::takeOverHostSession(*dataModule, db.connection().handle());
    EXPECT_EQ(dataModule->siLangDispatcher_Main->activeLanguage(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeOverLanguage,
    ::testing::Values(LanguageCase{"Spanish", "2", 2}, LanguageCase{"English", "3", 3},
                      LanguageCase{"AnyNumberIsTaken", "7", 7}, LanguageCase{"Letters", "abc", 1},
                      LanguageCase{"Fraction", "2.5", 1}, LanguageCase{"Empty", "", 1},
                      LanguageCase{"Absent", std::nullopt, 1}),
    [](const auto& testInfo) { return std::string(testInfo.param.title); });

// The list built at construction, which holds NET PROTOCOL=TNS, is replaced by only the hand-over
// lines. The handle becomes the host's. Only the unmarked OTHER row survives, so the count is 1.
TEST_F(DataModuleTest, TakeOverReplacesTheParameterListAndRunsOnTheHostSession) {
    insertRows(db.connection(),
               {{"*BDE*LANGUAGE", "2", 1}, {"*BDE*DEFAULT COMPANY", "9", 2}, {"OTHER", "kept", 3}});
    dataModule = std::make_unique<session::TDataModule_Library>();
    ASSERT_EQ(dataModule->Database1->paramValue("NET PROTOCOL"), "TNS");
    session::takeOverHostSession(*dataModule, db.connection().handle());

    EXPECT_EQ(dataModule->Database1->params(), QStringList({"LANGUAGE=2", "DEFAULT COMPANY=9"}));
    EXPECT_EQ(dataModule->Database1->handle(), db.connection().handle());
    EXPECT_EQ(value("SELECT COUNT(*) FROM VORNA.VORNA_SESSION").toInt(), 1);
    EXPECT_EQ(session::UsuarioBanco(), "VORNA_TESTE"); // the host's session, not an own login

    // A second call finds no rows: empty list, language 1.
    session::takeOverHostSession(*dataModule, db.connection().handle());
    EXPECT_TRUE(dataModule->Database1->params().isEmpty());
    EXPECT_EQ(dataModule->siLangDispatcher_Main->activeLanguage(), 1);
}

// A plain handle the host opened itself has no session user: the hand-over list's "USER NAME"
// becomes it. A session that has a user keeps it.
TEST_F(DataModuleTest, SessionWithoutAUserTakesTheUserNamedByTheHandOver) {
    // The loop first runs a handle opened straight on the database file, which has no user, and
    // then the fixture's session, which has one. Each pass builds its own module.
    auto plain = engine::Connection::open(db.path());
    ASSERT_TRUE(plain->user().empty());
    for (engine::Connection* host : {plain.get(), &db.connection()}) {
        const bool hadUser = !host->user().empty();
        SCOPED_TRACE(hadUser ? "session with a user" : "plain handle");
        insertRows(*host, {{"*BDE*USER NAME", "fiscal1", 1}, {"*BDE*LANGUAGE", "1", 2}});
        dataModule = std::make_unique<session::TDataModule_Library>();
        session::takeOverHostSession(*dataModule, host->handle());
        // "fiscal1" comes back upper-cased. It is seen both by UsuarioBanco and by the host's own
        // "select user from dual", so the user is set on the host connection itself.
        const QString expected = hadUser ? "VORNA_TESTE" : "FISCAL1";
        EXPECT_EQ(session::UsuarioBanco(), expected);
        EXPECT_EQ(QString::fromStdString(host->queryValue("select user from dual").toText()),
                  expected);
        // The first pass's module is destroyed before the second pass builds one for the other
        // host.
        dataModule.reset();
    }
}

// With the table dropped the read throws. The handle is already attached at that point, but the
// list and the language are untouched, so attaching happens before the read and both are set only
// after it succeeds.
TEST_F(DataModuleTest, UnreadableSessionTableStopsAfterAttachingAndKeepsListAndLanguage) {
    exec("DROP TABLE VORNA.VORNA_SESSION");
    dataModule = std::make_unique<session::TDataModule_Library>();
    dataModule->siLangDispatcher_Main->setActiveLanguage(2);
    const QStringList before = dataModule->Database1->params();
    EXPECT_ANY_THROW(session::takeOverHostSession(*dataModule, db.connection().handle()));
    EXPECT_EQ(dataModule->Database1->handle(), db.connection().handle());
    EXPECT_EQ(dataModule->Database1->params(), before);
    EXPECT_EQ(dataModule->siLangDispatcher_Main->activeLanguage(), 2);
}

} // namespace
} // namespace vorna::testing
