// A console reporter that, at the end of the run, prints for every case measured both as
// "<case>_Engine" and "<case>_Raw" the ratio of the two CPU times and their difference per call
// (CPU time, because a shared machine makes wall time depend on the neighbours); likewise
// "<case>_Portuguese" against "<case>_Bytes", the cost of sorting text in Portuguese. Repeated
// cases (--benchmark_repetitions) count with their fastest repetition.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace vorna::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, double> nanosecondsPerCall_;
};

} // namespace vorna::bench
