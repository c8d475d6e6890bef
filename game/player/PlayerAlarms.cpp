// The player's nine alarms: each closes a timed episode that other player
// code opens (the hit state, run dust, the ability cooldown, the end
// teleport, the entry jump with the level's start effects, invincibility,
// the blink, the ability object's life and the splitter's chain).
#include <cmath>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// Handles what happens when a player's countdown runs out, mostly by setting instance fields that
// mark a phase as over. Alarm 4 is a small state machine on image_index; at its landing stage it
// runs FreeEnemies, Anomaly and PocketGhosts in turn. Alarm 8 is a loop spread over time: it runs
// Split as one enemy, lowers splitter_enm_num and arms itself again while any count is left.
// Nothing is kept between calls except in instance fields and script globals, and each script sets
// its result to 0 before it can return.
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kDuplicateEnemy = game::object::o_duplicate_enemy;
constexpr int32_t kDuplicateGlow = game::object::o_duplicate_enemy_glow;
constexpr int32_t kDuplicatePart = game::object::o_duplicate_enemy_part;
constexpr int32_t kFreeEnemies = game::object::o_free_enemies;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kPocketGhost = game::object::o_artefact_pocket_ghost;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;

constexpr double kMoveState = game::row::PlayerMoveState;
constexpr double kDieState = game::row::PlayerDieState;
// A value of the skin field, equal to the bluebird's place in the Hero enumeration of
// HeroStats.cpp; the two have to change together.
constexpr double kBluebird = 2;
// This and kShop are compared with level_location.
constexpr double kBossLevel = 1;
constexpr double kShop = 2;

constexpr double kReadySound = game::sound::snd_player_alarms_ready;
constexpr double kSplitSound = game::sound::snd_enemy_copy_and_bomb_make;
constexpr double kBaitNotice = game::sprite::s_bait_picture;
constexpr double kDamageLabel = game::sprite::s_player_alarms_damage_label;
constexpr double kReloadLabel = 2950;
constexpr double kSpeedLabel = 2951;
constexpr double kAnomalyNotice = game::sprite::s_anomaly_picture;

// The room's edges that pocket ghosts come in from.
constexpr double kRoomRight = 544, kRoomBottom = 334;

// Script fields hold instance ids as doubles, while SetOf, GetOf and With are given an int32_t.
int32_t Id(double v) { return Real_ToInt32(v); }

// A repeat count as the script language takes one: the whole part, none below 1.
int32_t Times(double n) { return n >= 1 ? Real_ToInt32(std::trunc(n)) : 0; }

// Four seconds of a notice in the player's side of the items overlay.
void Notice(CInstance* self, CInstance* other, double sprite) {
    using namespace script;
    Value r;
    effects::SendToItemsEffect(
        self, other, r,
        {.side = Get(self, var::story_id), .sprite = sprite, .number = 0, .duration = 4 * QfSpeed(), .merge = 0});
}

// Landing, step 4: the enemies are let loose once per level.
void FreeEnemies(CInstance* self, CInstance* other) {
    using namespace script;
    // With several players each landing comes here; once the flag is set, later ones change
    // nothing.
    if (!Eq(GetGlobal(var::free_enemies), 0)) return;
    const double location = GetGlobal(var::level_location);
    // The shop only raises the flag and makes no o_free_enemies instance.
    if (Eq(location, kShop)) {
        SetGlobal(var::free_enemies, 1);
        return;
    }
    // On other levels the flag may still be 0 when the next player lands, so this test keeps a
    // second instance from being made while the first exists.
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kFreeEnemies))) {
        Value r;
        Builtin(self, other, r, builtin::instance_create_depth, 10, 10, 0, kFreeEnemies);
    }
    if (Eq(location, kBossLevel)) SetGlobal(var::free_enemies, 1);
}

