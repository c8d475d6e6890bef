// The bytecode interpreter on a loop-heavy script (locals: add, compare, mod
// and an array write) against the same work in C++ over ScriptValue and the
// value operators, in the same run: the ratio (goal <= 10x) and the time per
// executed instruction of the fast loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueCompare.h"
#include "engine/code/ValueOperators.h"
#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/Instruction.h"
#include "engine/vm/VMState.h"
#include "tools/datafile/BytecodeAssembler.h"

namespace {

constexpr int kIterations = 10000;

// sum = 0; i = 0
// while (i < kIterations) { sum = sum + i; table[i mod 64] = sum; i = i + 1 }
// return sum
const char* kPrologue =
    "push.i 0\n"
    "conv.i.v\n"
    "pop.v.v local.#100001\n"
    "push.i 0\n"
    "conv.i.v\n"
    "pop.v.v local.#100002\n";
const char* kBody =
    "push.v local.#100002\n"
    "push.i 10000\n"
    "set.i.v lt\n"
    "bf 0x00000000\n"  // the loop's exit (patched by the full listing's label)
    "push.v local.#100001\n"
    "push.v local.#100002\n"
    "add.v.v\n"
    "pop.v.v local.#100001\n"
    "push.v local.#100001\n"
    "push.v local.#100002\n"
    "push.i 64\n"
    "mod.i.v\n"
    "conv.v.i\n"
    "pop.v.v local.#100003[]\n"
    "push.v local.#100002\n"
    "push.i 1\n"
    "add.i.v\n"
    "pop.v.v local.#100002\n"
    "b 0x00000000\n";

std::string Listing() {
    std::string body = kBody;
    body.replace(body.find("bf 0x00000000"), 13, "bf end");
    body.replace(body.find("b 0x00000000"), 12, "b loop");
    return std::string(kPrologue) + "loop:\n" + body + "end:\npush.v local.#100001\nret.v\n";
}

// Instruction words in a listing (each runs once per pass through it).
int32_t InstructionCount(const char* text) {
    AsmResult r;
    if (!Bytecode_Assemble(text, &r)) return 0;
    int32_t count = 0;
    for (size_t at = 0; at + 4 <= r.code.size(); ++count) {
        uint32_t word;
        std::memcpy(&word, r.code.data() + at, 4);
        at += static_cast<size_t>(VM_InstructionLength(word));
    }
    return count;
}

struct Script {
    CCode* code = nullptr;
    Script() {
        AsmResult r;
        if (!Bytecode_Assemble(Listing(), &r)) {
            std::fprintf(stderr, "bench_vm: %s\n", r.error.c_str());
            return;
        }
        code = new CCode(-1, false);
        code->kind = CCode::kKindCode;
        code->name = "bench_loop";
        code->localsCount = 4;
        auto* buffer = new VMBuffer;
        buffer->size = static_cast<int32_t>(r.code.size());
        buffer->localsCount = 4;
        buffer->code = static_cast<uint8_t*>(MM_ALLOC(r.code.size(), true));
        std::memcpy(buffer->code, r.code.data(), r.code.size());
        code->bytecode = buffer;
    }
};

const Script& GetScript() {
    static Script s;
    return s;
}

void BM_VMLoop(benchmark::State& state) {
    const Script& s = GetScript();
    if (!s.code) {
        state.SkipWithError("the script did not assemble");
        return;
    }
    double last = 0;
    for (auto _ : state) {
        ScriptValue result{};
        result.InitUnset();
        VM_RunScript(s.code, nullptr, nullptr, &result, nullptr, 0, nullptr, nullptr);
        last = result.Kind() == kKindReal ? result.real : -1;
        result.Free();
        benchmark::DoNotOptimize(last);
    }
    // sum of 0 .. kIterations - 1
    const double expected = double(kIterations) * (kIterations - 1) / 2;
    if (last != expected) state.SkipWithError("the script's result is wrong");
    state.SetItemsProcessed(state.iterations() * int64_t(InstructionCount(kBody)) * kIterations);
}

// The same loop written against ScriptValue: the values live in a local
// array as the script's locals do, the table is a script array.
void BM_NativeLoop(benchmark::State& state) {
    double last = 0;
    for (auto _ : state) {
        ScriptValue sum = ScriptValue_MakeReal(0);
        ScriptValue i = ScriptValue_MakeReal(0);
        ScriptValue table;
        table.InitUnset();
        const ScriptValue limit = ScriptValue_MakeReal(kIterations);
        const ScriptValue one = ScriptValue_MakeReal(1);
        const ScriptValue sixtyFour = ScriptValue_MakeReal(64);
        while (Value_CompareWithEpsilon(i, limit, false) < 0) {
            ScriptValue_AddAssign(sum, i);
            ScriptValue index = ScriptValue_CopyOf(i);
            ScriptValue_ModAssign(index, sixtyFour);
            table.SetVariable(sum, static_cast<int32_t>(index.real));
            index.Free();
            ScriptValue_AddAssign(i, one);
        }
        last = sum.real;
        benchmark::DoNotOptimize(last);
        table.Free();
    }
    state.SetItemsProcessed(state.iterations() * kIterations);
}

// The same script under the checking loop that runs while a debugger is
// attached (no breakpoints, no step): the price of the per-instruction checks.
struct AttachedServices : ErrorReportServices {
    bool DebuggerAttached() override { return true; }
};

void BM_VMLoopChecking(benchmark::State& state) {
    AttachedServices attached;
    ErrorReportServices* const previous = ErrorReport_SetServices(&attached);
    BM_VMLoop(state);
    ErrorReport_SetServices(previous);
}

BENCHMARK(BM_VMLoop);
BENCHMARK(BM_VMLoopChecking);
BENCHMARK(BM_NativeLoop);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    Variable_InitTables(0, 0);
    GC_SetEnabled(false);
    VM_Install();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("interpreter/native (locals loop)", "BM_VMLoop", "BM_NativeLoop", 10.0);
        r.PrintRatio("checking loop/fast loop (debugger attached)", "BM_VMLoopChecking", "BM_VMLoop");
        if (r.Has("BM_VMLoop")) {
            const double perInstruction = r.Time("BM_VMLoop") / (double(InstructionCount(kBody)) * kIterations);
            std::printf("fast loop: %.2f ns per instruction\n", perInstruction);
        }
    });
}
