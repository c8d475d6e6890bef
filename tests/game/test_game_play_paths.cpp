// The game's other ways through the real start-up with no save file, played
// by key presses (and a second player on a virtual pad): a story run whose
// player loses every life, its results and the way back to the main menu;
// a tournament round of two players, played to its end and scored; the
// tournament page with one keyboard player, who is told that one is too few;
// and the tutorial's shop passed by a person who goes by what the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/PlayedRunSupport.h"

namespace play_paths_test {

using namespace played_run_test;

constexpr int32_t kEscape = 27;

// The frame a report line "<prefix><frame>" names, or -1.
int32_t FrameOf(const std::string& report, const std::string& prefix) {
    const std::vector<std::string> lines = Reported(report, prefix);
    return lines.empty() ? -1 : std::stoi(lines.front());
}

// A story run started by the menus' key presses; the bot plays the tutorial
// and its shop, then in the swamp's first level the player walks up to the
// nearest foe without a shot, and the swamp's foes take its lives. The results shown,
// Escape leaves them for the main menu.
struct LostRun {
    gameharness::GameHarness h;
    MenuDriver menus{h};
    Bot bot{h};
    double lastState = -1, lastLives = -1;
    int32_t stillFrom = -1, resultsAt = -1, backAt = -1, menuAt = -1;

    LostRun() {
        gametest::UseGameTable(h);
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
        WatchTheCeremony();
    }
    void Press(int32_t frame, int32_t key) {
        h.KeyDown(frame + 1, key);
        h.KeyUp(frame + 2, key);
    }
    // How a person meets the unlocks at the run's end, where the test adds
    // one: Skip, Enter every 40 frames; Read, no key but one Escape until
    // the scores have come by themselves, then Enter; Close, Enter once while
    // the first lock is up, and once more a while after.
    enum class Unlocks { Skip, Read, Close } unlocks = Unlocks::Skip;
    int32_t lockAt = -1, scoresAt = -1, firstPress = -1, secondPress = -1;
    double lastShake = 0;
    // What the ceremony and the panels did from the first lock on, a line
    // each with its frame.
    void WatchTheCeremony() {
        const auto note = [this](const std::string& what) {
            if (unlocks != Unlocks::Skip && lockAt >= 0)
                h.Report("seen " + what + " at " + std::to_string(h.FramesStarted() - 1));
        };
        h.WatchEvent(game::event::o_unlock_lock_Create_0, [this, note](CInstance*, CInstance*) {
            if (lockAt < 0) lockAt = h.FramesStarted() - 1;
            note("lock");
        });
        h.WatchScript(game::row::PlayNewSound, [note](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc > 0 && ScriptValue_ToReal(*args[0]) == game::sound::snd_unlock_lock_alarm1) note("sound 402");
        });
        h.WatchScript(game::row::PlaySound, [note](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc > 0 && ScriptValue_ToReal(*args[0]) == game::sound::snd_main_controller_alarms_thud) note("thud");
        });
        // A shake started, seen before the controller's shake lowers it.
        h.WatchScript(game::row::ScreenShake, [this, note](CInstance*, CInstance*, int, ScriptValue**) {
            const double shake = script::GetGlobal(var::ss_amp);
            if (shake > lastShake + 1e-6) note("shake " + Num(shake));
            lastShake = shake;
        });
    }
    std::string Panels(double state) const {
        using namespace script;
        return "unlocks " + Num(GetGlobal(var::show_unlocks)) + " scores " + Num(GetGlobal(var::show_scores)) +
               " locks " + std::to_string(gameharness::LiveInstances(game::object::o_unlock_lock).size()) + "/" +
               std::to_string(gameharness::LiveInstances(game::object::o_unlock_lock_text).size()) + " state " +
               Num(state);
    }
    void MeetTheUnlocks(int32_t frame, double state) {
        using namespace script;
        if (scoresAt < 0 && Eq(GetGlobal(var::show_scores), 1)) {
            scoresAt = frame;
            h.Report("seen scores at " + std::to_string(frame));
        }
        if (unlocks == Unlocks::Read) {
            // Escape while reading: no pause over the results, and no way back either.
            if (frame - resultsAt == 60) Press(frame, kEscape);
            if (frame - resultsAt == 80) h.Report("escape = paused " + Num(GetGlobal(var::paused)) + " " + Panels(state));
        }
        const bool now = firstPress < 0 && (unlocks == Unlocks::Read ? scoresAt >= 0 && frame - scoresAt == 90
                                                                      : lockAt >= 0 && frame - lockAt == 120);
        if (now) {
            h.Report("before the first press = " + Panels(state));
            h.Report("first press at " + std::to_string(frame));
            firstPress = frame;
            Press(frame, kEnter);
        } else if (unlocks == Unlocks::Close && firstPress >= 0 && secondPress < 0 && frame - firstPress == 90) {
            h.Report("after one press = " + Panels(state));
            secondPress = frame;
            Press(frame, kEnter);
        } else if (firstPress >= 0 && !Eq(state, kGameState)) {
            h.Report("after the last press = " + Num(state));
            h.FinishAfterThisFrame();
        }
    }
    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        const double state = Get(c, var::state);
        if (!Eq(state, lastState)) h.Report("passed " + Num(state) + " at " + std::to_string(frame));
        lastState = state;
        if (unlocks != Unlocks::Skip && resultsAt >= 0) return MeetTheUnlocks(frame, state);
        if (backAt >= 0) {
            // Back on the main menu: a moment there, then done.
            if (Eq(state, kMainMenuState) && menuAt < 0) {
                menuAt = frame;
                h.Report("menu at " + std::to_string(frame));
                h.Report("menu page = " + Num(GetGlobal(var::menu_content)));
                h.Report("levelend after = " + Num(GetGlobal(var::levelend)));
            }
            if (menuAt >= 0 && frame - menuAt > 60) h.FinishAfterThisFrame();
            return;
        }
        if (Eq(GetGlobal(var::levelend), 1) && (Eq(GetGlobal(var::show_scores), 1) || Eq(GetGlobal(var::show_unlocks), 1))) {
            if (resultsAt < 0) {
                resultsAt = frame;
                h.Report("results at " + std::to_string(frame));
            }
            if (unlocks != Unlocks::Skip) return MeetTheUnlocks(frame, state);
            // The unlocks' panel first gives way to the scores.
            if (Eq(GetGlobal(var::show_unlocks), 1)) {
                if ((frame - resultsAt) % 40 == 39) Press(frame, kEnter);
                return;
            }
            if (Eq(GetGlobal(var::show_scores), 1) && frame - resultsAt > 90) {
                h.Report("scores = " + Num(GetGlobal(var::show_scores)) + " state " + Num(state));
                h.Report("lives at results = " + Num(lastLives));
                backAt = frame;
                h.Report("back at " + std::to_string(frame));
                Press(frame, kEscape);
            }
            return;
        }
        if (!Eq(state, kGameState)) {
            if (stillFrom < 0) menus.Tick(frame);
            return;
        }
        const bool swamp = Eq(GetGlobal(var::tutorial), 0) && Eq(GetGlobal(var::level_location), 0);
        if (!swamp && stillFrom < 0) return bot.Tick(frame, c);
        if (stillFrom < 0) {
            stillFrom = frame;
            h.Report("unarmed from " + std::to_string(frame));
            h.Report("level = " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) + " " +
                     Num(GetGlobal(var::level_location)));
            bot.Release(frame);
            bot.unarmed = true;
            // Something this run unlocked, to be shown at its end.
            if (unlocks != Unlocks::Skip) {
                Value r;
                Builtin(c, c, r, game::builtin::ds_list_add, GetGlobal(var::end_unlocked), "Item: Helmet unlocked");
            }
        }
        bot.Tick(frame, c);
        const Sight s = Look();
        if (s.me && !Eq(Get(s.me, var::player_lives), lastLives)) {
            lastLives = Get(s.me, var::player_lives);
            h.Report("lives left " + Num(lastLives) + " at " + std::to_string(frame));
        }
    }
};

