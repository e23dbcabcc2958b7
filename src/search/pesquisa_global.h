// TF_PesquisaGlobal: a pick-list whose caller writes the statement and compares what it likes
// with the bound parameter WordSearch; the dialog only fills that parameter from the search
// word and a match mode. Title clicks sort through OrdenaGrid (ascending, descending, ...).
#pragma once

#include "search/search_dialog_base.h"

#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vorna::dataset {
class Query;
}

namespace vorna::search {

class TF_PesquisaGlobal : public SearchDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    // Set by the caller before Open (the statement goes into query()->sql()).
    int ResultField = 1;
    bool WordSearch = false;
    // The values of every column of the row chosen at the last accepted Open.
    std::vector<engine::Value> Results;

    // Shows the dialog modally; the value of column ResultField (1-based) of the row current at
    // acceptance, or Null when cancelled or when the list is empty.
    engine::Value Open();
    // Value of column `index` (1-based) of the row chosen at the last accepted Open.
    engine::Value GetResults(int index) const;

    // Sorts the query of `grid` by one of its columns; a second click on the same title sorts
    // descending, a third ascending again. A statement that fails shows "Erro no filtro!" and
    // the previous one is restored.
    static void OrdenaGrid(SearchGrid* grid, int column);
    // The same for any query and one of its field names; the message goes over `window`.
    static void OrdenaGrid(dataset::Query& query, const QString& fieldName, QWidget* window);

    // The parameter value for a word and the selected mode ("%" placed, upper-cased A to Z).
    QString wordSearchValue(const QString& word) const;

protected:
    bool handleKey(QWidget* target, int key) override;
    void showEvent(QShowEvent* event) override;

private:
    void search(); // B_PesquisaClick
    void fillWordSearchParameter();
    void searchThenFocusGrid();

    QFrame* panel1_;
    QLabel* label1_;
    QRadioButton* radioButton1_;
    QRadioButton* radioButton2_;
    QRadioButton* radioButton3_;
    QLineEdit* wordSearch_;
    QToolButton* searchButton_;
    QMenu* popupMenu2_;
};

} // namespace vorna::search
