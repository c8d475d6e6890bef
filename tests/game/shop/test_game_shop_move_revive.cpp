// The move state at the shop's ice block in a generated shop: the offer and
// its prompt, the payment with what it counts, and the crack that brings the
// frozen hero back, with the real penguin cracking the ice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace shop_move_revive {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kIce = game::object::o_shop_ice;
constexpr int32_t kOutline = game::object::o_shop_ice_outline;
constexpr int32_t kPenguin = game::object::o_shop_penguin;
constexpr int32_t kTag = game::object::o_shop_ice_price;
constexpr int32_t kGenerator = game::object::o_LevelGenerator;
// Case k is set up before frame 5 + 2k and read before frame 6 + 2k, so one step lies between the
// two. The frame after the reading runs as well before case k + 1 is set up: case 3 is set up
// before frame 11 and read before frame 12, and case 4 starts before frame 13.
constexpr int32_t kFirstCase = 5;
// These rows are what a hero's `state` holds, so they turn up as numbers in the expected texts
// below: 289 is the move state and 292 the die state.
constexpr double kMove = game::row::PlayerMoveState, kHit = game::row::PlayerHitState, kDie = game::row::PlayerDieState;

// Gives the first live instance of an object, or null when none is alive. Objects that may be
// absent, such as the price tag, are tested for null by the callers.
inline CInstance* First(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return ids.empty() ? nullptr : InstanceHash::Find(ids.front());
}

// One case: set up before frame f, read before frame f + 1.
struct Case {
    std::string key;
    std::function<void()> setUp;
    std::function<std::string()> result;
};

// One run of the shop with its list of cases. The cases share a single room and run in list order,
// so whatever a case changes is still there for the next one unless `Ready` puts it back. Some
// tests rely on that and spread one payment over several cases with an empty set-up.
struct Shop {
    runstatetest::LevelRun run;
    // Indexed by player slot. In a two-player run slot 2 stays null, which is why `Ready` skips
    // empty slots.
    CInstance* p[3] = {};
    std::vector<Case> cases;
    std::string sounds;  // the PlayNewSound calls of the frame
    std::string burst;   // what the crack made, as the crack's sound is asked for
    // Taken just before the key is pressed, so that counting the sound changes from here on leaves
    // out those of earlier cases and of the set-up itself.
    size_t mark = 0;         // the sound changes before a case
    // Stays -1 until a crack is seen. `Ready` does not clear it, so it keeps the frame of the
    // latest crack of the run.
    double crackImage = -1;  // the penguin's frame when the crack came

    // Each hero has a button instance of its own, named by the id in `take_button`, while the
    // outline belongs to the block and is shared by the heroes.
    double Button(int32_t slot) const { return script::GetOf(int32_t(Get(p[slot], var::take_button)), var::visible); }
    double Outline() const { return script::GetOf(kOutline, var::visible); }

    // Slot `frozen` waits in the ice; `payer` stands at (dx, dy) from the
    // block's point, ready to pay, the others far off; the crack is held
    // unless `crackUp`.
    void Ready(int32_t payer, int32_t frozen, double lives, bool crackUp, double dx = 0, double dy = 0) {
        // Resets the heroes to the same footing first, then lets the frozen hero and the payer
        // override it, so the order matters. The rest places, x 100, 140 and 180 at y 100, are
        // well outside the reach of 55 around (354, 197), so a hero who is not the payer gets no
        // offer.
        for (int32_t s = 0; s < 3; ++s) {
            if (!p[s]) continue;
            runstatetest::AtRestInMoveState(p[s], 100 + 40 * s, 100);
            Set(p[s], var::player_has_revived, 0);
            Set(p[s], var::item_dist, 0);
            Set(p[s], var::player_lives, 3);
            Set(p[s], var::player_lives_max, 10);
            // Pairing is undone here and made again below between slots 0 and 1. A third hero
            // therefore stays at -1, paired with nobody.
            Set(p[s], var::player_coop, -1);
            // Lives are held twice, on the hero and in the global `p_lives` by slot. The two must
            // agree, since the payment also looks at the global one: with `p_lives` of the waiting
            // slot at 1, the key does nothing.
            SetGlobal(var::p_lives, 3, s);
            SetGlobal(var::inv_blood_bag, 0, s);
            SetGlobal(var::inv_nut, 0, s);
        }
        if (p[0] && p[1]) {
            Set(p[0], var::player_coop, p[1]->id);
            Set(p[1], var::player_coop, p[0]->id);
        }
        // A hero counts as frozen through several values together: no lives in either place, the
        // die state, and its slot in `player_to_revive`. Leaving one out would give a different
        // situation from the one the cases describe.
        Set(p[frozen], var::player_lives, 0);
        Set(p[frozen], var::state, kDie);
        SetGlobal(var::p_lives, 0, frozen);
        SetGlobal(var::player_to_revive, frozen);
        SetGlobal(var::tutorial, 0);
        // No slot is the keyboard player, so the second action key has no effect until a case
        // names one.
        SetGlobal(var::with_keyboard, -1);
        Set(p[payer], var::x, 354 + dx);
        Set(p[payer], var::y, 197 + dy);
        Set(p[payer], var::player_lives, lives);
        if (CInstance* gen = First(kGenerator)) Set(gen, var::ice_cube_working, 0);
        // With the flag up, a payment and its crack are done in the same step. With it down, the
        // payment stays pending until a case raises the flag or the penguin does so itself.
        if (CInstance* penguin = First(kPenguin)) Set(penguin, var::shop_ice_crack, crackUp ? 1 : 0);
        // The prompts start visible, so a result of 0 proves that the step hid them and not merely
        // that nobody had shown them.
        SetOf(int32_t(Get(p[payer], var::take_button)), var::visible, 1);
        script::SetOf(kOutline, var::visible, 1);
        // Both texts gather what happens during a step, so they are emptied here to keep an
        // earlier case's sounds and burst out of this one's result.
        sounds.clear();
        burst.clear();
    }
    static void SetOf(int32_t id, const VariableRefEntry& v, double d) { script::SetOf(id, v, d); }
    // Call it after `Ready`, as the last part of a set-up; the key is then down in the step that
    // follows.
    void Press(int32_t slot, const VariableRefEntry& key = var::key_action) { Set(p[slot], key, 1); }

