// The status bar and the daily strip of the level's HUD, through the real
// start-up: a level built by the real loading, then, frame after frame, the
// controller's, the players' and the run's values of a case set just before
// the controller's GUI draw, and the bar's draws of that frame read back with
// their draw state. The bar's draws are told from the other blocks' by the
// draw's stack-trace line (the bar's statements lie on lines 76 to 301).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace hudbar {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using loadingtest::LoadingRun;
using runstatetest::Controller;

constexpr int32_t kFirstBarLine = 76, kLastBarLine = 301;

// --- Telling the bar's draws apart: each draw's stack-trace line.

struct TaggedDraw {
    const char* name;
    BuiltinRoutine original;
};
TaggedDraw g_tagged[] = {{"draw_sprite", nullptr},    {"draw_sprite_ext", nullptr},
                         {"draw_text", nullptr},      {"draw_rectangle", nullptr},
                         {"draw_rectangle_colour", nullptr}};
std::vector<int32_t> g_drawLine;  // by index into the harness's draws

template <int N>
void LineOfDraw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    gameharness::GameHarness* h = gameharness::g_harness;
    const size_t before = h ? h->draws.size() : 0;
    g_tagged[N].original(result, self, other, argc, args);
    if (!h || h->draws.size() == before) return;
    const StackTraceRecord* head = StackTrace_Head();
    g_drawLine.resize(h->draws.size(), -1);
    g_drawLine.back() = head ? head->line : -1;
}
constexpr BuiltinRoutine kLineOfDraw[] = {&LineOfDraw<0>, &LineOfDraw<1>, &LineOfDraw<2>, &LineOfDraw<3>,
                                          &LineOfDraw<4>};

// --- A case: what the bar reads in one frame.

struct Slot {
    double level = 1, left = 0.5, filler = 0, donutShow = 0, donutFrame = 0;
    double coins = 0, keys = 0;
    double outline = 100, cooldownEnd = 1, keyFire = 0, lives = 3, reload = 0.5;
    double special = 0, bar = 0, refill = 0;
    double abReady = 0, scale = 1, iconAlpha = 1, available = 1, sprite = 110;
    const char* time = "";  // the greyed icon's time as text; nullptr: the number 0
};

struct Case {
    const char* name = "";
    double players = 1;
    Slot slots[3];
    double paused = 0, tOn = 0, run = 0;
    const char* dailyTime = "00:01:07";
    const char* dailyScore = " / 40";
    double mp[2] = {2, 3};
    // The bar's draws; {n} stands for n + the width, in font 2, of the level
    // text that moves (the right column's, or the only column's).
    std::vector<std::string> expected;
    // A change after the values are set, and its undoing before the next frame's step.
    std::function<void(CInstance* controller)> alter, undo;
};

void SetText(CInstance* instance, const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value t(text);
    script::Write(instance, v.slot, t.Get(), element);
}

// Puts the case's values where the bar reads them: the controller's arrays
// by column, the run's holdings by player number, the players and guns of
// the story slots (a third player gets the third slot's values).
void Apply(CInstance* c, const Case& k) {
    using namespace script;
    SetGlobal(var::players, k.players);
    SetGlobal(var::paused, k.paused);
    SetGlobal(var::t_on, k.tOn);
    SetGlobal(var::run, k.run);
    SetGlobal(var::hide_ingame_ui, 0);
    SetText(c, var::daily_time_text, k.dailyTime);
    SetText(c, var::daily_score_text, k.dailyScore);
    for (int32_t s = 0; s < 2; ++s) Set(c, var::daily_mp, k.mp[s], s);
    for (int32_t s = 0; s < 3; ++s) {
        const Slot& v = k.slots[s];
        Set(c, var::artefact_w_level, v.level, s);
        Set(c, var::artefact_w_left, v.left, s);
        Set(c, var::aw_filler, v.filler, s);
        Set(c, var::add_art_radioctive_donut_show, v.donutShow, s);
        Set(c, var::add_art_radioctive_donut_frame, v.donutFrame, s);
        const double id = Get(c, var::story_ui_text, s);
        CInstance* p = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
        if (!p) continue;
        const int32_t number = int32_t(Get(p, var::player_number));
        SetGlobal(var::inv_coins, v.coins, number);
        SetGlobal(var::inv_keys, v.keys, number);
        const std::pair<const VariableRefEntry*, double> values[] = {
            {&var::key_fire, v.keyFire},       {&var::player_lives, v.lives},   {&var::gun_reload_time, v.reload},
            {&var::gun_special, v.special},    {&var::gun_active_bar, v.bar},   {&var::gun_active_bar_refill, v.refill},
            {&var::ab_ready, v.abReady},       {&var::ab_icon_scale, v.scale},  {&var::ab_icon_alpha, v.iconAlpha},
            {&var::ability_available, v.available}, {&var::ability_sprite, v.sprite}};
        for (const auto& [variable, value] : values) Set(p, *variable, value);
        if (v.time)
            SetText(p, var::ability_time, v.time);
        else
            Set(p, var::ability_time, 0);
        if (CInstance* gun = InstanceHash::Find(int32_t(Get(p, var::player_gun)))) {
            Set(gun, var::outline, v.outline);
            Set(gun, var::cooldown_end, v.cooldownEnd);
        }
    }
}

