// What the player object's tests share: the objects they name and the
// players a level's real spawning made, by slot.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"

namespace playertest {

namespace var = game::var;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;

// The player of a slot as the controller holds it, or null.
inline CInstance* PlayerInSlot(int32_t slot) {
    static const VariableRefEntry* const kIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                    &var::player3_id};
    CInstance* c = controllerstep::Controller();
    if (!c || slot < 0 || slot > 3) return nullptr;
    const double id = script::Get(c, *kIds[slot]);
    return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
}

// The run's inventory reset, run on the controller as the loading state runs it.
inline void ResetRun() {
    CInstance* c = controllerstep::Controller();
    if (!c) {
        ADD_FAILURE() << "no controller to reset the run's inventory on";
        return;
    }
    script::Value r;
    script::Script(c, c, r, game::row::ResetInventory);
}

// Players made as the level's spawning makes them, where no level was built:
// a level generator stands without its Create (it builds nothing) and names
// each player's number before that player is made; it goes again, without
// its Destroy (it made nothing to free), once the players are made.
struct SpawnAsGenerator {
    CInstance* generator = nullptr;
    bool placed = false;
    // Names player `number` for a player made some other way meanwhile.
    // freshRun: the run's inventory reset runs again on the controller first,
    // so the per-player values the player's creation reads are a new run's
    // whatever the test set before.
    explicit SpawnAsGenerator(int32_t number = 0, bool freshRun = false) {
        if (freshRun) ResetRun();
        const std::vector<int32_t> live = gameharness::LiveInstances(kLevelGenerator);
        if (!live.empty()) {
            generator = InstanceHash::Find(live[0]);
        } else {
            generator = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, kLevelGenerator);
            placed = generator != nullptr;
        }
        if (generator) script::Set(generator, var::player_number, number);
    }
    ~SpawnAsGenerator() {
        if (placed && generator) Command_DestroyInstance(generator, false);
    }
    SpawnAsGenerator(const SpawnAsGenerator&) = delete;
    SpawnAsGenerator& operator=(const SpawnAsGenerator&) = delete;
    // The new player's id, or -1.
    double Make(CInstance* creator, int32_t number, double x, double y, double depth = -999) {
        if (!generator) return -1;
        script::Set(generator, var::player_number, number);
        return script::BuiltinReal(creator, creator, game::builtin::instance_create_depth, x, y, depth, kPlayer);
    }
};

// A player kept in the slide state (290) where it stands: the feather's
// slide with no speed, started where the player is, its trail not due, so
// that the player's own steps leave it in that state and move nothing.
inline void HoldInSlide(CInstance* p) {
    using script::Get;
    using script::Set;
    Set(p, var::state, game::row::PlayerAbilityState);
    Set(p, var::ability, 0);
    Set(p, var::slide_speed, 0);
    Set(p, var::slide_start_x, Get(p, var::x));
    Set(p, var::slide_start_y, Get(p, var::y));
    Set(p, var::slide_dist, 40);
    Set(p, var::slide_smoke, 1e9);
}

// A level's door of `kind` where no level was built, as the generator makes
// it: a generator stands naming the kind its door's creation reads.
inline double MakeDoor(CInstance* creator, double x, double y, double kind = 0) {
    constexpr int32_t kDoor = game::object::o_door;
    SpawnAsGenerator spawn;
    if (!spawn.generator) return -1;
    script::Set(spawn.generator, var::d_type, kind);
    return script::BuiltinReal(creator, creator, game::builtin::instance_create_depth, x, y, 0, kDoor);
}

}  // namespace playertest
