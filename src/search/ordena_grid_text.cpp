/*
 * Plain-text rewriting of SQL statements. ordenaGridStatement cuts a statement at the first
 * "where" and the first "order by" found anywhere in its lower-cased text. It keeps the head and
 * the condition, and appends an order clause whose direction depends on whether the ascending
 * marker comment left by an earlier rewrite is present. bindNames walks the text one character at
 * a time, skipping quoted text and comments, and collects each ":name" once, ignoring case.
 */
#include "search/ordena_grid_text.h"

#include "platform/statement_text/search_statement.h"

namespace vorna::search {

QString ordenaGridStatement(const QString& statement, const QString& fieldName) {
    const QString& s = statement;
    const QString lower = s.toLower();
    // These are the first occurrences anywhere in the text, including inside names or literals,
    // since the search is purely textual.
    const qsizetype w = lower.indexOf(u"where");
    const qsizetype o = lower.indexOf(u"order by");
    // The text to the end less its final line break.
    const auto toEnd = [&](qsizetype from) {
        qsizetype end = s.size();
        if (end > 0 && s[end - 1] == u'\n')
            --end;
        if (end > 0 && s[end - 1] == u'\r')
            --end;
        return from < end ? s.mid(from, end - from) : QString();
    };

    QString head = s;
    QString condition;
    QString oldOrder;
    if (w >= 0 && o < 0) {
        head = s.left(w);
        // Adding 6 skips the five letters of "where" and one following character; adding 9 below
        // skips "order by" plus one character.
        condition = toEnd(w + 6);
    } else if (w < 0 && o >= 0) {
        head = s.left(o);
        oldOrder = toEnd(o + 9);
    } else if (w >= 0 && o >= 0) {
        head = s.left(w);
        // The condition is the text between the two keywords; it is empty when "order by" starts
        // within six characters of "where".
        condition = o > w + 6 ? s.mid(w + 6, o - (w + 6)) : QString();
        oldOrder = toEnd(o + 9);
    }

    QString result = head;
    if (!condition.isEmpty())
        result += QStringLiteral(" where ") + condition.trimmed();

    const QString quoted = quoteIdentifier(fieldName);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString descending = QStringLiteral(" DESC /* ORDER DESC */");
    const QString ascendingKey = QStringLiteral(" order by ") + quoted + ascending;
    const QString direction = s.contains(ascendingKey) ? descending : ascending;
    // oldOrder is everything after "order by ", so it equals the quoted name only when the
    // statement was ordered by that bare name; in that case no order clause is appended at all.
    if (oldOrder != quoted)
        result += QStringLiteral(" order by ") + quoted + direction;
    return result;
}

QStringList bindNames(const QString& statement) {
    QStringList names;
    const qsizetype n = statement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = statement[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = statement.indexOf(c, i + 1);
            i = close < 0 ? n : close; // a doubled quote reopens at once, which is harmless
        } else if (c == u'-' && i + 1 < n && statement[i + 1] == u'-') {
            const qsizetype close = statement.indexOf(u'\n', i);
            // i stops on the line break itself, and the loop's ++i moves past it.
            i = close < 0 ? n : close;
        } else if (c == u'/' && i + 1 < n && statement[i + 1] == u'*') {
            const qsizetype close = statement.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 1;
        } else if (c == u':' && i + 1 < n &&
                   (statement[i + 1].isLetterOrNumber() || statement[i + 1] == u'_')) {
            qsizetype end = i + 1;
            // Past the first character, '$' and '#' are also accepted as part of a name.
            while (end < n && (statement[end].isLetterOrNumber() || statement[end] == u'_' ||
                               statement[end] == u'$' || statement[end] == u'#'))
                ++end;
            const QString name = statement.mid(i + 1, end - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
            // end - 1, so that the loop's ++i resumes at the first character after the name.
            i = end - 1;
        }
    }
    return names;
}

} // namespace vorna::search
