// The pop-up enemy's animation end: by the state it is in when a sprite's
// animation passes its last frame, a flinch ends (or holds while frozen), the
// death stops on the remains, the emergers chain coming up, striking, going
// down and hiding, the caster picks its next idle pose and, once its wind-up
// is over, opens the strike or calls it off.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace static_enemy_end {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;  // the walls
constexpr double kEmerger = 1, kCaster = 2, kSpiker = 3, kSpawner = 4;

// The ground emerger's ground piece while it strikes and while it rests.
constexpr double kGroundAttackSprite = game::sprite::s_static_enemy_end_ground_attack;
constexpr double kGroundRestingSprite = game::sprite::s_static_enemy_create_worm_ground_resting;
// The caster's two other idle poses and its strike, the loop that follows the
// wind-up while the lightning is out.
constexpr double kCasterIdleA = game::sprite::s_static_enemy_end_caster_idle_a,
                 kCasterIdleB = game::sprite::s_static_enemy_end_caster_idle_b;
constexpr double kCasterStrikeSprite = game::sprite::s_static_enemy_end_caster_strike;
constexpr double kStrikeSounds[2] = {game::sound::snd_static_enemy_end_strike_1,
                                     game::sound::snd_static_enemy_end_strike_2};
constexpr double kSpikerSinkSound = game::sound::snd_static_enemy_end_spiker_sink;
constexpr double kSoundPriority = 14;

// A lightning point farther than this from the caster is moved back toward it
// in steps of kPointStep, until it stands off the nearest player.
constexpr double kPointReach = 40, kPointStep = 15, kPointClear = 20;
constexpr int kPointMoves = 3;

using effect_common::RandomRange;
using script::Round;
using effect_common::Irandom;
inline bool Exists(CInstance* self, CInstance* other, double id) {
    using namespace script;
    return Ge(id, 0) && Truth(BuiltinReal(self, other, builtin::instance_exists, id));
}
inline void Pose(CInstance* self, double sprite, double speed) {
    script::Set(self, var::sprite_index, sprite);
    script::Set(self, var::delta_image_speed, speed);
}
inline void PlaySound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = -1});
}

void HitEnded(CInstance* self, CInstance* other) {
    using namespace script;
    // Frozen: the flinch holds on its second frame until the thaw restarts it.
    if (Gt(Get(self, var::freeze_time), 0)) {
        Set(self, var::image_index, 1);
        Set(self, var::delta_image_speed, 0);
        return;
    }
    Set(self, var::hit_frame_first, 1);
    Set(self, var::state, game::row::EnemyStaticIdleState);
    const double type = Get(self, var::enemy_type);
    if (Eq(type, kEmerger)) {
        Set(self, var::make_disappear, 1);
    } else if (Eq(type, kCaster)) {
        // A caster hit during its strike loses it; alarm 0 gives the next chance.
        Pose(self, Get(self, var::idle), Get(self, var::enemy_img_idle_spd));
        Set(self, var::image_index, Irandom(self, other, 3));
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * RandomRange(self, other, 0.8, 1.4)), 0);
        Set(self, var::delta_alarm, -1, 1);
        SetOf(int32_t(Get(self, var::lightning)), var::on, 0);
        Set(self, var::can_attack, 0);
        Set(self, var::attack_now, 0);
        Set(self, var::attack_end, 0);
    } else if (Eq(type, 0) || Eq(type, kSpiker) || Eq(type, kSpawner)) {
        Pose(self, Get(self, var::idle), Get(self, var::enemy_img_idle_spd));
    }
}

void IdleEnded(CInstance* self, CInstance* other) {
    using namespace script;
    const double type = Get(self, var::enemy_type);
    if (Eq(type, kEmerger)) {
        const int32_t ground = int32_t(Get(self, var::addition_ground));
        if (Eq(Get(self, var::sprite_index), Get(self, var::appear))) {
            // Up: it strikes from where the emerging left its frame.
            Set(self, var::state, game::row::EnemyStaticAttackState);
            Pose(self, Get(self, var::attack), Get(self, var::enemy_img_attack_spd));
            SetOf(ground, var::sprite_index, kGroundAttackSprite);
        }
        if (Eq(Get(self, var::sprite_index), Get(self, var::disappear))) {
            // Down: it rests hidden until its next emergence.
            Pose(self, Get(self, var::idle), Get(self, var::enemy_img_idle_spd));
            SetOf(ground, var::sprite_index, kGroundRestingSprite);
            const double wait =
                Eq(GetGlobal(var::difficulty), 2) ? RandomRange(self, other, 1, 2.5) : RandomRange(self, other, 1.5, 4);
            Set(self, var::delta_alarm, Round(self, other, QfSpeed() * wait), 0);
        }
    } else if (Eq(type, kCaster)) {
        const double r = Irandom(self, other, 9);
        Set(self, var::sprite_index, Lt(r, 2) ? kCasterIdleA : Lt(r, 4) ? kCasterIdleB : Get(self, var::idle));
    } else if (Eq(type, kSpiker)) {
        const double sprite = Get(self, var::sprite_index);
        if (Eq(sprite, Get(self, var::appear))) {
            Pose(self, Get(self, var::idle), Get(self, var::enemy_img_idle_spd));
            Set(self, var::image_index, 0);
            Set(self, var::invincible, 0);
        } else if (Eq(sprite, Get(self, var::disappear))) {
            // Hidden on the first frame of coming up, the pose the idle state waits
            // in.
            Pose(self, Get(self, var::appear), 0);
            Set(self, var::image_index, 0);
            Set(self, var::depth, -2);
        }
    } else if (Eq(type, kSpawner)) {
        if (Eq(Get(self, var::sprite_index), Get(self, var::attack))) {
            Pose(self, Get(self, var::idle), Get(self, var::enemy_img_idle_spd));
            Set(self, var::image_index, 0);
        }
    }
}

