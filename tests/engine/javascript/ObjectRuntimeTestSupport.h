// Shared set-up for the object runtime tests: the memory manager, the name
// tables, a running collector with a global object, the standard library
// built on it, a clean exception state and a recorder for fatal reports
// (runtime errors end there), plus small makers and readers of values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/GCHooks.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/ObjectRuntimeInstall.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace jstest {

// Fatal reports (and so runtime errors) seen since the test began.
inline std::vector<std::string> g_fatal;
inline void RecordFatal(const char* text) { g_fatal.emplace_back(text ? text : ""); }

// An owned value that releases itself: reads and makers fill it.
struct Value {
    ScriptValue v;
    Value() { v.InitUnset(); }
    ~Value() { v.Free(); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    // Releases the held value and hands back raw storage for a read.
    ScriptValue& Raw() {
        v.Free();
        v.InitUnset();
        return v;
    }
    ScriptValue* operator->() { return &v; }
    operator ScriptValue&() { return v; }
};

inline ScriptValue Num(double d) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    return v;
}
inline ScriptValue Undef() {
    ScriptValue v;
    v.InitUnset();
    v.SetUndefined();
    return v;
}
inline ScriptValue Bool(bool b) {
    ScriptValue v;
    v.InitUnset();
    v.SetBool(b);
    return v;
}
// A new string value (owned: release it, or put it in a Value).
inline ScriptValue Str(const char* text) {
    ScriptValue v;
    v.InitUnset();
    v.SetNewString(text);
    return v;
}
// An object value (no reference counting for objects: the collector owns them).
inline ScriptValue Obj(ZNObjectBase* object) {
    ScriptValue v;
    v.InitUnset();
    v.kind = kKindObject;
    v.flags = 0;
    v.obj = object;
    return v;
}
// A cell: a value with attribute bits.
inline ScriptValue Cell(ScriptValue v, uint32_t attributes) {
    v.flags = (v.flags & ~kAttrMask) | (attributes & kAttrMask);
    return v;
}

// A new ordinary object (prototype Object.prototype).
inline ZNObjectBase* NewObject() {
    ScriptValue v;
    v.InitUnset();
    JS_InitOrdinaryObject(v);
    return v.Kind() == kKindObject ? v.obj : nullptr;
}

// Reads through JS_Get; NaN when the property is missing or no number.
inline double GetNumber(ZNObjectBase* object, const char* name) {
    Value out;
    JS_Get(object, out.Raw(), name);
    switch (out.v.Kind()) {
        case kKindReal:
        case kKindBool: return out.v.real;
        case kKindInt32:
        case kKindInt64: return static_cast<double>(out.v.i64);
        default: return __builtin_nan("");
    }
}
// Reads through JS_Get; "<unset>", "<undefined>", "<kind N>" for non-strings.
inline std::string GetText(ZNObjectBase* object, const char* name) {
    Value out;
    JS_Get(object, out.Raw(), name);
    if (out.v.Kind() == kKindString) return out.v.GetStringText() ? out.v.GetStringText() : "";
    if (out.v.Kind() == kKindUnset) return "<unset>";
    if (out.v.Kind() == kKindUndefined) return "<undefined>";
    return "<kind " + std::to_string(out.v.Kind()) + ">";
}
// Stores a value as a data property with the attributes (replacing it).
inline void PutCell(ZNObjectBase* object, const char* name, const ScriptValue& value, uint32_t attributes) {
    ScriptValue d = value;
    d.flags = (d.flags & ~kAttrMask) | (attributes & kAttrMask);
    JS_DefineOwnProperty(object, name, d, false);
}

// A library function object for a routine (JS_MakeNativeFunction).
inline CScriptRef* NativeFunction(BuiltinRoutine routine, int32_t length = 0) {
    ScriptValue v;
    v.InitUnset();
    JS_MakeNativeFunction(v, routine, length);
    if (v.Kind() != kKindObject || !v.obj || v.obj->objectKind != kObjectKindFunction) return nullptr;
    return static_cast<CScriptRef*>(v.obj);
}

// An accessor pair value (object kind 2) from two function objects (either may be null).
inline ScriptValue AccessorPair(CScriptRef* getter, CScriptRef* setter, uint32_t attributes) {
    ZNObjectBase* pair = ZNObjectBase_Alloc(2, kKindUnset, true);
    pair->objectKind = kObjectKindAccessor;
    pair->className = "[[Object]]";
    for (int i = 0; i < 2; ++i) {
        CScriptRef* f = i == 0 ? getter : setter;
        ScriptValue& cell = pair->slots[i];
        cell.InitUnset();
        if (f) {
            cell.kind = kKindAccessor;
            cell.flags = 0;
            cell.obj = f;
            GC_WriteBarrier(pair, f);
        } else {
            cell.kind = kKindUndefined;
        }
    }
    return Cell(Obj(pair), attributes);
}

// The library objects stay alive across collections in tests as the running
// game keeps them (they are not all reachable from the global object yet).
inline void VisitLibraryObjects(GCObjectVisitor visit, void* context) {
    ZNObjectBase* objects[] = {JS_ObjectPrototype,   JS_FunctionPrototype,    JS_ArrayPrototype,
                               JS_BooleanPrototype,  ErrorPrototype,          EvalErrorPrototype,
                               RangeErrorPrototype,  ReferenceErrorPrototype, SyntaxErrorPrototype,
                               TypeErrorPrototype,   URIErrorPrototype};
    for (ZNObjectBase* o : objects)
        if (o) visit(o, context);
}

class ObjectRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Variable_InitTables(0, 0);
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        g_fatal.clear();
        GC_SetEnabled(true);
        GC_Reset();
        GC_SetWorkerRequested(false);
        m_global = ZNObjectBase_Alloc(0, kKindUnset, false);
        m_global->className = "global";
        JS_SetHooks(m_global, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
        GC_SetGlobalObject(m_global);
        JS_GlobalObject = m_global;
        JS_InstallObjectRuntime();
        GCDataStructureRoots roots;
        roots.objects = VisitLibraryObjects;
        GC_SetDataStructureRoots(roots);
        JS_ResetExceptionState();
        JS_InitStandardLibrary();
    }

    void TearDown() override {
        JS_ResetExceptionState();
        JS_ClearLibraryObjects();
        JS_GlobalObject = nullptr;
        while (GC_PopOwner() > 0) {}
        GC_SetGlobalObject(nullptr);
        GC_Shutdown();
        GC_Reset();
        GC_DestroyFreePool();
        GC_SetEnabled(false);
        GC_SetObjectRuntime(GCObjectRuntime{});
        GC_SetDataStructureRoots(GCDataStructureRoots{});
        GC_SetWorkerRequested(true);
        Fatal_SetHandler(m_oldFatal);
    }

    // Runs a full collection of every generation from the roots.
    static void Collect() {
        GC_CollectGeneration(3, GC_FrameCounter(), true);
    }

    ZNObjectBase* m_global = nullptr;
    FatalHandler m_oldFatal = nullptr;
};

}  // namespace jstest
