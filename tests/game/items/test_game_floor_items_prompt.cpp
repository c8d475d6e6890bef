// The move state's floor items in a running level: the nearest item in
// reach, its prompt, outline and texts, the release when it leaves reach or
// is claimed, and the push of a forbidden item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "game/player_states/MoveStateParts.h"
#include "tests/game/items/FloorItemSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace floor_items_prompt {

using namespace flooritems;

// An item's look and motion: outlined or plain, and its push if it moves.
std::string Look(double item) {
    CInstance* i = Find(item);
    if (!i) return "gone";
    std::string line = script::Eq(Get(i, var::sprite_index), Get(i, var::outline_sprite)) ? "outlined" : "plain";
    if (!script::Eq(Get(i, var::spd), 0))
        line += ", moving " + Num(std::round(Get(i, var::spd) * 100) / 100) + " at " +
                Num(std::round(Get(i, var::dir) * 100) / 100);
    return line;
}

// What the player shows of the prompt: its reach flag, the button, the text
// with what it names and the description while it shows, and the item the
// player outlined ("this" for `item`, "before" for `before`, "gone" for an
// id whose instance went).
std::string Shows(CInstance* p, double item = -1, double before = -1) {
    if (!p) return "no player";
    CInstance* text = Find(Get(p, var::take_button_text));
    const double old = Get(p, var::nearest_item_old);
    std::string line = "dist " + Num(Get(p, var::item_dist)) + ", button " +
                       Num(GetOf(int32_t(Get(p, var::take_button)), var::visible)) + ", text " +
                       (text ? Num(Get(text, var::visible)) : "none");
    if (text && script::Eq(Get(text, var::visible), 1))
        line += " [" + Text(text, var::item_name) + "; artefact " + Num(Get(text, var::artefact)) + "; " +
                Text(p, var::player_item_des_text) + "]";
    line += ", old ";
    if (old >= 0 && old == item)
        line += "this";
    else if (old >= 0 && old == before)
        line += "before";
    else if (old >= kFirstInstanceId && !Find(old))
        line += "gone";
    else
        line += Num(old);
    return line;
}

// The player's prompt, the item's look and the one shown before.
std::string Prompt(CInstance* p, double item, double before = -1) {
    std::string line = Shows(p, item, before) + "; item " + Look(item);
    if (before >= 0) line += "; before " + Look(before);
    return line;
}

// The prompt as an item in reach left it: the button and text showing with
// the earlier item's texts, `before` outlined as the player's item.
void Shown(CInstance* p, double before) {
    Set(p, var::item_dist, 1);
    SetOf(int32_t(Get(p, var::take_button)), var::visible, 1);
    if (CInstance* text = Find(Get(p, var::take_button_text))) {
        Set(text, var::visible, 1);
        script::Value name("shown before");
        script::Write(text, var::item_name.slot, *name);
        Set(text, var::artefact, 0);
    }
    script::Value des("said before");
    script::Write(p, var::player_item_des_text.slot, *des);
    if (CInstance* b = Find(before)) Set(b, var::sprite_index, Get(b, var::outline_sprite));
    Set(p, var::nearest_item_old, before);
}

// The section on its own, as the state runs it, with the locals a case
// gives: for the claims that only interactions of other issues make.
void Section(CInstance* p, double claimed, double doorPrompt) {
    script::Frame state("tsl_Script_PlayerMoveState");
    player_states::MoveLocals m;
    m.prompt_shown = claimed;
    m.door_enter = doorPrompt;
    player_states::FloorItems(p, p, m);
}

// The direction from (x1, y1) to (x2, y2) in degrees, y pointing down.
double Direction(double x1, double y1, double x2, double y2) {
    double d = std::atan2(-(y2 - y1), x2 - x1) * 180 / std::numbers::pi;
    if (d < 0) d += 360;
    return std::round(d * 100) / 100;
}

// Both players ready at their places, no item lying.
void Clear(FloorRun& run, CInstance* c) {
    DestroyAll(c, kItem);
    DestroyAll(c, kDoor);
    DestroyAll(c, kGunView);
    for (int32_t s = 0; s < 2; ++s)
        if (CInstance* p = run.P(s)) ReadyPlayer(p, kX + kApart * s, kY);
}

// ---------------------------------------------------------------------------
// Reach, class and the artefacts that forbid a class

struct ReachCase {
    double number;
    double dx, dy;       // the item's place from the player
    double venom, newt;  // the player's flags
    bool offered;
    bool pushed;
};

