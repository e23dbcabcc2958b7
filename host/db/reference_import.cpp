/*
 * Imports new versions of the official tables in two phases. First every file is read and checked,
 * before the database is touched. Then each table is compared with what is stored, and the drift
 * is either only reported (dry run) or written in one transaction. Shapes whose host table lacks
 * the end-of-validity column are found first. A dry run reads those tables without the column,
 * while a real run adds it before the transaction opens.
 */
#include "reference_import.h"

#include "platform/engine/transaction.h"

#include <map>
#include <set>

namespace vorna::hostdb {
namespace {

using namespace import;

// Rejects an empty list of paths. Also rejects two files that supply the same table shape, since
// each table is compared against a single version; the message names both files.
std::vector<OfficialFile> readFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        throw ImportError("Nenhum arquivo para importar.");
    std::vector<OfficialFile> files;
    std::map<const TableShape*, std::string> fileOfTable;
    for (const std::string& path : paths) {
        OfficialFile file = readOfficialFile(path);
        for (const OfficialTable& table : file.tables) {
            auto [other, added] = fileOfTable.emplace(table.shape, path);
            if (!added)
                throw ImportError("Os arquivos " + other->second + " e " + path +
                                  " trazem a mesma tabela (" + file.kind +
                                  "); importe uma versão de cada vez.");
        }
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<TableDrift> compareAll(engine::Connection& connection,
                                   const std::vector<OfficialFile>& files,
                                   const std::set<const TableShape*>& withoutEndColumn,
                                   engine::DateTime endDay) {
    std::vector<TableDrift> drifts;
    // Used keys are read once per host table name and shared by every shape stored in that table.
    std::map<std::string, std::set<std::int64_t>> usedKeys; // per host table
    for (const OfficialFile& file : files)
        for (const OfficialTable& table : file.tables) {
            auto used = usedKeys.find(table.shape->table);
            if (used == usedKeys.end())
                used = usedKeys.emplace(table.shape->table, readUsedKeys(connection, *table.shape))
                           .first;
            // A table without the end column is read without it, so a dry run never needs that
            // column to exist.
            const bool withEnd = !withoutEndColumn.contains(table.shape);
            drifts.push_back(compareTable(table, readStoredRows(connection, *table.shape, withEnd),
                                          used->second, endDay));
        }
    return drifts;
}

// Both dateOnly calls drop the time of day: an import at 15:00 gives midnight of the previous day.
engine::DateTime dayBefore(const engine::DateTime& day) {
    return engine::DateTime::fromSecondsSinceEpoch(day.dateOnly().secondsSinceEpoch() - 86400)
        .dateOnly();
}

} // namespace

ImportResult importReferenceFiles(engine::Connection& connection,
                                  const std::vector<std::string>& paths,
                                  const ImportOptions& options) {
    ImportResult result;
    // The files are read outside the try, so their errors reach the caller unwrapped.
    std::vector<OfficialFile> files = readFiles(paths);
    const engine::DateTime endDay =
        dayBefore(options.today ? *options.today : engine::DateTime::nowLocal());
    try {
        std::set<const TableShape*> withoutEndColumn;
        for (const OfficialFile& file : files)
            for (const OfficialTable& table : file.tables)
                if (!hasEndColumn(connection, *table.shape))
                    withoutEndColumn.insert(table.shape);
        if (options.dryRun) {
            result.drifts = compareAll(connection, files, withoutEndColumn, endDay);
            result.rules = findAffectedRules(connection, result.drifts);
        } else {
            for (const TableShape* shape : withoutEndColumn)
                addEndColumn(connection, *shape);
            engine::Transaction transaction(connection);
            // By this point the column exists for every shape, so no table is read without it.
            result.drifts = compareAll(connection, files, {}, endDay);
            result.rules = findAffectedRules(connection, result.drifts);
            for (const TableDrift& drift : result.drifts)
                writeDrift(connection, drift);
            transaction.commit();
            result.written = true;
        }
    } catch (const engine::Error& error) {
        if (error.isCommitOutcomeUnknown())
            throw; // it may have been written: the caller looks
        throw ImportError(std::string("O banco de dados recusou a importação; nada foi gravado. "
                                      "Detalhe técnico: ") +
                          error.what());
    }
    // Rows are cleared before each file moves into the result, which keeps only what each file was
    // read as.
    for (OfficialFile& file : files) {
        for (OfficialTable& table : file.tables)
            table.rows.clear();
        result.files.push_back(std::move(file));
    }
    return result;
}

} // namespace vorna::hostdb
