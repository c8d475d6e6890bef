// The level's title card, a tournament round's intro and countdown, the
// boss's life bar and the players' item descriptions, as the controller's
// GUI draw shows them in a level entered through the real start-up: right
// before a frame's GUI draw a case sets what its block reads (globals, the
// controller's and the players' variables, a bare level generator and boss),
// and the controller's draws of that frame below the top bar are read back
// with their draw state. A case's language is switched the way the options
// switch it, so its texts, fonts and offsets are that language's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/code/IntegerHelpers.h"
#include "engine/object/Instance.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace hud_titles {
namespace {

using runstatetest::LevelRun;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSwampBoss = game::object::o_swamp_boss;       // an o_Boss
constexpr int32_t kFirstCaseFrame = 5;    // the level is entered before frame 3
// The top bar and the player panels draw above this row; the blocks read
// here draw on it or below.
constexpr double kBelowTopBar = 36;

// The y a draw call places its picture at.
double DrawY(const gameharness::DrawCall& d) {
    const std::string& f = d.function;
    size_t at = 1;  // draw_text, draw_rectangle
    if (f.rfind("draw_sprite_part", 0) == 0) at = 7;
    else if (f.rfind("draw_sprite", 0) == 0) at = 3;
    return d.numbers.size() > at ? d.numbers[at] : 0;
}

// The text a key has in the current language.
std::string LanText(CInstance* c, const char* key) {
    script::Value texts, found;
    script::ReadGlobal(var::lan_map.slot, *texts);
    script::Builtin(c, c, found, builtin::ds_map_find_value, texts, key);
    const char* t = found->GetStringText();
    return t ? t : "<no text>";
}

// Replaces every quoted text that is the current language's text of one of
// the keys by {key}, so that a case names the texts it expects by key.
std::string ByKey(CInstance* c, std::string line, const std::vector<const char*>& keys) {
    for (const char* key : keys) {
        const std::string quoted = "\"" + LanText(c, key) + "\"";
        for (size_t at = line.find(quoted); at != std::string::npos; at = line.find(quoted, at))
            line.replace(at, quoted.size(), std::string("{") + key + "}");
    }
    return line;
}

const VariableRefEntry* const kSlotIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};

// One level, one case a frame: each case's set-up runs right before its
// frame's GUI draw; the next frame, before its steps, the case's draws are
// reported ("case n" and a line each), its bare instances go and the level's
// own values come back, so that no case leaks into the next one's steps.
struct GuiCases {
    LevelRun run;
    std::vector<std::function<void(CInstance* c)>> cases;
    std::vector<const char*> keys;   // texts reported by key
    std::vector<int32_t> bare;       // the instances the current case made
    std::vector<std::string> notes;  // lines a case adds to its report, before its draws
    // Which of the controller's draws below the top bar a test reads (all when unset).
    std::function<bool(const gameharness::DrawCall&)> keep;
    // What a test's cases changed beyond what Restore puts back.
    std::function<void(CInstance* c)> restore;

