// Code the debugging tool sends: bodies built here byte by byte over
// assembled words, linked against registered names (variables, built-ins,
// texts, end marks), run on the stopped frame or the spare instance with
// errors recorded and no report; bodies with bad offsets, short bodies and
// blocks the checker refuses; the watch reply and the breakpoint command.
#include "engine/debugger/DebugCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/VariableNames.h"
#include "engine/debugger/DebugWriters.h"
#include "engine/debugger/Debugger.h"
#include "engine/javascript/Exceptions.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"
#include "engine/runner/BytecodeEntries.h"
#include "engine/vm/Disassembly.h"
#include "engine/vm/VMDebug.h"
#include "tests/engine/debugger/DebugBytes.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace test_debug_code {

using jstest::g_fatal;
using jstest::Num;

// ---------------------------------------------------------------------------
// Bytes as the tool lays them out

using Bytes = debugbytes::Bytes;

struct VarRef {
    std::string name;
    std::vector<std::pair<uint32_t, uint32_t>> uses;  // kind, offset
};
struct FuncRef {
    std::string name;
    std::vector<uint32_t> offsets;
};
// A compiled-code body: words, variable and function references, texts, end marks.
struct Body {
    std::vector<uint8_t> words;
    std::vector<VarRef> vars;
    std::vector<FuncRef> funcs;
    std::vector<std::string> texts;
    std::vector<uint32_t> ends;

    std::vector<uint8_t> Encode() const {
        Bytes out;
        out.u32(uint32_t(words.size())).raw(words);
        out.u32(uint32_t(vars.size()));
        for (const VarRef& v : vars) {
            out.text(v.name).u32(uint32_t(v.uses.size()));
            for (auto [kind, offset] : v.uses) out.u32(kind).u32(offset);
        }
        out.u32(uint32_t(funcs.size()));
        for (const FuncRef& f : funcs) {
            out.text(f.name).u32(uint32_t(f.offsets.size()));
            for (uint32_t o : f.offsets) out.u32(o);
        }
        out.u32(uint32_t(texts.size()));
        for (const std::string& t : texts) out.text(t);
        out.u32(uint32_t(ends.size()));
        for (uint32_t o : ends) out.u32(o);
        return out.b;
    }
};

std::vector<uint8_t> Words(const std::string& listing) {
    AsmResult r;
    EXPECT_TRUE(Bytecode_Assemble(listing, &r)) << r.error;
    return r.code;
}

uint32_t WordAt(const DebugCode& code, int32_t offset) {
    uint32_t w = 0;
    std::memcpy(&w, code.buffer->code + offset, 4);
    return w;
}

// A request buffer over the bytes (not owned); one spare byte keeps an
// empty request's block real.
struct Request {
    std::vector<uint8_t> bytes;
    int32_t size;
    IBuffer buffer;
    explicit Request(const std::vector<uint8_t>& b)
        : bytes(Padded(b)), size(int32_t(b.size())), buffer(bytes.data(), size, kBufferFixed, 1, false) {}
    static std::vector<uint8_t> Padded(std::vector<uint8_t> b) {
        b.push_back(0xEE);
        return b;
    }
};

std::vector<uint8_t> Written(const IBuffer& buffer) {
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.position);
}

// Built-ins the bodies call.
void Twice(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(argc > 0 && args[0].Kind() == kKindReal ? args[0].real * 2 : -1);
}
void Fails(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Error_Runtime("fails on purpose");
    result.SetReal(1);
}
void Throws(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_Throw(Num(9)); }

constexpr int32_t kHpSlot = 3;

