// The start of a pause through the real start-up: a level entered as the
// loading leaves one, then the pause started on the controller as the game
// state starts it, and what the overlay reads looked at right after - the
// menu row, the banner texts, the overflow counts, the weapon stats, the
// tournament's mode, round, area and portraits, the sound and the one
// inventory item.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"

namespace pause_initiate {

using runstatetest::LevelRun;
using runstatetest::Num;
namespace var = game::var;
namespace builtin = game::builtin;

// The item whose making is counted over two pauses. The pause frame below it is the default, and a
// test may list several frames in pauseFrames instead.
constexpr int32_t kInventoryItem = game::object::o_menu_inventory_item;
constexpr int32_t kPauseFrame = 4;

// Every language key the pause's texts read: each is set to its own name in
// brackets, so a text shows which key it came from.
constexpr const char* kKeys[] = {
    "swamp_short", "graveyard_short", "red_forest_short", "dry_lakes_short", "dungeon_short", "rift_short",
    "boss", "shop", "tutorial", "secret_level", "locked_level", "daily_run", "challenge", "deathmatch", "one_gun",
    "drop_hearts", "skull_keeper", "skull_keeper_short", "hunting", "round", "of", "tournament_rounds_beginning",
    "tournament_rounds", "tournament_rounds_ending", "swamp", "graveyard", "red_forest", "dry_lakes", "dungeon",
    "rift"};

// Writes into the language map the game has loaded, so it has to run after the start-up and before
// the pause reads its texts. With "boss" stored as "[boss]", an expected banner names the keys
// that were read, independent of the language files.
void MarkTexts(CInstance* c) {
    script::Value map, r;
    script::ReadGlobal(var::lan_map.slot, *map);
    for (const char* key : kKeys) {
        const std::string text = std::string("[") + key + "]";
        script::Builtin(c, c, r, builtin::ds_map_replace, map, key, text.c_str());
    }
}

using gametest::SetText;
// Without an element the whole variable is replaced, even if it was an array. With one, only that
// element is written.
void SetGlobalText(const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value t(text);
    script::WriteGlobal(v.slot, t.Get(), element);
}

// A value as the reports show it: texts in quotes, numbers bare, player ids
// by their slot.
struct Shower {
    // Held by reference, so a Shower must not outlive its run. The run is needed for its player
    // ids, which differ from what a reader could expect in a test text.
    const LevelRun& run;
    // The quotes keep the text "1" apart from the number 1, which matters for the weapon stats, as
    // these are texts. Unset and undefined are kept apart too, and a null text shows as an empty
    // one.
    std::string Of(const ScriptValue& v) const {
        switch (v.Kind()) {
            case kKindString:
                return std::string("\"") + (v.GetStringText() ? v.GetStringText() : "") + "\"";
            case kKindUnset:
                return "unset";
            case kKindUndefined:
                return "undefined";
            case kKindArray:
                return "array";
            default:
                break;
        }
        const double d = ScriptValue_ToReal(v);
        // Slots without a player hold a negative id and are skipped, so a -1 or -4 in a variable
        // is shown as that number and not as a player. The id of the player in slot 2 shows as
        // "p2".
        for (size_t slot = 0; slot < run.playerIds.size(); ++slot)
            if (run.playerIds[slot] >= 0 && d == run.playerIds[slot]) return "p" + std::to_string(slot);
        return Num(d);
    }
    // The whole variable is read before the element, so the result tells three failures apart: the
    // variable was never set, it is no array, or the array lacks this element. A test text then
    // names the cause instead of a wrong value.
    std::string Var(CInstance* self, const VariableRefEntry& v, int32_t element = NoArrayIndex) const {
        script::Value whole, value;
        if (!script::Read(self, v.slot, *whole)) return "unset";
        if (element == NoArrayIndex) return Of(whole.Get());
        if (whole->Kind() != kKindArray) return "not an array";
        if (!script::Read(self, v.slot, *value, element)) return "missing";
        return Of(value.Get());
    }
    std::string Global(const VariableRefEntry& v, int32_t element = NoArrayIndex) const {
        script::Value whole, value;
        if (!script::ReadGlobal(v.slot, *whole)) return "unset";
        if (element == NoArrayIndex) return Of(whole.Get());
        if (whole->Kind() != kKindArray) return "not an array";
        if (!script::ReadGlobal(v.slot, *value, element)) return "missing";
        return Of(value.Get());
    }
};

// A pause in a level: `arrange` sets the level up right before the pause of
// frame 4, `look` reports what it left. The weapon stats come from the
// collection log's figures of each player's gun.
struct PauseRun : LevelRun {
    std::function<void(CInstance* c)> arrange;
    std::function<std::string(CInstance* c)> look;
    // Each frame listed gets its own arrange, pause and look, in that order.
    std::vector<int32_t> pauseFrames = {kPauseFrame};
    int32_t menuBuilt = 0;
    std::string menuSeen;

