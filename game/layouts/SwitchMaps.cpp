// The room layout interpreter: each call loads the layout into the
// generator's level_array again and runs one pass over its cells, so the
// generator and the entity spawner may ask for the passes in any order.
// Pass 0 lays the floor, traps, spores, solids and gift chests; 1 and 2
// find the door cell, 4 and 5 the hatch cell; 3 turns the layout's dirt
// cells into dirt codes; 6 places the layout's enemies; 7 the dungeon's
// boulder walls.
#include "game/LayoutsCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/layouts/LayoutScan.h"

namespace layouts {

namespace var = game::var;
namespace builtin = game::builtin;
namespace code = generator::code;

bool LayoutScan::Loaded() {
    script::Read(self, var::level_array.slot, *row);
    return row->Kind() == kKindArray;
}

bool LayoutScan::LoadRow(int32_t r) {
    // Through the runtime's checked read, so a missing row is its error.
    return script::ReadOf(self->id, var::level_array.slot, *row, r);
}

const char* LayoutScan::CharAt(int32_t c) {
    script::Builtin(self, other, cell, builtin::string_char_at, row, c);
    const char* text = cell->GetStringText();
    return text ? text : "";
}

namespace {

constexpr int32_t kSwampTrap = game::object::o_swamp_trap;
constexpr int32_t kRedForestSpore = game::object::o_redforest_spore;
constexpr int32_t kGiftChest = game::object::o_gift_chest;
constexpr double kTrapDepth = 2;
constexpr double kSporeDepth = 0;
constexpr double kChestDepth = 0;
constexpr double kSwamp = 0, kRedForest = 2, kDungeon = 4;

// The chest's loot variables, by the loot kind the loot script is asked for.
const VariableRefEntry* const kLoot[] = {&var::loot_coins, &var::loot_keys,      &var::loot_hearts,
                                         &var::loot_items, &var::loot_artefacts, &var::loot_abilities};

// A cell's corner and centre in the room.
double Corner(int32_t i) { return 16.0 * i + 32; }
double Centre(int32_t i) { return 16.0 * i + 40; }

void SetCell(LayoutScan& s, double grid, int32_t c, int32_t r, double value) {
    script::Value done;
    script::Builtin(s.self, s.other, done, builtin::ds_grid_set, grid, c, r, value);
}

double Create(LayoutScan& s, double x, double y, double depth, int32_t object) {
    return script::BuiltinReal(s.self, s.other, builtin::instance_create_depth, x, y, depth, object);
}

double EngineRange(LayoutScan& s, double low, double high) {
    return script::BuiltinReal(s.self, s.other, builtin::irandom_range, low, high);
}

// A gift chest at the cell's centre; its Create has run when its loot is set.
// One seeded pair per chest serves all six loot calls.
void MakeChest(LayoutScan& s, const ScriptValue& layout, int32_t c, int32_t r) {
    using namespace script;
    const double chest = Create(s, Centre(c), Centre(r), kChestDepth, kGiftChest);
    const double a = run::irand(s.self, s.other, {.n = 1});
    const double b = run::irand(s.self, s.other, {.n = 9});
    Value loot;
    for (int32_t kind = 0; kind < 6; ++kind) {
        layouts::SecretLevelChestLoot(s.self, s.other, loot, {.map = layout, .kind = kind, .first = a, .second = b});
        WriteTo(static_cast<int32_t>(chest), kLoot[kind]->slot, *loot);
    }
}

void Terrain(LayoutScan& s, const ScriptValue& layout) {
    using namespace script;
    const double grid = Get(s.self, var::grid);
    const double floor = Get(s.self, var::t_floor);
    s.ForEachCell([&](int32_t c, int32_t r) {
        const char* ch = s.CharAt(c);
        const bool noFloor =
            Is(ch, '.') || Is(ch, 'd') || Is(ch, 'f') || Is(ch, 'i') || Is(ch, 'j') || Is(ch, 'k') || Is(ch, 'm');
        if (!noFloor) SetCell(s, grid, c, r, floor);
        if (Is(ch, '+')) {
            const double area = GetGlobal(var::world_number);
            if (Eq(area, kSwamp))
                Create(s, Corner(c), Corner(r), kTrapDepth, kSwampTrap);
            else if (Eq(area, kRedForest))
                Create(s, Corner(c), Corner(r), kSporeDepth, kRedForestSpore);
            else if (Eq(area, kDungeon))
                SetCell(s, grid, c, r, EngineRange(s, code::t_solid_00, code::t_solid_02));
        }
        if (Is(ch, 'c')) MakeChest(s, layout, c, r);
    });
}

// The column (or row) of the last cell holding ch in scan order; 0 for none.
double Find(LayoutScan& s, char ch, bool column) {
    double found = 0;
    s.ForEachCell([&](int32_t c, int32_t r) {
        if (Is(s.CharAt(c), ch)) found = column ? c : r;
    });
    return found;
}

// Dirt over plain floor, shadowed dirt over anything the generator has
// raised above the plain floor codes since pass 0.
void Dirt(LayoutScan& s) {
    using namespace script;
    const double grid = Get(s.self, var::grid);
    Value at;
    s.ForEachCell([&](int32_t c, int32_t r) {
        if (!Is(s.CharAt(c), 'x')) return;
        Builtin(s.self, s.other, at, builtin::ds_grid_get, grid, c, r);
        // A read that gives no number (a cell outside the grid) compares above every number.
        const bool raised = !IsNumber(*at) || Gt(at.Real(), code::t_floor_stone3);
        SetCell(s, grid, c, r,
                raised ? EngineRange(s, code::t_floor_sdw_dirt1, code::t_floor_sdw_dirt3)
                       : EngineRange(s, code::t_floor_dirt1, code::t_floor_dirt6));
    });
}

void BoulderWalls(LayoutScan& s) {
    using namespace script;
    const double grid = Get(s.self, var::grid);
    s.ForEachCell([&](int32_t c, int32_t r) {
        if (!Eq(GetGlobal(var::world_number), kDungeon)) return;
        const char* ch = s.CharAt(c);
        if (Is(ch, 'i'))
            SetCell(s, grid, c, r, code::t_boulder_wall_top);
        else if (Is(ch, 'j'))
            SetCell(s, grid, c, r, code::t_boulder_wall_left);
        else if (Is(ch, 'k'))
            SetCell(s, grid, c, r, code::t_boulder_wall_right);
        else if (Is(ch, 'm'))
            SetCell(s, grid, c, r, code::t_boulder_wall_bottom);
    });
}

}  // namespace
}  // namespace layouts

