/*
 * Runs the screen's pick-lists through the module's global search dialog, creating the search
 * dialogs under the main window first when none exist yet. It also reads single values by key with
 * a one-shot query on the session's database alias.
 */
#include "tax/screen/global_search.h"

#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "search/pesquisa_global5.h"
#include "search/search_dialogs.h"
#include "session/database_alias.h"

namespace vorna::tax {

engine::Value pesquisaGlobal(const QString& sql, int resultField, int defaultOperator) {
    search::TF_PesquisaGlobal5* dialog = search::F_PesquisaGlobal5();
    if (!dialog) { // the screen opened without the module's start-up (a host of its own)
        search::createSearchDialogs(ui::ModuleApplication::instance().mainWindow());
        dialog = search::F_PesquisaGlobal5();
    }
    return dialog->Open(sql, resultField, 1, defaultOperator, search::pgWordSearch, QString());
}

engine::Value valueByKey(const QStringList& sql, const QString& name, const engine::Value& key) {
    dataset::Query query;
    query.setDatabaseName(session::databaseAlias());
    query.setSql(sql);
    query.setParam(name, key);
    query.open();
    // An empty result yields a default Value. Otherwise only column 0 of the first row is
    // returned, whatever else the statement selects.
    if (query.isEmpty())
        return engine::Value();
    query.first();
    return query.field(0).value();
}

} // namespace vorna::tax
