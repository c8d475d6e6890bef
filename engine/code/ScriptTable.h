// The script table: script index to CScript record and name, filled by the
// data file's SCPT reader, bound to the game's code at start-up, and the call
// of a script by index. In code, beside the calls and code entries it binds
// to, so every module that runs a script by index stands on it.
#pragma once

#include <cstdint>

class CInstance;
class CScript;
struct CodeList;
struct ScriptValue;

// The arguments of the running script, read by the argument built-in variables.
struct ScriptArguments {
    ScriptValue* values = nullptr;
    int32_t count = 0;
};
ScriptArguments& Script_CurrentArguments();

// The text of the last script error, for the error reports.
const char* Script_ErrorText();
void Script_SetErrorText(const char* text);

// The instance that global-initialisation code runs on (self and other).
void Script_SetGlobalInstance(CInstance* global);

// The start of the SCPT chunk's list: the bound functions go and the table
// takes count slots (records beyond it destroyed); false when memory ran out.
bool Script_BeginLoad(int32_t count);
// Puts the record into slot index (owned by the table) under its own name.
void Script_Put(int32_t index, CScript* script);
// The global-initialisation code Script_Prepare runs (the GLOB chunk's list).
void Script_SetGlobalInitList(const CodeList& list);
// What the start-up run of the new runtime needs from the remote debugger,
// which sits far above this module: whether a tool holds the game at start,
// and one pass of serving it. The runner installs both; without them nothing
// holds the game.
struct ScriptStartHooks {
    bool (*debuggerHoldsGame)() = nullptr;
    void (*serveDebugger)() = nullptr;
};
void Script_SetStartHooks(const ScriptStartHooks& hooks);
// Binds every script to its code, then runs the global-initialisation list.
// With the new runtime it then serves the remote debugger while that holds
// the game, and runs every script whose code is top-level (bytecode of its
// own, no child function) once on the global instance with no arguments.
// A script that cannot be bound shows "COMPILATION ERROR in Script: ..." and
// gives false.
bool Script_Prepare();
// Reads every script's function again from its compiled row: a row changed
// after Script_Prepare (a test's stand-in) takes effect. Nothing before it.
void Script_RebindCompiled();
// Runs script `index` with the arguments; the argument values are released
// and left undefined afterwards. False for an absent script or a failed run.
bool Script_Run(int32_t index, CInstance* self, CInstance* other, int32_t argCount, ScriptValue* args,
                ScriptValue* result);

CScript* Script_Get(int32_t index);
bool Script_IsValid(int32_t index);
const char* Script_GetName(int32_t index);
int32_t Script_Count();
// Exact name; the highest index wins.
int32_t Script_FindIndex(const char* name);
// With bytecode: the highest-index script whose code shares the named
// script's bytecode buffer; null otherwise.
CScript* Script_FindSameCode(const char* name);
// Appends an empty script named "__newscript" and its index; returns the index.
int32_t Script_New();
bool Script_Delete(int32_t index);
// Destroys every record and both arrays (start of every chunk pass).
void Script_FreeAll();
void Script_Shutdown();
