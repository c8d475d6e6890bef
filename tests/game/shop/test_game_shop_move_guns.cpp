// The move state at the gun stands of a shop the real generator built: the
// eagle tile's selection and release, the purchase with its items and
// counters, the theft that shuts the counter, and the gun taken into the
// player's hands. One case a frame, looked at before the next frame's steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/items/FloorItemSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace shop_move_guns {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kTile = game::object::o_shop_eagle_tile;
constexpr int32_t kEagle = game::object::o_shop_eagle;
constexpr double kIdleSprite = game::sprite::s_shop_eagle_anims_1;  // the eagle at rest; 636 a sale, 637 a theft
// Player slot 0 is parked here and slot 1 another 30 to the right, so the two do not stand on one
// spot between cases.
constexpr double kOff[2] = {120, 120};  // a place in the shop away from every tile

inline CInstance* Find(double id) { return flooritems::Find(id); }

// What Steam and the sound device answer, and what was asked of them.
inline std::vector<std::string> g_achievements;
// Counts the stop requests for sound 46 alone. ShopRun clears it before each case, so a reported 1
// belongs to that case's press.
inline int32_t g_stops = 0;
// What `IsPlaying` answers for sound 46. It is reset to 0 before a case is staged, so a case that
// wants the eagle muttering has to set it in its stage.
inline double g_muttering = 0;
inline double g_ticketDraw = -1;  // what irandom(99) gives the players; below 0 the engine's draw
// Counts the requests themselves, whether the answer was fixed or the engine's. That is how a case
// can show that no draw was made at all.
inline int32_t g_ticketDraws = 0;
// Filled when ShopRun's set-up swaps `irandom`. `Irandom` forwards to it without a check, so the
// swap has to store the original here before a step can draw.
inline BuiltinRoutine g_irandom = nullptr;
// Stands in for the engine's `irandom` but changes one request only: the argument 99 asked by a
// player object. Everything else goes on to the original, so other random choices in the steps
// keep the engine's own results.
inline void Irandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // `self` is tested before its object index is read, because a built-in may be called without
    // an instance. The argument count is tested first for the same reason.
    const bool ticket =
        argc > 0 && ScriptValue_ToReal(args[0]) == 99 && self && self->objectIndex == game::object::o_Player;
    if (ticket) ++g_ticketDraws;
    if (!ticket || g_ticketDraw < 0) return g_irandom(result, self, other, argc, args);
    result.Free();
    result.InitUnset();
    result.SetReal(g_ticketDraw);
}
// Not among the values reset before each case. A test that lowers it has to set it in each stage,
// as the purchase test does with `Deal::steam`.
inline double g_steamUp = 1;
inline void SteamUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.Free();
    result.InitUnset();
    result.SetReal(g_steamUp);
}
// Keeps the names in the order asked, so a report shows the order as well as the set: at the cap
// of 99 lives `ach_berserk` comes before `ach_shopping_spree`. A first argument that is not a
// string is not recorded, but the call still answers 1.
inline void SetAchievement(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0 && args[0].Kind() == kKindString) g_achievements.push_back(args[0].GetStringText());
    result.Free();
    result.InitUnset();
    result.SetReal(1);
}
// Any sound but 46 is reported as silent, whatever the game started before.
inline void IsPlaying(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.Free();
    result.InitUnset();
    result.SetReal(argc > 0 && ScriptValue_ToReal(args[0]) == 46 ? g_muttering : 0);
}
inline void StopSound(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0 && ScriptValue_ToReal(args[0]) == 46) ++g_stops;
    result.Free();
    result.InitUnset();
    result.SetReal(1);
}

// Puts the built-ins back when the test ends, for the program's other tests.
struct Replaced {
    std::vector<std::pair<const char*, BuiltinRoutine>> kept;
    void Replace(const char* name, BuiltinRoutine routine) {
        BuiltinRoutine original = nullptr;
        controllerstep::Replace(name, routine, &original);
        kept.emplace_back(name, original);
    }
    ~Replaced() {
        for (auto& [name, routine] : kept) controllerstep::Replace(name, routine);
    }
};

// Two players in the move state of the generated shop (seed 7, area 0, level
// 2: stand 0 sells gun 2, stand 1 a random gun, stand 2 gun 16). From frame
// kFirst on, `stage` sets case k up before the frame's steps and `look`
// reports on it before the next frame's.
struct ShopRun : runstatetest::LevelRun {
    // The frames before this one run without a staged case. Case k belongs to frame 5 + k, so case
    // 0 is staged before frame 5's steps and reported before frame 6's.
    static constexpr int32_t kFirst = 5;
    int32_t steps = 1;
    // Called after the recorders are cleared, so whatever it puts into the `g_` values holds for
    // the steps that follow.
    std::function<void(int32_t k, CInstance* controller)> stage;
    std::function<std::string(int32_t k)> look;
    // Instance ids, not pointers, with -1 for one not found. They are looked up again at each use,
    // because a test may destroy the instance in between.
    double stands[3] = {-1, -1, -1}, tiles[3] = {-1, -1, -1}, eagle = -1;
    // Filled by the script watchers during the steps and emptied before the next case is staged.
    // `look` therefore sees just the calls of its own case.
    std::vector<std::string> notices, sounds, reassigns;
    int32_t berserks = 0;
    Replaced replaced;

