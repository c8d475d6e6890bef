// The hatch the heroes enter a level by, and its glow: it waits a second,
// opens, gives the two lowest occupied hero slots a landing place each, lets
// them out one after the other (the first with smoke), closes and stays on
// the floor. The glow lies on it until it has closed.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/LevelFeaturesCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace level_features_hatch_code {

namespace var = game::var;
namespace builtin = game::builtin;

// Runs the hatch as a chain in which each stage arms the next. Create arms alarm 0, which starts
// the opening animation and assigns landing places; the end of that animation arms alarm 2, which
// releases the heroes and arms alarm 1; alarm 1 starts the closing animation, whose end destroys
// the glow. HatchEnd serves both animations and tells them apart by the current sprite. Heroes are
// found through the controller's four slot ids, while the bookkeeping of who was placed and
// released lives on the hatch and on the heroes.
constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kHatchLight = game::object::o_hatch_light;
constexpr int32_t kSmoke = game::object::o_smoke;

constexpr double kDieState = game::row::PlayerDieState;
// kRift is compared with world_number, and the other two with level_location.
constexpr double kRift = 5, kBossLevel = 1, kShop = 2;

// open, close, open glow, close glow; by area.
constexpr double kSprites[6][4] = {
    {game::sprite::s_swamp_hatch_open, game::sprite::s_swamp_hatch_close, game::sprite::s_swamp_hatch_open_glow,
     game::sprite::s_swamp_hatch_close_glow},
    {game::sprite::s_graveyard_hatch_open, game::sprite::s_graveyard_hatch_close,
     game::sprite::s_graveyard_hatch_open_glow, game::sprite::s_graveyard_hatch_close_glow},
    {game::sprite::s_redforest_hatch_open, game::sprite::s_redforest_hatch_close,
     game::sprite::s_redforest_hatch_open_glow, game::sprite::s_redforest_hatch_close_glow},
    {game::sprite::s_driedoutlake_hatch_open, game::sprite::s_driedoutlake_hatch_close,
     game::sprite::s_driedoutlake_hatch_open_glow, game::sprite::s_driedoutlake_hatch_close_glow},
    {game::sprite::s_dungeon_hatch_open, game::sprite::s_dungeon_hatch_close, game::sprite::s_dungeon_hatch_open_glow,
     game::sprite::s_dungeon_hatch_close_glow},
    {game::sprite::s_rift_hatch_open, game::sprite::s_rift_hatch_close, game::sprite::s_rift_hatch_open_glow,
     game::sprite::s_rift_hatch_close_glow}};
constexpr double kShopOpen = game::sprite::s_hatch_shop_open, kShopClose = game::sprite::s_hatch_shop_close;

constexpr double kOpenSound = game::sound::snd_hatch_open, kCloseSound = game::sound::snd_hatch_close,
                 kSoundPriority = 11;
constexpr double kAnimationSpeed = 0.35;
// One index serves the opening and closing sprites of every area and of the shop, so a replacement
// sprite needs its resting picture at index 4.
constexpr double kLastFrame = 4;
// A hero in its die state comes down here, away from the hatch.
constexpr double kDeadPlaceX = 292, kDeadPlaceY = 198;

// Pointers to the variable entries let the loops below address a slot by number. These ids are
// read from the controller, whereas the kOff flags belong to the hatch.
inline const VariableRefEntry* const kSlotIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                   &var::player3_id};
inline const VariableRefEntry* const kOff[4] = {&var::p0_off, &var::p1_off, &var::p2_off, &var::p3_off};

// The hero id of a slot, or -1 for an empty slot.
inline double SlotHero(int32_t k) { return script::GetOf(kController, *kSlotIds[k]); }
// Also used on the result of Glow(), which reports a missing glow with the same -1.
inline bool Occupied(double hero) { return !script::Eq(hero, -1); }

inline bool Exists(CInstance* self, double id) {
    return script::Truth(script::BuiltinReal(self, self, builtin::instance_exists, id));
}

