// Whole blocks through the real handlers: both loops give the same results,
// try/catch through the object runtime's intrinsics (in one call, across
// script calls, across nested activations), nested activations, the trace
// lines and the collector's view of the interpreter's roots.
#include <string>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/Intrinsics.h"
#include "engine/javascript/ObjectModel.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace interpreter_runtime_tests {

using vmtest::AsmCode;

// Stands in for the error report's host services. The attached flag carries the test parameter, so
// the same block runs once with a debugger reported and once without, which is what picks between
// the two loops.
struct Services : ErrorReportServices {
    bool attached = false;
    bool DebuggerAttached() override { return attached; }
    void ProcessMessages() override {}
};

// Scripts by index for call.i 100000 + n.
std::vector<CCode*> g_scripts;
// An index outside g_scripts, negative ones included, returns false and leaves the three outputs
// untouched. The script pointer is a made-up non-null value, so nothing reached from these tests
// may dereference it; the code and its name are real and stay owned by the test's AsmCode objects.
bool LookupScript(int32_t index, CScript** script, CCode** code, const char** name) {
    if (index < 0 || static_cast<size_t>(index) >= g_scripts.size()) return false;
    *script = reinterpret_cast<CScript*>(uintptr_t{0x1000});
    *code = g_scripts[static_cast<size_t>(index)];
    *name = (*code)->name;
    return true;
}

// Built-ins of these tests.
CCode* g_nestedCode = nullptr;
// Both frame pointers are recorded during a nested run and are compared with null afterwards. The
// frames have ended by then, so don't read through them.
VMFrame* g_frameInNested = nullptr;
VMFrame* g_outerSeenInNested = nullptr;
// Starts a second activation from inside a built-in, running g_nestedCode with the caller's self
// and other and no arguments. The answer goes to a separate value first, so result stays as it was
// when an exception is on its way out.
void NestedRoutine(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue*) {
    ScriptValue inner{};
    VM_ExecScript(g_nestedCode, self, other, inner, nullptr, 0, nullptr, 0, nullptr);
    if (JS_Unwinding) return;  // an exception passes through
    result.Free();
    // Takes over whatever inner holds by plain assignment, after the old content was released.
    // That is why inner is not freed here.
    result = inner;
}
// Notes the running frame and the one outside it, then returns 3 so that the calling block can
// prove by its sum that the call took place.
void ProbeRoutine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    g_frameInNested = g_VMCurrentFrame;
    g_outerSeenInNested = g_VMCurrentFrame ? g_VMCurrentFrame->outer() : nullptr;
    result.SetReal(3);
}
// Holds the running code's locals as a closure does.
ZNObjectBase* g_capturedLocals = nullptr;
// Raises localsKeepCount so that the run does not give the locals up when the call returns, and
// pushes a temporary root so that a collection can't take them either. TearDown drops that root.
void CaptureRoutine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    g_capturedLocals = g_VMCurrentContext ? g_VMCurrentContext->locals : nullptr;
    if (g_VMCurrentContext) ++g_VMCurrentContext->localsKeepCount;
    if (g_capturedLocals) GC_PushTempRoot(g_capturedLocals);
    result.SetReal(0);
}
// Runs a collection in the middle of a block, while the interpreter's stack and locals are in use.
// The 0 it returns is a filler that most blocks here pop.
void CollectRoutine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    result.SetReal(0);
}

