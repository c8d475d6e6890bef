// Attack type 7: arc jump. The enemy crouches, takes off toward where its
// landing marker stands, flies a high arc (invincible, its shadow sliding
// and shrinking below it) and crushes the players close to where it lands;
// the landing animation's end hands it back to its roam state.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace arc_jump {

namespace var = game::var;
namespace builtin = game::builtin;

// With runs the crush test once for each instance of this object, so several players can be hit by
// one landing.
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kFallingSprite = game::sprite::s_arc_jump_falling;
constexpr double kLandingSprite = game::sprite::s_arc_jump_landing;
constexpr double kTakeOffSounds[2] = {game::sound::snd_arc_jump_take_off_1, game::sound::snd_arc_jump_take_off_2};
constexpr double kCrushSound = game::sound::snd_arc_jump_crush;
constexpr double kLandSounds[3] = {game::sound::snd_arc_jump_land_1, game::sound::snd_arc_jump_land_2,
                                   game::sound::snd_arc_jump_land_3};
constexpr double kLandingImageSpeed = 0.3;
// Pixels from the landing spot to a player's own position; the test is strict, so a player at 16
// is crushed and one at 17 is spared.
constexpr double kCrushReach = 17;
// Scale lost or regained per unit of frame time: at a factor of 1 the shadow needs about 25 steps
// to go from 1 to 0.5, which fits in the 35 units that half of the shortest jump lasts.
constexpr double kShadowStep = 0.02;
constexpr double kShadowSmallest = 0.5;

// Set-up: the crouch starts and the marker is told to go to the target.
inline void SetUp(CInstance* self) {
    using namespace script;
    Set(self, var::attack_wait, 0);
    Set(self, var::sprite_index, Get(self, var::attack_go));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
    Set(self, var::image_index, 0);
    // The start is stored because x and y are overwritten during flight, while the curve and the
    // ground line are worked out afresh from the start each step.
    Set(self, var::jump_start_x, Get(self, var::x));
    Set(self, var::jump_start_y, Get(self, var::y));
    SetOf(static_cast<int32_t>(Get(self, var::target)), var::move, 1);
}

// Take-off: the leap goes to wherever the marker stands now.
inline void TakeOff(CInstance* self, CInstance* other) {
    using namespace script;
    // Consumed at once, so that the take-off branch cannot run again and restart the leap in
    // mid-air.
    Set(self, var::switch_attack_frame, 0);
    Set(self, var::attack_now, 1);
    Set(self, var::invincible, 1);
    Set(self, var::image_index, 1);
    // Holds the animation on frame 1 for the climb; the falling sprite takes over at the top of
    // the arc.
    Set(self, var::delta_image_speed, 0);
    const auto marker = static_cast<int32_t>(Get(self, var::target));
    const double ex = GetOf(marker, var::x), ey = GetOf(marker, var::y);
    // The end point is copied, so a marker that moves after this moment no longer bends the jump.
    Set(self, var::jump_end_x, ex);
    Set(self, var::jump_end_y, ey);
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), ex, ey));
    const double dist = BuiltinReal(self, other, builtin::point_distance, Get(self, var::jump_start_x),
                                    Get(self, var::jump_start_y), ex, ey);
    Set(self, var::jump_dist, dist);
    // Despite its name this is the flight's duration, in the units jump_loc counts. A jump of 100
    // pixels gives 23 and is raised to 70; one of 500 gives 115. The floor also keeps the division
    // by it in ArcJump away from zero.
    Set(self, var::jump_spd, BuiltinReal(self, other, builtin::max, 70, dist * 0.23));
    // The floor of 200 holds up to a distance of 400; a jump of 500 pixels rises 250.
    Set(self, var::jump_height, BuiltinReal(self, other, builtin::max, 200, dist * 0.5));
    Value r;
    settings::PlayNewSound(self, other, r,
                           {.sound = BuiltinReal(self, other, builtin::choose, kTakeOffSounds[0], kTakeOffSounds[1]),
                            .priority = 14, .pitch = -1});
}

// Shadow: it shrinks to half until the top of the arc, then grows back.
inline void Shadow(CInstance* self, CInstance* other, double groundY, double d) {
    using namespace script;
    const auto shadow = static_cast<int32_t>(Get(self, var::enemy_shadow));
    SetOf(shadow, var::x, Get(self, var::x));
    // The shadow stays on the ground line and not at the enemy's y, which includes the height of
    // the arc.
    SetOf(shadow, var::y, groundY + Get(self, var::shadow_y));
    const double scale = GetOf(shadow, var::image_xscale);
    const double half = BuiltinReal(self, other, builtin::round, Get(self, var::jump_spd) * 0.5);
    if (Le(Get(self, var::jump_loc), half)) {
        // A step that would go below the smallest scale is skipped, so the shadow waits there
        // until the second half begins.
        if (Ge(scale - kShadowStep * d, kShadowSmallest)) SetOf(shadow, var::image_xscale, scale - kShadowStep * d);
    } else {
        SetOf(shadow, var::image_xscale, Gt(scale + kShadowStep * d, 1) ? 1 : scale + kShadowStep * d);
    }
    SetOf(shadow, var::image_yscale, GetOf(shadow, var::image_xscale));
}

