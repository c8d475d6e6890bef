// The move state at the item machines, in a running level: which machine is
// offered and to whom, what each kind takes from the hero, the heart's
// special cases, the unlocks and achievements, and the payment thrown in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/items/FloorItemSupport.h"

namespace shop_move_machine {

using namespace flooritems;
namespace builtin = game::builtin;

// The object of the thrown payment. Tests count its live instances to tell whether a machine was
// paid.
constexpr int32_t kMachineItem = game::object::o_machine_item;
constexpr int32_t kMachineParts[] = {654, 655, 657};  // collider, outline, shadow
constexpr double kSingleLayout = 3;

// What the replaced steam_initialised answers. Fresh puts it back to 1, so a case that wants the
// store down has to set it after calling Fresh.
inline double g_steamUp = 1;
// Names handed to the replaced steam_set_achievement, in call order, until Fresh empties the list
// for the next case.
inline std::vector<std::string> g_achievements;

// The built-ins the section calls, noted with the move state's line when the
// noted player's state calls them from the machines' lines.
inline std::vector<std::string> g_noted;
// The one player whose calls are noted. While it is null Note records nothing, which keeps the
// replaced Steam routines quiet in the tests that don't look at lines.
inline CInstance* g_noting = nullptr;
// Takes the line from the head of the script stack trace at the moment of the call and stores it
// as name@line, for example choose@1537. The window 1419 to 1548 leaves out calls the same move
// state makes from its other sections. It has to move together with the line numbers expected in
// MachineLines if those statements shift.
inline void Note(const char* name, CInstance* self) {
    const StackTraceRecord* head = StackTrace_Head();
    if (self && self == g_noting && head && head->name && std::string(head->name) == "tsl_Script_PlayerMoveState" &&
        head->line >= 1419 && head->line <= 1548)
        g_noted.push_back(std::string(name) + "@" + std::to_string(head->line));
}
// The position in this table is the K of NotedCall, the slot in g_notedOriginal and the position
// in the kNoters table of MachineLines. A name added or moved here must be added or moved there as
// well, or calls are noted under the wrong name.
inline constexpr const char* kNotedNames[] = {"instance_nearest", "point_distance", "ds_grid_get", "ds_list_find_index",
                                              "ds_list_add",      "instance_create_depth", "choose"};
// The real routines, filled in by Replace when MachineLines installs the noting ones. NotedCall
// forwards through this table, so a noting routine may only run after its slot is filled.
inline BuiltinRoutine g_notedOriginal[std::size(kNotedNames)] = {};
// One function is made per index because a routine's signature has no room to pass the index. The
// template parameter carries it instead.
template <int K>
void NotedCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // Noted before forwarding, so g_noted keeps the order in which the calls begin. The real
    // routine then runs with unchanged arguments and the step behaves as usual.
    Note(kNotedNames[K], self);
    g_notedOriginal[K](result, self, other, argc, args);
}

// Answers from g_steamUp instead of asking the store. The result is freed and reset before the
// number goes in, so whatever it held before is released.
inline void SteamInitialised(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    Note("steam_initialised", self);
    result.Free();
    result.InitUnset();
    result.SetReal(g_steamUp);
}
// Keeps the achievement's name and answers 1 without passing the call on to the store. An argument
// that isn't a string is left out of the list, though the call itself is still noted.
inline void SetAchievement(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Note("steam_set_achievement", self);
    if (argc > 0 && args[0].Kind() == kKindString) g_achievements.push_back(args[0].GetStringText());
    result.Free();
    result.InitUnset();
    result.SetReal(1);
}

// A machine as the layouts place one: its kind handed over in temp_var.
CInstance* MakeMachine(CInstance* by, double kind, double x, double y) {
    // The kind has to be in temp_var before the instance is created, since the machine picks it up
    // from there while it is being made. The depth passed below is -y.
    SetGlobal(var::temp_var, kind);
    return Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, -y, game::object::o_machine));
}
// The outline is an instance of its own and the machine holds only its id. The answer is null
// without a machine or when that outline no longer exists, so callers test it before use.
CInstance* OutlineOf(CInstance* machine) { return machine ? Find(Get(machine, var::outline)) : nullptr; }

// Collider, outline and shadow are swept by object as well, so the clean-up does not rely on a
// machine's destruction taking its parts along. That matters for cases which destroy an outline or
// pay a machine halfway through its cycle.
void Sweep(CInstance* c) {
    DestroyAll(c, game::object::o_machine);
    DestroyAll(c, kMachineItem);
    for (int32_t o : kMachineParts) DestroyAll(c, o);
}

// The unlock keys waiting, in order.
std::string Unlocks(CInstance* c) {
    const double list = GetGlobal(var::unlock_now);
    std::string out;
    const int32_t n = int32_t(script::BuiltinReal(c, c, builtin::ds_list_size, list));
    // Walks the list by index, so the text shows both order and duplicates: a key queued twice
    // would be printed twice. An entry that isn't a string shows as a question mark instead of
    // being dropped.
    for (int32_t k = 0; k < n; ++k) {
        script::Value v;
        script::Builtin(c, c, v, builtin::ds_list_find_value, list, k);
        out += (out.empty() ? "" : " ") + (v->Kind() == kKindString ? std::string(v->GetStringText()) : "?");
    }
    return out;
}

// Tells a hidden instance from a destroyed one: a live instance gives its visible value, an id
// with no instance behind it gives the word gone.
std::string Visible(double id) {
    CInstance* i = Find(id);
    return i ? Num(Get(i, var::visible)) : "gone";
}

