// What the level generator's tests share: one run of the generated game
// through the real start-up, in whose controller step the test builds levels
// with the real o_LevelGenerator (its Create builds the whole level), looks at
// what a build left, and sweeps it away as the loading does before the next.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"

namespace gentest {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Controller;
using controllerstep::Num;

constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr int32_t kMusic = game::object::o_music;
constexpr int32_t kVibration = game::object::o_vibration;
constexpr int32_t kGamepadController = game::object::o_GamepadController;
constexpr int32_t kGridWidth = 30;
constexpr int32_t kGridHeight = 18;

// The level a test builds and the run it belongs to.
struct LevelSpec {
    double seed = 0;
    double loop = 1;
    double area = 0;      // world_number
    double level = 0;     // level_number
    double location = 0;  // level_location: 0 area level, 1 boss, 2 shop, 3 single layout
    double tOn = 0;
    double tournament = 0;
    double players = 1;
    // Further globals after the neutral run context, before the build.
    std::function<void()> setUp;
};

inline LevelSpec Spec(double seed, double loop, double area, double level, double location = 0) {
    LevelSpec s;
    s.seed = seed;
    s.loop = loop;
    s.area = area;
    s.level = level;
    s.location = location;
    return s;
}

// The run context the generator reads, as a run under way leaves it: the
// given level, nothing held, no door counted yet, no tutorial, a normal run.
inline void ReadyRun(CInstance* controller, const LevelSpec& s) {
    using namespace script;
    SetGlobal(var::seed, s.seed);
    SetGlobal(var::loop_number, s.loop);
    SetGlobal(var::world_number, s.area);
    SetGlobal(var::level_number, s.level);
    SetGlobal(var::level_location, s.location);
    SetGlobal(var::t_on, s.tOn);
    SetGlobal(var::tournament, s.tournament);
    SetGlobal(var::players, s.players);
    for (const VariableRefEntry* v :
         {&var::tutorial_level, &var::tutorial, &var::level_hidden, &var::run, &var::challenge, &var::boss_doors,
          &var::workshop_doors, &var::secret_doors, &var::hidden_doors, &var::workshop_level, &var::add_locked_doors,
          &var::shop_select_gun, &var::shop_gun, &var::shop_do_nothing, &var::shop_do_not_enter, &var::steal_gun})
        SetGlobal(*v, 0);
    for (int32_t n = 0; n < 4; ++n)
        for (const VariableRefEntry* v : {&var::inv_keys, &var::inv_coins, &var::artefact_invisible_key,
                                          &var::inv_lock_pick_set, &var::artefact_empty_box, &var::artefact_scrap, &var::artefact_ice_cube,
                                          &var::artefact_reaper})
            SetGlobal(*v, 0, n);
    for (int32_t n = 0; n < 4; ++n) SetGlobal(var::p_lives, n < s.players ? 1 : -1, n);
    for (int32_t n = 0; n < 4; ++n) SetGlobal(var::story_player_gun, 0, n);  // the pistol, as a new run
    for (int32_t k = 0; k < 10; ++k) Set(controller, var::world_levels, 6, k);
    for (int32_t k = 0; k < 6; ++k) Set(controller, var::col_boss, 0, Element(0, k));  // the log's boss counts
    if (s.setUp) s.setUp();
}

// Builds the level: the generator made at (16, 16), its Create runs the
// whole creation script. The generator, or null.
inline CInstance* Build(CInstance* controller, const LevelSpec& s) {
    ReadyRun(controller, s);
    const double id =
        script::BuiltinReal(controller, controller, game::builtin::instance_create_depth, 16, 16, 0, kLevelGenerator);
    return InstanceHash::Find(int32_t(id));
}

// FNV-1a over 64 bits.
struct Hash {
    uint64_t h = 0xcbf29ce484222325ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 0x100000001b3ull;
        }
    }
    void Int32(int32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes(b, 4);
    }
    void Real(double d) { Bytes(&d, sizeof d); }
};

// A built-in of three numbers whose index is found once: the hashes read
// every cell of a level, and a look-up by name per read costs more than the
// build. -99999 when there is no such built-in or no number comes back.
inline double Call3(CInstance* self, const char* name, int* index, double a, double b, double c) {
    if (*index < 0 && !Function_FindIndex(name, index)) return -99999;
    ScriptValue args[3];
    ScriptValue* pointers[3] = {&args[0], &args[1], &args[2]};
    const double numbers[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        args[i].InitUnset();
        args[i].SetReal(numbers[i]);
    }
    script::Value r;
    CallBuiltinByIndex(self, self, *r, 3, *index, pointers);
    for (ScriptValue& v : args) v.Free();
    return script::IsNumber(*r) ? r.Real() : -99999;
}

// A cell of the generator's grid (-99999 when there is none).
inline double Cell(CInstance* gen, int32_t x, int32_t y) {
    static int index = -1;
    return Call3(gen, "ds_grid_get", &index, script::Get(gen, var::grid), double(x), double(y));
}

// FNV-1a-64 of the grid, row-major, each cell as a little-endian int32.
inline uint64_t GridHash(CInstance* gen) {
    Hash h;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x) h.Int32(int32_t(Cell(gen, x, y)));
    return h.h;
}