    // A level of `players` players in slots 0 on.
    explicit GuiCases(int32_t players) {
        run.level.players = players;
        run.level.countdown = 0;
        run.harness.WatchEvent(game::event::o_MainController_Draw_64, [this](CInstance* self, CInstance*) {
            const int32_t i = run.harness.FramesStarted() - 1 - kFirstCaseFrame;
            if (i < 0 || size_t(i) >= cases.size()) return;
            Make(game::object::o_LevelGenerator);
            script::SetGlobal(var::hide_ingame_ui, 0);
            cases[size_t(i)](self);
        });
        run.beforeStep = [this](int32_t frame, CInstance* c) {
            const int32_t i = frame - 1 - kFirstCaseFrame;
            if (i < 0 || size_t(i) >= cases.size()) return;
            std::string report = "case " + std::to_string(i) + "\n";
            for (const std::string& note : notes) report += note + "\n";
            notes.clear();
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == frame - 1 && d.instance == c->id && DrawY(d) >= kBelowTopBar && d.target < 0 &&
                    (!keep || keep(d)))
                    report += ByKey(c, hudtest::Describe(d), keys) + "\n";
            run.harness.Report(report.substr(0, report.size() - 1));
            for (int32_t id : bare)
                if (CInstance* b = InstanceHash::Find(id)) Command_DestroyInstance(b, false);
            bare.clear();
            Restore(c);
            if (restore) restore(c);
            if (size_t(i) + 1 == cases.size()) run.harness.FinishAfterThisFrame();
        };
    }
    CInstance* Make(int32_t object) {
        CInstance* made = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 0, 0, 0, object);
        if (made) bare.push_back(made->id);
        return made;
    }
    // The level as it was entered: no countdown, no pause, English, every
    // player in its slot.
    void Restore(CInstance* c) {
        using namespace script;
        SetGlobal(var::t_on, run.level.tOn);
        SetGlobal(var::paused, 0);
        SetGlobal(var::countdown_time, 0);
        double players = 0;
        for (size_t k = 0; k < 4; ++k) {
            Set(c, *kSlotIds[k], run.playerIds[k]);
            players += run.playerIds[k] >= 0 ? 1 : 0;
        }
        SetGlobal(var::players, players);
        if (!Eq(GetGlobal(var::lan_number), 0)) Language(c, 0);
    }
    static void Language(CInstance* c, double language) {
        script::SetGlobal(var::lan_number, language);
        script::ScriptReal(c, c, game::row::SwitchOptionsVars, 9.0);
    }
    std::string Run() { return run.Run(kFirstCaseFrame + int32_t(cases.size()) + 3); }
};

// The expected report of cases, each a list of lines.
std::string Expected(const std::vector<std::vector<std::string>>& cases) {
    std::string text;
    for (size_t i = 0; i < cases.size(); ++i) {
        text += "case " + std::to_string(i) + "\n";
        for (const std::string& line : cases[i]) text += line + "\n";
    }
    return text;
}

// What a case sets on the players: each slot's take prompt shown or not,
// its gun description asked for or not, and its text.
struct Standing {
    bool prompt = false;
    bool gun = false;
    const char* text = "";
};

// Empties every player slot for the frame: the panels then draw nothing, so
// the draw state the blocks read starts as the draw's entry left it.
void NoPlayers(CInstance* c) {
    for (const VariableRefEntry* v : kSlotIds) script::Set(c, *v, -1);
}

// Sets the players of the frame: `count` in the run, and each slot's
// standing on its player; a slot not listed is empty.
void Players(GuiCases& run, CInstance* c, double count, const std::vector<std::pair<int32_t, Standing>>& slots) {
    using namespace script;
    SetGlobal(var::players, count);
    NoPlayers(c);
    for (const auto& [slot, standing] : slots) {
        CInstance* p = run.run.PlayerIn(slot);
        if (!p) continue;
        Set(c, *kSlotIds[slot], p->id);
        SetOf(Real_ToInt32(Get(p, var::take_button_text)), var::visible, standing.prompt ? 1 : 0);
        Set(p, var::show_gun_description, standing.gun ? 1 : 0);
        Value text(standing.text);
        Write(p, var::player_item_des_text.slot, *text);
    }
}

}  // namespace

