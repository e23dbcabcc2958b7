// The language dispatcher of the data module: a numbered list of languages and the active one.
// It accepts any number; the module's own forms are not linked to it and stay in Portuguese.
#pragma once

#include <QObject>
#include <QStringList>

namespace vorna::session {

class TsiLangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit TsiLangDispatcher(QObject* parent = nullptr);

    QStringList languages() const { return {"Portuguese", "Spanish", "English"}; }
    int activeLanguage() const { return active_; }
    void setActiveLanguage(int language);

signals:
    void languageChanged(int language);

private:
    int active_ = 1;
};

} // namespace vorna::session
