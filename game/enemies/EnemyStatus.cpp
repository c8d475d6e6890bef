// The enemy step's status phases: the hit-on-attack timer, the damage
// cooldown, freezing in an ice block and the thaw that breaks it, the
// slow-down, the mud factor and the short life of kind 27. Every timer falls
// by the step's own frame-time factor.
#include <algorithm>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/NeedleRest.h"
#include "game/enemies/EnemyStepParts.h"

namespace enemies_status {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kMudPuddle = game::object::o_mud_puddle;
constexpr double kIceSmokeA = 3094;  // the two puffs the ice breaks into
constexpr double kIceSmokeB = 3093;
constexpr double kUnfreezeSound = game::sound::snd_392;
constexpr double kUnfreezeSoundsPerFrame = 2;
constexpr double kBlinkingShadow = game::sprite::spr_1881;  // kind 27's shadow once its time is up
constexpr double kThawImageSpeed = 0.15;

// The ice block breaks into 4 to 6 puffs drifting away from the enemy; at
// most two thaw sounds start in one frame however many enemies thaw.
inline void BreakIce(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double block = Get(self, var::ice_base);
    Builtin(self, other, r, builtin::instance_destroy, block);
    const double count = BuiltinReal(self, other, builtin::irandom_range, 4, 6);
    for (int32_t k = 0; k < int32_t(count); ++k) {
        const double sx = Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -10, 10);
        const double sy = Get(self, var::y) + BuiltinReal(self, other, builtin::irandom_range, -10, 10);
        const double smoke = BuiltinReal(self, other, builtin::instance_create_depth, sx, sy, -999, kSmoke);
        const int32_t s = int32_t(smoke);
        SetOf(s, var::sprite_index, BuiltinReal(self, other, builtin::choose, kIceSmokeA, kIceSmokeB));
        SetOf(s, var::smoke_dir,
              BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), GetOf(s, var::x),
                          GetOf(s, var::y)));
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    if (Lt(GetGlobal(var::unfreeze_limit), kUnfreezeSoundsPerFrame)) {
        settings::PlayNewSound(self, other, r, {.sound = kUnfreezeSound, .priority = 14, .pitch = -1});
        SetGlobal(var::unfreeze_limit, GetGlobal(var::unfreeze_limit) + 1);
    }
}

}  // namespace enemies_status

namespace enemies {

void HitOnAttackAndDamageAlarm(CInstance* self, CInstance* other, StepLocals& s) {
    using namespace script;
    using namespace enemies_status;
    if (Gt(Get(self, var::hit_on_attack_timer), 0))
        Set(self, var::hit_on_attack_timer, Get(self, var::hit_on_attack_timer) - s.dtr);
    needle_rest::Step(self, s.dtr);
}

void FreezeAndThaw(CInstance* self, CInstance* other, StepLocals& s) {
    using namespace script;
    using namespace enemies_status;
    const double freeze = Get(self, var::freeze_time);
    if (Le(freeze, 0)) {
        // The thaw waits until the animation stands still; then it breaks
        // the block once and forgets it.
        if (!Eq(Get(self, var::delta_image_speed), 0)) return;
        Set(self, var::delta_image_speed, kThawImageSpeed);
        if (Truth(BuiltinReal(self, other, builtin::instance_exists, Get(self, var::ice_base)))) BreakIce(self, other);
        Set(self, var::ice_base, kNoInstance);
        return;
    }
    Set(self, var::freeze_time, freeze - s.dtr);
    const double block = Get(self, var::ice_base);
    if (Eq(block, kNoInstance)) return;
    const int32_t b = int32_t(block);
    SetOf(b, var::x, Get(self, var::x));
    SetOf(b, var::y, Get(self, var::y) + Get(self, var::ice_offest_y));
    SetOf(b, var::depth, Get(self, var::depth) - 1);
    // The block melts through its seven frames over three seconds.
    const double whole = QfSpeed() * 3;
    SetOf(b, var::image_index, std::min(6.0, (7.0 / whole) * (whole - Get(self, var::freeze_time))));
}

void SlowDown(CInstance* self, CInstance*, StepLocals& s) {
    using namespace script;
    using namespace enemies_status;
    const double left = Get(self, var::slow_down_time);
    if (!Gt(left, 0)) return;
    if (Le(left - s.dtr, 0)) {
        Set(self, var::slow_down_time, 0);
        Set(self, var::slow_down_mp, 1);
    } else {
        Set(self, var::slow_down_time, left - s.dtr);
    }
}

void Mud(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_status;
    const bool inMud =
        Truth(BuiltinReal(self, other, builtin::instance_exists, kMudPuddle)) &&
        Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), kMudPuddle));
    Set(self, var::mud_mp, inMud ? 0.5 : 1);
}

void BlingyLifetime(CInstance* self, CInstance*, StepLocals& s) {
    using namespace script;
    using namespace enemies_status;
    if (!Eq(Get(self, var::enemy_type), 27)) return;
    const double left = Get(self, var::blingy_timer);
    if (Le(left - s.dtr, 0)) {
        Set(self, var::blingy_timer, 0);
        Set(self, var::enemy_lives, 0);
        Set(self, var::state, game::row::EnemyDieState);
        SetOf(int32_t(Get(self, var::enemy_shadow)), var::sprite_index, kBlinkingShadow);
    } else {
        Set(self, var::blingy_timer, left - s.dtr);
    }
}

}  // namespace enemies
