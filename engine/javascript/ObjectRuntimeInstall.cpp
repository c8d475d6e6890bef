// Installs the object runtime's answers into the collector, JSON export and the
// variable accessors.
#include "engine/javascript/ObjectRuntimeInstall.h"

#include <memory>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/GCHooks.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/JsonConvert.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/EngineBindings.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Intrinsics.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/VariableAccess.h"

namespace {

// The instance accessor table made from the built-in variable table at install time.
std::unique_ptr<InstanceAccessorEntry[]> g_accessorEntries;

int DefaultValueAdapter(ScriptValue& out, const ScriptValue& object, int hint) {
    if (object.Kind() != kKindObject || !object.obj) return ConversionStatus_Failed;
    return JS_Object_DefaultValue(object.obj, out, hint);
}

bool IsFunctionObject(const ZNObjectBase* object) { return object && object->objectKind == kObjectKindFunction; }

void CollectorGetProperty(ZNObjectBase* object, ScriptValue* out, const char* name) {
    if (!object || !out) return;
    JS_GetProperty(object, *out, name);
}

void CollectorCall(ZNObjectBase* self, ZNObjectBase*, const ScriptValue& function, int32_t argumentCount,
                   ScriptValue* arguments, ScriptValue* result) {
    if (!result) return;
    JS_Call(self, *result, function, argumentCount, arguments);
}

// An object turned into text: its "toString", found through the prototype
// chain, called on the object with no arguments.
bool CallToString(ZNObjectBase* object, ScriptValue& result) {
    ScriptValue method;
    method.InitUnset();
    JS_GetProperty(object, method, "toString");
    // Only an object can be callable; other kinds are not asked about.
    const bool callable = method.Kind() == kKindObject && method.obj && JS_IsCallable(method);
    if (callable) JS_Call(object, result, method, 0, nullptr);
    method.Free();
    return callable;
}

// The library objects are reachable from the global object once their
// constructors are on it, but not while the library is being built, nor the
// prototypes whose constructors come later; a thrown value belongs to no
// object until a handler takes it.
void VisitRuntimeRoots(GCObjectVisitor visit, void* context) {
    ZNObjectBase* const held[] = {JS_ObjectPrototype,      JS_FunctionPrototype,    JS_ArrayPrototype,
                                  JS_BooleanPrototype,     ErrorPrototype,          EvalErrorPrototype,
                                  RangeErrorPrototype,     ReferenceErrorPrototype, SyntaxErrorPrototype,
                                  TypeErrorPrototype,      URIErrorPrototype};
    for (ZNObjectBase* object : held)
        if (object) visit(object, context);
    if (JS_NumberPrototype) visit(JS_NumberPrototype, context);  // the Number wrapper's, held by reference
    if (JS_StringPrototype) visit(JS_StringPrototype, context);  // the String wrapper's, held by reference
    if (JS_DatePrototype) visit(JS_DatePrototype, context);      // every new Date's, held by reference
    if (JS_RegExpPrototype) visit(JS_RegExpPrototype, context);  // every new RegExp's, held by reference
    GC_VisitValueObject(ObjectConstructorValue, visit, context);  // held by value by the Object step
    GC_VisitValueObject(JS_PendingException, visit, context);
    JS_VisitLiveForInIterators(visit, context);
    VM_VisitInterpreterRoots(visit, context);
}

// A variable of the scope chain that holds an accessor is read and written
// through its getter and setter, with its holder as this; a getter that
// throws says so, as a member's does.
bool ScopeGetter(ZNObjectBase* holder, ScriptValue& result, const ScriptValue& accessor) {
    return JS_CallCppBuiltin(holder, result, accessor) != ConversionStatus_Thrown;
}
void ScopeSetter(ZNObjectBase* holder, const ScriptValue& value, const ScriptValue& accessor) {
    JS_CallCppBuiltin2(holder, value, accessor);
}

}  // namespace

void JS_InstallObjectRuntime() {
    GCObjectRuntime runtime;
    runtime.getProperty = CollectorGetProperty;
    runtime.isCallable = JS_IsCallable;
    runtime.call = CollectorCall;
    runtime.clearCachedObjects = JS_ClearLibraryObjects;
    runtime.roots = VisitRuntimeRoots;
    GC_SetObjectRuntime(runtime);
    JsonEncode_SetObjectExporter(JS_ObjectToJson);
    JS_SetDefaultValueHook(DefaultValueAdapter);
    ValueText_SetToStringHook(CallToString);
    Args_SetObjectToNumberHook(JS_ToNumber);  // built-in arguments holding objects read as numbers
    GCHooks_SetIsFunctionObject(IsFunctionObject);

    const int32_t count = g_BuiltinVariableCount > 0 ? g_BuiltinVariableCount : 0;
    g_accessorEntries = std::make_unique<InstanceAccessorEntry[]>(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        const BuiltinVariableEntry& variable = g_BuiltinVariables[i];
        g_accessorEntries[i] = {variable.name, JS_VariableGetterWord(variable.getter),
                                JS_VariableSetterWord(variable.setter)};
    }
    InstanceAccessorSource source;
    source.entries = g_accessorEntries.get();
    source.count = count;
    source.isReservedName = JS_IsGlobalBuiltinVariable;
    source.makeAccessor = JS_MakeBuiltinAccessor;
    Instance_SetAccessorSource(source);

    VariableAccessorCalls scope;
    scope.callGetter = ScopeGetter;
    scope.callSetter = ScopeSetter;
    Variable_SetAccessorCalls(scope);
}
