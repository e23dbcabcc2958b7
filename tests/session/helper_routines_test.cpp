// The one-value questions to the database.
#include "session_fixture.h"

#include "platform/engine/catalog.h"
#include "session/helper_routines.h"

#include <chrono>
#include <thread>

namespace vorna::testing {
namespace {

using session::BuscaValorCampo;

// Tests the session helper routines that each ask the database for one value: company name, next
// sequence value, current company, server clock, user and a field lookup. HelperRoutines creates
// and attaches the module in SetUp, after the base fixture has prepared the temporary folder, so
// every test starts with a connected module. Tests that clear the handle show which routines need
// the database. BuscaValor runs a table of lookups on VORNA_MAT.ESTADO.
class HelperRoutines : public DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        createAttached();
    }
};

// Codes 0 and -5 still give "<Todas>" with no handle, while 1 throws. So codes of zero and below
// are answered without a query.
TEST_F(HelperRoutines, RazaoSocialForNoCompanyAsksNothing) {
    dataModule->Database1->clearHandle(); // a query would try an own login and fail
    EXPECT_EQ(session::RazaoSocialEmpresa(0), "<Todas>");
    EXPECT_EQ(session::RazaoSocialEmpresa(-5), "<Todas>");
    EXPECT_ANY_THROW(session::RazaoSocialEmpresa(1));
}

TEST_F(HelperRoutines, RazaoSocialUpperCasesOnlyAToZ) {
    // í and ã stay lower case while the ASCII letters are raised. An unknown company, 4242, gives
    // a null QString.
    EXPECT_EQ(session::RazaoSocialEmpresa(1), QString::fromUtf8("FRIGORíFICO SãO JOãO LTDA"));
    EXPECT_EQ(session::RazaoSocialEmpresa(4242), QString());
}

TEST_F(HelperRoutines, ProximoValorSequenceTrimsTheNameAndAdvances) {
    // The padded and unpadded names reach the same sequence: the second call returns first + 1.
    const double first = session::ProximoValorSequence("  VORNA_FIS.SQ_PARAMETROS_IBS  ");
    EXPECT_EQ(session::ProximoValorSequence("VORNA_FIS.SQ_PARAMETROS_IBS"), first + 1);
}

// The message holds the trimmed name. A cleared handle gives the same message, so any failure, not
// only a missing sequence, is reported this way.
TEST_F(HelperRoutines, ProximoValorSequenceReportsEveryFailureAsAMissingSequence) {
    try {
        session::ProximoValorSequence(" VORNA_FIS.SQ_NAO_EXISTE ");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Sequence VORNA_FIS.SQ_NAO_EXISTE não existe!");
    }
    dataModule->Database1->clearHandle(); // a lost connection gives the same message
    try {
        session::ProximoValorSequence("VORNA_FIS.SQ_PARAMETROS_IBS");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Sequence VORNA_FIS.SQ_PARAMETROS_IBS não existe!");
    }
}

// holder takes the write lock with an open deleting transaction and commits from a thread after
// 300 ms. The first call has to wait out that lock and then succeed, and currval confirms that its
// value came from the sequence.
TEST_F(HelperRoutines, ProximoValorSequenceWaitsForAnotherWriterAndNamesItsLock) {
    auto holder = db.openAnother();
    holder->begin();
    holder->execute("delete from vorna.vorna_session");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder->commit();
    });
    const double first = session::ProximoValorSequence("VORNA_FIS.SQ_PARAMETROS_IBS");
    release.join();
    EXPECT_EQ(value("select vorna_fis.sq_parametros_ibs.currval from dual").toDouble(), first);

    holder->begin();
    holder->execute("delete from vorna.vorna_session");
    // The timeout is set through a wrapper on the same handle the module uses, so the module's
    // call gives up after 100 ms. Its lock error keeps its own text rather than the
    // missing-sequence one.
    engine::Connection::adopt(db.connection().handle())->setBusyTimeoutMs(100);
    try {
        session::ProximoValorSequence("VORNA_FIS.SQ_PARAMETROS_IBS");
        FAIL() << "the write lock is held elsewhere";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "database is locked");
    }
    holder->rollback();
    // After the rollback the next value is first + 1, so the call that failed used up no value.
    EXPECT_EQ(session::ProximoValorSequence("VORNA_FIS.SQ_PARAMETROS_IBS"), first + 1);
}

