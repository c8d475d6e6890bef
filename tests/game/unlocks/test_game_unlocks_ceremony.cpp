// The unlock ceremony: the lock, its sparks, circle, key and text. The lock
// is made by the real controller's alarm 6 from a message queued in
// end_unlocked, and the controller's next alarm 6 is what the vanishing lock
// hands back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerAlarmSupport.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/EventBindingSupport.h"
#include "tests/game/common/GameHarness.h"

namespace unlocks_ceremony {

namespace var = game::var;
using controllerstep::StepRun;

constexpr int32_t kSpark = game::object::o_unlock_lock_spark;
constexpr int32_t kKey = game::object::o_unlock_lock_key;
constexpr int32_t kCircle = game::object::o_unlock_lock_circle;
constexpr int32_t kLock = game::object::o_unlock_lock;
constexpr int32_t kText = game::object::o_unlock_lock_text;
constexpr int32_t kLockSprite = game::sprite::s_unlock_lock;

// Six decimals at most, without trailing zeros.
std::string Num(double d) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", std::fabs(d) < 5e-7 ? 0.0 : d);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// The ceremony's pieces step at the test's dtr too (the controller's step,
// where the run sets it, may come after theirs).
void HoldDtr(StepRun& run) {
    auto held = run.dtr;
    for (int32_t row : {game::event::o_unlock_lock_Step_0, game::event::o_unlock_lock_text_Step_0,
                        game::event::o_unlock_lock_spark_Step_0, game::event::o_unlock_lock_circle_Step_0,
                        game::event::o_unlock_lock_key_Step_0})
        run.harness.WatchEvent(row, [held](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
}

using gametest::First;

// A ceremony run through the real controller, the title logo taken away: the messages are queued as the
// unlock rules leave them, the controller's alarm 6 is armed in frame 2, and
// every step a line is noted when the lock or its text has changed (frames
// counted from the lock's creation), with the pieces' sounds, the shakes the
// lock starts and the sparks it makes.
struct Ceremony {
    StepRun run;
    std::shared_ptr<int32_t> made = std::make_shared<int32_t>(-1);  // the frame of the first lock
    std::shared_ptr<std::string> last = std::make_shared<std::string>();
    std::shared_ptr<double> lastShake = std::make_shared<double>(0);
    std::vector<std::string> messages;

    explicit Ceremony(double dtr, std::vector<std::string> queued) : messages(std::move(queued)) {
        *run.dtr = dtr;
        HoldDtr(run);
        // The shake a piece started, seen before the controller's shake lowers it.
        run.harness.WatchScript(game::row::ScreenShake, [this](CInstance*, CInstance*, int, ScriptValue**) {
            const double shake = script::GetGlobal(var::ss_amp);
            if (*made >= 0 && shake > *lastShake + 1e-6)
                run.harness.Report(Rel(run.harness.FramesStarted() - 1) + ": shake " + Num(shake) + " " +
                                   Num(script::GetGlobal(var::ss_f)));
            *lastShake = shake;
        });
        auto madeAt = made;
        run.harness.WatchEvent(game::event::o_unlock_lock_Create_0, [this, madeAt](CInstance*, CInstance*) {
            const int32_t now = run.harness.FramesStarted() - 1;
            if (*madeAt < 0) *madeAt = now;
            run.harness.Report(Rel(now) + ": lock made, " + Num(alarmtest::UnlockedCount()) + " waiting");
        });
        run.harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 3) return;
            const double sound = ScriptValue_ToReal(*args[0]);
            if (sound < game::sound::snd_unlock_lock || sound > game::sound::snd_unlock_lock_alarm1) return;
            run.harness.Report(Rel(run.harness.FramesStarted() - 1) + ": sound " + Num(sound) + ", " +
                               Num(ScriptValue_ToReal(*args[1])) + ", " + Num(ScriptValue_ToReal(*args[2])));
        });
        run.harness.At(2, [this] {
            // The title logo's opening shakes the screen and, through the menu stone it sends off,
            // shakes it again: taken away, every shake seen is the ceremony's or the controller's.
            CInstance* c = controllerstep::Controller();
            script::Value r;
            script::Builtin(c, c, r, game::builtin::instance_destroy, game::object::o_logo);
            alarmtest::SetUnlocked(messages);
            alarmtest::SetCtl(var::delta_alarm, 1, 6);
        });
        run.afterStep = [this](int32_t frame, CInstance* controller) { Sample(frame, controller); };
    }

