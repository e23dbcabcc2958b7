// The statements of the screen's searches and name look-ups. A search statement is shown by the
// search dialog as an inline view and cannot take binds, so the one value it carries (the state
// of the municipality search) is written as a string literal with its quotes doubled; every
// look-up by key binds the key.
#pragma once

#include <QString>
#include <QStringList>

namespace vorna::tax::sql {

// `text` as the body-and-quotes of an SQL string literal: 'O''BRIEN'.
QString stringLiteral(const QString& text);

// Searches opened in the global search dialog.
QString ufSearch();
QString cidadeSearch(const QString& uf);
QString classificacaoSearch();
QString situacaoDevolucaoSearch();

// Look-ups by key; the key is the bound parameter named in the comment.
QStringList cidadeNome();          // :id_cidade
QStringList classificacaoCodigo(); // :id_classificacao_fiscal
QStringList situacaoDevolucao();   // :codigo_sit_tributaria_ibscbs

} // namespace vorna::tax::sql