class DebugCodeTest : public vmtest::VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        Variable_InitTables(4, 8);
        ASSERT_EQ(VARI_ResolveVariable("hp", kVarKindSelf, kHpSlot), kVariableIdBase + kHpSlot);
        Object_SetInstanceVariableCount(8);
        VMServices services = VM_Services();
        services.debuggerString = Debug_CodeString;
        VM_SetServices(services);
        savedTable_ = g_BuiltinTable;
        g_BuiltinTable = {nullptr, 0, 0};
        Function_Add("dbg_twice", Twice, 1);
        Function_Add("dbg_fails", Fails, 0);
        Function_Add("dbg_throws", Throws, 0);
        savedVersion2_ = Version2Mode;
        Debug_ClearBreakpoints();
        Debugger_State().breakpointsChanged = false;
    }
    void TearDown() override {
        g_VMCurrentFrame = nullptr;
        g_VMCurrentContext = nullptr;
        Debug_ClearBreakpoints();
        Debug_FreeCodeState();
        Debug_ForgetNamedArrays();
        for (CInstance* i : instances_) {
            InstanceHash::Remove(i->id);
            delete i;
        }
        Version2Mode = savedVersion2_;
        Function_FreeTable();
        g_BuiltinTable = savedTable_;
        Object_SetInstanceVariableCount(0);
        VMTest::TearDown();
    }

    CInstance* MakeInstance(int32_t id) {
        auto* i = new CInstance(0.0f, 0.0f, id, -1, false);
        InstanceHash::Insert(id, i);
        instances_.push_back(i);
        return i;
    }
    // Links and runs a body; the value's text, or "<real N>" / "<kind N>".
    std::string Evaluate(const Body& body) {
        Request request(body.Encode());
        DebugCode code;
        if (!Debug_ReadCode(&request.buffer, &code)) return "<refused>";
        jstest::Value value;
        Debug_RunCode("w", &code, &value.v);
        Debug_FreeCode(&code);
        return Shown(value.v);
    }
    static std::string Shown(const ScriptValue& v) {
        if (v.Kind() == kKindString) return v.GetStringText() ? v.GetStringText() : "<null>";
        if (v.Kind() == kKindReal) return "<real " + std::to_string(v.real) + ">";
        return "<kind " + std::to_string(v.Kind()) + ">";
    }

    std::vector<CInstance*> instances_;
    BuiltinTable savedTable_{};
    uint8_t savedVersion2_ = 0;
};

// ---------------------------------------------------------------------------
// Linking

TEST_F(DebugCodeTest, ReferencesTextsAndEndMarksArePatchedIntoTheWords) {
    Body body;
    // 0: push.v self.#0 (id patched), 12: call.i (index patched), 20: a word the end mark replaces.
    body.words = Words("push.v self.#0\ncall.i 77(1)\n.word 0x12345678\n.word 1\npopz.v\npopz.s\n");
    body.vars = {{"hp", {{kVarSearchInstance, 0}}}};
    body.funcs = {{"dbg_twice", {8}}};
    body.texts = {"first", "second"};
    body.ends = {20};
    const uint32_t before = body.words[7] & 0xF0u;  // top 4 bits of the variable operand
    Request request(body.Encode());
    DebugCode code;
    ASSERT_TRUE(Debug_ReadCode(&request.buffer, &code));
    EXPECT_EQ(request.buffer.position, request.size);
    EXPECT_EQ(WordAt(code, 4) & 0x0FFFFFFFu, uint32_t(kVariableIdBase + kHpSlot));
    EXPECT_EQ(WordAt(code, 4) >> 28, before >> 4);
    EXPECT_EQ(WordAt(code, 12), 0u);  // dbg_twice is built-in 0
    EXPECT_EQ(WordAt(code, 16), 0xC0070000u);
    ASSERT_EQ(code.textCount, 2);
    EXPECT_STREQ(code.texts[1], "second");
    Debug_FreeCode(&code);
    EXPECT_EQ(code.buffer, nullptr);
}

