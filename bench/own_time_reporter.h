// A console reporter for the cases that measure a dialog as the user runs it ("<module>/<arg>")
// and the engine alone on the same final statement ("<engine>/<arg>"): at the end of the run it
// prints, per argument, the dialog's CPU time less the engine's, the module's own time.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vorna::bench {

class OwnTimeReporter : public benchmark::ConsoleReporter {
public:
    // `labels[arg]` names argument `arg` on its line; `per` ends every line ("per search").
    OwnTimeReporter(std::string module, std::string engine, std::vector<std::string> labels,
                    std::string per);
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::string module_, engine_, per_;
    std::vector<std::string> labels_;
    std::map<std::string, double> times_;
};

} // namespace vorna::bench
