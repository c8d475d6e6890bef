// The interpreter under the remote debugger: breakpoints patched into the
// code as break words, conditions, stop requests, stepping into, over and out
// of a call, the liveness check, the breakpoint table's limits, instruction
// starts, and a fast loop meeting a break word.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/platform/Timing.h"
#include "engine/vm/Disassembly.h"
#include "engine/vm/VMDebug.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace vmdebug {

using namespace vmtest;

// What the fake debugger saw at a stop.
struct Stop {
    std::string name;
    int32_t line = -1;
    int32_t depth = 0;
    int32_t offset = -1;
    uint32_t wordAtPc = 0;  // the code under pc while stopped
};

struct Seen {
    std::vector<Stop> stops;
    int counted = 0;          // calls of the "count" built-in
    int conditions = 0;
    int suspends = 0;
    int services = 0;
    uint32_t wordDuringCondition = 0;
    const uint8_t* conditionBytes = nullptr;
    uint32_t conditionLength = 0;
};
Seen g_seen;
std::function<void(int stopIndex)> g_onStop;  // what the tool does at a stop
double g_conditionValue = 0;
bool g_conditionFails = false;
bool g_conditionAsInt = false;  // the condition answers an int32 instead of a real
const uint8_t* g_watchedAddress = nullptr;  // read by the condition hook

std::vector<CCode*> g_scripts;
bool LookupScript(int32_t index, CScript** script, CCode** code, const char** name) {
    if (index < 0 || static_cast<size_t>(index) >= g_scripts.size()) return false;
    *script = reinterpret_cast<CScript*>(uintptr_t{0x1000});
    *code = g_scripts[size_t(index)];
    *name = (*code)->name;
    return true;
}

void Count(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ++g_seen.counted;
    result.SetReal(0);
}

bool Update() {
    const VMFrame* frame = g_VMCurrentFrame;
    Stop stop;
    if (frame) {
        stop.name = frame->name ? frame->name : "";
        stop.line = VM_FrameLine(frame);
        stop.depth = VM_CallDepth(frame);
        stop.offset = frame->currentOffset;
        stop.wordAtPc = VM_ReadU32(frame->codeBytes + frame->pc);
    }
    g_seen.stops.push_back(stop);
    if (g_onStop) g_onStop(static_cast<int>(g_seen.stops.size()) - 1);
    return false;
}

void EvaluateCondition(const uint8_t* bytes, uint32_t length, ScriptValue* out) {
    ++g_seen.conditions;
    g_seen.conditionBytes = bytes;
    g_seen.conditionLength = length;
    if (g_watchedAddress) g_seen.wordDuringCondition = VM_ReadU32(g_watchedAddress);
    if (g_conditionFails) {
        g_VMErrorSeen = true;
        return;
    }
    if (g_conditionAsInt)
        out->SetInt32(static_cast<int32_t>(g_conditionValue));
    else
        out->SetReal(g_conditionValue);
}

void SuspendProfiler() { ++g_seen.suspends; }
void Service() { ++g_seen.services; }

struct Services : ErrorReportServices {
    bool attached = true;
    bool DebuggerAttached() override { return attached; }
};

// A condition block as the debugger hands it over (the table takes it).
uint8_t* ConditionBlock(uint32_t length) {
    auto* block = static_cast<uint8_t*>(MM_ALLOC(length, true));
    for (uint32_t i = 0; i < length; ++i) block[i] = static_cast<uint8_t>(i + 1);
    return block;
}

// Source text of `lines` lines and a line table from the block's ".line" marks.
struct LinedCode {
    std::unique_ptr<AsmCode> asmCode;
    std::string source;
    CCode* Code() const { return asmCode->code; }
    uint8_t* At(int32_t offset) const { return asmCode->code->bytecode->code + offset; }
};

