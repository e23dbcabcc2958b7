#include "session/helper_routines.h"

#include "platform/dataset/database.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/dataset/value_conversion.h"
#include "platform/engine/connection.h"
#include "platform/engine/error.h"
#include "session/database_alias.h"

#include <stdexcept>

namespace vorna::session {

namespace {

// A fresh query on the shared connection, freed when the routine returns.
struct OneValueQuery {
    dataset::Query query;
    explicit OneValueQuery(const QString& statement) {
        query.setDatabaseName(databaseAlias());
        query.setSql(statement);
    }
};

// The first column of the first row of a statement without parameters (NULL when it gives no
// row), run on the shared connection without a query object around it: the engine keeps the
// statement prepared, so a routine asked once for each row of a loop (the change stamp of bulk
// marking) costs the statement's run and little more.
engine::Value firstValue(const char* statement) {
    dataset::Database* db = dataset::Database::find(databaseAlias());
    if (!db)
        throw dataset::DataSetError("Unknown database: " + databaseAlias().toStdString());
    engine::Statement query = db->connection().prepare(statement);
    return query.step() ? query.column(0) : engine::Value();
}

// Upper-cases only the letters a to z; accented letters keep their case.
QString upperAsciiLetters(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return text;
}

} // namespace

engine::Value serverClock() {
    const engine::Value value = firstValue("SELECT SYSDATE \"Data\" FROM DUAL");
    return value.isNull() ? engine::Value::null(engine::ValueType::DateTime)
                          : engine::Value(value.toDateTime());
}

QDateTime DataHoraServidor() {
    const engine::Value value = serverClock();
    return value.isNull() ? QDateTime() : dataset::toQDateTime(value.toDateTime());
}

QString UsuarioBanco() {
    return dataset::textOf(firstValue("select user \"USER\" from dual"));
}

double ProximoValorSequence(const QString& nome) {
    const QString name = nome.trimmed();
    try {
        OneValueQuery q(QStringLiteral("SELECT ") + name +
                        QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.query.open();
        return q.query.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception& error) {
        // A write lock held elsewhere is no missing sequence: its own message says what to do.
        if (const auto* engineError = dynamic_cast<const engine::Error*>(&error);
            engineError && engineError->isBusy())
            throw;
        // Any other cause: callers see the one message about the sequence.
        throw std::runtime_error(
            (QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!")).toStdString());
    }
}

engine::Value CodigoEmpresaAtual() {
    OneValueQuery q(QStringLiteral("select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual"));
    q.query.open();
    const qint64 value = q.query.fieldByName(QStringLiteral("EMPRESA")).asInteger();
    return engine::Value(static_cast<std::int64_t>(static_cast<std::int32_t>(value)));
}

QString RazaoSocialEmpresa(double codigo) {
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    OneValueQuery q(QStringLiteral(
        "select RAZAO_SOCIAL NOME from VORNA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.query.setParam(QStringLiteral("empresa"), codigo);
    q.query.open();
    const QString name =
        q.query.isEmpty() ? QString() : q.query.fieldByName(QStringLiteral("NOME")).asString();
    q.query.close();
    return upperAsciiLetters(name);
}

engine::Value BuscaValorCampo(const QString& tabela, const QString& campo,
                              const QString& campoChave, const QString& condicao,
                              const engine::Value& valorChave) {
    dataset::Query query;
    query.setDatabaseName(databaseAlias());
    QStringList lines{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
                      QStringLiteral(" WHERE ") + campoChave + QStringLiteral(" = :1")};
    if (!condicao.isEmpty())
        lines << QStringLiteral("AND (") + condicao + QLatin1Char(')');
    query.setSql(lines);
    query.setParam(QStringLiteral("1"), engine::Value(valorChave.toText()));
    query.open();
    if (query.isEmpty())
        return engine::Value();
    query.first();
    return query.field(0).value();
}

} // namespace vorna::session
