// The engine side of a benchmark reading a result: every column of every row, as a list shows
// them.
#pragma once

#include "platform/engine/connection.h"

#include <benchmark/benchmark.h>

namespace vorna::bench {

// Steps to the end of `statement` reading every column; returns the number of rows.
inline long long readEveryRow(engine::Statement& statement) {
    long long rows = 0;
    const int columns = statement.columnCount();
    while (statement.step()) {
        for (int c = 0; c < columns; ++c) {
            engine::Value value = statement.column(c);
            benchmark::DoNotOptimize(value);
        }
        ++rows;
    }
    return rows;
}

} // namespace vorna::bench
