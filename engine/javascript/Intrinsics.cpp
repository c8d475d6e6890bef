// The reserved built-ins bytecode calls for typeof, new, literals, for-in, try
// and throw.
#include "engine/javascript/Intrinsics.h"

#include <unordered_set>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/GCHooks.h"
#include "engine/code/RuntimeError.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Fatal.h"

namespace {

// Read in place of an argument the interpreter did not pass.
const ScriptValue kMissingArgument = {{0}, 0, kKindUnset};

// Returns a reference to the caller's slot or to the shared unset constant, so nothing is copied
// and the receiver has nothing to release. A null args counts as no arguments.
const ScriptValue& ArgOrUnset(int argc, const ScriptValue* args, int n) {
    return (n < argc && args) ? args[n] : kMissingArgument;
}

// Moves raw storage into the result (the result's old content released).
void TakeResult(ScriptValue& result, const ScriptValue& fresh) {
    // The old content goes first, then the fields are taken over as they are. Ownership moves with
    // them, so callers must not free fresh afterwards.
    result.Free();
    result = fresh;
}

bool IsIteratorValue(const ScriptValue& v) { return v.Kind() == kKindIterator; }

const char* const kForInInbalance =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

}  // namespace

// Returns string literals, so the text needs no release. Null reads as "object" and an unset value
// like undefined. Kinds without a case, such as the arrays from JS_Intrinsic_NewTSLArray and
// for-in iterators, give "[[unknown]]".
const char* JS_TypeOfText(const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal:
        case kKindInt32:
        case kKindInt64:
            return "number";
        case kKindString:
            return "string";
        case kKindBool:
            return "boolean";
        case kKindUndefined:
        case kKindUnset:
            return "undefined";
        case kKindNull:
            return "object";
        case kKindObject:
            return (value.obj && value.obj->objectKind == kObjectKindFunction) ? "function" : "object";
        default:
            return "[[unknown]]";
    }
}

void JS_Intrinsic_Print(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The text goes out as it is, never as a format.
    DebugConsole_Output("%s", Arg_GetString(&ArgOrUnset(argc, args, 0), 0));
}

// Registered under four names in VM_RegisterIntrinsics, so a change here alters all of them.
void JS_Intrinsic_Fail(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Error_Runtime("%s", Arg_GetString(&ArgOrUnset(argc, args, 0), 0));
}

void JS_Intrinsic_TypeOf(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetString(JS_TypeOfText(ArgOrUnset(argc, args, 0)));
}

// The constructor travels as argument 0 and its own arguments follow. For a constructor with two
// arguments argc is 3, and the hook receives argc 2 with args starting at the first of them.
void JS_Intrinsic_New(ScriptValue& result, CInstance*, CInstance* other, int argc, ScriptValue* args) {
    const ScriptValue& constructor = ArgOrUnset(argc, args, 0);
    if (argc >= 1 && constructor.Kind() == kKindObject) {
        ZNObjectBase* object = constructor.obj;
        if (!object || object->objectKind != kObjectKindFunction) {
            JS_ThrowTypeError("Trying to construct something that isn't a function");
            return;
        }
        // The objectKind test above is what permits this cast; constructHook does not exist on
        // other objects.
        auto* function = static_cast<CScriptRef*>(object);
        if (!function->constructHook) {
            JS_ThrowTypeError("Trying to construct something that does not have a constructor");
            return;
        }
        // The function stays pushed as owner while its hook runs, and each push needs its matching
        // pop before returning.
        GC_PushOwner(function);
        // The function itself is passed as self, while other is handed through from the caller.
        // The hook writes the new object directly into result.
        function->constructHook(result, JS_AsSelf(function), other, argc - 1, args + 1);
        GC_PopOwner();
        return;
    }
    // With no argument at all there is nothing to look for: a type error.
    if (argc >= 1 && constructor.Kind() == kKindUnset) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    JS_ThrowTypeError("Trying to construct something which isn't an object");
}

// Releases the argument slot in place and leaves it undefined with an empty payload, so a later
// release of that slot finds nothing to free.
void JS_Intrinsic_Delete(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc >= 1 && args) {
        args[0].Free();
        args[0].bits = 0;
        args[0].flags = 0;
        args[0].kind = kKindUndefined;
    }
    result.SetUndefined();
}

void JS_Intrinsic_ScriptRef(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A reference naming no script leaves the result undefined.
    result.SetUndefined();
    JS_MakeScriptFunction(result, ArgOrUnset(argc, args, 0));
}