TEST(FloorItemPrompt, TheNearestItemIsOfferedWithinSeventeenPixelsUnlessAFlagOfOneForbidsItsClass) {
    const ReachCase cases[] = {
        // Items and guns whatever the flags.
        {kAnItem, 10, 0, 1, 1, true, false},
        {kAGun, 0, 16.9, 2, 2, true, false},
        {799, 16.9, 0, 1, 1, true, false},
        {kAGun, 17, 0, 0, 0, false, false},
        {kAnItem, 0, -17, 0, 0, false, false},
        {kAnItem, 12, 12.1, 0, 0, false, false},
        // Abilities by the venom.
        {kAnAbility, 10, 0, 0, 1, true, false},
        {800, 10, 0, 0, 0, true, false},
        {999, 10, 0, 0, 1, true, false},
        {kAnAbility, 10, 0, 1, 0, false, true},
        {kAnAbility, 10, 0, 2, 0, false, false},
        {kAnAbility, 17, 0, 0, 0, false, false},
        {800, 0, 15.9, 1, 0, false, true},
        // Artefacts by the newt's tongue.
        {kAnArtefact, 10, 0, 1, 0, true, false},
        {1000, -16.9, 0, 0, 0, true, false},
        {kAnArtefact, 10, 0, 0, 1, false, true},
        {1000, 10, 0, 0, 1, false, true},
        {kAnArtefact, 10, 0, 0, 2, false, false},
        {kAnArtefact, 0, 16, 0, 1, false, false},
    };
    FloorRun run;
    run.steps = int32_t(std::size(cases));
    double item = -1, before = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        const ReachCase& rc = cases[k];
        Clear(run, c);
        CInstance* p = run.P(0);
        if (!p) return;
        SetGlobal(var::artefact_venom, rc.venom, 0);
        SetGlobal(var::artefact_newts_tongue, rc.newt, 0);
        item = MakeItem(c, rc.number, kX + rc.dx, kY + rc.dy);
        // The item shown last step lies further off now.
        before = MakeItem(c, kAGun, kX, kY + 60);
        Shown(p, before);
    };
    run.look = [&](int32_t) { return Prompt(run.P(0), item, before); };
    std::string want;
    for (const ReachCase& rc : cases) {
        const std::string tag = Num(kX + rc.dx) + "," + Num(kY + rc.dy);
        if (rc.offered)
            want += "dist 1, button 1, text 1 [item at " + tag + "; artefact " + (rc.number >= 1000 ? "1" : "0") +
                    "; about the item at " + tag + "], old this; item outlined; before plain\n";
        else
            want += "dist 0, button 0, text 0, old -1; item plain" +
                    (rc.pushed ? ", moving 1.5 at " + Num(Direction(kX, kY + 4, kX + rc.dx, kY + rc.dy)) : "") +
                    "; before plain\n";
    }
    EXPECT_EQ(run.Go(), want);
}

// Only the nearest item counts, offered or pushed; of two at one distance
// the first made is the nearest.
TEST(FloorItemPrompt, OnlyTheNearestItemIsOfferedOrPushed) {
    struct TwoCase {
        const char* name;
        double numberA, ax, ay;  // the items' places from the player
        double numberB, bx, by;
        double newt;
    };
    const TwoCase cases[] = {
        {"a forbidden artefact before a gun in reach", kAnArtefact, 8, 0, kAGun, -14, 0, 1},
        {"two forbidden artefacts underfoot", kAnArtefact, 6, 0, kAnArtefact, -9, 0, 1},
        {"a gun before a forbidden artefact underfoot", kAGun, 0, 9, kAnArtefact, 11, 0, 1},
        {"two guns at one distance", kAGun, 10, 0, kAGun, -10, 0, 0},
        {"a gun out of reach before an item further off", kAGun, 0, -17, kAnItem, 0, 18, 0},
    };
    FloorRun run;
    run.steps = int32_t(std::size(cases));
    double a = -1, b = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        const TwoCase& t = cases[k];
        Clear(run, c);
        SetGlobal(var::artefact_newts_tongue, t.newt, 0);
        a = MakeItem(c, t.numberA, kX + t.ax, kY + t.ay);
        b = MakeItem(c, t.numberB, kX + t.bx, kY + t.by);
    };
    run.look = [&](int32_t k) {
        return std::string(cases[k].name) + ": " + Shows(run.P(0), a) + "; A " + Look(a) + "; B " + Look(b);
    };
    EXPECT_EQ(run.Go(),
              "a forbidden artefact before a gun in reach: dist 0, button 0, text 0, old -1; A plain, moving 1.5 at " +
                  Num(Direction(kX, kY + 4, kX + 8, kY)) +
                  "; B plain\n"
                  "two forbidden artefacts underfoot: dist 0, button 0, text 0, old -1; A plain, moving 1.5 at " +
                  Num(Direction(kX, kY + 4, kX + 6, kY)) +
                  "; B plain\n"
                  "a gun before a forbidden artefact underfoot: dist 1, button 1, text 1 [item at 200,129; artefact 0; "
                  "about the item at 200,129], old this; A outlined; B plain\n"
                  "two guns at one distance: dist 1, button 1, text 1 [item at 210,120; artefact 0; about the item at "
                  "210,120], old this; A outlined; B plain\n"
                  "a gun out of reach before an item further off: dist 0, button 0, text 0, old -1; A plain; "
                  "B plain\n");
}

// ---------------------------------------------------------------------------
// The tournament, no item, the doors and the claims of other interactions

struct GateCase {
    const char* name;
    double tOn = 0;
    bool item = true;         // a gun 10 pixels to the right
    double itemDx = 10;
    double old = 1;           // 1: the item before, outlined; 0: none (-1); 2: an item since gone
    int32_t door = 0;         // 0 none; 1 shut; 2 open; 3 locked without a key
    bool section = false;     // the section on its own, with these claims
    double claimed = 0, doorPrompt = 0;
    double buttonBefore = 1;
    double newt = 0;
    double number = kAGun;
    const char* want = "";
};

