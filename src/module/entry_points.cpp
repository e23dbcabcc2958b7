// The library's start-up block and its DBSync and LibExit exports (C linkage).
#include "errors/erro_dialog.h"
#include "module/module_globals.h"
#include "platform/ui/module_application.h"
#include "session/data_module.h"
#include "session/host_session.h"

namespace {

// Runs when the host loads the library.
__attribute__((constructor)) void loadModule() {
    vorna::module::createModuleGlobals();
}

} // namespace

// The first and third arguments belong to the host and are ignored; `handle` is the host
// connection's sqlite3* or, when the host says so through VORNA_HOST_ENGINE, its PGconn*.
// Errors go back to the host; steps already done stay done.
extern "C" __attribute__((visibility("default"))) void DBSync(void* /*ignored*/, void* handle,
                                                              void* /*ignored*/) {
    using namespace vorna;
    auto& application = ui::ModuleApplication::instance();
    application.mainWindow();
    application.setExceptionHandler([](const std::exception& error) {
        if (errors::TF_Erro* dialog = errors::F_Erro())
            dialog->Translate(nullptr, error);
    });

    session::takeOverHostSession(*session::DataModule_Library(),
                                 {handle, session::handOverEngine()});
}

extern "C" __attribute__((visibility("default"))) void LibExit() {
    vorna::module::destroyModuleGlobals();
}
