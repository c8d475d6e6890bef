// The object model of the bytecode object runtime: script objects with
// prototype chains, attributed named properties, accessor pairs, the three
// per-object hooks and the operations built on them (reading through the
// chain, default values, descriptor objects, listing names, JSON export),
// and the ordinary internal methods behind the hooks (get own, define own,
// delete, can-put, put).
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/object/ScriptObject.h"

struct json_object;
class CInstance;

// ---------------------------------------------------------------------------
// Property cells: a ScriptValue whose flag word's low three bits are the
// attributes. A cell of kind unset is no property at all.

enum PropertyAttributes : uint32_t {
    kAttrEnumerable = 0x1,
    kAttrConfigurable = 0x2,
    kAttrWritable = 0x4,
    kAttrMask = 0x7,
    kAttrAll = 0x7,     // object and array literals, argument elements, descriptor objects
    kAttrHidden = 0x6,  // "length", "constructor", built-in methods: writable and configurable
};

// The two unnamed cells of ZNObjectBase::reservedSlots.
inline constexpr int kReservedPrototypeSlot = 0;  // a function's prototype object
inline constexpr int kReservedElementSlot = 1;    // an Array's or Arguments object's element store

// ---------------------------------------------------------------------------
// The per-object hooks, kept in the object's untyped hook words.

// Writes the object's own property named by the text into out (value and
// attribute bits together), or makes out unset when there is none. Out is raw
// storage and every read hands back an owned copy: the caller releases it.
using JS_GetOwnPropertyHook = void (*)(ZNObjectBase* object, ScriptValue& out, const char* name);
// Removes the property and writes a bool into out.
using JS_DeleteHook = void (*)(ZNObjectBase* object, ScriptValue& out, const char* name, bool strict);
// 1 accepted, 0 rejected, 2 rejected and the caller must raise a TypeError.
using JS_DefineOwnPropertyHook = int (*)(ZNObjectBase* object, const char* name, const ScriptValue& descriptor,
                                         bool throwFlag);

inline JS_GetOwnPropertyHook JS_GetOwnPropertyHookOf(const ZNObjectBase* o) {
    return reinterpret_cast<JS_GetOwnPropertyHook>(o->getPropertyHook);
}
inline JS_DeleteHook JS_DeleteHookOf(const ZNObjectBase* o) {
    return reinterpret_cast<JS_DeleteHook>(o->hookWords[0]);
}
inline JS_DefineOwnPropertyHook JS_DefineOwnPropertyHookOf(const ZNObjectBase* o) {
    return reinterpret_cast<JS_DefineOwnPropertyHook>(o->hookWords[1]);
}
inline void JS_SetHooks(ZNObjectBase* o, JS_GetOwnPropertyHook get, JS_DeleteHook del, JS_DefineOwnPropertyHook def) {
    o->getPropertyHook = reinterpret_cast<ObjectRuntimeHook>(get);
    o->hookWords[0] = reinterpret_cast<ObjectRuntimeHook>(del);
    o->hookWords[1] = reinterpret_cast<ObjectRuntimeHook>(def);
}

// Stores an object into a cell of a container (releasing the cell's old
// content) with the attribute bits, through the write barrier.
void JS_StoreObjectCell(ZNObjectBase* container, ScriptValue& cell, ZNObjectBase* object, uint32_t attributes);

