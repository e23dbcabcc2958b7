// The module's four search dialogs: created hidden when the module loads, reused by every
// caller, destroyed by LibExit in a fixed order.
#pragma once

class QObject;

namespace vorna::search {

class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;

// Creates F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5 and F_PesquisaGlobal5Report,
// in that order, each owned by `owner` (a QWidget owner makes them its child windows). Opens
// no query. Calling it again while the dialogs exist does nothing.
void createSearchDialogs(QObject* owner);

// Destroys them in the same order; each accessor returns nullptr before its dialog is gone.
void destroySearchDialogs();

// The module-global instances, or nullptr when not created.
TF_PesquisaGlobal* F_PesquisaGlobal();
TF_PesquisaGlobal2* F_PesquisaGlobal2();
TF_PesquisaGlobal5* F_PesquisaGlobal5();
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report();

} // namespace vorna::search
