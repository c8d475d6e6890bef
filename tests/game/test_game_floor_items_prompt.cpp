// The move state's floor items in a running level: the nearest item in
// reach, its prompt, outline and texts, the release when it leaves reach or
// is claimed, and the push of a forbidden item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/game/FloorItemSupport.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace floor_items_prompt {

using namespace flooritems;

// What the player shows of the prompt and the item: its reach flag, the
// button, the text and what it names, the description, the item's look and
// the player's outlined item, the item's motion.
std::string Prompt(CInstance* p, double item, double before = -1) {
    if (!p) return "no player";
    CInstance* i = Find(item);
    CInstance* text = Find(Get(p, var::take_button_text));
    const double old = Get(p, var::nearest_item_old);
    std::string line = "dist " + Num(Get(p, var::item_dist)) + ", button " +
                       Num(GetOf(int32_t(Get(p, var::take_button)), var::visible)) + ", text " +
                       (text ? Num(Get(text, var::visible)) : "none");
    if (text && script::Eq(Get(text, var::visible), 1))
        line += " [" + Text(text, var::item_name) + "; artefact " + Num(Get(text, var::artefact)) + "; " +
                Text(p, var::player_item_des_text) + "]";
    line += ", ";
    if (!i)
        line += "item gone";
    else
        line += script::Eq(Get(i, var::sprite_index), Get(i, var::outline_sprite)) ? "outlined" : "plain";
    if (CInstance* b = Find(before))
        line += std::string(", before ") +
                (script::Eq(Get(b, var::sprite_index), Get(b, var::outline_sprite)) ? "outlined" : "plain");
    line += ", old " + (old == item ? std::string("this") : old == before && old >= 0 ? "before" : Num(old));
    if (i && !script::Eq(Get(i, var::spd), 0))
        line += ", moving " + Num(std::round(Get(i, var::spd) * 100) / 100) + " at " +
                Num(std::round(Get(i, var::dir) * 100) / 100);
    return line;
}

// The prompt as an item in reach left it: the button and text showing,
// `before` outlined as the player's item.
void Shown(CInstance* p, double before) {
    Set(p, var::item_dist, 1);
    SetOf(int32_t(Get(p, var::take_button)), var::visible, 1);
    SetOf(int32_t(Get(p, var::take_button_text)), var::visible, 1);
    if (CInstance* b = Find(before)) Set(b, var::sprite_index, Get(b, var::outline_sprite));
    Set(p, var::nearest_item_old, before);
}

// The direction from (x1, y1) to (x2, y2) in degrees, y pointing down.
double Direction(double x1, double y1, double x2, double y2) {
    double d = std::atan2(-(y2 - y1), x2 - x1) * 180 / std::numbers::pi;
    if (d < 0) d += 360;
    return std::round(d * 100) / 100;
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
        DestroyAll(c, kItem);
        for (int32_t s = 0; s < 2; ++s)
            if (CInstance* p = run.P(s)) ReadyPlayer(p, kX + kApart * s, kY);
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
                    "; about the item at " + tag + "], outlined, before plain, old this\n";
        else
            want += "dist 0, button 0, text 0, plain, before plain, old -1" +
                    (rc.pushed ? ", moving 1.5 at " + Num(Direction(kX, kY + 4, kX + rc.dx, kY + rc.dy)) : "") +
                    "\n";
    }
    EXPECT_EQ(run.Go(), want);
}

}  // namespace floor_items_prompt
