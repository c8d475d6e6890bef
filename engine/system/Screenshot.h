// The screenshot command: what the window shows, saved as a PNG file in the
// save area.
#pragma once

// Reads the window's pixels at its client size and writes them to `name`. A
// null or empty name is reported (not fatal) and nothing else happens; when
// the device reads nothing back (no window, headless), nothing is written.
void Command_SaveScreenshot(const char* name);