    std::string Rel(int32_t frame) const { return *made < 0 ? "?" : "+" + std::to_string(frame - *made); }

    void Sample(int32_t frame, CInstance* controller) {
        using script::Get;
        if (*made < 0) return;
        std::string line;
        if (CInstance* lock = First(kLock)) {
            line += "lock " + Num(Get(lock, var::stage)) + " size " + Num(Get(lock, var::size)) + " scale " +
                    Num(Get(lock, var::image_xscale)) + "," + Num(Get(lock, var::image_yscale)) + " frame " +
                    Num(Get(lock, var::image_index)) + " alpha " + Num(Get(lock, var::image_alpha));
        } else {
            line += "no lock, alarm 6 at " + Num(Get(controller, var::delta_alarm, 6));
        }
        if (CInstance* text = First(kText))
            line += "; text " + Num(Get(text, var::stage)) + " y+" + Num(text->y - Get(text, var::start_y)) +
                    " alpha " + Num(Get(text, var::text_alpha));
        if (line != *last) run.harness.Report(Rel(frame) + ": " + line);
        *last = line;
    }
};

// A lock's whole life at dtr 1, made with `waiting` messages in the list,
// to the step after it is gone: three steps to 1.2, two to settle, 0.7 s,
// the squash over two steps up and four back, 4 s, eight steps to 1.3 and
// six to nothing; the text drops in seven steps, rises in four and fades in
// ten.
std::string OneLockAtDtrOne(int32_t waiting) {
    const std::string sq = " frame 1 alpha 1";
    return "+0: lock made, " + std::to_string(waiting) + " waiting\n"
        "+0: sound 400, 12, -1\n"
        "+1: lock 0 size 0.6 scale 0.6,0.6 frame 0 alpha 1\n"
        "+2: lock 0 size 1 scale 1,1 frame 0 alpha 1\n"
        "+3: shake 2 0.2\n"
        "+3: lock 1 size 1.2 scale 1.2,1.2 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+4: lock 1 size 1.1 scale 1.1,1.1 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+5: lock 2 size 1 scale 1,1 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+46: sound 401, 12, -1\n"
        "+47: lock 2 size 1.1 scale 0.9,1.2 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+48: shake 3 0.2\n"
        "+48: lock 3 size 1.2 scale 0.8,1.4" + sq + "; text 0 y+8 alpha 0.2\n"
        "+49: lock 3 size 1.15 scale 0.85,1.3" + sq + "; text 0 y+16 alpha 0.4\n"
        "+50: lock 3 size 1.1 scale 0.9,1.2" + sq + "; text 0 y+24 alpha 0.6\n"
        "+51: lock 3 size 1.05 scale 0.95,1.1" + sq + "; text 0 y+32 alpha 0.8\n"
        "+52: lock 4 size 1 scale 1,1" + sq + "; text 0 y+40 alpha 1\n"
        "+53: lock 4 size 1 scale 1,1" + sq + "; text 0 y+48 alpha 1\n"
        "+54: lock 4 size 1 scale 1,1" + sq + "; text 1 y+50 alpha 1\n"
        "+55: lock 4 size 1 scale 1,1" + sq + "; text 1 y+47 alpha 1\n"
        "+56: lock 4 size 1 scale 1,1" + sq + "; text 1 y+44 alpha 1\n"
        "+57: lock 4 size 1 scale 1,1" + sq + "; text 1 y+41 alpha 1\n"
        "+58: lock 4 size 1 scale 1,1" + sq + "; text 2 y+40 alpha 1\n"
        "+291: sound 402, 12, -1\n"
        "+292: lock 4 size 1.04 scale 1.04,1.04" + sq + "; text 2 y+40 alpha 0.9\n"
        "+293: lock 4 size 1.08 scale 1.08,1.08" + sq + "; text 2 y+40 alpha 0.8\n"
        "+294: lock 4 size 1.12 scale 1.12,1.12" + sq + "; text 2 y+40 alpha 0.7\n"
        "+295: lock 4 size 1.16 scale 1.16,1.16" + sq + "; text 2 y+40 alpha 0.6\n"
        "+296: lock 4 size 1.2 scale 1.2,1.2" + sq + "; text 2 y+40 alpha 0.5\n"
        "+297: lock 4 size 1.24 scale 1.24,1.24" + sq + "; text 2 y+40 alpha 0.4\n"
        "+298: lock 4 size 1.28 scale 1.28,1.28" + sq + "; text 2 y+40 alpha 0.3\n"
        "+299: lock 5 size 1.3 scale 1.3,1.3" + sq + "; text 2 y+40 alpha 0.2\n"
        "+300: lock 5 size 1.1 scale 1.1,1.1" + sq + "; text 2 y+40 alpha 0.1\n"
        "+301: lock 5 size 0.9 scale 0.9,0.9 frame 1 alpha 0.9\n"
        "+302: lock 5 size 0.7 scale 0.7,0.7 frame 1 alpha 0.7\n"
        "+303: lock 5 size 0.5 scale 0.5,0.5 frame 1 alpha 0.5\n"
        "+304: lock 5 size 0.3 scale 0.3,0.3 frame 1 alpha 0.3\n"
        "+305: lock 5 size 0.1 scale 0.1,0.1 frame 1 alpha 0.1\n"
        "+306: no lock, alarm 6 at 12\n";
}

