select 0 selecionado,
       pi.id_parametros_ibs,
       pi.nivel,
       ri.descricao descricao_regra_nivel,
       pi.uf_destino,
       e.nome descricao_uf_destino,
       pi.municipio_destino,
       c.descricao descricao_municipio_destino,
       pi.id_cnae,
       cn.codigo_cnae,
       cn.descricao descricao_cnae,
       pi.id_classificacao_fiscal,
       cf.descricao descricao_classificacao_fiscal,
       nvl(cf.codigo_ncm, cf.codigo_nbs) as codigo_ncm,
       pi.id_cclasstrib,
       ct.cclass_trib,
       ct.nome_cclass_trib,
       pi.codigo_sit_tributaria_ibscbs,
       st.descricao descricao_situacao_tributaria,
       pi.usuario_criacao,
       pi.data_criacao,
       pi.usuario_alteracao,
       pi.data_alteracao,
       pi.aliquota_uf,
       pi.aliquota_municipio,
       pi.aliquota_total,
       pi.aliquota_reducao,
       pi.aliquota_uf_efetiva,
       pi.aliquota_municipio_efetiva,
       pi.aliquota_total_efetiva,
       ct.ind_redutorbc redutor_base_calculo_ibs,
       pi.base_calculo,
       decode(nvl(pi.base_calculo,1),1,'Valor Operação','Valor Ad Rem')  descricao_base_calculo,
       case when (ct.data_fim_vigencia is null or ct.data_fim_vigencia >= trunc(sysdate)) then
         0
       else
         1
       end expirada,
       pi.data_inicial_vigencia,
       pi.data_final_vigencia
  from vorna_fis.parametros_ibs pi
  left join vorna_fis.v_regras_ibs ri
    on(ri.nivel = pi.nivel)
  left join vorna_mat.estado e
    on(e.uf = pi.uf_destino)
  left join vorna_fin.cidade c
    on(c.id_cidade = pi.municipio_destino)
  left join vorna_ven.cnae cn
    on(cn.id_cnae = pi.id_cnae)
  left join vorna_fis.classificacao_fiscal cf
    on(cf.id_classificacao_fiscal = pi.id_classificacao_fiscal)
  left join vorna_fis.cclasstrib ct
    on(ct.id_cclasstrib = pi.id_cclasstrib)
  left join vorna_fis.situacao_tributaria_ibscbs st
    on(st.codigo_sit_tributaria_ibscbs = pi.codigo_sit_tributaria_ibscbs)
 order by pi.id_parametros_ibs desc