TEST(FloorItemPrompt, ATournamentLeavesThePromptAndNoItemADoorOrAClaimLetsItGoKeepingAClaimedButton) {
    auto C = [](const char* name, const char* want, auto set) {
        GateCase c;
        c.name = name;
        c.want = want;
        set(c);
        return c;
    };
    const GateCase cases[] = {
        C("a tournament", "dist 1, button 1, text 1 [shown before; artefact 0; said before], old before; item plain; "
                          "before outlined",
          [](GateCase& c) { c.tOn = 1; }),
        C("no item", "dist 0, button 0, text 0, old -1", [](GateCase& c) { c.item = false; c.old = 0; }),
        C("no item, the outlined one gone", "dist 0, button 0, text 0, old gone",
          [](GateCase& c) { c.item = false; c.old = 2; }),
        C("no item, the button hidden", "dist 0, button 0, text 0, old -1",
          [](GateCase& c) { c.item = false; c.old = 0; c.buttonBefore = 0; }),
        C("a shut door with an item in reach", "dist 0, button 0, text 0, old -1; item plain; before plain",
          [](GateCase& c) { c.door = 1; }),
        C("an open door showing its prompt", "dist 0, button 1, text 0, old -1; item plain; before plain",
          [](GateCase& c) { c.door = 2; c.buttonBefore = 0; }),
        C("a locked door without a key", "dist 0, button 0, text 0, old -1; item plain; before plain",
          [](GateCase& c) { c.door = 3; }),
        C("in reach, claimed", "dist 0, button 1, text 0, old -1; item plain; before plain",
          [](GateCase& c) { c.section = true; c.claimed = 1; }),
        C("in reach, claimed with the button hidden", "dist 0, button 0, text 0, old -1; item plain; before plain",
          [](GateCase& c) { c.section = true; c.claimed = 1; c.buttonBefore = 0; }),
        C("in reach, a claim of 2", "dist 0, button 1, text 0, old -1; item plain; before plain",
          [](GateCase& c) { c.section = true; c.claimed = 2; }),
        C("in reach, claimed, the outlined one gone", "dist 0, button 1, text 0, old gone; item plain",
          [](GateCase& c) { c.section = true; c.claimed = 1; c.old = 2; }),
        C("in reach, unclaimed", "dist 1, button 1, text 1 [item at 210,120; artefact 0; about the item at 210,120], "
                                 "old this; item outlined; before plain",
          [](GateCase& c) { c.section = true; c.buttonBefore = 0; }),
        C("out of reach, claimed", "dist 0, button 1, text 0, old -1; item plain; before plain",
          [](GateCase& c) { c.section = true; c.claimed = 1; c.itemDx = 20; }),
        C("out of reach, a door prompt", "dist 0, button 1, text 0, old -1; item plain; before plain",
          [](GateCase& c) { c.section = true; c.doorPrompt = 1; c.itemDx = 20; }),
        C("out of reach, unclaimed", "dist 0, button 0, text 0, old -1; item plain; before plain",
          [](GateCase& c) { c.section = true; c.itemDx = 20; }),
        C("no item, claimed", "dist 0, button 1, text 0, old -1",
          [](GateCase& c) { c.section = true; c.claimed = 1; c.item = false; c.old = 0; }),
        C("no item, a door prompt", "dist 0, button 1, text 0, old -1",
          [](GateCase& c) { c.section = true; c.doorPrompt = 1; c.item = false; c.old = 0; }),
        C("claimed, a forbidden artefact underfoot", "dist 0, button 1, text 0, old -1; item plain, moving 1.5 at 0; "
                                                     "before plain",
          [](GateCase& c) { c.section = true; c.claimed = 1; c.number = kAnArtefact; c.itemDx = 4; c.newt = 1; }),
    };
    FloorRun run;
    run.steps = int32_t(std::size(cases));
    double item = -1, before = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        const GateCase& g = cases[k];
        Clear(run, c);
        CInstance* p = run.P(0);
        if (!p) return;
        SetGlobal(var::artefact_newts_tongue, g.newt, 0);
        SetGlobal(var::inv_keys, 0, 0);
        item = g.item ? MakeItem(c, g.number, kX + g.itemDx, kY + 4 * (g.number >= 1000)) : -1;
        before = -1;
        if (g.old == 1) before = MakeItem(c, kAGun, kX, kY + 60);
        if (g.old == 2) {
            before = MakeItem(c, kAGun, kX, kY + 60);
            Shown(p, before);
            DestroyAll(c, kItem);
            if (g.item) item = MakeItem(c, g.number, kX + g.itemDx, kY);
        }
        Shown(p, before);
        SetOf(int32_t(Get(p, var::take_button)), var::visible, g.buttonBefore);
        if (g.door) {
            CInstance* d = Find(playertest::MakeDoor(c, kX, kY));
            if (d) {
                Set(d, var::closed, g.door == 2 ? 0 : 1);
                Set(d, var::locked, g.door == 3 ? 1 : 0);
            }
            SetGlobal(var::all_doors_open, g.door == 1 ? 0 : 1);
        }
        SetGlobal(var::t_on, g.tOn);
        if (g.section) {
            // The player's own step leaves its state alone; the test runs the section.
            Set(p, var::state, -1);
            run.movers = 1;
            Section(p, g.claimed, g.doorPrompt);
        }
    };
    run.look = [&](int32_t k) {
        const std::string shows = Shows(run.P(0), item, Find(before) ? before : -1);
        std::string line = std::string(cases[k].name) + ": " + shows;
        if (Find(item)) line += "; item " + Look(item);
        if (Find(before)) line += "; before " + Look(before);
        return line;
    };
    std::string want;
    for (const GateCase& g : cases) want += std::string(g.name) + ": " + g.want + "\n";
    EXPECT_EQ(run.Go(), want);
}

// ---------------------------------------------------------------------------
// The push of a forbidden item

