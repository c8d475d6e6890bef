// The move state's taking of a floor item in a running level: the take key,
// the item's action, the gun view, the artefact records and rewards, the
// sounds, and the item and its shadow gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/items/ItemCatalogue.h"
#include "tests/game/items/FloorItemSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace floor_items_take {

using namespace flooritems;
namespace builtin = game::builtin;

// Stages one floor-item take per game step and compares what the step left behind, as text, with
// text worked out from the case. In each test the stage callback resets the level with Fresh,
// writes the globals, lays an item on a player and presses the take key; the look callback then
// reads the result once the step has run. TakeRun notes sounds, notices, loot requests and
// achievements on the way, and Fresh empties those notes so that cases do not run into each other.
// The first test covers the number classes, the second the artefact rewards, the third two players
// in one step. Because a laid item is usually destroyed by the take, its ids and looks are noted
// in a Laid beforehand.
constexpr int32_t kParticles = game::object::o_artefact_particles;
constexpr int32_t kCoin = game::object::o_coin, kKey = game::object::o_key, kHearth = game::object::o_hearth;
// Kept apart from the -99 that Cell gives for a row outside the grid, so a result text tells "the
// cell was left alone" from "there is no such cell".
constexpr double kMarker = -7;  // a grid cell no take wrote
// A far item keeps one o_item stepping after the players, so that the look
// comes before anything the take made has stepped.
constexpr double kFarX = 40, kFarY = 250;

// Passes `by` as both self and other and casts each argument to double, so integer and double
// arguments can be mixed freely. Text cannot go through here; CallText takes it.
template <typename... A>
double Call(CInstance* by, const BuiltinRefEntry& f, A... args) {
    return script::BuiltinReal(by, by, f, double(args)...);
}
double CallText(CInstance* by, const BuiltinRefEntry& f, double list, const char* text) {
    return script::BuiltinReal(by, by, f, list, text);
}

// An item of `number` at (x, y) with what its creation gives that number
// (single flag, weight, looks by its key): made through the creators' gun
// path, which lays whatever number it is given and draws on no pool. Lying
// still; its id, or -1.
double LayItem(CInstance* c, double number, double x, double y) {
    // The number goes in as the gun argument whatever its class, so items, abilities and artefacts
    // are laid the same way and no random pool decides what lies there.
    const double id = itemtest::MakePickup(c, itemtest::kKindGun, x, y, number);
    // Creation may leave the item moving. With kick, speed and direction at zero it stays on the
    // spot where the player stands, so the take finds it within reach.
    if (CInstance* i = Find(id))
        for (const VariableRefEntry* v : {&var::kick_off, &var::spd, &var::dir}) Set(i, *v, 0);
    return id;
}

// Three ids share one name, so an expected text holds whichever of the three was played. Other ids
// print as plain numbers, which is why the gun and ability sounds appear as 414 and 415 in the
// expected texts.
std::string SoundName(double s) {
    if (s >= 380 && s <= 382) return "item chime";
    if (s >= 383 && s <= 385) return "artefact chime";
    return Num(s);
}

// A list's entries as a text.
std::string ListText(CInstance* by, double list) {
    // Strings are copied as they are and numbers go through Num, so a list of unlock names and a
    // list of item numbers can both be compared as text. Entries are parted by one space, and an
    // empty list gives an empty text.
    std::string out;
    const int32_t n = int32_t(Call(by, builtin::ds_list_size, list));
    for (int32_t i = 0; i < n; ++i) {
        script::Value v;
        script::Builtin(by, by, v, builtin::ds_list_find_value, list, i);
        out += (i ? " " : "") + (v->Kind() == kKindString ? std::string(v->GetStringText()) : Num(v.Real()));
    }
    return out;
}
// Clears before adding, so the list ends up holding exactly `entries` in that order, and an empty
// vector just empties it. The list keeps its handle, so the global that refers to it need not be
// set again.
void FillList(CInstance* by, double list, const std::vector<double>& entries) {
    Call(by, builtin::ds_list_clear, list);
    for (double e : entries) Call(by, builtin::ds_list_add, list, e);
}

// What the item was as it lay, noted before the step.
struct Laid {
    // The defaults stand when no item was found. An id of -1 then matches no laid item in the
    // later checks.
    double id = -1, shadow = -1, depth = 0, outline = 0;
};
// Must run between laying the item and the step: a successful take destroys the instance, and its
// shadow id and outline sprite could not be read from it afterwards.
Laid Note(double id) {
    Laid l;
    l.id = id;
    if (CInstance* i = Find(id)) {
        l.shadow = Get(i, var::shadow);
        l.depth = Get(i, var::depth);
        l.outline = Get(i, var::outline_sprite);
    }
    return l;
}

