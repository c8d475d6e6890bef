// The shop's offers and its eyes: the guns the stands offer, drawn from the
// run's seeded draws (the generator's fill, a crate's refill, a random-gun
// offer taken), and the eyes in the dark that place themselves, make faces
// and move, on the generated game through the real generator and controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace shop_offers_test {

using namespace gentest;

// First coordinate handed to ds_grid_get and ds_grid_set on log_locked, with the gun's id as the
// second; Locked and Lock must share it, or the tests would set one cell and read another.
constexpr double kWeaponColumn = 3;

// The pools by weapon id, in list order.
const std::vector<double> kPools[6] = {
    {1, 2, 3, 9, 15, 16, 18, 23, 30, 35, 55},
    {2, 4, 10, 14, 6, 8, 13, 15, 16, 18, 19, 23, 24, 30, 35, 33, 38, 37, 45, 51, 52, 53},
    {4, 5, 34, 32, 31, 21, 36, 7, 8, 41, 42, 17, 47, 48, 49, 56},
    {10, 11, 22, 39, 20, 7, 8, 41, 42, 17, 19, 14, 49, 52, 54, 56},
    {31, 36, 11, 39, 20, 7, 8, 41, 17, 14, 43, 44, 46, 47, 49, 50},
    {31, 36, 11, 39, 20, 7, 8, 41, 17, 14, 43, 44, 46, 49},
};

// Runs the game's own irand with the generator as self and other, so a call moves on the rnd_set
// and inc kept in that instance. A replay therefore has to write both back first. Callers here
// pass a list's size less one and use the result as an index.
double Irand(CInstance* gen, double n) { return script::ScriptReal(gen, gen, game::row::irand, n); }
// Draws on the same generator state as Irand. The second test counts calls of this script made
// with the generator as self, so a helper that drew through it during a count would change the
// expected number of draws.
double IrandRange(CInstance* gen, double a, double b) {
    return script::ScriptReal(gen, gen, game::row::irand_range, a, b);
}
bool Locked(CInstance* gen, double gun) {
    return script::Eq(Call(gen, "ds_grid_get", {script::GetGlobal(var::log_locked), kWeaponColumn, gun}), 1);
}
// Writes the game's live lock grid, not a copy. The pools test saves the cells of guns 0 to 56
// first and puts them back at its end.
void Lock(CInstance* gen, double gun, double value) {
    Call(gen, "ds_grid_set", {script::GetGlobal(var::log_locked), kWeaponColumn, gun, value});
}

// A report line by key, "missing" when there is none.
std::string At(const std::map<std::string, std::string>& lines, const std::string& key) {
    // The lookup goes through find because the map is const, and the "missing" text turns a report
    // that was not made into an ordinary mismatch naming its key, where at() would throw and end
    // the test.
    const auto at = lines.find(key);
    return at == lines.end() ? "missing" : at->second;
}

// The set drops duplicates and is walked in ascending order, so the text does not depend on the
// order of the draws: guns drawn as 8, 7, 8 give "7 8". An empty set gives an empty string.
std::string SetText(const std::set<double>& s) {
    std::string out;
    for (double v : s) out += (out.empty() ? "" : " ") + Num(v);
    return out;
}

// The offers of one shop replayed from the generator's state before the
// first stand: the pool by loop, area and card, then redraws past the story
// guns, the stands before and, in runs 0 and 3, the locks.
std::string ModelOffers(CInstance* gen, double pick, bool card) {
    using script::Eq;
    // The caller must have written back the rnd_set and inc saved before the first stand, and the
    // globals must still be those the shop was built with. The replay draws from the live
    // generator, so its state has moved on when this returns.
    const double loop = script::GetGlobal(var::loop_number), area = script::GetGlobal(var::world_number);
    const double run = script::GetGlobal(var::run);
    std::vector<double> offers;
    // The order of draws within a stand is part of what is checked: first the pool's draw, if the
    // choice needs one, then the guns' draws. One draw more, fewer or out of place shifts what
    // every later stand gets.
    for (int32_t s = 0; s < 3; ++s) {
        double pool = 0;
        if (!Eq(loop, 1)) {
            pool = IrandRange(gen, 0, 3);
        } else {
            // Without a card, area n of a first loop uses pool n and draws nothing. A living
            // holder's card changes area 0 to a draw from pools 0 and 1, area 1 to one from pools
            // 1 to 3, and areas 4 and up to pool 3 with no draw; areas 2 and 3 keep their own
            // pool. The table has six entries, so an area without a card must be 0 to 5.
            const double plain[6] = {0, 1, 2, 3, 4, 5};
            const int32_t a = int32_t(area);
            pool = a == 0 && card ? IrandRange(gen, 0, 1) : a == 1 && card ? IrandRange(gen, 1, 3)
                                                        : a >= 4 && card   ? 3
                                                                           : plain[a];
        }
        // This test has to stay below the pool choice: the random stand takes its pool draw too,
        // and skipping it would shift the stands after it. Its -1 equals no gun id, so it excludes
        // nothing for them.
        if (Eq(pick, s)) {
            offers.push_back(-1);
            continue;
        }
        const std::vector<double>& list = kPools[size_t(pool)];
        // A refused gun costs a draw and the next try takes a fresh one, so the refusals must
        // match the game's for the state to stay in step. The loop ends when a draw passes, so a
        // case has to leave at least one gun of its pool allowed.
        for (;;) {
            const double gun = list[size_t(Irand(gen, double(list.size() - 1)))];
            bool out = false;
            // All four story slots are compared, whether or not a player uses them. An unused slot
            // holds 0, which is in none of the pools, so it refuses nothing.
            for (int32_t n = 0; n < 4; ++n) out = out || Eq(script::GetGlobal(var::story_player_gun, n), gun);
            for (int32_t k = 0; k < s; ++k) out = out || Eq(offers[size_t(k)], gun);
            if (out) continue;
            // The lock grid counts in runs 0 and 3; the other kinds offer locked guns as well. The
            // check takes no draw of its own, so only the redraw after a refusal moves the state.
            if ((Eq(run, 0) || Eq(run, 3)) && Locked(gen, gun)) continue;
            offers.push_back(gun);
            break;
        }
    }
    // Built in the same form as the offers read from shop_gun_slot, since the test compares the
    // two as text.
    return Num(offers[0]) + " " + Num(offers[1]) + " " + Num(offers[2]);
}

// One shop to build. The loop, area and card decide the pool, while run decides whether locks
// count. cardSlot is the player index that holds the card, and story holds the four players' story
// guns, 0 for none.
struct ShopCase {
    const char* name;
    double seed, loop, area, run;
    int32_t cardSlot;  // -1: nobody holds the loyalty card
    double story[4];
};