TEST(FloorItemPush, AForbiddenItemUnderALivingPlayersFeetIsPushedAwayUnlessItStillFlies) {
    struct PushCase {
        const char* name;
        double number;
        double dx, dy;  // the item's place from the player's feet, 4 pixels below its origin
        double venom, newt, lives, kickOff, spd;
        bool pushed;
    };
    const PushCase cases[] = {
        {"an artefact 11.9 below", kAnArtefact, 0, 11.9, 0, 1, 1, 0, 0, true},
        {"an artefact 12 below", kAnArtefact, 0, 12, 0, 1, 1, 0, 0, false},
        {"an artefact 11.9 above: in reach of the origin", kAnArtefact, 0, -11.9, 0, 1, 1, 0, 0, true},
        {"an artefact 12 above", kAnArtefact, 0, -12, 0, 1, 1, 0, 0, false},
        {"an artefact at a slant", kAnArtefact, -7, 9.6, 0, 1, 1, 0, 0, true},
        {"an ability by the venom", kAnAbility, 11.9, 0, 1, 0, 1, 0, 0, true},
        {"an ability by the venom, three lives", 999, 5, 5, 1, 0, 3, 0, 0, true},
        {"a dead player", kAnArtefact, 0, 5, 0, 1, 0, 0, 0, false},
        {"a player below no lives", kAnAbility, 0, 5, 1, 0, -1, 0, 0, false},
        {"an artefact still flying", kAnArtefact, 0, 5, 0, 1, 1, 1, 0.7, false},
        {"a kick of 2", kAnArtefact, 0, 5, 0, 1, 1, 2, 0.7, false},
        {"a newt's tongue of 2", kAnArtefact, 0, 5, 0, 2, 1, 0, 0, false},
        {"a venom of 2", kAnAbility, 0, 5, 2, 0, 1, 0, 0, false},
        {"an artefact by the venom: taken, not pushed", kAnArtefact, 0, 5, 1, 0, 1, 0, 0, false},
        {"an ability by the newt's tongue: taken, not pushed", kAnAbility, 0, 5, 0, 1, 1, 0, 0, false},
        {"a gun by both", kAGun, 0, 5, 1, 1, 1, 0, 0, false},
        {"an item by both", kAnItem, 0, 5, 1, 1, 1, 0, 0, false},
    };
    FloorRun run;
    run.steps = int32_t(std::size(cases));
    double item = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        const PushCase& pc = cases[k];
        Clear(run, c);
        CInstance* p = run.P(0);
        if (!p) return;
        SetGlobal(var::artefact_venom, pc.venom, 0);
        SetGlobal(var::artefact_newts_tongue, pc.newt, 0);
        Set(p, var::player_lives, pc.lives);
        item = MakeItem(c, pc.number, kX + pc.dx, kY + 4 + pc.dy);
        if (CInstance* i = Find(item)) {
            Set(i, var::kick_off, pc.kickOff);
            Set(i, var::spd, pc.spd);
            Set(i, var::dir, 45);
        }
    };
    run.look = [&](int32_t k) { return std::string(cases[k].name) + ": " + Look(item); };
    std::string want;
    for (const PushCase& pc : cases) {
        const bool offered = pc.number < 800 || (pc.number >= 1000 ? pc.newt == 0 : pc.venom == 0);
        want += std::string(pc.name) + ": " + (offered ? "outlined" : "plain");
        if (pc.pushed)
            want += ", moving 1.5 at " + Num(Direction(kX, kY + 4, kX + pc.dx, kY + 4 + pc.dy));
        else if (pc.spd != 0)
            want += ", moving " + Num(pc.spd) + " at 45";
        want += "\n";
    }
    EXPECT_EQ(run.Go(), want);
}

// The push is set again in every step in which the item is still that
// close, whatever it slowed to; once it has slid 12 pixels off, it slows on
// its own. An item still flying from a kick is pushed once its own step has
// ended the kick.
TEST(FloorItemPush, ThePushIsGivenAgainEveryStepWhileTheItemIsUnderfoot) {
    FloorRun run;
    run.steps = 7;
    double slid = -1, flying = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        if (k > 0) return;
        Clear(run, c);
        SetGlobal(var::artefact_newts_tongue, 1, 0);
        SetGlobal(var::artefact_newts_tongue, 1, 1);
        // The first player's artefact 5 pixels below its feet; the second's
        // still flies from a kick, slower than 1.
        slid = MakeItem(c, kAnArtefact, kX, kY + 9);
        flying = MakeItem(c, kAnArtefact, kX + kApart, kY + 9);
        if (CInstance* f = Find(flying)) {
            Set(f, var::kick_off, 1);
            Set(f, var::spd, 0.95);
            Set(f, var::dir, 0);
        }
    };
    auto below = [&](double id) {
        CInstance* i = Find(id);
        return i ? Num(std::round((Get(i, var::y) - kY - 4) * 100) / 100) : std::string("gone");
    };
    run.look = [&](int32_t k) {
        CInstance* f = Find(flying);
        return "step " + Num(k) + ": " + below(slid) + " below, " + Look(slid) + "; flying " +
               (f ? "kick " + Num(Get(f, var::kick_off)) + ", " : "") + Look(flying);
    };
    // It slides 1.5 a step straight off the feet, and its own step takes 0.1
    // off; the flying one slid 0.95 to the right first.
    const std::string flew = "flying kick 0, plain, moving ";
    const std::string slant = " at " + Num(Direction(kX + kApart, kY + 4, kX + kApart + 0.95, kY + 9));
    EXPECT_EQ(run.Go(), "step 0: 5 below, plain, moving 1.5 at 270; flying kick 1, plain, moving 0.95 at 0\n"
                        "step 1: 6.5 below, plain, moving 1.5 at 270; " + flew + "1.5" + slant + "\n" +
                        "step 2: 8 below, plain, moving 1.5 at 270; " + flew + "1.5" + slant + "\n" +
                        "step 3: 9.5 below, plain, moving 1.5 at 270; " + flew + "1.5" + slant + "\n" +
                        "step 4: 11 below, plain, moving 1.5 at 270; " + flew + "1.5" + slant + "\n" +
                        "step 5: 12.5 below, plain, moving 1.4 at 270; " + flew + "1.5" + slant + "\n" +
                        "step 6: 13.9 below, plain, moving 1.3 at 270; " + flew + "1.4" + slant + "\n");
}

// ---------------------------------------------------------------------------
// The outline from item to item, and between two players

