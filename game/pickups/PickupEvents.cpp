// The event rows of the coin, the heart (and its small hearts), the key, the
// gift chest, the golden skull and the spear, with their shadows, circle,
// flames and pickup flash: each event runs its one script.
#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/PickupsCalls.h"
#include "game/common/GameScript.h"

// Each function here opens a script frame under its own name through __func__, then hands the
// engine's self and other pair unchanged to one script, so the rules of each pickup live in those
// scripts and not in the event rows. The frame is a local, alive until the script returns. No
// state is kept here between events; what a Create leaves for a later Step, Alarm or animation end
// lies in the instance's own variables. The shadow rows share one drawing script.
void tsl_Object_o_coin_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::CoinCreate(self, other);
}

void tsl_Object_o_coin_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::Coin(self, other);
}

// The coin is the one object here with two alarm events; each has its own script, so the alarm's
// number decides which one runs.
void tsl_Object_o_coin_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::CoinAlarm0(self, other);
}

void tsl_Object_o_coin_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::CoinAlarm1(self, other);
}

// A Draw event replaces the engine's default drawing, so the shadow shows only what ShadowColor
// draws.
void tsl_Object_o_coin_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_hearth_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::HearthCreate(self, other);
}

void tsl_Object_o_hearth_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::Hearth(self, other);
}

void tsl_Object_o_hearth_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::HearthAlarm0(self, other);
}

// Other_7 is the engine's Animation End event: it comes each time the sprite passes its last
// frame, not once in the instance's life.
void tsl_Object_o_hearth_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::HearthEnd(self, other);
}

void tsl_Object_o_hearth_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_hearth_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::HearthPartCreate(self, other);
}

void tsl_Object_o_hearth_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::HearthPart(self, other);
}

void tsl_Object_o_key_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::KeyCreate(self, other);
}

void tsl_Object_o_key_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::Key(self, other);
}

void tsl_Object_o_key_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::KeyAlarm0(self, other);
}

void tsl_Object_o_key_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::KeyEnd(self, other);
}

void tsl_Object_o_key_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_gift_chest_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GiftChestCreate(self, other);
}

void tsl_Object_o_gift_chest_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GiftChestStep(self, other);
}

void tsl_Object_o_gift_chest_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GiftChestAlarm0(self, other);
}

void tsl_Object_o_gift_chest_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GiftChestEnd(self, other);
}

void tsl_Object_o_gift_chest_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_goldenskull_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GoldenSkullCreate(self, other);
}

void tsl_Object_o_goldenskull_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GoldenSkull(self, other);
}

void tsl_Object_o_goldenskull_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GoldenSkullAlarm0(self, other);
}

void tsl_Object_o_goldenskull_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_goldenskull_fire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GoldenSkullFireCreate(self, other);
}

void tsl_Object_o_goldenskull_fire_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GoldenSkullFire(self, other);
}

void tsl_Object_o_goldenskull_fire_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::GoldenSkullFireEnd(self, other);
}

// The one row of this object: the end of its animation goes to the general effects script, not to
// one of the pickups' own.
void tsl_Object_o_goldenskull_pickup_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

// The engine runs Create inside the call that makes the instance, so values the maker sets on the
// returned id arrive only after this script; it therefore leaves neutral ones to start from.
void tsl_Object_o_spear_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::SpearCreate(self, other);
}

void tsl_Object_o_spear_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::Spear(self, other);
}

// While the spear flies its animation speed is 0; the event matters after it has stuck and the
// wobble has run through, when SpearEnd freezes it.
void tsl_Object_o_spear_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::SpearEnd(self, other);
}

// The spear hides this shadow until it sticks in a wall, and the engine skips the Draw event of an
// invisible instance, so ShadowColor first runs for it after the flight.
void tsl_Object_o_spear_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}
