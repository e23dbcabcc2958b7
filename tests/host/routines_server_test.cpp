// The host's stored routines on a database server: created from the same bodies as on the
// embedded engine (only the tables they read are made here) and called as the module calls
// them: in blocks with binds, in selects with and without parentheses.
#include "db/routines.h"
#include "db/rule_resolver_routines.h"
#include "platform/engine/catalog.h"
#include "support/server_database.h"

#include <gtest/gtest.h>

using namespace vorna;
using engine::DateTime;
using engine::Value;
using engine::ValueType;

namespace {

// Each test gets a new fixture, so a new ServerDatabase is built and the tables, routines and
// error translations below are created again for every test.
class HostRoutinesOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        // DUAL gets exactly one row so that each "select f(...) from dual" below returns a single
        // value for queryValue to read. ERRO_TRADUCAO holds PADRAO/MENSAGEM pairs keyed by
        // PRIORIDADE. The two VORNA_FIS tables are the pending and recorded bookkeeping rows that
        // the inconsistency procedures move between.
        for (const char* sql : {
                 "CREATE TABLE DUAL (DUMMY VARCHAR2(1))",
                 "INSERT INTO DUAL (DUMMY) VALUES ('X')",
                 "CREATE TABLE VORNA.ERRO_TRADUCAO (PRIORIDADE NUMBER NOT NULL PRIMARY KEY, "
                 "PADRAO VARCHAR2(200) NOT NULL, MENSAGEM VARCHAR2(2000) NOT NULL)",
                 "CREATE TABLE VORNA_FIS.CONTABILIZACAO_PENDENTE (ID_PENDENCIA NUMBER, "
                 "CODIGO_EMPRESA NUMBER, DATA DATE, CHAVE NUMBER, ESPECIE VARCHAR2(30), "
                 "DOCUMENTO VARCHAR2(60), DESCRICAO_ERRO CLOB)",
                 "CREATE TABLE VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA NUMBER, "
                 "DATA DATE, CHAVE NUMBER, ESPECIE VARCHAR2(30), DOCUMENTO VARCHAR2(60), "
                 "DESCRICAO_ERRO CLOB)",
             })
            db.execute(sql);
        // The IBS and CBS parameter tables differ only in their key column's name, so one template
        // builds both. For example, "IBS" gives PARAMETROS_IBS with key ID_PARAMETROS_IBS.
        for (const char* tax : {"IBS", "CBS"})
            db.execute(std::string("CREATE TABLE VORNA_FIS.PARAMETROS_") + tax +
                       " (ID_PARAMETROS_" + tax +
                       " NUMBER NOT NULL PRIMARY KEY, NIVEL NUMBER NOT NULL, "
                       "UF_DESTINO VARCHAR2(2), MUNICIPIO_DESTINO NUMBER, ID_CNAE NUMBER, "
                       "ID_CLASSIFICACAO_FISCAL NUMBER, DATA_INICIAL_VIGENCIA DATE, "
                       "DATA_FINAL_VIGENCIA DATE)");
        hostdb::createRoutines(db);
        hostdb::createErrorTranslations(db);
        // Registers REGRA_IBS and REGRA_CBS as five-argument functions, each with the body
        // ruleResolverBody returns for that tax. The test binds the five arguments in the order
        // state, municipality, activity, classification, day.
        for (const char* tax : {"IBS", "CBS"})
            engine::catalog::createRoutine(db, std::string("VORNA_FIS.PKG_REGRAS.REGRA_") + tax,
                                           engine::catalog::RoutineKind::Function, 5,
                                           hostdb::ruleResolverBody(tax));
    }
    // Writes to PARAMETROS_IBS only. The start of validity is fixed ahead of the day the test
    // queries, and DATA_FINAL_VIGENCIA is left null. A null Value for any criterion stores a null
    // in that column.
    void rule(int id, int level, Value state, Value municipality, Value activity,
              Value classification) {
        db.execute("INSERT INTO VORNA_FIS.PARAMETROS_IBS (ID_PARAMETROS_IBS, NIVEL, UF_DESTINO, "
                   "MUNICIPIO_DESTINO, ID_CNAE, ID_CLASSIFICACAO_FISCAL, DATA_INICIAL_VIGENCIA) "
                   "VALUES (:ID, :N, :UF, :M, :A, :C, TO_DATE('01/01/2026', 'DD/MM/YYYY'))",
                   {{"ID", id},
                    {"N", level},
                    {"UF", state},
                    {"M", municipality},
                    {"A", activity},
                    {"C", classification}});
    }

    // db is a reference into server, so server must be declared first: members are initialized in
    // declaration order.
    vorna::testing::ServerDatabase server;
    engine::Connection& db = server.connection();
};