// The title card of an ordinary run reads the area's name and the level's
// designation in the language's font and at its offsets, each line over its
// shadow a pixel lower, for as long as the countdown is above 0; a tournament
// shows no title card.
TEST(HudTitleCard, TheAreaAndTheLevelReadInTheLanguageWhileTheCountdownRuns) {
    struct Case {
        double language, world, level, location, tutorial, hidden, countdown, tOn;
        std::vector<std::string> lines;
    };
    const auto lines = [](const std::string& area, const std::string& level, double font, double areaY,
                          double levelY) {
        const std::string f = " a1 f" + hudtest::N(font) + " h1 v0";
        return std::vector<std::string>{
            "draw_text 240 " + hudtest::N(areaY + 1) + " " + area + " | 000000" + f,
            "draw_text 240 " + hudtest::N(areaY) + " " + area + " | FFFFFF" + f,
            "draw_text 240 " + hudtest::N(levelY + 1) + " " + level + " | 000000" + f,
            "draw_text 240 " + hudtest::N(levelY) + " " + level + " | FFFFFF" + f};
    };
    const std::vector<Case> cases = {
        // English, the first level of the swamp: the level's line 9 under the area's.
        {0, 0, 0, 0, 0, 0, 4, 0, lines("{swamp}", "\"1-1\"", 3, 37, 46)},
        // Russian, the graveyard's shop.
        {1, 1, 2, 2, 0, 0, 4, 0, lines("{graveyard}", "{shop}", 3, 37, 46)},
        // Chinese: its own font, the lines 2 and 8 pixels lower.
        {6, 4, 1, 1, 0, 0, 2, 0, lines("{dungeon}", "{boss}", 5, 39, 53)},
        // A language without a file of its own reads English; a kind of level
        // that is none of the special ones is numbered.
        {11, 5, 2, 7, 0, 0, 4, 0, lines("{rift}", "\"6-3\"", 3, 37, 46)},
        // The tutorial whatever level_hidden holds; no area outside the six.
        {0, 6, 0, 3, 1, 1, 4, 0, lines("\" \"", "{tutorial}", 3, 37, 46)},
        {0, 2, 0, 3, 0, 0, 4, 0, lines("{red_forest}", "{locked_level}", 3, 37, 46)},
        {0, 3, 0, 3, 0, 1, 4, 0, lines("{dry_lakes}", "{secret_level}", 3, 37, 46)},
        // The last moment of the countdown still shows it whole; at 0 it is gone.
        {0, 0, 1, 0, 0, 0, 0.01, 0, lines("{swamp}", "\"1-2\"", 3, 37, 46)},
        {0, 0, 1, 0, 0, 0, 0, 0, {}},
        // A tournament round has its own intro instead.
        {0, 0, 1, 0, 0, 0, 4, 1, {}},
    };
    GuiCases run(1);
    run.keys = {"swamp", "graveyard", "red_forest", "dry_lakes", "dungeon", "rift", "boss", "shop", "tutorial",
                "locked_level", "secret_level"};
    std::vector<std::vector<std::string>> expected;
    for (const Case& k : cases) {
        expected.push_back(k.lines);
        run.cases.push_back([k](CInstance* c) {
            using namespace script;
            GuiCases::Language(c, k.language);
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::countdown_time, k.countdown);
            SetGlobal(var::world_number, k.world);
            SetGlobal(var::level_number, k.level);
            SetGlobal(var::level_location, k.location);
            SetGlobal(var::tutorial, k.tutorial);
            SetGlobal(var::level_hidden, k.hidden);
            // A tournament round's intro would draw at its own rows.
            SetGlobal(var::round_current, 1);
            Value mode("mode");
            WriteGlobal(var::level_text_mode.slot, *mode);
        });
    }
    // The tournament's own intro is not this card: keep the card's rows only.
    run.keep = [](const gameharness::DrawCall& d) { return DrawY(d) < 60; };
    EXPECT_EQ(run.Run(), Expected(expected));
}