// The same over a tilemap's tiles (tilemap_get of each cell).
inline uint64_t TilemapHash(CInstance* gen, const VariableRefEntry& tilemap) {
    Hash h;
    const double map = script::Get(gen, tilemap);
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x) {
            static int index = -1;
            h.Int32(int32_t(Call3(gen, "tilemap_get", &index, map, double(x), double(y))));
        }
    return h.h;
}

// The instances that are not the controller's services, in instance order.
inline std::vector<CInstance*> LevelInstances() {
    std::vector<CInstance*> out;
    InstanceTarget_ForEach(nullptr, nullptr, kSelectorAll, [&out](CInstance* i) {
        const int32_t o = i->objectIndex;
        const bool service =
            o == controllerstep::kController || o == kMusic || o == kVibration || o == kGamepadController;
        if (!service && (i->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0)
            out.push_back(i);
        return false;
    });
    return out;
}

// What a build left: the grid, both tilemaps and the level's instances
// (object, position, depth, and the variables that tell instances of one
// object apart, when the test names them).
struct Snapshot {
    uint64_t grid = 0, enemyGrid = 0, tiles10 = 0, tilesMinus2 = 0, instances = 0;
    int32_t instanceCount = 0;
    bool operator==(const Snapshot& o) const {
        return grid == o.grid && enemyGrid == o.enemyGrid && tiles10 == o.tiles10 && tilesMinus2 == o.tilesMinus2 &&
               instances == o.instances && instanceCount == o.instanceCount;
    }
};
inline std::string Describe(const Snapshot& s) {
    char text[200];
    std::snprintf(text, sizeof text, "grid %016llx enemy_grid %016llx tiles %016llx/%016llx instances %d %016llx",
                  (unsigned long long)s.grid, (unsigned long long)s.enemyGrid, (unsigned long long)s.tiles10,
                  (unsigned long long)s.tilesMinus2, s.instanceCount, (unsigned long long)s.instances);
    return text;
}

// The same over the enemies' path grid: each cell's blocked flag.
inline uint64_t EnemyGridHash(CInstance* gen) {
    Hash h;
    const double grid = script::Get(gen, var::enemy_grid);
    static int index = -1;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x)
            h.Int32(int32_t(Call3(gen, "mp_grid_get_cell", &index, grid, double(x), double(y))));
    return h.h;
}
inline Snapshot Take(CInstance* gen, const std::vector<const VariableRefEntry*>& kinds = {}) {
    Snapshot s;
    s.grid = GridHash(gen);
    s.enemyGrid = EnemyGridHash(gen);
    s.tiles10 = TilemapHash(gen, var::tile_layer_10);
    s.tilesMinus2 = TilemapHash(gen, var::tile_layer_minus_2);
    Hash h;
    for (CInstance* i : LevelInstances()) {
        h.Int32(i->objectIndex);
        h.Real(i->x);
        h.Real(i->y);
        h.Real(i->depth);
        for (const VariableRefEntry* v : kinds) h.Real(script::Get(i, *v));
        ++s.instanceCount;
    }
    s.instances = h.h;
    return s;
}

// The live instances of an object (its children too), and their end.
inline std::vector<CInstance*> Live(int32_t object) {
    std::vector<CInstance*> out;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = InstanceHash::Find(id)) out.push_back(i);
    return out;
}
inline void DestroyAll(int32_t object) {
    for (CInstance* i : Live(object)) Call(i, "instance_destroy", {});
}

// The level swept away as the loading's closing does: every instance but
// the controller and its services (Destroy events run), then the two tile
// layers.
inline void Sweep(CInstance* controller) {
    for (int guard = 0; guard < 64; ++guard) {
        const std::vector<CInstance*> left = LevelInstances();
        if (left.empty()) break;
        for (CInstance* i : left) Call(i, "instance_destroy", {});
    }
    for (const char* name : {"TileLayer10", "TileLayerMinus2"}) {
        script::Value id, r;
        script::Builtin(controller, controller, id, game::builtin::layer_get_id, name);
        if (script::Truth(script::BuiltinReal(controller, controller, game::builtin::layer_exists, id)))
            script::Builtin(controller, controller, r, game::builtin::layer_destroy, id);
    }
}

// The depth a step gave an instance: a level object's Create sorts it by its
// height (-y - 16), so while it keeps that depth the one it had before is
// the one that counts.
inline std::map<int32_t, double> g_madeDepths;
inline double MadeDepth(const CInstance* i) {
    const auto it = g_madeDepths.find(i->id);
    return it != g_madeDepths.end() && i->depth == float(-i->y - 16) ? it->second : i->depth;
}

// One run of the game: in the controller's step of `frame` the menu scene
// is swept away and body builds what it likes; Sweep between builds. The
// run is a child process: body tells the test what it saw through Report,
// whose lines Go returns.
struct GeneratorRun : controllerstep::StepRun {
    void Report(const std::string& line) { harness.Report(line); }
    std::function<void(CInstance* controller)> body;
    int32_t frame = 3;
    GeneratorRun() {
        harness.WatchScript(game::row::SetDepth, [](CInstance* self, CInstance*, int, ScriptValue**) {
            if (self) g_madeDepths[self->id] = self->depth;
        });
        afterStep = [this](int32_t f, CInstance* c) {
            if (f != frame || !body) return;
            Sweep(c);
            body(c);
        };
    }
    std::string Go() { return Run(frame + 1); }
};

}  // namespace gentest