    ShopRun() {
        level.players = 2;
        // The watchers check the argument count before they read an argument, so a shorter call is
        // left unrecorded. Here only the second argument, the notice's number, is kept.
        harness.WatchScript(game::row::SendToItemsEffect, [this](CInstance*, CInstance*, int argc, ScriptValue** a) {
            if (argc > 1) notices.push_back(Num(ScriptValue_ToReal(*a[1])));
        });
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** a) {
            if (argc > 2)
                sounds.push_back(Num(ScriptValue_ToReal(*a[0])) + " " + Num(ScriptValue_ToReal(*a[1])) + " " +
                                 Num(ScriptValue_ToReal(*a[2])));
        });
        // Notes who made the call as well as its first two arguments, since the restock is
        // expected to run with the level generator as `self`. The crate case reads back as "0 2 by
        // the generator".
        harness.WatchScript(game::row::ShopReassignGun, [this](CInstance* self, CInstance*, int argc, ScriptValue** a) {
            if (argc > 1)
                reassigns.push_back(Num(ScriptValue_ToReal(*a[0])) + " " + Num(ScriptValue_ToReal(*a[1])) +
                                    (self && self->objectIndex == game::object::o_LevelGenerator ? " by the generator"
                                                                                                 : " by another"));
        });
        harness.WatchScript(game::row::AchievementSetBerserk,
                            [this](CInstance*, CInstance*, int, ScriptValue**) { ++berserks; });
        // Swaps the built-ins, builds the shop, then collects the ids. The ids can only be read
        // after `Build`, which makes the instances, and the players are parked last so that no
        // tile is under them when the cases begin.
        setUp = [this](int32_t, CInstance* c) {
            replaced.Replace("steam_initialised", SteamUp);
            replaced.Replace("steam_set_achievement", SetAchievement);
            replaced.Replace("audio_is_playing", IsPlaying);
            replaced.Replace("audio_stop_sound", StopSound);
            // Goes round `Replaced::Replace` because the original must also land in `g_irandom`
            // for forwarding. The entry added to `kept` by hand makes the destructor restore this
            // one too.
            controllerstep::Replace("irandom", Irandom, &g_irandom);
            replaced.kept.emplace_back("irandom", g_irandom);
            gentest::Build(c, gentest::Spec(7, 1, 0, 2, 2));
            // The collection log's counters, as the log makes them.
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t n = 0; n < 80; ++n) Set(c, var::col_count, 0, script::Element(row, n));
            for (int32_t k = 0; k < 3; ++k) stands[k] = GetGlobal(var::shop_gun, k);
            // A tile's own number decides its place, not the order in which live instances are
            // listed. The range test comes before the number is used as an index, so a tile
            // numbered outside 0 to 2 is passed over.
            for (int32_t id : gameharness::LiveInstances(kTile))
                if (CInstance* t = Find(id); t && Get(t, var::tile_number) >= 0 && Get(t, var::tile_number) < 3)
                    tiles[int32_t(Get(t, var::tile_number))] = id;
            const std::vector<int32_t> eagles = gameharness::LiveInstances(kEagle);
            // With no eagle, or more than one, the id stays -1 instead of naming an arbitrary
            // instance, and `DealLook` then reports the eagle as missing.
            if (eagles.size() == 1) eagle = eagles[0];
            for (int32_t s = 0; s < 2; ++s) Place(s, kOff[0] + 30 * s, kOff[1]);
        };
        // One call does two jobs, and their order matters: it reports the case whose steps have
        // just run, then clears the recorders and stages the next. Clearing first would wipe what
        // `look` is about to read.
        beforeStep = [this](int32_t frame, CInstance* c) {
            const int32_t k = frame - kFirst;
            // The upper bound includes k == steps, where nothing is left to stage but the last
            // case still awaits its report. With 9 steps, case 8 is staged at frame 13 and
            // reported at frame 14.
            if (k >= 1 && k <= steps && look) harness.Report("case " + Num(k - 1) + " = " + look(k - 1));
            if (k < 0 || k >= steps) return;
            notices.clear();
            sounds.clear();
            reassigns.clear();
            berserks = 0;
            g_achievements.clear();
            g_stops = 0;
            g_muttering = 0;
            g_ticketDraw = -1;
            g_ticketDraws = 0;
            // No slot is the keyboard player unless a stage says so after this reset.
            SetGlobal(var::with_keyboard, -1);
            if (stage) stage(k, c);
        };
    }
    CInstance* P(int32_t slot) const { return PlayerIn(slot); }
    CInstance* StandI(int32_t k) const { return Find(stands[k]); }
    CInstance* TileI(int32_t k) const { return Find(tiles[k]); }
    // A player standing still at (x, y), nothing in reach, its prompt hidden.
    void Place(int32_t slot, double x, double y) const {
        // Also gives the player 4 of 4 lives. A stage that wants other values has to write them
        // after placing the player, as the purchase test does.
        CInstance* p = P(slot);
        if (!p) return;
        flooritems::ReadyPlayer(p, x, y);
        Set(p, var::player_lives_max, 4);
        Set(p, var::player_lives, 4);
    }
    void OnTile(int32_t slot, int32_t tile) const {
        // Stands the player exactly on the tile's own position. If the tile is gone nothing
        // happens and the player stays where it was, so a caller has to park it itself.
        if (CInstance* t = TileI(tile)) Place(slot, t->x, t->y);
    }
    void Press(int32_t slot) const {
        // Sets the action key for the coming step, so it belongs in a stage after the player has
        // been placed.
        if (CInstance* p = P(slot)) Set(p, var::key_action, 1);
    }
    // Every stand on sale again and the shop's run records as at its start.
    void Reopen() const {
        // A stand that no longer exists is skipped, which lets the test that destroys stands call
        // this between its cases. Marks of selection are left alone.
        for (int32_t k = 0; k < 3; ++k)
            if (CInstance* s = StandI(k)) Set(s, var::bought, 0);
        SetGlobal(var::steal_gun, 0);
    }
    // The extra frame is needed for the last case: its report is made at the start of the frame
    // after its steps. With 22 steps that asks for 28 frames, 0 to 27, and case 21 is reported at
    // frame 27.
    std::string Go() { return Run(kFirst + steps + 1); }
};

// The player's selection marks: which tiles and stands hold 1 for it.
std::string Marks(const ShopRun& run, int32_t slot) {
    std::string out;
    for (int32_t k = 0; k < 3; ++k) {
        CInstance* t = run.TileI(k);
        CInstance* s = run.StandI(k);
        if (t && Get(t, var::selected, slot) == 1) out += "t" + Num(k);
        if (s && Get(s, var::selected, slot) == 1) out += "s" + Num(k);
    }
    return out.empty() ? "none" : out;
}

// Puts the flags and the text side by side because they change independently: leaving a tile hides
// the button and the description but leaves the last text in place.
std::string Prompt(CInstance* p) {
    if (!p) return "no player";
    return "on " + Num(Get(p, var::eagle_tile_activated)) + ", button " +
           Num(script::GetOf(int32_t(Get(p, var::take_button)), var::visible)) + ", description " +
           Num(Get(p, var::show_gun_description)) + " [" + flooritems::Text(p, var::player_item_des_text) + "]";
}

