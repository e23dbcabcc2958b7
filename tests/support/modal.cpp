/*
 * Drives modal dialogs from 10 ms QTimers owned by qApp, so each action runs inside the dialog's
 * own event loop. whenModal fires once, on a visible modal that differs from the one open at call
 * time, or marks its watch expired after roughly timeoutMs. settle delivers pending events and
 * then stops a watch. answerMessageBoxes chains one whenModal per answer and logs each box, and
 * StrayMessageBoxes closes unanswered boxes on its own timer.
 */
#include "support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace vorna::testing {

namespace {
// Drops '&' mnemonics and outer spaces, so "&Sim " compares equal to "Sim".
QString plain(QString text) {
    return text.remove('&').trimmed();
}
} // namespace

std::shared_ptr<ModalWatch> whenModal(std::function<void(QWidget*)> action, int timeoutMs) {
    auto watch = std::make_shared<ModalWatch>();
    // A QPointer, so a dialog deleted in the meantime reads as null rather than dangling.
    QPointer<QWidget> alreadyOpen = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    // The tick count: 5000 ms gives 501 ticks of 10 ms. The + 1 still allows one check when
    // timeoutMs is below 10.
    auto remaining = std::make_shared<int>(timeoutMs / 10 + 1);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, watch, alreadyOpen, remaining, action = std::move(action)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal && modal != alreadyOpen.data() && modal->isVisible()) {
                             // The timer stops before the action runs, so a later tick cannot fire
                             // again on the same dialog while the action is still running.
                             timer->stop();
                             timer->deleteLater();
                             watch->fired = true;
                             watch->windowTitle = modal->windowTitle();
                             watch->className =
                                 QString::fromLatin1(modal->metaObject()->className());
                             action(modal);
                             return;
                         }
                         if (--*remaining <= 0) {
                             watch->expired = true;
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    watch->timer = timer;
    timer->start();
    return watch;
}

void settle(ModalWatch& watch) {
    // Posted events are delivered first, so a dialog they open is still answered. A fired watch
    // never becomes expired here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (watch.timer) {
        watch.timer->stop();
        watch.timer->deleteLater();
    }
    if (!watch.fired)
        watch.expired = true;
}

QMessageBox* asMessageBox(QWidget* widget) {
    if (!widget)
        return nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        return box;
    // findChild searches recursively, so a box nested inside a form is found too.
    return widget->findChild<QMessageBox*>();
}

QString messageBoxText(QWidget* widget) {
    QMessageBox* box = asMessageBox(widget);
    return box ? box->text() : QString();
}

QStringList buttonTexts(QWidget* dialog) {
    QStringList texts;
    if (!dialog)
        return texts;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisible())
            texts << plain(button->text());
    return texts;
}

bool clickButton(QWidget* dialog, const QString& text) {
    if (!dialog)
        return false;
    const QString wanted = plain(text);
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() &&
            plain(button->text()).compare(wanted, Qt::CaseInsensitive) == 0) {
            // A real press and release, so the button reacts exactly as it would to a user.
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

namespace {
void answerNext(std::shared_ptr<MessageBoxLog> log, std::shared_ptr<QStringList> answers,
                int timeoutMs) {
    if (answers->isEmpty())
        return;
    whenModal(
        [log, answers, timeoutMs](QWidget* modal) {
            const QString answer = answers->takeFirst();
            log->texts << messageBoxText(modal);
            log->buttons << buttonTexts(modal).join('|');
            // The current box is still open, so the next watch records it as already open and
            // waits for the box after it, which may open as this one closes.
            answerNext(log, answers, timeoutMs); // armed before this box closes
            if (!clickButton(modal, answer))
                modal->close();
        },
        timeoutMs);
}
} // namespace

std::shared_ptr<MessageBoxLog> answerMessageBoxes(QStringList answers, int timeoutMs) {
    auto log = std::make_shared<MessageBoxLog>();
    answerNext(log, std::make_shared<QStringList>(std::move(answers)), timeoutMs);
    return log;
}

StrayMessageBoxes::StrayMessageBoxes() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // Only a modal QMessageBox is closed; other modal widgets are left open.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->close();
        }
    });
}

void StrayMessageBoxes::start(int intervalMs) {
    timer_.start(intervalMs);
}

void StrayMessageBoxes::stop() {
    timer_.stop();
    texts.clear();
}

} // namespace vorna::testing
