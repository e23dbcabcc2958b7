/*
 * Builds the SQL texts of the screen's searches and key look-ups, and keeps no state. Search texts
 * are complete statements with any value written in as a literal. Look-ups return statement lines
 * that leave the key as a named bind for the caller to set.
 */
#include "tax/rules/lookup_statements.h"

namespace vorna::tax::sql {

// Doubling each single quote keeps the whole text inside one literal, e.g. D'OESTE becomes
// 'D''OESTE'.
QString stringLiteral(const QString& text) {
    QString body = text;
    body.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + body + QLatin1Char('\'');
}

QString ufSearch() {
    return QStringLiteral("SELECT UF \"UF\", NOME \"Nome\" FROM VORNA_MAT.ESTADO ORDER BY NOME ");
}

// The state is the only caller value written into a search text, so it always goes through
// stringLiteral.
QString cidadeSearch(const QString& uf) {
    return QStringLiteral("SELECT DESCRICAO \"Cidade\", UF, ID_CIDADE \"Id Cidade\", CODIGO "
                          "\"Código\" FROM VORNA_FIN.CIDADE where uf = ") +
           stringLiteral(uf) + QStringLiteral(" ORDER BY DESCRICAO ");
}

// Keeps only classifications valid today; NVL turns a null start or end of validity into today, so
// a missing bound never excludes a row.
QString classificacaoSearch() {
    return QStringLiteral(
        " select codigo_ncm \"NCM\", codigo_nbs \"NBS\", substr(descricao,1,50) \"Descrição\", "
        "codigo_classificacao \"Cód. Classificação\", id_classificacao_fiscal id  from "
        "vorna_fis.classificacao_fiscal  where trunc(sysdate) between trunc(nvl(inicio_vigencia, "
        "sysdate)) and trunc(nvl( fim_vigencia, sysdate)) ");
}

QString situacaoDevolucaoSearch() {
    return QStringLiteral("select st.codigo_sit_tributaria_ibscbs \"Código\", st.descricao "
                          "\"Descrição\" from vorna_fis.situacao_tributaria_ibscbs st where "
                          "st.ativa = 1");
}

QStringList cidadeNome() {
    return {QStringLiteral("select DESCRICAO from VORNA_FIN.CIDADE where ID_CIDADE = :id_cidade")};
}

// NVL returns the NCM code and falls back to the NBS code only when the NCM is null.
QStringList classificacaoCodigo() {
    return {QStringLiteral("select NVL(codigo_ncm, codigo_nbs) codigo from "
                           "vorna_fis.classificacao_fiscal where id_classificacao_fiscal = "
                           ":id_classificacao_fiscal")};
}

QStringList situacaoDevolucao() {
    return {
        QStringLiteral("select st.codigo_sit_tributaria_ibscbs, st.descricao, st.ativa"),
        QStringLiteral("  from vorna_fis.situacao_tributaria_ibscbs st"),
        QStringLiteral(" where st.codigo_sit_tributaria_ibscbs = :codigo_sit_tributaria_ibscbs")};
}

} // namespace vorna::tax::sql
