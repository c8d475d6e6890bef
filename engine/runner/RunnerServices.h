// What the runner answers to the modules below it: the error report's names
// and its ties to the run loop (input, quit, message pump, the end of a
// launched game), and the built-in variables' view of the runner (game speed,
// frame timing, header values, save area) and of the room order, and the
// calls of the modules between them and the runner (RunnerCalls.h). The name,
// code, path and object lookups come along (LookupServices.h), and the
// downloads of the sprite and background tables (ImageDownloadServices.h).
#pragma once

// Installs the runner's implementations; false puts the stand-ins back.
void Runner_InstallServices(bool on);
// Only the calls of the modules between them and the runner (part of the above).
void Runner_InstallCalls(bool on);
