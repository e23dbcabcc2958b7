// Handlers of the editable tax columns of a rule grid: the typed rates and the cClassTrib list.
#include "tax/screen/rule_page.h"

#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "tax/rules/rate_calculation.h"
#include "tax/screen/rule_screen.h"

#include <QLocale>
#include <QMessageBox>

namespace vorna::tax {
namespace {

// A typed rate: Brazilian ("12,5") or plain ("12.5") notation; empty is no value.
std::optional<double> typedNumber(const engine::Value& value) {
    // A null value is no rate at all, so the field is later cleared rather than set to zero.
    if (value.isNull())
        return std::nullopt;
    // Numbers the editor already holds as numbers skip the text parsing.
    if (value.type() == engine::ValueType::Integer || value.type() == engine::ValueType::Float)
        return value.toDouble();
    const QString text = QString::fromStdString(value.toText()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Brazilian notation is tried first, so "12,5" gives 12.5. Only when it fails is the C locale
    // tried, which takes the plain "12.5".
    double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return engine::Value(text.toStdString()).toDouble(); // raises the conversion error
    return v;
}

} // namespace

// Outside an edit the typed value is left untouched and no rate is recalculated. Inside one, the
// dependent rates are recalculated from the typed number before the cell's value is replaced, and
// an empty entry counts as 0.0 for that recalculation.
void RulePage::aliquotaValidate(const QString& rateField, engine::Value& value) {
    if (!editing())
        return;
    const std::optional<double> typed = typedNumber(value);
    recalculateRates(tax_, *query_, rateField, typed.value_or(0.0));
    // An empty entry becomes a null of the Float type, not an untyped null, so the rate field
    // keeps its numeric kind.
    value = typed ? engine::Value(*typed) : engine::Value::null(engine::ValueType::Float);
}

void RulePage::cClassTribValidate(const engine::Value& key) {
    // Nothing is filled outside an edit, for an empty key, or when the page was given no
    // cClassTrib list.
    if (!editing() || key.isNull() || !cClassiTrib_)
        return;
    // A key that is not in the list leaves the row's tax fields as they were.
    if (!cClassiTrib_->locate("ID_CCLASSTRIB", key))
        return;
    if (cClassiTrib_->fieldByName("VIGENTE").asString() != "Sim") {
        QMessageBox box(
            QMessageBox::Warning, QStringLiteral("Atenção"),
            QStringLiteral("O código [ %1 ] da Classificação Tributária selecionada não "
                           "está vigente. Por favor, selecione uma Classificação ativa.")
                .arg(cClassiTrib_->fieldByName("CCLASS_TRIB").asString()),
            QMessageBox::Ok, screen_.screenWidget());
        box.exec();
        // The user sees the reason before the silent abort, so the abort needs no message of its
        // own.
        dataset::abortSilently();
    }
    auto from = [this](const char* name) { return cClassiTrib_->fieldByName(name); };
    query_->fieldByName(field::IdCClassTrib).setAsInteger(from("ID_CCLASSTRIB").asInteger());
    query_->fieldByName(field::Cst).setValue(from("CODIGO_SIT_TRIBUTARIA_IBSCBS").value());
    query_->fieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").setValue(from("DESCRICAO_CST").value());
    query_->fieldByName("REDUTOR_BASE_CALCULO_IBS")
        .setValue(from("REDUTOR_BASE_CALCULO_IBS").value());
    // A single-phase classification (MONOFASICA = 1) takes base 2, described as "Valor ad rem".
    // Any other value takes base 1, "Valor Operação".
    const qint64 base = from("MONOFASICA").asInteger() == 1 ? 2 : 1;
    query_->fieldByName(field::BaseCalculo).setAsInteger(base);
    query_->fieldByName(field::DescricaoBase)
        .setAsString(base == 2 ? QStringLiteral("Valor ad rem") : QStringLiteral("Valor Operação"));
    query_->fieldByName(field::AliquotaReducao).setValue(from("ALIQUOTA_REDUCAO").value());
    // The rates are recalculated only after every field has been copied from the list, so the
    // calculation sees the new reduction and base.
    recalculateRates(tax_, *query_, field::IdCClassTrib);
}

void RulePage::cClassTribCloseUp() {
    // After the list closes, the cursor moves to the first typed rate without taking the keyboard
    // focus. A tax with no typed rates leaves the cursor where it is.
    if (!tax_.typedRates.empty())
        focusColumn(tax_.typedRates.front().field, false);
}

} // namespace vorna::tax
