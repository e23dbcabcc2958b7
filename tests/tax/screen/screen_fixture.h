// The rules' fixture (a fresh host database attached as after DBSync) with the parameter screen:
// helpers to open it and the errors its guard reported.
#pragma once

#include "platform/ui/module_application.h"
#include "support/modal.h"
#include "tax/rules/rules_fixture.h"
#include "tax/screen/parametros_form.h"

#include <QApplication>
#include <QTest>

namespace vorna::testing {

class ScreenFixture : public RulesFixture {
protected:
    void SetUp() override {
        RulesFixture::SetUp();
        ui::ModuleApplication::instance().setExceptionHandler(
            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    }

    void TearDown() override {
        delete form;
        ui::ModuleApplication::instance().clearExceptionHandler();
        RulesFixture::TearDown();
    }

    tax::TF_ParametrosIBS_CBS_IS* openScreen() {
        form = forms::createForm<tax::TF_ParametrosIBS_CBS_IS>(nullptr);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return form;
    }

    tax::TF_ParametrosIBS_CBS_IS* form = nullptr;
    QStringList errors;
};

} // namespace vorna::testing
