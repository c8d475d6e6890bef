// The script-facing sound layer: the audio engine's built-ins (voices,
// emitters, the listener, groups, streams), the legacy sound_* routines over
// the legacy sound table, and the CD and MCI routines of a machine that has
// neither. The routines hold no state of their own.
#pragma once

// Adds the module's names with their argument counts, in their fixed order
// (the order is the call numbering).
void Function_Sound_Init();