TEST_F(DebugCodeTest, UnknownNamesLinkToNothingAndTheRunSaysSo) {
    Body unknownVariable;
    unknownVariable.words = Words("push.v self.#0\nret.v\n");
    unknownVariable.vars = {{"nowhere", {{kVarSearchAny, 0}}}};
    Body unknownFunction;
    unknownFunction.words = Words("call.i 0(0)\nret.v\n");
    unknownFunction.funcs = {{"no_such_function", {0}}};
    for (const Body* body : {&unknownVariable, &unknownFunction}) {
        EXPECT_EQ(Evaluate(*body), "Unable to evaluate");
    }
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(DebugCodeTest, BadOffsetsAndRefusedBlocksAreNotLinked) {
    const std::vector<uint8_t> good = Words("push.d 1\nconv.d.v\nret.v\n");  // 20 bytes
    struct Case {
        const char* what;
        Body body;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change) {
        Body b;
        b.words = good;
        change(b);
        cases.push_back({what, b});
    };
    add("variable operand past the words", [](Body& b) { b.vars = {{"hp", {{1, 16}}}}; });
    add("variable offset far out", [](Body& b) { b.vars = {{"hp", {{1, 0xFFFFFFFCu}}}}; });
    add("function operand past the words", [](Body& b) { b.funcs = {{"dbg_twice", {17}}}; });
    add("end mark at 0", [](Body& b) { b.ends = {0}; });
    add("end mark past the words", [](Body& b) { b.ends = {24}; });
    add("unknown opcode", [](Body& b) { b.words = Words(".word 0x06000000\n"); });
    add("branch outside", [](Body& b) { b.words = Words("b 0x00001000\n"); });
    add("operand past the end", [](Body& b) { b.words = Words(".word 0xC0000000\n"); });
    add("a break word of its own", [](Body& b) { b.words = Words("break\npush.d 1\nconv.d.v\nret.v\n"); });
    add("words not whole", [](Body& b) { b.words.push_back(0); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Request request(c.body.Encode());
        DebugCode code;
        EXPECT_FALSE(Debug_ReadCode(&request.buffer, &code));
        EXPECT_EQ(code.buffer, nullptr);
        // Read whole: the next field of the request is where it should be.
        EXPECT_EQ(request.buffer.position, request.size);
    }
    // The sound body itself links.
    Body sound;
    sound.words = good;
    EXPECT_EQ(Evaluate(sound), "<real 1.000000>");
}

TEST_F(DebugCodeTest, EveryShortenedBodyIsRefusedWithoutMovingThePosition) {
    Body body;
    body.words = Words("push.v self.#0\ncall.i 0(1)\nret.v\n");
    body.vars = {{"hp", {{kVarSearchInstance, 0}}}};
    body.funcs = {{"dbg_twice", {8}}};
    body.texts = {"a", "bc"};
    body.ends = {};
    const std::vector<uint8_t> whole = body.Encode();
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        Request request(std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(n)));
        DebugCode code;
        EXPECT_FALSE(Debug_ReadCode(&request.buffer, &code));
        EXPECT_EQ(code.buffer, nullptr);
        EXPECT_EQ(request.buffer.position, 0);
    }
    // Counts far beyond the bytes.
    for (uint32_t huge : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
        Request request(Bytes().u32(0).u32(0).u32(0).u32(huge).b);
        DebugCode code;
        EXPECT_FALSE(Debug_ReadCode(&request.buffer, &code));
        Request words(Bytes().u32(huge).b);
        EXPECT_FALSE(Debug_ReadCode(&words.buffer, &code));
    }
}

// ---------------------------------------------------------------------------
// Running