    // The payer's lives and paid flag, the cost, the frozen hero's lives and
    // state and the slot still waiting.
    std::string Paid(int32_t payer, int32_t frozen) const {
        return Num(Get(p[payer], var::player_lives)) + " " + Num(Get(p[payer], var::player_has_revived)) + " cost " +
               Num(Get(p[payer], var::lives_cost)) + " hero " + Num(Get(p[frozen], var::player_lives)) + " " +
               Num(Get(p[frozen], var::state)) + " waiting " + Num(GetGlobal(var::player_to_revive));
    }
};

// Builds the shop, plays the cases and returns their results by key. `addCases` is called from
// inside the run, once the level is built, but the cases it adds are called many frames later.
// Their lambdas may hold `shop` by reference, since it lives to the end of this function, but
// locals of `addCases` must be captured by value.
std::map<std::string, std::string> ShopRun(bool halfSpeed, const std::function<void(Shop&)>& addCases,
                                           int32_t players = 2, const std::function<void()>& beforeRoom = {}) {
    Shop shop;
    runstatetest::LevelRun& run = shop.run;
    // Hands the hook on to run before the first room, which is where a test can swap built-in
    // functions before the game's own code gets to use them.
    if (beforeRoom) run.harness.beforeFirstRoom = beforeRoom;
    run.level.players = players;
    // A fixed seed keeps the level the same from run to run. Values that are still drawn at random
    // are checked by range in the tests.
    run.entrySeed = 7;
    // The step rate and `dtr` have to change together: 30 steps a second with a `dtr` of 2 cover
    // the same game time as 60 with a `dtr` of 1.
    if (halfSpeed) {
        run.harness.SetStepTime(1000000 / 30);
        *run.dtr = 2;
    }
    run.harness.WatchScript(game::row::PlayNewSound, [&shop](CInstance* self, CInstance*, int argc,
                                                             ScriptValue** args) {
        // Keeps the sounds asked for by a hero and drops those of other objects, so the penguin's
        // own sounds cannot disturb the expected texts. Fewer than three arguments would leave
        // nothing to read for the entry, which looks like "40,14,-1".
        if (!self || self->objectIndex != runstatetest::kPlayer || argc < 3) return;
        const double sound = ScriptValue_ToReal(*args[0]);
        shop.sounds += (shop.sounds.empty() ? "" : " ") + Num(sound) + "," + Num(ScriptValue_ToReal(*args[1])) + "," +
                       Num(ScriptValue_ToReal(*args[2]));
        if (sound != game::sound::snd_move_shop_revive_crack) return;
        // The crack is over but for its sound: what it made is as it left it.
        CInstance* ice = First(kIce);
        int32_t smokes = 0, parts = 0, bad = 0;
        // The list holds what was created over the whole run, so instances already gone and those
        // of earlier frames are skipped. `FramesStarted` counts the running frame too, hence the 1
        // taken off to get its index.
        for (const gameharness::InstanceRecord& r : shop.run.harness.created) {
            CInstance* i = InstanceHash::Find(r.id);
            if (!i || r.frame != shop.run.harness.FramesStarted() - 1 || !ice) continue;
            if (r.object == game::object::o_smoke) {
                ++smokes;
                const double dx = i->x - ice->x, dy = i->y - ice->y, spd = Get(i, var::smoke_spd);
                const double sprite = Get(i, var::sprite_index);
                // A smoke is off when it breaks one of these: x within -10 to 7 of the block in
                // whole pixels, y within -24 to 0, speed 0.4 to 0.8, one of the three sprites, and
                // a depth that follows the payer. With the payer at y 197 that depth is -237.
                if (dx < -10 || dx > 7 || dy < -24 || dy > 0 || dx != std::round(dx) || spd < 0.4 || spd > 0.8 ||
                    i->depth != -Get(self, var::y) - 40 ||
                    (sprite != game::sprite::s_move_shop_revive_smoke_1 &&
                     sprite != game::sprite::s_move_shop_revive_smoke_2 &&
                     sprite != game::sprite::s_move_shop_revive_smoke_3))
                    ++bad;
            } else if (r.object == game::object::o_ice_part) {
                ++parts;
                // Each shard's Create moves it by up to 6 from where it is made.
                if (std::fabs(i->x - (ice->x - 1)) > 6 || std::fabs(i->y - (ice->y - 2)) > 6) ++bad;
            }
        }
        // Read during the crack itself, because the penguin's animation goes on and a reading
        // between frames would come too late to tell which image set it off.
        if (CInstance* penguin = First(kPenguin)) shop.crackImage = Get(penguin, var::image_index);
        // Written down at once, since the smokes and shards may have moved or gone by the time the
        // case is read. The tag count, the outline and the shake show what the crack had done by
        // the time it asked for its sound.
        shop.burst = Num(smokes) + " smokes " + Num(parts) + " shards " + Num(bad) + " off, block " +
                     Num(Get(ice, var::sprite_index)) + " tags " + Num(gameharness::LiveInstances(kTag).size()) +
                     " outline " + Num(shop.Outline()) + " shake " + Num(GetGlobal(var::ss_amp)) + "/" +
                     Num(GetGlobal(var::ss_f));
    });
    run.setUp = [&shop, &run, &addCases](int32_t, CInstance* c) {
        gentest::LevelSpec s = gentest::Spec(5, 2, 1, 2, 2);
        s.players = 2;
        // Without a generator no cases are added, so lookups give "missing" and the comparisons
        // fail with that word in their message.
        if (!gentest::Build(c, s)) return run.harness.Report("no generator");
        // Has to come before `addCases`, because some tests already use the heroes and the outline
        // while adding their cases.
        for (int32_t k = 0; k < 3; ++k) shop.p[k] = run.PlayerIn(k);
        addCases(shop);
    };
    run.beforeStep = [&shop, &run](int32_t f, CInstance*) {
        if (f < kFirstCase) return;
        // Even distances from the first case set up, odd ones read: frame 9 gives k = 2 and sets
        // up, frame 10 gives k = 2 again and reads. Frames past the last case do nothing.
        const size_t k = size_t((f - kFirstCase) / 2);
        if (k >= shop.cases.size()) return;
        if ((f - kFirstCase) % 2 == 0) {
            shop.cases[k].setUp();
        } else {
            run.harness.Report(shop.cases[k].key + " = " + shop.cases[k].result());
        }
    };
    // Enough frames for every case the set-up adds (at most 120 here).
    return controllerstep::Lines(run.Run(kFirstCase + 2 * 120 + 2));
}

