// The enemy step's presentation phases: the speech bubble and a carried item
// follow the enemy, its animation follows its state, its body faces its
// direction with the matching hitbox sides, its gun aims with its muzzle
// flash, kind 8 leaves footprints, and the shadow keeps under it.
#include <cmath>

#include "game/enemies/EnemyStepParts.h"

namespace enemies_presentation {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;  // walls block the aim
constexpr int32_t kFrogFeet = game::object::o_inv_frog_feet;
// Stands for no bubble, no carried item and no target alike. The roam and run-away code writes and
// tests the same -1 directly, so the value here has to stay equal to theirs.
constexpr double kNone = -1;

// The script language's remainder keeps the sign of the dividend.
inline double Mod360(double a) { return std::fmod(a, 360.0); }
// Angles from 90 up to 270 point left.
inline bool PointsLeft(double angle) { return script::Ge(angle, 90) && script::Lt(angle, 270); }

// Whether the gun aims at the target this step: a clear line to it for kinds
// that fire at once, or an attack under way for kinds that wait first.
inline bool GunAims(CInstance* self, CInstance* other) {
    using namespace script;
    // The target matters only to kinds with no wait. An enemy that waits can pass this test with a
    // target of -1, which is why the caller handles that value before reading a position.
    const double target = Get(self, var::enemy_dest);
    const double wait = Get(self, var::attack_wait_time);
    if (!Eq(target, kNone) && Eq(wait, 0)) {
        const int32_t t = int32_t(target);
        const double wall = BuiltinReal(self, other, builtin::collision_line, Get(self, var::x), Get(self, var::y),
                                        GetOf(t, var::x), GetOf(t, var::y), kLevelObject, 0, 1);
        // collision_line gives a negative "no one" when it hits nothing, which reads as false, so
        // a clear line ends here. A blocked one falls through to the last test, which a wait of 0
        // fails: behind a wall such an enemy does not aim, even in its attack state.
        if (!Truth(wall)) return true;
    }
    return Eq(Get(self, var::state), game::row::EnemyAttackState) && !Eq(wait, 0);
}

}  // namespace enemies_presentation

namespace enemies {

void BubbleAndItemFollow(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_presentation;
    // Bubble and item are handled independently, so an enemy may have both. The bubble goes one
    // depth nearer the viewer than the body, while the item shares the body's depth.
    const double bubble = Get(self, var::mumble_bubble);
    if (!Eq(bubble, kNone)) {
        const int32_t b = int32_t(bubble);
        SetOf(b, var::x, Get(self, var::x));
        SetOf(b, var::y, Get(self, var::y) - Get(self, var::mumble_dist));
        SetOf(b, var::depth, Get(self, var::depth) - 1);
        // Must come before the destroy test below: an attack then removes the bubble in this same
        // call, by the path the bubble's own alarm uses.
        if (Eq(Get(self, var::destroy_mumble_on_attack), 1) && Eq(Get(self, var::state), game::row::EnemyAttackState))
            SetOf(b, var::destroy, 1);
        if (Eq(GetOf(b, var::destroy), 1)) {
            Value r;
            Builtin(self, other, r, builtin::instance_destroy, bubble);
            // Without this reset the next call would write to a destroyed instance, and roaming,
            // which mumbles only while this is -1, would stay silent.
            Set(self, var::mumble_bubble, kNone);
        }
    }
    const double item = Get(self, var::pl_ability_item);
    if (!Eq(item, kNone)) {
        const int32_t i = int32_t(item);
        SetOf(i, var::x, Get(self, var::x));
        SetOf(i, var::y, Get(self, var::y) - Get(self, var::mumble_dist) - 1);
        SetOf(i, var::depth, Get(self, var::depth));
    }
}

void WalkOrIdleAnimation(CInstance* self, CInstance*, StepLocals&) {
    using namespace script;
    using namespace enemies_presentation;
    // Kind 12 animates itself.
    if (Eq(Get(self, var::enemy_type), 12)) return;
    // States not named below keep the sprite and speed they already have.
    const double state = Get(self, var::state);
    if (Eq(state, game::row::EnemyRoamState)) {
        const bool moving = !Eq(Get(self, var::walking), 0);
        Set(self, var::delta_image_speed, Get(self, moving ? var::enemy_img_roam_spd : var::enemy_img_idle_spd));
        Set(self, var::sprite_index, Get(self, moving ? var::walk : var::idle));
    } else if (Eq(state, game::row::EnemyGoToPlayerState)) {
        if (!Eq(Get(self, var::enemy_gotoplayer_walk), 1)) return;
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
        Set(self, var::sprite_index, Get(self, var::walk));
        // More than looks: RoamWalkOrStand reads the same `walking` and takes a step when it is 1.
        if (Eq(Get(self, var::walking), 0)) Set(self, var::walking, 1);
    } else if (Eq(state, game::row::EnemyRunawayState)) {
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
        Set(self, var::sprite_index, Get(self, var::walk));
    }
}

void FacingAndHitbox(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_presentation;
    const double dir = Mod360(Get(self, var::dir));
    Set(self, var::dir, dir);
    // Sprites face left at scale 1. A `dir` of 450 wraps to 90, which counts as left: scale 1 and
    // the left hitbox sides.
    const bool left = PointsLeft(dir);
    Set(self, var::image_xscale, left ? 1 : -1);
    // Both sides follow `dir`. GunAndFlash may turn image_xscale toward a target, but it leaves x1
    // and x2 alone.
    Set(self, var::x1, Get(self, left ? var::x1_left : var::x1_right));
    Set(self, var::x2, Get(self, left ? var::x2_left : var::x2_right));
    if (!Eq(Get(self, var::enemy_type), 12)) return;
    // Kind 12's shadow is drawn mirrored against its body.
    const int32_t shadow = int32_t(Get(self, var::enemy_shadow));
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, shadow))) return;
    const double scale = GetOf(shadow, var::image_xscale);
    // Flips only when the signs agree, so repeated calls do not make it flicker, and its size is
    // kept: facing left, 0.8 becomes -0.8 and then stays.
    if ((left && Gt(scale, 0)) || (!left && Lt(scale, 0))) SetOf(shadow, var::image_xscale, -scale);
}

