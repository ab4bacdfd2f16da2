// The usual console table, then a summary of its own made from each
// benchmark's CPU time (the median when the run has repetitions): on a busy
// machine the wall clock mostly measures the wait for a core.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CpuTimeReporter : public benchmark::ConsoleReporter {
public:
    // CPU time per benchmark name, in the benchmark's own unit.
    using Times = std::map<std::string, double>;

    explicit CpuTimeReporter(std::function<void(const Times&)> summary) : summary_(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = r.run_name.function_name;
            if (median || !fromMedian_[name]) cpu_[name] = r.GetAdjustedCPUTime();
            fromMedian_[name] = fromMedian_[name] || median;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        summary_(cpu_);
    }

private:
    std::function<void(const Times&)> summary_;
    Times cpu_;
    std::map<std::string, bool> fromMedian_;
};
