// The harpoon (o_bullet_harpoon): a frame bullet at a fixed depth that ends at
// the first thing it meets and hits from where it was fired toward its target,
// so what it hurts is pulled back toward the shooter. Its rope follows it.
#include <algorithm>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace harpoon {

namespace var = game::var;
namespace builtin = game::builtin;
using bullet_frame::Kind;
using bullet_frame::Stop;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kHitGround = game::object::o_bullet_harpoon_hit_ground;
constexpr int32_t kHitWall = game::object::o_bullet_harpoon_hit_wall;
constexpr bullet_frame::Marks kMarks = {kHitWall, 0.3, kHitGround, 0.3};
constexpr double kDepth = -500;         // kept for its whole flight, the rope with it
constexpr double kDeflectDepth = -998;  // an unhurt boss's spark shows over the boss and nearly all else
constexpr double kTipAhead = 4;         // the harpoon's tip, where its effects go
constexpr int32_t kRopePoints = 10;

// The direction from the launch point to (x, y): the way the harpoon's pull
// is handed to the hit rules, which knock the target back against it.
inline double FromLaunch(CInstance* self, CInstance* other, CInstance* harpoon, double x, double y) {
    return BuiltinReal(self, other, builtin::point_direction, Get(harpoon, var::dist_start_x),
                       Get(harpoon, var::dist_start_y), x, y);
}

// An enemy or a static enemy, in a `with` on it: the hit sound, then the hit
// rule pointing from the launch point to it.
inline void StrikeEnemy(CInstance* self, CInstance* other, const bullet_frame::Target& t) {
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(t.id), [&] {
        player_bullet::Sound(s, o, Get(o, var::bullet_sound));
        const double dir = FromLaunch(s, o, o, Get(s, var::x), Get(s, var::y));
        bullet_frame::HitEnemyTarget(s, o, t.kind, dir);
    });
}

// A tournament player: the hit sound, then the hit rule pointing from the
// launch point to the player.
inline void StrikePlayer(CInstance* self, CInstance* other, double player) {
    player_bullet::Sound(self, other, Get(self, var::bullet_sound));
    const int32_t p = int32_t(player);
    const double dir = FromLaunch(self, other, self, script::GetOf(p, var::x), script::GetOf(p, var::y));
    script::Value r;
    combat::HitPlayer(self, other, r,
                      {.target = script::GetOf(p, var::id), .damage = Get(self, var::bullet_hitpoints),
                       .knock = Get(self, var::player_hit_knockoff), .fade = Get(self, var::player_hit_knockoff_fade),
                       .direction = dir, .cause = Get(self, var::bullet_id), .killed_by_name = -1,
                       .killed_by_sprite = -1, .attacker = -1});
}

// Where it stops without hurting: its effect at the tip at `depth` (the wall
// effect turned as the harpoon, the ground effect at a random whole angle),
// then the environment sound.
inline void Stopped(CInstance* self, CInstance* other, Stop at, double depth) {
    const double dir = Get(self, var::bullet_dir);
    const double x = bullet_frame::X(self) + BuiltinReal(self, other, builtin::lengthdir_x, kTipAhead, dir);
    const double y = bullet_frame::Y(self) + BuiltinReal(self, other, builtin::lengthdir_y, kTipAhead, dir);
    if (at == Stop::Range) {
        const int32_t g = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth, kHitGround));
        script::SetOf(g, var::image_angle, BuiltinReal(self, other, builtin::irandom, 359));
        script::SetOf(g, var::delta_image_speed, kMarks.groundSpeed);
    } else {
        bullet_frame::Mark(self, other, kMarks, at, depth, x, y);
    }
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
}

// One part's tests: the target, then the level, then the range; true when
// the harpoon ends here. At a wall the breakable and the statue come first,
// then the effect and the sound, and the hidden door last.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            StrikeEnemy(self, other, t);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id))
                bullet_frame::StrikeBoss(self, other, t.id, Get(self, var::bullet_sound));
            else
                Stopped(self, other, Stop::Boss, kDeflectDepth);
            return true;
        case Kind::Player:
            StrikePlayer(self, other, t.id);
            return true;
        case Kind::None:
            break;
    }
    if (bullet_frame::TouchedWall(self, other, frame, false)) {
        Stopped(self, other, Stop::Wall, Get(self, var::depth));
        player_bullet::RevealDoorHere(self, other);
        return true;
    }
    if (bullet_frame::PastRange(self, other, frame)) {
        Stopped(self, other, Stop::Range, Get(self, var::depth));
        return true;
    }
    return false;
}

}  // namespace harpoon

ScriptValue* tsl_Script_BulletHarpoonCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace harpoon;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::HiddenShot(self, other, frame);
    frame.Line(8);
    Set(self, var::harp_x, bullet_frame::X(self));
    Set(self, var::harp_y, bullet_frame::Y(self));
    Set(self, var::harp_end_x, bullet_frame::X(self));
    Set(self, var::harp_end_y, bullet_frame::Y(self));
    frame.Line(9);
    // Each rope point's side of the bulge is drawn once, for the harpoon's life.
    for (int32_t i = 0; i < kRopePoints; ++i) {
        Set(self, var::harp_line, 0, script::Element(i, 0));
        Set(self, var::harp_line, 0, script::Element(i, 1));
        Set(self, var::harp_line, BuiltinReal(self, other, builtin::choose, 1, -1), script::Element(i, 2));
    }
    frame.Line(10);
    Set(self, var::depth, kDepth);
    return result;
}

