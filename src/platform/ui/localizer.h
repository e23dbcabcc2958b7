// Translates the built-in texts of our own controls (the grid's "Por favor, aguarde...", the
// editors' captions) from an INI file such as "traducaodevexpress.ini":
//
//   [Portuguese]
//   Por favor, aguarde...=Por favor, aguarde...
//   [English]
//   Por favor, aguarde...=Please wait...
//
// One section per language, in file order; each line maps a built-in text (up to the first
// "=") to its translation (the rest of the line). Blank lines and lines starting with ';' or
// '#' are ignored; the file is UTF-8. While active, the localizer is installed as a QTranslator
// for the context kControlsContext, so a control asks for its text with controlText("...").
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vorna::ui {

inline constexpr const char* kControlsContext = "VornaControls";

// A built-in text of our controls in the active localizer's language (the text itself when
// no localizer is active or it has no translation).
QString controlText(const char* text);

class Localizer : public QObject {
    Q_OBJECT
public:
    explicit Localizer(QObject* parent = nullptr);
    ~Localizer() override;

    // Reads the file; raises std::runtime_error when it cannot be read or a line is neither a
    // section, a mapping, a comment nor blank. The previous contents are kept on failure.
    void loadFromFile(const QString& path);
    void loadFromText(const QString& text); // same format, same errors
    QStringList languages() const;          // section names in file order

    int languageIndex() const { return languageIndex_; } // -1: none
    void setLanguageIndex(int index);                    // out of range: none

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

} // namespace vorna::ui
