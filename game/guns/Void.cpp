// The void's shot (o_bullet_void) and its trail part (o_bullet_void_part):
// the shot draws what stands within its reach towards itself, harder over its
// first steps, bounces off every wall until its whole path reaches its range,
// ends on the first thing it hurts, and leaves a curling trail behind it.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/guns/BulletBounce.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/BulletTrail.h"

namespace void_shot {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr double kDepthBehind = 4;
constexpr double kReach = 80;                 // how far the pull reaches
constexpr double kPullPerPixel = 1 / kReach;  // the pull grows to its power at the reach
constexpr double kPullFade = 0.1;
constexpr double kDeadPull = 0.25;    // a dying enemy is drawn a quarter as hard
constexpr double kPowerGain = 0.1;    // per step until the pull is at its full power
constexpr double kShieldedKind = 11;  // drawn only while it can be hurt
constexpr double kAnchoredKind = 14;  // never drawn
constexpr double kBounceSound = game::sound::snd_void_bounce;
constexpr double kBounceAhead = 4, kGlanceAhead = 3;
constexpr double kBounceSpeed = 0.2, kMarkSpeed = 0.3;

constexpr bullet_trail::Trail kTrail = {.object = game::object::o_bullet_void_part,
                                        .gapLo = 5,
                                        .gapHi = 15,
                                        .offset = 3,
                                        .turn = 20,
                                        .speedLo = 0.3,
                                        .speedHi = 0.5,
                                        .spinLo = 0.1,
                                        .spinHi = 3,
                                        .curlLo = 0.5,
                                        .curlHi = 4,
                                        .shrink = 0.03,
                                        .gone = 0};

// The step's statements by number, as the error texts name them.
enum Line : int32_t {
    kLinePull = 5,
    kLinePower = 6,
    kLineWallTest = 11,
    kLineBreakable,
    kLineStatue,
    kLineDoor,
    kLineBounce,
    kLineRange,
    kLineTrail,
};

// The pull on `t` (in a `with` on it) from the shot `o`, `share` of its
// power: towards the shot, as hard as it is far from it, within the reach.
void Draw(CInstance* t, CInstance* o, double share) {
    const double tx = Get(t, var::x), ty = Get(t, var::y), ox = Get(o, var::x), oy = Get(o, var::y);
    const double d = BuiltinReal(t, o, builtin::point_distance, tx, ty, ox, oy);
    if (!script::Lt(d, kReach)) return;
    Set(t, var::knockoff, d * kPullPerPixel * Get(o, var::pull_power) * share);
    Set(t, var::knockoff_fade, kPullFade);
    Set(t, var::knockoff_dir, BuiltinReal(t, o, builtin::point_direction, ox, oy, tx, ty));
}

// In a tournament every player but the shooter is drawn, whatever its state;
// otherwise every enemy but the anchored kind and a shielded one that cannot
// be hurt, the dying a quarter as hard. The power is this step's before it
// grows.
void Pull(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLinePull);
    CInstance* s = self;
    CInstance* o = other;
    if (script::Eq(script::GetGlobal(var::t_on), 1)) {
        script::With(s, o, game::object::o_Player, [&] {
            if (!script::Eq(Get(s, var::id), Get(o, var::bullet_id))) Draw(s, o, 1);
        });
        return;
    }
    script::With(s, o, game::object::o_Enemy, [&] {
        const double kind = Get(s, var::enemy_type);
        const bool drawn = (!script::Eq(kind, kShieldedKind) && !script::Eq(kind, kAnchoredKind)) ||
                           (script::Eq(kind, kShieldedKind) && script::Eq(Get(s, var::invincible), 0));
        if (drawn) Draw(s, o, script::Gt(Get(s, var::enemy_lives), 0) ? 1 : kDeadPull);
    });
}

// The pull's power grows each step until it is whole.
void Gather(CInstance* self, script::Frame& frame, double dtr) {
    frame.Line(kLinePower);
    if (!script::Eq(Get(self, var::full_power), 0)) return;
    const double grown = Get(self, var::pull_power) + kPowerGain * dtr;
    if (script::Lt(grown, 1)) {
        Set(self, var::pull_power, grown);
    } else {
        Set(self, var::pull_power, 1);
        Set(self, var::full_power, 1);
    }
}

