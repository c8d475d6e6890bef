// The event rows of the coin, the heart (and its small hearts), the key, the
// gift chest, the golden skull and the spear, with their shadows, circle,
// flames and pickup flash: each event runs its one script.
#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_coin_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::CoinCreate);
}

void tsl_Object_o_coin_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::Coin);
}

void tsl_Object_o_coin_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::CoinAlarm0);
}

void tsl_Object_o_coin_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::CoinAlarm1);
}

void tsl_Object_o_coin_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_hearth_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::HearthCreate);
}

void tsl_Object_o_hearth_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::Hearth);
}

void tsl_Object_o_hearth_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::HearthAlarm0);
}

void tsl_Object_o_hearth_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::HearthEnd);
}

void tsl_Object_o_hearth_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_hearth_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::HearthPartCreate);
}

void tsl_Object_o_hearth_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::HearthPart);
}

void tsl_Object_o_key_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::KeyCreate);
}

void tsl_Object_o_key_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::Key);
}

void tsl_Object_o_key_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::KeyAlarm0);
}

void tsl_Object_o_key_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::KeyEnd);
}

void tsl_Object_o_key_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_gift_chest_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GiftChestCreate);
}

void tsl_Object_o_gift_chest_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GiftChestStep);
}

void tsl_Object_o_gift_chest_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GiftChestAlarm0);
}

void tsl_Object_o_gift_chest_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GiftChestEnd);
}

void tsl_Object_o_gift_chest_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_goldenskull_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GoldenSkullCreate);
}

void tsl_Object_o_goldenskull_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GoldenSkull);
}

void tsl_Object_o_goldenskull_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GoldenSkullAlarm0);
}

void tsl_Object_o_goldenskull_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_goldenskull_fire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GoldenSkullFireCreate);
}

void tsl_Object_o_goldenskull_fire_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GoldenSkullFire);
}

void tsl_Object_o_goldenskull_fire_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GoldenSkullFireEnd);
}

void tsl_Object_o_goldenskull_pickup_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_spear_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SpearCreate);
}

void tsl_Object_o_spear_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::Spear);
}

void tsl_Object_o_spear_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SpearEnd);
}

void tsl_Object_o_spear_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}