// The achievements set, with Steam answering as a case says.
inline double g_steamUp = 1;
// Names in the order they were set. Repeats are kept, so an achievement set twice in one take
// would show twice in the result.
inline std::vector<std::string> g_achievements;
// Stands in for the Steam query. The result is released and reset before the number is written, so
// nothing it held before is leaked or mixed in.
inline void SteamInitialised(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.Free();
    result.InitUnset();
    result.SetReal(g_steamUp);
}
// Notes the name if the first argument is a string and answers 1 in either case, so the caller
// sees success and no real Steam client is touched.
inline void SetAchievement(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0 && args[0].Kind() == kKindString) g_achievements.push_back(args[0].GetStringText());
    result.Free();
    result.InitUnset();
    result.SetReal(1);
}

// The floor-item run with what a take calls noted: the sounds (by name,
// priority, pitch), the notices (side:picture for time) and the loot asked
// for; Steam answers as g_steamUp says.
struct TakeRun : FloorRun {
    // One text per call, in call order, so both an extra sound and a wrong order make a case fail.
    std::vector<std::string> sounds, notices;
    std::vector<std::vector<double>> loot;
    // The watchers capture `this`, so a TakeRun has to stay at the address where it was built for
    // as long as its harness runs: it must not be copied or moved after construction.
    TakeRun() {
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string s;
            // Only the first three arguments are written. An artefact's sound thus reads "artefact
            // chime 10 -1": the folded name, then priority and pitch.
            for (int i = 0; i < argc && i < 3; ++i) {
                const double a = ScriptValue_ToReal(*args[i]);
                s += (i ? " " : "") + (i == 0 ? SoundName(a) : Num(a));
            }
            sounds.push_back(s);
        });
        harness.WatchScript(game::row::SendToItemsEffect, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string n;
            for (int i = 0; i < argc; ++i) n += (i ? " " : "") + Num(ScriptValue_ToReal(*args[i]));
            notices.push_back(n);
        });
        harness.WatchScript(game::row::DropLoot, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::vector<double> call;
            // A null argument is written as -99999 instead of being skipped, so the later
            // arguments keep their positions. The reward test relies on this when it looks at
            // entries 6 and 10.
            for (int i = 0; i < argc; ++i) call.push_back(args[i] ? ScriptValue_ToReal(*args[i]) : -99999);
            loot.push_back(std::move(call));
        });
        harness.WatchEvent(game::event::o_item_Step_0, [held = dtr](CInstance*, CInstance*) {
            script::SetGlobal(var::dtr, *held);
        });
        // Both Steam builtins are replaced during set-up, before any case is staged, so the
        // outcome depends on g_steamUp and not on the machine the test runs on.
        setUp = [](int32_t, CInstance*) {
            controllerstep::Replace("steam_initialised", SteamInitialised);
            controllerstep::Replace("steam_set_achievement", SetAchievement);
        };
    }
    // Both players ready at their places, nothing the last step made left
    // over, the notes cleared; the far item laid.
    void Fresh(CInstance* c) {
        // Items are among the things destroyed, so a stage must call Fresh before it lays its own
        // item; one laid earlier would be lost.
        for (int32_t object : {kItem, kGunView, kParticles, kCoin, kKey, kHearth}) DestroyAll(c, object);
        for (int32_t s = 0; s < 2; ++s)
            if (CInstance* p = P(s)) ReadyPlayer(p, kX + kApart * s, kY);
        // Cleared after the destruction and the readying of the players, so anything those steps
        // set off is not counted as the take's doing.
        sounds.clear();
        notices.clear();
        loot.clear();
        g_achievements.clear();
        // Laid last, since the sweep above would remove it too.
        LayItem(c, kAGun, kFarX, kFarY);
    }
    // The gun views standing, as "x,y depth d sprite s" (s "outline" for the
    // item's outline sprite).
    std::string Views(const Laid& laid) const {
        // The sprite is compared with the outline noted before the take, so the expected text can
        // say "outline" without knowing the sprite number of each item. Two views would be joined
        // by "; ", so a doubled view shows up as a mismatch.
        std::string out;
        for (int32_t id : gameharness::LiveInstances(kGunView)) {
            CInstance* v = InstanceHash::Find(id);
            const double sprite = Get(v, var::sprite_index);
            out += (out.empty() ? "" : "; ") + Num(Get(v, var::x)) + "," + Num(Get(v, var::y)) + " depth " +
                   Num(Get(v, var::depth)) + " sprite " + (sprite == laid.outline ? "outline" : Num(sprite));
        }
        return out;
    }
    // The artefact particles standing, as "player p at x,y depth d".
    static std::string Particles() {
        // Prints the player number the particles carry, which is not the taker's number: the
        // expected texts derive it from who holds the first screen place.
        std::string out;
        for (int32_t id : gameharness::LiveInstances(kParticles)) {
            CInstance* q = InstanceHash::Find(id);
            out += (out.empty() ? "" : "; ") + std::string("player ") + Num(Get(q, var::player)) + " at " +
                   Num(Get(q, var::x)) + "," + Num(Get(q, var::y)) + " depth " + Num(Get(q, var::depth));
        }
        return out;
    }
    static std::string Joined(const std::vector<std::string>& v) {
        std::string out;
        for (const std::string& s : v) out += (out.empty() ? "" : "; ") + s;
        return out;
    }
};