// Runs its tests twice, with the parameter saying whether a debugger is reported. Code() turns
// assembler text into a runnable block, and the fixture swaps in its own built-in table and report
// services for the length of a test.
class RuntimeTest : public vmtest::VMTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        vmtest::VMTest::SetUp();
        m_savedTable = g_BuiltinTable;
        // The table is saved and emptied before anything registers, so the indexes that Code()
        // looks up belong to this test's own table. Registering first would add to the table other
        // tests use.
        g_BuiltinTable = {nullptr, 0, 0};
        VM_RegisterIntrinsics();
        Function_Add("nested", NestedRoutine, 0);
        Function_Add("probe", ProbeRoutine, 0);
        Function_Add("collect", CollectRoutine, 0);
        Function_Add("capture", CaptureRoutine, 0);
        g_capturedLocals = nullptr;
        // Works on a copy of the current services, so everything but the script lookup keeps the
        // value it had.
        VMServices services = VM_Services();
        services.lookupScript = LookupScript;
        VM_SetServices(services);
        m_services.attached = GetParam();
        m_oldServices = ErrorReport_SetServices(&m_services);
        g_scripts.clear();
        g_nestedCode = nullptr;
        g_frameInNested = nullptr;
        g_outerSeenInNested = nullptr;
    }
    void TearDown() override {
        GC_PopTempRoots(0);
        ErrorReport_SetServices(m_oldServices);
        // Frees the table built in SetUp while it is still the current one. Putting the saved
        // table back first would free that one instead.
        Function_FreeTable();
        g_BuiltinTable = m_savedTable;
        g_scripts.clear();
        g_VMScriptTrace = false;
        vmtest::VMTest::TearDown();
    }

    // Assembles and links calls by name to the built-in table; ".line 901"
    // and ".line 902" mark the catch and finally blocks, whose offsets go to
    // the try hook at the start of the block (see kTry).
    std::unique_ptr<AsmCode> Code(const std::string& source) {
        // Intrinsic names are no identifiers for the assembler: by index.
        std::string text = source;
        // Replaces the name between "call.i " (7 characters) and the parenthesis with its table
        // index: if @@throw@@ had index 12, "call.i @@throw@@(1)" would become "call.i 12(1)". The
        // search goes on from the replaced text, so it moves forward even when a name is unknown;
        // that case records a failure and leaves -1 as the index.
        for (size_t at = 0; (at = text.find("call.i @@", at)) != std::string::npos;) {
            const size_t start = at + 7;
            const size_t end = text.find('(', start);
            int index = -1;
            const std::string name = text.substr(start, end - start);
            if (!Function_FindIndex(name.c_str(), &index)) ADD_FAILURE() << "no built-in " << name;
            text.replace(start, end - start, std::to_string(index));
            at = start;
        }
        auto code = vmtest::Assemble(text);
        if (!code) return code;
        VMBuffer* buffer = code->code->bytecode;
        // Calls to plain names such as nested or probe pass through the assembler and come back as
        // sites. Their table index is written into the operand, 4 bytes after the start of the
        // instruction.
        for (const AsmSite& site : code->assembled.functions) {
            int index = -1;
            if (!Function_FindIndex(site.name.c_str(), &index)) ADD_FAILURE() << "no built-in " << site.name;
            std::memcpy(buffer->code + site.offset + 4, &index, 4);
        }
        // A block without one of the marks keeps -1 for it. The try blocks here have no finally
        // mark, so their first hook argument becomes -1.
        int32_t catchAt = -1, finallyAt = -1;
        for (const AsmLineMark& mark : code->assembled.lines) {
            if (mark.line == 901) catchAt = static_cast<int32_t>(mark.offset);
            if (mark.line == 902) finallyAt = static_cast<int32_t>(mark.offset);
        }
        // Patches the two pushed zeros of kTry when the source begins with it. A push.i takes 8
        // bytes and a conv.i.v 4, so the second push starts at 12 and the operands lie at 4
        // (finally) and 16 (catch).
        if (source.rfind(kTry, 0) == 0) {
            std::memcpy(buffer->code + 4, &finallyAt, 4);
            std::memcpy(buffer->code + 16, &catchAt, 4);
        }
        return code;
    }
    // Builds a call of g_scripts[script]; the added 100000 keeps script indexes apart from
    // built-in ones. The argc arguments must already have been pushed.
    static std::string Call(int script, int argc) {
        return "call.i " + std::to_string(100000 + script) + "(" + std::to_string(argc) + ")\n";
    }

    // Prologue of a try block, with zeros as placeholders for the finally and catch offsets.
    // Code() patches it at fixed byte positions and finds it only at the very start of the source,
    // so a change to these instructions needs new positions there.
    static constexpr const char* kTry =
        "push.i 0\nconv.i.v\npush.i 0\nconv.i.v\ncall.i @@try_hook@@(2)\npopz.v\n";

    Services m_services;
    ErrorReportServices* m_oldServices = nullptr;
    BuiltinTable m_savedTable{};
};

// Builds a number by setting the fields directly. The tests use Real(-1) as the starting result,
// so a run that writes nothing can be told from one that computes a value.
ScriptValue Real(double d) {
    ScriptValue v{};
    v.real = d;
    v.kind = kKindReal;
    return v;
}

