// Every stand-in the game's tests bind, in one table: each replaces one row
// of the game's table, by the row's name, until the game's own code for that
// row lands (said beside it); then the tests switch to the real row and the
// stand-in goes. Use() binds one through the harness, which refuses a row
// that already has the game's code, so a stand-in cannot outlive its row.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/code/Calls.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsGrid.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/ScriptSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace standins {

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;

// The slot of the player the level generator is making (its player_number),
// or -1 when there is no generator or no slot.
inline int32_t NumberToMake() {
    const std::vector<int32_t> generators = gameharness::LiveInstances(kLevelGenerator);
    CInstance* generator = generators.size() == 1 ? InstanceHash::Find(generators[0]) : nullptr;
    if (!generator) return -1;
    script::Value number;
    script::Read(generator, game::var::player_number.slot, *number);
    if (!script::IsNumber(*number) || number.Real() < 0 || number.Real() > 3) return -1;
    return static_cast<int32_t>(number.Real());
}

struct StandIn {
    const char* row;        // the row it replaces
    ScriptFunction script;  // for a script row
    EventFunction event;    // for an event row
    const char* landsWith;  // what brings the row's own code
};


// Every row has the game's own code now: no stand-in is left.
inline constexpr std::array<StandIn, 0> kStandIns{};

// Binds the table's stand-in for the row so named into the harness's table
// (before the run, or from beforeFirstRoom). A row the table has no stand-in
// for fails the test.
inline void Use(gameharness::GameHarness& harness, const char* row) {
    for (const StandIn& s : kStandIns) {
        if (std::strcmp(s.row, row) != 0) continue;
        const int32_t index = gametest::Row(row);
        if (index < 0) return;
        if (s.script)
            harness.BindScript(index, s.script);
        else
            harness.BindEvent(index, s.event);
        return;
    }
    ADD_FAILURE() << "no stand-in for " << row << " in tests/game/common/StandIns.h";
}

}  // namespace standins
