// The runner's command line: the one tokenizer (blanks separate, a double
// quote toggles quoting and is dropped), the options it applies to the
// run-wide settings, the launch URL, and the Windows section of options.ini
// that the same settings come from when the command line is silent.
#pragma once

#include <cstdint>

#include "engine/runstate/RunnerSettings.h"

class IniFile;

// Copies the next token of the text into the shared token buffer, appends a
// copy to ArgumentList and returns the position after it. At the end of the
// text the buffer is empty and the end is returned.
const char* Runner_NextCommandLineToken(const char* position);
// The shared token buffer (the last token read).
const char* Runner_CurrentToken();
// True when the last parse met -game with a path longer than the tokenizer
// takes (kCommandLineTokenMax characters): no path was set from it.
bool Runner_GamePathTooLong();

// Resets the per-parse settings, then applies every option of the command
// line in order (exact, case-sensitive names; unknown tokens are ignored but
// kept in ArgumentList). A null command line only resets. The data file path
// of the runner is read (-debug) and written (-game).
void Runner_ParseCommandLine(const char* commandLine);

// main's arguments joined into one command line for the tokenizer: each
// argument that is empty or holds a blank or control character is quoted.
// The tokenizer cannot carry a double quote, so an argument holding one is
// refused: false, and *badArgument points at it. The result is a new
// memory-manager text (the caller frees it).
bool Runner_JoinArguments(int argc, char** argv, char** outCommandLine, const char** badArgument);


// Section Windows of options.ini (null: nothing). Each key is read only when
// the command line did not give its counterpart.
void Options_ReadWindowsSection(IniFile* ini);
