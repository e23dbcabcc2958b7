delete vorna_fis.parametros_cbs
 where id_parametros_cbs = :old_id_parametros_cbs