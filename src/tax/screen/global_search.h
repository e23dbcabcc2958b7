// The screen's pick-lists: the module's global search dialog over one statement, with the search
// panel and no initial order. Returns the chosen row's value of column `resultField`, or Null.
#pragma once

#include "platform/engine/value.h"

#include <QString>
#include <QStringList>

namespace vorna::tax {

engine::Value pesquisaGlobal(const QString& sql, int resultField, int defaultOperator);

// The first column of the first row of a look-up by key (`name` bound to `key`), or Null.
engine::Value valueByKey(const QStringList& sql, const QString& name, const engine::Value& key);

} // namespace vorna::tax
