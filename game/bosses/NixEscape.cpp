// The escape that flies from the burst vortex into the portal and shuts it,
// leaving a spinning trail, and its smoke and portal motes.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/bosses/BlackExplosionFamily.h"

namespace nix_escape {

using namespace black_explosion;

// Flies an escape head in a straight line from where it was created to the fixed point below, then
// closes the portal and bursts into smoke and motes. The head's create script stores start,
// direction and distance, and its step spends them in small moves, dropping trail parts until the
// distance is exceeded and Arrive takes over. Trail, smoke and portal motes share one life:
// MoteStart, own values, MoteFinish, then MoteStep until the size runs out. Creators overwrite
// some mote variables after Create returns, so values set in a mote's create script may be only
// defaults.
constexpr double kDestX = 272, kDestY = 86;

// The arrival's puffs, group by group: how many, their way from dirLow to
// dirHigh (turned about when `back`), and whether they get a fast speed of
// their own or keep the one their Create drew.
struct SmokeGroup {
    // Number of ArrivalSmoke calls made for the group; the table adds up to 5 + 5 + 2 + 2 = 14
    // puffs.
    int32_t count;
    double dirLow, dirHigh;
    bool back, fast;
};
// The first two groups are wide fans of 60 degrees to either side, the last two narrow fast jets
// of 10 degrees along the same axis.
constexpr SmokeGroup kArrivalSmoke[] = {
    {5, 150, 210, false, false}, {5, 150, 210, true, false}, {2, 175, 185, false, true}, {2, 175, 185, true, true}};

// One arrival puff; once it is made (its Create has drawn its own values),
// its way, its speed where the group has one, how it slows and shrinks,
// then its size.
void ArrivalSmoke(CInstance* self, CInstance* other, const SmokeGroup& group) {
    using namespace script;
    // Create runs before the draws below, so the puff's own random values are taken first; moving
    // it would change which draw feeds which variable.
    const int32_t part = Create(self, other, Get(self, var::x), Get(self, var::y), -998, kEscapeSmoke);
    const double way = IrandomRange(self, other, group.dirLow, group.dirHigh);
    // The wrap keeps a turned direction below 360: a way of 200 becomes 380 and then 20, while 160
    // becomes 340.
    SetOf(part, var::dir, group.back ? std::fmod(way + 180, 360.0) : way);
    if (group.fast) SetOf(part, var::spd, RandomRange(self, other, 4.5, 5));
    SetOf(part, var::slow_down, 0.95);
    // Together with the size below this sets the life of the puff, from about 0.8 / 0.016 = 50 to
    // 1.15 / 0.013 = 88 units of Dtr().
    SetOf(part, var::scale_spd, RandomRange(self, other, 0.013, 0.016));
    SetOf(part, var::size, RandomRange(self, other, 0.8, 1.15));
}

// Ends the flight. The head's position is still read by the trail, the smoke and the motes, so its
// own destruction has to come last.
void Arrive(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(5);
    // The last move may have overshot, so the head is put exactly on the target before anything is
    // measured or created from it.
    Set(self, var::x, Get(self, var::dest_x));
    Set(self, var::y, Get(self, var::dest_y));
    // The trail rushes on after it, its far end fastest.
    With(self, other, kEscapePart, [&] {
        // Inside With, self is the trail part and other the head. A part 100 pixels behind gets
        // speed 5, one 20 behind gets 1; trail parts do not slow down, so they keep it.
        Set(self, var::spd,
            Distance(self, other, Get(self, var::x), Get(self, var::y), Get(other, var::x), Get(other, var::y)) * 0.05);
    });
    frame.Line(6);
    if (effect_common::Exists(self, other, kPortal)) SetOf(kPortal, var::close_portal, 1);
    frame.Line(7);
    for (const SmokeGroup& group : kArrivalSmoke)
        for (int32_t k = 0; k < group.count; ++k) ArrivalSmoke(self, other, group);
    frame.Line(8);
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t k = 0; k < 5; ++k) {
        const double px = x + IrandomRange(self, other, -5, 5);
        const double py = y + IrandomRange(self, other, -5, 5);
        Create(self, other, px, py, -1000, kPortalPart);
    }
    frame.Line(9);
    Value r;
    settings::PlaySound(self, other, r,
                        {.sound = game::sound::snd_nix_escape_arrive, .priority = 15, .loop = 0, .pitch = -1});
    frame.Line(10);
    effect_common::Destroy(self, other);
}

// What the three kinds of mote do each step besides moving and shrinking.
struct Motion {
    // A flag left false also means the variable behind it is not read: trail parts set no
    // slow_down and portal motes no rot_spd.
    bool turns, slows;
};

// The shared step of the trail, the smoke and the portal motes.
void MoteStep(CInstance* self, CInstance* other, script::Frame& frame, Motion motion) {
    using namespace script;
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return;
    frame.Line(3);
    // When Reveal returns true the step ends here, before any movement or shrinking.
    if (Reveal(self)) return;
    frame.Line(4);
    const double spd = Get(self, var::spd);
    Move(self, other, spd * d, Get(self, var::dir));
    // The new size is tested before it is stored, so a size of zero or less is never written or
    // used as a scale.
    const double size = Get(self, var::size) - Get(self, var::scale_spd) * d;
    if (Gt(size, 0)) {
        Set(self, var::size, size);
        Scale(self, size);
    } else {
        effect_common::Destroy(self, other);
    }
    if (motion.turns) Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * d);
    // The power makes slowing independent of frame time: at 0.93, two half steps give the same
    // factor as one whole step, which a plain product with d would not. The move above used the
    // speed from before this.
    if (motion.slows) Set(self, var::spd, spd * CrMath_Pow(Get(self, var::slow_down), d));
}

