// Loads the official reference tables into the host database, whole or a chosen sample.
#pragma once

#include "platform/engine/connection.h"

#include <string>

namespace vorna::hostdb {

enum class ReferenceData;

void loadReferenceData(engine::Connection& connection, const std::string& dataDirectory,
                       ReferenceData which);

} // namespace vorna::hostdb