// Losing every life in the swamp: the results come up, Escape leaves them,
// and the main menu is back; the run ends without a runtime error, and no
// hit on the way wrote a line to the console.
TEST(GamePlayPaths, LosingAllLivesShowsTheResultsAndReturnsToTheMainMenu) {
    LostRun run;
    const int code = run.h.RunInChild(gametest::GeneratedDataFile(), 24000);
    EXPECT_EQ(code, 0) << run.h.output;
    const std::string& r = run.h.report;
    const auto lines = controllerstep::Lines(r);
    const int32_t still = FrameOf(r, "unarmed from "), results = FrameOf(r, "results at "), back = FrameOf(r, "back at "),
                  menu = FrameOf(r, "menu at ");
    ASSERT_GE(still, 0) << r;
    EXPECT_EQ(lines.at("level"), "0 0 0");
    // The lives counted down to none in the level, then the results.
    const std::vector<std::string> lives = Reported(r, "lives left ");
    ASSERT_GE(lives.size(), 2u) << r;
    EXPECT_EQ(lives.back().substr(0, lives.back().find(' ')), "0") << r;
    ASSERT_GT(results, still) << r;
    EXPECT_EQ(lines.at("lives at results"), "0");
    // The hits that took them said nothing on the console.
    EXPECT_EQ(run.h.output.find(" hit for "), std::string::npos) << run.h.output;
    EXPECT_EQ(lines.at("scores"), "1 state " + Num(kGameState));
    ASSERT_GT(back, results) << r;
    ASSERT_GT(menu, back) << r;
    EXPECT_LT(menu - back, 600) << r;
    EXPECT_EQ(lines.at("menu page"), "0");
    EXPECT_EQ(lines.at("levelend after"), "0");
    // The states: into the run, through loading back to the main menu.
    std::string states;
    for (const std::string& p : Reported(r, "passed ")) states += (states.empty() ? "" : " ") + p.substr(0, p.find(' '));
    EXPECT_EQ(states.substr(0, 24), "1209 1212 1224 1211 1210") << states;
    EXPECT_EQ(states.substr(states.size() - 9), "1211 1212") << states;
    std::string livesSeen;
    for (const std::string& l : lives) livesSeen += " " + l;
    std::printf("lives:%s\n", livesSeen.c_str());
    std::printf("unarmed from %d, results at %d, back at %d, main menu at %d; states %s\n", still, results, back, menu,
                states.c_str());
}

// The unlocks at the end of a lost run. A person who only reads them: each
// lock goes by itself, the last one too, with its sound; then the scores
// come with the thud and the shake, and only then does Enter retry the run
// (the loading state); Escape meanwhile neither pauses nor leaves. A person
// who presses Enter while a lock is up: the panel closes at once, its lock
// and text gone, for the scores with the thud and the shake; no lock sound
// comes after, and only the next Enter retries.
TEST(GamePlayPaths, TheUnlocksGoByThemselvesToTheScoresOrEnterClosesThem) {
    for (const LostRun::Unlocks way : {LostRun::Unlocks::Read, LostRun::Unlocks::Close}) {
        const bool reads = way == LostRun::Unlocks::Read;
        SCOPED_TRACE(reads ? "read" : "closed");
        LostRun run;
        run.unlocks = way;
        const int code = run.h.RunInChild(gametest::GeneratedDataFile(), 24000);
        EXPECT_EQ(code, 0) << run.h.output;
        const std::string& r = run.h.report;
        const auto lines = controllerstep::Lines(r);
        ASSERT_TRUE(lines.count("before the first press")) << r;
        // What was seen from the first lock on, in order.
        std::string seen;
        int32_t lastLock = -1, scores = -1;
        for (const std::string& s : Reported(r, "seen ")) {
            const int32_t at = std::stoi(s.substr(s.rfind(' ') + 1));
            const std::string what = s.substr(0, s.find(" at "));
            if (what == "lock") lastLock = at;
            if (what == "scores") scores = at;
            seen += what + ", ";
        }
        ASSERT_GE(lastLock, 0) << r;
        ASSERT_GT(scores, lastLock) << r;
        if (reads) {
            EXPECT_EQ(lines.at("escape"), "paused 0 unlocks 1 scores 0 locks 1/1 state " + Num(kGameState));
            // The last lock's own sound, then the scores.
            EXPECT_EQ(seen.substr(seen.rfind("lock")), "lock, shake 2, shake 3, sound 402, thud, scores, shake 4, ")
                << r;
            // Made, opened, rested four seconds, swelled, gone; 0.2 s later the scores.
            EXPECT_GT(scores - lastLock, 300) << r;
            EXPECT_LT(scores - lastLock, 330) << r;
            EXPECT_EQ(lines.at("before the first press"), "unlocks 0 scores 1 locks 0/0 state " + Num(kGameState));
        } else {
            EXPECT_EQ(lines.at("before the first press"), "unlocks 1 scores 0 locks 1/1 state " + Num(kGameState));
            EXPECT_EQ(seen, "lock, shake 2, shake 3, thud, scores, shake 4, ") << r;
            EXPECT_LE(scores - FrameOf(r, "first press at "), 3) << r;
            EXPECT_EQ(lines.at("after one press"), "unlocks 0 scores 1 locks 0/0 state " + Num(kGameState));
        }
        EXPECT_EQ(lines.at("after the last press"), Num(kLoadingState));
    }
}

// XInput's buttons: A, and the right bumper (fire).
constexpr uint16_t kPadA = 0x1000, kPadFire = 0x0200;
constexpr double kTournamentPage = 4;

