// The rift's crow: it stands up, throws the artefact to the small teal, runs
// back and forth along its path while the boss fights, and once the boss has
// fallen stops to watch it. The others drive it through its variables.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/bosses/RiftCreatures.h"

namespace rift_crow {

namespace var = game::var;
using namespace rift_creatures;

// Valid points are 0 to 8. NextLeg has the turning values 7 and 8 written out, so a change to this
// count must be made there too.
constexpr int32_t kPoints = 9;
// Each pair is x, y in room pixels, ordered from left to right, so a rising index means running
// right.
constexpr double kPath[kPoints][2] = {{124, 114}, {156, 122}, {198, 114}, {236, 118}, {276, 113},
                                      {309, 119}, {348, 117}, {391, 117}, {411, 121}};
// How close to the boss the crow must come before it stops; exactly 40 pixels already counts as
// near.
constexpr double kNearBoss = 40;

// Faces left for a direction in (90, 270], right otherwise.
inline double Facing(double dir) { return script::Gt(dir, 90) && script::Le(dir, 270) ? -1 : 1; }

// Stage 0, played as a chain of flags across several steps: standing up and can_throw arm the
// alarm, the alarm raises now_throw, and the throw animation releases the artefact.
void Intro(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    const int32_t shadow = ShadowOf(self);
    frame.Line(21);
    if (Eq(Get(self, var::scale_shadow), 1)) {
        // The shadow starts at 0.7. With d at 1 it goes to 0.9, and the next step would give 1.1,
        // so it is set to exactly 1 and the growth ends.
        const double grown = GetOf(shadow, var::image_xscale) + 0.2 * d;
        if (Lt(grown, 1)) {
            SetOf(shadow, var::image_xscale, grown);
        } else {
            SetOf(shadow, var::image_xscale, 1);
            Set(self, var::scale_shadow, 0);
        }
        SetOf(shadow, var::image_yscale, GetOf(shadow, var::image_xscale));
    }
    frame.Line(22);
    if (Eq(Get(self, var::can_throw), 1) && Eq(Get(self, var::stood_up), 1)) {
        // Cleared at once so that the alarm is armed a single time. If the flag stayed up, every
        // step would set the half second again and it would never run out.
        Set(self, var::can_throw, 0);
        Set(self, var::delta_alarm, Seconds(0.5), 0);
    }
    frame.Line(23);
    if (Eq(Get(self, var::now_throw), 1)) {
        // Without this the throw would go back to frame 0 and the caw would sound again on every
        // step.
        Set(self, var::now_throw, 0);
        SetLook(self, game::sprite::s_rift_crow_throw, 0, 0.12);
        NewSound(self, other, game::sound::snd_rift_crow_caw, 14);
    }
    frame.Line(24);
    // Waits until the animation is past frame 1, so the artefact does not appear on the step that
    // starts the throw. artefact_spawned then keeps later frames from making another.
    if (Eq(Get(self, var::sprite_index), game::sprite::s_rift_crow_throw) && Gt(Get(self, var::image_index), 1) &&
        Eq(Get(self, var::artefact_spawned), 0)) {
        Set(self, var::artefact_spawned, 1);
        Create(self, other, Get(self, var::x) - 2, Get(self, var::y) - 8, -145, kArtefact);
    }
}

// The next leg of the path: up to point 8, down to point 0, and up again.
void NextLeg(CInstance* self, CInstance* other) {
    using namespace script;
    // Going right, point 7 leads to 8 and sets run_left; the next call gives 7 again. Going left,
    // point 1 leads to 0 and clears it, so the next is 1. The end points are thus each visited
    // once per turn.
    double point = Get(self, var::choose_point);
    if (Eq(Get(self, var::run_left), 1)) {
        if (Gt(point, 1)) {
            point -= 1;
        } else {
            point = 0;
            Set(self, var::run_left, 0);
        }
    } else if (Lt(point, 7)) {
        point += 1;
    } else {
        point = 8;
        Set(self, var::run_left, 1);
    }
    Set(self, var::choose_point, point);
    const int32_t k = int32_t(point);
    const double px = Get(self, var::run_point, Element(k, 0)), py = Get(self, var::run_point, Element(k, 1));
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Measured from where the crow really stands, not from the point it was heading for, since it
    // turns slightly short of that point. The shortfall therefore does not build up from leg to
    // leg.
    Set(self, var::run_dist, Distance(self, other, x, y, px, py));
    const double dir = Direction(self, other, x, y, px, py);
    Set(self, var::dir, dir);
    Set(self, var::start_x, x);
    Set(self, var::start_y, y);
    Set(self, var::image_xscale, Facing(dir));
}

void Run(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(31);
    // The step is worked out first and only taken if it stays within the leg.
    const double dir = Get(self, var::dir), step = Get(self, var::spd) * d;
    const double h = LengthX(self, other, step, dir), v = LengthY(self, other, step, dir);
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(32);
    // Distance is compared from the start of the leg, so a long step cannot slip past the point
    // unnoticed. With run_dist 33 and steps of 0.7, 47 steps reach 32.9 and the 48th would reach
    // 33.6, so that one turns instead.
    if (Lt(Distance(self, other, x + h, y + v, Get(self, var::start_x), Get(self, var::start_y)),
           Get(self, var::run_dist))) {
        Set(self, var::x, x + h);
        Set(self, var::y, y + v);
    } else {
        // A step that would reach the point is spent turning to the next.
        frame.Line(33);
        NextLeg(self, other);
    }
    frame.Line(34);
    // Depth and shadow follow after the move, so the shadow does not trail a step behind.
    const int32_t shadow = ShadowOf(self);
    Set(self, var::depth, -Get(self, var::y));
    SetOf(shadow, var::x, Get(self, var::x));
    SetOf(shadow, var::y, Get(self, var::y));
    frame.Line(35);
    // The request to stop does not halt the crow where it is: it keeps to its path until it comes
    // near the boss.
    if (!Eq(Get(self, var::stop_running), 1)) return;
    const double boss = GetGlobal(var::boss_id);
    const bool bossLives = effect_common::Live(self, other, boss);
    const double cx = Get(self, var::x), cy = Get(self, var::y);
    // The boss's position is read only while the boss lives. With no boss left, the crow stops at
    // once and keeps its last direction.
    if (bossLives && !Gt(Distance(self, other, cx, cy, GetOf(int32_t(boss), var::x), GetOf(int32_t(boss), var::y)),
                         kNearBoss))
        return;
    // The crow's step has no branch for stage 2, so from here on it stands still.
    Set(self, var::stage, 2);
    SetLook(self, game::sprite::s_rift_crow_idle, 0, 0.08);
    if (bossLives)
        Set(self, var::dir, Direction(self, other, cx, cy, GetOf(int32_t(boss), var::x), GetOf(int32_t(boss), var::y)));
    const double facing = Facing(Get(self, var::dir));
    Set(self, var::image_xscale, facing);
    // The small teal gets the opposite scale, so a crow at -1 leaves the teal at 1.
    SetOf(kSmallTeal, var::image_xscale, -facing);
}

}  // namespace rift_crow