// Each shop the real generator builds shows what its seeded draws give, the
// same seed the same shop, and its number of eyes is the generator's draw.
TEST(ShopOffers, ASeededShopShowsTheOffersItsDrawsGive) {
    const ShopCase cases[] = {
        {"loop 1, the swamp", 11, 1, 0, 1, -1, {0, 0, 0, 0}},
        {"loop 1, the swamp, a card", 12, 1, 0, 1, 0, {2, 0, 0, 0}},
        {"loop 1, the graveyard, a card", 13, 1, 1, 1, 1, {2, 4, 10, 14}},
        {"loop 1, the dungeon, a card", 14, 1, 4, 1, 3, {0, 0, 0, 0}},
        {"loop 1, the rift", 15, 1, 5, 0, -1, {31, 36, 0, 0}},
        {"loop 2, the red forest", 16, 2, 2, 0, -1, {8, 7, 0, 0}},
        {"loop 3, the lake, a card", 17, 3, 3, 3, 2, {0, 0, 0, 0}},
        {"loop 2, the red forest again", 16, 2, 2, 0, -1, {8, 7, 0, 0}},
    };
    // The watchers below fill these variables while Build runs and the body reads them afterwards,
    // so they are declared outside both. They describe the latest generator created.
    GeneratorRun run;
    CInstance* current = nullptr;
    script::Value rnd, inc, eyesRnd, eyesInc;
    double pick = -99;
    std::string seenGuns;
    // Each new generator clears what the last one left. Without the reset, pick would keep its old
    // value, the next watcher would ignore the new shop, and its offers would be replayed from the
    // wrong state.
    run.harness.WatchEvent(game::event::o_LevelGenerator_Create_0, [&](CInstance* self, CInstance*) {
        current = self;
        pick = -99;
        seenGuns.clear();
    });
    // Catches the generator's first ShopAssignGun call, before that stand has drawn anything. The
    // -99 in pick marks that no call has been seen yet, so the calls for the later stands do not
    // overwrite the saved state. The second argument is the index of the stand that takes the
    // random offer.
    run.harness.WatchScript(game::row::ShopAssignGun, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self != current || pick != -99 || argc != 2) return;
        pick = ScriptValue_ToReal(*args[1]);
        script::Read(self, var::rnd_set.slot, *rnd);
        script::Read(self, var::inc.slot, *inc);
    });
    // Records the gun that is selected as each stand is created, in creation order. Comparing this
    // with shop_gun_slot later shows whether the stands were made with the guns the slots name.
    run.harness.WatchEvent(game::event::o_shop_gun_Create_0, [&](CInstance*, CInstance*) {
        seenGuns += (seenGuns.empty() ? "" : " ") + Num(script::GetGlobal(var::shop_select_gun));
    });
    // The draw for the number of eyes is recognised by its arguments, 8 and 9, and by the
    // generator as self. The pool draws use other ranges, 0 to 1, 0 to 3 or 1 to 3, so they pass
    // by without touching the saved state.
    run.harness.WatchScript(game::row::irand_range, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self != current || argc != 2 || !script::Eq(ScriptValue_ToReal(*args[0]), 8) ||
            !script::Eq(ScriptValue_ToReal(*args[1]), 9))
            return;
        script::Read(self, var::rnd_set.slot, *eyesRnd);
        script::Read(self, var::inc.slot, *eyesInc);
    });
    run.body = [&](CInstance* c) {
        std::map<double, std::string> bySeed;
        for (const ShopCase& tc : cases) {
            LevelSpec s = Spec(tc.seed, tc.loop, tc.area, 2, 2);
            // The lambda holds tc by reference, which is sound because it refers to an element of
            // cases and that array outlives the build.
            s.setUp = [&tc] {
                script::SetGlobal(var::run, tc.run);
                // All four slots are written, zeros included, so that no card or story gun of the
                // case before stays behind. Every player gets a life because a dead player's card
                // does not count in the pool choice.
                for (int32_t n = 0; n < 4; ++n) {
                    script::SetGlobal(var::story_player_gun, tc.story[n], n);
                    script::SetGlobal(var::inv_loyalty_card, n == tc.cardSlot ? 1 : 0, n);
                    script::SetGlobal(var::p_lives, 1, n);
                }
            };
            CInstance* gen = Build(c, s);
            if (!gen) {
                run.Report(std::string(tc.name) + " = no generator");
                continue;
            }
            // The slots and the eyes are read before the replay, so what the shop really holds is
            // settled by the time the generator's state is rewritten.
            std::string offers;
            for (int32_t k = 0; k < 3; ++k) offers += (k ? " " : "") + Num(script::GetGlobal(var::shop_gun_slot, k));
            const double eyes = double(gameharness::LiveInstances(game::object::o_shop_eyes).size());
            // rnd_set and inc together are the state of the draws, so both go back. The model then
            // runs from where the first stand began; afterwards the state saved ahead of the eyes'
            // draw is written in the same way, because the model has moved it.
            script::Write(gen, var::rnd_set.slot, rnd.Get());
            script::Write(gen, var::inc.slot, inc.Get());
            const std::string model = ModelOffers(gen, pick, tc.cardSlot >= 0);
            script::Write(gen, var::rnd_set.slot, eyesRnd.Get());
            script::Write(gen, var::inc.slot, eyesInc.Get());
            const double eyesDrawn = IrandRange(gen, 8, 9);
            // The line reads "as drawn, eyes as drawn" when all is well. Otherwise it carries both
            // lists, or the count of eyes, so the failure message shows what differed.
            std::string line = offers == model ? "as drawn" : "offers " + offers + ", drawn " + model;
            if (seenGuns != offers) line += ", the stands were made with " + seenGuns;
            // The count must equal the replayed draw and also be 8 or 9, so that a draw wrong in
            // the same way on both sides still shows.
            line += eyes == eyesDrawn && (eyes == 8 || eyes == 9) ? ", eyes as drawn" : ", eyes " + Num(eyes);
            // The last case repeats the sixth, seed 16 and all its settings, with another shop
            // built in between. Its offers must match those stored under that seed; a seed met for
            // the first time has nothing to compare with.
            const auto again = bySeed.find(tc.seed);
            if (again != bySeed.end() && again->second != offers) line += ", not as before: " + again->second;
            bySeed[tc.seed] = offers;
            run.Report(std::string(tc.name) + " = " + line);
            // The eyes are counted over all live instances, so nothing of this shop may remain
            // when the next one is built.
            Sweep(c);
        }
    };
    const auto lines = controllerstep::Lines(run.Go());
    for (const ShopCase& tc : cases) EXPECT_EQ(At(lines, tc.name), "as drawn, eyes as drawn") << tc.name;
}

