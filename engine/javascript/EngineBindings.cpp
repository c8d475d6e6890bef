// Engine data as object-runtime properties: global built-in variable names,
// accessor pairs of built-in variables and of library routines, and the
// "resource" object.
#include "engine/javascript/EngineBindings.h"

#include <cstring>

#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"

namespace {

// Built-in variables reached through the namespace object rather than on every instance.
constexpr const char* kGlobalBuiltinVariables[] = {
    "application_surface", "argument", "argument0", "argument1", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument2", "argument3", "argument4", "argument5", "argument6",
    "argument7", "argument8", "argument9", "argument_count", "argument_relative", "async_load",
    "background_alpha", "background_blend", "background_color", "background_colour", "background_foreground",
    "background_height", "background_hspeed", "background_htiled", "background_index", "background_showcolor",
    "background_showcolour", "background_visible", "background_vspeed", "background_vtiled", "background_width",
    "background_x", "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width",
    "caption_health", "caption_lives", "caption_score", "current_day", "current_hour", "current_minute",
    "current_month", "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite",
    "debug_mode", "delta_time", "display_aa", "error_last", "error_occurred", "event_action", "event_number",
    "event_object", "event_type", "fps", "fps_real", "game_display_name", "game_id", "game_project_name",
    "game_save_id", "tessic_version", "health", "iap_data", "instance_count", "instance_id", "keyboard_key",
    "keyboard_lastchar", "keyboard_lastkey", "keyboard_string", "lives", "mouse_button", "mouse_lastbutton",
    "mouse_x", "mouse_y", "os_browser", "os_device", "os_type", "os_version", "pointer_invalid", "pointer_null",
    "program_directory", "room", "room_caption", "room_first", "room_height", "room_last", "room_persistent",
    "room_speed", "room_width", "score", "secure_mode", "show_health", "show_lives", "show_score",
    "temp_directory", "transition_color", "transition_kind", "transition_steps", "undefined", "view_angle",
    "view_current", "view_enabled", "view_hborder", "view_hport", "view_hspeed", "view_hview", "view_object",
    "view_surface_id", "view_camera", "view_vborder", "view_visible", "view_vspeed", "view_wport", "view_wview",
    "view_xport", "view_xview", "view_yport", "view_yview",
};
// Pins the table's length, so adding or removing a name fails to compile until this number is
// changed too. The lookup below doesn't depend on it.
static_assert(sizeof kGlobalBuiltinVariables / sizeof kGlobalBuiltinVariables[0] == 127);

// An accessor-pair object with two unset cells.
ZNObjectBase* MakeAccessorPair() {
    // Slot 0 is for the getter and slot 1 for the setter; both functions that build pairs rely on
    // this order.
    ZNObjectBase* pair = ZNObjectBase_Alloc(2, kKindUnset, true);
    if (!pair) return nullptr;
    pair->objectKind = kObjectKindAccessor;
    // The cells must hold a valid unset value from the start, because StoreAccessorCell frees a
    // cell before writing it, and a side that gets no function stays as it is set here.
    for (int i = 0; i < 2; ++i) {
        pair->slots[i].Free();
        pair->slots[i].InitUnset();
    }
    return pair;
}

// Replaces one side of the pair. The cell's kind is kKindAccessor, not kKindObject, although it
// holds a function object.
void StoreAccessorCell(ZNObjectBase* pair, int slot, ZNObjectBase* function) {
    ScriptValue& cell = pair->slots[slot];
    cell.Free();
    cell.bits = 0;
    cell.obj = function;
    cell.flags = 0;
    cell.kind = kKindAccessor;
    // The collector has to be told of the new reference from pair to function; a direct write to
    // the slot doesn't do that.
    GC_WriteBarrierStore(pair, function);
}

}  // namespace

// Exact, case-sensitive linear search: "argument15" is found, "argument16" is not, and a null name
// gives false. Both spellings of a colour variable need their own entry.
bool JS_IsGlobalBuiltinVariable(const char* name) {
    if (!name) return false;
    for (const char* candidate : kGlobalBuiltinVariables) {
        if (std::strcmp(candidate, name) == 0) return true;
    }
    return false;
}

