// The raw-SQLite side of a benchmark: the engine's translation of a statement, prepared
// directly on the same handle and bound by name, with nothing of the dialect layer around it.
#pragma once

#include "platform/engine/value.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace vorna::bench {

inline void benchmarkSink(long long value) {
    benchmark::DoNotOptimize(value);
}

class RawStatement {
public:
    RawStatement(sqlite3* handle, const std::string& oracleText);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // Binds every parameter whose name (without prefix, any case) is given; SYSDATE's hidden
    // parameter gets the local clock, as the application would pass it.
    void bind(const std::vector<std::pair<std::string, engine::Value>>& values);
    // Steps through every row reading every column; returns the number of rows.
    long long readAll();
    // Steps to the first row; true when there is one.
    bool hasRow();
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace vorna::bench