ScriptValue* tsl_Script_BulletHarpoon(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace harpoon;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // No depth from y: the harpoon keeps the one its Create gave it. Armed
    // where it was made, its launch point stays the Create's.
    bullet_frame::StepAs(
        self, other, frame, 0, {.startAgain = false, .depthFromY = false}, [&] { bullet_frame::Show(self); }, [] {},
        [&](int32_t) { return Part(self, other, frame); });
    return result;
}

// The events of the harpoon and its hit effects: each runs
// its one script; an effect goes when its animation
// has played once (its Create and Step are the shared pausing ones).
void tsl_Object_o_bullet_harpoon_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletHarpoonCreate);
}

void tsl_Object_o_bullet_harpoon_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletHarpoon);
}

void tsl_Object_o_bullet_harpoon_Step_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletHarpoonStepEnd);
}

void tsl_Object_o_bullet_harpoon_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletHarpoonDraw);
}

void tsl_Object_o_bullet_harpoon_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_harpoon_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_harpoon_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_harpoon_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_harpoon_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_harpoon_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

// The harpoon's rope: ten points worked out each End Step between the harpoon
// and its shooter's gun, trailing behind the harpoon and bending onto the line
// to the gun, slack when the two are close; drawn as brown lines under it.
namespace harpoon_rope {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kPoints = 10;
constexpr double kHarpoonEnd = 4;  // from the harpoon's origin along its picture
constexpr double kGunEnd = 6;      // from the gun's origin along the aim
constexpr double kTaut = 60;       // the rope is slack only when its ends are closer
constexpr double kSlackPerPixel = 0.0167;
constexpr double kStride = 0.11;  // of the rope's length per point
constexpr double kWidth = 2;
constexpr double kBrown = 165 + 124 * 256 + 80 * 65536;  // make_colour_rgb(165, 124, 80)

// The instance an id names while it has not been destroyed, else null: a
// shooter or a gun that is gone is not read.
inline CInstance* Live(double id) {
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return nullptr;
    CInstance* i = InstanceHash::Find(static_cast<int32_t>(id));
    return i && !i->IsMarked() ? i : nullptr;
}

// Rope point i written in place into the harpoon's own harp_line.
inline void SetPoint(CInstance* self, CInstance* other, script::Value& line, int32_t i, double x, double y) {
    script::Value r;
    script::Builtin(self, other, r, builtin::array_set_2D, line, i, 0, x);
    script::Builtin(self, other, r, builtin::array_set_2D, line, i, 1, y);
}

}  // namespace harpoon_rope

ScriptValue* tsl_Script_BulletHarpoonStepEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace harpoon_rope;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double angle = Get(self, var::image_angle);
    Set(self, var::harp_x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, kHarpoonEnd, angle));
    Set(self, var::harp_y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, kHarpoonEnd, angle));
    frame.Line(2);
    // With its shooter or the shooter's gun gone the gun end stays where it was last.
    if (CInstance* shooter = Live(Get(self, var::bullet_id))) {
        if (CInstance* gun = Live(Get(shooter, var::player_gun))) {
            const double aim = Get(shooter, var::crosshair_dir);
            Set(self, var::harp_end_x, Get(gun, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, kGunEnd, aim));
            Set(self, var::harp_end_y, Get(gun, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, kGunEnd, aim));
        }
    }
    frame.Line(3);
    const double hx = Get(self, var::harp_x), hy = Get(self, var::harp_y);
    const double ex = Get(self, var::harp_end_x), ey = Get(self, var::harp_end_y);
    const double ropeDir = BuiltinReal(self, other, builtin::point_direction, hx, hy, ex, ey);
    frame.Line(4);
    script::Value line;
    script::Read(self, var::harp_line.slot, *line);
    for (int32_t i = 0; i < kPoints; ++i) {
        if (i == 0) {
            SetPoint(self, other, line, i, hx, hy);
            continue;
        }
        if (i == kPoints - 1) {
            SetPoint(self, other, line, i, ex, ey);
            continue;
        }
        const double len = BuiltinReal(self, other, builtin::point_distance, hx, hy, ex, ey);
        const double slack = (kTaut - std::min(kTaut, len)) * kSlackPerPixel;
        const double side = Get(self, var::harp_line, script::Element(i, 2));
        const double along = len * kStride * i;
        const double bulge = i * slack;
        const double sideDir = ropeDir + 90 * side;
        const double tx = hx + BuiltinReal(self, other, builtin::lengthdir_x, along, ropeDir) +
                          BuiltinReal(self, other, builtin::lengthdir_x, bulge, sideDir);
        const double ty = hy + BuiltinReal(self, other, builtin::lengthdir_y, along, ropeDir) +
                          BuiltinReal(self, other, builtin::lengthdir_y, bulge, sideDir);
        const double back = Get(self, var::bullet_dir) + 180;
        const double bx = hx + BuiltinReal(self, other, builtin::lengthdir_x, along, back);
        const double by = hy + BuiltinReal(self, other, builtin::lengthdir_y, along, back);
        const double w = i * 0.1;
        SetPoint(self, other, line, i, tx * w + bx * (1 - w), ty * w + by * (1 - w));
    }
    return result;
}

ScriptValue* tsl_Script_BulletHarpoonDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace harpoon_rope;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!script::Eq(Get(self, var::visible), 1)) return result;
    frame.Line(2);
    script::Value r;
    for (int32_t i = 0; i < kPoints - 1; ++i) {
        using script::Element;
        script::Builtin(self, other, r, builtin::draw_line_width_color, Get(self, var::harp_line, Element(i, 0)),
                        Get(self, var::harp_line, Element(i, 1)), Get(self, var::harp_line, Element(i + 1, 0)),
                        Get(self, var::harp_line, Element(i + 1, 1)), kWidth, kBrown, kBrown);
    }
    frame.Line(3);
    script::Builtin(self, other, r, builtin::draw_self);
    return result;
}