// The glow's id when it still stands, else -1.
inline double Glow(CInstance* self) {
    // hatch_light keeps its old id after HatchEnd destroys the glow, so the id has to be checked
    // before each use.
    const double glow = script::Get(self, var::hatch_light);
    return Exists(self, glow) ? glow : -1;
}

inline void DestroyMarker(CInstance* self, CInstance* other, double hero) {
    script::Value r;
    const double marker = script::GetOf(Real_ToInt32(hero), var::player_marker);
    // The marker may already be gone, so only an existing one is destroyed.
    if (Exists(self, marker)) script::Builtin(self, other, r, builtin::instance_destroy, marker);
}

// Lets out the first waiting hero of the slots, once per run of Alarm 2.
inline void ReleaseOne(CInstance* self) {
    using namespace script;
    for (int32_t k = 0; k < 4; ++k) {
        const double hero = SlotHero(k);
        if (!Occupied(hero)) continue;
        // The hatch's next flag closes after the first release, so the rest of the loop changes
        // nothing. With slots 1 and 3 waiting, the first run releases slot 1; the second finds
        // that hero's player_appear at 1 and releases slot 3, provided next was set back to 0 in
        // between.
        if (Eq(GetOf(Real_ToInt32(hero), var::player_appear), 0) && Eq(Get(self, var::next), 0)) {
            SetOf(Real_ToInt32(hero), var::player_appear, 1);
            Set(self, var::next, 1);
        }
    }
}

inline void SmokePuff(CInstance* self, CInstance* other) {
    using namespace script;
    // Both ends are included, so a puff has 4, 5 or 6 pieces.
    const double n = BuiltinReal(self, other, builtin::irandom_range, 4, 6);
    const double x = Get(self, var::x) + 8, y = Get(self, var::y) + 8;
    for (int32_t i = 0; i < Real_ToInt32(n); ++i) {
        const int32_t smoke = Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, kSmoke));
        SetOf(smoke, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.8));
        // In GameMaker 90 degrees points up, so the pieces drift within 50 to 130 degrees, a fan
        // 40 degrees to either side.
        SetOf(smoke, var::smoke_dir, 90 + BuiltinReal(self, other, builtin::irandom_range, -40, 40));
    }
}

}  // namespace level_features_hatch_code


ScriptValue* tsl_Script_HatchCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_hatch_code;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The 3 matches the alarms this object uses, indexes 0 to 2.
    script::StartPausable(self, other, frame, 3);
    frame.Line(3);
    const double world = GetGlobal(var::world_number);
    const double location = GetGlobal(var::level_location);
    for (int32_t w = 0; w < 6; ++w) {
        if (!Eq(world, w)) continue;
        Set(self, var::open_sprite, kSprites[w][0]);
        Set(self, var::close_sprite, kSprites[w][1]);
        Set(self, var::open_light_sprite, kSprites[w][2]);
        Set(self, var::close_light_sprite, kSprites[w][3]);
    }
    // The shop replaces the hatch's own two sprites only; the glow keeps those of the area, so
    // this has to follow the table lookup.
    if (Eq(location, kShop)) {
        Set(self, var::open_sprite, kShopOpen);
        Set(self, var::close_sprite, kShopClose);
    }
    frame.Line(4);
    Set(self, var::sprite_index, Get(self, var::open_sprite));
    // Holds the opening animation still until HatchAlarm0 gives it a speed.
    Set(self, var::delta_image_speed, 0);
    frame.Line(5);
    // The rift's boss level keeps it shut until the rift's own creature opens it.
    if (!(Eq(world, kRift) && Eq(location, kBossLevel))) Set(self, var::delta_alarm, QfSpeed(), 0);
    frame.Line(6);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Sixteen nearer to the viewer than -y: at y = 100 the depth is -116.
    const double glow = BuiltinReal(self, other, builtin::instance_create_depth, x, y, -y - 16, kHatchLight);
    Set(self, var::hatch_light, glow);
    SetOf(Real_ToInt32(glow), var::sprite_index, Get(self, var::open_light_sprite));
    // The glow never animates by itself; HatchStep copies the hatch's frame to it.
    SetOf(Real_ToInt32(glow), var::delta_image_speed, 0);
    frame.Line(7);
    // A coin toss decides which side the first hero gets, so the left place may lie on the right.
    // At x = 100 the places are 92 and 124, each 16 from x + 8, the point where the smoke rises.
    const double side = BuiltinReal(self, other, builtin::choose, 0, 1);
    const double near = x - 8, far = x + 24;
    Set(self, var::player_left_place_x, Eq(side, 0) ? near : far);
    Set(self, var::player_left_place_y, y + 2);
    Set(self, var::player_right_place_x, Eq(side, 0) ? far : near);
    Set(self, var::player_right_place_y, y + 2);
    frame.Line(8);
    // One entry for each of the two landing places; 1 means the place has been given to a hero.
    Set(self, var::picked, 0, 0);
    Set(self, var::picked, 0, 1);
    for (const VariableRefEntry* v : {&var::players_count, &var::current_player, &var::next, &var::p0_off,
                                      &var::p1_off, &var::p2_off, &var::p3_off})
        Set(self, *v, 0);
    return result;
}