std::unique_ptr<LinedCode> WithLines(const std::string& text, const char* name, int32_t lines = 20) {
    auto out = std::make_unique<LinedCode>();
    out->asmCode = Assemble(text, 8, 0, name);
    if (!out->asmCode) return nullptr;
    std::vector<int32_t> lineStart;
    for (int32_t i = 1; i <= lines; ++i) {
        lineStart.push_back(static_cast<int32_t>(out->source.size()));
        out->source += std::string(name) + " line " + std::to_string(i) + "\n";
    }
    const auto& marks = out->asmCode->assembled.lines;
    auto* table = new VMBuffer;
    table->size = static_cast<int32_t>(marks.size() * 8);
    table->code = static_cast<uint8_t*>(MM_ALLOC(marks.empty() ? 8 : marks.size() * 8, true));
    auto* records = reinterpret_cast<DebugLineRecord*>(table->code);
    for (size_t i = 0; i < marks.size(); ++i) {
        records[i].codeOffset = static_cast<int32_t>(marks[i].offset);
        records[i].sourcePos = lineStart[static_cast<size_t>(marks[i].line - 1)];
    }
    out->Code()->lineTable = table;
    out->Code()->sourceText = out->source.c_str();
    return out;
}

class VMDebugTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        m_savedTable = g_BuiltinTable;
        g_BuiltinTable = {nullptr, 0, 0};
        Function_Add("count", Count, 0);
        VMServices services = VM_Services();
        services.lookupScript = LookupScript;
        VM_SetServices(services);
        m_oldServices = ErrorReport_SetServices(&m_services);
        VMDebuggerHooks hooks;
        hooks.update = Update;
        hooks.evaluateCondition = EvaluateCondition;
        hooks.suspendProfiler = SuspendProfiler;
        hooks.service = Service;
        m_oldHooks = VM_SetDebuggerHooks(hooks);
        g_seen = Seen{};
        g_onStop = nullptr;
        g_conditionValue = 0;
        g_conditionFails = false;
        g_watchedAddress = nullptr;
        g_scripts.clear();
        VM_Breakpoints_Reset();
        VM_ClearStep();
        m_savedRunState = RunState;
        m_savedContact = g_VMDebuggerLastContact;
    }
    void TearDown() override {
        RunState = m_savedRunState;
        g_VMDebuggerLastContact = m_savedContact;
        VM_Breakpoints_Reset();
        VM_ClearStep();
        g_onStop = nullptr;
        VM_SetDebuggerHooks(m_oldHooks);
        ErrorReport_SetServices(m_oldServices);
        g_scripts.clear();
        Function_FreeTable();
        g_BuiltinTable = m_savedTable;
        VMTest::TearDown();
    }
    double RunReal(CCode* code) {
        jstest::Value result;
        VM_RunScript(code, nullptr, nullptr, &result.Raw(), nullptr, 0, nullptr, nullptr);
        return result.v.Kind() == kKindReal ? result.v.real : -12345;
    }

    Services m_services;
    ErrorReportServices* m_oldServices = nullptr;
    VMDebuggerHooks m_oldHooks;
    BuiltinTable m_savedTable{};
    uint8_t m_savedRunState = 0;
    int64_t m_savedContact = 0;
};

// Both loops: attached, the checking loop, which stops; not attached, the
// fast loop, which meets an armed word and must still run what it covers.
class VMDebugLoopTest : public VMDebugTest, public ::testing::WithParamInterface<bool> {};

// call.i at 0 (8 bytes), popz.v at 8, push.d at 12 (12 bytes), ret.d at 24.
const char* const kBody = "call.i 0(0)\npopz.v\npush.d 7\nret.d";

