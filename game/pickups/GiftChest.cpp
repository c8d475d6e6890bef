// The gift chest: stands closed and wobbles now and then; once a player has
// opened it and the opening has left its first frame, it throws its loot
// once, drawn with its own generator seeded by the level and its place, so
// the same chest of the same run always gives the same pieces.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pickups_gift_chest {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_gift_chest_shadow;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kOpening = game::sprite::s_gift_chest_opening, kShadowSprite = game::sprite::s_gift_chest_shadow_2;
// The closed chest rests on frame 7 of its own sprite and the opened one on frame 3 of the opening
// sprite; GiftChestEnd picks between them.
constexpr double kRestFrame = 7, kOpenFrame = 3;
constexpr double kWobbleSpeed = 0.25;
constexpr double kThrowSpeed = 3;

}  // namespace pickups_gift_chest

ScriptValue* tsl_Script_GiftChestCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_gift_chest;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // The parent's create event runs first, so the values set below win over any it sets.
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    frame.Line(3);
    // The place counts only as x + y: chests on one diagonal share a seed.
    const double seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100 +
                        GetGlobal(var::level_number) + Get(self, var::x) + Get(self, var::y);
    run::InitiateGenerator(self, other, r, {.seed = seed});
    frame.Line(4);
    Set(self, var::pause_started, 0);
    frame.Line(5);
    // Lower depths are drawn in front, so a chest further down the room covers one further up: y
    // 120 gives -121, y 80 gives -81.
    Set(self, var::depth, -Get(self, var::y) - 1);
    frame.Line(6);
    // The shadow sits 4 pixels lower at depth 0, which is behind the chest wherever the chest's y
    // is 0 or more.
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                      Get(self, var::y) + 4, 0, kShadow);
    Set(self, var::shadow, shadow);
    frame.Line(7);
    SetOf(Real_ToInt32(shadow), var::sprite_index, kShadowSprite);
    frame.Line(8);
    Set(self, var::open, 0);
    frame.Line(9);
    // Marks the loot as thrown; the step tests it and sets it once.
    Set(self, var::loot_droped, 0);
    frame.Line(10);
    Set(self, var::delta_image_speed, 0);
    frame.Line(11);
    Set(self, var::image_index, kRestFrame);
    frame.Line(12);
    // The first wobble comes after 1 to 2 seconds, sooner than the later ones, which CoinAlarm0's
    // counterpart here, GiftChestAlarm0, spaces 2 to 4 seconds apart.
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round,
                                            QfSpeed() * BuiltinReal(self, other, builtin::random_range, 1, 2)),
        0);
    frame.Line(13);
    // Passed on to DropLoot as it stands, so -1 is what the loot call gets if no player has been
    // recorded.
    Set(self, var::player, -1);
    frame.Line(14);
    // The loot amounts start at zero and are read only at the moment of the drop, so any amounts
    // have to be set before then.
    for (const VariableRefEntry* v : {&var::loot_coins, &var::loot_keys, &var::loot_hearts, &var::loot_items,
                                      &var::loot_artefacts, &var::loot_abilities})
        Set(self, *v, 0);
    return result;
}

ScriptValue* tsl_Script_GiftChestAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_gift_chest;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The alarm arms itself again each time, so the wobbles go on until GiftChestEnd switches it
    // off. At a speed of 60 the wait lies between 120 and 240.
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round,
                                            QfSpeed() * BuiltinReal(self, other, builtin::random_range, 2, 4)),
        0);
    frame.Line(2);
    Set(self, var::delta_image_speed, kWobbleSpeed);
    frame.Line(3);
    // The wobble plays from frame 0 at the speed just set; GiftChestEnd then stops it and puts the
    // chest back on frame 7.
    Set(self, var::image_index, 0);
    return result;
}

ScriptValue* tsl_Script_GiftChestEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_gift_chest;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The sprite tells which animation is over: the opening leaves the chest open, anything else
    // was a wobble and returns it to rest with the alarm still running.
    if (Eq(Get(self, var::sprite_index), kOpening)) {
        frame.Line(2);
        // Without the zero speed the animation would run on from the frame set next.
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, kOpenFrame);
        // Open for good: no more wobbles.
        Set(self, var::delta_alarm, -1, 0);
        return result;
    }
    frame.Line(3);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, kRestFrame);
    return result;
}

ScriptValue* tsl_Script_GiftChestStep(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_gift_chest;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // A wobble that has just reset the frame to 0 holds the drop back until
    // the opening has moved on.
    if (!Eq(Get(self, var::loot_droped), 0) || !Eq(Get(self, var::open), 1) || !Gt(Get(self, var::image_index), 0))
        return result;
    Value r;
    frame.Line(4);
    // Set ahead of the drop, so later steps stop at the test above and the loot, smoke and sound
    // come only once.
    Set(self, var::loot_droped, 1);
    frame.Line(5);
    Value anyDirection;
    // The direction is passed explicitly as undefined instead of as a number, since 0 would be a
    // real angle, pointing right.
    anyDirection->SetUndefined();
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The loot starts up to one whole pixel off the chest on each axis; the smoke below uses the
    // unshifted x and y.
    const double lx = x + BuiltinReal(self, other, builtin::irandom_range, -1, 1);
    const double ly = y + BuiltinReal(self, other, builtin::irandom_range, -1, 1);
    combat::DropLoot(self, other, r,
                     {.coin = Get(self, var::loot_coins), .key = Get(self, var::loot_keys),
                      .heart = Get(self, var::loot_hearts), .item = Get(self, var::loot_items),
                      .artefact = Get(self, var::loot_artefacts), .ability = Get(self, var::loot_abilities),
                      .direction = anyDirection, .speed = kThrowSpeed, .x = lx, .y = ly,
                      .player = Get(self, var::player)});
    frame.Line(6);
    // Drawn once, before the loop, so the limit stays fixed: 3, 4 or 5 puffs.
    const double puffs = BuiltinReal(self, other, builtin::irandom_range, 3, 5);
    for (int32_t i = 0; Lt(i, puffs); ++i) {
        frame.Line(7);
        // Depth -999 puts the smoke in front of the chest, whose own depth is, for example, -121
        // at y 120.
        const int32_t smoke =
            Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, kSmoke));
        SetOf(smoke, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
        // 90 points straight up, so each puff rises at a whole angle between 50 and 130 degrees.
        SetOf(smoke, var::smoke_dir, 90 + BuiltinReal(self, other, builtin::irandom_range, -40, 40));
    }
    frame.Line(8);
    // One of the two opening sounds is picked at random for each chest opened.
    settings::PlaySound(self, other, r,
                        {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_gift_chest_1,
                                              game::sound::snd_gift_chest_2),
                         .priority = 10,
                         .loop = 0,
                         .pitch = -1});
    return result;
}
