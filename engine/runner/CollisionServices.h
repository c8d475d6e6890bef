// What the instances and the collision code read from the runner's tables:
// sprites (shapes, playback speeds and the per-pixel masks of the data file)
// from the sprite table, background sizes for the rooms and tilesets for the
// tilemaps from the background table, and the collision sections recorded by
// the runner's profiler.
#pragma once

// Installs the runner's sprites, room services and collision profiler hooks;
// false puts the stand-ins back.
void Runner_InstallCollisionServices(bool on);
