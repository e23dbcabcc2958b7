// A small reader for the INI files of the module: "[Section]" lines and "key=value" lines,
// split at the first "=", keys and values kept as written (spaces, commas and dots included,
// which QSettings would re-encode). Lines starting with ';' or '#' and blank lines are skipped.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace vorna::session {

struct IniSection {
    QString name;
    std::vector<std::pair<QString, QString>> entries; // in file order
    QString value(const QString& key) const;          // first entry with that key, or ""
    bool contains(const QString& key) const;
};

// Raises std::runtime_error naming the line number for a line that is neither a section,
// an entry, a comment nor blank, or for an entry before the first section.
std::vector<IniSection> parseIni(const QString& text);

} // namespace vorna::session
