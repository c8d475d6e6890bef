// The player's win state: the winners' end-of-run summary and run-statistics
// entries, written once, through the real start-up and the players' own steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/common/RunTexts.h"
#include "tests/game/common/RunStateSupport.h"

namespace player_states_win {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kSlots = 4;
constexpr double kWinState = game::row::PlayerWinState;
constexpr double kMoveState = game::row::PlayerMoveState;
constexpr int32_t kFirstFrame = 5;  // the first round's first frame; each round takes two
constexpr double kClockBase = 4e9;  // get_timer while a round's first step runs, in microseconds
constexpr double kLaterSeconds = 100;  // how far the clock moves before the second step
// The texts the run's language and mods give for the keys the state looks
// up, put in place by the test so that the lookups show.
constexpr const char* kRiftShort = "Rift";
constexpr const char* kBossText = "Warden";
constexpr const char* kCustomName = "Gull Rider";  // custom hero 2's name; hero 0 has none
// What a round finds before the winners step: what the die state or an
// earlier run would have left.
constexpr const char* kMarker = "-";
constexpr double kSpriteMarker = -9;
constexpr const char* kAgain = "again";  // put in place after the first step
constexpr double kSpriteAgain = -8;

const VariableRefEntry* const kRecord[] = {&var::an_char_name, &var::an_killed_by, &var::an_lvl_location,
                                           &var::an_time,      &var::an_loop,      &var::an_area,
                                           &var::an_level};

// The clock the rounds set: get_timer gives it.
inline double g_now = 0;
inline void FixedTimer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_now); }

inline std::string N(double d) {
    if (d == 0) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.8g", d);
    return text;
}

// A value as the lines show it: texts quoted, so " " and "" stand apart.
inline std::string Show(CInstance* any, const ScriptValue& v) {
    if (v.Kind() == kKindString) return "\"" + runtexts::TextOf(any, any, v) + "\"";
    if (script::IsNumber(v)) return N(ScriptValue_ToReal(v));
    return "kind " + std::to_string(int(v.Kind()));
}

struct Round {
    const char* name;
    std::vector<int32_t> winners;      // slots whose players enter the state
    int32_t skins[kSlots];
    std::vector<int32_t> listed;       // story_ui_text, by slot, packed from 0
    double seconds;                    // the run's whole seconds
    double fraction;                   // and the part of a second beyond them
    double startShare;                 // the part of the run before the last resume (the rest is ongoing)
    double location, loop, world, level;
    const char* clock;                 // the summary's run time
    double heroes = 10;                // the controller's count of built-in heroes (start-up's own)
};

// The reference: the heroes' and the locations' names, by number.
inline std::string HeroName(int32_t skin, double heroes) {
    static const char* const names[] = {"duck",    "platypus", "bluebird", "chicken", "parrot",
                                        "penguin", "seagull",  "egg",      "enigma",  "slacker"};
    if (skin >= 0 && skin < 10) return names[skin];
    return skin - heroes == 2 ? std::string("custom ") + kCustomName : "custom ";
}
inline std::string LocationText(double location) {
    if (location == 1) return "boss";
    if (location == 2) return "shop";
    if (location == 3) return "locked_secret";
    return "";
}
inline std::string Q(const std::string& s) { return "\"" + s + "\""; }
inline std::string Whole(double d) { return N(d); }

inline std::string SummaryLine(const char* round, int32_t slot, const std::string& by, const std::string& sprite,
                               const std::string& areaSprite, const std::string& area, const std::string& time) {
    return std::string(round) + " p" + std::to_string(slot) + ": by=" + by + " sprite=" + sprite +
           " areaSprite=" + areaSprite + " area=" + area + " time=" + time;
}