// The shop's text for a weapon and for the random offer.
std::string GunText(CInstance* by, double gun) {
    script::Value r, s;
    script::Script(by, by, r, game::row::ShopGunsList, 1, gun);
    script::Builtin(by, by, s, builtin::string, r);
    return s->Kind() == kKindString ? s->GetStringText() : "<not a text>";
}
std::string RandomText() {
    script::Value texts, r;
    script::ReadGlobal(var::lan_map.slot, *texts);
    // A tile lends itself as the instance for the built-in call. `at(0)` throws when no tile is
    // alive, so this may only be called while the shop stands.
    CInstance* any = InstanceHash::Find(gameharness::LiveInstances(kTile).at(0));
    script::Builtin(any, any, r, builtin::ds_map_find_value, texts, "random_weapon");
    return r->Kind() == kKindString ? r->GetStringText() : "<no text>";
}

// ---------------------------------------------------------------------------
// Selection and release

TEST(ShopGuns, TheTileUnderThePlayerSelectsItsStandAndOffersItsGunUntilThePlayerLeaves) {
    // The steps form one chain: what a step expects depends on the tile the player stood on before
    // it. Adding or reordering a step changes the expectations after it. Nobody presses a key
    // here, so what changes comes from standing on or leaving a tile.
    ShopRun run;
    struct Step {
        const char* what;
        int32_t tile0, tile1;  // the players' tiles, -1 off the tiles
        bool itemUnderfoot;    // an item lies at player 0's feet and held its prompt last step
        int32_t sold;          // a stand sold before the step, or -1
    };
    const Step steps[] = {
        {"player 0 onto tile 0 with no coins", 0, -1, false, -1},
        {"straight onto tile 1, the random stand", 1, -1, false, -1},
        {"off the tiles", -1, -1, false, -1},
        {"off the tiles again", -1, -1, false, -1},
        {"onto tile 2", 2, -1, false, -1},
        {"an item in reach on tile 2", 2, -1, true, -1},
        {"onto tile 0, sold", 0, -1, false, 0},
        {"both players on tile 1", 1, 1, false, -1},
        {"player 1 leaves tile 1", 1, -1, false, -1},
    };
    run.steps = int32_t(std::size(steps));
    run.stage = [&](int32_t k, CInstance* c) {
        const Step& s = steps[k];
        // Removes the item made for case 5 before case 6, so that the tile can have the prompt
        // again.
        flooritems::DestroyAll(c, flooritems::kItem);
        run.Reopen();
        for (int32_t slot = 0; slot < 2; ++slot) {
            const int32_t tile = slot == 0 ? s.tile0 : s.tile1;
            CInstance* p = run.P(slot);
            if (!p) continue;
            // Where the player stood stays: only the position moves.
            const double old = Get(p, var::old_eagle_tile), on = Get(p, var::eagle_tile_activated);
            script::Value text;
            script::Read(p, var::player_item_des_text.slot, *text);
            // Placing the player may touch the fields saved above, so they are written back
            // afterwards. Case 1 needs this: the move state must still know tile 0 as the old tile
            // in order to take its mark off when the player goes straight to tile 1.
            if (tile >= 0)
                run.OnTile(slot, tile);
            else
                run.Place(slot, kOff[0] + 30 * slot, kOff[1]);
            Set(p, var::old_eagle_tile, old);
            Set(p, var::eagle_tile_activated, on);
            script::Write(p, var::player_item_des_text.slot, *text);
            // With no coins in any step, the offers seen here cannot depend on being able to pay.
            SetGlobal(var::inv_coins, 0, slot);
        }
        // Has to follow `Reopen`, which would put the stand on sale again.
        if (s.sold >= 0) Set(run.StandI(s.sold), var::bought, 1);
        if (s.itemUnderfoot) {
            CInstance* p = run.P(0);
            // Made at the player's position after the move, so it really lies on tile 2.
            // `item_dist` is set to 1 as well, because the move state should find the item already
            // in reach.
            flooritems::MakeItem(c, flooritems::kAGun, p->x, p->y);
            Set(p, var::item_dist, 1);
        }
    };
    // Both players are reported in each line, which shows that marks are kept per slot: in case 7
    // both hold tile 1, and in case 8 player 1's mark goes while player 0's stays.
    run.look = [&](int32_t k) {
        // The run goes on in a process of its own: the texts come back as reports.
        if (k == 0 && run.StandI(0)) {
            run.harness.Report("text 2 = " + GunText(run.StandI(0), 2));
            run.harness.Report("text 16 = " + GunText(run.StandI(0), 16));
            run.harness.Report("text random = " + RandomText());
        }
        return "p0 " + Marks(run, 0) + ", " + Prompt(run.P(0)) + "; p1 " + Marks(run, 1) + ", on " +
               Num(Get(run.P(1), var::eagle_tile_activated));
    };
    const std::string out = run.Go();
    // Not const, because indexing with `[]` adds a missing key with an empty text. An absent
    // report thus arrives as "" and the check below stops the test with "no shop".
    auto lines = controllerstep::Lines(out);
    const std::string gun0 = lines["text 2"], gun2 = lines["text 16"], random = lines["text random"];
    ASSERT_NE(gun0, "") << "no shop";
    // If both guns had the same text, the expectations for stands 0 and 2 could not tell which
    // stand made the offer.
    ASSERT_NE(gun0, gun2);
    ASSERT_NE(random, "<no text>");
    // Text and visibility are separate in these lines. Cases 2 and 3 keep the random offer's text
    // with description 0, and case 6, on a sold stand, keeps the item's text: the tile and stand
    // are selected, yet nothing is offered.
    const std::map<std::string, std::string> want = {
        {"case 0", "p0 t0s0, on 1, button 1, description 1 [" + gun0 + "]; p1 none, on 0"},
        {"case 1", "p0 t1s1, on 1, button 1, description 1 [" + random + "]; p1 none, on 0"},
        {"case 2", "p0 none, on 0, button 0, description 0 [" + random + "]; p1 none, on 0"},
        {"case 3", "p0 none, on 0, button 0, description 0 [" + random + "]; p1 none, on 0"},
        {"case 4", "p0 t2s2, on 1, button 1, description 1 [" + gun2 + "]; p1 none, on 0"},
        // The item holds the prompt: the tile lets go, the item's text shows.
        {"case 5", "p0 none, on 0, button 1, description 0 [about the item at 237,160]; p1 none, on 0"},
        {"case 6", "p0 t0s0, on 1, button 0, description 0 [about the item at 237,160]; p1 none, on 0"},
        {"case 7", "p0 t1s1, on 1, button 1, description 1 [" + random + "]; p1 t1s1, on 1"},
        {"case 8", "p0 t1s1, on 1, button 1, description 1 [" + random + "]; p1 none, on 0"},
    };
    for (const auto& [key, value] : want) {
        const auto it = lines.find(key);
        // The step is found from the last character of the key, which works while case numbers
        // have one digit. The purchase test has more cases and parses the whole number instead.
        EXPECT_EQ(it == lines.end() ? "missing" : it->second, value) << key << ": " << steps[key.back() - '0'].what;
    }
}

