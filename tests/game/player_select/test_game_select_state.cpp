// The player select's state through the real start-up: the countdown, the
// join prompt's blink, the hero info's cursor, the start and back. The menu
// figures' flags are set just before the state's step, as their own step
// would have left them.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>

#include "tests/game/player_select/PlayerSelectSupport.h"

namespace selectstate {

namespace var = game::var;
using playerselect::Figure;
using playerselect::Num;

constexpr int32_t kGenerator = game::object::o_MainMenuGenerator;

struct FigureSet {
    double active = 0, ready = 0, skin = -1, pad = -1, number = 0, keyStart = 0, keyStart0 = 0, keyBack0 = 0;
};

// What the menu's drawing reads of a joined figure, when the figure's own
// creation has not given it.
void GiveMissing(CInstance* figure, const VariableRefEntry& v, double value) {
    script::Value held;
    if (!script::Read(figure, v.slot, *held) || held->Kind() == kKindUnset) script::Set(figure, v, value);
}

void Put(int32_t i, const FigureSet& f) {
    CInstance* figure = Figure(i);
    if (!figure) return;
    GiveMissing(figure, var::locked, 0);
    GiveMissing(figure, var::btn_unready, 3449);
    script::Set(figure, var::active, f.active);
    script::Set(figure, var::player_ready, f.ready);
    script::Set(figure, var::skin, f.skin);
    script::Set(figure, var::pad_num, f.pad);
    script::Set(figure, var::player_number, f.number);
    script::Set(figure, var::key_start, f.keyStart);
    script::Set(figure, var::key_start0, f.keyStart0);
    script::Set(figure, var::key_back0, f.keyBack0);
}
void PutNobody() {
    for (int32_t i = 0; i < 4; ++i) Put(i, FigureSet{});
}

// The controller's own inputs of the step, all off but what the case gives.
void Inputs(CInstance* c, double start, double back) {
    script::Set(c, var::key_start, start);
    script::Set(c, var::key_back2, back);
}

// The menu's camera pan down to the player select holds the menu lock for a
// second; the cases start where it ends.
void SkipPan(CInstance* c) {
    script::Set(c, var::cam_stops, 1);
    script::Set(c, var::game_room_yview, script::Get(c, var::cam_pos));
    script::Set(c, var::cam_time, 0);
}

double Alarm0() { return script::GetOf(kGenerator, var::delta_alarm, 0); }

std::string Text(CInstance* c, const VariableRefEntry& v, int32_t element) {
    script::Value value;
    if (!script::Read(c, v.slot, *value, element)) return "none";
    if (value->Kind() == kKindString) return value->GetStringText();
    if (value->Kind() == kKindUnset || value->Kind() == kKindUndefined) return "undefined";
    return Num(value.Real());
}

std::string At(const std::map<std::string, std::string>& lines, const std::string& key) {
    return lines.count(key) ? lines.at(key) : "missing";
}

// The sounds the state asked for, as "step:sound" in order.
void RecordSounds(playerselect::SelectRun& run, std::string& sounds) {
    run.run.harness.WatchScript(game::row::PlaySound, [&run, &sounds](CInstance* self, CInstance*, int argc,
                                                                      ScriptValue** args) {
        if (!self || self->objectIndex != game::object::o_MainController || run.first < 0 || argc < 1) return;
        sounds += (sounds.empty() ? "" : " ") + Num(run.run.harness.FramesStarted() - 1 - run.first) + ":" +
                  Num(ScriptValue_ToReal(*args[0]));
    });
}

// The start-up reaches the player select with its four figures made.
TEST(GameSelectState, TheStartUpHandsOverToThePlayerSelect) {
    playerselect::SelectRun run;
    run.after = [&run](int32_t k, CInstance* c) {
        if (k != 0) return;
        int32_t figures = 0;
        for (int32_t i = 0; i < 4; ++i) figures += playerselect::Figure(i) ? 1 : 0;
        run.run.harness.Report("at = state " + playerselect::Num(script::Get(c, game::var::state)) + " figures " +
                               playerselect::Num(figures));
    };
    const auto lines = run.Lines(2);
    EXPECT_EQ(lines.count("at") ? lines.at("at") : "none", "state 1224 figures 4");
}

// The countdown arms once when every joined slot is ready (in a tournament
// two at least), runs on untouched, and any change disarms it; the joined
// flags follow the count. Each case holds for two steps, then its players
// un-ready.
TEST(GameSelectState, TheCountdownArmsOnceWhenAllJoinedAreReady) {
    struct Case {
        double tOn;
        int32_t active[4], ready[4];
        bool armed;
        double two;  // already_two outside tournaments, at_least_two in them
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}, {0, 0, 0, 0}, false, 0}, {0, {1, 0, 0, 0}, {0, 0, 0, 0}, false, 0},
        {0, {1, 0, 0, 0}, {1, 0, 0, 0}, true, 0},  {0, {1, 1, 0, 0}, {1, 0, 0, 0}, false, 1},
        {0, {0, 1, 0, 1}, {0, 1, 0, 1}, true, 1},  {0, {1, 1, 1, 1}, {1, 1, 1, 1}, true, 1},
        {0, {1, 0, 0, 0}, {0, 1, 1, 1}, false, 0},  // ready but not joined counts for nothing
        {1, {1, 0, 0, 0}, {1, 0, 0, 0}, false, 1}, {1, {0, 1, 1, 0}, {0, 1, 1, 0}, true, 0},
        {1, {1, 1, 0, 0}, {1, 0, 0, 0}, false, 0}, {1, {0, 0, 0, 0}, {0, 0, 0, 0}, false, 0},
        {1, {1, 1, 1, 0}, {1, 1, 1, 0}, true, 0},
    };
    constexpr int32_t kCaseSteps = 3;
    const int32_t n = static_cast<int32_t>(std::size(cases));
    constexpr int32_t kSteps = 125;        // room for the blinks after the cases
    constexpr int32_t kFasterFrom = 80;    // from here on at dtr 2
    playerselect::SelectRun run;
    std::string toggles;
    double lastPhase = 0;
    run.enter = [](CInstance* c) {
        SkipPan(c);
        script::Set(c, var::show_join_timer, 0);
        script::Set(c, var::show_join_buttons, 0);
        script::Set(c, var::set_start, 0);
        script::SetOf(kGenerator, var::delta_alarm, -1, 0);
    };
    run.press = [&](int32_t k, CInstance* c) {
        Inputs(c, 0, 0);
        const int32_t i = k / kCaseSteps;
        if (i >= n) {
            PutNobody();
            script::SetGlobal(var::t_on, 0);
            return;
        }
        script::SetGlobal(var::t_on, cases[i].tOn);
        const bool unready = k % kCaseSteps == 2;
        for (int32_t s = 0; s < 4; ++s) {
            FigureSet f;
            f.active = cases[i].active[s];
            f.ready = unready ? 0 : cases[i].ready[s];
            f.skin = s;
            Put(s, f);
        }
    };
    run.after = [&](int32_t k, CInstance* c) {
        using namespace script;
        const double phase = Get(c, var::show_join_buttons);
        if (Ne(phase, lastPhase)) toggles += (toggles.empty() ? "" : " ") + Num(k);
        lastPhase = phase;
        if (k == kFasterFrom - 1) *run.run.dtr = 2;
        if (k == kSteps - 1) run.run.harness.Report("toggles = " + toggles);
        const int32_t i = k / kCaseSteps;
        if (i >= n) return;
        const std::string key = "case " + Num(i) + " step " + Num(k % kCaseSteps);
        std::string line = "set_start " + Num(Get(c, var::set_start)) + " alarm " + Num(Alarm0());
        if (k % kCaseSteps == 0)
            line += " two " + Num(Get(c, Eq(cases[i].tOn, 1) ? var::at_least_two : var::already_two));
        run.run.harness.Report(key + " = " + line);
    };
    const auto lines = run.Lines(kSteps);
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE("case " + Num(i));
        const Case& c = cases[i];
        // Armed in the case's first step at three seconds; the End Steps of that
        // frame have not counted it yet. Left to run in the second.
        EXPECT_EQ(At(lines, "case " + Num(i) + " step 0"),
                  std::string(c.armed ? "set_start 1 alarm 180" : "set_start 0 alarm -1") + " two " + Num(c.two));
        EXPECT_EQ(At(lines, "case " + Num(i) + " step 1"), c.armed ? "set_start 1 alarm 179" : "set_start 0 alarm -1");
        EXPECT_EQ(At(lines, "case " + Num(i) + " step 2"), "set_start 0 alarm -1");
    }
    // The prompt's phase turns when the timer would reach 40: every 40 steps
    // at dtr 1, every 20 at dtr 2.
    EXPECT_EQ(At(lines, "toggles"), "39 79 99 119");
}

