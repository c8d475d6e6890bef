// The operations bytecode reaches by calling built-ins with reserved names:
// typeof, new, instanceof, delete, object and array literals, accessor pairs,
// for-in iteration, script references, the try/throw/finish routines, and
// the print and failure names of test scripts. Every routine reads only the
// arguments it is given; a missing one reads as unset.
#pragma once

#include "engine/code/ScriptValue.h"

class CInstance;
class ZNObjectBase;

// Adds the reserved names to the built-in table, in their fixed order, once
// per start-up (the call numbering depends on that order).
void VM_RegisterIntrinsics();

// The routines behind the names (built-in signature).
#define VM_INTRINSIC(name) \
    void JS_Intrinsic_##name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
VM_INTRINSIC(Print);            // "$PRINT"
VM_INTRINSIC(Fail);             // "$FAIL", "$ERROR", "ERROR", "testFailed"
VM_INTRINSIC(TypeOf);           // "@@typeof@@"
VM_INTRINSIC(New);              // "@@new@@"
VM_INTRINSIC(Delete);           // "@@delete@@"
VM_INTRINSIC(ScriptRef);        // "@@script_ref@@"
VM_INTRINSIC(InstanceOf);       // "@@instanceof@@"
VM_INTRINSIC(This);             // "@@This@@"
VM_INTRINSIC(Null);             // "@@Null@@"
VM_INTRINSIC(Other);            // "@@Other@@"
VM_INTRINSIC(GlobalScope);      // "@@GlobalScope@@"
VM_INTRINSIC(NewTSLArray);      // "@@NewTSLArray@@"
VM_INTRINSIC(NewArray);         // "@@NewArray@@"
VM_INTRINSIC(NewObject);        // "@@NewObject@@"
VM_INTRINSIC(NewProperty);      // "@@NewProperty@@"
VM_INTRINSIC(ForInIterator);    // "@@ForInIterator@@"
VM_INTRINSIC(ForInIteratorGetNext);  // "@@ForInIteratorGetNext@@"
VM_INTRINSIC(ForInIteratorDelete);   // "@@ForInIteratorDelete@@"
#undef VM_INTRINSIC

// The text "@@typeof@@" gives for a value.
const char* JS_TypeOfText(const ScriptValue& value);

// A for-in iterator holds its objects by pointer only (a boxed primitive or
// a literal may have no other holder): whoever roots the interpreter's value
// stack hands each iterator value here to visit the objects it walks.
// Visits the objects of every for-in iterator that exists (collector roots).
void JS_VisitLiveForInIterators(void (*visit)(ZNObjectBase* object, void* context), void* context);
void JS_VisitForInIteratorObjects(const ScriptValue& iterator, void (*visit)(ZNObjectBase* object, void* context),
                                  void* context);