    PauseRun() {
        // The watch notes what the controller and the globals hold at the moment the menu is
        // built. That proves an order the final values can't show: the row and the level banner
        // are already in place when PopupContent is called. The count shows that the menu is built
        // once.
        harness.WatchScript(game::row::PopupContent, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            ++menuBuilt;
            Shower show{*this};
            menuSeen = "content " + show.Global(var::popup_content) + " row " + show.Global(var::popup_index) +
                       " level " + show.Var(self, var::menu_banner_level);
        });
        // A test that assigns its own setUp replaces this one and has to call MarkTexts itself.
        setUp = [](int32_t, CInstance* c) { MarkTexts(c); };
        // The pause starts before the frame's own step and look runs straight after it, so no
        // other game code can change what the pause left behind. An empty arrange or look is
        // skipped, as calling it would throw.
        beforeStep = [this](int32_t frame, CInstance* c) {
            for (int32_t f : pauseFrames) {
                if (f != frame) continue;
                if (arrange) arrange(c);
                script::Value r;
                script::Script(c, c, r, game::row::GamePauseInitiate);
                if (look) harness.Report(look(c));
            }
        };
    }
};

CInstance* Player(const LevelRun& run, int32_t slot) { return run.PlayerIn(slot); }

// The common normal-run setting: red forest 3-2 of a seeded run, the play
// clock freshly started.
void NormalLevel(CInstance* c) {
    using namespace script;
    // World and level count from 0 and the banner from 1: world 2 and level 1 read "3-2". Location
    // 0 is what makes it a numbered level at all; the banner test below lists the other locations.
    SetGlobal(var::world_number, 2);
    SetGlobal(var::level_location, 0);
    SetGlobal(var::level_number, 1);
    SetGlobal(var::tutorial, 0);
    SetGlobal(var::level_hidden, 0);
    SetGlobal(var::seed, 4711);
    SetGlobal(var::game_time_ongoing, 0);
    // The pause adds the time since this start to the time played. Setting it to the present timer
    // makes that share practically zero, so the banner shows game_time_ongoing alone, here
    // "0:00:00".
    SetGlobal(var::game_time_start, BuiltinReal(c, c, builtin::get_timer));
}

// Values the pause must not touch in the case at hand start as "old".
void MarkOld(CInstance* c, std::initializer_list<std::pair<const VariableRefEntry*, int32_t>> vars) {
    for (const auto& [v, element] : vars) SetText(c, *v, "old", element);
}

// The five stat texts of both weapon boxes, a line each.
std::string WeaponBoxes(const PauseRun& run, CInstance* c, const std::string& label) {
    Shower show{run};
    const VariableRefEntry* stats[] = {&var::pause_weapon_bullets, &var::pause_weapon_damage,
                                       &var::pause_weapon_reload, &var::pause_weapon_distance,
                                       &var::pause_weapon_speed};
    std::string text;
    for (int32_t i = 0; i < 2; ++i) {
        text += "\n" + label + " " + std::to_string(i) + ":";
        for (const VariableRefEntry* s : stats) text += " " + show.Var(c, *s, i);
    }
    return text;
}

// The lines here make up the expected texts of the one-player and two-player tests, so a change in
// order has to be made in both. Each value goes through Shower, which is why texts left as "old"
// appear in quotes.
std::string NormalLook(const PauseRun& run, CInstance* c) {
    Shower show{run};
    using script::Element;
    std::string text = "paused " + show.Global(var::paused) + " content " + show.Global(var::popup_content) +
                       " row " + show.Global(var::popup_index) + " h " + show.Global(var::popup_h_index) + " h2 " +
                       show.Global(var::popup_h2_index, 0) + "," + show.Global(var::popup_h2_index, 1) + " v " +
                       show.Global(var::popup_v_index) + " unpause sound " + show.Var(c, var::play_unpause_sound) +
                       "\nshown " + show.Var(c, var::pause_max_items) + " depth " +
                       show.Var(c, var::pause_index_depth) + " select " + show.Var(c, var::pause_player_select);
    // A row holds the player, then how many items and then how many artefacts do not fit in the
    // strip. With 6 shown, 20 items and 6 artefacts give 14 and 0, while 4 items and 9 artefacts
    // give 0 and 3: the count does not go below zero.
    for (int32_t row = 0; row < 2; ++row) {
        text += "\nrow " + std::to_string(row) + ":";
        for (int32_t col = 0; col < 3; ++col) text += " " + show.Var(c, var::pause_player, Element(row, col));
    }
    text += "\nbanner " + show.Var(c, var::menu_banner_level) + " " + show.Var(c, var::menu_banner_seed) + " " +
            show.Var(c, var::menu_banner_time);
    text += WeaponBoxes(run, c, "stats");
    return text;
}

