// What a door records when the run reaches a new area or a new loop
// (DoorRecords.cpp); the door's step (DoorEntry.cpp) calls them.
#pragma once

#include "game/common/GameScript.h"

namespace level_features {

// The tournament map and its announcement for the area entered (1 to 5).
void AreaRecords(CInstance* self, CInstance* other, int32_t area);
// "crag" queued once, while its log entry is locked, after two clean graveyard runs.
void CragCheck(CInstance* self, CInstance* other);
// Challenge marks, the weapon purchases cleared and the loop achievements.
void LoopRecords(CInstance* self, CInstance* other);

}  // namespace level_features