// One level's generator as the caller of the drawing scripts: the pool
// choice, the draw loop's exclusions and locks, refills and random offers.
TEST(ShopOffers, PoolsDrawsRefillsAndRandomOffers) {
    // The pool choice: what 200 calls give, and how many of them drew.
    struct PoolCase {
        // The name is also the report's key, so it must be unique among the lines of the run.
        // cardLives is the number of lives of the card's holder, and expected joins the pools seen
        // with the number of irand_range calls counted.
        const char* name;
        double loop, area;
        int32_t cardSlot;
        double cardLives;
        const char* expected;
    };
    const PoolCase pools[] = {
        {"pool, loop 2, the dungeon", 2, 4, -1, 1, "0 1 2 3, 200 draws"},
        {"pool, loop 3, the swamp, a card", 3, 0, 0, 1, "0 1 2 3, 200 draws"},
        {"pool, the swamp", 1, 0, -1, 1, "0, 0 draws"},
        {"pool, the swamp, a card", 1, 0, 1, 1, "0 1, 200 draws"},
        {"pool, the graveyard", 1, 1, -1, 1, "1, 0 draws"},
        {"pool, the graveyard, a card", 1, 1, 3, 1, "1 2 3, 200 draws"},
        {"pool, the red forest, a card", 1, 2, 0, 1, "2, 0 draws"},
        {"pool, the lake, a card", 1, 3, 0, 1, "3, 0 draws"},
        {"pool, the dungeon", 1, 4, -1, 1, "4, 0 draws"},
        {"pool, the dungeon, a card", 1, 4, 2, 1, "3, 0 draws"},
        {"pool, the dungeon, a dead player's card", 1, 4, 2, 0, "4, 0 draws"},
        {"pool, the rift", 1, 5, -1, 1, "5, 0 draws"},
        {"pool, the rift, a card", 1, 5, 3, 1, "3, 0 draws"},
        {"pool, area 7, a card", 1, 7, 0, 1, "0, 0 draws"},
    };
    // The draw loop on the red forest's pool (2) of a first loop: the
    // guns 300 calls give for a stand.
    struct DrawCase {
        const char* name;
        // runKind goes into the run global: 0 normal, 1 seeded, 2 daily and 3 challenge in the
        // cases below. A pick equal to stand makes it the random stand; 3, 4 and 5 match none of
        // the stands.
        double runKind, stand, pick;
        // story fills the players' story guns from player 0 on, locked lists the guns to lock for
        // the case, and slots presets shop_gun_slot from stand 0 on. Empty lists leave what setRun
        // and the unlocking left.
        std::vector<double> story, locked, slots;
        const char* expected;
    };
    // Pool 2 has 16 guns, and the story guns 4, 5, 34 and 32 leave 12. Locking 11 of those leaves
    // 56 where locks count and all 12 where they do not. With every one of the 12 locked the game
    // falls back to offering them all. The 99 in a slot is no gun; it is there to be overwritten.
    const DrawCase draws[] = {
        {"draw, the story guns left out", 1, 0, 5, {4, 5, 34, 32}, {}, {}, "7 8 17 21 31 36 41 42 47 48 49 56"},
        {"draw, locks in a normal run", 0, 0, 5, {4, 5, 34, 32}, {7, 8, 17, 21, 31, 36, 41, 42, 47, 48, 49}, {}, "56"},
        {"draw, locks in a challenge", 3, 0, 5, {4, 5, 34, 32}, {7, 8, 17, 21, 31, 36, 41, 42, 47, 48, 49}, {},
         "56"},
        {"draw, locks in a seeded run", 1, 0, 3, {4, 5, 34, 32}, {7, 8, 17, 21, 31, 36, 41, 42, 47, 48, 49}, {},
         "7 8 17 21 31 36 41 42 47 48 49 56"},
        {"draw, locks in a daily run", 2, 0, 4, {4, 5, 34, 32}, {7, 8, 17, 21, 31, 36, 41, 42, 47, 48, 49}, {},
         "7 8 17 21 31 36 41 42 47 48 49 56"},
        {"draw, every candidate locked", 0, 0, 5, {4, 5, 34, 32}, {7, 8, 17, 21, 31, 36, 41, 42, 47, 48, 49, 56},
         {}, "7 8 17 21 31 36 41 42 47 48 49 56"},
        {"draw, stand 1 leaves out stand 0's", 0, 1, 5, {4, 5, 34, 32}, {7, 8, 17, 21, 31, 36, 41, 42, 47, 48},
         {49, 99}, "56"},
        {"draw, stand 2 leaves out stands 0 and 1", 0, 2, 5, {4, 5, 34, 32},
         {7, 8, 17, 21, 31, 36, 41, 42, 47}, {49, 56}, "48"},
        {"draw, stand 0 leaves out none", 0, 0, 5, {4, 5, 34, 32}, {7, 8, 17, 21, 31, 36, 41, 42, 47},
         {49, 56}, "48 49 56"},
        {"draw, the random stand", 0, 1, 1, {4, 5, 34, 32}, {}, {49, 99}, "-1"},
    };
    GeneratorRun run;
    // Counts irand_range calls made with the one generator as self. The index draws go through
    // irand and are not meant to count; the count shows whether a pool choice drew or was fixed.
    int32_t rangeDraws = 0;
    CInstance* caller = nullptr;
    run.harness.WatchScript(game::row::irand_range, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self == caller) ++rangeDraws;
    });
    run.body = [&](CInstance* c) {
        using script::SetGlobal;
        CInstance* gen = Build(c, Spec(21, 1, 0, 2, 2));
        if (!gen) return run.Report("no generator");
        // Set after Build, so that the draws made while the level was generated are left out of
        // the count.
        caller = gen;
        // No gun locked unless a case locks it.
        std::vector<double> wasLocked(57);
        // Ids run to 56, the highest gun in the pools. The cells are cleared after being read, so
        // a case starts from a grid with no gun locked whatever the profile held.
        for (int32_t g = 0; g <= 56; ++g) {
            wasLocked[size_t(g)] = Locked(gen, g) ? 1 : 0;
            Lock(gen, g, 0);
        }
        // Sets every global the pool choice and the exclusions depend on. It also zeroes the story
        // guns, so a case has to write its own after calling it. With cardSlot -1 no index
        // matches: nobody holds the card and all four players have a life.
        const auto setRun = [](double loop, double area, int32_t cardSlot, double cardLives, double runKind) {
            SetGlobal(var::loop_number, loop);
            SetGlobal(var::world_number, area);
            SetGlobal(var::run, runKind);
            for (int32_t n = 0; n < 4; ++n) {
                SetGlobal(var::inv_loyalty_card, n == cardSlot ? 1 : 0, n);
                SetGlobal(var::p_lives, n == cardSlot ? cardLives : 1, n);
                SetGlobal(var::story_player_gun, 0, n);
            }
        };

        for (const PoolCase& tc : pools) {
            setRun(tc.loop, tc.area, tc.cardSlot, tc.cardLives, 1);
            // The seen pools and the counter start afresh for each case. Over 200 calls, exactly 0
            // or 200 draws tells a fixed pool from one that is drawn each time; a fixed pool that
            // still drew would pass on its set alone and fail on the count.
            std::set<double> seen;
            rangeDraws = 0;
            for (int32_t k = 0; k < 200; ++k)
                seen.insert(script::ScriptReal(gen, gen, game::row::ShopChoosePool, k % 3, 0));
            run.Report(std::string(tc.name) + " = " + SetText(seen) + ", " + std::to_string(rangeDraws) + " draws");
        }

        for (const DrawCase& tc : draws) {
            // A first loop in area 2 without a card fixes the pool at 2 with no draw, so the guns
            // seen depend on the exclusions and the locks alone.
            setRun(1, 2, -1, 1, tc.runKind);
            for (size_t n = 0; n < tc.story.size(); ++n) SetGlobal(var::story_player_gun, tc.story[n], int32_t(n));
            for (double g : tc.locked) Lock(gen, g, 1);
            std::set<double> seen;
            bool slotKept = true;
            for (int32_t k = 0; k < 300; ++k) {
                // The presets go in again before every call, because the script writes the slot of
                // the stand it serves. Without this, the second call would start from the first
                // call's result.
                for (size_t n = 0; n < tc.slots.size(); ++n) SetGlobal(var::shop_gun_slot, tc.slots[n], int32_t(n));
                const double gun = script::ScriptReal(gen, gen, game::row::ShopAssignGun, tc.stand, tc.pick);
                // The script must leave in the stand's slot the gun it returns, -1 included. One
                // miss in the 300 calls is enough to mark the case.
                slotKept = slotKept && script::Eq(script::GetGlobal(var::shop_gun_slot, int32_t(tc.stand)), gun);
                seen.insert(gun);
            }
            // Takes the case's locks off again, so the next case starts with none and the later
            // sections are not affected.
            for (double g : tc.locked) Lock(gen, g, 0);
            run.Report(std::string(tc.name) + " = " + SetText(seen) + (slotKept ? "" : ", the slot not written"));
        }
        // The random stand still takes its pool draw: the graveyard with a card.
        setRun(1, 1, 0, 1, 1);
        rangeDraws = 0;
        // The stand and the pick are both 2, so the result is -1. A card in area 1 makes the
        // choice a draw from pools 1 to 3, so the counter must still read 1.
        const double randomStand = script::ScriptReal(gen, gen, game::row::ShopAssignGun, 2, 2);
        run.Report("draw, the random stand's pool draw = " + Num(randomStand) + ", " + std::to_string(rangeDraws) +
                   " draws, slot " + Num(script::GetGlobal(var::shop_gun_slot, 2)));

        // The pools' member order: each call's gun is the member at the index
        // its one draw gave (a first loop: area n draws from pool n), for the
        // full pools, the refills' shortened ones and the random offer's pool 1.
        for (int32_t s = 0; s < 3; ++s) {
            // The stands are reached through the ids in shop_gun. A gun of -1 and bought at 0
            // leave nothing for a refill to exclude, which this section needs: a redraw would use
            // a second draw and break the match with the single index.
            const int32_t id = int32_t(script::GetGlobal(var::shop_gun, s));
            script::SetOf(id, var::gun, -1);
            script::SetOf(id, var::bought, 0);
        }
        // No taker's gun either, for the same reason: a random offer refuses the gun held here,
        // and 0 is in none of the pools.
        script::Set(gen, var::gun, 0);
        const char* const variants[3] = {"full", "refill", "random"};
        const int32_t rows[3] = {game::row::ShopAssignGun, game::row::ShopReassignGun, game::row::ShopAssignRandomGun};
        for (int32_t v = 0; v < 3; ++v)
            for (int32_t p = 0; p < 6; ++p) {
                // The random offer is checked against pool 1 alone, the one whose extended list is
                // written out here.
                if (v == 2 && p != 1) continue;
                setRun(1, p, -1, 1, 1);
                std::vector<double> list;
                // Rebuilds the list each script is expected to index. A refill leaves out the guns
                // from 47 up, so pool 1 goes from 22 to 19 by losing 51, 52 and 53. The random
                // offer has 40 straight after 38, which makes 23. The position matters: 40 at the
                // end would shift every index behind 38.
                for (double g : kPools[p]) {
                    if (v == 1 && g >= 47) continue;
                    list.push_back(g);
                    if (v == 2 && g == 38) list.push_back(40);
                }
                std::string faults;
                for (int32_t k = 0; k < 40; ++k) {
                    script::Value rnd, inc;
                    // Saves the state, lets the script draw, puts the state back and takes the
                    // same draw by hand as an index into the list. That second draw leaves the
                    // state moved on by one, so the 40 rounds test different indices rather than
                    // one index 40 times.
                    script::Read(gen, var::rnd_set.slot, *rnd);
                    script::Read(gen, var::inc.slot, *inc);
                    const double gun = script::ScriptReal(gen, gen, rows[v], 0, 5);
                    script::Write(gen, var::rnd_set.slot, rnd.Get());
                    script::Write(gen, var::inc.slot, inc.Get());
                    const double drawn = list[size_t(Irand(gen, double(list.size() - 1)))];
                    if (gun != drawn) faults += " " + Num(gun) + " for " + Num(drawn);
                }
                run.Report(std::string("order, ") + variants[v] + " pool " + std::to_string(p) + " = " +
                           (faults.empty() ? "as listed, " + std::to_string(list.size()) + " guns" : faults));
            }

        // Refills, on a later loop (pools 0 to 3 shortened): the guns 1500
        // calls give, with stand 0 unbought on 2, stand 1 bought on 4 and
        // stand 2 the random offer, then stand 0 gone.
        struct RefillCase {
            const char* name;
            bool standGone;
        };
        // The case that destroys stand 0 has to come last, since the setup writes to all three
        // stands through their ids.
        for (const RefillCase& tc : {RefillCase{"refill", false}, RefillCase{"refill, a stand gone", true}}) {
            setRun(2, 0, -1, 1, 1);
            SetGlobal(var::story_player_gun, 30, 1);
            SetGlobal(var::story_player_gun, 15, 3);
            // Stand 0 still shows gun 2, so a refill must not give it. Stand 1's gun 4 has been
            // bought and may come again. Stand 2's -1 excludes nothing. The story guns 30 and 15,
            // held by players 1 and 3, stay out in both cases.
            const double guns[3] = {2, 4, -1}, bought[3] = {0, 1, 0};
            for (int32_t s = 0; s < 3; ++s) {
                const int32_t id = int32_t(script::GetGlobal(var::shop_gun, s));
                script::SetOf(id, var::gun, guns[s]);
                script::SetOf(id, var::bought, bought[s]);
            }
            if (tc.standGone) Call(c, "instance_destroy", {script::GetGlobal(var::shop_gun, 0)});
            // A stand that is gone offers nothing: its gun may come again.
            std::set<double> refillExpected;
            // A later loop draws among pools 0 to 3, so the expected guns are the union of those
            // four, without the ones from 47 up and without the exclusions.
            for (int32_t p = 0; p < 4; ++p)
                for (double g : kPools[p])
                    if (g < 47 && (g != 2 || tc.standGone) && g != 30 && g != 15) refillExpected.insert(g);
            std::set<double> seen;
            for (int32_t k = 0; k < 1500; ++k)
                seen.insert(script::ScriptReal(gen, gen, game::row::ShopReassignGun, k % 3, 5));
            run.Report(std::string(tc.name) + " = " + (seen == refillExpected ? "as the pools give" : SetText(seen)));
        }
        // The stand and the pick are both 0, so the refill must give -1 and write it to slot 0,
        // although that stand was destroyed in the case before.
        const double refillRandom = script::ScriptReal(gen, gen, game::row::ShopReassignGun, 0, 0);
        run.Report("refill, the random stand = " + Num(refillRandom) + ", slot " +
                   Num(script::GetGlobal(var::shop_gun_slot, 0)));

        // A random-gun offer taken in the graveyard of a first loop (pool 1
        // with the fracture gun): everything but the taker's own gun.
        setRun(1, 1, -1, 1, 1);
        SetGlobal(var::story_player_gun, 4, 0);  // a partner's gun may come
        // The taker's own gun is read from the calling instance, here the generator, so that is
        // where the 2 is put. The story gun 4 set for player 0 must not be refused in its turn.
        script::Set(gen, var::gun, 2);
        // Pool 1 with 40 added and 2 taken out. Comparing whole sets over 1000 calls catches both
        // a gun that should not come and one that does not come at all.
        std::set<double> randomExpected(kPools[1].begin(), kPools[1].end());
        randomExpected.insert(40);
        randomExpected.erase(2);
        std::set<double> seen;
        for (int32_t k = 0; k < 1000; ++k)
            seen.insert(script::ScriptReal(gen, gen, game::row::ShopAssignRandomGun, 100000, 0));
        run.Report(std::string("random offer = ") +
                   (seen == randomExpected ? "pool 1 and the fracture gun, not its own" : SetText(seen)));

        // Gives the grid its locks back, since it is reached through a global and outlives this
        // test's generator.
        for (int32_t g = 0; g <= 56; ++g) Lock(gen, g, wasLocked[size_t(g)]);
        // Cleared before the sweep, so the watcher no longer compares against a generator that may
        // be gone.
        caller = nullptr;
        Sweep(c);
    };
    const auto lines = controllerstep::Lines(run.Go());
    for (const PoolCase& tc : pools) EXPECT_EQ(At(lines, tc.name), tc.expected) << tc.name;
    for (const DrawCase& tc : draws) EXPECT_EQ(At(lines, tc.name), tc.expected) << tc.name;
    // The case tables carry their own expected texts; these are the lines reported outside them.
    // The gun counts after "as listed" show that each list was built at its full or shortened
    // length.
    const std::map<std::string, std::string> expected = {
        {"draw, the random stand's pool draw", "-1, 1 draws, slot -1"},
        {"refill", "as the pools give"},
        {"refill, a stand gone", "as the pools give"},
        {"refill, the random stand", "-1, slot -1"},
        {"random offer", "pool 1 and the fracture gun, not its own"},
        {"order, full pool 0", "as listed, 11 guns"},
        {"order, full pool 1", "as listed, 22 guns"},
        {"order, full pool 2", "as listed, 16 guns"},
        {"order, full pool 3", "as listed, 16 guns"},
        {"order, full pool 4", "as listed, 16 guns"},
        {"order, full pool 5", "as listed, 14 guns"},
        {"order, refill pool 0", "as listed, 10 guns"},
        {"order, refill pool 1", "as listed, 19 guns"},
        {"order, refill pool 2", "as listed, 12 guns"},
        {"order, refill pool 3", "as listed, 12 guns"},
        {"order, refill pool 4", "as listed, 13 guns"},
        {"order, refill pool 5", "as listed, 13 guns"},
        {"order, random pool 1", "as listed, 23 guns"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(At(lines, key), value) << key;
}

// ---------------------------------------------------------------------------
// The eyes in the dark

constexpr double kLooks[3][8] = {
    {game::sprite::s_shop_eyes_1_idle, game::sprite::s_shop_eyes_1_face_1, game::sprite::s_shop_eyes_1_face_2,
     game::sprite::s_shop_eyes_1_face_3, game::sprite::s_shop_eyes_1_face_4, game::sprite::s_shop_eyes_1_face_5,
     game::sprite::s_shop_eyes_1_vanish, game::sprite::s_shop_eyes_1_appear},
    {game::sprite::s_shop_eyes_2_idle, game::sprite::s_shop_eyes_2_face_1, game::sprite::s_shop_eyes_2_face_2,
     game::sprite::s_shop_eyes_2_face_3, game::sprite::s_shop_eyes_2_face_4, game::sprite::s_shop_eyes_2_face_5,
     game::sprite::s_shop_eyes_2_vanish, game::sprite::s_shop_eyes_2_appear},
    {game::sprite::s_shop_eyes_3_idle, game::sprite::s_shop_eyes_3_face_1, game::sprite::s_shop_eyes_3_face_2,
     game::sprite::s_shop_eyes_3_face_3, game::sprite::s_shop_eyes_3_face_4, game::sprite::s_shop_eyes_3_face_5,
     game::sprite::s_shop_eyes_3_vanish, game::sprite::s_shop_eyes_3_appear},
};

// The engine's irandom_range with answers queued by the test; past them the
// real one.
struct PinnedDraws {
    BuiltinRoutine original = nullptr;
    std::vector<double> answers;
    size_t next = 0;
};
// The replacement is a plain function with no captures, so its queue has to live at namespace
// level.
PinnedDraws g_pinned;
void PinnedIrandomRange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // The answer is given whatever range was asked for, so the queue must be in the exact order in
    // which the script draws. A call for something else would take the next answer unnoticed at
    // this point.
    if (g_pinned.next < g_pinned.answers.size()) {
        result.SetReal(g_pinned.answers[g_pinned.next++]);
        return;
    }
    g_pinned.original(result, self, other, argc, args);
}