// A tournament round opens with the area, the round's banner and the mode
// while more than 3 seconds are left, the word and the number centred as a
// pair on the word's width (Chinese at fixed places), then a 3, 2, 1 that
// stretches as it flattens; nothing at 0, nothing outside a tournament.
TEST(HudRoundIntro, TheBannerGivesWayToTheDigitsInTheLastThreeSeconds) {
    struct Case {
        double language, round, countdown, scale, tOn;
        std::vector<std::string> lines;
    };
    // The intro: area and mode in the language's fonts, each shadow a pixel
    // above its face, the banner's sprites between them.
    const auto intro = [](double menuFont, double mediumFont, double modeOffset, std::vector<std::string> banner) {
        const std::string menu = " a1 f" + hudtest::N(menuFont) + " h1 v0";
        const std::string medium = " a1 f" + hudtest::N(mediumFont) + " h1 v0";
        std::vector<std::string> out = {"draw_text 240 103 {graveyard} | 000000" + menu,
                                        "draw_text 240 104 {graveyard} | FFFFFF" + menu};
        for (const std::string& b : banner) out.push_back(b + " | FFFFFF" + menu);
        out.push_back("draw_text 240 " + hudtest::N(153 + modeOffset) + " {one_gun} | 000000" + medium);
        out.push_back("draw_text 240 " + hudtest::N(154 + modeOffset) + " {one_gun} | FFFFFF" + medium);
        return out;
    };
    // A digit drawn over what the draw's entry set: its colour, font_small.
    const auto digit = [](int32_t sprite, const std::string& scales, double font) {
        return std::vector<std::string>{"draw_sprite_ext " + std::to_string(sprite) + " 0 240 135 " + scales +
                                        " 0 16777215 1 | F9E4ED a1 f" + hudtest::N(font) + " h1 v0"};
    };
    const std::vector<Case> cases = {
        // English: a word 60 wide puts the pair at 240 -/+ 46.
        {0, 1, 3.5, 1, 1, intro(1, 2, 0, {"draw_sprite 3323 0 194 135", "draw_sprite 3336 0 286 135"})},
        // Russian has a word of its own; round 11 has no number.
        {1, 11, 5.9, 1, 1, intro(1, 2, 0, {"draw_sprite 3325 0 194 135"})},
        // Turkish: a narrower word, the pair closer together.
        {3, 10, 4, 1, 1, intro(1, 2, 0, {"draw_sprite 3326 0 206 135", "draw_sprite 3345 0 274 135"})},
        // Chinese: prefix, number and suffix at fixed places, its fonts, the
        // mode 3 lower; a round without a number of its own shows 1.
        {6, 7, 3.5, 1, 1,
         intro(5, 5, 3, {"draw_sprite 3334 0 196 135", "draw_sprite 3342 0 254 135", "draw_sprite 3335 0 257 135"})},
        {6, 12, 3.5, 1, 1,
         intro(5, 5, 3, {"draw_sprite 3334 0 196 135", "draw_sprite 3336 0 254 135", "draw_sprite 3335 0 257 135"})},
        // A language the table does not list takes the English word.
        {11, 4, 3.01, 1, 1, intro(1, 2, 0, {"draw_sprite 3323 0 194 135", "draw_sprite 3339 0 286 135"})},
        // The digits: 3 from exactly 3, the scale as the countdown leaves it.
        {0, 1, 3, 1, 1, digit(3348, "1 1", 0)},
        {0, 1, 2.2, 0.5, 1, digit(3348, "1.4 0.5", 0)},
        {0, 1, 2, 1.2, 1, digit(3347, "0.84 1.2", 0)},
        {6, 1, 0.2, 1.5, 1, digit(3346, "0.6 1.5", 5)},
        {11, 1, 0.01, 0, 1, digit(3346, "1.8 0", 0)},
        {0, 1, 0, 1, 1, {}},
        // Only a tournament has an intro.
        {0, 1, 3.5, 1, 2, {}},
    };
    GuiCases run(1);
    run.keys = {"graveyard", "one_gun"};
    std::vector<std::vector<std::string>> expected;
    for (const Case& k : cases) {
        expected.push_back(k.lines);
        run.cases.push_back([k](CInstance* c) {
            using namespace script;
            GuiCases::Language(c, k.language);
            NoPlayers(c);
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::countdown_time, k.countdown);
            SetGlobal(var::countdown_scale, k.scale);
            SetGlobal(var::round_current, k.round);
            SetGlobal(var::world_number, 1);
            // The loading names the mode in the language of the round.
            Value mode(LanText(c, "one_gun").c_str());
            WriteGlobal(var::level_text_mode.slot, *mode);
        });
    }
    EXPECT_EQ(run.Run(), Expected(expected));
}