// What a round's first step should leave, given the order the players'
// states ran in (the step order of the engine decides which winner's entry 1
// remains).
inline std::string Expected(const Round& r, const std::vector<int32_t>& order) {
    std::string out;
    std::string orderText;
    for (int32_t s : order) orderText += " " + std::to_string(s);
    out += std::string(r.name) + " order:" + orderText + "\n";
    const std::set<int32_t> winners(r.winners.begin(), r.winners.end());
    for (int32_t s = 0; s < kSlots; ++s) {
        if (winners.count(s))
            out += SummaryLine(r.name, s, Q(" "), "3436", "5", Q(std::string(kRiftShort) + " " + kBossText),
                               Q(r.clock)) + "\n";
        else
            out += SummaryLine(r.name, s, Q(kMarker), N(kSpriteMarker), N(kSpriteMarker), Q(kMarker), Q(kMarker)) +
                   "\n";
    }
    const int32_t first = r.listed.empty() ? -1 : r.listed[0];
    int32_t writer[2] = {winners.count(first) ? first : -1, -1};
    for (int32_t s : order)
        if (winners.count(s) && s != first) writer[1] = s;
    for (int32_t k = 0; k < 2; ++k) {
        out += std::string(r.name) + " entry " + std::to_string(k) + ":";
        if (writer[k] < 0) {
            for (size_t i = 0; i < std::size(kRecord); ++i) out += " " + Q(kMarker);
        } else {
            out += " " + Q(HeroName(r.skins[writer[k]], r.heroes)) + " " + Q("") + " " + Q(LocationText(r.location)) + " " +
                   Q(Whole(r.seconds)) + " " + Q(Whole(r.loop)) + " " + Q(Whole(r.world + 1)) + " " +
                   Q(Whole(r.level + 1));
        }
        out += "\n";
    }
    // The second step writes nothing: what the test put in place stays.
    for (int32_t s = 0; s < kSlots; ++s)
        out += SummaryLine(r.name, s, Q(kAgain), N(kSpriteAgain), N(kSpriteAgain), Q(kAgain), Q(kAgain)) + " state=" +
               N(winners.count(s) ? kWinState : kMoveState) + " first=" + (winners.count(s) ? "0" : "1") + "\n";
    for (int32_t k = 0; k < 2; ++k) {
        out += std::string(r.name) + " later entry " + std::to_string(k) + ":";
        for (size_t i = 0; i < std::size(kRecord); ++i) out += " " + Q(kAgain);
        out += "\n";
    }
    return out;
}

// The slots of a round's "order:" line in the report.
inline std::vector<int32_t> OrderIn(const std::string& report, const char* round) {
    std::vector<int32_t> order;
    const std::string head = std::string(round) + " order:";
    const size_t at = report.find(head);
    if (at == std::string::npos) return order;
    std::istringstream line(report.substr(at + head.size(), report.find('\n', at) - at - head.size()));
    for (int32_t s; line >> s;) order.push_back(s);
    return order;
}

// Four players in a running level; each round puts its winners into the
// state with the round's clock and level values, reads what their first
// step wrote, puts other values in place and reads again after a second
// step with the clock moved on.
struct WinRun : runstatetest::LevelRun {
    std::vector<Round> rounds;
    std::vector<int32_t> ran;  // slots whose win state ran this frame, in order

