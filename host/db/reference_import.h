// Import of new versions of the official tables into an existing host database: codes are
// matched by their published code, the keys rules hold never change, a code the new version
// no longer lists is ended (never deleted), changed fields are updated and new codes added.
#pragma once

#include "import_drift.h"
#include "import_files.h"
#include "import_store.h"

#include "platform/engine/connection.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorna::hostdb {

struct ImportOptions {
    // Compute and report the drift only; nothing is written.
    bool dryRun = false;
    // The day of the import (default: today); ended codes are valid up to the day before.
    std::optional<engine::DateTime> today;
};

struct ImportResult {
    std::vector<import::OfficialFile> files; // what each file was read as (without its rows)
    std::vector<import::TableDrift> drifts;  // in the order they are written
    std::vector<import::AffectedRule> rules; // rules holding a code that the import ends
    bool written = false;
};

// Reads and checks every file first, then compares and (unless a dry run) writes everything in
// one transaction. Throws import::ImportError, with a message in Portuguese, for a file that
// cannot be imported or a failure of the database; then nothing has been written. A connection
// lost while the commit was answered throws the engine's error of unknown outcome instead.
ImportResult importReferenceFiles(engine::Connection& connection,
                                  const std::vector<std::string>& paths,
                                  const ImportOptions& options = {});

// The drift in Portuguese: per table the codes added, changed field by field and ended, then the
// rules per tax that hold an ended code, and whether it was written.
void printImportReport(std::ostream& out, const ImportResult& result);

} // namespace vorna::hostdb
