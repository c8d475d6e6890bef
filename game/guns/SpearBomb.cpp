// The spear bomb gun's bomb (o_bullet_spear_bomb): it flies straight over its
// shadow until it meets something; a target sets it off on its next step, a
// wall holds it stuck while it waits, lights its fuse and then blows up; the
// blast's ring does all the hurting.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace spear_bomb {

namespace var = game::var;
namespace builtin = game::builtin;
using bullet_frame::Kind;
using script::Eq;
using script::Get;
using script::Set;
using script::SetOf;

constexpr int32_t kShadow = game::object::o_bullet_spear_bomb_shadow;
constexpr double kBombSprite = game::sprite::s_bullet_spear_bomb_2, kFuseSprite = game::sprite::s_spear_bomb_fuse;
constexpr double kWait = 60;              // steps at dtr 1 from sticking to the fuse
constexpr double kStickSpeed = 0.35;      // the sticking animation, from its frame 1
constexpr double kFuseSpeed = 0.2;        // the fuse's burning
constexpr double kBurntFrame = 5;         // shown once the fuse has burnt
constexpr double kShadowBelow = 2;
constexpr double kFuseSound = game::sound::snd_spear_bomb_fuse, kBlastSound = game::sound::snd_pinky_bullet_blast;

// The bomb's own steps, by number.
enum Line : int32_t {
    kLineDtr = 1,
    kLinePause = 2,
    kLineDepth = 4,
    kLineFirstStep = 5,
    kLineBlast = 6,
    kLineWait = 7,
    kLineFly = 8,
};

inline int32_t Shadow(CInstance* self) { return int32_t(Get(self, var::shadow)); }

// Set off, with the hit sound: it blows up where it is on its next step.
inline void Strike(CInstance* self, CInstance* other) {
    player_bullet::Sound(self, other, Get(self, var::bullet_sound));
    Set(self, var::stop_now, 1);
    Set(self, var::can_explode, 1);
}

// It sticks in the level object it met: what lies there reacts, the
// environment sound plays and the sticking animation starts.
inline void Stick(CInstance* self, CInstance* other) {
    player_bullet::BreakAndFreeGhost(self, other, Get(self, var::bullet_dir));
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    player_bullet::RevealDoorHere(self, other);
    Set(self, var::delta_image_speed, kStickSpeed);
    Set(self, var::image_index, 1);
    Set(self, var::stop_now, 1);
}

// One part of the flight; true when it ends the step's flight: a target
// met (a boss only sets it off while it has lives, but holds it either way)
// or a level object.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
        case Kind::Player:
            Strike(self, other);
            return true;
        case Kind::Boss:
            if (script::Gt(script::GetOf(int32_t(t.id), var::boss_lives), 0)) Strike(self, other);
            return true;
        case Kind::None:
            break;
    }
    frame.Line(bullet_frame::kLineWall);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) return false;
    Stick(self, other);
    return true;
}

// The flight of one step, however it ends; then the shadow goes under it,
// turned like it.
inline void Fly(CInstance* self, CInstance* other, script::Frame& frame, double dtr) {
    frame.Line(kLineFly);
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        bullet_frame::MovePart(self, other, i);
        if (Part(self, other, frame)) break;
    }
    const int32_t shadow = Shadow(self);
    SetOf(shadow, var::image_angle, Get(self, var::image_angle));
    SetOf(shadow, var::x, bullet_frame::X(self));
    SetOf(shadow, var::y, bullet_frame::Y(self) + kShadowBelow);
}

// Stuck: the wait runs down by the frame time, then the fuse is lit once.
inline void Wait(CInstance* self, CInstance* other, double dtr) {
    const double left = Get(self, var::wait_time);
    if (script::Gt(left, 0)) {
        Set(self, var::wait_time, left - dtr);
        return;
    }
    if (!Eq(Get(self, var::exploding), 0)) return;
    Set(self, var::exploding, 1);
    Set(self, var::sprite_index, kFuseSprite);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, kFuseSpeed);
    player_bullet::Sound(self, other, kFuseSound);
}

// The blast, then the shadow and the bomb go.
inline void Blow(CInstance* self, CInstance* other) {
    bullet_frame::Explode(self, other, kBlastSound);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, Shadow(self), [&] { script::BuiltinReal(s, o, builtin::instance_destroy); });
    script::BuiltinReal(self, other, builtin::instance_destroy);
}

}  // namespace spear_bomb

ScriptValue* tsl_Script_BulletSpearBombCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace spear_bomb;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    player_bullet::ClearShot(self);
    player_bullet::Silence(self);
    frame.Line(4);
    Set(self, var::first_time, 1);
    bullet_frame::StartRange(self);
    frame.Line(5);
    Set(self, var::visible, 0);
    Set(self, var::stop_now, 0);
    Set(self, var::can_explode, 0);
    Set(self, var::wait_time, kWait);
    Set(self, var::exploding, 0);
    Set(self, var::delta_image_speed, 0);
    frame.Line(6);
    const double shadow = script::BuiltinReal(self, other, builtin::instance_create_depth, bullet_frame::X(self),
                                              bullet_frame::Y(self), 0, kShadow);
    Set(self, var::shadow, shadow);
    SetOf(int32_t(shadow), var::visible, 0);
    return result;
}

ScriptValue* tsl_Script_BulletSpearBomb(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace spear_bomb;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(kLineDtr);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, kLinePause)) return result;
    frame.Line(kLineDepth);
    Set(self, var::depth, -bullet_frame::Y(self) - 4);
    frame.Line(kLineFirstStep);
    if (Eq(Get(self, var::first_time), 1)) {
        bullet_frame::Show(self);
        SetOf(Shadow(self), var::visible, 1);
        Set(self, var::first_time, 0);
        return result;
    }
    const bool stopped = !Eq(Get(self, var::stop_now), 0);
    if (stopped && !Eq(Get(self, var::can_explode), 0)) {
        frame.Line(kLineBlast);
        Blow(self, other);
        return result;
    }
    if (stopped) {
        frame.Line(kLineWait);
        Wait(self, other, dtr);
        return result;
    }
    Fly(self, other, frame, dtr);
    return result;
}

// The sticking animation done, the unlit fuse shows still; the fuse burnt,
// the bomb shows its last look and blows up on its next step.
ScriptValue* tsl_Script_BulletSpearBombEnd(CInstance* self, CInstance*, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace spear_bomb;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kBombSprite)) {
        Set(self, var::sprite_index, kFuseSprite);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, 0);
    } else if (Eq(sprite, kFuseSprite)) {
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, kBurntFrame);
        Set(self, var::can_explode, 1);
    }
    return result;
}

// The events of the spear bomb and its shadow: each runs its one script.
void tsl_Object_o_bullet_spear_bomb_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpearBombCreate);
}

void tsl_Object_o_bullet_spear_bomb_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpearBomb);
}

void tsl_Object_o_bullet_spear_bomb_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpearBombEnd);
}

void tsl_Object_o_bullet_spear_bomb_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
