// The module's global objects in process: LibExit's release goes in the fixed order, and each
// module-global reference is already empty while its object is being destroyed.
#include "errors/erro_dialog.h"
#include "module/module_globals.h"
#include "search/pesquisa_global.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "search/search_dialogs.h"
#include "session/data_module.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace vorna::testing {
namespace {

struct Global {
    QString name;
    std::function<QObject*()> reference;
};

TEST(ModuleGlobals, ReleaseClearsEachReferenceBeforeDestroyingItsObjectInOrder) {
    module::createModuleGlobals();
    const QList<Global> globals = {
        {"F_PesquisaGlobal", [] { return static_cast<QObject*>(search::F_PesquisaGlobal()); }},
        {"F_PesquisaGlobal2", [] { return static_cast<QObject*>(search::F_PesquisaGlobal2()); }},
        {"F_PesquisaGlobal5", [] { return static_cast<QObject*>(search::F_PesquisaGlobal5()); }},
        {"F_PesquisaGlobal5Report",
         [] { return static_cast<QObject*>(search::F_PesquisaGlobal5Report()); }},
        {"F_Erro", [] { return static_cast<QObject*>(errors::F_Erro()); }},
        {"DataModule_Library", [] { return static_cast<QObject*>(session::DataModule_Library()); }},
    };
    QStringList destroyed, stillReferenced;
    for (const Global& g : globals) {
        QObject* object = g.reference();
        ASSERT_NE(object, nullptr) << g.name.toStdString();
        EXPECT_EQ(object->objectName(), g.name);
        // A child goes while its parent is being destroyed, before the parent's own weak
        // references are dropped: the module-global reference must be empty by then.
        auto* witness = new QObject(object);
        QObject::connect(witness, &QObject::destroyed, [&destroyed, &stillReferenced, g] {
            destroyed << g.name;
            if (g.reference())
                stillReferenced << g.name;
        });
    }

    module::destroyModuleGlobals();

    EXPECT_EQ(destroyed, (QStringList{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                      "F_PesquisaGlobal5Report", "F_Erro", "DataModule_Library"}));
    EXPECT_TRUE(stillReferenced.isEmpty()) << stillReferenced.join(", ").toStdString();
    for (const Global& g : globals)
        EXPECT_EQ(g.reference(), nullptr) << g.name.toStdString();
}

} // namespace
} // namespace vorna::testing
