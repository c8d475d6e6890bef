// The frostbite's shot (o_bullet_frostbite): one of the gun's fan, at its own
// random share of the gun's speed and range, flying straight until it freezes
// and hurts what it hits, meets a wall or runs out of range, and bursting into
// ice wherever it ends, with smoke at the range end.
#include "game/common/EventRows.h"
#include "game/guns/BulletFan.h"
#include "game/guns/FrostShot.h"
#include "game/guns/PlainShot.h"

namespace frostbite {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr double kSlowest = 0.7, kFastest = 1;
constexpr double kShortest = 0.5, kLongest = 1.1;  // a shard may fly past the gun's range
constexpr frost::Hits kHits = {bullet_frame::Back::ToStart, false};

// The first step: its place in the fan, the picture turned to the flight and
// shown, then its own share of the speed and of the range. It is not turned
// out of a wall it was made in.
inline void Aim(CInstance* self, CInstance* other) {
    bullet_fan::Spread(self, other);
    bullet_frame::Show(self);
    Set(self, var::bullet_speed,
        Get(self, var::bullet_speed) * BuiltinReal(self, other, builtin::random_range, kSlowest, kFastest));
    Set(self, var::bullet_distance,
        Get(self, var::bullet_distance) * BuiltinReal(self, other, builtin::random_range, kShortest, kLongest));
}

// One part: a target, then the level (heard before a hidden door there shows),
// then the range; true when the shot ends.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    if (frost::Struck(self, other, bullet_frame::Found(self, other, frame), kHits)) return true;
    if (bullet_frame::TouchedWall(self, other, frame, false)) {
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
        player_bullet::RevealDoorHere(self, other);
        frost::Burst(self, other, false);
        return true;
    }
    if (!bullet_frame::PastRange(self, other, frame)) return false;
    frost::Burst(self, other, true);
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    return true;
}

}  // namespace frostbite

ScriptValue* tsl_Script_BulletFrostbiteCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace frostbite;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    for (const VariableRefEntry* v : {&var::angle_gap, &var::angle_half, &var::half_dir}) Set(self, *v, 0);
    bullet_frame::StartRange(self);
    Set(self, var::hit_once, 0);
    frame.Line(7);
    Set(self, var::visible, 0);
    frame.Line(8);
    frost::CarryFreeze(self);
    return result;
}

ScriptValue* tsl_Script_BulletFrostbite(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, plain_shot::kDepthBehind, [&] { frostbite::Aim(self, other); },
        [&](int32_t) { return frostbite::Part(self, other, frame); });
    return result;
}

// The events of the frostbite's shot: each runs its one script.
void tsl_Object_o_bullet_frostbite_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFrostbiteCreate);
}

void tsl_Object_o_bullet_frostbite_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFrostbite);
}
