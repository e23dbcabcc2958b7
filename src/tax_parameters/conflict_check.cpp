#include "tax_parameters/conflict_check.h"

#include "platform/dataset/query.h"
#include "session/database_alias.h"
#include "session/helper_routines.h"

#include <memory>
#include <utility>

namespace vorna::tax {
namespace {

engine::Value dateOnly(const QDate& d) {
    return engine::DateTime::fromParts(d.year(), d.month(), d.day());
}

// The conflict query asks for the level and, for each key, "empty, or equal": written so, no
// index serves it and every rule of the level is read. For each key the candidate has, the rows
// the query can return are exactly those whose key equals it; saying so as a plain equality as
// well lets the database go to those rows through an index. The rows found are the same.
QStringList indexedKeys(const TaxDescription& tax, const ConflictCandidate& candidate) {
    const QString first = tax.conflictSql.value(0).trimmed(); // "select pi.*"
    const QString alias = first.mid(first.indexOf(' ') + 1).section('.', 0, 0);
    QStringList lines;
    const QString state = candidate.state;
    if (!state.isEmpty() && state != QLatin1String("X"))
        lines << QString("    and %1.uf_destino = :uf_destino").arg(alias);
    const std::pair<const char*, double> keys[] = {
        {"municipio_destino", candidate.municipality},
        {"id_cnae", candidate.activity},
        {"id_classificacao_fiscal", candidate.classification}};
    for (const auto& [column, value] : keys)
        if (value != 0)
            lines << QString("    and %1.%2 = :%2").arg(alias, QLatin1String(column));
    return lines;
}

} // namespace

ConflictCandidate candidateFromRow(const TaxDescription& tax, dataset::Query& row) {
    ConflictCandidate c;
    c.level = row.fieldByName(field::Nivel).asInteger();
    c.state = row.fieldByName(field::UfDestino).asString();
    c.key = row.fieldByName(tax.keyField).asFloat();
    c.municipality = row.fieldByName(field::MunicipioDestino).asFloat();
    c.activity = row.fieldByName(field::IdCnae).asFloat();
    c.classification = row.fieldByName(field::IdClassificacao).asFloat();
    return c;
}

bool ruleInConflict(const TaxDescription& tax, const ConflictCandidate& candidate,
                    const ConflictPeriod& period) {
    auto query = std::make_unique<dataset::Query>();
    query->setDatabaseName(session::databaseAlias());
    query->setSql(tax.conflictSql + indexedKeys(tax, candidate));
    query->setParam("ID_PARAMETROS", candidate.key);
    query->setParam("NIVEL", static_cast<std::int64_t>(candidate.level));
    query->setParam("UF_DESTINO", candidate.state.toStdString());
    query->setParam("MUNICIPIO_DESTINO", candidate.municipality);
    query->setParam("ID_CNAE", candidate.activity);
    query->setParam("ID_CLASSIFICACAO_FISCAL", candidate.classification);

    engine::Value first = engine::Value::null(engine::ValueType::DateTime);
    engine::Value last = engine::Value::null(engine::ValueType::DateTime);
    if (period.source == "N" && period.row) {
        dataset::Field inicial = period.row->fieldByName(field::DataInicial);
        first = dateOnly(inicial.isNull() ? session::DataHoraServidor().date()
                                          : inicial.asDateTime().date());
        dataset::Field final_ = period.row->fieldByName(field::DataFinal);
        if (!final_.isNull())
            last = dateOnly(final_.asDateTime().date());
    } else {
        first = dateOnly(session::DataHoraServidor().date());
    }
    query->setParam("DATA_INI", first);
    query->setParam("DATA_FIM", last);

    query->open();
    const bool found = !query->isEmpty();
    query->close();
    return found;
}

} // namespace vorna::tax
