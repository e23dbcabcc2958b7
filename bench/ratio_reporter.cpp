/*
 * Keeps the CPU nanoseconds per call of every iteration run under its benchmark name, holding the
 * least value across repetitions. At Finalize it prints up to three tables, each pairing names
 * that differ only in a suffix: _Engine with _Raw, _Engine with _Statements, and _Portuguese with
 * _Bytes. A name with no partner is skipped. The std::map keeps names sorted, so each table lists
 * its cases in name order.
 */
#include "ratio_reporter.h"

#include <cstdio>

namespace vorna::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Aggregate rows such as mean or median are left out, and so is a run with no iterations,
        // whose division would be by zero.
        if (run.run_type != Run::RT_Iteration || run.iterations == 0)
            continue;
        // With --benchmark_repetitions, the least disturbed repetition of each case.
        const double perCall = run.cpu_accumulated_time * 1e9 / static_cast<double>(run.iterations);
        // try_emplace stores the first repetition; a later one replaces it only when faster. For
        // example, 0.5 s over 1000 iterations gives 500000 ns; a later 480000 ns would replace it.
        auto [slot, first] = nanosecondsPerCall_.try_emplace(run.benchmark_name(), perCall);
        if (!first && perCall < slot->second)
            slot->second = perCall;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\nCPU time per call (the machine may be shared; wall time is noisier)\n");
    std::printf("%-24s %14s %14s %8s %14s\n", "case", "engine", "raw SQLite", "ratio",
                "overhead/call");
    for (const auto& [name, engineTime] : nanosecondsPerCall_) {
        // rfind takes the last "_Engine". "Foo_Engine/100000" gives base "Foo" and args "/100000",
        // and the partner looked up is "Foo_Raw/100000".
        const auto cut = name.rfind("_Engine");
        if (cut == std::string::npos)
            continue;
        const std::string base = name.substr(0, cut);
        // 7 is the length of "_Engine".
        const std::string args = name.substr(cut + 7); // e.g. "/100000"
        auto raw = nanosecondsPerCall_.find(base + "_Raw" + args);
        if (raw == nanosecondsPerCall_.end())
            continue;
        // Nanoseconds are divided by 1000 to print microseconds; the ratio is engine over raw.
        std::printf("%-24s %11.1f us %11.1f us %7.2fx %11.1f us\n", (base + args).c_str(),
                    engineTime / 1000, raw->second / 1000, engineTime / raw->second,
                    (engineTime - raw->second) / 1000);
    }
    // A case measured also against the statements it runs (X_Statements): what is left is the
    // module's own time.
    bool header = false;
    for (const auto& [name, engineTime] : nanosecondsPerCall_) {
        const auto cut = name.rfind("_Engine");
        if (cut == std::string::npos)
            continue;
        auto statements =
            nanosecondsPerCall_.find(name.substr(0, cut) + "_Statements" + name.substr(cut + 7));
        if (statements == nanosecondsPerCall_.end())
            continue;
        // The header is printed only when a first pair exists, so a run without such cases prints
        // no empty table.
        if (!header) {
            std::printf("\nModule's own time per call (the case less the statements it runs)\n");
            std::printf("%-24s %14s %14s %14s\n", "case", "engine", "statements", "own time");
            header = true;
        }
        std::printf("%-24s %11.1f us %11.1f us %11.1f us\n",
                    (name.substr(0, cut) + name.substr(cut + 7)).c_str(), engineTime / 1000,
                    statements->second / 1000, (engineTime - statements->second) / 1000);
    }
    // A case measured in Portuguese order and in byte order (X_Portuguese, X_Bytes): what the
    // collation costs.
    header = false;
    for (const auto& [name, portugueseTime] : nanosecondsPerCall_) {
        const auto cut = name.rfind("_Portuguese");
        if (cut == std::string::npos)
            continue;
        // 11 is the length of "_Portuguese".
        const std::string args = name.substr(cut + 11);
        auto bytes = nanosecondsPerCall_.find(name.substr(0, cut) + "_Bytes" + args);
        if (bytes == nanosecondsPerCall_.end())
            continue;
        if (!header) {
            std::printf("\nPortuguese order against byte order, CPU time per call\n");
            std::printf("%-24s %14s %14s %8s\n", "case", "portuguese", "bytes", "ratio");
            header = true;
        }
        std::printf("%-24s %11.1f us %11.1f us %7.2fx\n", (name.substr(0, cut) + args).c_str(),
                    portugueseTime / 1000, bytes->second / 1000, portugueseTime / bytes->second);
    }
    // Flushes so the tables come out together with the console reporter's output.
    std::fflush(stdout);
}

} // namespace vorna::bench
