// The seven error types of the object runtime, the throw routines every
// library routine raises through, and the exception state: the thrown value,
// the handler search through the interpreter's frames and nested runs, and
// the end of catch and finally blocks. A throw never unwinds the native
// stack: the thrower stores the value, the search rewrites the interpreter's
// state, and every routine returns at once when a call reports Thrown.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

class CInstance;
class ZNObjectBase;
struct VMExecContext;
struct VMCallRecord;

// ---------------------------------------------------------------------------
// Exception state (main thread only)

inline uint8_t JS_ExceptionPending = 0;  // from a throw until a catch block finishes
inline uint8_t JS_Unwinding = 0;         // the interpreter must still carry the value to its handler
inline ScriptValue JS_PendingException = {};  // the last value thrown (own reference)
inline VMExecContext* JS_HandlerContext = nullptr;
inline ScriptValue* JS_UnwoundStackTop = nullptr;

// Drops the pending value and clears the state (start-up, shut-down, tests).
void JS_ResetExceptionState();

// ---------------------------------------------------------------------------
// Error types

inline ZNObjectBase* ErrorPrototype = nullptr;
inline ZNObjectBase* EvalErrorPrototype = nullptr;
inline ZNObjectBase* RangeErrorPrototype = nullptr;
inline ZNObjectBase* ReferenceErrorPrototype = nullptr;
inline ZNObjectBase* SyntaxErrorPrototype = nullptr;
inline ZNObjectBase* TypeErrorPrototype = nullptr;
inline ZNObjectBase* URIErrorPrototype = nullptr;

// A new error object of the named type in out (raw storage); only args[0] is read.
void JS_MakeError(const char* name, ZNObjectBase* prototype, ScriptValue& out, int argc, ScriptValue* args);
void JS_Error(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_EvalError(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RangeError(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ReferenceError(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_SyntaxError(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_TypeError(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_URIError(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Builds one type's prototype (stored into *prototypeRef as soon as it
// exists) and constructor; returns the constructor.
ZNObjectBase* JS_MakeErrorPrototype(const char* name, BuiltinRoutine routine, ZNObjectBase** prototypeRef,
                                    ZNObjectBase* parentPrototype);
// Library set-up step: the seven types, their constructors on the global object.
void JS_InitErrors();
// Error.prototype.toString.
void JS_Error_toString(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Make an error of that type with the message and throw it. They return
// normally; the caller must return at once.
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowTypeError(const char* message);

// ---------------------------------------------------------------------------
// Throw and handlers

// Throws a value: it becomes the pending exception and the handler search runs.
void JS_Throw(const ScriptValue& value);
// The handler search (also run by JS_FinishFinally); the fatal report when
// no run has a handler.
void JS_FindExceptionHandler();
// The routines behind "@@throw@@", "@@try_hook@@", "@@try_unhook@@",
// "@@finish_catch@@" and "@@finish_finally@@".
void JS_ThrowRoutine(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_TryHookRoutine(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_TryUnhookRoutine(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_FinishCatch();
void JS_FinishCatchRoutine(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_FinishFinally(ScriptValue& out);
void JS_FinishFinallyRoutine(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Pops and frees every try hook left on a frame (a frame that ends while
// try statements are still open on it).
void JS_ReleaseTryHooks(VMCallRecord* frame);
