// Salted hash of a role password; the catalog keeps only this.
#pragma once

#include <string>

namespace vorna::engine {

std::string passwordHash(const std::string& salt, const std::string& password);
std::string newSalt();

} // namespace vorna::engine