// The countdown's end starts the run: every slot's hero and pad are handed
// over, joined or not, only the joined ones count, and a tournament's rounds
// follow the setting. After the first start the state is put back and start
// asked for again with each rounds setting.
TEST(GameSelectState, TheStartHandsEverySlotToTheRun) {
    // Heroes past the ten built-in ones are custom heroes, which the menu's
    // drawing looks up; the figures are put away after each step.
    const double skins[4] = {3, 9, 14, 21}, pads[4] = {-1, 0, -1, 2};
    struct Rounds {
        double setting, rounds;
    };
    const Rounds table[] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 10}, {5, 77}, {-1, 77}, {2.5, 77}};
    const int32_t n = static_cast<int32_t>(std::size(table));
    playerselect::SelectRun run;
    int32_t started = -1, roundCase = -1;
    run.enter = [](CInstance* c) {
        SkipPan(c);
        script::SetGlobal(var::players, 1);
        script::SetGlobal(var::with_keyboard, 2);
        script::SetGlobal(var::rounds, 77);
        script::Set(c, var::set_start, 0);
        script::Set(c, var::get_start, 0);
    };
    run.press = [&](int32_t k, CInstance* c) {
        Inputs(c, 0, 0);
        for (int32_t s = 0; s < 4; ++s) {
            FigureSet f;
            f.active = f.ready = (s == 0 || s == 2) ? 1 : 0;
            f.skin = skins[s];
            f.pad = pads[s];
            f.number = s;
            Put(s, f);
        }
        if (started < 0 || k <= started) return;
        roundCase = (k - started - 1) / 2;
        if (roundCase >= n || (k - started - 1) % 2 != 0) return;
        script::SetGlobal(var::t_on, 1);
        script::SetGlobal(var::settings_rounds, table[roundCase].setting);
        script::SetGlobal(var::rounds, 77);
        script::Set(c, var::get_start, 1);
    };
    run.after = [&](int32_t k, CInstance* c) {
        using namespace script;
        PutNobody();
        if (!Eq(Get(c, var::state), playerselect::kSelectState)) {
            std::string line = "state " + Num(Get(c, var::state)) + " loading " + Num(Get(c, var::start_loading)) +
                               " " + Num(Get(c, var::load_type)) + " get_start " + Num(Get(c, var::get_start)) +
                               " rounds " + Num(GetGlobal(var::rounds));
            if (started < 0) {
                started = k;
                line += " players " + Num(GetGlobal(var::players)) + " mouse " + Num(GetGlobal(var::with_mouse)) +
                        " skins";
                for (int32_t s = 0; s < 4; ++s) line += " " + Num(GetGlobal(var::set_player_skin, s));
                line += " pads";
                for (int32_t s = 0; s < 4; ++s) line += " " + Num(GetGlobal(var::set_player_pad, s));
                run.run.harness.Report("started at = " + Num(k));
                run.run.harness.Report("start = " + line);
            } else if (roundCase >= 0 && roundCase < n) {
                run.run.harness.Report("rounds " + Num(roundCase) + " = " + Num(GetGlobal(var::rounds)));
            }
            // Put back, as if the loading state had not come yet.
            Set(c, var::state, playerselect::kSelectState);
            Set(c, var::start_loading, 0);
            Set(c, var::load_type, 0);
        }
    };
    const auto lines = run.Lines(182 + 2 * n + 2);
    // Armed in step 0 at 180; the generator's alarm runs out in the End Steps
    // of step 179, so step 180 starts.
    EXPECT_EQ(At(lines, "started at"), "180");
    EXPECT_EQ(At(lines, "start"),
              "state 1211 loading 1 1 get_start 0 rounds 77 players 3 mouse 2 skins 3 9 14 21 pads -1 0 -1 2");
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(At(lines, "rounds " + Num(i)), Num(table[i].rounds)) << "settings_rounds " << table[i].setting;
}