// Arguments: the layout number (handed to the layout table as it came) and
// the pass, 0 to 7. Passes 1, 2, 4 and 5 answer a column or row, the others 0.
ScriptValue* tsl_Script_SwitchMaps(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args) {
    const layouts::SwitchMapsParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0.0);
    Value layout;
    if (params.layout()) layout->CopyFrom(*params.layout());
    frame.Line(2);
    Value loaded;
    layouts::MapsData(self, other, loaded, {.layout = layout});
    frame.Line(3);
    // A pass that is no number equals none of the passes.
    if (!params.pass_value() || !IsNumber(*params.pass_value())) return result;
    const double pass = params.pass();
    layouts::LayoutScan scan(self, other);
    frame.Line(4);
    if (Eq(pass, 0)) {
        layouts::Terrain(scan, layout.Get());
    } else if (Eq(pass, 1)) {
        result->SetReal(layouts::Find(scan, 'd', true));
    } else if (Eq(pass, 2)) {
        result->SetReal(layouts::Find(scan, 'd', false));
    } else if (Eq(pass, 3)) {
        layouts::Dirt(scan);
    } else if (Eq(pass, 4)) {
        result->SetReal(layouts::Find(scan, 'h', true));
    } else if (Eq(pass, 5)) {
        result->SetReal(layouts::Find(scan, 'h', false));
    } else if (Eq(pass, 6)) {
        layouts::PlaceLayoutEnemies(scan);
    } else if (Eq(pass, 7)) {
        layouts::BoulderWalls(scan);
    }
    return result;
}