// The boss's bar: the frame, the life line scaled to the life left, the
// name and one skull per level centred together on the GUI (the name moved
// left by half the skull row, which rounds to even), all moved by the boss's
// life_bar_y; the language's bar sprites and rows; nothing while hidden or
// while the loading screen is up.
TEST(HudBossBar, TheNameAndTheLevelSkullsAreCentredTogetherOverTheLifeLine) {
    struct Case {
        double language, level, life, y, invisible, loading;
        std::vector<std::string> lines;
        int32_t object = game::object::o_Boss;
        bool barSetUp = true;  // the boss's creation has set its bar's variables
    };
    // "Bog Monarch" is 44 wide in the English name font, 72 in the Chinese one.
    const auto bar = [](double frame, double line, double life, double y, double nameX, double textY,
                        std::vector<double> skullsX, double skullY, double font) {
        const std::string entry = " | F9E4ED a1 f" + hudtest::N(font == 5 ? 5 : 0) + " h1 v0";
        const std::string named = " a1 f" + hudtest::N(font) + " h1 v0";
        std::vector<std::string> out = {
            "draw_sprite " + hudtest::N(frame) + " 0 151 " + hudtest::N(251 + y) + entry,
            "draw_sprite_ext " + hudtest::N(line) + " 0 153 " + hudtest::N(253 + y) + " " + hudtest::N(life) +
                " 1 0 16777215 1" + entry,
            "draw_text " + hudtest::N(nameX) + " " + hudtest::N(textY + 1 + y) + " \"Bog Monarch\" | 37156C" + named,
            "draw_text " + hudtest::N(nameX) + " " + hudtest::N(textY + y) + " \"Bog Monarch\" | FFFFFF" + named};
        for (double x : skullsX)
            out.push_back("draw_sprite 3433 0 " + hudtest::N(x) + " " + hudtest::N(skullY + y) + " | FFFFFF" + named);
        return out;
    };
    const std::vector<Case> cases = {
        // Level 0: the row is 9 wide, 4.5 rounds to 4; the skull 28 + 5 right of the name's centre (the
        // name is 55 wide in the HUD font, 27.5 rounds to 28).
        {0, 0, 1, 0, 0, 0, bar(3429, 3430, 1, 0, 236, 252, {269}, 257, 3)},
        // Levels 1 to 3: 7.5 rounds to 8, 10.5 to 10, 13.5 to 14.
        {0, 1, 0.5, 0, 0, 0, bar(3429, 3430, 0.5, 0, 232, 252, {265, 271}, 257, 3)},
        {0, 2, 0.25, 0, 0, 0, bar(3429, 3430, 0.25, 0, 230, 252, {263, 269, 275}, 257, 3)},
        {1, 3, 0, 0, 0, 0, bar(3429, 3430, 0, 0, 226, 252, {259, 265, 271, 277}, 257, 3)},
        // The boss's offset moves the whole bar; a level below 0 has no skull.
        {11, 0, 1, 20, 0, 0, bar(3429, 3430, 1, 20, 236, 252, {269}, 257, 3)},
        {0, -1, 1, 0, 0, 0, bar(3429, 3430, 1, 0, 238, 252, {}, 257, 3)},
        // An area's boss is an o_Boss.
        {0, 1, 0.75, 0, 0, 0, bar(3429, 3430, 0.75, 0, 232, 252, {265, 271}, 257, 3), kSwampBoss},
        // Chinese: its own bar sprites, rows and font.
        {6, 0, 1, 0, 0, 0, bar(3431, 3432, 1, 0, 236, 254, {277}, 259, 5)},
        // A boss whose creation has not set its bar up yet has none.
        {0, 0, 1, 0, 0, 0, {}, kSwampBoss, false},
        // Hidden by the boss, or under the loading screen: nothing of it.
        {0, 0, 1, 0, 1, 0, {}},
        {0, 0, 1, 0, 0, 1, {}},
    };
    GuiCases run(1);
    std::vector<std::vector<std::string>> expected;
    for (const Case& k : cases) {
        expected.push_back(k.lines);
        run.cases.push_back([&run, k](CInstance* c) {
            using namespace script;
            GuiCases::Language(c, k.language);
            // A tournament frame without players: nothing else draws before the bar.
            SetGlobal(var::t_on, 1);
            NoPlayers(c);
            Set(c, var::loading, k.loading);
            CInstance* boss = run.Make(k.object);
            if (!boss || !k.barSetUp) return;
            Set(boss, var::life_bar_invisible, k.invisible);
            Set(boss, var::life_bar_y, k.y);
            Set(boss, var::boss_life_bar, k.life);
            Set(boss, var::boss_level, k.level);
            Value name("Bog Monarch");
            Write(boss, var::show_name2.slot, *name);
        });
    }
    // The bar's own pictures and texts (the loading screen draws its own).
    run.keep = [](const gameharness::DrawCall& d) {
        const bool sprite = d.function.rfind("draw_sprite", 0) == 0 && !d.numbers.empty() && d.numbers[0] >= 3429 &&
                            d.numbers[0] <= 3433;
        return sprite || d.text == "Bog Monarch";
    };
    // The loading flag is the controller's: the next frame's steps must not see it.
    run.restore = [](CInstance* c) { script::Set(c, var::loading, 0); };
    EXPECT_EQ(run.Run(), Expected(expected));
}

