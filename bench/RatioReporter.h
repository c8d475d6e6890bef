// Shared by the benchmark programs: console output as usual, plus each
// benchmark's best time per iteration (and, over repetitions, its median), so
// a program can print its time against a baseline measured in the same run; and for the programs that
// run their cases several times over, interleaved, the rounds asked for and
// the spread of a figure over them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// True in the test command's check that a program still runs (BENCH_CHECK=1):
// a program whose benchmarks fix their own length of seconds shortens it there.
inline bool BenchCheckRun() {
    const char* check = std::getenv("BENCH_CHECK");
    return check && check[0] == '1';
}

// The least, the median and the greatest of some figures (all 0 for none).
struct Spread {
    double min = 0, median = 0, max = 0;
};
inline Spread SpreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.min = v.front();
    s.max = v.back();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

// The program's own --rounds=N (how many times its cases run, interleaved),
// taken out of the arguments before the library reads them; `fallback`
// without it, 1 in the test command's check.
inline int32_t TakeRounds(int* argc, char** argv, int32_t fallback) {
    int32_t rounds = BenchCheckRun() ? 1 : fallback;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
            continue;
        }
        argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    return rounds;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) m_failed.push_back(r.benchmark_name() + ": " + r.error_message);
            if (r.run_type != Run::RT_Iteration) continue;
            // With --benchmark_repetitions the least disturbed run counts.
            const std::string name = r.benchmark_name();
            const double t = r.GetAdjustedRealTime();
            auto it = m_times.find(name);
            if (it == m_times.end() || t < it->second) m_times[name] = t;
            m_all[name].push_back(t);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool Has(const std::string& name) const { return m_times.count(name) != 0; }
    double Time(const std::string& name) const {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : it->second;
    }
    // The time of the benchmark `family` whatever its suffix ("/real_time", arguments); 0 when it did not run.
    double FamilyTime(const std::string& family) const {
        for (const auto& [name, t] : m_times)
            if (name == family || name.rfind(family + "/", 0) == 0) return t;
        return 0.0;
    }
    // The median of the benchmark's times over its repetitions (its one time
    // without them); 0 when it did not run.
    double Median(const std::string& name) const {
        auto it = m_all.find(name);
        return it == m_all.end() ? 0.0 : SpreadOf(it->second).median;
    }
    // name's time over baseline's; 0 when either did not run.
    double Ratio(const std::string& name, const std::string& baseline) const {
        const double b = Time(baseline);
        return Has(name) && b > 0 ? Time(name) / b : 0.0;
    }
    // One line "ratio <label> = x.xxx", with the goal when one is given (goal > 0).
    void PrintRatio(const std::string& label, const std::string& name, const std::string& baseline,
                    double goal = 0) const {
        if (!Has(name) || !Has(baseline)) return;
        PrintLine(label, Ratio(name, baseline), goal);
    }

    // One line "ratio <label>, medians = x.xxx": the same comparison by the
    // median repetition of each side, beside the least disturbed one's.
    void PrintMedianRatio(const std::string& label, const std::string& name, const std::string& baseline,
                          double goal = 0) const {
        const double b = Median(baseline);
        if (!Has(name) || b <= 0) return;
        PrintLine(label + ", medians", Median(name) / b, goal);
    }

    // The benchmarks that stopped with an error, each with its message.
    const std::vector<std::string>& Failed() const { return m_failed; }

private:
    static void PrintLine(const std::string& label, double r, double goal) {
        if (goal > 0)
            std::printf("ratio %s = %.3f (goal <= %.2f%s)\n", label.c_str(), r, goal, r <= goal ? "" : ", missed");
        else
            std::printf("ratio %s = %.3f\n", label.c_str(), r);
    }

    std::map<std::string, double> m_times;
    std::map<std::string, std::vector<double>> m_all;
    std::vector<std::string> m_failed;
};

// main() for a benchmark program: runs the benchmarks, then `report` prints
// its ratios. A benchmark that stopped with an error fails the program, so
// the test command's check sees a broken one.
template <typename Report>
int RunBenchmarks(int argc, char** argv, Report report) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    for (const std::string& failed : reporter.Failed()) std::fprintf(stderr, "failed: %s\n", failed.c_str());
    return reporter.Failed().empty() ? 0 : 1;
}
