// The global object's library values and functions (undefined, NaN,
// Infinity, isNaN, isFinite, parseInt, parseFloat, the URI functions) and the
// `tk` namespace object through which bytecode reaches every engine built-in
// function, constant and global built-in variable by name.
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/Constants.h"
#include "engine/code/GCHooks.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/javascript/EngineBindings.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/GlobalObject.h"
#include "engine/javascript/IntegerConversions.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/NumberText.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"

// Supplies the global library functions and, in JS_InitGlobal, attaches them to the existing
// global object. The number tests share one argument conversion, while the two parsers turn their
// argument into text and walk over it. JS_InitGlobal fills the shared values first, then the
// global object's properties, then builds the namespace object through FillNamespace and links it
// as the global's scope. It relies on JS_GlobalObject having been set earlier; the built-in tables
// must also be filled by then, because FillNamespace reads them once and later entries are not
// picked up.
ScriptValue UndefinedValue;
ScriptValue NaNValue;
ScriptValue InfinityValue;

namespace {

// The library's NaN and +Infinity by their bit patterns.
constexpr double kNaN = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});
constexpr double kInfinity = std::bit_cast<double>(uint64_t{0x7FF0000000000000});

// The number a missing or present first argument converts to; a kind that
// converts to nothing reads as NaN.
double FirstArgumentNumber(int argc, ScriptValue* args) {
    // The conversion status is not looked at: the result starts as NaN, and anything other than a
    // real left in it also reads as NaN, so the callers get a number on every path.
    ScriptValue undefined;
    undefined.InitUnset();
    undefined.SetUndefined();
    ScriptValue number;
    number.InitUnset();
    number.SetReal(kNaN);
    JS_ToNumber(number, argc > 0 ? args[0] : undefined);
    return number.Kind() == kKindReal ? number.real : kNaN;
}

// The parsers' white space: tab, line feed, form feed, carriage return and
// space (a vertical tab is not skipped).
const char* SkipParseSpace(const char* text) {
    while (*text == '\t' || *text == '\n' || *text == '\f' || *text == '\r' || *text == ' ') ++text;
    return text;
}

// The text of the first argument; false when the routine must return (a
// TypeError with `failure` raised, or an exception already on its way).
bool FirstArgumentText(const ScriptValue& first, jsrt::OwnedValue& text, const char* failure) {
    // Only a Failed status raises the TypeError here. Any other status except Done means an
    // exception is already pending, and raising a second one would replace or confuse it.
    const int status = JS_ToString(text.Reset(), first);
    if (status == ConversionStatus_Failed) {
        JS_ThrowTypeError(failure);
        return false;
    }
    return status == ConversionStatus_Done;
}

}  // namespace

// A missing argument is converted as undefined, so calling with no arguments takes the same path
// as passing undefined.
void JS_isNaN(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.SetBool(std::isnan(FirstArgumentNumber(argc, args)));
}

void JS_isFinite(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.SetBool(!JS_IsNonFinite(FirstArgumentNumber(argc, args)));
}