// The width, in font 2, of the level text that moves with the case's layout.
double MovingWidth(CInstance* c, const Case& k) {
    using namespace script;
    Value text;
    Builtin(c, c, text, builtin::string, k.slots[k.players > 1 ? 1 : 0].level);
    BuiltinReal(c, c, builtin::draw_set_font, 2);
    return BuiltinReal(c, c, builtin::string_width, text);
}

// A draw as one line; the alpha as set (the draw state keeps it in 8 bits).
std::string Described(gameharness::DrawCall d) {
    d.alpha = std::round(d.alpha * 100) / 100;
    return hudtest::Describe(d);
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

struct Seen {
    double sw = 0;
    std::vector<std::string> lines;
};

void MakeLevel(LoadingRun& run, int32_t players) {
    run.level.players = players;
    run.beforeLoad = [](int32_t, CInstance* c) {
        using namespace script;
        loadingtest::OrdinaryFirstLevel(c);
    };
    run.BuildLevelInGenerator();
    run.harness.beforeFirstRoom = [] {
        for (size_t n = 0; n < std::size(g_tagged); ++n)
            controllerstep::Replace(g_tagged[n].name, kLineOfDraw[n], &g_tagged[n].original);
    };
}

// Runs the cases in a level of `players` players, one a frame once the level
// is built, and returns what the bar drew in each.
std::vector<Seen> RunCases(const std::vector<Case>& cases, int32_t players) {
    LoadingRun run;
    MakeLevel(run, players);
    struct Progress {
        int32_t next = 0, frame = -1;
        bool waiting = true;
    };
    auto at = std::make_shared<Progress>();
    // The run's own values come back before every step, so no case reaches
    // the game's logic.
    auto inner = run.before;
    run.before = [inner, at, players, &cases](int32_t frame) {
        if (at->next > 0) {
            if (const Case& last = cases[size_t(at->next - 1)]; last.undo)
                if (CInstance* c = Controller()) last.undo(c);
            script::SetGlobal(var::players, players);
            for (const VariableRefEntry* v : {&var::paused, &var::t_on, &var::run}) script::SetGlobal(*v, 0);
        }
        if (inner) inner(frame);
    };
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&run, &cases, at](CInstance* c, CInstance*) {
        using namespace script;
        // The level settles a frame after its build is complete.
        if (at->waiting) {
            if (Eq(Get(c, var::reset_complete), 1) && Eq(Get(c, var::loading), 0)) at->waiting = false;
            return;
        }
        const int32_t frame = run.harness.FramesStarted() - 1;
        if (at->next > 0) {
            const std::vector<gameharness::DrawCall>& draws = run.harness.draws;
            for (size_t i = 0; i < draws.size() && i < g_drawLine.size(); ++i)
                if (draws[i].frame == at->frame && draws[i].instance == c->id && g_drawLine[i] >= kFirstBarLine &&
                    g_drawLine[i] <= kLastBarLine)
                    run.harness.Report(Described(draws[i]));
        }
        if (size_t(at->next) == cases.size()) {
            run.harness.FinishAfterThisFrame();
            return;
        }
        const Case& k = cases[size_t(at->next)];
        run.harness.Report("case " + std::to_string(at->next) + " sw " + Num(MovingWidth(c, k)));
        Apply(c, k);
        if (k.alter) k.alter(c);
        at->frame = frame;
        ++at->next;
    });
    const std::string report = run.Run(200);
    std::vector<Seen> seen;
    size_t start = 0;
    while (start < report.size()) {
        const size_t end = report.find('\n', start);
        const std::string line = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? report.size() : end + 1;
        if (line.rfind("case ", 0) == 0) {
            seen.emplace_back();
            seen.back().sw = std::atof(line.substr(line.find(" sw ") + 4).c_str());
        } else if (!seen.empty()) {
            seen.back().lines.push_back(line);
        }
    }
    EXPECT_EQ(seen.size(), cases.size()) << report;
    return seen;
}

// The expected lines with every {n} replaced by n + sw.
std::vector<std::string> Moved(const std::vector<std::string>& lines, double sw) {
    std::vector<std::string> out;
    for (std::string line : lines) {
        for (size_t open = line.find('{'); open != std::string::npos; open = line.find('{')) {
            const size_t close = line.find('}', open);
            const double n = std::atof(line.substr(open + 1, close - open - 1).c_str());
            line.replace(open, close - open + 1, hudtest::N(n + sw));
        }
        out.push_back(line);
    }
    return out;
}