// The players standing at something to take, or asking for their gun's
// description, get it at the bottom centre: one player a black box 8 wider
// than the text (rounded up to even) and white text on it; in co-op every
// such player a row, stacked up in slot order and coloured by slot, all the
// boxes before the texts. Nothing while paused or in a tournament.
TEST(HudItemDescriptions, EveryPlayerWithSomethingToTakeGetsARowInTheirColour) {
    struct Case {
        double language, players;
        std::vector<std::pair<int32_t, Standing>> slots;
        double paused, tOn;
        std::vector<std::string> lines;
    };
    const std::string f0 = " a1 f0 h1 v2", f5 = " a1 f5 h1 v2";
    // Widths in the English small font: "Pistol" 24, "Golden gun" 47, "Ice cube" 37, "Old map" 34.
    const std::vector<Case> cases = {
        // One player: the box and white text on the bottom row.
        {0, 1, {{0, {true, false, "Pistol"}}}, 0, 0,
         {"draw_rectangle 224 256 256 270 0 | 000000" + f0, "draw_text 240 268 \"Pistol\" | FFFFFF" + f0}},
        // The only player in slot 1, its prompt hidden but its gun asked for: the same row, white.
        {0, 1, {{1, {false, true, "Golden gun"}}}, 0, 0,
         {"draw_rectangle 212 256 268 270 0 | 000000" + f0, "draw_text 240 268 \"Golden gun\" | FFFFFF" + f0}},
        // An empty text: a box 8 wide.
        {0, 1, {{0, {true, false, ""}}}, 0, 0,
         {"draw_rectangle 236 256 244 270 0 | 000000" + f0, "draw_text 240 268 \"\" | FFFFFF" + f0}},
        // Two players, slots 0 and 2: the boxes first, the second qualifying slot on row 1.
        {0, 2, {{0, {true, false, "Pistol"}}, {2, {true, false, "Ice cube"}}}, 0, 0,
         {"draw_rectangle 224 256 256 270 0 | 000000" + f0, "draw_rectangle 217 247 263 259 0 | 000000" + f0,
          "draw_text 240 268 \"Pistol\" | 693BFA" + f0, "draw_text 240 259 \"Ice cube\" | 48E094" + f0}},
        // Only slot 3 qualifies: row 0, in yellow.
        {0, 2, {{1, {false, false, "Pistol"}}, {3, {false, true, "Old map"}}}, 0, 0,
         {"draw_rectangle 219 256 261 270 0 | 000000" + f0, "draw_text 240 268 \"Old map\" | 3DE5FF" + f0}},
        // Three players, the middle one at nothing: it takes no row.
        {1, 3, {{0, {true, true, "Pistol"}}, {1, {false, false, "Golden gun"}}, {2, {false, true, "Old map"}}}, 0, 0,
         {"draw_rectangle 224 256 256 270 0 | 000000" + f0, "draw_rectangle 219 247 261 259 0 | 000000" + f0,
          "draw_text 240 268 \"Pistol\" | 693BFA" + f0, "draw_text 240 259 \"Old map\" | 48E094" + f0}},
        // Four players, all at something: four rows, the upper two past their boxes' tops.
        {11, 4,
         {{0, {true, false, "Pistol"}}, {1, {true, false, "Golden gun"}}, {2, {true, false, "Ice cube"}},
          {3, {true, false, "Old map"}}},
         0, 0,
         {"draw_rectangle 224 256 256 270 0 | 000000" + f0, "draw_rectangle 212 247 268 259 0 | 000000" + f0,
          "draw_rectangle 217 238 263 248 0 | 000000" + f0, "draw_rectangle 219 229 261 237 0 | 000000" + f0,
          "draw_text 240 268 \"Pistol\" | 693BFA" + f0, "draw_text 240 259 \"Golden gun\" | F2A44E" + f0,
          "draw_text 240 250 \"Ice cube\" | 48E094" + f0, "draw_text 240 241 \"Old map\" | 3DE5FF" + f0}},
        // Chinese: its font (30 and 62 wide) and its rows, 14 and 16 apart.
        {6, 2, {{0, {true, false, "Pistol"}}, {1, {true, false, "Golden gun"}}}, 0, 0,
         {"draw_rectangle 221 253 259 270 0 | 000000" + f5, "draw_rectangle 205 239 275 254 0 | 000000" + f5,
          "draw_text 240 280 \"Pistol\" | 693BFA" + f5, "draw_text 240 266 \"Golden gun\" | F2A44E" + f5}},
        // Paused, or a tournament: nothing.
        {0, 1, {{0, {true, true, "Pistol"}}}, 1, 0, {}},
        {0, 2, {{0, {true, true, "Pistol"}}, {1, {true, true, "Old map"}}}, 0, 1, {}},
    };
    GuiCases run(4);
    std::vector<std::vector<std::string>> expected;
    for (const Case& k : cases) {
        expected.push_back(k.lines);
        run.cases.push_back([&run, k](CInstance* c) {
            using namespace script;
            GuiCases::Language(c, k.language);
            Players(run, c, k.players, k.slots);
            SetGlobal(var::paused, k.paused);
            SetGlobal(var::t_on, k.tOn);
        });
    }
    // The descriptions' rows (the pause panel, when paused, has its own places).
    run.keep = [](const gameharness::DrawCall& d) {
        return (d.function == "draw_rectangle" || d.function == "draw_text") && DrawY(d) >= 229 &&
               d.valign == 2 && d.halign == 1;
    };
    EXPECT_EQ(run.Run(), Expected(expected));
}

