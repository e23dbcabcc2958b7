// The search dialogs that build the search into the caller's statement: the search panel
// `Panel1` (field list, comparison list, search word, letter-case mode), the WHERE line of a
// search between the marker lines, title sorting, and the acceptance of a single match. The
// variants differ only by the data in WordSearchVariant.
#pragma once

#include "platform/statement_text/search_statement.h"
#include "search/search_dialog_base.h"

#include <QSize>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace vorna::search {

struct WordSearchVariant {
    QString gridName; // objectName of the grid
    QSize clientSize;
    bool centredOnScreen;
    QStringList comparisons;  // entries of ComboBox2, in order
    QString searchButtonName; // "B_Localiza" or "B_Pesquisa"
    QString searchButtonCaption;
    bool searchButtonInToolbar;     // else beside the search word, in the panel
    bool searchButtonFollowsWord;   // enabled exactly while the search word is not empty
    QString searchActionCaption;    // caption of the F3 entry Pesquisar1
    bool rowIdHidden;               // ROWID columns left out of the field list, hidden in the grid
    bool acceptSingleMatch;         // a search finding exactly one row accepts the dialog
    bool selectWordOnShow;          // the search word is selected when it takes the focus
    bool enterSearchesInWholePanel; // else only in the search word
    bool titlesSort;                // a title click sorts by that column
};

// "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"
const QStringList& standardComparisons();

class WordSearchDialog : public SearchDialogBase {
    Q_OBJECT
public:
    // The comparison part of the WHERE line (see the free function of the same name).
    QString Predicado(const QString& operador, const QString& valor) const {
        return search::Predicado(operador, valor);
    }
    const WordSearchVariant& variant() const { return variant_; }

protected:
    WordSearchDialog(const QString& objectName, const WordSearchVariant& variant, QWidget* parent);

    // The search (B_LocalizaClick / B_PesquisaClick).
    void search();
    // The statement a search starts from; by default the one the list shows.
    virtual QStringList statementForSearch();
    // Lines to add after the WHERE line was placed.
    virtual void completeSearchStatement(QStringList& lines) { Q_UNUSED(lines); }
    // False stops the search before it touches the statement.
    virtual bool searchAllowed() { return true; }
    // Grid columns to show or hide after every opening of the statement.
    virtual void applyColumnVisibility();

    // Open of the global dialogs: statement, field and comparison lists, modal loop, result.
    engine::Value openList(const QString& sql, int resultField, int defaultField,
                           int defaultOperator, pgStyle style, const QString& orderField);

    void reopen(const QStringList& lines);
    CaseMode caseMode() const;
    void sortByColumn(int column);
    void searchThenFocusGrid();
    bool handleKey(QWidget* target, int key) override;
    void showEvent(QShowEvent* event) override;
    void setVisible(bool visible) override;

    WordSearchVariant variant_;
    bool searchPanelInUse_ = true;
    bool acceptanceSuppressed_ = false;

    QFrame* panel1_;
    QVBoxLayout* panelLayout_;
    QComboBox* comboBox1_;
    QComboBox* comboBox2_;
    QLineEdit* wordSearch_;
    QRadioButton* radioMaiuscula_;
    QRadioButton* radioMinuscula_;
    QRadioButton* radioIdentico_;
    QToolButton* searchButton_;
    QMenu* popupMenu2_;
};

} // namespace vorna::search