// ---------------------------------------------------------------------------
// Buying and stealing

// One press on a tile: what the player holds before, and the run's kind.
struct Deal {
    const char* what;
    int32_t slot = 0, tile = 0;
    // Relative to the price, so the table does not depend on what the shop charges. Stand 0 costs
    // 6 here: 0 gives the player 6 coins, -1 gives 5 and turns the press into a theft, and 3 gives
    // 9, of which 3 are left.
    double coins = 0;  // added to the stand's price for the player
    double ticket = 0, crate = 0, tag = 0, bags = 0;
    // The values before the press. `tagCount` = 2 therefore makes the press the third purchase,
    // and `purchased` = 4 makes it the fifth.
    double tagCount = 0, livesMax = 4, lives = 4, purchased = 0;
    // `secondKey` presses `key_action2` in place of the usual key and makes slot 0 the keyboard
    // player, whichever slot does the pressing.
    bool enigmaWaiting = false, muttering = false, daily = false, secondKey = false;
    double drmFree = 0, steam = 1;
    double draw = -1;  // the ticket's draw
};

// Who pays, what the stands, the eagle and the counters show after a press.
std::string DealLook(const ShopRun& run, const Deal& d, double coinsBefore, double thefts, CInstance* c) {
    CInstance* p = run.P(d.slot);
    CInstance* eagle = Find(run.eagle);
    if (!p || !eagle) return "no player or eagle";
    const int32_t pn = d.slot;
    std::string stands;
    // One digit for each stand in order: "100" is a sale at stand 0 alone, "111" the theft that
    // shuts all three. A missing stand shows as "?".
    for (int32_t k = 0; k < 3; ++k) stands += run.StandI(k) ? Num(Get(run.StandI(k), var::bought)) : "?";
    std::string sounds;
    for (const std::string& s : run.sounds) {
        // Sounds 42, 43 and 44 are reported under one name, so any of them satisfies a sale.
        // Cutting the first two characters keeps the rest: "42 14 -1" becomes "chime 14 -1".
        const bool chime = s.rfind("42 ", 0) == 0 || s.rfind("43 ", 0) == 0 || s.rfind("44 ", 0) == 0;
        sounds += (sounds.empty() ? "" : ", ") + (chime ? "chime" + s.substr(2) : s);
    }
    std::string notices;
    for (const std::string& n : run.notices) notices += (notices.empty() ? "" : " ") + n;
    std::string achievements;
    for (const std::string& a : g_achievements) achievements += (achievements.empty() ? "" : " ") + a;
    const double list = GetGlobal(var::unlock_now);
    double enigmas = 0;
    // Counts the entries instead of testing for one, so a second "enigma" in the list would show
    // as 2. In case 15 it is already waiting and the sixth purchase has to leave the count at 1.
    for (double k = 0; k < script::BuiltinReal(c, c, builtin::ds_list_size, list); ++k) {
        script::Value v;
        script::Builtin(c, c, v, builtin::ds_list_find_value, list, k);
        if (v->Kind() == kKindString && std::string(v->GetStringText()) == "enigma") ++enigmas;
    }
    // The timer's exact value is not fixed: anything from 178 to 360 is written as "3-6 s", and a
    // value outside prints as its number so that the failure shows it.
    const double alarm = Get(eagle, var::delta_alarm, 0);
    // The stage put the eagle back to its idle sprite, so any other sprite now means it reacted to
    // this press. For an idle eagle the timer is not reported.
    const bool reacted = !script::Eq(Get(eagle, var::sprite_index), kIdleSprite);
    return "paid " + Num(coinsBefore - GetGlobal(var::inv_coins, pn)) + ", bought " + stands + ", steal " +
           Num(GetGlobal(var::steal_gun)) + ", gun " + Num(Get(p, var::gun)) + ", eagle " +
           (reacted ? Num(Get(eagle, var::sprite_index)) +
                          (alarm >= 178 && alarm <= 360 ? " 3-6 s" : " alarm " + Num(alarm))
                    : "idle") +
           ", sounds [" + sounds + "], stops " + Num(g_stops) + ", notices [" + notices + "], deals " +
           Num(GetGlobal(var::deals_made_counter, pn)) + ", tags " + Num(Get(p, var::tag_count)) + ", lives " +
           Num(Get(p, var::player_lives)) + "/" + Num(Get(p, var::player_lives_max)) + ", berserk " +
           Num(run.berserks) + ", purchases " + Num(GetGlobal(var::weapons_purchased, pn)) + ", enigma " +
           Num(enigmas) + ", thefts " + Num(script::GetOf(861, var::other_stat, 3) - thefts) + ", daily " +
           Num(script::GetOf(861, var::daily_score)) + ", achievements [" + achievements + "], draws " +
           Num(g_ticketDraws);
}