// A case that never ran reads "missing", which matches none of the expected texts and also makes
// the `sscanf` checks fail.
std::string At(const std::map<std::string, std::string>& lines, const std::string& key) {
    const auto it = lines.find(key);
    return it == lines.end() ? "missing" : it->second;
}

// Runs every combination of the five inputs, 64 in all, and compares it with the sharing rule
// worked out below. The crack flag is up from the start, so one step shows both what the payer
// lost and what the hero got.
TEST(ShopMoveRevive, PaymentAndCrackShareTheLivesByTheTable) {
    struct Row {
        double lives, bag, tutorial, nut, most;
    };
    std::vector<Row> rows;
    // The lives are the outermost loop and the bag comes next, so the rows that cannot pay, one
    // life and no bag, are the first eight. They expect a cost of 0, and `Ready` does not itself
    // reset `lives_cost`, so keep them ahead of the rows that pay.
    for (double lives : {1, 2, 5, 7})
        for (double bag : {0, 1})
            for (double tutorial : {0, 1})
                for (double nut : {0, 1})
                    for (double most : {2, 10}) rows.push_back({lives, bag, tutorial, nut, most});
    // Used both to name the cases and to look them up, so the two cannot drift apart. All five
    // inputs are in it, which keeps the keys unique.
    auto key = [](const Row& r) {
        return "cost " + Num(r.lives) + " " + Num(r.bag) + " " + Num(r.tutorial) + " " + Num(r.nut) + " " + Num(r.most);
    };
    const auto lines = ShopRun(false, [&rows, &key](Shop& shop) {
        for (const Row& r : rows)
            shop.cases.push_back({key(r),
                                  [&shop, r] {
                                      shop.Ready(0, 1, r.lives, true);
                                      SetGlobal(var::inv_blood_bag, r.bag, 0);
                                      SetGlobal(var::tutorial, r.tutorial);
                                      SetGlobal(var::inv_nut, r.nut, 0);
                                      Set(shop.p[1], var::player_lives_max, r.most);
                                      shop.Press(0);
                                  },
                                  [&shop] { return shop.Paid(0, 1); }});
    });
    for (const Row& r : rows) {
        SCOPED_TRACE(key(r));
        // Bag and tutorial both leave the payer's lives alone, but they are not equal: a bag also
        // lets a payer with one life pay, while the tutorial does not. That is why the test below
        // asks for the bag alone.
        const bool free = r.bag == 1 || r.tutorial != 0;
        if (r.lives <= 1 && r.bag == 0) {
            // Nothing to pay with: nothing happens.
            EXPECT_EQ(At(lines, key(r)), Num(r.lives) + " 0 cost 0 hero 0 292 waiting 1");
            continue;
        }
        // The payer gives half, rounded down: 7 lives cost 3 and leave 4, 5 cost 2 and leave 3.
        double cost = std::floor(r.lives / 2);
        const double kept = free ? r.lives : r.lives - cost;
        // One life with a bag gives floor(0.5) = 0, which would bring the hero back with no lives,
        // so a free payment is worth at least 1. A payment that is not free starts from 2 lives
        // and costs at least 1 anyway.
        if (free && cost < 1) cost = 1;
        // The hero gets what was given, capped at his maximum: a cost of 3 with a maximum of 2
        // gives 2. With the nut he gets the maximum whatever the cost, so 2 lives paid against a
        // maximum of 10 still give 10.
        const double hero = r.nut == 1 ? r.most : std::min(cost, r.most);
        EXPECT_EQ(At(lines, key(r)), Num(kept) + " 1 cost " + Num(cost) + " hero " + Num(hero) + " 289 waiting -1");
    }
}

