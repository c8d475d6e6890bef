// The swamp boss's attack state: one pass is one attack. The boss picks the
// zit spray or the tongue, winds up, opens its mouth, performs the pattern
// and closes its mouth; the animation end then chooses the next state.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/SwampBossTongueAttack.h"

namespace swamp_boss_attack {

namespace var = game::var;
namespace builtin = game::builtin;

// The pattern of a later attack: zit sprays at most L in a row, a second
// tongue attack due at or below 45 % of the hit points, and no zit spray
// while more than five enemies are alive.
inline void ChooseLater(CInstance* self, CInstance* other) {
    using namespace script;
    const double longest = Lt(Get(self, var::boss_level), 2) ? 2 : 3;
    const double full = Get(self, var::boss_lives_full);
    const bool second = Le(Get(self, var::boss_lives), std::floor(full * 0.45)) &&
                        Lt(Get(self, var::attack_tongue_count), 2);
    const bool crowded = Gt(GetGlobal(var::enemies_count) - GetGlobal(var::enemies_dead), 5);
    const double zits = Get(self, var::attack_zit_count);
    bool zit = false;
    if (!crowded) {
        if (Lt(zits, 1) && !second) {
            zit = true;
        } else {
            // Drawn whenever rule 1 did not decide, before the other tests.
            const bool draw = Lt(effect_common::Irandom(self, other, 99), 40);
            zit = draw && Lt(zits, longest) && !second;
        }
    }
    if (zit) {
        Set(self, var::attack_type, 1);
        Set(self, var::attack_zit_count, zits + 1);
        return;
    }
    Set(self, var::attack_type, 0);
    if (!second) Set(self, var::attack_tongue_count, 0);
    Set(self, var::attack_tongue_count, Get(self, var::attack_tongue_count) + 1);
    Set(self, var::attack_zit_count, 0);
}

// The first attack of the boss goes by its level: 75 % tongue at level 1,
// 50 % at level 2, always the tongue later on (no draw).
inline void ChooseFirst(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_first_time, 0);
    const double level = Get(self, var::boss_level);
    bool tongue = true;
    if (Eq(level, 1)) tongue = Gt(effect_common::Irandom(self, other, 99), 24);
    else if (Eq(level, 2)) tongue = Gt(effect_common::Irandom(self, other, 99), 49);
    if (tongue) {
        Set(self, var::attack_type, 0);
        Set(self, var::attack_tongue_count, Get(self, var::attack_tongue_count) + 1);
    } else {
        Set(self, var::attack_type, 1);
        Set(self, var::attack_zit_count, Get(self, var::attack_zit_count) + 1);
    }
}

inline void Choice(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(3);
    Set(self, var::attack_cycle, 1);
    frame.Line(4);
    if (Eq(Get(self, var::attack_first_time), 1)) ChooseFirst(self, other);
    else ChooseLater(self, other);
    frame.Line(5);
    double hold = QfSpeed();
    if (Ne(Get(self, var::attack_type), 0)) {
        Set(self, var::sprite_index, kZitPoseSprite);
    } else {
        Set(self, var::sprite_index, kTonguePoseSprite);
        hold = QfSpeed() * 1.5;
        // The logs wobble as the tongue attack is announced.
        SetOf(kLog, var::delta_image_speed, 0.2);
    }
    frame.Line(6);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::delta_alarm, hold, 1);
    frame.Line(7);
    Value r;
    settings::PlayNewSound(self, other, r,
                           {.sound = game::sound::snd_swamp_boss_attack_state_choice, .priority = 14, .pitch = -1});
}

// The first log in instance order within 12 degrees of the facing becomes
// the tongue's aim, and the boss stops turning.
inline void LogSearch(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    if (Ne(Get(self, var::attack_type), 0) || Ne(Get(self, var::targeting_log), kNoOne)) return;
    frame.Line(8);
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t i = 0; Lt(i, effect_common::Count(self, other, kLog)); ++i) {
        const double log = BuiltinReal(self, other, builtin::instance_find, kLog, i);
        if (!effect_common::Live(self, other, log)) continue;
        const int32_t id = int32_t(log);
        const double a = BuiltinReal(self, other, builtin::point_direction, x, y - 8, GetOf(id, var::x),
                                     GetOf(id, var::y) - 2);
        const double gap = BuiltinReal(self, other, builtin::angle_difference, Get(self, var::dir), a);
        if (Lt(std::fabs(gap), 12)) {
            Set(self, var::targeting_log, log);
            Set(self, var::dir, a);
            return;
        }
    }
}