// ---------------------------------------------------------------------------
// Both loops

TEST_P(RuntimeTest, LoopsComputeTheSameResults) {
    struct Row {
        const char* name;
        const char* text;
        double expected;
    };
    // In the first row local 100002 counts from 1 and local 100001 adds it up; the loop leaves
    // when the counter is 11, with 55 in the sum. The second row stores 9 at index 3 and reads it
    // back, and the third multiplies raw integers and converts just the product.
    const Row rows[] = {
        {"sum of 1 to 10 in locals",
         "push.i 0\nconv.i.v\npop.v.v local.#100001\npush.i 1\nconv.i.v\npop.v.v local.#100002\n"
         "loop: push.v local.#100002\npush.i 10\nconv.i.v\nset.v.v le\nbf end\n"
         "push.v local.#100001\npush.v local.#100002\nadd.v.v\npop.v.v local.#100001\n"
         "push.v local.#100002\npush.i 1\nconv.i.v\nadd.v.v\npop.v.v local.#100002\nb loop\n"
         "end: push.v local.#100001",
         55},
        {"array element through the fast store",
         "push.i 9\nconv.i.v\npush.i 3\npop.v.v local.#100001[]\npush.i 3\npush.v local.#100001[]", 9},
        {"arithmetic on raw values", "push.i 6\npush.i 7\nmul.i.i\nconv.i.v", 42},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto code = Code(row.text);
        ASSERT_TRUE(code);
        ScriptValue result = Real(-1);
        Run(*code, result);
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
        EXPECT_EQ(result.real, row.expected);
        result.Free();
    }
    EXPECT_TRUE(jstest::g_fatal.empty()) << (jstest::g_fatal.empty() ? "" : jstest::g_fatal[0]);
}

TEST_P(RuntimeTest, ScriptCallsAndReturns) {
    // Script 0 doubles its argument and returns it; script 1 runs off its end.
    auto twice = Code("push.v -13.#0\npush.v -13.#0\nadd.v.v\nret.v");
    // The 1 left on the stack here must not become the call's result. The caller adds both
    // results, so 21 doubled plus 0 gives 42, where a leaked 1 would give 43.
    auto offEnd = Code("push.i 1\nconv.i.v");
    ASSERT_TRUE(twice && offEnd);
    g_scripts = {twice->code, offEnd->code};
    (void)twice;
    auto main = Code("push.i 21\nconv.i.v\n" + Call(0, 1) + Call(1, 0) + "add.v.v");
    ASSERT_TRUE(main);
    ScriptValue result = Real(-1);
    Run(*main, result);
    EXPECT_EQ(result.real, 42.0);
    // The argument count of the called script has to be put back once its call is over.
    EXPECT_EQ(g_VMArgCount, 0);
}

// ---------------------------------------------------------------------------
// Exceptions

TEST_P(RuntimeTest, ThrowIsCaughtInTheSameCode) {
    // On entry to the catch block the thrown value lies on the stack, where the final add picks it
    // up. Had the throw simply returned, the block would end with 1 instead of 7.
    auto code = Code(std::string(kTry) +
                     "push.i 5\nconv.i.v\ncall.i @@throw@@(1)\npopz.v\npush.i 1\nconv.i.v\nb end\n"
                     ".line 901\ncall.i @@finish_catch@@(0)\npopz.v\npush.i 2\nconv.i.v\nadd.v.v\nend:");
    ASSERT_TRUE(code);
    ScriptValue result = Real(-1);
    Run(*code, result);
    EXPECT_EQ(result.real, 7.0);  // the thrown 5 plus 2
    EXPECT_FALSE(JS_ExceptionPending);
    EXPECT_FALSE(JS_Unwinding);
    EXPECT_TRUE(jstest::g_fatal.empty()) << (jstest::g_fatal.empty() ? "" : jstest::g_fatal[0]);
}