// The machine runs: the players of `slots` in the move state, one case a
// step; the payments' sounds and the achievements of the step are kept.
struct MachineRun : FloorRun {
    std::vector<std::string> sounds;
    MachineRun() {
        // Every PlayNewSound call becomes one text of its arguments separated by spaces. The
        // watcher captures this object, so the run must stay where it was constructed for as long
        // as the harness can call it.
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string s;
            for (int i = 0; i < argc; ++i) {
                const double v = ScriptValue_ToReal(*args[i]);
                // The payment's sound is picked at random from three, so a first argument of 50,
                // 51 or 52 is written as the range. A call with 51, 15 and -1 becomes "50-52 15
                // -1", and the expected text holds for each pick.
                s += (i ? " " : "") + (i == 0 && (v == 50 || v == 51 || v == 52) ? std::string("50-52") : Num(v));
            }
            sounds.push_back(s);
        });
        // Puts the two Steam routines in place for every machine test. A test that needs a setUp
        // of its own must call this one from it, as MachineLines does, or the achievements are no
        // longer caught.
        setUp = [](int32_t, CInstance*) {
            controllerstep::Replace("steam_initialised", SteamInitialised);
            controllerstep::Replace("steam_set_achievement", SetAchievement);
        };
    }
    // Nothing of the last case left: no machine, nothing noted, the players
    // ready, holding nothing, the store up.
    void Fresh(CInstance* c) {
        // Machines go first, so the case about to be staged finds only the ones it makes itself as
        // nearest.
        Sweep(c);
        sounds.clear();
        g_achievements.clear();
        g_steamUp = 1;
        // Off by default because a coin's achievement is withheld when this is set. The drm free
        // case turns it on after Fresh.
        SetGlobal(var::drm_free, 0);
        // Covers both slots whatever the test uses. A run with only slot 0 has no second player
        // and skips that round, leaving the second slot's keys and coins alone.
        for (int32_t s = 0; s < 2; ++s) {
            CInstance* p = P(s);
            if (!p) continue;
            // Players stand kApart from each other on one row. Tests that need another spot call
            // ReadyPlayer again after Fresh.
            ReadyPlayer(p, kX + kApart * s, kY);
            SetGlobal(var::inv_keys, 0, s);
            SetGlobal(var::inv_coins, 0, s);
            Set(p, var::skin, 0);
            Set(p, var::player_lives_max, 3);
            // Chosen so that a change shows: a paid heart takes hitpoints from 5 to 0, and a
            // payment with a key or coin leaves the 5 standing.
            Set(p, var::hitpoints, 5);
            // A recognisable killer, printed as 7 with the name 'enemy'. Giving the last heart
            // wipes both to -1 and a single space, so a case can tell whether that branch ran.
            Set(p, var::killed_by_sprite, game::sprite::s_swamp_door_boss_shadow);
            script::Value name("enemy");
            script::Write(p, var::killed_by_name.slot, *name);
        }
    }
    // Joins the step's sounds with semicolons. A silent step gives the word none, so the expected
    // text states the silence outright.
    std::string Sounds() const {
        std::string out;
        for (const std::string& s : sounds) out += (out.empty() ? "" : "; ") + s;
        return out.empty() ? "none" : out;
    }
};

std::string Achievements() {
    std::string out;
    for (const std::string& a : g_achievements) out += (out.empty() ? "" : " ") + a;
    return out.empty() ? "none" : out;
}

// ---------------------------------------------------------------------------
// The offer

struct OfferCase {
    const char* name;
    double kind;
    double dx, dy;  // the machine from the player
    double lives = 1, keys = 0, coins = 0;
    double interactible = 1;
    // Each case sets these to the opposite of what it expects. A result of 1 then proves the step
    // switched the prompt on, and a result of 0 proves it switched it off, where equal values
    // could come from a step that did nothing.
    double buttonBefore = 0, outlineBefore = 0;
    // A second machine, farther, that the player could pay.
    bool fartherUsable = false;
    const char* want = "";
    bool outlineGone = false;  // the machine's outline destroyed, its id left
};

