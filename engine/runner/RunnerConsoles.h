// The runner's consoles: the normal console always prints (and also appends
// to the -output file); the debug console prints nothing unless -debugoutput
// made it a printing console that also appends to its file. The engine's
// low-level debug output (DebugConsole_Output) goes to the debug console.
#pragma once

// Installs the consoles as the -output and -debugoutput settings now stand.
void RunnerConsoles_Apply();
// Puts the engine's default consoles back and forgets the files.
void RunnerConsoles_Restore();
