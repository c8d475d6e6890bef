// The small teal of the rift boss room: out of the portal, a landing jump, a
// few steps, the crow's artefact caught, the hatch opened for the players,
// and then it gives its place to the boss. Its return after the black
// explosion is beside this file (SmallTealEnding.cpp).
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/bosses/RiftCreatures.h"
#include "game/bosses/SmallTealStages.h"

namespace small_teal {

namespace var = game::var;
using namespace rift_creatures;

// Plays the small teal's scene as a state machine on its stage field. The step script calls one
// handler for the current stage, SmallTealEnd branches on the current sprite to choose the next
// look, and two alarm scripts raise the flags can_walk and mutate_now that handlers wait for. One
// transition can need several of them: after Land, SmallTealEnd sets alarm 0, the alarm raises
// can_walk, and then Walk begins to move. Stage, sprite and frame have to agree, because some
// handlers test all three.
constexpr double kLandY = 123, kSpotX = 271, kSpotY = 123, kSpotRadius = 20;
// Used just to get a heading. The point is about 32 pixels from the spot, outside the 20 pixel
// circle, and the walk ends at the circle's edge.
constexpr double kWalkToX = 289, kWalkToY = 150;
// Where the arrival throws up pile chunks.
constexpr double kChunksX = 198, kChunksY = 138, kChunksDepth = -150;

// Its shadow one pixel right of it and two below.
void PlaceShadow(CInstance* self) {
    using namespace script;
    const int32_t shadow = ShadowOf(self);
    SetOf(shadow, var::x, Get(self, var::x) + 1);
    SetOf(shadow, var::y, Get(self, var::y) + 2);
}

void Land(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(11);
    const double loc = Get(self, var::loc), length = Get(self, var::spd_land);
    // Tested before loc is stored, so the last step snaps to the landing line instead of passing
    // it: 29.5 with d = 1 and a length of 30 lands at once.
    if (Ge(loc + d, length)) {
        Set(self, var::y, kLandY);
        Set(self, var::image_index, 2);
        Set(self, var::stage, 2);
        // Until now dir was the jump's straight-down 270; from here it is the walking heading.
        Set(self, var::dir, Direction(self, other, Get(self, var::x), kLandY, kWalkToX, kWalkToY));
        // SmallTealEnd began this sprite with speed 0, and the frames in the air are set by hand
        // below. From here the animation runs by itself.
        Set(self, var::delta_image_speed, 0.15);
        Set(self, var::depth, -kLandY - 3);
        SetOf(ShadowOf(self), var::y, kLandY + 2);
        return;
    }
    frame.Line(12);
    const double now = loc + d;
    Set(self, var::loc, now);
    if (Eq(Get(self, var::image_index), 0) && Gt(now, length * 0.5)) Set(self, var::image_index, 1);
    frame.Line(13);
    const double startY = Get(self, var::start_y);
    // The floor line under the jump, moving evenly while the body arcs. From a start_y of 90, at
    // now = 15 it is 90 + 0 + 16.5 = 106.5.
    const double ground = startY + Get(self, var::fake_y) +
                          LengthY(self, other, Get(self, var::dist) / length * now, Get(self, var::dir));
    Set(self, var::real_y, ground);
    frame.Line(14);
    const double x = Get(self, var::x), destY = Get(self, var::dest_y), high = Get(self, var::max_height);
    // Both ends share the same x, as the jump goes straight down the screen.
    const double nx = combat::CurveMovement(
        self, other,
        {.x1 = x, .y1 = startY, .x2 = x, .y2 = destY, .height = high, .duration = length, .time = now, .axis = 0});
    Set(self, var::x, nx);
    Set(self, var::y,
        combat::CurveMovement(self, other,
                              {.x1 = nx, .y1 = startY, .x2 = nx, .y2 = destY, .height = high, .duration = length,
                               .time = now, .axis = 1}));
    frame.Line(15);
    // Until the ground line passes 100 the depth it already had is kept; after that it sorts by
    // the floor, not by its height in the air. At 106.5 the depth is -109.5.
    if (Gt(ground, 100)) Set(self, var::depth, -ground - 3);
    frame.Line(16);
    // The shadow follows the ground line and not y, so it stays on the floor during the arc.
    SetOf(ShadowOf(self), var::y, ground + 2);
}

// At 20 pixels from its spot: the crow starts, chunks fly, two sounds.
void Arrive(CInstance* self, CInstance* other, script::Frame& frame, double dir) {
    using namespace script;
    frame.Line(231);
    // Placed from the spot's centre along the heading, not from the last step, so the resting
    // point does not depend on step length. A heading of 0 would give (291, 123).
    Set(self, var::x, kSpotX + LengthX(self, other, kSpotRadius, dir));
    Set(self, var::y, kSpotY + LengthY(self, other, kSpotRadius, dir));
    frame.Line(232);
    if (Exists(self, other, kCrow)) SetOf(kCrow, var::delta_image_speed, 0.12);
    frame.Line(233);
    Set(self, var::stage, 3);
    SetLook(self, game::sprite::s_small_teal_arrived, 0, 0.2);
    frame.Line(234);
    const double n = IrandomRange(self, other, 6, 8);
    // The count was rolled once before the loop, giving 6, 7 or 8 chunks.
    for (int32_t i = 0; Lt(i, n); ++i) {
        const double px = kChunksX + IrandomRange(self, other, -5, 5);
        const double py = kChunksY + IrandomRange(self, other, -5, 5);
        const int32_t part = Create(self, other, px, py, kChunksDepth, kPilePart);
        // With 0 to the right and 90 up, this range runs from right through up to up-left, so no
        // chunk sets off downwards.
        SetOf(part, var::dir, IrandomRange(self, other, 0, 120));
    }
    frame.Line(235);
    NewSound(self, other, game::sound::snd_small_teal_arrive, 15);
    NewSound(self, other, game::sound::snd_small_teal_arrive_2, 14);
}

void Walk(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(20);
    // The flag comes from alarm 0, so after landing it stands still in stage 2 until then.
    if (!Eq(Get(self, var::can_walk), 1)) return;
    frame.Line(21);
    const double dir = Get(self, var::dir), step = Get(self, var::spd) * d;
    const double h = LengthX(self, other, step, dir), v = LengthY(self, other, step, dir);
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(22);
    // The place it would step to is tested, not the one it is on. It keeps walking while that lies
    // inside the circle, and the first step that would leave it becomes the arrival.
    if (Lt(Distance(self, other, x + h, y + v, kSpotX, kSpotY), kSpotRadius)) {
        Set(self, var::x, x + h);
        Set(self, var::y, y + v);
    } else {
        Arrive(self, other, frame, dir);
    }
    frame.Line(24);
    // Done after either branch, so that depth and shadow also match the position Arrive has just
    // set.
    Set(self, var::depth, -Get(self, var::y) - 3);
    PlaceShadow(self);
}

// Once the catch has reached its third frame the artefact is in its wings.
void AwaitArtefact(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(30);
    // The crow's artefact sets this sprite from its own step script. The frame test is "at least
    // 3" because the frame advances by fractions and may never equal 3 exactly.
    if (!Eq(Get(self, var::sprite_index), game::sprite::s_small_teal_catch_artefact) ||
        !Ge(Get(self, var::image_index), 3))
        return;
    // Set before the artefact is looked for, so the scene goes on even if there is none.
    Set(self, var::stage, 4);
    if (!Exists(self, other, kArtefact)) return;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kArtefact, [&] {
        // The shadow is an instance of its own and would stay on the floor if just the artefact
        // were destroyed; its id is read from the artefact, so it goes first.
        script::BuiltinReal(s, o, game::builtin::instance_destroy, ShadowOf(s));
        effect_common::Destroy(s, o);
    });
}