// The seen lines that start with one of the prefixes, in order.
std::vector<std::string> Pick(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

void ExpectCases(const std::vector<Case>& cases, int32_t players, const std::vector<std::string>& prefixes = {}) {
    const std::vector<Seen> seen = RunCases(cases, players);
    for (size_t i = 0; i < cases.size() && i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::vector<std::string> lines =
            prefixes.empty() ? seen[i].lines : Pick(seen[i].lines, Moved(prefixes, seen[i].sw));
        EXPECT_EQ(Joined(lines), Joined(Moved(cases[i].expected, seen[i].sw)));
    }
}

// Colours as the draws' arguments carry them.
const std::string kGrey = "5066061", kWhite = "16777215";
const std::string kRefill = "7237230 7237230 7237230 7237230 0", kCharge = "2475263 2475263 2475263 2475263 0";

// A player at W level 3 with a quarter still to go, a donut shown, a special
// gun reloading, and an ability that is getting ready under its flash.
Slot Busy(double outline, double sprite) {
    Slot s;
    s.level = 3;
    s.left = 0.25;
    s.donutShow = 1;
    s.donutFrame = 3;
    s.coins = 12;
    s.keys = 2;
    s.outline = outline;
    s.cooldownEnd = 0;
    s.special = 1;
    s.bar = 1;
    s.refill = 0.5;
    s.abReady = 1;
    s.scale = 1.5;
    s.iconAlpha = 0.4;
    s.available = 0;
    s.sprite = sprite;
    s.time = "4";
    return s;
}

// Everything the bar draws, in order, with the state each draw is made in:
// one column on the right half for one player; two mirrored columns for two,
// and for three (the third player has no column).
TEST(StatusBar, DrawsEveryElementOfItsColumnsInOrder) {
    Slot plain;
    plain.level = 0;
    plain.left = 0.04;
    plain.coins = 5;
    plain.keys = 0;
    plain.outline = 101;
    plain.sprite = 111;
    Slot third = plain;
    third.coins = 99;
    third.keys = 98;
    const std::vector<std::string> oneColumn = {
        "draw_sprite 3434 0 265 8 | F9E4ED a1 f0 h1 v0",
        "draw_sprite 3079 0 265 20 | F9E4ED a1 f0 h1 v0",
        "draw_sprite 3075 0 265 31 | F9E4ED a1 f0 h1 v0",
        "draw_text 274 2 \"3\" | 000000 a1 f2 h0 v0",
        "draw_text 274 14 \"12\" | 000000 a1 f2 h0 v0",
        "draw_text 274 25 \"2\" | 000000 a1 f2 h0 v0",
        "draw_text 274 1 \"3\" | FFFFFF a1 f2 h0 v0",
        "draw_text 274 13 \"12\" | FFFFFF a1 f2 h0 v0",
        "draw_text 274 24 \"2\" | FFFFFF a1 f2 h0 v0",
        "draw_sprite 3435 0 {275} 3 | FFFFFF a1 f2 h0 v0",
        "draw_rectangle {276} 4 {290.25} 11 0 | 4934C8 a1 f2 h0 v0",
        "draw_text {286} 8 \"0.2\" | 3A1E4A a1 f0 h1 v1",
        "draw_text {286} 7 \"0.2\" | FFFFFF a1 f0 h1 v1",
        "draw_sprite 2976 3 283 7 | FFFFFF a1 f0 h1 v1",
        "draw_sprite 100 0 212 11 | FFFFFF a1 f0 h1 v1",
        "draw_sprite_ext 100 0 212 11 1 1 0 " + kGrey + " 0.5 | FFFFFF a1 f0 h1 v1",
        "draw_sprite 3444 0 220 1 | FFFFFF a1 f0 h1 v1",
        "draw_rectangle_colour 222 17 223 9.5 " + kRefill + " | FFFFFF a1 f0 h1 v1",
        "draw_rectangle_colour 222 17 223 3 " + kCharge + " | FFFFFF a1 f0 h1 v1",
        "draw_sprite_ext 110 0 212 29 1.5 1.5 0 " + kWhite + " 0.4 | FFFFFF a1 f0 h1 v1 shader 1",
        "draw_sprite_ext 110 0 212 29 1 1 0 " + kGrey + " 1 | FFFFFF a1 f0 h1 v1",
        "draw_text 212 28 \"4\" | FFFFFF a0.65 f0 h1 v1",
    };
    // Column 0 busy, column 1 plain: at level 0 with 0.04 to go its gauge is 11.4 wide.
    const std::vector<std::string> twoColumns = {
        "draw_sprite 3434 0 177 8 | F9E4ED a1 f0 h1 v0",
        "draw_sprite 3079 0 177 20 | F9E4ED a1 f0 h1 v0",
        "draw_sprite 3075 0 177 31 | F9E4ED a1 f0 h1 v0",
        "draw_sprite 3434 0 304 8 | F9E4ED a1 f0 h1 v0",
        "draw_sprite 3079 0 304 20 | F9E4ED a1 f0 h1 v0",
        "draw_sprite 3075 0 304 31 | F9E4ED a1 f0 h1 v0",
        "draw_text 147 2 \"3\" | 000000 a1 f2 h2 v0",
        "draw_text 170 14 \"12\" | 000000 a1 f2 h2 v0",
        "draw_text 170 25 \"2\" | 000000 a1 f2 h2 v0",
        "draw_text 147 1 \"3\" | FFFFFF a1 f2 h2 v0",
        "draw_text 170 13 \"12\" | FFFFFF a1 f2 h2 v0",
        "draw_text 170 24 \"2\" | FFFFFF a1 f2 h2 v0",
        "draw_text 313 2 \"0\" | 000000 a1 f2 h0 v0",
        "draw_text 313 14 \"5\" | 000000 a1 f2 h0 v0",
        "draw_text 313 25 \"0\" | 000000 a1 f2 h0 v0",
        "draw_text 313 1 \"0\" | FFFFFF a1 f2 h0 v0",
        "draw_text 313 13 \"5\" | FFFFFF a1 f2 h0 v0",
        "draw_text 313 24 \"0\" | FFFFFF a1 f2 h0 v0",
        "draw_sprite 3435 0 148 3 | FFFFFF a1 f2 h0 v0",
        "draw_sprite 3435 0 {314} 3 | FFFFFF a1 f2 h0 v0",
        "draw_rectangle 149 4 163.25 11 0 | 4934C8 a1 f2 h0 v0",
        "draw_rectangle {315} 4 {326.4} 11 0 | 4934C8 a1 f2 h0 v0",
        "draw_text 159 8 \"0.2\" | 3A1E4A a1 f0 h1 v1",
        "draw_text {325} 8 \"0.0\" | 3A1E4A a1 f0 h1 v1",
        "draw_text 159 7 \"0.2\" | FFFFFF a1 f0 h1 v1",
        "draw_text {325} 7 \"0.0\" | FFFFFF a1 f0 h1 v1",
        "draw_sprite 2976 3 156 7 | FFFFFF a1 f0 h1 v1",
        "draw_sprite 100 0 195 11 | FFFFFF a1 f0 h1 v1",
        "draw_sprite_ext 100 0 195 11 1 1 0 " + kGrey + " 0.5 | FFFFFF a1 f0 h1 v1",
        "draw_sprite 3444 0 203 1 | FFFFFF a1 f0 h1 v1",
        "draw_rectangle_colour 205 17 206 9.5 " + kRefill + " | FFFFFF a1 f0 h1 v1",
        "draw_rectangle_colour 205 17 206 3 " + kCharge + " | FFFFFF a1 f0 h1 v1",
        "draw_sprite 101 0 286 11 | FFFFFF a1 f0 h1 v1",
        "draw_sprite_ext 110 0 195 29 1.5 1.5 0 " + kWhite + " 0.4 | FFFFFF a1 f0 h1 v1 shader 1",
        "draw_sprite_ext 110 0 195 29 1 1 0 " + kGrey + " 1 | FFFFFF a1 f0 h1 v1",
        "draw_text 195 28 \"4\" | FFFFFF a0.65 f0 h1 v1",
        "draw_sprite 111 0 286 29 | FFFFFF a1 f0 h1 v1",
    };
    for (int32_t players : {1, 2, 3}) {
        SCOPED_TRACE(players);
        Case k;
        k.players = players;
        k.slots[0] = Busy(100, game::sprite::s_graveyard_door_rock_rubble_2);
        k.slots[1] = plain;
        k.slots[2] = third;
        k.name = players == 1 ? "one player" : players == 2 ? "two players" : "three players";
        k.expected = players == 1 ? oneColumn : twoColumns;
        ExpectCases({k}, players);
    }
}

// The W gauge: 190 per unit at level 0, 19 at any other level, the filler
// counting as gained; none drawn at width 0, drawn between its corners when
// negative; the amount to go with one decimal. One column and two.
TEST(StatusBar, TheGaugeFillsByLevelAndShowsWhatIsLeft) {
    struct Row {
        const char* name;
        double level, left, filler;
        std::string rect;    // the gauge's draw_rectangle corners from its x0, "" for none
        std::string amount;  // the amount's text
    };
    const Row rows[] = {
        {"level 0, nothing gained", 0, 0.1, 0, "", "0.1"},
        {"level 0, half gained", 0, 0.05, 0, "9.5", "0.1"},
        {"level 3, a quarter to go", 3, 0.25, 0, "14.25", "0.2"},
        {"level 2, the filler counts as gained", 2, 0.7, 0.2, "9.5", "0.5"},
        {"level 2, full", 2, 0, 0, "19", "0.0"},
        {"level 1, more to go than the level holds", 1, 1.2, 0, "-3.8", "1.2"},
    };
    for (int32_t players : {1, 2}) {
        SCOPED_TRACE(players);
        // The moving column: the only one, or the right one.
        const int32_t column = players == 1 ? 0 : 1;
        const double x0 = players == 1 ? 276 : 315, amountX = players == 1 ? 286 : 325;
        std::vector<Case> cases;
        for (const Row& row : rows) {
            Case k;
            k.name = row.name;
            k.players = players;
            k.slots[column].level = row.level;
            k.slots[column].left = row.left;
            k.slots[column].filler = row.filler;
            if (!row.rect.empty())
                k.expected.push_back("draw_rectangle {" + hudtest::N(x0) + "} 4 {" +
                                     hudtest::N(x0 + std::atof(row.rect.c_str())) + "} 11 0 | 4934C8 a1 f2 h0 v0");
            for (const char* y : {"8", "7"})
                k.expected.push_back("draw_text {" + hudtest::N(amountX) + "} " + y + " \"" + row.amount + "\" | " +
                                     (y[0] == '8' ? "3A1E4A" : "FFFFFF") + " a1 f0 h1 v1");
            cases.push_back(k);
        }
        ExpectCases(cases, players,
                    {"draw_rectangle {" + hudtest::N(x0) + "} ", "draw_text {" + hudtest::N(amountX) + "} "});
    }
}

// A level text growing from 9 to 10 moves the moving column's gauge frame,
// gauge and amount right by the added width; its donut keeps its place.
TEST(StatusBar, AWiderLevelTextMovesTheGaugeButNotTheDonut) {
    for (int32_t players : {1, 2}) {
        SCOPED_TRACE(players);
        const int32_t column = players == 1 ? 0 : 1;
        const std::string frame = players == 1 ? "275" : "314", x0 = players == 1 ? "276" : "315";
        const std::string end = players == 1 ? "285.5" : "324.5", amount = players == 1 ? "286" : "325";
        const std::string donut = players == 1 ? "283" : "322";
        std::vector<Case> cases;
        for (double level : {9, 10}) {
            Case k;
            k.name = level == 9 ? "level 9" : "level 10";
            k.players = players;
            Slot& s = k.slots[column];
            s.level = level;
            s.left = 0.5;
            s.donutShow = 1;
            s.donutFrame = 2;
            k.expected = {"draw_sprite 3435 0 {" + frame + "} 3 | FFFFFF a1 f2 h0 v0",
                          "draw_rectangle {" + x0 + "} 4 {" + end + "} 11 0 | 4934C8 a1 f2 h0 v0",
                          "draw_text {" + amount + "} 8 \"0.5\" | 3A1E4A a1 f0 h1 v1",
                          "draw_text {" + amount + "} 7 \"0.5\" | FFFFFF a1 f0 h1 v1",
                          "draw_sprite 2976 2 " + donut + " 7 | FFFFFF a1 f0 h1 v1"};
            cases.push_back(k);
        }
        const std::vector<Seen> seen = RunCases(cases, players);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_GT(seen[1].sw, seen[0].sw);
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(cases[i].name);
            const std::vector<std::string> picked =
                Pick(seen[i].lines, Moved({"draw_sprite 3435 0 {" + frame + "}", "draw_rectangle {" + x0 + "}",
                                           "draw_text {" + amount + "} ", "draw_sprite 2976 "},
                                          seen[i].sw));
            EXPECT_EQ(Joined(picked), Joined(Moved(cases[i].expected, seen[i].sw)));
        }
    }
}

