// Modal message dialogs with Portuguese texts and buttons.
#pragma once

#include <QString>

class QWidget;

namespace vorna::ui {

void showWarning(const QString& text, QWidget* parent = nullptr);     // OK
void showInformation(const QString& text, QWidget* parent = nullptr); // OK
void showError(const QString& text, QWidget* parent = nullptr);       // OK
bool confirm(const QString& text, QWidget* parent = nullptr);         // Sim / Não; true on Sim

// Loads Qt's own Brazilian Portuguese texts (qtbase_pt_BR) once; needs a QApplication.
// The dialogs above set their captions and buttons explicitly, so they read the same without
// the translation files.
void installPortugueseTranslations();

} // namespace vorna::ui
