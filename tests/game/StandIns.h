// Every stand-in the game's tests bind, in one table: each replaces one row
// of the game's table, by the row's name, until the game's own code for that
// row lands (said beside it); then the tests switch to the real row and the
// stand-in goes. Use() binds one through the harness, which refuses a row
// that already has the game's code, so a stand-in cannot outlive its row.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/code/Calls.h"
#include "engine/function/RandomSeed.h"
#include "tests/game/GameTestSupport.h"

namespace standins {

// o_MainController's Create: counts its runs and notes the generator's seed
// at each, which the harness's own tests compare with the seed they set.
struct ControllerCreateSeen {
    int32_t runs = 0;
    uint32_t seed = 0;
};
inline ControllerCreateSeen g_controllerCreate;
inline void ControllerCreate(CInstance*, CInstance*) {
    ++g_controllerCreate.runs;
    g_controllerCreate.seed = Random_GetSeed();
}

struct StandIn {
    const char* row;        // the row it replaces
    ScriptFunction script;  // for a script row
    EventFunction event;    // for an event row
    const char* landsWith;  // what brings the row's own code
};
inline constexpr StandIn kStandIns[] = {
    {"tsl_Object_o_MainController_Create_0", nullptr, ControllerCreate, "the flow controller (subsystem 13)"},
};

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
    ADD_FAILURE() << "no stand-in for " << row << " in tests/game/StandIns.h";
}

}  // namespace standins