TEST_P(VMDebugLoopTest, EachPassStopsOnceRunsTheInstructionOnceAndLeavesTheBreakWord) {
    m_services.attached = GetParam();
    for (const int32_t offset : {0, 8, 12, 24}) {
        SCOPED_TRACE(offset);
        auto code = Assemble(kBody);
        ASSERT_TRUE(code);
        uint8_t* at = code->code->bytecode->code + offset;
        const uint32_t original = VM_ReadU32(at);
        // One run first: the fast loop's handlers are then the unarmed code's.
        EXPECT_EQ(RunReal(code->code), 7);
        g_seen = Seen{};
        Debug_AddBreakpoint(at, 0, nullptr);
        Debug_ArmBreakpoints();
        ASSERT_EQ(VM_ReadU32(at), VM_BreakWord);
        for (int pass = 1; pass <= 3; ++pass) {
            EXPECT_EQ(RunReal(code->code), 7);
            EXPECT_EQ(g_seen.counted, pass);
            EXPECT_EQ(VM_ReadU32(at), VM_BreakWord);
            const size_t stops = GetParam() ? size_t(pass) : 0;
            ASSERT_EQ(g_seen.stops.size(), stops);
            EXPECT_EQ(g_seen.suspends, pass);
            if (stops) {
                EXPECT_EQ(g_seen.stops.back().offset, offset);
                EXPECT_EQ(g_seen.stops.back().wordAtPc, original);
            }
        }
        VM_Breakpoints_RestoreCode();
        Debug_ClearBreakpoints();
        EXPECT_EQ(VM_ReadU32(at), original);
    }
}