// A tournament from the main menu's entry, by key presses: its page's first
// mode; in the player select the pad joins the first place, the keyboard the
// next, both ready. In the round the pad's player aims its right stick at
// the keyboard's player, who stands still, and fires until one is left
// standing; then the round's scores, Enter, and the next round.
struct TournamentRound {
    gameharness::GameHarness h;
    double lastState = -1;
    int32_t frame_ = 0, wait_ = 0, rounds = 0, endAt = -1, scoresAt = -1, nextAt = -1;
    bool plugged = false;
    XInputPadState pad;

    TournamentRound() {
        gametest::UseGameTable(h);
        // Each hit on a player, with what it runs from.
        h.WatchScript(game::row::HitPlayer, [this](CInstance* self, CInstance* other, int, ScriptValue**) {
            script::Value a, b;
            if (self) script::Builtin(self, self, a, game::builtin::object_get_name, double(self->objectIndex));
            if (other) script::Builtin(self, self, b, game::builtin::object_get_name, double(other->objectIndex));
            h.Report("player hit by " + std::string(a->Kind() == kKindString ? a->GetStringText() : "?") + " / " +
                     (b->Kind() == kKindString ? b->GetStringText() : "?"));
        });
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }
    void Press(int32_t key, int32_t pause = 8) {
        h.KeyDown(frame_ + 1, key);
        h.KeyUp(frame_ + 2, key);
        wait_ = pause;
    }
    void PadPress(uint16_t button, int32_t pause = 10) {
        XInputPadState down = pad;
        down.buttons = uint16_t(down.buttons | button);
        h.PadState(frame_ + 1, 0, down);
        h.PadState(frame_ + 3, 0, pad);
        wait_ = pause;
    }
    void SetPad(const XInputPadState& state) {
        pad = state;
        h.PadState(frame_ + 1, 0, pad);
    }
    void Tick(int32_t frame) {
        using namespace script;
        frame_ = frame;
        CInstance* c = Controller();
        if (!c) return;
        const double state = Get(c, var::state);
        const bool entered = !Eq(state, lastState);
        if (entered) h.Report("passed " + Num(state) + " at " + std::to_string(frame));
        lastState = state;
        if (entered && Eq(state, kGameState)) RoundStart();
        if (nextAt >= 0) {
            // The tournament's last round over: back on the main menu, a moment there.
            if (Eq(state, kMainMenuState) && menuAt < 0) {
                menuAt = frame;
                h.Report("menu at " + std::to_string(frame));
                h.Report("after = " + Num(GetGlobal(var::t_on)) + " points " + Num(GetGlobal(var::points_p, 0)) + " " +
                         Num(GetGlobal(var::points_p, 1)) + " levelend " + Num(GetGlobal(var::levelend)));
            }
            if (menuAt >= 0 && frame - menuAt > 30) h.FinishAfterThisFrame();
            if (!Eq(state, kGameState)) return;
        }
        if (wait_ > 0 && !Eq(state, kGameState)) {
            --wait_;
            return;
        }
        if (Eq(state, kMainMenuState)) return Menu(c);
        if (Eq(state, kSelectState)) return Select();
        if (Eq(state, kGameState)) return Round(c);
    }
    void Menu(CInstance* c) {
        using namespace script;
        if (!MenuTakesKeys(c)) return;
        const double page = GetGlobal(var::menu_content), at = GetGlobal(var::menu_index);
        if (Eq(page, 0)) {
            const int32_t key = KeyToMainEntry(c, var::menu_main_tournament);
            if (key != kEnter) return Press(key);
            h.Report("tournament entry at " + std::to_string(frame_));
            return Press(kEnter, 20);
        }
        if (!Eq(page, kTournamentPage)) return;
        // The second row's first mode.
        if (Lt(at, 1)) return Press(kDown);
        if (Gt(at, 1)) return Press(kUp);
        if (Gt(GetGlobal(var::menu_row_index), 0)) return Press(kLeft);
        h.Report("mode chosen at " + std::to_string(frame_));
        Press(kEnter, 20);
    }
    void Select() {
        using namespace script;
        if (!plugged) {
            h.PlugPad(frame_ + 1, 0, true);
            plugged = true;
            wait_ = 20;
            return;
        }
        if (!Eq(GetGlobal(var::menu_lock), 0)) return;
        CInstance* first = menuscene::MenuPlayer(menuscene::Generator(), 0);
        CInstance* second = menuscene::MenuPlayer(menuscene::Generator(), 1);
        if (!first || !second) return;
        if (!Truth(Get(first, var::active))) return PadPress(kPadA);
        if (!Truth(Get(second, var::active))) return Press(kEnter, 10);
        if (!Truth(Get(second, var::player_ready))) return Press(kEnter, 10);
        if (!Truth(Get(first, var::player_ready))) return PadPress(kPadA);
        if (!joinedReported) {
            joinedReported = true;
            h.Report("joined = " + Num(Get(first, var::pad_num)) + " " + Num(GetGlobal(var::with_keyboard)));
        }
    }
    bool joinedReported = false;

    CInstance* PlayerOf(double slot) {
        for (int32_t id : gameharness::LiveInstances(kPlayerObject)) {
            CInstance* p = InstanceHash::Find(id);
            if (p && script::Eq(script::Get(p, var::player_number), slot)) return p;
        }
        return nullptr;
    }
    // A round's level begins: what it starts with.
    void RoundStart() {
        using namespace script;
        ++rounds;
        h.Report("round " + std::to_string(rounds) + " at " + std::to_string(frame_));
        h.Report("round " + std::to_string(rounds) + " = " + Num(GetGlobal(var::t_on)) + " " + Num(GetGlobal(var::players)) +
                 " left " + Num(GetGlobal(var::rounds)) + " points " + Num(GetGlobal(var::points_p, 0)) + " " +
                 Num(GetGlobal(var::points_p, 1)));
    }
    void Round(CInstance* c) {
        using namespace script;
        CInstance* shooter = PlayerOf(0);
        CInstance* target = PlayerOf(1);
        if (Eq(GetGlobal(var::levelend), 1)) {
            if (endAt < 0) {
                endAt = frame_;
                SetPad({});
                h.Report("end at " + std::to_string(frame_));
                h.Report("lives at end = " + Num(shooter ? Get(shooter, var::player_lives) : -1) + " " +
                         Num(target ? Get(target, var::player_lives) : -1));
            }
            if (Eq(GetGlobal(var::show_scores), 1) && scoresAt < 0) {
                scoresAt = frame_;
                h.Report("scores at " + std::to_string(frame_));
                h.Report("scores = " + Num(GetGlobal(var::points_p, 0)) + " " + Num(GetGlobal(var::points_p, 1)) + " gain " +
                         Num(Get(c, var::current_points, 0)) + " " + Num(Get(c, var::current_points, 1)) + " places " +
                         Num(Get(c, var::player_pos, 0)) + " " + Num(Get(c, var::player_pos, 1)) + " left " +
                         Num(GetGlobal(var::rounds)));
            }
            if (scoresAt >= 0 && nextAt < 0 && frame_ - scoresAt > 120) {
                nextAt = frame_;
                h.Report("next at " + std::to_string(frame_));
                h.KeyDown(frame_ + 1, kEnter);
                h.KeyUp(frame_ + 2, kEnter);
            }
            return;
        }
        if (!shooter || !target) return;
        if (frame_ % 4) return;
        const Point a = At(shooter), b = At(target);
        const double d = std::max(Distance(a, b), 1.0);
        XInputPadState s;
        s.thumbRX = int16_t(std::lround((b.x - a.x) / d * 32000));
        s.thumbRY = int16_t(std::lround(-(b.y - a.y) / d * 32000));
        // Near enough to hit with nothing in between, else a walk round the
        // walls toward the target.
        grid_.Build();
        if (d > 90 || !grid_.ClearShot(a, b)) {
            const std::vector<Point> way = grid_.Path(a, b);
            const Point n = way.empty() ? b : way[std::min<size_t>(way.size() - 1, 2)];
            const double dn = std::max(Distance(a, n), 1.0);
            s.thumbLX = int16_t(std::lround((n.x - a.x) / dn * 32000));
            s.thumbLY = int16_t(std::lround(-(n.y - a.y) / dn * 32000));
        }
        s.buttons = kPadFire;
        if (frame_ % 120 == 0) h.Report("aim at " + std::to_string(frame_) + " d " + Num(std::round(d)) + " lives " +
                                        Num(Get(shooter, var::player_lives)) + " " + Num(Get(target, var::player_lives)));
        SetPad(s);
    }
    int32_t menuAt = -1;
    FloorGrid grid_;
};

