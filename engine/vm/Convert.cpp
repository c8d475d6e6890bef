// The conv instruction: pops the top value as its source type and pushes it
// as the target type, by the engine's conversion table, or in the object
// runtime's modes as its truth value or its number.
#include <cstdio>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/ValueConvert.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/vm/VMHandlers.h"

namespace {

// Raw types past the string take no room in a conversion.
constexpr int32_t ConvSize(uint32_t type) { return type <= VMDataType_String ? VM_StackSize(type) : 0; }

// The source after folding: one of the raw types double, float, int32, int64,
// bool or string. A string source keeps the record it came with (one
// reference, owned by the stack slot until the conversion settles it).
struct ConvSource {
    uint32_t type = VMDataType_Double;
    double d = 0.0;
    float f = 0.0f;
    int32_t i = 0;  // int32 and bool
    int64_t l = 0;
    SharedString* str = nullptr;
    bool fromVariable = false;
};

const char* TextOf(const SharedString* s) { return s ? s->text : nullptr; }

// Folds a variable source by the kind it holds; false after the error.
bool FoldVariable(const ScriptValue& v, uint32_t target, ConvSource& out, VMFrame* frame) {
    out.fromVariable = true;
    switch (v.Kind()) {
        case kKindReal:
        case kKindBool:
            out.type = VMDataType_Double;
            out.d = v.real;
            return true;
        case kKindString:
            out.type = VMDataType_String;
            out.str = v.str;
            return true;
        case kKindInt32:
            out.type = VMDataType_Int32;
            out.i = v.i32;
            return true;
        case kKindInt64:
            out.type = VMDataType_Int64;
            out.l = v.i64;
            return true;
        case kKindUndefined:
        case kKindNull:
            if (target == VMDataType_Bool) {
                out.type = VMDataType_Bool;
                out.i = 0;
                return true;
            }
            VM_Error(frame, "DoConv :1: illegal undefined/null use");
            return false;
        case kKindArray: VM_Error(frame, "DoConv :1: illegal array use"); return false;
        case kKindPtr: VM_Error(frame, "DoConv :1: illegal pointer use"); return false;
        case kKindUnset: VM_Error(frame, "DoConv :1: Could not find variable"); return false;
        default: VM_Error(frame, "DoConv :1: Malformed variable"); return false;
    }
}

// A new string of the number's text (formatted into 64 bytes, as every
// conversion to a string does).
uint8_t* PushNumberText(uint8_t* sp, const ConvSource& src) {
    const NumericLocaleScope cLocale;
    char text[64];
    switch (src.type) {
        case VMDataType_Double: std::snprintf(text, sizeof text, "%g", src.d); break;
        case VMDataType_Float: std::snprintf(text, sizeof text, "%g", static_cast<double>(src.f)); break;
        case VMDataType_Int32: std::snprintf(text, sizeof text, "%d", src.i); break;
        default: std::snprintf(text, sizeof text, "%lld", static_cast<long long>(src.l)); break;
    }
    return VM_Push(sp, VM_StringNew(text));
}

uint8_t* PushVariable(uint8_t* sp, uint32_t kind, double real) {
    ScriptValue v;
    v.real = real;
    v.flags = 0;
    v.kind = kind;
    return VM_PushValue(sp, v);
}

// The string source as a number of the target's kind; the parse errors are
// raised by the checked parsers (the value is then 0).
double StringToReal(const SharedString* s) {
    bool failed = false;
    return String_ToRealChecked(TextOf(s), true, failed);
}
int64_t StringToInt64(const SharedString* s) {
    bool failed = false;
    return String_ToInt64Checked(TextOf(s), true, failed);
}
bool StringToBool(const SharedString* s) {
    bool failed = false;
    return String_ToBoolChecked(TextOf(s), true, failed);
}

// Pushes the folded source (already popped) as the target type. The source's
// string reference moves into a string or variable result and is released
// for every other target.
uint8_t* PushConverted(uint8_t* sp, const ConvSource& src, uint32_t target) {
    if (src.type == VMDataType_String) {
        switch (target) {
            case VMDataType_String: return VM_Push(sp, VM_StringHandle(src.str));
            case VMDataType_Variable: {
                ScriptValue v;
                v.str = src.str;
                v.flags = 0;
                v.kind = kKindString;
                return VM_PushValue(sp, v);
            }
            default: break;
        }
        switch (target) {
            case VMDataType_Double: sp = VM_Push(sp, StringToReal(src.str)); break;
            case VMDataType_Float: sp = VM_Push(sp, static_cast<float>(StringToReal(src.str))); break;
            case VMDataType_Int32: sp = VM_Push(sp, Int64_Low32(StringToInt64(src.str))); break;
            case VMDataType_Int64: sp = VM_Push(sp, StringToInt64(src.str)); break;
            default: sp = VM_Push(sp, static_cast<int32_t>(StringToBool(src.str) ? 1 : 0)); break;  // bool
        }
        if (src.str) src.str->Release();
        return sp;
    }

    switch (target) {
        case VMDataType_Double: {
            double r = 0.0;
            switch (src.type) {
                case VMDataType_Double: r = src.d; break;
                case VMDataType_Float: r = src.f; break;
                case VMDataType_Int32: r = src.i; break;
                case VMDataType_Int64: r = static_cast<double>(src.l); break;
                default: r = src.i != 0 ? 1.0 : 0.0; break;
            }
            return VM_Push(sp, r);
        }
        case VMDataType_Float: {
            float r = 0.0f;
            switch (src.type) {
                case VMDataType_Double: r = static_cast<float>(src.d); break;
                case VMDataType_Float: r = src.f; break;
                case VMDataType_Int32: r = static_cast<float>(src.i); break;
                case VMDataType_Int64: r = static_cast<float>(src.l); break;
                default: r = src.i != 0 ? 1.0f : 0.0f; break;
            }
            return VM_Push(sp, r);
        }
        case VMDataType_Int32: {
            int32_t r = 0;
            switch (src.type) {
                case VMDataType_Double: r = Real_ToInt32(src.d); break;
                case VMDataType_Float: r = Real_ToInt32(src.f); break;
                case VMDataType_Int32: r = src.i; break;
                case VMDataType_Int64: r = Int64_Low32(src.l); break;
                default: r = src.i != 0 ? 1 : 0; break;
            }
            return VM_Push(sp, r);
        }
        case VMDataType_Int64: {
            int64_t r = 0;
            switch (src.type) {
                case VMDataType_Double: r = Real_ToInt64(src.d); break;
                case VMDataType_Float: r = Real_ToInt64(src.f); break;
                case VMDataType_Int32: r = src.i; break;
                case VMDataType_Int64: r = src.l; break;
                default: r = src.i != 0 ? 1 : 0; break;
            }
            return VM_Push(sp, r);
        }
        case VMDataType_Bool: {
            bool r = false;
            switch (src.type) {
                case VMDataType_Double: r = src.d > 0.5; break;
                case VMDataType_Float: r = src.f > 0.5f; break;
                case VMDataType_Int32: r = src.i > 0; break;
                case VMDataType_Int64: r = src.l > 0; break;
                default: r = src.i != 0; break;
            }
            return VM_Push(sp, static_cast<int32_t>(r ? 1 : 0));
        }
        case VMDataType_Variable:
            switch (src.type) {
                case VMDataType_Double: return PushVariable(sp, kKindReal, src.d);
                case VMDataType_Float: return PushVariable(sp, kKindReal, src.f);
                case VMDataType_Int32: return PushVariable(sp, kKindReal, src.i);
                case VMDataType_Int64: {
                    ScriptValue v;
                    v.i64 = src.l;
                    v.flags = 0;
                    v.kind = kKindInt64;
                    return VM_PushValue(sp, v);
                }
                default: return PushVariable(sp, kKindBool, src.i != 0 ? 1.0 : 0.0);
            }
        default:  // string
            switch (src.type) {
                case VMDataType_Bool: return VM_Push(sp, VM_StringNew(src.i != 0 ? "true" : "false"));
                default: return PushNumberText(sp, src);
            }
    }
}

// Bit 8: the runtime's truth value as a raw bool; bit 9: its number as a
// whole real value. A throw pushes nothing.
// The source stays on the stack while the runtime converts it (a conversion
// may run script code, and a collection then still sees the value).
uint8_t* ConvObjectRuntime(uint32_t word, uint8_t* sp, uint32_t source) {
    ScriptValue v = VM_TakeAsValue(sp, source);
    uint8_t* const popped = sp + ConvSize(source);
    if (v.Kind() == kKindUnset) {
        JS_ThrowReferenceError("could not find lhs variable on conv");
        return popped;
    }
    if (word & 0x100) {
        const bool truth = JS_ToBoolean(v);
        v.Free();
        return VM_Push(popped, static_cast<int32_t>(truth ? 1 : 0));
    }
    ScriptValue number;
    number.InitUnset();
    number.SetReal(0.0);  // what the conversion leaves unwritten counts as 0
    const int status = JS_ToNumber(number, v);
    v.Free();
    if (status != ConversionStatus_Done) {
        number.Free();
        if (status == ConversionStatus_Failed) JS_ThrowTypeError("DoConv - could not convert expr to a number");
        return popped;
    }
    return PushVariable(popped, kKindReal, number.Kind() == kKindReal ? number.real : 0.0);
}

}  // namespace

