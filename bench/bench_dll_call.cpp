// Calling an external library function through the table (argument
// conversion, the checks and the generated call shape) against calling the
// same function through a plain function pointer.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/system/DllCalls.h"
#include "engine/system/RunnerPaths.h"

namespace {

extern "C" double Add2(double a, double b) { return a + b; }

// A back-end whose "library" is this program: the table's path check still
// runs against a real file in a scratch game folder.
class InProgramLibraries final : public IDynamicLibraries {
public:
    void* Open(const char*) override { return this; }
    void* Symbol(void*, const char* name) override {
        return std::string(name) == "add2" ? reinterpret_cast<void*>(&Add2) : nullptr;
    }
    void Close(void*) override {}
    const char* LastError() override { return ""; }
};

InProgramLibraries g_libraries;
int32_t g_id = -1;
std::string g_folder;

bool Prepare() {
    std::string pattern = std::string(Platform_FindTempFolder()) + "/bench_dll_XXXXXX";
    if (!::mkdtemp(pattern.data())) return false;
    g_folder = pattern;
    const std::string library = g_folder + "/libbench.so";
    if (FILE* f = std::fopen(library.c_str(), "wb")) std::fclose(f);
    Runner_SetDataFilePath((g_folder + "/data.win").c_str());
    DLL_SetLibraries(&g_libraries);
    const bool kinds[16] = {};
    g_id = DLL_Define("libbench.so", "add2", 0, 2, kinds, false);
    return g_id >= 0;
}

void BM_DllCall(benchmark::State& state) {
    ScriptValue args[2] = {};
    args[0].SetReal(1.5);
    args[1].SetReal(2.25);
    ScriptValue result{};
    result.SetReal(0);
    for (auto _ : state) {
        DLL_Call(g_id, 2, args, result);
        benchmark::DoNotOptimize(result.real);
        args[0].real = result.real - 2.25;  // a dependence, so calls cannot overlap
    }
}
BENCHMARK(BM_DllCall);

void BM_DllCall_PointerBaseline(benchmark::State& state) {
    double (*volatile fn)(double, double) = &Add2;
    double a = 1.5;
    double r = 0;
    for (auto _ : state) {
        r = fn(a, 2.25);
        benchmark::DoNotOptimize(r);
        a = r - 2.25;
    }
}
BENCHMARK(BM_DllCall_PointerBaseline);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    if (!Prepare()) {
        std::fprintf(stderr, "could not define the benchmark's function\n");
        return 1;
    }
    const int code = RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("external call of two reals, table/function pointer", "BM_DllCall", "BM_DllCall_PointerBaseline");
    });
    DLL_Reset();
    ::unlink((g_folder + "/libbench.so").c_str());
    ::rmdir(g_folder.c_str());
    return code;
}
