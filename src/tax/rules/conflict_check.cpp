/*
 * Builds a conflict candidate from a rule row and asks the database whether another rule clashes
 * with it. keysOf marks which of the candidate's keys take part, the tax description writes the
 * matching statement, and every key plus a date range is bound to a fresh query on the shared
 * connection. The range comes from the edited row or starts on the server's current date.
 */
#include "tax/rules/conflict_check.h"

#include "platform/dataset/query.h"
#include "session/database_alias.h"
#include "session/helper_routines.h"

#include <memory>

namespace vorna::tax {
namespace {

// The date alone, without a time of day, so it compares as a whole day.
engine::Value dateOnly(const QDate& d) {
    return engine::DateTime::fromParts(d.year(), d.month(), d.day());
}

// The keys the candidate has: each of them is also asked as a plain equality (see
// sql::ConflictKeys).
sql::ConflictKeys keysOf(const ConflictCandidate& candidate) {
    // State "X", like an empty state, counts as no state key; a zero identifier counts as absent.
    return {.state = !candidate.state.isEmpty() && candidate.state != QLatin1String("X"),
            .municipality = candidate.municipality != 0,
            .activity = candidate.activity != 0,
            .classification = candidate.classification != 0};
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
    query->setSql(tax.conflictSql(keysOf(candidate)));
    // All six parameters are bound whether or not the statement built from the keys names them.
    query->setParam("ID_PARAMETROS", candidate.key);
    query->setParam("NIVEL", static_cast<std::int64_t>(candidate.level));
    query->setParam("UF_DESTINO", candidate.state.toStdString());
    query->setParam("MUNICIPIO_DESTINO", candidate.municipality);
    query->setParam("ID_CNAE", candidate.activity);
    query->setParam("ID_CLASSIFICACAO_FISCAL", candidate.classification);

    engine::Value first = engine::Value::null(engine::ValueType::DateTime);
    engine::Value last = engine::Value::null(engine::ValueType::DateTime);
    // From the edited row a missing start date becomes the server's current date and a missing end
    // date stays null, meaning no last day.
    if (period.source == "N" && period.row) {
        dataset::Field inicial = period.row->fieldByName(field::DataInicial);
        first = dateOnly(inicial.isNull() ? session::DataHoraServidor().date()
                                          : inicial.asDateTime().date());
        dataset::Field final_ = period.row->fieldByName(field::DataFinal);
        if (!final_.isNull())
            last = dateOnly(final_.asDateTime().date());
    } else {
        // Any other source, or no row: the server's current date with no last day.
        first = dateOnly(session::DataHoraServidor().date());
    }
    query->setParam("DATA_INI", first);
    query->setParam("DATA_FIM", last);

    query->open();
    // The answer is taken before the query is closed.
    const bool found = !query->isEmpty();
    query->close();
    return found;
}

} // namespace vorna::tax
