// The localizer of our controls' built-in texts and the language dispatcher.
#include "platform/ui/language_dispatcher.h"
#include "platform/ui/localizer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace vorna::ui;

namespace {
// The text mixes \r\n and \n line ends, and it holds a blank line, ';' and '#' comment lines, a
// value that contains '=' and an empty last section; three languages are expected from it, in file
// order.
const char* kFile = "; traducao dos controles\n"
                    "[Portuguese]\r\n"
                    "Por favor, aguarde...=Por favor, aguarde...\n"
                    "\n"
                    "[English]\n"
                    "Por favor, aguarde...=Please wait...\n"
                    "# a comment\n"
                    "Texto=Text=with equals\n"
                    "[Español]\n";
}

TEST(Localizer, TranslatesFromTheSelectedSectionWhileActive) {
    Localizer localizer;
    localizer.loadFromText(QString::fromUtf8(kFile));
    EXPECT_EQ(localizer.languages(), (QStringList{"Portuguese", "English", "Español"}));
    // Index 1 is English, the second section.
    localizer.setLanguageIndex(1);
    EXPECT_EQ(localizer.translate("Por favor, aguarde..."), "Por favor, aguarde...") << "inactive";
    // While the localizer is inactive, the free function controlText returns its source text
    // unchanged as well.
    EXPECT_EQ(controlText("Por favor, aguarde..."), "Por favor, aguarde...");

    localizer.setActive(true);
    EXPECT_EQ(localizer.translate("Por favor, aguarde..."), "Please wait...");
    // Only the first '=' splits the key from the text, so the later '=' stays in the translation.
    EXPECT_EQ(localizer.translate("Texto"), "Text=with equals");
    // A key with no entry comes back as itself.
    EXPECT_EQ(localizer.translate("Sem tradução"), "Sem tradução");
    EXPECT_EQ(controlText("Por favor, aguarde..."), "Please wait..."); // through Qt's translators

    localizer.setLanguageIndex(2); // a language without texts
    EXPECT_EQ(localizer.translate("Por favor, aguarde..."), "Por favor, aguarde...");
    // An index past the three languages leaves languageIndex at -1 instead of keeping 2.
    localizer.setLanguageIndex(7);
    EXPECT_EQ(localizer.languageIndex(), -1);

    localizer.setLanguageIndex(1);
    // English stays selected, so it is only setActive(false) that stops controlText from
    // translating.
    localizer.setActive(false);
    EXPECT_EQ(controlText("Por favor, aguarde..."), "Por favor, aguarde...");
}

TEST(Localizer, AFaultyFileRaisesAndKeepsWhatWasLoaded) {
    Localizer localizer;
    localizer.loadFromText("[English]\nA=B\n");
    // Each text throws: a line without '=', an empty key, and a pair before any section; after
    // each, English is still the only language, so a failed load replaces nothing.
    const char* faulty[] = {"linha sem igual\n", "=sem texto\n", "A=antes de uma seção\n[X]\n"};
    for (const char* text : faulty) {
        SCOPED_TRACE(text);
        EXPECT_THROW(localizer.loadFromText(text), std::runtime_error);
        EXPECT_EQ(localizer.languages(), QStringList{"English"});
    }
    // A file that cannot be opened throws as well.
    EXPECT_THROW(localizer.loadFromFile("/nonexistent/traducaodevexpress.ini"), std::runtime_error);

    QTemporaryDir dir;
    QFile file(dir.filePath("traducaodevexpress.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // kFile is written as raw bytes, and loadFromFile reads the same three sections back.
    file.write(kFile);
    file.close();
    localizer.loadFromFile(file.fileName());
    EXPECT_EQ(localizer.languages().size(), 3);
}

TEST(LanguageDispatcher, AcceptsAnyNumberAndTellsListeners) {
    LanguageDispatcher dispatcher;
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    QSignalSpy changes(&dispatcher, &LanguageDispatcher::languageChanged);
    dispatcher.setActiveLanguage(2);
    dispatcher.setActiveLanguage(2);
    dispatcher.setActiveLanguage(17);
    EXPECT_EQ(dispatcher.activeLanguage(), 17);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(LanguageDispatcher::languageName(1), "Portuguese");
    EXPECT_EQ(LanguageDispatcher::languageName(3), "English");
    EXPECT_EQ(LanguageDispatcher::languageName(17), "");
}
