// The player object's Create and Step in sections: each section lives in a
// file of its own and the spines (PlayerCreate.cpp, Player.cpp) call them in
// order, so that one step of the creation or of a frame is found by name.
#pragma once

#include "game/common/GameScript.h"

namespace player {

// What one Create keeps between its steps.
struct CreateLocals {
    bool story = true;  // t_on 0
};

// What one Step keeps between its phases: its copy of the frame-time factor
// and the device test (a pad, or the keyboard player).
struct StepLocals {
    double dtr = 1;
    bool device = false;
};

// --- Create -----------------------------------------------------------------
// Hero lives, statistics and level effects (HeroStats.cpp).
void CreateSpeeds(CInstance* self, CInstance* other, CreateLocals& c);          // step 6's speeds
void CreateLives(CInstance* self, CInstance* other, CreateLocals& c);           // step 7
void CreateSkin(CInstance* self, CInstance* other, CreateLocals& c);            // step 10
void CreateHeroLevelEffects(CInstance* self, CInstance* other, CreateLocals& c);  // step 11
void CreateHeroPassives(CInstance* self, CInstance* other, CreateLocals& c);    // step 16's hero fields
// Starting gun and ability (StartGun.cpp).
void CreateAbility(CInstance* self, CInstance* other, CreateLocals& c);  // step 15
void CreateGun(CInstance* self, CInstance* other, CreateLocals& c);      // step 18
// Attachments, button prompt and aim set-up (Attachments.cpp).
void CreatePad(CInstance* self, CInstance* other, CreateLocals& c);              // step 13
void CreateAutoaim(CInstance* self, CInstance* other, CreateLocals& c);          // step 14
void CreateFireDir(CInstance* self, CInstance* other, CreateLocals& c);          // step 17
void CreateAttachments(CInstance* self, CInstance* other, CreateLocals& c);      // step 19
void CreateCrosshair(CInstance* self, CInstance* other, CreateLocals& c);        // step 21
void HideInStory(CInstance* self, CInstance* other, CreateLocals& c);            // step 24
void CreateMouseCrosshair(CInstance* self, CInstance* other, CreateLocals& c);   // step 26

// --- Step -------------------------------------------------------------------
// Timers and bars (StepTimers.cpp), in their order.
void StepTimers(CInstance* self, CInstance* other, const StepLocals& s);
// Aiming and crosshair (Aim.cpp).
void CrosshairToMouse(CInstance* self, CInstance* other, const StepLocals& s);
void AimUpdate(CInstance* self, CInstance* other, const StepLocals& s);
void PlaceCrosshair(CInstance* self, CInstance* other, const StepLocals& s);
bool MouseAim(CInstance* self);  // the keyboard player aiming with its own mouse
// Body upkeep and held gun (BodyAndGun.cpp).
void BodyDepthAndLives(CInstance* self, CInstance* other, const StepLocals& s);
void GunRecoilAndAngle(CInstance* self, CInstance* other, const StepLocals& s);
void GunShadowAndMarker(CInstance* self, CInstance* other, const StepLocals& s);
// Door exit jump and hatch entry (DoorAndHatch.cpp).
void DoorAndHatch(CInstance* self, CInstance* other, const StepLocals& s);
// Ability object, magnets, toxic timer, chests and hearts (AbilityAndPickups.cpp).
void AbilityMagnetsChestsHearts(CInstance* self, CInstance* other, const StepLocals& s);
// Touch pickups and knockback (TouchPickups.cpp).
void TouchPickupsAndKnockback(CInstance* self, CInstance* other, const StepLocals& s);
// Gun tip, muzzle flash and reload meter (GunTip.cpp).
void GunTipFlashReload(CInstance* self, CInstance* other, const StepLocals& s);
// Prompts, blinking, teleport and run end (PromptsAndEnd.cpp).
void SpearPromptBlink(CInstance* self, CInstance* other, const StepLocals& s);
void LevelEnd(CInstance* self, CInstance* other, const StepLocals& s);
void BlackFireTrail(CInstance* self, CInstance* other, const StepLocals& s);

}  // namespace player
