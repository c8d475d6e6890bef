// The rock the red forest boss throws: it rises out of sight while its
// shadow creeps after a player, falls onto the shadow after a while and
// either shatters on whoever stands there or sticks in the ground.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/RedForestBossPieces.h"

namespace redforest_projectile {

using namespace redforest_pieces;
using effect_common::IrandomRange;

constexpr int32_t kPlayer = effect_common::kPlayer;
constexpr double kOutOfSight = -50;   // above the room's top edge
constexpr double kFalling = game::sprite::s_redforest_boss_projectile_falling;
constexpr double kNear = 30;          // within it the shadow creeps slower
constexpr double kFollow = 1.6, kFollowNear = 1.07;

inline double Find(CInstance* self, CInstance* other, double n) {
    return script::BuiltinReal(self, other, builtin::instance_find, kPlayer, n);
}

// Whom the shadow follows: with several players one picked at random while
// all stand, else the first one standing; with one player (or all down) the
// one nearest the boss. No player at all gives noone.
inline double Target(CInstance* self, CInstance* other, double bx, double by) {
    using namespace script;
    double target = -1;
    if (Gt(GetGlobal(var::players), 1)) {
        const double n = effect_common::Count(self, other, kPlayer);
        int32_t down = 0;
        for (int32_t i = 0; Lt(i, n); ++i)
            if (!Gt(GetOf(int32_t(Find(self, other, i)), var::player_lives), 0)) ++down;
        if (down > 0) {
            for (int32_t i = 0; Lt(i, n); ++i) {
                const double p = Find(self, other, i);
                if (Gt(GetOf(int32_t(p), var::player_lives), 0)) {
                    target = p;
                    break;
                }
            }
        } else {
            target = Find(self, other, effect_common::Irandom(self, other, n - 1));
        }
        if (Eq(target, -1)) target = BuiltinReal(self, other, builtin::instance_nearest, bx, by, kPlayer);
    } else {
        target = BuiltinReal(self, other, builtin::instance_nearest, bx, by, kPlayer);
    }
    return target;
}

// The shadow creeps after its player, or snaps onto the player once within
// a step's reach; near the player it creeps slower from the next step on. A
// rock whose player is gone keeps its shadow where it is.
inline void Creep(CInstance* self, CInstance* other, double shadowX, double shadowY, double d) {
    using namespace script;
    const double target = Get(self, var::seek_player);
    if (!effect_common::Live(self, other, target)) return;
    const double px = GetOf(int32_t(target), var::x), py = GetOf(int32_t(target), var::y);
    const double gap = BuiltinReal(self, other, builtin::point_distance, shadowX, shadowY, px, py);
    const double follow = Get(self, var::spd_follow);
    if (Gt(gap, follow)) {
        const double dir = BuiltinReal(self, other, builtin::point_direction, shadowX, shadowY, px, py);
        Set(self, var::real_x, Get(self, var::real_x) + BuiltinReal(self, other, builtin::lengthdir_x, follow * d, dir));
        Set(self, var::real_y, Get(self, var::real_y) + BuiltinReal(self, other, builtin::lengthdir_y, follow * d, dir));
    } else {
        Set(self, var::real_x, px);
        Set(self, var::real_y, py);
    }
    Set(self, var::spd_follow, Lt(gap, kNear) ? kFollowNear : kFollow);
}

// On a player: it breaks, hurting whoever stands under it.
inline void Shatter(CInstance*& self, CInstance*& other, double x, double y) {
    using namespace script;
    const double damage = 2 * GetGlobal(var::mp_enemies_damage);
    HitPlayersUnder(self, other, self, damage,
                    [](CInstance* p) { return effect_common::Irandom(p, p, 360); });
    Parts(self, other, IrandomRange(self, other, 4, 6), x, y);
    Smoke(self, other, IrandomRange(self, other, 5, 7), x, y, 0.3, 0.6);
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.2);
    settings::PlayNewSound(self, other,
                           {.sound = game::sound::snd_redforest_boss_projectile_shatter, .priority = 14, .pitch = -1});
}

