// A fresh host database in a temporary folder for one test.
//
// Sample mode holds the schema, routines, sequences, levels, the configuration row, company 1,
// every state and CST/cClassTrib row, and a handful of municipalities, CNAE and NCM/NBS rows
// (São Paulo 3550308, Campinas 3509502, Rio de Janeiro 3304557, Niterói 3303302, Belo Horizonte
// 3106200, Brasília 5300108; CNAE 1011201, 4711302, 4930202, 6201501; NCM 0201.10.00,
// 0101.21.00, 0207.11.00, 1006.30.21, 2202.10.00; NBS 1.0101.11.00, 1.1403.10.00).
// Full mode holds every row of the official tables. Each mode is built once per test binary
// into a template file that every TempDatabase copies, so a test pays only a file copy.
#pragma once

#include "platform/engine/connection.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace vorna::testing {

enum class HostData { Sample, Full };

struct TempDatabaseOptions {
    HostData data = HostData::Sample;
    // The example rules of a new installation (IBS ids 1-4, CBS ids 1-3); off by default so
    // that a test starts from empty rule tables.
    bool exampleRules = false;
};

class TempDatabase {
public:
    explicit TempDatabase(TempDatabaseOptions options = {});
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    const std::string& path() const { return path_; }
    // The connection opened on the file, user "VORNA_TESTE".
    engine::Connection& connection() { return *connection_; }
    // A second connection on the same file (another session of the host).
    std::unique_ptr<engine::Connection> openAnother() const;
    // The password of the role VORNA_USER in this database (generated per test run).
    static const std::string& rolePassword();

private:
    QTemporaryDir folder_;
    std::string path_;
    std::unique_ptr<engine::Connection> connection_;
};

} // namespace vorna::testing
