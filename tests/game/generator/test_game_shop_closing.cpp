// The generator's closing steps: the shop furnished by the run's state, the
// layouts' fixed objects and the entities asked for, each area's ambience
// and the vignette, the reaper's plants, the dungeon's records freed and,
// last, the controller told that the level is ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "game/generator/GeneratorSteps.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/generator/GridPicture.h"

namespace shop_closing {

using namespace gentest;
using gridpicture::DrawLog;

// The indices here also appear as plain numbers in the expected texts below, so a renumbered
// object must be changed in both places. The shopkeeper, for instance, is the "356 193 107 -140"
// entry of the shop's list, and the vignette is the "826 16 16 -14996" that ends each line of the
// area cases.
constexpr int32_t kShopkeeper = 356;
constexpr int32_t kGiftChest = game::object::o_gift_chest;
constexpr int32_t kShopEyes = game::object::o_shop_eyes;
constexpr int32_t kVignette = 826;

// The objects the closing steps make, by index: the shop's (but the painted
// walls), the gift chest, the eyes, the vignette and the areas' ambience.
bool ClosingObject(int32_t o) {
    // The holes in 324 to 356 keep those objects out of the lists. 338 is the exception: it fails
    // this range but is let in by the next line as kShopEyes, which is why the shop's list can end
    // in "338 0 0 -14980". An object missing from both tests is left out without a word, so a new
    // closing object has to be added here before a test can notice it.
    if (o >= 324 && o <= 356 && o != 338 && o != 341 && o != 346 && o != 348 && o != 349 && o != 354) return true;
    for (int32_t a : {kGiftChest, kShopEyes, kVignette, 44, 92, 151, 202, 262, 311, 313, 314}) if (o == a) return true;
    return false;
}

// Where the instances were made, for those that move off it in their own
// Create (the butterflies choose their own place): by id.
std::map<int32_t, std::pair<double, double>> g_madeAt;

// The closing objects made since record `from` of the harness's and still
// there, as "object x y depth" in the order they were made; runs of the
// same object at the same place are counted ("x9").
std::string ClosingObjects(const gameharness::GameHarness& harness, size_t from = 0) {
    // Both vectors grow together: counts[k] says how often items[k] came up in a row.
    std::vector<std::string> items;
    std::vector<int32_t> counts;
    for (size_t k = from; k < harness.created.size(); ++k) {
        // The harness's records outlive the instances, so each id is looked up again. One that is
        // gone, or is only marked for destruction and still findable, counts as not made.
        CInstance* i = InstanceHash::Find(harness.created[k].id);
        if (!i || !ClosingObject(i->objectIndex) || (i->instanceFlags & kInstanceMarkedForDestruction)) continue;
        const auto at = g_madeAt.find(i->id);
        const double x = at != g_madeAt.end() ? at->second.first : i->x;
        const double y = at != g_madeAt.end() ? at->second.second : i->y;
        const std::string item = Num(i->objectIndex) + " " + Num(x) + " " + Num(y) + " " + Num(MadeDepth(i));
        // Only neighbours are folded, since the order of creation is part of what is tested. Nine
        // eyes in a row at one place give one item with count 9, printed as "338 0 0 -14980 x9";
        // the same object with something else made in between gives two items. A count of 1 prints
        // no suffix.
        if (!items.empty() && items.back() == item) {
            ++counts.back();
        } else {
            items.push_back(item);
            counts.push_back(1);
        }
    }
    std::string out;
    for (size_t k = 0; k < items.size(); ++k)
        out += (out.empty() ? "" : ", ") + items[k] + (counts[k] > 1 ? " x" + std::to_string(counts[k]) : "");
    // The word for an empty list is matched literally by the area test, which cuts "nothing
    // before; " out of its line; change both together.
    return out.empty() ? "nothing" : out;
}

using gametest::Count;

// The watchers gather what happens while Build runs the generator, and the body then reports six
// lines: the objects, the pick, the arguments of ShopAssignGun, the order of the Creates, the
// guns' places and the offers. The checks after Go() take those lines apart, because the pick and
// the offers are random and no single expected text would fit.
TEST(ShopRoom, ItsObjectsStandInTheirPlacesInOrder) {
    GeneratorRun run;
    // The eyes pick their own place in their Create: where they were made.
    run.harness.WatchEvent(game::event::o_shop_eyes_Create_0, [](CInstance* self, CInstance*) {
        if (self) g_madeAt[self->id] = {self->x, self->y};
    });
    std::string made;
    // What each gun and eagle tile finds when its Create runs.
    run.harness.WatchEvent(game::event::o_shop_gun_Create_0, [&made](CInstance*, CInstance*) {
        made += " gun " + Num(script::GetGlobal(var::shop_select_gun));
    });
    run.harness.WatchEvent(game::event::o_shop_eagle_tile_Create_0, [&made](CInstance*, CInstance*) {
        made += " tile " + Num(script::GetOf(kLevelGenerator, var::eagle_tile_number));
    });
    std::string assigned, pick = "none";
    // Each call adds its arguments as " slot,pick", so a good run leaves " 0,p 1,p 2,p". The pick
    // is taken from the first call alone; if a later slot were given another pick, the comparison
    // of the third line would fail. A call on some other instance puts words into the text that no
    // expected value holds.
    run.harness.WatchScript(game::row::ShopAssignGun, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        assigned += self && self->objectIndex == kLevelGenerator ? "" : " not on the generator";
        for (int i = 0; i < argc; ++i) assigned += (i ? "," : " ") + Num(ScriptValue_ToReal(*args[i]));
        if (pick == "none" && argc == 2) pick = Num(ScriptValue_ToReal(*args[1]));
    });
    bool listed = false;
    // The generator's own call: each stand runs the list on itself too.
    run.harness.WatchScript(game::row::GunsVarList, [&](CInstance* self, CInstance*, int argc, ScriptValue**) {
        if (self && self->objectIndex == game::object::o_shop_gun) return;
        // An empty `assigned` means that no slot has been given its gun yet, which is what makes
        // the list come first. The flag is written anew by each call not made by a stand, so a
        // second call from the generator after the first offer would turn it back to false.
        listed = self && self->objectIndex == kLevelGenerator && argc == 0 && assigned.empty();
    });
    run.body = [&](CInstance* c) {
        // Taken before Build, so that the list starts with the first object of this level and
        // leaves out what the start-up made.
        const size_t from = run.harness.created.size();
        CInstance* gen = Build(c, Spec(0, 2, 1, 2, 2));
        if (!gen) return run.Report("no generator");
        run.Report(ClosingObjects(run.harness, from));
        run.Report(pick);
        run.Report(assigned);
        run.Report(std::string(listed ? "listed first;" : "not listed first;") + made);
        std::string guns;
        for (int32_t slot = 0; slot < 3; ++slot) {
            // The global holds instance ids, so the object index is checked too: an id that leads
            // to something other than a gun stand is reported in words and not by its x.
            CInstance* gun = InstanceHash::Find(int32_t(script::GetGlobal(var::shop_gun, slot)));
            guns += gun && gun->objectIndex == game::object::o_shop_gun ? " " + Num(gun->x) : " not a gun";
        }
        run.Report("shop_gun" + guns);
        std::string slots;
        for (int32_t slot = 0; slot < 3; ++slot)
            slots += (slot ? " " : "") + Num(script::GetGlobal(var::shop_gun_slot, slot));
        run.Report(slots);
        Sweep(c);
    };
    const std::string out = run.Go();
    std::vector<std::string> lines;
    // Cuts the output at its newlines. After the last newline `at` equals the size and the loop
    // ends, so the closing newline adds no empty seventh line; text without one is taken to its
    // end.
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        lines.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    // This has to stop the test, not just mark it failed: lines[0] to lines[5] are read below, and
    // a body that gave up early reports a single line.
    ASSERT_EQ(lines.size(), 6u) << out;
    // The ice block and the penguin are made at depth 0 and sort themselves
    // by their height in their own Creates.
    const std::string fixed =
        "327 160 96 -111, 324 160 240 -256, 325 144 96 -256, 326 384 96 -256, "
        "332 287 113 -113, 333 287 113 3, 334 287 104 -14000, "
        "330 160 173 -173, 331 160 173 3, 334 171 161 0, "
        "328 383 152 -152, 329 383 152 3, 334 373 139 0, "
        "336 160 206 0, 335 174 196 0, 347 194 177 0, 339 309 198 4, 340 340 204 -220, 344 352 171 3, "
        "342 362 161 0, 343 360 178 -368, 337 372 187 0, 345 364 174 -184, 352 211 100 0, 350 160 132 -152, "
        "351 160 112 3, 353 178 98 -120, 353 208 98 -120, 353 238 98 -120, "
        "355 177 160 2, 355 207 160 2, 355 237 160 2, 356 193 107 -140, 338 0 0 -14980 x";
    // The eyes' number is drawn, 8 or 9, so the fixed text stops at the "x" and either digit may
    // follow. Since the whole line is compared, it also shows that this shop gets neither a gift
    // chest nor the vignette.
    EXPECT_TRUE(lines[0] == fixed + "8" || lines[0] == fixed + "9") << lines[0];
    // One pick, from 0 to 5, for all three slots; the gun of slot s is made
    // with that slot's offer: the random-gun offer (-1) for the picked slot,
    // else a gun of the pools (1 to 56), no two alike.
    const std::string p = lines[1];
    // The pick runs past the three slots on purpose of the check below: with 0, 1 or 2 one stand
    // holds the random-gun offer, with 3, 4 or 5 none does and all three offers must be guns of
    // the pools.
    EXPECT_TRUE(p.size() == 1 && p[0] >= '0' && p[0] <= '5') << p;
    EXPECT_EQ(lines[2], " 0," + p + " 1," + p + " 2," + p);
    std::vector<std::string> offers;
    // The condition is <= so that the last piece, which ends at the size of the text, is still
    // taken; `at` then becomes size + 1 and the loop ends. "12 -1 40" gives three pieces, while a
    // stray space at the end would give a fourth, empty one and fail the count.
    for (size_t at = 0; at <= lines[5].size();) {
        const size_t end = std::min(lines[5].find(' ', at), lines[5].size());
        offers.push_back(lines[5].substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(offers.size(), 3u) << lines[5];
    for (int32_t slot = 0; slot < 3; ++slot) {
        const std::string& o = offers[size_t(slot)];
        if (p == std::to_string(slot)) {
            EXPECT_EQ(o, "-1") << "slot " << slot;
            continue;
        }
        const int32_t gun = std::atoi(o.c_str());
        // Turning the number back into text catches what atoi lets through: "7.5" becomes 7, whose
        // text is "7" and not "7.5", and a word becomes 0, which is below the range.
        EXPECT_TRUE(std::to_string(gun) == o && gun >= 1 && gun <= 56) << "slot " << slot << ": " << o;
        for (int32_t k = 0; k < slot; ++k) EXPECT_NE(o, offers[size_t(k)]) << "slots " << k << " and " << slot;
    }
    // Each stand's Create must find its own offer in shop_select_gun, so the global has to be set
    // anew before each gun is made. Likewise the tiles must see eagle_tile_number at 0, 1 and 2.
    // The offers read back from shop_gun_slot are used here, which ties the two sources together.
    EXPECT_EQ(lines[3], "listed first; gun " + offers[0] + " gun " + offers[1] + " gun " + offers[2] +
                            " tile 0 tile 1 tile 2");
    // These are the x of the three 353 entries in the fixed list, now reached through shop_gun, so
    // slot 0 is the leftmost stand.
    EXPECT_EQ(lines[4], "shop_gun 178 208 238");
}

// The shop furnished by the run's state: one line per case.
struct ShopCase {
    const char* name;
    // Called after the values that all cases share, so it may override them; an empty one leaves
    // shop_do_nothing at 1.
    std::function<void()> setUp;
    double loop = 2;
    double location = 2;
    // Compared word for word with the line built in the test, whose optional parts (chest, select,
    // not entering) appear only when there is something to tell.
    const char* expected;
};

// The keeper stands behind its counter, not on it: the counter's front is
// drawn over the keeper (a lower depth) and covers the foot of its picture
// while its head shows above; the guns on the counter stay clear of the front.
TEST(ShopRoom, TheKeeperStandsBehindItsCounter) {
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        CInstance* gen = Build(c, Spec(0, 2, 1, 2, 2));
        if (!gen) return run.Report("no generator");
        // Gives null when no such object lives, which the body turns into a report of its own
        // before using either instance.
        const auto first = [](int32_t object) {
            const std::vector<int32_t> ids = gameharness::LiveInstances(object);
            return ids.empty() ? nullptr : InstanceHash::Find(ids.front());
        };
        // An instance's picture from top to bottom, where it is drawn.
        const auto rows = [](CInstance* i) {
            // Rows are counted inclusively: a picture 20 high whose top is at 100 covers 100 to
            // 119. The origin is taken off because y marks the sprite's origin and not its top
            // edge. Without a sprite the span is empty, its end lying before its start.
            CSprite* s = i ? Sprite_Get(int32_t(script::Get(i, var::sprite_index))) : nullptr;
            if (!s) return std::pair<double, double>(0, -1);
            const double top = i->y - s->yOrigin;
            return std::pair<double, double>(top, top + s->height - 1);
        };
        CInstance* keeper = first(kShopkeeper);
        CInstance* front = first(game::object::o_shop_eagle_table_bottom);
        if (!keeper || !front) return run.Report("no keeper or counter");
        const auto [keeperTop, keeperBottom] = rows(keeper);
        const auto [frontTop, frontBottom] = rows(front);
        std::string told = front->depth < keeper->depth ? "front over keeper" : "keeper over front";
        told += keeperTop < frontTop ? ", head above" : ", head hidden";
        // The keeper's last row must fall inside the front's rows. Ending above them would leave
        // the keeper floating over the counter, ending below them would let the feet show under
        // it.
        told += keeperBottom >= frontTop && keeperBottom <= frontBottom ? ", feet behind" : ", feet showing";
        bool gunsClear = true;
        // A gun is clear when its last row lies strictly above the front's first one; a single
        // shared row already counts as hidden.
        for (int32_t slot = 0; slot < 3; ++slot)
            gunsClear = gunsClear &&
                        rows(InstanceHash::Find(int32_t(script::GetGlobal(var::shop_gun, slot)))).second < frontTop;
        told += gunsClear ? ", guns clear" : ", a gun hidden";
        run.Report(told);
        Sweep(c);
    };
    EXPECT_EQ(run.Go(), "front over keeper, head above, feet behind, guns clear\n");
}

TEST(ShopRoom, TheRunsStateDecidesTheKeeperTheSalesAndTheChest) {
    using script::SetGlobal;
    // In the draws, i5 is the pick from 0 to 5, i2 the scrap's choice of a slot, r8,9 the number
    // of eyes and r5,7 that of the butterflies. The count is shop_do_nothing after the level, from
    // 1 unless the case sets it. In a loop 1 shop it goes 0 to 1, 1 to 2 and 3 to 4, but 2 brings
    // the chest and goes back to 0; in loop 2, or on an area level, it stays. Where scrap meets
    // steal_gun or an empty box, the keeper is gone, all guns are bought and no i2 is drawn.
    const std::vector<ShopCase> cases = {
        {"a plain shop", [] {}, 2, 2, "keeper 1, bought 0 0 0, ice 0, count 1, no chest, draws i5 r8,9"},
        {"steal_gun", [] { SetGlobal(var::steal_gun, 1); }, 2, 2, "keeper 0, bought 1 1 1, ice 0, count 1, no chest, draws i5 r8,9"},
        {"an empty box in slot 2", [] { SetGlobal(var::artefact_empty_box, 1, 2); }, 2, 2,
         "keeper 0, bought 1 1 1, ice 0, count 1, no chest, draws i5 r8,9"},
        {"an empty box entry of 2", [] { SetGlobal(var::artefact_empty_box, 2, 0); }, 2, 2,
         "keeper 1, bought 0 0 0, ice 0, count 1, no chest, draws i5 r8,9"},
        {"scrap in slot 3", [] { SetGlobal(var::artefact_scrap, 1, 3); }, 2, 2,
         "keeper 1, bought all but the drawn one, ice 0, count 1, no chest, draws i5 i2 r8,9"},
        {"scrap and steal_gun", [] { SetGlobal(var::artefact_scrap, 1, 0); SetGlobal(var::steal_gun, 1); }, 2, 2,
         "keeper 0, bought 1 1 1, ice 0, count 1, no chest, draws i5 r8,9"},
        {"scrap and an empty box", [] { SetGlobal(var::artefact_scrap, 1, 1); SetGlobal(var::artefact_empty_box, 1, 0); }, 2, 2,
         "keeper 0, bought 1 1 1, ice 0, count 1, no chest, draws i5 r8,9"},
        {"an ice cube in slot 1", [] { SetGlobal(var::artefact_ice_cube, 1, 1); }, 2, 2,
         "keeper 1, bought 0 0 0, ice 1, count 1, no chest, draws i5 r8,9"},
        {"loop 1, the first shop", [] { SetGlobal(var::shop_do_nothing, 0); }, 1, 2,
         "keeper 1, bought 0 0 0, ice 0, count 1, no chest, draws i5 r8,9"},
        {"loop 1, the second shop", [] {}, 1, 2, "keeper 1, bought 0 0 0, ice 0, count 2, no chest, draws i5 r8,9"},
        {"loop 1, the third shop", [] { SetGlobal(var::shop_do_nothing, 2); }, 1, 2,
         "keeper 1, bought 0 0 0, ice 0, count 0, chest 292 139 -140 loot 0 0 0 100 0 0, draws i5 r8,9"},
        {"loop 1, past the third", [] { SetGlobal(var::shop_do_nothing, 3); }, 1, 2,
         "keeper 1, bought 0 0 0, ice 0, count 4, no chest, draws i5 r8,9"},
        {"loop 2, a third shop", [] { SetGlobal(var::shop_do_nothing, 2); }, 2, 2,
         "keeper 1, bought 0 0 0, ice 0, count 2, no chest, draws i5 r8,9"},
        {"an area level", [] { SetGlobal(var::steal_gun, 1); SetGlobal(var::shop_do_nothing, 2); }, 1, 0,
         "keeper 0, no guns, ice 0, count 2, no chest, select 77, not entering 1, draws r5,7"},
    };
    GeneratorRun run;
    DrawLog log;
    log.Watch(run.harness);
    CInstance* current = nullptr;
    // The scrap's draw, made again from the generator's state just before it.
    script::Value savedRnd, savedInc;
    bool scrapSeen = false;
    // The closing's draws: from the gun list on in the shop, from the
    // entities on elsewhere, less the enemies' own (each one's draws end
    // with its creation).
    run.harness.WatchScript(game::row::GunsVarList, [&](CInstance*, CInstance*, int, ScriptValue**) { log.on = true; });
    run.harness.WatchScript(game::row::SpawnEntities, [&](CInstance*, CInstance*, int, ScriptValue**) { log.on = true; });
    // The offers' own draws are the shop tests' to check: each stand's draws
    // end with its creation.
    run.harness.WatchScript(game::row::ShopAssignGun, [&](CInstance*, CInstance*, int, ScriptValue**) { log.on = false; });
    run.harness.WatchEvent(game::event::o_shop_gun_Create_0, [&](CInstance*, CInstance*) { log.on = true; });
    // Throwing the entries away at each enemy's Create leaves only the draws made after the last
    // enemy, so the number of enemies does not matter to the expected text.
    for (int32_t row : {game::event::o_Enemy_Create_0, game::event::o_EnemyStatic_Create_0})
        run.harness.WatchEvent(row, [&](CInstance*, CInstance*) { if (log.on) log.entries.clear(); });
    // The scrap's draw is known by its argument: irand(2) on this level's generator while
    // recording is on. The offers are chosen with recording off, so a draw of the same bound there
    // is not mistaken for it. rnd_set and inc together are what the next draw depends on, so
    // saving both is enough to make it again.
    run.harness.WatchScript(game::row::irand, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!log.on || self != current || argc != 1 || !script::Eq(ScriptValue_ToReal(*args[0]), 2)) return;
        script::Read(self, var::rnd_set.slot, *savedRnd);
        script::Read(self, var::inc.slot, *savedInc);
        scrapSeen = true;
    });
    // Starts each level afresh. The generator is a new instance each time, so the filter must move
    // to it, and a scrap draw seen in one case must not be replayed in the next.
    run.harness.WatchEvent(game::event::o_LevelGenerator_Create_0, [&](CInstance* self, CInstance*) {
        current = self;
        log.only = self;
        log.entries.clear();
        log.on = false;
        scrapSeen = false;
    });
    run.body = [&](CInstance* c) {
        for (const ShopCase& tc : cases) {
            LevelSpec s = Spec(4, tc.loop, 0, 2, tc.location);
            s.setUp = [&tc] {
                // 77 and 1 are there to be seen: a shop must bring both globals to 0, so its line
                // shows neither, while the area level must leave them and shows "select 77, not
                // entering 1".
                SetGlobal(var::shop_do_nothing, 1);
                SetGlobal(var::shop_select_gun, 77);
                SetGlobal(var::shop_do_not_enter, 1);
                tc.setUp();
            };
            CInstance* gen = Build(c, s);
            log.on = false;  // the test's own draws are not the level's
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            std::string line = "keeper " + std::to_string(Count(kShopkeeper));
            if (Count(game::object::o_shop_gun) == 0) {
                line += ", no guns";
            } else {
                double bought[3];
                // A gun never marked has no bought at all: it reads 0.
                for (int32_t slot = 0; slot < 3; ++slot) {
                    CInstance* gun = InstanceHash::Find(int32_t(script::GetGlobal(var::shop_gun, slot)));
                    // A missing gun gives -1, which can be taken for neither "not bought" (0) nor
                    // "bought" (1).
                    bought[slot] = gun ? script::Get(gun, var::bought) : -1;
                }
                std::string b = " " + Num(bought[0]) + " " + Num(bought[1]) + " " + Num(bought[2]);
                // With the saved state put back, the same irand(2) gives the slot the scrap
                // spared. For a draw of 1 the guns must read 1 0 1, and the line then says "all
                // but the drawn one"; on a mismatch the three numbers stay, so a failure shows
                // them. This overwrites the generator's state, which is harmless only because its
                // draws are over, and recording is off so the replay is not logged.
                if (scrapSeen) {
                    script::Write(gen, var::rnd_set.slot, savedRnd.Get());
                    script::Write(gen, var::inc.slot, savedInc.Get());
                    const double k = script::ScriptReal(gen, gen, game::row::irand, 2);
                    bool allButK = true;
                    for (int32_t slot = 0; slot < 3; ++slot) allButK = allButK && bought[slot] == (slot == k ? 0 : 1);
                    if (allButK) b = " all but the drawn one";
                }
                line += ", bought" + b;
            }
            line += ", ice " + Num(script::Get(gen, var::ice_cube_working));
            line += ", count " + Num(script::GetGlobal(var::shop_do_nothing));
            const std::vector<int32_t> chests = gameharness::LiveInstances(kGiftChest);
            if (chests.empty()) line += ", no chest";
            // Goes through all chests, so a second one would lengthen the line and fail the case.
            // The six loot numbers follow the order of the list below; the expected "0 0 0 100 0
            // 0" therefore puts the whole 100 on loot_items.
            for (int32_t id : chests) {
                CInstance* chest = InstanceHash::Find(id);
                line += ", chest " + Num(chest->x) + " " + Num(chest->y) + " " + Num(chest->depth) + " loot";
                for (const VariableRefEntry* v : {&var::loot_coins, &var::loot_keys, &var::loot_hearts, &var::loot_items,
                                                  &var::loot_artefacts, &var::loot_abilities})
                    line += " " + Num(script::Get(chest, *v));
            }
            // Told only when not 0, so an expected text without "select" or "not entering" is
            // itself a check that the global was cleared.
            if (!script::Eq(script::GetGlobal(var::shop_select_gun), 0))
                line += ", select " + Num(script::GetGlobal(var::shop_select_gun));
            if (!script::Eq(script::GetGlobal(var::shop_do_not_enter), 0))
                line += ", not entering " + Num(script::GetGlobal(var::shop_do_not_enter));
            line += ", draws " + log.Text();
            run.Report(std::string(tc.name) + ": " + line);
            Sweep(c);
        }
    };
    std::string expected;
    for (const ShopCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Every level's closing

struct ClosingCase {
    const char* name;
    // Locations 1 and 3 are the cases that expect the layout's objects before the entities; with
    // location 0 only the entities are asked for.
    double area, location;
    const char* expected;  // the layout's objects and the entities asked for, then what was made after them
};

TEST(Closing, EachLevelGetsItsAreasAmbienceAfterTheEntities) {
    // In these cases the vignette is made after the area's own ambience, and an area with no
    // ambience, here 7, still gets it. The swamp's "xN" stands for a drawn count that the body
    // replaces.
    const ClosingCase cases[] = {
        {"swamp", 0, 0, "spawn; 44 0 0 -14990 xN, 826 16 16 -14996"},
        {"graveyard", 1, 0, "spawn; 92 0 0 -14990, 826 16 16 -14996"},
        {"red forest", 2, 0, "spawn; 151 0 0 -14990, 826 16 16 -14996"},
        {"dried-out lake", 3, 0, "spawn; 202 0 0 -14990, 826 16 16 -14996"},
        {"dungeon", 4, 0, "spawn; 262 0 0 -14990, 826 16 16 -14996"},
        {"rift", 5, 0, "spawn; 311 0 0 -14990, 313 0 0 -14991, 314 32 32 -4992, 826 16 16 -14996"},
        {"an unknown area", 7, 0, "spawn; 826 16 16 -14996"},
        {"a boss level", 1, 1, "the layout's objects, spawn; 92 0 0 -14990, 826 16 16 -14996"},
        {"a single-layout level", 5, 3, "the layout's objects, spawn; 311 0 0 -14990, 313 0 0 -14991, 314 32 32 -4992, 826 16 16 -14996"},
    };
    GeneratorRun run;
    // The butterflies then move, each to its own place. Listing them where they were made, at 0 0,
    // is what lets them fold into one counted item.
    run.harness.WatchEvent(game::event::o_swamp_butterfly_Create_0, [](CInstance* self, CInstance*) {
        if (self) g_madeAt[self->id] = {self->x, self->y};
    });
    std::string calls;
    CInstance* current = nullptr;
    size_t from = 0;
    run.harness.WatchEvent(game::event::o_LevelGenerator_Create_0, [&](CInstance* self, CInstance*) {
        current = self;
        calls.clear();
        // Set at the generator's Create, so what earlier cases made stays out of this level's
        // list.
        from = run.harness.created.size();
    });
    // Only a call on this level's generator, with its own map_number as the single argument, earns
    // the expected words; any other call is written as "other objects" and fails the line.
    run.harness.WatchScript(game::row::AdditionalObjectsForMaps, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        const bool layout = self == current && argc == 1 &&
                            script::Eq(ScriptValue_ToReal(*args[0]), script::Get(current, var::map_number));
        calls += std::string(layout ? "the layout's objects" : "other objects") + ", ";
    });
    run.harness.WatchScript(game::row::SpawnEntities, [&](CInstance* self, CInstance*, int argc, ScriptValue**) {
        // Lists the closing objects at the moment the entities are asked for. It should read
        // "nothing before"; ambience made too early would be named here.
        calls += std::string(self == current && argc == 0 ? "" : "a wrong ") + "spawn; " + ClosingObjects(run.harness, from) + " before; ";
    });
    run.body = [&](CInstance* c) {
        for (const ClosingCase& tc : cases) {
            CInstance* gen = Build(c, Spec(8, 1, tc.area, 2, tc.location));
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            std::string made = ClosingObjects(run.harness, from);
            // The butterflies' count is drawn: 5 to 7.
            for (const char* n : {" x5", " x6", " x7"}) {
                const size_t at = made.find(n);
                if (at != std::string::npos) made.replace(at, 3, " xN");
            }
            std::string line = calls;
            const std::string before = "nothing before; ";
            const size_t at = line.find(before);
            // Only the good wording is removed. For the graveyard, "spawn; nothing before; "
            // shrinks to "spawn; " and the list of what was made follows; anything else found
            // before the entities stays in the line and breaks the match.
            if (at != std::string::npos) line.erase(at, before.size());
            run.Report(std::string(tc.name) + ": " + line + made);
            Sweep(c);
        }
    };
    std::string expected;
    for (const ClosingCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The reaper takes the six plants and nothing else; without it (or with an
// entry other than 1) nothing goes.
TEST(Closing, TheReaperTakesOnlyTheNamedPlants) {
    struct ReaperCase {
        const char* name;
        double slot, value;
        const char* expected;
    };
    // Survivors are listed in the order they were made, repeats included. With the reaper 1, 89,
    // 134, 158, 209 and 308 go, and so does the second 1, leaving "404 0 404". The slot does not
    // matter, but the entry must be exactly 1.
    const ReaperCase cases[] = {
        {"the reaper in slot 0", 0, 1, "left 404 0 404"},
        {"the reaper in slot 3", 3, 1, "left 404 0 404"},
        {"no reaper", 0, 0, "left 1 89 134 158 209 308 404 0 1 404"},
        {"an entry of 2", 1, 2, "left 1 89 134 158 209 308 404 0 1 404"},
    };
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const ReaperCase& tc : cases) {
            CInstance* gen = Build(c, Spec(5, 1, 0, 1));
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            std::vector<double> made;
            // The plants, o_Destruct itself, an object of another family, a plant again.
            for (double o : {1, 89, 134, 158, 209, 308, 404, 0, 1, 404})
                made.push_back(Call(c, "instance_create_depth", {64, 64, 0, o}));
            // Set after Build, so it is the direct call of CloseGeneration below that has to act
            // on the instances just made.
            script::SetGlobal(var::artefact_reaper, tc.value, int32_t(tc.slot));
            // The entities' placement grid again: the build's closing used it up.
            script::Set(gen, var::enemy_place_grid, Call(gen, "ds_grid_create", {30, 18}));
            generator::GenLocals locals;
            generator::CloseGeneration(gen, gen, locals);
            std::string left = "left";
            for (double id : made) {
                CInstance* i = InstanceHash::Find(int32_t(id));
                // A destroyed instance may still be found by its id, carrying only the mark, so
                // being found is not enough to count as left.
                if (i && (i->instanceFlags & kInstanceMarkedForDestruction) == 0) left += " " + Num(i->objectIndex);
            }
            run.Report(std::string(tc.name) + ": " + left);
            // The cases use different slots; an entry left at 1 in slot 3 would otherwise still be
            // there for "no reaper", which sets only slot 0.
            script::SetGlobal(var::artefact_reaper, 0, int32_t(tc.slot));
            Sweep(c);
        }
    };
    std::string expected;
    for (const ReaperCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The dungeon frees its boulder records when they exist; other areas leave them.
TEST(Closing, TheDungeonsRecordsAreFreedWhenTheyExist) {
    struct RecordsCase {
        const char* name;
        double area;
        // Whether a record is made and handed over in the locals. Where it is not, the field keeps
        // its initial value, and the closing has to get by without the record.
        bool grid, map;
        const char* expected;
    };
    const RecordsCase cases[] = {
        {"the dungeon", 4, true, true, "grid gone, map gone"},
        {"the dungeon without a map", 4, true, false, "grid gone, no map"},
        {"the dungeon with neither", 4, false, false, "no grid, no map"},
        {"the lake", 3, true, true, "grid kept, map kept"},
    };
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const RecordsCase& tc : cases) {
            CInstance* gen = Build(c, Spec(6, 1, tc.area, 1));
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            generator::GenLocals locals;
            // The records are made here and passed in by hand, so their ids are known and can be
            // asked about after the closing.
            if (tc.grid) locals.boulderIdGrid = Call(gen, "ds_grid_create", {30, 18});
            if (tc.map) locals.boulderMap = Call(gen, "ds_map_create", {});
            // The level's own grids must not be taken for the records.
            const double grid = script::Get(gen, var::grid);
            // The entities' placement grid again: the build's closing used it up.
            script::Set(gen, var::enemy_place_grid, Call(gen, "ds_grid_create", {30, 18}));
            generator::CloseGeneration(gen, gen, locals);
            std::string line;
            // The second argument of ds_exists is the kind of structure, 5 for a grid and 1 for a
            // map. It matters because ids are counted per kind, so the same number may name both a
            // grid and a map.
            line += !tc.grid ? "no grid" : script::Truth(Call(gen, "ds_exists", {locals.boulderIdGrid, 5})) ? "grid kept" : "grid gone";
            line += !tc.map ? ", no map" : script::Truth(Call(gen, "ds_exists", {locals.boulderMap, 1})) ? ", map kept" : ", map gone";
            // No expected text has these words, so they fail any case in which the closing frees
            // the level's own grid along with, or in place of, the record.
            if (!script::Truth(Call(gen, "ds_exists", {grid, 5}))) line += ", the level's grid gone";
            run.Report(std::string(tc.name) + ": " + line);
            // Frees what the closing kept, as in the lake's case. Asking first avoids destroying a
            // record a second time in the dungeon's cases.
            if (tc.grid && script::Truth(Call(gen, "ds_exists", {locals.boulderIdGrid, 5})))
                Call(gen, "ds_grid_destroy", {locals.boulderIdGrid});
            if (tc.map && script::Truth(Call(gen, "ds_exists", {locals.boulderMap, 1}))) Call(gen, "ds_map_destroy", {locals.boulderMap});
            Sweep(c);
        }
    };
    std::string expected;
    for (const RecordsCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The ready flag goes up last, and only while the loading screen is up and
// the level has not been reported yet.
TEST(Closing, TheLevelIsReportedReadyLastAndOnlyWhileLoading) {
    struct ReadyCase {
        const char* name;
        double startLoading, screenComplete, resetComplete;
        const char* expected;
    };
    // Only 0, 1, 0 raises the flag. Each of the next three cases changes one value of that, and
    // the last shows that reset_complete must be 0 and not merely other than 1: a 2 stays 2.
    const ReadyCase cases[] = {
        {"loading", 0, 1, 0, "0 at the entities, then 1"},
        {"not started", 1, 1, 0, "0 at the entities, then 0"},
        {"the screen not up", 0, 0, 0, "0 at the entities, then 0"},
        {"already reported", 0, 1, 1, "1 at the entities, then 1"},
        {"another value", 0, 1, 2, "2 at the entities, then 2"},
    };
    GeneratorRun run;
    std::string atSpawn;
    // Reads the flag when the entities are asked for. A 0 here and a 1 after Build together show
    // that it was raised later than that.
    run.harness.WatchScript(game::row::SpawnEntities, [&](CInstance*, CInstance*, int, ScriptValue**) {
        atSpawn = Num(script::GetOf(controllerstep::kController, var::reset_complete));
    });
    run.body = [&](CInstance* c) {
        // These are the controller's own variables, and the controller outlives the levels built
        // here, so they are kept to be put back at the end.
        const double was[3] = {script::Get(c, var::start_loading), script::Get(c, var::loading_screen_complete),
                               script::Get(c, var::reset_complete)};
        for (const ReadyCase& tc : cases) {
            LevelSpec s = Spec(9, 1, 2, 3);
            s.setUp = [&tc, c] {
                script::Set(c, var::start_loading, tc.startLoading);
                script::Set(c, var::loading_screen_complete, tc.screenComplete);
                script::Set(c, var::reset_complete, tc.resetComplete);
            };
            // Should a level never ask for its entities, "none" shows up in the line in place of
            // the value from the case before.
            atSpawn = "none";
            CInstance* gen = Build(c, s);
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            run.Report(std::string(tc.name) + ": " + atSpawn + " at the entities, then " + Num(script::Get(c, var::reset_complete)));
            Sweep(c);
        }
        // The controller as the run had it.
        script::Set(c, var::start_loading, was[0]);
        script::Set(c, var::loading_screen_complete, was[1]);
        script::Set(c, var::reset_complete, was[2]);
    };
    std::string expected;
    for (const ReadyCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

}  // namespace shop_closing