// The head every mote's Create shares; the rest is its own.
void MoteStart(CInstance* self, CInstance* other, script::Frame& frame) {
    script::StartPausable(self, other, frame);
    script::Set(self, var::first_time, 1);
    frame.Line(3);
}
// Must follow the setting of size, because the first scale is taken from it.
void MoteFinish(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(4);
    script::Set(self, var::image_angle, Irandom(self, other, 359));
    Scale(self, script::Get(self, var::size));
}

}  // namespace nix_escape

ScriptValue* tsl_Script_NixEscapeCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace nix_escape;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::start_x, x);
    Set(self, var::start_y, y);
    Set(self, var::dest_x, kDestX);
    Set(self, var::dest_y, kDestY);
    Set(self, var::spd_inline, 8);
    // Direction and distance are fixed once here; the step never aims again, so changing dest_x or
    // dest_y later would move only the final snap.
    Set(self, var::dir, Direction(self, other, x, y, kDestX, kDestY));
    Set(self, var::dist, Distance(self, other, x, y, kDestX, kDestY));
    // Starting from the head's own position, the first trail part waits until a full pixel has
    // been flown.
    Set(self, var::last_part_x, x);
    Set(self, var::last_part_y, y);
    return result;
}

ScriptValue* tsl_Script_NixEscape(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace nix_escape;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // At speed 8 a step with d = 1 covers 8 pixels. The returned count bounds the reads of
    // bullet_spd_part below, so this call has to precede the loop.
    const double parts = weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::spd_inline) * d});
    const double dir = Get(self, var::dir), dist = Get(self, var::dist);
    const double sx = Get(self, var::start_x), sy = Get(self, var::start_y);
    for (int32_t i = 0; i < int32_t(parts); ++i) {
        frame.Line(4);
        Move(self, other, Get(self, var::bullet_spd_part, i), dir);
        const double x = Get(self, var::x), y = Get(self, var::y);
        // A trail part for every pixel flown, whatever the frame time.
        if (Ge(Distance(self, other, Get(self, var::last_part_x), Get(self, var::last_part_y), x, y), 1)) {
            // The head's true position is remembered, not the scattered one of the part, so the
            // scatter does not disturb the spacing.
            Set(self, var::last_part_x, x);
            Set(self, var::last_part_y, y);
            const double px = x + IrandomRange(self, other, -3, 3);
            const double py = y + IrandomRange(self, other, -3, 3);
            const int32_t part = Create(self, other, px, py, Get(self, var::depth), kEscapePart);
            // Replaces the direction 0 from the part's Create with the flight direction, up to 10
            // degrees off.
            SetOf(part, var::dir, dir + IrandomRange(self, other, -10, 10));
        }
        // Measured from the start, so overshooting the target is still noticed. At exactly dist
        // the head flies on for one more part.
        if (Gt(Distance(self, other, sx, sy, x, y), dist)) {
            Arrive(self, other, frame);
            // The head has just been destroyed, so the remaining parts of this step must not move
            // it.
            return result;
        }
    }
    return result;
}

ScriptValue* tsl_Script_NixEscapePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace nix_escape;
    Frame frame(__func__);
    result->SetReal(0.0);
    MoteStart(self, other, frame);
    Set(self, var::spd, 2);
    Set(self, var::dir, 0);
    Set(self, var::size, RandomRange(self, other, 1, 2.3));
    // Drawn in its own statement because C++ does not fix the order of a product's operands, and
    // the two calls could otherwise swap their random draws.
    const double turn = RandomRange(self, other, 3, 8);
    Set(self, var::rot_spd, turn * Sign(self, other));
    // Shrinking this fast, a part lasts about 10 to 23 units of Dtr().
    Set(self, var::scale_spd, 0.1);
    MoteFinish(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_NixEscapePart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    nix_escape::MoteStep(self, other, frame, {true, false});
    return result;
}

ScriptValue* tsl_Script_NixEscapeSmokePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace nix_escape;
    Frame frame(__func__);
    result->SetReal(0.0);
    MoteStart(self, other, frame);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_nix_escape_smoke_part_1,
                    game::sprite::s_nix_escape_smoke_part_2));
    Set(self, var::spd, RandomRange(self, other, 1, 4));
    // Only a default; ArrivalSmoke gives its puffs their direction, and replaces size, scale_spd
    // and slow_down too.
    Set(self, var::dir, 0);
    Set(self, var::size, RandomRange(self, other, 0.8, 1.3));
    const double turn = RandomRange(self, other, 0.5, 3);
    Set(self, var::rot_spd, turn * Sign(self, other));
    Set(self, var::scale_spd, 0.02);
    Set(self, var::slow_down, 0.93);
    MoteFinish(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_NixEscapeSmokePart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    nix_escape::MoteStep(self, other, frame, {true, true});
    return result;
}

ScriptValue* tsl_Script_PortalPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace nix_escape;
    Frame frame(__func__);
    result->SetReal(0.0);
    MoteStart(self, other, frame);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_nix_escape_portal_part_1,
                    game::sprite::s_nix_escape_portal_part_2, game::sprite::s_nix_escape_portal_part_3));
    Set(self, var::spd, RandomRange(self, other, 0.8, 1.5));
    // With 270 pointing down, the motes fall away from the portal in a broad downward fan.
    Set(self, var::dir, IrandomRange(self, other, 220, 350));
    Set(self, var::size, RandomRange(self, other, 0.7, 1));
    Set(self, var::scale_spd, RandomRange(self, other, 0.02, 0.04));
    Set(self, var::slow_down, RandomRange(self, other, 0.92, 0.95));
    MoteFinish(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_PortalPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    nix_escape::MoteStep(self, other, frame, {false, true});
    return result;
}