// Each case is staged before its step and described after it as one line of text. The lines are
// compared in a single expectation at the end, so a failure shows all cases side by side.
TEST(MachineOffer, TheNearestMachineIsOfferedInReachWhenReadyAndPaidForElseItsPromptAndOutlineGoOff) {
    // The reach is a straight-line distance strictly below 35: 34.9 is offered and 35 is not,
    // while 24.7 both ways is about 34.93 and still counts. Having the payment matters only for
    // the nearest machine. In the farther case that one stands at 10 and wants a key the player
    // lacks, so the coin machine about 31.6 away is ignored although three coins are at hand.
    const OfferCase cases[] = {
        {"hearts at 34.9", 1, 34.9, 0, 1, 0, 0, 1, 0, 0, false, "button 1, outline 1, ready 1"},
        {"hearts at 35", 1, 35, 0, 1, 0, 0, 1, 1, 1, false, "button 0, outline 0, ready 1"},
        {"hearts at 24.7 both ways", 1, 24.7, 24.7, 1, 0, 0, 1, 0, 0, false, "button 1, outline 1, ready 1"},
        {"keys, one", 2, 0, -34.9, 1, 1, 0, 1, 0, 0, false, "button 1, outline 1, ready 1"},
        {"keys, none", 2, 0, -10, 3, 0, 5, 1, 1, 1, false, "button 0, outline 0, ready 1"},
        {"keys at 35", 2, -35, 0, 1, 2, 0, 1, 1, 1, false, "button 0, outline 0, ready 1"},
        {"coins, one", 0, -20, 0, 1, 0, 1, 1, 0, 0, false, "button 1, outline 1, ready 1"},
        {"coins, none", 0, -20, 0, 3, 3, 0, 1, 1, 1, false, "button 0, outline 0, ready 1"},
        {"coins at 35", 0, 0, 35, 1, 1, 1, 1, 1, 1, false, "button 0, outline 0, ready 1"},
        {"an unknown kind", 3, 5, 0, 3, 3, 3, 1, 1, 1, false, "button 0, outline 0, ready 1"},
        {"busy", 1, 5, 0, 3, 3, 3, 0, 1, 1, false, "button 0, outline 0, ready 0"},
        {"nearest unpaid, farther paid", 2, 10, 0, 1, 0, 3, 1, 1, 1, true,
         "button 0, outline 0, ready 1; farther's outline 1"},
        {"outline gone, offered", 0, 10, 0, 1, 0, 1, 1, 0, 0, false, "button 1, outline gone, ready 1", true},
        {"outline gone, not offered", 0, 40, 0, 1, 0, 1, 1, 1, 0, false, "button 0, outline gone, ready 1", true},
    };
    MachineRun run;
    run.level.slots = {0};
    run.steps = int32_t(std::size(cases));
    CInstance* machine = nullptr;
    CInstance* farther = nullptr;
    run.stage = [&](int32_t k, CInstance* c) {
        const OfferCase& oc = cases[k];
        run.Fresh(c);
        CInstance* p = run.P(0);
        // With no player the case is left unstaged. The look function then reports the missing
        // player, and the comparison fails with a readable line.
        if (!p) return;
        Set(p, var::player_lives, oc.lives);
        SetGlobal(var::inv_keys, oc.keys, 0);
        SetGlobal(var::inv_coins, oc.coins, 0);
        machine = MakeMachine(c, oc.kind, kX + oc.dx, kY + oc.dy);
        // At 30 left and 10 down it is in reach, and as kind 0 it is payable with the case's three
        // coins. Only its distance keeps it from being offered.
        farther = oc.fartherUsable ? MakeMachine(c, 0, kX - 30, kY + 10) : nullptr;
        if (machine) Set(machine, var::interactible, oc.interactible);
        if (CInstance* o = OutlineOf(machine)) Set(o, var::visible, oc.outlineBefore);
        // The machine keeps the id of the destroyed outline, so the step has to cope with an id
        // that leads nowhere and still set the button.
        if (CInstance* o = oc.outlineGone ? OutlineOf(machine) : nullptr)
            script::BuiltinReal(o, o, builtin::instance_destroy);
        // Shown beforehand, so the expected 1 means that the step left the farther machine's
        // outline alone.
        if (CInstance* o = OutlineOf(farther)) Set(o, var::visible, 1);
        // The prompt button is a separate instance whose id the player holds, hence the write by
        // id and not on the player.
        SetOf(int32_t(Get(p, var::take_button)), var::visible, oc.buttonBefore);
    };
    // Reads through ids after the step, so an outline destroyed in the case is printed as gone and
    // not followed as a stale pointer.
    run.look = [&](int32_t k) {
        CInstance* p = run.P(0);
        if (!p || !machine) return std::string(cases[k].name) + ": no player or machine";
        std::string line = std::string(cases[k].name) + ": button " + Visible(Get(p, var::take_button)) +
                           ", outline " + Visible(Get(machine, var::outline)) + ", ready " +
                           Num(Get(machine, var::interactible));
        if (farther) line += "; farther's outline " + Visible(Get(farther, var::outline));
        return line;
    };
    // The expected text is put together from the same names the look function prints, so a renamed
    // case needs changing in one place only.
    std::string want;
    for (const OfferCase& oc : cases) want += std::string(oc.name) + ": " + oc.want + "\n";
    EXPECT_EQ(run.Go(), want);
}

// ---------------------------------------------------------------------------
// The payment

struct PayCase {
    const char* name;
    double kind;
    double skin = 0, lives = 3, max = 3, keys = 0, coins = 0;
    // The first key pays only at exactly 1; the value 2 does nothing. The second key counts only
    // when keyboard equals the player's slot, here 0, so with -1 or 1 it is ignored.
    double key = 1, key2 = 0, keyboard = -1;
    // The coin achievement needs steamUp set and drmFree clear. The last heart's achievement is
    // also withheld when the store is down.
    double steamUp = 1, drmFree = 0;
    const char* want = "";
};