// The gun: its outline always; the reload shade while the cooldown runs or
// fire is held, never while paused or once the player is down; the special
// charge's frame and bars only for a gun with a special charge.
TEST(StatusBar, TheGunIsShadedWhileItReloadsAndShowsItsCharge) {
    struct Row {
        const char* name;
        double cooldownEnd, keyFire, paused, lives, special, bar, refill;
        bool shade;
        std::string bars;  // the refill's and the charge's tops, "" for no charge
    };
    const Row rows[] = {
        {"cooling down", 0, 0, 0, 3, 0, 0, 0, true, ""},
        {"fire held with a ready gun", 1, 1, 0, 3, 0, 0, 0, true, ""},
        {"ready, fire not held", 1, 0, 0, 3, 0, 0, 0, false, ""},
        {"fire flag other than 1", 1, 2, 0, 3, 0, 0, 0, false, ""},
        {"paused while cooling down", 0, 1, 1, 3, 0, 0, 0, false, ""},
        {"no lives left", 0, 1, 0, 0, 0, 0, 0, false, ""},
        {"special, half refilled, charge full", 1, 0, 0, 3, 1, 1, 0.5, false, "9.5 3"},
        {"special, empty", 1, 0, 0, 3, 2, 0, 0, false, "16 16"},
        {"special below 0", 1, 0, 0, 3, -1, 1, 1, false, ""},
    };
    for (int32_t players : {1, 2}) {
        SCOPED_TRACE(players);
        std::vector<Case> cases;
        for (const Row& row : rows) {
            Case k;
            k.name = row.name;
            k.players = players;
            k.paused = row.paused;
            for (int32_t c = 0; c < players; ++c) {
                Slot& s = k.slots[c];
                s.outline = 100 + c;
                s.cooldownEnd = row.cooldownEnd;
                s.keyFire = row.keyFire;
                s.lives = row.lives;
                s.reload = 0.3 + 0.1 * c;
                s.special = row.special;
                s.bar = row.bar;
                s.refill = row.refill;
            }
            for (int32_t c = 0; c < players; ++c) {
                const std::string o = hudtest::N(100 + c);
                const std::string gx = players == 1 ? "212" : c == 0 ? "195" : "286";
                const std::string fx = players == 1 ? "220" : c == 0 ? "203" : "274";
                const std::string bx = players == 1 ? "222" : c == 0 ? "205" : "276";
                const std::string bx2 = players == 1 ? "223" : c == 0 ? "206" : "277";
                const std::string state = " | FFFFFF a1 f0 h1 v1";
                k.expected.push_back("draw_sprite " + o + " 0 " + gx + " 11" + state);
                if (row.shade)
                    k.expected.push_back("draw_sprite_ext " + o + " 0 " + gx + " 11 1 1 0 " + kGrey + " " +
                                         hudtest::N(0.3 + 0.1 * c) + state);
                if (row.bars.empty()) continue;
                const std::string refill = row.bars.substr(0, row.bars.find(' '));
                const std::string charge = row.bars.substr(row.bars.find(' ') + 1);
                k.expected.push_back("draw_sprite 3444 0 " + fx + " 1" + state);
                k.expected.push_back("draw_rectangle_colour " + bx + " 17 " + bx2 + " " + refill + " " + kRefill + state);
                k.expected.push_back("draw_rectangle_colour " + bx + " 17 " + bx2 + " " + charge + " " + kCharge + state);
            }
            cases.push_back(k);
        }
        ExpectCases(cases, players,
                    {"draw_sprite 100 ", "draw_sprite 101 ", "draw_sprite_ext 100 ", "draw_sprite_ext 101 ",
                     "draw_sprite 3444 ", "draw_rectangle_colour "});
    }
}

