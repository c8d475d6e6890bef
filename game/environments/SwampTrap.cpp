// The swamp's spike trap: a plate on the floor grid with its spikes drawn over
// it. A living player's feet or a living enemy on the plate set it off: the
// spikes warn, shoot up 0.7 s later, hurt whoever stands on the plate in every
// step for a second, and sink. All its timing is delta alarms, so a pause
// holds the cycle where it is.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace swamp_trap {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kSpikes = game::object::o_swamp_trap_spikes;
constexpr double kPlates[4] = {game::sprite::s_swamp_trap_plates_1, game::sprite::s_swamp_trap_plates_2,
                               game::sprite::s_swamp_trap_plates_3, game::sprite::s_swamp_trap_plates_4};
constexpr double kIcon = game::sprite::s_killedby_trap;    // what hurt the player, in the death notes
constexpr double kFeet = 8;       // the top of a player's box is no foot
constexpr double kWarnSeconds = 0.7;
constexpr double kUpSeconds = 1;
constexpr double kSoundPriority = 15;
constexpr double kUpSounds[3] = {game::sound::snd_swamp_trap_up_1, game::sound::snd_swamp_trap_up_2,
                                 game::sound::snd_swamp_trap_up_3};
constexpr double kDownSounds[3] = {game::sound::snd_swamp_trap_down_1, game::sound::snd_swamp_trap_down_2,
                                   game::sound::snd_swamp_trap_down_3};
constexpr double kDamage = 1, kKnock = 2, kKnockFade = 0.1;
constexpr double kEnemyDamageAlarm = 1;
constexpr double kNoone = -4;

// Spikes frames: down, warning, up.
constexpr double kDown = 0, kWarning = 1, kUp = 2;

inline double Id(const CInstance* i) { return double(i->id); }

// The player's box without its top: only feet stand on the plate.
inline bool FeetOnPlate(CInstance* p, CInstance* other, double trap) {
    using namespace script;
    const double hit = BuiltinReal(p, other, builtin::collision_rectangle, Get(p, var::bbox_left),
                                   Get(p, var::bbox_top) + kFeet, Get(p, var::bbox_right), Get(p, var::bbox_bottom),
                                   trap, 0, 1);
    return !Eq(hit, kNoone);
}

inline bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

inline void SetSpikesFrame(CInstance* self, double frame) {
    const double spikes = script::Get(self, var::spikes);
    // The generator may sweep the spikes away with the plate.
    if (spikes >= 100000) script::SetOf(Real_ToInt32(spikes), var::image_index, frame);
}

inline void Sound(CInstance* self, CInstance* other, const double (&sounds)[3]) {
    using namespace script;
    Value r;
    const double sound = BuiltinReal(self, other, builtin::choose, sounds[0], sounds[1], sounds[2]);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
}

// A living player's feet or the one living enemy instance_place finds.
bool SomebodyOn(CInstance* self, CInstance* other) {
    using namespace script;
    bool on = false;
    const double trap = Id(self);
    if (Exists(self, other, kPlayer)) {
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, kPlayer, [&] {
            if (FeetOnPlate(s, o, trap) && Gt(Get(s, var::player_lives), 0)) on = true;
        });
    }
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (Exists(self, other, kEnemy) && Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, kEnemy))) {
        const double e = BuiltinReal(self, other, builtin::instance_place, x, y, kEnemy);
        CInstance* enemy = e >= 100000 ? InstanceHash::Find(Real_ToInt32(e)) : nullptr;
        if (enemy && Gt(Get(enemy, var::enemy_lives), 0)) on = true;
    }
    return on;
}

// An enemy in the hit state is hurt only while frozen, any other only while not.
inline bool EnemyMayBeHurt(CInstance* e) {
    using namespace script;
    if (!Gt(Get(e, var::enemy_lives), 0) || !Eq(Get(e, var::damage_alarm_on), 0) || !Eq(Get(e, var::invincible), 0))
        return false;
    const bool hitState = Eq(Get(e, var::state), game::row::EnemyHitState);
    const double freeze = Get(e, var::freeze_time);
    return hitState ? Gt(freeze, 0) : Le(freeze, 0);
}

