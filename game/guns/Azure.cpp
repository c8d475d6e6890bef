// The azure's shot (o_bullet_azure): a plain frame bullet, hidden until its first
// step turns it within its spread, whose damage falls to a share of the fired
// one past each quarter of its range, each fall with a new sprite and a flash.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace azure {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kGround = game::object::o_bullet_azure_ground;
constexpr int32_t kReduce = game::object::o_bullet_azure_reduce;
constexpr int32_t kWall = game::object::o_bullet_azure_wall;
constexpr double kEffectSpeed = 0.3;
constexpr double kAhead = 4;      // its tip, where its wall and ground effects go
constexpr double kWallTurn = 45;  // the wall effect's turn off the bullet's angle
constexpr int32_t kLineFallOff = 9;

// The fall-off's bands past the start band, farthest first: the mark (a
// share of the range, rounded) past which a band begins, its sprite, and
// its damage as the fired damage over `over`, times `times`.
struct Band {
    double stage, mark;
    game::SpriteIndex sprite;
    double over, times;
};
constexpr Band kBands[] = {{3, 0.75, game::sprite::s_azure_bands_1, 6, 1},
                           {2, 0.5, game::sprite::s_azure_bands_2, 3, 1},
                           {1, 0.25, game::sprite::s_azure_bands_3, 3, 2}};

struct Azure : bullet_frame::PlainWeapon {
    static double PlayerDamage(CInstance* self) { return std::ceil(Get(self, var::bullet_hitpoints)); }
    // Every stop, a boss's that takes no damage too, leaves its effect at the
    // tip and at the bullet's own depth (not in front of the boss); the wall
    // effect turned 45 degrees off the bullet, the ground effect as made.
    static void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double) {
        const double dir = Get(self, var::bullet_dir);
        const double x = bullet_frame::X(self) + BuiltinReal(self, other, builtin::lengthdir_x, kAhead, dir);
        const double y = bullet_frame::Y(self) + BuiltinReal(self, other, builtin::lengthdir_y, kAhead, dir);
        const bool ground = at == bullet_frame::Stop::Range;
        const double e =
            player_bullet::Effect(self, other, x, y, Get(self, var::depth), ground ? kGround : kWall, kEffectSpeed);
        if (!ground) script::SetOf(int32_t(e), var::image_angle, Get(self, var::image_angle) + kWallTurn);
        player_bullet::Sound(self, other, StopSound(self));
    }
};

// The first step's aim: a whole number of degrees up to the spread, to
// either side; the picture turned with it once and for all, the bullet shown
// and its damage as fired kept for the fall-off.
inline void Aim(CInstance* self, CInstance* other) {
    const double most = BuiltinReal(self, other, builtin::irandom, Get(self, var::bullet_spread));
    const double side = BuiltinReal(self, other, builtin::choose, 1, -1);
    Set(self, var::bullet_dir, Get(self, var::bullet_dir) + most * side);
    bullet_frame::Show(self);
    Set(self, var::start_hitpoints, Get(self, var::bullet_hitpoints));
}

// After a part it flew on from: the band its distance has reached (the
// farthest mark passed) and, on entering one, its damage, sprite and flash.
// The band comes from the distance, so a part past two marks skips one.
inline void FallOff(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineFallOff);
    const double distance = Get(self, var::distance), range = Get(self, var::bullet_distance);
    for (const Band& b : kBands) {
        if (!script::Gt(distance, BuiltinReal(self, other, builtin::round, range * b.mark))) continue;
        if (script::Eq(Get(self, var::stage), b.stage)) return;
        Set(self, var::stage, b.stage);
        Set(self, var::bullet_hitpoints, Get(self, var::start_hitpoints) / b.over * b.times);
        Set(self, var::sprite_index, b.sprite);
        const double r = player_bullet::Effect(self, other, bullet_frame::X(self), bullet_frame::Y(self),
                                               Get(self, var::depth), kReduce, kEffectSpeed);
        script::SetOf(int32_t(r), var::image_angle, Get(self, var::image_angle));
        return;
    }
}

}  // namespace azure

ScriptValue* tsl_Script_BulletAzureCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace azure;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Defaults(
        self, other, frame, [] {},
        [&] {
            Set(self, var::visible, 0);
            Set(self, var::stage, 0);
            Set(self, var::start_hitpoints, Get(self, var::bullet_hitpoints));
        });
    return result;
}

ScriptValue* tsl_Script_BulletAzure(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace azure;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, 4, [&] { Aim(self, other); },
        [&](int32_t) {
            if (bullet_frame::PlainPart(self, other, frame, Azure{})) return true;
            FallOff(self, other, frame);
            return false;
        });
    return result;
}

// The events of the azure's shot and its reduce, wall and ground effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
void tsl_Object_o_bullet_azure_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletAzureCreate);
}

void tsl_Object_o_bullet_azure_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletAzure);
}

void tsl_Object_o_bullet_azure_reduce_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_azure_reduce_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_azure_reduce_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_azure_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_azure_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_azure_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_azure_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_azure_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_azure_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
