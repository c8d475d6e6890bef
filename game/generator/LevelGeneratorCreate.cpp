// The level generator's Create: one script builds the whole level, step by
// step, before the event returns. Its grids stay with the generator until
// its Destroy.
#include "game/GeneratorCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"

namespace {

namespace var = game::var;

}  // namespace

ScriptValue* tsl_Script_LevelGeneratorCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace generator;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    // Lives for the whole script: a handle put here by one step, such as doorGrid from
    // MakeDoorGrid, reaches the later steps through it.
    GenLocals locals;
    frame.Line(1);
    // Packs loop, world and level into one number: loop 1, world 2, level 3 gives 10203. The
    // numbers stay distinct while world and level are whole and below 100.
    const double seedNumber =
        GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100 + GetGlobal(var::level_number);
    run::InitiateGenerator(self, other, r, {.seed = seedNumber});
    frame.Line(2);
    // Has to come before the grids: MakeGrids reads t_empty and the walk reads t_floor from the
    // instance.
    SetTileCodes(self);
    frame.Line(4);
    DrawSizeAndDefaults(self, other, locals);
    frame.Line(5);
    MakeTileLayers(self, other, locals);
    frame.Line(6);
    MakeDoorLists(self, other, locals);
    frame.Line(7);
    // May turn level_location into kSingleLayout and may set map_number, both of which LayOutLevel
    // reads. It has to follow DrawSizeAndDefaults, which puts map_number back to 0.
    ChooseMap(self, other, locals);
    frame.Line(8);
    ResetLevelFlags(self, other, locals);
    frame.Line(9);
    SetBackgroundColour(self, other, locals);
    frame.Line(10);
    MakeGrids(self, other, locals);
    frame.Line(11);
    LayOutLevel(self, other, locals);
    frame.Line(12);
    // Copies the grid before doors and walls are placed, so free_grid starts from the bare layout.
    CopyFreeGridAndArena(self, other, locals);
    frame.Line(13);
    MakeDoorGrid(self, other, locals);
    frame.Line(14);
    PlaceDoors(self, other, locals);
    frame.Line(15);
    ShapeWalls(self, other, locals);
    // Replaces the plain floor and wall codes, so a step that looks for exactly those has to run
    // before it.
    VaryFloorsAndWalls(self, other, locals);
    frame.Line(16);
    PlaceBigObjectsAndTrails(self, other, locals);
    frame.Line(17);
    MakeEnemyGrids(self, other, locals);
    frame.Line(18);
    LayBoulderWalls(self, other, locals);
    frame.Line(19);
    PaintLevel(self, other, locals);
    frame.Line(20);
    CloseGeneration(self, other, locals);
    return result;
}

// GameMaker does not free ds_grid and mp_grid handles along with the instance that holds them, so
// each is destroyed here with the call for its own kind.
ScriptValue* tsl_Script_LevelGeneratorDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r, grid, freeGrid, enemyGrid;
    Read(self, var::grid.slot, *grid);
    Read(self, var::free_grid.slot, *freeGrid);
    Read(self, var::enemy_grid.slot, *enemyGrid);
    frame.Line(1);
    Builtin(self, other, r, game::builtin::ds_grid_destroy, grid);
    frame.Line(2);
    Builtin(self, other, r, game::builtin::ds_grid_destroy, freeGrid);
    frame.Line(3);
    Builtin(self, other, r, game::builtin::mp_grid_destroy, enemyGrid);
    return result;
}

void tsl_Object_o_LevelGenerator_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    generator::LevelGeneratorCreate(self, other, r);
}

void tsl_Object_o_LevelGenerator_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    generator::LevelGeneratorDestroy(self, other, r);
}