// The lightning point, set beside the target when the attack began, moves
// back toward the caster so that the strike creeps up on the player.
void PointOffPlayer(CInstance* self, CInstance* other) {
    using namespace script;
    double ax = Get(self, var::attack_x), ay = Get(self, var::attack_y);
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Gt(BuiltinReal(self, other, builtin::point_distance, ax, ay, x, y), kPointReach)) return;
    const double target = BuiltinReal(self, other, builtin::instance_nearest, ax, ay, kPlayer);
    // No player at all: nobody to move the point off, so it stays.
    if (!Exists(self, other, target)) return;
    const double tx = GetOf(int32_t(target), var::x), ty = GetOf(int32_t(target), var::y);
    const double d = BuiltinReal(self, other, builtin::point_direction, ax, ay, x, y);
    for (int move = 1; move <= kPointMoves; ++move) {
        ax += BuiltinReal(self, other, builtin::lengthdir_x, kPointStep, d);
        ay += BuiltinReal(self, other, builtin::lengthdir_y, kPointStep, d);
        if (move == kPointMoves) break;
        if (Gt(BuiltinReal(self, other, builtin::point_distance, ax, ay, tx, ty), kPointClear)) break;
    }
    Set(self, var::attack_x, ax);
    Set(self, var::attack_y, ay);
}

void OpenStrike(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_now, 1);
    Pose(self, kCasterStrikeSprite, 0.15);
    Set(self, var::image_index, 0);
    PointOffPlayer(self, other);
    Set(self, var::delta_alarm, QfSpeed() * 3, 1);
    PlaySound(self, other, BuiltinReal(self, other, builtin::choose, kStrikeSounds[0], kStrikeSounds[1]));
    // A permit to sound, while fewer lightnings than the limit hold one. A
    // lightning still fading with its permit keeps that one: a second would
    // be counted and never handed back.
    const double held = GetGlobal(var::jut_lightning_limit);
    const double lightning = Get(self, var::lightning);
    const bool holds = Ge(lightning, 0) && Truth(BuiltinReal(self, other, builtin::instance_exists, lightning)) &&
                       Eq(GetOf(int32_t(lightning), var::can_play_sound), 1);
    if (!holds && Gt(Get(self, var::lightning_sound_limit), held)) {
        SetGlobal(var::jut_lightning_limit, held + 1);
        SetOf(int32_t(lightning), var::can_play_sound, 1);
    }
}

// The caster's wind-up (or a loop of its strike) has ended.
void CasterAttackEnded(CInstance* self, CInstance* other) {
    using namespace script;
    bool blocked = false;
    const double dest = Get(self, var::enemy_dest);
    if (Eq(Get(self, var::attack_now), 0) && Ne(dest, -1)) {
        // A target gone meanwhile is no target: the strike is lost.
        if (!Exists(self, other, dest)) {
            blocked = true;
        } else {
            const int32_t t = int32_t(dest);
            const double wall = BuiltinReal(self, other, builtin::collision_line, Get(self, var::x), Get(self, var::y),
                                            GetOf(t, var::x), GetOf(t, var::y), kLevelObject, 0, 1);
            if (Truth(wall))
                blocked = true;
            else
                OpenStrike(self, other);
        }
    } else {
        blocked = true;
    }
    if (blocked && Eq(Get(self, var::attack_now), 0)) {
        Set(self, var::state, game::row::EnemyStaticIdleState);
        Pose(self, Get(self, var::idle), Get(self, var::enemy_img_idle_spd));
        Set(self, var::image_index, Irandom(self, other, 3));
        Set(self, var::can_attack, 1);
    }
}

void AttackEnded(CInstance* self, CInstance* other) {
    using namespace script;
    const double type = Get(self, var::enemy_type);
    if (Eq(type, kEmerger)) {
        Set(self, var::state, game::row::EnemyStaticIdleState);
        Set(self, var::make_disappear, 1);
    } else if (Eq(type, kSpiker)) {
        Set(self, var::state, game::row::EnemyStaticIdleState);
        Set(self, var::attack_wait, Round(self, other, QfSpeed() * RandomRange(self, other, 0.5, 2)));
        if (Eq(Get(self, var::make_disappear), 1)) {
            Set(self, var::make_disappear, 0);
            Pose(self, Get(self, var::disappear), Get(self, var::enemy_img_disappear_spd));
            Set(self, var::image_index, 0);
            Set(self, var::invincible, 1);
            PlaySound(self, other, kSpikerSinkSound);
        } else {
            Pose(self, Get(self, var::idle), Get(self, var::enemy_img_idle_spd));
            Set(self, var::image_index, Irandom(self, other, 3));
        }
    } else if (Eq(type, kCaster)) {
        CasterAttackEnded(self, other);
    }
}

}  // namespace static_enemy_end

ScriptValue* tsl_Script_EnemyStaticEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace static_enemy_end;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Read once: a branch that moves the enemy on does not lead into another.
    const double state = Get(self, var::state);
    if (Eq(state, game::row::EnemyStaticHitState)) {
        frame.Line(1);
        HitEnded(self, other);
    } else if (Eq(state, game::row::EnemyStaticDieState)) {
        // The remains keep the death's second frame for the rest of the level.
        frame.Line(2);
        Set(self, var::image_index, 1);
        Set(self, var::delta_image_speed, 0);
    } else if (Eq(state, game::row::EnemyStaticIdleState)) {
        frame.Line(3);
        IdleEnded(self, other);
    } else if (Eq(state, game::row::EnemyStaticAttackState)) {
        frame.Line(4);
        AttackEnded(self, other);
    }
    return result;
}