// Landing, step 6: the anomaly artefact's one penalty, its label and notice.
void Anomaly(CInstance* self, CInstance* other, int32_t n) {
    using namespace script;
    const double count = GetGlobal(var::artefact_anomaly, n);
    if (!(Gt(Get(self, var::player_lives), 0) && Gt(count, 0))) return;
    // Height of the label above the player: 28 pixels with more than one player, otherwise 15.
    const double h = Gt(GetGlobal(var::players), 1) ? 28 : 15;
    // irandom includes its upper bound, so 0, 1 and 2 are equally likely: damage, speed and
    // reload. One draw serves all repeats, so a count of 3 applies the same penalty three times.
    const double r = BuiltinReal(self, other, builtin::irandom, 2);
    const int32_t times = Times(count);
    double label = kDamageLabel;
    if (Eq(r, 1)) {
        label = kSpeedLabel;
        for (int32_t k = 0; k < times; ++k) {
            // The limit is tested before the cut, so the last cut may end below it: 0.11 becomes
            // 0.0935, and further repeats are skipped.
            if (!Gt(GetGlobal(var::artefact_mp_player_speed, n), 0.1)) continue;
            SetGlobal(var::artefact_mp_player_speed, GetGlobal(var::artefact_mp_player_speed, n) * 0.85, n);
            // CreateSpeeds has already multiplied the modifier into these three fields, so they
            // are cut by the same factor; otherwise the penalty would not show in them on this
            // level. A count of 2 takes a speed of 2 to 1.7, then 1.445.
            for (const VariableRefEntry* v : {&var::player_speed, &var::player_acc, &var::player_deacc})
                Set(self, *v, Get(self, *v) * 0.85);
        }
    } else if (Eq(r, 2)) {
        label = kReloadLabel;
        // The reload factor grows without a limit here: a count of 2 takes 1 to 1.2, then 1.44.
        for (int32_t k = 0; k < times; ++k)
            SetGlobal(var::artefact_mp_reload_time, GetGlobal(var::artefact_mp_reload_time, n) * 1.2, n);
    } else {
        // As with speed, the limit is tested before each cut, here at 0.05.
        for (int32_t k = 0; k < times; ++k)
            if (Gt(GetGlobal(var::artefact_mp_give_damage, n), 0.05))
                SetGlobal(var::artefact_mp_give_damage, GetGlobal(var::artefact_mp_give_damage, n) * 0.85, n);
    }
    // The label and the notice appear even when the limits above let no cut through.
    const double view = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                    Get(self, var::y) - h, -1001, kGunView);
    SetOf(Id(view), var::sprite_index, label);
    Notice(self, other, kAnomalyNotice);
}

// Landing, step 7: pocket ghosts come in from the room's edges and follow the player.
void PocketGhosts(CInstance* self, CInstance* other, int32_t n) {
    using namespace script;
    double g = GetGlobal(var::artefact_pocket_ghost, n);
    // Run kind 3 with challenge 3 adds three ghosts, so they come even to a player without the
    // artefact.
    if (Eq(GetGlobal(var::run), 3) && Eq(GetGlobal(var::challenge), 3)) g += 3;
    if (!(Gt(g, 0) && Gt(Get(self, var::player_lives), 0) && !Eq(GetGlobal(var::level_location), kShop))) return;
    const int32_t times = Times(g);
    for (int32_t k = 0; k < times; ++k) {
        // 0 and 1 pick the top or bottom edge at a random x, 2 and 3 the left or right edge at a
        // random y.
        const double side = BuiltinReal(self, other, builtin::irandom, 3);
        double gx, gy;
        if (Lt(side, 2)) {
            gx = BuiltinReal(self, other, builtin::irandom_range, 0, kRoomRight);
            gy = BuiltinReal(self, other, builtin::choose, 0, kRoomBottom);
        } else {
            gx = BuiltinReal(self, other, builtin::choose, 0, kRoomRight);
            gy = BuiltinReal(self, other, builtin::irandom_range, 0, kRoomBottom);
        }
        const double ghost = BuiltinReal(self, other, builtin::instance_create_depth, gx, gy, -600, kPocketGhost);
        // self is the landing player, so each player's ghosts follow their own owner.
        SetOf(Id(ghost), var::follow, double(self->id));
    }
}

