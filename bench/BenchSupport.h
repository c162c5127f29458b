#pragma once

// Shared by the benchmarks that time the system and its baseline side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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

// CPU time of the whole process, every thread of it.
inline double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The middle of the figures (the mean of the two middle ones for an even count).
inline double median(std::vector<double> figures)
{
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    const size_t middle = figures.size() / 2;
    return figures.size() % 2 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2;
}

// An aim a benchmark can miss, judged on the median of its figures (one per repetition,
// or one per measured request). Prints one line that scripts/bench.sh gathers into its
// table, tab-separated:
//   aim, what is measured, the aim, median, lowest, highest, met or missed
// and answers whether it was met. A benchmark that did not run (left out by a filter, or
// stopped by an error) has no figures: "not run", which misses the aim too.
inline bool reportAim(const std::string &what, const std::vector<double> &figures, bool atMost, double limit)
{
    const double middle = median(figures);
    const bool met = !figures.empty() && (atMost ? middle <= limit : middle >= limit);
    const auto [lowest, highest] = figures.empty() ? std::pair{0.0, 0.0}
                                                   : std::pair{*std::min_element(figures.begin(), figures.end()),
                                                               *std::max_element(figures.begin(), figures.end())};
    std::printf("aim\t%s\t%s %g\t%.3g\t%.3g\t%.3g\t%s\n", what.c_str(), atMost ? "<=" : ">=", limit, middle, lowest,
                highest, met ? "met" : figures.empty() ? "not run" : "MISSED");
    std::fflush(stdout);
    return met;
}

// Keeps each run's counters so a summary can be printed after all runs: the median of
// the repetitions in `counters`, and every repetition's figure in `samples`, both by the
// benchmark's name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration) {
                auto &kept = samples[run.run_name.function_name];
                for (const auto &[name, counter] : run.counters)
                    kept[name].push_back(counter.value);
            }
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
    // The aim for a counter of a benchmark, over its repetitions.
    bool aim(const std::string &benchmarkName, const std::string &counter, const std::string &what, bool atMost,
             double limit) const
    {
        std::vector<double> figures;
        if (const auto run = samples.find(benchmarkName); run != samples.end()) {
            if (const auto found = run->second.find(counter); found != run->second.end())
                figures = found->second;
        }
        return reportAim(what, figures, atMost, limit);
    }

    std::map<std::string, std::map<std::string, double>> counters;
    std::map<std::string, std::map<std::string, std::vector<double>>> samples;
};

} // namespace brevastol::bench
