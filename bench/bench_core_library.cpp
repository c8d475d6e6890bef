// The core library's hot built-ins against plain library code in the same
// run: the direction and length-direction entry points against atan2f and
// cosf over the same points, and the string built-ins on 1 KB and 64 KB
// texts, plain ASCII and mixed UTF-8, against std::string doing the same work
// in bytes and against the same work counting characters as the built-ins do.
// Each string built-in runs twice: on a fresh text every call, as the game
// calls them (a text it has just made: nothing is known of its bytes yet),
// and on one text again and again, where what an earlier call learnt of it
// (how far it is plain ASCII, its length, where its last walk by position
// ended) is kept on its record. string_char_at also walks a fresh text from
// its first character to its last, as a loop over a text does, against
// std::string indexing every byte and against a walk over the characters.
// Every row gives its time over the plain std::string work beside its time
// over the same work counting characters.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A text of about `bytes` bytes, plain ASCII or mixing one-, two- and
// three-byte characters, with the searched word only at its end.
std::string MakeText(size_t bytes, bool ascii) {
    std::string s;
    static const char* const kMixed = "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC ";  // "héllo wörld € "
    static const char* const kAscii = "the quick brown fox jumps over the lazy dog ";
    while (s.size() + 64 < bytes) s += ascii ? kAscii : kMixed;
    s += "needle";
    return s;
}
// The replaced character: one that both texts hold.
const char* ReplacedOf(bool ascii) { return ascii ? "o" : "\xC3\xB6"; }  // "o" or "ö"

// The three argument blocks of one text size, made once.
class StringCalls {
public:
    StringCalls(size_t bytes, bool ascii) : text_(MakeText(bytes, ascii)) {
        pos_ = Routine("string_pos");
        copy_ = Routine("string_copy");
        replace_ = Routine("string_replace_all");
        length_ = Routine("string_length");
        charAt_ = Routine("string_char_at");
        delete_ = Routine("string_delete");
        insert_ = Routine("string_insert");
        count_ = Routine("string_count");
        posArgs_[0].SetString("needle");
        posArgs_[1].SetString(text_.c_str());
        copyArgs_[0].SetString(text_.c_str());
        copyArgs_[1].SetReal(static_cast<double>(bytes) / 4);
        copyArgs_[2].SetReal(static_cast<double>(bytes) / 4);
        replaceArgs_[0].SetString(text_.c_str());
        replaceArgs_[1].SetString(ReplacedOf(ascii));
        replaceArgs_[2].SetString("oe");
        // The others at the same places: a character, a quarter cut out, a
        // word put in, at the middle; the replaced character counted.
        lengthArgs_[0].SetString(text_.c_str());
        charAtArgs_[0].SetString(text_.c_str());
        charAtArgs_[1].SetReal(static_cast<double>(bytes) / 2);
        deleteArgs_[0].SetString(text_.c_str());
        deleteArgs_[1].SetReal(static_cast<double>(bytes) / 4);
        deleteArgs_[2].SetReal(static_cast<double>(bytes) / 4);
        insertArgs_[0].SetString("needle");
        insertArgs_[1].SetString(text_.c_str());
        insertArgs_[2].SetReal(static_cast<double>(bytes) / 2);
        countArgs_[0].SetString(ReplacedOf(ascii));
        countArgs_[1].SetString(text_.c_str());
    }
    ~StringCalls() {
        for (ScriptValue* block : {posArgs_, copyArgs_, replaceArgs_, lengthArgs_, charAtArgs_, deleteArgs_, insertArgs_,
                                   countArgs_})
            for (int i = 0; i < 3; ++i) block[i].Free();
    }
    StringCalls(const StringCalls&) = delete;
    StringCalls& operator=(const StringCalls&) = delete;

