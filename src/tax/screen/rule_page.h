// One rule grid of the parameter screen (IBS or CBS) with its query, update statements, side
// buttons, legend and selection buttons, and the record workflow over them. The twins are two
// instances over two tax descriptions.
#pragma once

#include "platform/engine/value.h"
#include "tax/rules/tax_description.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QToolButton;
class QFrame;

namespace vorna::dataset {
class DataSource;
class Query;
class UpdateSql;
} // namespace vorna::dataset

namespace vorna::ui {
class BandedGrid;
class GridColumn;
struct CellStyle;
} // namespace vorna::ui

namespace vorna::tax {

class RuleScreen;
class RuleWorkflow;

struct RuleLookups {
    dataset::Query* cnae = nullptr;
    dataset::Query* cClassiTrib = nullptr;
};

enum class SelectionMode { Select = 0, Deselect = 1, Invert = 2 };

class RulePage : public QWidget {
    Q_OBJECT
public:
    RulePage(const TaxDescription& tax, RuleScreen& screen, const RuleLookups& lookups,
             QWidget* parent);
    ~RulePage() override;

    const TaxDescription& tax() const { return tax_; }
    dataset::Query* query() const { return query_; }
    dataset::Query* levelQuery() const { return levelQuery_; }
    dataset::DataSource* dataSource() const { return dataSource_; }
    ui::BandedGrid* grid() const { return grid_; }
    ui::GridColumn* column(const QString& name) const; // by suffix: "ALIQUOTA_UF"
    RuleWorkflow& workflow() const { return *workflow_; }

    // Record commands.
    void insertRule();
    void editRule();
    void saveRule();
    void cancelEdit();
    void deleteMarked();

    // Re-reads.
    void reopenWithLevels();      // the tab was entered: levels, then rules
    void reopenKeepingPosition(); // "&Localizar"

    // Marked rows of this grid, in the grid's order.
    int countMarked() const;
    std::vector<engine::Value> markedKeys() const; // their keys
    // "&Copiar": copies the marked rules to the destination chosen in the copy dialog.
    void copyMarked();
    // Bulk marking of this grid.
    void changeMarks(SelectionMode mode);

    // The level rule on this grid.
    void applyLevelRule();
    // The apply step: every cached change in one transaction.
    void applyUpdates(bool reEditOnFailure);

    // Events of the rule query.
    void afterOpen();
    void afterInsert();
    void afterEdit();
    void beforePost();
    void afterPost();
    void afterDelete();
    // Button and column rule.
    void stateChange();

    // Handlers of the grid's columns.
    void regraCloseUp(const engine::Value& key);
    void regraValidate(const engine::Value& value);
    void regraAccepted();
    void onMarkChanged();
    void aliquotaValidate(const QString& field, engine::Value& value);
    void cClassTribValidate(const engine::Value& key);
    void cClassTribCloseUp();
    void ufButtonClick();
    void ufValidate(engine::Value& value);
    void municipioButtonClick();
    void classificacaoButtonClick();
    void cnaeInitPopup();
    void cnaeCloseUp();
    // Colours of one data cell.
    void paintCell(int row, const ui::GridColumn& column, ui::CellStyle& style) const;

private:
    void buildGrid(const RuleLookups& lookups);
    void buildButtons(QWidget* side);
    void wireLookups();
    void clearMunicipality();
    void levelChosen(); // the level rule on the row's level, and the focus to its first key
    QWidget* buildBottom();
    void focusColumn(const QString& name, bool giveFocus = true);
    void stopImmediatePost();
    bool editing() const;
    bool onlyMarkChanged();
    void showDropped(const QStringList& messages); // pending changes of vanished rules

    const TaxDescription& tax_;
    RuleScreen& screen_;
    dataset::Query* query_;
    std::unique_ptr<RuleWorkflow> workflow_; // the record workflow over query_
    dataset::UpdateSql* update_;
    dataset::DataSource* dataSource_;
    dataset::Query* levelQuery_;
    dataset::DataSource* levelDataSource_;
    dataset::Query* cClassiTrib_;
    dataset::Query* cnae_;
    ui::BandedGrid* grid_ = nullptr;

public:
    QToolButton* btnNovo = nullptr;
    QToolButton* btnModifica = nullptr;
    QToolButton* btnExcluir = nullptr;
    QToolButton* btnGravar = nullptr;
    QToolButton* btnCancelar = nullptr;
    QToolButton* selectionButtons[3] = {};
    QFrame* legendSquare = nullptr;
};

} // namespace vorna::tax