// Each offer test failing hides a prompt left on; the reach is strict; the
// second key counts for the keyboard player only.
TEST(ShopMoveRevive, TheOfferNeedsEveryTestAndTheRightKey) {
    struct Offer {
        const char* key;
        std::function<void(Shop&)> setUp;
        const char* expected;  // button outline paid
    };
    // Each row changes one or two things after `Ready` has made a valid offer with 6 lives. The
    // rows with a key also show that offering and paying are tested apart: with the hero alive in
    // `p_lives` the prompt stays at "1 1" but nothing is paid. In the step of a payment the prompt
    // is still there.
    const std::vector<Offer> offers = {
        {"in reach", [](Shop&) {}, "1 1 0"},
        {"reach 54.99", [](Shop& s) { Set(s.p[0], var::x, 354 + 54.99); }, "1 1 0"},
        {"reach 55", [](Shop& s) { Set(s.p[0], var::x, 354 + 55); }, "0 0 0"},
        {"nobody waits", [](Shop&) { SetGlobal(var::player_to_revive, -1); }, "0 0 0"},
        {"ice cube", [](Shop&) { Set(First(kGenerator), var::ice_cube_working, 1); }, "0 0 0"},
        {"item in reach", [](Shop& s) { Set(s.p[0], var::item_dist, 1); }, "0 0 0"},
        {"revived before", [](Shop& s) { Set(s.p[0], var::player_has_revived, 1); }, "0 0 1"},  // its own flag
        {"one life", [](Shop& s) { Set(s.p[0], var::player_lives, 1); }, "0 0 0"},
        {"one life and bag", [](Shop& s) { Set(s.p[0], var::player_lives, 1), SetGlobal(var::inv_blood_bag, 1, 0); },
         "1 1 0"},
        {"crack wanted", [](Shop& s) { Set(s.p[0], var::permission_ice_crack, 1); }, "0 0 0"},
        {"key", [](Shop& s) { s.Press(0); }, "1 1 1"},
        {"key2 keyboard", [](Shop& s) { SetGlobal(var::with_keyboard, 0), s.Press(0, var::key_action2); }, "1 1 1"},
        {"key2 other", [](Shop& s) { SetGlobal(var::with_keyboard, 1), s.Press(0, var::key_action2); }, "1 1 0"},
        {"key hero alive", [](Shop& s) { SetGlobal(var::p_lives, 1, 1), s.Press(0); }, "1 1 0"},
        {"key one life", [](Shop& s) { Set(s.p[0], var::player_lives, 1), s.Press(0); }, "0 0 0"},
        {"key far", [](Shop& s) { Set(s.p[0], var::y, 300), s.Press(0); }, "0 0 0"},
    };
    const auto lines = ShopRun(false, [&offers](Shop& shop) {
        // The outline the ice block makes waits hidden until a player may pay.
        shop.run.harness.Report("outline as built = " + Num(shop.Outline()));
        // The cases keep references to the rows, which is fine because `offers` belongs to the
        // test and outlives the run.
        for (const Offer& o : offers)
            shop.cases.push_back({o.key, [&shop, &o] { shop.Ready(0, 1, 6, false), o.setUp(shop); },
                                  [&shop] {
                                      return Num(shop.Button(0)) + " " + Num(shop.Outline()) + " " +
                                             Num(Get(shop.p[0], var::player_has_revived));
                                  }});
        // After paying the prompt goes, though the player stays at the block.
        shop.cases.push_back({"paid", [&shop] { shop.Ready(0, 1, 6, false), shop.Press(0); }, [] { return ""; }});
        // Sets up nothing on purpose: calling `Ready` here would clear the payment and turn the
        // prompt on again.
        shop.cases.push_back({"after paying", [] {},
                              [&shop] { return Num(shop.Button(0)) + " " + Num(shop.Outline()); }});
    });
    for (const Offer& o : offers) EXPECT_EQ(At(lines, o.key), o.expected) << o.key;
    EXPECT_EQ(At(lines, "after paying"), "0 0");
    EXPECT_EQ(At(lines, "outline as built"), "0");
}