// The machine stands at (100, 50), the player at (125, 60).
TEST(MachinePayment, EachKindTakesItsPaymentAndThrowsItFromTheHeroToItsSlot) {
    // What a case without a valid press leaves behind. The player is about 26.9 from the machine,
    // so button and outline are still on, but nothing is taken and the machine stays ready.
    const char* kept = "lives 3/3, hp 5, keys 0, coins 0, killed 'enemy' 7, button 1, outline 1, ready 1; "
                       "items none; sounds none; achievements none";
    // A heart costs one life and sets hitpoints to 0. Skin 2 differs only on its last life: with a
    // maximum above 1 the maximum pays, so 1/3 becomes 1/2 and the hero lives on, while 1/1
    // becomes 0/1 like any other hero. Reaching 0 lives clears the killer, hides the prompt and
    // earns the achievement. The item's target is the machine's position plus an offset by kind:
    // from (100, 50), hearts go to (85, 52), keys to (90, 54) and coins to (94, 54).
    const PayCase cases[] = {
        {"hearts, 3 of 3", 1, 0, 3, 3, 0, 0, 1, 0, -1, 1, 0,
         "lives 2/3, hp 0, keys 0, coins 0, killed 'enemy' 7, button 1, outline 1, ready 0; "
         "items at 125,60 depth of the hero to 85,52 kind 1 into it; sounds 50-52 15 -1; achievements none"},
        {"hearts, the last of 3", 1, 0, 1, 3, 0, 0, 1, 0, -1, 1, 0,
         "lives 0/3, hp 0, keys 0, coins 0, killed ' ' -1, button 0, outline 0, ready 0; "
         "items at 125,60 depth of the hero to 85,52 kind 1 into it; "
         "sounds 50-52 15 -1; achievements ach_i_give_my_heart"},
        {"hearts, the last, store down", 1, 0, 1, 1, 0, 0, 1, 0, -1, 0, 0,
         "lives 0/1, hp 0, keys 0, coins 0, killed ' ' -1, button 0, outline 0, ready 0; "
         "items at 125,60 depth of the hero to 85,52 kind 1 into it; sounds 50-52 15 -1; achievements none"},
        {"skin 2, 3 of 3", 1, 2, 3, 3, 0, 0, 1, 0, -1, 1, 0,
         "lives 2/3, hp 0, keys 0, coins 0, killed 'enemy' 7, button 1, outline 1, ready 0; "
         "items at 125,60 depth of the hero to 85,52 kind 1 into it; sounds 50-52 15 -1; achievements none"},
        {"skin 2, 1 of 3", 1, 2, 1, 3, 0, 0, 1, 0, -1, 1, 0,
         "lives 1/2, hp 0, keys 0, coins 0, killed 'enemy' 7, button 1, outline 1, ready 0; "
         "items at 125,60 depth of the hero to 85,52 kind 1 into it; sounds 50-52 15 -1; achievements none"},
        {"skin 2, 1 of 1", 1, 2, 1, 1, 0, 0, 1, 0, -1, 1, 0,
         "lives 0/1, hp 0, keys 0, coins 0, killed ' ' -1, button 0, outline 0, ready 0; "
         "items at 125,60 depth of the hero to 85,52 kind 1 into it; "
         "sounds 50-52 15 -1; achievements ach_i_give_my_heart"},
        {"keys", 2, 0, 3, 3, 2, 4, 1, 0, -1, 1, 0,
         "lives 3/3, hp 5, keys 1, coins 4, killed 'enemy' 7, button 1, outline 1, ready 0; "
         "items at 125,60 depth of the hero to 90,54 kind 2 into it; sounds 50-52 15 -1; achievements none"},
        {"coins", 0, 0, 3, 3, 4, 2, 1, 0, -1, 1, 0,
         "lives 3/3, hp 5, keys 4, coins 1, killed 'enemy' 7, button 1, outline 1, ready 0; "
         "items at 125,60 depth of the hero to 94,54 kind 0 into it; "
         "sounds 50-52 15 -1; achievements ach_its_not_arcade"},
        {"coins, drm free", 0, 0, 3, 3, 0, 1, 1, 0, -1, 1, 1,
         "lives 3/3, hp 5, keys 0, coins 0, killed 'enemy' 7, button 1, outline 1, ready 0; "
         "items at 125,60 depth of the hero to 94,54 kind 0 into it; sounds 50-52 15 -1; achievements none"},
        {"coins, store down", 0, 0, 3, 3, 0, 1, 1, 0, -1, 0, 0,
         "lives 3/3, hp 5, keys 0, coins 0, killed 'enemy' 7, button 1, outline 1, ready 0; "
         "items at 125,60 depth of the hero to 94,54 kind 0 into it; sounds 50-52 15 -1; achievements none"},
        {"no key", 1, 0, 3, 3, 0, 0, 0, 0, -1, 1, 0, kept},
        {"the key held at 2", 1, 0, 3, 3, 0, 0, 2, 0, -1, 1, 0, kept},
        {"the second key, not at the keyboard", 1, 0, 3, 3, 0, 0, 0, 1, 1, 1, 0, kept},
        {"the second key at the keyboard", 2, 0, 3, 3, 1, 0, 0, 1, 0, 1, 0,
         "lives 3/3, hp 5, keys 0, coins 0, killed 'enemy' 7, button 1, outline 1, ready 0; "
         "items at 125,60 depth of the hero to 90,54 kind 2 into it; sounds 50-52 15 -1; achievements none"},
    };
    MachineRun run;
    run.level.slots = {0};
    run.steps = int32_t(std::size(cases));
    CInstance* machine = nullptr;
    run.stage = [&](int32_t k, CInstance* c) {
        const PayCase& pc = cases[k];
        run.Fresh(c);
        CInstance* p = run.P(0);
        if (!p) return;
        // Moves the hero off the spot Fresh chose, so that the item's start at 125,60 can be told
        // from the machine's own position.
        ReadyPlayer(p, 125, 60);
        Set(p, var::skin, pc.skin);
        Set(p, var::player_lives, pc.lives);
        Set(p, var::player_lives_max, pc.max);
        SetGlobal(var::inv_keys, pc.keys, 0);
        SetGlobal(var::inv_coins, pc.coins, 0);
        Set(p, var::key_action, pc.key);
        Set(p, var::key_action2, pc.key2);
        SetGlobal(var::with_keyboard, pc.keyboard);
        SetGlobal(var::drm_free, pc.drmFree);
        // Set after Fresh, which has just put the store back up.
        g_steamUp = pc.steamUp;
        machine = MakeMachine(c, pc.kind, 100, 50);
    };
    run.look = [&](int32_t k) {
        CInstance* p = run.P(0);
        if (!p || !machine) return std::string(cases[k].name) + ": no player or machine";
        script::Value killed;
        // The killer's name is text, so it is read into a script value and its kind is checked
        // before printing.
        script::Read(p, var::killed_by_name.slot, *killed);
        std::string items;
        // All live payments are listed, so a double throw would show as two entries. Each entry
        // compares the item's depth with the hero's and its machine_id with this machine, which
        // ties the throw to both ends.
        for (int32_t id : gameharness::LiveInstances(kMachineItem)) {
            CInstance* i = Find(id);
            if (!i) continue;
            items += (items.empty() ? "" : ", ") + std::string("at ") + Num(Get(i, var::start_x)) + "," +
                     Num(Get(i, var::start_y)) + " depth " +
                     (Get(i, var::depth) == p->depth ? std::string("of the hero") : Num(Get(i, var::depth))) + " to " +
                     Num(Get(i, var::dest_x)) + "," + Num(Get(i, var::dest_y)) + " kind " +
                     Num(Get(i, var::machine)) + (Get(i, var::machine_id) == machine->id ? " into it" : " elsewhere");
        }
        return std::string(cases[k].name) + ": lives " + Num(Get(p, var::player_lives)) + "/" +
               Num(Get(p, var::player_lives_max)) + ", hp " + Num(Get(p, var::hitpoints)) + ", keys " +
               Num(GetGlobal(var::inv_keys, 0)) + ", coins " + Num(GetGlobal(var::inv_coins, 0)) + ", killed '" +
               (killed->Kind() == kKindString ? std::string(killed->GetStringText()) : "?") + "' " +
               Num(Get(p, var::killed_by_sprite)) + ", button " + Visible(Get(p, var::take_button)) + ", outline " +
               Visible(Get(machine, var::outline)) + ", ready " + Num(Get(machine, var::interactible)) + "; items " +
               (items.empty() ? "none" : items) + "; sounds " + run.Sounds() + "; achievements " + Achievements();
    };
    std::string want;
    for (const PayCase& pc : cases) want += std::string(pc.name) + ": " + pc.want + "\n";
    EXPECT_EQ(run.Go(), want);
}

