// Step tables for the input scripts through the generated game's real
// start-up: each step says which keys and mouse buttons are held (or
// clicked between the frames), what two
// virtual pads hold and whether they are plugged in, whether the window has
// the focus and whether the game is paused; the harness turns the changes
// between steps into key, button, pad and focus events, and a read in the
// controller's End Step of each step gives one line of what the script wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/runner/MainWindow.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace inputtest {

namespace var = game::var;

// Virtual key codes of the keys the tables use.
inline constexpr int32_t kEnter = 13, kEscape = 27, kSpace = 32;
inline constexpr int32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
inline constexpr int32_t kA = 65, kB = 66, kD = 68, kE = 69, kI = 73, kJ = 74, kK = 75, kL = 76, kQ = 81, kS = 83,
                         kV = 86, kW = 87, kX = 88;

// The XInput button bits.
inline constexpr uint16_t kPadUp = 0x1, kPadDown = 0x2, kPadLeft = 0x4, kPadRight = 0x8, kStart = 0x10;
inline constexpr uint16_t kBumperL = 0x100, kBumperR = 0x200;
inline constexpr uint16_t kFaceA = 0x1000, kFaceB = 0x2000, kFaceX = 0x4000, kFaceY = 0x8000;

// A pad's state: buttons, left stick, right stick (y positive up), triggers.
inline XInputPadState Pad(uint16_t buttons = 0, int16_t lx = 0, int16_t ly = 0, int16_t rx = 0, int16_t ry = 0,
                          uint8_t leftTrigger = 0, uint8_t rightTrigger = 0) {
    XInputPadState s;
    s.buttons = buttons;
    s.thumbLX = lx;
    s.thumbLY = ly;
    s.thumbRX = rx;
    s.thumbRY = ry;
    s.leftTrigger = leftTrigger;
    s.rightTrigger = rightTrigger;
    return s;
}

struct Step {
    std::vector<int32_t> keys = {};     // held in this step
    std::vector<int32_t> again = {};    // held before and let go and pressed again just before this step
    std::vector<int32_t> buttons = {};  // mouse buttons held (1 left, 2 right)
    std::vector<int32_t> clicks = {};   // mouse buttons pressed and let go again just before this step
    XInputPadState pads[2] = {};        // what pads 0 and 1 hold
    bool plugged[2] = {true, true};
    bool focus = true;
    double paused = 0;
    std::string expected = {};          // the line the read gives
};

// An axis to four digits: what the reads compare, clear of float noise.
inline std::string Num(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", d);
    return text;
}

// A value the script must overwrite reads as this when it did not.
inline constexpr double kUntouched = 7;

struct Output {
    const char* name;
    const VariableRefEntry* var;
};

// Sets every output of the instance to kUntouched before a read.
inline void Preset(int32_t instance, const std::vector<Output>& outputs) {
    for (const Output& o : outputs) script::SetOf(instance, *o.var, kUntouched);
}

// What the read wrote: "name=value" for each output not 0, "name kept" for
// one it left alone; the first `group` outputs, when all are left alone,
// as "<label> kept". A step that wrote only zeros reads "-".
inline std::string Line(int32_t instance, const std::vector<Output>& outputs, size_t group = 0,
                        const char* label = "") {
    std::string line;
    auto add = [&line](const std::string& text) { line += (line.empty() ? "" : " ") + text; };
    size_t first = 0;
    if (group > 0 && std::all_of(outputs.begin(), outputs.begin() + long(group), [instance](const Output& o) {
            return script::GetOf(instance, *o.var) == kUntouched;
        })) {
        add(std::string(label) + " kept");
        first = group;
    }
    for (size_t i = first; i < outputs.size(); ++i) {
        const double v = script::GetOf(instance, *outputs[i].var);
        if (v == kUntouched)
            add(std::string(outputs[i].name) + " kept");
        else if (v != 0)
            add(std::string(outputs[i].name) + "=" + Num(v));
    }
    return line.empty() ? "-" : line;
}

// Runs a script row as the instance, as a `with` block would.
inline void RunAs(CInstance* self, CInstance* other, int32_t instance, int32_t row) {
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, instance, [&] {
        script::Value r;
        script::Script(s, o, r, row);
    });
}

// The run: frame 1's End Step runs `setup`, step i is frame kFirst + i, whose
// End Step runs `read` after setting paused; each step's line is checked.
struct StepRun : settingsgame::SettingsRun {
    static constexpr int32_t kFirst = 3;
    std::vector<Step> steps;
    std::function<void(CInstance* controller, CInstance* other)> setup;
    std::function<std::string(CInstance* controller, CInstance* other, const Step&)> read;

    explicit StepRun(std::vector<Step> table) : steps(std::move(table)) {}

    void Schedule() {
        // Both pads in from the start.
        for (int32_t p = 0; p < 2; ++p) harness.PlugPad(0, p, true);
        Step before;
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& now = steps[i];
            const int32_t frame = kFirst + int32_t(i);
            auto has = [](const std::vector<int32_t>& list, int32_t k) {
                return std::find(list.begin(), list.end(), k) != list.end();
            };
            for (int32_t k : before.keys)
                if (!has(now.keys, k)) harness.KeyUp(frame, k);
            for (int32_t k : now.again) {
                harness.KeyUp(frame, k);
                harness.KeyDown(frame, k);
            }
            for (int32_t k : now.keys)
                if (!has(before.keys, k)) harness.KeyDown(frame, k);
            for (int32_t b : before.buttons)
                if (!has(now.buttons, b)) harness.MouseUp(frame, b);
            for (int32_t b : now.buttons)
                if (!has(before.buttons, b)) harness.MouseDown(frame, b);
            for (int32_t b : now.clicks) {
                harness.MouseDown(frame, b);
                harness.MouseUp(frame, b);
            }
            for (int32_t p = 0; p < 2; ++p) {
                harness.PadState(frame, p, now.pads[p]);
                if (now.plugged[p] != before.plugged[p]) harness.PlugPad(frame, p, now.plugged[p]);
            }
            if (now.focus != before.focus) harness.SetFocus(frame, now.focus);
            before = now;
        }
        each = [this](int32_t frame, CInstance* self, CInstance* other) {
            if (frame == 1 && setup) setup(self, other);
            const int32_t i = frame - kFirst;
            if (i < 0 || size_t(i) >= steps.size()) return;
            script::SetGlobal(var::paused, steps[size_t(i)].paused);
            harness.Report(read(self, other, steps[size_t(i)]));
        };
    }

    // Runs the table and checks each step's line.
    void Check() {
        Schedule();
        const std::string report = SettingsRun::Run(kFirst + int32_t(steps.size()) + 1);
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(report.substr(start, end - start));
        ASSERT_EQ(lines.size(), steps.size()) << report;
        for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(lines[i], steps[i].expected) << "step " << i;
    }
};

}  // namespace inputtest