inline void WindUp(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(9);
    if (!Eq(Get(self, var::can_open_mouth), 1)) {
        LogSearch(self, other, frame);
        return;
    }
    Set(self, var::attack_cycle, 2);
    Set(self, var::sprite_index, kMouthOpenSprite);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.15);
    if (!Eq(Get(self, var::attack_type), 1)) return;
    frame.Line(10);
    const Point p = TargetPlayer(self, other);
    const double mouthX = Eq(Get(self, var::image_xscale), 1) ? Get(self, var::tongue_start_x_left)
                                                               : Get(self, var::tongue_start_x_right);
    const double mouthY = Get(self, var::tongue_start_y_normal);
    Set(self, var::tongue_start_x, mouthX);
    Set(self, var::tongue_start_y, mouthY);
    Set(self, var::attack_dir, BuiltinReal(self, other, builtin::point_direction, mouthX, mouthY, p.x, p.y));
}

// The spray leaves whole in one step: more balls as the boss weakens and
// one more for each extra player.
inline void ZitSpray(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(11);
    const double extra = GetGlobal(var::players) - 1;
    const double full = Get(self, var::boss_lives_full), lives = Get(self, var::boss_lives);
    double n = 2 + extra;
    if (Le(lives, std::floor(full * 0.3)))
        n = std::min(effect_common::IrandomRange(self, other, 1, 3) + 2 + extra, 5.0);
    else if (Le(lives, std::floor(full * 0.6)))
        n = effect_common::IrandomRange(self, other, 1, 3) + 1 + extra;
    frame.Line(12);
    const double mouthX = Get(self, var::tongue_start_x), mouthY = Get(self, var::tongue_start_y);
    const double aim = Get(self, var::attack_dir);
    const int32_t count = n < 1 ? 0 : int32_t(n);
    for (int32_t k = 0; k < count; ++k) {
        const double zx = mouthX + effect_common::IrandomRange(self, other, -2, 2);
        const double zy = mouthY + effect_common::IrandomRange(self, other, -2, 2);
        const int32_t z = effect_common::Create(self, other, zx, zy, 0, kZitBall);
        SetOf(z, var::dir, aim + effect_common::IrandomRange(self, other, -30, 30));
        SetOf(z, var::image_angle, effect_common::Irandom(self, other, 360));
    }
    frame.Line(13);
    Set(self, var::attack_cycle, 3);
    Set(self, var::can_open_mouth, 0);
}

inline void MouthOpen(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    if (!Eq(Get(self, var::attack), 1)) {
        LogSearch(self, other, frame);
        return;
    }
    if (Eq(Get(self, var::attack_type), 1)) ZitSpray(self, other, frame);
    else if (Eq(Get(self, var::attack_type), 0)) TongueStep(self, other, frame, d);
}

inline void Closing(CInstance* self, script::Frame& frame) {
    using namespace script;
    frame.Line(40);
    Set(self, var::close_mouth, 1);
    Set(self, var::sprite_index, kMouthCloseSprite);
    Set(self, var::delta_image_speed, 0.15);
    Set(self, var::image_index, 0);
}

}  // namespace swamp_boss_attack

ScriptValue* tsl_Script_SwampBossAttackState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_attack;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double d = Dtr();
    frame.Line(2);
    if (Eq(Get(self, var::attack_cycle), 0) && Eq(Get(self, var::can_open_mouth), 0)) Choice(self, other, frame);
    if (Eq(Get(self, var::attack_cycle), 1)) WindUp(self, other, frame);
    if (Eq(Get(self, var::attack_cycle), 2)) MouthOpen(self, other, frame, d);
    if (Eq(Get(self, var::attack_cycle), 3) && Eq(Get(self, var::close_mouth), 0)) Closing(self, frame);
    if (Gt(Get(self, var::attack_cycle), 0) && Eq(Get(self, var::attack), 1) && Eq(Get(self, var::attack_type), 0))
        ShowAndFollow(self, other, frame);
    frame.Line(41);
    if (Eq(Get(self, var::boss_died), 1) && Eq(Get(self, var::boss_died_hurt_lock), 0)) {
        // A tongue that is out comes back 0.1 s after the boss is killed.
        Set(self, var::boss_died_hurt_lock, 1);
        Set(self, var::delta_alarm, BuiltinReal(self, other, game::builtin::round, QfSpeed() * 0.1), 2);
    }
    return result;
}
