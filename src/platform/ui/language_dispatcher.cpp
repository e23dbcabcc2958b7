/*
 * Maps a 1-based language number to its name, and emits languageChanged only when the active
 * number actually changes.
 */
#include "platform/ui/language_dispatcher.h"

namespace vorna::ui {

QString LanguageDispatcher::languageName(int language) {
    const QStringList names = languages();
    return language >= 1 && language <= names.size() ? names.at(language - 1) : QString();
}

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language == active_)
        return;
    active_ = language;
    emit languageChanged(language);
}

} // namespace vorna::ui