// The controller's alarm 6 counting down the round(0.2 s) after the lock
// at dtr 1 is gone, to its last step.
std::string AlarmSixCountdown() {
    std::string lines;
    for (int32_t k = 1; k <= 11; ++k)
        lines += "+" + std::to_string(306 + k) + ": no lock, alarm 6 at " + std::to_string(12 - k) + "\n";
    return lines;
}

// At dtr 1 one lock runs through every stage, and the controller gets the
// next message round(0.2 s) later.
TEST(UnlockCeremony, OneMessageRunsThroughEveryStageAndHandsTheNextToTheControllerAtDtrOne) {
    Ceremony c(1, {"The title egg##unlocked", "second"});
    // The second lock comes 12 steps after the first is gone.
    c.run.harness.At(330, [&c] { c.run.harness.FinishAfterThisFrame(); });
    const std::string report = c.run.Run(340);
    // The controller's alarm counts down and makes the second lock.
    const std::string expected = OneLockAtDtrOne(2) + AlarmSixCountdown() +
                                 "+317: lock made, 1 waiting\n+317: sound 400, 12, -1\n"
                                 "+318: lock 0 size 0.6 scale 0.6,0.6 frame 0 alpha 1\n";
    // What follows the second lock's first step is the same again.
    EXPECT_EQ(report.substr(0, expected.size()), expected);
}

