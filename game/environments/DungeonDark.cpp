// The dungeon's darkness: a near-black layer of its own surface laid over the
// room, with a soft hole cut at every light its End Step lists for the frame
// (the players, plants, open doors, blasts, glows, and the boss's burrow and
// raised tails).
#include <cstdint>

#include "game/EnvironmentsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"
#include "game/common/SurfaceLayer.h"

namespace dungeon_dark {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = game::object;

constexpr double kWidth = 544, kHeight = 334;  // the play field from the room origin
constexpr double kDark = 1181193;              // make_colour_rgb(9, 6, 18)
constexpr double kSubtract = 3, kNormal = 0;   // bm_subtract, bm_normal
constexpr double kPlayerHole = game::sprite::s_dungeon_dark_player_hole,
                 kPlantHole = game::sprite::s_dungeon_dark_plant_hole,
                 kDoorHole = game::sprite::s_dungeon_dark_door_hole,
                 kBlastHole = game::sprite::s_dungeon_dark_blast_hole;
constexpr double kRingScale = 0.03;
constexpr double kBurrowScale = 2.4, kTailScale = 1.5, kTailRise = -12;  // a tail's light stands above its foot

// The lights that are always listed with a fixed hole, in the listing's order
// after the players.
struct Light {
    int32_t object;
    double dx, dy;
};
constexpr Light kPlants[] = {
    {object::o_dungeon_wall_glowing_plant_00, 5, 0}, {object::o_dungeon_wall_glowing_plant_01, 8, 2},
    {object::o_dungeon_wall_glowing_plant_02, 8, 0}, {object::o_dungeon_big_2x2_01, 12, -2},
    {object::o_dungeon_big_2x2_02, 13, 1},           {object::o_dungeon_big_2x2_03, 19, 4},
};

inline void Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f) {
    script::Value r;
    script::Builtin(self, other, r, f);
}
template <typename... A>
void Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f, A... args) {
    script::Value r;
    script::Builtin(self, other, r, f, double(args)...);
}

// Self is the light, other the darkness: one row for the light.
inline void Add(CInstance* self, CInstance* other, double sprite, double dx, double dy, double scale) {
    script::Value r;
    environments::AddToLightsList(self, other, r, {.sprite = sprite, .dx = dx, .dy = dy, .scale = scale});
}

// Outside a tournament a player with lives left shines while hidden; in one,
// only a shown player does.
inline bool PlayerShines(CInstance* player, double tournament) {
    using script::Eq;
    const bool shown = Eq(script::Get(player, var::visible), 1);
    if (Eq(tournament, 0)) return shown || script::Gt(script::Get(player, var::player_lives), 0);
    return Eq(tournament, 1) && shown;
}

}  // namespace dungeon_dark

ScriptValue* tsl_Script_AddToLightsList(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    const environments::AddToLightsListParams params(argc, args);
    using namespace script;
    using namespace dungeon_dark;
    Frame frame(__func__);
    result->SetReal(0.0);
    const int32_t row = int32_t(Get(other, var::light_num));
    frame.Line(1);
    Set(other, var::lights_list, Get(self, var::x) + params.dx(), Element(row, 0));
    frame.Line(2);
    Set(other, var::lights_list, Get(self, var::y) + params.dy(), Element(row, 1));
    frame.Line(3);
    Set(other, var::lights_list, params.sprite(), Element(row, 2));
    frame.Line(4);
    Set(other, var::lights_list, params.scale(), Element(row, 3));
    frame.Line(5);
    Set(other, var::light_num, row + 1);
    return result;
}

ScriptValue* tsl_Script_DungeonDarkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace dungeon_dark;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::pause_started, 0);
    Set(self, var::dark_surf, -1);
    Set(self, var::lights_list, 0);
    Set(self, var::light_num, 0);
    Set(self, var::tournament, GetGlobal(var::t_on));
    return result;
}

ScriptValue* tsl_Script_DungeonDarkStepEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace dungeon_dark;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::lights_list, 0);
    Set(self, var::light_num, 0);
    frame.Line(2);
    const double tournament = Get(self, var::tournament);
    With(self, other, object::o_Player, [&] {
        if (PlayerShines(self, tournament)) Add(self, other, kPlayerHole, 0, 0, 1);
    });
    for (const Light& l : kPlants) With(self, other, l.object, [&] { Add(self, other, kPlantHole, l.dx, l.dy, 1); });
    With(self, other, object::o_door, [&] {
        if (Gt(Get(self, var::image_index), 0)) Add(self, other, kDoorHole, 16, 16, 1);
    });
    With(self, other, object::o_explosion_ring,
         [&] { Add(self, other, kBlastHole, 0, 0, Get(self, var::circle_size) * kRingScale); });
    With(self, other, object::o_duplicate_enemy_glow,
         [&] { Add(self, other, kBlastHole, 0, 0, Get(self, var::image_xscale)); });
    // The boss's burrow glows, and a tail while it is up: the fight is seen in the dark.
    With(self, other, object::o_dungeon_boss_hole, [&] { Add(self, other, kBlastHole, 0, 0, kBurrowScale); });
    With(self, other, object::o_dungeon_boss_tail, [&] {
        if (Eq(Get(self, var::visible), 1)) Add(self, other, kPlantHole, 0, kTailRise, kTailScale);
    });
    return result;
}

ScriptValue* tsl_Script_DungeonDarkDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    using namespace dungeon_dark;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The first frame, or one after the surface was lost, only makes it.
    if (!surface_layer::Ready(self, other, var::dark_surf, kWidth, kHeight, frame, 2)) return result;
    frame.Line(3);
    surface_layer::Begin(self, other, var::dark_surf, kDark, 1);
    const int32_t lights = int32_t(Get(self, var::light_num));
    if (lights > 0) {
        // The subtract mode only multiplies the layer down, so the holes may
        // be cut in any order.
        frame.Line(4);
        Call(self, other, builtin::gpu_set_blendmode, kSubtract);
        for (int32_t i = 0; i < lights; ++i) {
            const double scale = Get(self, var::lights_list, Element(i, 3));
            Call(self, other, builtin::draw_sprite_ext, Get(self, var::lights_list, Element(i, 2)), 0,
                 Get(self, var::lights_list, Element(i, 0)), Get(self, var::lights_list, Element(i, 1)), scale,
                 scale, 0, kDark, 1);
        }
        Call(self, other, builtin::gpu_set_blendmode, kNormal);
    }
    frame.Line(5);
    surface_layer::Show(self, other, var::dark_surf, 0, 0);
    return result;
}

ScriptValue* tsl_Script_DungeonDarkDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace dungeon_dark;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    surface_layer::Free(self, other, var::dark_surf);
    return result;
}

// A script of the dungeon the game keeps but never gives work to.
ScriptValue* tsl_Script_DungeonDark(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