// The wrong outcomes have values of their own: 100 means the throw returned normally, and 1000
// means the handler already unhooked in the callee caught it. The caller's handler yields the
// thrown 8, with the callee's frame and argument count unwound.
TEST_P(RuntimeTest, ThrowInCalledScriptIsCaughtByTheCaller) {
    // The callee has its own try statement that it leaves before throwing.
    auto thrower = Code(std::string(kTry) + "call.i @@try_unhook@@(0)\npopz.v\n"
                        "push.i 8\nconv.i.v\ncall.i @@throw@@(1)\npopz.v\npush.i 100\nconv.i.v\nret.v\n"
                        ".line 901\npush.i 1000\nconv.i.v\nret.v");
    ASSERT_TRUE(thrower);
    g_scripts = {thrower->code};
    auto main = Code(std::string(kTry) + "push.i 1\nconv.i.v\n" + Call(0, 1) + "b end\n" +
                     ".line 901\ncall.i @@finish_catch@@(0)\npopz.v\nend:");
    ASSERT_TRUE(main);
    ScriptValue result = Real(-1);
    Run(*main, result);
    EXPECT_EQ(result.real, 8.0);
    EXPECT_EQ(g_VMArgCount, 0);
    EXPECT_TRUE(jstest::g_fatal.empty()) << (jstest::g_fatal.empty() ? "" : jstest::g_fatal[0]);
}

// The exception has to leave the inner run, pass through NestedRoutine, which returns at once
// while unwinding, and then be taken up by the outer run at its catch block. A result of 100 would
// mean that the inner code went on after the throw.
TEST_P(RuntimeTest, ThrowInNestedActivationIsCaughtByTheOuterOne) {
    auto inner = Code("push.i 4\nconv.i.v\ncall.i @@throw@@(1)\npopz.v\npush.i 100\nconv.i.v");
    ASSERT_TRUE(inner);
    g_nestedCode = inner->code;
    auto main = Code(std::string(kTry) + "call.i nested(0)\nb end\n" +
                     ".line 901\ncall.i @@finish_catch@@(0)\npopz.v\nend:");
    ASSERT_TRUE(main);
    ScriptValue result = Real(-1);
    Run(*main, result);
    EXPECT_EQ(result.real, 4.0);
    EXPECT_EQ(g_VMCurrentFrame, nullptr);
    EXPECT_TRUE(jstest::g_fatal.empty()) << (jstest::g_fatal.empty() ? "" : jstest::g_fatal[0]);
}

TEST_P(RuntimeTest, CatchOffsetInsideAnInstructionIsAnError) {
    // All three offsets lie inside the try prologue: 4 and 6 fall in the operand of the first
    // push, 16 in that of the second. None is the start of an instruction, though 4 and 16 are
    // multiples of 4, so an alignment check alone would let them pass.
    for (int32_t target : {4, 6, 16}) {
        SCOPED_TRACE(target);
        jstest::g_fatal.clear();
        auto code = Code(std::string(kTry) + "push.i 5\nconv.i.v\ncall.i @@throw@@(1)\npopz.v\n.line 901\nb end\nend:");
        ASSERT_TRUE(code);
        // Overwrites the valid catch offset that Code() has just written.
        std::memcpy(code->code->bytecode->code + 16, &target, 4);
        ScriptValue result = Real(-1);
        Run(*code, result);
        ASSERT_FALSE(jstest::g_fatal.empty());
        EXPECT_NE(jstest::g_fatal.back().find("not an instruction"), std::string::npos) << jstest::g_fatal.back();
        // The failed run must leave the caller's value alone and still take its frame down.
        EXPECT_EQ(result.real, -1.0);
        EXPECT_EQ(g_VMCurrentFrame, nullptr);
        // Clears what the failed run left behind, so that the next offset starts without an
        // exception in progress.
        JS_ResetExceptionState();
    }
}

// With no try hook in place there is no block to continue at, so the throw has to end in a fatal
// report. The first message is checked, since others may follow it.
TEST_P(RuntimeTest, UncaughtThrowIsReported) {
    auto code = Code("push.i 4\nconv.i.v\ncall.i @@throw@@(1)\npopz.v\npush.i 100\nconv.i.v");
    ASSERT_TRUE(code);
    ScriptValue result = Real(-1);
    Run(*code, result);
    ASSERT_FALSE(jstest::g_fatal.empty());
    EXPECT_NE(jstest::g_fatal[0].find("Unable to find a handler for exception"), std::string::npos);
}

