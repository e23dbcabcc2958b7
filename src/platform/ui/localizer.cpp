/*
 * Loads translation texts grouped in sections, one section per language, from a bracketed-section
 * text, and translates through the section chosen by index. While active, a Translator installed
 * in the application answers Qt's translation requests for the controls' context from that
 * section. This covers controlText and any other translate call with that context. A text the
 * section leaves unchanged is reported as untranslated.
 */
#include "platform/ui/localizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <stdexcept>

namespace vorna::ui {

QString controlText(const char* text) {
    return QCoreApplication::translate(kControlsContext, text);
}

// Answers Qt's translation requests of our controls' context from the localizer's language.
class Localizer::Translator : public QTranslator {
public:
    explicit Translator(const Localizer& owner) : owner_(owner) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override {
        if (!context || qstrcmp(context, kControlsContext) != 0 || !sourceText)
            return QString();
        const QString source = QString::fromUtf8(sourceText);
        const QString translated = owner_.translate(source);
        // An unchanged text returns empty, which Qt treats as not translated by this translator.
        return translated == source ? QString() : translated;
    }

private:
    const Localizer& owner_;
};

Localizer::Localizer(QObject* parent) : QObject(parent) {}

Localizer::~Localizer() {
    // Deactivating here removes the translator from the application before the translator, and
    // this object it refers to, are destroyed.
    setActive(false);
}

void Localizer::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Não foi possível ler o arquivo de tradução " +
                                 path.toStdString() + ": " + file.errorString().toStdString());
    loadFromText(QString::fromUtf8(file.readAll()));
}

void Localizer::loadFromText(const QString& text) {
    std::vector<Section> sections;
    int lineNumber = 0;
    // Splitting on '\n' and dropping a trailing '\r' reads both line endings the same; blank lines
    // and lines starting with ';' or '#' are skipped.
    for (QString line : text.split('\n')) {
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            // A bracketed line opens a new section named by its trimmed inner text, and later key
            // lines go into it.
            sections.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        const int eq = static_cast<int>(line.indexOf('='));
        // A line without '=' or starting with it, or a key line before any section, aborts the
        // whole load with its line number; sections_ is replaced only after every line has parsed.
        if (eq <= 0 || sections.empty())
            throw std::runtime_error("Arquivo de tradução inválido na linha " +
                                     std::to_string(lineNumber));
        // Key and value are cut from the untrimmed line, so spaces around '=' belong to them.
        sections.back().texts.insert(line.left(eq), line.mid(eq + 1));
    }
    sections_ = std::move(sections);
    // A language index beyond the new sections is cleared, so texts come back unchanged until a
    // language is chosen.
    if (languageIndex_ >= static_cast<int>(sections_.size()))
        languageIndex_ = -1;
}

QStringList Localizer::languages() const {
    QStringList names;
    for (const Section& s : sections_)
        names << s.name;
    return names;
}

void Localizer::setLanguageIndex(int index) {
    // An out-of-range index becomes -1, which leaves every text untranslated.
    languageIndex_ = index >= 0 && index < static_cast<int>(sections_.size()) ? index : -1;
}

void Localizer::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    if (active) {
        // A fresh translator is made on each activation; it is removed and freed on deactivation.
        translator_ = std::make_unique<Translator>(*this);
        QCoreApplication::installTranslator(translator_.get());
    } else if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
}

QString Localizer::translate(const QString& text) const {
    if (!active_ || languageIndex_ < 0)
        return text;
    // A text missing from the chosen section comes back as it is.
    return sections_[languageIndex_].texts.value(text, text);
}

} // namespace vorna::ui
