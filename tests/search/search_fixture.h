// A few municipalities (accents, apostrophes, an active flag) on a fresh database file, with
// the "Data_Base" connection attached to it as the module runs after DBSync; and helpers that
// act on the search dialogs as a user does.
#pragma once

#include "platform/dataset/database.h"
#include "platform/engine/connection.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vorna::search {
class SearchGrid;
}

namespace vorna::testing {

class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // "select DESCRICAO "Cidade", UF, ID_CIDADE "Id Cidade", CODIGO "Código" from CIDADE ..."
    static QString municipalitySql(const QString& where = {});
    std::int64_t count(const std::string& where);

    QTemporaryDir dir;
    std::unique_ptr<engine::Connection> host;
    std::unique_ptr<dataset::Database> db;
};

// Child widget of a dialog by objectName; fails the test when missing.
template <class T> T* child(QWidget* dialog, const char* name) {
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// User gestures.
void typeWord(QWidget* dialog, const QString& word); // replaces the text of Word_Search
void pressKey(QWidget* target, int key);
void clickTitle(search::SearchGrid* grid, int column);
void clickCell(search::SearchGrid* grid, int row, int column);
void doubleClickRow(search::SearchGrid* grid, int row);
// The texts of one grid column, top to bottom.
QStringList columnTexts(search::SearchGrid* grid, int column);
// The statement the dialog sent last, as the database received it.
QString sentText(QWidget* dialog);
// The WHERE line of a search in "&Maiúsculas" (upper) or "Mi&núsculas" mode: the column, quoted
// as written in `quotedName`, without accents in that case, then `predicate`.
QString caseWhere(bool upper, const QString& quotedName, const QString& predicate);

} // namespace vorna::testing