// What a payment counts and starts, and what the crack makes, at dtr 1 and 2.
void CheckCounts(bool halfSpeed) {
    SCOPED_TRACE(halfSpeed ? "dtr 2" : "dtr 1");
    const auto lines = ShopRun(halfSpeed, [](Shop& shop) {
        // The idle count starts at 1 so that the 0 expected afterwards must come from the payment.
        // `pay` is a local of this lambda, so the cases below take a copy of it.
        auto pay = [&shop](double run) {
            shop.Ready(0, 1, 6, false);
            SetGlobal(var::run, run);
            SetGlobal(var::shop_do_nothing, 1);
            shop.Press(0);
        };
        auto counts = [&shop] {
            CInstance* mc = First(game::object::o_MainController);
            script::Value list;
            script::ReadGlobal(var::unlock_now.slot, *list);
            // The size and the search answer different questions: the size shows a second entry
            // being added, the search shows which entry it is. The search gives an index, so 0 is
            // a hit too and a miss is negative.
            const double size = script::BuiltinReal(shop.p[0], shop.p[0], builtin::ds_list_size, list);
            const double basket = script::BuiltinReal(shop.p[0], shop.p[0], builtin::ds_list_find_index, list, "basket");
            return "deals " + Num(GetGlobal(var::deals_made_counter, 0)) + " revives " +
                   Num(GetGlobal(var::revive_coop_count, 0)) + " unlocks " + Num(size) + " basket " +
                   Num(basket >= 0 ? 1 : 0) + " daily " + Num(mc ? Get(mc, var::daily_score) : -1) + " idle " +
                   Num(GetGlobal(var::shop_do_nothing)) + " sounds " + shop.sounds;
        };
        // Starts the counters from known values: 4 deals, no revives, an empty unlock list, a
        // score of 100 and a multiplier of 2 for slot 0. The later cases deliberately leave these
        // alone.
        shop.cases.push_back({"first", [&shop, pay] {
                                  SetGlobal(var::deals_made_counter, 4, 0);
                                  SetGlobal(var::revive_coop_count, 0, 0);
                                  script::Value list;
                                  script::ReadGlobal(var::unlock_now.slot, *list);
                                  script::Value r;
                                  script::Builtin(shop.p[0], shop.p[0], r, builtin::ds_list_clear, list);
                                  if (CInstance* mc = First(game::object::o_MainController)) {
                                      Set(mc, var::daily_score, 100);
                                      Set(mc, var::daily_mp, 2, 0);
                                  }
                                  // The block's tag, as it stands while a slot is priced.
                                  if (!First(kTag))
                                      script::BuiltinReal(shop.p[0], shop.p[0], builtin::instance_create_depth, 346,
                                                          217, 0, kTag);
                                  pay(2);
                              },
                              counts});
        // The penguin as the payment of "first" left it, one step on.
        shop.cases.push_back({"penguin", [] {},
                              [] {
                                  CInstance* k = First(kPenguin);
                                  CInstance* tag = First(kTag);
                                  return Num(Get(k, var::sprite_index)) + " " + Num(Get(k, var::delta_image_speed)) +
                                         " wait " + Num(Get(k, var::delta_alarm, 0)) + " tag " +
                                         Num(tag ? Get(tag, var::stop_updating) : -1);
                              }});
        // The second revive brings the "basket" unlock. It is paid outside the daily run, so the
        // score must stay at 160.
        shop.cases.push_back({"second", [pay] { pay(0); }, counts});
        // The third revive is past the one that unlocks, so the list must stay at one entry, while
        // the score rises by 60 again to 220.
        shop.cases.push_back({"third", [pay] { pay(2); }, counts});
        // The crack, the flag already up: in the step of the payment.
        shop.cases.push_back({"crack", [&shop] { shop.Ready(0, 1, 6, true), shop.Press(0); },
                              [&shop] { return shop.burst + "; " + shop.Paid(0, 1) + " sounds " + shop.sounds; }});
    });
    // Deals go from 4 to 5 and the score from 100 to 160, as the multiplier of 2 is worth 60 here.
    // One revive is not enough for the unlock. A single sound is expected, so a payment repeated
    // in a later step of the held crack would also have to stay out of this text.
    EXPECT_EQ(At(lines, "first"), "deals 5 revives 1 unlocks 0 basket 0 daily 160 idle 0 sounds 40,14,-1");
    EXPECT_EQ(At(lines, "second"), "deals 6 revives 2 unlocks 1 basket 1 daily 160 idle 0 sounds 40,14,-1");
    EXPECT_EQ(At(lines, "third"), "deals 7 revives 3 unlocks 1 basket 1 daily 220 idle 0 sounds 40,14,-1");
    const std::string penguin = At(lines, "penguin");
    double sprite = 0, speed = 0, wait = 0, stop = 0;
    ASSERT_EQ(std::sscanf(penguin.c_str(), "%lf %lf wait %lf tag %lf", &sprite, &speed, &wait, &stop), 4) << penguin;
    EXPECT_EQ(sprite, game::sprite::s_shop_penguin_anims_5);
    EXPECT_EQ(speed, 0.2);
    // 3 to 5 seconds, whole steps, one step run off since.
    const double d = halfSpeed ? 2 : 1;
    EXPECT_TRUE(wait + d >= 180 && wait + d <= 300 && wait == std::round(wait)) << wait;
    EXPECT_EQ(stop, 1);
    const std::string crack = At(lines, "crack");
    int smokes = 0;
    ASSERT_EQ(std::sscanf(crack.c_str(), "%d smokes", &smokes), 1) << crack;
    // The number of smokes is random within this range, so it is checked by itself and then cut
    // off. What follows " smokes ", which is 8 characters long, is fixed and can be compared as a
    // whole.
    EXPECT_TRUE(smokes >= 11 && smokes <= 15) << crack;
    EXPECT_EQ(crack.substr(crack.find(" smokes ") + 8),
              "8 shards 0 off, block 659 tags 0 outline 0 shake 3.5/0.2; 3 1 cost 3 hero 3 289 waiting -1 "
              "sounds 40,14,-1 41,14,-1")
        << crack;
}

TEST(ShopMoveRevive, APaymentCountsOnceAndTheCrackBurstsAtDtr1) { CheckCounts(false); }
TEST(ShopMoveRevive, APaymentCountsOnceAndTheCrackBurstsAtDtr2) { CheckCounts(true); }