// Each case sets all it depends on before the press, because the cases share one run and one shop.
// The purchase itself is checked by its whole line, with the coins, stands, eagle, sounds and
// counters together.
TEST(ShopGuns, APressPaysForTheGunOrStealsItWithTheItemsAndCountersOfAPurchase) {
    // The tag cases walk along the cap of 99 lives. A tag of 2 on the third purchase turns 10 into
    // 12, and 98 into 99 with the berserk call. At 99 nothing is added and neither notice nor
    // berserk follows, and on the fourth purchase the tag does nothing.
    const Deal deals[] = {
        {.what = "coins equal to the price"},
        {.what = "one coin short at stand 2", .tile = 2, .coins = -1},
        {.what = "one coin short while the eagle mutters", .coins = -1, .muttering = true},
        {.what = "a purchase while the eagle mutters", .coins = 3, .muttering = true},
        {.what = "the ticket's draw of 32", .ticket = 1, .draw = 32},
        {.what = "the ticket's draw of 33", .ticket = 1, .draw = 33},
        {.what = "two tickets never win", .ticket = 2, .draw = 0},
        {.what = "tag of 2 at 10 on the third purchase", .tag = 2, .tagCount = 2, .livesMax = 10},
        {.what = "tag of 2 at 98", .tag = 2, .tagCount = 2, .livesMax = 98},
        {.what = "tag of 2 at 99", .tag = 2, .tagCount = 2, .livesMax = 99},
        {.what = "tag of 2 on the fourth purchase", .tag = 2, .tagCount = 3, .livesMax = 10},
        {.what = "the third purchase without a tag", .tagCount = 2},
        {.what = "two gift bags at 3 of 4", .bags = 2, .livesMax = 4, .lives = 3},
        {.what = "a gift bag at full lives", .bags = 1},
        {.what = "the fifth purchase", .purchased = 4},
        {.what = "the sixth purchase, enigma waiting", .purchased = 5, .enigmaWaiting = true},
        {.what = "a daily run", .daily = true},
        {.what = "the keyboard player's second key", .secondKey = true},
        {.what = "another player's second key", .slot = 1, .secondKey = true},
        {.what = "the third purchase in a build without Steam", .tagCount = 2, .drmFree = 1},
        {.what = "a theft with Steam down", .coins = -1, .steam = 0},
        // Last: the stand offers another gun from then on.
        {.what = "the crate", .crate = 1},
    };
    ShopRun run;
    run.steps = int32_t(std::size(deals));
    // The expectations name cases by their place in the table, and case 21 has to be the crate. A
    // deal added in the middle would shift the keys after it.
    ASSERT_EQ(run.steps, 22);
    // Written by the stage and read by `look` one frame later, so both lambdas capture them by
    // reference.
    double coinsBefore = 0, thefts = 0;
    run.stage = [&](int32_t k, CInstance* c) {
        const Deal& d = deals[k];
        // Clears the gun shown by the previous case's purchase or theft.
        flooritems::DestroyAll(c, game::object::o_gun_view);
        run.Reopen();
        // Both players are parked first and then the one who presses is moved, so the other cannot
        // stay on a tile from the case before.
        for (int32_t slot = 0; slot < 2; ++slot) run.Place(slot, kOff[0] + 30 * slot, kOff[1]);
        run.OnTile(d.slot, d.tile);
        CInstance* p = run.P(d.slot);
        CInstance* stand = run.StandI(d.tile);
        if (!p || !stand) return;
        const int32_t pn = d.slot;
        // The price is read for the slot that presses, since the stand keeps one for each player.
        // The sum is remembered because the report gives what was paid as the difference.
        coinsBefore = Get(stand, var::gun_price, pn) + d.coins;
        SetGlobal(var::inv_coins, coinsBefore, pn);
        SetGlobal(var::inv_lottery_ticket, d.ticket, pn);
        SetGlobal(var::inv_crate, d.crate, pn);
        SetGlobal(var::inv_tag, d.tag, pn);
        SetGlobal(var::inv_gift_bag, d.bags, pn);
        SetGlobal(var::deals_made_counter, 0, pn);
        SetGlobal(var::weapons_purchased, d.purchased, pn);
        Set(p, var::tag_count, d.tagCount);
        // Must come after the placement above, which writes 4 of 4 lives.
        Set(p, var::player_lives_max, d.livesMax);
        Set(p, var::player_lives, d.lives);
        const double list = GetGlobal(var::unlock_now);
        // Emptied before the waiting entry is added, or the "enigma" earned in case 14 would still
        // be counted in the later cases.
        script::BuiltinReal(c, c, builtin::ds_list_clear, list);
        if (d.enigmaWaiting) script::BuiltinReal(c, c, builtin::ds_list_add, list, "enigma");
        SetGlobal(var::run, d.daily ? 2 : 0);
        script::SetOf(861, var::daily_score, 0);
        script::SetOf(861, var::daily_mp, 2, pn);
        // This counter keeps growing over the run, so its value before the press is kept and a
        // single theft reads as 1.
        thefts = script::GetOf(861, var::other_stat, 3);
        if (CInstance* eagle = Find(run.eagle)) {
            // Without this the sprite of the last sale or theft would still be up, and a press
            // that got no reaction would look like one that did.
            Set(eagle, var::sprite_index, kIdleSprite);
            Set(eagle, var::image_index, 3);
        }
        g_muttering = d.muttering ? 1 : 0;
        SetGlobal(var::drm_free, d.drmFree);
        g_steamUp = d.steam;
        if (d.secondKey) {
            // Slot 0 stays the keyboard player even when slot 1 presses. Case 17 buys with the
            // second key, while in case 18 player 1's second key pays nothing, sells nothing and
            // leaves the eagle idle.
            SetGlobal(var::with_keyboard, 0);
            Set(p, var::key_action2, 1);
        } else {
            run.Press(d.slot);
        }
        // The chosen draw counts only if the game asks for it: 32 makes the gun free and 33 does
        // not. The case with two tickets sets 0, which is below both, yet pays in full because no
        // draw is made.
        g_ticketDraw = d.draw;
    };
    run.look = [&](int32_t k) {
        CInstance* c = controllerstep::Controller();
        std::string line = DealLook(run, deals[k], coinsBefore, thefts, c);
        // The crate's restock: the stand takes the new offer in its own step.
        if (deals[k].crate > 0 && run.StandI(0)) {
            std::string calls;
            for (const std::string& r : run.reassigns) calls += (calls.empty() ? "" : "; ") + r;
            // The new offer is random, so it is only compared with gun 2, the one just sold.
            // `new_weapon` is read from the stand itself to show that it was told of the change.
            const double offer = GetGlobal(var::shop_select_gun);
            line += ", restock [" + calls + "] -> offer " + (script::Eq(offer, 2) ? "the same gun" : "another gun") +
                    ", asked " + Num(Get(run.StandI(0), var::new_weapon));
        }
        return line;
    };
    const auto lines = controllerstep::Lines(run.Go());
    // Every case the same but for what it says: a sale of stand 0's gun 2.
    const auto sale = [](const std::string& paid, const std::string& rest) {
        return "paid " + paid + ", bought 100, steal 0, gun 2, eagle 636 3-6 s, sounds [chime 14 -1], " + rest;
    };
    // The counters after one ordinary purchase by a player who had none before.
    const std::string plain = "deals 1, tags 1, lives 4/4, berserk 0, purchases 1, enigma 0, thefts 0, daily 0";
    const std::map<std::string, std::string> want = {
        {"case 0", sale("6", "stops 0, notices [], " + plain + ", achievements []")},
        {"case 1", "paid 0, bought 111, steal 1, gun 16, eagle 637 3-6 s, sounds [60 14 -1], stops 0, notices [], "
                   "deals 0, tags 0, lives 4/4, berserk 0, purchases 0, enigma 0, thefts 1, daily 0, "
                   "achievements [ach_thief]"},
        {"case 2", "paid 0, bought 111, steal 1, gun 2, eagle 637 3-6 s, sounds [60 14 -1], stops 1, notices [], "
                   "deals 0, tags 0, lives 4/4, berserk 0, purchases 0, enigma 0, thefts 1, daily 0, "
                   "achievements [ach_thief]"},
        {"case 3", sale("6", "stops 1, notices [], " + plain + ", achievements []")},
        {"case 4", sale("0", "stops 0, notices [2502], " + plain + ", achievements []")},
        {"case 5", sale("6", "stops 0, notices [], " + plain + ", achievements []")},
        {"case 6", sale("6", "stops 0, notices [], " + plain + ", achievements []")},
        {"case 7", sale("6", "stops 0, notices [2634], deals 1, tags 3, lives 4/12, berserk 0, purchases 1, enigma 0, "
                             "thefts 0, daily 0, achievements [ach_shopping_spree]")},
        {"case 8", sale("6", "stops 0, notices [2634], deals 1, tags 3, lives 4/99, berserk 1, purchases 1, enigma 0, "
                             "thefts 0, daily 0, achievements [ach_berserk ach_shopping_spree]")},
        {"case 9", sale("6", "stops 0, notices [], deals 1, tags 3, lives 4/99, berserk 0, purchases 1, enigma 0, "
                             "thefts 0, daily 0, achievements [ach_shopping_spree]")},
        {"case 10", sale("6", "stops 0, notices [], deals 1, tags 4, lives 4/10, berserk 0, purchases 1, enigma 0, "
                              "thefts 0, daily 0, achievements []")},
        {"case 11", sale("6", "stops 0, notices [], deals 1, tags 3, lives 4/4, berserk 0, purchases 1, enigma 0, "
                              "thefts 0, daily 0, achievements [ach_shopping_spree]")},
        {"case 12", sale("6", "stops 0, notices [2658], deals 1, tags 1, lives 4/4, berserk 0, purchases 1, enigma 0, "
                              "thefts 0, daily 0, achievements []")},
        {"case 13", sale("6", "stops 0, notices [], " + plain + ", achievements []")},
        {"case 14", sale("6", "stops 0, notices [], deals 1, tags 1, lives 4/4, berserk 0, purchases 5, enigma 1, "
                              "thefts 0, daily 0, achievements []")},
        {"case 15", sale("6", "stops 0, notices [], deals 1, tags 1, lives 4/4, berserk 0, purchases 6, enigma 1, "
                              "thefts 0, daily 0, achievements []")},
        {"case 16", sale("6", "stops 0, notices [], deals 1, tags 1, lives 4/4, berserk 0, purchases 1, enigma 0, "
                              "thefts 0, daily 60, achievements []")},
        {"case 17", sale("6", "stops 0, notices [], " + plain + ", achievements []")},
        {"case 18", "paid 0, bought 000, steal 0, gun 0, eagle idle, sounds [], stops 0, notices [], deals 0, tags 0, "
                    "lives 4/4, berserk 0, purchases 0, enigma 0, thefts 0, daily 0, achievements []"},
        {"case 21", "paid 6, bought 000, steal 0, gun 2, eagle 636 3-6 s, sounds [chime 14 -1], stops 0, notices "
                    "[2698], " + plain +
                        ", achievements [], restock [0 2 by the generator] -> offer another gun, asked 1"},
        {"case 19", sale("6", "stops 0, notices [], deals 1, tags 3, lives 4/4, berserk 0, purchases 1, enigma 0, "
                              "thefts 0, daily 0, achievements []")},
        {"case 20", "paid 0, bought 111, steal 1, gun 2, eagle 637 3-6 s, sounds [60 14 -1], stops 0, notices [], "
                    "deals 0, tags 0, lives 4/4, berserk 0, purchases 0, enigma 0, thefts 1, daily 0, achievements []"},
    };
    for (const auto& [key, value] : want) {
        // "case " is five characters long, so the rest of the key is the number, with one digit or
        // two.
        const int32_t k = std::stoi(key.substr(5));
        // Only a player holding one ticket draws for it.
        std::string expected = value;
        // The draw count goes right after the bracket that closes the achievements, not at the
        // end, because the crate's line carries its restock text after it.
        const size_t at = expected.find(']', expected.find("achievements ["));
        // Exactly one ticket leads to a draw. Case 6 holds two and expects 0.
        expected.insert(at + 1, script::Eq(deals[k].ticket, 1) ? ", draws 1" : ", draws 0");
        const auto it = lines.find(key);
        EXPECT_EQ(it == lines.end() ? "missing" : it->second, expected) << key << ": " << deals[k].what;
    }
}