// Everybody on the raised spikes, in every step they stand there; their own
// protection after a hit spaces the hits.
void Hurt(CInstance* self, CInstance* other) {
    using namespace script;
    const double trap = Id(self), tx = Get(self, var::x), ty = Get(self, var::y);
    Value r;
    if (Exists(self, other, kEnemy)) {
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, kEnemy, [&] {
            const double ex = Get(s, var::x), ey = Get(s, var::y);
            if (!Truth(BuiltinReal(s, o, builtin::place_meeting, ex, ey, trap)) || !EnemyMayBeHurt(s)) return;
            const double dir = BuiltinReal(s, o, builtin::point_direction, ex, ey, tx, ty);
            combat::HitEnemy(s, o, r,
                             {.enemy = Id(s), .damage = kDamage, .knock = kKnock, .fade = kKnockFade, .direction = dir,
                              .alarm_on = kEnemyDamageAlarm, .attacker = -1});
        });
    }
    Value name, sprite;
    Read(self, var::show_name.slot, *name);
    Read(self, var::show_sprite.slot, *sprite);
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kPlayer, [&] {
        if (!FeetOnPlate(s, o, trap) || !Gt(Get(s, var::player_lives), 0) || !Eq(Get(s, var::invincible), 0)) return;
        const double dir = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y), tx, ty);
        combat::HitPlayer(s, o, r,
                          {.target = Id(s), .damage = kDamage, .knock = kKnock, .fade = kKnockFade, .direction = dir,
                           .cause = trap, .killed_by_name = name, .killed_by_sprite = sprite, .attacker = -1});
    });
}

}  // namespace swamp_trap

ScriptValue* tsl_Script_SwampTrapCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_trap;
    result->SetReal(0.0);
    Frame frame(__func__);
    script::StartPausable(self, other, frame, 2);
    frame.Line(3);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, kPlates[0], kPlates[1], kPlates[2],
                                             kPlates[3]));
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    // Held from the start: the delta end step stops the frames only after the
    // first frame would have turned the plate to its raised look.
    Set(self, var::image_speed, 0);
    frame.Line(4);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double spikes = BuiltinReal(self, other, builtin::instance_create_depth, x, y, 8 - y, kSpikes);
    Set(self, var::spikes, spikes);
    frame.Line(5);
    if (CInstance* sp = spikes >= 100000 ? InstanceHash::Find(Real_ToInt32(spikes)) : nullptr) {
        Set(sp, var::image_index, kDown);
        Set(sp, var::delta_image_speed, 0);
        // The spikes have no delta end step to hold their frames: the plate
        // alone turns them.
        Set(sp, var::image_speed, 0);
    }
    frame.Line(6);
    Set(self, var::spikes_set, 0);
    Set(self, var::can_damage, 0);
    frame.Line(7);
    Value texts, name;
    ReadGlobal(var::lan_map.slot, *texts);
    Builtin(self, other, name, builtin::ds_map_find_value, texts, "traps");
    Write(self, var::show_name.slot, *name);
    Set(self, var::show_sprite, kIcon);
    return result;
}

ScriptValue* tsl_Script_SwampTrap(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_trap;
    result->SetReal(0.0);
    Frame frame(__func__);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::spikes_set), 0) && SomebodyOn(self, other)) {
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * kWarnSeconds), 0);
        SetSpikesFrame(self, kWarning);
        Set(self, var::spikes_set, 1);
    }
    frame.Line(4);
    if (Eq(Get(self, var::can_damage), 1)) Hurt(self, other);
    return result;
}

ScriptValue* tsl_Script_SwampTrapAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_trap;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    SetSpikesFrame(self, kUp);
    Set(self, var::image_index, 1);
    frame.Line(2);
    Set(self, var::can_damage, 1);
    frame.Line(3);
    Set(self, var::delta_alarm, Seconds(kUpSeconds), 1);
    frame.Line(4);
    Sound(self, other, kUpSounds);
    return result;
}

ScriptValue* tsl_Script_SwampTrapAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_trap;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    Set(self, var::image_index, 0);
    SetSpikesFrame(self, kDown);
    frame.Line(2);
    Set(self, var::spikes_set, 0);
    Set(self, var::can_damage, 0);
    frame.Line(3);
    Sound(self, other, kDownSounds);
    return result;
}