// The daily bonus reads the payer's multiplier through the controller: a
// payer whose number lies outside the controller's `daily_mp` reads it as 0,
// with no error, and leaves the score as it was; the payment goes on. A
// number is truncated to its slot, and outside the daily run the score is
// not read at all.
TEST(ShopMoveRevive, ADailyMultiplierOutsideTheControllersArrayReadsAsZero) {
    struct Row {
        const char* key;
        int32_t payer, frozen;
        double number;  // the payer's player_number
        double run;
        const char* expected;  // the score, the idle count, the payer's paid flag
    };
    const Row rows[] = {
        {"slot 0 inside", 0, 1, 0, 2, "160 idle 0 paid 1"},
        {"slot 1 past the end", 1, 0, 1, 2, "100 idle 0 paid 1"},
        {"0.9 reads slot 0", 0, 1, 0.9, 2, "160 idle 0 paid 1"},
        {"slot 1 past the end outside the daily run", 1, 0, 1, 0, "100 idle 0 paid 1"},
        // A slot whose multiplier is 2 shows that nothing is read there.
        {"slot 0 outside the daily run", 0, 1, 0, 0, "100 idle 0 paid 1"},
    };
    const auto lines = ShopRun(false, [&rows](Shop& shop) {
        // The daily strip drawn after the payment reads both players' entries:
        // by then the controller holds the four it is made with again (only the
        // payment reads past the one element).
        shop.run.harness.WatchEvent(game::event::o_MainController_Draw_64, [](CInstance* mc, CInstance*) {
            for (int32_t k = 1; k < 4; ++k) {
                script::Value entry;
                if (!gametest::ReadQuietly(mc, var::daily_mp.slot, *entry, k)) Set(mc, var::daily_mp, 1, k);
            }
        });
        for (const Row& r : rows)
            shop.cases.push_back({r.key,
                                  [&shop, r] {
                                      shop.Ready(r.payer, r.frozen, 6, false);
                                      Set(shop.p[r.payer], var::player_number, r.number);
                                      SetGlobal(var::run, r.run);
                                      // Starts at 2, so the 0 expected in every row proves that
                                      // the payment got past the read of the multiplier.
                                      SetGlobal(var::shop_do_nothing, 2);
                                      CInstance* mc = First(game::object::o_MainController);
                                      Set(mc, var::daily_score, 100);
                                      // One element: the multiplier of slot 0 alone.
                                      Set(mc, var::daily_mp, 0);
                                      Set(mc, var::daily_mp, 2, 0);
                                      shop.Press(r.payer);
                                  },
                                  [&shop, r] {
                                      CInstance* mc = First(game::object::o_MainController);
                                      const std::string got =
                                          Num(Get(mc, var::daily_score)) + " idle " +
                                          Num(GetGlobal(var::shop_do_nothing)) + " paid " +
                                          Num(Get(shop.p[r.payer], var::player_has_revived));
                                      // Back to the four slots, and to the payer's own number.
                                      for (int32_t k = 0; k < 4; ++k) Set(mc, var::daily_mp, 1, k);
                                      Set(shop.p[r.payer], var::player_number, r.payer);
                                      SetGlobal(var::run, 0);
                                      return got;
                                  }});
    });
    for (const Row& r : rows) EXPECT_EQ(At(lines, r.key), r.expected) << r.key;
}

// A Steam of the test's: on or off, and the achievements it was given.
bool g_steam = false;
std::string g_achievements;
void FakeInitialised(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_steam ? 1 : 0); }
// Records the name it is given, with a space between entries, so an achievement asked for twice in
// a step shows up twice. A call without a readable name leaves a "?" and not an empty text that
// would read as "none".
void FakeAchievement(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = argc > 0 ? args[0].GetStringText() : nullptr;
    g_achievements += std::string(g_achievements.empty() ? "" : " ") + (name ? name : "?");
    result.SetReal(1);
}

// Every payment asks for the achievement, through the guard only; a hum
// still playing is stopped.
TEST(ShopMoveRevive, APaymentAsksForTheAchievementAndStopsTheHum) {
    struct Guard {
        const char* key;
        bool steam;
        double drmFree;
        bool hum;
        const char* expected;
    };
    // The achievement needs Steam to be up and `drm_free` to be 0, so each of the two is turned
    // the wrong way once. The stop is expected with the hum playing and not otherwise.
    const std::vector<Guard> guards = {
        {"steam", true, 0, false, "ach_best_friend, stops 0"},
        {"drm free", true, 1, false, "none, stops 0"},
        {"no steam", false, 0, false, "none, stops 0"},
        {"hum", false, 0, true, "none, stops 1"},
    };
    g_achievements.clear();
    const auto lines = ShopRun(
        false,
        [&guards](Shop& shop) {
            for (const Guard& g : guards)
                shop.cases.push_back({g.key,
                                      [&shop, &g] {
                                          shop.Ready(0, 1, 6, false);
                                          g_steam = g.steam;
                                          g_achievements.clear();
                                          SetGlobal(var::drm_free, g.drmFree);
                                          // Started before the mark is taken, so the start itself
                                          // is not among the changes that are looked through
                                          // afterwards.
                                          if (g.hum) {
                                              script::Value r;
                                              script::Builtin(shop.p[0], shop.p[0], r, builtin::audio_play_sound,
                                                              game::sound::snd_move_shop_revive_hum, 1, 0);
                                          }
                                          shop.mark = shop.run.harness.soundChanges.size();
                                          shop.Press(0);
                                      },
                                      [&shop] {
                                          int32_t stops = 0;
                                          const auto& changes = shop.run.harness.soundChanges;
                                          for (size_t k = shop.mark; k < changes.size(); ++k)
                                              if (changes[k].function == "audio_stop_sound" &&
                                                  !changes[k].numbers.empty() && changes[k].numbers[0] == 45)
                                                  ++stops;
                                          // "unpaid" is added when no payment took place. Without
                                          // it the rows that expect "none" would also pass if the
                                          // key had done nothing at all.
                                          return (g_achievements.empty() ? "none" : g_achievements) + ", stops " +
                                                 Num(stops) + (script::Eq(Get(shop.p[0], var::player_has_revived), 1)
                                                                   ? ""
                                                                   : " unpaid");
                                      }});
        },
        2,
        [] {
            controllerstep::Replace("steam_initialised", FakeInitialised);
            controllerstep::Replace("steam_set_achievement", FakeAchievement);
        });
    for (const Guard& g : guards) EXPECT_EQ(At(lines, g.key), g.expected) << g.key;
}