// Start opens the characters tab of the log at the asker's hero: a slot
// whose own start went down, else the keyboard player's hero when the
// keyboard asked, else the first joined slot's. Joined players are
// un-readied. Start while armed, in a tournament or with nobody joined opens
// nothing. Each case is one step; the popup is put away after it.
TEST(GameSelectState, TheHeroInfoOpensAtTheAskersHero) {
    enum From { kKeyboard, kSlotStart, kPadStart, kEveryStart };
    struct Case {
        const char* name;
        int32_t active[4];
        double skins[4];
        int32_t keyboardSlot;  // whose player number is with_keyboard; -1 none
        From from;
        int32_t by;  // the slot whose start or pad start goes down
        double tOn, setStart;
        const char* expected;  // "page row column position", or "closed"
    };
    const Case cases[] = {
        {"keyboard 5", {1, 1, 0, 0}, {20, 5, 0, 0}, 1, kKeyboard, -1, 0, 0, "0 1 1 5"},
        {"keyboard 13", {1, 1, 0, 0}, {20, 13, 0, 0}, 1, kKeyboard, -1, 0, 0, "1 0 1 13"},
        {"keyboard 25", {1, 1, 0, 0}, {20, 25, 0, 0}, 1, kKeyboard, -1, 0, 0, "2 0 1 25"},
        {"slot 5", {1, 0, 1, 0}, {20, 0, 5, 0}, 0, kSlotStart, 2, 0, 0, "0 1 1 5"},
        {"slot 13", {1, 0, 1, 0}, {20, 0, 13, 0}, 0, kSlotStart, 2, 0, 0, "0 3 1 13"},
        {"slot 25", {1, 0, 1, 0}, {20, 0, 25, 0}, 0, kSlotStart, 2, 0, 0, "0 6 1 25"},
        // The keyboard's I reaches every figure: the first joined slot is chosen.
        {"every start", {0, 1, 1, 0}, {0, 6, 13, 0}, 2, kEveryStart, -1, 0, 0, "0 1 2 6"},
        {"first 5", {0, 1, 0, 1}, {0, 5, 0, 20}, 3, kPadStart, 3, 0, 0, "0 1 1 5"},
        {"first 13", {0, 1, 0, 1}, {0, 13, 0, 20}, 3, kPadStart, 3, 0, 0, "0 3 1 13"},
        {"first 25", {0, 1, 0, 1}, {0, 25, 0, 20}, 3, kPadStart, 3, 0, 0, "0 6 1 25"},
        // The keyboard asked, but its player has not joined: the first hero.
        {"keyboard not joined", {1, 0, 0, 0}, {13, 0, 0, 0}, 3, kKeyboard, -1, 0, 0, "0 3 1 13"},
        // An unjoined slot's start is no choice; its pad start still opens.
        {"unjoined start", {1, 0, 0, 0}, {13, 6, 0, 0}, -1, kSlotStart, 1, 0, 0, "0 3 1 13"},
        {"unjoined pad", {1, 0, 0, 0}, {2, 0, 0, 7}, -1, kPadStart, 3, 0, 0, "0 0 2 2"},
        {"nobody", {0, 0, 0, 0}, {5, 5, 5, 5}, 0, kKeyboard, -1, 0, 0, "closed"},
        {"tournament", {1, 0, 0, 0}, {5, 0, 0, 0}, 0, kKeyboard, -1, 1, 0, "closed"},
        {"armed", {1, 0, 0, 0}, {5, 0, 0, 0}, 0, kKeyboard, -1, 0, 1, "closed"},
    };
    constexpr double kKeyboardNumber = 7;
    const int32_t n = static_cast<int32_t>(std::size(cases));
    playerselect::SelectRun run;
    std::string calls;
    auto watch = [&run, &calls](int32_t row, const char* name) {
        run.run.harness.WatchScript(row, [&run, &calls, name](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (!self || self->objectIndex != game::object::o_MainController || run.first < 0) return;
            calls += (calls.empty() ? "" : ", ") + std::string(name);
            for (int a = 0; a < argc && a < 2; ++a) calls += " " + Num(ScriptValue_ToReal(*args[a]));
        });
    };
    watch(game::row::PickCollectible, "pick");
    watch(game::row::MakeLogStrings, "make");
    watch(game::row::PopupContent, "content");
    watch(game::row::GetLogStats, "stats");
    watch(game::row::PlaySound, "sound");
    run.enter = [](CInstance* c) {
        SkipPan(c);
        script::SetGlobal(var::with_keyboard, kKeyboardNumber);
    };
    run.press = [&](int32_t k, CInstance* c) {
        using namespace script;
        calls.clear();
        Inputs(c, 0, 0);
        PutNobody();
        if (k % 2 != 0 || k / 2 >= n) return;
        const Case& t = cases[k / 2];
        SetGlobal(var::t_on, t.tOn);
        Set(c, var::set_start, t.setStart);
        SetGlobal(var::popup_content, -1);
        for (int32_t s = 0; s < 4; ++s) {
            FigureSet f;
            f.active = t.active[s];
            // Joined slots but the first are ready, so no countdown arms; an
            // unjoined one is ready too and stays so.
            f.ready = s == 0 ? 0 : 1;
            f.skin = t.skins[s];
            f.number = s == t.keyboardSlot ? kKeyboardNumber : s;
            f.keyStart = (t.from == kSlotStart && s == t.by) || t.from == kEveryStart ? 1 : 0;
            f.keyStart0 = t.from == kPadStart && s == t.by ? 1 : 0;
            Put(s, f);
        }
        if (t.from != kPadStart) Set(c, var::key_start, 1);
    };
    run.after = [&](int32_t k, CInstance* c) {
        using namespace script;
        if (k % 2 != 0 || k / 2 >= n) return;
        const std::string name = cases[k / 2].name;
        std::string ready;
        for (int32_t s = 0; s < 4; ++s) ready += Num(Get(Figure(s), var::player_ready));
        // Custom heroes are not drawn: the menu would look them up.
        PutNobody();
        if (!Eq(Get(c, var::mm_popup_mode), 1)) {
            run.run.harness.Report(name + " = closed");
            run.run.harness.Report(name + " calls = " + calls);
        } else {
            run.run.harness.Report(name + " = " + Num(GetGlobal(var::collectibles_page_current)) + " " +
                                   Num(GetGlobal(var::popup_index)) + " " + Num(GetGlobal(var::popup_h_index)) + " " +
                                   Num(Get(c, var::log_position)));
            run.run.harness.Report(name + " popup = content " + Num(GetGlobal(var::popup_content)) + " tab " +
                                   Num(GetGlobal(var::popup_collectibles_index)) + " appear " +
                                   Num(Get(c, var::mm_popup_appear)) + " state " +
                                   Num(Get(c, var::collectible_state)) + " rows " + Text(c, var::popup_menu, 3) +
                                   "/" + Text(c, var::popup_menu, 4) + " ready " + ready);
            run.run.harness.Report(name + " calls = " + calls);
        }
        // Put the popup away before the next case.
        Set(c, var::mm_popup_mode, 0);
        Set(c, var::mm_popup_appear, 0);
        Set(c, var::mm_popup_disappear, 0);
        Set(c, var::popup_time, 0);
        Set(c, var::popup_stone_y_current, Get(c, var::popup_stone_y_min));
        SetGlobal(var::menu_lock, 0);
        Set(c, var::set_start, 0);
        SetOf(kGenerator, var::delta_alarm, -1, 0);
    };
    const auto lines = run.Lines(2 * n + 1);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const std::string name = t.name;
        EXPECT_EQ(At(lines, name), t.expected);
        if (std::string(t.expected) == "closed") {
            EXPECT_EQ(At(lines, name + " calls"), "");
            continue;
        }
        // Slots 1 to 3 were ready: the joined ones are un-readied.
        std::string ready = "0";
        for (int32_t s = 1; s < 4; ++s) ready += t.active[s] ? "0" : "1";
        const std::string position = At(lines, name).substr(At(lines, name).rfind(' ') + 1);
        // A built-in hero's own page (duck's 1135 on); no mod is loaded, so a
        // skin past the ten has none.
        const double hero = std::stod(position);
        EXPECT_EQ(At(lines, name + " popup"), "content 3 tab 4 appear 1 state " +
                                                  Num(hero < 10 ? game::row::Col_Char_Duck + hero : -1) +
                                                  " rows Characters/Back ready " + ready);
        EXPECT_EQ(At(lines, name + " calls"),
                  "pick 4 " + position + ", make 4 " + position + ", content, stats, sound 179 10");
    }
}