// Call this after the level is set up and right before the pause. Values that some cases must
// leave alone become the text "old".
void OldNormalValues(CInstance* c) {
    using script::Element;
    MarkOld(c, {{&var::pause_player, Element(0, 0)}, {&var::pause_player, Element(0, 1)},
                {&var::pause_player, Element(0, 2)}, {&var::pause_player, Element(1, 0)},
                {&var::pause_player, Element(1, 1)}, {&var::pause_player, Element(1, 2)},
                {&var::pause_weapon_bullets, 1}, {&var::pause_weapon_damage, 1}, {&var::pause_weapon_reload, 1},
                {&var::pause_weapon_distance, 1}, {&var::pause_weapon_speed, 1}, {&var::pause_weapon_bullets, 0},
                {&var::pause_weapon_damage, 0}, {&var::pause_weapon_reload, 0}, {&var::pause_weapon_distance, 0},
                {&var::pause_weapon_speed, 0}});
    SetGlobalText(var::popup_h2_index, "old", 0);
    SetGlobalText(var::popup_h2_index, "old", 1);
    SetGlobalText(var::popup_v_index, "old");
    SetGlobalText(var::popup_h_index, "old");
    // These three are reset by every normal pause, so they start with numbers other than 0, and a
    // reset that did not happen shows as 1, 3 or 2.
    script::Set(c, var::play_unpause_sound, 1);
    script::Set(c, var::pause_index_depth, 3);
    script::Set(c, var::pause_player_select, 2);
}

// The joined players in player order, as the loading lists them.
void Joined(CInstance* c, std::initializer_list<CInstance*> players) {
    int32_t i = 0;
    for (CInstance* p : players) script::Set(c, var::story_ui_text, p ? p->id : -4, i++);
}

TEST(GamePauseInitiate, OnePlayerGetsTheWideStripRowZeroAndTheContinueRowOfThreeBelow) {
    PauseRun run;
    run.level.players = 1;
    // This kind of run shows its seed as digits, where 2 and 3 would show a text, so the 4711 of
    // NormalLevel appears as "000004711".
    run.level.run = 1;
    run.arrange = [&run](CInstance* c) {
        NormalLevel(c);
        OldNormalValues(c);
        CInstance* p = Player(run, 0);
        // One player's strip has room for 13: of 20 items 7 are left over, and 4 artefacts fit
        // entirely. The two-player indexes h2 and v stay "old", since a single player has no
        // second row to move in.
        script::SetGlobal(var::list_items_found, 20, 0);
        script::SetGlobal(var::artefacts_found, 4, 0);
        script::Set(p, var::gun, 7);
        Joined(c, {p});
    };
    run.look = [&run](CInstance* c) {
        return NormalLook(run, c) + "\nmenu built " + std::to_string(run.menuBuilt) + ": " + run.menuSeen;
    };
    EXPECT_EQ(run.Run(6),
              "paused 1 content 0 row 2 h 0 h2 \"old\",\"old\" v \"old\" unpause sound 0\n"
              "shown 13 depth 0 select 0\n"
              "row 0: p0 7 0\n"
              "row 1: \"old\" \"old\" \"old\"\n"
              "banner \"[red_forest_short] 3-2\" \"000004711\" \"0:00:00\"\n"
              "stats 0: \"1+6\" \"5(1)\" \"1.2\" \"100(-)\" \"3(3)\"\n"
              "stats 1: \"old\" \"old\" \"old\" \"old\" \"old\"\n"
              "menu built 1: content 0 row 2 level \"[red_forest_short] 3-2\"\n");
}

// The first o_Player made is the one in slot 2 (player number 2); its
// partner is the player of slot 0. The counts are read by player number.
TEST(GamePauseInitiate, TwoPlayersGetTheNarrowStripBothRowsAndTheContinueRowOfTwo) {
    PauseRun run;
    run.level.players = 2;
    // The order in this list is the order in which the players are made. Slot 2 comes first and so
    // fills row 0, although its player number is higher.
    run.level.slots = {2, 0};
    run.arrange = [&run](CInstance* c) {
        NormalLevel(c);
        OldNormalValues(c);
        CInstance* first = Player(run, 2);
        CInstance* partner = Player(run, 0);
        script::Set(first, var::player_coop, partner->id);
        script::Set(partner, var::player_coop, first->id);
        // The counts differ for both players and both kinds, so reading them by row instead of by
        // player number would change the result: row 0 shows player 2 with 14 and 0, row 1 shows
        // player 0 with 0 and 3.
        script::SetGlobal(var::list_items_found, 20, 2);
        script::SetGlobal(var::artefacts_found, 6, 2);
        script::SetGlobal(var::list_items_found, 4, 0);
        script::SetGlobal(var::artefacts_found, 9, 0);
        // Rows and weapon boxes follow different orders. Row 0 is the first player made, but box 0
        // is the first in the joined list, which is the partner with gun 0. The figures of gun 12
        // therefore stand in box 1.
        script::Set(first, var::gun, 12);
        script::Set(partner, var::gun, 0);
        // The loading lists the joined players in player order: slot 0 first.
        Joined(c, {partner, first});
    };
    run.look = [&run](CInstance* c) { return NormalLook(run, c) + "\nmenu row " + run.menuSeen; };
    EXPECT_EQ(run.Run(6),
              "paused 1 content 0 row 1 h 0 h2 0,0 v 1 unpause sound 0\n"
              "shown 6 depth 0 select 0\n"
              "row 0: p2 14 0\n"
              "row 1: p0 0 3\n"
              "banner \"[red_forest_short] 3-2\" \"000004711\" \"0:00:00\"\n"
              "stats 0: \"1\" \"1\" \"0.3\" \"140\" \"3\"\n"
              "stats 1: \"1x2\" \"1\" \"0.7\" \"500\" \"4\"\n"
              "menu row content 0 row 1 level \"[red_forest_short] 3-2\"\n");
}

