// What the collector asks of the runner: the roots a running room keeps alive.
#pragma once

// Installs the room roots (the current room's active and deactivated
// instances). Safe to call again; the roots follow the current room.
void Runner_InstallCollectorServices();
