// The language dispatcher: a numbered list of languages (1 Portuguese, 2 Spanish, 3 English)
// and the active one. It accepts any number and tells whoever listens; the module's own texts
// are Portuguese whatever the number.
#pragma once

#include <QObject>
#include <QStringList>

namespace vorna::ui {

class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject* parent = nullptr) : QObject(parent) {}

    static QStringList languages() { return {"Portuguese", "Spanish", "English"}; }
    // "Portuguese" for 1 and so on; empty for a number outside the list.
    static QString languageName(int language);

    int activeLanguage() const { return active_; }
    void setActiveLanguage(int language);

signals:
    void languageChanged(int language);

private:
    int active_ = 1;
};

} // namespace vorna::ui
