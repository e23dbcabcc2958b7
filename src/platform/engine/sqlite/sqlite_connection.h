// A connection of the embedded engine: one SQLite handle, its per-handle session shared by
// every connection object on the same handle.
#pragma once

#include "platform/engine/connection.h"

namespace vorna::engine {

class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, bool owned);
    ~SqliteConnection() override;

    EngineKind kind() const override { return EngineKind::Sqlite; }
    void* nativeHandle() const override { return db_; }
    bool ownsHandle() const override { return owned_; }

    Statement prepare(std::string_view oracleText) override;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    void setUser(const std::string& user) override;
    std::string user() const override;
    void setBusyTimeoutMs(int ms) override;

private:
    sqlite3* db_;
    bool owned_;
    Session* session_; // per-handle state shared by every connection on the same handle
};

} // namespace vorna::engine
