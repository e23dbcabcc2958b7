// TF_PesquisaGlobal5, the module's pick-list over a caller's select statement, and its variant
// TF_PesquisaGlobal2. Both are the same WordSearchDialog with different variant data.
#pragma once

#include "search/word_search_dialog.h"

namespace vorna::search {

class TF_PesquisaGlobal5 : public WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    static const WordSearchVariant& variantData();

    // Shows the rows of `SQL` modally; returns the value of column `ResultField` (1-based) of
    // the row current at acceptance, or Null when cancelled or when the list is empty.
    engine::Value Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                       pgStyle Style, const QString& OrderField);
};

class TF_PesquisaGlobal2 : public WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    static const WordSearchVariant& variantData();

    engine::Value Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                       pgStyle Style);
};

} // namespace vorna::search
