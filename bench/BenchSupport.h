#pragma once

// Shared by the benchmarks that time the system and its baseline side by side.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brevastol::bench {

// CPU time of the calling thread: steadier than wall time on a busy machine.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs the system and its baseline once each per benchmark iteration, alternating which
// goes first, and adds up each side's thread time: load on the shared machine falls on
// both alike. Answers the seconds of the system, then of the baseline.
template <typename System, typename Baseline>
std::pair<double, double> alternating(benchmark::State &state, System &&system, Baseline &&baseline)
{
    double systemSeconds = 0, baselineSeconds = 0;
    bool systemFirst = false;
    const auto timed = [](auto &side, double &seconds) {
        const double start = threadSeconds();
        side();
        seconds += threadSeconds() - start;
    };
    for (auto _ : state) {
        if (systemFirst) {
            timed(system, systemSeconds);
            timed(baseline, baselineSeconds);
        } else {
            timed(baseline, baselineSeconds);
            timed(system, systemSeconds);
        }
        systemFirst = !systemFirst;
    }
    return {systemSeconds, baselineSeconds};
}

// The command line with a longer least time per benchmark added unless one was given: for
// runs so long that the library's half second would time a single, cold iteration. The
// strings live as long as the program.
inline std::vector<char *> withLeastTime(int argc, char **argv, const char *seconds)
{
    std::vector<char *> arguments(argv, argv + argc);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
            return arguments;
    }
    static std::string added;
    added = std::string("--benchmark_min_time=") + seconds;
    arguments.push_back(added.data());
    return arguments;
}

// Keeps each run's counters so a summary can be printed after all runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions the median stands for the benchmark.
            if ((run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
                auto &kept = counters[run.run_name.str()];
                for (const auto &[name, counter] : run.counters)
                    kept[name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> counters;
};

} // namespace brevastol::bench