// The column is the player and the row is the count of finds before the take. A row outside 0 to
// rows - 1 gives -99 without touching the grid, so the cases past the last row can be read in the
// same way as the others.
double Cell(CInstance* by, const VariableRefEntry& grid, int32_t column, double row, double rows) {
    if (row < 0 || row >= rows) return -99;
    return Call(by, builtin::ds_grid_get, GetGlobal(grid), column, row);
}
// Writes the marker where the take would write, so a leftover from an earlier case cannot pass for
// a fresh record. Rows outside the grid are skipped, matching Cell.
void MarkCell(CInstance* by, const VariableRefEntry& grid, int32_t column, double row, double rows) {
    if (row >= 0 && row < rows) Call(by, builtin::ds_grid_set, GetGlobal(grid), column, row, kMarker);
}

// The last valid rows are 899 and 8999. A found count of 900 items or 9000 artefacts is therefore
// the first that has no row to go to, and the edge cases use just those counts.
constexpr double kItemRows = 900, kArtefactRows = 9000;

// What a taker's prompt and the taken item show after the step.
std::string After(CInstance* p, const Laid& laid) {
    // Button and text are instances of their own that the player refers to by id, so their
    // visibility is read through those ids and not from the player.
    return std::string("item ") + (Exists(p, laid.id) ? "there" : "gone") + ", shadow " +
           (Exists(p, laid.shadow) ? "there" : "gone") + ", old " + Num(Get(p, var::nearest_item_old)) + ", button " +
           Num(GetOf(int32_t(Get(p, var::take_button)), var::visible)) + ", text " +
           Num(GetOf(int32_t(Get(p, var::take_button_text)), var::visible)) + ", dist " + Num(Get(p, var::item_dist));
}
// What a taker shows after a successful take: the prompt is hidden and the remembered item is
// forgotten (-1), while item_dist still reads 1.
const std::string kTakenAfter = "item gone, shadow gone, old -1, button 0, text 0, dist 1";

// ---------------------------------------------------------------------------
// Each class: the action, the view, its record, the level's count, its sound

struct ClassCase {
    // The found counts and inLevel are the values before the take. The found counts also name the
    // row the take should fill.
    double number;
    int32_t taker;
    double itemsFound, artefactsFound, inLevel;
};

// Each case checks its own class's effects and the absence of the others'. Both players take in
// turn, so a record written to the wrong column is noticed.
TEST(FloorItemTake, EachClassIsAppliedShownRecordedCountedSoundedAndRemoved) {
    const ClassCase cases[] = {
        {20, 0, 0, 0, 0},          // an item, the first of its taker
        {599, 1, 3, 0, 2},         // the last number of the items
        {600, 0, 2, 1, 1},         // a gun
        {656, 1, 0, 0, 3},
        {799, 0, 1, 0, 0},         // the last number of the guns
        {800, 1, 4, 2, 2},         // an ability
        {999, 0, 0, 0, 1},         // the last number of the abilities
        {1000, 0, 5, 0, 0},        // an artefact, the first of its taker
        {1074, 1, 0, 6, 4},
        {35, 0, 900, 0, 1},        // an item past the list's last row: refused, counted
        {1004, 1, 0, 9000, 0},     // an artefact past the grid's last row: refused, counted
    };
    TakeRun run;
    run.steps = int32_t(std::size(cases));
    Laid laid;
    run.stage = [&](int32_t k, CInstance* c) {
        const ClassCase& t = cases[k];
        run.Fresh(c);
        CInstance* p = run.P(t.taker);
        CInstance* other = run.P(1 - t.taker);
        if (!p || !other) return;
        SetGlobal(var::list_items_found, t.itemsFound, t.taker);
        SetGlobal(var::artefacts_found, t.artefactsFound, t.taker);
        // Both grids are marked though at most one is written, so that a gun or an ability, which
        // belongs in neither, is shown to leave both cells at -7.
        MarkCell(c, var::list_items_grid, t.taker, t.itemsFound, kItemRows);
        MarkCell(c, var::artefacts_grid, t.taker, t.artefactsFound, kArtefactRows);
        SetGlobal(var::artefacts_in_level, t.inLevel);
        // The two reward items are off for both players, so no extra coins, loot or notices come
        // into a test about the classes.
        for (int32_t n = 0; n < 2; ++n) {
            SetGlobal(var::inv_golden_award, 0, n);
            SetGlobal(var::inv_fortune_cookie, 0, n);
        }
        // The first screen place goes to the player who is not taking, so an artefact's particles
        // carry player 1 in this test whichever player takes it.
        SetOf(c->id, var::story_ui_text, other->id, 0);
        // Laid exactly on the player and noted at once, while the item still exists.
        laid = Note(LayItem(c, t.number, Get(p, var::x), Get(p, var::y)));
        Set(p, var::key_action, 1);
    };
    run.look = [&](int32_t k) {
        const ClassCase& t = cases[k];
        CInstance* p = run.P(t.taker);
        if (!p) return std::string("no player");
        return run.Takes() + " | view " + run.Views(laid) + " | items " +
               Num(GetGlobal(var::list_items_found, t.taker)) + " [" +
               Num(Cell(p, var::list_items_grid, t.taker, t.itemsFound, kItemRows)) + "], artefacts " +
               Num(GetGlobal(var::artefacts_found, t.taker)) + " [" +
               Num(Cell(p, var::artefacts_grid, t.taker, t.artefactsFound, kArtefactRows)) + "], in level " +
               Num(GetGlobal(var::artefacts_in_level)) + " | sounds " + TakeRun::Joined(run.sounds) +
               " | particles " + TakeRun::Particles() + " | " + After(p, laid);
    };
    // What each take is to leave, by the class bounds.
    std::string want;
    for (const ClassCase& t : cases) {
        // Bounds are half open: below 600 an item, 600 to 799 a gun, 800 to 999 an ability, 1000
        // and up an artefact. An ability has no flag here; it is what is left when the other three
        // are false, and ends up with sound 415.
        const bool item = t.number < 600, gun = t.number >= 600 && t.number < 800, artefact = t.number >= 1000;
        const double x = kX + kApart * t.taker;
        // Three outcomes for a cell: the number if this class records there, -7 if it does not,
        // -99 if the row does not exist. Number 20 with no finds gives "items 1 [20], artefacts 0
        // [-7]"; number 35 with 900 finds gives "items 901 [-99]", since the count rises even when
        // the record is refused.
        const std::string inRows = t.itemsFound < kItemRows ? Num(item ? t.number : kMarker) : "-99";
        const std::string inGrid = t.artefactsFound < kArtefactRows ? Num(artefact ? t.number : kMarker) : "-99";
        // The view stands 15 above the item. The level's count goes down by one for every class,
        // not just artefacts, and stops at 0: 2 becomes 1, and 0 stays 0.
        want += Num(t.number) + " by player " + Num(t.taker) + " origin 0 | view " + Num(x) + "," + Num(kY - 15) +
                " depth " + Num(-kY - 4 - 10) + " sprite outline | items " +
                Num(t.itemsFound + (item ? 1 : 0)) + " [" + inRows + "], artefacts " +
                Num(t.artefactsFound + (artefact ? 1 : 0)) + " [" + inGrid + "], in level " +
                Num(t.inLevel > 0 ? t.inLevel - 1 : 0) + " | sounds " +
                (artefact ? "artefact chime" : item ? "item chime" : gun ? "414" : "415") + " 10 -1 | particles " +
                (artefact ? "player 1 at " + Num(x) + "," + Num(kY) + " depth -999" : "") + " | " + kTakenAfter +
                "\n";
    }
    EXPECT_EQ(run.Go(), want);
}