void JS_Intrinsic_InstanceOf(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The operands arrive in reverse: the right-hand side is argument 0 and the left-hand side
    // argument 1. When both are unset, the left one is reported.
    const ScriptValue& rhs = ArgOrUnset(argc, args, 0);
    const ScriptValue& lhs = ArgOrUnset(argc, args, 1);
    if (lhs.Kind() == kKindUnset) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (rhs.Kind() == kKindUnset) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    // Set before the remaining checks, so every later exit that does not find an instance leaves
    // false, including a null object pointer, which raises nothing.
    result.SetBool(false);
    if (rhs.Kind() != kKindObject) {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    ZNObjectBase* object = rhs.obj;
    if (!object) return;
    if (object->objectKind != kObjectKindFunction) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    auto* function = static_cast<CScriptRef*>(object);
    if (!function->hasInstanceHook) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // The hook answers 1 for an instance and 2 for a left-hand side that is no object. Any other
    // answer keeps the false set above.
    switch (function->hasInstanceHook(function, lhs)) {
        case 1:
            result.SetBool(true);
            break;
        case 2:
            JS_ThrowTypeError("Left-hand side of instanceof is not an object");
            break;
        default:
            break;
    }
}

void JS_Intrinsic_This(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    result.SetObject(JS_This(self));
}

void JS_Intrinsic_Null(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.Free();
    result.bits = 0;
    result.flags = 0;
    result.kind = kKindNull;
}

void JS_Intrinsic_Other(ScriptValue& result, CInstance*, CInstance* other, int, ScriptValue*) {
    result.SetObject(JS_This(other));
}

void JS_Intrinsic_GlobalScope(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Falls back to the collector's global object while JS_GlobalObject is not set.
    result.SetObject(JS_GlobalObject ? JS_GlobalObject : GC_GlobalObject());
}

void JS_Intrinsic_NewTSLArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The result is made undefined before the array is requested, so a failed creation leaves a
    // valid value behind. The array kind is written only once the pointer is in place.
    result.Free();
    result.bits = 0;
    result.flags = 0;
    result.kind = kKindUndefined;
    ScriptArray* array = ScriptArray_Create(&result);
    if (!array) return;  // out of memory: the allocator has reported it
    result.arr = array;
    result.kind = kKindArray;
    for (int i = 0; i < argc; ++i) ScriptArray_SetElement(result, args[i], i);
}

// Builds an array object from the arguments, which sit in an element store of their own rather
// than on the object itself.
void JS_Intrinsic_NewArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue fresh = {{0}, 0, kKindUnset};
    // At least 8 is requested: 3 elements ask for 8, while 20 ask for 20.
    JS_ArrayCreate(fresh, argc > 8 ? argc : 8);
    // The result takes the array before any element is stored, so an early return below still
    // hands back an array.
    TakeResult(result, fresh);
    if (result.Kind() != kKindObject || !result.obj) return;
    ZNObjectBase* store = JS_ElementStoreOf(result.obj);
    if (!store) return;
    // The store, not the array object, is the owner here because it is what will hold the element
    // references.
    GC_PushOwner(store);
    for (int i = 0; i < argc; ++i) {
        // A flat view with the literal's attributes; the store takes its own reference.
        ScriptValue element = args[i];
        element.flags = kAttrAll;
        // The first element the store refuses ends the loop; those before it remain.
        if (!ElementStore_Set(store, static_cast<uint32_t>(i), element)) break;
    }
    GC_PopOwner();
}

// Arguments come as name and value in turn. With 5 arguments the loop visits 0, 2 and 4, and the
// last name has no value beside it. Each exit inside the loop has to pop the owner pushed before
// it.
void JS_Intrinsic_NewObject(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue fresh = {{0}, 0, kKindUnset};
    JS_InitOrdinaryObject(fresh);
    TakeResult(result, fresh);
    if (result.Kind() != kKindObject || !result.obj) return;
    ZNObjectBase* object = result.obj;
    GC_PushOwner(object);
    for (int i = 0; i < argc; i += 2) {
        // An unpaired last name gets undefined.
        ScriptValue value = {{0}, 0, kKindUndefined};
        if (i + 1 < argc) value = args[i + 1];
        // A name that is no string value goes by its text.
        ScriptValue text = {{0}, 0, kKindUnset};
        const ScriptValue* name = &args[i];
        if (name->Kind() != kKindString) {
            const int status = JS_ToString(text, *name);
            // Thrown means an exception is already pending, so nothing more is raised; the other
            // failures get their TypeError below.
            if (status == ConversionStatus_Thrown) {
                GC_PopOwner();
                return;
            }
            if (status != ConversionStatus_Done || text.Kind() != kKindString) {
                text.Free();
                GC_PopOwner();
                JS_ThrowTypeError("NoMessage");
                return;
            }
            name = &text;
        }
        const char* nameText = name->GetStringText();
        ScriptValue* cell = object->GetSlotByName(nameText ? nameText : "");
        if (cell) {
            cell->Assign(value);
            // Written after Assign, so the property ends up with the literal's attributes whatever
            // flags the value brought along.
            cell->flags = kAttrAll;
            // The cell is filled directly, so an object stored in it must be reported to the
            // collector here.
            if (value.Kind() == kKindObject && value.obj) GC_WriteBarrier(object, value.obj);
        }
        // Freed only now because nameText may point into this temporary. For a name that was
        // already a string it is still unset.
        text.Free();
    }
    GC_PopOwner();
}