// Built-in routines take `this` as their self argument, typed CInstance*;
// every runtime object travels there. Reinterpreted, never cast through the
// class hierarchy: most of these objects are not instances.
inline CInstance* JS_AsSelf(ZNObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
inline ZNObjectBase* JS_This(CInstance* self) { return reinterpret_cast<ZNObjectBase*>(self); }

// ---------------------------------------------------------------------------
// Process-wide objects set by the library set-up (null before it and after
// JS_ClearLibraryObjects).

inline ZNObjectBase* JS_ObjectPrototype = nullptr;
inline ZNObjectBase* JS_FunctionPrototype = nullptr;
inline ZNObjectBase* JS_ArrayPrototype = nullptr;
inline ZNObjectBase* JS_BooleanPrototype = nullptr;
inline ZNObjectBase* JS_GlobalObject = nullptr;  // the engine's global instance

// ---------------------------------------------------------------------------
// Object operations

// Value becomes an object value holding a new ordinary object: prototype
// Object.prototype, extensible, class "Object", the three ordinary hooks.
// Value is raw storage (nothing is released). Out of memory: undefined.
void JS_InitOrdinaryObject(ScriptValue& value);

// True for an object value referring to an object of that object kind.
inline bool JS_IsObjectOfKind(const ScriptValue& v, int32_t objectKind) {
    return v.Kind() == kKindObject && v.obj && v.obj->objectKind == objectKind;
}
// True when the object's class name is that text.
bool JS_HasClass(const ZNObjectBase* object, const char* className);

// The property found through the prototype chain, or unset. Out is raw
// storage and receives an owned copy (the caller releases it).
void JS_GetProperty(ZNObjectBase* object, ScriptValue& out, const char* name);
// The own property through the first get-own-property hook of the chain.
void JS_GetOwnProperty(ZNObjectBase* object, ScriptValue& out, const char* name);
// As JS_GetProperty, but an accessor property yields its getter's result.
// Returns the ConversionStatus of the getter call (Thrown when it threw).
int JS_Get(ZNObjectBase* object, ScriptValue& out, const char* name);

// The object's primitive for a hint (a ScriptValueKind; see the object model):
// 0 written into out (raw storage, owned afterwards), 1 no primitive, 2 thrown.
int JS_Object_DefaultValue(ZNObjectBase* object, ScriptValue& out, int hint);
bool JS_IsPrimitive(const ScriptValue& value);
// Out (raw storage) becomes the descriptor object of a property cell, or
// undefined for an undefined or unset cell.
void JS_FromPropertyDescriptor(ScriptValue& out, const ScriptValue& cell);

// Lists property names: own named properties in slot-map order, then
// element indices, then (when asked) the prototypes' names not hidden below.
class JS_PropertyIterator {
public:
    JS_PropertyIterator() = default;
    ~JS_PropertyIterator();
    JS_PropertyIterator(const JS_PropertyIterator&) = delete;
    JS_PropertyIterator& operator=(const JS_PropertyIterator&) = delete;

    // Enumerable only, no prototype walk.
    void Start(ZNObjectBase* object);
    void Start(ZNObjectBase* object, bool enumerableOnly);
    // The next name as a new string value in out (raw storage); false at the end.
    bool Next(ScriptValue& out);

    ZNObjectBase* object = nullptr;
    int32_t phase = 2;  // 0 named properties, 1 elements, 2 exhausted
    int32_t position = 0;
    int32_t enumerableOnly = 1;
    uint8_t walkPrototypes = 0;
    uint8_t includeInternal = 0;  // also list "[[...]]" names (the debugger's listing)
    ZNObjectBase* root = nullptr;
    JS_PropertyIterator* prototypeIterator = nullptr;
};

// The enumerable own properties as a new JSON object (json_encode's export);
// a cycle exports as null.
json_object* JS_ObjectToJson(const ScriptValue& value);

// ---------------------------------------------------------------------------
// Own-property internal methods

void JS_OrdinaryGetOwnProperty(ZNObjectBase* object, ScriptValue& out, const char* name);
int JS_OrdinaryDefineOwnProperty(ZNObjectBase* object, const char* name, const ScriptValue& descriptor,
                                 bool throwFlag);
void JS_OrdinaryDelete(ZNObjectBase* object, ScriptValue& out, const char* name, bool strict);
// The define rules for a property that exists (current neither unset nor
// undefined): kDefineRejected, kDefineUnchanged (accepted, nothing to
// write), or kDefineStore with the attributes to store the descriptor with.
// Shared by the ordinary routine and the Array's elements.
enum JSDefineRule { kDefineRejected, kDefineUnchanged, kDefineStore };
JSDefineRule JS_DefineRules(const ScriptValue& current, const ScriptValue& descriptor, uint32_t* attributes);
// The define hook of the first object of the chain that has one, called with the object.
int JS_DefineOwnProperty(ZNObjectBase* object, const char* name, const ScriptValue& descriptor, bool throwFlag);
int JS_DefineOwnPropertyByRef(ZNObjectBase* object, const char* const& name, const ScriptValue& descriptor,
                              bool throwFlag);
bool JS_CanPut(ZNObjectBase* object, const char* name);
// True for an accessor pair value (object kind 2) whose setter half holds a function.
bool JS_AccessorHasSetter(const ScriptValue& pair);
// Assignment (the value is copied, not consumed): the define result (1, 0, 2),
// a setter call's status, or 0 when the property cannot be written.
int JS_PutProperty(ZNObjectBase* object, const ScriptValue& value, const char* name, bool throwFlag);
bool JS_SameValue(const ScriptValue& a, const ScriptValue& b);
bool JS_IsDataDescriptor(const ScriptValue& descriptor);
bool JS_IsEmptyDescriptor(const ScriptValue& descriptor);
