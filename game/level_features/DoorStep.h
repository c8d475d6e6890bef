// The sections of a level door's step (tsl_Script_Door, DoorEntry.cpp): the
// entry and where it sends the run, the progress records an area door
// keeps, and the door's glow and uncovering.
#pragma once

#include "game/common/GameScript.h"

namespace level_features {

// --- The records of a run that reaches a new area or loop (DoorRecords.cpp)
// The tournament map and its announcement for the area entered (1 to 5).
void AreaRecords(CInstance* self, CInstance* other, int32_t area);
// "crag" queued once, while its log entry is locked, after two clean graveyard runs.
void CragCheck(CInstance* self, CInstance* other);
// Challenge marks, the weapon purchases cleared and the loop achievements.
void LoopRecords(CInstance* self, CInstance* other);

// --- The door's looks (DoorGlowAndUncover.cpp)
// The glow's fade-in and pulse of an open door; d is the step's dtr.
void DoorGlowPulse(CInstance* self, CInstance* other, double d);
// A covered door whose rock was shot away shows its door.
void DoorUncover(CInstance* self, CInstance* other);

}  // namespace level_features
