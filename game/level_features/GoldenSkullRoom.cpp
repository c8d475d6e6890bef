// The golden skull room of the tournament's golden-skull mode: the skull in
// the middle of the map on its floor piece, inside a wall whose gates sink
// once the level's start countdown has run out.
#include <cstdint>

#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/LevelFeaturesCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace level_features_golden_skull_code {

// Builds the room from one centre instance, which creates the skull, the ground and the wall and
// dresses itself, the ground and the wall for the current area. From then on the wall runs by
// itself: its step waits for the global level_start, then starts the sinking animation and sounds
// the gates. The wall's delta_image_speed doubles as its state, with 0 meaning that it is not
// sinking. The centre relies on gs_center_x and gs_center_y being set before it is created.
constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kGround = game::object::o_goldenskull_ground;
constexpr int32_t kWall = game::object::o_goldenskull_wall;

// centre, ground, wall; by area.
constexpr double kSprites[6][3] = {{game::sprite::s_swamp_golden_skull_centre,
                                    game::sprite::s_swamp_golden_skull_ground, game::sprite::s_swamp_golden_skull_wall},
                                      {game::sprite::s_graveyard_golden_skull_centre,
                                       game::sprite::s_graveyard_golden_skull_ground,
                                       game::sprite::s_graveyard_golden_skull_wall},
                                   {game::sprite::s_redforest_golden_skull_centre,
                                    game::sprite::s_redforest_golden_skull_ground,
                                    game::sprite::s_redforest_golden_skull_wall},
                                   {game::sprite::s_driedoutlake_golden_skull_centre,
                                    game::sprite::s_driedoutlake_golden_skull_ground,
                                    game::sprite::s_driedoutlake_golden_skull_wall},
                                   {game::sprite::s_dungeon_golden_skull_centre,
                                    game::sprite::s_dungeon_golden_skull_ground,
                                    game::sprite::s_dungeon_golden_skull_wall},
                                   {game::sprite::s_rift_golden_skull_centre, game::sprite::s_rift_golden_skull_ground,
                                    game::sprite::s_rift_golden_skull_wall}};

constexpr double kGatesDownSound = game::sound::snd_golden_skull_room_gates_down, kGatesDownPriority = 10;
// Must not be 0, because the wall's step takes a zero speed to mean that sinking has yet to start.
constexpr double kSinkSpeed = 0.3;

}  // namespace level_features_golden_skull_code


// The instance running this is the centre piece itself; it keeps the ids of the three instances it
// creates in its own variables, so they can be reached through it later.
ScriptValue* tsl_Script_GoldenSkullCenterCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace level_features_golden_skull_code;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    const double x = GetGlobal(var::gs_center_x), y = GetGlobal(var::gs_center_y);
    frame.Line(2);
    // GameMaker draws lower depths on top, so the skull at -990 covers the ground at 9. The wall's
    // depth follows y: at y = 200 it is 6 - 200 = -194, between the two.
    Set(self, var::golden_skull, BuiltinReal(self, other, builtin::instance_create_depth, x, y, -990, kGoldenSkull));
    frame.Line(3);
    Set(self, var::golden_skull_ground, BuiltinReal(self, other, builtin::instance_create_depth, x, y, 9, kGround));
    frame.Line(4);
    // Six behind whatever stands at the room's centre line.
    Set(self, var::golden_skull_wall, BuiltinReal(self, other, builtin::instance_create_depth, x, y, 6 - y, kWall));
    frame.Line(5);
    const int32_t ground = Real_ToInt32(Get(self, var::golden_skull_ground));
    const int32_t wall = Real_ToInt32(Get(self, var::golden_skull_wall));
    // Creating the wall has already run its Create event, so these values are written over
    // whatever that event left. The wall stands still on its first frame until its step gives it a
    // speed.
    SetOf(wall, var::delta_image_speed, 0);
    SetOf(wall, var::image_index, 0);
    frame.Line(6);
    const double world = GetGlobal(var::world_number);
    // World numbers 0 to 5 each match one row of the table. With any other number no row matches
    // and the sprites stay as they were. The skull is not in the table, so it looks the same in
    // every area.
    for (int32_t w = 0; w < 6; ++w) {
        if (!Eq(world, w)) continue;
        Set(self, var::sprite_index, kSprites[w][0]);
        SetOf(ground, var::sprite_index, kSprites[w][1]);
        SetOf(wall, var::sprite_index, kSprites[w][2]);
    }
    return result;
}

ScriptValue* tsl_Script_GoldenSkullWallCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace level_features_golden_skull_code;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    // A speed of 0 is the waiting state that GoldenSkullWall tests for, and play_gates_down at 0
    // means the sound is still due.
    Set(self, var::delta_image_speed, 0);
    Set(self, var::pause_started, 0);
    Set(self, var::play_gates_down, 0);
    return result;
}

// Runs every step, so both the start of the sinking and the sound need a guard against repeating.
ScriptValue* tsl_Script_GoldenSkullWall(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_golden_skull_code;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    // The unpause puts back a sinking wall's speed before the test below, so
    // a pause neither restarts the sinking nor sounds it again.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Once the speed is 0.3 the second test fails, and the branch is skipped for as long as the
    // speed stays other than 0.
    if (Eq(GetGlobal(var::level_start), 1) && Eq(Get(self, var::delta_image_speed), 0)) {
        Set(self, var::delta_image_speed, kSinkSpeed);
        // The sound has its own flag because the speed cannot tell whether it was played: should
        // the speed return to 0 while level_start is 1, the wall is set moving again but stays
        // silent.
        if (Eq(Get(self, var::play_gates_down), 0)) {
            settings::PlaySound(self, other, r,
                                {.sound = kGatesDownSound, .priority = kGatesDownPriority, .loop = 0, .pitch = -1});
            Set(self, var::play_gates_down, 1);
        }
    }
    return result;
}

void tsl_Object_o_goldenskull_center_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::GoldenSkullCenterCreate(self, other, r);
}
void tsl_Object_o_goldenskull_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::GoldenSkullWallCreate(self, other, r);
}
void tsl_Object_o_goldenskull_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    level_features::GoldenSkullWall(self, other, r);
}
// Other_7 is GameMaker's Animation End event; the wall leaves it to the shared effects handler.
void tsl_Object_o_goldenskull_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::Value r;
    effects::AnimationEnd(self, other, r);
}
