// A small rule table shown in a banded grid, for the grid's tests: the host's connection on a
// fresh file, the "Data_Base" connection attached to it, a rule query with a level lookup, and a
// grid with a fixed "Regra" band and a coloured "Vigência" band.
#pragma once

#include "platform/dataset/data_source.h"
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/module_application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vorna::testing {

// A fresh fixture, with its own temporary file, is built for each test, so no test sees rows or
// edits left by another.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(dir.isValid());
        host = engine::Connection::open(dir.filePath("grid.db").toStdString());
        engine::catalog::install(*host);
        host->execute("CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        host->execute("INSERT INTO DUAL VALUES ('X')");
        host->execute("CREATE TABLE VORNA_FIS.REGRA (ID NUMBER PRIMARY KEY, NIVEL INTEGER, "
                      "UF VARCHAR2(2), ALIQUOTA NUMBER, INICIO DATE, NOME VARCHAR2(100))");
        host->execute("CREATE TABLE VORNA_FIS.NIVEL_REGRA (NIVEL INTEGER, DESCRICAO VARCHAR2(40))");
        host->execute("INSERT INTO VORNA_FIS.NIVEL_REGRA VALUES (1, 'ESTADO E PRODUTO')");
        host->execute("INSERT INTO VORNA_FIS.NIVEL_REGRA VALUES (2, 'SOMENTE ESTADO')");
        host->execute("INSERT INTO VORNA_FIS.NIVEL_REGRA VALUES (3, 'GERAL')");
        // There are five rules, with IDs 1 to 5 and names "Regra 1" to "Regra 5", all at level 1,
        // 'SP' and 18.5, and none with a start date; :id and :nome are bound from the list.
        for (int key = 1; key <= 5; ++key)
            host->execute("INSERT INTO VORNA_FIS.REGRA VALUES (:id, 1, 'SP', 18.5, NULL, :nome)",
                          {{"id", key}, {"nome", "Regra " + std::to_string(key)}});
        // db gives the host's handle the name "Data_Base", and both queries below are set to that
        // name and opened only after this.
        db = std::make_unique<dataset::Database>();
        db->setDatabaseName("Data_Base");
        db->setHandle(host->handle());

        levels.setDatabaseName("Data_Base");
        levels.setSql("select nivel, descricao from vorna_fis.nivel_regra order by nivel");
        // levels is already open when buildGrid hands it to the NIVEL column as that column's
        // lookup query.
        levels.open();
        rules.setDatabaseName("Data_Base");
        // The SQL is passed as a list of lines; the constant '0' column SELECIONADO, which the
        // table lacks, gives the check box column its value in every row.
        rules.setSql(QStringList{"select id, '0' selecionado, nivel, uf, aliquota, inicio, nome",
                                 "  from vorna_fis.regra", " order by id"});
        rules.open();
        // The grid is bound to source, never to rules directly.
        source.setDataSet(&rules);

        // Exceptions given to the module application's handler are collected in errors, so a test
        // can check them; the lambda captures this, which is why TearDown clears the handler.
        ui::ModuleApplication::instance().setExceptionHandler(
            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        buildGrid();
    }

    void TearDown() override {
        // The grid goes first, while the source and the queries it points to still exist.
        grid.reset();
        ui::ModuleApplication::instance().clearExceptionHandler();
        // The members go in reverse order: source, queries, then the connections.
    }

    void buildGrid() {
        grid = std::make_unique<ui::BandedGrid>();
        grid->setObjectName("View_REGRA");
        grid->setDataSource(&source);
        vigencia = grid->addBand({"Vigência", false, QColor(85, 170, 255), 0});
        regra = grid->addBand({"Regra", true, QColor(), 0}); // added second, shown first
        using K = ui::GridEditorKind;
        ui::GridColumnSpec definition;
        // definition is reset before each column so that no setting carries over from the column
        // before it; the commas only chain several assignments into one statement.
        definition = {};
        definition.name = "View_REGRASELECIONADO", definition.fieldName = "SELECIONADO",
        definition.band = regra;
        definition.editor = K::CheckBox, definition.editable = true, definition.width = 24;
        selecionado = grid->addColumn(definition);
        definition = {};
        definition.name = "View_REGRAID", definition.fieldName = "ID", definition.band = regra,
        definition.visible = false;
        id = grid->addColumn(definition);
        definition = {};
        definition.name = "View_REGRANIVEL", definition.fieldName = "NIVEL",
        definition.caption = "Regra";
        definition.band = regra, definition.editor = K::LookupCombo, definition.editable = true,
        definition.width = 160;
        // The lookup is keyed on NIVEL from levels and displays DESCRICAO; its list has a 200-wide
        // Descrição column, then Nível with width 0.
        definition.lookup.query = &levels, definition.lookup.keyField = "NIVEL";
        definition.lookup.displayField = "DESCRICAO";
        definition.lookup.listColumns = {{"Descrição", "DESCRICAO", 200, 0},
                                         {"Nível", "NIVEL", 0, 0}};
        nivel = grid->addColumn(definition);
        definition = {};
        definition.name = "View_REGRAUF", definition.fieldName = "UF",
        definition.caption = "UF Destino";
        definition.band = regra, definition.editor = K::ButtonEdit, definition.editable = true,
        definition.upperCase = true;
        uf = grid->addColumn(definition);
        definition = {};
        definition.name = "View_REGRAINICIO", definition.fieldName = "INICIO",
        definition.caption = "Inicial";
        definition.band = vigencia, definition.editor = K::Date, definition.editable = true,
        definition.width = 90;
        inicio = grid->addColumn(definition);
        definition = {};
        definition.name = "View_REGRAALIQUOTA", definition.fieldName = "ALIQUOTA",
        definition.caption = "Alíquota";
        definition.band = vigencia, definition.editor = K::Text, definition.editable = true;
        aliquota = grid->addColumn(definition);
        definition = {};
        definition.name = "View_REGRANOME", definition.fieldName = "NOME",
        definition.caption = "Nome";
        definition.editor = K::Text, definition.editable = false; // under no band
        nome = grid->addColumn(definition);
        // The window is shown, activated and focused, and the wait until it is exposed lets the
        // tests' clicks and keys reach it.
        grid->resize(900, 300);
        grid->show();
        grid->activateWindow();
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }

    // This returns null while no editor is open at the current cell.
    QWidget* openEditor() const { return grid->indexWidget(grid->currentIndex()); }
    // The widget that takes the keys now: the open editor (its focus proxy), or the grid.
    QWidget* keyTarget() const {
        QWidget* target = openEditor();
        if (!target)
            return grid.get();
        // Focus proxies are followed to the innermost one, so keys land on the widget that really
        // takes focus inside a composite editor.
        while (target->focusProxy())
            target = target->focusProxy();
        return target;
    }
    // Typing into the focused cell: the first key opens the editor, the rest go into it.
    void typeIntoCell(const QString& text) {
        // keyTarget is asked again for each character because the first key may open an editor
        // that takes the rest; toLatin1 limits the text to Latin-1 characters.
        for (QChar c : text)
            QTest::keyClick(keyTarget(), c.toLatin1());
    }
    QPoint cellCenter(int row, const ui::GridColumn* column) const {
        // The column's own index() picks the model column, and visualRect gives viewport
        // coordinates, which is where clickCell sends its click.
        return grid->visualRect(grid->model()->index(row, column->index())).center();
    }
    void clickCell(int row, const ui::GridColumn* column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(row, column));
    }
    void focusCell(int row, ui::GridColumn* column) {
        // This moves focus by calling the grid directly, with no mouse or key event, setting the
        // row before the column.
        grid->setFocusedRow(row);
        grid->setFocusedColumn(column);
    }
    QString cell(int row, const char* field) {
        // This reads the value straight from the rules data set, not from what the grid shows,
        // looking the field up by name each time.
        return QString::fromStdString(rules.valueAt(row, rules.fieldIndex(field)).toText());
    }

    // dir is declared first so that it is destroyed last, after the connection that holds a file
    // inside it.
    QTemporaryDir dir;
    std::unique_ptr<engine::Connection> host;
    std::unique_ptr<dataset::Database> db;
    dataset::Query levels;
    dataset::Query rules;
    dataset::DataSource source;
    std::unique_ptr<ui::BandedGrid> grid;
    // Until buildGrid runs, these stay at -1 and null.
    int vigencia = -1, regra = -1;
    ui::GridColumn *selecionado = nullptr, *id = nullptr, *nivel = nullptr, *uf = nullptr,
                   *inicio = nullptr, *aliquota = nullptr, *nome = nullptr;
    QStringList errors; // texts that reached the module's error handler
};

} // namespace vorna::testing
