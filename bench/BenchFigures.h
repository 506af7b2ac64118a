#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Runs the registered benchmarks with the console reporter and keeps each run's real time per
// iteration, so that main() can print figures as ratios between runs of the same program.
class FigureReporter : public benchmark::ConsoleReporter
{
public:
    // Plain text: the summary lines must start their line for scripts/bench.sh to find them.
    FigureReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the run called `name`, also when Google Benchmark appended options such
    // as "/min_time:0.500" to it.
    double time(const std::string& name) const
    {
        for (const auto& [runName, seconds] : m_times) {
            if (runName == name || runName.rfind(name + "/min_time:", 0) == 0)
                return seconds;
        }
        return 0.0;
    }

private:
    std::map<std::string, double> m_times;
};

// Prints one summary line: "figure <name> <value> goal <op> <goal>". bench.sh collects them.
inline void PrintFigure(const char* name, double value, const char* op, double goal)
{
    std::printf("figure %s %.3f goal %s %g\n", name, value, op, goal);
}

// Standard main body: runs everything, then calls `figures(reporter)`.
template <typename Figures>
int RunWithFigures(int argc, char** argv, Figures figures)
{
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    figures(reporter);
    benchmark::Shutdown();
    return 0;
}
