/*
 * Builds and edits a search statement held as a list of lines. The caller's SQL is wrapped in a
 * SELECT followed by a WHERE marker line and an ORDER BY marker line, and the search's WHERE line
 * and ORDER BY line are then placed after those markers. Values go into the SQL as quoted literals
 * and identifiers with their quotes doubled. Marker lines are searched from the end, and marker
 * text inside a literal is ignored.
 */
#include "search/search_statement.h"

namespace vorna::search {

namespace {

// Only code units within [from, to] are shifted by delta, so -32 and +32 map just the ASCII
// letters, and accented letters such as 'é' stay as they are.
QString changeAsciiCase(const QString& text, char16_t from, char16_t to, int delta) {
    QString result = text;
    for (QChar& c : result) {
        if (c.unicode() >= from && c.unicode() <= to)
            c = QChar(static_cast<char16_t>(c.unicode() + delta));
    }
    return result;
}

// The line with the bodies of its string literals removed, so that marker text typed inside a
// search word is not found.
QString withoutLiterals(const QString& line) {
    // A line without any quote cannot hold a literal and is returned unchanged.
    if (!line.contains(u'\''))
        return line;
    QString outside;
    outside.reserve(line.size());
    bool inLiteral = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\'') {
            // Quotes stay in the output but literal bodies do not; e.g. = 'A''B' x becomes = '' x.
            if (inLiteral && i + 1 < line.size() && line[i + 1] == u'\'') {
                ++i; // a doubled quote stays inside the literal
                continue;
            }
            inLiteral = !inLiteral;
            outside += c;
        } else if (!inLiteral) {
            outside += c;
        }
    }
    return outside;
}

} // namespace

QString asciiUpper(const QString& text) { return changeAsciiCase(text, u'a', u'z', -32); }
QString asciiLower(const QString& text) { return changeAsciiCase(text, u'A', u'Z', 32); }

// Strips every code unit up to 0x20 (space and control characters) from both ends; an all-blank
// text gives an empty result.
QString trimControl(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// After trimming and removing NULs, single quotes are doubled so the value stays one literal, e.g.
// D'Ávila becomes D''Ávila.
QString literalBody(const QString& value) {
    QString body = trimControl(value);
    body.remove(QChar(u'\0'));
    body.replace(u'\'', QStringLiteral("''"));
    return body;
}

// The three word operators become LIKE patterns, e.g. Iniciado with AB gives LIKE 'AB%' . Any
// other operator is placed as given before a quoted literal, e.g. >= with 10 gives >= '10' . Every
// result ends with a space.
QString Predicado(const QString& operador, const QString& valor) {
    const QString value = literalBody(valor);
    if (operador == u"Contendo")
        return QStringLiteral("LIKE '%") + value + QStringLiteral("%' ");
    if (operador == u"Iniciado")
        return QStringLiteral("LIKE '") + value + QStringLiteral("%' ");
    if (operador == u"Finalizado")
        return QStringLiteral("LIKE '%") + value + QStringLiteral("' ");
    return operador + QStringLiteral(" '") + value + QStringLiteral("' ");
}

QString searchWhereLine(CaseMode mode, const QString& column, const QString& operador,
                        const QString& word) {
    const QString quoted = quoteIdentifier(column);
    QString expression;
    QString value;
    // Upper and Lower wrap the column in the SQL function and change only the ASCII letters of the
    // word. For example, Upper, NOME, Contendo and ana give WHERE Upper("NOME") LIKE '%ANA%' .
    switch (mode) {
    case CaseMode::Upper:
        expression = QStringLiteral("Upper(") + quoted + QStringLiteral(")");
        value = asciiUpper(word);
        break;
    case CaseMode::Lower:
        expression = QStringLiteral("Lower(") + quoted + QStringLiteral(")");
        value = asciiLower(word);
        break;
    case CaseMode::Identical:
        expression = quoted;
        value = word;
        break;
    }
    return QStringLiteral("WHERE ") + expression + u' ' + Predicado(operador, value);
}

// The first contains() is a cheap pre-check. A line counts only if the marker is still there once
// its literals are removed, so a search word typed with the marker text is not taken for the
// marker.
int lastMarkerLine(const QStringList& lines, QStringView marker, int from) {
    for (int i = int(lines.size()) - 1; i >= from; --i) {
        if (lines[i].contains(marker) && withoutLiterals(lines[i]).contains(marker))
            return i;
    }
    return -1;
}

QStringList wrappedStatement(const QString& sql, const QString& orderField) {
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"),
                      QString::fromUtf16(kWhereMarker), QString::fromUtf16(kOrderByMarker)};
    if (!orderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoteIdentifier(orderField.trimmed());
    return lines;
}

QStringList aliasedWrappedStatement(const QString& sql) {
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "),
            QString::fromUtf16(kWhereMarker), QString::fromUtf16(kOrderByMarker)};
}

// On a freshly wrapped statement, w is the WHERE marker and o follows it, so one line is removed
// and then the marker and the new WHERE line are inserted before the ORDER BY marker. On the next
// search, o - w is 2, which removes the old WHERE line as well.
void replaceWhereLine(QStringList& lines, const QString& whereLine) {
    int w = lastMarkerLine(lines, kWhereMarker);
    const int o = lastMarkerLine(lines, kOrderByMarker);
    if (w < 0) {
        // No WHERE marker: it goes just before the ORDER BY marker, or at the end.
        w = o >= 0 ? o : int(lines.size());
    } else if (o > w) {
        lines.remove(w, o - w); // the marker and the previous WHERE line
    }
    lines.insert(w, QString::fromUtf16(kWhereMarker));
    lines.insert(w + 1, whereLine);
}

void replaceOrderBy(QStringList& lines, const QString& fieldName) {
    const int o = lastMarkerLine(lines, kOrderByMarker, 1);
    if (o >= 0)
        lines.resize(o);
    else
        lines << QString::fromUtf16(kWhereMarker);
    lines << QString::fromUtf16(kOrderByMarker);
    lines << QStringLiteral("ORDER BY ") + quoteIdentifier(fieldName);
}

} // namespace vorna::search
