// Modal message dialogs with Portuguese texts and buttons.
#pragma once

#include <QString>

class QWidget;

namespace vorna::ui {

void showWarning(const QString& text, QWidget* parent = nullptr);     // OK
void showInformation(const QString& text, QWidget* parent = nullptr); // OK
void showError(const QString& text, QWidget* parent = nullptr);       // OK
bool confirm(const QString& text, QWidget* parent = nullptr);         // Sim / Não; true on Sim

} // namespace vorna::ui