// The description script on its own: its arguments as the block never
// sends them. A row that is no number is the bottom row, a slot outside 0
// to 3 (or no number) keeps the colour in force, a box flag other than 1
// draws the text; a text that is no string is drawn and measured as the
// engine shows it. With one player the row, slot and flag do not count.
TEST(HudItemDescriptions, TheScriptTakesArgumentsOfTheWrongKindAsItsDefaults) {
    struct Case {
        double players;
        std::function<void(CInstance* c, script::Value& r)> call;
        std::vector<std::string> lines;
    };
    using script::Script;
    constexpr int32_t row = game::row::ItemDescription;
    const std::string f0 = " a1 f0 h1 v2";
    const std::vector<Case> cases = {
        {2, [](CInstance* c, script::Value& r) { Script(c, c, r, row, "Pistol", "up", 1.0, 1.0); },
         {"draw_rectangle 224 256 256 270 0 | 000000" + f0}},
        {2, [](CInstance* c, script::Value& r) { Script(c, c, r, row, "Pistol", 1.0, 7.0, 0.0); },
         {"draw_text 240 259 \"Pistol\" | 123456" + f0}},
        {2, [](CInstance* c, script::Value& r) { Script(c, c, r, row, "Pistol", 1.0, "2", "1"); },
         {"draw_text 240 259 \"Pistol\" | 123456" + f0}},
        {2, [](CInstance* c, script::Value& r) { Script(c, c, r, row, "Pistol"); },
         {"draw_text 240 268 \"Pistol\" | 123456" + f0}},
        // The engine writes 12.5 as "12.50", 21 wide.
        {1, [](CInstance* c, script::Value& r) { Script(c, c, r, row, 12.5, 3.0, 2.0, 1.0); },
         {"draw_rectangle 225 256 255 270 0 | 000000" + f0, "draw_text 240 268 12.5 | FFFFFF" + f0}},
    };
    GuiCases run(2);
    std::vector<std::vector<std::string>> expected;
    for (const Case& k : cases) {
        expected.push_back(k.lines);
        run.cases.push_back([&run, k](CInstance* c) {
            using namespace script;
            Players(run, c, k.players, {});
            Value r;
            Builtin(c, c, r, builtin::draw_set_font, 0.0);
            Builtin(c, c, r, builtin::draw_set_halign, 1.0);
            Builtin(c, c, r, builtin::draw_set_valign, 2.0);
            Builtin(c, c, r, builtin::draw_set_colour, double(0x123456));
            k.call(c, r);
            run.notes.push_back("result " + hudtest::N(r.Real()));
        });
        expected.back().insert(expected.back().begin(), "result 0");
    }
    run.keep = [](const gameharness::DrawCall& d) {
        return (d.function == "draw_rectangle" || d.function == "draw_text") && d.valign == 2;
    };
    EXPECT_EQ(run.Run(), Expected(expected));
}

