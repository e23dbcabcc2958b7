/*
 * Answers per level whether a rule key is required or editable, and gives the columns each key
 * uses.
 */
#include "tax/rules/level_rules.h"

namespace vorna::tax {

std::optional<LevelEntry> LevelTable::entry(qint64 level) const {
    // Levels are numbered from 1 and stored from index 0: level 3 reads levels_[2]; any level
    // outside the table gives no entry.
    if (level < 1 || level > levelCount())
        return std::nullopt;
    return levels_[static_cast<size_t>(level - 1)];
}

bool LevelTable::isRequired(qint64 level, RuleKey key) const {
    const auto e = entry(level);
    return e && e->use(key) == KeyUse::Required;
}

bool LevelTable::isEditable(qint64 level, RuleKey key) const {
    const auto e = entry(level);
    // An unknown level is neither editable nor required.
    return e && e->use(key) != KeyUse::NotUsed;
}

KeyColumns keyColumns(RuleKey key) {
    switch (key) {
    case RuleKey::State:
        return {"UF_DESTINO", "UF_DESTINO"};
    case RuleKey::Municipality:
        return {"MUNICIPIO_DESTINO", "DESCRICAO_MUNICIPIO_DESTINO"};
    case RuleKey::Activity:
        return {"ID_CNAE", "ID_CNAE"};
    case RuleKey::Classification:
        return {"ID_CLASSIFICACAO_FISCAL", "CODIGO_NCM"};
    }
    return {};
}

const std::array<QString, 6>& keyColumnNames() {
    // The six distinct names from keyColumns, taken in key order from State to Classification.
    static const std::array<QString, 6> names = {
        "UF_DESTINO", "MUNICIPIO_DESTINO",       "DESCRICAO_MUNICIPIO_DESTINO",
        "ID_CNAE",    "ID_CLASSIFICACAO_FISCAL", "CODIGO_NCM"};
    return names;
}

} // namespace vorna::tax