// At dtr 3 every stage still ends on its bound: one step to 1.2 and one to
// settle, 14 steps for 0.7 s, 80 for 4 s, and the text drops in three steps,
// rises in two and fades in four.
TEST(UnlockCeremony, AtDtrThreeEachStageEndsOnItsBoundInFewerSteps) {
    Ceremony c(3, {"fast", "then the last"});
    c.run.harness.At(130, [&c] { c.run.harness.FinishAfterThisFrame(); });
    const std::string report = c.run.Run(140);
    const std::string sq = " frame 1 alpha 1";
    const std::string expected =
        "+0: lock made, 2 waiting\n"
        "+0: sound 400, 12, -1\n"
        "+1: shake 2 0.2\n"
        "+1: lock 1 size 1.2 scale 1.2,1.2 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+2: lock 2 size 1 scale 1,1 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+15: sound 401, 12, -1\n"
        "+16: shake 3 0.2\n"
        "+16: lock 3 size 1.2 scale 0.8,1.4" + sq + "; text 0 y+24 alpha 0.6\n"
        "+17: lock 3 size 1.05 scale 0.95,1.1" + sq + "; text 0 y+48 alpha 1\n"
        "+18: lock 4 size 1 scale 1,1" + sq + "; text 1 y+50 alpha 1\n"
        "+19: lock 4 size 1 scale 1,1" + sq + "; text 1 y+41 alpha 1\n"
        "+20: lock 4 size 1 scale 1,1" + sq + "; text 2 y+40 alpha 1\n"
        "+97: sound 402, 12, -1\n"
        "+98: lock 4 size 1.12 scale 1.12,1.12" + sq + "; text 2 y+40 alpha 0.7\n"
        "+99: lock 4 size 1.24 scale 1.24,1.24" + sq + "; text 2 y+40 alpha 0.4\n"
        "+100: lock 5 size 1.3 scale 1.3,1.3" + sq + "; text 2 y+40 alpha 0.1\n"
        "+101: lock 5 size 0.7 scale 0.7,0.7 frame 1 alpha 0.7\n"
        "+102: lock 5 size 0.1 scale 0.1,0.1 frame 1 alpha 0.1\n"
        "+103: no lock, alarm 6 at 12\n";
    EXPECT_EQ(report.substr(0, expected.size()), expected);
    // The controller's next alarm 6, four steps later, makes the last lock.
    const std::string next = "+104: no lock, alarm 6 at 9\n+105: no lock, alarm 6 at 6\n"
                             "+106: no lock, alarm 6 at 3\n+106: lock made, 1 waiting\n";
    EXPECT_EQ(report.substr(expected.size(), next.size()), next);
}

// The run's last unlock goes the way every lock goes: sound 402 four
// seconds after it came to rest, the swell and the vanishing; then the
// controller's alarm 6 finds the list empty and turns from the unlocks to
// the scores, with the thud and the shake, and makes no other lock.
TEST(UnlockCeremony, TheLastMessageVanishesByItselfAndTheScoresFollowWithTheirShake) {
    Ceremony c(1, {"the only one"});
    c.run.harness.WatchScript(game::row::PlaySound, [&c](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc > 0 && ScriptValue_ToReal(*args[0]) == game::sound::snd_main_controller_alarms_thud)
            c.run.harness.Report(c.Rel(c.run.harness.FramesStarted() - 1) + ": thud");
    });
    c.run.harness.At(2, [] {
        script::SetGlobal(var::show_unlocks, 1);
        script::SetGlobal(var::show_scores, 0);
    });
    // The panels in the alarm's last step and in the next.
    c.run.afterStep = [&c](int32_t frame, CInstance* controller) {
        c.Sample(frame, controller);
        if (*c.made >= 0 && (frame - *c.made == 317 || frame - *c.made == 318))
            c.run.harness.Report(c.Rel(frame) + ": unlocks " + Num(script::GetGlobal(var::show_unlocks)) +
                                 " scores " + Num(script::GetGlobal(var::show_scores)));
    };
    c.run.harness.At(360, [&c] { c.run.harness.FinishAfterThisFrame(); });
    // The alarm runs out after the step of +317; the shake is seen in the
    // next. Nothing more: no other lock.
    EXPECT_EQ(c.run.Run(370), OneLockAtDtrOne(1) + AlarmSixCountdown() +
                                  "+317: unlocks 1 scores 0\n+317: thud\n+318: shake 4 0.2\n"
                                  "+318: no lock, alarm 6 at 0\n+318: unlocks 0 scores 1\n");
}

