// The join menu's four figures on the player-select screen, through the real
// start-up: joining, leaving and handing slots over with the keyboard and
// virtual pads, browsing with repeat, ready, the story limit, the daily
// run's built-in heroes, the first-step jump and a lost pad.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/settings/InputTestSupport.h"
#include "tests/game/player_select/PlayerSelectSupport.h"

namespace join_menu_test {

namespace var = game::var;
using playerselect::Figure;
using playerselect::Num;

constexpr int32_t kEnter = 13, kLeft = 37, kRight = 39, kK = 75, kX = 88;
constexpr uint16_t kA = inputtest::kFaceA, kB = inputtest::kFaceB, kXButton = inputtest::kFaceX,
                   kY = inputtest::kFaceY, kLB = inputtest::kBumperL;

bool FromFigure(const CInstance* self) { return self && self->objectIndex == game::object::o_PlayerMenu; }

std::string Args(int argc, ScriptValue** a) {
    std::string text;
    for (int i = 0; i < argc; ++i) text += " " + Num(a[i] ? ScriptValue_ToReal(*a[i]) : -99);
    return text;
}

// What the figures did in one step, as calls of the scripts they use.
struct Heard {
    std::string now;
    std::string jumpsBefore;  // JumpSmoke before the select began
    bool selecting = false;

    void Watch(gameharness::GameHarness& harness) {
        const auto note = [this](const char* name) {
            return [this, name](CInstance* self, CInstance*, int argc, ScriptValue** a) {
                if (!FromFigure(self)) return;
                const std::string call = name + Args(argc, a);
                if (!selecting && std::string(name) == "jump") jumpsBefore += (jumpsBefore.empty() ? "" : ", ") + call;
                now += (now.empty() ? "" : ", ") + call;
            };
        };
        harness.WatchScript(game::row::PlaySound, note("sound"));
        harness.WatchScript(game::row::PlayNewSound, note("new"));
        harness.WatchScript(game::row::SelectSmoke, note("smoke"));
        harness.WatchScript(game::row::JumpSmoke, note("jump"));
        harness.WatchScript(game::row::GamepadVibrate, note("rumble"));
        harness.WatchScript(game::row::ReturnCharSound, note("hero"));
    }
};

std::string Figures() {
    std::string text;
    for (int32_t i = 0; i < 4; ++i) {
        CInstance* f = Figure(i);
        if (!f) {
            text += " none";
            continue;
        }
        using script::Get;
        text += " " + Num(Get(f, var::active)) + "/" + Num(Get(f, var::player_ready)) + "/" + Num(Get(f, var::skin)) +
                "/" + Num(Get(f, var::visible));
    }
    return "kb " + Num(script::GetGlobal(var::with_keyboard)) + "/" + Num(script::GetGlobal(var::menu_keyboard_free)) +
           " |" + text;
}

// The select run with keys and pads on given steps: each a key's press in
// that step (down in it, up in the next) or a pad's buttons held for it.
// Steps count from the first one after the sign has come to rest over the
// select (the menu is locked while it moves).
struct JoinRun {
    playerselect::SelectRun run;
    int32_t base = -1;  // the select step that is step 0 here
    static constexpr int32_t kSettle = 90;  // select steps the sign takes, with room to spare
    Heard heard;
    std::map<int32_t, std::vector<int32_t>> keys;                       // step -> keys pressed
    std::map<int32_t, std::vector<std::pair<int32_t, uint16_t>>> pads;  // step -> pad, buttons
    std::map<int32_t, std::pair<int32_t, int32_t>> holds;               // first step -> key, last step
    std::map<int32_t, std::function<void()>> change;                    // set before the step's frame
    std::vector<int32_t> plugAt;                                        // steps pads 0 and 1 are plugged in
    std::function<void(int32_t k, CInstance* f)> look;                  // after step k, on figure 0

