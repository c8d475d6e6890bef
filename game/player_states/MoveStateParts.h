// The move state in sections: each section lives in a file of its own and
// the spine (MoveState.cpp) runs them in order, every step, so that one
// section of the state is found by name.
#pragma once

#include "game/common/GameScript.h"

namespace player_states {

// What one run of the move state shares between its sections; made afresh
// every step.
struct MoveLocals {
    double substep_x = 0;  // the current sub-step's displacement
    double substep_y = 0;
    double dt = 1;  // global dtr, taken once
    double moving_x = 0;  // the input drove the acceleration along the axis
    double moving_y = 0;
    double acc_mp_x = 1;  // the axis's acceleration factor
    double acc_mp_y = 1;
    double steps_x = 0;  // sub-step counts and counter
    double steps_y = 0;
    double steps = 0;
    double step_i = 0;
    double dust = -4;  // the run dust just made
    double can_fire = 1;  // the player may fire this step
    double prompt_shown = 0;  // an interaction of this step showed the take prompt
    double door_enter = 0;  // the player enters a door this step
    // The firing section's.
    double special_shot = 0;  // the shot or jam found a charge-bar gun
    double dir = 0;  // _dir: the shot's aim direction in degrees
    double dist = 0;  // _dist: the held gun's fire point distance
    double smoke = -4;  // the muzzle smoke just made
    double move_aim_offset = 0;  // every bullet's extra turn for this shot
    // The bullets'.
    double move_dir = 0;       // direction of the player's last displacement
    double move_speed = 0;     // length of the player's speed
    double speed_bonus = 0;    // added to every bullet's speed for moving along the aim
    double range_bonus = 0;    // added to every bullet's range for moving along the aim
    double coin_bonus = 0;     // the golden bullets' damage term
    double damage_factor = 1;  // 2 on the last life with the second wind
    double book_crit = 0;      // a bullet of this shot hit double by the training book
    double new_bullet = -4;    // the bullet just made
};

// Marks the statement about to run in the state's stack-trace record: the
// state's own record is the head while its sections run (a script they call
// pushes and pops its own).
inline void MoveLine(int32_t line) {
    if (StackTraceRecord* head = StackTrace_Head()) head->line = line;
}

// --- Movement (MoveFacingAndSpeed.cpp, MoveSubsteps.cpp, MoveAnimation.cpp)
void Facing(CInstance* self, CInstance* other, MoveLocals& m);        // row 3
void MudFactor(CInstance* self, CInstance* other, MoveLocals& m);     // row 4
void Acceleration(CInstance* self, CInstance* other, MoveLocals& m);  // row 5
void SubstepMovement(CInstance* self, CInstance* other, MoveLocals& m);  // row 6
void WalkAnimationAndDust(CInstance* self, CInstance* other, MoveLocals& m);  // row 7

// --- Firing (MoveFiring.cpp)
void FiringBlockers(CInstance* self, CInstance* other, MoveLocals& m);  // row 10
void Firing(CInstance* self, CInstance* other, MoveLocals& m);          // row 11, when its condition holds

// --- The shot's bullets (MoveBullets.cpp), called by Firing in this order
// around the steering wobble
void ShotSpeedAndRangeBonus(CInstance* self, CInstance* other, MoveLocals& m);  // moving along the aim
void ShotDamageTerms(CInstance* self, CInstance* other, MoveLocals& m);  // coin bonus, second wind, crit flag
void ShotBullets(CInstance* self, CInstance* other, MoveLocals& m);      // the volley or the burst shot

// --- After the shot (MoveAfterShot.cpp), called by Firing in this order;
// the jam pays the special bar too
void ShotVolleyEnd(CInstance* self, CInstance* other, MoveLocals& m);          // the spent magazine reloads
void ShotRecoilAndFlash(CInstance* self, CInstance* other, MoveLocals& m);     // cue, kick, shake, tip, flash
void SpecialShotSettlement(CInstance* self, CInstance* other, MoveLocals& m);  // the special bar pays

// --- Later sections (rows 12, 14, 15, 17, 18)
// --- Later sections (rows 12, 14, 15, 17, 18; the doors in MoveDoors.cpp)
void AbilityUse(CInstance* self, CInstance* other, MoveLocals& m);  // MoveAbility.cpp

// --- The abilities' cases, run by AbilityUse once the ability is spent
// (MoveAbilitySwaps.cpp: the held objects and the trigger; MoveAbilityArea.cpp:
// the gust, the freeze and the nails; MoveAbilityPlaces.cpp: the teleporter
// and the egg bomb; MoveAbilityTrades.cpp: the fuser and the absorber;
// MoveAbilityPartner.cpp: the assist and the switch)
void AbilityBubble(CInstance* self, CInstance* other, MoveLocals& m);      // 1
void AbilityPropeller(CInstance* self, CInstance* other, MoveLocals& m);   // 2
void AbilityIcicle(CInstance* self, CInstance* other, MoveLocals& m);      // 3
void AbilityTeleporter(CInstance* self, CInstance* other, MoveLocals& m);  // 4
void AbilityNails(CInstance* self, CInstance* other, MoveLocals& m);       // 5
void AbilityTeddy(CInstance* self, CInstance* other, MoveLocals& m);       // 6
void AbilityEggBomb(CInstance* self, CInstance* other, MoveLocals& m);     // 7
void AbilityIronWings(CInstance* self, CInstance* other, MoveLocals& m);   // 8
void AbilityTrigger(CInstance* self, CInstance* other, MoveLocals& m);     // 9
void AbilityFuser(CInstance* self, CInstance* other, MoveLocals& m);       // 10
void AbilityAbsorber(CInstance* self, CInstance* other, MoveLocals& m);    // 11
void AbilityAssist(CInstance* self, CInstance* other, MoveLocals& m);      // 12
void AbilitySwitch(CInstance* self, CInstance* other, MoveLocals& m);      // 13

// --- What the cases share (MoveAbilitySwaps.cpp)
// Puts a new `object` in the player's held-object slot, in front of the
// player, destroying whatever held it first (a stale id destroys nothing):
// lines `line` (the test), +1 (the destroy), +2 (the slot emptied) and +4
// (the new object). Returns the new object's id.
double SwapHeldObject(CInstance* self, CInstance* other, int32_t line, int32_t object);
// Where the player's step keeps the held object: `depth` from the player's
// depth, on the player's y (lines `line` and +1).
void HoldHeldObject(CInstance* self, int32_t line, double depth);
// --- The shop branch, in this order (shop levels with a crow only), and the
// machines (MoveShopRevive.cpp, MoveShopGuns.cpp, MoveShopCrow.cpp, MoveMachine.cpp)
void ShopRevive(CInstance* self, CInstance* other, MoveLocals& m);    // the ice block's revive offer and crack
void ShopGuns(CInstance* self, CInstance* other, MoveLocals& m);      // the eagle tiles' stands: buy, take, steal
void ShopCrowDeal(CInstance* self, CInstance* other, MoveLocals& m);  // the crow's prompt, talk and deal
void ShopMachine(CInstance* self, CInstance* other, MoveLocals& m);   // the coin, health and key machines
void LevelDoors(CInstance* self, CInstance* other, MoveLocals& m);
void FloorItems(CInstance* self, CInstance* other, MoveLocals& m);  // MoveFloorItems.cpp

// --- Taking a floor item (MoveFloorItemTake.cpp), called by FloorItems when
// the take key is pressed with `item` (an o_item instance) in reach
void TakeFloorItem(CInstance* self, CInstance* other, MoveLocals& m, CInstance* item);

}  // namespace player_states