// Through the running level's own countdown: a tournament round entered
// with 3.25 seconds to go on a clock of a tenth of a second a frame shows
// its intro while above 3, then each digit with the size the run state
// gives it, and nothing once the countdown has run out.
TEST(HudRoundIntro, TheRunStatesCountdownDrivesTheIntroAndTheDigits) {
    LevelRun run;
    run.harness.SetStepTime(100000);
    run.level.players = 2;
    run.level.tOn = 1;
    run.level.countdown = 3.25;
    run.setUp = [](int32_t, CInstance* c) {
        using namespace script;
        Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, game::object::o_LevelGenerator);
        SetGlobal(var::hide_ingame_ui, 0);
        SetGlobal(var::world_number, 0);
        SetGlobal(var::round_current, 2);
        SetGlobal(var::countdown_scale, 1);
        Value mode(LanText(c, "deathmatch").c_str());
        WriteGlobal(var::level_text_mode.slot, *mode);
    };
    // The frames after the one the level is entered in, by their countdown.
    const std::vector<int32_t> shown = {3, 4, 5, 6, 12, 13, 23, 34, 35};
    run.beforeStep = [&run, &shown](int32_t frame, CInstance* c) {
        const int32_t drawn = frame - 1;
        if (std::find(shown.begin(), shown.end(), drawn) == shown.end()) return;
        std::string line = hudtest::N(std::round(script::GetGlobal(var::countdown_time) * 100) / 100) + ":";
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.frame != drawn || d.instance != c->id || DrawY(d) < kBelowTopBar) continue;
            if (d.function == "draw_text") line += " " + ByKey(c, "\"" + d.text + "\"", {"swamp", "deathmatch"});
            else if (d.function == "draw_sprite") line += " " + hudtest::N(d.numbers[0]);
            else if (d.function == "draw_sprite_ext")
                line += " " + hudtest::N(d.numbers[0]) + " at " + hudtest::N(d.numbers[4]) + "x" +
                        hudtest::N(d.numbers[5]);
        }
        run.harness.Report(line);
        if (drawn == shown.back()) run.harness.FinishAfterThisFrame();
    };
    const std::string intro = " {swamp} {swamp} 3323 3337 {deathmatch} {deathmatch}";
    EXPECT_EQ(run.Run(40), "3.15:" + intro + "\n3.05:" + intro +
                               "\n2.95: 3348 at 0.888x1.14\n2.85: 3348 at 1x1\n2.25: 3348 at 1x1\n2.15: 3348 at 1x1"
                               "\n1.15: 3347 at 1x1\n0.05: 3346 at 1.4x0.5\n-0.05:\n");
}

}  // namespace hud_titles