// ---------------------------------------------------------------------------
// An artefact's records and rewards

struct RewardCase {
    // The defaults describe a plain take of artefact 1000 by player 0 with no rewards, so each
    // case sets only the fields it is about.
    const char* name;
    double number = 1000;
    int32_t taker = 0;
    // Finds before the take, for the taker and the other player. The taker's value is also the
    // grid row to be written.
    double found = 0, otherFound = 0;
    // Whether "greed" is already in the unlock list before the step, which tests that it is not
    // added twice.
    bool greedQueued = false;
    double weightBefore = 0;
    double weight = -1;  // the item's own weight in place of its catalogue's (-1: the catalogue's)
    // The achievement needs steam at 1 and drmFree at 0; either one alone can hold it back.
    double steam = 1, drmFree = 0;
    // A run of 2 is the daily one, where score and multiplier change; with other values both are
    // to stay as they were.
    double run = 0, mp = 1, score = 0;
    std::vector<double> dropped = {};  // the single artefacts lying out, before
    bool firstPlace = false;      // the taker is the controller's first screen place
    double storyId = 0;
    double golden = 0, cookies = 0;
    bool lootFalls = false;  // the taker's loot chances make every asked-for kind fall once
};

// The collected count is shared by both players. Coins start at 5 in hand and 15 collected in
// total, two different numbers, so a swap of the two would show.
constexpr double kCollectedBefore = 10, kCoinsBefore = 5;

// The case's own weight wins if it is 0 or more; otherwise the catalogue's is used, or 0 for a
// number the catalogue does not have.
double WeightOf(const RewardCase& r) {
    if (r.weight >= 0) return r.weight;
    const items::CatalogueEntry* e = items::CatalogueFind(r.number);
    return e ? e->weight : 0;
}
bool SingleOf(const RewardCase& r) {
    const items::CatalogueEntry* e = items::CatalogueFind(r.number);
    return e && e->single == 1;
}

// The daily multiplier of a total weight: the weight to tenths (halves to
// the even tenth), rounded up to a whole number, at least 1.
double DailyMultiplier(double weight) {
    // Worked through: 0.25 gives 2.5 tenths, which rounds to the even 2, then trunc(0.1) + 1 = 1.
    // A weight of 1.1 gives 11 tenths, then trunc(1.0) + 1 = 2, while 1.0 gives 10 tenths and
    // trunc(0.9) + 1 = 1. A weight of 0 adds nothing and is raised to 1. The halves rule relies on
    // the default floating-point rounding mode.
    const double tenths = std::nearbyint(weight * 10);
    const double whole = std::trunc((tenths - 1) / 10) + (tenths >= 1 ? 1 : 0);
    return whole > 1 ? whole : 1;
}