// Back leaves for the main menu when no popup is open; with the popup open it
// waits for the slide-in, then closes it on its "back" row; a second back
// while it slides out plays nothing. While the popup holds the menu lock the
// join prompt stands still. A lock of the menu's own holds back too.
TEST(GameSelectState, BackClosesThePopupOrLeavesForTheMainMenu) {
    playerselect::SelectRun run;
    std::string sounds;
    RecordSounds(run, sounds);
    constexpr int32_t kClose = 30, kLockedBack = 60, kLeave = 62, kLeaveByPad = 64, kSteps = 66;
    run.enter = [](CInstance* c) { SkipPan(c); };
    run.press = [&](int32_t k, CInstance* c) {
        using namespace script;
        Inputs(c, k == 0 ? 1 : 0, k == 1 || k == kClose + 1 || k == kLockedBack || k == kLeave ? 1 : 0);
        FigureSet f;
        f.active = 1;
        f.skin = 5;
        Put(0, f);
        // Slot 3 has not joined; its pad's back counts all the same.
        FigureSet pad;
        pad.keyBack0 = k == kClose || k == kLeaveByPad ? 1 : 0;
        Put(3, pad);
        if (k == kLockedBack) {
            SetGlobal(var::menu_lock, 1);
            Set(c, var::players_reset, 1);
        }
        if (k == kLeave || k == kLeaveByPad) Set(c, var::at_least_two, 1);
    };
    run.after = [&](int32_t k, CInstance* c) {
        using namespace script;
        const std::string at = "step " + Num(k) + " = ";
        const std::string popup = "mode " + Num(Get(c, var::mm_popup_mode)) + " appear " +
                                  Num(Get(c, var::mm_popup_appear)) + " disappear " +
                                  Num(Get(c, var::mm_popup_disappear)) + " row " + Num(GetGlobal(var::popup_index));
        if (k == 1 || k == kClose || k == kClose + 1) run.run.harness.Report(at + popup);
        if (k == 2 || k == kClose - 1) run.run.harness.Report(at + "timer " + Num(Get(c, var::show_join_timer)));
        if (k == kLockedBack - 1) run.run.harness.Report(at + popup + " lock " + Num(GetGlobal(var::menu_lock)));
        if (k == kLockedBack + 1) run.run.harness.Report(at + "reset " + Num(Get(c, var::players_reset)));
        if (k == kLockedBack) {
            run.run.harness.Report(at + "state " + Num(Get(c, var::state)) + " reset " +
                                   Num(Get(c, var::players_reset)));
            SetGlobal(var::menu_lock, 0);
        }
        if (k == kLeave || k == kLeaveByPad) {
            run.run.harness.Report(at + "state " + Num(Get(c, var::state)) + " cam " + Num(Get(c, var::cam_stops)) +
                                   " " + Num(Get(c, var::cam_pos)) + " " + Num(Get(c, var::cam_dir)) + " two " +
                                   Num(Get(c, var::at_least_two)));
            // Back again for the pad's turn, without the pan the menu would start.
            Set(c, var::state, playerselect::kSelectState);
            SkipPan(c);
            SetGlobal(var::menu_lock, 0);
        }
        if (k == kSteps - 1) run.run.harness.Report("sounds = " + sounds);
    };
    const auto lines = run.Lines(kSteps);
    // Hero 5 is in row 1; while the popup still comes down back does nothing.
    EXPECT_EQ(At(lines, "step 1"), "mode 1 appear 1 disappear 0 row 1");
    EXPECT_EQ(At(lines, "step 2"), At(lines, "step " + Num(kClose - 1)));  // the prompt waits under the lock
    EXPECT_EQ(At(lines, "step 30"), "mode 1 appear 0 disappear 1 row 4");
    EXPECT_EQ(At(lines, "step 31"), "mode 1 appear 0 disappear 1 row 4");
    EXPECT_EQ(At(lines, "step 59"), "mode 0 appear 0 disappear 0 row 4 lock 0");
    // The lock holds the slot logic back too: the reset flag is cleared a step later.
    EXPECT_EQ(At(lines, "step 60"), "state 1224 reset 1");
    EXPECT_EQ(At(lines, "step 61"), "reset 0");
    EXPECT_EQ(At(lines, "step 62"), "state 1212 cam 0 437 -1 two 0");
    EXPECT_EQ(At(lines, "step 64"), "state 1212 cam 0 437 -1 two 0");
    EXPECT_EQ(At(lines, "sounds"), "0:179 30:178 62:181 64:181");
}