// While paused nothing of the ceremony moves and its alarm waits: five paused
// steps while it grows and five while the lock waits to open put the opening
// ten steps later; the sparks and the text hold still while paused too.
TEST(UnlockCeremony, WhilePausedTheLockItsTextAndItsSparksAreFrozen) {
    Ceremony c(1, {"held"});
    auto frozen = std::make_shared<std::string>();
    const auto paused = [](bool on) { script::SetGlobal(var::paused, on ? 1 : 0); };
    c.run.before = [&c, paused, frozen](int32_t frame) {
        if (*c.made < 0) return;
        const int32_t rel = frame - *c.made;
        if (rel == 2 || rel == 25 || rel == 62) paused(true);
        if (rel == 7 || rel == 30 || rel == 67) paused(false);
        // In the third window: the sparks and the text as they stood.
        if (rel >= 62 && rel <= 67) {
            std::string now;
            for (int32_t id : gameharness::LiveInstances(kSpark)) {
                CInstance* s = InstanceHash::Find(id);
                now += Num(s->x) + "," + Num(s->y) + "," + Num(script::Get(s, var::size)) + "," +
                       Num(script::Get(s, var::image_angle)) + " ";
            }
            if (CInstance* t = First(kText)) now += "text " + Num(t->y);
            if (rel == 62) *frozen = now;
            else if (now != *frozen) c.run.harness.Report("moved while paused before +" + std::to_string(rel));
            if (rel == 62 && now.find("text") == std::string::npos) c.run.harness.Report("no text to hold");
        }
    };
    c.run.harness.At(90, [&c] { c.run.harness.FinishAfterThisFrame(); });
    const std::string report = c.run.Run(100);
    const std::string sq = " frame 1 alpha 1";
    const std::string expected =
        "+0: lock made, 1 waiting\n"
        "+0: sound 400, 12, -1\n"
        "+1: lock 0 size 0.6 scale 0.6,0.6 frame 0 alpha 1\n"
        "+7: lock 0 size 1 scale 1,1 frame 0 alpha 1\n"
        "+8: shake 2 0.2\n"
        "+8: lock 1 size 1.2 scale 1.2,1.2 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+9: lock 1 size 1.1 scale 1.1,1.1 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+10: lock 2 size 1 scale 1,1 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+56: sound 401, 12, -1\n"
        "+57: lock 2 size 1.1 scale 0.9,1.2 frame 0 alpha 1; text 0 y+0 alpha 0\n"
        "+58: shake 3 0.2\n"
        "+58: lock 3 size 1.2 scale 0.8,1.4" + sq + "; text 0 y+8 alpha 0.2\n"
        "+59: lock 3 size 1.15 scale 0.85,1.3" + sq + "; text 0 y+16 alpha 0.4\n"
        "+60: lock 3 size 1.1 scale 0.9,1.2" + sq + "; text 0 y+24 alpha 0.6\n"
        "+61: lock 3 size 1.05 scale 0.95,1.1" + sq + "; text 0 y+32 alpha 0.8\n"
        "+67: lock 4 size 1 scale 1,1" + sq + "; text 0 y+40 alpha 1\n";
    EXPECT_EQ(report.substr(0, expected.size()), expected);
    EXPECT_EQ(report.find("moved while paused"), std::string::npos) << report;
    EXPECT_EQ(report.find("no text to hold"), std::string::npos) << report;
}

