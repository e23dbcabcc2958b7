#include "portuguese_collation.h"

#include <QChar>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace vorna::engine {
namespace {

// Weights of one character on the three levels; primary 0 is a character the order ignores
// (control characters), as ICU does.
struct Weight {
    std::uint32_t primary = 0;
    std::uint8_t accent = 0;
    std::uint8_t upper = 0;
};

// Blanks, then punctuation and symbols in ICU's root order; then digits, then letters.
constexpr std::string_view kBlanksAndPunctuation = "\t\n\v\f\r _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
constexpr std::uint32_t kOtherSymbols = 100; // Latin-1 symbols: after ASCII ones, before digits
constexpr std::uint32_t kDigits = 300;
constexpr std::uint32_t kLetters = 400;
constexpr std::uint32_t kBeyondLatin = 0x10000; // other scripts: after the Latin letters
constexpr char32_t kTableSize = 0x250;          // Latin-1 and Latin Extended-A and -B

std::uint32_t letterWeight(char32_t lowerAscii, bool afterIt = false) {
    return kLetters + 2 * static_cast<std::uint32_t>(lowerAscii - U'a') + (afterIt ? 1 : 0);
}

// Accents in the order ICU compares them at the second level.
std::uint8_t accentWeight(char32_t mark) {
    static constexpr std::array<char32_t, 14> order = {0x301, 0x300, 0x306, 0x302, 0x30C,
                                                       0x30A, 0x308, 0x30B, 0x303, 0x307,
                                                       0x338, 0x327, 0x328, 0x304};
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == mark)
            return static_cast<std::uint8_t>(i + 1);
    return static_cast<std::uint8_t>(order.size() + 1);
}

// Letters without a canonical decomposition that Portuguese texts still meet: right after
// the letter they are written like.
char32_t letterLike(char32_t lower) {
    switch (lower) {
    case U'æ':
        return U'a';
    case U'ð':
    case U'đ':
        return U'd';
    case U'ı':
        return U'i';
    case U'ł':
        return U'l';
    case U'ø':
        return U'o';
    case U'ß':
        return U's';
    case U'þ':
        return U'z';
    default:
        return 0;
    }
}

Weight weightOf(char32_t cp) {
    Weight w;
    if (cp < 0x80) {
        const char c = static_cast<char>(cp);
        if (c >= 'a' && c <= 'z')
            w.primary = letterWeight(cp);
        else if (c >= 'A' && c <= 'Z') {
            w.primary = letterWeight(cp - U'A' + U'a');
            w.upper = 1;
        } else if (c >= '0' && c <= '9')
            w.primary = kDigits + static_cast<std::uint32_t>(c - '0');
        else if (const auto at = kBlanksAndPunctuation.find(c); at != std::string_view::npos)
            w.primary = 1 + static_cast<std::uint32_t>(at);
        return w; // other control characters: ignored
    }
    if (cp < 0xA0)
        return w;
    if (cp == 0xA0)
        return weightOf(U' ');
    w.upper = QChar::isUpper(cp) ? 1 : 0;
    char32_t base = cp;
    char32_t mark = 0;
    for (QString d = QChar::decomposition(base);
         QChar::decompositionTag(base) == QChar::Canonical && !d.isEmpty();
         d = QChar::decomposition(base)) {
        const std::u32string parts = d.toStdU32String();
        base = parts.front();
        if (parts.size() > 1 && !mark)
            mark = parts[1];
    }
    const char32_t lower = QChar::toLower(base);
    if (lower >= U'a' && lower <= U'z') {
        w.primary = letterWeight(lower);
        w.accent = mark ? accentWeight(mark) : 0;
    } else if (const char32_t like = letterLike(lower)) {
        w.primary = letterWeight(like, true);
    } else if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7) {
        w.primary = kOtherSymbols + cp;
    } else {
        w.primary = kBeyondLatin + cp;
    }
    return w;
}

// Built when the library loads, so that a comparison pays no check of a first use.
const std::array<Weight, kTableSize> kWeights = [] {
    std::array<Weight, kTableSize> t{};
    for (char32_t cp = 0; cp < kTableSize; ++cp)
        t[cp] = weightOf(cp);
    return t;
}();

const std::array<Weight, kTableSize>& weights() {
    return kWeights;
}

// Reads one character of UTF-8 at `i` and moves past it; a byte that starts no valid
// sequence stands for itself.
char32_t next(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80)
        return b0;
    const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + static_cast<std::size_t>(extra) > s.size())
        return b0;
    char32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80)
            return b0;
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra);
    return cp;
}

// The weights of the next character the order does not ignore; false at the end.
bool nextWeight(std::string_view s, std::size_t& i, const std::array<Weight, kTableSize>& table,
                Weight& w) {
    while (i < s.size()) {
        const char32_t cp = next(s, i);
        w = cp < kTableSize ? table[cp] : Weight{kBeyondLatin + cp, 0, 0};
        if (w.primary)
            return true;
    }
    return false;
}

int collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return comparePortuguese(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

} // namespace

int comparePortuguese(std::string_view a, std::string_view b) {
    const auto& table = weights();
    // Equal bytes weigh the same on every level: the comparison starts at the first character
    // that differs (backing up to the start of a character cut in the middle).
    std::size_t same = 0;
    const std::size_t shorter = std::min(a.size(), b.size());
    for (std::uint64_t wa = 0, wb = 0; same + 8 <= shorter; same += 8) {
        std::memcpy(&wa, a.data() + same, 8);
        std::memcpy(&wb, b.data() + same, 8);
        if (wa != wb)
            break;
    }
    while (same < shorter && a[same] == b[same])
        ++same;
    const auto continues = [same = &same](std::string_view s) {
        return *same < s.size() && (static_cast<unsigned char>(s[*same]) & 0xC0) == 0x80;
    };
    while (same > 0 && (continues(a) || continues(b)))
        --same;
    // Most texts differ first in two ASCII characters of different weight: decided there.
    if (same < shorter) {
        const auto ca = static_cast<unsigned char>(a[same]);
        const auto cb = static_cast<unsigned char>(b[same]);
        if (ca < 0x80 && cb < 0x80 && table[ca].primary && table[cb].primary &&
            table[ca].primary != table[cb].primary)
            return table[ca].primary < table[cb].primary ? -1 : 1;
    }
    std::size_t i = same, j = same;
    int accents = 0; // first difference of accent, then of case, decide between equal letters
    int cases = 0;
    Weight wa, wb;
    for (;;) {
        const bool moreA = nextWeight(a, i, table, wa);
        const bool moreB = nextWeight(b, j, table, wb);
        if (!moreA || !moreB) {
            if (moreA != moreB)
                return moreA ? 1 : -1;
            break;
        }
        if (wa.primary != wb.primary)
            return wa.primary < wb.primary ? -1 : 1;
        if (!accents && wa.accent != wb.accent)
            accents = wa.accent < wb.accent ? -1 : 1;
        if (!cases && wa.upper != wb.upper)
            cases = wa.upper < wb.upper ? -1 : 1;
    }
    if (accents)
        return accents;
    if (cases)
        return cases;
    const int bytes = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (bytes)
        return bytes;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void registerPortugueseCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, kPortugueseCollation, SQLITE_UTF8, nullptr, collate, nullptr);
}

} // namespace vorna::engine
