// The grenade launcher's grenade (o_bullet_granade_launcher): spinning over
// its shadow it bounces off walls, blows up on what it meets while it moves,
// slows past most of its range, stops, burns its fuse and blows up then; the
// blast's ring does all the hurting.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/ShadowedSpin.h"

namespace granade_launcher {

namespace var = game::var;
using script::Get;
using script::Set;

constexpr double kSpinLeast = 2;
constexpr double kSlowdown = 0.95;
constexpr double kFuseFrame = 1, kFuseSpeed = 0.2, kBurntFrame = 6;
constexpr double kStopSound = game::sound::snd_468, kBlastSound = game::sound::snd_467;

// What is the grenade's own on the shadowed spin.
struct Grenade {
    // Once at rest it burns its fuse and stops spinning.
    static constexpr bool kSpinsAtRest = false;

    // The first step's look at where the gun put it: inside a wall it turns
    // away from the wall's centre, breaking a breakable there; then it shows,
    // with its shadow.
    static void Launch(CInstance* self, CInstance* other) {
        if (player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
            const double away = bounce::AwayFrom(
                self, other, player_bullet::PlaceOf(self, other, bullet_frame::object::kLevelObject));
            if (player_bullet::Meets(self, other, player_bullet::object::kDestruct))
                player_bullet::Break(self, other,
                                     int32_t(player_bullet::PlaceOf(self, other, player_bullet::object::kDestruct)),
                                     Get(self, var::bullet_dir));
            Set(self, var::bullet_dir, away);
        }
        bullet_frame::Show(self);
        script::SetOf(int32_t(shadowed_spin::Shadow(self)), var::visible, 1);
    }

    // Something it may blow up on, while it moves: the frame's find, a boss
    // only while it has lives (hurtable now or not).
    static bool Touched(CInstance* self, CInstance* other, script::Frame& frame) {
        if (script::Eq(Get(self, var::bullet_speed), 0)) return false;
        const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
        if (t.kind == bullet_frame::Kind::Boss)
            return script::Gt(script::GetOf(int32_t(t.id), var::boss_lives), 0);
        return t.kind != bullet_frame::Kind::None;
    }

    // The blast, then the shadow and the grenade go; nothing more of a
    // grenade that blew: no slowing after it, no fuse sound.
    static void End(CInstance* self, CInstance* other, script::Frame& frame) {
        frame.Line(shadowed_spin::kLineEnd);
        bullet_frame::Explode(self, other, kBlastSound);
        shadowed_spin::Gone(self, other);
    }

    // It slows alike at any speed.
    static double Slowdown(double) { return kSlowdown; }

    // Slow enough, it lights its fuse, the shadow's too, with a sound.
    static void Stopped(CInstance* self, CInstance* other) {
        Set(self, var::image_index, kFuseFrame);
        Set(self, var::delta_image_speed, kFuseSpeed);
        if (shadowed_spin::ShadowThere(self, other))
            script::SetOf(int32_t(shadowed_spin::Shadow(self)), var::image_index, kFuseFrame);
        player_bullet::Sound(self, other, kStopSound);
    }
};

}  // namespace granade_launcher

ScriptValue* tsl_Script_BulletGranadeLauncherCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace granade_launcher;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    shadowed_spin::Create(self, other, frame, kSpinLeast);
    return result;
}

ScriptValue* tsl_Script_BulletGranadeLauncher(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace granade_launcher;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    shadowed_spin::Step<Grenade>(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletGranadeLauncherEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace granade_launcher;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::delta_image_speed, 0);
    frame.Line(2);
    Set(self, var::image_index, kBurntFrame);
    frame.Line(3);
    Set(self, var::end_tick, 1);
    return result;
}

// The events of the grenade launcher's grenade and of its shadow: each runs
// its one script; the shadow, moved by the grenade,
// only draws itself in the area's shade.
void tsl_Object_o_bullet_granade_launcher_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGranadeLauncherCreate);
}

void tsl_Object_o_bullet_granade_launcher_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGranadeLauncher);
}

void tsl_Object_o_bullet_granade_launcher_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGranadeLauncherEnd);
}

void tsl_Object_o_bullet_granade_launcher_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