// Makes the getter and setter pair of a property. The arguments arrive setter first, but the cells
// are laid out getter in slot 0 and setter in slot 1, so swapping either order would exchange the
// two.
void JS_Intrinsic_NewProperty(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Stays the result if the pair cannot be allocated.
    result.SetUndefined();
    // Two cells in a slot array, the layout every reader of accessor pairs expects.
    ZNObjectBase* pair = ZNObjectBase_Alloc(2, kKindUnset, true);
    if (!pair) return;
    pair->objectKind = kObjectKindAccessor;
    result.SetObject(pair);
    if (!pair->slots || pair->ArrayLength() < 2) return;
    const ScriptValue& setter = ArgOrUnset(argc, args, 0);
    const ScriptValue& getter = ArgOrUnset(argc, args, 1);
    const ScriptValue* halves[2] = {&getter, &setter};
    for (int slot = 0; slot < 2; ++slot) {
        ScriptValue& cell = pair->slots[slot];
        cell.Free();
        cell.InitUnset();
        // A half given as no object stays absent (unset).
        ZNObjectBase* function = halves[slot]->Kind() == kKindObject ? halves[slot]->obj : nullptr;
        if (!function) continue;
        // The cell gets the accessor kind instead of the object kind, and because pointer and kind
        // are written by hand the barrier must follow.
        cell.obj = function;
        cell.kind = kKindAccessor;
        GC_WriteBarrier(pair, function);
    }
}

namespace {
// The for-in iterators that exist: their objects are roots while a loop runs,
// and a value that outlived its iterator (a copy deleted twice) is ignored.
std::unordered_set<JS_PropertyIterator*>& LiveIterators() {
    // Created on first use, so it is ready whenever the first loop or collector visit asks for it.
    static std::unordered_set<JS_PropertyIterator*> live;
    return live;
}
// The pointer is looked up by address before anything reads through it, so a value whose iterator
// is gone yields null without touching the freed object.
JS_PropertyIterator* LiveIterator(const ScriptValue& value) {
    auto* iterator = static_cast<JS_PropertyIterator*>(value.ptr);
    return iterator && LiveIterators().count(iterator) ? iterator : nullptr;
}
}  // namespace

