// The level's two tile layers with their tilemaps, and the room
// background's colour by area.
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {
namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kCoverSet = 7;   // the tile set under every level
constexpr double kShopSet = 6;
constexpr double kOtherSet = 1;   // an area outside the six
constexpr double kAreaSets[6] = {1, 0, 2, 3, 4, 5};

struct Rgb {
    double red, green, blue;
};
constexpr Rgb kAreaColours[6] = {{76, 125, 52}, {42, 125, 109}, {158, 40, 80},
                                 {164, 123, 76}, {18, 33, 51},   {81, 92, 89}};

// The area's entry of a table of six, or -1 outside them.
int32_t AreaIndex(double area) {
    for (int32_t a = 0; a < 6; ++a)
        if (script::Eq(area, a)) return a;
    return -1;
}
}  // namespace

void MakeTileLayers(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    Set(self, var::layer_10, BuiltinReal(self, other, builtin::layer_create, 10, "TileLayer10"));
    Set(self, var::layer_minus_2, BuiltinReal(self, other, builtin::layer_create, -2, "TileLayerMinus2"));
    const double width = Get(self, var::grid_width), height = Get(self, var::grid_height);
    Set(self, var::tile_layer_minus_2,
        BuiltinReal(self, other, builtin::layer_tilemap_create, Get(self, var::layer_minus_2), 32, 32, kCoverSet,
                    width, height));
    double set = kOtherSet;
    if (Eq(GetGlobal(var::level_location), kShop)) {
        set = kShopSet;
    } else {
        const int32_t a = AreaIndex(GetGlobal(var::world_number));
        if (a >= 0) set = kAreaSets[a];
    }
    Set(self, var::tile_layer_10,
        BuiltinReal(self, other, builtin::layer_tilemap_create, Get(self, var::layer_10), 32, 32, set, width, height));
}

void SetBackgroundColour(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    Value layer, element, r;
    Builtin(self, other, layer, builtin::layer_get_id, "Background");
    Builtin(self, other, element, builtin::layer_background_get_id, layer);
    double colour = 0;
    if (Eq(GetGlobal(var::level_location), kShop)) {
        colour = BuiltinReal(self, other, builtin::make_colour_rgb, 0, 0, 0);
    } else {
        const int32_t a = AreaIndex(GetGlobal(var::world_number));
        if (a >= 0) {
            const Rgb& c = kAreaColours[a];
            colour = BuiltinReal(self, other, builtin::make_colour_rgb, c.red, c.green, c.blue);
        }
    }
    Builtin(self, other, r, builtin::layer_background_blend, element, colour);
}

}  // namespace generator
