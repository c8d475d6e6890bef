// The runner's side of the effect particles: the sprites, game speed and
// measured frame rate the particle module asks for, and the particles' part
// in start-up, the frame, room changes and shut-down.
#pragma once

// Start-up ("Particle.."): installs the runner's services and registers the
// part_* and effect_* built-ins.
void Runner_StartParticles();
// Shut-down: every system, emitter and type, the shape textures, and the
// services back to the module's defaults.
void Runner_StopParticles();
// The frame, right after the End Step events: every system with automatic
// update, inside its profiler marker.
void Runner_UpdateParticles();