void WalkWithArtefact(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(41);
    // An animation speed of zero also stops the steps, so it does not slide along in a frozen
    // pose.
    if (Gt(Get(self, var::delta_image_speed), 0)) {
        const double dir = Get(self, var::dir), step = Get(self, var::spd) * d;
        Set(self, var::x, Get(self, var::x) + LengthX(self, other, step, dir));
        Set(self, var::y, Get(self, var::y) + LengthY(self, other, step, dir));
        PlaceShadow(self);
    }
    frame.Line(42);
    // The frame test stays true for the rest of the animation. Without the release_player latch
    // the hatch's alarm would be set again on every step.
    if (Eq(Get(self, var::release_player), 0) &&
        Eq(Get(self, var::sprite_index), game::sprite::s_small_teal_walk_with_artefact) &&
        Ge(Get(self, var::image_index), 6)) {
        Set(self, var::release_player, 1);
        SetOf(kHatch, var::delta_alarm, 1, 0);
    }
}

// The small teal goes and the boss stands where it stood.
void Mutate(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(50);
    if (!Eq(Get(self, var::mutate_now), 1)) return;
    frame.Line(51);
    // Hidden, not destroyed: its step script goes on, with RunToCrow as the handler for stage 6.
    Set(self, var::visible, 0);
    SetOf(ShadowOf(self), var::visible, 0);
    Set(self, var::stage, 6);
    frame.Line(52);
    if (Exists(self, other, kBoss)) {
        // Taken before With, because inside it s is the boss and no longer the small teal.
        const double x = Get(self, var::x) + 4, y = Get(self, var::y) + 2;
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, kBoss, [&] {
            Set(s, var::x, x);
            Set(s, var::y, y);
            Set(s, var::visible, 1);
            Set(s, var::delta_image_speed, 0.2);
            SetOf(ShadowOf(s), var::visible, 1);
        });
    }
    frame.Line(53);
    // Held on frame 0 with no animation speed. Once SmallTealEnd runs on this sprite it calls
    // Returned.
    SetLook(self, game::sprite::s_small_teal_mutate, 0, 0);
    frame.Line(54);
    NewSound(self, other, game::sound::snd_small_teal_mutate, 15);
}

}  // namespace small_teal

