// The swamp boss's spit: a ball that flies a short arc towards the arena's
// middle, spinning above its shadow, and hatches a walker where it lands.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"

namespace swamp_boss_zit_ball {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_swamp_boss_zit_ball_shadow;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;   // a new enemy takes its kind from here
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kHomeX = 272, kHomeY = 192;  // the arena's middle the boss keeps to
constexpr double kLift = 15;                  // the ball starts this high over its ground line
constexpr double kSoundPriority = 13;

// The flight's offsets and distances are the built-ins', in float precision.
using effect_common::Distance;
using effect_common::LengthX;
using effect_common::LengthY;

// The ball's flight, read once and written back once per step.
struct Flight {
    double x, y, realY, upY, upSpd, dir, dist, distX, distY, spd, distSpd, startX, startY, rotSpd, angle;
};

// Where it lands: a walker of the first kind, smoke, a shake and a splat.
// y is still last step's drawn y, as the walker is placed.
inline void Land(CInstance* self, CInstance* other, const Flight& f) {
    using namespace script;
    using effect_common::Create;
    Value r;
    SetOf(kLevelGenerator, var::enemy_type, 0);
    Create(self, other, f.x, f.y, 0, effect_common::kEnemy);
    SetGlobal(var::enemies_count, GetGlobal(var::enemies_count) + 1);
    const double puffs = effect_common::IrandomRange(self, other, 3, 6);
    for (int32_t k = 0; Lt(k, puffs); ++k) {
        CInstance* smoke = InstanceHash::Find(Create(self, other, f.x, f.y, -999, kSmoke));
        const double spd = effect_common::RandomRange(self, other, 0.3, 0.6);
        if (smoke) Set(smoke, var::smoke_spd, spd);
    }
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.2);
    const double sound =
        BuiltinReal(self, other, builtin::choose, game::sound::snd_swamp_boss_zit_ball_land_1,
                    game::sound::snd_swamp_boss_zit_ball_land_2, game::sound::snd_swamp_boss_zit_ball_land_3);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) Builtin(self, other, r, builtin::instance_destroy, shadow);
    effect_common::Destroy(self, other);
}

}  // namespace swamp_boss_zit_ball

ScriptValue* tsl_Script_SwampBossZitBallCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace swamp_boss_zit_ball;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::shadow, effect_common::Create(self, other, x, y + kLift, 0, kShadow));
    frame.Line(4);
    for (const VariableRefEntry* v : {&var::first_time, &var::dir, &var::dist, &var::dist_x}) Set(self, *v, 0);
    frame.Line(5);
    // Both spins are drawn before one is picked.
    const double left = effect_common::RandomRange(self, other, -1, -10);
    const double right = effect_common::RandomRange(self, other, 1, 10);
    Set(self, var::rot_spd, BuiltinReal(self, other, game::builtin::choose, left, right));
    frame.Line(6);
    Set(self, var::real_y, y + kLift);
    Set(self, var::spd, 0);
    Set(self, var::dist_spd, 0);
    frame.Line(7);
    Set(self, var::image_xscale, 0.5);
    Set(self, var::image_yscale, 0.5);
    frame.Line(8);
    Set(self, var::start_x, x);
    Set(self, var::start_y, y + kLift);
    Set(self, var::up_y, kLift);
    Set(self, var::up_spd, 8);
    frame.Line(9);
    Set(self, var::depth, -(y + kLift));
    Set(self, var::enemy_type, 0);
    return result;
}

ScriptValue* tsl_Script_SwampBossZitBall(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace swamp_boss_zit_ball;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::real_y));
    Flight f{Get(self, var::x),        Get(self, var::y),       Get(self, var::real_y),  Get(self, var::up_y),
             Get(self, var::up_spd),   Get(self, var::dir),     Get(self, var::dist),    Get(self, var::dist_x),
             Get(self, var::dist_y),   Get(self, var::spd),     Get(self, var::dist_spd), Get(self, var::start_x),
             Get(self, var::start_y),  Get(self, var::rot_spd), Get(self, var::image_angle)};
    if (Eq(Get(self, var::first_time), 0)) {
        // Plan the flight: a landing far from the middle is pulled in, which
        // may leave a short or even backward flight for a ball spat from afar.
        frame.Line(4);
        Set(self, var::first_time, 1);
        const double n = effect_common::IrandomRange(self, other, 50, 60);
        const double reach = Distance(self, other, f.x + LengthX(self, other, n, f.dir),
                                      f.y + LengthY(self, other, n, f.dir), kHomeX, kHomeY);
        if (Lt(reach, 60)) {
            f.dist = n;
        } else {
            const double away =
                BuiltinReal(self, other, game::builtin::round, Distance(self, other, kHomeX, kHomeY, f.x, f.y));
            f.dist = n + 5 - away;
        }
        f.spd = f.dist * effect_common::RandomRange(self, other, 0.015, 0.018);
        Set(self, var::dist, f.dist);
        Set(self, var::spd, f.spd);
        Set(self, var::dist_x, f.x + LengthX(self, other, f.dist, f.dir));
        Set(self, var::dist_y, f.y + kLift + LengthY(self, other, f.dist, f.dir));
        Set(self, var::dist_spd,
            Distance(self, other, f.x, f.realY, f.x + LengthX(self, other, f.spd, f.dir),
                     f.y + kLift + LengthY(self, other, f.spd, f.dir)));
        Set(self, var::image_xscale, 1);
        Set(self, var::image_yscale, 1);
        return result;
    }
    frame.Line(5);
    if (Lt(Distance(self, other, f.distX, f.distY, f.x, f.realY), f.distSpd)) {
        f.x = f.distX;
        f.realY = f.distY;
    } else {
        f.x += LengthX(self, other, f.spd * d, f.dir);
        f.realY += LengthY(self, other, f.spd * d, f.dir);
    }
    Set(self, var::x, f.x);
    Set(self, var::real_y, f.realY);
    frame.Line(6);
    bool landed = false;
    if (Le(f.dist * 0.5, Distance(self, other, f.startX, f.startY, f.x, f.realY))) {
        // Past half way it falls ever faster; it lands on height alone.
        if (Le(f.upY - f.upSpd * d, 0)) {
            landed = true;
        } else {
            f.upY -= f.upSpd * d;
            f.upSpd *= CrMath_Pow(1.1, d);
        }
    } else {
        f.upY += f.upSpd * d;
        if (Gt(f.upSpd, 0.1)) f.upSpd *= CrMath_Pow(0.89, d);
    }
    if (landed) {
        frame.Line(7);
        f.upY = 0;
        Set(self, var::up_y, 0);
        Land(self, other, f);
    }
    frame.Line(8);
    Set(self, var::up_y, f.upY);
    Set(self, var::up_spd, f.upSpd);
    Set(self, var::y, f.realY - f.upY);
    Set(self, var::image_angle, f.angle + f.rotSpd * d);
    const double shadowId = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadowId)) {
        CInstance* shadow = InstanceHash::Find(int32_t(shadowId));
        if (shadow) {
            Set(shadow, var::x, f.x);
            Set(shadow, var::y, f.realY);
            const double scale = Le(f.upY, 1) ? 1 : 0.5 + (0.5 - 0.007 * f.upY);
            Set(shadow, var::image_xscale, scale);
            Set(shadow, var::image_yscale, scale);
        }
    }
    return result;
}
