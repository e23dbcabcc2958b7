/*
 * Builds the rule-key searches on top of the global search and the key look-up. Each search passes
 * the same default operator and its own result column, and turns a Null (cancelled) result into an
 * empty optional. For municipality and classification, the picked key is paired with its displayed
 * text, read by a second query bound to that key. A typed state is trimmed, upper-cased and looked
 * up by UF in VORNA_MAT.ESTADO.
 */
#include "tax/screen/key_searches.h"

#include "session/helper_routines.h"
#include "tax/rules/lookup_statements.h"
#include "tax/screen/global_search.h"

namespace vorna::tax {
namespace {

// Default operator given to every search in this file.
constexpr int kContendo = 3;

} // namespace

std::optional<QString> searchState() {
    const engine::Value uf = pesquisaGlobal(sql::ufSearch(), 1, kContendo);
    if (uf.isNull())
        return std::nullopt;
    return QString::fromStdString(uf.toText());
}

QString existingState(const QString& typed) {
    const QString uf = typed.trimmed().toUpper();
    // Blank or whitespace-only input returns empty without querying the states table.
    if (uf.isEmpty())
        return {};
    const engine::Value found =
        session::BuscaValorCampo(QStringLiteral("VORNA_MAT.ESTADO"), QStringLiteral("UF"),
                                 QStringLiteral("UF"), QString(), engine::Value(uf.toStdString()));
    return found.isNull() ? QString() : QString::fromStdString(found.toText());
}

std::optional<KeyPick> searchMunicipality(const QString& uf) {
    // Column 3 of the picked row is the key that is then bound as id_cidade to read the
    // municipality's name.
    const engine::Value key = pesquisaGlobal(sql::cidadeSearch(uf), 3, kContendo);
    if (key.isNull())
        return std::nullopt;
    return KeyPick{key, valueByKey(sql::cidadeNome(), QStringLiteral("id_cidade"), key)};
}

std::optional<KeyPick> searchClassification() {
    // Column 5 of the picked row is the key bound as id_classificacao_fiscal in the code look-up.
    const engine::Value key = pesquisaGlobal(sql::classificacaoSearch(), 5, kContendo);
    if (key.isNull())
        return std::nullopt;
    return KeyPick{key, valueByKey(sql::classificacaoCodigo(),
                                   QStringLiteral("id_classificacao_fiscal"), key)};
}

QString municipioSemUf() {
    return QStringLiteral("É necessário informar a UF antes de pesquisar o municipio!");
}

QString municipioRetirado(const QString& municipio, const QString& uf) {
    // An empty `uf` selects the wording for a state that was erased or not found, so no empty
    // state name is shown.
    if (uf.isEmpty())
        return QStringLiteral("O município %1 foi retirado: a UF foi apagada ou não existe.")
            .arg(municipio);
    return QStringLiteral("O município %1 foi retirado: ele não pertence à UF %2.")
        .arg(municipio, uf);
}

} // namespace vorna::tax