// A round of two: it starts with both players in (the pad's and the
// keyboard's), ends when the keyboard's player has no life left, and its
// scores show the winner's points; the round was the tournament's only one,
// so Enter on the scores leads back to the main menu, the points cleared.
// No runtime error on the way.
TEST(GamePlayPaths, TwoPlayersPlayATournamentRoundToItsScores) {
    TournamentRound run;
    const int code = run.h.RunInChild(gametest::GeneratedDataFile(), 20000);
    EXPECT_EQ(code, 0) << run.h.output;
    const std::string& r = run.h.report;
    const auto lines = controllerstep::Lines(r);
    const int32_t entry = FrameOf(r, "tournament entry at "), start = FrameOf(r, "round 1 at "), end = FrameOf(r, "end at "),
                  scores = FrameOf(r, "scores at "), next = FrameOf(r, "next at "), menu = FrameOf(r, "menu at ");
    ASSERT_GE(entry, 0) << r;
    // The pad on the first place, the keyboard on the second.
    EXPECT_EQ(lines.at("joined"), "0 1");
    ASSERT_GT(start, entry) << r;
    // A tournament of two players, this its last round, nobody's points yet.
    EXPECT_EQ(lines.at("round 1"), "1 2 left 0 points 0 0");
    ASSERT_GT(end, start) << r;
    EXPECT_EQ(Reported(r, "round ").size(), 2u) << r;  // one round only: its two lines
    // The shooter standing, the target out of lives.
    std::istringstream livesAtEnd(lines.at("lives at end"));
    double shooterLives = -1, targetLives = -1;
    livesAtEnd >> shooterLives >> targetLives;
    EXPECT_GT(shooterLives, 0) << r;
    EXPECT_EQ(targetLives, 0) << r;
    const std::vector<std::string> hits = Reported(r, "player hit by ");
    ASSERT_FALSE(hits.empty()) << r;
    // Every hit is the shooter's bullet: the arena itself hurt nobody.
    for (const std::string& hit : hits) EXPECT_EQ(hit.rfind("o_bullet_", 0), 0u) << hit;
    std::printf("first hit: %s (%zu hits)\n", hits.front().c_str(), hits.size());
    ASSERT_GE(scores, end) << r;
    // The winner's points are the round's gain (the first round), the
    // loser's none; the places follow.
    std::istringstream shown(lines.at("scores"));
    double total0 = -1, total1 = -1, gain0 = -1, gain1 = -1, place0 = -1, place1 = -1, left = -1;
    std::string word;
    shown >> total0 >> total1 >> word >> gain0 >> gain1 >> word >> place0 >> place1 >> word >> left;
    EXPECT_GT(total0, 0) << lines.at("scores");
    EXPECT_EQ(gain0, total0);
    EXPECT_EQ(total1, 0);
    EXPECT_EQ(gain1, 0);
    EXPECT_EQ(place0, 1);
    EXPECT_EQ(place1, 2);
    EXPECT_EQ(left, 0);
    ASSERT_GT(next, scores) << r;
    ASSERT_GT(menu, next) << r;
    EXPECT_EQ(lines.at("after"), "0 points 0 0 levelend 0");
    std::string states;
    for (const std::string& p : Reported(r, "passed ")) states += (states.empty() ? "" : " ") + p.substr(0, p.find(' '));
    EXPECT_EQ(states, "1209 1212 1224 1211 1210 1211 1212");
    std::printf("round from %d to %d, scores at %d (%s), main menu at %d\n", start, end, scores, lines.at("scores").c_str(), menu);
}

// One keyboard player on the tournament page: its cells show where the
// cursor stands (the selected cell drawn with frame 0, every other with
// frame 1), the arrows and the bound keys move it and step a setting, Enter
// on a mode leads to the player select; there, joined and ready alone, the
// player is told by the join figure's bubble and no countdown starts; Escape
// leads back to the main menu's tournament page.
struct TournamentAlone {
    gameharness::GameHarness h;
    double lastState = -1;
    int32_t frame_ = 0, wait_ = 0, step_ = 0, selectFrom = -1, aloneAt = -1, menuAt = -1;
    bool joinPressed = false, readyPressed = false;
    // The keys pressed on the tournament page, in turn: the arrows, the
    // default up key W, the default action key E, then Enter on a mode.
    static constexpr int32_t kKeys[] = {kRight, 'W', 'E', kDown, kLeft, kEnter};
    static constexpr const char* kNames[] = {"right", "W", "E", "down", "left", "enter"};

