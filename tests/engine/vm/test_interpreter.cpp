// The interpreter's loops, activations, script calls and returns, stack
// growth, branches, fast forms and the break instruction's index check.
//
// Handlers of other slots are replaced here by tiny test ones (push of an
// int32, conversion of an int32 to a value, a probe on popz, a call by
// index), so that these tests see only the loop and frame behaviour.
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace interpreter_tests {

using vmtest::AsmCode;

// ---------------------------------------------------------------------------
// Test handlers

// push.i N: the int32 operand.
VM_HANDLER(TestPush) {
    (void)frame;
    // The stack grows down and a handler reports its effect through the sp it returns; for another
    // type this one pushes nothing.
    if (VM_Type1(word) == VMDataType_Int32) return VM_Push(sp, VM_Read<int32_t>(operand));
    return sp;
}

// conv.i.v: an int32 to a real value (the general conversion's result).
VM_HANDLER(TestConv) {
    (void)operand;
    (void)frame;
    (void)word;
    return DoConvIntToValue(word, sp, operand, frame);
}

// popz: notes the state, then drops a value of type 1.
struct Probe {
    // calls, callDepth and argCount start at values that a probe run in main code with arguments
    // would not leave, so a probe that never ran shows up in the checks.
    int calls = 0;
    int32_t callDepth = -1;
    int32_t blockSize = 0;
    ptrdiff_t depth = 0;        // bytes above the frame base
    ptrdiff_t argDistance = 0;  // current arguments from the block end
    int32_t argCount = -1;
    double firstArg = 0;
    int32_t below = 0;          // the int32 under the dropped value
    uint32_t slot0Kind = 0;
    bool slot0Null = false;
    bool argsAligned = false;
    const ScriptValue* arrayOwner = nullptr;  // of an array in argument 0
};
// Holds what the latest popz saw. Fields filled under a condition keep their earlier value when it
// fails, so a test that runs code several times assigns Probe{} before each run if it reads them.
Probe g_probe;

VM_HANDLER(TestProbe) {
    (void)operand;
    ++g_probe.calls;
    g_probe.callDepth = frame->callDepth;
    g_probe.blockSize = frame->blockSize;
    // Measured before the drop, so the value popz is about to remove is included: push.i then
    // popz.i on an empty stack gives 4.
    g_probe.depth = reinterpret_cast<uint8_t*>(frame->frameBase) - sp;
    g_probe.argDistance = frame->BlockEnd() - reinterpret_cast<uint8_t*>(g_VMArgPtr);
    g_probe.argCount = g_VMArgCount;
    g_probe.argsAligned = (reinterpret_cast<uintptr_t>(g_VMArgPtr) & 7) == 0;
    if (g_VMArgCount > 0) {
        const ScriptValue first = VM_LoadValue(reinterpret_cast<uint8_t*>(g_VMArgPtr));
        if (first.Kind() == kKindArray && first.arr) g_probe.arrayOwner = first.arr->owner;
    }
    if (g_VMArgCount > 0) g_probe.firstArg = VM_LoadValue(reinterpret_cast<uint8_t*>(g_VMArgPtr)).real;
    const int32_t size = VM_StackSize(VM_Type1(word));
    // Reads below the dropped value only if four more bytes lie above the frame base; otherwise
    // the read would leave this frame's stack.
    if (g_probe.depth >= size + 4) g_probe.below = VM_Read<int32_t>(sp + size);
    if (frame->locals) {
        const ScriptValue* slot = frame->locals->VarSlot(0);
        g_probe.slot0Kind = slot ? slot->Kind() : 0;
        g_probe.slot0Null = slot && slot->obj == nullptr;
    }
    return sp + size;
}

// call.i: scripts from the test table, built-ins as a push of real 0.
struct ScriptRow {
    // A null code with exists set is a script that has no code, and a call of it gives real 0.
    // With exists false there is no script at all, and the call is a fatal error.
    CCode* code = nullptr;
    bool exists = true;
};
std::vector<ScriptRow> g_scripts;
// How many script calls TestCall still lets through. At 0 it treats a script call like a built-in,
// which is what ends the scripts that call themselves.
int g_callsLeft = 1 << 30;
int32_t g_maxBlockSize = 0;
// Only a non-null mark that the script exists. No CScript lives at this address, so nothing may
// read through it.
CScript* const kSomeScript = reinterpret_cast<CScript*>(uintptr_t{0x1000});

VM_HANDLER(TestCall) {
    const auto index = VM_Read<int32_t>(operand);
    const int32_t argc = static_cast<int32_t>(word & 0xFFFF);
    // The largest block seen on entry to a call, which shows that the block grew while the calls
    // were still nested.
    if (frame->blockSize > g_maxBlockSize) g_maxBlockSize = frame->blockSize;
    // An array argument owned by its place on the stack (as a store makes it).
    if (g_VMArgCount > 0 && frame->callDepth == 0) {
        const ScriptValue first = VM_LoadValue(reinterpret_cast<uint8_t*>(g_VMArgPtr));
        // first is a loaded copy, but its arr points to the shared array, so the owner set here is
        // also seen through the argument on the stack.
        if (first.Kind() == kKindArray && first.arr) first.arr->owner = g_VMArgPtr;
    }
    if (index >= kVMCallScriptBase && g_callsLeft > 0) {
        --g_callsLeft;
        const auto script = static_cast<size_t>(index - kVMCallScriptBase);
        // The operand less kVMCallScriptBase is a row of g_scripts. A row past the end counts as a
        // missing script, not as one without code.
        const ScriptRow row = script < g_scripts.size() ? g_scripts[script] : ScriptRow{nullptr, false};
        return VM_CallScript(row.exists ? kSomeScript : nullptr, row.code, argc, sp, frame, nullptr, nullptr);
    }
    // The stack effect of a call: argc values go and one result comes, so the code after it finds
    // the same depth whichever way the call went.
    for (int32_t i = 0; i < argc; ++i) sp = VM_Discard(sp, VMDataType_Variable);
    ScriptValue zero{};
    return VM_PushValue(sp, zero);
}

// Error reports: the debugger state and the message pump.
struct FakeServices : ErrorReportServices {
    bool attached = false;
    int pumps = 0;
    bool DebuggerAttached() override { return attached; }
    void ProcessMessages() override { ++pumps; }
};

// Each TEST_P runs twice. The parameter becomes the answer of DebuggerAttached, and with it the
// run goes through the loop named Checking (true) or Fast (false) at the instantiation.
class InterpreterTest : public vmtest::VMTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        vmtest::VMTest::SetUp();
        // The handler table is global to the process, so the whole of it is saved before four
        // slots are replaced; TearDown must put it back or later tests would run these handlers.
        std::memcpy(m_table, VM_HandlerTable, sizeof m_table);
        VM_HandlerTable[VMOp_Push & kVMOpSlotMask] = TestPush;
        VM_HandlerTable[VMOp_Conv & kVMOpSlotMask] = TestConv;
        VM_HandlerTable[VMOp_PopZ & kVMOpSlotMask] = TestProbe;
        VM_HandlerTable[VMOp_Call & kVMOpSlotMask] = TestCall;
        m_services.attached = GetParam();
        m_oldServices = ErrorReport_SetServices(&m_services);
        g_probe = Probe{};
        g_scripts.clear();
        g_callsLeft = 1 << 30;
        g_maxBlockSize = 0;
        // The counter runs on across scripts, so it has to start from 0 for the pump counts to be
        // predictable.
        VM_BranchCounter = 0;
    }
    void TearDown() override {
        ErrorReport_SetServices(m_oldServices);
        std::memcpy(VM_HandlerTable, m_table, sizeof m_table);
        g_scripts.clear();
        vmtest::VMTest::TearDown();
    }
    // An entry whose calls go to TestCall in both loops.
    std::unique_ptr<AsmCode> Code(const std::string& text, int32_t locals = 8) {
        auto code = vmtest::Assemble(text, locals);
        if (!code) return code;
        VMBuffer* buffer = code->code->bytecode;
        // Binding has to come first, as it creates the handler array patched below. It can pick
        // fast call handlers that do not come from the table, so replacing the table's call slot
        // alone would miss them. A later bind keeps the array, and so the patch.
        VM_BindBuffer(buffer);
        auto* handlers = static_cast<VMHandler*>(buffer->handlers);
        // at is a byte offset and k the number of the instruction; they advance together because
        // instructions differ in length.
        for (int32_t at = 0, k = 0; at < buffer->size; ++k) {
            if (handlers[k] == DoCallScriptFast || handlers[k] == DoCallBuiltinFast) handlers[k] = TestCall;
            at += VM_InstructionLength(VM_ReadU32(buffer->code + at));
        }
        return code;
    }
    // Returns the row, which bytecode calls as 100000 + row. The table only borrows the code, so
    // the AsmCode must outlive the run. A null argument adds a script without code.
    int AddScript(AsmCode* code) {
        g_scripts.push_back({code ? code->code : nullptr, true});
        return static_cast<int>(g_scripts.size() - 1);
    }

    VMHandler m_table[32] = {};
    FakeServices m_services;
    ErrorReportServices* m_oldServices = nullptr;
};

