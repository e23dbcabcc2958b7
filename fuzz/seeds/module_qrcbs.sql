select 0 selecionado,
       pc.id_parametros_cbs,
       pc.nivel,
       rc.descricao descricao_regra_nivel,
       pc.uf_destino,
       e.nome descricao_uf_destino,
       pc.municipio_destino,
       cd.descricao descricao_municipio_destino,
       pc.id_cnae,
       cn.codigo_cnae,
       cn.descricao descricao_cnae,
       pc.id_classificacao_fiscal,
       cf.descricao descricao_classificacao_fiscal,
       nvl(cf.codigo_ncm, cf.codigo_nbs) as codigo_ncm,
       pc.id_cclasstrib,
       ct.cclass_trib,
       ct.nome_cclass_trib,
       ct.ind_redutorbc redutor_base_calculo_ibs,
       pc.codigo_sit_tributaria_ibscbs,
       st.descricao descricao_situacao_tributaria,
       pc.usuario_criacao,
       pc.data_criacao,
       pc.usuario_alteracao,
       pc.data_alteracao,
       pc.aliquota,
       pc.aliquota_reducao,
       pc.aliquota_efetiva,
       pc.base_calculo,
       decode(nvl(pc.base_calculo,1),1,'Valor Operação','Valor Ad Rem')  descricao_base_calculo,
       pc.data_inicial_vigencia,
       pc.data_final_vigencia,
       case when (ct.data_fim_vigencia is null or ct.data_fim_vigencia >= trunc(sysdate)) then
         0
       else
         1
       end expirada
  from vorna_fis.parametros_cbs pc
  left join vorna_fis.v_regras_cbs rc
    on(rc.nivel = pc.nivel)
  left join vorna_mat.estado e
    on(e.uf = pc.uf_destino)
  left join vorna_fin.cidade cd
    on(cd.id_cidade = pc.municipio_destino)
  left join vorna_ven.cnae cn
    on(cn.id_cnae = pc.id_cnae)
  left join vorna_fis.classificacao_fiscal cf
    on(cf.id_classificacao_fiscal = pc.id_classificacao_fiscal)
  left join vorna_fis.cclasstrib ct
    on(ct.id_cclasstrib = pc.id_cclasstrib)
  left join vorna_fis.situacao_tributaria_ibscbs st
    on(st.codigo_sit_tributaria_ibscbs = pc.codigo_sit_tributaria_ibscbs)
 order by pc.id_parametros_cbs desc