    TournamentAlone() {
        gametest::UseGameTable(h);
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }
    void Press(int32_t key, int32_t pause = 12) {
        h.KeyDown(frame_ + 1, key);
        h.KeyUp(frame_ + 3, key);
        wait_ = pause;
    }
    // The tournament cells drawn in the frame before, "lit" the one drawn
    // with frame 0 (the selected one), by their sprites.
    std::string Cells() {
        std::string lit = "none";
        int32_t count = 0;
        for (const gameharness::DrawCall& d : h.draws) {
            if (d.frame != frame_ - 1 || d.function != "draw_sprite" || d.numbers.size() < 2) continue;
            if (d.numbers[0] < 3476 || d.numbers[0] > 3500) continue;
            ++count;
            if (d.numbers[1] == 0) lit = Num(d.numbers[0]);
        }
        return std::to_string(count) + " cells, lit " + lit;
    }
    void Tick(int32_t frame) {
        using namespace script;
        frame_ = frame;
        CInstance* c = Controller();
        // Only the last frame's draws are read.
        h.draws.erase(std::remove_if(h.draws.begin(), h.draws.end(),
                                     [frame](const gameharness::DrawCall& d) { return d.frame < frame - 1; }),
                      h.draws.end());
        if (!c) return;
        const double state = Get(c, var::state);
        if (!Eq(state, lastState)) h.Report("passed " + Num(state) + " at " + std::to_string(frame));
        lastState = state;
        if (wait_ > 0) {
            --wait_;
            return;
        }
        if (Eq(state, kMainMenuState)) return Menu(c);
        if (Eq(state, kSelectState)) return Select(c);
    }
    void Menu(CInstance* c) {
        using namespace script;
        if (!MenuTakesKeys(c)) return;
        const double page = GetGlobal(var::menu_content), at = GetGlobal(var::menu_index);
        if (selectFrom >= 0) {
            // Back from the player select.
            if (menuAt < 0) {
                menuAt = frame_;
                h.Report("menu at " + std::to_string(frame_));
                h.Report("back on = page " + Num(page) + " t_on " + Num(GetGlobal(var::t_on)));
            }
            if (frame_ - menuAt > 20) h.FinishAfterThisFrame();
            return;
        }
        if (Eq(page, 0)) {
            const int32_t key = KeyToMainEntry(c, var::menu_main_tournament);
            return Press(key, key == kEnter ? 30 : 12);
        }
        if (!Eq(page, 4)) return;
        const std::string where = "row " + Num(at) + " column " + Num(GetGlobal(var::menu_row_index)) + " rounds " +
                                  Num(GetGlobal(var::settings_rounds)) + ", " + Cells();
        h.Report(std::string(step_ == 0 ? "arrived" : kNames[step_ - 1]) + " = " + where);
        if (step_ < int32_t(std::size(kKeys))) Press(kKeys[step_++]);
    }
    void Select(CInstance* c) {
        using namespace script;
        if (selectFrom < 0) selectFrom = frame_;
        if (!Eq(GetGlobal(var::menu_lock), 0)) return;
        CInstance* first = menuscene::MenuPlayer(menuscene::Generator(), 0);
        if (!first) return;
        if (!joinPressed) {
            joinPressed = true;
            return Press(kEnter, 20);
        }
        if (!readyPressed) {
            readyPressed = true;
            return Press(kEnter, 20);
        }
        if (aloneAt < 0) aloneAt = frame_;
        // A while alone and ready: nothing starts.
        if (frame_ - aloneAt < 240) return;
        script::Value text;
        CInstance* bubble = nullptr;
        for (int32_t id : gameharness::LiveInstances(856)) bubble = InstanceHash::Find(id);
        if (bubble) Read(bubble, var::bubble_text.slot, *text);
        const char* said = text->Kind() == kKindString ? text->GetStringText() : nullptr;
        Value told;
        Value map;
        ReadGlobal(var::lan_map.slot, *map);
        Builtin(c, c, told, game::builtin::ds_map_find_value, map, "menu_msg_17");
        const char* expected = told->Kind() == kKindString ? told->GetStringText() : nullptr;
        h.Report("alone = joined " + Num(Get(first, var::active)) + " ready " + Num(Get(first, var::player_ready)) +
                 " at_least_two " + Num(Get(c, var::at_least_two)) + " countdown " + Num(Get(c, var::set_start)) +
                 " told " + Num(said && expected && std::string(said) == expected));
        Press(kEscape, 20);
        aloneAt = 1 << 30;
    }
};

TEST(GamePlayPaths, OneKeyboardPlayerSeesTheTournamentCursorAndIsToldOneIsTooFew) {
    TournamentAlone run;
    const int code = run.h.RunInChild(gametest::GeneratedDataFile(), 6000);
    EXPECT_EQ(code, 0) << run.h.output;
    const std::string& r = run.h.report;
    const auto lines = controllerstep::Lines(r);
    auto at = [&](const std::string& k) { return lines.count(k) ? lines.at(k) : "none"; };
    // Nine cells each frame; the cursor comes in on the first mode.
    EXPECT_EQ(at("arrived"), "row 1 column 0 rounds 0, 9 cells, lit 3491") << r;
    EXPECT_EQ(at("right"), "row 1 column 1 rounds 0, 9 cells, lit 3492") << r;
    // W goes up to the settings, onto the rounds; E steps them.
    EXPECT_EQ(at("W"), "row 0 column 1 rounds 0, 9 cells, lit 3494") << r;
    EXPECT_EQ(at("E"), "row 0 column 1 rounds 1, 9 cells, lit 3495") << r;
    EXPECT_EQ(at("down"), "row 1 column 1 rounds 1, 9 cells, lit 3492") << r;
    EXPECT_EQ(at("left"), "row 1 column 0 rounds 1, 9 cells, lit 3491") << r;
    // Enter on the first mode: the player select. Alone there, joined and
    // ready, the player is told and no countdown runs.
    EXPECT_EQ(at("alone"), "joined 1 ready 1 at_least_two 1 countdown 0 told 1") << r;
    // Escape leads back to the main menu, onto the tournament page it left.
    EXPECT_EQ(at("back on"), "page 4 t_on 1") << r;
    std::string states;
    for (const std::string& p : Reported(r, "passed ")) states += (states.empty() ? "" : " ") + p.substr(0, p.find(' '));
    EXPECT_EQ(states, "1209 1212 1224 1212");
}

// --- A person in the tutorial shop --------------------------------------

constexpr int32_t kShopGun = game::object::o_shop_gun;
constexpr int32_t kShopIce = game::object::o_shop_ice;

// The sprites' pictures as the generator draws them (game/manifest): their
// boxes, frame counts and, for a picture lettered with a word (a key cap),
// the word.
struct Pictures {
    struct Picture {
        int32_t width = 0, height = 0, frames = 1, xorigin = 0, yorigin = 0;
        std::string word;  // empty: no word on it
    };
    std::map<int32_t, Picture> byIndex;
    Pictures() {
        std::ifstream in(std::string(GAME_MANIFEST_DIR) + "/sprites.tsv");
        for (std::string text; std::getline(in, text);) {
            std::vector<std::string> row;
            std::istringstream cells(text);
            for (std::string cell; std::getline(cells, cell, '\t');) row.push_back(cell);
            if (row.size() < 13 || row[0].empty() || !std::isdigit(static_cast<unsigned char>(row[0][0]))) continue;
            Picture p{std::stoi(row[2]), std::stoi(row[3]), std::stoi(row[4]),
                      std::stoi(row[5]), std::stoi(row[6]), ""};
            // "label_<colour>_<word>" or a key cap "key_<word>" (or its slim
            // cap "slimkey_<word>"): the word lettered on the picture.
            const std::string& art = row[12];
            if (art.rfind("label_", 0) == 0 && art.find('_', 6) != std::string::npos)
                p.word = art.substr(art.find('_', 6) + 1);
            if (art.rfind("key_", 0) == 0) p.word = art.substr(4);
            if (art.rfind("slimkey_", 0) == 0) p.word = art.substr(8);
            byIndex[std::stoi(row[0])] = p;
        }
    }
    const Picture* Of(double sprite) const {
        const auto p = byIndex.find(int32_t(sprite));
        return p == byIndex.end() ? nullptr : &p->second;
    }
};

