#include "session/host_session.h"

#include "platform/dataset/database.h"
#include "platform/engine/connection.h"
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
    // A host that opened the file itself told the engine no user: the hand-over list names it,
    // so that USER and the creation and alteration stamps read the host's user (in upper case,
    // as the database spells its users).
    engine::Connection& connection = database->connection();
    const QString user = database->paramValue(QStringLiteral("USER NAME")).trimmed().toUpper();
    if (connection.user().empty() && !user.isEmpty())
        connection.setUser(user.toStdString());
    dataModule.siLangDispatcher_Main->setActiveLanguage(languageFromParameters(*database));
}

} // namespace vorna::session