// Builds a function object that carries its routine in accessorRoutine, unlike those from
// JS_MakeNativeFunction. The length given here becomes the script-visible "length" property.
CScriptRef* JS_MakeCallCppBuiltin(BuiltinRoutine routine, int32_t length) {
    auto* function = new CScriptRef(0, kKindUnset);
    if (!function) return nullptr;
    GC_PushOwner(function);
    // A class name keeps every reader of class names safe; no prototype, no native routine.
    function->className = "Function";
    JS_SetHooks(function, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
    function->accessorRoutine = routine;
    function->hasInstanceHook = JS_HasInstance;
    // Constructing such a function yields a fresh plain object and doesn't run the routine.
    function->constructHook = JS_ConstructPlainObject;
    function->AddInt("length", length, 0);
    // Balances the push above; a return added between the two would leave the function on the
    // owner stack.
    GC_PopOwner();
    return function;
}

// A null getter or setter leaves its cell unset, so passing only a getter gives a pair with slot 1
// empty. The result is null when the pair can't be allocated.
ZNObjectBase* JS_MakeBuiltinAccessor(BuiltinRoutine getter, BuiltinRoutine setter) {
    ZNObjectBase* pair = MakeAccessorPair();
    if (!pair) return nullptr;
    GC_PushOwner(pair);
    // The getter reports length 0 and the setter 1, for the value being assigned.
    if (getter) {
        if (CScriptRef* function = JS_MakeCallCppBuiltin(getter, 0)) StoreAccessorCell(pair, 0, function);
    }
    if (setter) {
        if (CScriptRef* function = JS_MakeCallCppBuiltin(setter, 1)) StoreAccessorCell(pair, 1, function);
    }
    GC_PopOwner();
    return pair;
}

ZNObjectBase* JS_MakeVariableAccessor(BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    return JS_MakeBuiltinAccessor(JS_VariableGetterWord(getter), JS_VariableSetterWord(setter));
}

// Wraps both routines as native functions, each with length 0. Neither pointer is tested before it
// is wrapped.
ZNObjectBase* JS_MakeRoutineAccessor(BuiltinRoutine getter, BuiltinRoutine setter) {
    ZNObjectBase* pair = MakeAccessorPair();
    if (!pair) return nullptr;
    GC_PushOwner(pair);
    BuiltinRoutine routines[2] = {getter, setter};
    for (int i = 0; i < 2; ++i) {
        ScriptValue function;
        JS_MakeNativeFunction(function, routines[i], 0);
        // A side whose function object wasn't made keeps its unset cell, and the pair is still
        // returned.
        if (function.Kind() == kKindObject && function.obj) StoreAccessorCell(pair, i, function.obj);
    }
    GC_PopOwner();
    return pair;
}

// Arguments and instances are ignored. The new object is complete before the old result is
// released.
void JS_ConstructPlainObject(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue made;
    JS_InitOrdinaryObject(made);
    result.Free();
    result = made;
}

// Maps each resource's name to its index within its kind, all kinds sharing one flat object.
// Without a global object nothing is created.
void JS_MakeResourceObject(const JSResourceKind* kinds, int32_t kindCount) {
    if (!JS_GlobalObject) return;
    ScriptValue made;
    JS_InitOrdinaryObject(made);
    if (made.Kind() != kKindObject || !made.obj) return;
    ZNObjectBase* resources = made.obj;
    // Held by the global object before it is filled, so a collection meanwhile keeps it.
    JS_GlobalObject->AddObject("resource", resources, kAttrEnumerable);
    GC_PushOwner(resources);
    // A null table still leaves an empty "resource" object in place.
    for (int32_t k = 0; kinds && k < kindCount; ++k) {
        const JSResourceKind& kind = kinds[k];
        if (!kind.count || !kind.name) continue;
        const int32_t count = kind.count();
        for (int32_t i = 0; i < count; ++i) {
            // Skipped entries don't shift the numbering: with a count of 3 and index 1 invalid,
            // the properties hold 0 and 2. A kind without isValid has all its indices accepted.
            if (kind.isValid && !kind.isValid(i)) continue;
            const char* name = kind.name(i);
            if (!name || !*name) continue;
            resources->AddInt(name, i, kAttrEnumerable);
        }
    }
    GC_PopOwner();
}