// The weapon boxes show each gun's own figures of the log, whose entries
// stand by log number: the duck's drizzler (weapon 27, entry 26) and the
// chicken's swift (weapon 26, entry 25), not the toaster's and the
// drizzler's that the weapon ids name in the log.
TEST(GamePauseInitiate, TheDucksAndTheChickensWeaponBoxesShowTheirOwnGunsFigures) {
    PauseRun run;
    run.level.players = 2;
    run.level.slots = {0, 3};  // the duck and the chicken
    run.arrange = [&run](CInstance* c) {
        NormalLevel(c);
        OldNormalValues(c);
        CInstance* duck = Player(run, 0);
        CInstance* chicken = Player(run, 3);
        // The two players have to name each other as partners, since the pause finds the second
        // row's player through the first one's link and not through the slot list.
        script::Set(duck, var::player_coop, chicken->id);
        script::Set(chicken, var::player_coop, duck->id);
        // The guns the two heroes start with.
        script::Set(duck, var::gun, 27);
        script::Set(chicken, var::gun, 26);
        Joined(c, {duck, chicken});
    };
    run.look = [&run](CInstance* c) {
        // The skins are reported first to show that slots 0 and 3 really are the two heroes meant.
        // If the level gave them other skins, the figures after it would prove nothing.
        Shower show{run};
        return "skins " + show.Var(Player(run, 0), var::skin) + " " + show.Var(Player(run, 3), var::skin) +
               WeaponBoxes(run, c, "box");
    };
    EXPECT_EQ(run.Run(6),
              "skins 0 3\n"
              "box 0: \"-\" \"1\" \"0.5\" \"-\" \"-\"\n"
              "box 1: \"1\" \"1\" \"0.4\" \"500\" \"8\"\n");
}

// A player the pause reads that is gone or was never made leaves its row or
// its weapon stats as they were, without an error. The players carry the
// pistol: a written bullets stat is its "1".
struct MissingCase {
    const char* name;
    int32_t players;
    std::function<void(PauseRun& run, CInstance* c)> arrange;
    const char* rows;   // the two pause_player rows
    const char* stats;  // element 0 and 1 of the bullets stat
};

TEST(GamePauseInitiate, AMissingPlayerLeavesItsRowOrItsWeaponStatsUnwritten) {
    // A player gone from the level leaves its slot too: the running level's
    // blocks read every slot that names a player.
    const auto destroy = [](CInstance* p) {
        // The slot variable is compared with the player's id and set to -1 before the instance is
        // destroyed, while the id can still be read from it. Without a controller there are no
        // slots to clear and only the instance goes.
        if (CInstance* c = runstatetest::Controller())
            for (const VariableRefEntry* v : {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id})
                if (script::Eq(script::Get(c, *v), p->id)) script::Set(c, *v, -1);
        CInstance* self = p;
        CInstance* other = p;
        script::Value r;
        script::Builtin(self, other, r, builtin::instance_destroy);
    };
    const MissingCase cases[] = {
        {"no o_Player at all: neither row", 2,
         [destroy](PauseRun& run, CInstance* c) {
             // The list is written while both players still exist, because Joined reads their ids.
             // Once they are destroyed it holds ids that lead to nothing, so neither box is
             // written, and without a first player neither row is.
             Joined(c, {Player(run, 0), Player(run, 1)});
             destroy(Player(run, 0));
             destroy(Player(run, 1));
         },
         "\"old\" \"old\" \"old\" | \"old\" \"old\" \"old\"", "\"old\" \"old\""},
        {"a partner that is noone: row 1 stays", 2,
         [](PauseRun& run, CInstance* c) {
             // Only the partner link is cut here. Both players live and are listed, so row 1 stays
             // "old" while both boxes are filled.
             script::Set(Player(run, 0), var::player_coop, -4);
             Joined(c, {Player(run, 0), Player(run, 1)});
         },
         "p0 0 0 | \"old\" \"old\" \"old\"", "\"1\" \"1\""},
        {"a partner destroyed: row 1 stays, the living joined player's stats are written", 2,
         [destroy](PauseRun& run, CInstance* c) {
             // The link is set before the partner is destroyed, so it holds the id of an instance
             // that is gone, unlike the -4 of the case before. Box 0 is still written because the
             // first player is alive.
             script::Set(Player(run, 0), var::player_coop, Player(run, 1)->id);
             Joined(c, {Player(run, 0), Player(run, 1)});
             destroy(Player(run, 1));
         },
         "p0 0 0 | \"old\" \"old\" \"old\"", "\"1\" \"old\""},
        {"no joined players listed: no stats", 2,
         [](PauseRun& run, CInstance* c) {
             script::Set(Player(run, 0), var::player_coop, Player(run, 1)->id);
             // A plain number instead of an array: the pause has to cope with a list that was
             // never built. The rows do not use it and are both filled.
             script::Set(c, var::story_ui_text, 0);
         },
         "p0 0 0 | p1 0 0", "\"old\" \"old\""},
        {"a joined list naming one of two players: element 1 stays", 2,
         [](PauseRun& run, CInstance* c) {
             script::Set(Player(run, 0), var::player_coop, Player(run, 1)->id);
             // Element 1 exists but holds 0, which is no player, so only box 0 is written,
             // although the second player is alive and its row is filled.
             script::Set(c, var::story_ui_text, Player(run, 0)->id, 0);
             script::Set(c, var::story_ui_text, 0, 1);  // no one joined there
         },
         "p0 0 0 | p1 0 0", "\"1\" \"old\""},
        {"an entry that names no instance", 1,
         [](PauseRun&, CInstance* c) {
             script::Set(c, var::story_ui_text, 432, 0);
         },
         "p0 0 0 | \"old\" \"old\" \"old\"", "\"old\" \"old\""},
    };
    for (const MissingCase& mc : cases) {
        SCOPED_TRACE(mc.name);
        PauseRun run;
        run.level.players = mc.players;
        run.arrange = [&run, &mc](CInstance* c) {
            NormalLevel(c);
            OldNormalValues(c);
            // The case comes last so that it can override what the two general helpers have just
            // set.
            mc.arrange(run, c);
        };
        run.look = [&run](CInstance* c) {
            Shower show{run};
            using script::Element;
            std::string text;
            for (int32_t row = 0; row < 2; ++row) {
                // Spaces are put in front of each value but the very first, so the rows join to
                // the form "a b c | d e f" that the cases spell out. The menu count at the end
                // shows that the pause still ran on to building its menu.
                if (row) text += " |";
                for (int32_t col = 0; col < 3; ++col)
                    text += (row || col ? " " : "") + show.Var(c, var::pause_player, Element(row, col));
            }
            return text + "\n" + show.Var(c, var::pause_weapon_bullets, 0) + " " +
                   show.Var(c, var::pause_weapon_bullets, 1) + "\nmenu built " + std::to_string(run.menuBuilt);
        };
        EXPECT_EQ(run.Run(6), std::string(mc.rows) + "\n" + mc.stats + "\nmenu built 1\n");
    }
}

