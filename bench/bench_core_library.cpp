// The core library's hot built-ins against plain library code in the same
// run: the direction and length-direction entry points against atan2f and
// cosf over the same points, and string_pos, string_copy and
// string_replace_all on 1 KB and 64 KB UTF-8 texts against std::string doing
// the same work in bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/MathBuiltins.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int kPoints = 1024;

struct Points {
    std::vector<float> x1, y1, x2, y2;
    Points() {
        uint32_t s = 12345;
        auto next = [&s] {
            s = s * 1664525u + 1013904223u;
            return static_cast<float>(s >> 8) / 65536.0f - 128.0f;
        };
        for (int i = 0; i < kPoints; ++i) {
            x1.push_back(next());
            y1.push_back(next());
            x2.push_back(next());
            y2.push_back(next());
        }
    }
};
const Points& ThePoints() {
    static const Points p;
    return p;
}

void BM_MathPointDirection(benchmark::State& state) {
    const Points& p = ThePoints();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kPoints; ++i) sum += Math_PointDirection(p.x1[i], p.y1[i], p.x2[i], p.y2[i]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MathPointDirection);

void BM_Atan2f(benchmark::State& state) {
    const Points& p = ThePoints();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kPoints; ++i) sum += atan2f(p.y2[i] - p.y1[i], p.x2[i] - p.x1[i]) * (180.0f / 3.1415927f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Atan2f);

void BM_MathLengthDirX(benchmark::State& state) {
    const Points& p = ThePoints();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kPoints; ++i) sum += Math_LengthDirX(p.x1[i], p.y1[i] * 3.0f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MathLengthDirX);

void BM_Cosf(benchmark::State& state) {
    const Points& p = ThePoints();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kPoints; ++i) sum += p.x1[i] * cosf(p.y1[i] * 3.0f * (3.1415927f / 180.0f));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Cosf);

// ---------------------------------------------------------------------------
// Strings

BuiltinRoutine Routine(const char* name) {
    int index = -1;
    BuiltinRoutine routine = nullptr;
    if (Function_FindIndex(name, &index)) Function_GetEntry(index, nullptr, &routine, nullptr);
    return routine;
}

// A text of about `bytes` bytes mixing one-, two- and three-byte characters,
// with the searched word only at its end.
std::string MakeText(size_t bytes) {
    std::string s;
    static const char* const kPiece = "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC ";  // "héllo wörld € "
    while (s.size() + 32 < bytes) s += kPiece;
    s += "needle";
    return s;
}

// The three argument blocks of one text size, made once.
class StringCalls {
public:
    explicit StringCalls(size_t bytes) : text_(MakeText(bytes)) {
        pos_ = Routine("string_pos");
        copy_ = Routine("string_copy");
        replace_ = Routine("string_replace_all");
        posArgs_[0].SetString("needle");
        posArgs_[1].SetString(text_.c_str());
        copyArgs_[0].SetString(text_.c_str());
        copyArgs_[1].SetReal(static_cast<double>(bytes) / 4);
        copyArgs_[2].SetReal(static_cast<double>(bytes) / 4);
        replaceArgs_[0].SetString(text_.c_str());
        replaceArgs_[1].SetString("\xC3\xB6");  // "ö"
        replaceArgs_[2].SetString("oe");
    }
    ~StringCalls() {
        for (ScriptValue* block : {posArgs_, copyArgs_, replaceArgs_})
            for (int i = 0; i < 3; ++i) block[i].Free();
    }
    StringCalls(const StringCalls&) = delete;
    StringCalls& operator=(const StringCalls&) = delete;

    bool Ready() const { return pos_ && copy_ && replace_; }
    void Pos(ScriptValue& r) { pos_(r, nullptr, nullptr, 2, posArgs_); }
    void Copy(ScriptValue& r) { copy_(r, nullptr, nullptr, 3, copyArgs_); }
    void Replace(ScriptValue& r) { replace_(r, nullptr, nullptr, 3, replaceArgs_); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    BuiltinRoutine pos_ = nullptr, copy_ = nullptr, replace_ = nullptr;
    ScriptValue posArgs_[3] = {}, copyArgs_[3] = {}, replaceArgs_[3] = {};
};

template <void (StringCalls::*Call)(ScriptValue&)>
void RunBuiltin(benchmark::State& state) {
    StringCalls calls(static_cast<size_t>(state.range(0)));
    if (!calls.Ready()) {
        state.SkipWithError("the string built-ins are not registered");
        return;
    }
    for (auto _ : state) {
        ScriptValue r{};
        r.SetUndefined();
        (calls.*Call)(r);
        benchmark::DoNotOptimize(r.bits);
        r.Free();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StringPos(benchmark::State& state) { RunBuiltin<&StringCalls::Pos>(state); }
void BM_StringCopy(benchmark::State& state) { RunBuiltin<&StringCalls::Copy>(state); }
void BM_StringReplaceAll(benchmark::State& state) { RunBuiltin<&StringCalls::Replace>(state); }
BENCHMARK(BM_StringPos)->Arg(1024)->Arg(65536);
BENCHMARK(BM_StringCopy)->Arg(1024)->Arg(65536);
BENCHMARK(BM_StringReplaceAll)->Arg(1024)->Arg(65536);

// The same work on std::string in bytes: the baselines.
void BM_StdFind(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)));
    const std::string needle = "needle";
    for (auto _ : state) benchmark::DoNotOptimize(text.find(needle));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_StdSubstr(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)));
    const size_t quarter = static_cast<size_t>(state.range(0)) / 4;
    for (auto _ : state) {
        std::string part = text.substr(quarter, quarter);
        benchmark::DoNotOptimize(part.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_StdReplaceAll(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)));
    const std::string from = "\xC3\xB6", to = "oe";
    for (auto _ : state) {
        std::string out;
        out.reserve(text.size() + text.size() / 8);
        size_t at = 0;
        for (size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
            out.append(text, at, hit - at);
            out += to;
        }
        out.append(text, at, std::string::npos);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdFind)->Arg(1024)->Arg(65536);
BENCHMARK(BM_StdSubstr)->Arg(1024)->Arg(65536);
BENCHMARK(BM_StdReplaceAll)->Arg(1024)->Arg(65536);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    Function_Math_Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("point_direction / atan2f", "BM_MathPointDirection", "BM_Atan2f");
        r.PrintRatio("lengthdir_x / cosf", "BM_MathLengthDirX", "BM_Cosf");
        for (const char* size : {"1024", "65536"}) {
            const std::string s = std::string("/") + size;
            r.PrintRatio(std::string("string_pos / find, ") + size + " bytes", "BM_StringPos" + s, "BM_StdFind" + s);
            r.PrintRatio(std::string("string_copy / substr, ") + size + " bytes", "BM_StringCopy" + s,
                         "BM_StdSubstr" + s);
            r.PrintRatio(std::string("string_replace_all / find and append, ") + size + " bytes",
                         "BM_StringReplaceAll" + s, "BM_StdReplaceAll" + s);
        }
    });
}