// A message that matches a stored pattern is rewritten with the column name carried into the
// Portuguese text. An unmatched message comes back unchanged, and an empty message comes back
// null.
TEST_F(HostRoutinesOnServer, ErrorMessagesAreTranslatedOrComeBackAsTheyAre) {
    const char* call = "select vorna.pkg_erro.mensagem_erro(:1) from dual";
    EXPECT_EQ(
        db.queryValue(call, {{"1", "NOT NULL constraint failed: PARAMETROS_IBS.NIVEL"}}).toText(),
        "É obrigatório informar um valor para o campo PARAMETROS_IBS.NIVEL.");
    EXPECT_EQ(db.queryValue(call, {{"1", "algo inesperado"}}).toText(), "algo inesperado");
    EXPECT_TRUE(db.queryValue(call, {{"1", ""}}).isNull());
}

TEST_F(HostRoutinesOnServer, CompanyAndInconsistenciesOfTheSession) {
    for (int company : {1, 2})
        db.execute("insert into vorna_fis.contabilizacao_pendente (codigo_empresa, data, "
                   "especie, descricao_erro) values (:e, sysdate, 'NFE', 'erro')",
                   {{"e", company}});
    const char* current = "select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual";
    // Before any SET_EMPRESA, the session's company reads as 0.
    EXPECT_EQ(db.queryValue(current).toInt(), 0);
    db.execute("BEGIN VORNA.SET_NLS_PARAMETERS; END;");
    // The company is bound as the double 2.0, and Get_Empresa reads it back as the integer 2.
    db.execute("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
    EXPECT_EQ(db.queryValue(current).toInt(), 2);
    // The procedure is called twice in the multi-line block form. The result "2/1" (minimum
    // company 2, count 1) shows that only company 2's pending row is recorded and that the second
    // call adds no duplicate.
    db.execute("BEGIN\n  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;\nEND;");
    db.execute("BEGIN\n  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;\nEND;");
    EXPECT_EQ(db.queryValue("select min(codigo_empresa) || '/' || count(*) from "
                            "vorna_fis.inconsistencia_contabilizacao")
                  .toText(),
              "2/1");
    // This removes company 2's pending row and keeps company 1's, hence "1/1".
    db.execute("BEGIN VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;");
    EXPECT_EQ(db.queryValue("select min(codigo_empresa) || '/' || count(*) from "
                            "vorna_fis.contabilizacao_pendente")
                  .toText(),
              "1/1");
}

// Rule 1 (level 1) matches all four criteria, rule 2 (level 5) matches state SP only, and rule 3
// (level 6) has no criteria at all. The expected keys show that the lowest matching level wins:
// the first case matches all three rules and returns 1.
TEST_F(HostRoutinesOnServer, TheResolverFindsTheMostSpecificRuleOrNamesAConflict) {
    // Numeric criteria get a Float-typed null; the state column below gets a Text-typed null.
    const Value none = Value::null(ValueType::Float);
    rule(1, 1, "SP", 3550308, 4711302, 22030000);
    rule(2, 5, "SP", none, none, none);
    rule(3, 6, Value::null(ValueType::Text), none, none, none);
    const char* call = "select vorna_fis.pkg_regras.regra_ibs(:uf, :mun, :cnae, :ncm, :dia) "
                       "from dual";
    const Value day = DateTime::fromParts(2026, 3, 1);
    struct Case {
        const char* state;
        Value municipality;
        const char* expected;
    } cases[] = {
        {" sp ", Value(3550308), "1"}, // the state as typed, matched as stored
        {"SP", Value(3509502.0), "2"},
        {"RJ", Value(3304557), "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.queryValue(call, {{"uf", c.state},
                                       {"mun", c.municipality},
                                       {"cnae", 4711302},
                                       {"ncm", 22030000},
                                       {"dia", day}})
                      .toText(),
                  c.expected)
            << c.state;
    // A second level-5 SP rule makes level 5 ambiguous. The call below uses criteria of 1, which
    // match no level-1 rule, so level 5 is the most specific match and it holds two rules.
    rule(4, 5, "SP", none, none, none);
    try {
        db.queryValue(call, {{"uf", "SP"}, {"mun", 1}, {"cnae", 1}, {"ncm", 1}, {"dia", day}});
        FAIL() << "two rules of one level resolved";
    } catch (const engine::Error& e) {
        // The text names the tax, the level, the queried day, the rule count and both keys (2 and
        // 4).
        EXPECT_STREQ(e.what(), "Mais de uma regra IBS de nível 5 vale para a operação em "
                               "01/03/2026 (2 regras, chaves 2 e 4). Corrija as regras em "
                               "conflito antes de usá-las.");
    }
}

} // namespace