    JoinRun() {
        heard.Watch(run.run.harness);
        run.enter = [this](CInstance*) {
            run.run.harness.Report("jumps before = " + heard.jumpsBefore);
            heard.selecting = true;
            heard.now.clear();
        };
        run.before = [this](int32_t k) {
            // The harness has taken this frame's scripted input by now: the
            // keys and pads go in for the next step's frame.
            gameharness::GameHarness& h = run.run.harness;
            heard.now.clear();
            if (base < 0) return;
            k -= base;
            const int32_t frame = h.FramesStarted() + 1, next = k + 1;
            for (int32_t at : plugAt)
                if (at == next) {
                    h.PlugPad(frame, 0, true);
                    h.PlugPad(frame, 1, true);
                }
            if (keys.count(next))
                for (int32_t key : keys[next]) h.HoldKey(frame, frame, key);
            if (holds.count(next)) h.HoldKey(frame, frame + holds[next].second - next, holds[next].first);
            for (int32_t pad = 0; pad < 2; ++pad) {
                uint16_t buttons = 0;
                if (pads.count(next))
                    for (auto [p, b] : pads[next])
                        if (p == pad) buttons = uint16_t(buttons | b);
                h.PadState(frame, pad, inputtest::Pad(buttons));
            }
            if (change.count(k)) change[k]();
        };
        run.after = [this](int32_t k, CInstance* c) {
            if (base < 0) {
                if (script::Eq(script::GetGlobal(var::menu_lock), 0)) base = k + 1;
                return;
            }
            k -= base;
            run.run.harness.Report("step " + Num(k) + " = " + Figures() + " | " + heard.now);
            if (look) look(k, Figure(0));
            if (k != 0) return;
            // The heroes' own menu sounds, as the game answers them.
            for (int32_t hero = 0; hero < 10; ++hero)
                for (int32_t kind : {7, 8})
                    run.run.harness.Report("hero " + Num(hero) + " " + Num(kind) + " = " +
                                           Num(script::ScriptReal(c, c, game::row::ReturnCharSound, hero, kind)));
        };
    }
};

// Heroes 3 and 4 locked in the log, the rest open; the remembered heroes
// 1, 5, 1 and none; nine heroes.
void Arrange() {
    using namespace script;
    Value grid, r;
    ReadGlobal(var::log_locked.slot, *grid);
    CInstance* c = controllerstep::Controller();
    for (int32_t h = 0; h < 10; ++h) Builtin(c, c, r, game::builtin::ds_grid_set, grid, 4, h, h == 3 || h == 4 ? 1 : 0);
    const double remembered[4] = {1, 5, 1, -1};
    for (int32_t i = 0; i < 4; ++i) SetGlobal(var::menu_p_skin, remembered[i], i);
    SetGlobal(var::max_skins, 9);
    SetGlobal(var::run, 0);
}

// "hero <h> <kind>, sound <its sound> 11 0 -1": the hero's sound as the menu plays it.
std::string HeroSound(const std::map<std::string, std::string>& lines, int32_t hero, int32_t kind) {
    const auto it = lines.find("hero " + Num(hero) + " " + Num(kind));
    return "hero " + Num(hero) + " " + Num(kind) + ", sound " + (it == lines.end() ? "?" : it->second) + " 11 0 -1";
}

std::string Line(const std::map<std::string, std::string>& lines, int32_t k) {
    const auto it = lines.find("step " + Num(k));
    return it == lines.end() ? "missing" : it->second;
}

// The keyboard's join, browse with repeat, ready on unlocked heroes only,
// then the pads: a hand-over both ways, the story limit of two, a pad's
// leave and join, and a lost pad; last the repeat at another speed and dtr.
TEST(GameJoinMenu, KeyboardAndPadsJoinBrowseReadyAndLeave) {
    JoinRun join;
    join.change[0] = [] { Arrange(); };
    join.keys[2] = {kEnter};                    // slot 0 joins on hero 1
    join.holds[4] = {kRight, 27};               // 2 at once, 3 when the delay has run out (locked)
    join.keys[29] = {kRight};                   // released: 4 at once, locked to locked
    join.keys[31] = {kEnter};                   // a locked hero cannot be ready
    join.keys[33] = {kLeft};                    // 3: locked to locked
    join.keys[35] = {kLeft};                    // 2: open again
    join.keys[37] = {kEnter};                   // ready, with the jump
    join.keys[39] = {kEnter};                   // ready taken back
    join.plugAt = {40};
    join.pads[44] = {{0, kLB}, {1, kLB}};       // pads 0 and 1 take slots 0 and 1
    join.pads[48] = {{1, kA}};                  // slot 1 joins on its pad, hero 5
    join.keys[50] = {kK};                       // slot 0 goes to pad 0
    join.keys[52] = {kEnter};                   // a third player is refused
    join.pads[54] = {{1, kXButton}};            // slot 1 leaves
    join.keys[56] = {kEnter};                   // slot 1 joins on the keyboard
    join.pads[58] = {{1, kA}};                  // pad 1 takes slot 1 from the keyboard
    join.pads[60] = {{1, kY}};                  // and hands it back
    join.pads[62] = {{0, kA}};                  // slot 0 ready on its pad
    join.pads[64] = {{0, kA}};                  // and not
    join.keys[66] = {kX};                       // slot 1 leaves the keyboard
    join.change[68] = [] { script::SetGlobal(var::player_gamepad, -1, 0); };  // slot 0's pad goes
    join.pads[70] = {{0, kB}};                  // nothing the figures take
    join.change[72] = [&join] {
        // The repeat delay follows the game speed and counts down by dtr:
        // round(0.35 x 40) = 14, at 2 a step.
        script::SetGlobal(var::qf_speed, 40);
        *join.run.run.dtr = 2;
    };
    join.keys[73] = {kEnter};                   // slot 0 again, on its hero 2
    join.holds[75] = {kRight, 90};              // 3, then 4 and 5 each 7 steps on
    const auto lines = join.run.Lines(JoinRun::kSettle + 92);

    const std::vector<std::pair<int32_t, std::string>> expected = {
        {1, "kb -1/1 | 0/0/-1/0 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {2, "kb 0/0 | 1/0/1/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 0, sound 182 11 0 -1"},
        {4, "kb 0/0 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 0, " + HeroSound(lines, 2, 7)},
        {5, "kb 0/0 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {24, "kb 0/0 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {25, "kb 0/0 | 1/0/3/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 0, " + HeroSound(lines, 3, 7)},
        {26, "kb 0/0 | 1/0/3/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {27, "kb 0/0 | 1/0/3/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {29, "kb 0/0 | 1/0/4/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 1, " + HeroSound(lines, 4, 7)},
        {31, "kb 0/0 | 1/0/4/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {33, "kb 0/0 | 1/0/3/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 1, " + HeroSound(lines, 3, 7)},
        {35, "kb 0/0 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 0, " + HeroSound(lines, 2, 7)},
        {37, "kb 0/0 | 1/1/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | " + HeroSound(lines, 2, 8) + ", jump 0"},
        {39, "kb 0/0 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | sound 194 11 0 -1"},
        {48, "kb 0/0 | 1/0/2/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | smoke 1 0, sound 182 11 0 -1"},
        {50, "kb -1/1 | 1/0/2/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | new 198 10 -1, rumble 0 0.3"},
        {52, "kb -1/1 | 1/0/2/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | "},
        {54, "kb -1/1 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 1 0, sound 183 11 0 -1"},
        {55, "kb -1/1 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {56, "kb 1/0 | 1/0/2/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | smoke 1 0, sound 182 11 0 -1"},
        {58, "kb -1/1 | 1/0/2/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | sound 182 11 0 -1, new 198 10 -1"},
        {60, "kb 1/0 | 1/0/2/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | new 198 10 -1"},
        {62, "kb 1/0 | 1/1/2/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | " + HeroSound(lines, 2, 8) + ", rumble 0 0.2, jump 0"},
        {64, "kb 1/0 | 1/0/2/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | sound 194 11 0 -1"},
        {66, "kb -1/1 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 1 0, sound 183 11 0 -1"},
        {68, "kb -1/1 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {69, "kb -1/1 | 0/0/2/0 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 0"},
        {70, "kb -1/1 | 0/0/-1/0 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {73, "kb 0/0 | 1/0/2/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 0, sound 182 11 0 -1"},
        {75, "kb 0/0 | 1/0/3/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 0, " + HeroSound(lines, 3, 7)},
        {81, "kb 0/0 | 1/0/3/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {82, "kb 0/0 | 1/0/4/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 1, " + HeroSound(lines, 4, 7)},
        {88, "kb 0/0 | 1/0/4/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
        {89, "kb 0/0 | 1/0/5/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 0, " + HeroSound(lines, 5, 7)},
        {90, "kb 0/0 | 1/0/5/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | "},
    };
    for (const auto& [k, line] : expected) EXPECT_EQ(Line(lines, k), line) << "step " << k;
    // Each figure jumps in its first step, at its place, before the select.
    EXPECT_EQ(lines.count("jumps before") ? lines.at("jumps before") : "missing", "jump 0, jump 1, jump 2, jump 3");
}

// The tournament's third player, the enigma's black fire, no input while the
// menu is locked, the daily run's built-in heroes both ways, and the ready
// jump back to idle at the animation's end.
TEST(GameJoinMenu, TournamentFireLockDailyRunAndJump) {
    JoinRun join;
    int32_t made = 0;  // flames, in the run
    join.run.run.harness.WatchEvent(game::event::o_enigma_fire_Create_0, [&join, &made](CInstance* self, CInstance*) {
        using script::Get;
        CInstance* f = Figure(0);
        if (!self || !f) return;
        const double dx = Get(self, var::x) - Get(f, var::x), dy = Get(self, var::y) - Get(f, var::y);
        const bool near = dx >= -5 && dx <= 5 && dy >= -2 && dy <= 2 && dx == double(int32_t(dx));
        const int32_t k = join.run.run.harness.FramesStarted() - 1 - join.run.first - join.base;
        join.run.run.harness.Report("flame " + Num(made++) + " = " + Num(k) + (near ? "" : " far"));
    });
    join.change[0] = [] {
        Arrange();
        script::SetGlobal(var::menu_p_skin, 8, 0);  // the enigma
        script::SetGlobal(var::t_on, 1);
    };
    join.plugAt = {1};
    join.pads[4] = {{0, kLB}, {1, kLB}};
    join.keys[6] = {kEnter};             // slot 0 on the enigma
    join.keys[30] = {kK};                // to pad 0
    join.keys[32] = {kEnter};            // slot 1 on the keyboard
    join.pads[34] = {{1, kA}};           // to pad 1
    join.keys[36] = {kEnter};            // a third player in a tournament
    join.change[38] = [] { script::SetGlobal(var::menu_lock, 1); };
    join.keys[39] = {kX};                // locked: slot 2 stays
    join.pads[39] = {{0, kXButton}};     // and slot 0
    join.change[40] = [] { script::SetGlobal(var::menu_lock, 0); };
    join.keys[41] = {kX};                // slot 2 leaves
    join.change[44] = [] {
        script::SetGlobal(var::run, 2);
        script::SetGlobal(var::max_skins, 12);
        script::Set(Figure(0), var::skin, 9);
    };
    join.pads[46] = {{0, inputtest::kPadRight}};  // 10 to 12 skipped: 0
    join.pads[48] = {{0, inputtest::kPadLeft}};   // 12 to 10 skipped: 9
    join.change[49] = [] {
        script::SetGlobal(var::run, 0);
        script::SetGlobal(var::max_skins, 9);
    };
    join.pads[50] = {{0, kA}};           // ready on 9: the jump
    join.look = [&join](int32_t k, CInstance* f) {
        const double sprite = script::Get(f, var::sprite_index);
        const char* name = script::Eq(sprite, script::Get(f, var::jump))   ? "jump"
                           : script::Eq(sprite, script::Get(f, var::idle)) ? "idle"
                                                                            : "other";
        join.run.run.harness.Report("sprite " + Num(k) + " = " + name + " " + Num(script::Get(f, var::delta_image_speed)));
    };
    const auto lines = join.run.Lines(JoinRun::kSettle + 100);
    EXPECT_EQ(Line(lines, 6), "kb 0/0 | 1/0/8/1 0/0/-1/0 0/0/-1/0 0/0/-1/0 | smoke 0 0, sound 182 11 0 -1");
    EXPECT_EQ(Line(lines, 36), "kb 2/0 | 1/0/8/1 1/0/5/1 1/0/1/1 0/0/-1/0 | smoke 2 0, sound 182 11 0 -1");
    EXPECT_EQ(Line(lines, 39), "kb 2/0 | 1/0/8/1 1/0/5/1 1/0/1/1 0/0/-1/0 | ");
    EXPECT_EQ(Line(lines, 41), "kb -1/1 | 1/0/8/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | smoke 2 0, sound 183 11 0 -1");
    EXPECT_EQ(Line(lines, 46), "kb -1/1 | 1/0/0/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | smoke 0 0, " + HeroSound(lines, 0, 7));
    EXPECT_EQ(Line(lines, 48), "kb -1/1 | 1/0/9/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | smoke 0 0, " + HeroSound(lines, 9, 7));
    EXPECT_EQ(Line(lines, 50), "kb -1/1 | 1/1/9/1 1/0/5/1 0/0/-1/0 0/0/-1/0 | " + HeroSound(lines, 9, 8) +
                                   ", rumble 0 0.2, jump 0");
    // Every fifth step while the enigma shows, from its join on, at its feet.
    std::vector<std::string> flames;
    for (int32_t i = 0; lines.count("flame " + Num(i)); ++i) flames.push_back(lines.at("flame " + Num(i)));
    EXPECT_EQ(flames, (std::vector<std::string>{"10", "15", "20", "25", "30", "35", "40"}));
    const auto sprite = [&lines](int32_t k) {
        const auto it = lines.find("sprite " + Num(k));
        return it == lines.end() ? "missing" : it->second;
    };
    EXPECT_EQ(sprite(49), "idle 0.1");
    EXPECT_EQ(sprite(50), "jump 0.4");
    // The jump's sixteen frames at 0.4 a step end after 40 steps.
    EXPECT_EQ(sprite(88), "jump 0.4");
    EXPECT_EQ(sprite(99), "idle 0.1");
}

}  // namespace join_menu_test