// The opening makes ten sparks one depth in front of the lock, round
// (x + 24, y - 40) within 3 and 5 pixels, each with its size, turn, speed and
// shrink drawn from their ranges; the text is drawn through its 544 x 40
// surface: nothing but the surface on its first frame, then the message in
// black at (272, 2) under white at (272, 1), centred, in font_menu, 1000 wide,
// and the surface 272 to the left of the text; the lock draws its own sprite.
TEST(UnlockCeremony, TheSparksAndTheDrawnTextAndLock) {
    Ceremony c(1, {"Title egg##unlocked"});
    auto textId = std::make_shared<int32_t>(-4);
    c.run.harness.WatchEvent(game::event::o_unlock_lock_text_Create_0, [textId](CInstance* self, CInstance*) {
        *textId = self->id;
    });
    c.run.before = [&c, textId](int32_t frame) {
        if (*c.made < 0) return;
        const int32_t rel = frame - *c.made;
        if (rel == 49) {
            // Made in the lock's step of +48, they have not stepped yet.
            const std::vector<int32_t> sparks = gameharness::LiveInstances(kSpark);
            std::string bad;
            for (int32_t id : sparks) {
                CInstance* s = InstanceHash::Find(id);
                const double rot = script::Get(s, var::rot), size = script::Get(s, var::size);
                const double spd = script::Get(s, var::spd), down = script::Get(s, var::scale_down);
                const double angle = script::Get(s, var::image_angle), dir = script::Get(s, var::dir);
                if (s->depth != -14999) bad += " depth " + Num(s->depth);
                if (size < 0.8 || size > 1) bad += " size " + Num(size);
                if (!(rot == -3 || rot == -2 || rot == 2 || rot == 3)) bad += " rot " + Num(rot);
                if (down < 0.03 || down > 0.06) bad += " shrink " + Num(down);
                if (spd < 1 || spd > 5) bad += " speed " + Num(spd);
                if (angle != std::floor(angle) || angle < 0 || angle > 359) bad += " angle " + Num(angle);
                if (dir != std::floor(dir) || dir < 0 || dir > 359) bad += " dir " + Num(dir);
                const double dx = s->x - 296, dy = s->y - 143;
                if (dx != std::floor(dx) || std::fabs(dx) > 3 || dy != std::floor(dy) || std::fabs(dy) > 5)
                    bad += " at " + Num(s->x) + "," + Num(s->y);
            }
            c.run.harness.Report("sparks " + std::to_string(sparks.size()) + bad);
        }
        if (rel == 50) {
            // The draws of frames +3 (the text's first) and +49.
            std::string lines;
            for (const gameharness::DrawCall& d : c.run.harness.draws) {
                const int32_t at = d.frame - *c.made;
                if ((at != 3 && at != 49) || (d.instance != *textId && d.instance < 100000)) continue;
                CInstance* lock = nullptr;
                if (d.instance != *textId) {
                    lock = InstanceHash::Find(d.instance);
                    if (!lock || lock->objectIndex != kLock) continue;
                }
                std::string line = "+" + std::to_string(at) + " " + d.function;
                const double lh = script::GetGlobal(var::font_small_lh);
                for (size_t k = 0; k < d.numbers.size(); ++k)
                    if (d.function == "draw_text_ext" && k == 2 && d.numbers[k] == lh) line += " LH";
                    else if (d.function == "draw_surface" && k == 0 && First(kText) &&
                             d.numbers[k] == script::Get(First(kText), var::text_surf))
                        line += " text_surf";
                    else line += " " + Num(d.numbers[k]);
                if (!d.text.empty()) line += " \"" + d.text + "\"";
                if (d.function == "draw_text_ext")
                    line += " colour " + Num(d.colour) + " alpha " + Num(d.alpha) + " halign " + Num(d.halign) +
                            " valign " + Num(d.valign) +
                            (d.font == script::GetGlobal(var::font_menu) ? " font_menu" : " other font");
                c.run.harness.Report(line);
            }
        }
    };
    c.run.harness.At(52, [&c] { c.run.harness.FinishAfterThisFrame(); });
    const std::string report = c.run.Run(60);
    EXPECT_NE(report.find("sparks 10\n"), std::string::npos) << report;
    // The surface made on the first frame and drawn from the next.
    const size_t first = report.find("+3 draw_clear_alpha 16777215 0\n+3 draw_self " + std::to_string(kLockSprite) +
                                     " 0 272 183 1.2 1.2 0 16777215 1\n+49 ");
    EXPECT_NE(first, std::string::npos) << report;
    const size_t from = report.find("+49 ");
    ASSERT_NE(from, std::string::npos) << report;
    const std::string drawn = report.substr(from);
    EXPECT_NE(drawn.find("+49 draw_self " + std::to_string(kLockSprite) + " 1 272 183 0.85 1.3 0 16777215 1\n"),
              std::string::npos)
        << drawn;
    const size_t clear = drawn.find("+49 draw_clear_alpha 16777215 0\n");
    ASSERT_NE(clear, std::string::npos) << drawn;
    const std::string text = drawn.substr(clear);
    // The text's y: 6 above the lock's, dropped 16 pixels.
    EXPECT_EQ(text.substr(0, text.find("+49 draw_self")), "+49 draw_clear_alpha 16777215 0\n"
              "+49 draw_text_ext 272 2 LH 1000 \"Title egg\r\n\r\nunlocked\" colour 0 alpha 0.4 halign 1 valign 0 font_menu\n"
              "+49 draw_text_ext 272 1 LH 1000 \"Title egg\r\n\r\nunlocked\" colour 16777215 alpha 0.4 halign 1 valign 0 font_menu\n"
              "+49 draw_surface text_surf 0 193\n");
}