// The splitter, step 2: as the enemy e, one copy that is never split again,
// knocked aside, counted, with its effects and sound.
void Split(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    // Inside With, self is the enemy being copied. instance_create_depth runs the new instance's
    // Create event before it returns, so the type has to be on the generator first.
    SetOf(kLevelGenerator, var::enemy_type, Get(self, var::enemy_type));
    const double ex = Get(self, var::x), ey = Get(self, var::y), edepth = Get(self, var::depth);
    const double d = BuiltinReal(self, other, builtin::instance_create_depth, ex, ey, 0, kEnemy);
    // PlayerAlarm8 splits only enemies whose first_gen is 1, so this 0 keeps the chain from
    // copying copies.
    SetOf(Id(d), var::first_gen, 0);
    const double dir = BuiltinReal(self, other, builtin::irandom, 359);
    // A hit of 0 damage, used for its knock in a random direction, as the copy starts at the very
    // spot of the enemy it came from.
    combat::HitEnemy(
        self, other, r,
        {.enemy = d, .damage = 0, .knock = 3, .fade = 0.1, .direction = dir, .alarm_on = 1, .attacker = -1});
    SetGlobal(var::enemies_count, GetGlobal(var::enemies_count) + 1);
    // Lower depths are drawn in front, so the effect covers the enemy by 3.
    const double dup = BuiltinReal(self, other, builtin::instance_create_depth, ex, ey, edepth - 3, kDuplicateEnemy);
    SetOf(Id(dup), var::delta_image_speed, 0.3);
    // irandom_range includes both ends: 8 to 12 parts.
    const int32_t parts = Times(BuiltinReal(self, other, builtin::irandom_range, 8, 12));
    for (int32_t k = 0; k < parts; ++k)
        Builtin(self, other, r, builtin::instance_create_depth, ex, ey, edepth - 3, kDuplicatePart);
    Builtin(self, other, r, builtin::instance_create_depth, ex, ey, -14000, kDuplicateGlow);
    settings::PlayNewSound(self, other, r, {.sound = kSplitSound, .priority = 13, .pitch = 0});
}

}  // namespace

// Ends the hit state: the gun shows again and the player returns to the move state.
ScriptValue* tsl_Script_PlayerAlarm(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The die state keeps the gun hidden and keeps running.
    if (Eq(Get(self, var::state), kDieState)) return result;
    frame.Line(1);
    SetOf(Id(Get(self, var::player_gun)), var::visible, 1);
    frame.Line(2);
    Set(self, var::hitpoint_frame, 0);
    Set(self, var::hitpoint_size, 1);
    frame.Line(3);
    Set(self, var::state, kMoveState);
    frame.Line(4);
    // Back to the value Create gives it, ready for the next hit.
    Set(self, var::hit_first_frame, 1);
    return result;
}

// Sets run_dust back to 1, its value at creation.
ScriptValue* tsl_Script_PlayerAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, var::run_dust, 1);
    return result;
}

// Marks the ability ready, resets its icon, and then lets the bait artefact hurt its owner.
ScriptValue* tsl_Script_PlayerAlarm2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Set(self, var::ability_available, 1);
    Set(self, var::ab_ready, 1);
    Set(self, var::ab_icon_alpha, 1);
    Set(self, var::ab_icon_scale, 1);
    Set(self, var::ab_icon_scale_spd, 0.1);
    frame.Line(2);
    // The ready sound plays only while t_on is 0.
    if (Eq(GetGlobal(var::t_on), 0))
        settings::PlayNewSound(self, other, r, {.sound = kReadySound, .priority = -20, .pitch = -1});
    frame.Line(3);
    const int32_t n = Id(Get(self, var::player_number));
    const double bait = GetGlobal(var::artefact_bait, n);
    const bool bluebird = Eq(Get(self, var::skin), kBluebird);
    // The bait never takes a hero's last hit point (the bluebird's test is on its maximum).
    const bool spare = bluebird ? Gt(Get(self, var::player_lives_max), 1) : Gt(Get(self, var::player_lives), 1);
    if (Gt(bait, 0) && spare) {
        const double me = double(self->id);
        const double dir = BuiltinReal(self, other, builtin::irandom, 359);
        // The player is both target and cause of this hit; the damage is the bait count, with no
        // knock.
        combat::HitPlayer(self, other, r,
                          {.target = me, .damage = bait, .knock = 0, .fade = 0.1, .direction = dir, .cause = me,
                           .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
        Notice(self, other, kBaitNotice);
    }
    return result;
}

// Raises teleport_appear, which Create leaves at 0.
ScriptValue* tsl_Script_PlayerAlarm3(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, var::teleport_appear, 1);
    return result;
}

