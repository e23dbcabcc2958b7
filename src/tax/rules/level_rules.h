// The rule levels: which of the four keys each level of a tax requires, allows or leaves out,
// and where the focus goes once a level has been picked.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vorna::tax {

enum class KeyUse { NotUsed, Required, Optional };
enum class RuleKey { State, Municipality, Activity, Classification };
inline constexpr std::array<RuleKey, 4> kRuleKeys = {RuleKey::State, RuleKey::Municipality,
                                                     RuleKey::Activity, RuleKey::Classification};

struct LevelEntry {
    std::array<KeyUse, 4> keys; // in the order of kRuleKeys
    QString focusField;         // row column of the view column focused after the pick
    KeyUse use(RuleKey key) const { return keys[static_cast<int>(key)]; }
};

class LevelTable {
public:
    explicit LevelTable(std::vector<LevelEntry> levels) : levels_(std::move(levels)) {}
    int levelCount() const { return static_cast<int>(levels_.size()); }
    // Levels are numbered from 1; nothing for a level outside the table.
    std::optional<LevelEntry> entry(qint64 level) const;
    bool isRequired(qint64 level, RuleKey key) const;
    bool isEditable(qint64 level, RuleKey key) const; // required or optional

private:
    std::vector<LevelEntry> levels_;
};

// The row columns a key occupies: the identifier and, where the grid shows another column
// for it, that one too (cleared as a pair).
struct KeyColumns {
    QString valueField; // UF_DESTINO, MUNICIPIO_DESTINO, ID_CNAE, ID_CLASSIFICACAO_FISCAL
    QString shownField; // the column the grid shows (equal to valueField for state and CNAE)
};
KeyColumns keyColumns(RuleKey key);

// The six row-column names whose grid columns the level rule makes read-only.
const std::array<QString, 6>& keyColumnNames();

} // namespace vorna::tax
