// The table of external library functions: defining a function of a native
// library (loaded once, looked up by name), calling it through a thunk chosen by
// its argument and return kinds, and freeing the library again. Extension
// packages and the external_* built-ins both end here.
#pragma once

#include <cstdint>

struct ScriptValue;

// The dynamic-library back-end (dlopen on this platform; tests may install
// their own). Only paths the table has already checked reach it.
class IDynamicLibraries
{
public:
    virtual ~IDynamicLibraries() = default;
    // Opens the library at an absolute path; null on failure (see LastError).
    virtual void* Open(const char* path) = 0;
    // The address of an exported symbol, or null.
    virtual void* Symbol(void* handle, const char* name) = 0;
    virtual void Close(void* handle) = 0;
    // A readable text for the last failure of this thread (never null).
    virtual const char* LastError() = 0;
};

// Installs the back-end (null: none, every definition fails to load).
void DLL_SetLibraries(IDynamicLibraries* libraries);
IDynamicLibraries* DLL_GetLibraries();

// The error code "LoadLibraryA failed with error code %d" reports for a name
// that resolves outside the game's folder.
constexpr int32_t DLL_ErrorOutsideGameFolder = 5;
// The error code reported when the back-end could not open the library.
constexpr int32_t DLL_ErrorOpenFailed = 126;

// Defines a function of a library; stringKinds has 16 flags (true: the argument
// is a text). Returns the new id, or -1 (the reason is on the debug console).
int32_t DLL_Define(const char* library, const char* function, int32_t callType, int32_t argCount,
                   const bool* stringKinds /*16*/, bool returnsString);
// Calls a defined function; the result is real 0 when the call cannot be made.
void DLL_Call(int32_t id, int argc, ScriptValue* args, ScriptValue& result);
// Frees a library and detaches every function defined from it.
void DLL_Free(const char* library);
// Frees every library and forgets every definition (shut-down, restart, tests).
void DLL_Reset();

// Puts the external_define*, external_call* and external_free routines under
// the names the misc registrar added (none are added in restricted mode).
void Function_External_Init();

// The number of definitions made so far (ids run from 0 to this minus one).
int32_t DLL_Count();
// True when the id's entry was found only under its decorated name.
bool DLL_IsDecorated(int32_t id);
