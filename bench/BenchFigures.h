#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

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
            if ((run.run_type == Run::RT_Iteration && run.iterations > 0)
                || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the run called `name`: the median of its repetitions when it has several,
    // also when Google Benchmark appended options such as "/min_time:0.500" to the name.
    double time(const std::string& name) const
    {
        double single = 0.0;
        for (const auto& [runName, seconds] : m_times) {
            const bool options =
                runName.rfind(name + "/min_time:", 0) == 0 || runName.rfind(name + "/repeats:", 0) == 0;
            if (runName == name + "_median"
                || (options && runName.size() > 7 && runName.compare(runName.size() - 7, 7, "_median") == 0))
                return seconds;
            if (runName == name || options)
                single = seconds;
        }
        return single;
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
// Repetitions of different benchmarks are interleaved at random, so that a change in the
// machine's load during the run affects a figure's two sides alike.
template <typename Figures>
int RunWithFigures(int argc, char** argv, Figures figures)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    argc = int(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    figures(reporter);
    benchmark::Shutdown();
    return 0;
}
