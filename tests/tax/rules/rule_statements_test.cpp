// The update statements on the host database: the IBS modify stores an empty rate as 0, the
// inserts and the CBS modify store it empty; the rule queries list rules with missing
// references and compute EXPIRADA and the base's text.
#include "tax/rules/rules_fixture.h"

#include "platform/dataset/update_sql.h"
#include "tax/rules/tax_description.h"

namespace vorna::tax {
namespace {

using testing::RulesFixture;

class RuleStatements : public RulesFixture {
protected:
    // A rule query with its update statements, cached, opened.
    std::unique_ptr<dataset::Query> open(const TaxDescription& tax, dataset::UpdateSql& upd) {
        // The query keeps a pointer to upd, so the caller's upd must outlive the returned query;
        // each test declares upd before the query so the query is destroyed first.
        upd.insertSql = tax.insertSql;
        upd.modifySql = tax.modifySql;
        upd.deleteSql = tax.deleteSql;
        auto q = std::make_unique<dataset::Query>();
        q->setDatabaseName("Data_Base");
        q->setSql(tax.querySql);
        // With cached updates, post() only changes the query's cache, and nothing reaches the
        // table until apply() runs.
        q->setCachedUpdates(true);
        // insertSql, modifySql and deleteSql were copied from the tax description just above, so
        // every insert, edit and delete of this query runs those statements.
        q->setUpdateObject(&upd);
        q->open();
        return q;
    }
    // Every post in these tests is followed by apply(), so that count() on the host connection
    // sees the change right away.
    void apply(dataset::Query& q) {
        q.applyUpdates();
        q.commitUpdates();
    }
};

// The same insert, modify and delete run for IBS and CBS, and only the expected outcome of
// clearing the rate differs between them.
TEST_F(RuleStatements, EmptyRateIsZeroOnlyInTheIbsModify) {
    for (const TaxDescription* tax : {&ibs(), &cbs()}) {
        dataset::UpdateSql upd;
        auto q = open(*tax, upd);
        // Only the first typed rate is set and cleared, so typedRates must not be empty for either
        // tax.
        const QString rate = tax->typedRates.front().field;
        const std::string table = tax->table.toStdString();
        // The where clause ends with the rate's column name, so the suffixes below test that
        // column for the row with key 77, e.g. "<key> = 77 and <rate> is null".
        const std::string where = tax->keyField.toStdString() + " = 77 and " + rate.toStdString();
        // Only the key and NIVEL 6 are set, so the insert statement receives an empty rate.
        q->insert();
        q->fieldByName(tax->keyField).setAsFloat(77);
        q->fieldByName("NIVEL").setAsInteger(6);
        q->post();
        apply(*q);
        EXPECT_EQ(count(table, where + " is null"), 1) << table; // insert: empty stays empty
        // The rate is first set to 5 so that the later clear is a modify from a value to empty,
        // not an insert.
        q->edit();
        q->fieldByName(rate).setAsFloat(5);
        q->post();
        apply(*q);
        q->edit();
        q->fieldByName(rate).clear();
        q->post();
        apply(*q);
        // After the clear, the IBS row holds 0 in the rate column and the CBS row holds null.
        if (tax->tax == Tax::IBS)
            EXPECT_EQ(count(table, where + " = 0"), 1);
        else
            EXPECT_EQ(count(table, where + " is null"), 1);
        // The delete also goes through the cached update path, and the final count shows that
        // deleteSql removed the row.
        q->deleteRecord();
        apply(*q);
        EXPECT_EQ(count(table, tax->keyField.toStdString() + " = 77"), 0);
    }
}

TEST_F(RuleStatements, RulesWithMissingReferencesAreListedWithEmptyDescriptions) {
    // The expiry cases are relative to the current date, so the test does not depend on when it
    // runs.
    const QDate today = QDate::currentDate();
    // This classification's last day is today, and rule 2 refers to it.
    host().execute(
        "insert into vorna_fis.cclasstrib (id_cclasstrib, cclass_trib, nome_cclass_trib, "
        "codigo_sit_tributaria_ibscbs, data_fim_vigencia) values (990001, '990001', "
        "'Vence hoje', '000', :hoje)",
        {{"hoje", day(today)}});
    // This classification's last day was yesterday, and rule 3 refers to it.
    host().execute(
        "insert into vorna_fis.cclasstrib (id_cclasstrib, cclass_trib, nome_cclass_trib, "
        "codigo_sit_tributaria_ibscbs, data_fim_vigencia) values (990002, '990002', "
        "'Venceu ontem', '000', :ontem)",
        {{"ontem", day(today.addDays(-1))}});
    // Rule 1: references that do not exist; 2: expires today; 3: expired yesterday.
    host().execute("insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, uf_destino, "
                   "municipio_destino, id_cclasstrib, codigo_sit_tributaria_ibscbs) values "
                   "(1, 9, 'ZZ', 1, 555, 'XYZ')");
    // Rule 2 stores base 2, and its description is checked below as "Valor Ad Rem".
    host().execute("insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, id_cclasstrib, "
                   "base_calculo) values (2, 6, 990001, 2)");
    // Rule 3 stores neither a base nor any key other than its level and classification.
    host().execute("insert into vorna_fis.parametros_ibs (id_parametros_ibs, nivel, id_cclasstrib) "
                   "values (3, 6, 990002)");
    dataset::UpdateSql upd;
    auto q = open(ibs(), upd);
    // All three rules are listed, so rule 1 is kept even though its level, state, municipality,
    // classification and situation match nothing.
    ASSERT_EQ(q->recordCount(), 3);
    // Newest key first.
    EXPECT_EQ(q->fieldByName("ID_PARAMETROS_IBS").asInteger(), 3);
    // Rule 3's classification ended yesterday, so its row reads 1.
    EXPECT_EQ(q->fieldByName("EXPIRADA").asInteger(), 1);
    q->next();
    // Rule 2's classification ends today, and that still reads 0.
    EXPECT_EQ(q->fieldByName("EXPIRADA").asInteger(), 0);
    EXPECT_EQ(q->fieldByName("DESCRICAO_BASE_CALCULO").asString(), "Valor Ad Rem");
    q->next();
    // Rule 1 refers to classification 555, which does not exist, and still reads 0.
    EXPECT_EQ(q->fieldByName("EXPIRADA").asInteger(), 0);
    // Rule 1 was stored without a base, yet its description reads "Valor Operação".
    EXPECT_EQ(q->fieldByName("DESCRICAO_BASE_CALCULO").asString(),
              QStringLiteral("Valor Operação"));
    // Each description whose reference is missing is null rather than an empty text.
    EXPECT_TRUE(q->fieldByName("DESCRICAO_REGRA_NIVEL").isNull());
    EXPECT_TRUE(q->fieldByName("DESCRICAO_UF_DESTINO").isNull());
    EXPECT_TRUE(q->fieldByName("DESCRICAO_MUNICIPIO_DESTINO").isNull());
    EXPECT_TRUE(q->fieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").isNull());
    // A fetched rule starts unselected.
    EXPECT_EQ(q->fieldByName("SELECIONADO").asInteger(), 0);
}

// The whole column list of each rule query, in order: a column that moves or goes missing is
// named by the difference of the two lists.
TEST_F(RuleStatements, QueriesReturnTheirColumnsInOrder) {
    // The update objects are declared before both queries, which keep pointers to them.
    dataset::UpdateSql u1, u2;
    auto qi = open(ibs(), u1);
    auto qc = open(cbs(), u2);
    // The columns both queries share; each tax's key is inserted at index 1, right after
    // SELECIONADO.
    const QStringList keysAndClassification = {"SELECIONADO",
                                               "NIVEL",
                                               "DESCRICAO_REGRA_NIVEL",
                                               "UF_DESTINO",
                                               "DESCRICAO_UF_DESTINO",
                                               "MUNICIPIO_DESTINO",
                                               "DESCRICAO_MUNICIPIO_DESTINO",
                                               "ID_CNAE",
                                               "CODIGO_CNAE",
                                               "DESCRICAO_CNAE",
                                               "ID_CLASSIFICACAO_FISCAL",
                                               "DESCRICAO_CLASSIFICACAO_FISCAL",
                                               "CODIGO_NCM",
                                               "ID_CCLASSTRIB",
                                               "CCLASS_TRIB",
                                               "NOME_CCLASS_TRIB"};
    QStringList ibsColumns = keysAndClassification;
    ibsColumns.insert(1, "ID_PARAMETROS_IBS");
    // The IBS query appends its situation, stamps, seven rates, reducer, base, EXPIRADA and the
    // validity dates.
    ibsColumns << QStringList{"CODIGO_SIT_TRIBUTARIA_IBSCBS",
                              "DESCRICAO_SITUACAO_TRIBUTARIA",
                              "USUARIO_CRIACAO",
                              "DATA_CRIACAO",
                              "USUARIO_ALTERACAO",
                              "DATA_ALTERACAO",
                              "ALIQUOTA_UF",
                              "ALIQUOTA_MUNICIPIO",
                              "ALIQUOTA_TOTAL",
                              "ALIQUOTA_REDUCAO",
                              "ALIQUOTA_UF_EFETIVA",
                              "ALIQUOTA_MUNICIPIO_EFETIVA",
                              "ALIQUOTA_TOTAL_EFETIVA",
                              "REDUTOR_BASE_CALCULO_IBS",
                              "BASE_CALCULO",
                              "DESCRICAO_BASE_CALCULO",
                              "EXPIRADA",
                              "DATA_INICIAL_VIGENCIA",
                              "DATA_FINAL_VIGENCIA"};
    QStringList cbsColumns = keysAndClassification;
    cbsColumns.insert(1, "ID_PARAMETROS_CBS");
    // In the CBS query the base reducer comes before the situation, and EXPIRADA comes last, after
    // the validity dates, unlike in the IBS query.
    cbsColumns << QStringList{"REDUTOR_BASE_CALCULO_IBS",
                              "CODIGO_SIT_TRIBUTARIA_IBSCBS",
                              "DESCRICAO_SITUACAO_TRIBUTARIA",
                              "USUARIO_CRIACAO",
                              "DATA_CRIACAO",
                              "USUARIO_ALTERACAO",
                              "DATA_ALTERACAO",
                              "ALIQUOTA",
                              "ALIQUOTA_REDUCAO",
                              "ALIQUOTA_EFETIVA",
                              "BASE_CALCULO",
                              "DESCRICAO_BASE_CALCULO",
                              "DATA_INICIAL_VIGENCIA",
                              "DATA_FINAL_VIGENCIA",
                              "EXPIRADA"};
    // The list is taken by value and uppercased, so the comparison ignores the case in which the
    // query reports each name.
    auto upper = [](QStringList names) {
        for (QString& n : names)
            n = n.toUpper();
        return names;
    };
    EXPECT_EQ(upper(qi->fieldNames()), ibsColumns);
    EXPECT_EQ(upper(qc->fieldNames()), cbsColumns);
}

} // namespace
} // namespace vorna::tax