TEST_P(VMDebugLoopTest, ConditionDecidesTheStopWithTheCodeRestored) {
    m_services.attached = GetParam();
    struct Row {
        double value;
        bool fails;
        bool stops;
        bool asInt = false;
    };
    const Row rows[] = {{0.5, false, false}, {0.51, false, true}, {0, true, true}, {-3, false, false},
                        {1, false, true, true}, {0, false, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        SCOPED_TRACE(row.fails);
        SCOPED_TRACE(row.asInt);
        g_conditionAsInt = row.asInt;
        auto code = Assemble(kBody);
        ASSERT_TRUE(code);
        uint8_t* at = code->code->bytecode->code;
        const uint32_t original = VM_ReadU32(at);
        g_seen = Seen{};
        g_conditionValue = row.value;
        g_conditionFails = row.fails;
        g_watchedAddress = at;
        uint8_t* condition = ConditionBlock(6);
        Debug_AddBreakpoint(at, 6, condition);
        Debug_ArmBreakpoints();
        EXPECT_EQ(RunReal(code->code), 7);
        EXPECT_EQ(g_seen.counted, 1);
        EXPECT_EQ(g_seen.conditions, 1);
        EXPECT_EQ(g_seen.conditionBytes, condition);
        EXPECT_EQ(g_seen.conditionLength, 6u);
        EXPECT_EQ(g_seen.wordDuringCondition, original);
        EXPECT_EQ(g_seen.stops.size(), row.stops && GetParam() ? 1u : 0u);
        EXPECT_EQ(g_seen.suspends, row.stops ? 1 : 0);
        EXPECT_FALSE(g_VMErrorSeen);
        EXPECT_EQ(VM_ReadU32(at), VM_BreakWord);
        Debug_ClearBreakpoints();
    }
    g_conditionAsInt = false;
}

TEST_F(VMDebugTest, WithoutTheConditionHookEveryBreakpointStops) {
    VMDebuggerHooks hooks = VM_DebuggerHooks();
    hooks.evaluateCondition = nullptr;
    VM_SetDebuggerHooks(hooks);
    auto code = Assemble(kBody);
    ASSERT_TRUE(code);
    Debug_AddBreakpoint(code->code->bytecode->code, 3, ConditionBlock(3));
    Debug_ArmBreakpoints();
    EXPECT_EQ(RunReal(code->code), 7);
    EXPECT_EQ(g_seen.stops.size(), 1u);
    VM_Breakpoints_Reset();
}

TEST_F(VMDebugTest, StopRequestStopsAtTheNextInstructionEvenOnAFalseCondition) {
    auto code = Assemble(kBody);
    ASSERT_TRUE(code);
    // A breakpoint whose condition is false where the stop lands.
    Debug_AddBreakpoint(code->code->bytecode->code, 2, ConditionBlock(2));
    Debug_ArmBreakpoints();
    g_conditionValue = 0;
    g_VMStepState.stopRequest = 1;
    EXPECT_EQ(RunReal(code->code), 7);
    ASSERT_EQ(g_seen.stops.size(), 1u);
    EXPECT_EQ(g_seen.stops[0].offset, 0);
    EXPECT_EQ(g_seen.conditions, 0);
    EXPECT_EQ(g_seen.counted, 1);
    EXPECT_EQ(g_VMStepState.stopRequest, 0);
    EXPECT_EQ(g_VMStepState.stepMode, kVMStepNone);
    VM_Breakpoints_Reset();
}

TEST_F(VMDebugTest, NoStopWordWithoutTheDebugger) {
    m_services.attached = false;
    auto code = Assemble(kBody);
    ASSERT_TRUE(code);
    g_VMStepState.stopRequest = 1;
    g_VMStepState.stepMode = kVMStepInto;
    EXPECT_EQ(RunReal(code->code), 7);
    EXPECT_TRUE(g_seen.stops.empty());
    EXPECT_EQ(g_seen.suspends, 0);
    // Still pending for when a debugger attaches.
    EXPECT_EQ(g_VMStepState.stopRequest, 1);
}

// Caller (lines 10-12) calls script 0, the callee (lines 1-2).
const char* const kCaller =
    ".line 10\ncall.i 100000(0)\npopz.v\n"
    ".line 11\ncall.i 0(0)\npopz.v\n"
    ".line 12\npush.d 1\nret.d";
const char* const kCallee =
    ".line 1\ncall.i 0(0)\npopz.v\n"
    ".line 2\npush.d 2\nret.d";
// Several instructions on line 5, then line 6.
const char* const kOneLine =
    ".line 5\npush.d 1\npopz.d\ncall.i 0(0)\npopz.v\n"
    ".line 6\npush.d 3\nret.d";

TEST_F(VMDebugTest, StepIntoOverAndOutOfACall) {
    struct Row {
        const char* label;
        bool startInCallee;  // else: a stop request in the caller's first instruction
        int32_t mode;
        const char* first;   // where the first stop is
        const char* name;    // the stop the step leads to
        int32_t line;
        int32_t depth;
        int32_t offset;
    };
    const Row rows[] = {
        {"into from the caller", false, kVMStepInto, "caller", "callee", 1, 2, 0},
        {"over the call", false, kVMStepOver, "caller", "caller", 11, 1, 12},
        {"over within the callee", true, kVMStepOver, "callee", "callee", 2, 2, 12},
        {"out of the callee", true, kVMStepOut, "callee", "caller", 10, 1, 8},
        {"into within one line", false, kVMStepInto, "oneline", "oneline", 6, 1, 28},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const bool oneLine = std::string(row.name) == "oneline";
        auto caller = WithLines(oneLine ? kOneLine : kCaller, oneLine ? "oneline" : "caller");
        auto callee = WithLines(kCallee, "callee");
        ASSERT_TRUE(caller && callee);
        g_scripts = {callee->Code()};
        g_seen = Seen{};
        VM_ClearStep();
        if (row.startInCallee) {
            Debug_AddBreakpoint(callee->At(0), 0, nullptr);
            Debug_ArmBreakpoints();
        } else {
            g_VMStepState.stopRequest = 1;
        }
        const int32_t mode = row.mode;
        g_onStop = [mode](int index) {
            if (index == 0) {
                Debug_ClearBreakpoints();
                VM_BeginStep(mode);
            }
        };
        RunReal(caller->Code());
        g_onStop = nullptr;
        ASSERT_EQ(g_seen.stops.size(), 2u);
        const Stop& first = g_seen.stops[0];
        EXPECT_EQ(first.name, row.first);
        const Stop& second = g_seen.stops[1];
        EXPECT_EQ(second.name, row.name);
        EXPECT_EQ(second.line, row.line);
        EXPECT_EQ(second.depth, row.depth);
        EXPECT_EQ(second.offset, row.offset);
        EXPECT_EQ(g_VMStepState.stepMode, kVMStepNone);
        // Every instruction ran once, stops or not.
        EXPECT_EQ(g_seen.counted, oneLine ? 1 : 2);
    }
}

TEST_F(VMDebugTest, BeginStepRecordsTheFrameOrNothing) {
    VM_BeginStep(kVMStepOver);
    EXPECT_EQ(g_VMStepState.stepMode, kVMStepOver);
    EXPECT_EQ(g_VMStepState.startLine, -1);
    EXPECT_EQ(g_VMStepState.startCode, nullptr);
    EXPECT_EQ(g_VMStepState.startDepth, 0);

    auto callee = WithLines(kCallee, "callee");
    ASSERT_TRUE(callee);
    g_VMStepState.stopRequest = 1;
    g_onStop = [&](int) { VM_BeginStep(kVMStepOut); };
    RunReal(callee->Code());
    // The step out of the outermost code runs to its end without a stop.
    ASSERT_EQ(g_seen.stops.size(), 1u);
    EXPECT_EQ(g_VMStepState.stepMode, kVMStepOut);
    EXPECT_EQ(g_VMStepState.startLine, 1);
    EXPECT_EQ(g_VMStepState.startCode, callee->source.c_str());
    EXPECT_EQ(g_VMStepState.startDepth, 1);
    // Unknown modes do not step.
    VM_BeginStep(7);
    EXPECT_EQ(g_VMStepState.stepMode, kVMStepNone);
}

TEST_F(VMDebugTest, LivenessServesTheDebuggerAfter20000InstructionsWhenContactIsOld) {
    std::string text;
    for (int i = 0; i < 10001; ++i) text += "push.i 1\npopz.i\n";  // 20002 instructions
    text += "push.d 1\nret.d";
    auto code = Assemble(text);
    ASSERT_TRUE(code);
    enum Contact { kOld, kAhead, kRecent };
    struct Row {
        uint8_t running;
        Contact contact;
        int services;
    };
    const Row rows[] = {
        {1, kOld, 1},     // more than the window ago
        {1, kAhead, 1},   // the clock went backwards
        {1, kRecent, 0},  // just now
        {0, kOld, 0},     // the game is not running: no counting at all
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.contact));
        SCOPED_TRACE(int(row.running));
        VM_Breakpoints_Reset();
        g_seen = Seen{};
        RunState = row.running;
        const auto now = static_cast<int64_t>(Timing_Time());
        g_VMDebuggerLastContact = row.contact == kOld     ? now - 2 * kVMLivenessMicros
                                  : row.contact == kAhead ? now + 60 * 1000000LL
                                                          : now;
        EXPECT_EQ(RunReal(code->code), 1);
        EXPECT_EQ(g_seen.services, row.services);
        // 20004 instructions: the 20001st resets the counter, three follow it.
        EXPECT_EQ(g_VMLivenessCounter, row.running ? 3 : 0);
    }
}