// Starts a for-in loop. Undefined, null and unset subjects create no iterator and leave undefined,
// which JS_Intrinsic_ForInIteratorDelete accepts quietly but JS_Intrinsic_ForInIteratorGetNext
// reports as an imbalance. Other subjects are converted to an object first.
void JS_Intrinsic_ForInIterator(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue& subject = ArgOrUnset(argc, args, 0);
    result.SetUndefined();
    const uint32_t kind = subject.Kind();
    if (kind == kKindUndefined || kind == kKindNull || kind == kKindUnset) return;
    ScriptValue boxed = {{0}, 0, kKindUnset};
    const int status = F_JS_ToObject(boxed, subject);
    ZNObjectBase* object = (boxed.Kind() == kKindObject) ? boxed.obj : nullptr;
    boxed.Free();
    if (status != ConversionStatus_Done || !object) {
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    auto* iterator = new JS_PropertyIterator();
    iterator->Start(object, true);
    iterator->walkPrototypes = 1;
    // From here the set keeps track of the iterator until JS_Intrinsic_ForInIteratorDelete removes
    // it. The result carries a bare pointer, so a loop that never reaches the delete keeps its
    // iterator, and the object it walks, alive.
    LiveIterators().insert(iterator);
    result.ptr = iterator;
    result.flags = 0;
    result.kind = kKindIterator;
}

// Leaves the next property name in result, or undefined when the names have run out or the
// iterator has already been deleted.
void JS_Intrinsic_ForInIteratorGetNext(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue& top = ArgOrUnset(argc, args, 0);
    if (!IsIteratorValue(top)) {
        Error_Runtime("%s", kForInInbalance);
        return;
    }
    result.SetUndefined();
    JS_PropertyIterator* iterator = LiveIterator(top);
    if (!iterator) return;
    ScriptValue name = {{0}, 0, kKindUnset};
    if (iterator->Next(name)) TakeResult(result, name);
}

void JS_Intrinsic_ForInIteratorDelete(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue& top = ArgOrUnset(argc, args, 0);
    // An undefined value comes from a loop over nothing, so there is no iterator to remove.
    if (top.Kind() == kKindUndefined) return;
    if (!IsIteratorValue(top)) {
        Error_Runtime("%s", kForInInbalance);
        return;
    }
    if (JS_PropertyIterator* iterator = LiveIterator(top)) {
        // Removed from the set before it is destroyed, so the collector's visit never meets a dead
        // iterator and a second delete through a copy finds nothing.
        LiveIterators().erase(iterator);
        delete iterator;
    }
}

// Reports the object of each live iterator and of the iterators chained behind it through
// prototypeIterator. The callback must not start or delete a for-in loop, since that would change
// the set while it is being walked.
void JS_VisitLiveForInIterators(void (*visit)(ZNObjectBase* object, void* context), void* context) {
    if (!visit) return;
    for (const JS_PropertyIterator* live : LiveIterators())
        for (const JS_PropertyIterator* it = live; it; it = it->prototypeIterator)
            if (it->object) visit(it->object, context);
}

// Does the same for the chain of a single iterator value. Values of another kind, a null callback
// and a null pointer are all accepted and visit nothing.
void JS_VisitForInIteratorObjects(const ScriptValue& iterator, void (*visit)(ZNObjectBase* object, void* context),
                                  void* context) {
    if (!visit || !IsIteratorValue(iterator)) return;
    for (auto* it = static_cast<const JS_PropertyIterator*>(iterator.ptr); it; it = it->prototypeIterator) {
        if (it->object) visit(it->object, context);
    }
}

// Ties the names used by bytecode to their routines. The number in a row does not limit what a
// routine reads: "@@NewArray@@" has 0 and still walks all argc arguments.
void VM_RegisterIntrinsics() {
    static const BuiltinRow kRows[] = {
        {"$PRINT", JS_Intrinsic_Print, 1},
        {"$FAIL", JS_Intrinsic_Fail, 1},
        {"$ERROR", JS_Intrinsic_Fail, 1},
        {"ERROR", JS_Intrinsic_Fail, 1},
        {"testFailed", JS_Intrinsic_Fail, 1},
        {"@@typeof@@", JS_Intrinsic_TypeOf, 1},
        {"@@new@@", JS_Intrinsic_New, 1},
        {"@@delete@@", JS_Intrinsic_Delete, 1},
        {"@@try_hook@@", JS_TryHookRoutine, 2},
        {"@@try_unhook@@", JS_TryUnhookRoutine, 0},
        {"@@throw@@", JS_ThrowRoutine, 1},
        {"@@finish_catch@@", JS_FinishCatchRoutine, 0},
        {"@@finish_finally@@", JS_FinishFinallyRoutine, 0},
        {"@@script_ref@@", JS_Intrinsic_ScriptRef, 0},
        {"@@instanceof@@", JS_Intrinsic_InstanceOf, 2},
        {"@@This@@", JS_Intrinsic_This, 0},
        {"@@Null@@", JS_Intrinsic_Null, 0},
        {"@@Other@@", JS_Intrinsic_Other, 0},
        {"@@GlobalScope@@", JS_Intrinsic_GlobalScope, 0},
        {"@@NewTSLArray@@", JS_Intrinsic_NewTSLArray, 0},
        {"@@NewArray@@", JS_Intrinsic_NewArray, 0},
        {"@@NewObject@@", JS_Intrinsic_NewObject, 0},
        {"@@NewProperty@@", JS_Intrinsic_NewProperty, 0},
        {"@@ForInIterator@@", JS_Intrinsic_ForInIterator, 0},
        {"@@ForInIteratorGetNext@@", JS_Intrinsic_ForInIteratorGetNext, 0},
        {"@@ForInIteratorDelete@@", JS_Intrinsic_ForInIteratorDelete, 0},
    };
    Function_AddRows(kRows);
}