void GunAndFlash(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_presentation;
    // While freeze_time is above 0 the gun and flash keep their last place and angle.
    if (!Eq(Get(self, var::have_gun), 1) || Gt(Get(self, var::freeze_time), 0)) return;
    const int32_t gun = int32_t(Get(self, var::enemy_gun));
    SetOf(gun, var::x, Get(self, var::x) + Get(self, var::gun_x));
    SetOf(gun, var::y, Get(self, var::y) + Get(self, var::gun_y));
    if (GunAims(self, other)) {
        // The gun's angle points from the target back to the enemy: its
        // muzzle lies half a turn round.
        // A target of -1 names the enemy itself, as the runtime reads it.
        const int32_t t = int32_t(Get(self, var::enemy_dest));
        const double tx = t == -1 ? Get(self, var::x) : GetOf(t, var::x);
        const double ty = t == -1 ? Get(self, var::y) : GetOf(t, var::y);
        // With the target straight to the right, the direction back to the enemy is 180. That
        // counts as left, so the body gets scale -1 and faces right, and the muzzle below comes
        // out at 0, toward the target.
        double aim = Mod360(
            BuiltinReal(self, other, builtin::point_direction, tx, ty, Get(self, var::x), Get(self, var::y)));
        // During this attack kind 10 holds its gun along `dir` instead of tracking the target.
        if (Eq(Get(self, var::enemy_type), 10) && Eq(Get(self, var::attack_now), 1))
            aim = Mod360(Get(self, var::dir) + 180);
        SetOf(gun, var::image_angle, aim);
        Set(self, var::image_xscale, PointsLeft(aim) ? -1 : 1);
    } else {
        // Not aiming, the gun follows `dir` and the body keeps the scale it has.
        SetOf(gun, var::image_angle, Mod360(Get(self, var::dir) + 180));
    }
    const double angle = GetOf(gun, var::image_angle);
    SetOf(gun, var::image_yscale, PointsLeft(angle) ? -1 : 1);
    // Read after the aim, which may just have changed it.
    const double xscale = Get(self, var::image_xscale);
    const double depth = Get(self, var::depth);
    // At scale -1 the gun lies 2 deeper than the body, so behind it; at scale 1 it lies 1 nearer,
    // in front. The flash, 1 nearer than the gun, stays on the same side of the body.
    SetOf(gun, var::depth, Lt(xscale, 0) ? depth - 2 * xscale : depth - xscale);
    const int32_t flash = int32_t(Get(self, var::enemy_gun_flash));
    const double offset = Get(self, var::enemy_flash_offset);
    const double muzzle = Mod360(angle + 180);
    SetOf(flash, var::depth, GetOf(gun, var::depth) - 1);
    // Starts from the gun's position, so the gun must already have been moved in this call.
    SetOf(flash, var::x, GetOf(gun, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, offset, muzzle));
    SetOf(flash, var::y, GetOf(gun, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, offset, muzzle));
    SetOf(flash, var::image_angle, angle);
}

void Footprints(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_presentation;
    if (!Eq(Get(self, var::enemy_type), 8)) return;
    const double state = Get(self, var::state);
    // Leaves the old position untouched, so ground covered meanwhile still counts toward the next
    // print.
    if (Eq(state, game::row::EnemyAttackState) || Eq(state, game::row::EnemyHitState)) return;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Straight-line distance from the last print, not path length: circling within 8 pixels leaves
    // none, and one long move leaves a single print.
    const double moved = BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::feature_feet_old_x),
                                     Get(self, var::feature_feet_old_y));
    if (!Gt(moved, 8)) return;
    Set(self, var::feature_feet_old_x, x);
    Set(self, var::feature_feet_old_y, y);
    // Alternates the feet: a stored 1 becomes 0 and mirrors this print, then 0 becomes 1 and the
    // next is unmirrored.
    const double leftFoot = Eq(Get(self, var::feature_feet_left), 1) ? 0 : 1;
    Set(self, var::feature_feet_left, leftFoot);
    const int32_t print = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kFrogFeet));
    SetOf(print, var::image_angle, Get(self, var::dir));
    if (Eq(leftFoot, 0)) SetOf(print, var::image_yscale, -1);
}

void ShadowFollows(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_presentation;
    // Kind 11 leaves its shadow where it was while it attacks.
    if (Eq(Get(self, var::enemy_type), 11) && Eq(Get(self, var::state), game::row::EnemyAttackState)) return;
    const double shadow = Get(self, var::enemy_shadow);
    // The stored id can outlive its shadow, so existence is checked before writing to it.
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, shadow))) return;
    SetOf(int32_t(shadow), var::x, Get(self, var::x));
    SetOf(int32_t(shadow), var::y, Get(self, var::y) + Get(self, var::shadow_y));
}

}  // namespace enemies
