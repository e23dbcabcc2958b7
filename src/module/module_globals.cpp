#include "module/module_globals.h"

#include "errors/erro_dialog.h"
#include "platform/ui/module_application.h"
#include "search/search_dialogs.h"
#include "session/data_module.h"
#include "session/date_format.h"

namespace vorna::module {

void createModuleGlobals() {
    ui::ModuleApplication::ensureQtApplication();
    auto& application = ui::ModuleApplication::instance();
    QWidget* owner = application.mainWindow(); // forms are its (hidden) child windows

    search::createSearchDialogs(owner);
    auto* erro = new errors::TF_Erro(owner);
    errors::setF_Erro(erro);
    auto* dataModule = new session::TDataModule_Library(&application);
    session::setDataModule_Library(dataModule);
    session::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
}

void destroyModuleGlobals() {
    search::destroySearchDialogs();

    if (errors::TF_Erro* erro = errors::F_Erro()) {
        errors::setF_Erro(nullptr);
        delete erro;
    }
    if (session::TDataModule_Library* dataModule = session::DataModule_Library()) {
        session::setDataModule_Library(nullptr);
        delete dataModule; // closes the connection; a host handle is only let go
    }
    // The handler named F_Erro; errors after release get the plain message box.
    ui::ModuleApplication::instance().clearExceptionHandler();
}

} // namespace vorna::module