// Which of the named items the player outlined, and how each looks.
std::string Outlines(CInstance* p, const std::vector<std::pair<const char*, double>>& items) {
    if (!p) return "no player";
    const double old = Get(p, var::nearest_item_old);
    std::string oldName = Num(old);
    std::string looks;
    for (const auto& [name, id] : items) {
        if (old >= 0 && old == id) oldName = name;
        if (!Find(id)) continue;
        looks += std::string(looks.empty() ? "" : ", ") + name + " " + Look(id);
    }
    if (old >= kFirstInstanceId && !Find(old)) oldName = "gone";
    CInstance* text = Find(Get(p, var::take_button_text));
    const bool shown = text && script::Eq(Get(text, var::visible), 1);
    return looks + "; old " + oldName + "; " + (shown ? "names " + Text(text, var::item_name) : "no text");
}

TEST(FloorItemOutline, TheOutlineMovesToTheItemInReachAndBackToThePlainLookWhenNoneIs) {
    struct Move {
        const char* name;
        double x, y;        // the player's place from (kX, kY)
        bool destroyOutlined;  // the outlined item goes first
    };
    const Move moves[] = {
        {"at A", 0, 0, false},
        {"to B", 30, 0, false},
        {"stays at B", 30, 0, false},
        {"back to A", 5, 0, false},
        {"A gone, to B", 30, 0, true},
        {"away from all", 90, 0, false},
        {"still away", 90, 0, false},
        {"back to B", 30, 0, false},
        {"B gone, C out of reach", 30, 0, true},
        {"to C", 30, 40, false},
    };
    FloorRun run;
    run.steps = int32_t(std::size(moves));
    double a = -1, b = -1, cc = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        CInstance* p = run.P(0);
        if (k == 0) {
            Clear(run, c);
            a = MakeItem(c, kAnItem, kX + 10, kY);
            b = MakeItem(c, kAnArtefact, kX + 40, kY);
            cc = MakeItem(c, kAGun, kX + 30, kY + 50);
        }
        if (!p) return;
        if (moves[k].destroyOutlined)
            if (CInstance* i = Find(Get(p, var::nearest_item_old))) Command_DestroyInstance(i, false);
        Set(p, var::x, kX + moves[k].x);
        Set(p, var::y, kY + moves[k].y);
        Set(p, var::xprevious, kX + moves[k].x);
        Set(p, var::yprevious, kY + moves[k].y);
    };
    run.look = [&](int32_t k) {
        return std::string(moves[k].name) + ": " + Outlines(run.P(0), {{"A", a}, {"B", b}, {"C", cc}});
    };
    EXPECT_EQ(run.Go(), "at A: A outlined, B plain, C plain; old A; names item at 210,120\n"
                        "to B: A plain, B outlined, C plain; old B; names item at 240,120\n"
                        "stays at B: A plain, B outlined, C plain; old B; names item at 240,120\n"
                        "back to A: A outlined, B plain, C plain; old A; names item at 210,120\n"
                        "A gone, to B: B outlined, C plain; old B; names item at 240,120\n"
                        "away from all: B plain, C plain; old -1; no text\n"
                        "still away: B plain, C plain; old -1; no text\n"
                        "back to B: B outlined, C plain; old B; names item at 240,120\n"
                        "B gone, C out of reach: C plain; old gone; no text\n"
                        "to C: C outlined; old C; names item at 230,170\n");
}

// Each player has its own prompt, flags and outlined item; the item's look
// is shared, and a player who leaves it takes the outline off for the step.
TEST(FloorItemOutline, TwoPlayersOfferOneItemEachByItsOwnFlagsAndTheOneWhoLeavesTakesTheOutlineOff) {
    struct Step {
        const char* name;
        double x1;          // the second player's place from (kX, kY)
        double venom1;      // its venom
        bool fresh;         // the items are made anew
        double number;
    };
    const Step steps[] = {
        {"both at the item", 20, 0, true, kAGun},
        {"the second walks off", 60, 0, false, kAGun},
        {"the first keeps it", 60, 0, false, kAGun},
        {"the second comes back", 20, 0, false, kAGun},
        {"an ability, the second with the venom", 20, 1, true, kAnAbility},
    };
    FloorRun run;
    run.steps = int32_t(std::size(steps));
    double item = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        const Step& st = steps[k];
        if (st.fresh) {
            Clear(run, c);
            item = MakeItem(c, st.number, kX + 10, kY + 4 * (st.number >= 800));
        }
        CInstance* q = run.P(1);
        if (!q) return;
        Set(q, var::x, kX + st.x1);
        Set(q, var::xprevious, kX + st.x1);
        SetGlobal(var::artefact_venom, st.venom1, 1);
    };
    run.look = [&](int32_t k) {
        return std::string(steps[k].name) + ": item " + Look(item) + "; first " + Shows(run.P(0), item) +
               "; second " + Shows(run.P(1), item);
    };
    const std::string gun = "dist 1, button 1, text 1 [item at 210,120; artefact 0; about the item at 210,120], "
                            "old this";
    const std::string ability = "dist 1, button 1, text 1 [item at 210,124; artefact 0; about the item at 210,124], "
                                "old this";
    const std::string none = "dist 0, button 0, text 0, old -1";
    EXPECT_EQ(run.Go(), "both at the item: item outlined; first " + gun + "; second " + gun + "\n" +
                            "the second walks off: item plain; first " + gun + "; second " + none + "\n" +
                            "the first keeps it: item outlined; first " + gun + "; second " + none + "\n" +
                            "the second comes back: item outlined; first " + gun + "; second " + gun + "\n" +
                            "an ability, the second with the venom: item outlined, moving 1.5 at 180; first " +
                            ability + "; second " + none + "\n");
}