ScriptValue* tsl_Script_SmallTealCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace small_teal;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    Value r;
    // The parent's create event runs first, so the values below win over any it sets to the same
    // fields.
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    const double y = Get(self, var::y);
    struct Start {
        const VariableRefEntry* v;
        double value;
    };
    // Stage 0 has no handler in the step script. The dist of 33 is fixed, not measured: with dir
    // 270 it takes the ground line from 90 to dest_y 123, so another starting y needs another
    // dist.
    const Start starts[] = {
        {&var::delta_alarms, 6}, {&var::pause_started, 0}, {&var::delta_image_speed, 0}, {&var::image_index, 0},
        {&var::stage, 0},        {&var::spd, 0.1},         {&var::spd_run, 1},           {&var::spd_land, 30},
        {&var::real_y, 90},      {&var::fake_y, 0},        {&var::dir, 270},             {&var::dist, 33},
        {&var::start_y, y},      {&var::dest_y, 123},      {&var::loc, 0},               {&var::max_height, 26},
        {&var::can_walk, 0},     {&var::crow_can_throw, 0}, {&var::release_player, 0},   {&var::mutate_now, 0},
        {&var::run_to_crow, 0},  {&var::run_start_x, 0},   {&var::run_start_y, 0},       {&var::run_dist, 0},
        {&var::still_shadow, 0},
    };
    for (const Start& s : starts) Set(self, *s.v, s.value);
    // Held from the start: the delta end step holds the frame only after the
    // first frame would have moved it on.
    Set(self, var::image_speed, 0);
    frame.Line(3);
    const int32_t shadow = Create(self, other, Get(self, var::x) + 1, y + 2, 0, kSmallTealShadow);
    Set(self, var::shadow, shadow);
    SetOf(shadow, var::visible, 0);
    frame.Line(4);
    Set(self, var::shadow_dir, 0);
    Set(self, var::shadow_alpha, 0.5);
    Set(self, var::fade_dark_patches, 0);
    Set(self, var::the_end_fade_out, 0);
    Set(self, var::the_end_fade, 0);
    return result;
}

