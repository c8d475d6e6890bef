// The game's extension packages: read from the data file's EXTN chunk, their
// functions defined in the external function table once the file is read,
// found by name when game code binds (call index 500000 + id) and called by
// id, and the packages' initialisation and finalisation functions run at the
// start and end of every game.
#pragma once

#include <cstdint>

class CExtensionPackage;
struct DataChunk;
struct ScriptValue;

// Registers the EXTN loader and installs the name lookup and the call
// dispatch of extension functions. Called with the other chunk registrations.
void Extension_RegisterChunk();

// The EXTN loader: one package per non-zero package offset, in chunk order.
// Every count, offset and text is checked against the file; a negative
// function id makes the chunk corrupt. Argument types past the 16th are
// not kept.
bool Extension_ReadChunk(DataChunk& chunk);
// Deletes every package and forgets the defined functions (a new load, shut-down).
void Extension_FreeAll();

// Drops the packages named "ZarnicGames", then defines every function of
// every other package in the external function table, by id.
bool Extension_Load();

// The initialisation (or finalisation) function of every file: a script of
// that name, else the package's function of that name. A failing script or
// a missing function stops the run (fatal error) and gives false.
bool Extension_RunInitFunctions();
// Runs only after the initialisation functions of this game were started.
bool Extension_RunFinalFunctions();

// The id of the first function of that name (packages and files in order),
// or -1.
int32_t Extension_FindFunction(const char* name);
// Calls the library function defined for the id; false when the id names
// no defined library function (the result is then untouched).
bool Extension_CallFunction(int32_t id, int argc, ScriptValue* args, ScriptValue& result);

// Inspection.
int32_t Extension_PackageCount();
CExtensionPackage* Extension_GetPackage(int32_t index);
// The external function table's index defined for the id (-1 when the id
// has no defined function or its definition failed).
int32_t Extension_DefinedIndex(int32_t id);
