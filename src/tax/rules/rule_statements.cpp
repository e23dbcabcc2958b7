/*
 * Builds, as lists of SQL lines, the statements behind the IBS and CBS rule screens: the listing
 * queries with their joined descriptions, insert, update and delete statements, the query that
 * finds overlapping rules, the reform-configuration row's read and update, and the pick lists. IBS
 * and CBS share every builder and differ only in table, key column, aliases and rate columns.
 * Parameters are named after their columns, and the "old_" prefix marks the values as read. An
 * update therefore needs both the new and the old value of each compared column bound. Because
 * insert and update derive their columns and parameters from the same storedColumns list, names
 * always agree.
 */
#include "tax/rules/rule_statements.h"

#include <utility>

namespace vorna::tax::sql {
namespace {

// The stored columns in the order of the insert statements.
QStringList storedColumns(const QString& key, const QStringList& rates) {
    // The key must come first: insertStatement writes it like any other column, while
    // modifyStatement keeps it out of the set list and uses it only in the where clause. This
    // gives 12 + 7 + 3 = 22 columns for IBS and 12 + 3 + 3 = 18 for CBS.
    QStringList columns = {key,
                           "nivel",
                           "uf_destino",
                           "municipio_destino",
                           "id_cnae",
                           "id_classificacao_fiscal",
                           "id_cclasstrib",
                           "codigo_sit_tributaria_ibscbs",
                           "usuario_criacao",
                           "data_criacao",
                           "usuario_alteracao",
                           "data_alteracao"};
    columns += rates;
    columns += QStringList{"base_calculo", "data_inicial_vigencia", "data_final_vigencia"};
    return columns;
}

// The rule tables' aliases in every statement that reads them.
const QString ibsAlias = "pi";
const QString cbsAlias = "pc";

// Besides being stored columns, the IBS rates are the columns that ibsModify writes as 0 when
// empty and compares through nvl.
const QStringList ibsRates = {"aliquota_uf",           "aliquota_municipio",
                              "aliquota_total",        "aliquota_reducao",
                              "aliquota_uf_efetiva",   "aliquota_municipio_efetiva",
                              "aliquota_total_efetiva"};
const QStringList cbsRates = {"aliquota", "aliquota_reducao", "aliquota_efetiva"};

// For columns {a, b}, the result is the lines "insert into t(a", "      ,b", ")", "values", "(:a",
// ",:b", ")". The column list must not be empty, because the first element is taken unchecked.
QStringList insertStatement(const QString& table, const QStringList& columns) {
    QStringList lines;
    lines << QString("insert into %1(%2").arg(table, columns.first());
    for (int i = 1; i < columns.size(); ++i)
        lines << QString("      ,%1").arg(columns[i]);
    lines << ")"
          << "values";
    lines << QString("(:%1").arg(columns.first());
    for (int i = 1; i < columns.size(); ++i)
        lines << QString(",:%1").arg(columns[i]);
    lines << ")";
    return lines;
}

// `zeroWhenEmpty`: the rate columns written as 0 when the row holds no value.
QStringList modifyStatement(const QString& table, const QStringList& columns,
                            const QStringList& zeroWhenEmpty) {
    // The key at index 0 is left out of the set list, so an update never changes it, and it is
    // matched through :old_<key>. Column names are padded to 29 characters to align the "=" signs.
    // Every set line but the last ends with a comma.
    QStringList lines;
    lines << QString("update %1").arg(table);
    for (int i = 1; i < columns.size(); ++i) {
        const QString& c = columns[i];
        const QString value =
            zeroWhenEmpty.contains(c) ? QString("nvl(:%1,0)").arg(c) : QString(":%1").arg(c);
        const QString lead = i == 1 ? "   set " : "       ";
        const QString tail = i + 1 < columns.size() ? "," : "";
        lines << lead + c.leftJustified(29) + "= " + value + tail;
    }
    lines << QString(" where %1 = :old_%1").arg(columns.first());
    return lines;
}

// The check appended to a modify statement: the row is changed only while every column in
// `columns` still holds its value as read (the "old_" parameter), NULL matching NULL. A row
// that another user or program changed since it was read is then not found, and its change is
// reported rather than written over theirs. A column in `zeroWhenEmpty` is written as 0 when
// empty, so its empty value as read stands for the 0 this screen may have written.
QStringList unchangedSinceRead(const QStringList& columns, const QString& firstLead,
                               const QStringList& zeroWhenEmpty = {}) {
    // For columns {x, y} with firstLead " where ", this gives " where decode(x, :old_x, 1, 0) = 1"
    // and "   and decode(y, :old_y, 1, 0) = 1". decode is used because it treats two NULLs as
    // equal, where a plain "=" would not.
    QStringList lines;
    for (int i = 0; i < columns.size(); ++i) {
        const QString& c = columns[i];
        const QString lead = i == 0 ? firstLead : QStringLiteral("   and ");
        lines << (zeroWhenEmpty.contains(c)
                      ? QString("%1decode(nvl(%2,0), nvl(:old_%2,0), 1, 0) = 1").arg(lead, c)
                      : QString("%1decode(%2, :old_%2, 1, 0) = 1").arg(lead, c));
    }
    return lines;
}

// Selected columns run from the constant "selecionado" up to ct.nome_cclass_trib, followed by
// selectedAfterCnae and then tail; both callers pass an empty tail. All joins are left joins, so a
// rule whose references are missing still lists, with null descriptions. The ordering must stay on
// its own final line, because ruleByKeySql removes it. codigo_ncm takes the NCM code and falls
// back to the NBS code.
QStringList ruleQuery(const QString& alias, const QString& table, const QString& key,
                      const QString& levelAlias, const QString& levelView, const QString& cityAlias,
                      const QStringList& selectedAfterCnae, const QStringList& tail) {
    const QString a = alias;
    QStringList lines;
    lines << "select 0 selecionado" << QString("      ,%1.%2").arg(a, key)
          << QString("      ,%1.nivel").arg(a)
          << QString("      ,%1.descricao descricao_regra_nivel").arg(levelAlias)
          << QString("      ,%1.uf_destino").arg(a) << "      ,e.nome descricao_uf_destino"
          << QString("      ,%1.municipio_destino").arg(a)
          << QString("      ,%1.descricao descricao_municipio_destino").arg(cityAlias)
          << QString("      ,%1.id_cnae").arg(a) << "      ,cn.codigo_cnae"
          << "      ,cn.descricao descricao_cnae"
          << QString("      ,%1.id_classificacao_fiscal").arg(a)
          << "      ,cf.descricao descricao_classificacao_fiscal"
          << "      ,nvl(cf.codigo_ncm, cf.codigo_nbs) as codigo_ncm"
          << QString("      ,%1.id_cclasstrib").arg(a) << "      ,ct.cclass_trib"
          << "      ,ct.nome_cclass_trib";
    lines += selectedAfterCnae;
    lines += tail;
    lines << QString("  from %1 %2").arg(table, a)
          << QString("  left join %1 %2").arg(levelView, levelAlias)
          << QString("    on(%1.nivel = %2.nivel)").arg(levelAlias, a)
          << "  left join vorna_mat.estado e" << QString("    on(e.uf = %1.uf_destino)").arg(a)
          << QString("  left join vorna_fin.cidade %1").arg(cityAlias)
          << QString("    on(%1.id_cidade = %2.municipio_destino)").arg(cityAlias, a)
          << "  left join vorna_ven.cnae cn" << QString("    on(cn.id_cnae = %1.id_cnae)").arg(a)
          << "  left join vorna_fis.classificacao_fiscal cf"
          << QString("    on(cf.id_classificacao_fiscal = %1.id_classificacao_fiscal)").arg(a)
          << "  left join vorna_fis.cclasstrib ct"
          << QString("    on(ct.id_cclasstrib = %1.id_cclasstrib)").arg(a)
          << "  left join vorna_fis.situacao_tributaria_ibscbs st"
          << QString("    on(st.codigo_sit_tributaria_ibscbs = %1.codigo_sit_tributaria_ibscbs)")
                 .arg(a)
          << QString(" order by %1.%2 desc").arg(a, key);
    return lines;
}

// Flags 1 only when the rule's cClassTrib ended before today. A rule without a cClassTrib meets a
// null end date through the left join and gets 0.
const QString expirada = "      ,case when (ct.data_fim_vigencia is null or ct.data_fim_vigencia "
                         ">= trunc(sysdate)) then 0 else 1 end expirada";

QStringList audit(const QString& a) {
    return {QString("      ,%1.usuario_criacao").arg(a), QString("      ,%1.data_criacao").arg(a),
            QString("      ,%1.usuario_alteracao").arg(a),
            QString("      ,%1.data_alteracao").arg(a)};
}

// Finds other rows, those with key <> :id_parametros, on the same level. For each numeric key, a
// null or 0 parameter matches any row, and otherwise the row must equal it. A row matches on dates
// when :data_ini or :data_fim falls inside its validity, where a null row start counts as the
// reform start from config_vorna and a null row end counts as today. A null :data_ini becomes the
// reform start and a null :data_fim becomes today. config_vorna is joined without a condition only
// to read that start.
QStringList conflict(const QString& a, const QString& table, const QString& key) {
    QStringList lines;
    lines
        << QString("select %1.*").arg(a) << QString("  from %1 %2").arg(table, a)
        << "    ,  vorna.config_vorna g" << QString("  where %1.%2 <> :id_parametros").arg(a, key)
        << QString("    and %1.nivel = :nivel").arg(a)
        << "    and ( (nvl(:uf_destino,'X') = 'X'  or"
        << QString("           (:uf_destino is not null and %1.uf_destino = :uf_destino)or").arg(a)
        << QString("           (:uf_destino = 0 and %1.uf_destino is null)").arg(a) << "          )"
        << "        )";
    for (const QString p : {"municipio_destino", "id_cnae", "id_classificacao_fiscal"}) {
        lines << QString("    and ( (nvl(:%1,0) = 0  or").arg(p)
              << QString("           (:%1 is not null and %2.%1 = :%1)or").arg(p, a)
              << QString("           (:%1 = 0 and %2.%1 is null)").arg(p, a) << "          )"
              << "        )";
    }
    lines << QString("    and ((nvl(:data_ini, trunc(g.inicio_reforma_tributaria)) between "
                     "trunc(nvl(%1.data_inicial_vigencia, g.inicio_reforma_tributaria)) and "
                     "trunc(nvl(%1.data_final_vigencia, sysdate))) or")
                 .arg(a)
          << QString("       (nvl(:data_fim, trunc(sysdate)) between  "
                     "trunc(nvl(%1.data_inicial_vigencia, g.inicio_reforma_tributaria)) and "
                     "trunc(nvl(%1.data_final_vigencia, sysdate))))")
                 .arg(a);
    return lines;
}

// The equalities appended to the conflict query of alias `a` for the keys the candidate has.
QStringList conflictKeyEqualities(const QString& a, const ConflictKeys& keys) {
    QStringList lines;
    if (keys.state)
        lines << QString("    and %1.uf_destino = :uf_destino").arg(a);
    const std::pair<bool, const char*> identifiers[] = {
        {keys.municipality, "municipio_destino"},
        {keys.activity, "id_cnae"},
        {keys.classification, "id_classificacao_fiscal"}};
    for (const auto& [has, column] : identifiers)
        if (has)
            lines << QString("    and %1.%2 = :%2").arg(a, QLatin1String(column));
    return lines;
}

} // namespace

// A base_calculo that is null or 1 is described as 'Valor Operação', and any other value as 'Valor
// Ad Rem'. The levels come from v_regras_ibs under alias ri, and the city join uses alias c.
QStringList ibsQuery() {
    const QString& a = ibsAlias;
    QStringList mid = {QString("      ,%1.codigo_sit_tributaria_ibscbs").arg(a),
                       "      ,st.descricao descricao_situacao_tributaria"};
    mid += audit(a);
    for (const QString& r : ibsRates)
        mid << QString("      ,%1.%2").arg(a, r);
    mid << "      ,ct.ind_redutorbc redutor_base_calculo_ibs"
        << QString("      ,%1.base_calculo").arg(a)
        << QString("      ,decode(nvl(%1.base_calculo,1),1,'Valor Operação','Valor Ad Rem')  "
                   "descricao_base_calculo")
               .arg(a)
        << expirada << QString("      ,%1.data_inicial_vigencia").arg(a)
        << QString("      ,%1.data_final_vigencia").arg(a);
    return ruleQuery(a, "vorna_fis.parametros_ibs", "id_parametros_ibs", "ri",
                     "vorna_fis.v_regras_ibs", "c", mid, {});
}

// Uses the same pieces as ibsQuery in a different order, with the reduction flag first and
// expirada last. Levels come from v_regras_cbs under alias rc, and the city join uses alias cd.
QStringList cbsQuery() {
    const QString& a = cbsAlias;
    QStringList mid = {"      ,ct.ind_redutorbc redutor_base_calculo_ibs",
                       QString("      ,%1.codigo_sit_tributaria_ibscbs").arg(a),
                       "      ,st.descricao descricao_situacao_tributaria"};
    mid += audit(a);
    for (const QString& r : cbsRates)
        mid << QString("      ,%1.%2").arg(a, r);
    mid << QString("      ,%1.base_calculo").arg(a)
        << QString("      ,decode(nvl(%1.base_calculo,1),1,'Valor Operação','Valor Ad Rem')  "
                   "descricao_base_calculo")
               .arg(a)
        << QString("      ,%1.data_inicial_vigencia").arg(a)
        << QString("      ,%1.data_final_vigencia").arg(a) << expirada;
    return ruleQuery(a, "vorna_fis.parametros_cbs", "id_parametros_cbs", "rc",
                     "vorna_fis.v_regras_cbs", "cd", mid, {});
}

QStringList ibsInsert() {
    return insertStatement("vorna_fis.parametros_ibs",
                           storedColumns("id_parametros_ibs", ibsRates));
}
// The check covers every column except the key, which the update's where clause already matches.
// It therefore starts with "   and ". The rates are compared through nvl(…,0), matching how they
// are written.
QStringList ibsModify() {
    const QStringList columns = storedColumns("id_parametros_ibs", ibsRates);
    return modifyStatement("vorna_fis.parametros_ibs", columns, ibsRates) +
           unchangedSinceRead(columns.mid(1), "   and ", ibsRates);
}
// Deletes by the key as read, which is the only parameter to bind.
QStringList ibsDelete() {
    return {"delete vorna_fis.parametros_ibs", " where id_parametros_ibs = :old_id_parametros_ibs"};
}
QStringList cbsInsert() {
    return insertStatement("vorna_fis.parametros_cbs",
                           storedColumns("id_parametros_cbs", cbsRates));
}
// CBS writes rates as given, so an empty rate stays null and is compared as read.
QStringList cbsModify() {
    const QStringList columns = storedColumns("id_parametros_cbs", cbsRates);
    return modifyStatement("vorna_fis.parametros_cbs", columns, {}) +
           unchangedSinceRead(columns.mid(1), "   and ");
}
QStringList cbsDelete() {
    return {"delete vorna_fis.parametros_cbs", " where id_parametros_cbs = :old_id_parametros_cbs"};
}

// Combines the overlap query with equalities for the keys the IBS candidate has.
QStringList ibsConflict(const ConflictKeys& keys) {
    return conflict(ibsAlias, "vorna_fis.parametros_ibs", "id_parametros_ibs") +
           conflictKeyEqualities(ibsAlias, keys);
}
// Combines the overlap query with equalities for the keys the CBS candidate has.
QStringList cbsConflict(const ConflictKeys& keys) {
    return conflict(cbsAlias, "vorna_fis.parametros_cbs", "id_parametros_cbs") +
           conflictKeyEqualities(cbsAlias, keys);
}

// Reads the configuration row, with the return CST's description taken from a left join.
QStringList configQuery() {
    return {"select cs.inicio_reforma_tributaria",
            "      ,cs.cod_sit_tributaria_ibscbs_dev",
            "      ,st.descricao descricao_situacao_tributaria",
            "      ,cs.inicio_vigor_ref_tributaria",
            "      ,cs.inicio_reforma_tributaria_cte",
            "      ,cs.vigor_reforma_tributaria_cte",
            "  from vorna.config_vorna cs",
            "  left join vorna_fis.situacao_tributaria_ibscbs st",
            "on(st.codigo_sit_tributaria_ibscbs = cs.cod_sit_tributaria_ibscbs_dev)"};
}

// The update has no where clause of its own. unchangedSinceRead supplies it, starting with " where
// ", so only a row whose five columns still equal their old_ values is changed.
QStringList configModify() {
    const QStringList lines = {
        "update vorna.config_vorna",
        "   set cod_sit_tributaria_ibscbs_dev = :cod_sit_tributaria_ibscbs_dev,",
        "inicio_vigor_ref_tributaria   = :inicio_vigor_ref_tributaria,",
        "inicio_reforma_tributaria     = :inicio_reforma_tributaria,",
        "inicio_reforma_tributaria_cte = :inicio_reforma_tributaria_cte,",
        "vigor_reforma_tributaria_cte  = :vigor_reforma_tributaria_cte"};
    return lines +
           unchangedSinceRead({"cod_sit_tributaria_ibscbs_dev", "inicio_vigor_ref_tributaria",
                               "inicio_reforma_tributaria", "inicio_reforma_tributaria_cte",
                               "vigor_reforma_tributaria_cte"},
                              " where ");
}

// Lists the IBS levels with their descriptions, ordered by level number.
QStringList regraIbs() {
    return {"SELECT TMP.NIVEL, TMP.DESCRICAO", "  FROM (SELECT R.NIVEL, R.DESCRICAO",
            "          FROM VORNA_FIS.V_REGRAS_IBS R) TMP", "order by TMP.NIVEL"};
}
// Lists the CBS levels with their descriptions, ordered by level number.
QStringList regraCbs() {
    return {"SELECT TMP.NIVEL, TMP.DESCRICAO", "  FROM (SELECT R.NIVEL, R.DESCRICAO",
            "          FROM VORNA_FIS.V_REGRAS_CBS R) TMP", "order by TMP.NIVEL"};
}
// Lists states ordered by name.
QStringList uf() {
    return {"SELECT TMP.UF, TMP.NOME", "  FROM (SELECT E.UF, E.NOME FROM VORNA_MAT.ESTADO E) TMP",
            "ORDER BY NOME"};
}
// Lists cities ordered by description, with each city's state alongside.
QStringList cidade() {
    return {"SELECT TMP.DESCRICAO, TMP.UF, TMP.ID_CIDADE",
            "  FROM (SELECT C.DESCRICAO, C.UF, C.ID_CIDADE FROM VORNA_FIN.CIDADE C) TMP",
            "ORDER BY DESCRICAO"};
}
// Lists CNAE entries ordered by description.
QStringList cnae() {
    return {"SELECT TMP.CODIGO_CNAE, TMP.DESCRICAO, TMP.ID_CNAE",
            "  FROM (SELECT C.CODIGO_CNAE, C.DESCRICAO, C.ID_CNAE FROM VORNA_VEN.CNAE C) TMP",
            "ORDER BY DESCRICAO"};
}
// VIGENTE is 'Sim' when today lies within the entry's validity. A null bound counts as today, so
// an open end always passes. Descending order puts 'Sim' before 'Não'. Descriptions are cut to 200
// characters and trimmed.
QStringList ncm() {
    return {
        "SELECT TMP.CODIGO_NCM, TMP.ID_CLASSIFICACAO_FISCAL, TMP.DESCRICAO, TMP.VIGENTE",
        "  FROM (SELECT C.CODIGO_NCM,",
        "               C.ID_CLASSIFICACAO_FISCAL,",
        "               TRIM(SUBSTR(C.DESCRICAO,1,200)) DESCRICAO,",
        "               CASE WHEN TRUNC(SYSDATE) BETWEEN TRUNC(NVL(C.INICIO_VIGENCIA , SYSDATE)) "
        "AND TRUNC(NVL(C.FIM_VIGENCIA , SYSDATE)) THEN",
        "                    'Sim' ELSE 'Não' END VIGENTE",
        "          FROM VORNA_FIS.CLASSIFICACAO_FISCAL C) TMP",
        "ORDER BY  TMP.VIGENTE DESC,TMP.DESCRICAO"};
}
// The inner join leaves out cClassTrib entries whose CST has no row in situacao_tributaria_ibscbs.
// Results are ordered by CST, current entries first, then by description.
QStringList cClassiTrib() {
    return {
        "SELECT TMP.CCLASS_TRIB, TMP.DESCRICAO, TMP.CODIGO_SIT_TRIBUTARIA_IBSCBS, "
        "TMP.DESCRICAO_CST,",
        "       TMP.ALIQUOTA_REDUCAO, TMP.MONOFASICA, TMP.DESCRICAO_MONOFASICA,",
        "       TMP.REDUTOR_BASE_CALCULO_IBS, TMP.DESCRICAO_REDUTOR_BASE,",
        "       TMP.DATA_INICIO_VIGENCIA, TMP.DATA_FIM_VIGENCIA, TMP.ID_CCLASSTRIB, TMP.VIGENTE",
        "  FROM (SELECT C.CCLASS_TRIB,",
        "               SUBSTR(C.NOME_CCLASS_TRIB ,1,200) DESCRICAO,",
        "               C.CODIGO_SIT_TRIBUTARIA_IBSCBS,",
        "               ST.DESCRICAO DESCRICAO_CST,",
        "               C.PREDIBS ALIQUOTA_REDUCAO,",
        "               ST.TRIBUTACAO_MONOFASICA MONOFASICA,",
        "               CASE WHEN ST.TRIBUTACAO_MONOFASICA = 0 THEN 'Não' ELSE 'Sim' END "
        "DESCRICAO_MONOFASICA,",
        "               C.IND_REDUTORBC REDUTOR_BASE_CALCULO_IBS,",
        "               CASE WHEN C.IND_REDUTORBC = 'S' THEN 'Sim' ELSE 'Não' END "
        "DESCRICAO_REDUTOR_BASE,",
        "               C.DATA_INICIO_VIGENCIA,",
        "               C.DATA_FIM_VIGENCIA,",
        "               C.ID_CCLASSTRIB,",
        "               CASE WHEN TRUNC(SYSDATE) BETWEEN TRUNC(NVL(C.DATA_INICIO_VIGENCIA, "
        "SYSDATE)) "
        "AND TRUNC(NVL( C.DATA_FIM_VIGENCIA, SYSDATE)) THEN",
        "                    'Sim' ELSE 'Não' END VIGENTE,",
        "               TRUNC(C.CCLASS_TRIB)ORDEM",
        "          FROM VORNA_FIS.CCLASSTRIB C",
        "         INNER JOIN VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS ST",
        "ON(ST.CODIGO_SIT_TRIBUTARIA_IBSCBS = C.CODIGO_SIT_TRIBUTARIA_IBSCBS)) TMP",
        "ORDER BY TMP.CODIGO_SIT_TRIBUTARIA_IBSCBS,TMP.VIGENTE DESC,TMP.DESCRICAO"};
}

// Subtracts the reduction as a percentage of the rate: a rate of 10 with a reduction of 40 gives
// 10 - 4 = 6. A null reduction counts as 0.
QString effectiveRate() {
    return "select abs(:aliquota - ((:aliquota * nvl(:aliquota_reducao, 0)) / 100)) valor  from "
           "vorna.dual ";
}
// Adds the state and municipality rates, for example 0.1 + 0.9 = 1.0. Under SQL arithmetic, a null
// in either rate makes the result null.
QString rateSum() {
    return "select abs(:aliquota_uf  + :aliquota_municipio)valor from vorna.dual  ";
}

} // namespace vorna::tax::sql
