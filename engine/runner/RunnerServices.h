// What the runner answers to the modules below it: the error report's names
// and its ties to the run loop (input, quit, message pump, the end of a
// launched game), and the built-in variables' view of the runner (game speed,
// frame timing, header values, save area) and of the room order. The name,
// code, path and object lookups come along (LookupServices.h).
#pragma once

// Installs the runner's implementations; false puts the stand-ins back.
void Runner_InstallServices(bool on);