TEST_F(VMDebugTest, TableKeepsOneRecordPerAddressAnd255AtMost) {
    std::vector<uint8_t> code(4 * 300, 0);
    for (size_t i = 0; i < code.size(); i += 4) code[i] = static_cast<uint8_t>(i / 4);
    Debug_AddBreakpoint(code.data(), 2, ConditionBlock(2));
    Debug_AddBreakpoint(code.data(), 5, ConditionBlock(5));  // same address: ignored, block freed
    EXPECT_EQ(VM_BreakpointCount(), 1);
    ASSERT_NE(VM_Breakpoint_Find(code.data()), nullptr);
    EXPECT_EQ(VM_Breakpoint_Find(code.data())->conditionLength, 2u);
    for (int i = 1; i < 256; ++i) Debug_AddBreakpoint(code.data() + 4 * i, 0, nullptr);
    EXPECT_EQ(VM_BreakpointCount(), kVMBreakpointSearch);
    EXPECT_EQ(VM_Breakpoint_Find(code.data() + 4 * 255), nullptr);
    EXPECT_NE(VM_Breakpoint_Find(code.data() + 4 * 254), nullptr);
    // Arming writes every record's address; restoring puts the words back.
    Debug_ArmBreakpoints();
    EXPECT_EQ(VM_ReadU32(code.data() + 4 * 254), VM_BreakWord);
    EXPECT_EQ(VM_ReadU32(code.data() + 4 * 255), 255u);
    VM_Breakpoints_RestoreCode();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(VM_ReadU32(code.data() + 4 * i), uint32_t(i)) << i;
    // Disabled (a restart in progress): arming writes nothing.
    g_VMBreakpointsDisabled = true;
    Debug_ArmBreakpoints();
    g_VMBreakpointsDisabled = false;
    EXPECT_EQ(VM_ReadU32(code.data() + 4), 1u);
    // Clearing one frees its place for another.
    VM_Breakpoint_Clear(code.data() + 4 * 3);
    EXPECT_EQ(VM_Breakpoint_Find(code.data() + 4 * 3), nullptr);
    Debug_AddBreakpoint(code.data() + 4 * 299, 0, nullptr);
    EXPECT_NE(VM_Breakpoint_Find(code.data() + 4 * 299), nullptr);
    // Clearing leaves the code alone (its entry may be gone); restoring
    // first is the caller's part.
    Debug_ArmBreakpoints();
    VM_Breakpoints_RestoreCode();
    code[4 * 8] = 0x55;
    VM_Breakpoints_Reset();
    EXPECT_EQ(VM_BreakpointCount(), 0);
    EXPECT_EQ(VM_ReadU32(code.data() + 4 * 8), 0x55u);
    Debug_ArmBreakpoints();
    EXPECT_EQ(VM_ReadU32(code.data() + 4 * 9), 9u);
    Debug_AddBreakpoint(nullptr, 4, ConditionBlock(4));
    EXPECT_EQ(VM_BreakpointCount(), 0);
}

