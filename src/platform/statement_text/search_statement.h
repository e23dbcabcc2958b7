// The statement texts of the search dialogs: a caller's select statement kept as lines with
// the marker lines "/* Clausula WHERE */" and "/* Clausula ORDER BY */", the WHERE line of a
// search and the ORDER BY line of a sort. Plain functions on lines, without widgets or database.
#pragma once

#include <QString>
#include <QStringList>

#include <iterator>

namespace vorna::search {

// Style of a use of the global search dialogs: the list alone, or with the search panel.
enum pgStyle { pgSingle, pgWordSearch };

inline constexpr char16_t kWhereMarker[] = u"/* Clausula WHERE */";
inline constexpr char16_t kOrderByMarker[] = u"/* Clausula ORDER BY */";

// Letter-case mode of a search ("&Maiúsculas", "Mi&núsculas", "&Idêntico").
enum class CaseMode { Upper, Lower, Identical };

// Upper- and lower-casing that change only the letters A to Z; accented letters stay as typed.
QString asciiUpper(const QString& text);
QString asciiLower(const QString& text);

// The accented letters a search that ignores case ignores too, and the letters they stand
// for in each case (same places).
inline constexpr char16_t kAccented[] = u"ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝáàâãäéèêëíìîïóòôõöúùûüçñýÿ";
inline constexpr char16_t kPlainUpper[] = u"AAAAAEEEEIIIIOOOOOUUUUCNYAAAAAEEEEIIIIOOOOOUUUUCNYY";
inline constexpr char16_t kPlainLower[] = u"aaaaaeeeeiiiiooooouuuucnyaaaaaeeeeiiiiooooouuuucnyy";
static_assert(std::size(kAccented) == std::size(kPlainUpper) &&
              std::size(kAccented) == std::size(kPlainLower));

// `text` with the accented letters of kAccented replaced by their plain letter in the case of
// `mode` (Upper or Lower).
QString withoutAccents(const QString& text, CaseMode mode);

// Leading and trailing blanks and control characters removed (every character up to U+0020).
QString trimControl(const QString& text);

// "name" with every double quote doubled: a column name can never leave its quotes.
QString quoteIdentifier(const QString& name);

// The body of a string literal for a search word: trimmed, NUL characters removed (the engine
// would end the text there) and every single quote doubled. Line breaks stay inside the literal.
QString literalBody(const QString& value);

// The comparison part of the WHERE line for one of "Iniciado", "Finalizado", "Contendo", "=",
// "<", "<=", ">", ">=", "<>".
QString Predicado(const QString& operador, const QString& valor);

// "WHERE " + column expression for the case mode + " " + Predicado(operador, word in that case);
// in Upper and Lower mode both the column and the word lose their accents ("sao jose" finds
// "São José").
QString searchWhereLine(CaseMode mode, const QString& column, const QString& operador,
                        const QString& word);

// Index of the last line holding `marker` outside string literals, at or after `from`; -1 if
// none. Text inside a literal (a search word) is never taken for a marker.
int lastMarkerLine(const QStringList& lines, QStringView marker, int from = 0);

// "SELECT * FROM (", sql, ")", the two markers and, with an order field, its ORDER BY line.
QStringList wrappedStatement(const QString& sql, const QString& orderField = {});
// The multi-selection dialog's form: "SELECT T.*  FROM (", sql, ") T ", the two markers.
QStringList aliasedWrappedStatement(const QString& sql);

// Replaces the WHERE line of the last search (if any) by `whereLine`, right after the WHERE
// marker; the ORDER BY marker and its line stay.
void replaceWhereLine(QStringList& lines, const QString& whereLine);

// Deletes the last ORDER BY marker line and everything after it (appending the WHERE marker
// when there was none; the first line never counts as a marker), then appends the marker and
// "ORDER BY " with the quoted field name. The sort of the base forms' title click works the same.
// Markers are found outside comments and literals (comments read first); in an entry of several
// lines only the marker's line and those after it go.
void replaceOrderBy(QStringList& lines, const QString& fieldName);

} // namespace vorna::search
