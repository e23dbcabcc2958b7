// One-value questions to the database on "Data_Base": the clock and the user straight on the
// shared connection, the others each through a fresh query freed before return.
#pragma once

#include "platform/engine/value.h"

#include <QDateTime>
#include <QString>

namespace vorna::session {

QDateTime DataHoraServidor();                     // the server's clock
engine::Value serverClock();                      // the same as a date value of the engine
QString UsuarioBanco();                           // the session's database user
double ProximoValorSequence(const QString& nome); // "Sequence <nome> não existe!" on failure
engine::Value CodigoEmpresaAtual();               // the session's company (integer)
QString RazaoSocialEmpresa(double codigo);        // "<Todas>" for codigo <= 0
// Table, column, key column and condition are pasted into the statement: pass only the
// module's own fixed texts, never user input. The key value is always bound.
engine::Value BuscaValorCampo(const QString& tabela, const QString& campo,
                              const QString& campoChave, const QString& condicao,
                              const engine::Value& valorChave);

} // namespace vorna::session