std::string Numbers(const std::vector<double>& v) {
    std::string out;
    for (double d : v) out += (out.empty() ? "" : " ") + Num(d);
    return out;
}

// What the take of the case is to leave, by the rules of the artefact's records.
std::string RewardExpected(const RewardCase& r) {
    // A separate reckoning of the take from the case alone, reading nothing from the game, so it
    // can be compared with what the step left.
    const double w = WeightOf(r), total = r.weightBefore + w, x = kX + kApart * r.taker;
    const double found = r.found + 1;
    // Ten or more finds queue greed, not just the tenth: with 10 before, the eleventh adds it
    // again if it has gone from the list. An entry already there stays single.
    const bool greed = r.greedQueued || script::Ge(found, 10);
    const bool achieved = script::Ge(total, 9.1) && r.drmFree == 0 && r.steam == 1;
    double score = r.score, mp = r.mp;
    if (r.run == 2) {
        // The score uses the multiplier from before the take, and only then is the new one worked
        // out from the total. With score 10, weight 0.25, multiplier 3 and 0.85 carried before,
        // the score becomes 10 + 25 * 3 = 85 and the multiplier then becomes 2 for the total of
        // 1.1.
        score += std::round(w * 100) * r.mp;
        mp = DailyMultiplier(total);
    }
    const bool single = SingleOf(r);
    std::vector<double> dropped = r.dropped;
    if (single) {
        // Just the first copy goes: {1004, 1001, 1002, 1001} becomes {1004, 1002, 1001}. A single
        // that is not in the list changes nothing there but still joins the taker's own list.
        auto at = std::find(dropped.begin(), dropped.end(), r.number);
        if (at != dropped.end()) dropped.erase(at);
    }
    std::string notices;
    // The golden award's notice comes before the cookies'. The cookies give one notice however
    // many there are, and none when nothing falls, though the loot is asked for in both cases.
    if (r.golden > 0) notices = Num(r.storyId) + " 2590 0 240 0";
    if (r.cookies > 0 && r.lootFalls) notices += (notices.empty() ? "" : "; ") + Num(r.storyId) + " 2646 0 240 0";
    std::string loot;
    if (r.cookies > 0)
        loot = Numbers({8 * r.cookies, 2 * r.cookies, 4 * r.cookies, 0, 0, 0}) + " dir 3 " + Num(x) + " " + Num(kY) +
               " taker";
    // One coin, one key and one hearth stand after a successful draw, as the stage sets the
    // chances to give exactly one of each kind.
    const double falls = r.cookies > 0 && r.lootFalls ? 1 : 0;
    // The pieces must keep the order and wording of the look callback below, since the two texts
    // are compared character by character. A golden award of 3 reads "coins 8 of 18": it adds to
    // both the coins in hand and the total collected.
    return std::string(r.name) + ": grid " + (r.found < kArtefactRows ? Num(r.number) : "-99") + ", found " +
           Num(found) + ", weight " + Num(total) + ", collected " + Num(kCollectedBefore + 1) + ", unlocks [crag" +
           (greed ? " greed" : "") + "], achievements [" + (achieved ? "ach_greed_level_10" : "") + "], daily " +
           Num(score) + " x " + Num(mp) + ", mine [" + (single ? Num(r.number) : "") + "], dropped [" +
           Numbers(dropped) + "], particles player " + (r.firstPlace ? "0" : "1") + " at " + Num(x) + "," +
           Num(kY) + " depth -999, coins " + Num(kCoinsBefore + r.golden) + " of " +
           Num(kCoinsBefore + 10 + r.golden) + ", notices [" + notices + "], loot [" + loot + "] falls " +
           Num(falls) + " " + Num(falls) + " " + Num(falls) + ", " + kTakenAfter;
}

