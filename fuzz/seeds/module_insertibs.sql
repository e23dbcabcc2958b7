insert into vorna_fis.parametros_ibs(id_parametros_ibs, nivel, uf_destino, municipio_destino,
  id_cnae, id_classificacao_fiscal, id_cclasstrib, codigo_sit_tributaria_ibscbs,
  usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, aliquota_uf,
  aliquota_municipio, aliquota_total, aliquota_reducao, aliquota_uf_efetiva,
  aliquota_municipio_efetiva, aliquota_total_efetiva, base_calculo, data_inicial_vigencia,
  data_final_vigencia)
values (:id_parametros_ibs, :nivel, :uf_destino, :municipio_destino, :id_cnae,
  :id_classificacao_fiscal, :id_cclasstrib, :codigo_sit_tributaria_ibscbs, :usuario_criacao,
  :data_criacao, :usuario_alteracao, :data_alteracao, :aliquota_uf, :aliquota_municipio,
  :aliquota_total, :aliquota_reducao, :aliquota_uf_efetiva, :aliquota_municipio_efetiva,
  :aliquota_total_efetiva, :base_calculo, :data_inicial_vigencia, :data_final_vigencia)