ScriptValue* tsl_Script_SmallTeal(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace small_teal;
    result->SetReal(0.0);
    Frame frame(__func__);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    // Read once, and one handler runs per step, so a stage set by a handler takes effect on the
    // next step.
    const double stage = Get(self, var::stage);
    if (Eq(stage, 1)) Land(self, other, frame, d);
    else if (Eq(stage, 2)) Walk(self, other, frame, d);
    else if (Eq(stage, 3)) AwaitArtefact(self, other, frame);
    else if (Eq(stage, 4)) WalkWithArtefact(self, other, frame, d);
    else if (Eq(stage, 5)) Mutate(self, other, frame);
    else if (Eq(stage, 6)) RunToCrow(self, other, frame, d);
    else if (Eq(stage, 7)) ShadowLeftBehind(self, other, frame, d);
    else if (Eq(stage, 8)) TheEnd(self, other, frame, d);
    return result;
}

ScriptValue* tsl_Script_SmallTealEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace small_teal;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, game::sprite::s_small_teal)) {
        SetLook(self, game::sprite::s_small_teal_landed, 0, 0);
        Set(self, var::stage, 1);
    } else if (Eq(sprite, game::sprite::s_small_teal_landed)) {
        // Parked on this pose until alarm 0 changes the sprite 0.6 seconds later.
        Set(self, var::image_index, 4);
        Set(self, var::delta_image_speed, 0);
        Set(self, var::delta_alarm, Seconds(0.6), 0);
    } else if (Eq(sprite, game::sprite::s_small_teal_walk_start)) {
        Set(self, var::delta_image_speed, 0.1);
        // Twice the speed given on creation, which applied during the walk's starting sprite.
        Set(self, var::spd, 0.2);
        Set(self, var::sprite_index, game::sprite::s_small_teal_walk);
        Set(self, var::image_index, 0);
    } else if (Eq(sprite, game::sprite::s_small_teal_arrived)) {
        Set(self, var::image_index, 4);
        Set(self, var::delta_image_speed, 0);
    } else if (Eq(sprite, game::sprite::s_small_teal_crow_move)) {
        SetLook(self, game::sprite::s_small_teal_wait, 0, 0.15);
        // The crow is asked for its throw only once.
        if (Eq(Get(self, var::crow_can_throw), 0)) {
            Set(self, var::crow_can_throw, 1);
            SetOf(kCrow, var::can_throw, 1);
        }
        NewSound(self, other, game::sound::snd_small_teal_end, 15);
    } else if (Eq(sprite, game::sprite::s_small_teal_catch_artefact)) {
        SetLook(self, game::sprite::s_small_teal_walk_with_artefact, 0, 0.15);
        const Point crow = CrowOr(self, other);
        // Replaces the heading of the first walk, so WalkWithArtefact now carries it towards the
        // crow's point.
        Set(self, var::dir, Direction(self, other, Get(self, var::x), Get(self, var::y), crow.x, crow.y));
        Set(self, var::spd, 0.2);
        NewSound(self, other, game::sound::snd_small_teal_end_2, 15);
    } else if (Eq(sprite, game::sprite::s_small_teal_walk_with_artefact)) {
        Set(self, var::image_index, 11);
        Set(self, var::delta_image_speed, 0);
        // Mutate is called from the next step on but waits for mutate_now, which alarm 1 raises
        // 0.7 seconds later.
        Set(self, var::stage, 5);
        Set(self, var::delta_alarm, Seconds(0.7), 1);
    } else if (Eq(sprite, game::sprite::s_small_teal_mutate)) {
        Returned(self);
    }
    return result;
}

ScriptValue* tsl_Script_SmallTealAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    rift_creatures::SetLook(self, game::sprite::s_small_teal_walk_start, 0, 0.1);
    // Walk is already being called in stage 2; this flag is what lets it move.
    Set(self, game::var::can_walk, 1);
    rift_creatures::NewSound(self, other, game::sound::snd_small_teal_alarm0, 15);
    return result;
}

ScriptValue* tsl_Script_SmallTealAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    frame.Line(1);
    // Just raises the flag. The change itself happens in the step script, behind its pause check.
    script::Set(self, game::var::mutate_now, 1);
    return result;
}
