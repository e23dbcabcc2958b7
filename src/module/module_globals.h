// The module's start-up and release: the module-global dialogs and the data module, created
// in a fixed order when the library is loaded and destroyed by LibExit in the same order.
#pragma once

namespace vorna::module {

// Load steps: the four search dialogs, F_Erro, DataModule_Library (each owned by the module's
// application object), then the short date format "dd/mm/yyyy". Opens no query.
void createModuleGlobals();

// LibExit's steps: each module-global reference is cleared before its object is destroyed.
void destroyModuleGlobals();

} // namespace vorna::module