// Acts by image_index: 0 and 1 are the stages before the jump, 3 is the landing. With any other
// image, such as 2, the alarm passes without effect.
ScriptValue* tsl_Script_PlayerAlarm4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double image = Get(self, var::image_index);
    if (Eq(image, 0)) {
        frame.Line(1);
        Set(self, var::image_index, 1);
        // Arms this same alarm again for a quarter of a second, rounded to whole steps: 15 at 60
        // steps a second.
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.25), 4);
    } else if (Eq(image, 1)) {
        // The alarm is not armed again here, so the landing stage needs a new start of alarm 4
        // once the image is 3.
        frame.Line(2);
        Set(self, var::image_index, 2);
        Set(self, var::jump_speed, 0.1);
    } else if (Eq(image, 3)) {
        // Landed: the gun and crosshair show, the player may fight, the level starts.
        frame.Line(3);
        const int32_t gun = Id(Get(self, var::player_gun));
        SetOf(gun, var::visible, 1);
        SetOf(gun, var::x, Get(self, var::x) + 3);
        SetOf(gun, var::y, Get(self, var::y) + 3);
        SetOf(Id(Get(self, var::crosshair)), var::visible, 1);
        Set(self, var::player_ready_to_fight, 1);
        frame.Line(4);
        FreeEnemies(self, other);
        frame.Line(5);
        // Ends the protection that Create gives a story player for the time of the entry.
        Set(self, var::invincible, 0);
        const int32_t n = Id(Get(self, var::player_number));
        frame.Line(6);
        Anomaly(self, other, n);
        frame.Line(7);
        PocketGhosts(self, other, n);
    }
    return result;
}

// Ends invincibility and its blinking together, so the two cannot disagree after this alarm.
ScriptValue* tsl_Script_PlayerAlarm5(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, var::invincible, 0);
    script::Set(self, var::player_blink, 0);
    return result;
}

// Puts player_set_blink back to its value at creation.
ScriptValue* tsl_Script_PlayerAlarm6(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, var::player_set_blink, 1);
    return result;
}

// Restores ability_shoot_fast and removes the ability's object, if there is one.
ScriptValue* tsl_Script_PlayerAlarm7(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::ability_shoot_fast, 1);
    frame.Line(2);
    const double object = Get(self, var::ability_object);
    if (!Eq(object, -1)) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy, object);
        // -1 means no object; without this reset a later alarm would try to destroy the old id
        // again.
        Set(self, var::ability_object, -1);
    }
    return result;
}

// One link of the splitter's chain. With the player dead or no enemy left it returns before arming
// the alarm again, so the chain stops there with its count unchanged.
ScriptValue* tsl_Script_PlayerAlarm8(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (!(Gt(Get(self, var::player_lives), 0) && Truth(BuiltinReal(self, other, builtin::instance_exists, kEnemy))))
        return result;
    frame.Line(1);
    // instance_find counts from 0, so a count of 3 looks at enemies 2, 1 and 0 over three alarms.
    // The max keeps a count of 0 from giving -1.
    const double index = BuiltinReal(self, other, builtin::max, 0, Get(self, var::splitter_enm_num) - 1);
    const double e = BuiltinReal(self, other, builtin::instance_find, kEnemy, index);
    frame.Line(2);
    // Dead enemies and copies are passed over; the count still goes down.
    if (!Eq(e, kNoInstance) && Gt(GetOf(Id(e), var::enemy_lives), 0) && Eq(GetOf(Id(e), var::first_gen), 1))
        With(self, other, Id(e), [&] { Split(self, other); });
    frame.Line(3);
    // Lowered outside the test above, so an enemy that is passed over still uses up its turn and
    // the chain is sure to end.
    Set(self, var::splitter_enm_num, Get(self, var::splitter_enm_num) - 1);
    if (Gt(Get(self, var::splitter_enm_num), 0)) {
        const double wait = BuiltinReal(self, other, builtin::random_range, 0.13, 0.25);
        // The next link comes after 0.13 to 0.25 seconds, about 8 to 15 steps at 60 steps a
        // second, so the copies appear one after another.
        Set(self, var::delta_alarm, wait * QfSpeed(), 8);
    }
    return result;
}