// The fast local store hands everything but a plain store to the general
// one, so both loops report the same errors.
TEST_P(RuntimeTest, LocalStoresReportTheSameErrorsInBothLoops) {
    struct Row {
        const char* source;
        const char* error;
    };
    // Both rows reach the store itself before failing. The first pushes -1 as the array index,
    // which is below the valid range.
    const Row rows[] = {
        {"push.d 3\nconv.d.v\npush.i -1\npop.v.v local.#100001[]", "Variable Index"},
        {"push.v -14.#100002\npop.v.v local.#100001", "Attempting to set variable"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        jstest::g_fatal.clear();
        auto code = Code(row.source);
        ASSERT_TRUE(code);
        ScriptValue result = Real(-1);
        Run(*code, result);
        ASSERT_FALSE(jstest::g_fatal.empty());
        EXPECT_NE(jstest::g_fatal[0].find(row.error), std::string::npos) << jstest::g_fatal[0];
        result.Free();
        JS_ResetExceptionState();
    }
}

// ---------------------------------------------------------------------------
// Nested activations

TEST_P(RuntimeTest, NestedActivationLinksAndResult) {
    // The inner block adds the probe's 3 to 4, and the outer one adds that 7 to the 50 it pushed
    // before the call. The total of 57 therefore also shows that the outer stack survived the
    // nested run.
    auto inner = Code("call.i probe(0)\npush.i 4\nconv.i.v\nadd.v.v");
    ASSERT_TRUE(inner);
    g_nestedCode = inner->code;
    auto main = Code("push.i 50\nconv.i.v\ncall.i nested(0)\nadd.v.v");
    ASSERT_TRUE(main);
    ScriptValue result = Real(-1);
    Run(*main, result);
    EXPECT_EQ(result.real, 57.0);
    ASSERT_NE(g_frameInNested, nullptr);
    // The nested frame must link to the one that called the routine. After the outermost run both
    // current pointers have to be null again.
    EXPECT_NE(g_outerSeenInNested, nullptr);
    EXPECT_EQ(g_VMCurrentFrame, nullptr);
    EXPECT_EQ(g_VMCurrentContext, nullptr);
}

// A run started by a native routine leaves the scratch arena alone: the
// routine may still hold texts there. An outermost run resets it.
TEST_P(RuntimeTest, OnlyAnOutermostRunResetsTheScratchArena) {
    auto code = Code("push.i 1\nconv.i.v");
    ASSERT_TRUE(code);
    for (const bool insideRoutine : {true, false}) {
        SCOPED_TRACE(insideRoutine);
        const char* savedName = g_CurrentBuiltinName;
        // A current built-in name is what marks the run as started from a native routine. It is
        // put back right after the run, before the checks.
        if (insideRoutine) g_CurrentBuiltinName = "holder";
        ASSERT_NE(ScratchArena_Alloc(32), nullptr);
        const size_t used = ScratchArena_Used();
        ScriptValue result = Real(-1);
        Run(*code, result);
        g_CurrentBuiltinName = savedName;
        EXPECT_EQ(result.real, 1.0);
        // The run may take more scratch space of its own, so inside a routine the use is only
        // required not to shrink. The outermost run has to bring it down to exactly 0.
        if (insideRoutine) EXPECT_GE(ScratchArena_Used(), used);
        else EXPECT_EQ(ScratchArena_Used(), 0u);
    }
}

// ---------------------------------------------------------------------------
// Trace

TEST_P(RuntimeTest, TraceNamesActivationsAndCalls) {
    auto callee = Code("push.i 1\nconv.i.v");
    ASSERT_TRUE(callee);
    callee->name = "callee_code";
    // The code's name points into the string held by callee, so callee must outlive the run.
    callee->code->name = callee->name.c_str();
    g_scripts = {callee->code};
    auto main = Code(Call(0, 0));
    ASSERT_TRUE(main);
    std::vector<std::string> lines;
    // A lambda that captures can't be converted to a plain function pointer, so the hook reaches
    // the local vector through this static pointer.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    const DebugOutputHook old = DebugOutput_SetHook([](const char* text) { sink->emplace_back(text); });
    g_VMScriptTrace = true;
    ScriptValue result = Real(-1);
    Run(*main, result);
    g_VMScriptTrace = false;
    // The old hook goes back before lines goes out of scope; later output would otherwise be
    // written to a dead vector.
    DebugOutput_SetHook(old);
    std::string all;
    // Joined before searching, because a trace line may arrive in several pieces.
    for (const auto& l : lines) all += l;
    EXPECT_NE(all.find("script = test_entry\n"), std::string::npos) << all;
    EXPECT_NE(all.find("script call = callee_code\n"), std::string::npos) << all;
}

// ---------------------------------------------------------------------------
// Collector roots

TEST_P(RuntimeTest, ObjectsHeldOnlyByTheInterpreterSurviveACollection) {
    struct Row {
        const char* name;
        std::string text;
    };
    // Every row leaves the new object as its final value, after a collection at a moment when just
    // one place in the interpreter holds it. In the second row the raw integer below it takes 4
    // bytes, so a root scan that stepped through the stack by 8 would miss the object.
    const Row rows[] = {
        {"in a local", "call.i @@NewObject@@(0)\npop.v.v local.#100001\ncall.i collect(0)\npopz.v\n"
                       "push.v local.#100001"},
        {"on the stack off an 8-byte boundary", "push.i 1\ncall.i @@NewObject@@(0)\ncall.i collect(0)\npopz.v"},
        {"an argument of a called script", "call.i @@NewObject@@(0)\n" + Call(0, 1)},
        {"a local of the caller", "call.i @@NewObject@@(0)\npop.v.v local.#100001\n" + Call(1, 0) +
                                      "popz.v\npush.v local.#100001"},
    };
    // Script 0 collects and returns its argument; script 1 only collects.
    auto passOn = Code("call.i collect(0)\npopz.v\npush.v -13.#0\nret.v");
    auto collect = Code("call.i collect(0)");
    ASSERT_TRUE(passOn && collect);
    g_scripts = {passOn->code, collect->code};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto code = Code(row.text);
        ASSERT_TRUE(code);
        ScriptValue result = Real(-1);
        Run(*code, result);
        ASSERT_EQ(result.Kind(), static_cast<uint32_t>(kKindObject));
        ASSERT_NE(result.obj, nullptr);
        // An index of 0 or more means the collector still lists the object; it turns negative once
        // the object is collected.
        EXPECT_GE(result.obj->gcIndex, 0);
        // Locals are kept in an object too, so this rules out that the run handed back that one in
        // place of the object created by the block.
        EXPECT_STRNE(result.obj->className, "Locals");
        result.Free();
    }
}

