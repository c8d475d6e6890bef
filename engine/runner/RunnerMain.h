// The runner's process entry as a library call: the game's executable, the
// tests and the tools each hand over their own compiled function table.
// Runs the restart loop (start-up, run loop, shut-down, restart check) and
// returns the process exit code.
#pragma once

#include "engine/runner/CodeLink.h"

int Runner_Main(int argc, char** argv, CodeLinkFillFn fill);
