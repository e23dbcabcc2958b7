// The load step creates the four dialogs hidden, without touching the database; the release
// step destroys them in the load order.
#include "search/pesquisa_global.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "search/search_dialogs.h"

#include "platform/dataset/query.h"

#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

using namespace vorna::search;

// The accessors are null before the first creation, so this test relies on no earlier test in the
// process leaving dialogs behind. The signals are connected in reverse creation order, which shows
// that the recorded order comes from destroySearchDialogs and not from connection order.
TEST(SearchDialogsFactory, CreatesReusesAndDestroysInOrder) {
    EXPECT_EQ(F_PesquisaGlobal(), nullptr);
    QWidget owner;
    createSearchDialogs(&owner);
    ASSERT_NE(F_PesquisaGlobal(), nullptr);
    ASSERT_NE(F_PesquisaGlobal2(), nullptr);
    ASSERT_NE(F_PesquisaGlobal5(), nullptr);
    ASSERT_NE(F_PesquisaGlobal5Report(), nullptr);
    EXPECT_EQ(F_PesquisaGlobal()->objectName(), "F_PesquisaGlobal");
    EXPECT_EQ(F_PesquisaGlobal2()->objectName(), "F_PesquisaGlobal2");
    EXPECT_EQ(F_PesquisaGlobal5()->objectName(), "F_PesquisaGlobal5");
    EXPECT_EQ(F_PesquisaGlobal5Report()->objectName(), "F_PesquisaGlobal5Report");
    EXPECT_FALSE(F_PesquisaGlobal5()->isVisible());
    EXPECT_FALSE(F_PesquisaGlobal5()->query()->isActive());
    EXPECT_EQ(F_PesquisaGlobal5()->query()->databaseName(), "Data_Base");

    TF_PesquisaGlobal5* first = F_PesquisaGlobal5();
    // A second creation returns the same objects instead of new ones.
    createSearchDialogs(&owner);
    EXPECT_EQ(F_PesquisaGlobal5(), first);

    QStringList order;
    for (QObject* dialog :
         std::initializer_list<QObject*>{F_PesquisaGlobal5Report(), F_PesquisaGlobal5(),
                                         F_PesquisaGlobal2(), F_PesquisaGlobal()})
        QObject::connect(dialog, &QObject::destroyed,
                         [&order, name = dialog->objectName()] { order << name; });
    destroySearchDialogs();
    EXPECT_EQ(order, (QStringList{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                  "F_PesquisaGlobal5Report"}));
    // After destruction every accessor reads null again.
    EXPECT_EQ(F_PesquisaGlobal5Report(), nullptr);
}

// Deleting the owner deletes the dialogs, and the accessors then return null instead of pointers
// to deleted objects.
TEST(SearchDialogsFactory, AnOwnerThatGoesTakesTheDialogsWithIt) {
    {
        QObject owner;
        createSearchDialogs(&owner);
        EXPECT_NE(F_PesquisaGlobal2(), nullptr);
    }
    EXPECT_EQ(F_PesquisaGlobal2(), nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report(), nullptr);
}
