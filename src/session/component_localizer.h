// Translates the built-in texts of our own grid and editor controls from an INI file
// ("traducaodevexpress.ini"):
//
//   [Portuguese]
//   Por favor, aguarde...=Por favor, aguarde...
//   [English]
//   Por favor, aguarde...=Please wait...
//
// One section per language, in file order; each line maps a built-in text (up to the first
// "=") to its translation (the rest of the line). Lines starting with ';' or '#' and blank
// lines are ignored; the file is UTF-8. Once active, the localizer is installed as a
// QTranslator for the context kControlsContext: the controls fetch their built-in texts with
// QCoreApplication::translate(kControlsContext, text).
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>

namespace vorna::session {

inline constexpr const char* kControlsContext = "VornaControls";

class TcxLocalizer : public QObject {
    Q_OBJECT
public:
    explicit TcxLocalizer(QObject* parent = nullptr);
    ~TcxLocalizer() override;

    // Reads and parses the file (read-only); raises std::runtime_error when it cannot be
    // read or a line is neither a section, a mapping, a comment nor blank.
    void loadFromFile(const QString& path);
    QStringList languages() const; // section names in file order

    int languageIndex() const { return languageIndex_; } // -1: none
    void setLanguageIndex(int index);                   // out of range: none

    void setActive(bool active); // installs / removes the translator
    bool active() const { return active_; }

    // The translation of `text` in the selected language, or `text` itself.
    QString translate(const QString& text) const;

private:
    struct Section {
        QString name;
        QHash<QString, QString> texts;
    };
    class Translator;
    std::vector<Section> sections_;
    int languageIndex_ = -1;
    bool active_ = false;
    std::unique_ptr<Translator> translator_;
};

} // namespace vorna::session
