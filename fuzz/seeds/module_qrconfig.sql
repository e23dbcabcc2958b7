select cs.inicio_reforma_tributaria,
cs.cod_sit_tributaria_ibscbs_dev,
st.descricao descricao_situacao_tributaria,
cs.inicio_vigor_ref_tributaria,
cs.inicio_reforma_tributaria_cte,
cs.vigor_reforma_tributaria_cte
  from vorna.config_vorna cs
  left join vorna_fis.situacao_tributaria_ibscbs st
on(st.codigo_sit_tributaria_ibscbs = cs.cod_sit_tributaria_ibscbs_dev)