TEST_P(RuntimeTest, SelfObjectHeldOnlyByTheRunSurvivesACollection) {
    auto code = Code("call.i collect(0)\npopz.v");
    ASSERT_TRUE(code);
    // The C++ pointer is no root for the collector. During the run the object is held through the
    // self argument alone.
    ZNObjectBase* self = jstest::NewObject();
    ASSERT_NE(self, nullptr);
    ScriptValue result = Real(-1);
    Run(*code, result, JS_AsSelf(self), nullptr);
    EXPECT_GE(self->gcIndex, 0);
    Collect();
    EXPECT_LT(self->gcIndex, 0);  // without the run nothing holds it
}

// The captured object is looked at after both the call and the whole run have ended, when the keep
// count and the temporary root are what preserve it.
TEST_P(RuntimeTest, CapturedLocalsOutliveTheirCall) {
    // Script 0 captures its locals; its caller's locals stay its own.
    auto capturing = Code("call.i capture(0)\npopz.v\npush.i 5\nconv.i.v\npop.v.v local.#100001");
    ASSERT_TRUE(capturing);
    g_scripts = {capturing->code};
    auto main = Code(Call(0, 0) + "popz.v");
    ASSERT_TRUE(main);
    ScriptValue result = Real(-1);
    Run(*main, result);
    ASSERT_NE(g_capturedLocals, nullptr);
    EXPECT_GE(g_capturedLocals->gcIndex, 0);
    // Local 100001 is slot 1, the number less 100000. The store of 5 came after the capture, so
    // finding it here shows that the capture took the live object and not a copy.
    const ScriptValue* slot = g_capturedLocals->FindSlot(1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->real, 5.0);
    EXPECT_TRUE(jstest::g_fatal.empty()) << (jstest::g_fatal.empty() ? "" : jstest::g_fatal[0]);
}

// Bool() supplies false and true, and the name function makes them readable in the test output:
// true is the run with a debugger reported.
INSTANTIATE_TEST_SUITE_P(Loops, RuntimeTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Checking" : "Fast";
});

}  // namespace interpreter_runtime_tests