TEST_F(DebugCodeTest, AWatchReadsTheStoppedFramesSelfAndLocals) {
    CInstance* self = MakeInstance(100001);
    ASSERT_TRUE(Variable_SetValue_Direct(self, kVariableIdBase + kHpSlot, NoArrayIndex, Num(42)));
    vmtest::HandlerFrame stopped;
    stopped.frame.self = self;
    stopped.frame.other = self;
    ZNObjectBase* locals = ZNObjectBase_Alloc(4, kKindUnset, true);
    ScriptValue* cell = locals->slots && locals->ArrayLength() > 1 ? &locals->slots[1] : locals->FindOrAllocSlot(1);
    ASSERT_NE(cell, nullptr);
    cell->SetReal(55);
    stopped.frame.locals = locals;
    stopped.frame.pc = 12;
    g_VMCurrentFrame = &stopped.frame;
    g_VMCurrentContext = &stopped.frame;

    Body hp;
    hp.words = Words("push.v self.#0\nret.v\n");
    hp.vars = {{"hp", {{kVarSearchInstance, 0}}}};
    Body local;
    local.words = Words("push.v local.#100001\nret.v\n");
    Body twice;
    twice.words = Words("push.v self.#0\ncall.i 5(1)\nret.v\n");
    twice.vars = {{"hp", {{kVarSearchInstance, 0}}}};
    twice.funcs = {{"dbg_twice", {8}}};
    Body text;
    text.words = Words("push.ds \"x\"\npopz.s\npush.ds \"y\"\nconv.s.v\nret.v\n");
    text.texts = {"first", "second"};

    EXPECT_EQ(Evaluate(hp), "<real 42.000000>");
    EXPECT_EQ(Evaluate(local), "<real 55.000000>");
    EXPECT_EQ(Evaluate(twice), "<real 84.000000>");
    EXPECT_EQ(Evaluate(text), "second");
    // The stopped frame is as it was, and the texts are gone with the run.
    EXPECT_EQ(g_VMCurrentFrame, &stopped.frame);
    EXPECT_EQ(g_VMCurrentContext, &stopped.frame);
    EXPECT_EQ(stopped.frame.pc, 12);
    EXPECT_EQ(Debug_CodeString(1), nullptr);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(DebugCodeTest, WithNothingRunningTheSpareInstanceIsSelf) {
    Body set;
    set.words = Words("push.d 7\npop.v.d self.#0\npush.v self.#0\nret.v\n");
    set.vars = {{"hp", {{kVarSearchInstance, 12}, {kVarSearchInstance, 20}}}};
    EXPECT_EQ(Evaluate(set), "<real 7.000000>");
    // The same spare instance the next time.
    Body read;
    read.words = Words("push.v self.#0\nret.v\n");
    read.vars = {{"hp", {{kVarSearchInstance, 0}}}};
    EXPECT_EQ(Evaluate(read), "<real 7.000000>");
}

TEST_F(DebugCodeTest, AnErrorGivesUnableToEvaluateWithNoReportAndRestoresTheState) {
    struct Case {
        const char* what;
        std::string listing;
        std::vector<FuncRef> funcs;
    };
    const Case cases[] = {
        {"interpreter error", "call.i 9999(0)\nret.v\n", {}},
        {"built-in error", "call.i 0(0)\nret.v\n", {{"dbg_fails", {0}}}},
        {"uncaught throw", "call.i 0(0)\nret.v\n", {{"dbg_throws", {0}}}},
    };
    // The stopped frame sits in a try statement: a throw from the watch must
    // not land in its handler.
    auto stoppedCode = vmtest::Assemble("push.d 1\nconv.d.v\nret.v\n");
    ASSERT_NE(stoppedCode, nullptr);
    TryHook hook;
    hook.catchOffset = 12;
    vmtest::HandlerFrame stopped;
    stopped.frame.pc = 8;
    stopped.frame.call.code = stoppedCode->code;
    stopped.frame.call.tryHooks = &hook;
    stopped.frame.codeWords = reinterpret_cast<const uint32_t*>(stoppedCode->code->bytecode->code);
    g_VMCurrentFrame = &stopped.frame;
    g_VMCurrentContext = &stopped.frame;
    g_VMStepState.stepMode = kVMStepOver;
    g_VMStepState.startLine = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_VMErrorSeen = false;
        g_ErrorRaised = false;
        Body body;
        body.words = Words(c.listing);
        body.funcs = c.funcs;
        EXPECT_EQ(Evaluate(body), "Unable to evaluate");
        EXPECT_FALSE(g_DebuggerEvaluating);
        EXPECT_FALSE(g_ErrorRaised);
        EXPECT_EQ(JS_Unwinding, 0);
        EXPECT_EQ(JS_ExceptionPending, 0);
        EXPECT_EQ(g_VMStepState.stepMode, kVMStepOver);
        EXPECT_EQ(g_VMStepState.startLine, 10);
        EXPECT_EQ(stopped.frame.pc, 8);
        EXPECT_EQ(JS_HandlerContext, nullptr);
    }
    EXPECT_TRUE(g_fatal.empty());
    g_VMStepState = VMStepState{};
    stopped.frame.call.tryHooks = nullptr;
}

