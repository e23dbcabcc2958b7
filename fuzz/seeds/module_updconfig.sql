update vorna.config_vorna
   set cod_sit_tributaria_ibscbs_dev = :cod_sit_tributaria_ibscbs_dev,
inicio_vigor_ref_tributaria   = :inicio_vigor_ref_tributaria,
inicio_reforma_tributaria     = :inicio_reforma_tributaria,
inicio_reforma_tributaria_cte = :inicio_reforma_tributaria_cte,
vigor_reforma_tributaria_cte  = :vigor_reforma_tributaria_cte