TEST_F(VMDebugTest, InstructionStartsOfLiveCodeOnly) {
    auto assembled = Assemble("push.d 1\npopz.d\ncall.i 0(0)\npopz.v\npush.d 2\nret.d");
    ASSERT_TRUE(assembled);
    // A live entry (index 0 or more joins the live list) holding a copy.
    CCode* live = new CCode(3, false);
    auto* buffer = new VMBuffer;
    const VMBuffer* source = assembled->code->bytecode;
    buffer->size = source->size;
    buffer->code = static_cast<uint8_t*>(MM_ALLOC(size_t(source->size), true));
    std::memcpy(buffer->code, source->code, size_t(source->size));
    live->bytecode = buffer;
    const uint8_t* base = buffer->code;
    // push.d 0 (12), popz.d 12, call.i 16 (8), popz.v 24, push.d 28 (12), ret.d 40; size 44.
    struct Row {
        int32_t offset;
        bool start;
    };
    const Row rows[] = {{0, true},  {4, false},  {8, false},  {12, true},  {16, true}, {20, false},
                        {24, true}, {28, true},  {32, false}, {40, true},  {44, false}, {-4, false}};
    for (const bool armed : {false, true}) {
        if (armed) {
            Debug_AddBreakpoint(buffer->code, 0, nullptr);
            Debug_AddBreakpoint(buffer->code + 28, 0, nullptr);
            Debug_ArmBreakpoints();
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(row.offset);
            SCOPED_TRACE(armed);
            EXPECT_EQ(VM_IsInstructionStart(base + row.offset), row.start);
        }
    }
    // The same bytes in an entry outside the live list are no place for a breakpoint.
    EXPECT_FALSE(VM_IsInstructionStart(source->code));
    EXPECT_FALSE(VM_IsInstructionStart(nullptr));
    VM_Breakpoints_Reset();
    delete live;
    EXPECT_FALSE(VM_IsInstructionStart(base));
}

