delete vorna_fis.parametros_ibs
 where id_parametros_ibs = :old_id_parametros_ibs