// ---------------------------------------------------------------------------
// The gun to hand

struct Take {
    const char* what;
    int32_t tile = 1;
    bool steal = false;
    double story = 0, countBefore = 0, cell = 1;
    bool switchWaiting = false;
};

// Follows the gun from the stand into the player's hands, for paid and stolen ones alike. The last
// case is meant to end the run with a runtime error, so it has no line of its own in the
// expectations.
TEST(ShopGuns, TheGunTakenIsTheStandsOrARandomOneCountedWhenPaidAndStartsWithAFullMagazine) {
    const Take takes[] = {
        {.what = "a paid random weapon"},
        {.what = "the second paid random weapon, the switch locked", .countBefore = 1},
        {.what = "the third, the switch already waiting", .countBefore = 2, .switchWaiting = true},
        {.what = "the second with the switch's log entry open", .countBefore = 1, .cell = 0},
        {.what = "a stolen random weapon", .steal = true, .countBefore = 1},
        {.what = "gun 16 stolen mid-burst", .tile = 2, .steal = true},
        {.what = "gun 2 bought mid-burst", .tile = 0},
        // Last: a third hero (a story the join never makes) reads past the
        // count's two entries, the runtime's error.
        {.what = "a third hero's paid random weapon", .story = 2, .countBefore = 0},
    };
    ShopRun run;
    run.steps = int32_t(std::size(takes));
    double logBefore = 0;
    // Sums row 3 over its 80 places, because the drawn gun is not known beforehand. Whichever one
    // it is, the total has to grow by 1.
    const auto logTotal = [](CInstance* c) {
        double sum = 0;
        for (int32_t k = 0; k < 80; ++k) sum += Get(c, var::col_count, script::Element(3, k));
        return sum;
    };
    // Counts how often the entry is in the list, so that adding it a second time would show as 2.
    // Case 2 starts with it waiting and must stay at 1.
    const auto switches = [](CInstance* c) {
        const double list = GetGlobal(var::unlock_now);
        int32_t n = 0;
        for (double k = 0; k < script::BuiltinReal(c, c, builtin::ds_list_size, list); ++k) {
            script::Value v;
            script::Builtin(c, c, v, builtin::ds_list_find_value, list, k);
            if (v->Kind() == kKindString && std::string(v->GetStringText()) == "switch_ab") ++n;
        }
        return n;
    };
    run.stage = [&](int32_t k, CInstance* c) {
        const Take& t = takes[k];
        flooritems::DestroyAll(c, game::object::o_gun_view);
        run.Reopen();
        for (int32_t slot = 0; slot < 2; ++slot) run.Place(slot, kOff[0] + 30 * slot, kOff[1]);
        run.OnTile(0, t.tile);
        CInstance* p = run.P(0);
        CInstance* stand = run.StandI(t.tile);
        if (!p || !stand) return;
        // The exact price for a purchase, one coin less for a theft.
        SetGlobal(var::inv_coins, Get(stand, var::gun_price, 0) - (t.steal ? 1 : 0), 0);
        // With these four at 0, no free gun, restock, extra lives or healing can mix with what is
        // checked here.
        for (const VariableRefEntry* v : {&var::inv_lottery_ticket, &var::inv_crate, &var::inv_tag, &var::inv_gift_bag})
            SetGlobal(*v, 0, 0);
        Set(p, var::story_id, t.story);
        // The count has the first two places' entries only.
        for (int32_t s = 0; s < 2; ++s) SetGlobal(var::random_weapon_count, s == t.story ? t.countBefore : 7, s);
        const double list = GetGlobal(var::unlock_now);
        script::BuiltinReal(c, c, builtin::ds_list_clear, list);
        if (t.switchWaiting) script::BuiltinReal(c, c, builtin::ds_list_add, list, "switch_ab");
        script::Value grid, r;
        script::ReadGlobal(var::log_locked.slot, *grid);
        // Rewritten in each case so that an earlier one cannot decide it. The second paid random
        // weapon queues the switch when this is 1 (case 1) and leaves the list empty when it is 0
        // (case 3).
        script::Builtin(c, c, r, builtin::ds_grid_set, grid, 2, 13, t.cell);
        // The held gun two bullets into its magazine, the shake and the shop's flag as they were.
        script::SetOf(int32_t(Get(p, var::player_gun)), var::bullets, 2);
        SetGlobal(var::ss_amp, 0);
        SetGlobal(var::ss_f, 0);
        // Starts at 1 because the press is expected to clear it; from 0 the check would prove
        // nothing.
        SetGlobal(var::shop_do_nothing, 1);
        // Taken just before the press, so the increase covers this case's steps.
        logBefore = logTotal(c);
        run.Press(0);
    };
    run.look = [&](int32_t k) {
        CInstance* c = controllerstep::Controller();
        CInstance* p = run.P(0);
        CInstance* gun = p ? Find(Get(p, var::player_gun)) : nullptr;
        const std::vector<int32_t> views = gameharness::LiveInstances(game::object::o_gun_view);
        // The stage destroyed the earlier views, so exactly one must exist and it must come from
        // this press. Two views, or none, are reported instead of measured.
        if (!c || !p || !gun || views.size() != 1) return std::string("no player, gun or single view");
        CInstance* view = InstanceHash::Find(views[0]);
        const double g = Get(p, var::gun);
        std::string counts;
        for (int32_t s = 0; s < 4; ++s)
            counts += (s ? " " : "") + Num(gametest::GlobalElementOr0(var::random_weapon_count, s));
        // A gun from the random stand is only checked to lie between 0 and 56 and is then written
        // as "drawn". At the other stands the number itself has to match.
        return "gun " + (g >= 0 && g <= 56 ? (takes[k].tile == 1 ? std::string("drawn") : Num(g)) : "bad " + Num(g)) +
               ", counts " + counts + ", switch " + Num(switches(c)) + ", bullets " + Num(Get(gun, var::bullets)) +
               ", view " + Num(view->x - p->x) + " " + Num(view->y - p->y) + " " + Num(view->depth) +
               (script::Eq(Get(view, var::sprite_index), Get(gun, var::outline)) ? " outline" : " other") + ", log +" +
               Num(logTotal(c) - logBefore) + ", shake " + Num(GetGlobal(var::ss_amp)) + " " +
               Num(GetGlobal(var::ss_f)) +
               ", do nothing " + Num(GetGlobal(var::shop_do_nothing));
    };
    // Used in place of `Go` because the last case stops with a runtime error, whose text comes
    // back here.
    const std::string said = run.RunToItsError(ShopRun::kFirst + run.steps + 1);
    // The third hero's story is 2, and the count has entries 0 and 1, so reading entry 2 is past
    // the largest index of 1. The second check ties the error to the move state.
    EXPECT_NE(said.find("second index out of bounds request 0,2 maximum size is 1"), std::string::npos) << said;
    EXPECT_NE(said.find("called from - tsl_Script_PlayerMoveState"), std::string::npos) << said;
    // The reports made before the error are still in the harness, so cases 0 to 6 can be compared
    // as usual.
    const auto lines = controllerstep::Lines(run.harness.report);
    // The shake has faded once since it started at 2.
    const std::string tail = ", bullets 0, view 0 -13 -5000 outline, log +1, shake 1.8 0.2, do nothing 0";
    // Paid random weapons raise the first count by 1. The stolen one in case 4 leaves it at 1, and
    // the guns from stands 0 and 2 leave it at 0.
    const std::map<std::string, std::string> want = {
        {"case 0", "gun drawn, counts 1 7 0 0, switch 0" + tail},
        {"case 1", "gun drawn, counts 2 7 0 0, switch 1" + tail},
        {"case 2", "gun drawn, counts 3 7 0 0, switch 1" + tail},
        {"case 3", "gun drawn, counts 2 7 0 0, switch 0" + tail},
        {"case 4", "gun drawn, counts 1 7 0 0, switch 0" + tail},
        {"case 5", "gun 16, counts 0 7 0 0, switch 0" + tail},
        {"case 6", "gun 2, counts 0 7 0 0, switch 0" + tail},
    };
    for (const auto& [key, value] : want) {
        const auto it = lines.find(key);
        EXPECT_EQ(it == lines.end() ? "missing" : it->second, value)
            << key << ": " << takes[std::stoi(key.substr(5))].what;
    }
}