ScriptValue* tsl_Script_HatchStep(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_hatch_code;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double glow = Glow(self);
    // Copying the frame each step keeps the light in time with the lid, and stops once the glow is
    // gone.
    if (Occupied(glow)) SetOf(Real_ToInt32(glow), var::image_index, Get(self, var::image_index));
    return result;
}

ScriptValue* tsl_Script_HatchAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_hatch_code;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Set(self, var::delta_image_speed, kAnimationSpeed);
    frame.Line(2);
    settings::PlaySound(self, other, r, {.sound = kOpenSound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    frame.Line(3);
    // Each pass gives one place to the lowest occupied slot not yet served. With slots 1 and 3
    // occupied, pass 0 takes slot 1 and pass 1 takes slot 3; with one hero the second pass finds
    // nobody.
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t k = 0; k < 4; ++k) {
            const double hero = SlotHero(k);
            // Setting picked[i] ends the pass for the remaining slots, and the slot's off flag
            // keeps the second pass from choosing the same hero again.
            if (!(Eq(Get(self, var::picked, i), 0) && Occupied(hero) && Eq(Get(self, *kOff[k]), 0))) continue;
            const int32_t h = Real_ToInt32(hero);
            if (!Eq(GetOf(h, var::state), kDieState)) {
                // Tests entry 0 in both passes: it is still 0 while the first hero is placed,
                // giving the left place, and 1 for the second, giving the right.
                const bool left = Eq(Get(self, var::picked, 0), 0);
                SetOf(h, var::player_appear_place_x,
                      Get(self, left ? var::player_left_place_x : var::player_right_place_x));
                SetOf(h, var::player_appear_place_y,
                      Get(self, left ? var::player_left_place_y : var::player_right_place_y));
            } else {
                // A hero in the die state still uses up its pass, so one placed first leaves the
                // right place, not the left, to the next hero.
                SetOf(h, var::player_appear_place_x, kDeadPlaceX);
                SetOf(h, var::player_appear_place_y, kDeadPlaceY);
            }
            Set(self, var::picked, 1, i);
            Set(self, *kOff[k], 1);
        }
    }
    frame.Line(4);
    // Yields 0, 1 or 2, however many slots are occupied; HatchAlarm2 chooses between one release
    // and two by it.
    for (int32_t i = 0; i < 2; ++i)
        if (Eq(Get(self, var::picked, i), 1)) Set(self, var::players_count, Get(self, var::players_count) + 1);
    frame.Line(5);
    // A hero entering alone has the player marker removed.
    if (Lt(Get(self, var::players_count), 2))
        for (int32_t k = 0; k < 4; ++k)
            if (Occupied(SlotHero(k))) DestroyMarker(self, other, SlotHero(k));
    frame.Line(6);
    // In the shop a hero in the die state loses its marker even when two heroes enter.
    if (Eq(GetGlobal(var::level_location), kShop))
        for (int32_t k = 0; k < 4; ++k) {
            const double hero = SlotHero(k);
            if (Occupied(hero) && Eq(GetOf(Real_ToInt32(hero), var::state), kDieState))
                DestroyMarker(self, other, hero);
        }
    return result;
}

