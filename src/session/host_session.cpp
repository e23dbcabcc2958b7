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

void attach(dataset::Database& database, const HostHandle& host) {
    if (host.kind == engine::EngineKind::Postgres)
        database.setHandle(static_cast<PGconn*>(host.handle));
    else
        database.setHandle(static_cast<sqlite3*>(host.handle));
}

} // namespace

engine::EngineKind handOverEngine() {
    const QByteArray name = qgetenv("VORNA_HOST_ENGINE").trimmed().toLower();
    if (name.isEmpty() || name == "sqlite")
        return engine::EngineKind::Sqlite;
    if (name == "postgresql")
        return engine::EngineKind::Postgres;
    throw engine::Error(
        QStringLiteral("O host informou um tipo de banco de dados desconhecido (%1=%2): use "
                       "\"postgresql\" ou \"sqlite\".")
            .arg(QStringLiteral("VORNA_HOST_ENGINE"), QString::fromUtf8(name))
            .toStdString());
}

void takeOverHostSession(TDataModule_Library& dataModule, HostHandle host) {
    dataset::Database* database = dataModule.Database1;
    database->closeDataSets();
    database->close();
    attach(*database, host);
    const QString parameters = dataModule.LeParametrosSessao();
    database->clearHandle(); // the parameter list of an attached connection cannot change
    database->setParams(parameterLines(parameters));
    attach(*database, host);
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
