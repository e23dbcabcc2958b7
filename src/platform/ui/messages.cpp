/*
 * Shows modal warning, information, error and yes/no confirmation boxes whose captions and button
 * texts are set in Portuguese right here, so they read the same whether or not Qt's translation
 * files load. Every dialog first calls installPortugueseTranslations and then runs
 * QMessageBox::exec, so each call blocks until the user closes the box.
 */
#include "platform/ui/messages.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace vorna::ui {

namespace {
void showWithOk(QMessageBox::Icon icon, const QString& caption, const QString& text,
                QWidget* parent) {
    installPortugueseTranslations();
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}
} // namespace

void installPortugueseTranslations() {
    // The flag is set only once an application exists, so a call made before the QApplication is
    // created returns and a later call tries again; after that, a failed load is never retried.
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_pt_BR"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator; // the dialogs still read in Portuguese: their texts are set here
}

void showWarning(const QString& text, QWidget* parent) {
    showWithOk(QMessageBox::Warning, QStringLiteral("Aviso"), text, parent);
}

void showInformation(const QString& text, QWidget* parent) {
    showWithOk(QMessageBox::Information, QStringLiteral("Informação"), text, parent);
}

void showError(const QString& text, QWidget* parent) {
    showWithOk(QMessageBox::Critical, QStringLiteral("Erro"), text, parent);
}

bool confirm(const QString& text, QWidget* parent) {
    installPortugueseTranslations();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace vorna::ui