// The ability: the flash (shader 1) when ready, under the plain icon when
// available, else under the greyed icon with its time at alpha 0.65; flags
// other than 1 count as off. In two columns the right column's icon comes
// after the left one's time, at alpha 1 again.
TEST(StatusBar, TheAbilityIconShowsItsFlashOrItsTime) {
    struct Row {
        const char* name;
        double abReady, available;
        const char* time;  // nullptr: the number 0 the inventory's reset leaves
        std::vector<std::string> icon;  // at X, for sprite 110 (flash scale 2, alpha 0.3)
    };
    const std::string state = " | FFFFFF a1 f0 h1 v1";
    const Row rows[] = {
        {"ready and available", 1, 1, "",
         {"draw_sprite_ext 110 0 X 29 2 2 0 " + kWhite + " 0.3" + state + " shader 1", "draw_sprite 110 0 X 29" + state}},
        {"available", 0, 1, "", {"draw_sprite 110 0 X 29" + state}},
        {"ready flag other than 1", 2, 1, "", {"draw_sprite 110 0 X 29" + state}},
        {"cooling down, under a second", 0, 0, ".4",
         {"draw_sprite_ext 110 0 X 29 1 1 0 " + kGrey + " 1" + state, "draw_text X 28 \".4\" | FFFFFF a0.65 f0 h1 v1"}},
        {"flash over a greyed icon", 1, 0, "3",
         {"draw_sprite_ext 110 0 X 29 2 2 0 " + kWhite + " 0.3" + state + " shader 1",
          "draw_sprite_ext 110 0 X 29 1 1 0 " + kGrey + " 1" + state, "draw_text X 28 \"3\" | FFFFFF a0.65 f0 h1 v1"}},
        {"available flag other than 1, time a number", 0, 0.5, nullptr,
         {"draw_sprite_ext 110 0 X 29 1 1 0 " + kGrey + " 1" + state, "draw_text X 28 0 | FFFFFF a0.65 f0 h1 v1"}},
    };
    for (int32_t players : {1, 2}) {
        SCOPED_TRACE(players);
        std::vector<Case> cases;
        for (const Row& row : rows) {
            Case k;
            k.name = row.name;
            k.players = players;
            Slot& s = k.slots[0];
            s.abReady = row.abReady;
            s.available = row.available;
            s.time = row.time;
            s.scale = 2;
            s.iconAlpha = 0.3;
            const std::string x = players == 1 ? "212" : "195";
            for (std::string line : row.icon) {
                for (size_t at = line.find(" X "); at != std::string::npos; at = line.find(" X ")) line.replace(at, 3, " " + x + " ");
                k.expected.push_back(line);
            }
            // The right column: ready and available, drawn after the left one.
            if (players == 2) {
                k.slots[1].abReady = 1;
                k.slots[1].scale = 1.25;
                k.slots[1].iconAlpha = 0.8;
                k.slots[1].sprite = 111;
                k.expected.push_back("draw_sprite_ext 111 0 286 29 1.25 1.25 0 " + kWhite + " 0.8" + state + " shader 1");
                k.expected.push_back("draw_sprite 111 0 286 29" + state);
            }
            cases.push_back(k);
        }
        ExpectCases(cases, players,
                    {"draw_sprite 110 ", "draw_sprite 111 ", "draw_sprite_ext 110 ", "draw_sprite_ext 111 ",
                     "draw_text 212 28 ", "draw_text 195 28 "});
    }
}