// The six objects' events: each runs its one script under line 2 of its
// event function, none is a pre-create (each takes its parents' events); the
// background has none of its own.
TEST(UnlockCeremonyEventRows, EachObjectsEventsRunTheirOneScript) {
    const std::vector<eventbinding::Binding> bindings = {
        {"o_unlock_lock_spark", {{"Create_0", "UnlockLockSparkCreate"}, {"Step_0", "UnlockLockSpark"}}},
        {"o_unlock_lock_key", {{"Create_0", "UnlockLockKeyCreate"}, {"Step_0", "UnlockLockKey"}}},
        {"o_unlock_lock_circle",
         {{"Create_0", "UnlockLockCircleCreate"}, {"Step_0", "UnlockLockCircle"}, {"Draw_0", "UnlockLockCircleDraw"}}},
        {"o_unlock_lock",
         {{"Create_0", "UnlockLockCreate"}, {"Alarm_0", "UnlockLockAlarm0"}, {"Alarm_1", "UnlockLockAlarm1"},
          {"Step_0", "UnlockLock"}}},
        {"o_unlock_lock_text",
         {{"Create_0", "UnlockLockTextCreate"}, {"Destroy_0", "UnlockLockTextDestroy"},
          {"Step_0", "UnlockLockText"}, {"Draw_0", "UnlockLockTextDraw"}}},
        {"o_unlock_lock_bg", {}},
    };
    size_t functions = 0;
    const std::string expected = eventbinding::ExpectedLines(bindings, &functions);
    EXPECT_EQ(eventbinding::RunAll(bindings, [](CInstance*) {}), expected);
    EXPECT_EQ(functions, 15u);
}

// Pieces nothing in the game places, made by the test (frame 3, stepping
// from frame 3 on): a circle grows by 5 a step to its radius, drifts slowing
// by 0.97 a step while it shrinks, is drawn as a filled dark disc, and as it
// vanishes adds 1 to its owner's circle_spawn, while one owned by nobody
// touches nothing; a key only holds with the pause; a spark moves by its
// speed, turns by rot a step whatever the dtr, slows by 0.88 a step and
// vanishes once its size would reach 0.1.
struct PieceCase {
    double dtr;
    std::string expected;
};

