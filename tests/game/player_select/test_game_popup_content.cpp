// The popups' rows through the real start-up: the controller's popup
// entries for every kind, one call after another in one step, so what a call
// leaves alone shows the previous call's rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>

#include "game/common/GameText.h"
#include "tests/game/player_select/PlayerSelectSupport.h"

namespace popupcontent {

namespace var = game::var;
using playerselect::Num;

struct Case {
    const char* name;
    double content, tOn, players, pauseItems, tab, board;
    // Rows 0 to 7 as "|"-joined texts, then the three bounds.
    const char* rows;
    const char* bounds;
};

// What rows 0 to 7 hold: the text, "?" for undefined, "-" for no text (a
// row never written, or the number an array fills its gaps with).
std::string Rows(CInstance* c) {
    std::string text;
    for (int32_t r = 0; r < 8; ++r) {
        script::Value v;
        std::string row = "-";
        if (gametest::ReadQuietly(c, var::popup_menu.slot, *v, r)) {
            if (v->Kind() == kKindString)
                row = v->GetStringText();
            else if (v->Kind() == kKindUndefined)
                row = "?";
        }
        text += (r ? "|" : "") + row;
    }
    return text;
}

std::string Bounds(CInstance* c) {
    return Num(script::Get(c, var::popup_menu_index_count)) + " " +
           Num(script::Get(c, var::popup_menu_h_index_count)) + " " + Num(script::Get(c, var::popup_menu_index_show));
}

void Put(CInstance* c, const Case& t) {
    script::SetGlobal(var::popup_content, t.content);
    script::SetGlobal(var::t_on, t.tOn);
    script::SetGlobal(var::players, t.players);
    script::Set(c, var::pause_max_items, t.pauseItems);
    script::SetGlobal(var::popup_collectibles_index, t.tab);
    script::SetGlobal(var::leaderboard_popup, t.board);
}

// Each kind writes its rows and bounds; rows it does not name keep what the
// calls before left (the cases run in this order, from an empty list).
TEST(GamePopupContent, EachKindWritesItsRowsAndKeepsTheRest) {
    const Case cases[] = {
        {"kind 7 first", 7, 0, 1, 6, 0, 0, "-|-|-|-|-|-|-|-", "0 0 0"},
        {"pause, one player", 0, 0, 1, 13, 0, 0, "-|-|Continue|Restart|Quit|-|-|-", "4 12 2"},
        {"then reset", 4, 0, 1, 13, 0, 0, "Reset|Back|Continue|Restart|Quit|-|-|-", "1 0 0"},
        {"pause, no player", 0, 0, 0, 6, 0, 0, "Reset|Back|Continue|Restart|Quit|-|-|-", "4 5 2"},
        {"pause, two players", 0, 0, 2, 6, 0, 0, "Reset|Continue|Restart|Quit|Quit|-|-|-", "3 5 1"},
        {"pause, tournament", 0, 1, 1, 13, 0, 0, "Continue|Restart|Quit|Quit|Quit|-|-|-", "2 0 0"},
        {"pause, tournament of four", 0, 1, 4, 13, 0, 0, "Continue|Restart|Quit|Quit|Quit|-|-|-", "2 0 0"},
        {"keyboard controls", 1, 0, 1, 6, 0, 0, "Continue|Restart|Quit|Quit|Quit|-|-|Back", "7 2 7"},
        {"gamepad controls", 2, 0, 1, 6, 0, 0, "Back|Restart|Quit|Quit|Quit|-|-|Back", "0 0 0"},
        {"log items", 3, 0, 1, 6, 0, 0, "Back|Restart|Quit|Items|Back|-|-|Back", "4 0 3"},
        {"log artefacts", 3, 0, 1, 6, 1, 0, "Back|Restart|Quit|Artefacts|Back|-|-|Back", "4 0 3"},
        {"log abilities", 3, 0, 1, 6, 2, 0, "Back|Restart|Quit|Abilities|Back|-|-|Back", "4 0 3"},
        {"log weapons", 3, 0, 1, 6, 3, 0, "Back|Restart|Quit|Weapons|Back|-|-|Back", "4 0 3"},
        {"log characters", 3, 0, 1, 6, 4, 0, "Back|Restart|Quit|Characters|Back|-|-|Back", "4 0 3"},
        {"log enemies", 3, 0, 1, 6, 5, 0, "Back|Restart|Quit|Enemies|Back|-|-|Back", "4 0 3"},
        {"log bosses", 3, 0, 1, 6, 6, 0, "Back|Restart|Quit|Bosses|Back|-|-|Back", "4 0 3"},
        {"log general", 3, 0, 1, 6, 7, 0, "Back|Restart|Quit|General|Back|-|-|Back", "4 0 3"},
        {"log tab 8", 3, 0, 1, 6, 8, 0, "Back|Restart|Quit|General|Back|-|-|Back", "4 0 3"},
        {"log tab 4 within tolerance", 3, 0, 1, 6, 4.000001, 0, "Back|Restart|Quit|Characters|Back|-|-|Back",
         "4 0 3"},
        {"rename", 5, 0, 1, 6, 0, 0, "Rename|Back|Quit|Characters|Back|-|-|Back", "1 0 0"},
        {"board global", 6, 0, 1, 6, 0, 0, "Global|Back|Quit|Characters|Back|-|-|Back", "1 0 0"},
        {"board top 10", 6, 0, 1, 6, 0, 1, "Top 10|Back|Quit|Characters|Back|-|-|Back", "1 0 0"},
        {"board friends", 6, 0, 1, 6, 0, 2, "Friends|Back|Quit|Characters|Back|-|-|Back", "1 0 0"},
        {"board 3", 6, 0, 1, 6, 0, 3, "Friends|Back|Quit|Characters|Back|-|-|Back", "1 0 0"},
        {"kind 7", 7, 0, 1, 6, 0, 0, "Friends|Back|Quit|Characters|Back|-|-|Back", "1 0 0"},
        {"kind -1", -1, 0, 1, 6, 0, 0, "Friends|Back|Quit|Characters|Back|-|-|Back", "1 0 0"},
        {"kind 4.5", 4.5, 0, 1, 6, 0, 0, "Friends|Back|Quit|Characters|Back|-|-|Back", "1 0 0"},
    };
    const int32_t n = static_cast<int32_t>(std::size(cases));
    playerselect::SelectRun run;
    run.after = [&](int32_t k, CInstance* c) {
        if (k != 0) return;
        script::Value r;
        for (int32_t i = 0; i < n; ++i) {
            Put(c, cases[i]);
            script::Script(c, c, r, game::row::PopupContent);
            run.run.harness.Report(std::string(cases[i].name) + " = " + Rows(c) + " " + Bounds(c));
        }
        // The texts are the language's at the call: a changed text shows only
        // after the next call. A key the language lacks gives undefined.
        script::Value texts;
        script::ReadGlobal(var::lan_map.slot, *texts);
        script::Builtin(c, c, r, game::builtin::ds_map_replace, texts, "reset", "Later");
        run.run.harness.Report("changed, no call = " + Rows(c));
        const Case reset{"", 4, 0, 1, 6, 0, 0, "", ""};
        Put(c, reset);
        script::Script(c, c, r, game::row::PopupContent);
        run.run.harness.Report("changed, called = " + Rows(c));
        // A language without the keys: an empty map in its place for one call.
        script::Value empty;
        script::Builtin(c, c, empty, game::builtin::ds_map_create);
        script::WriteGlobal(var::lan_map.slot, *empty);
        const Case rename{"", 5, 0, 1, 6, 0, 0, "", ""};
        Put(c, rename);
        script::Script(c, c, r, game::row::PopupContent);
        run.run.harness.Report("missing key = " + Rows(c));
        script::WriteGlobal(var::lan_map.slot, *texts);
        script::Builtin(c, c, r, game::builtin::ds_map_destroy, empty);
    };
    const auto lines = run.Lines(1);
    for (const Case& t : cases)
        EXPECT_EQ(lines.count(t.name) ? lines.at(t.name) : "missing", std::string(t.rows) + " " + t.bounds) << t.name;
    EXPECT_EQ(lines.count("changed, no call") ? lines.at("changed, no call") : "missing",
              "Friends|Back|Quit|Characters|Back|-|-|Back");
    EXPECT_EQ(lines.count("changed, called") ? lines.at("changed, called") : "missing",
              "Later|Back|Quit|Characters|Back|-|-|Back");
    EXPECT_EQ(lines.count("missing key") ? lines.at("missing key") : "missing",
              "?|?|Quit|Characters|Back|-|-|Back");
}

}  // namespace popupcontent
