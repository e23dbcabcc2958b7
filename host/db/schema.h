// Tables, views and indexes of the host database.
#pragma once

#include "platform/engine/connection.h"

namespace vorna::hostdb {

void createSchema(engine::Connection& connection);

} // namespace vorna::hostdb
