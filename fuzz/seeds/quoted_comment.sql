select "NIVEL" /* comentário */ , 'it''s' -- fim
 from vorna_fis.parametros_ibs pi where pi.uf_destino like 'S%'