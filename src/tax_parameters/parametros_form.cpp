/*
 * Creates the IBS/CBS/IS parameters window as a top-level widget parented to the main window and
 * shows it, optionally application-modal.
 */
#include "tax_parameters/parametros_form.h"

#include "platform/ui/module_application.h"

namespace vorna::tax {

QPointer<TF_ParametrosIBS_CBS_IS> F_ParametrosIBS_CBS_IS;

TF_ParametrosIBS_CBS_IS::TF_ParametrosIBS_CBS_IS(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("F_ParametrosIBS_CBS_IS");
    setWindowTitle(QStringLiteral("Parâmetros IBS/CBS/IS"));
}

TF_ParametrosIBS_CBS_IS::~TF_ParametrosIBS_CBS_IS() = default;

void TF_ParametrosIBS_CBS_IS::ExibeTela(bool modal) {
    if (!modal) {
        show();
        return;
    }
    // Modality is set before show(), and show() returns at once in both cases.
    setWindowModality(Qt::ApplicationModal);
    show();
}

void abreParametros(bool modal) {
    auto* form = new TF_ParametrosIBS_CBS_IS(ui::ModuleApplication::instance().mainWindow());
    // The QPointer clears itself when this form is destroyed.
    F_ParametrosIBS_CBS_IS = form;
    form->ExibeTela(modal);
}

} // namespace vorna::tax
