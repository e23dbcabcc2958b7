// The module's application object: uses the host's QApplication (creates one only when there
// is none), owns the module's forms and data module, and holds the installed error handler.
// Every event handler of every form runs inside guard(), so no exception crosses the event loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QApplication;
class QWidget;

namespace vorna::ui {

class ModuleApplication : public QObject {
    Q_OBJECT
public:
    static ModuleApplication& instance();
    // Creates a QApplication when the process has none (argc/argv kept alive here).
    static void ensureQtApplication();

    // The hidden main window that owns the module's top-level forms.
    QWidget* mainWindow();

    using ExceptionHandler = std::function<void(const std::exception&)>;
    void setExceptionHandler(ExceptionHandler handler);
    void clearExceptionHandler();
    bool hasExceptionHandler() const;

    // Drops the silent abort; hands every other error to the installed handler, or shows a
    // plain message box when none is installed. Never throws.
    void handleException(std::exception_ptr error) noexcept;

    template <class F> void guard(F&& f) noexcept {
        try {
            f();
        } catch (...) {
            handleException(std::current_exception());
        }
    }

    // A module-global object by its objectName (forms, the data module), or nullptr.
    QObject* findComponent(const QString& name) const;

private:
    friend struct ApplicationHolder;
    ModuleApplication();
    ~ModuleApplication() override;
    void deliver(const std::exception& error);
    ExceptionHandler handler_;
    QPointer<QWidget> mainWindow_;
};

// Shorthand for event handlers: guarded([&] { ... });
template <class F> void guarded(F&& f) noexcept {
    ModuleApplication::instance().guard(std::forward<F>(f));
}

} // namespace vorna::ui
