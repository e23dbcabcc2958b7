/*
 * Collects each case's CPU time under its run name as the console reporter prints it. At the end,
 * for every label index, it pairs "<module>/<arg>" with "<engine>/<arg>" and prints the
 * difference. Both runs of an argument must have been reported before Finalize, or that argument's
 * line is left out.
 */
#include "own_time_reporter.h"

#include <cstdio>
#include <utility>

namespace vorna::bench {

OwnTimeReporter::OwnTimeReporter(std::string module, std::string engine,
                                 std::vector<std::string> labels, std::string per)
    : module_(std::move(module)), engine_(std::move(engine)), per_(std::move(per)),
      labels_(std::move(labels)) {}

void OwnTimeReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    // Per-iteration runs, or the medians when the run is repeated; milliseconds, as every case
    // is registered with that unit.
    for (const Run& run : runs) {
        // With repetitions, each repetition also arrives as an iteration run with repetitions
        // above 1. Those are skipped, so only the median aggregate fills the map.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (single || median)
            times_[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
}

void OwnTimeReporter::Finalize() {
    ConsoleReporter::Finalize();
    for (std::size_t arg = 0; arg < labels_.size(); ++arg) {
        // With module "M" and arg 2, this looks up "M/2".
        const auto module = times_.find(module_ + "/" + std::to_string(arg));
        const auto engine = times_.find(engine_ + "/" + std::to_string(arg));
        // An argument with either case missing, or filtered out of the run, prints nothing.
        if (module == times_.end() || engine == times_.end())
            continue;
        std::printf("%s: dialog %.2f ms, engine %.2f ms, module's own %.2f ms %s\n",
                    labels_[arg].c_str(), module->second, engine->second,
                    module->second - engine->second, per_.c_str());
    }
    std::fflush(stdout);
}

} // namespace vorna::bench