// What a person at the keyboard does in the tutorial's shop with only the
// screen to go by: walks up to the keepers and goods drawn there, nearest
// first, and waits a little at each; when a key's picture is drawn over the
// player's head, presses the key it names; once a door is drawn open (its
// picture on its last frame), walks into it and presses the key its prompt
// names. The bot plays the menus and the tutorial level before it.
struct PersonInShop {
    gameharness::GameHarness h;
    MenuDriver menus{h};
    Bot bot{h};
    Pictures pictures;
    FloorGrid grid;
    int32_t frame_ = 0, shopAt = -1, leftAt = -1, openAt = -1, waitUntil = -1, arrivedAt = -1;
    std::vector<int32_t> held;
    std::vector<Point> tried;  // the things walked up to, in turn
    Point goal;
    bool goalSet = false, loaded = false;

    PersonInShop() {
        gametest::UseGameTable(h);
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
        // The hits each side takes, to be looked for on the screen after.
        h.WatchScript(game::row::HitPlayer, [this](CInstance*, CInstance*, int, ScriptValue**) {
            if (swampAt >= 0) hitsTaken.push_back(frame_);
        });
        for (int32_t row : {game::row::HitEnemy, game::row::HitStaticEnemy})
            h.WatchScript(row, [this](CInstance* self, CInstance*, int, ScriptValue**) {
                if (swampAt >= 0 && self && self->objectIndex != game::object::o_Player) ++hitsGiven;
            });
    }

