/*
 * Builds the module's data module and runs its session statements on the shared connection. The
 * constructor creates the components, gives the connection its parameter list from the connection
 * settings, keeps the role password and any refusal, installs the after-connect hook, then loads
 * the translation file. Each own login then runs, in order, the refusal check, the role statement
 * (with the password hidden from errors), the NLS call and the company call. The module-global
 * pointer is a plain pointer that the load step and the destructor set and clear.
 */
#include "session/data_module.h"

#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/messages.h"
#include "platform/ui/module_application.h"
#include "session/connection_settings.h"
#include "session/database_alias.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

namespace vorna::session {

namespace {

// Plain pointers and function-local statics only: the load step runs while the library's
// static objects are still being initialised.
TDataModule_Library* g_dataModule = nullptr;

// A function-local static, so it exists before first use during the load step; only
// setTranslationFolderForTesting changes it.
QString& translationFolder() { // empty: the executable's folder
    static QString folder;
    return folder;
}

// The role password goes into the statement as a quoted identifier, so that no character of
// it can change the statement.
QString quotedIdentifier(const QString& text) {
    // Each double quote is doubled and the whole is wrapped in quotes: ab"c becomes "ab""c".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// An error of the role statement may quote the statement; the password never leaves here.
std::string withoutSecret(std::string message, const QString& secret) {
    // With an empty secret there is nothing to hide, and an empty pattern would be found at every
    // position.
    if (secret.isEmpty())
        return message;
    QString quoted = secret;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\"")); // as written in the statement
    // Both spellings are hidden, the doubled-quote form first: a password a"b appears in the
    // statement as a""b.
    for (const QString& form : {quoted, secret}) {
        const std::string hidden = form.toStdString();
        for (size_t at = message.find(hidden); at != std::string::npos;
             at = message.find(hidden, at))
            message.replace(at, hidden.size(), "********");
    }
    return message;
}

// The company of the parameter list, read with the module's decimal conventions (comma).
double companyFromParameter(const QString& text) {
    bool ok = false;
    // Brazilian Portuguese reads "1,5" as 1.5; an empty or unparsable text, such as an empty
    // DEFAULT COMPANY, gives company 1.
    const double value = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
    return ok ? value : 1.0;
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main = new ui::LanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    Database1 = new dataset::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setDatabaseName(databaseAlias());
    cxLocalizer = new ui::Localizer(this);
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));

    // The settings file is read once, here; changes to it reach only a data module created later.
    const ConnectionSettings settings = readConnectionSettings();
    Database1->setParams(builtInParameterList(settings));
    rolePassword_ = settings.rolePassword;
    settingsRefusal_ = settings.refusal;
    // The hook captures this object; the destructor clears it before closing the connection.
    Database1->afterConnect = [this](dataset::Database& sender) { Database1AfterConnect(sender); };

    DataModuleCreate();
}

// The global is cleared only when it still names this object, so destroying another instance
// leaves it alone.
TDataModule_Library::~TDataModule_Library() {
    if (g_dataModule == this)
        g_dataModule = nullptr;
    Database1->afterConnect = nullptr;
    Database1->close();
}

void TDataModule_Library::setTranslationFolderForTesting(const QString& folder) {
    translationFolder() = folder;
}

void TDataModule_Library::DataModuleCreate() {
    ui::installPortugueseTranslations();
    // An empty test folder means the folder of the running executable.
    const QString folder = translationFolder().isEmpty() ? QCoreApplication::applicationDirPath()
                                                         : translationFolder();
    const QString path = folder + QStringLiteral("/traducaodevexpress.ini");
    // Without the file the localizer stays inactive and the built-in texts are used.
    if (!QFileInfo::exists(path))
        return;
    try {
        cxLocalizer->loadFromFile(path);
        const int count = static_cast<int>(cxLocalizer->languages().size());
        // With two or more languages index 1 is chosen, with one language index 0, and with none
        // count - 1 gives -1.
        cxLocalizer->setLanguageIndex(count > 1 ? 1 : count - 1);
        cxLocalizer->setActive(true);
    } catch (...) {
        // Start-up goes on with the built-in texts; the application object reports the error.
        ui::ModuleApplication::instance().handleException(std::current_exception());
    }
}

void TDataModule_Library::Database1AfterConnect(dataset::Database& sender) {
    // The refusal is raised before any statement runs, so no role is set for that login.
    if (!settingsRefusal_.isEmpty())
        throw engine::Error(settingsRefusal_.toStdString());
    dataset::Query query;
    query.setDatabaseName(databaseAlias());
    query.setSql(QStringLiteral("SET ROLE VORNA_USER IDENTIFIED BY ") +
                 quotedIdentifier(rolePassword_));
    try {
        query.execSql();
    } catch (const engine::Error& e) {
        query.setSql(QString());
        throw engine::Error(withoutSecret(e.what(), rolePassword_), e.code());
    }
    // The NLS and company calls run only after the role statement has succeeded.
    query.setSql(QStringLiteral("BEGIN VORNA.SET_NLS_PARAMETERS; END;"));
    query.execSql();
    query.setSql(QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;"));
    // The company comes from the connection's DEFAULT COMPANY parameter, which DBSync may have
    // replaced.
    query.setParam(QStringLiteral("empresa"),
                   companyFromParameter(sender.paramValue(QStringLiteral("DEFAULT COMPANY"))));
    query.execSql();
}

// Runs the same package call as the after-connect hook, with a company chosen by the caller.
void TDataModule_Library::SetEmpresa(double codigo) {
    dataset::Query query;
    query.setDatabaseName(databaseAlias());
    query.setSql(QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;"));
    query.setParam(QStringLiteral("empresa"), codigo);
    query.execSql();
}

QString TDataModule_Library::LeParametrosSessao() {
    dataset::Query query;
    query.setDatabaseName(databaseAlias());
    query.setSql(QStringLiteral(
        "select * from vorna.vorna_session where name like '*BDE*%' order by n_value"));
    query.open();
    QString text;
    for (query.first(); !query.eof(); query.next()) {
        QString name = query.fieldByName(QStringLiteral("NAME")).asString();
        // Removes every "*BDE*" in the name: a row "*BDE*USER NAME" with C_VALUE X gives the line
        // "USER NAME=X".
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        text += name + QLatin1Char('=') + query.fieldByName(QStringLiteral("C_VALUE")).asString() +
                QStringLiteral("\r\n");
    }
    query.close();
    // The delete uses the select's pattern, so the rows just returned are the ones removed.
    query.setSql(QStringLiteral("delete vorna.vorna_session where name like '*BDE*%'"));
    query.execSql();
    return text;
}

TDataModule_Library* DataModule_Library() {
    return g_dataModule;
}

void setDataModule_Library(TDataModule_Library* dataModule) {
    g_dataModule = dataModule;
}

} // namespace vorna::session
