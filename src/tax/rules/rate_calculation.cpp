/*
 * Recomputes the derived rate columns of a rule row, sending each arithmetic step to the database
 * as a one-row query. recalculateRates reads the rates and the reduction from the row and
 * substitutes the value just typed for the column that triggered it. It writes each result back
 * before reading it again, using effectiveRate and addRates, which both go through oneRowValue.
 */
#include "tax/rules/rate_calculation.h"

#include "platform/dataset/query.h"
#include "session/database_alias.h"
#include "tax/rules/rule_statements.h"

#include <memory>

namespace vorna::tax {
namespace {

// Opens the statement with two named parameters on the session's database and reads the VALOR
// column of the row it lands on; every call builds and opens its own query.
double oneRowValue(const QString& text, const QString& first, double a, const QString& second,
                   double b) {
    auto query = std::make_unique<dataset::Query>();
    query->setDatabaseName(session::databaseAlias());
    query->setSql(text);
    query->setParam(first, a);
    query->setParam(second, b);
    query->open();
    const double v = query->fieldByName("VALOR").asFloat();
    query->close();
    return v;
}

} // namespace

double effectiveRate(double aliquota, double reducao) {
    return oneRowValue(sql::effectiveRate(), "ALIQUOTA", aliquota, "ALIQUOTA_REDUCAO", reducao);
}

double addRates(double aliquotaUf, double aliquotaMunicipio) {
    return oneRowValue(sql::rateSum(), "ALIQUOTA_UF", aliquotaUf, "ALIQUOTA_MUNICIPIO",
                       aliquotaMunicipio);
}

void recalculateRates(const TaxDescription& tax, dataset::Query& row, const QString& trigger,
                      std::optional<double> typed) {
    // Only a row in insert or edit state can take new values, so a browsing row is left unchanged.
    const auto state = row.state();
    if (state != dataset::DataSetState::Insert && state != dataset::DataSetState::Edit)
        return;
    auto get = [&](const char* name) { return row.fieldByName(name).asFloat(); };
    auto set = [&](const char* name, double v) { row.fieldByName(name).setAsFloat(v); };
    const bool classTrib = trigger == field::IdCClassTrib;

    if (tax.tax == Tax::CBS) {
        // After ID_CCLASSTRIB the rate is read from the row even if a typed value was passed,
        // since a typed value belongs to a rate column.
        const double aliquota = classTrib ? get("ALIQUOTA") : typed.value_or(get("ALIQUOTA"));
        set("ALIQUOTA_EFETIVA", effectiveRate(aliquota, get("ALIQUOTA_REDUCAO")));
        return;
    }

    const bool ufTyped = trigger == "ALIQUOTA_UF";
    // The writes below run in order: the total effective rate adds the two effective columns just
    // written, so it must come after them.
    const bool municipioTyped = trigger == "ALIQUOTA_MUNICIPIO";
    // A typed value replaces only the column named by the trigger: with trigger ALIQUOTA_UF and
    // typed 18, uf is 18 while municipio is read from the row.
    const double uf = ufTyped && typed ? *typed : get("ALIQUOTA_UF");
    const double municipio = municipioTyped && typed ? *typed : get("ALIQUOTA_MUNICIPIO");
    set("ALIQUOTA_TOTAL", addRates(uf, municipio));
    // Typing the municipal rate keeps the state's effective rate as it is.
    if (!municipioTyped)
        set("ALIQUOTA_UF_EFETIVA", effectiveRate(uf, get("ALIQUOTA_REDUCAO")));
    set("ALIQUOTA_MUNICIPIO_EFETIVA", effectiveRate(municipio, get("ALIQUOTA_REDUCAO")));
    set("ALIQUOTA_TOTAL_EFETIVA",
        addRates(get("ALIQUOTA_UF_EFETIVA"), get("ALIQUOTA_MUNICIPIO_EFETIVA")));
}

} // namespace vorna::tax