// A boss that takes no damage: the shot glances off it, just in front of
// it, then sounds where it stops.
void Glance(CInstance* self, CInstance* other, double boss) {
    const bounce::Point at = bounce::Ahead(self, other, kGlanceAhead);
    const double e = player_bullet::Effect(self, other, at.x, at.y, script::GetOf(int32_t(boss), var::depth) - 1,
                                           game::object::o_bullet_void_bounce, kMarkSpeed);
    script::SetOf(int32_t(e), var::image_angle, Get(self, var::bullet_dir) - 90);
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
}

// A part's tests: the first target met ends the shot (hit back along its
// flight, its damage as the gun gives it); a wall turns it; the range, over
// every leg, ends it. True when it ends.
bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    using bullet_frame::Back;
    using bullet_frame::Kind;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    const double sound = Get(self, var::bullet_sound);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            bullet_frame::StrikeEnemy(self, other, t, sound, Back::Reverse);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id))
                bullet_frame::StrikeBoss(self, other, t.id, sound);
            else
                Glance(self, other, t.id);
            return true;
        case Kind::Player:
            bullet_frame::StrikePlayer(self, other, t.id, Get(self, var::bullet_hitpoints), sound, Back::Reverse);
            return true;
        case Kind::None:
            break;
    }
    bounce::OffWalls(
        self, other, frame, {kLineWallTest, kLineBreakable, kLineStatue, kLineDoor, kLineBounce}, false,
        [&](double away) {
            const bounce::Point at = bounce::Ahead(self, other, kBounceAhead);
            const double e = player_bullet::Effect(self, other, at.x, at.y, Get(self, var::depth),
                                                   game::object::o_bullet_void_bounce, kBounceSpeed);
            script::SetOf(int32_t(e), var::image_angle, away + 90);
            bounce::CloseLeg(self, other);
            bounce::BounceSound(self, other, kBounceSound);
        },
        false);
    frame.Line(kLineRange);
    if (!bounce::RangeReached(self, other)) return false;
    player_bullet::Effect(self, other, bullet_frame::X(self), bullet_frame::Y(self), Get(self, var::depth),
                          game::object::o_bullet_void_hit_ground, kMarkSpeed);
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    return true;
}

}  // namespace void_shot

ScriptValue* tsl_Script_BulletVoidCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    bullet_frame::StartRange(self);
    frame.Line(7);
    script::Set(self, game::var::dist_bounce, 0);
    frame.Line(8);
    script::Set(self, game::var::visible, 0);
    script::Set(self, game::var::delta_image_speed, void_shot::kMarkSpeed);
    frame.Line(9);
    script::Set(self, game::var::take_hit, 0);
    script::Set(self, game::var::pull_power, 0);
    script::Set(self, game::var::full_power, 0);
    frame.Line(10);
    script::Set(self, game::var::spawn_part_dist, 10);
    script::Set(self, game::var::last_x, bullet_frame::X(self));
    script::Set(self, game::var::last_y, bullet_frame::Y(self));
    return result;
}

// The first step only looks where the gun made the shot and shows it; every
// later one pulls, gathers power and flies. Unless paused, every step ends
// with the trail, even the one the shot ended in.
ScriptValue* tsl_Script_BulletVoid(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (!bullet_frame::Awake(self, other, frame, void_shot::kDepthBehind)) return result;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(script::Get(self, game::var::first_time), 1)) {
        player_bullet::StartHere(self);
        bounce::OutOfSpawnWall(self, other);
        script::Set(self, game::var::visible, 1);
        script::Set(self, game::var::first_time, 0);
    } else {
        void_shot::Pull(self, other, frame);
        void_shot::Gather(self, frame, dtr);
        bullet_frame::Fly(self, other, frame, dtr, [&](int32_t) { return void_shot::Part(self, other, frame); });
    }
    frame.Line(void_shot::kLineTrail);
    bullet_trail::LeaveTrail(self, other, void_shot::kTrail);
    return result;
}

ScriptValue* tsl_Script_BulletVoidPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_trail::TrailPartCreate(self, other, frame, void_shot::kTrail);
    return result;
}

ScriptValue* tsl_Script_BulletVoidPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_trail::TrailPartStep(self, other, frame, void_shot::kTrail);
    return result;
}

// The events of the void's shot, its trail parts, its bounce and its ground
// effect: each runs its one script; an effect goes when its animation has
// played once.
void tsl_Object_o_bullet_void_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVoidCreate);
}

void tsl_Object_o_bullet_void_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVoid);
}

void tsl_Object_o_bullet_void_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVoidPartCreate);
}

void tsl_Object_o_bullet_void_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVoidPart);
}

void tsl_Object_o_bullet_void_bounce_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_void_bounce_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_void_bounce_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_void_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_void_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_void_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