    WinRun() {
        level.slots = {0, 1, 2, 3};
        harness.WatchScript(game::row::PlayerWinState, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (self) ran.push_back(int32_t(Get(self, var::player_number)));
        });
        beforeStep = [this](int32_t frame, CInstance* c) {
            ran.clear();
            for (int32_t s = 0; s < kSlots; ++s)
                if (CInstance* p = PlayerIn(s)) {
                    for (const VariableRefEntry* v : {&var::player_freeze, &var::jump_in_door, &var::key_fire})
                        Set(p, *v, 0);
                    Set(p, var::player_ready_to_fight, 1);
                    Set(p, var::player_lives, 1);
                }
            const int32_t i = (frame - kFirstFrame) / 2;
            if (frame < kFirstFrame || i >= int32_t(rounds.size())) return;
            if ((frame - kFirstFrame) % 2 == 0)
                Arm(c, rounds[size_t(i)]);
            else
                g_now += kLaterSeconds * 1e6;
        };
        afterStep = [this](int32_t frame, CInstance* c) {
            const int32_t i = (frame - kFirstFrame) / 2;
            if (frame < kFirstFrame || i >= int32_t(rounds.size())) return;
            if ((frame - kFirstFrame) % 2 == 0)
                First(c, rounds[size_t(i)]);
            else
                Second(c, rounds[size_t(i)]);
        };
    }

    void Arm(CInstance* c, const Round& r) {
        using namespace script;
        if (&r == &rounds.front()) {
            controllerstep::Replace("get_timer", FixedTimer);
            Value texts, made, name;
            ReadGlobal(var::lan_map.slot, *texts);
            BuiltinReal(c, c, builtin::ds_map_replace, texts, "rift_short", kRiftShort);
            BuiltinReal(c, c, builtin::ds_map_replace, texts, "boss", kBossText);
            // The mods' heroes: only custom hero 2 has a name.
            Builtin(c, c, made, builtin::ds_map_create);
            WriteGlobal(var::custom_characters.slot, *made);
            BuiltinReal(c, c, builtin::ds_map_replace, made, "2_des_name_en", kCustomName);
        }
        g_now = kClockBase;
        const double total = (r.seconds + r.fraction) * 1e6;
        SetGlobal(var::game_time_start, g_now - total * r.startShare);
        SetGlobal(var::game_time_ongoing, total * (1 - r.startShare));
        SetGlobal(var::level_location, r.location);
        SetGlobal(var::loop_number, r.loop);
        SetGlobal(var::world_number, r.world);
        SetGlobal(var::level_number, r.level);
        gametest::SetBuiltInHeroes(c, r.heroes);
        Marks(c, kMarker, kSpriteMarker);
        for (int32_t k = 0; k < kSlots; ++k) {
            const int32_t slot = k < int32_t(r.listed.size()) ? r.listed[size_t(k)] : -1;
            CInstance* p = PlayerIn(slot);
            Set(c, var::story_ui_text, p ? double(p->id) : 0, k);
        }
        const std::set<int32_t> winners(r.winners.begin(), r.winners.end());
        for (int32_t s = 0; s < kSlots; ++s)
            if (CInstance* p = PlayerIn(s)) {
                Set(p, var::skin, r.skins[s]);
                Set(p, var::state, winners.count(s) ? kWinState : kMoveState);
                Set(p, var::win_first_frame, 1);
            }
    }

    static void Marks(CInstance* c, const char* text, double sprite) {
        using namespace script;
        Value mark(text);
        for (int32_t s = 0; s < kSlots; ++s) {
            for (const VariableRefEntry* v : {&var::killed_by_name, &var::killed_in_area, &var::new_run_time})
                WriteGlobal(v->slot, *mark, s);
            SetGlobal(var::killed_by_sprite, sprite, s);
            SetGlobal(var::killed_in_area_sprite, sprite, s);
        }
        for (const VariableRefEntry* v : kRecord)
            for (int32_t k = 0; k < 2; ++k) Write(c, v->slot, *mark, k);
    }

    std::string Global(CInstance* c, const VariableRefEntry& v, int32_t s) {
        script::Value value;
        script::ReadGlobal(v.slot, *value, s);
        return Show(c, value.Get());
    }

    void Lines(CInstance* c, const Round& r, bool later) {
        for (int32_t s = 0; s < kSlots; ++s) {
            std::string line = SummaryLine(r.name, s, Global(c, var::killed_by_name, s),
                                           Global(c, var::killed_by_sprite, s),
                                           Global(c, var::killed_in_area_sprite, s), Global(c, var::killed_in_area, s),
                                           Global(c, var::new_run_time, s));
            if (later) {
                CInstance* p = PlayerIn(s);
                line += " state=" + (p ? N(Get(p, var::state)) : "gone") +
                        " first=" + (p ? N(Get(p, var::win_first_frame)) : "gone");
            }
            harness.Report(line);
        }
        for (int32_t k = 0; k < 2; ++k) {
            std::string line = std::string(r.name) + (later ? " later entry " : " entry ") + std::to_string(k) + ":";
            for (const VariableRefEntry* v : kRecord) {
                script::Value value;
                script::Read(c, v->slot, *value, k);
                line += " " + Show(c, value.Get());
            }
            harness.Report(line);
        }
    }

    void First(CInstance* c, const Round& r) {
        std::string order;
        for (int32_t s : ran) order += " " + std::to_string(s);
        harness.Report(std::string(r.name) + " order:" + order);
        Lines(c, r, false);
        Marks(c, kAgain, kSpriteAgain);
    }
    void Second(CInstance* c, const Round& r) { Lines(c, r, true); }

    std::string Go() { return Run(kFirstFrame + 2 * int32_t(rounds.size()) + 1); }
};

