// A small database of rules for the dataset tests: the host's connection on a fresh file and
// the "Data_Base" connection attached to it, as the module runs after DBSync.
#pragma once

#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vorna::testing {

class DatasetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("host.db").toStdString();
        host = engine::Connection::open(path);
        engine::catalog::install(*host);
        host->execute("CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        host->execute("INSERT INTO DUAL VALUES ('X')");
        host->execute("CREATE TABLE VORNA_FIS.REGRA (ID NUMBER PRIMARY KEY, NIVEL INTEGER, "
                      "UF VARCHAR2(2), ALIQUOTA NUMBER, INICIO DATE, NOME VARCHAR2(100))");
        host->execute("INSERT INTO VORNA_FIS.REGRA VALUES (1, 1, 'SP', 18.5, "
                      "TO_DATE('01/01/2026','DD/MM/YYYY'), 'Regra um')");
        host->execute("INSERT INTO VORNA_FIS.REGRA VALUES (2, 2, 'RJ', 20, NULL, 'Regra dois')");
        host->execute("INSERT INTO VORNA_FIS.REGRA VALUES (3, 2, NULL, NULL, NULL, NULL)");
        host->setUser("VORNA_TESTE");
        db = std::make_unique<dataset::Database>();
        db->setDatabaseName("Data_Base");
        db->setHandle(host->handle());
    }
    void TearDown() override {
        db.reset();
        host.reset();
    }

    // A query on the alias over the rule table, in key order.
    std::unique_ptr<dataset::Query> ruleQuery() {
        auto q = std::make_unique<dataset::Query>();
        q->setDatabaseName("data_base");
        q->setSql(QStringList{"select id, nivel, uf, aliquota, inicio, nome",
                              "  from vorna_fis.regra", " order by id"});
        return q;
    }
    std::int64_t count(const std::string& where = "1 = 1") {
        return host->queryValue("select count(*) from vorna_fis.regra where " + where).toInt();
    }

    QTemporaryDir dir;
    std::string path;
    std::unique_ptr<engine::Connection> host;
    std::unique_ptr<dataset::Database> db;
};

} // namespace vorna::testing
