// A hidden door whose rock was shot away shows its area's door: the rock
// bursts into rubble and smoke, the screen shakes, and the sparks and hints
// that led to it go.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/level_features/DoorParts.h"

namespace level_features {

// Does its whole work in one call and does not check that the door is covered or already
// uncovered. The caller has to run it once per door, since a second call would burst the rock,
// shake the screen and play the sound again.
void DoorUncover(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    constexpr int32_t kRock = game::object::o_doors_hidden_rock;
    constexpr int32_t kSmoke = game::object::o_smoke;
    constexpr int32_t kSpark = game::object::o_hidden_door_spark;
    constexpr int32_t kHint = game::object::o_hidden_door_hint;
    constexpr double kOsPs4 = 14, kOsXboxOne = 15;
    // Indexed by area number. The loop below compares instead of indexing, so an area outside 0 to
    // 5 leaves the door's sprite as it was.
    static constexpr double kUncovered[6] = {
        game::sprite::s_swamp_door_hidden_uncovered,     game::sprite::s_graveyard_door_hidden_uncovered,
        game::sprite::s_redforest_door_hidden_uncovered, game::sprite::s_driedoutlake_door_hidden_uncovered,
        game::sprite::s_dungeon_door_hidden_uncovered,   game::sprite::s_rift_door_hidden_uncovered};
    Value r;
    const double world = GetGlobal(var::world_number);
    for (int32_t a = 0; a < 6; ++a)
        if (Eq(world, a)) Set(self, var::sprite_index, kUncovered[a]);
    // The burst point, offset from the door's origin, is shared by the rock and the smoke.
    const double px = Get(self, var::x) + 15, py = Get(self, var::y) + 12;
    // All twelve pieces start at the same point. A lower depth draws in front, so subtracting 10
    // puts them before the door.
    for (int32_t i = 0; i < 12; ++i)
        Builtin(self, other, r, builtin::instance_create_depth, px, py, Get(self, var::depth) - 10, kRock);
    // The count is drawn once, ahead of the loop, giving 7, 8 or 9 puffs. Drawing it in the loop
    // condition would roll a new limit on each pass.
    const double n = BuiltinReal(self, other, builtin::irandom_range, 7, 9);
    for (double i = 0; Lt(i, n); ++i) {
        // The offsets are drawn into locals, x first, because C++ leaves the evaluation order of
        // call arguments open and the random sequence would depend on it.
        const double ox = BuiltinReal(self, other, builtin::random_range, -8, 8);
        const double oy = BuiltinReal(self, other, builtin::random_range, -4, 4);
        const double s = BuiltinReal(self, other, builtin::instance_create_depth, px + ox, py + oy, -999, kSmoke);
        SetOf(int32_t(s), var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    SetGlobal(var::ss_amp, 4);
    SetGlobal(var::ss_f, 0.2);
    settings::PlayNewSound(self, other, r, {.sound = game::sound::snd_door_uncover, .priority = 16, .pitch = -1});
    // Sparks and hints are cleared by object, not by their distance to this door, so those
    // elsewhere in the room go as well.
    for (int32_t object : {kSpark, kHint}) {
        if (!Truth(BuiltinReal(self, other, builtin::instance_exists, object))) continue;
        With(self, other, object, [&] { Builtin(self, other, r, builtin::instance_destroy); });
    }
    const double os = Get(self, var::os_type);
    // The tests short-circuit from left to right, so steam_initialised is not called on the two
    // consoles.
    if (Ne(os, kOsPs4) && Ne(os, kOsXboxOne) && Gt(BuiltinReal(self, other, builtin::steam_initialised), 0.5))
        Builtin(self, other, r, builtin::steam_set_achievement, "ach_explorer");
}

}  // namespace level_features