// ---------------------------------------------------------------------------
// The records: hearts given per screen place, the unlock keys

struct RecordCase {
    const char* name;
    double kind;
    // The hero's place, used as the index into the record of hearts given. It is set separately
    // from the player slot, which stays 0 in all cases.
    double storyId = 0;
    double given = 0;  // hearts given before, under the player's place (none: the record is left as it is)
    double cell = 1;   // the log's cell (3, 47)
    // When false, the keys queued by the case before stay in the list, so the order of the cases
    // matters.
    bool clearList = true;
    const char* want = "";
};

TEST(MachineRecords, HeartsCountPerPlaceTheTenthQueuesTheThistleWhileLockedAndCoinsTheHotCoinOnce) {
    // The thistle is queued from ten hearts on while the log's cell is 1, not at the tenth alone:
    // the eleventh heart starts from the empty list the unlocked case left and still queues it.
    // The second coin starts with hot_coin already in the list and does not add it again. Coins
    // and keys leave the heart count at 3.
    const RecordCase cases[] = {
        {"the ninth heart", 1, 0, 8, 1, true, "given 9, unlocks []"},
        {"the tenth heart", 1, 0, 9, 1, true, "given 10, unlocks [thistle]"},
        {"the tenth heart, unlocked", 1, 0, 9, 0, true, "given 10, unlocks []"},
        {"the eleventh heart, thistle waiting", 1, 0, 10, 1, false, "given 11, unlocks [thistle]"},
        {"the tenth heart of the second place", 1, 1, 9, 1, true, "given 10, unlocks [thistle]"},
        {"a coin", 0, 0, 3, 1, true, "given 3, unlocks [hot_coin]"},
        {"another coin", 0, 0, 3, 1, false, "given 3, unlocks [hot_coin]"},
        {"a key", 2, 0, 3, 1, true, "given 3, unlocks []"},
        // The record holds two places: a third or fourth hero counts from 0.
        {"the third place's first heart", 1, 2, -1, 1, true, "given 1, unlocks []"},
        {"the fourth place's first heart", 1, 3, -1, 1, true, "given 1, unlocks []"},
    };
    MachineRun run;
    run.level.slots = {0};
    run.steps = int32_t(std::size(cases));
    double cellBefore = 0;
    run.stage = [&](int32_t k, CInstance* c) {
        const RecordCase& rc = cases[k];
        run.Fresh(c);
        CInstance* p = run.P(0);
        if (!p) return;
        const double grid = GetGlobal(var::log_locked);
        // The log is shared by the whole game, so its cell is remembered before the first case
        // changes it and put back after the last.
        if (k == 0) cellBefore = script::BuiltinReal(c, c, builtin::ds_grid_get, grid, 3, 47);
        script::BuiltinReal(c, c, builtin::ds_grid_set, grid, 3, 47, rc.cell);
        if (rc.clearList) script::BuiltinReal(c, c, builtin::ds_list_clear, GetGlobal(var::unlock_now));
        // Each case starts from the record's two places as a new run leaves them.
        SetGlobal(var::machine_hp_insered, 0);
        // Both places are zeroed, so a count from an earlier case cannot carry over into one that
        // uses the other place.
        SetGlobal(var::machine_hp_insered, 0, 0);
        SetGlobal(var::machine_hp_insered, 0, 1);
        // A negative value writes nothing, so places 2 and 3 meet the step without an entry of
        // their own. The expected count of 1 shows that such a place starts from 0.
        if (rc.given >= 0) SetGlobal(var::machine_hp_insered, rc.given, int32_t(rc.storyId));
        Set(p, var::story_id, rc.storyId);
        // One key and one coin are held in every case, so the kind alone decides what is paid.
        SetGlobal(var::inv_keys, 1, 0);
        SetGlobal(var::inv_coins, 1, 0);
        Set(p, var::key_action, 1);
        MakeMachine(c, rc.kind, kX + 10, kY);
    };
    run.look = [&](int32_t k) {
        CInstance* p = run.P(0);
        if (!p) return std::string("no player");
        const std::string line = std::string(cases[k].name) + ": given " +
                                 Num(GetGlobal(var::machine_hp_insered, int32_t(cases[k].storyId))) + ", unlocks [" +
                                 Unlocks(p) + "]";
        // Runs after the last case has been read, since restoring the cell any sooner would change
        // what the remaining cases test.
        if (k + 1 == run.steps)
            script::BuiltinReal(p, p, builtin::ds_grid_set, GetGlobal(var::log_locked), 3, 47, cellBefore);
        return line;
    };
    std::string want;
    for (const RecordCase& rc : cases) want += std::string(rc.name) + ": " + rc.want + "\n";
    EXPECT_EQ(run.Go(), want);
}

// ---------------------------------------------------------------------------
// Two heroes at one machine, and the prompt the machine claims

struct PairCase {
    const char* name;
    double dx1;  // the second player from the machine, to its right
    double key0, key1;
    const char* want;
};

