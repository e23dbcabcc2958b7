insert into vorna_fis.parametros_cbs(id_parametros_cbs, nivel, uf_destino, municipio_destino,
  id_cnae, id_classificacao_fiscal, id_cclasstrib, codigo_sit_tributaria_ibscbs,
  usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, aliquota,
  aliquota_reducao, aliquota_efetiva, base_calculo, data_inicial_vigencia, data_final_vigencia)
values (:id_parametros_cbs, :nivel, :uf_destino, :municipio_destino, :id_cnae,
  :id_classificacao_fiscal, :id_cclasstrib, :codigo_sit_tributaria_ibscbs, :usuario_criacao,
  :data_criacao, :usuario_alteracao, :data_alteracao, :aliquota, :aliquota_reducao,
  :aliquota_efetiva, :base_calculo, :data_inicial_vigencia, :data_final_vigencia)