// ---------------------------------------------------------------------------
// What may be gone

// A tile, a stand or the eagle swept away under a player is never read.
TEST(ShopGuns, ATileStandOrEagleThatWentIsNeitherReadNorWritten) {
    // The cases build on each other, since what is swept away stays away. Case 4 has no sweep of
    // its own because stand 1 and the eagle already went in cases 2 and 3.
    struct Gone {
        const char* what;
        int32_t tile;  // where player 0 stands, -1 off the tiles
        bool press;
        // A plain function pointer, so the lambdas in the table cannot capture and get the run as
        // a parameter. Null means nothing is destroyed.
        void (*sweep)(ShopRun& run, CInstance* c);
    };
    const Gone steps[] = {
        {"onto tile 0", 0, false, nullptr},
        {"off the tiles, tile 0 gone", -1, false, [](ShopRun& run, CInstance* c) {
             script::BuiltinReal(c, c, builtin::instance_destroy, run.tiles[0]);
         }},
        {"a press on tile 1, its stand gone", 1, true, [](ShopRun& run, CInstance* c) {
             script::BuiltinReal(c, c, builtin::instance_destroy, run.stands[1]);
         }},
        {"a purchase at tile 2, the eagle gone", 2, true, [](ShopRun& run, CInstance* c) {
             script::BuiltinReal(c, c, builtin::instance_destroy, run.eagle);
         }},
        {"a theft at tile 2, stand 1 and the eagle gone", 2, true, nullptr},
    };
    ShopRun run;
    run.steps = int32_t(std::size(steps));
    run.stage = [&](int32_t k, CInstance* c) {
        const Gone& g = steps[k];
        flooritems::DestroyAll(c, game::object::o_gun_view);
        // Destroys before the step runs, while the player's remembered tile still points to what
        // is now gone.
        if (g.sweep) g.sweep(run, c);
        // Comes after the sweep and touches only the stands that are left.
        run.Reopen();
        CInstance* p = run.P(0);
        if (!p) return;
        // Kept across the placement, as in the selection test. In case 1 the old tile is the very
        // tile that was destroyed, and the step has to cope with that id.
        const double old = Get(p, var::old_eagle_tile), on = Get(p, var::eagle_tile_activated);
        if (g.tile >= 0 && run.TileI(g.tile))
            run.OnTile(0, g.tile);
        else
            run.Place(0, kOff[0], kOff[1]);
        Set(p, var::old_eagle_tile, old);
        Set(p, var::eagle_tile_activated, on);
        // Empty hands before each press, so gun 16 in case 4 must come from the theft and not from
        // case 3's purchase.
        Set(p, var::gun, 0);
        CInstance* stand = run.StandI(2);
        // Stand 2's price is used in every case, whichever tile the player is on. It is 5 here, so
        // the player has 5 coins, and 4 in case 4 to make the press a theft.
        SetGlobal(var::inv_coins, stand ? Get(stand, var::gun_price, 0) - (k == 4 ? 1 : 0) : 0, 0);
        if (g.press) run.Press(0);
    };
    run.look = [&](int32_t) {
        CInstance* p = run.P(0);
        std::string stands;
        // A stand that is gone shows as "-". In case 4 "1-1" says that the theft shut the two that
        // remain.
        for (int32_t k = 0; k < 3; ++k) stands += run.StandI(k) ? Num(Get(run.StandI(k), var::bought)) : "-";
        return "p0 " + Marks(run, 0) + ", on " + Num(Get(p, var::eagle_tile_activated)) + ", button " +
               Num(script::GetOf(int32_t(Get(p, var::take_button)), var::visible)) + ", gun " + Num(Get(p, var::gun)) +
               ", coins " + Num(GetGlobal(var::inv_coins, 0)) + ", stands " + stands + ", sounds " +
               Num(double(run.sounds.size())) + ", steal " + Num(GetGlobal(var::steal_gun));
    };
    const auto lines = controllerstep::Lines(run.Go());
    EXPECT_EQ(lines.count("error"), 0u);
    // The mark on stand 0 stays in all the later lines because its tile went in case 1. Cases 3
    // and 4 still play their one sound and hand over gun 16 with no eagle to react, and the press
    // in case 2 takes no coins.
    const std::map<std::string, std::string> want = {
        {"case 0", "p0 t0s0, on 1, button 1, gun 0, coins 5, stands 000, sounds 0, steal 0"},
        // The tile that went no longer says which stand was its own: that
        // stand keeps the mark (a swept shop sweeps its stands as well).
        {"case 1", "p0 s0, on 0, button 0, gun 0, coins 5, stands 000, sounds 0, steal 0"},
        {"case 2", "p0 s0t1, on 1, button 0, gun 0, coins 5, stands 0-0, sounds 0, steal 0"},
        {"case 3", "p0 s0t2s2, on 1, button 1, gun 16, coins 0, stands 0-1, sounds 1, steal 0"},
        {"case 4", "p0 s0t2s2, on 1, button 1, gun 16, coins 4, stands 1-1, sounds 1, steal 1"},
    };
    for (const auto& [key, value] : want) {
        const auto it = lines.find(key);
        EXPECT_EQ(it == lines.end() ? "missing" : it->second, value) << key << ": " << steps[key.back() - '0'].what;
    }
}

}  // namespace shop_move_guns