TEST(FloorItemTake, AnArtefactIsRecordedAndPaysItsRewards) {
    // Builds a case from the defaults and lets the given function change it. The name also opens
    // the case's line in the result, so a mismatch can be traced to its case.
    auto C = [](const char* name, std::function<void(RewardCase&)> set) {
        RewardCase r{name};
        set(r);
        return r;
    };
    const std::vector<RewardCase> cases = {
        C("the ninth artefact", [](RewardCase& r) { r.found = 8; }),
        C("the tenth artefact queues greed", [](RewardCase& r) { r.found = 9; }),
        C("the tenth with greed queued already", [](RewardCase& r) { r.found = 9; r.greedQueued = true; }),
        C("the eleventh queues greed again once it has gone", [](RewardCase& r) { r.found = 10; }),
        C("five each: the players count apart", [](RewardCase& r) { r.taker = 1; r.found = 4; r.otherFound = 5; }),
        C("a weight of 9.0", [](RewardCase& r) { r.weightBefore = 7.7; }),
        C("a weight of 9.1 sets the achievement", [](RewardCase& r) { r.weightBefore = 7.8; }),
        C("every later artefact sets it again", [](RewardCase& r) { r.taker = 1; r.weightBefore = 9.5; }),
        C("9.1 in a build without Steam", [](RewardCase& r) { r.weightBefore = 7.8; r.drmFree = 1; }),
        C("9.1 with Steam down", [](RewardCase& r) { r.weightBefore = 7.8; r.steam = 0; }),
        C("daily: 0.25 scores 25", [](RewardCase& r) { r.run = 2; r.weight = 0.25; r.score = 100; }),
        C("daily: the multiplier from before, then the new one",
          [](RewardCase& r) { r.run = 2; r.weight = 0.25; r.weightBefore = 0.85; r.mp = 3; r.score = 10; }),
        C("not daily: score and multiplier stay", [](RewardCase& r) { r.run = 1; r.mp = 3; r.score = 40; }),
        C("a single artefact leaves the dropped list",
          [](RewardCase& r) { r.number = 1001; r.dropped = {1004, 1001, 1002, 1001}; }),
        C("a single artefact not in the dropped list", [](RewardCase& r) { r.number = 1001; r.dropped = {1004}; }),
        C("an artefact that is not single", [](RewardCase& r) { r.dropped = {1000}; }),
        C("the first screen place's particles", [](RewardCase& r) { r.taker = 1; r.firstPlace = true; }),
        C("a golden award of 3", [](RewardCase& r) { r.golden = 3; r.storyId = 1; }),
        C("two cookies: loot falls", [](RewardCase& r) { r.cookies = 2; r.lootFalls = true; }),
        C("two cookies: nothing falls", [](RewardCase& r) { r.cookies = 2; }),
        C("a cookie and a golden award", [](RewardCase& r) {
            r.taker = 1;
            r.cookies = 1;
            r.lootFalls = true;
            r.golden = 1;
            r.storyId = 1;
        }),
        C("past the grid's last row", [](RewardCase& r) { r.found = 9000; }),
    };
    TakeRun run;
    // A fixed seed makes the random draws, such as the loot's direction, repeat from run to run.
    run.harness.SetSeed(86);
    run.steps = int32_t(cases.size());
    Laid laid;
    run.stage = [&](int32_t k, CInstance* c) {
        const RewardCase& r = cases[size_t(k)];
        run.Fresh(c);
        CInstance* p = run.P(r.taker);
        CInstance* other = run.P(1 - r.taker);
        if (!p || !other) return;
        const int32_t pn = r.taker;
        SetGlobal(var::artefacts_found, r.found, pn);
        SetGlobal(var::artefacts_found, r.otherFound, 1 - pn);
        // Per-player values are written for both players, with the other's set to zero or empty,
        // so nothing is carried over from a case where that player was the taker.
        for (int32_t n = 0; n < 2; ++n) {
            SetGlobal(var::artefacts_weight, n == pn ? r.weightBefore : 0, n);
            SetGlobal(var::inv_golden_award, n == pn ? r.golden : 0, n);
            SetGlobal(var::inv_fortune_cookie, n == pn ? r.cookies : 0, n);
            SetGlobal(var::inv_coins, kCoinsBefore, n);
            SetGlobal(var::coins_collected, kCoinsBefore + 10, n);
            FillList(c, GetGlobal(var::artefacts_singles_collected, n), {});
        }
        SetGlobal(var::artefacts_collected, kCollectedBefore);
        const double unlocks = GetGlobal(var::unlock_now);
        Call(c, builtin::ds_list_clear, unlocks);
        // One unrelated entry is always present, so the result also shows that a take appends to
        // the unlock list and leaves what was there.
        CallText(c, builtin::ds_list_add, unlocks, "crag");
        if (r.greedQueued) CallText(c, builtin::ds_list_add, unlocks, "greed");
        g_steamUp = r.steam;
        SetGlobal(var::drm_free, r.drmFree);
        SetGlobal(var::run, r.run);
        Set(c, var::daily_score, r.score);
        Set(c, var::daily_mp, r.mp, pn);
        FillList(c, GetGlobal(var::artefacts_singles_droped), r.dropped);
        // Whoever holds index 0 counts as first on screen. The particles then carry player 0 if
        // that is the taker and player 1 if not.
        Set(c, var::story_ui_text, r.firstPlace ? p->id : other->id, 0);
        Set(p, var::story_id, r.storyId);
        // Chances that give exactly one of each kind the cookies ask for, or none.
        const double cookies = r.cookies > 0 ? r.cookies : 1;
        // Loop number, difficulty and scanner are held at the same values in every case, so the
        // chances set below are the only thing about the loot that differs between cases.
        SetGlobal(var::loop_number, 1);
        SetGlobal(var::difficulty, 0);
        for (int32_t n = 0; n < 4; ++n) SetGlobal(var::artefact_toy_scanner, 0, n);
        // Chance times amount asked for comes to 100 for each kind. Two cookies ask for 16 coins,
        // 4 keys and 8 hearths, so the chances are 6.25, 25 and 12.5. Without lootFalls the
        // chances are 0 and nothing drops.
        SetGlobal(var::mp_coin_possibility, r.lootFalls ? 100 / (8 * cookies) : 0, pn);
        SetGlobal(var::mp_key_possibility, r.lootFalls ? 100 / (2 * cookies) : 0, pn);
        SetGlobal(var::mp_health_possibility, r.lootFalls ? 100 / (4 * cookies) : 0, pn);
        SetGlobal(var::artefact_mp_health_possibility, 1, pn);
        laid = Note(LayItem(c, r.number, Get(p, var::x), Get(p, var::y)));
        // Has to follow the laying, because creation gives the item its catalogue weight and would
        // overwrite an earlier value.
        if (r.weight >= 0)
            if (CInstance* i = Find(laid.id)) Set(i, var::item_weight, r.weight);
        Set(p, var::key_action, 1);
    };
    run.look = [&](int32_t k) {
        const RewardCase& r = cases[size_t(k)];
        CInstance* p = run.P(r.taker);
        CInstance* c = controllerstep::Controller();
        if (!p || !c) return std::string("no player");
        const int32_t pn = r.taker;
        std::string loot;
        for (const std::vector<double>& call : run.loot) {
            for (size_t i = 0; i < call.size(); ++i) {
                std::string a = Num(call[i]);
                // The direction is random, so it is checked for being a whole number from 0 to 359
                // and then replaced by a word. A value outside that range stays a number and fails
                // the comparison.
                if (i == 6 && call[i] >= 0 && call[i] <= 359 && call[i] == std::floor(call[i])) a = "dir";
                // Instance ids are not known in advance, so the taker's id becomes a word too; any
                // other instance in that place prints its number and shows up as a mismatch.
                if (i == 10 && call[i] == p->id) a = "taker";
                loot += (loot.empty() ? "" : " ") + a;
            }
        }
        std::string achievements;
        for (const std::string& a : g_achievements) achievements += (achievements.empty() ? "" : " ") + a;
        // The grid is read at the count from before the take, as that is the row the new artefact
        // should be in.
        return std::string(r.name) + ": grid " + Num(Cell(p, var::artefacts_grid, pn, r.found, kArtefactRows)) +
               ", found " + Num(GetGlobal(var::artefacts_found, pn)) + ", weight " +
               Num(GetGlobal(var::artefacts_weight, pn)) + ", collected " + Num(GetGlobal(var::artefacts_collected)) +
               ", unlocks [" + ListText(p, GetGlobal(var::unlock_now)) + "], achievements [" + achievements +
               "], daily " + Num(Get(c, var::daily_score)) + " x " + Num(Get(c, var::daily_mp, pn)) + ", mine [" +
               ListText(p, GetGlobal(var::artefacts_singles_collected, pn)) + "], dropped [" +
               ListText(p, GetGlobal(var::artefacts_singles_droped)) + "], particles " + TakeRun::Particles() +
               ", coins " + Num(GetGlobal(var::inv_coins, pn)) + " of " + Num(GetGlobal(var::coins_collected, pn)) +
               ", notices [" + TakeRun::Joined(run.notices) + "], loot [" + loot + "] falls " +
               Num(double(gameharness::LiveInstances(kCoin).size())) + " " +
               Num(double(gameharness::LiveInstances(kKey).size())) + " " +
               Num(double(gameharness::LiveInstances(kHearth).size())) + ", " + After(p, laid);
    };
    std::string want;
    for (const RewardCase& r : cases) want += RewardExpected(r) + "\n";
    EXPECT_EQ(run.Go(), want);
}