TEST(MachinePair, TheFirstHeroInStepOrderPaysAndTheOtherFindsTheMachineBusyTheLastToLookSetsTheOutline) {
    // The machine stands halfway between the two players' usual places.
    const double mx = kX + kApart / 2;
    // Each hero sets the shared outline for himself, so the later step wins. When both press, the
    // first pays his coin and the second finds ready at 0, which hides his button and the outline.
    // When only the second presses, the first has already been offered the machine, so both
    // buttons stay on. With the second at 35 the outline goes off although the first still sees
    // his prompt.
    const PairCase cases[] = {
        {"both in reach, both press", 20, 1, 1,
         "coins 0 1, buttons 1 0, outline 0, ready 0, items 1 from the first"},
        {"both in reach, the second presses", 20, 0, 1,
         "coins 1 0, buttons 1 1, outline 1, ready 0, items 1 from the second"},
        {"both in reach, none presses", 20, 0, 0, "coins 1 1, buttons 1 1, outline 1, ready 1, items 0"},
        // The second player's step comes last and takes the outline off.
        {"the second out of reach", 35, 0, 0, "coins 1 1, buttons 1 0, outline 0, ready 1, items 0"},
    };
    MachineRun run;
    run.steps = int32_t(std::size(cases));
    CInstance* machine = nullptr;
    run.stage = [&](int32_t k, CInstance* c) {
        const PairCase& pc = cases[k];
        run.Fresh(c);
        CInstance* p = run.P(0);
        CInstance* q = run.P(1);
        if (!p || !q) return;
        // The heroes stand on opposite sides of the machine, so the start of a thrown item
        // identifies who paid.
        ReadyPlayer(p, mx - 20, kY);
        ReadyPlayer(q, mx + pc.dx1, kY);
        // Both can pay, so the order of the steps and the busy machine decide the outcome, not an
        // empty purse.
        SetGlobal(var::inv_coins, 1, 0);
        SetGlobal(var::inv_coins, 1, 1);
        Set(p, var::key_action, pc.key0);
        Set(q, var::key_action, pc.key1);
        machine = MakeMachine(c, 0, mx, kY);
    };
    run.look = [&](int32_t k) {
        CInstance* p = run.P(0);
        CInstance* q = run.P(1);
        if (!p || !q || !machine) return std::string("no players or machine");
        const std::vector<int32_t> items = gameharness::LiveInstances(kMachineItem);
        std::string from;
        // The origin is worked out only for a single item. With none or several, the count alone
        // is printed.
        if (items.size() == 1) {
            const double sx = Get(Find(items[0]), var::start_x);
            from = sx == p->x ? " from the first" : (sx == q->x ? " from the second" : " from elsewhere");
        }
        return std::string(cases[k].name) + ": coins " + Num(GetGlobal(var::inv_coins, 0)) + " " +
               Num(GetGlobal(var::inv_coins, 1)) + ", buttons " + Visible(Get(p, var::take_button)) + " " +
               Visible(Get(q, var::take_button)) + ", outline " + Visible(Get(machine, var::outline)) + ", ready " +
               Num(Get(machine, var::interactible)) + ", items " + Num(double(items.size())) + from;
    };
    std::string want;
    for (const PairCase& pc : cases) want += std::string(pc.name) + ": " + pc.want + "\n";
    EXPECT_EQ(run.Go(), want);
}

// In the shop the crow's section comes first: a hero at the crow's counter
// with a machine in reach talks to the crow, and the machine is not even
// looked at (no payment, its outline left as it was). Outside the shop the
// same press pays the machine.
TEST(MachinePair, AtTheCrowsCounterTheCrowsPromptComesFirstAndTheMachineIsLeftAlone) {
    constexpr int32_t kShopCrow = game::object::o_shop_crow;
    constexpr double kCounterX = 196, kCounterY = 201;
    MachineRun run;
    run.level.slots = {0};
    run.steps = 2;
    CInstance* machine = nullptr;
    // Made in the first step and kept for the second. Fresh does not sweep the crow, so both steps
    // have him at the same place.
    double crow = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        run.Fresh(c);
        CInstance* p = run.P(0);
        if (!p) return;
        // The only thing that differs between the two steps. Position, coin, key press and machine
        // are the same, so a different result comes from the location.
        SetGlobal(var::level_location, k == 0 ? 2 : 0);
        if (crow < 0) crow = script::BuiltinReal(c, c, builtin::instance_create_depth, 194, 177, 0, kShopCrow);
        ReadyPlayer(p, kCounterX, kCounterY);
        SetGlobal(var::inv_coins, 1, 0);
        Set(p, var::key_action, 1);
        // Ten to the right is well inside the reach of 35, so distance cannot be the reason the
        // machine is passed over in the shop.
        machine = MakeMachine(c, 0, kCounterX + 10, kCounterY);
        // Hidden before the step: only an offer shows it.
        if (CInstance* outline = OutlineOf(machine)) Set(outline, var::visible, 0);
    };
    run.look = [&](int32_t k) {
        CInstance* p = run.P(0);
        CInstance* c = Find(crow);
        if (!p || !machine || !c) return std::string("no player, machine or crow");
        return std::string(k == 0 ? "shop" : "elsewhere") + ": coins " + Num(GetGlobal(var::inv_coins, 0)) +
               ", items " + Num(double(gameharness::LiveInstances(kMachineItem).size())) + ", machine ready " +
               Num(Get(machine, var::interactible)) + ", outline " + Visible(Get(machine, var::outline)) +
               ", asked the crow " + Num(Get(p, var::asked_crow)) + ", button " + Visible(Get(p, var::take_button));
    };
    // Coins, items, ready and outline tell the two steps apart. The button is 1 in both, as either
    // the crow or the machine can show it.
    EXPECT_EQ(run.Go(), "shop: coins 1, items 0, machine ready 1, outline 0, asked the crow 1, button 1\n"
                        "elsewhere: coins 0, items 1, machine ready 0, outline 1, asked the crow 1, button 1\n");
}

// The machine's prompt is the step's: a floor item in reach is not offered
// and the doors leave the button shown; out of the machine's reach the item
// has the prompt.
TEST(MachinePair, AMachineInReachClaimsTheStepsPromptBeforeTheFloorItems) {
    MachineRun run;
    run.level.slots = {0};
    run.steps = 2;
    double item = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        run.Fresh(c);
        // Fresh sweeps machines but not floor items, so the gun of the step before is removed
        // here.
        DestroyAll(c, kItem);
        CInstance* p = run.P(0);
        if (!p) return;
        SetGlobal(var::inv_coins, 1, 0);
        // At 5 the gun is nearer than the machine at 20, so the machine's claim comes from the
        // order of the sections and not from distance. In the second step the machine stands at
        // 40, beyond its reach of 35.
        item = MakeItem(c, kAGun, kX + 5, kY);
        MakeMachine(c, 0, kX + (k == 0 ? 20 : 40), kY);
    };
    run.look = [&](int32_t k) {
        CInstance* p = run.P(0);
        if (!p) return std::string("no player");
        CInstance* i = Find(item);
        // An offered item shows its outline sprite, so comparing the two sprites tells whether it
        // was picked.
        return std::string(k == 0 ? "machine in reach" : "machine out of reach") + ": button " +
               Visible(Get(p, var::take_button)) + ", item " +
               (i && script::Eq(Get(i, var::sprite_index), Get(i, var::outline_sprite)) ? "outlined" : "plain") +
               ", dist " + Num(Get(p, var::item_dist));
    };
    // The button is on in both steps, and only the item's look and item_dist reveal whose prompt
    // it is.
    EXPECT_EQ(run.Go(), "machine in reach: button 1, item plain, dist 0\n"
                        "machine out of reach: button 1, item outlined, dist 1\n");
}