// ---------------------------------------------------------------------------
// The take key

struct KeyCase {
    const char* name;
    double key0 = 0, key2_0 = 0, key1 = 0, key2_1 = 0;  // the players' key flags
    double keyboard = -1;
    double dx = 10;  // the first player's item from its place (the second's lies 10 to its right)
    double number = kAGun;
    double newt = 0;
    double tOn = 0;
    bool claimed = false;  // the first player's section runs on its own, claimed
    const char* want = "";
};

TEST(FloorItemTakeKey, TheTakeKeyTakesTheItemInReachTheSecondKeyOnlyForTheKeyboardPlayer) {
    auto C = [](const char* name, const char* want, auto set) {
        KeyCase c;
        c.name = name;
        c.want = want;
        set(c);
        return c;
    };
    const KeyCase cases[] = {
        C("no key", "no take; first's item lies, prompt 1; second's item lies, prompt 1", [](KeyCase&) {}),
        C("the take key", "600 by player 0 origin 0; first's item gone; second's item lies, prompt 1",
          [](KeyCase& c) { c.key0 = 1; }),
        C("the take key of 2", "no take; first's item lies, prompt 1; second's item lies, prompt 1",
          [](KeyCase& c) { c.key0 = 2; }),
        C("the second key, nobody at the keyboard",
          "no take; first's item lies, prompt 1; second's item lies, prompt 1",
          [](KeyCase& c) { c.key2_0 = 1; }),
        C("the second key of the keyboard player", "600 by player 0 origin 0; first's item gone; second's item lies, "
                                                   "prompt 1",
          [](KeyCase& c) { c.key2_0 = 1; c.keyboard = 0; }),
        C("the second key of the other player", "no take; first's item lies, prompt 1; second's item lies, prompt 1",
          [](KeyCase& c) { c.key2_1 = 1; c.keyboard = 0; }),
        C("the second player at the keyboard", "805 by player 1 origin 0; first's item lies, prompt 1; second's item "
                                               "gone",
          [](KeyCase& c) { c.key2_1 = 1; c.keyboard = 1; }),
        C("both keys at once", "600 by player 0 origin 0; first's item gone; second's item lies, prompt 1",
          [](KeyCase& c) { c.key0 = 1; c.key2_0 = 1; c.keyboard = 0; }),
        C("both players", "600 by player 0 origin 0, 805 by player 1 origin 0; first's item gone; second's item gone",
          [](KeyCase& c) { c.key0 = 1; c.key1 = 1; }),
        C("out of reach", "no take; first's item lies, prompt 0; second's item lies, prompt 1",
          [](KeyCase& c) { c.key0 = 1; c.dx = 17; }),
        C("a forbidden artefact", "no take; first's item lies, prompt 0; second's item lies, prompt 1",
          [](KeyCase& c) { c.key0 = 1; c.number = kAnArtefact; c.newt = 1; }),
        C("a tournament", "no take; first's item lies, prompt 0; second's item lies, prompt 0",
          [](KeyCase& c) { c.key0 = 1; c.key1 = 1; c.tOn = 1; }),
        C("claimed", "no take; first's item lies, prompt 0; second's item lies, prompt 1",
          [](KeyCase& c) { c.key0 = 1; c.claimed = true; }),
    };
    FloorRun run;
    run.steps = int32_t(std::size(cases));
    double first = -1, second = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        const KeyCase& kc = cases[k];
        Clear(run, c);
        CInstance* p = run.P(0);
        CInstance* q = run.P(1);
        if (!p || !q) return;
        SetGlobal(var::artefact_newts_tongue, kc.newt, 0);
        SetGlobal(var::with_keyboard, kc.keyboard);
        first = MakeItem(c, kc.number, kX + kc.dx, kY);
        second = MakeItem(c, kAnAbility, kX + kApart + 10, kY);
        Set(p, var::key_action, kc.key0);
        Set(p, var::key_action2, kc.key2_0);
        Set(q, var::key_action, kc.key1);
        Set(q, var::key_action2, kc.key2_1);
        SetGlobal(var::t_on, kc.tOn);
        if (kc.claimed) {
            Set(p, var::state, -1);
            run.movers = 1;
            Section(p, 1, 0);
        }
    };
    auto lies = [&](double id, CInstance* p) {
        if (!Find(id)) return std::string("gone");
        return "lies, prompt " + Num(GetOf(int32_t(Get(p, var::take_button_text)), var::visible));
    };
    run.look = [&](int32_t k) {
        return std::string(cases[k].name) + ": " + run.Takes() + "; first's item " + lies(first, run.P(0)) +
               "; second's item " + lies(second, run.P(1));
    };
    std::string want;
    for (const KeyCase& kc : cases) want += std::string(kc.name) + ": " + kc.want + "\n";
    EXPECT_EQ(run.Go(), want);
}

// Two presses on one item: the first player in the step's order takes it
// and the second finds nothing left; a press in the next step finds nothing
// either.
TEST(FloorItemTakeKey, OfTwoPressesOnOneItemTheFirstTakesItAndTheOtherFindsItGone) {
    FloorRun run;
    run.steps = 3;
    double item = -1;
    run.stage = [&](int32_t k, CInstance* c) {
        CInstance* p = run.P(0);
        CInstance* q = run.P(1);
        if (!p || !q) return;
        if (k == 0) {
            Clear(run, c);
            item = MakeItem(c, kAnItem, kX + 10, kY);
            Set(q, var::x, kX + 20);
            Set(q, var::xprevious, kX + 20);
            // Last step's offer, as both players left it.
            for (CInstance* who : {p, q}) Shown(who, item);
        }
        if (k == 2) MakeItem(c, kAnItem, kX + 20, kY + 60);
        Set(p, var::key_action, 1);
        Set(q, var::key_action, 1);
    };
    run.look = [&](int32_t k) {
        return "step " + Num(k) + ": " + run.Takes() + "; item " + Look(item) + "; first " + Shows(run.P(0)) +
               "; second " + Shows(run.P(1));
    };
    // The take leaves item_dist at 1 for its own step; the next step finds
    // no item in reach. The second player still names the taken item as
    // its outlined one: its release leaves an id whose instance went.
    const std::string second = "; second dist 0, button 0, text 0, old gone\n";
    EXPECT_EQ(run.Go(), "step 0: 5 by player 0 origin 0; item gone; first dist 1, button 0, text 0, old -1" + second +
                            "step 1: no take; item gone; first dist 0, button 0, text 0, old -1" + second +
                            "step 2: no take; item gone; first dist 0, button 0, text 0, old -1" + second);
}