struct BannerCase {
    double world, location, level, tutorial, hidden;
    const char* banner;
};

// Location 0 gives area and number, 1 the boss and 2 the shop, whatever the other values are. At
// location 3 the tutorial is asked first, then the hidden flag: tutorial 1 with hidden 1 still
// reads "[tutorial]", hidden alone "[secret_level]" and neither "[locked_level]".
TEST(GamePauseInitiate, TheLevelBannerNamesTheAreaAndLevelOrThePlaceAlone) {
    const BannerCase cases[] = {
        {2, 0, 1, 0, 0, "[red_forest_short] 3-2"},
        {0, 0, 0, 0, 0, "[swamp_short] 1-1"},
        {1, 0, 4, 0, 0, "[graveyard_short] 2-5"},
        {3, 0, 2, 0, 0, "[dry_lakes_short] 4-3"},
        {4, 0, 0, 0, 0, "[dungeon_short] 5-1"},
        {5, 0, 3, 0, 0, "[rift_short] 6-4"},
        // An area outside the six: the blank stands for its name.
        {6, 0, 0, 0, 0, "  7-1"},
        {-1, 0, 2, 0, 0, "  0-3"},
        {3, 2, 4, 0, 0, "[shop]"},
        {0, 2, 0, 1, 1, "[shop]"},
        {4, 1, 4, 0, 0, "[boss]"},
        {1, 3, 0, 1, 0, "[tutorial]"},
        {1, 3, 0, 1, 1, "[tutorial]"},
        {2, 3, 0, 0, 1, "[secret_level]"},
        {2, 3, 0, 0, 0, "[locked_level]"},
        // Another place than the six: the level text without the area.
        {1, 5, 2, 0, 0, "2-3"},
    };
    for (const BannerCase& bc : cases) {
        SCOPED_TRACE(testing::Message() << "world " << bc.world << " location " << bc.location);
        PauseRun run;
        run.arrange = [&bc](CInstance* c) {
            // The general level comes first and the case's five values replace its own, so the
            // seed and clock keep usable values. The empty joined list keeps weapon stats out of a
            // test that is about the banner alone.
            NormalLevel(c);
            script::SetGlobal(var::world_number, bc.world);
            script::SetGlobal(var::level_location, bc.location);
            script::SetGlobal(var::level_number, bc.level);
            script::SetGlobal(var::tutorial, bc.tutorial);
            script::SetGlobal(var::level_hidden, bc.hidden);
            Joined(c, {});
        };
        run.look = [&run](CInstance* c) { return Shower{run}.Var(c, var::menu_banner_level); };
        EXPECT_EQ(run.Run(6), std::string("\"") + bc.banner + "\"\n");
    }
}

struct RunKindCase {
    double run, seed;
    const char* text;
};