// Three heroes: the crack frees the slot that waited when the payer paid,
// whoever the payer is paired with; one payment at a time.
TEST(ShopMoveRevive, ThreeHeroesReviveTheSlotThatWaitedOneAtATime) {
    // The first two cases have the crack flag up and finish in one step each. The last three are
    // one scene in which slot 0's payment stays pending, so they must stay together and in this
    // order.
    const auto lines = ShopRun(
        false,
        [](Shop& shop) {
            // Lists lives, state and paid flag for each of the three heroes, so a life given to
            // the wrong one shows up. The lambda is copied into the cases and holds `shop` alone
            // by reference.
            auto heroes = [&shop] {
                std::string out;
                for (CInstance* q : shop.p)
                    out += (out.empty() ? "" : ", ") + Num(Get(q, var::player_lives)) + " " + Num(Get(q, var::state)) +
                           " " + Num(Get(q, var::player_has_revived));
                return out + " waiting " + Num(GetGlobal(var::player_to_revive));
            };
            // Slot 0 is paired with slot 1, which lives on with 5.
            shop.cases.push_back({"2 frozen 0 pays",
                                  [&shop] {
                                      shop.Ready(0, 2, 6, true);
                                      // A partner with lives of his own makes the case tell the
                                      // waiting slot from the partner: slot 2 must get the 3
                                      // lives, and the 5 of slot 1 must not change.
                                      Set(shop.p[1], var::player_lives, 5);
                                      shop.Press(0);
                                  },
                                  heroes});
            shop.cases.push_back({"0 frozen 2 pays", [&shop] { shop.Ready(2, 0, 6, true), shop.Press(2); }, heroes});
            shop.cases.push_back({"1 frozen 0 pays", [&shop] { shop.Ready(0, 1, 6, false), shop.Press(0); }, heroes});
            // Slot 2 comes up while slot 0's payment waits for the crack.
            shop.cases.push_back({"2 would pay",
                                  [&shop] {
                                      // Seven pixels above the block's point and with 3 lives,
                                      // slot 2 would meet the reach and the lives tests. His
                                      // prompt is turned on by hand because `Ready`, which would
                                      // also clear slot 0's payment, is not called here.
                                      Set(shop.p[2], var::x, 354);
                                      Set(shop.p[2], var::y, 190);
                                      script::SetOf(int32_t(Get(shop.p[2], var::take_button)), var::visible, 1);
                                      shop.Press(2);
                                  },
                                  [&shop, heroes] { return heroes() + " button " + Num(shop.Button(2)); }});
            // Raises the flag as the penguin would. The slot freed is 1, with the 3 lives that
            // slot 0 gave two cases earlier.
            shop.cases.push_back({"crack", [] { Set(First(kPenguin), var::shop_ice_crack, 1); }, heroes});
        },
        3);
    EXPECT_EQ(At(lines, "2 frozen 0 pays"), "3 289 1, 5 289 0, 3 289 0 waiting -1");
    EXPECT_EQ(At(lines, "0 frozen 2 pays"), "3 289 0, 3 289 0, 3 289 1 waiting -1");
    EXPECT_EQ(At(lines, "1 frozen 0 pays"), "3 289 1, 0 292 0, 3 289 0 waiting 1");
    EXPECT_EQ(At(lines, "2 would pay"), "3 289 1, 0 292 0, 3 289 0 waiting 1 button 0");
    EXPECT_EQ(At(lines, "crack"), "3 289 1, 3 289 0, 3 289 0 waiting -1");
}

