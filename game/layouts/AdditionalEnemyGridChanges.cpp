// Hand-made corrections of the enemies' grid for layouts whose cell codes
// cannot say them: cells under a map's fixed objects blocked, and in the
// second area every "+" of the layout opened again.
#include <cstdint>
#include <cstring>

#include "game/LayoutsCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kRiftPile = game::object::o_rift_pile;
constexpr double kOpenArea = 2;
// The layout rows and columns the cells are read from.
constexpr int32_t kRows = 16;
constexpr int32_t kColumns = 29;

// Whether the layout's character of cell (h, v) is the text: row v of
// level_array at position h, so columns 0 and 1 both read the first character.
bool CharacterIs(CInstance* self, CInstance* other, const script::Value& row, int32_t h, const char* text) {
    script::Value c;
    script::Builtin(self, other, c, builtin::string_char_at, row, h);
    return c->Kind() == kKindString && c->GetStringText() && std::strcmp(c->GetStringText(), text) == 0;
}

}  // namespace

ScriptValue* tsl_Script_AdditionalEnemyGridChanges(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                   ScriptValue** args) {
    const layouts::AdditionalEnemyGridChangesParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double map = params.map();
    Value grid, r;
    Read(self, var::enemy_grid.slot, *grid);

    frame.Line(1);
    if (Eq(map, 6)) {
        // Under the swamp arena's two logs.
        Builtin(self, other, r, builtin::mp_grid_add_cell, grid, 21, 9);
        Builtin(self, other, r, builtin::mp_grid_add_cell, grid, 8, 9);
    } else if (Eq(map, 9)) {
        Builtin(self, other, r, builtin::mp_grid_add_cell, grid, 14, 9);
    } else if (Eq(map, 14)) {
        // Kept as the layouts have it: these are room pixels left of and
        // above the grid's corner, so no cell is blocked.
        Builtin(self, other, r, builtin::mp_grid_add_rectangle, grid, 8, 17, 10, 18);
    } else if (Eq(map, 132)) {
        // Kept as the layouts have it: the piles come later with the map's
        // objects, so none is there to block yet.
        Builtin(self, other, r, builtin::mp_grid_add_instances, grid, kRiftPile, 1);
    }

    frame.Line(2);
    if (Eq(GetGlobal(var::world_number), kOpenArea)) {
        for (int32_t v = 0; v < kRows; ++v) {
            Value row;
            Read(self, var::level_array.slot, *row, v);
            // A level laid out without its layout's rows has no "+" to open.
            if (row->Kind() != kKindString) continue;
            for (int32_t h = 0; h < kColumns; ++h)
                if (CharacterIs(self, other, row, h, "+"))
                    Builtin(self, other, r, builtin::mp_grid_clear_cell, grid, h, v);
        }
    }
    return result;
}
