// The order of text an Oracle session set up for Brazilian Portuguese gives ORDER BY: letters
// first by their base letter whatever their accent or case ("Américo" before "Amparo", "Óleo"
// before "Zinco"), then by accent, then lower before upper case; blanks and punctuation before
// digits, digits before letters, as ICU's collation for pt-BR does on the server. Two texts
// compare equal only when their bytes are equal, so the order is total and stable.
#pragma once

#include <string_view>

struct sqlite3;

namespace vorna::engine {

// Name of the collation on the database file's connections.
inline constexpr const char* kPortugueseCollation = "PT_BR";

// <0, 0 or >0 as `a` sorts before, with or after `b` (both UTF-8).
int comparePortuguese(std::string_view a, std::string_view b);

// Registers the collation on a connection (every connection the engine opens or adopts).
void registerPortugueseCollation(sqlite3* db);

} // namespace vorna::engine
