// Code the debugging tool compiles and sends (watches and breakpoint
// conditions): reading and linking it against this game's variables,
// functions and texts, validating it, and running it where the game stopped
// with errors recorded instead of shown.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

class IBuffer;
class VMBuffer;

// A received code body, linked. Owned blocks (memory manager).
struct DebugCode {
    VMBuffer* buffer = nullptr;
    char** texts = nullptr;     // what push.ds names while the code runs
    int32_t textCount = 0;
};

// Reads words, variable references, function references, texts and end marks
// from the request and links them. False when the body runs past the request,
// a patch offset or end mark lies outside the words, or the linked block
// fails validation; nothing is kept then. Unless the body ran short, the
// request's position ends past it either way.
bool Debug_ReadCode(IBuffer* request, DebugCode* out);
void Debug_FreeCode(DebugCode* code);

// Runs the code where the game stopped (or on a spare instance when nothing
// runs) into *out; any error gives the string "Unable to evaluate".
void Debug_RunCode(const char* name, DebugCode* code, ScriptValue* out);

// The interpreter's condition hook: reads, links and runs a condition body.
// A body that cannot be linked sets g_VMErrorSeen (the breakpoint stops).
void Debug_EvaluateCondition(const uint8_t* bytes, uint32_t length, ScriptValue* out);

// The interpreter's push.ds table (VMServices::debuggerString): the texts of
// the code being run, null outside a run or past its texts.
const char* Debug_CodeString(int32_t index);
// Frees the spare instance watches run on when no code was running (shut-down).
void Debug_FreeCodeState();

// Command 10: watches (reply body).
bool Debug_WriteWatches(IBuffer* reply, IBuffer* request);
// Command 9: sets and clears breakpoints (request at its start). Positions
// that are no instruction start of a live code entry are ignored.
bool Debug_SetBreakpointsFromRequest(IBuffer* request);