TEST_F(HelperRoutines, CompanyOfTheSessionIsAnInteger) {
    // CodigoEmpresaAtual returns 7 typed as Integer, not as text or a fraction.
    dataModule->SetEmpresa(7);
    const engine::Value company = session::CodigoEmpresaAtual();
    EXPECT_EQ(company.type(), engine::ValueType::Integer);
    EXPECT_EQ(company.toInt(), 7);
}

TEST_F(HelperRoutines, ServerClockAndUser) {
    // The server clock is moved a day ahead. A result within 5 s of now + 86400 shows the time is
    // read from the server, not the local clock.
    engine::catalog::setSysdateOffset(db.connection(), 86400);
    const QDateTime server = session::DataHoraServidor();
    const qint64 ahead = QDateTime::currentDateTime().secsTo(server);
    EXPECT_NEAR(ahead, 86400, 5);
    EXPECT_EQ(session::UsuarioBanco(), "VORNA_TESTE");
}

// Each reading asks the server again: a clock moved between two readings shows in the second.
TEST_F(HelperRoutines, TwoServerClockReadingsFollowTheServer) {
    const QDateTime first = session::DataHoraServidor();
    EXPECT_NEAR(QDateTime::currentDateTime().secsTo(first), 0, 5);
    engine::catalog::setSysdateOffset(db.connection(), -3 * 86400);
    const QDateTime second = session::DataHoraServidor();
    EXPECT_NEAR(first.secsTo(second), -3 * 86400, 5);
}

// key and expected are engine::Value, so a null key, a number key and "no row" (a default Value)
// can all be written as cases.
struct LookupCase {
    const char* title;
    const char* condition;
    engine::Value key;
    engine::Value expected;
};

class BuscaValor : public HelperRoutines, public ::testing::WithParamInterface<LookupCase> {};

// The arguments are the table, the column returned, the key column, the extra condition and the
// key.
TEST_P(BuscaValor, FindsTheFirstColumnOfTheFirstRowOrNull) {
    EXPECT_EQ(
        BuscaValorCampo("VORNA_MAT.ESTADO", "NOME", "UF", GetParam().condition, GetParam().key),
        GetParam().expected);
}

// SP has CODIGO_IBGE 35 and RJ has 33. For ConditionIsWrapped, RJ with "99 OR 35" finds no row:
// left unwrapped, the OR would have matched SP's row.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuscaValor,
    ::testing::Values(LookupCase{"Match", "", "SP", "São Paulo"},
                      LookupCase{"NoMatch", "", "XX", engine::Value()},
                      LookupCase{"NullKey", "", engine::Value(), engine::Value()},
                      LookupCase{"ConditionKeeps", "CODIGO_IBGE = 35", "SP", "São Paulo"},
                      LookupCase{"ConditionExcludes", "CODIGO_IBGE = 33", "SP", engine::Value()},
                      // The condition goes in as "AND (...)": its OR cannot reach other keys.
                      LookupCase{"ConditionIsWrapped", "CODIGO_IBGE = 99 OR CODIGO_IBGE = 35", "RJ",
                                 engine::Value()},
                      LookupCase{"WrappedConditionKeeps", "CODIGO_IBGE = 99 OR CODIGO_IBGE = 33",
                                 "RJ", "Rio de Janeiro"}),
    [](const auto& testInfo) { return std::string(testInfo.param.title); });

TEST_F(HelperRoutines, BuscaValorKeepsTheDatabaseTypeAndTakesTheFirstOfSeveralRows) {
    // CODIGO_IBGE comes back as a number, 33. Of the two 'a' rows, the one inserted first, with
    // value 1, is returned.
    EXPECT_EQ(BuscaValorCampo("VORNA_MAT.ESTADO", "CODIGO_IBGE", "UF", "", "RJ").toInt(), 33);
    exec("CREATE TABLE VORNA.T_DUPLA (K VARCHAR2(5), V NUMBER)");
    exec("INSERT INTO VORNA.T_DUPLA VALUES ('a', 1)");
    exec("INSERT INTO VORNA.T_DUPLA VALUES ('a', 2)");
    EXPECT_EQ(BuscaValorCampo("VORNA.T_DUPLA", "V", "K", "", "a").toInt(), 1);
    // A number as key is compared as its text.
    EXPECT_EQ(BuscaValorCampo("VORNA.T_DUPLA", "K", "V", "", 2.0), engine::Value("a"));
}

} // namespace
} // namespace vorna::testing