ScriptValue Real(double d) {
    ScriptValue v{};
    v.real = d;
    v.kind = kKindReal;
    return v;
}

// ---------------------------------------------------------------------------
// Results

struct ResultRow {
    const char* name;
    const char* text;
    // False where the code leaves nothing on the stack: the result must then keep the 55 it held
    // before the run.
    bool written;
    double value;
};

TEST_P(InterpreterTest, ResultIsTheTopValueWhenCodeEndsWithoutReturn) {
    const ResultRow rows[] = {
        {"one value", "push.i 7\nconv.i.v", true, 7},
        {"top of two", "push.i 1\nconv.i.v\npush.i 9\nconv.i.v", true, 9},
        {"empty stack", "push.i 3\npopz.i", false, 0},
        {"no code", "", false, 0},
    };
    for (const ResultRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto code = Code(row.text);
        ASSERT_TRUE(code);
        ScriptValue result = Real(55);
        Run(*code, result);
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
        EXPECT_EQ(result.real, row.written ? row.value : 55.0);
    }
    EXPECT_TRUE(jstest::g_fatal.empty());
    EXPECT_EQ(g_VMCurrentFrame, nullptr);
    EXPECT_EQ(g_VMCurrentContext, nullptr);
}

TEST_P(InterpreterTest, NullResultIsAllowed) {
    auto code = Code("push.i 7\nconv.i.v");
    ASSERT_TRUE(code);
    // The code leaves a value on top, so the run reaches the point where it has a result to hand
    // over and no place for it.
    VM_RunScript(code->code, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_P(InterpreterTest, ActivationArgumentsAndLocalsSlotZero) {
    auto code = Code("push.i 4\npopz.i");
    ASSERT_TRUE(code);
    ScriptValue args[2] = {Real(42), Real(43)};
    ScriptValue result = Real(0);
    Run(*code, result, nullptr, nullptr, 2, args);
    EXPECT_EQ(g_probe.calls, 1);
    EXPECT_EQ(g_probe.argCount, 2);
    EXPECT_EQ(g_probe.firstArg, 42.0);
    // The arguments end 16 bytes before the end of the block and take 16 bytes each, so two of
    // them start 48 bytes from it.
    EXPECT_EQ(g_probe.argDistance, 16 + 2 * 16);
    // Just the int32 pushed by the code: arguments do not count towards the depth of the frame.
    EXPECT_EQ(g_probe.depth, 4);
    EXPECT_EQ(g_probe.slot0Kind, static_cast<uint32_t>(kKindObject));
    EXPECT_TRUE(g_probe.slot0Null);
    EXPECT_EQ(g_VMArgCount, 0);
}

// ---------------------------------------------------------------------------
// Script calls

TEST_P(InterpreterTest, ScriptRunningOffItsEndReturnsRealZero) {
    // The callee ends with an int32 and the value 6 on its stack. Unlike main code, whose top
    // value becomes the result, a called script that runs off its end gives real 0.
    auto callee = Code("push.i 5\npush.i 6\nconv.i.v");
    const int index = AddScript(callee.get());
    auto main = Code("push.i 2\nconv.i.v\ncall.i " + std::to_string(100000 + index) + "(1)\npush.i 77\npopz.i");
    ASSERT_TRUE(main && callee);
    ScriptValue result = Real(55);
    Run(*main, result);
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(result.real, 0.0);
    // Back in the caller: the argument gone, the call's value in its place.
    EXPECT_EQ(g_probe.callDepth, 0);
    // 16 bytes for the call's value and 4 for the 77 pushed after it. The argument 2 and what the
    // callee left behind are gone.
    EXPECT_EQ(g_probe.depth, 16 + 4);
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_P(InterpreterTest, CalleeSeesItsAlignedArgumentsAndDepth) {
    auto callee = Code("push.i 1\npopz.i");
    const int index = AddScript(callee.get());
    // With one 4-byte value first the arguments start off an 8-byte boundary.
    for (const char* prefix : {"", "push.i 99\n"}) {
        SCOPED_TRACE(prefix);
        auto main = Code(std::string(prefix) + "push.i 8\nconv.i.v\ncall.i " + std::to_string(100000 + index) + "(1)");
        ASSERT_TRUE(main);
        g_probe = Probe{};
        ScriptValue result = Real(55);
        Run(*main, result);
        EXPECT_EQ(g_probe.calls, 1);
        EXPECT_EQ(g_probe.callDepth, 1);
        EXPECT_EQ(g_probe.argCount, 1);
        EXPECT_EQ(g_probe.firstArg, 8.0);
        // After push.i 99 the argument starts 4 + 16 = 20 bytes below the frame base, which is no
        // multiple of 8, so the call has to align it for the callee.
        EXPECT_TRUE(g_probe.argsAligned);
        // The callee counts from a frame base of its own, so neither the caller's 99 nor the
        // argument shows here.
        EXPECT_EQ(g_probe.depth, 4);
        EXPECT_EQ(result.real, 0.0);
    }
}

// Real 0 takes the place of the call's arguments (none, then one).
TEST_P(InterpreterTest, CallOfScriptWithoutCodePushesRealZero) {
    const int index = AddScript(nullptr);
    auto main = Code("call.i " + std::to_string(100000 + index) + "(0)\npopz.v\npush.i 1\nconv.i.v\ncall.i " +
                     std::to_string(100000 + index) + "(1)");
    ASSERT_TRUE(main);
    ScriptValue result = Real(55);
    Run(*main, result);
    EXPECT_EQ(g_probe.callDepth, 0);
    // At popz.v the first call's value is the only thing on the stack, 16 bytes, even though that
    // call had no argument to replace.
    EXPECT_EQ(g_probe.depth, 16);
    // Had the second call left its argument in place, the top value would be 1.
    EXPECT_EQ(result.real, 0.0);
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_P(InterpreterTest, CallOfMissingScriptIsAnError) {
    g_scripts.push_back({nullptr, false});
    auto main = Code("call.i 100000(0)\npush.i 1\npopz.i");
    ASSERT_TRUE(main);
    ScriptValue result = Real(55);
    Run(*main, result);
    ASSERT_EQ(jstest::g_fatal.size(), 1u);
    EXPECT_NE(jstest::g_fatal[0].find("call to non-existent script"), std::string::npos);
    EXPECT_EQ(g_probe.calls, 0);  // nothing runs after the error
    // A run that ends in an error writes no result.
    EXPECT_EQ(result.real, 55.0);
}

TEST_P(InterpreterTest, ErrorInCalledScriptEndsEveryCall) {
    // Takes row 0, which the callee calls as 100000; the callee itself then gets row 1.
    g_scripts.push_back({nullptr, false});
    auto callee = Code("call.i 100000(0)\npush.i 1\npopz.i");
    const int index = AddScript(callee.get());
    auto main = Code("push.i 3\nconv.i.v\ncall.i " + std::to_string(100000 + index) + "(1)\npush.i 1\npopz.i");
    ASSERT_TRUE(main && callee);
    ScriptValue result = Real(55);
    Run(*main, result);
    // One report for the whole chain: main is ended by the callee's error without raising another,
    // and its own popz does not run.
    EXPECT_EQ(jstest::g_fatal.size(), 1u);
    EXPECT_EQ(g_probe.calls, 0);
    EXPECT_EQ(g_VMArgCount, 0);
    EXPECT_EQ(g_VMCurrentFrame, nullptr);
}

TEST_P(InterpreterTest, DeepCallsGrowTheBlockKeepingValues) {
    // Each level calls itself; the test handler stops after 300 calls.
    const int index = AddScript(nullptr);
    auto self = Code("push.i 5\ncall.i " + std::to_string(100000 + index) + "(0)");
    ASSERT_TRUE(self);
    // The bytecode must contain its own script number, so the row is added empty first and gets
    // its code once that is assembled.
    g_scripts[static_cast<size_t>(index)].code = self->code;
    g_callsLeft = 300;
    auto main = Code("push.i 1234\ncall.i " + std::to_string(100000 + index) + "(0)\npopz.v");
    ASSERT_TRUE(main);
    ScriptValue args[1] = {Real(42)};
    ScriptValue result = Real(55);
    Run(*main, result, nullptr, nullptr, 1, args);
    // Main's call uses one of the 300 and the nested ones the other 299; the next call pushes real
    // 0 and all levels return.
    EXPECT_EQ(g_callsLeft, 0);
    // The block is 32768 bytes when it does not grow, so it grew by 16384 here. It keeps this size
    // after the calls return, as the probe in main shows.
    EXPECT_EQ(g_maxBlockSize, 49152);
    EXPECT_EQ(g_probe.blockSize, 49152);
    EXPECT_EQ(g_probe.callDepth, 0);
    // The int32 pushed before the first call lies under the call's 16-byte value and must have
    // moved along with the stack.
    EXPECT_EQ(g_probe.below, 1234);
    // 16 + 16 for one argument, measured from the end of the block. The growth must keep this
    // distance and move g_VMArgPtr to the new block.
    EXPECT_EQ(g_probe.argDistance, 32);
    EXPECT_EQ(g_probe.firstArg, 42.0);
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_P(InterpreterTest, GrowthDropsOwnerLinksIntoTheOldBlock) {
    const int index = AddScript(nullptr);
    auto self = Code("call.i " + std::to_string(100000 + index) + "(0)");
    ASSERT_TRUE(self);
    g_scripts[static_cast<size_t>(index)].code = self->code;
    // Ten nested calls fit into the first block, and 300 do not.
    for (int calls : {10, 300}) {
        SCOPED_TRACE(calls);
        g_callsLeft = calls;
        g_probe = Probe{};
        auto main = Code("call.i " + std::to_string(100000 + index) + "(0)\npopz.v");
        ASSERT_TRUE(main);
        ScriptValue array{};
        array.kind = kKindArray;
        // Created without an owner; TestCall then makes the argument's place on the stack the
        // owner, an address that is no longer valid once the block has moved.
        array.arr = ScriptArray_Create(nullptr);
        ScriptValue result = Real(55);
        Run(*main, result, nullptr, nullptr, 1, &array);
        EXPECT_EQ(g_probe.blockSize, calls > 100 ? 49152 : 32768);
        // Without growth the link stays; with it the old address is dropped.
        if (calls > 100) EXPECT_EQ(g_probe.arrayOwner, nullptr);
        else EXPECT_NE(g_probe.arrayOwner, nullptr);
        EXPECT_EQ(array.arr->refCount, 1);  // the activation's copy is released
        // Gives up the test's own reference, the one left after the run.
        array.Free();
    }
}

// ---------------------------------------------------------------------------
// Branches

TEST_P(InterpreterTest, EveryFourThousandNinetySixthBranchPumpsMessages) {
    // One below and exactly at the first two multiples: 4095 gives no pump, 4096 and 8191 one,
    // 8192 two.
    for (int branches : {4095, 4096, 8191, 8192}) {
        SCOPED_TRACE(branches);
        std::string text;
        // Each branch goes to the instruction right after it, so it is taken and counted but
        // changes nothing else.
        for (int i = 0; i < branches; ++i) text += "b L" + std::to_string(i) + "\nL" + std::to_string(i) + ":\n";
        text += "push.i 1\nconv.i.v";
        auto code = Code(text);
        ASSERT_TRUE(code);
        VM_BranchCounter = 0;
        m_services.pumps = 0;
        ScriptValue result = Real(0);
        Run(*code, result);
        EXPECT_EQ(m_services.pumps, branches / 4096);
        EXPECT_EQ(VM_BranchCounter, static_cast<uint32_t>(branches));
        EXPECT_EQ(result.real, 1.0);
    }
}

TEST_P(InterpreterTest, LoopWithBackwardBranch) {
    // Counts down with bt: 1 on the stack is taken, 0 falls through.
    auto code = Code(
        "push.i 0\nbt skip\npush.i 1\nbf skip\npush.i 7\nconv.i.v\nb end\n"
        "skip: push.i 8\nconv.i.v\nend:");
    ASSERT_TRUE(code);
    ScriptValue result = Real(0);
    Run(*code, result);
    // bt pops the 0 and bf pops the 1, and neither jumps, so 7 is pushed and b end passes over the
    // 8.
    EXPECT_EQ(result.real, 7.0);
}

INSTANTIATE_TEST_SUITE_P(Loops, InterpreterTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Checking" : "Fast";
                         });

struct BranchRow {
    VMHandler handler;
    int32_t condition;
    bool pops;
    bool taken;
};

TEST(InterpreterBranch, ConditionalBranchesAlwaysPop) {
    const BranchRow rows[] = {
        {DoBranch, 0, false, true},     {DoBranchTrue, 1, true, true},  {DoBranchTrue, -5, true, true},
        {DoBranchTrue, 0, true, false}, {DoBranchFalse, 0, true, true}, {DoBranchFalse, 1, true, false},
    };
    for (const BranchRow& row : rows) {
        vmtest::HandlerFrame f;
        f.frame.currentOffset = 40;
        f.frame.pc = 44;
        // Pushed for the plain branch as well, which must leave it there, while the conditional
        // ones pop it whether they jump or not.
        f.Push<int32_t>(row.condition);
        const ptrdiff_t before = f.Depth();
        f.Call(row.handler, VM_MakeBranch(VMOp_B, -3));
        EXPECT_EQ(f.Depth(), before - (row.pops ? 4 : 0));
        // A taken branch counts from its own offset, 40 - 3 * 4 = 28, not from pc, which already
        // stands at the next instruction. One not taken leaves pc at 44.
        EXPECT_EQ(f.frame.pc, row.taken ? 28 : 44);
    }
}

// ---------------------------------------------------------------------------
// Fast forms and pre-decoding

struct PickRow {
    const char* text;
    VMHandler expected;
};

TEST(InterpreterBind, FastFormsArePickedByShape) {
    const PickRow rows[] = {
        {"conv.i.v", DoConvIntToValue},
        {"conv.i.d", DoConv},
        {"conv.i.v 1", DoConv},
        {"pop.v.v local.#100001", DoPopLocalValue},
        {"pop.v.v local.#100001[]", DoPopLocalValue},
        {"pop.v.v local.~#100001", Pop},
        {"pop.v.v self.#100001", Pop},
        {"pop.v.v stack.#100001", Pop},
        {"pop.v.i local.#100001", Pop},
        {"call.i 5(0)", DoCallBuiltinFast},
        {"call.i 100003(0)", DoCallScriptFast},
        {"call.i 500000(0)", DoCallScriptFast},
        {"call.i 499999(1)", DoCall},
        {"call.i 500001(0)", DoCall},
        {"call.v 0", DoCall},
        {"add.i.i", DoAdd},
    };
    // The pick depends on more than the opcode: conv.i.v has a fast form, but another target type
    // or a nonzero low part, as in conv.i.v 1, goes back to the general handler.
    for (const PickRow& row : rows) {
        SCOPED_TRACE(row.text);
        auto code = vmtest::Assemble(row.text);
        ASSERT_TRUE(code);
        VMBuffer* buffer = code->code->bytecode;
        VM_BindBuffer(buffer);
        ASSERT_NE(buffer->handlers, nullptr);
        // Each text is a single instruction, so its handler is the first entry.
        EXPECT_EQ(static_cast<VMHandler*>(buffer->handlers)[0], row.expected);
    }
}

TEST(InterpreterBind, OrdinalsFollowInstructionStarts) {
    auto code = vmtest::Assemble("push.i 1\nb L\npush.d 2\nL: conv.i.v");
    ASSERT_TRUE(code);
    VMBuffer* buffer = code->code->bytecode;
    VM_BindBuffer(buffer);
    // Indexed by byte offset / 4 and giving the instruction's number: push.i takes 8 bytes, so b
    // at byte 8 is found at index 2 and has number 1.
    const int32_t* ordinals = buffer->ordinals;
    EXPECT_EQ(ordinals[0], 0);  // push.i: 8 bytes
    EXPECT_EQ(ordinals[2], 1);  // b
    EXPECT_EQ(ordinals[3], 2);  // push.d: 12 bytes
    EXPECT_EQ(ordinals[6], 3);  // conv
    EXPECT_EQ(ordinals[7], 4);  // the end
    auto* handlers = static_cast<VMHandler*>(buffer->handlers);
    EXPECT_EQ(handlers[1], DoBranch);
    // The entry after the four instructions is null, and the end of the code has ordinal 4, so a
    // branch to the end finds the null.
    EXPECT_EQ(handlers[4], nullptr);
    // Binding again keeps the arrays.
    void* before = buffer->handlers;
    VM_BindBuffer(buffer);
    EXPECT_EQ(buffer->handlers, before);
}

TEST(InterpreterFastForm, ConvIntToValueWidensInPlace) {
    for (int32_t n : {0, -7, 2147483647}) {
        vmtest::HandlerFrame f;
        f.Push<int32_t>(n);
        f.Call(DoConvIntToValue, VM_MakeWord(VMOp_Conv, VMDataType_Int32, VMDataType_Variable, 0));
        // The 4-byte int32 is replaced by a 16-byte value, not left underneath it.
        ASSERT_EQ(f.Depth(), 16);
        const ScriptValue v = f.PopValue();
        EXPECT_EQ(v.Kind(), static_cast<uint32_t>(kKindReal));
        EXPECT_EQ(v.real, static_cast<double>(n));
    }
}

TEST(InterpreterBreak, ArrayIndexCheck) {
    struct Row {
        int32_t index;
        const char* error;
    };
    const Row rows[] = {{0, nullptr}, {31999, nullptr}, {-1, "Array index must be positive"},
                        {32000, "Array index must be < 32000"}, {1 << 30, "Array index must be < 32000"}};
    // These tests have no VMTest fixture, so memory and the fatal handler are set up by hand. The
    // recording handler lets the test go on after an error and read its text.
    MemoryManager::Init();
    const FatalHandler old = Fatal_SetHandler(jstest::RecordFatal);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        jstest::g_fatal.clear();
        vmtest::HandlerFrame f;
        f.Push<int32_t>(row.index);
        f.Call(VM_Break, 0xFFFFFFFFu);
        EXPECT_EQ(f.Depth(), 4);  // the index stays
        if (row.error) {
            ASSERT_EQ(jstest::g_fatal.size(), 1u);
            EXPECT_NE(jstest::g_fatal[0].find(row.error), std::string::npos);
            // The error is also noted in the frame, since with the recording handler the call
            // returns normally.
            EXPECT_TRUE(f.frame.aborted);
        } else {
            EXPECT_TRUE(jstest::g_fatal.empty());
            EXPECT_FALSE(f.frame.aborted);
        }
    }
    // Other break codes do nothing.
    jstest::g_fatal.clear();
    vmtest::HandlerFrame f;
    f.Push<int32_t>(-1);
    // An index of -1 is an error under the code used above, so silence here shows that the break
    // code is looked at first.
    f.Call(VM_Break, 0xFFFF0001u);
    EXPECT_TRUE(jstest::g_fatal.empty());
    EXPECT_EQ(f.Depth(), 4);
    Fatal_SetHandler(old);
}

}  // namespace interpreter_tests