// ---------------------------------------------------------------------------
// Two players

// What one player shows after the step: its column's count and its row, its
// prompt and the item it stood at.
std::string Side(CInstance* p, int32_t pn, const Laid& laid, double foundBefore) {
    // The item's id cannot be written into a fixed expected text, so a match prints as "its item";
    // after a take the value prints as -1.
    const double old = Get(p, var::nearest_item_old);
    return "found " + Num(GetGlobal(var::artefacts_found, pn)) + " [" +
           Num(Cell(p, var::artefacts_grid, pn, foundBefore, kArtefactRows)) + "], item " +
           (Exists(p, laid.id) ? "there" : "gone") + ", old " + (old == laid.id ? std::string("its item") : Num(old)) +
           ", button " + Num(GetOf(int32_t(Get(p, var::take_button)), var::visible)) + ", text " +
           Num(GetOf(int32_t(Get(p, var::take_button_text)), var::visible)) + ", dist " + Num(Get(p, var::item_dist)) +
           ", lives " + Num(Get(p, var::player_lives));
}

struct PairCase {
    const char* name;
    // The first player's item must not be 0, because a 0 for the second falls back on what was
    // noted for the first.
    double items[2];    // by player; 0: none of its own (its side then reports the first's)
    bool together;      // the second stands where the first does
    bool presses[2];
    double lives0;
    // Written out by hand, unlike the other two tests, which compute theirs. The case name is put
    // in front of it when the texts are compared.
    const char* want;
};

