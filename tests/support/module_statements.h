// The statement texts that the module sends to the host database, written out here on their
// own (not taken from the module's code) so that the host database, the engine and the
// benchmarks are checked against the texts as the module's documentation gives them.
#pragma once

namespace vorna::testing::statements {

// Rule listing of the IBS grid (Qr_IBS).
inline constexpr const char* kQrIbs =
    "select 0 selecionado,\n"
    "       pi.id_parametros_ibs,\n"
    "       pi.nivel,\n"
    "       ri.descricao descricao_regra_nivel,\n"
    "       pi.uf_destino,\n"
    "       e.nome descricao_uf_destino,\n"
    "       pi.municipio_destino,\n"
    "       c.descricao descricao_municipio_destino,\n"
    "       pi.id_cnae,\n"
    "       cn.codigo_cnae,\n"
    "       cn.descricao descricao_cnae,\n"
    "       pi.id_classificacao_fiscal,\n"
    "       cf.descricao descricao_classificacao_fiscal,\n"
    "       nvl(cf.codigo_ncm, cf.codigo_nbs) as codigo_ncm,\n"
    "       pi.id_cclasstrib,\n"
    "       ct.cclass_trib,\n"
    "       ct.nome_cclass_trib,\n"
    "       pi.codigo_sit_tributaria_ibscbs,\n"
    "       st.descricao descricao_situacao_tributaria,\n"
    "       pi.usuario_criacao,\n"
    "       pi.data_criacao,\n"
    "       pi.usuario_alteracao,\n"
    "       pi.data_alteracao,\n"
    "       pi.aliquota_uf,\n"
    "       pi.aliquota_municipio,\n"
    "       pi.aliquota_total,\n"
    "       pi.aliquota_reducao,\n"
    "       pi.aliquota_uf_efetiva,\n"
    "       pi.aliquota_municipio_efetiva,\n"
    "       pi.aliquota_total_efetiva,\n"
    "       ct.ind_redutorbc redutor_base_calculo_ibs,\n"
    "       pi.base_calculo,\n"
    "       decode(nvl(pi.base_calculo,1),1,'Valor Operação','Valor Ad Rem')  "
    "descricao_base_calculo,\n"
    "       case when (ct.data_fim_vigencia is null or ct.data_fim_vigencia >= trunc(sysdate)) "
    "then\n"
    "         0\n"
    "       else\n"
    "         1\n"
    "       end expirada,\n"
    "       pi.data_inicial_vigencia,\n"
    "       pi.data_final_vigencia\n"
    "  from vorna_fis.parametros_ibs pi\n"
    "  left join vorna_fis.v_regras_ibs ri\n"
    "    on(ri.nivel = pi.nivel)\n"
    "  left join vorna_mat.estado e\n"
    "    on(e.uf = pi.uf_destino)\n"
    "  left join vorna_fin.cidade c\n"
    "    on(c.id_cidade = pi.municipio_destino)\n"
    "  left join vorna_ven.cnae cn\n"
    "    on(cn.id_cnae = pi.id_cnae)\n"
    "  left join vorna_fis.classificacao_fiscal cf\n"
    "    on(cf.id_classificacao_fiscal = pi.id_classificacao_fiscal)\n"
    "  left join vorna_fis.cclasstrib ct\n"
    "    on(ct.id_cclasstrib = pi.id_cclasstrib)\n"
    "  left join vorna_fis.situacao_tributaria_ibscbs st\n"
    "    on(st.codigo_sit_tributaria_ibscbs = pi.codigo_sit_tributaria_ibscbs)\n"
    " order by pi.id_parametros_ibs desc";

// Rule listing of the CBS grid (Qr_CBS).
inline constexpr const char* kQrCbs =
    "select 0 selecionado,\n"
    "       pc.id_parametros_cbs,\n"
    "       pc.nivel,\n"
    "       rc.descricao descricao_regra_nivel,\n"
    "       pc.uf_destino,\n"
    "       e.nome descricao_uf_destino,\n"
    "       pc.municipio_destino,\n"
    "       cd.descricao descricao_municipio_destino,\n"
    "       pc.id_cnae,\n"
    "       cn.codigo_cnae,\n"
    "       cn.descricao descricao_cnae,\n"
    "       pc.id_classificacao_fiscal,\n"
    "       cf.descricao descricao_classificacao_fiscal,\n"
    "       nvl(cf.codigo_ncm, cf.codigo_nbs) as codigo_ncm,\n"
    "       pc.id_cclasstrib,\n"
    "       ct.cclass_trib,\n"
    "       ct.nome_cclass_trib,\n"
    "       ct.ind_redutorbc redutor_base_calculo_ibs,\n"
    "       pc.codigo_sit_tributaria_ibscbs,\n"
    "       st.descricao descricao_situacao_tributaria,\n"
    "       pc.usuario_criacao,\n"
    "       pc.data_criacao,\n"
    "       pc.usuario_alteracao,\n"
    "       pc.data_alteracao,\n"
    "       pc.aliquota,\n"
    "       pc.aliquota_reducao,\n"
    "       pc.aliquota_efetiva,\n"
    "       pc.base_calculo,\n"
    "       decode(nvl(pc.base_calculo,1),1,'Valor Operação','Valor Ad Rem')  "
    "descricao_base_calculo,\n"
    "       pc.data_inicial_vigencia,\n"
    "       pc.data_final_vigencia,\n"
    "       case when (ct.data_fim_vigencia is null or ct.data_fim_vigencia >= trunc(sysdate)) "
    "then\n"
    "         0\n"
    "       else\n"
    "         1\n"
    "       end expirada\n"
    "  from vorna_fis.parametros_cbs pc\n"
    "  left join vorna_fis.v_regras_cbs rc\n"
    "    on(rc.nivel = pc.nivel)\n"
    "  left join vorna_mat.estado e\n"
    "    on(e.uf = pc.uf_destino)\n"
    "  left join vorna_fin.cidade cd\n"
    "    on(cd.id_cidade = pc.municipio_destino)\n"
    "  left join vorna_ven.cnae cn\n"
    "    on(cn.id_cnae = pc.id_cnae)\n"
    "  left join vorna_fis.classificacao_fiscal cf\n"
    "    on(cf.id_classificacao_fiscal = pc.id_classificacao_fiscal)\n"
    "  left join vorna_fis.cclasstrib ct\n"
    "    on(ct.id_cclasstrib = pc.id_cclasstrib)\n"
    "  left join vorna_fis.situacao_tributaria_ibscbs st\n"
    "    on(st.codigo_sit_tributaria_ibscbs = pc.codigo_sit_tributaria_ibscbs)\n"
    " order by pc.id_parametros_cbs desc";

// Conflict query of the IBS rules (Q_RegraExistente_IBS); the CBS one differs in table and key.
#define VORNA_CONFLICT_QUERY(table, alias, key)                                                    \
    "select " alias ".*\n"                                                                         \
    "  from vorna_fis." table " " alias "\n"                                                       \
    "    ,  vorna.config_vorna g\n"                                                                \
    "  where " alias "." key " <> :id_parametros\n"                                                \
    "    and " alias ".nivel = :nivel\n"                                                           \
    "    and ( (nvl(:uf_destino,'X') = 'X'  or\n"                                                  \
    "           (:uf_destino is not null and " alias ".uf_destino = :uf_destino)or\n"              \
    "           (:uf_destino = 0 and " alias ".uf_destino is null)\n"                              \
    "        )\n"                                                                                  \
    "      )\n"                                                                                    \
    "    and ( (nvl(:municipio_destino,0) = 0  or\n"                                               \
    "           (:municipio_destino is not null and " alias                                        \
    ".municipio_destino = :municipio_destino)or\n"                                                 \
    "           (:municipio_destino = 0 and " alias ".municipio_destino is null)\n"                \
    "        )\n"                                                                                  \
    "      )\n"                                                                                    \
    "    and ( (nvl(:id_cnae,0) = 0  or\n"                                                         \
    "           (:id_cnae is not null and " alias ".id_cnae = :id_cnae)or\n"                       \
    "           (:id_cnae = 0 and " alias ".id_cnae is null)\n"                                    \
    "        )\n"                                                                                  \
    "      )\n"                                                                                    \
    "    and ( (nvl(:id_classificacao_fiscal,0) = 0  or\n"                                         \
    "           (:id_classificacao_fiscal is not null and " alias                                  \
    ".id_classificacao_fiscal = :id_classificacao_fiscal)or\n"                                     \
    "           (:id_classificacao_fiscal = 0 and " alias ".id_classificacao_fiscal is null)\n"    \
    "        )\n"                                                                                  \
    "      )\n"                                                                                    \
    "    and ((nvl(:data_ini, trunc(g.inicio_reforma_tributaria)) between trunc(nvl(" alias        \
    ".data_inicial_vigencia, g.inicio_reforma_tributaria)) and trunc(nvl(" alias                   \
    ".data_final_vigencia, sysdate))) or\n"                                                        \
    "       (nvl(:data_fim, trunc(sysdate)) between  trunc(nvl(" alias                             \
    ".data_inicial_vigencia, g.inicio_reforma_tributaria)) and trunc(nvl(" alias                   \
    ".data_final_vigencia, sysdate))))"

// The macro pastes adjacent string literals, so this is one literal with parametros_ibs, alias pi
// and key id_parametros_ibs filled in. It returns the other rules of the same nivel whose filters
// overlap and whose validity window holds either bound date. The row being edited is left out by
// key <> :id_parametros. A filter bound as null is open: a null :uf_destino becomes 'X' and
// matches any state, and a null or 0 municipality, CNAE or classification matches any row.
inline constexpr const char* kConflictIbs =
    VORNA_CONFLICT_QUERY("parametros_ibs", "pi", "id_parametros_ibs");
// The same text over parametros_cbs with alias pc and key id_parametros_cbs, and with identical
// bind names, :id_parametros included. Traced dates: a null :data_ini becomes the truncated
// inicio_reforma_tributaria of config_vorna, and a null :data_fim becomes today. A row's null
// start becomes that reform start, and its null end becomes today. So a rule bound with no dates
// conflicts with any same-filter row whose window contains the reform start or today.
inline constexpr const char* kConflictCbs =
    VORNA_CONFLICT_QUERY("parametros_cbs", "pc", "id_parametros_cbs");
#undef VORNA_CONFLICT_QUERY

// 22 columns and 22 binds in the same order, each bind named after its column. Nothing is
// defaulted here: a null rate bind is stored as null, whereas kModifyIbs turns null rates into 0.
// The key is whatever the caller binds to :id_parametros_ibs.
inline constexpr const char* kInsertIbs =
    "insert into vorna_fis.parametros_ibs(id_parametros_ibs, nivel, uf_destino, "
    "municipio_destino,\n"
    "  id_cnae, id_classificacao_fiscal, id_cclasstrib, codigo_sit_tributaria_ibscbs,\n"
    "  usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, aliquota_uf,\n"
    "  aliquota_municipio, aliquota_total, aliquota_reducao, aliquota_uf_efetiva,\n"
    "  aliquota_municipio_efetiva, aliquota_total_efetiva, base_calculo, data_inicial_vigencia,\n"
    "  data_final_vigencia)\n"
    "values (:id_parametros_ibs, :nivel, :uf_destino, :municipio_destino, :id_cnae,\n"
    "  :id_classificacao_fiscal, :id_cclasstrib, :codigo_sit_tributaria_ibscbs, :usuario_criacao,\n"
    "  :data_criacao, :usuario_alteracao, :data_alteracao, :aliquota_uf, :aliquota_municipio,\n"
    "  :aliquota_total, :aliquota_reducao, :aliquota_uf_efetiva, :aliquota_municipio_efetiva,\n"
    "  :aliquota_total_efetiva, :base_calculo, :data_inicial_vigencia, :data_final_vigencia)";

// Writes every column except the key and finds the row by :old_id_parametros_ibs, so the key
// cannot be changed through this statement. The seven rate columns go through nvl(...,0), so
// binding null stores 0. usuario_criacao and data_criacao are overwritten as well, so the caller
// must bind their stored values to keep them.
inline constexpr const char* kModifyIbs =
    "update vorna_fis.parametros_ibs\n"
    "   set nivel                        = :nivel,\n"
    "       uf_destino                   = :uf_destino,\n"
    "       municipio_destino            = :municipio_destino,\n"
    "       id_cnae                      = :id_cnae,\n"
    "       id_classificacao_fiscal      = :id_classificacao_fiscal,\n"
    "       id_cclasstrib                = :id_cclasstrib,\n"
    "       codigo_sit_tributaria_ibscbs = :codigo_sit_tributaria_ibscbs,\n"
    "       usuario_criacao              = :usuario_criacao,\n"
    "       data_criacao                 = :data_criacao,\n"
    "       usuario_alteracao            = :usuario_alteracao,\n"
    "       data_alteracao               = :data_alteracao,\n"
    "       aliquota_uf                  = nvl(:aliquota_uf,0),\n"
    "       aliquota_municipio           = nvl(:aliquota_municipio,0),\n"
    "       aliquota_total               = nvl(:aliquota_total,0),\n"
    "       aliquota_reducao             = nvl(:aliquota_reducao,0),\n"
    "       aliquota_uf_efetiva          = nvl(:aliquota_uf_efetiva,0),\n"
    "       aliquota_municipio_efetiva   = nvl(:aliquota_municipio_efetiva,0),\n"
    "       aliquota_total_efetiva       = nvl(:aliquota_total_efetiva,0),\n"
    "       base_calculo                 = :base_calculo,\n"
    "       data_inicial_vigencia        = :data_inicial_vigencia,\n"
    "       data_final_vigencia          = :data_final_vigencia\n"
    " where id_parametros_ibs = :old_id_parametros_ibs";

// Removes at most one row, matched by :old_id_parametros_ibs. A key that no longer exists deletes
// nothing and is no SQL error.
inline constexpr const char* kDeleteIbs =
    "delete vorna_fis.parametros_ibs\n where id_parametros_ibs = :old_id_parametros_ibs";

// 18 columns and 18 binds in the same order. CBS keeps one aliquota, aliquota_reducao and
// aliquota_efetiva in place of the state, municipality and total rates of kInsertIbs. As with
// kInsertIbs, null binds are stored as null.
inline constexpr const char* kInsertCbs =
    "insert into vorna_fis.parametros_cbs(id_parametros_cbs, nivel, uf_destino, "
    "municipio_destino,\n"
    "  id_cnae, id_classificacao_fiscal, id_cclasstrib, codigo_sit_tributaria_ibscbs,\n"
    "  usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, aliquota,\n"
    "  aliquota_reducao, aliquota_efetiva, base_calculo, data_inicial_vigencia, "
    "data_final_vigencia)\n"
    "values (:id_parametros_cbs, :nivel, :uf_destino, :municipio_destino, :id_cnae,\n"
    "  :id_classificacao_fiscal, :id_cclasstrib, :codigo_sit_tributaria_ibscbs, :usuario_criacao,\n"
    "  :data_criacao, :usuario_alteracao, :data_alteracao, :aliquota, :aliquota_reducao,\n"
    "  :aliquota_efetiva, :base_calculo, :data_inicial_vigencia, :data_final_vigencia)";

// Same shape as kModifyIbs, keyed by :old_id_parametros_cbs, but its three rate columns take the
// binds as they are, with no nvl, so a null rate is stored as null. Creation user and date are
// overwritten here too.
inline constexpr const char* kModifyCbs =
    "update vorna_fis.parametros_cbs\n"
    "   set nivel                        = :nivel,\n"
    "       uf_destino                   = :uf_destino,\n"
    "       municipio_destino            = :municipio_destino,\n"
    "       id_cnae                      = :id_cnae,\n"
    "       id_classificacao_fiscal      = :id_classificacao_fiscal,\n"
    "       id_cclasstrib                = :id_cclasstrib,\n"
    "       codigo_sit_tributaria_ibscbs = :codigo_sit_tributaria_ibscbs,\n"
    "       usuario_criacao              = :usuario_criacao,\n"
    "       data_criacao                 = :data_criacao,\n"
    "       usuario_alteracao            = :usuario_alteracao,\n"
    "       data_alteracao               = :data_alteracao,\n"
    "       aliquota                     = :aliquota,\n"
    "       aliquota_reducao             = :aliquota_reducao,\n"
    "       aliquota_efetiva             = :aliquota_efetiva,\n"
    "       base_calculo                 = :base_calculo,\n"
    "       data_inicial_vigencia        = :data_inicial_vigencia,\n"
    "       data_final_vigencia          = :data_final_vigencia\n"
    " where id_parametros_cbs = :old_id_parametros_cbs";

// Removes at most one CBS rule, matched by :old_id_parametros_cbs. An id that is gone affects no
// rows.
inline constexpr const char* kDeleteCbs =
    "delete vorna_fis.parametros_cbs\n where id_parametros_cbs = :old_id_parametros_cbs";

// Configuration row (Qr_Config and updConfig).
inline constexpr const char* kQrConfig =
    "select cs.inicio_reforma_tributaria,\n"
    "cs.cod_sit_tributaria_ibscbs_dev,\n"
    "st.descricao descricao_situacao_tributaria,\n"
    "cs.inicio_vigor_ref_tributaria,\n"
    "cs.inicio_reforma_tributaria_cte,\n"
    "cs.vigor_reforma_tributaria_cte\n"
    "  from vorna.config_vorna cs\n"
    "  left join vorna_fis.situacao_tributaria_ibscbs st\n"
    "on(st.codigo_sit_tributaria_ibscbs = cs.cod_sit_tributaria_ibscbs_dev)";

// There is no where clause, so the same five values go into every row of vorna.config_vorna. The
// inicio_reforma_tributaria written here is the date the conflict queries use for a null :data_ini
// and for a rule with no start date.
inline constexpr const char* kUpdConfig =
    "update vorna.config_vorna\n"
    "   set cod_sit_tributaria_ibscbs_dev = :cod_sit_tributaria_ibscbs_dev,\n"
    "inicio_vigor_ref_tributaria   = :inicio_vigor_ref_tributaria,\n"
    "inicio_reforma_tributaria     = :inicio_reforma_tributaria,\n"
    "inicio_reforma_tributaria_cte = :inicio_reforma_tributaria_cte,\n"
    "vigor_reforma_tributaria_cte  = :vigor_reforma_tributaria_cte";

// Lookup lists of the screen.
inline constexpr const char* kQrRegraIbs =
    "SELECT TMP.NIVEL, TMP.DESCRICAO FROM (SELECT R.NIVEL, R.DESCRICAO\n"
    "  FROM VORNA_FIS.V_REGRAS_IBS R) TMP\norder by TMP.NIVEL";
// Same shape as kQrRegraIbs over V_REGRAS_CBS: nivel and descricao ordered by nivel. These are the
// levels that parametros_cbs.nivel joins to in kQrCbs.
inline constexpr const char* kQrRegraCbs =
    "SELECT TMP.NIVEL, TMP.DESCRICAO FROM (SELECT R.NIVEL, R.DESCRICAO\n"
    "  FROM VORNA_FIS.V_REGRAS_CBS R) TMP\norder by TMP.NIVEL";
// States as UF code and NOME, ordered by name rather than by code. UF is the value the rule tables
// store in uf_destino.
inline constexpr const char* kQrUf =
    "SELECT TMP.UF, TMP.NOME FROM (SELECT E.UF, E.NOME FROM VORNA_MAT.ESTADO E) TMP\nORDER BY NOME";
// Every city, with no filter by state, in the column order DESCRICAO, UF, ID_CIDADE. ID_CIDADE is
// what municipio_destino stores; kCopyQrCidade is the variant narrowed by :UF.
inline constexpr const char* kQrCidade =
    "SELECT TMP.DESCRICAO, TMP.UF, TMP.ID_CIDADE FROM (SELECT C.DESCRICAO, C.UF, C.ID_CIDADE\n"
    "  FROM VORNA_FIN.CIDADE C) TMP\nORDER BY DESCRICAO";
// CNAE code, description and id, ordered by description. ID_CNAE is what the rule tables store in
// id_cnae; CODIGO_CNAE is only shown.
inline constexpr const char* kQrCnae =
    "SELECT TMP.CODIGO_CNAE, TMP.DESCRICAO, TMP.ID_CNAE FROM (SELECT C.CODIGO_CNAE, C.DESCRICAO,\n"
    "  C.ID_CNAE FROM VORNA_VEN.CNAE C) TMP\nORDER BY DESCRICAO";
// Lists every fiscal classification, current or not, with descriptions cut to 200 characters and
// trimmed. VIGENTE is 'Sim' when today lies between start and end, where a null bound counts as
// today. Null start and null end gives today between today and today, so 'Sim'. An end of
// yesterday gives 'Não' whatever the start. 'Sim' sorts after 'Não', so the DESC order lists
// current ones first.
inline constexpr const char* kQrNcm =
    "SELECT TMP.CODIGO_NCM, TMP.ID_CLASSIFICACAO_FISCAL, TMP.DESCRICAO, TMP.VIGENTE\n"
    "  FROM (SELECT C.CODIGO_NCM, C.ID_CLASSIFICACAO_FISCAL,\n"
    "               TRIM(SUBSTR(C.DESCRICAO,1,200)) DESCRICAO,\n"
    "               CASE WHEN TRUNC(SYSDATE) BETWEEN TRUNC(NVL(C.INICIO_VIGENCIA , SYSDATE)) AND "
    "TRUNC(NVL(C.FIM_VIGENCIA , SYSDATE)) THEN\n"
    "                 'Sim'\n"
    "               ELSE\n"
    "                 'Não'\n"
    "               END VIGENTE\n"
    "          FROM VORNA_FIS.CLASSIFICACAO_FISCAL C) TMP\n"
    "ORDER BY  TMP.VIGENTE DESC,TMP.DESCRICAO";
// The inner join keeps only cClassTrib rows whose CST exists in SITUACAO_TRIBUTARIA_IBSCBS.
// PREDIBS is returned as ALIQUOTA_REDUCAO. DESCRICAO_REDUTOR_BASE is 'Sim' only for IND_REDUTORBC
// = 'S', and 'Não' for any other value, null included. VIGENTE follows the same today-between rule
// as kQrNcm. Rows are grouped by CST, with current ones first inside each group and then by
// description.
inline constexpr const char* kQrCClassTrib =
    "SELECT TMP.CCLASS_TRIB, TMP.DESCRICAO, TMP.CODIGO_SIT_TRIBUTARIA_IBSCBS, TMP.DESCRICAO_CST,\n"
    "       TMP.ALIQUOTA_REDUCAO, TMP.MONOFASICA, TMP.DESCRICAO_MONOFASICA,\n"
    "       TMP.REDUTOR_BASE_CALCULO_IBS, TMP.DESCRICAO_REDUTOR_BASE, TMP.DATA_INICIO_VIGENCIA,\n"
    "       TMP.DATA_FIM_VIGENCIA, TMP.ID_CCLASSTRIB, TMP.VIGENTE\n"
    "  FROM (SELECT C.CCLASS_TRIB,\n"
    "               SUBSTR(C.NOME_CCLASS_TRIB ,1,200) DESCRICAO,\n"
    "               C.CODIGO_SIT_TRIBUTARIA_IBSCBS,\n"
    "               ST.DESCRICAO DESCRICAO_CST,\n"
    "               C.PREDIBS ALIQUOTA_REDUCAO,\n"
    "               ST.TRIBUTACAO_MONOFASICA MONOFASICA,\n"
    "               CASE WHEN ST.TRIBUTACAO_MONOFASICA = 0 THEN 'Não' ELSE 'Sim' END "
    "DESCRICAO_MONOFASICA,\n"
    "               C.IND_REDUTORBC REDUTOR_BASE_CALCULO_IBS,\n"
    "               CASE WHEN C.IND_REDUTORBC = 'S' THEN 'Sim' ELSE 'Não' END "
    "DESCRICAO_REDUTOR_BASE,\n"
    "               C.DATA_INICIO_VIGENCIA,\n"
    "               C.DATA_FIM_VIGENCIA,\n"
    "               C.ID_CCLASSTRIB,\n"
    "               CASE WHEN TRUNC(SYSDATE) BETWEEN TRUNC(NVL(C.DATA_INICIO_VIGENCIA, SYSDATE)) "
    "AND TRUNC(NVL( C.DATA_FIM_VIGENCIA, SYSDATE)) THEN\n"
    "                 'Sim'\n"
    "               ELSE\n"
    "                 'Não'\n"
    "               END VIGENTE,\n"
    "               TRUNC(C.CCLASS_TRIB)ORDEM\n"
    "          FROM VORNA_FIS.CCLASSTRIB C\n"
    "         INNER JOIN VORNA_FIS.SITUACAO_TRIBUTARIA_IBSCBS ST\n"
    "ON(ST.CODIGO_SIT_TRIBUTARIA_IBSCBS = C.CODIGO_SIT_TRIBUTARIA_IBSCBS)) TMP\n"
    "ORDER BY TMP.CODIGO_SIT_TRIBUTARIA_IBSCBS,TMP.VIGENTE DESC,TMP.DESCRICAO";

// Lists of the copy dialog that differ from the screen's.
inline constexpr const char* kCopyQrCidade = "SELECT TMP.DESCRICAO,\nTMP.UF,\nTMP.ID_CIDADE\n"
                                             "  FROM (SELECT C.DESCRICAO, C.UF, C.ID_CIDADE\n"
                                             "          FROM VORNA_FIN.CIDADE C\n"
                                             "WHERE C.UF = DECODE(NVL(:UF,''),'',C.UF,:UF)) TMP\n"
                                             "ORDER BY DESCRICAO";
// Unlike kQrNcm, this filters to classifications current today instead of flagging them, so no
// VIGENTE column comes back. The description is cut to 200 characters but not trimmed. The same
// null-as-today rule decides which rows are current.
inline constexpr const char* kCopyQrNcm =
    "SELECT TMP.CODIGO_NCM, TMP.ID_CLASSIFICACAO_FISCAL, TMP.DESCRICAO\n"
    "  FROM (SELECT C.CODIGO_NCM, C.ID_CLASSIFICACAO_FISCAL, SUBSTR(C.DESCRICAO,1,200) DESCRICAO\n"
    "          FROM VORNA_FIS.CLASSIFICACAO_FISCAL C\n"
    "WHERE TRUNC(SYSDATE) BETWEEN TRUNC(NVL(C.INICIO_VIGENCIA , SYSDATE)) AND "
    "TRUNC(NVL(C.FIM_VIGENCIA , SYSDATE))) TMP\n"
    "ORDER BY DESCRICAO";

// Rate arithmetic done by the server.
inline constexpr const char* kEffectiveRate =
    "select abs(:aliquota - ((:aliquota * nvl(:aliquota_reducao, 0)) / 100)) valor  from "
    "vorna.dual ";
// Adds the state and municipality rates and drops the sign. With 0.1 and 0.05 it gives 0.15, and
// with -2 and 1 it gives 1. A null in either bind makes the sum and the result null.
inline constexpr const char* kRateSum =
    "select abs(:aliquota_uf  + :aliquota_municipio)valor from vorna.dual  ";

} // namespace vorna::testing::statements