TEST(UnlockCeremonyPieces, CircleKeyAndSparkMadeByHand) {
    // Frames 5 and 6 are paused: nothing moves, and the key holds.
    const PieceCase cases[] = {
        {1,
         "3: circle r 5 x 100; spark 105 angle 12 speed 4.4 size 0.95; key 0\n"
         "4: circle r 10 x 100; spark 109.4 angle 14 speed 3.872 size 0.9; key 0\n"
         "5: circle r 10 x 100; spark 109.4 angle 14 speed 3.872 size 0.9; key 1\n"
         "6: circle r 10 x 100; spark 109.4 angle 14 speed 3.872 size 0.9; key 1\n"
         "7: circle r 15 x 100; spark 113.272 angle 16 speed 3.40736 size 0.85; key 0\n"
         "8: circle r 18 x 100; spark 116.679 angle 18 speed 2.998477 size 0.8; key 0\n"
         "9: circle r 12 x 101; spark 119.678 angle 20 speed 2.63866 size 0.75; key 0\n"},
        {3,
         "3: circle r 15 x 100; spark 115 angle 12 speed 3.40736 size 0.85; key 0\n"
         "4: circle r 18 x 100; spark 125.222 angle 14 speed 2.32202 size 0.7; key 0\n"
         "5: circle r 18 x 100; spark 125.222 angle 14 speed 2.32202 size 0.7; key 1\n"
         "6: circle r 18 x 100; spark 125.222 angle 14 speed 2.32202 size 0.7; key 1\n"
         "7: circle gone, owner 16, orphan gone, other 15; spark 132.188 angle 16 speed 1.582392 size 0.55; key 0\n"
         "8: circle gone, owner 16, orphan gone, other 15; spark 136.935 angle 18 speed 1.078356 size 0.4; key 0\n"
         "9: circle gone, owner 16, orphan gone, other 15; spark 140.17 angle 20 speed 0.734869 size 0.25; key 0\n"},
    };
    for (const PieceCase& pc : cases) {
        SCOPED_TRACE("dtr " + Num(pc.dtr));
        StepRun run;
        *run.dtr = pc.dtr;
        HoldDtr(run);
        auto ids = std::make_shared<std::vector<int32_t>>();
        auto drawn = std::make_shared<std::string>();
        run.harness.At(3, [ids] {
            CInstance* c = controllerstep::Controller();
            const auto make = [c](double x, double y, int32_t object) {
                return InstanceHash::Find(
                    int32_t(script::BuiltinReal(c, c, game::builtin::instance_create_depth, x, y, 0, object)));
            };
            // The circle: radius 18, going right at speed 1, losing 6 a step.
            CInstance* circle = make(100, 100, kCircle);
            script::Set(circle, var::max_radius, 18);
            script::Set(circle, var::dir, 0);
            script::Set(circle, var::spd, 1);
            script::Set(circle, var::scale_down, 6);
            // Its owner, and an instance an orphan circle must leave alone.
            CInstance* owner = make(0, 0, kKey);
            script::Set(owner, var::circle_spawn, 15);
            CInstance* bystander = make(0, 0, kKey);
            script::Set(bystander, var::circle_spawn, 15);
            script::Set(circle, var::owner, owner->id);
            CInstance* orphan = make(50, 50, kCircle);
            script::Set(orphan, var::max_radius, 1);
            script::Set(orphan, var::scale_down, 100);
            CInstance* key = make(10, 10, kKey);
            CInstance* spark = make(100, 100, kSpark);
            script::Set(spark, var::dir, 0);
            script::Set(spark, var::spd, 5);
            script::Set(spark, var::size, 1);
            script::Set(spark, var::scale_down, 0.05);
            script::Set(spark, var::rot, 2);
            script::Set(spark, var::image_angle, 10);
            *ids = {circle->id, owner->id, bystander->id, orphan->id, key->id, spark->id};
        });
        // The key is held in frames 5 and 6.
        run.harness.At(5, [] { script::SetGlobal(var::paused, 1); });
        run.harness.At(7, [] { script::SetGlobal(var::paused, 0); });
        run.afterStep = [&run, ids, drawn](int32_t frame, CInstance*) {
            if (ids->empty() || frame > 9) return;
            using script::Get;
            std::string line = std::to_string(frame) + ": ";
            CInstance* circle = eventbinding::Live((*ids)[0]);
            if (circle) {
                line += "circle r " + Num(Get(circle, var::radius)) + " x " + Num(circle->x);
            } else {
                line += "circle gone, owner " + Num(Get(InstanceHash::Find((*ids)[1]), var::circle_spawn)) +
                        (eventbinding::Live((*ids)[3]) ? ", orphan here" : ", orphan gone") + ", other " +
                        Num(Get(InstanceHash::Find((*ids)[2]), var::circle_spawn));
            }
            if (CInstance* spark = eventbinding::Live((*ids)[5]))
                line += "; spark " + Num(std::round(double(spark->x) * 1000) / 1000) + " angle " + Num(Get(spark, var::image_angle)) + " speed " +
                        Num(Get(spark, var::spd)) + " size " + Num(Get(spark, var::image_xscale));
            line += "; key " + Num(Get(InstanceHash::Find((*ids)[4]), var::pause_started));
            run.harness.Report(line);
            if (drawn->empty())
                for (const gameharness::DrawCall& d : run.harness.draws)
                    if (d.instance == (*ids)[0] && d.function == "draw_circle_color") {
                        *drawn = "disc";
                        for (double n : d.numbers) *drawn += " " + Num(n);
                        run.harness.Report(*drawn);
                    }
        };
        run.harness.At(12, [&run] { run.harness.FinishAfterThisFrame(); });
        const std::string report = run.Run(14);
        // The first draw comes after the first step (radius 5, or 15 at dtr 3).
        const std::string disc = "disc 100 100 " + std::string(pc.dtr == 1 ? "5" : "15") + " 3675686 3675686 0\n";
        const size_t at = report.find(disc);
        ASSERT_NE(at, std::string::npos) << report;
        EXPECT_EQ(report.substr(0, at) + report.substr(at + disc.size()), pc.expected);
    }
}

}  // namespace unlocks_ceremony