// ---------------------------------------------------------------------------
// The statements' lines

TEST(MachineLines, EachStatementRunsAtItsOwnLine) {
    struct LineCase {
        const char* name;
        double kind, lives, keys, coins, key;
        const char* want;
    };
    // The two look-ups made before it is known whether the machine can be used. They run in every
    // case here, even when nothing is offered.
    const char* offer = "instance_nearest@1420 point_distance@1421";
    // The last heart takes every optional branch at once: the achievement, the lock check, the
    // queue and the throw. A key has no record or achievement and goes straight to the throw. A
    // coin checks only the queue for its unlock, with no ds_grid_get. The numbers are lines of the
    // move state as the stack trace reports them.
    const LineCase cases[] = {
        {"not usable", 2, 1, 0, 1, 1, offer},
        {"offered, no press", 0, 1, 0, 1, 0, offer},
        {"the last heart", 1, 1, 0, 0, 1,
         "instance_nearest@1420 point_distance@1421 steam_initialised@1478 steam_set_achievement@1479 "
         "ds_grid_get@1492 ds_list_find_index@1492 ds_list_add@1493 instance_create_depth@1530 choose@1537"},
        {"a key", 2, 1, 1, 0, 1, "instance_nearest@1420 point_distance@1421 instance_create_depth@1530 choose@1537"},
        {"a coin", 0, 1, 0, 1, 1,
         "instance_nearest@1420 point_distance@1421 ds_list_find_index@1508 ds_list_add@1509 steam_initialised@1522 "
         "steam_set_achievement@1523 instance_create_depth@1530 choose@1537"},
    };
    MachineRun run;
    run.level.slots = {0};
    run.steps = int32_t(std::size(cases));
    // Copied before run.setUp is overwritten, and captured by value below, so the Steam
    // replacements are still installed.
    const auto replaceSteam = run.setUp;
    run.setUp = [replaceSteam](int32_t frame, CInstance* c) {
        replaceSteam(frame, c);
        // Must follow the order of kNotedNames, since the loop pairs the two tables by index.
        constexpr BuiltinRoutine kNoters[] = {NotedCall<0>, NotedCall<1>, NotedCall<2>, NotedCall<3>,
                                              NotedCall<4>, NotedCall<5>, NotedCall<6>};
        // Replace also hands back the real routine through its last argument, which is what
        // NotedCall forwards to.
        for (size_t k = 0; k < std::size(kNotedNames); ++k)
            controllerstep::Replace(kNotedNames[k], kNoters[k], &g_notedOriginal[k]);
    };
    double cellBefore = 0;
    run.stage = [&](int32_t k, CInstance* c) {
        const LineCase& lc = cases[k];
        run.Fresh(c);
        CInstance* p = run.P(0);
        if (!p) return;
        const double grid = GetGlobal(var::log_locked);
        if (k == 0) cellBefore = script::BuiltinReal(c, c, builtin::ds_grid_get, grid, 3, 47);
        script::BuiltinReal(c, c, builtin::ds_grid_set, grid, 3, 47, 1);
        script::BuiltinReal(c, c, builtin::ds_list_clear, GetGlobal(var::unlock_now));
        // Nine given before, so the one heart paid makes ten and the thistle's lines are reached.
        // For the same reason the cell is locked and the unlock list empty.
        SetGlobal(var::machine_hp_insered, 9, 0);
        Set(p, var::story_id, 0);
        Set(p, var::player_lives, lc.lives);
        SetGlobal(var::inv_keys, lc.keys, 0);
        SetGlobal(var::inv_coins, lc.coins, 0);
        Set(p, var::key_action, lc.key);
        MakeMachine(c, lc.kind, kX + 10, kY);
        // Emptied and switched on as the last acts of staging, so that only the step itself is
        // noted.
        g_noted.clear();
        g_noting = p;
    };
    run.look = [&](int32_t k) {
        // Switched off as soon as the step is over, which also leaves no player pointer behind in
        // the global when the run ends.
        g_noting = nullptr;
        std::string line = std::string(cases[k].name) + ":";
        for (const std::string& call : g_noted) line += " " + call;
        if (k + 1 == run.steps)
            if (CInstance* p = run.P(0))
                script::BuiltinReal(p, p, builtin::ds_grid_set, GetGlobal(var::log_locked), 3, 47, cellBefore);
        return line;
    };
    std::string want;
    for (const LineCase& lc : cases) want += std::string(lc.name) + ": " + lc.want + "\n";
    EXPECT_EQ(run.Go(), want);
}

// ---------------------------------------------------------------------------
// A machine of a level the real generator builds takes the hero's payment
// and pays out, at both frame rates.

struct Timeline {
    const char* name;
    double dtr;
    int32_t frames;
};

