// The host's way into the parameter screen.
#include "platform/ui/module_application.h"
#include "tax/screen/parametros_form.h"

// The first argument belongs to the host and is ignored; `modal` is a one-byte Boolean.
extern "C" __attribute__((visibility("default"))) void Ex_F_ParametrosIBS_CBS_IS(void* /*ignored*/,
                                                                                 bool modal) {
    vorna::ui::guarded([&] { vorna::tax::openParametersScreen(modal); });
}