// ---------------------------------------------------------------------------
// The statements' lines and the end of the state

// The built-ins the section calls, each noted with the move state's line
// when the first player's state calls it from the section's lines on.
inline constexpr const char* kNotedNames[] = {"instance_exists", "place_meeting", "instance_nearest", "point_distance",
                                              "point_direction"};
inline std::vector<std::string> g_noted;
inline CInstance* g_noting = nullptr;
inline BuiltinRoutine g_notedOriginal[std::size(kNotedNames)] = {};
template <int K>
void NotedCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const StackTraceRecord* head = StackTrace_Head();
    if (self && self == g_noting && head && head->name && std::string(head->name) == "tsl_Script_PlayerMoveState" &&
        head->line >= 1645)
        g_noted.push_back(std::string(kNotedNames[K]) + "@" + std::to_string(head->line));
    g_notedOriginal[K](result, self, other, argc, args);
}

TEST(FloorItemLines, EachStatementRunsAtItsOwnLine) {
    struct LineCase {
        const char* name;
        int32_t items;   // 0 none; 1 a gun 10 pixels off; 2 a forbidden artefact underfoot; 3 a gun 20 pixels off
        bool door;
        bool claimed;    // the section on its own, claimed
        bool outlined;   // an item before, outlined and still there; else one that went
        const char* want;
    };
    const LineCase cases[] = {
        {"offered", 1, false, false, true,
         "instance_exists@1647 place_meeting@1647 instance_nearest@1648 point_distance@1650 instance_exists@1663"},
        {"offered, the item before gone", 1, false, false, false,
         "instance_exists@1647 place_meeting@1647 instance_nearest@1648 point_distance@1650 instance_exists@1663"},
        {"claimed", 1, false, true, true,
         "instance_exists@1647 place_meeting@1647 instance_nearest@1648 point_distance@1650 instance_exists@1809"},
        {"pushed", 2, false, false, true,
         "instance_exists@1647 place_meeting@1647 instance_nearest@1648 point_distance@1650 point_distance@1820 "
         "point_direction@1826 instance_exists@1835"},
        {"out of reach", 3, false, false, true,
         "instance_exists@1647 place_meeting@1647 instance_nearest@1648 point_distance@1650 instance_exists@1835"},
        {"no item", 0, false, false, false, "instance_exists@1647 instance_exists@1850"},
        {"on a door", 1, true, false, true, "instance_exists@1647 place_meeting@1647 instance_exists@1850"},
    };
    FloorRun run;
    run.steps = int32_t(std::size(cases));
    run.setUp = [](int32_t, CInstance*) {
        constexpr BuiltinRoutine kNoters[] = {NotedCall<0>, NotedCall<1>, NotedCall<2>, NotedCall<3>, NotedCall<4>};
        for (size_t k = 0; k < std::size(kNotedNames); ++k)
            controllerstep::Replace(kNotedNames[k], kNoters[k], &g_notedOriginal[k]);
    };
    run.stage = [&](int32_t k, CInstance* c) {
        const LineCase& lc = cases[k];
        Clear(run, c);
        CInstance* p = run.P(0);
        if (!p) return;
        SetGlobal(var::artefact_newts_tongue, 1, 0);
        const double before = MakeItem(c, kAGun, kX, kY + 60);
        Shown(p, before);
        if (!lc.outlined) DestroyAll(c, kItem);
        if (lc.items == 1) MakeItem(c, kAGun, kX + 10, kY);
        if (lc.items == 2) MakeItem(c, kAnArtefact, kX + 5, kY + 4);
        if (lc.items == 3) MakeItem(c, kAGun, kX + 20, kY);
        if (lc.door) playertest::MakeDoor(c, kX, kY);
        g_noted.clear();
        g_noting = p;
        if (lc.claimed) {
            Set(p, var::state, -1);
            run.movers = 1;
            Section(p, 1, 0);
            g_noting = nullptr;
        }
    };
    run.look = [&](int32_t k) {
        g_noting = nullptr;
        std::string line = std::string(cases[k].name) + ":";
        for (const std::string& call : g_noted) line += " " + call;
        return line;
    };
    std::string want;
    for (const LineCase& lc : cases) want += std::string(lc.name) + ": " + lc.want + "\n";
    EXPECT_EQ(run.Go(), want);
}

