// json_decode against json-c itself on the same document: a score board of
// 1, 8 and 32 MB (an object holding an array of row objects with a name, a
// score and a rank, as the game's score server sends it). Each side turns the
// text into its structure and frees it again: json_decode makes the maps and
// lists and ds_map_destroy frees them; json-c parses into its own tree and
// json_object_put frees it.
//
// Peak memory is measured before any benchmark runs, in a child process per
// side and size forked from a parent that has made the documents and nothing
// else, so neither side finds memory the other (or an earlier run) left
// behind: the child resets its peak resident size to what it holds now
// (/proc/self/clear_refs), decodes once, and reports how far its peak
// (VmHWM) rose above that. The text is already resident in both children and
// counts for neither.
#include <benchmark/benchmark.h>

#include <json-c/json.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/function/DsMap.h"
#include "engine/function/JsonConvert.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int64_t kMegabyte = 1 << 20;
const int kSizesMb[] = {1, 8, 32};
constexpr double kTimeGoal = 3.0;
constexpr double kMemoryGoal = 4.0;

// A board document of at least `mb` megabytes.
const std::string& Document(int mb) {
    static std::map<int, std::string> documents;
    std::string& doc = documents[mb];
    if (!doc.empty()) return doc;
    const int64_t target = mb * kMegabyte;
    doc.reserve(static_cast<size_t>(target + 256));
    doc = "{\"default\":{\"success\":\"1\",\"entries\":[";
    uint32_t x = 2463534242u;
    for (int64_t i = 0; static_cast<int64_t>(doc.size()) < target; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        char row[128];
        std::snprintf(row, sizeof row, "%s{\"name\":\"player_%u\",\"score\":%u,\"rank\":%lld}", i ? "," : "",
                      x % 100000u, x % 9000000u, static_cast<long long>(i + 1));
        doc += row;
    }
    doc += "],\"uid\":\"4242\",\"pos\":17}}";
    return doc;
}

bool DecodeAndFree(const std::string& doc) {
    const int32_t h = Json_Decode(doc.c_str());
    if (h < 0) return false;
    DsMap_Destroy(h);
    return true;
}

bool ParseAndFree(const std::string& doc) {
    json_object* parsed = json_tokener_parse(doc.c_str());
    if (!parsed) return false;
    json_object_put(parsed);
    return true;
}

void BM_JsonDecode(benchmark::State& state) {
    const std::string& doc = Document(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!DecodeAndFree(doc)) state.SkipWithError("json_decode gave no map");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

void BM_JsonC(benchmark::State& state) {
    const std::string& doc = Document(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!ParseAndFree(doc)) state.SkipWithError("json-c did not parse");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

// Three repetitions: the least disturbed one of each side is compared, and
// the median one of each beside it.
BENCHMARK(BM_JsonDecode)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_JsonC)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// A /proc/self/status field in kB; -1 when it cannot be read.
int64_t StatusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    int64_t kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::strtoll(line + n + 1, nullptr, 10);
    std::fclose(f);
    return kb;
}

// The rise of the peak resident size (kB) while `side` runs once in a child; -1 on failure.
int64_t PeakRiseKb(bool (*side)(const std::string&), const std::string& doc) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        close(fds[0]);
        int64_t rise = -1;
        FILE* reset = std::fopen("/proc/self/clear_refs", "w");
        const bool resetOk = reset && std::fputs("5", reset) >= 0 && std::fclose(reset) == 0;
        const int64_t before = StatusKb("VmRSS");
        if (resetOk && before >= 0 && side(doc)) {
            const int64_t peak = StatusKb("VmHWM");
            if (peak >= 0) rise = peak - before;
        }
        const ssize_t written = write(fds[1], &rise, sizeof rise);
        _exit(written == static_cast<ssize_t>(sizeof rise) ? 0 : 1);
    }
    close(fds[1]);
    int64_t rise = -1;
    if (read(fds[0], &rise, sizeof rise) != static_cast<ssize_t>(sizeof rise)) rise = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return rise;
}

struct Peaks {
    int64_t decode = -1, jsonc = -1;
};

}  // namespace

// Prints json_decode's time and peak memory over json-c's at each size; the
// goals are at most 3 times the time and 4 times the peak.
int main(int argc, char** argv) {
    MemoryManager::Init();
    std::map<int, Peaks> peaks;
    // A check that the program runs measures the smallest document only.
    const auto measured = [](int mb) { return !BenchCheckRun() || mb == kSizesMb[0]; };
    for (int mb : kSizesMb)
        if (measured(mb)) Document(mb);
    for (int mb : kSizesMb) {
        if (!measured(mb)) continue;
        peaks[mb].decode = PeakRiseKb(DecodeAndFree, Document(mb));
        peaks[mb].jsonc = PeakRiseKb(ParseAndFree, Document(mb));
    }
    return RunBenchmarks(argc, argv, [&peaks](const RatioReporter& r) {
        for (int mb : kSizesMb) {
            const std::string arg = "/" + std::to_string(mb) + "/repeats:3/real_time";
            const std::string label = "json_decode/json-c time, " + std::to_string(mb) + " MB";
            r.PrintRatio(label, "BM_JsonDecode" + arg, "BM_JsonC" + arg, kTimeGoal);
            r.PrintMedianRatio(label, "BM_JsonDecode" + arg, "BM_JsonC" + arg, kTimeGoal);
        }
        for (int mb : kSizesMb) {
            if (!peaks.count(mb)) continue;
            const Peaks& p = peaks[mb];
            if (p.decode < 0 || p.jsonc <= 0) {
                std::printf("ratio json_decode/json-c peak memory, %d MB: not measured\n", mb);
                continue;
            }
            const double ratio = static_cast<double>(p.decode) / static_cast<double>(p.jsonc);
            std::printf("ratio json_decode/json-c peak memory, %d MB = %.3f (goal <= %.2f%s; %lld kB against %lld kB)\n",
                        mb, ratio, kMemoryGoal, ratio <= kMemoryGoal ? "" : ", missed",
                        static_cast<long long>(p.decode), static_cast<long long>(p.jsonc));
        }
    });
}
