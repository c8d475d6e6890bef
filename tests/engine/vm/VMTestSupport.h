// Shared set-up for the interpreter tests: the object runtime fixture (memory
// manager, name tables, collector on, library), code entries assembled from
// listing text, a run of one entry, and a hand-built frame with a stack block
// for calling one handler directly.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/VMHandlers.h"
#include "engine/vm/VMState.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tools/datafile/BytecodeAssembler.h"

namespace vmtest {

using jstest::Value;

// Strings of the assembled blocks: ".s" operands index this list (the game
// data string table in the running game).
inline std::vector<std::string> g_strings;
inline const char* GameString(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_strings.size()) return nullptr;
    return g_strings[static_cast<size_t>(index)].c_str();
}

// A code entry holding an assembled block (owned by the test).
struct AsmCode {
    CCode* code = nullptr;
    std::string name;
    AsmResult assembled;
    ~AsmCode() {
        if (code) {
            code->detached = true;
            delete code;
        }
    }
};

// Assembles the text into a new code entry; a failed assembly fails the test
// and gives null. String constants are added to g_strings.
inline std::unique_ptr<AsmCode> Assemble(const std::string& text, int32_t localsCount = 8, int32_t argCount = 0,
                                         const char* name = "test_entry") {
    auto out = std::make_unique<AsmCode>();
    out->name = name;
    const AsmStringIndex index = [](std::string_view s) -> uint32_t {
        for (size_t i = 0; i < g_strings.size(); ++i)
            if (g_strings[i] == s) return static_cast<uint32_t>(i);
        g_strings.emplace_back(s);
        return static_cast<uint32_t>(g_strings.size() - 1);
    };
    if (!Bytecode_Assemble(text, &out->assembled, index)) {
        ADD_FAILURE() << "assembly failed: " << out->assembled.error;
        return nullptr;
    }
    CCode* code = new CCode(-1, false);
    code->kind = CCode::kKindCode;
    code->name = out->name.c_str();
    code->localsCount = localsCount;
    code->argCount = argCount;
    auto* buffer = new VMBuffer;
    const auto size = static_cast<int32_t>(out->assembled.code.size());
    buffer->size = size;
    buffer->localsCount = localsCount;
    buffer->argCount = argCount;
    buffer->code = static_cast<uint8_t*>(MM_ALLOC(size > 0 ? size : 4, true));
    if (size > 0) std::memcpy(buffer->code, out->assembled.code.data(), static_cast<size_t>(size));
    code->bytecode = buffer;
    out->code = code;
    return out;
}

// Scripts by index for the code that calls them (script_execute, a function
// value made by @@script_ref@@): the look-up that the interpreter's and the
// object runtime's services are given reads this table.
inline CScript* const kCalledScript = reinterpret_cast<CScript*>(uintptr_t{0x1000});
inline std::vector<CCode*> g_calledScripts;
inline bool LookupCalledScript(int32_t index, CScript** script, CCode** code, const char** name) {
    if (index < 0 || static_cast<size_t>(index) >= g_calledScripts.size() || !g_calledScripts[size_t(index)])
        return false;
    *script = kCalledScript;
    *code = g_calledScripts[size_t(index)];
    *name = (*code)->name;
    return true;
}

// Points the interpreter's and the object runtime's script look-ups at the
// table, emptied; StopCalledScripts takes the object runtime's away again.
inline void UseCalledScripts() {
    VMServices services = VM_Services();
    services.lookupScript = LookupCalledScript;
    VM_SetServices(services);
    JSScriptSource source;
    source.lookup = LookupCalledScript;
    JS_SetScriptSource(source);
    g_calledScripts.clear();
}
inline void StopCalledScripts() {
    JS_SetScriptSource(JSScriptSource{});
    g_calledScripts.clear();
}

// A bytecode function object running `code`, with "length", made in the
// scope (when given), as a script of the table (or, with no script, as code
// alone).
inline ScriptValue BytecodeFunction(CCode* code, int32_t length, ZNObjectBase* scope,
                                    CScript* script = kCalledScript) {
    ScriptValue made;
    made.InitUnset();
    ScriptValue_SetNewScriptRef(made);
    auto* function = static_cast<CScriptRef*>(made.obj);
    JS_InitFunctionObject(function, nullptr);
    function->code = code;
    function->script = script;
    function->AddInt("length", length, 0);
    if (scope) {
        function->capturedScope.kind = kKindObject;
        function->capturedScope.flags = 0;
        function->capturedScope.obj = scope;
    }
    return made;
}

// Base fixture: the object runtime with the collector on, the interpreter
// installed, the test string table as the game's.
class VMTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        jstest::ObjectRuntimeTest::SetUp();
        g_strings.clear();
        VMServices services;
        services.gameString = GameString;
        VM_SetServices(services);
        VM_Install();
    }
    void TearDown() override {
        VM_SetServices(VMServices{});
        jstest::ObjectRuntimeTest::TearDown();
    }
    // Runs the entry as one activation with (self, other); the result value
    // is left unset when the code leaves nothing.
    void Run(AsmCode& code, ScriptValue& result, CInstance* self = nullptr, CInstance* other = nullptr,
             int32_t argc = 0, ScriptValue* args = nullptr) {
        VM_RunScript(code.code, self, other, &result, nullptr, argc, args, nullptr);
    }
};

// A frame with its own stack block for calling a handler directly: the stack
// pointer starts at the frame base, below an empty activation record.
struct HandlerFrame {
    std::vector<uint8_t> block;
    VMFrame frame;
    uint8_t* sp = nullptr;

    explicit HandlerFrame(int32_t blockSize = kVMStackBlockSize) : block(static_cast<size_t>(blockSize), 0x78) {
        frame.stackBlock = block.data();
        frame.blockSize = blockSize;
        auto* base = reinterpret_cast<VMSavedState*>(block.data() + blockSize - 16 - sizeof(VMSavedState));
        std::memset(base, 0, sizeof(VMSavedState));
        base->frameBaseDistance = -1;
        frame.frameBase = base;
        frame.call.stackBase = reinterpret_cast<ScriptValue*>(base);
        frame.frame = &frame.call;
        frame.codeSize = 1 << 20;
        sp = reinterpret_cast<uint8_t*>(base);
    }
    uint8_t* Base() const { return reinterpret_cast<uint8_t*>(frame.frameBase); }
    // Bytes on the stack above the frame base.
    ptrdiff_t Depth() const { return Base() - sp; }

    template <class T>
    void Push(const T& v) { sp = VM_Push(sp, v); }
    void PushValue(const ScriptValue& v) { sp = VM_PushValue(sp, v); }
    template <class T>
    T Pop() {
        T v = VM_Read<T>(sp);
        sp += sizeof(T);
        return v;
    }
    ScriptValue PopValue() {
        ScriptValue v = VM_LoadValue(sp);
        sp += 16;
        return v;
    }
    // Runs one handler for the word (with its operand bytes, if any).
    void Call(VMHandler handler, uint32_t word, const void* operand = nullptr, size_t operandSize = 0) {
        uint8_t bytes[8] = {};
        if (operand && operandSize) std::memcpy(bytes, operand, operandSize < 8 ? operandSize : 8);
        VM_MakeCurrent(&frame);
        sp = handler(word, sp, bytes, &frame);
        VM_MakeCurrent(nullptr);
    }
};

}  // namespace vmtest
