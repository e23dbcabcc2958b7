/*
 * Both dialogs here are the same WordSearchDialog, configured by a different static
 * WordSearchVariant. Each variantData builds its table on the first call and returns a reference
 * to it; the constructor passes that table, with the form's object name, to the base class; and
 * Open forwards to openList. TF_PesquisaGlobal5 uses the standard comparisons, puts its Localizar
 * button in the toolbar, hides the row id and accepts a single match. TF_PesquisaGlobal2 lists
 * nine comparisons of its own and is centred on the screen. It has no order field.
 */
#include "search/pesquisa_global5.h"

namespace vorna::search {

const WordSearchVariant& TF_PesquisaGlobal5::variantData() {
    // This is a function-local static, so it is initialised once on the first call and shared by
    // every dialog of this type.
    static const WordSearchVariant variant{
        .gridName = QStringLiteral("DBGrid1"),
        .clientSize = QSize(540, 438),
        .centredOnScreen = false,
        .comparisons = standardComparisons(),
        .searchButtonName = QStringLiteral("B_Localiza"),
        .searchButtonCaption = QStringLiteral("&Localizar"),
        .searchButtonInToolbar = true,
        .searchButtonFollowsWord = true,
        .searchActionCaption = QStringLiteral("&Localizar"),
        .rowIdHidden = true,
        .acceptSingleMatch = true,
        .selectWordOnShow = true,
        .enterSearchesInWholePanel = false,
        .titlesSort = true,
    };
    return variant;
}

const WordSearchVariant& TF_PesquisaGlobal2::variantData() {
    // Unlike TF_PesquisaGlobal5, the comparisons are listed here in full, and Enter searches from
    // anywhere in the panel.
    static const WordSearchVariant variant{
        .gridName = QStringLiteral("DBGrid1"),
        .clientSize = QSize(705, 440),
        .centredOnScreen = true,
        .comparisons = {QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                        QStringLiteral("Finalizado"), QStringLiteral("="), QStringLiteral("<"),
                        QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                        QStringLiteral("<>")},
        .searchButtonName = QStringLiteral("B_Pesquisa"),
        .searchButtonCaption = QStringLiteral("&Pesquisar"),
        .searchButtonInToolbar = false,
        .searchButtonFollowsWord = false,
        .searchActionCaption = QStringLiteral("&Pesquisar"),
        .rowIdHidden = false,
        .acceptSingleMatch = false,
        .selectWordOnShow = false,
        .enterSearchesInWholePanel = true,
        .titlesSort = true,
    };
    return variant;
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : WordSearchDialog(QStringLiteral("F_PesquisaGlobal5"), variantData(), parent) {}

engine::Value TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                       int DefaultOperator, pgStyle Style,
                                       const QString& OrderField) {
    return openList(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField);
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : WordSearchDialog(QStringLiteral("F_PesquisaGlobal2"), variantData(), parent) {}

engine::Value TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                       int DefaultOperator, pgStyle Style) {
    // An empty order field, since this variant takes none.
    return openList(SQL, ResultField, DefaultField, DefaultOperator, Style, QString());
}

} // namespace vorna::search
