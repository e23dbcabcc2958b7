/*
 * Parses INI text line by line into sections in file order; each entry is split at its first "="
 * and added to the latest section. IniSection's lookups scan the entries linearly and stop at the
 * first match, so a repeated key yields its first value.
 */
#include "session/ini_text.h"

#include <stdexcept>

namespace vorna::session {

QString IniSection::value(const QString& key) const {
    for (const auto& [k, v] : entries)
        if (k == key)
            return v;
    return {};
}

bool IniSection::contains(const QString& key) const {
    for (const auto& entry : entries)
        if (entry.first == key)
            return true;
    return false;
}

std::vector<IniSection> parseIni(const QString& text) {
    std::vector<IniSection> sections;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A byte-order mark is dropped only from the first line.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')))
            continue;
        // A repeated section name gives a second, separate section.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            sections.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        // Found on the untrimmed line: a line with no "=" or one starting with "=" is rejected,
        // but "  =x" gives an empty key.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || sections.empty())
            throw std::runtime_error("Linha " + std::to_string(i + 1) + " inválida");
        sections.back().entries.emplace_back(line.left(equals).trimmed(),
                                             line.mid(equals + 1).trimmed());
    }
    return sections;
}

} // namespace vorna::session
