// Handlers of the key columns of a rule grid: the state, municipality and classification
// searches, the typed state, and the activity list.
#include "tax/screen/rule_page.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/messages.h"
#include "tax/screen/key_searches.h"
#include "tax/screen/rule_screen.h"

namespace vorna::tax {

// Each handler is attached only when the grid has that column; the state column gets both a search
// button and validation of typed text, and the activity column gets a popup and a close-up handler
// instead of a button.
void RulePage::wireLookups() {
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

// Clears the municipality key and its description together, so a municipality never stays on a row
// after its state is replaced.
void RulePage::clearMunicipality() {
    query_->fieldByName(field::MunicipioDestino).clear();
    query_->fieldByName(field::DescricaoMunicipio).clear();
}

// Nothing happens outside editing or when the search returns no pick. The municipality is cleared
// only when a different state replaces a non-empty one, so picking the same state again, or a
// first state, keeps it.
void RulePage::ufButtonClick() {
    if (!editing())
        return;
    const std::optional<QString> uf = searchState();
    if (!uf)
        return;
    const QString& picked = *uf;
    dataset::Field current = query_->fieldByName(field::UfDestino);
    if (!current.asString().isEmpty() && current.asString() != picked)
        clearMunicipality();
    current.setAsString(picked);
}

// Typed text is trimmed and uppercased, so " sp" becomes "SP" before the comparison. Any
// difference from the stored state, null included, clears the municipality, even when the text is
// then not found. The cell gets existingState's result, or a text null when that result is empty.
void RulePage::ufValidate(engine::Value& value) {
    const QString typed =
        value.isNull() ? QString() : QString::fromStdString(value.toText()).trimmed().toUpper();
    if (typed != query_->fieldByName(field::UfDestino).asString())
        clearMunicipality();
    const QString found = existingState(typed);
    value = found.isEmpty() ? engine::Value::null(engine::ValueType::Text)
                            : engine::Value(found.toStdString());
}

// A municipality search needs the row's state: without one, an information message shows and no
// search runs.
void RulePage::municipioButtonClick() {
    if (!editing())
        return;
    const QString uf = query_->fieldByName(field::UfDestino).asString();
    if (uf.isEmpty()) {
        ui::showInformation(municipioSemUf(), screen_.screenWidget());
        return;
    }
    const std::optional<KeyPick> city = searchMunicipality(uf);
    if (!city)
        return;
    // The pick's key is stored as a float, and its shown text goes into the description field.
    query_->fieldByName(field::MunicipioDestino).setAsFloat(city->key.toDouble());
    query_->fieldByName(field::DescricaoMunicipio).setValue(city->shown);
}

void RulePage::classificacaoButtonClick() {
    if (!editing())
        return;
    // Same pattern as the municipality: the key goes into the classification id, and the shown
    // text into the NCM code field.
    const std::optional<KeyPick> classification = searchClassification();
    if (!classification)
        return;
    query_->fieldByName(field::IdClassificacao).setAsFloat(classification->key.toDouble());
    query_->fieldByName(field::CodigoNcm).setValue(classification->shown);
}

// Closing and reopening the activity dataset makes each drop-down read the list again. Nothing
// happens when there is no such dataset.
void RulePage::cnaeInitPopup() {
    if (!cnae_)
        return;
    cnae_->close();
    cnae_->open();
}

// After an activity is chosen, the column focus moves to the classification when the row's level
// uses that key. Otherwise, or when the level has no entry, it moves to the start date. Nothing
// happens outside editing or with an empty level, and the grid is not given keyboard focus.
void RulePage::cnaeCloseUp() {
    if (!editing())
        return;
    dataset::Field nivel = query_->fieldByName(field::Nivel);
    if (nivel.asString().isEmpty())
        return;
    const auto entry = tax_.levels.entry(nivel.asInteger());
    const bool usesClassification = entry && entry->use(RuleKey::Classification) != KeyUse::NotUsed;
    focusColumn(usesClassification ? QStringLiteral("ID_CLASSIFICACAO_FISCAL")
                                   : QStringLiteral("DATA_INICIAL_VIGENCIA"),
                false);
}

} // namespace vorna::tax
