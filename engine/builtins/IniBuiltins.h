// Ini files for scripts: one current ini file at a time, opened by name or
// from a text, read and changed key by key, and written into the save area
// when it is closed after a change.
#pragma once

#include <cstddef>

#include "engine/code/ScriptValue.h"

// Direct entry points for compiled game code. Section, key and name values
// are taken as text (numbers rendered); a missing or empty name leaves the
// current file open.
void Ini_Open(const ScriptValue& name);
void Ini_OpenFromString(const ScriptValue& text);
// The key's value as a number (read like atof, "C" locale), or the default
// (taken as a number) when the key is missing or no file is open.
double Ini_ReadReal(const ScriptValue& section, const ScriptValue& key, const ScriptValue& defaultValue);
// Stores the number as "%f" text.
void Ini_WriteReal(const ScriptValue& section, const ScriptValue& key, const ScriptValue& value);

// The "%f" text of a number (six decimals, "C" locale) into out, which must
// hold kIniRealTextSize bytes: enough for every double. Returns the length.
inline constexpr size_t kIniRealTextSize = 320;
size_t Ini_FormatReal(double value, char* out);

// True while a file is open.
bool Ini_IsOpen();
// Forgets the current file without saving it (the end of a run).
void Ini_DropUnsaved();

// Where named ini files are read from in a running game: the save area when
// the file is there, else the game's folder. A new memory-manager block or null.
char* Ini_ReadMappedText(const char* name, size_t* length);
