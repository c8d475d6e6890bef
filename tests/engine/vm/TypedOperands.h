// Typed stack operands for handler tables: one row names an operand by its
// stack type (and, for a variable, the kind it holds); Push puts it on a
// HandlerFrame's stack as the interpreter would find it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/javascript/Exceptions.h"
#include "engine/vm/VMState.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace vmops {

using vmtest::HandlerFrame;

struct Operand {
    uint32_t type = VMDataType_Double;
    uint32_t kind = kKindReal;  // the kind a variable holds
    double num = 0.0;           // numbers, bool (0/1) and the payload of reals and bools
    int64_t l = 0;              // int64 and int32 payloads (raw or held); ptr payloads
    const char* text = nullptr; // strings (raw or held); null: the null string
};

inline Operand D(double d) { return {VMDataType_Double, kKindReal, d, 0, nullptr}; }
inline Operand F(double f) { return {VMDataType_Float, kKindReal, f, 0, nullptr}; }
inline Operand I(int32_t i) { return {VMDataType_Int32, kKindReal, 0.0, i, nullptr}; }
inline Operand L(int64_t l) { return {VMDataType_Int64, kKindReal, 0.0, l, nullptr}; }
inline Operand B(int32_t b) { return {VMDataType_Bool, kKindReal, 0.0, b, nullptr}; }
inline Operand S(const char* t) { return {VMDataType_String, kKindReal, 0.0, 0, t}; }
// Variables by the kind they hold.
inline Operand VReal(double d) { return {VMDataType_Variable, kKindReal, d, 0, nullptr}; }
inline Operand VBool(bool b) { return {VMDataType_Variable, kKindBool, b ? 1.0 : 0.0, 0, nullptr}; }
inline Operand VInt32(int32_t i) { return {VMDataType_Variable, kKindInt32, 0.0, i, nullptr}; }
inline Operand VInt64(int64_t l) { return {VMDataType_Variable, kKindInt64, 0.0, l, nullptr}; }
inline Operand VStr(const char* t) { return {VMDataType_Variable, kKindString, 0.0, 0, t}; }
inline Operand VKind(uint32_t kind, int64_t payload = 0) { return {VMDataType_Variable, kind, 0.0, payload, nullptr}; }

// The value a variable operand holds (a new string reference for strings).
inline ScriptValue HeldValue(const Operand& o) {
    ScriptValue v;
    v.InitUnset();
    switch (o.kind) {
        case kKindReal: v.SetReal(o.num); break;
        case kKindBool:
            v.SetBool(false);
            v.real = o.num;
            break;
        case kKindInt32: v.SetInt32(static_cast<int32_t>(o.l)); break;
        case kKindInt64: v.SetInt64(o.l); break;
        case kKindString: v.SetNewString(o.text); break;
        case kKindUnset: break;
        default:
            v.bits = static_cast<uint64_t>(o.l);
            v.flags = 0;
            v.kind = o.kind;
            break;
    }
    return v;
}

inline void Push(HandlerFrame& f, const Operand& o) {
    switch (o.type) {
        case VMDataType_Double: f.Push(o.num); break;
        case VMDataType_Float: f.Push(static_cast<float>(o.num)); break;
        case VMDataType_Int32:
        case VMDataType_Bool: f.Push(static_cast<int32_t>(o.l)); break;
        case VMDataType_Int64: f.Push(o.l); break;
        case VMDataType_String: f.Push(VM_StringNew(o.text)); break;
        case VMDataType_Variable: f.PushValue(HeldValue(o)); break;
        default: break;  // no payload
    }
}

// The instruction word: opcode, type 1 (top), type 2, bits 8-15.
inline uint32_t Word(uint32_t opcode, uint32_t type1, uint32_t type2, uint32_t mode = 0) {
    return (opcode << 24) | ((type2 & 0xF) << 20) | ((type1 & 0xF) << 16) | ((mode & 0xFF) << 8);
}

// A handler frame whose running block has a try statement: an object-runtime
// throw inside a handler is caught by this frame (JS_HandlerContext).
struct CatchingFrame {
    std::unique_ptr<vmtest::AsmCode> block = vmtest::Assemble("push.i 0\npopz.i");
    TryHook hook;
    HandlerFrame f;
    CatchingFrame() {
        hook.catchOffset = 0;
        if (!block) return;
        f.frame.call.code = block->code;
        f.frame.call.tryHooks = &hook;
        f.frame.codeWords = reinterpret_cast<const uint32_t*>(block->code->bytecode->code);
    }
    ~CatchingFrame() { f.frame.call.tryHooks = nullptr; }
    CatchingFrame(const CatchingFrame&) = delete;
    CatchingFrame& operator=(const CatchingFrame&) = delete;
};

// The error object thrown last (still pending after the uncaught report):
// its "name" and "message", or "<none>" when nothing was thrown.
inline std::string ThrownError() {
    if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject || !JS_PendingException.obj)
        return "<none>";
    return jstest::GetText(JS_PendingException.obj, "name") + ": " +
           jstest::GetText(JS_PendingException.obj, "message");
}

}  // namespace vmops