// Every way out of the state, the section's included, gives the caller back
// its own record and the state's 0, and keeps no text the state copied.
TEST(FloorItemEnd, EveryWayOutOfTheStateHandsBackTheCallersRecordAndZero) {
    struct EndCase {
        const char* name;
        double tOn;
        int32_t items;  // 0 none; 1 a gun 10 pixels off; 2 a forbidden artefact underfoot; 3 a gun 20 off
        bool door;
        double key;
    };
    const EndCase cases[] = {
        {"a tournament", 1, 1, false, 0},  {"no item", 0, 0, false, 0},     {"on a door", 0, 1, true, 0},
        {"out of reach", 0, 3, false, 0}, {"pushed", 0, 2, false, 0},       {"offered", 0, 1, false, 0},
        {"taken", 0, 1, false, 1},
    };
    FloorRun run;
    run.steps = int32_t(std::size(cases));
    std::string seen;
    // How many values hold the text the variable holds, besides the copy read.
    auto holders = [](CInstance* i, const VariableRefEntry& v) {
        if (!i) return std::string("-");
        script::Value out;
        script::Read(i, v.slot, *out);
        return out->Kind() == kKindString && out->str ? Num(out->str->refCount - 1) : std::string("-");
    };
    run.stage = [&](int32_t k, CInstance* c) {
        const EndCase& e = cases[k];
        Clear(run, c);
        CInstance* p = run.P(0);
        if (!p) return;
        SetGlobal(var::artefact_newts_tongue, 1, 0);
        double item = -1;
        if (e.items == 1) item = MakeItem(c, kAGun, kX + 10, kY);
        if (e.items == 2) item = MakeItem(c, kAnArtefact, kX + 5, kY + 4);
        if (e.items == 3) item = MakeItem(c, kAGun, kX + 20, kY);
        if (e.door) playertest::MakeDoor(c, kX, kY);
        SetGlobal(var::t_on, e.tOn);
        Set(p, var::key_action, e.key);
        // The player's own step leaves its state alone; the test calls it.
        Set(p, var::state, -1);
        run.movers = 1;
        script::Frame caller("the caller");
        caller.Line(77);
        script::Value r;
        script::Script(p, p, r, game::row::PlayerMoveState);
        const StackTraceRecord* head = StackTrace_Head();
        seen = std::string(r->Kind() == kKindReal ? "real " + Num(r.Real()) : "not a real") + ", head " +
               (head == &caller.Record() ? "the caller's at " + Num(head->line) : "another") + ", texts held " +
               holders(Find(item), var::item_name) + " " + holders(Find(item), var::item_des_text);
    };
    run.look = [&](int32_t k) { return std::string(cases[k].name) + ": " + seen; };
    // An offered item's name and description are held by the item and by the
    // text and player they were copied to.
    EXPECT_EQ(run.Go(), "a tournament: real 0, head the caller's at 77, texts held 1 1\n"
                        "no item: real 0, head the caller's at 77, texts held - -\n"
                        "on a door: real 0, head the caller's at 77, texts held 1 1\n"
                        "out of reach: real 0, head the caller's at 77, texts held 1 1\n"
                        "pushed: real 0, head the caller's at 77, texts held 1 1\n"
                        "offered: real 0, head the caller's at 77, texts held 2 2\n"
                        "taken: real 0, head the caller's at 77, texts held - -\n");
}

// ---------------------------------------------------------------------------
// Walking up to an item and taking it

// A player walks right towards a gun by its own input: the prompt shows
// from the first step in which it is within 17 pixels, never before, and
// the take key then takes the gun. (The run is the game's own process: what
// it finds it reports.)
TEST(FloorItemWalk, APlayerWalkingUpToAnItemIsOfferedItWithinReachAndTakesItWithTheKey) {
    FloorRun run;
    run.steps = 40;
    double gun = -1, reached = -1;
    int32_t firstOffer = -1, pressed = -1;
    std::string wrong, take = "no press";
    run.stage = [&](int32_t k, CInstance* c) {
        CInstance* p = run.P(0);
        if (!p) return;
        if (k == 0) {
            Clear(run, c);
            gun = MakeItem(c, kAGun, kX + 40, kY);
        }
        const bool press = firstOffer >= 0 && pressed < 0;
        if (press) pressed = k;
        Set(p, var::xaxis, firstOffer < 0 ? 1 : 0);
        Set(p, var::key_action, press ? 1 : 0);
    };
    run.look = [&](int32_t k) {
        CInstance* p = run.P(0);
        if (!p) return std::string("no player");
        CInstance* g = Find(gun);
        if (k == pressed) take = run.Takes() + (g ? ", the gun still lies" : ", the gun gone");
        if (g) {
            const double d = std::hypot(Get(g, var::x) - Get(p, var::x), Get(g, var::y) - Get(p, var::y));
            const bool offered = script::Eq(Get(p, var::item_dist), 1) &&
                                 script::Eq(GetOf(int32_t(Get(p, var::take_button)), var::visible), 1) &&
                                 script::Eq(Get(g, var::sprite_index), Get(g, var::outline_sprite));
            if (offered != script::Lt(d, 17)) wrong += " step " + Num(k) + " at " + Num(d);
            if (offered && firstOffer < 0) {
                firstOffer = k;
                reached = d;
            }
        }
        if (k + 1 < run.steps) return std::string();
        return "reached " + std::string(script::Lt(reached, 17) && script::Ge(reached, 15) ? "within 2 of 17" : "at " +
               Num(reached)) + " in step " + Num(firstOffer) + ", pressed in step " + Num(pressed) +
               "; out of step with the distance:" + (wrong.empty() ? " none" : wrong) + "; " + take;
    };
    const std::string seen = run.Go();
    // It starts 40 pixels off and walks at most 2 a step.
    const size_t from = seen.find(" in step ");
    ASSERT_NE(from, std::string::npos) << seen;
    const int32_t offer = std::stoi(seen.substr(from + 9));
    EXPECT_GE(offer, 11) << seen;
    EXPECT_EQ(seen, "reached within 2 of 17 in step " + Num(offer) + ", pressed in step " + Num(offer + 1) +
                        "; out of step with the distance: none; 600 by player 0 origin 0, the gun gone\n");
}

}  // namespace floor_items_prompt
