// Tables, views and indexes of the host database, as the host's own DDL scripts would read.
#include "schema.h"

#include <array>
#include <string_view>

namespace vorna::hostdb {
namespace {

// Run in array order, so each index, view and DUAL row follows the table it needs. DUAL holds one
// row so that the routines' SELECT … FROM DUAL bodies return one row each. The rule tables get
// only an index on (NIVEL, UF_DESTINO) here; createRuleResolver adds one index per shape of
// look-up. ERRO_TRADUCAO's primary key on PRIORIDADE keeps each priority number unique.
constexpr std::array kStatements = {
    // One-row tables of the dialect.
    std::string_view("CREATE TABLE DUAL (DUMMY VARCHAR2(1))"),
    std::string_view("INSERT INTO DUAL (DUMMY) VALUES ('X')"),
    std::string_view("CREATE TABLE VORNA.DUAL (DUMMY VARCHAR2(1))"),
    std::string_view("INSERT INTO VORNA.DUAL (DUMMY) VALUES ('X')"),

    // Hand-over of connection parameters from the host to the modules it loads.
    std::string_view(R"(CREATE TABLE VORNA.VORNA_SESSION (
        NAME     VARCHAR2(100) NOT NULL,
        C_VALUE  VARCHAR2(4000),
        N_VALUE  NUMBER))"),
    std::string_view("CREATE INDEX VORNA.IX_VORNA_SESSION_NAME ON VORNA.VORNA_SESSION (NAME)"),

    // The installation's one configuration row.
    std::string_view(R"(CREATE TABLE VORNA.CONFIG_VORNA (
        ID_CONFIG                      NUMBER DEFAULT 1,
        INICIO_REFORMA_TRIBUTARIA      DATE,
        INICIO_REFORMA_TRIBUTARIA_CTE  DATE,
        INICIO_VIGOR_REF_TRIBUTARIA    DATE,
        VIGOR_REFORMA_TRIBUTARIA_CTE   DATE,
        COD_SIT_TRIBUTARIA_IBSCBS_DEV  VARCHAR2(3)))"),