// The crack waits for the payer's own move state and for the penguin; a
// partner gone still lets the block burst.
TEST(ShopMoveRevive, TheCrackWaitsForThePayerAndSurvivesAPartnerGone) {
    const auto lines = ShopRun(false, [](Shop& shop) {
        auto state = [&shop] {
            return shop.Paid(0, 1) + " wanted " + Num(Get(shop.p[0], var::permission_ice_crack));
        };
        // The first four cases follow a single payment. `wanted` is the payer's open request for
        // the crack: it goes up with the payment and down when the block bursts.
        shop.cases.push_back({"paid", [&shop] { shop.Ready(0, 1, 6, false), shop.Press(0); }, state});
        shop.cases.push_back({"penguin waits", [] {}, state});
        // The flag is up but the payer is in his hit state, so nothing may happen yet. The request
        // and the waiting slot must both survive that step.
        shop.cases.push_back({"payer hit",
                              [&shop] {
                                  Set(shop.p[0], var::state, kHit);
                                  Set(First(kPenguin), var::shop_ice_crack, 1);
                              },
                              state});
        // The flag is not raised again: the one from the case before still stands, and returning
        // to the move state is enough to let the crack go through.
        shop.cases.push_back({"payer back", [&shop] { Set(shop.p[0], var::state, kMove); }, state});
        shop.cases.push_back({"partner gone",
                              [&shop] {
                                  shop.Ready(0, 1, 6, true);
                                  // No hero plays the slot that waits (destroying one would end
                                  // the level's own bookkeeping).
                                  Set(shop.p[1], var::player_number, 3);
                                  shop.Press(0);
                              },
                              [&shop] {
                                  return shop.burst + " waiting " + Num(GetGlobal(var::player_to_revive)) + " wanted " +
                                         Num(Get(shop.p[0], var::permission_ice_crack)) + " hero " +
                                         Num(Get(shop.p[1], var::player_lives)) + " " + Num(Get(shop.p[1], var::state));
                              }});
    });
    EXPECT_EQ(At(lines, "paid"), "3 1 cost 3 hero 0 292 waiting 1 wanted 1");
    EXPECT_EQ(At(lines, "penguin waits"), "3 1 cost 3 hero 0 292 waiting 1 wanted 1");
    EXPECT_EQ(At(lines, "payer hit"), "3 1 cost 3 hero 0 292 waiting 1 wanted 1");
    EXPECT_EQ(At(lines, "payer back"), "3 1 cost 3 hero 3 289 waiting -1 wanted 0");
    const std::string gone = At(lines, "partner gone");
    // Searched for and not compared as a whole, because the text begins with the random number of
    // smokes.
    EXPECT_NE(gone.find(" smokes 8 shards 0 off, block 659 tags 0 outline 0 shake 3.5/0.2 waiting -1 wanted 0 hero 0 292"),
              std::string::npos)
        << gone;
}

// The real penguin cracks the ice past its frame 7; the frozen hero jumps
// back in, ready to fall again.
void CheckRealPenguin(bool halfSpeed) {
    SCOPED_TRACE(halfSpeed ? "dtr 2" : "dtr 1");
    const double d = halfSpeed ? 2 : 1;
    const auto lines = ShopRun(halfSpeed, [](Shop& shop) {
        shop.cases.push_back({"paid", [&shop] { shop.Ready(0, 1, 6, false), shop.Press(0); },
                              [&shop] { return shop.Paid(0, 1); }});
        // Nothing is touched while waiting. 24 cases of two steps give 48 steps, enough for the 36
        // needed at `dtr` 1.
        for (int32_t k = 0; k < 24; ++k)
            shop.cases.push_back({"wait " + std::to_string(k), [] {},
                                  [&shop] {
                                      return Num(GetGlobal(var::player_to_revive)) + " image " + Num(shop.crackImage) + " hero " +
                                             Num(Get(shop.p[1], var::player_lives)) + " " +
                                             Num(Get(shop.p[1], var::state)) + " " +
                                             Num(Get(shop.p[1], var::die_first_frame));
                                  }});
    });
    EXPECT_EQ(At(lines, "paid"), "3 1 cost 3 hero 0 292 waiting 1");
    int32_t cracked = -1;
    // Finds the first case whose line begins with "-1 ", meaning that no slot waits any more. The
    // prefix test keeps a -1 further along in the line from counting, and a "missing" line does
    // not match either.
    for (int32_t k = 0; k < 24 && cracked < 0; ++k)
        if (At(lines, "wait " + std::to_string(k)).rfind("-1 ", 0) == 0) cracked = k;
    ASSERT_GE(cracked, 0) << At(lines, "wait 23");
    const std::string at = At(lines, "wait " + std::to_string(cracked));
    double image = -1;
    ASSERT_EQ(std::sscanf(at.c_str(), "-1 image %lf", &image), 1) << at;
    EXPECT_EQ(at.substr(at.find(" hero")), " hero 3 289 1");
    // 0.2 of a frame a step: past 7 after 36 steps at dtr 1, 18 at dtr 2 (two frames a case).
    EXPECT_GT(image, 7);
    // The image may pass 7 by at most the two steps of a case: up to 7.4 at `dtr` 1 and 7.8 at
    // `dtr` 2. The tiny extra allows for rounding in the repeated sums.
    EXPECT_LE(image, 7 + 2 * 0.2 * d + 1e-9);
    // Turns the case number back into steps, with a margin because the crack is noticed once per
    // two steps. That allows waits 17 to 19 at `dtr` 1 and 8 to 10 at `dtr` 2.
    EXPECT_NEAR(cracked * 2, 36 / d, 3);
}

TEST(ShopMoveRevive, TheRealPenguinCracksTheIceAtDtr1) { CheckRealPenguin(false); }
TEST(ShopMoveRevive, TheRealPenguinCracksTheIceAtDtr2) { CheckRealPenguin(true); }

}  // namespace shop_move_revive
