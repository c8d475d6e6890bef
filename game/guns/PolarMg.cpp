// The polar MG's shot (o_bullet_polar_mg): turned a little off the aim and cut
// to a random share of its range on its first step, it flies straight until it
// freezes and hurts what it hits, meets a wall or runs out of range, and bursts
// into ice wherever it ends, with smoke at the range end.
#include "game/common/EventRows.h"
#include "game/guns/FrostShot.h"
#include "game/guns/PlainShot.h"

namespace polar_mg {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr double kTurn = 10;  // the widest turn off the aim, in whole degrees
constexpr double kShortest = 0.8, kLongest = 1;
constexpr frost::Hits kHits = {bullet_frame::Back::ToStart, true};

// The first step: turned off the aim whatever the gun's spread, the range cut,
// the picture turned to the flight; it stays as visible as it was made.
inline void Aim(CInstance* self, CInstance* other) {
    Set(self, var::bullet_dir,
        Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, -kTurn, kTurn));
    Set(self, var::bullet_distance,
        Get(self, var::bullet_distance) * BuiltinReal(self, other, builtin::random_range, kShortest, kLongest));
    bullet_frame::Aim(self);
}

// One part: a target, then the level, then the range; true when the shot ends.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    if (frost::Struck(self, other, bullet_frame::Found(self, other, frame), kHits)) return true;
    if (bullet_frame::TouchedWall(self, other, frame)) {
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
        frost::Burst(self, other, false);
        return true;
    }
    if (!bullet_frame::PastRange(self, other, frame)) return false;
    frost::Burst(self, other, true);
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    return true;
}

}  // namespace polar_mg

ScriptValue* tsl_Script_BulletPolarMGCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    bullet_frame::StartRange(self);
    frame.Line(7);
    frost::CarryFreeze(self);
    return result;
}

ScriptValue* tsl_Script_BulletPolarMG(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, plain_shot::kDepthBehind, [&] { polar_mg::Aim(self, other); },
        [&](int32_t) { return polar_mg::Part(self, other, frame); });
    return result;
}

// The events of the polar MG's shot: each runs its one script.
void tsl_Object_o_bullet_polar_mg_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPolarMGCreate);
}

void tsl_Object_o_bullet_polar_mg_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPolarMG);
}