    bool Ready() const { return pos_ && copy_ && replace_ && length_ && charAt_ && delete_ && insert_ && count_; }
    // Each call on its own arguments; with kFresh, those texts are first made
    // fresh ones: what a call counted of their bytes is forgotten, as a text
    // just made knows nothing of them.
    template <bool kFresh>
    void Pos(ScriptValue& r) { Call<kFresh>(pos_, r, 2, posArgs_); }
    template <bool kFresh>
    void Copy(ScriptValue& r) { Call<kFresh>(copy_, r, 3, copyArgs_); }
    template <bool kFresh>
    void Replace(ScriptValue& r) { Call<kFresh>(replace_, r, 3, replaceArgs_); }
    template <bool kFresh>
    void Length(ScriptValue& r) { Call<kFresh>(length_, r, 1, lengthArgs_); }
    template <bool kFresh>
    void CharAt(ScriptValue& r) { Call<kFresh>(charAt_, r, 2, charAtArgs_); }
    template <bool kFresh>
    void Delete(ScriptValue& r) { Call<kFresh>(delete_, r, 3, deleteArgs_); }
    template <bool kFresh>
    void Insert(ScriptValue& r) { Call<kFresh>(insert_, r, 3, insertArgs_); }
    template <bool kFresh>
    void Count(ScriptValue& r) { Call<kFresh>(count_, r, 2, countArgs_); }
    const std::string& Text() const { return text_; }

private:
    template <bool kFresh>
    static void Call(BuiltinRoutine routine, ScriptValue& r, int argc, ScriptValue* args) {
        if (kFresh) Forget(argc, args);
        routine(r, nullptr, nullptr, argc, args);
    }
    static void Forget(int argc, ScriptValue* args) {
        for (int i = 0; i < argc; ++i)
            if (args[i].Kind() == kKindString && args[i].str && !SharedString_IsPermanent(args[i].str))
                SharedString_Forget(args[i].str);
    }

public:
    // string_char_at at every position of a fresh text, first to last.
    void WalkCharAt() {
        Forget(2, charAtArgs_);
        ScriptValue length{};
        length.SetUndefined();
        length_(length, nullptr, nullptr, 1, charAtArgs_);
        const double n = length.real;
        ScriptValue args[2] = {};
        args[0].Assign(charAtArgs_[0]);
        for (double p = 1; p <= n; ++p) {
            args[1].SetReal(p);
            ScriptValue r{};
            r.SetUndefined();
            charAt_(r, nullptr, nullptr, 2, args);
            benchmark::DoNotOptimize(r.bits);
            r.Free();
        }
        args[0].Free();
    }

private:

    std::string text_;
    BuiltinRoutine pos_ = nullptr, copy_ = nullptr, replace_ = nullptr, length_ = nullptr, charAt_ = nullptr,
                   delete_ = nullptr, insert_ = nullptr, count_ = nullptr;
    ScriptValue posArgs_[3] = {}, copyArgs_[3] = {}, replaceArgs_[3] = {}, lengthArgs_[3] = {}, charAtArgs_[3] = {},
                deleteArgs_[3] = {}, insertArgs_[3] = {}, countArgs_[3] = {};
};

