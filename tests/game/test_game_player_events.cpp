// The player object: its events and what its Destroy keeps for the next
// level, on the players a real level's spawning made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "tests/game/GeneratorSupport.h"
#include "tests/game/PlayerSupport.h"

namespace player_events {

using controllerstep::Call;
using controllerstep::Num;
using playertest::kPlayer;
namespace var = game::var;

std::vector<CInstance*> Live(int32_t object) {
    std::vector<CInstance*> out;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = InstanceHash::Find(id)) out.push_back(i);
    return out;
}

void DestroyAll(int32_t object) {
    for (CInstance* i : Live(object)) Call(i, "instance_destroy", {});
}

bool Exists(double id) { return id >= 100000 && InstanceHash::Find(int32_t(id)) != nullptr; }

// The slots that take part get a hero; the others none.
gentest::LevelSpec LevelWith(std::vector<int32_t> slots, double location = 0) {
    gentest::LevelSpec s = gentest::Spec(17, 1, 0, 1, location);
    s.players = double(slots.size());
    s.setUp = [slots] {
        for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::set_player_skin, -1, k);
        for (int32_t k : slots) script::SetGlobal(var::set_player_skin, 0, k);
    };
    return s;
}

// The real players of a freshly built level, by slot (null for an empty
// slot), with what these tests read of their creation: their number and the
// nine counted delta alarms, all off.
std::vector<CInstance*> BuildPlayers(CInstance* controller, const gentest::LevelSpec& spec) {
    for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::players_list, -4, k);
    std::vector<CInstance*> bySlot(4, nullptr);
    if (!gentest::Build(controller, spec)) return bySlot;
    for (int32_t k = 0; k < 4; ++k) {
        const double id = script::GetGlobal(var::players_list, k);
        CInstance* p = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
        if (!p || p->objectIndex != kPlayer) continue;
        script::Set(p, var::player_number, k);
        script::Set(p, var::delta_alarms, 9);
        for (int32_t i = 0; i < 9; ++i) script::Set(p, var::delta_alarm, 0, i);
        bySlot[size_t(k)] = p;
    }
    return bySlot;
}

// ---------------------------------------------------------------------------
// Through the real sweep

// The Destroy keeps each player's gun and ability for the next level in its
// own slot's entries, with the time its cooldown still had to run, and frees
// the list of tournament guns once those are stored.
TEST(PlayerEvents, TheSweepKeepsEachPlayersGunAndAbilityForTheNextLevel) {
    struct Carried {
        int32_t slot;
        double gun, ability, cooldown, sprite, recharge;  // recharge: delta_alarm[2]
    };
    const Carried kept[] = {{0, 12, 3, 240, 1700, 37.5}, {2, 27, 9, 180, 1709, 0}};
    gentest::GeneratorRun run;
    struct Seen {
        std::string atFree;
    };
    static Seen seen;
    static BuiltinRoutine originalFree = nullptr;
    run.body = [&](CInstance* c) {
        std::vector<CInstance*> players = BuildPlayers(c, LevelWith({0, 2}));
        std::map<int32_t, double> lists;
        for (const Carried& k : kept) {
            CInstance* p = players[size_t(k.slot)];
            if (!p) return run.Report("no player in slot " + std::to_string(k.slot));
            script::Set(p, var::gun, k.gun);
            script::Set(p, var::ability, k.ability);
            script::Set(p, var::ability_cooldown, k.cooldown);
            script::Set(p, var::ability_sprite, k.sprite);
            script::Set(p, var::delta_alarm, k.recharge, 2);
            script::Value list;
            script::Read(p, var::tournament_guns.slot, *list);
            if (!script::IsNumber(*list) || Call(p, "ds_exists", {list.Real(), 2}) < 0.5)
                script::Set(p, var::tournament_guns, Call(p, "ds_list_create", {}));
            lists[k.slot] = script::Get(p, var::tournament_guns);
        }
        // Every slot's entries start apart, so a store into the wrong one shows.
        for (int32_t n = 0; n < 4; ++n)
            for (const VariableRefEntry* v : {&var::story_player_gun, &var::ability, &var::ability_cooldown,
                                              &var::ability_sprite, &var::ability_time})
                script::SetGlobal(*v, -70 - n, n);
        // What the five entries hold when a player's list is freed.
        controllerstep::Replace(
            "ds_list_destroy",
            [](ScriptValue& r, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
                if (self && self->objectIndex == kPlayer) {
                    const int32_t n = int32_t(script::Get(self, var::player_number));
                    seen.atFree += "slot " + std::to_string(n) + ":";
                    for (const VariableRefEntry* v : {&var::story_player_gun, &var::ability, &var::ability_cooldown,
                                                      &var::ability_sprite, &var::ability_time})
                        seen.atFree += " " + Num(script::GetGlobal(*v, n));
                    seen.atFree += "; ";
                }
                originalFree(r, self, other, argc, args);
            },
            &originalFree);
        gentest::Sweep(c);
        controllerstep::Replace("ds_list_destroy", originalFree);
        run.Report("at free: " + seen.atFree);
        for (int32_t n = 0; n < 4; ++n) {
            std::string line = "slot " + std::to_string(n) + ":";
            for (const VariableRefEntry* v : {&var::story_player_gun, &var::ability, &var::ability_cooldown,
                                              &var::ability_sprite, &var::ability_time})
                line += " " + Num(script::GetGlobal(*v, n));
            run.Report(line);
        }
        for (const auto& [slot, list] : lists)
            run.Report("list of slot " + std::to_string(slot) + " exists " + Num(Call(c, "ds_exists", {list, 2})));
        run.Report("players left " + std::to_string(Live(kPlayer).size()));
    };
    EXPECT_EQ(run.Go(),
              "at free: slot 0: 12 3 240 1700 37.5; slot 2: 27 9 180 1709 0; \n"
              "slot 0: 12 3 240 1700 37.5\n"
              "slot 1: -71 -71 -71 -71 -71\n"
              "slot 2: 27 9 180 1709 0\n"
              "slot 3: -73 -73 -73 -73 -73\n"
              "list of slot 0 exists 0\n"
              "list of slot 2 exists 0\n"
              "players left 0\n");
}

}  // namespace player_events
