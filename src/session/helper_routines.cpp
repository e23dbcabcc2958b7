#include "session/helper_routines.h"

#include "platform/dataset/query.h"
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

// Upper-cases only the letters a to z; accented letters keep their case.
QString upperAsciiLetters(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return text;
}

} // namespace

QDateTime DataHoraServidor() {
    OneValueQuery q(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.query.open();
    const QDateTime value = q.query.fieldByName(QStringLiteral("Data")).asDateTime();
    q.query.close();
    return value;
}

QString UsuarioBanco() {
    OneValueQuery q(QStringLiteral("select user \"USER\" from dual"));
    q.query.open();
    return q.query.fieldByName(QStringLiteral("USER")).asString();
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
