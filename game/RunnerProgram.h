// The runner program's set-up, shared by the game's executable and the demo's:
// the platform back-ends (window, GPU, gamepads, libraries, HTTP, sound) go in
// before Runner_Main runs on the program's own function table.
#pragma once

#include "engine/datafile/CodeLink.h"

// Answers --version / -version with "<program> <version>"; otherwise installs
// the back-ends and runs the game. Returns the process exit code.
int RunnerProgram_Main(int argc, char** argv, const char* program, const char* version, CodeLinkFillFn fill);