VM_HANDLER(DoConv) {
    (void)operand;
    const uint32_t source = (word >> 16) & 0xF;
    const uint32_t target = (word >> 20) & 0xF;
    if (word & 0x300) return ConvObjectRuntime(word, sp, source);

    ConvSource src;
    ScriptValue held;  // a variable source
    switch (source) {
        case VMDataType_Double: src.d = VM_Read<double>(sp); break;
        case VMDataType_Float: src.f = VM_Read<float>(sp); break;
        case VMDataType_Int32:
        case VMDataType_Bool: src.i = VM_Read<int32_t>(sp); break;
        case VMDataType_Int64: src.l = VM_Read<int64_t>(sp); break;
        case VMDataType_String: src.str = VM_StringPeek(VM_Read<uint32_t>(sp)); break;
        case VMDataType_Variable:
            held = VM_LoadValue(sp);
            if (!FoldVariable(held, target, src, frame)) return sp;
            break;
        default: break;
    }
    if (source != VMDataType_Variable) src.type = source;
    if (source > VMDataType_String || target > VMDataType_String) {
        VM_Error(frame, "DoConv :: Execution Error");
        return sp;
    }

    // A string that stays a string, or a variable that keeps its value
    // (its string moves whole), is left where it is.
    if (src.type == VMDataType_String && (target == source || (src.fromVariable && target == VMDataType_Variable)))
        return sp;
    if (src.type == VMDataType_String && !src.fromVariable) {
        // The slot's reference now belongs to the conversion.
        src.str = VM_StringTake(VM_Read<uint32_t>(sp));
    }
    sp += ConvSize(source);
    return PushConverted(sp, src, target);
}