ScriptValue* tsl_Script_HatchEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_hatch_code;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, Get(self, var::open_sprite))) {
        frame.Line(1);
        Set(self, var::delta_image_speed, 0);
        // The animation has run to its end and would start over, so the frame is pinned as well as
        // the speed stopped.
        Set(self, var::image_index, kLastFrame);
        // Half a second passes between the lid standing open and the first hero coming out.
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.5), 2);
    } else if (Eq(sprite, Get(self, var::close_sprite))) {
        frame.Line(2);
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, kLastFrame);
        const double glow = Glow(self);
        // The closed hatch stays, but its light is no longer needed; later steps find no glow and
        // leave it alone.
        if (Occupied(glow)) Builtin(self, other, r, builtin::instance_destroy, glow);
    }
    return result;
}

ScriptValue* tsl_Script_HatchAlarm2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_hatch_code;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // With two heroes this alarm runs twice, and current_player tells the runs apart; with one or
    // none it runs once.
    if (Gt(Get(self, var::players_count), 1)) {
        const double current = Get(self, var::current_player);
        if (Eq(current, 0)) {
            frame.Line(2);
            // Arms this same alarm again for the second hero, a tenth of a second later: 6 at a
            // QfSpeed() of 60.
            Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.1), 2);
            Set(self, var::current_player, current + 1);
            ReleaseOne(self);
            SmokePuff(self, other);
        } else if (Eq(current, 1)) {
            frame.Line(3);
            // The last release arms alarm 1 instead, so the hatch starts to close 0.3 seconds
            // after it.
            Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.3), 1);
            ReleaseOne(self);
        }
    } else {
        frame.Line(4);
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.3), 1);
        ReleaseOne(self);
        SmokePuff(self, other);
    }
    frame.Line(5);
    // Opens the latch that ReleaseOne closed; without this the second run would let nobody out.
    Set(self, var::next, 0);
    return result;
}

ScriptValue* tsl_Script_HatchAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_hatch_code;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // The change of sprite is also what makes HatchEnd take its closing branch next time.
    Set(self, var::sprite_index, Get(self, var::close_sprite));
    // The hatch was pinned at frame 4, so the closing animation has to be sent back to its start.
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, kAnimationSpeed);
    frame.Line(2);
    settings::PlaySound(self, other, r, {.sound = kCloseSound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    frame.Line(3);
    const double glow = Glow(self);
    if (Occupied(glow)) {
        SetOf(Real_ToInt32(glow), var::sprite_index, Get(self, var::close_light_sprite));
        // The new light sprite gets the new frame at once and does not depend on the next
        // HatchStep for it.
        SetOf(Real_ToInt32(glow), var::image_index, Get(self, var::image_index));
    }
    return result;
}

ScriptValue* tsl_Script_HatchLightDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_hatch_code;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // Additive: the glow brightens what lies under it.
    Builtin(self, other, r, builtin::gpu_set_blendmode_ext, 5, 2);
    frame.Line(2);
    Builtin(self, other, r, builtin::draw_self);
    frame.Line(3);
    // The blend mode is shared drawing state and outlasts this event, so it is put back; otherwise
    // whatever is drawn next would be blended like the glow.
    Builtin(self, other, r, builtin::gpu_set_blendmode, 0);
    return result;
}

void tsl_Object_o_hatch_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::HatchCreate(self, other, r);
}
void tsl_Object_o_hatch_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::HatchStep(self, other, r);
}
void tsl_Object_o_hatch_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::HatchAlarm0(self, other, r);
}
void tsl_Object_o_hatch_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::HatchAlarm1(self, other, r);
}
void tsl_Object_o_hatch_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::HatchAlarm2(self, other, r);
}
// GameMaker's Animation End event, reached once by the opening and once by the closing, since
// HatchEnd stops the animation each time.
void tsl_Object_o_hatch_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::HatchEnd(self, other, r);
}
// A Draw event replaces GameMaker's default drawing, which is why HatchLightDraw has to call
// draw_self.
void tsl_Object_o_hatch_light_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::HatchLightDraw(self, other, r);
}