// Parses in a fixed order: white space, one sign, radix, hex prefix, digits. The prefix is tested
// after the sign, so "-0x1F" works: the prefix selects radix 16, the digits give 1, then 1 * 16 +
// 15 = 31, and the sign makes it -31.
void JS_parseInt(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc <= 0) {
        out.SetReal(kNaN);
        return;
    }
    jsrt::OwnedValue text;
    if (!FirstArgumentText(args[0], text, "parseInt expects a string as the first argument")) return;
    // The pointer leads into text, which therefore has to stay in scope until the last digit is
    // read.
    const char* p = text.v.GetStringText();
    p = SkipParseSpace(p ? p : "");

    double sign = 1.0;
    // The sign is noted before the character is skipped, and only one is taken: in "--5" the
    // second minus is no digit and the result is NaN.
    if (*p == '-') sign = -1.0;
    if (*p == '-' || *p == '+') ++p;

    int32_t radix = 0;
    if (argc > 1) {
        ScriptValue r;
        r.InitUnset();
        // JS_ToInt32 truncates and wraps, so 16.9 becomes 16 and 4294967306 becomes 10. NaN,
        // infinities and zeros become 0, which counts below as no radix given. On a failed
        // conversion out is left untouched.
        if (JS_ToInt32(r, args[1]) != ConversionStatus_Done) {
            r.Free();
            return;
        }
        radix = r.Kind() == kKindReal ? static_cast<int32_t>(r.real) : 0;
    }
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (radix != 0) {
        if (radix < 2 || radix > 36) {
            out.SetReal(kNaN);
            return;
        }
        // With an explicit radix the prefix is skipped for 16 alone. For "0x1F" with radix 10 the
        // digit 0 is read, the x ends the number and the result is 0.
        if (radix == 16 && hexPrefix) p += 2;
    } else {
        radix = 10;
        if (hexPrefix) {
            p += 2;
            radix = 16;
        }
    }
    // At least one digit is required here; without this test "abc", or "0x" with nothing after it,
    // would fall through the loop and give 0 instead of NaN.
    if (!JS_IsRadixDigit(static_cast<unsigned char>(*p), radix)) {
        out.SetReal(kNaN);
        return;
    }
    // A double holds long digit strings whole where a 32-bit sum would wrap.
    double accumulator = 0.0;
    // Stops at the first character that is no digit in this radix, so trailing text is ignored:
    // "12px" gives 1, then 1 * 10 + 2 = 12.
    for (int digit; (digit = JS_DigitValue(static_cast<unsigned char>(*p), radix)) >= 0; ++p)
        accumulator = accumulator * radix + digit;
    // The sign is multiplied in as a double, so "-0" gives negative zero.
    out.SetReal(sign * accumulator);
}

// Reads the longest number at the start of the text and ignores what follows. If String_ToDouble
// consumes nothing, end still equals p and the result is NaN.
void JS_parseFloat(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc <= 0) {
        out.SetReal(kNaN);
        return;
    }
    jsrt::OwnedValue text;
    if (!FirstArgumentText(args[0], text, "parseFloat expects a string as the first argument")) return;
    const char* p = text.v.GetStringText();
    p = SkipParseSpace(p ? p : "");
    char* end = nullptr;
    errno = 0;
    const double value = String_ToDouble(p, &end);
    if (end == p || (errno == ERANGE && std::isinf(value))) {
        out.SetReal(kNaN);
        return;
    }
    out.SetReal(value);
}

// A null runningSelf selects the fallback, in which the global object serves as both self and
// other. Otherwise the running pair is passed on as it is, even when its other is null.
void JS_EngineBuiltinSelfOtherOf(CInstance* runningSelf, CInstance* runningOther, CInstance** self,
                                 CInstance** other) {
    if (runningSelf) {
        *self = runningSelf;
        *other = runningOther;
        return;
    }
    *self = JS_AsSelf(JS_GlobalObject);
    *other = *self;
}

void JS_EngineBuiltinSelfOther(CInstance** self, CInstance** other) {
    CInstance* runningSelf = nullptr;
    CInstance* runningOther = nullptr;
    // Self is cleared again on failure so that a value written by an unsuccessful call cannot be
    // taken for a running instance.
    if (!VM_RunningSelfOther(&runningSelf, &runningOther)) runningSelf = nullptr;
    JS_EngineBuiltinSelfOtherOf(runningSelf, runningOther, self, other);
}

// Stands behind the four URI names, so they exist as properties but raise a ReferenceError when
// called.
void JS_Unimplemented(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}