// The keyboard's own keys: I opens the hero info at the keyboard player's
// hero, Escape closes it once it is down, and Escape again leaves.
TEST(GameSelectState, TheKeyboardsKeysOpenTheHeroInfoAndGoBack) {
    constexpr int32_t kKeyI = 73, kEscape = 27;
    constexpr int32_t kOpen = 2, kClose = 40, kLeave = 80, kSteps = 82;
    playerselect::SelectRun run;
    std::string sounds;
    RecordSounds(run, sounds);
    run.enter = [](CInstance* c) {
        SkipPan(c);
        script::SetGlobal(var::with_keyboard, 0);
    };
    // The frame's own scripted actions have run by then: the keys go to the
    // keyboard input at once, as the window's key events would.
    run.before = [](int32_t k) {
        if (k == kOpen) Input_OnKeyDown(kKeyI, false);
        if (k == kOpen + 1) Input_OnKeyUp(kKeyI);
        if (k == kClose || k == kLeave) Input_OnKeyDown(kEscape, false);
        if (k == kClose + 1 || k == kLeave + 1) Input_OnKeyUp(kEscape);
    };
    run.press = [](int32_t, CInstance*) {
        // The keyboard player has joined with hero 6 in the first slot; the
        // figures' inputs are left as their own step made them.
        CInstance* figure = Figure(0);
        if (!figure) return;
        GiveMissing(figure, var::locked, 0);
        GiveMissing(figure, var::btn_unready, 3449);
        GiveMissing(figure, var::player_ready, 0);
        script::Set(figure, var::active, 1);
        script::Set(figure, var::skin, 6);
        script::Set(figure, var::player_number, 0);
    };
    run.after = [&run, &sounds](int32_t k, CInstance* c) {
        using namespace script;
        if (k == kOpen)
            run.run.harness.Report("open = mode " + Num(Get(c, var::mm_popup_mode)) + " page " +
                                   Num(GetGlobal(var::collectibles_page_current)) + " row " +
                                   Num(GetGlobal(var::popup_index)) + " column " + Num(GetGlobal(var::popup_h_index)));
        if (k == kClose) run.run.harness.Report("close = disappear " + Num(Get(c, var::mm_popup_disappear)));
        if (k == kLeave - 1) run.run.harness.Report("closed = mode " + Num(Get(c, var::mm_popup_mode)));
        if (k == kLeave) run.run.harness.Report("leave = state " + Num(Get(c, var::state)));
        if (k == kSteps - 1) run.run.harness.Report("sounds = " + sounds);
    };
    const auto lines = run.Lines(kSteps);
    EXPECT_EQ(At(lines, "open"), "mode 1 page 0 row 1 column 2");
    EXPECT_EQ(At(lines, "close"), "disappear 1");
    EXPECT_EQ(At(lines, "closed"), "mode 0");
    EXPECT_EQ(At(lines, "leave"), "state 1212");
    EXPECT_EQ(At(lines, "sounds"), "2:179 40:178 80:181");
}

}  // namespace selectstate
