// The grenade launcher's grenade (o_bullet_granade_launcher): spinning over
// its shadow it bounces off walls, blows up on what it meets while it moves,
// slows past most of its range, stops, burns its fuse and blows up then; the
// blast's ring does all the hurting.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletBounce.h"
#include "game/guns/BulletFrame.h"

namespace granade_launcher {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Eq;
using script::Get;
using script::Set;
using script::SetOf;

constexpr int32_t kShadow = game::object::o_bullet_granade_launcher_shadow;
constexpr double kSlowFrom = 0.9;  // of the range
constexpr double kSlowdown = 0.95, kStopAt = 0.2;
constexpr double kFuseFrame = 1, kFuseSpeed = 0.2, kBurntFrame = 6;
constexpr double kStopSound = game::sound::snd_granade_launcher_stop, kBlastSound = game::sound::snd_pinky_bullet_blast;

// The grenade's own steps after the frame's, by number.
enum Line : int32_t {
    kLineBlast = 9,
    kLineSlow = 10,
    kLineFollow = 11,
};

inline double Shadow(CInstance* self) { return Get(self, var::shadow); }

inline bool ShadowThere(CInstance* self, CInstance* other) {
    return script::Truth(BuiltinReal(self, other, builtin::instance_exists, Shadow(self)));
}

// The first step's look at where the gun put it: inside a wall it turns away
// from the wall's centre, breaking a breakable there; then it shows, with its
// shadow.
inline void Launch(CInstance* self, CInstance* other) {
    if (player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
        const double away =
            bounce::AwayFrom(self, other, player_bullet::PlaceOf(self, other, bullet_frame::object::kLevelObject));
        if (player_bullet::Meets(self, other, player_bullet::object::kDestruct))
            player_bullet::Break(self, other,
                                 int32_t(player_bullet::PlaceOf(self, other, player_bullet::object::kDestruct)),
                                 Get(self, var::bullet_dir));
        Set(self, var::bullet_dir, away);
    }
    bullet_frame::Show(self);
    SetOf(int32_t(Shadow(self)), var::visible, 1);
}

// Something it may blow up on, while it moves: the frame's find, a boss only
// while it has lives (hurtable now or not).
inline bool Contact(CInstance* self, CInstance* other, script::Frame& frame) {
    if (Eq(Get(self, var::bullet_speed), 0)) return false;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    if (t.kind == bullet_frame::Kind::Boss) return script::Gt(script::GetOf(int32_t(t.id), var::boss_lives), 0);
    return t.kind != bullet_frame::Kind::None;
}

// The wall test made a bounce off the touched block's centre, what the
// frame's wall does to breakables, statues and doors, and at a new contact
// the puffs, the leg closed and the sound; a contact lasts until the point
// just behind the grenade is clear. True when it revealed a hidden door.
inline bool Bounce(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineWall);
    return bounce::OffBlockCentre(self, other, -1);
}

// The path flown: the finished legs and the one under way.
inline void Flown(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineRange);
    Set(self, var::distance, Get(self, var::dist_bounce) + bullet_frame::FromStart(self, other));
}

// The blast, then the shadow and the grenade go.
inline void Detonate(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineBlast);
    bullet_frame::Explode(self, other, kBlastSound);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(Shadow(self)), [&] { player_bullet::End(s, o); });
    player_bullet::End(self, other);
}

// Past most of its range it slows each step, and once slow enough stops and
// lights its fuse.
inline void SlowDown(CInstance* self, CInstance* other, script::Frame& frame, double dtr) {
    frame.Line(kLineSlow);
    if (!script::Gt(Get(self, var::distance), Get(self, var::bullet_distance) * kSlowFrom) ||
        !Eq(Get(self, var::start_tick), 0))
        return;
    if (script::Le(Get(self, var::bullet_speed), kStopAt)) {
        Set(self, var::bullet_speed, 0);
        Set(self, var::image_index, kFuseFrame);
        Set(self, var::delta_image_speed, kFuseSpeed);
        Set(self, var::start_tick, 1);
        if (ShadowThere(self, other)) SetOf(int32_t(Shadow(self)), var::image_index, kFuseFrame);
        player_bullet::Sound(self, other, kStopSound);
        return;
    }
    Set(self, var::bullet_speed,
        Get(self, var::bullet_speed) * BuiltinReal(self, other, builtin::power, kSlowdown, dtr));
}

// While it moves it spins and its shadow keeps under it.
inline void Follow(CInstance* self, CInstance* other, script::Frame& frame, double dtr) {
    frame.Line(kLineFollow);
    if (!ShadowThere(self, other) || Eq(Get(self, var::bullet_speed), 0)) return;
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * dtr);
    const int32_t shadow = int32_t(Shadow(self));
    SetOf(shadow, var::x, bullet_frame::X(self));
    SetOf(shadow, var::y, bullet_frame::Y(self));
}

}  // namespace granade_launcher

ScriptValue* tsl_Script_BulletGranadeLauncherCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace granade_launcher;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    for (const VariableRefEntry* v : {&var::angle_gap, &var::angle_half, &var::half_dir}) Set(self, *v, 0);
    frame.Line(7);
    bullet_frame::StartRange(self);
    Set(self, var::dist_bounce, 0);
    Set(self, var::hit_once, 0);
    frame.Line(8);
    Set(self, var::visible, 0);
    frame.Line(9);
    const double sign = BuiltinReal(self, other, builtin::choose, -1, 1);
    Set(self, var::rot_spd, BuiltinReal(self, other, builtin::irandom_range, 2, 5) * sign);
    frame.Line(10);
    Set(self, var::start_tick, 0);
    Set(self, var::end_tick, 0);
    Set(self, var::delta_image_speed, 0);
    frame.Line(11);
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, bullet_frame::X(self),
                                      bullet_frame::Y(self), 0, kShadow);
    Set(self, var::shadow, shadow);
    SetOf(int32_t(shadow), var::delta_image_speed, 0);
    SetOf(int32_t(shadow), var::image_index, 0);
    SetOf(int32_t(shadow), var::visible, 0);
    frame.Line(12);
    Set(self, var::take_hit, 0);
    return result;
}

ScriptValue* tsl_Script_BulletGranadeLauncher(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace granade_launcher;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (!bullet_frame::Awake(self, other, frame, 4)) return result;
    frame.Line(bullet_frame::kLineFirstStep);
    if (Eq(Get(self, var::first_time), 1)) {
        player_bullet::StartHere(self);
        Launch(self, other);
        Set(self, var::first_time, 0);
        return result;
    }
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        bullet_frame::MovePart(self, other, i);
        bool blow = Contact(self, other, frame);
        if (Bounce(self, other, frame)) blow = true;
        Flown(self, other, frame);
        if (blow || Eq(Get(self, var::end_tick), 1)) {
            // Nothing more of a grenade that blew: no slowing after it, no fuse sound.
            Detonate(self, other, frame);
            return result;
        }
    }
    SlowDown(self, other, frame, dtr);
    Follow(self, other, frame, dtr);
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