    // In the swamp's first level the person fights by what the last frame
    // drew: the foes' pictures, the player's and its crosshair's. The
    // mouse is moved until the crosshair is drawn on the nearest foe, the
    // button held while it is, and the player walks up to within reach.
    // After each hit taken the screen is looked at for its flash, its
    // damage number, the player's blinking and the lives counter's step.
    int32_t swampAt = -1, hitsGiven = 0, mouseX = 240, mouseY = 135, levelEndAt = -1;
    bool firing = false;
    double perPixelX = 0, perPixelY = 0;  // room pixels the crosshair moves per window pixel
    Point lastMouseCross, aimedAt;
    int32_t aimedSince = 0, hitsAtAim = 0;
    std::vector<std::pair<Point, int32_t>> givenUp;
    std::vector<int32_t> hitsTaken;
    struct Seen {
        int32_t frame;
        bool flash, number, blink;
        std::string lives;
    };
    std::vector<Seen> seen;
    void Swamp() {
        using namespace script;
        CInstance* me = Me();
        Point at = me ? At(me) : Point{};
        Point cross;
        bool crossDrawn = false;
        std::vector<Point> foes, popUps;
        Seen now{frame_ - 1, false, false, false, ""};
        for (const gameharness::DrawCall& d : h.draws) {
            if (d.frame != frame_ - 1) continue;
            CInstance* i = d.instance >= 0 ? InstanceHash::Find(d.instance) : nullptr;
            if (d.function == "draw_text" && d.text.find('|') != std::string::npos && d.numbers.size() >= 2 &&
                d.numbers[1] == 24)
                now.lives = d.text;
            if (!i || (d.numbers.size() < 4 && d.function != "draw_self")) continue;
            const int32_t object = i->objectIndex;
            // A Draw event's own draw_self draws the instance where it stands.
            const Point drawnAt = d.numbers.size() >= 4 ? Point{d.numbers[2], d.numbers[3]} : At(i);
            // The walking foes first: a pop-up one may be out of reach below ground.
            if (object == game::object::o_Enemy) foes.push_back(drawnAt);
            if (object == game::object::o_EnemyStatic) popUps.push_back(drawnAt);
            if (object == game::object::o_crosshair_red) {
                cross = drawnAt;
                crossDrawn = true;
            }
            if (object == game::object::o_player_hit) now.flash = true;
            if (object == game::object::o_hitpoints) now.number = true;
            if (object == kPlayerObject && d.numbers.size() >= 9 && d.numbers[8] < 1) now.blink = true;
            if (object == kPlayerObject && d.function == "draw_self") at = drawnAt;
        }
        seen.push_back(now);
        if (levelEndAt < 0 && Eq(GetGlobal(var::levelend), 1)) {
            levelEndAt = frame_;
            h.Report("level end after " + std::to_string(frame_ - swampAt));
        }
        if (frame_ - swampAt > 2400 || (levelEndAt >= 0 && frame_ - levelEndAt > 30)) return Finish();
        if (!me || levelEndAt >= 0) return Hold({});
        // How far the crosshair moves for a window pixel: the mouse put at two
        // places, the crosshair seen a few frames after each.
        if (perPixelX == 0 || perPixelY == 0) {
            const int32_t k = frame_ - swampAt;
            if (k == 1) MouseTo(200, 120);
            if (k == 10 && crossDrawn) lastMouseCross = cross;
            if (k == 10) MouseTo(300, 180);
            if (k == 20 && crossDrawn) {
                perPixelX = (cross.x - lastMouseCross.x) / 100;
                perPixelY = (cross.y - lastMouseCross.y) / 60;
            }
            if (k < 20) return Hold({});
        }
        if (foes.empty()) foes = popUps;
        // A foe fired at for three seconds without a hit is behind something:
        // the others first for a while.
        if (firing && hitsGiven == hitsAtAim && frame_ - aimedSince > 180) {
            givenUp.push_back({aimedAt, frame_});
            aimedSince = frame_;
        }
        if (hitsGiven != hitsAtAim) {
            hitsAtAim = hitsGiven;
            aimedSince = frame_;
        }
        Point foe;
        double best = 1e18;
        for (const Point& f : foes) {
            bool skip = false;
            for (const auto& [p, when] : givenUp) skip = skip || (Distance(p, f) < 24 && frame_ - when < 600);
            if (skip && foes.size() > 1) continue;
            if (Distance(at, f) < best) {
                best = Distance(at, f);
                foe = f;
            }
        }
        if (Distance(foe, aimedAt) > 24) aimedSince = frame_;
        aimedAt = foe;
        if (best == 1e18) {
            Fire(false);
            return Hold({});
        }
        if (crossDrawn && perPixelX != 0 && perPixelY != 0 && frame_ % 4 == 0)
            MouseTo(mouseX + int32_t(std::lround((foe.x - cross.x) / perPixelX)),
                    mouseY + int32_t(std::lround((foe.y - cross.y) / perPixelY)));
        Fire(best < 160 && crossDrawn && Distance(cross, foe) < 16);
        if (frame_ % 10 == 0 || grid.walls == 0) grid.Build();
        Hold(best > 60 ? Walk(at, foe) : std::vector<int32_t>{});
    }
    void MouseTo(int32_t x, int32_t y) {
        mouseX = std::clamp(x, 0, 479);
        mouseY = std::clamp(y, 0, 269);
        h.MouseMove(frame_ + 1, mouseX, mouseY);
    }
    void Fire(bool on) {
        if (on == firing) return;
        on ? h.MouseDown(frame_ + 1, kMouseLeft) : h.MouseUp(frame_ + 1, kMouseLeft);
        firing = on;
    }
    // What the screen showed after each hit taken, in the 20 frames from it.
    void Finish() {
        Fire(false);
        Hold({});
        h.Report("hits given = " + std::to_string(hitsGiven));
        h.Report("hits taken = " + std::to_string(hitsTaken.size()));
        for (size_t n = 0; n < hitsTaken.size(); ++n) {
            const int32_t f = hitsTaken[n];
            bool flash = false, number = false, blink = false;
            std::string before, after;
            for (const Seen& v : seen) {
                if (v.frame < f && !v.lives.empty()) before = v.lives;
                if (v.frame < f || v.frame > f + 20) continue;
                flash = flash || v.flash;
                number = number || v.number;
                blink = blink || v.blink;
                if (!v.lives.empty()) after = v.lives;
            }
            h.Report("hit " + std::to_string(n) + " at " + std::to_string(f - swampAt) + " = " + (flash ? "flash" : "no flash") +
                     (number ? " number" : " no number") + (blink ? " blink" : " no blink") + " lives " + before +
                     " to " + after);
        }
        h.FinishAfterThisFrame();
    }
    void Tick(int32_t frame) {
        using namespace script;
        frame_ = frame;
        CInstance* c = Controller();
        if (!c) return;
        const double state = Get(c, var::state);
        const bool shop =
            Eq(state, kGameState) && Eq(GetGlobal(var::level_location), 2) && Eq(GetGlobal(var::tutorial), 1);
        if (shop) {
            if (shopAt < 0) {
                shopAt = frame;
                bot.Release(frame);
                h.Report("shop at " + std::to_string(frame));
                h.Report("carried = " + Num(GetGlobal(var::artefacts_found, 0)));
            }
            Shop();
        } else if (shopAt >= 0) {
            // Out of the shop: the next level loads and starts.
            if (leftAt < 0) {
                leftAt = frame;
                Hold({});
                h.Report("left at " + std::to_string(frame));
            }
            loaded = loaded || Eq(state, kLoadingState);
            if (loaded && Eq(state, kGameState)) {
                if (swampAt < 0) {
                    swampAt = frame;
                    h.Report("next = " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) +
                             " " + Num(GetGlobal(var::level_location)) + " tutorial " + Num(GetGlobal(var::tutorial)));
                }
                Swamp();
            }
        } else if (Eq(state, kGameState)) {
            bot.Tick(frame, c);
        } else {
            menus.Tick(frame);
        }
        // Only the last frame's draws are looked at.
        h.draws.clear();
    }
    static CInstance* Me() {
        for (int32_t id : gameharness::LiveInstances(kPlayerObject))
            if (CInstance* p = InstanceHash::Find(id); p && script::Eq(script::Get(p, var::player_number), 0)) return p;
        return nullptr;
    }
    // The box a sprite drawn at (x, y) covers, by its picture's size and origin.
    InstanceBBox Box(const gameharness::DrawCall& d) const {
        const Pictures::Picture* p = pictures.Of(d.numbers[0]);
        if (!p) return {0, 0, -1, -1};
        const int32_t left = int32_t(std::lround(d.numbers[2])) - p->xorigin,
                      top = int32_t(std::lround(d.numbers[3])) - p->yorigin;
        return {left, top, left + p->width - 1, top + p->height - 1};
    }
    // The prompt: a key's picture drawn just above where the player stands,
    // the word on it, and whether anything drawn after it covers it.
    struct Prompt {
        bool shown = false, covered = false;
        std::string word;
        Point at;
    };
    Prompt PromptOver(Point me) const {
        Prompt s;
        InstanceBBox box{};
        for (const gameharness::DrawCall& d : h.draws) {
            if (d.frame != frame_ - 1 || d.function != "draw_self" || d.numbers.size() < 4) continue;
            if (s.shown) {
                const InstanceBBox b = Box(d);
                s.covered = s.covered ||
                            (b.left <= box.right && b.right >= box.left && b.top <= box.bottom && b.bottom >= box.top);
                continue;
            }
            const Pictures::Picture* p = pictures.Of(d.numbers[0]);
            if (!p || p->word.empty()) continue;
            const Point at = {d.numbers[2], d.numbers[3]};
            if (std::fabs(at.x - me.x) > 4 || at.y > me.y - 8 || at.y < me.y - 28) continue;
            s = {true, false, p->word, at};
            box = Box(d);
        }
        return s;
    }
    // The key code of a key's name as its picture letters it: a letter or a digit.
    static int32_t KeyNamed(const std::string& word) {
        if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0])))
            return std::toupper(static_cast<unsigned char>(word[0]));
        return -1;
    }
    void Shop() {
        using namespace script;
        CInstance* me = Me();
        if (!me || frame_ < waitUntil) return Hold({});
        const Point at = At(me);
        if (frame_ % 10 == 0 || grid.walls == 0) grid.Build();
        // The keepers and goods as drawn, and the doors with the frame of
        // their picture: the last one shows a door open.
        std::vector<Point> things;
        Point door;
        bool open = false;
        for (const gameharness::DrawCall& d : h.draws) {
            if (d.frame != frame_ - 1 || d.instance < 0 || d.function != "draw_self") continue;
            CInstance* i = InstanceHash::Find(d.instance);
            if (!i) continue;
            const int32_t object = i->objectIndex;
            // The engine's draws carry the sprite and frame; a Draw event's
            // own draw_self draws the instance's.
            const double sprite = d.numbers.empty() ? Get(i, var::sprite_index) : d.numbers[0];
            const double frame = d.numbers.size() > 1 ? d.numbers[1] : Get(i, var::image_index);
            if (object == kShopCrow || object == kShopGun || object == kShopIce) things.push_back(At(i));
            const Pictures::Picture* p = pictures.Of(sprite);
            if (object == kDoor && p && Ge(std::floor(frame), p->frames - 1)) {
                open = true;
                door = Middle(i);
            }
        }
        if (open && openAt < 0) {
            openAt = frame_;
            h.Report("door drawn open at " + std::to_string(frame_));
        }
        const Prompt prompt = PromptOver(at);
        if (prompt.shown) {
            const int32_t key = KeyNamed(prompt.word);
            h.Report("prompt '" + prompt.word + "' over " + Num(std::round(at.x)) + "," + Num(std::round(at.y)) +
                     " at " + std::to_string(frame_) + (open ? " door" : "") + (prompt.covered ? " covered" : ""));
            if (key < 0) return Hold({});
            Hold({});
            h.KeyDown(frame_ + 1, key);
            h.KeyUp(frame_ + 2, key);
            h.Report("pressed " + std::to_string(key) + " at " + std::to_string(frame_));
            waitUntil = frame_ + 30;
            return;
        }
        if (open) return Hold(Walk(at, door));
        // At a thing: a moment there for a prompt, then the next one; all
        // tried, the round again.
        if (goalSet && Distance(at, goal) < 40 && arrivedAt < 0) arrivedAt = frame_;
        const bool stuck = goalSet && frame_ - goalAt_ > 600;
        if (!goalSet || (arrivedAt >= 0 && frame_ - arrivedAt > 60) || stuck) {
            Point best;
            double bd = 1e18;
            for (const Point& t : things) {
                bool done = false;
                for (const Point& p : tried) done = done || Distance(p, t) < 4;
                if (!done && Distance(at, t) < bd) {
                    bd = Distance(at, t);
                    best = t;
                }
            }
            if (bd == 1e18) {
                tried.clear();
                return Hold({});
            }
            tried.push_back(best);
            goal = best;
            goalSet = true;
            goalAt_ = frame_;
            arrivedAt = -1;
            h.Report("walks to " + Num(std::round(best.x)) + "," + Num(std::round(best.y)) + " at " +
                     std::to_string(frame_));
        }
        Hold(Walk(at, goal));
    }
    // The movement keys toward the reachable place nearest `to`.
    std::vector<int32_t> Walk(Point me, Point to) {
        const std::vector<Point> path = grid.Path(me, to);
        if (path.empty()) return {};
        return KeysToward(me, path[std::min<size_t>(path.size() - 1, 2)]);
    }
    void Hold(std::vector<int32_t> keys) {
        std::sort(keys.begin(), keys.end());
        for (int32_t k : held)
            if (!std::binary_search(keys.begin(), keys.end(), k)) h.KeyUp(frame_ + 1, k);
        for (int32_t k : keys)
            if (!std::binary_search(held.begin(), held.end(), k)) h.KeyDown(frame_ + 1, k);
        held = keys;
    }
    int32_t goalAt_ = -1;
};