// One to four winners; the clock split between the stretch since the last
// resume and the time gathered before it; every hero, a custom hero with and
// without a name, every kind of level; story_ui_text in and out of slot order.
TEST(PlayerWinState, WinnersWriteTheirSummaryAndTheirStatisticsEntryOnceOnTheirFirstStep) {
    WinRun run;
    run.rounds = {
        {"one winner, not listed first", {2}, {0, 1, 7, 3}, {0, 1, 2, 3}, 307, 0.5, 0.5, 0, 1, 5, 0, "0:05:07"},
        {"two winners, the last slot listed first", {0, 3}, {0, 4, 7, 12}, {3, 0, 1, 2}, 59, 0.999, 1, 1, 2, 5, 2,
         "0:00:59"},
        {"three winners", {0, 1, 2}, {1, 9, 10, 3}, {0, 1, 2, 3}, 3600, 0.25, 0.1, 2, 1, 5, 1, "1:00:00"},
        {"four winners", {0, 1, 2, 3}, {2, 3, 4, 5}, {1, 0, 2, 3}, 36000, 0.75, 0, 3, 3, 5, 4, "10:00:00"},
        {"two winners of three listed", {1, 3}, {0, 6, 0, 8}, {1, 2, 3}, 45296, 0.5, 0.7, 4, 10, 5, 3, "12:34:56"},
        // The custom heroes are counted from the controller's number of
        // built-in ones: skin 13 is custom hero 2 and skin 10 asks for hero -1.
        {"custom heroes past eleven built-in", {0, 1}, {13, 10, 0, 0}, {0, 1, 2, 3}, 0, 0.5, 0.5, 1, 1, 0, 0,
         "0:00:00", 11},
    };
    const std::string report = run.Go();
    std::string expected;
    for (const Round& r : run.rounds) expected += Expected(r, OrderIn(report, r.name));
    EXPECT_EQ(report, expected);
    // Every winner's state ran, and only theirs.
    for (const Round& r : run.rounds) {
        std::vector<int32_t> order = OrderIn(report, r.name), winners = r.winners;
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, winners) << r.name;
    }
}

// The state never leaves by itself: a winner stays in it, doing nothing more,
// until other code changes its state. The hit timer that HitPlayer started
// before the boss fell ends it through Alarm 0 (the move state); a winner
// whose lives run out goes to the die state at its next step, before any
// state runs, so its win state never runs.
TEST(PlayerWinState, AWinnerStaysUntilTheHitTimerOrTheLossOfItsLivesTakesItOut) {
    struct Case {
        const char* name;
        double hitTimer;  // delta_alarm[0] when the boss falls; 0: none running
        double lives;
        const char* states;  // the states the player goes through, one each while it lasts
        bool ran;            // its win state ran at all
    };
    const std::vector<Case> cases = {
        {"a plain winner", 0, 1, "293", true},
        {"hit just before", 3, 1, "293 289", true},
        {"no lives left", 0, 0, "292", false},
    };
    constexpr int32_t kFrames = 8;
    runstatetest::LevelRun run;
    for (size_t k = 0; k < cases.size(); ++k) run.level.slots.push_back(int32_t(k));
    std::vector<std::string> seen(cases.size());
    std::vector<int32_t> runs(cases.size(), 0);
    run.harness.WatchScript(game::row::PlayerWinState, [&runs](CInstance* self, CInstance*, int, ScriptValue**) {
        const auto n = size_t(Get(self, var::player_number));
        if (n < runs.size()) ++runs[n];
    });
    run.beforeStep = [&run, &cases](int32_t frame, CInstance*) {
        for (size_t k = 0; k < cases.size(); ++k)
            if (CInstance* p = run.PlayerIn(int32_t(k))) {
                for (const VariableRefEntry* v : {&var::player_freeze, &var::jump_in_door, &var::key_fire})
                    Set(p, *v, 0);
                Set(p, var::player_ready_to_fight, 1);
                if (frame != kFirstFrame) continue;
                Set(p, var::state, kWinState);
                Set(p, var::win_first_frame, 1);
                Set(p, var::player_lives, cases[k].lives);
                Set(p, var::delta_alarm, cases[k].hitTimer, 0);
            }
    };
    run.afterStep = [&run, &cases, &seen, &runs](int32_t frame, CInstance*) {
        if (frame < kFirstFrame) return;
        for (size_t k = 0; k < cases.size(); ++k) {
            CInstance* p = run.PlayerIn(int32_t(k));
            const std::string state = p ? N(Get(p, var::state)) : "gone";
            const size_t last = seen[k].rfind(' ');
            if (seen[k].substr(last == std::string::npos ? 0 : last + 1) != state)
                seen[k] += (seen[k].empty() ? "" : " ") + state;
            if (frame + 1 < kFirstFrame + kFrames) continue;
            run.harness.Report(std::string(cases[k].name) + ": " + seen[k] + (runs[k] > 0 ? " ran" : " never ran"));
        }
    };
    std::string expected;
    for (const Case& c : cases)
        expected += std::string(c.name) + ": " + c.states + (c.ran ? " ran" : " never ran") + "\n";
    EXPECT_EQ(run.Run(kFirstFrame + kFrames), expected);
}

}  // namespace player_states_win