namespace {

// The namespace object's properties: every built-in function, every constant
// but "global", every global built-in variable as an accessor pair.
void FillNamespace(ZNObjectBase* tk) {
    for (int32_t i = 0; i < g_BuiltinTable.count; ++i) {
        const BuiltinEntry& entry = g_BuiltinTable.entries[i];
        // Table entries without a routine or a name have nothing to bind and are passed over.
        if (!entry.routine || entry.name[0] == '\0') continue;
        ScriptValue function;
        JS_MakeNativeFunction(function, entry.routine, entry.argCount);
        if (function.Kind() != kKindObject || !function.obj) continue;
        function.obj->flags |= kObjectFlagEngineBuiltin;
        tk->AddObject(entry.name, function.obj, kAttrEnumerable);
    }
    const int32_t constants = Constant_Count();
    for (int32_t i = 0; i < constants; ++i) {
        const char* name = nullptr;
        const ScriptValue* value = nullptr;
        if (!Constant_GetEntry(i, &name, &value) || !name || !value) continue;
        // JS_InitGlobal binds this name to the global object itself, so the constant must not
        // appear in the namespace too.
        if (std::strcmp(name, "global") == 0) continue;
        tk->AddValue(name, *value, kAttrEnumerable);
    }
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
        const BuiltinVariableEntry& variable = g_BuiltinVariables[i];
        if (!variable.name || !JS_IsGlobalBuiltinVariable(variable.name)) continue;
        if (ZNObjectBase* pair = JS_MakeVariableAccessor(variable.getter, variable.setter))
            tk->AddObject(variable.name, pair, kAttrEnumerable);
    }
}

}  // namespace

void JS_InitGlobal() {
    // These are set before the null test below, so they are valid even when there is no global
    // object.
    UndefinedValue.InitUnset();
    UndefinedValue.SetUndefined();
    NaNValue.InitUnset();
    NaNValue.SetReal(kNaN);
    InfinityValue.InitUnset();
    InfinityValue.SetReal(kInfinity);

    ZNObjectBase* global = JS_GlobalObject;
    if (!global) return;
    jsrt::OwnerScope holdGlobal(global);
    global->AddValue("undefined", UndefinedValue, 0);
    global->AddValue("NaN", NaNValue, 0);
    global->AddValue("Infinity", InfinityValue, 0);

    JS_AddNativeFunction(global, "isNaN", JS_isNaN, 0, kAttrHidden);
    JS_AddNativeFunction(global, "isFinite", JS_isFinite, 0, kAttrHidden);
    JS_AddNativeFunction(global, "parseInt", JS_parseInt, 0, kAttrHidden);
    JS_AddNativeFunction(global, "parseFloat", JS_parseFloat, 0, kAttrHidden);
    JS_AddNativeFunction(global, "decodeURI", JS_Unimplemented, 0, kAttrHidden);
    JS_AddNativeFunction(global, "decodeURIComponent", JS_Unimplemented, 0, kAttrHidden);
    JS_AddNativeFunction(global, "encodeURI", JS_Unimplemented, 0, kAttrHidden);
    JS_AddNativeFunction(global, "encodeURIComponent", JS_Unimplemented, 0, kAttrHidden);

    // The prototype is written straight into its field, so the collector has to be told of the new
    // reference by hand.
    global->prototype = JS_ObjectPrototype;
    if (JS_ObjectPrototype) GC_WriteBarrier(global, JS_ObjectPrototype);
    global->className = "Object";
    global->flags |= kObjectFlagExtensible;
    JS_SetHooks(global, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);

    ScriptValue made;
    JS_InitOrdinaryObject(made);
    // Without a namespace object the global keeps its functions but gets neither "tk" nor
    // "global", and its scope stays as it was.
    if (made.Kind() != kKindObject || !made.obj) return;
    ZNObjectBase* tk = made.obj;
    JS_TkObject = tk;
    {
        // Filling creates many objects, and until the AddObject call below nothing on the global
        // refers to the namespace, so it is held as an owner meanwhile.
        jsrt::OwnerScope holdNamespace(tk);
        FillNamespace(tk);
    }
    global->AddObject("tk", tk, kAttrEnumerable);
    global->AddObject("global", global, kAttrEnumerable);

    // The scope link runs from the global object to the namespace and ends there with null. It is
    // a direct field write, hence the barrier.
    global->scope = tk;
    GC_WriteBarrier(global, tk);
    tk->scope = nullptr;
}