// One text again and again (Call<false>), or a fresh text every call (Call<true>).
template <void (StringCalls::*Call)(ScriptValue&)>
void RunBuiltin(benchmark::State& state) {
    StringCalls calls(static_cast<size_t>(state.range(0)), state.range(1) != 0);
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

#define STRING_BUILTIN(name, call)                                                                     \
    void BM_String##name(benchmark::State& state) { RunBuiltin<&StringCalls::call<true>>(state); }     \
    void BM_String##name##Repeated(benchmark::State& state) { RunBuiltin<&StringCalls::call<false>>(state); }
STRING_BUILTIN(Pos, Pos)
STRING_BUILTIN(Copy, Copy)
STRING_BUILTIN(ReplaceAll, Replace)
STRING_BUILTIN(Length, Length)
STRING_BUILTIN(CharAt, CharAt)
STRING_BUILTIN(Delete, Delete)
STRING_BUILTIN(Insert, Insert)
STRING_BUILTIN(Count, Count)
// Arguments: the text's bytes, then 1 for plain ASCII, 0 for mixed UTF-8.
#define STRING_BENCH(name) BENCHMARK(name)->ArgsProduct({{1024, 65536}, {1, 0}})
#define STRING_BENCHES(name) \
    STRING_BENCH(BM_String##name); \
    STRING_BENCH(BM_String##name##Repeated)
STRING_BENCHES(Pos);
STRING_BENCHES(Copy);
STRING_BENCHES(ReplaceAll);
STRING_BENCHES(Length);
STRING_BENCHES(CharAt);
STRING_BENCHES(Delete);
STRING_BENCHES(Insert);
STRING_BENCHES(Count);

void BM_StringCharAtWalk(benchmark::State& state) {
    StringCalls calls(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    if (!calls.Ready()) {
        state.SkipWithError("the string built-ins are not registered");
        return;
    }
    for (auto _ : state) calls.WalkCharAt();
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
STRING_BENCH(BM_StringCharAtWalk);

// What a plain C++ program does to find characters in a UTF-8 text it knows
// nothing of, written with care but no processor-specific code: eight bytes
// a step while they hold no byte of a longer sequence.
constexpr uint64_t kHighBits = 0x8080808080808080u;
inline uint64_t Word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
// Characters before `to`, counted as the built-ins count them: one per byte
// that does not continue a sequence (10xxxxxx).
size_t CountCharacters(const char* from, const char* to) {
    size_t n = 0;
    for (; to - from >= 8; from += 8) {
        const uint64_t w = Word(from);
        n += 8 - static_cast<size_t>(std::popcount(w & ~(w << 1) & kHighBits));
    }
    for (; from < to; ++from) n += (static_cast<unsigned char>(*from) & 0xC0u) != 0x80u;
    return n;
}
// The byte `n` characters on from `from`, clipped at `end`.
const char* SkipCharacters(const char* from, const char* end, size_t n) {
    while (from < end && n > 0) {
        if (n >= 8 && end - from >= 8 && (Word(from) & kHighBits) == 0) {
            from += 8;
            n -= 8;
            continue;
        }
        ++from;
        while (from < end && (static_cast<unsigned char>(*from) & 0xC0u) == 0x80u) ++from;
        --n;
    }
    return from;
}

// The same work on std::string: in bytes (kCount false), or counting the
// characters the result is measured in (kCount true), the baselines.
template <bool kCount>
void StdFind(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const std::string needle = "needle";
    for (auto _ : state) {
        const size_t hit = text.find(needle);
        benchmark::DoNotOptimize(kCount ? CountCharacters(text.data(), text.data() + hit) : hit);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
template <bool kCount>
void StdSubstr(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const size_t quarter = static_cast<size_t>(state.range(0)) / 4;
    const char* end = text.data() + text.size();
    for (auto _ : state) {
        size_t from = quarter, n = quarter;
        if (kCount) {
            const char* a = SkipCharacters(text.data(), end, quarter - 1);
            const char* b = SkipCharacters(a, end, quarter);
            from = static_cast<size_t>(a - text.data());
            n = static_cast<size_t>(b - a);
        }
        std::string part = text.substr(from, n);
        benchmark::DoNotOptimize(part.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
template <bool kCount>
void StdReplaceAll(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const std::string from = ReplacedOf(state.range(1) != 0), to = "oe";
    for (auto _ : state) {
        // Matches start on character boundaries: the counting side walks them.
        if (kCount) benchmark::DoNotOptimize(CountCharacters(text.data(), text.data() + text.size()));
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
template <bool kCount>
void StdLength(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        const char* t = text.c_str();
        benchmark::DoNotOptimize(t);
        const size_t n = std::strlen(t);
        benchmark::DoNotOptimize(kCount ? CountCharacters(t, t + n) : n);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
template <bool kCount>
void StdCharAt(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const size_t half = static_cast<size_t>(state.range(0)) / 2;
    const char* end = text.data() + text.size();
    for (auto _ : state) {
        size_t from = half - 1, n = 1;
        if (kCount) {
            const char* a = SkipCharacters(text.data(), end, half - 1);
            from = static_cast<size_t>(a - text.data());
            n = static_cast<size_t>(SkipCharacters(a, end, 1) - a);
        }
        std::string c = text.substr(from, n);
        benchmark::DoNotOptimize(c.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
template <bool kCount>
void StdDelete(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const size_t quarter = static_cast<size_t>(state.range(0)) / 4;
    const char* end = text.data() + text.size();
    for (auto _ : state) {
        size_t from = quarter - 1, n = quarter;
        if (kCount) {
            const char* a = SkipCharacters(text.data(), end, quarter - 1);
            from = static_cast<size_t>(a - text.data());
            n = static_cast<size_t>(SkipCharacters(a, end, quarter) - a);
        }
        std::string out;
        out.reserve(text.size() - n);
        out.append(text, 0, from).append(text, from + n, std::string::npos);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
template <bool kCount>
void StdInsert(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const std::string word = "needle";
    const size_t half = static_cast<size_t>(state.range(0)) / 2;
    const char* end = text.data() + text.size();
    for (auto _ : state) {
        size_t at = half - 1;
        if (kCount) at = static_cast<size_t>(SkipCharacters(text.data(), end, half - 1) - text.data());
        std::string out;
        out.reserve(text.size() + word.size());
        out.append(text, 0, at).append(word).append(text, at, std::string::npos);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
template <bool kCount>
void StdCount(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const std::string sub = ReplacedOf(state.range(1) != 0);
    for (auto _ : state) {
        // Overlapping matches: every start is tried.
        if (kCount) benchmark::DoNotOptimize(CountCharacters(text.data(), text.data() + text.size()));
        size_t n = 0;
        for (size_t at = text.find(sub); at != std::string::npos; at = text.find(sub, at + 1)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// A walk over the text: std::string indexing every byte (kCount false), or
// stepping from each character to the next (kCount true), one substr each.
template <bool kCount>
void StdCharAtWalk(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (auto _ : state) {
        for (const char* at = begin; at < end;) {
            const char* next = kCount ? SkipCharacters(at, end, 1) : at + 1;
            std::string c = text.substr(static_cast<size_t>(at - begin), static_cast<size_t>(next - at));
            benchmark::DoNotOptimize(c.data());
            at = next;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_StdCharAtWalk(benchmark::State& state) { StdCharAtWalk<false>(state); }
void BM_CountedCharAtWalk(benchmark::State& state) { StdCharAtWalk<true>(state); }
STRING_BENCH(BM_StdCharAtWalk);
STRING_BENCH(BM_CountedCharAtWalk);

void BM_StdFind(benchmark::State& state) { StdFind<false>(state); }
void BM_StdSubstr(benchmark::State& state) { StdSubstr<false>(state); }
void BM_StdReplaceAll(benchmark::State& state) { StdReplaceAll<false>(state); }
void BM_CountedFind(benchmark::State& state) { StdFind<true>(state); }
void BM_CountedSubstr(benchmark::State& state) { StdSubstr<true>(state); }
void BM_CountedReplaceAll(benchmark::State& state) { StdReplaceAll<true>(state); }
void BM_StdLength(benchmark::State& state) { StdLength<false>(state); }
void BM_StdCharAt(benchmark::State& state) { StdCharAt<false>(state); }
void BM_StdDelete(benchmark::State& state) { StdDelete<false>(state); }
void BM_StdInsert(benchmark::State& state) { StdInsert<false>(state); }
void BM_StdCount(benchmark::State& state) { StdCount<false>(state); }
void BM_CountedLength(benchmark::State& state) { StdLength<true>(state); }
void BM_CountedCharAt(benchmark::State& state) { StdCharAt<true>(state); }
void BM_CountedDelete(benchmark::State& state) { StdDelete<true>(state); }
void BM_CountedInsert(benchmark::State& state) { StdInsert<true>(state); }
void BM_CountedCount(benchmark::State& state) { StdCount<true>(state); }
STRING_BENCH(BM_StdFind);
STRING_BENCH(BM_StdSubstr);
STRING_BENCH(BM_StdReplaceAll);
STRING_BENCH(BM_CountedFind);
STRING_BENCH(BM_CountedSubstr);
STRING_BENCH(BM_CountedReplaceAll);
STRING_BENCH(BM_StdLength);
STRING_BENCH(BM_StdCharAt);
STRING_BENCH(BM_StdDelete);
STRING_BENCH(BM_StdInsert);
STRING_BENCH(BM_StdCount);
STRING_BENCH(BM_CountedLength);
STRING_BENCH(BM_CountedCharAt);
STRING_BENCH(BM_CountedDelete);
STRING_BENCH(BM_CountedInsert);
STRING_BENCH(BM_CountedCount);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    Function_Math_Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("point_direction / atan2f", "BM_MathPointDirection", "BM_Atan2f");
        r.PrintRatio("lengthdir_x / cosf", "BM_MathLengthDirX", "BM_Cosf");
        for (const char* size : {"1024", "65536"}) {
            for (const bool ascii : {true, false}) {
                const std::string s = std::string("/") + size + (ascii ? "/1" : "/0");
                const std::string what = std::string(", ") + size + (ascii ? " bytes ASCII" : " bytes UTF-8");
                // On ASCII the goal: at most 3x what a plain program must do
                // for the same result on a fresh text. Where the result is in
                // characters (a position, a part, a count of them) that is
                // finding them (the counted baseline); a search and replace
                // of a character needs no count (its bytes cannot match inside
                // another character), so there it is the byte-wise work.
                const double goal = ascii ? 3.0 : 0.0;
                const struct {
                    const char *label, *builtin, *bytes, *counted;
                    bool characters;
                } rows[] = {{"string_pos", "BM_StringPos", "find", "BM_StdFind", true},
                            {"string_copy", "BM_StringCopy", "substr", "BM_StdSubstr", true},
                            {"string_replace_all", "BM_StringReplaceAll", "find and append", "BM_StdReplaceAll", false},
                            {"string_length", "BM_StringLength", "strlen", "BM_StdLength", true},
                            {"string_char_at", "BM_StringCharAt", "one-byte substr", "BM_StdCharAt", true},
                            {"string_delete", "BM_StringDelete", "two appends", "BM_StdDelete", true},
                            {"string_insert", "BM_StringInsert", "three appends", "BM_StdInsert", true},
                            {"string_count", "BM_StringCount", "find from every hit", "BM_StdCount", false}};
                for (const auto& row : rows) {
                    const std::string counted = std::string("BM_Counted") + (row.counted + 6);
                    const std::string repeated = std::string(row.builtin) + "Repeated";
                    // string_pos has its own goal in bytes per second, below.
                    const bool isPos = std::string(row.builtin) == "BM_StringPos";
                    // The goal holds for fresh texts, as the game calls the built-ins.
                    r.PrintRatio(std::string(row.label) + " / " + row.bytes + what, row.builtin + s, row.counted + s,
                                 isPos || row.characters ? 0.0 : goal);
                    r.PrintRatio(std::string(row.label) + " / counted " + row.bytes + what, row.builtin + s,
                                 counted + s, isPos || !row.characters ? 0.0 : goal);
                    r.PrintRatio(std::string(row.label) + " on a repeated text / " + row.bytes + what, repeated + s,
                                 row.counted + s);
                    r.PrintRatio(std::string(row.label) + " on a repeated text / counted " + row.bytes + what,
                                 repeated + s, counted + s);
                }
                // A walk over a fresh text by position: each call starts
                // where the last one ended.
                r.PrintRatio("string_char_at walking the text / indexing every byte" + what, "BM_StringCharAtWalk" + s,
                             "BM_StdCharAtWalk" + s);
                r.PrintRatio("string_char_at walking the text / counted: stepping to every character" + what,
                             "BM_StringCharAtWalk" + s, "BM_CountedCharAtWalk" + s);
                // string_pos scans the whole text: at least 1 GB/s on ASCII.
                const double t = r.Time("BM_StringPos" + s);
                if (t > 0) {
                    const double gbps = std::atof(size) / t;  // bytes per nanosecond
                    std::printf("string_pos%s = %.2f GB/s%s\n", what.c_str(), gbps,
                                ascii ? (gbps >= 1.0 ? " (goal >= 1.00)" : " (goal >= 1.00, missed)") : "");
                }
            }
        }
    });
}