// Kinds of run 2 and 3 show a text and ignore the seed. The others show the seed, filled with
// zeros to nine digits: 42 becomes "000000042". Nine is the least and not the most, so a ten-digit
// seed appears in full.
TEST(GamePauseInitiate, TheSeedBannerShowsTheDailyOrChallengeTextOrTheNineDigitSeed) {
    const RunKindCase cases[] = {
        {0, 42, "000000042"},       {1, 123456789, "123456789"}, {1, 1234567890, "1234567890"},
        {2, 42, "[daily_run]"},     {3, 42, "[challenge]"},      {4, 7, "000000007"},
    };
    for (const RunKindCase& rc : cases) {
        SCOPED_TRACE(testing::Message() << "run " << rc.run);
        PauseRun run;
        // Set twice: here for the level's start, and again in arrange, so that the value is
        // certainly in place when the pause reads it.
        run.level.run = rc.run;
        run.arrange = [&rc](CInstance* c) {
            NormalLevel(c);
            script::SetGlobal(var::run, rc.run);
            script::SetGlobal(var::seed, rc.seed);
            Joined(c, {});
        };
        run.look = [&run](CInstance* c) { return Shower{run}.Var(c, var::menu_banner_seed); };
        EXPECT_EQ(run.Run(6), std::string("\"") + rc.text + "\"\n");
    }
}

struct TimeCase {
    double seconds;
    const char* text;
};

// Fractions of a second are cut off and not rounded: 3599.5 stays "0:59:59". 36061.9 is 10 hours
// with 61 seconds left, hence "10:01:01", which also shows that hours may take two digits.
TEST(GamePauseInitiate, ThePlayTimeShowsHoursUnpaddedAndTwoDigitMinutesAndSeconds) {
    const TimeCase cases[] = {
        {0, "0:00:00"},     {0.999, "0:00:00"},     {59, "0:00:59"},        {60, "0:01:00"},
        {3599.5, "0:59:59"}, {3600, "1:00:00"},     {3725, "1:02:05"},      {36061.9, "10:01:01"},
    };
    for (const TimeCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.seconds << " s");
        PauseRun run;
        run.arrange = [&tc](CInstance* c) {
            NormalLevel(c);
            // The game keeps the time in microseconds, so the seconds are scaled up. It has to
            // follow NormalLevel, which sets this variable to 0.
            script::SetGlobal(var::game_time_ongoing, tc.seconds * 1000000.0);
            Joined(c, {});
        };
        run.look = [&run](CInstance* c) { return Shower{run}.Var(c, var::menu_banner_time); };
        EXPECT_EQ(run.Run(6), std::string("\"") + tc.text + "\"\n");
    }
}

// The play time since the clock was last started is added at the pause: 7 s
// of waiting and the steps since the level began on top of 3718 s played
// before make 3725 s and some.
TEST(GamePauseInitiate, ThePauseAddsTheTimerSinceTheStartToThePlayTime) {
    PauseRun run;
    double start = 0;
    double now = 0;
    // This replaces the set-up of PauseRun, so MarkTexts is called again here. The clock starts at
    // the level's set-up, and the steps up to the pause count as well.
    run.setUp = [&start](int32_t, CInstance* c) {
        MarkTexts(c);
        script::SetGlobal(var::game_time_ongoing, 3718 * 1000000.0);
        start = script::BuiltinReal(c, c, builtin::get_timer);
        script::SetGlobal(var::game_time_start, start);
    };
    // NormalLevel is left out on purpose: it would start the clock anew and erase the wait. The
    // timer is read after the clock has moved on by 7 s and right before the pause, so it is the
    // value the pause itself is expected to see.
    run.arrange = [&run, &now](CInstance* c) {
        run.harness.AdvanceClock(7000000);
        now = script::BuiltinReal(c, c, builtin::get_timer);
        Joined(c, {});
    };
    run.look = [&run, &start, &now](CInstance* c) {
        const double ongoing = script::GetGlobal(var::game_time_ongoing);
        // The comparison is exact, without a tolerance, and a mismatch prints the time reached
        // instead. 3718 s and 7 s make 3725 s, and the few steps before frame 4 add far less than
        // a second, so the banner reads 1 hour, 2 minutes, 5 seconds.
        return "waited over 7 s " + std::string(now - start > 7000000 ? "yes" : "no") + ", added " +
               (ongoing - 3718 * 1000000.0 == now - start ? "the timer since the start" : Num(ongoing)) + ", " +
               Shower{run}.Var(c, var::menu_banner_time);
    };
    EXPECT_EQ(run.Run(6), "waited over 7 s yes, added the timer since the start, \"1:02:05\"\n");
}

