// Built-in argument access: the getters every built-in routine reads its
// arguments with (one per native type, with the errors that name the running
// built-in and the 1-based argument), and the scratch arena that holds the
// texts of non-string arguments until the next reset (once per frame).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/ScriptValue.h"

// The name of the built-in being run; the call paths set it around each call
// and every getter error prints it.
inline const char* g_CurrentBuiltinName = "";

// Getters: (argument array, zero-based index n). On a wrong kind they raise
// "<built-in> argument <n+1> incorrect type (<kind>) expecting ..." and give the
// fallback noted. Strings count as numbers only when their first byte is a
// decimal digit; they and objects convert by the object runtime's number
// rules (NaN when that fails).
double Arg_GetReal(const ScriptValue* args, int n);    // fallback 0
float Arg_GetFloat(const ScriptValue* args, int n);    // fallback 0
int32_t Arg_GetInt32(const ScriptValue* args, int n);  // low 32 bits of the 64-bit truncation; fallback 0
uint32_t Arg_GetUInt32(const ScriptValue* args, int n);  // fallback 0
int64_t Arg_GetInt64(const ScriptValue* args, int n);  // fallback 0
bool Arg_GetBool(const ScriptValue* args, int n);      // fallback false
intptr_t Arg_GetPtr(const ScriptValue* args, int n);   // fallback -1

// The same readers for routines that must never read past a short argument
// block: arguments at or past argc read as 0 (false).
inline float Arg_GivenFloat(int argc, const ScriptValue* args, int n) { return n < argc ? Arg_GetFloat(args, n) : 0.0f; }
inline int32_t Arg_GivenInt32(int argc, const ScriptValue* args, int n) { return n < argc ? Arg_GetInt32(args, n) : 0; }
inline bool Arg_GivenBool(int argc, const ScriptValue* args, int n) { return n < argc && Arg_GetBool(args, n); }
// A string's own text, or the value rendered into the scratch arena; never
// null (the shared empty text after an error).
const char* Arg_GetString(const ScriptValue* args, int n);

// The object runtime's number conversion of an object value: 0 converted
// (out holds a real), any other code not converted. Until it installs its
// routine, no object converts.
using ArgObjectToNumberHook = int (*)(ScriptValue& out, const ScriptValue& value);
ArgObjectToNumberHook Args_SetObjectToNumberHook(ArgObjectToNumberHook hook);  // null restores the default

// The number a text denotes by the object runtime's rules (white space around
// it allowed, hexadecimal after "0x", nothing else after the number); NaN when
// it denotes none. Used for string arguments that begin with a digit.
double Args_StringToNumber(const char* text);

// ---------------------------------------------------------------------------
// Scratch arena: consecutive pieces that stay valid until the next reset, also
// across growth (a full block is kept aside, not moved, until the reset).

void* ScratchArena_Alloc(size_t n);
// Back to the start; the current block stays allocated.
void ScratchArena_Reset();
// Bytes handed out from the current block, and its capacity (diagnostics, tests).
size_t ScratchArena_Used();
size_t ScratchArena_Capacity();
// Frees every block (shut-down).
void ScratchArena_Free();
