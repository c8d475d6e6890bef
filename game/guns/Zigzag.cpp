// The zigzag gun's shot (o_bullet_zigzag) and its trail parts
// (o_bullet_zigzag_part): the first two shots of a volley swing 40 degrees to
// alternate sides every 40 pixels, in mirror image, the others fly straight
// and a little slower so that they keep level; each flies the flight pass to
// its first target, wall or range end and leaves a trail of small parts that
// drift on, spin and shrink away.
#include <cstdint>

#include "game/common/EventRows.h"
#include "game/guns/BulletTrail.h"
#include "game/guns/FlightPass.h"

namespace zigzag {

namespace var = game::var;
using script::Get;
using script::Set;

constexpr double kLeg = 40;                // pixels of one leg of the zigzag
constexpr double kSwing = 40;              // degrees of the turn at the end of a leg
constexpr double kFirstTurn = 20;          // off the aim: half a swing
constexpr double kStraightShare = 0.9397;  // cos 20 degrees: a straight shot keeps level with the swinging ones
constexpr double kFirstTrailGap = 20;
constexpr double kSwinging = 3;  // shots numbered below this swing

// Where the shot stops: at a wall, in front of a boss that takes no damage,
// at its range end.
constexpr flight_pass::Effects kEffects{
    .wall = {game::object::o_bullet_zigzag_hit_wall, 0.3, flight_pass::Turn::Random},
    .bossWall = {game::object::o_bullet_zigzag_hit_wall, 0.3, flight_pass::Turn::Bullet},
    .range = {game::object::o_bullet_zigzag_hit_wall, 0.3, flight_pass::Turn::Random},
};

constexpr bullet_trail::Trail kTrail = {.object = game::object::o_bullet_zigzag_part,
                                        .gapLo = 20,
                                        .gapHi = 25,
                                        .offset = 2,
                                        .turn = 0,
                                        .speedLo = 0.05,
                                        .speedHi = 0.1,
                                        .spinLo = 8,
                                        .spinHi = 15,
                                        .curlLo = 0,
                                        .curlHi = 0,
                                        .shrink = 0.02,
                                        .gone = 0.1,
                                        .scaleLo = 0.3,
                                        .scaleHi = 1,
                                        .signFirst = true};

// How far the shot stands from the last swing point, measured with the range.
inline void MeasureLeg(CInstance* self, CInstance* other) {
    Set(self, var::swap_dist_current,
        script::BuiltinReal(self, other, game::builtin::point_distance, Get(self, var::swap_last_x),
                            Get(self, var::swap_last_y), bullet_frame::X(self), bullet_frame::Y(self)));
}

// The flight pass, the leg measured at the range end as well.
struct Shot {
    flight_pass::Pass pass{kEffects};

    static double HitSound(CInstance* self) { return flight_pass::Pass::HitSound(self); }
    static double PlayerDamage(CInstance* self) { return flight_pass::Pass::PlayerDamage(self); }

    void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double depth) const {
        if (at == bullet_frame::Stop::Range) MeasureLeg(self, other);
        pass.Stopped(self, other, at, depth);
    }
};

// The first step's turn by the shot's number: the first off to one side of
// the aim, the second to the other, any other kept straight and slowed.
inline void SetOff(CInstance* self) {
    const double number = Get(self, var::bullet_number);
    const double dir = Get(self, var::bullet_dir);
    if (script::Eq(number, 1)) {
        Set(self, var::bullet_dir, dir + kFirstTurn);
        Set(self, var::swap, 0);
    } else if (script::Eq(number, 2)) {
        Set(self, var::bullet_dir, dir - kFirstTurn);
        Set(self, var::swap, 1);
    } else {
        Set(self, var::bullet_speed, Get(self, var::bullet_speed) * kStraightShare);
    }
}

// At the end of a leg a swinging shot turns to its other side.
inline void Swing(CInstance* self) {
    if (!script::Lt(Get(self, var::bullet_number), kSwinging) ||
        !script::Ge(Get(self, var::swap_dist_current), Get(self, var::swap_dist)))
        return;
    Set(self, var::swap_dist_current, 0);
    Set(self, var::swap_last_x, bullet_frame::X(self));
    Set(self, var::swap_last_y, bullet_frame::Y(self));
    const bool left = script::Eq(Get(self, var::swap), 0);
    Set(self, var::swap, left ? 1 : 0);
    Set(self, var::bullet_dir, Get(self, var::bullet_dir) + (left ? -kSwing : kSwing));
    bullet_frame::Aim(self);
}

// A part's tests, then, when the shot flies on, its leg measured, its swing
// and its trail.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame, const Shot& shot) {
    if (bullet_frame::PlainPart(self, other, frame, shot)) return true;
    MeasureLeg(self, other);
    frame.Line(bullet_frame::kLineRange + 1);
    Swing(self);
    frame.Line(bullet_frame::kLineRange + 2);
    bullet_trail::LeaveTrail(self, other, kTrail);
    return false;
}

}  // namespace zigzag

ScriptValue* tsl_Script_BulletZigZagCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace zigzag;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    bullet_frame::StartRange(self);
    frame.Line(7);
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    Set(self, var::swap, 0);
    Set(self, var::swap_dist, kLeg);
    Set(self, var::swap_dist_current, 0);
    Set(self, var::swap_last_x, x);
    Set(self, var::swap_last_y, y);
    frame.Line(8);
    Set(self, var::spawn_part_dist, kFirstTrailGap);
    Set(self, var::last_x, x);
    Set(self, var::last_y, y);
    return result;
}

ScriptValue* tsl_Script_BulletZigZag(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace zigzag;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const Shot shot;
    bullet_frame::Step(
        self, other, frame, flight_pass::kDepthBehind,
        [&] {
            SetOff(self);
            bullet_frame::Show(self);
        },
        [&](int32_t) { return Part(self, other, frame, shot); });
    return result;
}

ScriptValue* tsl_Script_BulletZigZagPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_trail::TrailPartCreate(self, other, frame, zigzag::kTrail);
    return result;
}

ScriptValue* tsl_Script_BulletZigZagPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_trail::TrailPartStep(self, other, frame, zigzag::kTrail);
    return result;
}

// The events of the zigzag gun's shot, its trail parts and its hit effects: each runs its one script; an effect goes when its animation has
// played once.
void tsl_Object_o_bullet_zigzag_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZigZagCreate);
}

void tsl_Object_o_bullet_zigzag_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZigZag);
}

void tsl_Object_o_bullet_zigzag_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZigZagPartCreate);
}

void tsl_Object_o_bullet_zigzag_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZigZagPart);
}

void tsl_Object_o_bullet_zigzag_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zigzag_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zigzag_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_zigzag_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zigzag_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zigzag_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
