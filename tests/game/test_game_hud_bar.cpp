// The status bar and the daily strip of the level's HUD, through the real
// start-up: a level built by the real loading, then, frame after frame, the
// controller's, the players' and the run's values of a case set just before
// the controller's GUI draw, and the bar's draws of that frame read back with
// their draw state. The bar's draws are told from the other blocks' by the
// draw's stack-trace line (the bar's statements lie on lines 76 to 301).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/HudSupport.h"
#include "tests/game/LoadingStateSupport.h"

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
        for (const VariableRefEntry* v : {&var::world_number, &var::world_number_new}) SetGlobal(*v, 1);
        for (const VariableRefEntry* v : {&var::level_number, &var::level_number_new}) SetGlobal(*v, 1);
        for (const VariableRefEntry* v : {&var::level_location, &var::level_location_new}) SetGlobal(*v, 0);
        for (int32_t e = 0; e < 10; ++e) Set(c, var::world_levels, 6, e);
        SetGlobal(var::tournament, 0);
        SetGlobal(var::round_current, 0);
        SetGlobal(var::rounds, 0);
        Set(c, var::tournament_random, 0);
        Value list, r;
        ReadGlobal(var::maps_list.slot, *list);
        Builtin(c, c, r, builtin::ds_list_clear, list);
        Builtin(c, c, r, builtin::ds_list_add, list, "A");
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
    run.before = [inner, at, players](int32_t frame) {
        if (at->next > 0) {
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
        const std::vector<std::string> lines = prefixes.empty() ? seen[i].lines : Pick(seen[i].lines, prefixes);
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
        k.slots[0] = Busy(100, 110);
        k.slots[1] = plain;
        k.slots[2] = third;
        k.name = players == 1 ? "one player" : players == 2 ? "two players" : "three players";
        k.expected = players == 1 ? oneColumn : twoColumns;
        ExpectCases({k}, players);
    }
}

}  // namespace hudbar
