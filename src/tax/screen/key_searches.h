// The searches of the rule keys, shared by the rule grids and the simulation window: state,
// municipality within a state and fiscal classification through the module's global search
// dialog, and a typed state checked against the states table.
#pragma once

#include "platform/engine/value.h"

#include <QString>

#include <optional>

namespace vorna::tax {

// A picked key and the text that stands for it on the screen.
struct KeyPick {
    engine::Value key;
    engine::Value shown; // the municipality's name, the classification's NCM (or NBS) code
};

// The state picked in the search; nothing when the search was cancelled.
std::optional<QString> searchState();
// The typed state as stored (upper case) when it exists; empty otherwise.
QString existingState(const QString& typed);
// The municipalities of `uf` (which must not be empty).
std::optional<KeyPick> searchMunicipality(const QString& uf);
// The classifications valid today.
std::optional<KeyPick> searchClassification();

// Shown instead of the municipality search while no state is known.
QString municipioSemUf();
// Why the municipality picked was taken away when the state changed to `uf` (empty: none).
QString municipioRetirado(const QString& municipio, const QString& uf);

} // namespace vorna::tax
