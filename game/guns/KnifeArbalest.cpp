// The knife arbalest's knife (o_bullet_knife_arbalest): a plain frame bullet,
// hidden until its first step, which turns it to its place in a 20-degree
// fan; every mark it leaves lies 5 pixels ahead of it, with a small smoke.
#include <cstdint>

#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace knife_arbalest {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kGround = game::object::o_bullet_knife_arbalest_ground;
constexpr int32_t kWall = game::object::o_bullet_knife_arbalest_wall;
constexpr bullet_frame::Marks kMarks = {kWall, 0.4, kGround, 0.3};
constexpr double kSpread = 20;   // the fan's width in degrees, whatever the gun's spread
constexpr double kTipAhead = 5;  // the knife's tip, where its marks go

// The fan: the knives of a shot spread over `spread` degrees around the aim,
// the gap and the half-width each rounded. A lone knife has no gap to take
// (the width over no gaps) and keeps the aim.
inline void Fan(CInstance* self, CInstance* other) {
    const double count = Get(self, var::bullet_count);
    if (script::Eq(count, 1)) return;
    const double spread = Get(self, var::spread);
    Set(self, var::angle_gap, BuiltinReal(self, other, builtin::round, spread / (count - 1)));
    Set(self, var::angle_half, BuiltinReal(self, other, builtin::round, spread / 2));
    Set(self, var::half_dir, Get(self, var::bullet_dir) - Get(self, var::angle_half));
    Set(self, var::bullet_dir,
        Get(self, var::half_dir) + Get(self, var::angle_gap) * (Get(self, var::bullet_number) - 1));
}

struct Knife : bullet_frame::PlainWeapon {
    // Its mark at the tip, then one or two puffs there: back along the flight
    // from a wall or a boss, onward at the range end; then its sound.
    static void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double depth) {
        const double dir = Get(self, var::bullet_dir);
        const double x = bullet_frame::X(self) + BuiltinReal(self, other, builtin::lengthdir_x, kTipAhead, dir);
        const double y = bullet_frame::Y(self) + BuiltinReal(self, other, builtin::lengthdir_y, kTipAhead, dir);
        bullet_frame::Mark(self, other, kMarks, at, depth, x, y);
        const int32_t puffs = int32_t(BuiltinReal(self, other, builtin::irandom_range, 1, 2));
        bullet_frame::SmallSmoke(self, other, puffs, x, y, at == bullet_frame::Stop::Range ? dir : dir + 180);
        player_bullet::Sound(self, other, StopSound(self));
    }
};

}  // namespace knife_arbalest

ScriptValue* tsl_Script_BulletKnifeArbalestCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace knife_arbalest;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Defaults(
        self, other, frame,
        [&] {
            Set(self, var::angle_gap, 0);
            Set(self, var::angle_half, 0);
            Set(self, var::half_dir, 0);
            Set(self, var::spread, kSpread);
        },
        [&] { Set(self, var::visible, 0); });
    return result;
}

ScriptValue* tsl_Script_BulletKnifeArbalest(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace knife_arbalest;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, 4,
        [&] {
            Fan(self, other);
            bullet_frame::Show(self);
        },
        [&](int32_t) { return bullet_frame::PlainPart(self, other, frame, Knife{}); });
    return result;
}

// The events of the knife arbalest's knife and of its two marks: each runs
// its one script; the marks go when their animation
// has played once (their pausing Create and Step are the shared ones).
void tsl_Object_o_bullet_knife_arbalest_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletKnifeArbalestCreate);
}

void tsl_Object_o_bullet_knife_arbalest_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletKnifeArbalest);
}

void tsl_Object_o_bullet_knife_arbalest_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_knife_arbalest_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
