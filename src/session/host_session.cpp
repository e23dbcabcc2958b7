#include "session/host_session.h"

#include "platform/dataset/database.h"
#include "session/data_module.h"

#include <QStringList>

namespace vorna::session {

namespace {

int languageFromParameters(const dataset::Database& database) {
    bool whole = false;
    const int language = database.paramValue(QStringLiteral("LANGUAGE")).toInt(&whole);
    return whole ? language : 1;
}

QStringList parameterLines(const QString& text) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // every line ends with CR LF, the last included
    return lines;
}

} // namespace

void takeOverHostSession(TDataModule_Library& dataModule, sqlite3* handle) {
    dataset::Database* database = dataModule.Database1;
    database->closeDataSets();
    database->close();
    database->setHandle(handle);
    const QString parameters = dataModule.LeParametrosSessao();
    database->clearHandle(); // the parameter list of an attached connection cannot change
    database->setParams(parameterLines(parameters));
    database->setHandle(handle);
    dataModule.siLangDispatcher_Main->setActiveLanguage(languageFromParameters(*database));
}

} // namespace vorna::session