// Both players act in the same step here, so the order of their steps decides who gets a shared
// item, and each one's records must stay in its own column.
TEST(FloorItemTake, TwoPlayersTakeInTheirOwnStepsAndTheirOwnRecords) {
    const PairCase cases[] = {
        {"both take their own", {1000, 1004}, false, {true, true}, 1,
         "1000 by player 0 origin 0, 1004 by player 1 origin 0 | views 200,105; 320,105 | particles player 1 at "
         "200,120 depth -999; player 0 at 320,120 depth -999 | collected 12 | player 0: found 3 [1000], item gone, "
         "old -1, button 0, text 0, dist 1, lives 1 | player 1: found 6 [1004], item gone, old -1, button 0, text 0, "
         "dist 1, lives 1"},
        {"one item, both press: the first to step takes it", {1000, 0}, true, {true, true}, 1,
         "1000 by player 0 origin 0 | views 200,105 | particles player 1 at 200,120 depth -999 | collected 11 | "
         "player 0: found 3 [1000], item gone, old -1, button 0, text 0, dist 1, lives 1 | player 1: found 5 [-7], "
         "item gone, old -1, button 0, text 0, dist 0, lives 1"},
        {"only the second presses", {1000, 1004}, false, {false, true}, 1,
         "1004 by player 1 origin 0 | views 320,105 | particles player 0 at 320,120 depth -999 | collected 11 | "
         "player 0: found 2 [-7], item there, old its item, button 1, text 1, dist 1, lives 1 | player 1: found 6 "
         "[1004], item gone, old -1, button 0, text 0, dist 1, lives 1"},
        // The black matter strikes its taker as it is applied; the take goes on.
        {"black matter on the last life", {1056, 0}, false, {true, false}, 1,
         "1056 by player 0 origin 0 | views 200,105 | particles player 1 at 200,120 depth -999 | collected 11 | "
         "player 0: found 3 [1056], item gone, old -1, button 0, text 0, dist 1, lives 0 | player 1: found 5 [-7], "
         "item gone, old -1, button 0, text 0, dist 0, lives 1"},
    };
    // Different counts for the two players, so a take booked to the wrong one is visible: 3 and 6
    // after both take, while a player without a take stays at 2 or 5.
    constexpr double kFound[2] = {2, 5};
    TakeRun run;
    run.steps = int32_t(std::size(cases));
    Laid laid[2];
    run.stage = [&](int32_t k, CInstance* c) {
        const PairCase& t = cases[k];
        run.Fresh(c);
        CInstance* ps[2] = {run.P(0), run.P(1)};
        if (!ps[0] || !ps[1]) return;
        if (t.together) {
            // Fresh puts the players apart, so the second is moved after it. The previous position
            // is moved as well, so the two agree and the shift does not look like a step taken.
            Set(ps[1], var::x, kX);
            Set(ps[1], var::xprevious, kX);
        }
        SetGlobal(var::artefacts_collected, kCollectedBefore);
        // The second player holds the first screen place throughout, which is why the first
        // player's particles carry player 1 and the second's carry player 0.
        Set(c, var::story_ui_text, ps[1]->id, 0);
        Set(ps[0], var::player_lives, t.lives0);
        for (int32_t n = 0; n < 2; ++n) {
            SetGlobal(var::artefacts_found, kFound[n], n);
            MarkCell(c, var::artefacts_grid, n, kFound[n], kArtefactRows);
            SetGlobal(var::inv_golden_award, 0, n);
            SetGlobal(var::inv_fortune_cookie, 0, n);
            // Index 0 is filled before index 1 copies it, so a second player without an item of
            // its own reports on the first's. The item is laid at the player's current x, so the
            // move for a shared item has to come earlier.
            laid[n] = t.items[n] > 0 ? Note(LayItem(c, t.items[n], Get(ps[n], var::x), kY)) : laid[0];
            if (t.presses[n]) Set(ps[n], var::key_action, 1);
        }
    };
    run.look = [&](int32_t k) {
        const PairCase& t = cases[k];
        CInstance* p0 = run.P(0);
        CInstance* p1 = run.P(1);
        if (!p0 || !p1) return std::string("no players");
        std::string views;
        // Sprite and depth are left out, as the class test covers them; here the positions show
        // whose takes brought up a view.
        for (int32_t id : gameharness::LiveInstances(kGunView)) {
            CInstance* v = InstanceHash::Find(id);
            views += (views.empty() ? "" : "; ") + Num(Get(v, var::x)) + "," + Num(Get(v, var::y));
        }
        return std::string(t.name) + ": " + run.Takes() + " | views " + views + " | particles " +
               TakeRun::Particles() + " | collected " + Num(GetGlobal(var::artefacts_collected)) + " | player 0: " +
               Side(p0, 0, laid[0], kFound[0]) + " | player 1: " + Side(p1, 1, laid[1], kFound[1]);
    };
    std::string want;
    for (const PairCase& t : cases) want += std::string(t.name) + ": " + t.want + "\n";
    EXPECT_EQ(run.Go(), want);
}

}  // namespace floor_items_take
