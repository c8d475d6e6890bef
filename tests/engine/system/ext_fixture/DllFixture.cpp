// A native library for the external-call tests. Every call shape the engine
// has gets a function that reports what it received: a real result folds the
// arguments as the sum of (position + 1) * value (a text counts as the number
// it spells), a text result lists them ("%g" for reals, '<text>' for texts).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Text results are asked for by one caller at a time. Not thread-local: the
// tests open and close this library over and over, and a thread-local block
// of an unloaded library is left stale in the leak checker's bookkeeping.
std::string g_text;

double Value(double d) { return d; }
double Value(const char* s) { return s ? std::atof(s) : -1000.0; }

std::string Piece(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}
std::string Piece(const char* s) { return s ? "'" + std::string(s) + "'" : "null"; }

template <typename... A>
double Fold(A... a) {
    double sum = 0.0;
    double weight = 1.0;
    ((sum += weight * Value(a), weight += 1.0), ...);
    return sum;
}

template <typename... A>
const char* Text(A... a) {
    g_text = "[";
    bool first = true;
    ((g_text += (first ? "" : ","), g_text += Piece(a), first = false), ...);
    g_text += "]";
    return g_text.c_str();
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

// One shape: NAME_r returns the fold, NAME_s the list.
#define SHAPE(NAME, PARAMS, ARGS)                              \
    EXPORT double NAME##_r PARAMS { return Fold ARGS; }        \
    EXPORT const char* NAME##_s PARAMS { return Text ARGS; }

using R = double;
using S = const char*;

SHAPE(m, (), ())
SHAPE(mr, (R a), (a))
SHAPE(ms, (S a), (a))
SHAPE(mrr, (R a, R b), (a, b))
SHAPE(msr, (S a, R b), (a, b))
SHAPE(mrs, (R a, S b), (a, b))
SHAPE(mss, (S a, S b), (a, b))
SHAPE(mrrr, (R a, R b, R c), (a, b, c))
SHAPE(msrr, (S a, R b, R c), (a, b, c))
SHAPE(mrsr, (R a, S b, R c), (a, b, c))
SHAPE(mssr, (S a, S b, R c), (a, b, c))
SHAPE(mrrs, (R a, R b, S c), (a, b, c))
SHAPE(msrs, (S a, R b, S c), (a, b, c))
SHAPE(mrss, (R a, S b, S c), (a, b, c))
SHAPE(msss, (S a, S b, S c), (a, b, c))
SHAPE(mrrrr, (R a, R b, R c, R d), (a, b, c, d))
SHAPE(msrrr, (S a, R b, R c, R d), (a, b, c, d))
SHAPE(mrsrr, (R a, S b, R c, R d), (a, b, c, d))
SHAPE(mssrr, (S a, S b, R c, R d), (a, b, c, d))
SHAPE(mrrsr, (R a, R b, S c, R d), (a, b, c, d))
SHAPE(msrsr, (S a, R b, S c, R d), (a, b, c, d))
SHAPE(mrssr, (R a, S b, S c, R d), (a, b, c, d))
SHAPE(msssr, (S a, S b, S c, R d), (a, b, c, d))
SHAPE(mrrrs, (R a, R b, R c, S d), (a, b, c, d))
SHAPE(msrrs, (S a, R b, R c, S d), (a, b, c, d))
SHAPE(mrsrs, (R a, S b, R c, S d), (a, b, c, d))
SHAPE(mssrs, (S a, S b, R c, S d), (a, b, c, d))
SHAPE(mrrss, (R a, R b, S c, S d), (a, b, c, d))
SHAPE(msrss, (S a, R b, S c, S d), (a, b, c, d))
SHAPE(mrsss, (R a, S b, S c, S d), (a, b, c, d))
SHAPE(mssss, (S a, S b, S c, S d), (a, b, c, d))

#define P4 R a0, R a1, R a2, R a3
#define A4 a0, a1, a2, a3
#define P8 P4, R a4, R a5, R a6, R a7
#define A8 A4, a4, a5, a6, a7
#define P12 P8, R a8, R a9, R a10, R a11
#define A12 A8, a8, a9, a10, a11
SHAPE(r5, (P4, R a4), (A4, a4))
SHAPE(r6, (P4, R a4, R a5), (A4, a4, a5))
SHAPE(r7, (P4, R a4, R a5, R a6), (A4, a4, a5, a6))
SHAPE(r8, (P8), (A8))
SHAPE(r9, (P8, R a8), (A8, a8))
SHAPE(r10, (P8, R a8, R a9), (A8, a8, a9))
SHAPE(r11, (P8, R a8, R a9, R a10), (A8, a8, a9, a10))
SHAPE(r12, (P12), (A12))
SHAPE(r13, (P12, R a12), (A12, a12))
SHAPE(r14, (P12, R a12, R a13), (A12, a12, a13))
SHAPE(r15, (P12, R a12, R a13, R a14), (A12, a12, a13, a14))
SHAPE(r16, (P12, R a12, R a13, R a14, R a15), (A12, a12, a13, a14, a15))

// A text result of null.
EXPORT const char* null_text() { return nullptr; }

// Two functions of a pair of reals (the benchmark's shape too).
EXPORT double add2(double a, double b) { return a + b; }
EXPORT double sub2(double a, double b) { return a - b; }

// Exported only under a decorated name. The toolchain reads '@' in a symbol
// as a version, so the tests' library back-end looks '@' up as "_at_".
EXPORT double _deco_at_12(double a, const char* b) { return a * 100.0 + Value(b); }

// The engine operations handed over at definition, declared with the
// engine's own types (the sanitizers check calls through pointers).
struct HttpRequestContext;
namespace {
using PostMapEvent = HttpRequestContext* (*)(int32_t, int32_t);
using CreateFromPairs = int32_t (*)(int32_t, ...);
using AddReal = bool (*)(int32_t, const char*, double);
using AddString = bool (*)(int32_t, const char*, const char*);
PostMapEvent g_post = nullptr;
CreateFromPairs g_create = nullptr;
AddReal g_addReal = nullptr;
AddString g_addString = nullptr;
int g_registered = 0;
}  // namespace

EXPORT void fixture_RegisterCallbacks(void* post, void* create, void* addReal, void* addString) {
    g_post = reinterpret_cast<PostMapEvent>(post);
    g_create = reinterpret_cast<CreateFromPairs>(create);
    g_addReal = reinterpret_cast<AddReal>(addReal);
    g_addString = reinterpret_cast<AddString>(addString);
    ++g_registered;
}

// How often the hand-over ran.
EXPORT double registered_count() { return g_registered; }

// Builds a map on a thread of its own and posts it with the event number;
// returns the map's index once the thread is done (-1 without the hand-over).
EXPORT double post_from_thread(double eventNumber) {
    if (!g_post || !g_create || !g_addReal || !g_addString) return -1.0;
    int32_t map = -1;
    std::thread worker([&map, eventNumber] {
        map = g_create(2, "source", 0.0, "thread", "count", 2.0, static_cast<const char*>(nullptr));
        g_addReal(map, "value", 42.5);
        g_addString(map, "label", "from the library");
        g_post(map, static_cast<int32_t>(eventNumber));
    });
    worker.join();
    return map;
}
