// The runner's process entry as a library call: the game's executable, the
// tests and the tools each hand over their own compiled function table.
// Runs the restart loop (start-up, run loop, shut-down, restart check) and
// returns the process exit code.
#pragma once

#include "engine/datafile/CodeLink.h"

int Runner_Main(int argc, char** argv, CodeLinkFillFn fill);

// The process-wide services every run needs before its command line is read
// (main-thread mark, defaults, consoles, the runner's services, collision,
// files, graphics); Runner_Main starts with it, and so do harnesses that drive
// start-up themselves.
void Runner_InstallProcessServices();
