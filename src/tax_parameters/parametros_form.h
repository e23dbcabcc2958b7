// The IBS/CBS/IS parameter screen: two rule grids, the IS notice and the general parameters.
#pragma once

#include <QPointer>
#include <QWidget>

namespace vorna::tax {

class TF_ParametrosIBS_CBS_IS : public QWidget {
    Q_OBJECT
public:
    explicit TF_ParametrosIBS_CBS_IS(QWidget* parent = nullptr);
    ~TF_ParametrosIBS_CBS_IS() override;

    // Shows the form without waiting, or modally after the clock check.
    void ExibeTela(bool modal);
};

// The form created by the latest call of the entry point.
extern QPointer<TF_ParametrosIBS_CBS_IS> F_ParametrosIBS_CBS_IS;

// Creates a parameters form owned by the module application and shows it.
void abreParametros(bool modal);

} // namespace vorna::tax