// The daily strip: in a daily run only, at alpha 0.6, its plate, time and
// score at the bottom left and the first player's multiplier at the top
// left; with more than one player the second one's right-aligned at 475.
TEST(DailyStrip, ShowsTheDailyRunsTimeScoreAndMultipliers) {
    struct Row {
        const char* name;
        double players, run, mp0, mp1;
        std::vector<std::string> expected;
    };
    const std::string strip = " | FFFFFF a0.6 f2 h0 v1";
    const std::vector<std::string> bottom = {"draw_sprite 3437 0 5 258 | FFFFFF a0.6 f0 h1 v1",
                                             "draw_text 17 261 \"00:01:07\"" + strip,
                                             "draw_text 59 261 \" / 40\"" + strip};
    auto with = [&bottom](std::vector<std::string> more) {
        std::vector<std::string> all = bottom;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Row rows[] = {
        {"one player", 1, 2, 2, 3, with({"draw_text 5 7 \"x2\"" + strip})},
        {"two players", 2, 2, 2, 3,
         with({"draw_text 5 7 \"x2\"" + strip, "draw_text 475 7 \"x3\" | FFFFFF a0.6 f2 h2 v1"})},
        {"three players, multipliers not whole", 3, 2, 1.5, 1, with({"draw_text 5 7 \"x1.50\"" + strip,
                                                                  "draw_text 475 7 \"x1\" | FFFFFF a0.6 f2 h2 v1"})},
        {"a seeded run", 1, 1, 2, 3, {}},
        {"a normal run of two", 2, 0, 2, 3, {}},
    };
    for (int32_t players : {1, 2, 3}) {
        std::vector<Case> cases;
        for (const Row& row : rows) {
            if (int32_t(row.players) != players) continue;
            Case k;
            k.name = row.name;
            k.players = row.players;
            k.run = row.run;
            k.mp[0] = row.mp0;
            k.mp[1] = row.mp1;
            k.expected = row.expected;
            cases.push_back(k);
        }
        ExpectCases(cases, players, {"draw_sprite 3437 ", "draw_text 17 261", "draw_text 59 261", "draw_text 5 7 ",
                                     "draw_text 475 7 "});
    }
}

// In a tournament the bar and the strip draw nothing, whatever the run;
// the same daily run outside one draws both.
TEST(StatusBar, ATournamentDrawsNoBarAndNoStrip) {
    std::vector<Case> cases;
    for (double tOn : {1, 0})
        for (double run : {0, 2}) {
            Case k;
            k.name = tOn == 1 ? (run == 2 ? "tournament, daily run flag" : "tournament") : "daily run";
            k.players = 2;
            k.tOn = tOn;
            k.run = run;
            if (tOn == 0 && run == 2)
                k.expected = {"draw_sprite 3434 0 177 8 | F9E4ED a1 f0 h1 v0",
                              "draw_sprite 3434 0 304 8 | F9E4ED a1 f0 h1 v0",
                              "draw_sprite 3437 0 5 258 | FFFFFF a0.6 f0 h1 v1"};
            if (tOn == 0 && run == 0) continue;
            cases.push_back(k);
        }
    const std::vector<Seen> seen = RunCases(cases, 2);
    for (size_t i = 0; i < cases.size() && i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].tOn == 1)
            EXPECT_EQ(Joined(seen[i].lines), "");
        else
            EXPECT_EQ(Joined(Pick(seen[i].lines, {"draw_sprite 3434 ", "draw_sprite 3437 "})),
                      Joined(cases[i].expected));
    }
}

