// The item action dispatch and its cases: one call of taking an entry of the
// item catalogue, handed to the case group of the entry's range. A case
// reaches the taking player through `player` (argument1), changes what its
// entry changes and sets `logNumber` as its last step; an ability case also
// fills the ability record. The dispatch's tail then refreshes a new gun,
// installs a new ability and counts the entry.
#pragma once

#include <cstdint>

class CInstance;

namespace items {

struct ActionCall {
    CInstance* self = nullptr;   // the caller's self: the taking player itself
    CInstance* other = nullptr;  // the caller's other
    double id = -1;              // argument0, the entry taken
    double player = -4;          // argument1: the taking player's id, or noone
    double origin = 0;           // argument2: 0 from the world, 1 handed out
    CInstance* taker = nullptr;  // the live instance `player` names, or null
    double logNumber = -1;       // below 0: nothing is counted
    // The ability record, set only by the ability cases.
    bool abilitySet = false;
    double abilityNumber = 0, abilityCooldown = 0, abilitySprite = 0, abilityUseTime = 0;
};

// The case groups, one per kind of entry (items 0 to 76, guns 600 to 656,
// abilities 800 to 813, artefacts 1000 to 1074), each in the file of its
// name; `id` is the whole-number entry the dispatch matched.
void ItemActions(ActionCall& call, int32_t id);
void WeaponActions(ActionCall& call, int32_t id);
void AbilityActions(ActionCall& call, int32_t id);
void ArtefactActions(ActionCall& call, int32_t id);

}  // namespace items
