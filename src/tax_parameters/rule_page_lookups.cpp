// Handlers of the key columns of a rule grid: the state, municipality and classification
// searches, the typed state, and the activity list.
#include "tax_parameters/rule_page.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/messages.h"
#include "session/helper_routines.h"
#include "tax_parameters/global_search.h"
#include "tax_parameters/lookup_statements.h"
#include "tax_parameters/rule_screen.h"

namespace vorna::tax {
namespace {

// Passed as the last argument of every search opened here.
constexpr int kContendo = 3;

} // namespace

void RulePage::wireLookups() {
    // Each handler is attached only if the grid has that column.
    if (auto* c = column(field::UfDestino)) {
        c->onButtonClick = [this](int) { ufButtonClick(); };
        c->onValidate = [this](int, engine::Value& value) { ufValidate(value); };
    }
    if (auto* c = column(field::MunicipioDestino))
        c->onButtonClick = [this](int) { municipioButtonClick(); };
    if (auto* c = column(field::IdClassificacao))
        c->onButtonClick = [this](int) { classificacaoButtonClick(); };
    if (auto* c = column(field::IdCnae)) {
        c->onInitPopup = [this] { cnaeInitPopup(); };
        c->onCloseUp = [this](int, const engine::Value&) { cnaeCloseUp(); };
    }
}

void RulePage::limpaMunicipio() {
    query_->fieldByName(field::MunicipioDestino).clear();
    query_->fieldByName(field::DescricaoMunicipio).clear();
}

void RulePage::ufButtonClick() {
    // Searches do nothing while the row is not being edited, and a null result means nothing was
    // picked.
    if (!editando())
        return;
    const engine::Value uf = pesquisaGlobal(sql::ufSearch(), 1, kContendo);
    if (uf.isNull())
        return;
    const QString picked = QString::fromStdString(uf.toText());
    dataset::Field current = query_->fieldByName(field::UfDestino);
    // The municipality is cleared only when a different state replaces a non-empty one; picking
    // the same state keeps it.
    if (!current.asString().isEmpty() && current.asString() != picked)
        limpaMunicipio();
    current.setAsString(picked);
}

void RulePage::ufValidate(engine::Value& value) {
    // Typed text is trimmed and uppercased before comparing and looking up, so " sp " becomes
    // "SP".
    const QString typed =
        value.isNull() ? QString() : QString::fromStdString(value.toText()).trimmed().toUpper();
    // Any change from the stored state, clearing it included, drops the municipality.
    if (typed != query_->fieldByName(field::UfDestino).asString())
        limpaMunicipio();
    const engine::Value found =
        typed.isEmpty() ? engine::Value()
                        : session::BuscaValorCampo(QStringLiteral("VORNA_MAT.ESTADO"),
                                                   QStringLiteral("UF"), QStringLiteral("UF"),
                                                   QString(), engine::Value(typed.toStdString()));
    // A state not found in VORNA_MAT.ESTADO, or an empty one, becomes a null text value, so an
    // unknown state is emptied rather than kept.
    value = found.isNull() ? engine::Value::null(engine::ValueType::Text) : found;
}

void RulePage::municipioButtonClick() {
    if (!editando())
        return;
    const QString uf = query_->fieldByName(field::UfDestino).asString();
    // The city search is filtered by the row's state, so a state is needed first.
    if (uf.isEmpty()) {
        ui::showInformation(
            QStringLiteral("É necessário informar a UF antes de pesquisar o municipio!"),
            screen_.screenWidget());
        return;
    }
    const engine::Value key = pesquisaGlobal(sql::cidadeSearch(uf), 3, kContendo);
    if (key.isNull())
        return;
    const engine::Value name = valorPorChave(sql::cidadeNome(), QStringLiteral("id_cidade"), key);
    // The key and the name looked up for it by id_cidade are written together.
    query_->fieldByName(field::MunicipioDestino).setAsFloat(key.toDouble());
    query_->fieldByName(field::DescricaoMunicipio).setValue(name);
}

void RulePage::classificacaoButtonClick() {
    if (!editando())
        return;
    const engine::Value key = pesquisaGlobal(sql::classificacaoSearch(), 5, kContendo);
    if (key.isNull())
        return;
    const engine::Value code =
        valorPorChave(sql::classificacaoCodigo(), QStringLiteral("id_classificacao_fiscal"), key);
    // Likewise, the classification stores its key together with the NCM code read for it.
    query_->fieldByName(field::IdClassificacao).setAsFloat(key.toDouble());
    query_->fieldByName(field::CodigoNcm).setValue(code);
}

void RulePage::cnaeInitPopup() {
    if (!cnae_)
        return;
    // The list is closed and reopened each time it drops down, so it is read again.
    cnae_->close();
    cnae_->open();
}

void RulePage::cnaeCloseUp() {
    if (!editando())
        return;
    dataset::Field nivel = query_->fieldByName(field::Nivel);
    // With no level chosen, focus stays where it is.
    if (nivel.asString().isEmpty())
        return;
    const auto entry = tax_.levels.entry(nivel.asInteger());
    const bool usesClassification = entry && entry->use(RuleKey::Classification) != KeyUse::NotUsed;
    // Focus moves to the classification column when the row's level uses it, otherwise to the
    // start date; a level missing from the table counts as not using it.
    focaColuna(usesClassification ? QStringLiteral("ID_CLASSIFICACAO_FISCAL")
                                  : QStringLiteral("DATA_INICIAL_VIGENCIA"),
               false);
}

} // namespace vorna::tax
