// The zip's shot (o_bullet_zip): a frame bullet that bounces off every wall it
// meets, marking and sounding each contact once, and ends at a hit, at a boss
// it cannot hurt or when its path over every leg reaches its range.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletBounce.h"
#include "game/guns/BulletFrame.h"

namespace zip {

namespace var = game::var;
using script::Get;
using script::Set;

constexpr int32_t kBounce = game::object::o_bullet_zip_bounce;
constexpr int32_t kGround = game::object::o_bullet_zip_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_zip_hit_wall;
constexpr double kBounceSound = game::sound::snd_zip_bounce;
constexpr double kBounceSpeed = 0.2, kWallSpeed = 0.3, kGroundSpeed = 0.3;
constexpr double kBounceAhead = 4, kMarkAhead = 3;
constexpr double kBounceTurn = 90;  // the bounce mark lies across the new flight
constexpr bounce::Lines kBounceLines = {bullet_frame::kLineWall, bullet_frame::kLineWall, bullet_frame::kLineWall,
                                        bullet_frame::kLineWall, bullet_frame::kLineWall};

// A new wall contact: the bounce mark just ahead along the flight in, lying
// across the new one, the leg closed, the bounce sound.
inline void Contact(CInstance* self, CInstance* other, double newDir) {
    const bounce::Point at = bounce::Ahead(self, other, kBounceAhead);
    const double b = player_bullet::Effect(self, other, at.x, at.y, Get(self, var::depth), kBounce, kBounceSpeed);
    script::SetOf(int32_t(b), var::image_angle, newDir + kBounceTurn);
    bounce::CloseLeg(self, other);
    bounce::BounceSound(self, other, kBounceSound);
}

// The wall mark of a boss that takes no damage, or the ground mark of the
// spent range, 3 pixels ahead; then the end sound.
inline void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double depth) {
    const bounce::Point p = bounce::Ahead(self, other, kMarkAhead);
    bullet_frame::Mark(self, other, {kWall, kWallSpeed, kGround, kGroundSpeed}, at, depth, p.x, p.y);
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
}

// One part's tests: a target ends the shot, a wall bounces it, then the range;
// true when the shot ends.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    using bullet_frame::Back;
    using bullet_frame::Kind;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    const double sound = Get(self, var::bullet_sound);
    switch (t.kind) {
        case Kind::Player:
            bullet_frame::StrikePlayer(self, other, t.id, Get(self, var::bullet_hitpoints), sound, Back::Reverse);
            return true;
        case Kind::Enemy:
        case Kind::Static:
            bullet_frame::StrikeEnemy(self, other, t, sound, Back::Reverse);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id))
                bullet_frame::StrikeBoss(self, other, t.id, sound);
            else
                Stopped(self, other, bullet_frame::Stop::Boss, script::GetOf(int32_t(t.id), var::depth) - 1);
            return true;
        case Kind::None:
            break;
    }
    bounce::OffWalls(self, other, frame, kBounceLines, false, [&](double newDir) { Contact(self, other, newDir); });
    frame.Line(bullet_frame::kLineRange);
    if (!bounce::RangeReached(self, other)) return false;
    Stopped(self, other, bullet_frame::Stop::Range, Get(self, var::depth));
    return true;
}

}  // namespace zip

ScriptValue* tsl_Script_BulletZipCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace zip;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    bullet_frame::StartRange(self);
    Set(self, var::dist_bounce, 0);
    Set(self, var::hit_once, 0);
    frame.Line(7);
    Set(self, var::visible, 0);
    Set(self, var::delta_image_speed, 0.3);
    Set(self, var::take_hit, 0);
    return result;
}

ScriptValue* tsl_Script_BulletZip(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace zip;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, 4, [&] { bounce::Spawned(self, other); },
        [&](int32_t) { return Part(self, other, frame); });
    return result;
}

// The events of the zip's shot and its bounce and hit effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
void tsl_Object_o_bullet_zip_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZipCreate);
}

void tsl_Object_o_bullet_zip_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletZip);
}

void tsl_Object_o_bullet_zip_bounce_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zip_bounce_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zip_bounce_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_zip_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zip_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zip_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_zip_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_zip_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_zip_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
