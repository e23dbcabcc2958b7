/*
 * Gives the statements behind the copy dialog's municipality and classification lists, each as
 * lines of one statement.
 */
#include "tax/rules/copy_statements.h"

namespace vorna::tax::sql {

QStringList copiaCidade() {
    // When the UF parameter is empty the row's own UF is compared with itself, so municipalities
    // of every state pass.
    return {"SELECT TMP.DESCRICAO, TMP.UF, TMP.ID_CIDADE",
            "  FROM (SELECT C.DESCRICAO, C.UF, C.ID_CIDADE", "          FROM VORNA_FIN.CIDADE C",
            "         WHERE C.UF = DECODE(NVL(:UF,''),'',C.UF,:UF)) TMP", "ORDER BY DESCRICAO"};
}

QStringList copiaNcm() {
    // A classification passes when today lies between its start and end dates, a missing date
    // counting as today; descriptions are cut to 200 characters.
    return {"SELECT TMP.CODIGO_NCM, TMP.ID_CLASSIFICACAO_FISCAL, TMP.DESCRICAO",
            "  FROM (SELECT C.CODIGO_NCM,",
            "               C.ID_CLASSIFICACAO_FISCAL,",
            "               SUBSTR(C.DESCRICAO,1,200) DESCRICAO",
            "          FROM VORNA_FIS.CLASSIFICACAO_FISCAL C",
            "         WHERE TRUNC(SYSDATE) BETWEEN TRUNC(NVL(C.INICIO_VIGENCIA , SYSDATE)) AND "
            "TRUNC(NVL(C.FIM_VIGENCIA , SYSDATE))) TMP",
            "ORDER BY DESCRICAO"};
}

} // namespace vorna::tax::sql
