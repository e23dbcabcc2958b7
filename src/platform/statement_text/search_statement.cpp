#include "platform/statement_text/search_statement.h"

namespace vorna::search {

namespace {

QString changeAsciiCase(const QString& text, char16_t from, char16_t to, int delta) {
    QString result = text;
    for (QChar& c : result) {
        if (c.unicode() >= from && c.unicode() <= to)
            c = QChar(static_cast<char16_t>(c.unicode() + delta));
    }
    return result;
}

// The text where a marker may stand, of the same length and with the same line breaks: the
// apostrophes of line comments blanked first, so that one ("-- it's") starts no literal, while a
// marker written in such a comment still counts, as it always has;
// block comments kept whole, since the markers are block comments; the bodies of string literals
// blanked, so that marker text typed inside a search word is not found.
QString markerSearchText(const QString& text) {
    if (!text.contains(u'\'') && !text.contains(QStringLiteral("--")))
        return text;
    QString cleaned = text;
    const qsizetype n = text.size();
    auto blank = [&](qsizetype at) {
        if (cleaned[at] != u'\n')
            cleaned[at] = u' ';
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'-' && next == u'-') {
            for (; i < n && text[i] != u'\n'; ++i) {
                if (text[i] == u'\'')
                    blank(i);
            }
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = (end < 0 ? n : end + 2) - 1;
        } else if (c == u'\'') {
            for (++i; i < n; ++i) {
                if (text[i] == u'\'' && i + 1 < n && text[i + 1] == u'\'') {
                    blank(i);
                    blank(++i); // a doubled quote stays inside the literal
                } else if (text[i] == u'\'') {
                    break;
                } else {
                    blank(i);
                }
            }
        }
    }
    return cleaned;
}

// Where, in an entry that may hold several lines, the line with the last real marker starts.
qsizetype markerLineStart(const QString& entry, QStringView marker) {
    const QString cleaned = markerSearchText(entry);
    const qsizetype at = cleaned.lastIndexOf(marker);
    return at < 0 ? 0 : cleaned.lastIndexOf(u'\n', at) + 1;
}

} // namespace

QString asciiUpper(const QString& text) {
    return changeAsciiCase(text, u'a', u'z', -32);
}
QString asciiLower(const QString& text) {
    return changeAsciiCase(text, u'A', u'Z', 32);
}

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

QString literalBody(const QString& value) {
    QString body = trimControl(value);
    body.remove(QChar(u'\0'));
    body.replace(u'\'', QStringLiteral("''"));
    return body;
}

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

QString withoutAccents(const QString& text, CaseMode mode) {
    const QStringView plain = mode == CaseMode::Lower ? kPlainLower : kPlainUpper;
    QString folded = text;
    for (QChar& c : folded)
        if (const qsizetype at = QStringView(kAccented).indexOf(c); at >= 0)
            c = plain[at];
    return folded;
}

QString searchWhereLine(CaseMode mode, const QString& column, const QString& operador,
                        const QString& word) {
    const QString quoted = quoteIdentifier(column);
    // Upper and lower case searches ignore accents too: both sides lose them, the column's
    // through TRANSLATE whatever case the database gives its accented letters.
    const auto accentless = [&](const QString& cased) {
        return QStringLiteral("TRANSLATE(") + cased + QStringLiteral(", '") +
               QString::fromUtf16(kAccented) + QStringLiteral("', '") +
               (mode == CaseMode::Lower ? QString::fromUtf16(kPlainLower)
                                        : QString::fromUtf16(kPlainUpper)) +
               QStringLiteral("')");
    };
    QString expression;
    QString value;
    switch (mode) {
    case CaseMode::Upper:
        expression = accentless(QStringLiteral("Upper(") + quoted + QStringLiteral(")"));
        value = withoutAccents(asciiUpper(word), mode);
        break;
    case CaseMode::Lower:
        expression = accentless(QStringLiteral("Lower(") + quoted + QStringLiteral(")"));
        value = withoutAccents(asciiLower(word), mode);
        break;
    case CaseMode::Identical:
        expression = quoted;
        value = word;
        break;
    }
    return QStringLiteral("WHERE ") + expression + u' ' + Predicado(operador, value);
}

int lastMarkerLine(const QStringList& lines, QStringView marker, int from) {
    for (int i = int(lines.size()) - 1; i >= from; --i) {
        if (lines[i].contains(marker) && markerSearchText(lines[i]).contains(marker))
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
    if (o >= 0) {
        // An entry of several lines keeps the lines before its marker.
        const QString head = lines[o].left(markerLineStart(lines[o], kOrderByMarker));
        lines.resize(o);
        if (!head.trimmed().isEmpty())
            lines << (head.endsWith(u'\n') ? head.chopped(1) : head);
    } else
        lines << QString::fromUtf16(kWhereMarker);
    lines << QString::fromUtf16(kOrderByMarker);
    lines << QStringLiteral("ORDER BY ") + quoteIdentifier(fieldName);
}

} // namespace vorna::search
