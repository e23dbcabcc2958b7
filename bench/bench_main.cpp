// Runs the benchmarks and ends with the engine/raw ratios.
#include "bench_database.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vorna::bench::benchDatabase(); // built before any clock runs
    vorna::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