// A first start's story run by key presses: the bot plays the tutorial
// level; in its shop a person goes by the screen alone. At the crow, the
// one keeper of the tutorial's shop, the prompt over the player's head names
// E, the bound interact key, and nothing drawn after it covers it; E there
// trades the tutorial's artefact, after which the door is drawn open (never
// before); at the door the prompt names E again, and E takes the player out
// into the swamp's first level, the tutorial over. Enter is never pressed in
// the shop, and it all takes well under three minutes. In the swamp's
// first level the person fights by the screen: the shots hit, each hit taken
// shows and steps the lives counter down, and the run ends only with the
// last life.
TEST(GamePlayPaths, APersonLeavesTheTutorialShopByWhatTheScreenShows) {
    PersonInShop run;
    const int code = run.h.RunInChild(gametest::GeneratedDataFile(), 12000);
    EXPECT_EQ(code, 0) << run.h.output;
    const std::string& r = run.h.report;
    const auto lines = controllerstep::Lines(r);
    const int32_t shop = FrameOf(r, "shop at "), open = FrameOf(r, "door drawn open at "),
                  left = FrameOf(r, "left at ");
    ASSERT_GE(shop, 0) << r;
    EXPECT_EQ(lines.at("carried"), "1") << "the tutorial's artefact comes along";
    const std::vector<std::string> prompts = Reported(r, "prompt '"), presses = Reported(r, "pressed ");
    ASSERT_FALSE(prompts.empty()) << r;
    ASSERT_GE(presses.size(), 2u) << r;
    // Every prompt named E and showed whole; E is what the person pressed.
    for (const std::string& p : prompts) {
        EXPECT_EQ(p.substr(0, 2), "E'") << p;
        EXPECT_EQ(p.find("covered"), std::string::npos) << p;
    }
    for (const std::string& p : presses) EXPECT_EQ(p.substr(0, 3), "69 ") << p;
    // The first prompt came at the crow, before the door showed open; the
    // door opened after that press and the last prompt was at the door.
    const std::vector<std::string> walks = Reported(r, "walks to ");
    ASSERT_FALSE(walks.empty()) << r;
    EXPECT_EQ(prompts.front().find(" door"), std::string::npos) << r;
    const int32_t firstPress = std::stoi(presses.front().substr(presses.front().find(" at ") + 4));
    ASSERT_GT(open, firstPress) << r;
    EXPECT_NE(prompts.back().find(" door"), std::string::npos) << r;
    ASSERT_GT(left, open) << r;
    // Out into the swamp's first level, the tutorial done, in under three minutes.
    EXPECT_EQ(lines.at("next"), "0 0 0 tutorial 0");
    EXPECT_LT(left - shop, 3 * 60 * 60) << r;
    // There the person fights: the shots aimed by the drawn crosshair hit.
    ASSERT_TRUE(lines.count("hits given")) << r;
    EXPECT_GE(std::stoi(lines.at("hits given")), 1) << r;
    // Every hit the player takes shows: the flash, the damage number and the
    // blinking of a player who lives on, and the lives counter steps down.
    for (const std::string& hit : Reported(r, "hit ")) {
        const std::string after = hit.substr(hit.rfind(" to ") + 4), before = hit.substr(hit.find(" lives ") + 7);
        if (after.rfind("0|", 0) != 0) { EXPECT_NE(hit.find("= flash number blink"), std::string::npos) << hit; }
        EXPECT_NE(before.substr(0, before.find(" to ")), after) << hit;
    }
    // The run ends only when the lives are gone, never at the level's start.
    if (lines.count("level end after")) {
        const std::vector<std::string> hits = Reported(r, "hit ");
        ASSERT_FALSE(hits.empty()) << r;
        EXPECT_EQ(hits.back().substr(hits.back().rfind(" to ") + 4, 2), "0|") << r;
    }
    if (std::getenv("PERSON_TRACE")) std::printf("%s\n", r.c_str());
    std::printf("shop at %d, walks %zu (first to %s), prompts %zu, door open at %d, left at %d\n", shop, walks.size(),
                walks.front().c_str(), prompts.size(), open, left);
}

}  // namespace play_paths_test
