// Value conversions.
#include "engine/javascript/TypeConversions.h"

#include "engine/code/NumberGrammar.h"

namespace {

int NoDefaultValue(ScriptValue&, const ScriptValue&, int) { return ConversionStatus_Failed; }
JS_DefaultValueHook g_defaultValue = NoDefaultValue;

}  // namespace

JS_DefaultValueHook JS_SetDefaultValueHook(JS_DefaultValueHook hook) {
    JS_DefaultValueHook old = g_defaultValue;
    g_defaultValue = hook ? hook : NoDefaultValue;
    return old;
}

int JS_ToNumber(ScriptValue& destination, const ScriptValue& source) {
    switch (source.Kind()) {
        case kKindReal:
        case kKindBool: destination.SetReal(source.real); return ConversionStatus_Done;
        case kKindInt32: destination.SetReal(source.i32); return ConversionStatus_Done;
        case kKindInt64: destination.SetReal(static_cast<double>(source.i64)); return ConversionStatus_Done;
        case kKindNull: destination.SetReal(0.0); return ConversionStatus_Done;
        case kKindUndefined: destination.SetReal(JS_ParserNaN()); return ConversionStatus_Done;
        case kKindString: destination.SetReal(JS_StringToNumber(source.GetStringText())); return ConversionStatus_Done;
        case kKindObject: {
            ScriptValue primitive{};
            primitive.kind = kKindUnset;
            int status = g_defaultValue(primitive, source, kKindReal);
            // A default value is a primitive; an object here would only lead back into this routine.
            if (status == ConversionStatus_Done && primitive.Kind() == kKindObject) status = ConversionStatus_Failed;
            if (status == ConversionStatus_Done) status = JS_ToNumber(destination, primitive);
            primitive.Free();
            return status;
        }
        default: return ConversionStatus_Done;
    }
}

int JS_ToString(ScriptValue& destination, const ScriptValue&) {
    destination.InitUnset();
    return ConversionStatus_Failed;
}
bool JS_ToBoolean(const ScriptValue&) { return false; }
JS_WrapperHook JS_SetWrapperHook(JS_WrapperKind, JS_WrapperHook) { return nullptr; }
int F_JS_ToObject(ScriptValue&, const ScriptValue&) { return ConversionStatus_Failed; }
int JS_ToObjectLegacy(ScriptValue&, const ScriptValue&) { return ConversionStatus_Failed; }
int F_JS_ToPrimitive(ScriptValue&, const ScriptValue&, int) { return ConversionStatus_Failed; }
int JS_ToPropertyDescriptor(ScriptValue&, const ScriptValue&) { return ConversionStatus_Failed; }
bool JS_IsSameType(uint32_t a, uint32_t b) { return a == b; }
