#include "platform/ui/module_application.h"

#include "platform/dataset/exceptions.h"
#include "platform/ui/handler_failure.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <stdexcept>

namespace vorna::ui {

// The QObject tree of the module's application object lives as long as the module; at process
// exit Qt may already be gone, and then the remaining widgets are left to the operating system.
struct ApplicationHolder {
    ModuleApplication* app = nullptr;
    ~ApplicationHolder() {
        if (app && QApplication::instance())
            delete app;
    }
};

namespace {
void showPlainError(const QString& text) {
    installPortugueseTranslations();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erro"), text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}
// The text for an error that arrived with the session already gone, whose raw message stays
// as the technical detail. A commit sent whose answer never came may have been written.
QString lostConnectionText(const std::exception& error) {
    const auto* engineError = dynamic_cast<const engine::Error*>(&error);
    const QString text =
        engineError && engineError->isCommitOutcomeUnknown()
            ? QStringLiteral("a conexão caiu durante a confirmação; verifique se a alteração foi "
                             "gravada antes de repeti-la")
            : QStringLiteral("A conexão com o servidor de banco de dados foi perdida. Feche a "
                             "tela e abra-a novamente.");
    return text + QStringLiteral("\n\nDetalhe técnico: ") + QString::fromUtf8(error.what());
}
} // namespace

ModuleApplication& ModuleApplication::instance() {
    static ApplicationHolder holder;
    if (!holder.app)
        holder.app = new ModuleApplication();
    return *holder.app;
}

ModuleApplication::ModuleApplication() {
    setObjectName(QStringLiteral("ModuleApplication"));
}

ModuleApplication::~ModuleApplication() {
    if (!mainWindow_)
        return;
    // Each form goes the way deleteLater takes it, so that its own clean-up runs while it is
    // still whole; then the main window and whatever else it holds.
    const QList<QWidget*> forms = mainWindow_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QWidget> form : forms) {
        if (!form || !form->isWindow())
            continue;
        QDeferredDeleteEvent release;
        QCoreApplication::sendEvent(form, &release);
    }
    delete mainWindow_;
}

void ModuleApplication::ensureQtApplication() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "vorna-module";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives as long as the process
    }
    installPortugueseTranslations();
}

QWidget* ModuleApplication::mainWindow() {
    if (!mainWindow_) {
        ensureQtApplication();
        mainWindow_ = new QWidget();
        mainWindow_->setObjectName(QStringLiteral("ModuleMainWindow"));
        mainWindow_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return mainWindow_;
}

void ModuleApplication::setExceptionHandler(ExceptionHandler handler) {
    handler_ = std::move(handler);
}

void ModuleApplication::clearExceptionHandler() {
    handler_ = nullptr;
}

bool ModuleApplication::hasExceptionHandler() const {
    return static_cast<bool>(handler_);
}

void ModuleApplication::handleException(std::exception_ptr error) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const dataset::Abort&) {
            return; // the command ends here; whoever aborted has already told the user
        } catch (const std::exception& e) {
            deliver(e);
        } catch (...) {
            deliver(std::runtime_error("Erro desconhecido"));
        }
    } catch (...) {
        // The handler itself failed; there is nobody left to tell.
    }
}

void ModuleApplication::deliver(const std::exception& error) {
    if (handler_) {
        try {
            handler_(error);
            return;
        } catch (const dataset::Abort&) {
            return;
        } catch (const HandlerFailure& handlerError) {
            showPlainError(QString::fromUtf8(handlerError.what()));
            return;
        } catch (const std::exception& handlerError) {
            // The database that translates messages is out of reach: the session is gone.
            if (const auto* lost = dynamic_cast<const engine::Error*>(&handlerError);
                lost && lost->isConnectionLost()) {
                showPlainError(lostConnectionText(error));
                return;
            }
            // A broken handler must not hide the error: show both in a plain box.
            showPlainError(QString::fromUtf8(error.what()) + QStringLiteral("\n\n") +
                           QString::fromUtf8(handlerError.what()));
            return;
        }
    }
    showPlainError(QString::fromUtf8(error.what()));
}

QObject* ModuleApplication::findComponent(const QString& name) const {
    if (QObject* own = findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return own;
    if (mainWindow_)
        return mainWindow_->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    return nullptr;
}

} // namespace vorna::ui