// Both limits belong to the upper band: 85 gives 0, 86 and 185 give 1, 186 gives 2. The result
// also serves as the row index into kLooks.
int32_t BandOf(double newY) { return newY <= 85 ? 0 : newY <= 185 ? 1 : 2; }

// What is wrong with a pair of eyes' place, look and sprites ("" when
// nothing): a corner outside the light and in the room, more than 20 from
// every other pair, the look of its height, mirrored in the left half, the
// sprites of the look and, just placed, the appearing one.
std::string PlaceFaults(CInstance* e, bool justPlaced) {
    using script::Get;
    std::string out;
    // new_x and new_y are the drawn corner, and the instance itself stands 32 further on both
    // axes. The limits below are for the corner, while the distance to other pairs is taken
    // between the instances.
    const double nx = Get(e, var::new_x), ny = Get(e, var::new_y);
    if (e->x != nx + 32 || e->y != ny + 32) out += " not at its corner";
    if (nx < 20 || nx > 450 || ny < 20 || ny > 250) out += " out of the room";
    // The edges of the light count as lit: corner 92,36 is a fault and 91,36 is not. Both axes
    // must lie inside, so a pair may stand level with the light as long as it is to one side of
    // it.
    if (nx >= 92 && nx <= 389 && ny >= 36 && ny <= 242) out += " in the light";
    // Walks every live pair and leaves out the one being checked, which would otherwise be at
    // distance 0 from itself. A distance of exactly 20 is already too near.
    for (int32_t id : gameharness::LiveInstances(game::object::o_shop_eyes)) {
        CInstance* o = InstanceHash::Find(id);
        if (o && o != e && std::hypot(o->x - e->x, o->y - e->y) <= 20) out += " near " + Num(o->x) + "," + Num(o->y);
    }
    const int32_t band = BandOf(ny);
    if (Get(e, var::look) != band) out += " look " + Num(Get(e, var::look));
    // The middle belongs to the right half: 239 gives -1 and 240 gives 1.
    if (Get(e, var::image_xscale) != (nx < 240 ? -1 : 1)) out += " xscale " + Num(Get(e, var::image_xscale));
    // Checks the pair's whole row of sprites against its band, so a move to another height that
    // changed look but kept the old row would show here.
    for (int32_t k = 0; k < 8; ++k)
        if (Get(e, var::eyes_emotion, k) != kLooks[band][k]) out += " sprite " + std::to_string(k);
    if (justPlaced && Get(e, var::sprite_index) != kLooks[band][7]) out += " not appearing";
    return out;
}