TEST_F(VMDebugTest, CallDepthSumsEveryActivation) {
    EXPECT_EQ(VM_CallDepth(nullptr), 0);
    VMFrame outer;
    outer.callDepth = 2;
    VMFrame inner;
    inner.callDepth = 0;
    inner.previous = &outer;
    EXPECT_EQ(VM_CallDepth(&outer), 3);
    EXPECT_EQ(VM_CallDepth(&inner), 4);
    EXPECT_EQ(VM_FrameLine(&inner), -1);
}

// A break word armed while an outer fast activation waits in a call: the
// outer loop meets it when the call returns.
TEST_F(VMDebugTest, FastLoopMeetsABreakWordArmedByANestedRun) {
    m_services.attached = false;
    auto outer = Assemble("call.i 100000(0)\npopz.v\npush.d 4\nret.d");
    auto inner = Assemble("call.i 0(0)\npopz.v\npush.d 1\nret.d", 8, 0, "inner");
    ASSERT_TRUE(outer && inner);
    g_scripts = {inner->code};
    // The first call ran: arm a breakpoint on the outer's push.d (12 bytes
    // long) from inside the callee, as a nested checking loop would.
    uint8_t* at = outer->code->bytecode->code + 12;
    const uint32_t original = VM_ReadU32(at);
    Function_FreeTable();
    Function_Add("count", [](ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
        ++g_seen.counted;
        if (!VM_Breakpoint_Find(g_watchedAddress)) {
            Debug_AddBreakpoint(const_cast<uint8_t*>(g_watchedAddress), 0, nullptr);
            Debug_ArmBreakpoints();
        }
        result.SetReal(0);
    }, 0);
    g_watchedAddress = at;
    EXPECT_EQ(RunReal(outer->code), 4);
    EXPECT_EQ(g_seen.counted, 1);
    EXPECT_EQ(g_seen.suspends, 1);
    EXPECT_EQ(VM_ReadU32(at), VM_BreakWord);
    VM_Breakpoints_RestoreCode();
    VM_Breakpoints_Reset();
    EXPECT_EQ(VM_ReadU32(at), original);
}

// A break word the code was written with (no record): nothing lies under it,
// so it is passed over rather than run again and again.
TEST_P(VMDebugLoopTest, BreakWordWithoutARecordIsPassedOver) {
    m_services.attached = GetParam();
    auto code = Assemble("break\ncall.i 0(0)\npopz.v\nbreak\npush.d 7\nret.d");
    ASSERT_TRUE(code);
    EXPECT_EQ(RunReal(code->code), 7);
    EXPECT_EQ(g_seen.counted, 1);
    EXPECT_EQ(g_seen.stops.size(), GetParam() ? 2u : 0u);
}

// A block whose first run meets armed break words gets its handlers cut at
// its own instructions: after the debugger leaves, the fast loop runs it right.
TEST_F(VMDebugTest, BlockFirstRunWhileArmedKeepsItsOwnInstructions) {
    for (const int32_t offset : {0, 12}) {
        SCOPED_TRACE(offset);
        auto code = Assemble(kBody);
        ASSERT_TRUE(code);
        g_seen = Seen{};
        Debug_AddBreakpoint(code->code->bytecode->code + offset, 0, nullptr);
        Debug_ArmBreakpoints();
        EXPECT_EQ(RunReal(code->code), 7);
        EXPECT_EQ(g_seen.stops.size(), 1u);
        VM_Breakpoints_RestoreCode();
        VM_Breakpoints_Reset();
        m_services.attached = false;
        EXPECT_EQ(RunReal(code->code), 7);
        EXPECT_EQ(g_seen.counted, 2);
        m_services.attached = true;
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, VMDebugLoopTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Checking" : "Fast");
                         });

}  // namespace vmdebug