// The pause sound once per pause, with the sounds paused first; the
// inventory item made once, at the first pause, and kept by the second.
TEST(GamePauseInitiate, EachPausePlaysItsSoundAndOnlyTheFirstMakesTheInventoryItem) {
    PauseRun run;
    // Frame 7 starts a second pause in the same level, so anything the first one left behind, such
    // as the inventory item, is still there.
    run.pauseFrames = {4, 7};
    run.arrange = [](CInstance* c) {
        NormalLevel(c);
        Joined(c, {});
        script::SetGlobal(var::paused, 0);  // as the end of the first pause leaves it
    };
    run.look = [](CInstance*) {
        // The live instances are counted after each pause: one both times. The list of created
        // instances reported at the end adds that it is the same one, made in frame 4 and not
        // replaced in frame 7.
        const std::vector<int32_t> items = gameharness::LiveInstances(kInventoryItem);
        std::string text = "items " + std::to_string(items.size());
        for (int32_t id : items) {
            CInstance* item = InstanceHash::Find(id);
            text += " at " + Num(item->x) + "," + Num(item->y) + " depth " + Num(item->depth);
        }
        return text;
    };
    // What the run recorded, reported from the run's own process.
    run.afterStep = [&run](int32_t frame, CInstance*) {
        // Frame 8 comes after both pauses, so one report covers them. The records hold the whole
        // run since its start, which is why each entry is printed with its frame.
        if (frame != 8) return;
        std::string sounds = "sounds";
        // Without the title chime and the menu's loop of the start-up.
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if (s.sound != game::sound::snd_first_load_state_title_chime && s.sound != game::sound::snd_menu_ambience)
                sounds += " " + std::to_string(s.frame) + ": " + std::to_string(s.sound) + " priority " +
                          Num(s.priority) + (s.loop ? " looping" : "");
        std::string made = "items made in";
        for (const gameharness::InstanceRecord& r : run.harness.created)
            if (r.object == kInventoryItem) made += " " + std::to_string(r.frame);
        std::string pauses = "sounds paused in";
        for (const gameharness::BuiltinCall& call : run.harness.soundChanges)
            if (call.function == "audio_pause_all") pauses += " " + std::to_string(call.frame);
        run.harness.Report(sounds + "\n" + made + "\n" + pauses);
    };
    EXPECT_EQ(run.Run(9),
              "items 1 at 0,0 depth 1000\nitems 1 at 0,0 depth 1000\n"
              "sounds 4: 403 priority 10 7: 403 priority 10\nitems made in 4\nsounds paused in 4 7\n");
}

// The tournament's banner: mode, round and area, and the continue row on top.
struct TournamentCase {
    const char* name;
    double mode, language, rounds, round, world;
    const char* expected;  // mode | rounds | area
};

// The language chooses the form of the round text. Number 3 puts the round first and needs no
// total, so it works even with setting 9. Number 6 wraps both numbers in three texts of its own,
// and 10 drops the spaces around "of". These two need a total and keep the old text when the
// setting is outside the table.
TEST(GamePauseInitiate, TheTournamentBannerNamesTheModeTheRoundAndTheArea) {
    const TournamentCase cases[] = {
        {"deathmatch, 2 of 3", 0, 0, 2, 2, 0, "\"[deathmatch]\" | \"[round] 2 [of] 3\" | \"[swamp]\""},
        {"one gun, 1 of 1", 1, 1, 0, 1, 1, "\"[one_gun]\" | \"[round] 1 [of] 1\" | \"[graveyard]\""},
        {"drop hearts, 4 of 5", 2, 2, 3, 4, 2, "\"[drop_hearts]\" | \"[round] 4 [of] 5\" | \"[red_forest]\""},
        {"skull keeper", 3, 0, 4, 10, 3, "\"[skull_keeper]\" | \"[round] 10 [of] 10\" | \"[dry_lakes]\""},
        {"hunting, 3 of 5", 4, 5, 3, 3, 4, "\"[hunting]\" | \"[round] 3 [of] 5\" | \"[dungeon]\""},
        {"Turkish: the short key, no total, even past the totals", 3, 3, 9, 2, 5,
         "\"[skull_keeper_short]\" | \"2 [round]\" | \"[rift]\""},
        {"Turkish, another mode: its own key", 1, 3, 1, 1, 5, "\"[one_gun]\" | \"1 [round]\" | \"[rift]\""},
        {"Chinese", 0, 6, 4, 7, 0,
         "\"[deathmatch]\" | \"[tournament_rounds_beginning]7[tournament_rounds]10[tournament_rounds_ending]\" | "
         "\"[swamp]\""},
        {"Japanese", 3, 10, 1, 1, 0, "\"[skull_keeper]\" | \"[round] 1[of]2\" | \"[swamp]\""},
        {"a mode, a round count and an area outside the tables: all kept", 5, 0, 5, 1, 6,
         "\"old\" | \"old\" | \"old\""},
        {"Chinese with a round count outside the table: kept", 0, 6, -1, 1, 0,
         "\"[deathmatch]\" | \"old\" | \"[swamp]\""},
        {"Japanese with a round count outside the table: kept", 0, 10, 5, 1, 0,
         "\"[deathmatch]\" | \"old\" | \"[swamp]\""},
    };
    for (const TournamentCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        PauseRun run;
        run.level.players = 2;
        run.level.tOn = 1;
        run.arrange = [&run, &tc](CInstance* c) {
            using namespace script;
            SetGlobal(var::tournament, tc.mode);
            SetGlobal(var::lan_number, tc.language);
            SetGlobal(var::settings_rounds, tc.rounds);
            SetGlobal(var::round_current, tc.round);
            SetGlobal(var::world_number, tc.world);
            SetGlobal(var::level_location, 0);
            for (int32_t slot = 0; slot < 2; ++slot) Set(Player(run, slot), var::skin, slot);
            // Marked so that a mode, round setting or area outside the tables shows as "old" while
            // the other banner texts are still written. The strip size is marked too, since a
            // tournament pause does not set it.
            for (const VariableRefEntry* v :
                 {&var::menu_banner_t_mode, &var::menu_banner_t_rounds, &var::menu_banner_level, &var::pause_max_items})
                SetText(c, *v, "old");
            SetGlobalText(var::popup_h_index, "old");
            SetGlobalText(var::popup_v_index, "old");
        };
        run.look = [&run](CInstance* c) {
            Shower show{run};
            return show.Var(c, var::menu_banner_t_mode) + " | " + show.Var(c, var::menu_banner_t_rounds) + " | " +
                   show.Var(c, var::menu_banner_level) + "\nrow " + show.Global(var::popup_index) + " h " +
                   show.Global(var::popup_h_index) + " v " + show.Global(var::popup_v_index) + " shown " +
                   show.Var(c, var::pause_max_items) + " paused " + show.Global(var::paused) + " menu " +
                   std::to_string(run.menuBuilt);
        };
        // Continue is entry 0 in a tournament, so the row is 0 here, where a normal pause starts
        // on 2 or 1. The vertical index and the strip size belong to the normal pause and stay
        // "old".
        EXPECT_EQ(run.Run(6), std::string(tc.expected) + "\nrow 0 h 0 v \"old\" shown \"old\" paused 1 menu 1\n");
    }
}

