// Driving modal dialogs in GUI tests: an action registered before the code under test opens
// a dialog runs on QApplication::activeModalWidget() from a timer while the dialog's own event
// loop is running, e.g.
//
//   auto seen = vorna::testing::whenModal([](QWidget* w) {
//       vorna::testing::clickButton(w, "Sim");
//   });
//   form.deleteSelected();           // opens the confirmation and returns after it closes
//   EXPECT_TRUE(seen->fired);
//
// A dialog already open when whenModal is called is not the one awaited (so a message box
// over a modal form can be driven). For a chain of dialogs, register the next one inside the
// action, or use answerMessageBoxes.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace vorna::testing {

struct ModalWatch {
    bool fired = false;   // the action ran
    bool expired = false; // no dialog opened in time; the watch has stopped
    bool finished() const { return fired || expired; }
    QString windowTitle;    // of the dialog it ran on
    QString className;      // e.g. "QMessageBox"
    QPointer<QTimer> timer; // polls for the dialog until the watch fires, expires or settles
};

// Runs `action` once on the next modal widget that opens within `timeoutMs`.
std::shared_ptr<ModalWatch> whenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// Ends a watch once the code under test has returned, to tell whether a dialog opened without
// waiting for the watch to run out: a modal dialog keeps the code from returning until the
// watch answers it, so a watch that has not fired by then saw no dialog. Events the code left
// posted are delivered first (a dialog they open is answered as usual); then the watch stops.
void settle(ModalWatch& watch);

// The message box among the widget and its children, or nullptr.
QMessageBox* asMessageBox(QWidget* widget);
QString messageBoxText(QWidget* widget); // main text of a message box, "" otherwise
// Clicks the button whose text is `text` ('&' ignored, case-insensitive) with a real mouse
// click; false when there is no such enabled button.
bool clickButton(QWidget* dialog, const QString& text);
QStringList buttonTexts(QWidget* dialog);

// Answers the next `answers.size()` message boxes in turn, each by the button named by its
// answer; the texts of the boxes seen are collected in order.
struct MessageBoxLog {
    QStringList texts;
    QStringList buttons; // the button texts of each box, joined by '|'
};
std::shared_ptr<MessageBoxLog> answerMessageBoxes(QStringList answers, int timeoutMs = 5000);

// While started, closes every message box that no step of the test answers and keeps its text,
// so that a failing case cannot hang on a box nobody expected; a case then checks `texts`.
class StrayMessageBoxes {
public:
    StrayMessageBoxes();
    void start(int intervalMs);
    void stop(); // and forgets the texts kept
    QStringList texts;

private:
    QTimer timer_;
};

} // namespace vorna::testing
