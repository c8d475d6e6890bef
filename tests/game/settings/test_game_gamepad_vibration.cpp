// Timed rumble through the real start-up of the generated game: the motors of
// virtual pads as the engine holds them, frame by frame, and o_vibration's
// timers.
#include "engine/input/Gamepad.h"
#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace gamepad_vibration {

using settingsgame::Num;
using settingsgame::SettingsRun;
namespace var = game::var;

constexpr int32_t kVibrationObject = game::object::o_vibration;

double Motor(int32_t pad, bool right = false) {
    const CGamepad* p = Gamepad_Get(pad);
    if (!p) return -1;
    return right ? p->VibrationRight() : p->VibrationLeft();
}

// Frames 0 .. frames-1 of pad 0's left and right motors, as "frame:left/right" when they change.
struct VibrationRun : SettingsRun {
    std::string motors;
    double last = -2;
    std::function<void(int32_t, CInstance*, CInstance*)> script;
    VibrationRun() {
        for (int32_t pad = 0; pad < 4; ++pad) harness.PlugPad(0, pad, true);
        each = [this](int32_t frame, CInstance* self, CInstance* other) {
            if (frame == 1) {
                script::SetGlobal(var::vibration, 1);
                script::BuiltinReal(self, other, game::builtin::instance_create_depth, 0, 0, 0, kVibrationObject);
                // The title logo's opening rumbles every pad on its own timeline: taken away, only the
                // test's calls reach the motors.
                script::Value r;
                script::Builtin(self, other, r, game::builtin::instance_destroy, double(game::object::o_logo));
            }
            if (script) script(frame, self, other);
            // What the frame left on the pad.
            const double left = Motor(0), right = Motor(0, true);
            if (left != last) motors += std::to_string(frame) + ":" + Num(left) + "/" + Num(right) + " ";
            last = left;
        };
        harness.beforeFrame = [this](int32_t frame) {
            if (frame == harness.Frames()) harness.Report(motors);
        };
    }
};

void Vibrate(CInstance* self, CInstance* other, double pad, double seconds) {
    script::Value r;
    script::Script(self, other, r, game::row::GamepadVibrate, pad, seconds);
}

// Both motors start at half strength at once; the timer holds seconds x 60
// nominal frames and falls by dtr each step; the motors stop in the first
// step that finds it at 0 or below, at any frame rate and while paused.
TEST(GameGamepadVibration, ARumbleStartsAtOnceAndStopsOnItsTimerAtAnyFrameRate) {
    struct Case {
        double seconds, dtr, paused;
        int32_t stopFrame;  // started in frame 1's End Step
    };
    for (const Case& c : {Case{0.25, 1, 0, 17}, Case{0.5, 2, 0, 17}, Case{0.3, 3, 0, 8}, Case{0.2, 0.5, 0, 26},
                          Case{1.8, 1, 0, 110}, Case{0.25, 1, 1, 17}}) {
        VibrationRun run;
        run.dtr = c.dtr;
        run.paused = c.paused;
        double counter = -1;
        run.script = [&](int32_t frame, CInstance* self, CInstance* other) {
            if (frame == 1) {
                Vibrate(self, other, 0, c.seconds);
                counter = script::GetOf(kVibrationObject, var::vibrate, 0);
                run.harness.Report("counter " + Num(counter));
            }
        };
        const std::string report = run.Run(c.stopFrame + 3);
        EXPECT_EQ(report, "counter " + Num(c.seconds * 60) + "\n" + "0:0/0 1:0.5/0.5 " + std::to_string(c.stopFrame) +
                              ":0/0 \n")
            << "seconds " << c.seconds << " dtr " << c.dtr << " paused " << c.paused;
    }
}

// A second call restarts the time with its own duration; switching the
// option off ends nothing; with the option off a call does nothing at all.
TEST(GameGamepadVibration, ACallRestartsTheTimeAndTheOptionGatesOnlyNewRumbles) {
    {
        VibrationRun run;
        run.script = [](int32_t frame, CInstance* self, CInstance* other) {
            if (frame == 1) Vibrate(self, other, 0, 1.0);
            if (frame == 5) Vibrate(self, other, 0, 0.25);  // 15 from here, not 60 - 4 + 15
            if (frame == 6) script::SetGlobal(var::vibration, 0);
        };
        EXPECT_EQ(run.Run(25), "0:0/0 1:0.5/0.5 21:0/0 \n");
    }
    {
        VibrationRun run;
        run.script = [](int32_t frame, CInstance* self, CInstance* other) {
            if (frame != 1) return;
            script::SetGlobal(var::vibration, 0);
            Vibrate(self, other, 0, 0.5);
        };
        EXPECT_EQ(run.Run(6), "0:0/0 \n");
    }
}

// Slots 0 to 11 are served; a pad outside them is ignored, where it would
// have started motors no step switches off.
TEST(GameGamepadVibration, PadsOutsideTheTwelveServedSlotsAreIgnored) {
    VibrationRun run;
    run.script = [&run](int32_t frame, CInstance* self, CInstance* other) {
        if (frame != 1) return;
        for (double pad : {11.0, 12.0, -1.0, 3.0}) Vibrate(self, other, pad, 0.1);
        std::string text = "timers";
        for (int32_t i = 0; i < 12; ++i) text += " " + Num(script::GetOf(kVibrationObject, var::vibrate, i));
        text += " max " + Num(script::GetOf(kVibrationObject, var::max_check)) + " pad3 " + Num(Motor(3));
        run.harness.Report(text);
    };
    EXPECT_EQ(run.Run(3), "timers 0 0 0 6 0 0 0 0 0 0 0 6 max 12 pad3 0.5\n0:0/0 \n");
}

}  // namespace gamepad_vibration
