// What every boss's defeat gives out the same way: the ruby bonus of the
// players who came through unhurt, the loot (bigger for a flawless fight and
// a stronger boss), the kill in the collection log and the daily score.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace boss_rewards {

// The boss as its defeat found it: the defeat destroys the boss part-way
// through, so what the later steps read is taken first.
struct Boss {
    double x = 0, y = 0;
    double level = 0;       // boss_level
    double killedBy = -1;   // killed_by
    double points = 0;      // enemy_points
    // The way the loot is thrown, when one is set; otherwise each piece its own.
    bool lootAimed = false;
    double lootDirection = 0;
    // The loot's place is drawn about (x, y); otherwise it is (x, y) itself,
    // and no draw is made for it.
    bool lootScattered = true;
};

Boss Take(CInstance* boss);

// Players unhurt by the fight and alive get their rubies as maximum lives
// (to 99); with nobody hurt the buckets raise the item chances. Then the
// loot, from the boss's seeded generator (coins drawn before hearts), dropped
// up to `spreadX` and `spreadY` px about the boss (x before y), or at the
// boss's place itself when its loot is not scattered.
void RewardPlayers(CInstance* self, CInstance* other, const Boss& boss, double spreadX = 10, double spreadY = 5);

// The kill in row 1 of the controller's boss log at `column`, and in a daily
// run the boss's points to the player who dealt the killing hit.
void RecordKill(CInstance* self, CInstance* other, const Boss& boss, int32_t column);

}  // namespace boss_rewards
