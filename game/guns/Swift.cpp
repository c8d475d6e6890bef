// The swift's shot (o_bullet_swift): a plain straight bullet, hidden until its
// first step aims it, ranged from where it was made; its effects lie 3 pixels
// ahead, a boss that takes no damage getting one above everything.
#include <cstdint>

#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace swift {

namespace var = game::var;
namespace builtin = game::builtin;
using bullet_frame::Kind;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kGround = game::object::o_bullet_swift_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_swift_hit_wall;
constexpr double kEffectSpeed = 0.3;
constexpr double kAhead = 3;
constexpr double kAboveBoss = -998;  // a boss's effect's depth, whatever the boss's

// An effect at the tip (`kind`, at `depth`), the wall's turned as the shot;
// then the environment sound.
inline void Stopped(CInstance* self, CInstance* other, int32_t kind, double depth) {
    const double dir = Get(self, var::bullet_dir);
    const double x = bullet_frame::X(self) + BuiltinReal(self, other, builtin::lengthdir_x, kAhead, dir);
    const double y = bullet_frame::Y(self) + BuiltinReal(self, other, builtin::lengthdir_y, kAhead, dir);
    const double e = player_bullet::Effect(self, other, x, y, depth, kind, kEffectSpeed);
    if (kind == kWall) script::SetOf(int32_t(e), var::image_angle, Get(self, var::image_angle));
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
}

// One part's tests, in order; true when the shot ends. The frame's plain
// part but for the boss's effect depth and the door, looked at after the
// wall's effect and sound.
inline bool PartEnds(CInstance* self, CInstance* other, script::Frame& frame) {
    using bullet_frame::Back;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    const double hitSound = Get(self, var::bullet_sound);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            bullet_frame::StrikeEnemy(self, other, t, hitSound, Back::ToStart);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id))
                bullet_frame::StrikeBoss(self, other, t.id, hitSound);
            else
                Stopped(self, other, kWall, kAboveBoss);
            return true;
        case Kind::Player:
            bullet_frame::StrikePlayer(self, other, t.id, Get(self, var::bullet_hitpoints), hitSound, Back::ToStart);
            return true;
        case Kind::None:
            break;
    }
    if (bullet_frame::TouchedWall(self, other, frame, false)) {
        Stopped(self, other, kWall, Get(self, var::depth));
        player_bullet::RevealDoorHere(self, other);
        return true;
    }
    if (bullet_frame::PastRange(self, other, frame)) {
        Stopped(self, other, kGround, Get(self, var::depth));
        return true;
    }
    return false;
}

}  // namespace swift

ScriptValue* tsl_Script_BulletSwiftCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace swift;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::HiddenShot(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletSwift(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace swift;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // Aimed and shown only: the range keeps the start the shot was made at.
    bullet_frame::StepAs(
        self, other, frame, 4, {.startAgain = false}, [&] { bullet_frame::Show(self); }, [] {},
        [&](int32_t) { return PartEnds(self, other, frame); });
    return result;
}

// The events of the swift's shot and its hit effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
void tsl_Object_o_bullet_swift_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSwiftCreate);
}

void tsl_Object_o_bullet_swift_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSwift);
}

void tsl_Object_o_bullet_swift_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_swift_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_swift_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_swift_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_swift_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_swift_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