// Landing: every live, vulnerable player close to the spot is crushed.
inline void Land(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::sprite_index, kLandingSprite);
    Set(self, var::delta_image_speed, kLandingImageSpeed);
    Set(self, var::image_index, 0);
    Set(self, var::attack_now, 0);
    bool crushed = false;
    // Inside With, the lambda's "in" stands for the player being visited, so the attacker is kept
    // under its own name.
    CInstance* enemy = self;
    const double x = Get(enemy, var::x), y = Get(enemy, var::y);
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Lt(BuiltinReal(in, enemy, builtin::point_distance, Get(in, var::x), Get(in, var::y), x, y), kCrushReach))
            return;
        if (!Gt(Get(in, var::player_lives), 0) || !Eq(Get(in, var::invincible), 0)) return;
        // The angle handed over points back along the flight, half a turn from the jump's heading.
        enemy_attacks::StrikePlayer(in, enemy, in, enemy, Get(enemy, var::dir) + 180);
        SetGlobal(var::ss_amp, 3);
        SetGlobal(var::ss_f, 0.2);
        // Only noted here and read after the loop, so one landing makes one sound however many
        // players it crushed.
        crushed = true;
    });
    const double puffs = BuiltinReal(self, other, builtin::irandom_range, 2, 4);
    for (double i = 0; Lt(i, puffs); ++i) {
        const auto smoke = static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, kSmoke));
        SetOf(smoke, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.9));
    }
    Value r;
    const double sound = crushed ? kCrushSound
                                 : BuiltinReal(self, other, builtin::choose, kLandSounds[0], kLandSounds[1], kLandSounds[2]);
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = 15, .pitch = -1});
    // Ends the protection given at take-off; without it the enemy would leave the attack still
    // invincible.
    Set(self, var::invincible, 0);
}

}  // namespace arc_jump

namespace enemy_attacks {

// Runs once a step and finds its phase from the instance's flags: attack_wait starts the crouch,
// switch_attack_frame the leap, attack_now keeps it flying. The take-off step falls through into
// the first step of flight. jump_loc and jump_down_on must be 0 by then, as neither SetUp nor
// TakeOff clears them.
void ArcJump(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace arc_jump;
    if (Eq(Get(self, var::attack_wait), 1)) {
        SetUp(self);
    } else if (Ge(Get(self, var::image_index), 1) && Eq(Get(self, var::switch_attack_frame), 1)) {
        TakeOff(self, other);
    }
    if (!Eq(Get(self, var::attack_now), 1)) return;
    const double d = s.dtr;
    bool landed = false;
    const double spd = Get(self, var::jump_spd);
    // Landing is noticed one step after the count reaches the duration: with 70 and a factor of 1,
    // the step that counts 69 up to 70 still flies and the next one lands.
    if (Lt(Get(self, var::jump_loc), spd))
        Set(self, var::jump_loc, Get(self, var::jump_loc) + d);
    else
        landed = true;
    const double loc = Get(self, var::jump_loc);
    const double sx = Get(self, var::jump_start_x), sy = Get(self, var::jump_start_y);
    const double ex = Get(self, var::jump_end_x), ey = Get(self, var::jump_end_y);
    const double dist = Get(self, var::jump_dist), height = Get(self, var::jump_height);
    // The y of the ground below the enemy, without the arc: for a distance of 140 and a duration
    // of 70, at 35 it lies 70 pixels along the heading.
    const double gy = sy + BuiltinReal(self, other, builtin::lengthdir_y, dist / spd * loc, Get(self, var::dir));
    Set(self, var::x,
        combat::CurveMovement(
            self, other,
            {.x1 = sx, .y1 = sy, .x2 = ex, .y2 = ey, .height = height, .duration = spd, .time = loc, .axis = 0}));
    Set(self, var::y,
        combat::CurveMovement(
            self, other,
            {.x1 = sx, .y1 = sy, .x2 = ex, .y2 = ey, .height = height, .duration = spd, .time = loc, .axis = 1}));
    // Sorted by the ground line, so that height does not push the enemy behind things it flies
    // over; the extra 10 draws it in front of an enemy with the same enemy_depth standing on that
    // line.
    Set(self, var::depth, -gy - 10 + Get(self, var::enemy_depth));
    // The flag lets this happen once; otherwise image_index would go back to 0 on each step of the
    // descent.
    if (Eq(Get(self, var::jump_down_on), 0) && Ge(loc, BuiltinReal(self, other, builtin::round, spd * 0.5))) {
        Set(self, var::jump_down_on, 1);
        Set(self, var::sprite_index, kFallingSprite);
        Set(self, var::image_index, 0);
    }
    Shadow(self, other, gy, d);
    // Last, because it measures the crush from the x and y written above.
    if (landed) Land(self, other);
}

}  // namespace enemy_attacks
