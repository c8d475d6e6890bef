// Puts the engine-side keyboard and mouse state behind the runner's input
// interface (start-up, the frame's update, clearing) and behind the built-in
// variables' input services.
#pragma once

// On: installs both; off: removes them (where still installed) and resets the state.
void Runner_InstallInput(bool on);
// While installed, the run loop runs the frame's keyboard and mouse events.
bool Runner_InputInstalled();