TEST_F(DebugCodeTest, AStepInProgressIsClearedWhileTheCodeRuns) {
    g_VMStepState.stepMode = kVMStepInto;
    g_VMStepState.stopRequest = 1;
    struct Seen {
        int32_t mode = -2;
        uint8_t stop = 9;
    };
    static Seen seen;
    Function_Add("dbg_step_seen", [](ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) {
        seen.mode = g_VMStepState.stepMode;
        seen.stop = g_VMStepState.stopRequest;
        r.SetReal(1);
    }, 0);
    Body body;
    body.words = Words("call.i 0(0)\nret.v\n");
    body.funcs = {{"dbg_step_seen", {0}}};
    EXPECT_EQ(Evaluate(body), "<real 1.000000>");
    EXPECT_EQ(seen.mode, kVMStepNone);
    EXPECT_EQ(seen.stop, 0);
    EXPECT_EQ(g_VMStepState.stepMode, kVMStepInto);
    EXPECT_EQ(g_VMStepState.stopRequest, 1);
    g_VMStepState = VMStepState{};
}

TEST_F(DebugCodeTest, ConditionsGiveTheirValueAndFlagErrors) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool error;
        double value;
    };
    auto number = [](const char* text) {
        Body b;
        b.words = Words(std::string("push.d ") + text + "\nconv.d.v\nret.v\n");
        return b.Encode();
    };
    Body failing;
    failing.words = Words("call.i 9999(0)\nret.v\n");
    Body refused;
    refused.words = Words(".word 0x06000000\n");
    std::vector<uint8_t> shortBody = number("1");
    shortBody.resize(shortBody.size() - 2);
    const Case cases[] = {
        {"0.5", number("0.5"), false, 0.5},
        {"0.51", number("0.51"), false, 0.51},
        {"an error", failing.Encode(), true, 0},
        {"a refused block", refused.Encode(), true, 0},
        {"a short body", shortBody, true, 0},
        {"no bytes", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_VMErrorSeen = false;
        jstest::Value out;
        Debug_EvaluateCondition(c.bytes.empty() ? nullptr : c.bytes.data(), uint32_t(c.bytes.size()), &out.v);
        EXPECT_EQ(g_VMErrorSeen, c.error);
        if (c.error) {
            EXPECT_EQ(Shown(out.v), "Unable to evaluate");
        } else {
            ASSERT_EQ(out.v.Kind(), kKindReal);
            EXPECT_DOUBLE_EQ(out.v.real, c.value);
        }
    }
    g_VMErrorSeen = false;
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(DebugCodeTest, TheRunnerHandsTheInterpreterTheRunningCodesTexts) {
    const CodeInterpreterHook previous = Code_SetInterpreter(nullptr);
    Runner_InstallInterpreter();
    EXPECT_EQ(VM_Services().debuggerString, &Debug_CodeString);
    EXPECT_EQ(Debug_CodeString(0), nullptr);  // nothing runs
    Code_SetInterpreter(previous);
    VM_SetDisassemblyStrings(nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Command 10

TEST_F(DebugCodeTest, WatchReplyHoldsEachIdWithItsValue) {
    Body seven;
    seven.words = Words("push.d 7\nconv.d.v\nret.v\n");
    Body bad;
    bad.words = Words("push.d 7\nconv.d.v\nret.v\n");
    bad.ends = {0};
    Body text;
    text.words = Words("push.ds \"t\"\nconv.s.v\nret.v\n");
    text.texts = {"hi"};
    Bytes request;
    request.u32(3).u32(11).text("seven").raw(seven.Encode()).u32(12).text("bad").raw(bad.Encode());
    request.u32(13).text("text").raw(text.Encode());
    Request in(request.b);
    IBuffer reply(16, kBufferGrow, 1);
    EXPECT_TRUE(Debug_WriteWatches(&reply, &in.buffer));

    Bytes expected;
    expected.u32(3);
    expected.u32(11).u32(kKindReal).f64(7);
    expected.u32(12).u32(kKindString).text("Unable to evaluate");
    expected.u32(13).u32(kKindString).text("hi");
    EXPECT_EQ(Written(reply), expected.b);
    EXPECT_EQ(in.buffer.position, in.size);
}

TEST_F(DebugCodeTest, AShortWatchRequestEndsTheReplyAtTheLastWholeEntry) {
    Body seven;
    seven.words = Words("push.d 7\nconv.d.v\nret.v\n");
    const std::vector<uint8_t> body = seven.Encode();
    struct Case {
        const char* what;
        std::vector<uint8_t> request;
        uint32_t whole;
    };
    const Case cases[] = {
        {"no count", {}, 0},
        {"count past the entries", Bytes().u32(5).u32(1).text("a").raw(body).b, 1},
        {"name past the end", Bytes().u32(2).u32(1).text("a").raw(body).u32(2).u32(50).b, 1},
        {"body cut", Bytes().u32(1).u32(1).text("a").raw(std::vector<uint8_t>(body.begin(), body.end() - 1)).b, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Request in(c.request);
        IBuffer reply(16, kBufferGrow, 1);
        EXPECT_FALSE(Debug_WriteWatches(&reply, &in.buffer));
        Bytes expected;
        if (!c.request.empty()) {
            expected.u32(c.whole);
            for (uint32_t i = 0; i < c.whole; ++i) expected.u32(1).u32(kKindReal).f64(7);
        }
        EXPECT_EQ(Written(reply), expected.b);
    }
}

// ---------------------------------------------------------------------------
// Command 9

class DebugBreakpointRequestTest : public DebugCodeTest {
protected:
    void SetUp() override {
        DebugCodeTest::SetUp();
        // A live code entry: 0 push.d (12 bytes), 12 conv.d.v, 16 ret.v.
        code_ = vmtest::Assemble("push.d 1\nconv.d.v\nret.v\n");
        ASSERT_NE(code_, nullptr);
        live_ = new CCode(0, false);
        live_->bytecode = code_->code->bytecode;
        code_->code->bytecode = nullptr;
    }
    void TearDown() override {
        delete live_;
        code_.reset();
        DebugCodeTest::TearDown();
    }
    uint64_t At(int32_t offset) const { return reinterpret_cast<uintptr_t>(live_->bytecode->code) + uint64_t(offset); }
    const uint8_t* Ptr(int32_t offset) const { return live_->bytecode->code + offset; }
    static Bytes Header(uint32_t length) {
        Bytes b;
        b.u32(0xBE11C0DEu).u32(44).u32(length).u32(9);
        return b;
    }

    std::unique_ptr<vmtest::AsmCode> code_;
    CCode* live_ = nullptr;
};

TEST_F(DebugBreakpointRequestTest, OnlyInstructionStartsOfLiveCodeTakeBreakpoints) {
    Version2Mode = 0;
    int32_t outside = 0;
    const uint64_t elsewhere = reinterpret_cast<uintptr_t>(&outside);
    Bytes r = Header(0);
    r.u32(5);
    r.u64(At(0)).u32(1);    // start of push.d
    r.u64(At(12)).u32(1);   // conv.d.v
    r.u64(At(4)).u32(1);    // inside push.d's operand
    r.u64(At(20)).u32(1);   // the block's end
    r.u64(elsewhere).u32(1);
    Request in(r.b);
    EXPECT_TRUE(Debug_SetBreakpointsFromRequest(&in.buffer));
    EXPECT_TRUE(Debugger_State().breakpointsChanged);
    EXPECT_NE(VM_Breakpoint_Find(Ptr(0)), nullptr);
    EXPECT_NE(VM_Breakpoint_Find(Ptr(12)), nullptr);
    EXPECT_EQ(VM_Breakpoint_Find(Ptr(4)), nullptr);
    EXPECT_EQ(VM_Breakpoint_Find(Ptr(20)), nullptr);
    EXPECT_EQ(VM_Breakpoint_Find(reinterpret_cast<const uint8_t*>(&outside)), nullptr);
    EXPECT_EQ(VM_BreakpointCount(), 2);

    // Clearing one.
    Bytes clear = Header(0);
    clear.u32(1).u64(At(12)).u32(0);
    Request again(clear.b);
    EXPECT_TRUE(Debug_SetBreakpointsFromRequest(&again.buffer));
    EXPECT_EQ(VM_Breakpoint_Find(Ptr(12)), nullptr);
    EXPECT_EQ(VM_BreakpointCount(), 1);
}

TEST_F(DebugBreakpointRequestTest, NewerFilesSendAConditionWithEachEntry) {
    Version2Mode = 1;
    Body condition;
    condition.words = Words("push.d 0.51\nconv.d.v\nret.v\n");
    const std::vector<uint8_t> bytes = condition.Encode();
    Bytes r = Header(0);
    r.u32(2);
    r.u64(At(0)).u32(1).u32(uint32_t(bytes.size())).raw(bytes);
    r.u64(At(12)).u32(1).u32(0);
    Request in(r.b);
    EXPECT_TRUE(Debug_SetBreakpointsFromRequest(&in.buffer));
    const VMBreakpoint* withCondition = VM_Breakpoint_Find(Ptr(0));
    ASSERT_NE(withCondition, nullptr);
    ASSERT_EQ(withCondition->conditionLength, bytes.size());
    ASSERT_NE(withCondition->condition, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(withCondition->condition, withCondition->condition + bytes.size()), bytes);
    const VMBreakpoint* plain = VM_Breakpoint_Find(Ptr(12));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->condition, nullptr);
    EXPECT_EQ(in.buffer.position, in.size);
}

TEST_F(DebugBreakpointRequestTest, AShortRequestKeepsTheEntriesBeforeIt) {
    struct Case {
        const char* what;
        uint8_t version2;
        Bytes request;
        int32_t kept;
    };
    std::vector<Case> cases;
    cases.push_back({"header only", 0, Header(0), 0});
    cases.push_back({"half a header", 0, Bytes().u32(0xBE11C0DEu).u32(44), 0});
    {
        Bytes r = Header(0);
        r.u32(3).u64(At(0)).u32(1).u64(At(12));
        cases.push_back({"count past the entries", 0, r, 1});
    }
    {
        Bytes r = Header(0);
        r.u32(2).u64(At(0)).u32(1).u32(0).u64(At(12)).u32(1).u32(400).u32(0);
        cases.push_back({"condition past the end", 1, r, 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Debug_ClearBreakpoints();
        Debugger_State().breakpointsChanged = false;
        Version2Mode = c.version2;
        Request in(c.request.b);
        EXPECT_FALSE(Debug_SetBreakpointsFromRequest(&in.buffer));
        EXPECT_EQ(VM_BreakpointCount(), c.kept);
    }
}

// The condition hook as the interpreter's break instruction calls it: run on
// the frame that met the breakpoint, stopping only above 0.5 or on an error.
TEST_F(DebugBreakpointRequestTest, AConditionOnTheRunningSelfDecidesTheStop) {
    static int stops = 0;
    VMDebuggerHooks hooks;
    hooks.evaluateCondition = Debug_EvaluateCondition;
    hooks.suspendProfiler = [] { ++stops; };
    const VMDebuggerHooks previous = VM_SetDebuggerHooks(hooks);
    CInstance* self = MakeInstance(100001);
    Body readHp;
    readHp.words = Words("push.v self.#0\nret.v\n");
    readHp.vars = {{"hp", {{kVarSearchInstance, 0}}}};
    Body failing;
    failing.words = Words("call.i 9999(0)\nret.v\n");
    struct Case {
        double hp;
        const Body* condition;
        int stops;
    };
    const Case cases[] = {{0.5, &readHp, 0}, {0.51, &readHp, 1}, {0.1, &failing, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        ASSERT_TRUE(Variable_SetValue_Direct(self, kVariableIdBase + kHpSlot, NoArrayIndex, Num(c.hp)));
        const std::vector<uint8_t> bytes = c.condition->Encode();
        auto* block = static_cast<uint8_t*>(MM_ALLOC(bytes.size(), false));
        std::memcpy(block, bytes.data(), bytes.size());
        Debug_AddBreakpoint(const_cast<uint8_t*>(Ptr(12)), uint32_t(bytes.size()), block);
        Debug_ArmBreakpoints();
        stops = 0;
        jstest::Value result;
        VM_RunScript(live_, self, self, &result.v, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(stops, c.stops);
        ASSERT_EQ(result.v.Kind(), kKindReal);
        EXPECT_EQ(result.v.real, 1.0);  // the covered conv.d.v ran once
        EXPECT_FALSE(g_VMErrorSeen);
        VM_Breakpoints_RestoreCode();
        Debug_ClearBreakpoints();
    }
    EXPECT_TRUE(g_fatal.empty());
    VM_SetDebuggerHooks(previous);
}

}  // namespace test_debug_code