// " alarm N" unless the eyes' timer is a whole 3 to 7 seconds.
std::string AlarmFault(CInstance* e) {
    const double alarm = script::Get(e, var::delta_alarm, 0);
    // Timers are counted in steps, 60 to the second, so the accepted values are 180, 240, 300, 360
    // and 420. The comparison is exact because these are whole numbers, and 200 is a fault
    // although it lies within the range.
    for (double s = 3; s <= 7; ++s)
        if (alarm == s * 60) return "";
    return " alarm " + Num(alarm);
}

// The shop's eyes as the generator makes them, then their faces and moves
// called as their alarm and animation end run them, and their sprite sets.
TEST(ShopEyes, TheyWatchFromTheDarkMakeFacesAndMove) {
    GeneratorRun run;
    std::string made;
    // Notes the position as the Create event begins, before the pair has placed itself, so it
    // shows the arguments of the creation and not the final place.
    run.harness.WatchEvent(game::event::o_shop_eyes_Create_0, [&made](CInstance* self, CInstance*) {
        if (self) made += " " + Num(self->x) + "," + Num(self->y) + "," + Num(self->depth);
    });
    run.body = [&](CInstance* c) {
        using script::Get;
        using script::Set;
        CInstance* gen = Build(c, Spec(31, 2, 3, 2, 2));
        if (!gen) return run.Report("no generator");
        std::vector<CInstance*> eyes;
        for (int32_t id : gameharness::LiveInstances(game::object::o_shop_eyes)) eyes.push_back(InstanceHash::Find(id));
        std::string faults;
        for (CInstance* e : eyes) {
            std::string f = PlaceFaults(e, true);
            const double alarm = Get(e, var::delta_alarm, 0);
            // The first timer has its own range, a whole number of steps from 18 to 300, so
            // AlarmFault does not fit here.
            if (alarm < 18 || alarm > 300 || alarm != std::round(alarm)) f += " first alarm " + Num(alarm);
            if (Get(e, var::delta_alarms) != 1 || Get(e, var::delta_image_speed) != 0.3 ||
                Get(e, var::old_emotion) != 0)
                f += " not set up";
            if (!f.empty()) faults += " [" + f + " ]";
        }
        // The expected text repeats the origin and depth once for each pair found alive. If one
        // was created elsewhere, or created and lost, the texts differ and the raw positions join
        // the count, which then is no longer a plain 8 or 9.
        std::string atOrigin;
        for (size_t k = 0; k < eyes.size(); ++k) atOrigin += " 0,0,-14980";
        run.Report("made = " + std::to_string(eyes.size()) + (made == atOrigin ? "" : made));
        run.Report("placed = " + (faults.empty() ? std::string("all") : faults));

        // Faces: never the same twice running, always one of the five or
        // the vanishing, and every one of them comes.
        std::set<double> faces;
        std::string faceFaults;
        for (CInstance* e : eyes) {
            const int32_t band = int32_t(Get(e, var::look));
            // old_emotion was checked to be 0 after creation, so the first face has no sprite of
            // this row to repeat.
            double last = Get(e, var::old_emotion);
            for (int32_t k = 0; k < 60; ++k) {
                script::Value r;
                // A marker value no timer draw could give. It must still be there after the
                // script, since the timer is restarted when the animation ends and not when the
                // face is chosen.
                Set(e, var::delta_alarm, 12345, 0);
                script::Script(e, e, r, game::row::ShopEyesAlarm0);
                const double s = Get(e, var::sprite_index);
                bool known = false;
                // Entries 1 to 6 of the row are the five faces and the vanishing. The idle and the
                // appearing sprites must not come from the alarm.
                for (int32_t j = 1; j <= 6; ++j) known = known || s == kLooks[band][j];
                if (!known || s == last || Get(e, var::old_emotion) != s) faceFaults += " " + Num(s);
                if (Get(e, var::delta_alarm, 0) != 12345) faceFaults += " alarm restarted";
                // Stored as the distance from the band's idle sprite, so that the same face in two
                // bands counts once. In the rows expected further down the distances agree: the
                // vanishing is 600 - 604, 592 - 596 and 584 - 588, each -4. The six distances make
                // "6 kinds".
                faces.insert(s - kLooks[band][0]);
                last = s;
            }
        }
        run.Report("faces = " + (faceFaults.empty() ? std::to_string(faces.size()) + " kinds" : faceFaults));

        // The animation's end by what played: idle, a face, the appearing,
        // and six moves after vanishing, for every pair.
        std::string ends;
        for (CInstance* e : eyes) {
            const int32_t band = int32_t(Get(e, var::look));
            const double x = e->x, y = e->y;
            script::Value r;
            // The end of an idle animation must change nothing. The marker in the timer shows that
            // it is not restarted here; otherwise an idle loop shorter than the timer would keep
            // putting the next face off.
            Set(e, var::sprite_index, kLooks[band][0]);
            Set(e, var::delta_alarm, 12345, 0);
            script::Script(e, e, r, game::row::ShopEyesEnd);
            if (Get(e, var::sprite_index) != kLooks[band][0] || Get(e, var::delta_alarm, 0) != 12345)
                ends += " idle changed";
            // Entry 3 stands for the faces and 7 is the appearing. Both must lead back to idle
            // with a new timer and leave the pair where it is.
            for (int32_t element : {3, 7}) {
                Set(e, var::sprite_index, kLooks[band][element]);
                script::Script(e, e, r, game::row::ShopEyesEnd);
                if (Get(e, var::sprite_index) != kLooks[band][0]) ends += " not idle after " + std::to_string(element);
                ends += AlarmFault(e);
                if (e->x != x || e->y != y) ends += " moved after " + std::to_string(element);
            }
            for (int32_t move = 0; move < 6; ++move) {
                // Read again for each move, as the move before may have put the pair in another
                // band with another row of sprites.
                const int32_t from = int32_t(Get(e, var::look));
                Set(e, var::sprite_index, kLooks[from][6]);
                // Turned the wrong way first, so a move that lands in the same half and forgets to
                // set the mirroring is caught.
                Set(e, var::image_xscale, -Get(e, var::image_xscale));
                script::Script(e, e, r, game::row::ShopEyesEnd);
                const std::string f = PlaceFaults(e, true);
                if (!f.empty()) ends += " move " + std::to_string(move) + ":" + f;
                ends += AlarmFault(e);
            }
        }
        run.Report("ends = " + (ends.empty() ? std::string("as played") : ends));

        // The bands' edges and the light's, with the engine's draws pinned:
        // each case a vanish on the first pair, then where it went.
        struct EdgeCase {
            const char* name;
            std::vector<double> draws;  // new_x, new_y pairs
            const char* expected;
        };
        // Each list holds the corners in the order they are drawn. The two light cases start with
        // a corner that must be refused, 92,36 and 389,242, and go on with one a single step
        // outside, so the place reached shows which side of the edge counts as lit.
        const EdgeCase edges[] = {
            {"edge, y 85", {30, 85}, "30 85 look 0 xscale -1"},
            {"edge, y 86", {30, 86}, "30 86 look 1 xscale -1"},
            {"edge, y 185", {420, 185}, "420 185 look 1 xscale 1"},
            {"edge, y 186", {420, 186}, "420 186 look 2 xscale 1"},
            {"edge, x 240", {240, 20}, "240 20 look 0 xscale 1"},
            {"edge, the light's corner", {92, 36, 91, 36}, "91 36 look 0 xscale -1"},
            {"edge, the light's far corner", {389, 242, 389, 243}, "389 243 look 2 xscale 1"},
        };
        CInstance* first = eyes.empty() ? nullptr : eyes[0];
        // Put in after the checks with real draws and taken out before the sprite sets, so only
        // the edge cases see pinned answers.
        controllerstep::Replace("irandom_range", PinnedIrandomRange, &g_pinned.original);
        for (const EdgeCase& tc : edges) {
            if (!first) break;
            // Every pair away from the pinned corners, this one too: the
            // nearest pair may be itself.
            first->x = 300;
            first->y = 600;
            for (size_t k = 1; k < eyes.size(); ++k) {
                // Corners go down to 250 at most, so a placed pair stands no lower than 282. Pairs
                // at y 400 and the first at y 600 are then more than 20 from any place, and no
                // pinned corner can be refused for being near another.
                eyes[k]->x = 60 + 10 * double(k);
                eyes[k]->y = 400;
            }
            g_pinned.answers = tc.draws;
            g_pinned.answers.push_back(3);  // the new timer
            g_pinned.next = 0;
            script::Value r;
            // The script acts on the sprite that has just played, so putting the vanishing one in
            // makes it move the pair.
            Set(first, var::sprite_index, Get(first, var::eyes_emotion, 6));
            // -5 is neither of the values a move writes, so it would stand out in the line if the
            // move left the scale alone.
            Set(first, var::image_xscale, -5);
            script::Script(first, first, r, game::row::ShopEyesEnd);
            const int32_t look = int32_t(Get(first, var::look));
            std::string line = Num(Get(first, var::new_x)) + " " + Num(Get(first, var::new_y)) + " look " +
                               Num(look) + " xscale " + Num(Get(first, var::image_xscale));
            if (Get(first, var::sprite_index) != kLooks[look][7]) line += ", not appearing";
            // A plain case has three answers, two for the corner and one for the timer, and a
            // light case has five. Answers left over mean a corner was accepted that should have
            // been refused.
            if (g_pinned.next != g_pinned.answers.size()) line += ", draws left";
            run.Report(std::string(tc.name) + " = " + line);
        }
        controllerstep::Replace("irandom_range", g_pinned.original);

        // The sprite sets: each band writes its row, a band near enough to
        // 1 counts as 1, anything else and a gone pair change nothing.
        struct BandCase {
            const char* name;
            double band;
            bool gone;
        };
        // The order matters, because a band that changes nothing is recognised by the row of the
        // case before. Bands 3, -1 and 1.5 must still show the row of 1.000004, and the gone pair
        // must leave the row that "band 2 again" wrote, not that of band 0.
        const BandCase bands[] = {{"band 2", 2, false},        {"band 0", 0, false}, {"band 1.000004", 1.000004, false},
                                  {"band 3", 3, false},        {"band -1", -1, false}, {"band 1.5", 1.5, false},
                                  {"band 2 again", 2, false},  {"band 0, a gone pair", 0, true}};
        if (first) {
            // A pair is created and destroyed to get an id that was once valid and now names
            // nothing living.
            const double gone = Call(c, "instance_create_depth", {0, 0, -14980, game::object::o_shop_eyes});
            CInstance* g = InstanceHash::Find(int32_t(gone));
            std::vector<double> goneRow(8);
            for (int32_t k = 0; k < 8; ++k) goneRow[size_t(k)] = g ? Get(g, var::eyes_emotion, k) : -1;
            Call(c, "instance_destroy", {gone});
            for (const BandCase& tc : bands) {
                script::Value r;
                // The live pair is self in every case and the second argument names the pair to
                // change. With the dead id the live pair's row must stay as it was, so a script
                // that wrote to self instead would be caught.
                script::Script(first, first, r, game::row::SwitchShopEyes, tc.band, tc.gone ? gone : double(first->id));
                // eyes_emotion's entries: the idle face, five faces it turns to, the sixth that makes it
                // vanish, and the appearing.
                std::string faces;
                for (int32_t k = 1; k <= 5; ++k) faces += (k > 1 ? "," : "") + Num(Get(first, var::eyes_emotion, k));
                const std::string row = gametest::Fields({{"idle", Num(Get(first, var::eyes_emotion, 0))},
                                                          {"faces", faces},
                                                          {"vanish", Num(Get(first, var::eyes_emotion, 6))},
                                                          {"appear", Num(Get(first, var::eyes_emotion, 7))}});
                // The script has to return the number 0 in every case, those that change nothing
                // included; a result of another type is reported as well.
                const bool zero = script::IsNumber(*r) && r.Real() == 0;
                run.Report(std::string(tc.name) + " = " + row + (zero ? "" : ", result not 0"));
            }
        }
        Sweep(c);
    };
    const auto lines = controllerstep::Lines(run.Go());
    // Checked apart from the table because the number of pairs is drawn: both 8 and 9 are right,
    // and a count with positions behind it fails.
    const std::string count = lines.count("made") ? lines.at("made") : "missing";
    EXPECT_TRUE(count == "8" || count == "9") << count;
    const std::map<std::string, std::string> expected = {
        {"placed", "all"},
        {"faces", "6 kinds"},
        {"ends", "as played"},
        {"edge, y 85", "30 85 look 0 xscale -1"},
        {"edge, y 86", "30 86 look 1 xscale -1"},
        {"edge, y 185", "420 185 look 1 xscale 1"},
        {"edge, y 186", "420 186 look 2 xscale 1"},
        {"edge, x 240", "240 20 look 0 xscale 1"},
        {"edge, the light's corner", "91 36 look 0 xscale -1"},
        {"edge, the light's far corner", "389 243 look 2 xscale 1"},
        {"band 2", "idle=604 faces=599,602,603,605,606 vanish=600 appear=601"},
        {"band 0", "idle=588 faces=583,586,587,589,590 vanish=584 appear=585"},
        {"band 1.000004", "idle=596 faces=591,594,595,597,598 vanish=592 appear=593"},
        {"band 3", "idle=596 faces=591,594,595,597,598 vanish=592 appear=593"},
        {"band -1", "idle=596 faces=591,594,595,597,598 vanish=592 appear=593"},
        {"band 1.5", "idle=596 faces=591,594,595,597,598 vanish=592 appear=593"},
        {"band 2 again", "idle=604 faces=599,602,603,605,606 vanish=600 appear=601"},
        {"band 0, a gone pair", "idle=604 faces=599,602,603,605,606 vanish=600 appear=601"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(At(lines, key), value) << key;
}

// A pair of eyes made in a running level as the generator makes them: its
// timer and animation run by the frame's time at dtr 1 and 2, and stand
// still while the game is paused.
TEST(ShopEyes, TheirTimerAndAnimationFollowTheFramesTime) {
    runstatetest::LevelRun run;
    // Holds the instance's id rather than a pointer, and every use looks it up again, so a pair
    // that has gone gives null and is skipped.
    double eyes = -1;
    // phaseStart is the frame a phase began on. faceAt is the number of steps after which the face
    // changed, with -1 while it has not, which also keeps the change from being reported twice.
    int32_t phaseStart = 0, faceAt = -1;
    double imageAtStart = 0;
    std::string phase = "none";
    run.setUp = [&](int32_t, CInstance* c) {
        eyes = Call(c, "instance_create_depth", {0, 0, -14980, game::object::o_shop_eyes});
    };
    // Each phase: the idle loop from frame 0 with a timer of 10 steps.
    const auto start = [&](const char* name, int32_t frame, double dtr, double paused) {
        CInstance* e = InstanceHash::Find(int32_t(eyes));
        if (!e) return;
        // The eyes choose their place and so their band themselves, which is why the idle sprite
        // is looked up by look and not fixed.
        const int32_t band = int32_t(script::Get(e, var::look));
        script::Set(e, var::sprite_index, kLooks[band][0]);
        script::Set(e, var::image_index, 0);
        script::Set(e, var::delta_alarm, 10, 0);
        *run.dtr = dtr;
        script::SetGlobal(var::paused, paused);
        phase = name;
        phaseStart = frame;
        faceAt = -1;
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* e = InstanceHash::Find(int32_t(eyes));
        if (!e || frame <= run.enterFrame) return;
        // This hook runs before the frame's step, so the state seen here is the result of exactly
        // this many steps since the phase began.
        const int32_t since = frame - phaseStart;
        // The checks come before the phase changes further down, so a frame that ends one phase is
        // still judged by that phase's start and name.
        if (phase != "none" && faceAt < 0) {
            const int32_t band = int32_t(script::Get(e, var::look));
            if (script::Get(e, var::sprite_index) != kLooks[band][0]) {
                faceAt = since;
                run.harness.Report(phase + " face = " + std::to_string(since));
            }
        }
        // At dtr 1 three steps give 3 x 0.3 = 0.9. At dtr 2 they give 0.3 + 0.6 + 0.6 = 1.5. The
        // rounding to two places keeps floating-point remainders out of the text. The paused phase
        // reports a line here too, which no expectation reads.
        if (phase != "none" && since == 3 && faceAt < 0) {
            // The image after three steps; the timer goes on.
            const double image = script::Get(e, var::image_index);
            run.harness.Report(phase + " image = " + Num(std::round(image * 100) / 100));
        }
        // The first frame that gets past the check at the top of this hook. Phase lengths leave
        // room for the timer: 14 frames for the 10 steps at dtr 1, and 10 frames for the 5 at dtr
        // 2.
        const int32_t base = run.enterFrame + 1;
        if (frame == base) start("dtr 1", frame, 1, 0);
        if (frame == base + 14) start("dtr 2", frame, 2, 0);
        if (frame == base + 24) start("paused", frame, 1, 1);
        // Paused: from its second frame on nothing moves, the timer parked.
        if (frame == base + 26) imageAtStart = script::Get(e, var::image_index);
        // Six frames after the image was noted. A timer of -1 is its parked value, and a face of
        // -1 means that none came during the pause.
        if (frame == base + 32) {
            const double moved = script::Get(e, var::image_index) - imageAtStart;
            run.harness.Report("paused = image moved " + Num(std::round(moved * 100) / 100) + ", timer " +
                               Num(script::Get(e, var::delta_alarm, 0)) + ", face " + std::to_string(faceAt));
            // The pause is lifted and the phase closed together, so the steps that follow are not
            // reported as part of the paused phase.
            script::SetGlobal(var::paused, 0);
            phase = "none";
        }
        // Let go, the timer takes up where it was parked: 10, less the two
        // steps since.
        if (frame == base + 34) run.harness.Report("unpaused timer = " + Num(script::Get(e, var::delta_alarm, 0)));
    };
    // The last reading is taken at enterFrame + 35, so the run has to go on past that frame for
    // the unpaused timer to be reported.
    const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 36));
    // A step's animation runs at the speed the End Step before it set: the
    // first step at dtr 2 still goes at dtr 1's.
    const std::map<std::string, std::string> expected = {
        {"dtr 1 image", "0.9"},
        {"dtr 2 image", "1.5"},
        {"paused", "image moved 0, timer -1, face -1"},
        {"unpaused timer", "8"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(At(lines, key), value) << key;
    // The timer of 10 steps runs out after 10 frames at dtr 1, 5 at dtr 2.
    EXPECT_EQ(lines.count("dtr 1 face") ? lines.at("dtr 1 face") : "missing", "10");
    // Each step takes dtr from the timer, so 10 / 2 = 5 steps. A timer that counted frames instead
    // would still give 10 here.
    EXPECT_EQ(lines.count("dtr 2 face") ? lines.at("dtr 2 face") : "missing", "5");
}

}  // namespace shop_offers_test
