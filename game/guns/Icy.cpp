// The icy shot (o_bullet_icy): turned out of a wall it was fired into, it
// bounces off every wall it meets a little off the way back, leaving a bounce
// where it turns, freezes and hurts what it hits, and ends at a hit or once
// its path over every leg reaches its range, bursting into ice, with smoke at
// the range end. It never splits.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/guns/BulletBounce.h"
#include "game/guns/FrostShot.h"
#include "game/guns/PlainShot.h"

namespace icy {

namespace var = game::var;
using script::Get;
using script::Set;

constexpr int32_t kBounce = game::object::o_bullet_icy_bounce;
constexpr double kBounceSound = game::sound::snd_icy_bounce;
constexpr double kBounceAhead = 3;  // the bounce just ahead of where the shot came in
constexpr double kBounceSpeed = 0.2;
constexpr double kBounceTurn = 90;  // the bounce lies across the new way
constexpr double kAnimation = 0.3;
constexpr frost::Hits kHits = {bullet_frame::Back::Reverse, false};

// The step's wall statements by line.
constexpr bounce::Lines kBounceLines = {11, 12, 13, 14, 15};
constexpr int32_t kLineRange = 16;

// A new wall contact: the bounce ahead along the way the shot came in, at its
// depth, across the new way; the leg closed; the bounce sound.
inline void Contact(CInstance* self, CInstance* other, double newDir) {
    const bounce::Point at = bounce::Ahead(self, other, kBounceAhead);
    const double b = player_bullet::Effect(self, other, at.x, at.y, Get(self, var::depth), kBounce, kBounceSpeed);
    script::SetOf(int32_t(b), var::image_angle, newDir + kBounceTurn);
    bounce::CloseLeg(self, other);
    bounce::BounceSound(self, other, kBounceSound);
}

// One part: a target ends the shot, a wall bounces it, then the range over
// every leg; true when the shot ends.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    if (frost::Struck(self, other, bullet_frame::Found(self, other, frame), kHits)) return true;
    bounce::OffWalls(self, other, frame, kBounceLines, true, [&](double newDir) { Contact(self, other, newDir); });
    frame.Line(kLineRange);
    if (!bounce::RangeReached(self, other)) return false;
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    frost::Burst(self, other, true);
    return true;
}

}  // namespace icy

ScriptValue* tsl_Script_BulletIcyCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace icy;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    bullet_frame::StartRange(self);
    Set(self, var::dist_bounce, 0);
    Set(self, var::hit_once, 0);
    frame.Line(7);
    Set(self, var::visible, 0);
    Set(self, var::delta_image_speed, kAnimation);
    Set(self, var::take_hit, 0);
    frame.Line(8);
    frost::CarryFreeze(self);
    return result;
}

ScriptValue* tsl_Script_BulletIcy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, plain_shot::kDepthBehind, [&] { bounce::Spawned(self, other); },
        [&](int32_t) { return icy::Part(self, other, frame); });
    return result;
}

// The events of the icy shot and its bounce: each runs its one script; the
// bounce goes when its animation has played once.
void tsl_Object_o_bullet_icy_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcyCreate);
}

void tsl_Object_o_bullet_icy_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcy);
}

void tsl_Object_o_bullet_icy_bounce_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_icy_bounce_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_icy_bounce_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