// On the ground: it stays there as a stump.
inline void Stick(CInstance* self, CInstance* other, double x, double y) {
    using namespace script;
    effect_common::Create(self, other, x, y - 4, Get(self, var::depth), kStuck);
    Smoke(self, other, IrandomRange(self, other, 4, 5), x, y, 0.5, 1);
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    const double sound =
        BuiltinReal(self, other, builtin::choose, double(game::sound::snd_redforest_boss_projectile_stick),
                    double(game::sound::snd_redforest_boss_projectile_stick_2),
                    double(game::sound::snd_redforest_boss_projectile_stick_3));
    settings::PlayNewSound(self, other, {.sound = sound, .priority = 14, .pitch = -1});
}

inline void Land(CInstance*& self, CInstance*& other, script::Frame& frame) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(20);
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, double(kPlayer))))
        Shatter(self, other, x, y);
    else
        Stick(self, other, x, y);
    frame.Line(21);
    const double shadow = Get(self, var::shadow);
    effect_common::Destroy(self, other);
    if (effect_common::Live(self, other, shadow))
        With(self, other, int32_t(shadow), [&] { effect_common::Destroy(self, other); });
}

}  // namespace redforest_projectile

ScriptValue* tsl_Script_RedForestBossProjectileCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**) {
    using namespace script;
    using namespace redforest_projectile;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame, 1);
    frame.Line(3);
    // Thrown by the boss: its shadow starts under the boss, not under the
    // rock (with no boss, under the rock).
    double bx = Get(self, var::x), by = Get(self, var::y);
    if (CInstance* boss = Boss(self, other)) {
        bx = Get(boss, var::x);
        by = Get(boss, var::y);
    }
    Set(self, var::seek_player, Target(self, other, bx, by));
    frame.Line(5);
    Set(self, var::shadow, effect_common::Create(self, other, bx, by, 0, kProjectileShadow));
    frame.Line(6);
    Set(self, var::going_up, 1);
    Set(self, var::spd_up, 6);
    Set(self, var::spd_down, 8);
    Set(self, var::spd_follow, kFollow);
    Set(self, var::real_x, bx);
    Set(self, var::real_y, by);
    Set(self, var::current_hight, 190);
    Set(self, var::stop, 0);
    Set(self, var::can_move_down, 0);
    return result;
}

ScriptValue* tsl_Script_RedForestBossProjectile(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace redforest_projectile;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (!Eq(Get(self, var::stop), 0)) return result;
    if (Eq(Get(self, var::going_up), 1)) {
        frame.Line(4);
        const double y = Get(self, var::y) - Get(self, var::spd_up) * d;
        Set(self, var::y, y);
        if (Lt(y, kOutOfSight)) {
            Set(self, var::going_up, 0);
            Set(self, var::sprite_index, kFalling);
            const double wait = BuiltinReal(self, other, builtin::round,
                                            QfSpeed() * effect_common::RandomRange(self, other, 1, 1.5));
            Set(self, var::delta_alarm, wait, 0);
        }
        return result;
    }
    frame.Line(10);
    // The shadow's place is where the last step left it.
    const double shadow = Get(self, var::shadow);
    const bool hasShadow = effect_common::Live(self, other, shadow);
    const double sx = hasShadow ? GetOf(int32_t(shadow), var::x) : Get(self, var::real_x);
    const double sy = hasShadow ? GetOf(int32_t(shadow), var::y) : Get(self, var::real_y);
    Creep(self, other, sx, sy, d);
    frame.Line(12);
    const double realX = Get(self, var::real_x), realY = Get(self, var::real_y);
    if (Eq(Get(self, var::can_move_down), 1)) {
        const double fall = Get(self, var::spd_down) * d;
        double height = Get(self, var::current_hight);
        if (Le(height - fall, 0)) {
            height = 0;
            Set(self, var::stop, 1);
        } else {
            height -= fall;
        }
        Set(self, var::current_hight, height);
        frame.Line(13);
        Set(self, var::x, realX);
        Set(self, var::y, realY - height);
        Set(self, var::depth, -realY - 3);
    }
    frame.Line(14);
    if (hasShadow) {
        SetOf(int32_t(shadow), var::x, realX);
        SetOf(int32_t(shadow), var::y, realY);
    }
    frame.Line(15);
    if (Eq(Get(self, var::stop), 1)) Land(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_RedForestBossProjectileAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::can_move_down, 1);
    return result;
}