// The tournament portraits by slot: built-in characters by the table, custom
// ones from their "<n>_tournament" entry, empty slots keep theirs.
struct PortraitCase {
    const char* name;
    std::vector<int32_t> slots;
    double builtins;            // collectibles_count[4]
    std::vector<double> skins;  // by slot, for the used ones
    const char* expected;       // menu_pause_skin 0 to 3
};

// A skin below the built-in count is looked up in a table that covers 0 to 9; from the count on it
// is a custom character numbered skin minus count. With 10 built-ins skin 12 is custom 2 and gives
// 903; with 3 built-ins skin 3 is custom 0 and gives 901. With a count of 12, skin 11 falls in
// neither and the old portrait stays.
TEST(GamePauseInitiate, TournamentPortraitsComeFromTheTableOrTheCustomCharacters) {
    const PortraitCase cases[] = {
        {"four built-in characters", {0, 1, 2, 3}, 10, {0, 1, 2, 3}, "3542 3544 3540 3541"},
        {"the rest of the table", {0, 1, 2, 3}, 10, {4, 5, 6, 7}, "3543 3545 3546 3547"},
        {"the last two, empty slots keep theirs", {1, 2}, 10, {-7, 8, 9, -7}, "\"old\" 3548 3549 \"old\""},
        {"custom characters: the first is 0", {0, 3}, 10, {10, -7, -7, 12}, "901 \"old\" \"old\" 903"},
        {"fewer built-ins: skin 3 is the first custom one", {0, 1}, 3, {3, 2}, "901 3540 \"old\" \"old\""},
        {"below the count but outside the table: kept", {0, 1}, 12, {11, 10}, "\"old\" \"old\" \"old\" \"old\""},
        {"a custom character without an entry", {2}, 10, {-7, -7, 15, -7}, "\"old\" \"old\" undefined \"old\""},
    };
    for (const PortraitCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        PauseRun run;
        run.level.players = int32_t(pc.slots.size());
        run.level.slots = pc.slots;
        run.level.tOn = 1;
        run.arrange = [&run, &pc](CInstance* c) {
            using namespace script;
            SetGlobal(var::tournament, 0);
            SetGlobal(var::lan_number, 0);
            SetGlobal(var::settings_rounds, 0);
            SetGlobal(var::round_current, 1);
            SetGlobal(var::world_number, 0);
            gametest::SetBuiltInHeroes(c, pc.builtins);
            // All four elements are marked, so the slots without a player can show that theirs was
            // not touched.
            for (int32_t i = 0; i < 4; ++i) SetText(c, var::menu_pause_skin, "old", i);
            for (int32_t slot : pc.slots) Set(Player(run, slot), var::skin, pc.skins[size_t(slot)]);
            const double map = BuiltinReal(c, c, builtin::ds_map_create);
            Value r;
            Builtin(c, c, r, builtin::ds_map_replace, map, "0_tournament", 901);
            Builtin(c, c, r, builtin::ds_map_replace, map, "2_tournament", 903);
            // A decoy: if the skin number were used without subtracting the built-in count, skin
            // 10 would find this entry and show 999 instead of 901. There is no entry 5, so skin
            // 15 with 10 built-ins reads a missing key and leaves undefined.
            Builtin(c, c, r, builtin::ds_map_replace, map, "10_tournament", 999);
            SetGlobal(var::custom_characters, map);
        };
        run.look = [&run](CInstance* c) {
            Shower show{run};
            std::string text;
            for (int32_t i = 0; i < 4; ++i) text += (i ? " " : "") + show.Var(c, var::menu_pause_skin, i);
            return text;
        };
        EXPECT_EQ(run.Run(6), std::string(pc.expected) + "\n");
    }
}

}  // namespace pause_initiate
