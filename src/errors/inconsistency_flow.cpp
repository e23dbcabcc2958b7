/*
 * Runs the accounting inconsistency flow. A PL/SQL block makes the host package record the
 * inconsistencies, and the report screen is then created, its query reread and the form shown
 * modally only when it has rows. A second block finally resets the package and empties the work
 * table.
 */
#include "errors/inconsistency_flow.h"

#include "errors/inconsistency_form.h"
#include "forms/global_form5.h"
#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "session/database_alias.h"

#include <exception>

namespace vorna::errors {

namespace {

// Uses a fresh query on the session's database alias and executes the statement without reading a
// result set.
void runOnSharedConnection(const QString& statement) {
    dataset::Query query;
    query.setDatabaseName(session::databaseAlias());
    query.setSql(statement);
    query.execSql();
}

} // namespace

void ProcessarInconsistenciasContabeis() {
    runOnSharedConnection(
        QStringLiteral("BEGIN") +
        QStringLiteral("  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
        QStringLiteral("END;"));

    // A failure of the form step is held so that the clean-up block still runs and is rethrown
    // after it; if the clean-up itself throws, that error leaves instead and the held one is
    // dropped.
    std::exception_ptr failure;
    TF_ProcessarContabilizacaoInconsistencia* form = nullptr;
    try {
        form = forms::createForm<TF_ProcessarContabilizacaoInconsistencia>(
            ui::ModuleApplication::instance().mainWindow());
        setF_ProcessarContabilizacaoInconsistencia(form);
        // Close followed by open makes the query read the table afresh, even if it was already
        // open.
        form->Q_Inconsistencia->close();
        form->Q_Inconsistencia->open();
        if (!form->Q_Inconsistencia->isEmpty())
            form->exec();
    } catch (...) {
        failure = std::current_exception();
    }

    if (form)
        form->deleteLater(); // destroyed once the pending window messages have run
    runOnSharedConnection(
        QStringLiteral("BEGIN") +
        QStringLiteral("  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
        QStringLiteral("  DELETE VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
        QStringLiteral("END;"));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vorna::errors