ScriptValue* tsl_Script_RiftCrowCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_crow;
    result->SetReal(0.0);
    Frame frame(__func__);
    StartPausable(self, other, frame, 1);
    frame.Line(3);
    // The crow waits on its first frame until something gives it an animation speed.
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    // Held from the start: the delta end step holds the frame only after the
    // first frame would have moved it on.
    Set(self, var::image_speed, 0);
    frame.Line(4);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const int32_t shadow = Create(self, other, x, y, 0, kCrowShadow);
    Set(self, var::shadow, shadow);
    // Hidden and small until the wake animation ends, when RiftCrowEnd shows it and lets Intro
    // grow it.
    SetOf(shadow, var::visible, 0);
    SetOf(shadow, var::image_xscale, 0.7);
    SetOf(shadow, var::image_yscale, 0.7);
    frame.Line(5);
    for (const VariableRefEntry* v : {&var::scale_shadow, &var::can_throw, &var::now_throw, &var::stood_up,
                                      &var::artefact_spawned})
        Set(self, *v, 0);
    Set(self, var::spd, 0.7);
    // Sets up the first leg by hand, from the crow's own place to point 0, so Run can start
    // without a call to NextLeg. On arrival, choose_point 0 with run_left 0 leads on to point 1.
    Set(self, var::dir, Direction(self, other, x, y, kPath[0][0], kPath[0][1]));
    Set(self, var::stage, 0);
    Set(self, var::run_dist, Distance(self, other, x, y, kPath[0][0], kPath[0][1]));
    Set(self, var::choose_point, 0);
    Set(self, var::run_left, 0);
    Set(self, var::start_x, x);
    Set(self, var::start_y, y);
    Set(self, var::stop_running, 0);
    frame.Line(6);
    // Copies the path into the instance, x in element 0 and y in element 1; NextLeg reads it from
    // there, not from kPath.
    for (int32_t k = 0; k < kPoints; ++k) {
        Set(self, var::run_point, kPath[k][0], Element(k, 0));
        Set(self, var::run_point, kPath[k][1], Element(k, 1));
    }
    return result;
}

ScriptValue* tsl_Script_RiftCrow(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_crow;
    result->SetReal(0.0);
    Frame frame(__func__);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    // Read once, so a stage changed during this step takes effect on the next.
    const double stage = Get(self, var::stage);
    if (Eq(stage, 0)) Intro(self, other, frame, d);
    else if (Eq(stage, 1)) Run(self, other, frame, d);
    return result;
}

ScriptValue* tsl_Script_RiftCrowAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    frame.Line(1);
    // Only raises the flag. The throw itself begins in Intro, which the pause check can hold back.
    script::Set(self, game::var::now_throw, 1);
    return result;
}

ScriptValue* tsl_Script_RiftCrowEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_crow;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    // Picks the next look by the sprite that has just ended: wake, rise, stand up, then a held
    // pose until the throw. A sprite not named here is left as it is.
    if (Eq(sprite, game::sprite::s_rift_crow_wake)) {
        Set(self, var::sprite_index, game::sprite::s_rift_crow_rise);
        Set(self, var::image_index, 0);
        SetOf(ShadowOf(self), var::visible, 1);
        Set(self, var::scale_shadow, 1);
    } else if (Eq(sprite, game::sprite::s_rift_crow_rise)) {
        Set(self, var::sprite_index, game::sprite::s_rift_crow_stand_up);
        Set(self, var::image_index, 0);
        // A fixed depth for the introduction; once the crow runs, Run replaces it with -y.
        Set(self, var::depth, -136);
        SetLook(kSmallTeal, game::sprite::s_small_teal_crow_move, 0, 0.15);
    } else if (Eq(sprite, game::sprite::s_rift_crow_stand_up)) {
        // Holds frame 5 at speed 0, so the animation neither starts over nor ends again. stood_up
        // then lets Intro arm the throw.
        Set(self, var::image_index, 5);
        Set(self, var::delta_image_speed, 0);
        Set(self, var::stood_up, 1);
    } else if (Eq(sprite, game::sprite::s_rift_crow_throw)) {
        SetLook(self, game::sprite::s_rift_crow_after_throw, 0, 0.08);
    } else if (Eq(sprite, game::sprite::s_rift_crow_ending_greet)) {
        Set(self, var::image_index, 2);
        Set(self, var::delta_image_speed, 0);
    }
    return result;
}
