// Reading a published table for the import: the kind is told by the content, never by the
// file's name, and a file is checked whole before anything is compared or written.
#pragma once

#include "import_tables.h"

#include <stdexcept>
#include <string>

namespace vorna::hostdb::import {

// A refusal for the user, in Portuguese, naming the file and what is wrong with it.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and checks one file; throws ImportError when it cannot be read, is malformed or is
// none of the official tables.
OfficialFile readOfficialFile(const std::string& path);

} // namespace vorna::hostdb::import