    // Message patterns of MENSAGEM_ERRO: the first pattern (lowest priority number) found in
    // a raw message chooses the text shown; {detalhe} takes what follows the pattern.
    std::string_view(R"(CREATE TABLE VORNA.ERRO_TRADUCAO (
        PRIORIDADE  NUMBER NOT NULL PRIMARY KEY,
        PADRAO      VARCHAR2(200) NOT NULL,
        MENSAGEM    VARCHAR2(2000) NOT NULL))"),

    std::string_view(R"(CREATE TABLE VORNA_FIS.EMPRESA (
        CODIGO_EMPRESA  NUMBER NOT NULL PRIMARY KEY,
        RAZAO_SOCIAL    VARCHAR2(100) NOT NULL,
        NOME_FANTASIA   VARCHAR2(60),
        CNPJ            VARCHAR2(14),
        UF              VARCHAR2(2),
        ID_CIDADE       NUMBER))"),

    // Reference tables. A code that a newer official table no longer lists keeps its row (rules
    // may point at it) and gets an end of validity: FIM_VIGENCIA where the table has no other.
    std::string_view(R"(CREATE TABLE VORNA_MAT.ESTADO (
        UF           VARCHAR2(2) NOT NULL PRIMARY KEY,
        NOME         VARCHAR2(60) NOT NULL,
        CODIGO_IBGE  NUMBER))"),
    std::string_view(R"(CREATE TABLE VORNA_FIN.CIDADE (
        ID_CIDADE  NUMBER NOT NULL PRIMARY KEY,
        DESCRICAO  VARCHAR2(100) NOT NULL,
        UF         VARCHAR2(2) NOT NULL,
        CODIGO     VARCHAR2(7),
        FIM_VIGENCIA DATE))"),
    std::string_view("CREATE INDEX VORNA_FIN.IX_CIDADE_UF ON VORNA_FIN.CIDADE (UF, DESCRICAO)"),
    std::string_view(R"(CREATE TABLE VORNA_VEN.CNAE (
        ID_CNAE      NUMBER NOT NULL PRIMARY KEY,
        CODIGO_CNAE  VARCHAR2(9) NOT NULL,
        DESCRICAO    VARCHAR2(400) NOT NULL,
        SECAO        VARCHAR2(1),
        DIVISAO      VARCHAR2(2),
        FIM_VIGENCIA DATE))"),
    std::string_view(R"(CREATE TABLE VORNA_FIS.CLASSIFICACAO_FISCAL (
        ID_CLASSIFICACAO_FISCAL  NUMBER NOT NULL PRIMARY KEY,
        CODIGO_CLASSIFICACAO     VARCHAR2(20),
        CODIGO_NCM               VARCHAR2(8),
        CODIGO_NBS               VARCHAR2(9),
        DESCRICAO                VARCHAR2(4000),
        INICIO_VIGENCIA          DATE,
        FIM_VIGENCIA             DATE,
        CHECK (CODIGO_NCM IS NOT NULL OR CODIGO_NBS IS NOT NULL)))"),
    std::string_view(R"(CREATE TABLE VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS (
        CODIGO_SIT_TRIBUTARIA_IBSCBS  VARCHAR2(3) NOT NULL PRIMARY KEY,
        DESCRICAO                     VARCHAR2(200),
        TRIBUTACAO_MONOFASICA         NUMBER(1) DEFAULT 0 NOT NULL CHECK (TRIBUTACAO_MONOFASICA IN (0, 1)),
        ATIVA                         NUMBER(1) DEFAULT 1 NOT NULL CHECK (ATIVA IN (0, 1)),
        IND_REDUCAO_BC                VARCHAR2(1) DEFAULT 'N',
        DATA_INICIO_VIGENCIA          DATE,
        DATA_FIM_VIGENCIA             DATE))"),
    std::string_view(R"(CREATE TABLE VORNA_FIS.CCLASSTRIB (
        ID_CCLASSTRIB                 NUMBER NOT NULL PRIMARY KEY,
        CCLASS_TRIB                   VARCHAR2(6) NOT NULL UNIQUE,
        NOME_CCLASS_TRIB              VARCHAR2(4000),
        NOME_REDUZIDO                 VARCHAR2(400),
        CODIGO_SIT_TRIBUTARIA_IBSCBS  VARCHAR2(3),
        PREDIBS                       NUMBER DEFAULT 0,
        PREDCBS                       NUMBER DEFAULT 0,
        IND_REDUTORBC                 VARCHAR2(1) DEFAULT 'N' CHECK (IND_REDUTORBC IN ('S', 'N')),
        TIPO_ALIQUOTA                 NUMBER,
        DATA_INICIO_VIGENCIA          DATE,
        DATA_FIM_VIGENCIA             DATE,
        URL_LEGISLACAO                VARCHAR2(400)))"),

    // Rule levels and their read-only views.
    std::string_view(R"(CREATE TABLE VORNA_FIS.REGRA_NIVEL (
        TRIBUTO    VARCHAR2(3) NOT NULL CHECK (TRIBUTO IN ('IBS', 'CBS')),
        NIVEL      NUMBER NOT NULL,
        DESCRICAO  VARCHAR2(100) NOT NULL,
        PRIMARY KEY (TRIBUTO, NIVEL)))"),
    std::string_view("CREATE VIEW VORNA_FIS.V_REGRAS_IBS AS SELECT NIVEL, DESCRICAO "
                     "FROM VORNA_FIS.REGRA_NIVEL WHERE TRIBUTO = 'IBS'"),
    std::string_view("CREATE VIEW VORNA_FIS.V_REGRAS_CBS AS SELECT NIVEL, DESCRICAO "
                     "FROM VORNA_FIS.REGRA_NIVEL WHERE TRIBUTO = 'CBS'"),

    // Rule tables. No foreign keys to the reference tables: a rule whose references are gone
    // is still listed.
    std::string_view(R"(CREATE TABLE VORNA_FIS.PARAMETROS_IBS (
        ID_PARAMETROS_IBS             NUMBER NOT NULL PRIMARY KEY,
        NIVEL                         NUMBER NOT NULL,
        UF_DESTINO                    VARCHAR2(2),
        MUNICIPIO_DESTINO             NUMBER,
        ID_CNAE                       NUMBER,
        ID_CLASSIFICACAO_FISCAL       NUMBER,
        ID_CCLASSTRIB                 NUMBER,
        CODIGO_SIT_TRIBUTARIA_IBSCBS  VARCHAR2(3),
        USUARIO_CRIACAO               VARCHAR2(30),
        DATA_CRIACAO                  DATE,
        USUARIO_ALTERACAO             VARCHAR2(30),
        DATA_ALTERACAO                DATE,
        ALIQUOTA_UF                   NUMBER,
        ALIQUOTA_MUNICIPIO            NUMBER,
        ALIQUOTA_TOTAL                NUMBER,
        ALIQUOTA_REDUCAO              NUMBER,
        ALIQUOTA_UF_EFETIVA           NUMBER,
        ALIQUOTA_MUNICIPIO_EFETIVA    NUMBER,
        ALIQUOTA_TOTAL_EFETIVA        NUMBER,
        BASE_CALCULO                  NUMBER,
        DATA_INICIAL_VIGENCIA         DATE,
        DATA_FINAL_VIGENCIA           DATE))"),
    std::string_view("CREATE INDEX VORNA_FIS.IX_PARAMETROS_IBS_NIVEL "
                     "ON VORNA_FIS.PARAMETROS_IBS (NIVEL, UF_DESTINO)"),
    std::string_view(R"(CREATE TABLE VORNA_FIS.PARAMETROS_CBS (
        ID_PARAMETROS_CBS             NUMBER NOT NULL PRIMARY KEY,
        NIVEL                         NUMBER NOT NULL,
        UF_DESTINO                    VARCHAR2(2),
        MUNICIPIO_DESTINO             NUMBER,
        ID_CNAE                       NUMBER,
        ID_CLASSIFICACAO_FISCAL       NUMBER,
        ID_CCLASSTRIB                 NUMBER,
        CODIGO_SIT_TRIBUTARIA_IBSCBS  VARCHAR2(3),
        USUARIO_CRIACAO               VARCHAR2(30),
        DATA_CRIACAO                  DATE,
        USUARIO_ALTERACAO             VARCHAR2(30),
        DATA_ALTERACAO                DATE,
        ALIQUOTA                      NUMBER,
        ALIQUOTA_REDUCAO              NUMBER,
        ALIQUOTA_EFETIVA              NUMBER,
        BASE_CALCULO                  NUMBER,
        DATA_INICIAL_VIGENCIA         DATE,
        DATA_FINAL_VIGENCIA           DATE))"),
    std::string_view("CREATE INDEX VORNA_FIS.IX_PARAMETROS_CBS_NIVEL "
                     "ON VORNA_FIS.PARAMETROS_CBS (NIVEL, UF_DESTINO)"),

    // On-line accounting: the problems it left pending, and the work table that the
    // inconsistency package fills from them for the report.
    std::string_view(R"(CREATE TABLE VORNA_FIS.CONTABILIZACAO_PENDENTE (
        ID_PENDENCIA    NUMBER,
        CODIGO_EMPRESA  NUMBER,
        DATA            DATE,
        CHAVE           NUMBER,
        ESPECIE         VARCHAR2(30),
        DOCUMENTO       VARCHAR2(60),
        DESCRICAO_ERRO  CLOB))"),
    std::string_view(R"(CREATE TABLE VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO (
        CODIGO_EMPRESA  NUMBER,
        DATA            DATE,
        CHAVE           NUMBER,
        ESPECIE         VARCHAR2(30),
        DOCUMENTO       VARCHAR2(60),
        DESCRICAO_ERRO  CLOB))"),
};

} // namespace

// Runs every statement of kStatements on the connection, one after another. It comes before the
// other host/db set-up functions, which need these tables: createSequences reads the rule tables'
// highest keys, createRuleResolver indexes them, and createErrorTranslations and the insert
// functions fill them.
void createSchema(engine::Connection& connection) {
    for (std::string_view statement : kStatements)
        connection.execute(statement);
}

} // namespace vorna::hostdb
