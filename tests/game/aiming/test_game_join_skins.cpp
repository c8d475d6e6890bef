// The join menu's heroes on the real figures of the player select: the
// sprites a slot and a player wear, the hero a joining player gets, the step
// to the next free hero, and the count of taken slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/player_select/PlayerSelectSupport.h"

namespace join_skins_test {

namespace var = game::var;
using playerselect::Figure;
using playerselect::Num;

// One call on figure `self` with the four slots showing `skins`.
struct Case {
    // Also the key of the report line, "case <name>", so each name has to be unique for its result
    // to be found again.
    const char* name;
    // The hero each slot shows, -1 for an empty slot. These are what counts as taken when a free
    // hero is looked for.
    double skins[4];
    int32_t self;
    // maxSkins is the highest hero number, itself allowed: with 9 a remembered 12 is cut to 9.
    // With run 2, the daily run, the limit stays 9 even at maxSkins 14, so a remembered 11 gives 9
    // too.
    double maxSkins, run, remembered;  // remembered: menu_p_skin of self's player
    const char* call;                  // "set", "next 1", "next -1"
    const char* expected;              // "<result> skin <skin> p_skin <menu_p_skin> lock <locked>/<locked_old>"
};

// Heroes 3 and 4 are locked in these cases; the slot starts with locked 1 so
// locked_old shows that the lock was read after it.
const std::vector<Case> kCases = {
    {"next wraps past the last", {9, -1, -1, -1}, 0, 9, 0, -1, "next 1", "0 skin 9 p_skin 0 lock 0/1"},
    {"previous wraps past 0", {0, -1, -1, -1}, 0, 9, 0, -1, "next -1", "9 skin 0 p_skin 9 lock 0/1"},
    {"next skips shown heroes", {1, 2, 3, -1}, 0, 9, 0, -1, "next 1", "4 skin 1 p_skin 4 lock 1/1"},
    {"previous is free", {1, 2, 3, -1}, 0, 9, 0, -1, "next -1", "0 skin 1 p_skin 0 lock 0/1"},
    {"next skips a shown 0 after the wrap", {9, 0, -1, 1}, 0, 9, 0, -1, "next 1", "2 skin 9 p_skin 2 lock 0/1"},
    {"next with all shown keeps the hero", {0, 1, 2, 3}, 2, 3, 0, -1, "next 1", "2 skin 2 p_skin 2 lock 0/1"},
    {"set gives the remembered hero", {-1, 0, -1, -1}, 0, 9, 0, 5, "set", "5 skin -1 p_skin 5 lock 0/1"},
    {"set remembered 0 counts", {-1, -1, -1, -1}, 2, 9, 0, 0, "set", "0 skin -1 p_skin 0 lock 0/1"},
    {"set clamps to the last hero", {-1, -1, -1, -1}, 1, 9, 0, 12, "set", "9 skin -1 p_skin 9 lock 0/1"},
    {"set in a daily run keeps to built-in heroes", {-1, -1, -1, -1}, 1, 14, 2, 11, "set", "9 skin -1 p_skin 9 lock 0/1"},
    {"set without a remembered hero", {0, 1, -1, -1}, 3, 9, 0, -1, "set", "2 skin -1 p_skin 2 lock 0/1"},
    {"set when the remembered hero is shown", {-1, 0, 5, -1}, 0, 9, 0, 5, "set", "1 skin -1 p_skin 1 lock 0/1"},
    {"set on a locked hero", {-1, -1, -1, -1}, 0, 9, 0, 3, "set", "3 skin -1 p_skin 3 lock 1/1"},
    {"set with every hero shown", {0, 1, 2, 3}, 0, 3, 0, 1, "set", "-1 skin 0 p_skin -1 lock 0/1"},
};

// The ten sprites figure `f` wears, as one text. Their order has to match indices 0 to 9 of
// ReturnIngameCharSprite, since the test compares this text with a table read in that order.
std::string Sprites(CInstance* f) {
    static const VariableRefEntry* const kSprites[10] = {&var::idle,    &var::walk,        &var::die,
                                                         &var::hit,     &var::slide,       &var::jump_ingame,
                                                         &var::idle_sk, &var::walk_sk,     &var::slide_sk,
                                                         &var::jump};
    std::string text;
    for (const VariableRefEntry* v : kSprites) text += (text.empty() ? "" : " ") + Num(script::Get(f, *v));
    return text;
}

// Sets up one case. All four slots and both limits are written each time, so nothing a previous
// case left in them carries over; menu_p_skin is set for the calling slot only.
void Prepare(const Case& c) {
    using namespace script;
    for (int32_t i = 0; i < 4; ++i) Set(Figure(i), var::skin, c.skins[i]);
    SetGlobal(var::max_skins, c.maxSkins);
    SetGlobal(var::run, c.run);
    SetGlobal(var::menu_p_skin, c.remembered, c.self);
    Set(Figure(c.self), var::locked, 1);
}

// Runs the case's script on its figure and reads back what it left; Prepare has to come first. The
// scripts return the hero and store it in menu_p_skin, while the slot's own skin stays. Example:
// from 9 with 9, 0, none and 1 shown, "next 1" wraps to 0 (shown), passes 1 (shown) and returns 2,
// so the text starts "2 skin 9 p_skin 2".
std::string Call(const Case& c) {
    using namespace script;
    CInstance* f = Figure(c.self);
    const std::string call = c.call;
    // No case expects -99, so a misspelt `call` fails the comparison.
    double result = -99;
    if (call == "set") result = ScriptReal(f, f, game::row::SetSkin);
    if (call == "next 1") result = ScriptReal(f, f, game::row::NextSkin, 1);
    if (call == "next -1") result = ScriptReal(f, f, game::row::NextSkin, -1);
    return Num(result) + " skin " + Num(Get(f, var::skin)) + " p_skin " + Num(GetGlobal(var::menu_p_skin, c.self)) +
           " lock " + Num(Get(f, var::locked)) + "/" + Num(Get(f, var::locked_old));
}

// The hero a slot gets and the next one, case by case on the real figures;
// then the sprites an empty, an open and a locked slot wear, and a player's
// (who ignores the lock).
TEST(GameJoinSkins, HeroChoiceStepAndSprites) {
    playerselect::SelectRun run;
    // Hero h's lock sits at column 4, row h of the log grid. It is set once here, as the cases
    // change only the slots and globals.
    run.enter = [](CInstance* c) {
        using namespace script;
        Value grid, r;
        ReadGlobal(var::log_locked.slot, *grid);
        for (int32_t h = 0; h < 10; ++h)
            Builtin(c, c, r, game::builtin::ds_grid_set, grid, 4, h, h == 3 || h == 4 ? 1 : 0);
    };
    // Steps 0 to n - 1 take one case each, and step n checks the sprites.
    const int32_t n = int32_t(kCases.size());
    run.after = [&run, n](int32_t k, CInstance* c) {
        using namespace script;
        gameharness::GameHarness& h = run.run.harness;
        if (k < n) {
            Prepare(kCases[k]);
            h.Report(std::string("case ") + kCases[k].name + " = " + Call(kCases[k]));
            return;
        }
        if (k != n) return;
        // The last case leaves max_skins at 3, below the hero 6 worn next.
        SetGlobal(var::max_skins, 9);
        SetGlobal(var::run, 0);
        CInstance* f = Figure(0);
        Value r;
        // Dresses figure 0 and returns its sprites. Despite the parameter's name, passing 1 makes
        // the script ignore the lock, and 0 makes it count.
        const auto wear = [&](double skin, double locked, double honour) {
            Set(f, var::skin, skin);
            Set(f, var::locked, locked);
            Script(f, f, r, game::row::SwitchSkins, honour);
            return Sprites(f);
        };
        h.Report("empty = " + wear(-1, 0, 0));
        h.Report("open 6 = " + wear(6, 0, 0));
        h.Report("locked 3 = " + wear(3, 1, 0));
        h.Report("locked 3 ignored = " + wear(3, 1, 1));
        // The expected sprites come from the game's own lookup, so no sprite numbers for heroes 6
        // and 3 are fixed here.
        std::string table;
        for (int32_t a = 0; a < 10; ++a)
            table += (a ? " " : "") + Num(ScriptReal(c, c, game::row::ReturnIngameCharSprite, 6, a));
        h.Report("table 6 = " + table);
        table.clear();
        for (int32_t a = 0; a < 10; ++a)
            table += (a ? " " : "") + Num(ScriptReal(c, c, game::row::ReturnIngameCharSprite, 3, a));
        h.Report("table 3 = " + table);
        Set(f, var::skin, -1);
        Set(f, var::locked, 0);
    };
    const auto lines = run.Lines(n + 1);
    for (const Case& c : kCases) {
        const auto it = lines.find(std::string("case ") + c.name);
        EXPECT_EQ(it == lines.end() ? "missing" : it->second, c.expected) << c.name;
    }
    const auto at = [&lines](const char* key) { return lines.count(key) ? lines.at(key) : "missing"; };
    EXPECT_EQ(at("empty"), "0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(at("open 6"), at("table 6"));
    // Without this, a lookup giving only zeros would match a figure wearing nothing.
    EXPECT_NE(at("table 6"), "0 0 0 0 0 0 0 0 0 0");
    // A locked hero shows one and the same sprite in all ten places.
    EXPECT_EQ(at("locked 3"), "3321 3321 3321 3321 3321 3321 3321 3321 3321 3321");
    EXPECT_EQ(at("locked 3 ignored"), at("table 3"));
}

// The taken slots counted by their `active`: only 1 counts.
TEST(GameJoinSkins, StoryCountCountsActiveSlots) {
    struct Count {
        // Real numbers, so that 2, 0.5 and -1 can show that other nonzero values are not counted.
        double active[4];
        double expected;
    };
    static const std::vector<Count> kCounts = {
        {{0, 0, 0, 0}, 0}, {{1, 1, 1, 1}, 4}, {{1, 0, 1, 0}, 2}, {{2, 1, 0.5, -1}, 1}, {{0, 0, 0, 1}, 1},
    };
    playerselect::SelectRun run;
    run.after = [&run](int32_t k, CInstance*) {
        if (k != 0) return;
        std::string text;
        for (const Count& c : kCounts) {
            for (int32_t i = 0; i < 4; ++i) script::Set(Figure(i), var::active, c.active[i]);
            // Figure 1 asks in each row; in {1, 0, 1, 0} it is inactive itself and still gets 2.
            CInstance* f = Figure(1);
            text += (text.empty() ? "" : " ") + Num(script::ScriptReal(f, f, game::row::CheckStoryPlayerCount));
        }
        // Empties the slots again before the run goes on to its second step.
        for (int32_t i = 0; i < 4; ++i) script::Set(Figure(i), var::active, 0);
        run.run.harness.Report("counts = " + text);
    };
    const auto lines = run.Lines(2);
    std::string expected;
    for (const Count& c : kCounts) expected += (expected.empty() ? "" : " ") + Num(c.expected);
    EXPECT_EQ(lines.count("counts") ? lines.at("counts") : "missing", expected);
}

}  // namespace join_skins_test