TEST(MachineRealLevel, AHeroPaysTheMachineOfABuiltLevelWhichSwallowsThePaymentAndPaysOut) {
    // The doubled dtr needs roughly half the frames to cover the same stretch of play, hence 60
    // against 110.
    for (const Timeline& t : {Timeline{"dtr 1", 1, 110}, Timeline{"dtr 2", 2, 60}}) {
        SCOPED_TRACE(t.name);
        runstatetest::LevelRun run;
        *run.dtr = t.dtr;
        // The step time follows dtr: 1000000 / 30 is 33333 in whole numbers, for thirty steps a
        // second. At dtr 1 the harness keeps its own step time.
        if (t.dtr > 1.5) run.harness.SetStepTime(1000000 / 30);
        // Negative means not found yet, and the seed search runs only while it stays so.
        double machine = -4, kind = -1;
        // All three stay at -1 until their event happens, so an event that does not come fails the
        // later comparisons instead of passing unnoticed.
        int32_t payFrame = -1, landed = -1, payout = -1;
        double payoutSound = -1;
        run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (!self || argc < 1) return;
            // The harness counts frames started, so one is taken off to get the index of the
            // running frame, the same numbering as payFrame.
            const int32_t f = run.harness.FramesStarted() - 1;
            // The landing is recognised by the first sound a thrown item plays itself, and the
            // payout below by the first sound of the chosen machine. Later sounds do not overwrite
            // either.
            if (self->objectIndex == kMachineItem && landed < 0) landed = f;
            if (self->id == machine && payout < 0) {
                payout = f;
                payoutSound = ScriptValue_ToReal(*args[0]);
            }
        });
        run.setUp = [&](int32_t frame, CInstance* c) {
            // Not every built level has a machine, so seeds 1 to 60 are tried until one does. The
            // remainder by 4 varies the third setting of the level along with the seed: 1, 2, 3, 0
            // and again.
            for (double seed = 1; seed <= 60 && machine < 0; ++seed) {
                gentest::Sweep(c);
                gentest::LevelSpec spec = gentest::Spec(seed, 1, double(int32_t(seed) % 4), 1, kSingleLayout);
                spec.setUp = [] {
                    SetGlobal(var::inv_coins, 5, 0);
                    SetGlobal(var::inv_keys, 5, 0);
                    SetGlobal(var::p_lives, 2, 0);
                };
                // A seed that fails to build is passed over, and the sweep at the top of the loop
                // clears what it left.
                if (!gentest::Build(c, spec)) continue;
                const std::vector<int32_t> machines = gameharness::LiveInstances(game::object::o_machine);
                if (!machines.empty()) machine = machines[0];
            }
            // The search swept the players away with the levels it threw back:
            // the level is entered again, as the loading hands one over.
            run.playerIds = runstatetest::EnterLevel(c, run.level);
            // Both are looked up by id only after the level is entered, as pointers from before
            // the search would be out of date. If either is missing, payFrame stays -1 and no key
            // is pressed.
            CInstance* m = Find(machine);
            CInstance* p = run.PlayerIn(0);
            if (!m || !p) return run.harness.Report("found = none");
            run.harness.Report("found = one");
            kind = Get(m, var::machine);
            // The hero stands at the machine's left, holding what every kind takes.
            runstatetest::AtRestInMoveState(p, m->x - 25, m->y + 8);
            // These amounts are what the paid report subtracts from, 3 for lives and 5 for keys or
            // coins, and must change together with it.
            Set(p, var::player_lives, 3);
            Set(p, var::player_lives_max, 3);
            SetGlobal(var::inv_coins, 5, 0);
            SetGlobal(var::inv_keys, 5, 0);
            // The press comes two frames after the set-up, so the hero has a step in reach before
            // the action key arrives.
            payFrame = frame + 2;
            run.presses.insert({payFrame, {0, &var::key_action}});
        };
        run.afterStep = [&](int32_t frame, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (frame == payFrame && p) {
                // Reads back whatever this kind takes: lives for 1, keys for 2 and coins for the
                // rest. A coin machine leaves 4 of 5, so the report is 1.
                const double held = script::Eq(kind, 1)   ? Get(p, var::player_lives)
                                    : script::Eq(kind, 2) ? GetGlobal(var::inv_keys, 0)
                                                          : GetGlobal(var::inv_coins, 0);
                run.harness.Report("paid = " + Num((script::Eq(kind, 1) ? 3 : 5) - held));
                run.harness.Report("items = " + Num(double(gameharness::LiveInstances(kMachineItem).size())));
            }
            // The remaining reports wait for the last frame, when throw, landing and payout should
            // all be over.
            if (frame != t.frames - 1) return;
            CInstance* m = Find(machine);
            // Strict comparisons prove the order: payment first, landing in a later frame, payout
            // in a later one still.
            run.harness.Report("landed = " + Num(double(landed > payFrame)));
            run.harness.Report("payout = " + Num(double(payout > landed)) + " sound " + Num(payoutSound));
            // The expected "1 0 items 0" means that the machine is ready again with its
            // scale_phase at 0 and the payment instance is gone.
            run.harness.Report("after = " + (m ? Num(Get(m, var::interactible)) + " " + Num(Get(m, var::scale_phase))
                                              : std::string("gone")) +
                               " items " + Num(double(gameharness::LiveInstances(kMachineItem).size())));
        };
        const auto lines = controllerstep::Lines(run.Run(t.frames));
        // An assertion and not an expectation: without the entry the look-up on the next line
        // would throw, and without a machine the remaining checks say nothing.
        ASSERT_EQ(lines.count("found"), 1u);
        ASSERT_EQ(lines.at("found"), "one");
        // Absent reports are turned into an empty text first, so a missing line fails as a plain
        // mismatch and the other checks still run.
        EXPECT_EQ(lines.count("paid") ? lines.at("paid") : "", "1");
        EXPECT_EQ(lines.count("items") ? lines.at("items") : "", "1");
        EXPECT_EQ(lines.count("landed") ? lines.at("landed") : "", "1");
        const std::string payoutLine = lines.count("payout") ? lines.at("payout") : "";
        // Either of two payout sounds is accepted, and the leading 1 still requires the payout to
        // come after the landing.
        EXPECT_TRUE(payoutLine == "1 sound 393" || payoutLine == "1 sound 394") << payoutLine;
        EXPECT_EQ(lines.count("after") ? lines.at("after") : "", "1 0 items 0");
    }
}

}  // namespace shop_move_machine