// The bar as a level built by the loading leaves it, nothing set: the
// loading's story slots, each player's own gun outline and ability icon, the
// run's coins and keys and the controller's W values.
TEST(StatusBar, ShowsTheLevelsOwnPlayersAndGuns) {
    for (int32_t players : {1, 2}) {
        SCOPED_TRACE(players);
        LoadingRun run;
        MakeLevel(run, players);
        auto step = std::make_shared<int32_t>(0);
        run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&run, step, players](CInstance* c, CInstance*) {
            using namespace script;
            if (*step == 0) {
                if (Eq(Get(c, var::reset_complete), 1) && Eq(Get(c, var::loading), 0)) *step = 1;
                return;
            }
            const int32_t frame = run.harness.FramesStarted() - 1;
            if (*step == 1) {
                // What the bar should show, read as the game holds it.
                for (int32_t col = 0; col < players; ++col) {
                    const double id = Get(c, var::story_ui_text, col);
                    CInstance* p = InstanceHash::Find(int32_t(id));
                    CInstance* gun = p ? InstanceHash::Find(int32_t(Get(p, var::player_gun))) : nullptr;
                    if (!gun) {
                        run.harness.Report("no player or gun in column " + Num(col));
                        continue;
                    }
                    const int32_t n = int32_t(Get(p, var::player_number));
                    run.harness.Report("expect " + Num(Get(gun, var::outline)) + " " + Num(Get(p, var::ability_sprite)) +
                                       " " + Num(Get(p, var::ability_available)) + " " +
                                       Num(GetGlobal(var::inv_coins, n)) + " " + Num(GetGlobal(var::inv_keys, n)) +
                                       " " + Num(Get(c, var::artefact_w_level, col)));
                }
                *step = 2;
                return;
            }
            for (size_t i = 0; i < run.harness.draws.size() && i < g_drawLine.size(); ++i) {
                const gameharness::DrawCall& d = run.harness.draws[i];
                if (d.frame == frame - 1 && d.instance == c->id && g_drawLine[i] >= kFirstBarLine &&
                    g_drawLine[i] <= kLastBarLine)
                    run.harness.Report(Described(d));
            }
            run.harness.FinishAfterThisFrame();
        });
        const std::string report = run.Run(200);
        std::vector<std::string> lines;
        std::vector<std::vector<std::string>> expect;
        size_t start = 0;
        while (start < report.size()) {
            const size_t end = report.find('\n', start);
            std::string line = report.substr(start, end - start);
            start = end == std::string::npos ? report.size() : end + 1;
            if (line.rfind("expect ", 0) != 0) {
                lines.push_back(line);
                continue;
            }
            std::vector<std::string> v;
            for (size_t at = 7; at <= line.size();) {
                const size_t space = line.find(' ', at);
                v.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
                at = space == std::string::npos ? line.size() + 1 : space + 1;
            }
            expect.push_back(v);
        }
        ASSERT_EQ(expect.size(), size_t(players)) << report;
        std::vector<std::string> wanted;
        for (int32_t col = 0; col < players; ++col) {
            const std::vector<std::string>& v = expect[size_t(col)];
            ASSERT_EQ(v.size(), 6u);
            // A real gun has an outline and a real hero an icon.
            EXPECT_GE(std::atof(v[0].c_str()), 0);
            EXPECT_GE(std::atof(v[1].c_str()), 0);
            const std::string gx = players == 1 ? "212" : col == 0 ? "195" : "286";
            const std::string tx = players == 1 ? "274" : col == 0 ? "170" : "313";
            const std::string lx = players == 1 ? "274" : col == 0 ? "147" : "313";
            const std::string align = players == 1 || col == 1 ? "h0" : "h2";
            wanted.push_back("draw_text " + lx + " 1 \"" + v[5] + "\" | FFFFFF a1 f2 " + align + " v0");
            wanted.push_back("draw_text " + tx + " 13 \"" + v[3] + "\" | FFFFFF a1 f2 " + align + " v0");
            wanted.push_back("draw_text " + tx + " 24 \"" + v[4] + "\" | FFFFFF a1 f2 " + align + " v0");
            wanted.push_back("draw_sprite " + v[0] + " 0 " + gx + " 11 | FFFFFF a1 f0 h1 v1");
            if (v[2] == "1") wanted.push_back("draw_sprite " + v[1] + " 0 " + gx + " 29 | FFFFFF a1 f0 h1 v1");
            else wanted.push_back("draw_sprite_ext " + v[1] + " 0 " + gx + " 29 1 1 0 " + kGrey + " 1 | FFFFFF a1 f0 h1 v1");
        }
        for (const std::string& w : wanted)
            EXPECT_NE(std::find(lines.begin(), lines.end(), w), lines.end()) << w << "\n" << report;
    }
}
// A column whose player is gone, or a level with no story slots at all,
// draws nothing of that column and stops nothing; a player between guns
// shows no gun but still its charge. The daily strip needs no player.
TEST(StatusBar, AColumnWithoutItsPlayerIsLeftOut) {
    auto keep = std::make_shared<std::vector<double>>();
    Case none;
    none.name = "no story slots";
    none.players = 2;
    none.run = 2;
    none.alter = [keep](CInstance* c) {
        keep->clear();
        for (int32_t s = 0; s < 2; ++s) keep->push_back(script::Get(c, var::story_ui_text, s));
        script::Set(c, var::story_ui_text, 0);
    };
    none.undo = [keep](CInstance* c) {
        for (int32_t s = 1; s >= 0; --s) script::Set(c, var::story_ui_text, (*keep)[size_t(s)], s);
    };
    none.expected = {"draw_sprite 3437 0 5 258 | FFFFFF a0.6 f0 h1 v1"};
    Case gone;
    gone.name = "the right column's player gone";
    gone.players = 2;
    gone.alter = [keep](CInstance* c) {
        keep->assign(1, script::Get(c, var::story_ui_text, 1));
        script::Set(c, var::story_ui_text, -1, 1);
    };
    gone.undo = [keep](CInstance* c) { script::Set(c, var::story_ui_text, (*keep)[0], 1); };
    gone.expected = {"draw_sprite 3434 0 177 8 | F9E4ED a1 f0 h1 v0", "draw_sprite 3435 0 148 3 | FFFFFF a1 f2 h0 v0",
                     "draw_sprite 100 0 195 11 | FFFFFF a1 f0 h1 v1", "draw_sprite 110 0 195 29 | FFFFFF a1 f0 h1 v1"};
    Case unarmed;
    unarmed.name = "a player between guns";
    unarmed.players = 1;
    unarmed.slots[0].special = 1;
    unarmed.slots[0].bar = 1;
    unarmed.slots[0].refill = 1;
    unarmed.slots[0].cooldownEnd = 0;
    unarmed.alter = [keep](CInstance* c) {
        CInstance* p = InstanceHash::Find(int32_t(script::Get(c, var::story_ui_text, 0)));
        keep->assign(1, p ? script::Get(p, var::player_gun) : -4);
        if (p) script::Set(p, var::player_gun, -4);
    };
    unarmed.undo = [keep](CInstance* c) {
        if (CInstance* p = InstanceHash::Find(int32_t(script::Get(c, var::story_ui_text, 0))))
            script::Set(p, var::player_gun, (*keep)[0]);
    };
    unarmed.expected = {"draw_sprite 3434 0 265 8 | F9E4ED a1 f0 h1 v0",
                        "draw_sprite 3435 0 {275} 3 | FFFFFF a1 f2 h0 v0",
                        "draw_sprite 3444 0 220 1 | FFFFFF a1 f0 h1 v1",
                        "draw_rectangle_colour 222 17 223 3 " + kRefill + " | FFFFFF a1 f0 h1 v1",
                        "draw_rectangle_colour 222 17 223 3 " + kCharge + " | FFFFFF a1 f0 h1 v1",
                        "draw_sprite 110 0 212 29 | FFFFFF a1 f0 h1 v1"};
    const std::vector<std::string> picks = {"draw_sprite ", "draw_rectangle_colour "};
    for (const Case& k : {none, gone, unarmed}) {
        SCOPED_TRACE(k.name);
        const std::vector<Seen> seen = RunCases({k}, int32_t(k.players));
        ASSERT_EQ(seen.size(), 1u);
        // Every sprite but the other icons and frames of the columns shown.
        std::vector<std::string> lines;
        for (const std::string& line : Pick(seen[0].lines, picks))
            if (line.rfind("draw_sprite 3079", 0) != 0 && line.rfind("draw_sprite 3075", 0) != 0) lines.push_back(line);
        EXPECT_EQ(Joined(lines), Joined(Moved(k.expected, seen[0].sw)));
    }
}

}  // namespace hudbar
