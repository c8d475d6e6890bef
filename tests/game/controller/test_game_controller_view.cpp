// What the controller shows through the real start-up: room 0's height and
// view 0's look-at from the scroll position and the shake; the Post-Draw's drawing of the application surface at the display offset
// and scale; the cursor lock through the game's extension package; and the
// screenshot an overlay request saves, named by the date and a counter, in
// a save area of the test's own.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/object/Instance.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/MainWindow.h"
#include "engine/runstate/CommonServices.h"
#include "engine/system/WindowState.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"

namespace controller_view {

using namespace controllerstep;

// ---------------------------------------------------------------------------
// Room height and view

struct ViewCase {
    double height, yview, option, shakeX, shakeY;
    double eyeX, eyeY;  // where the view looks
};

TEST(GameControllerView, TheRoomHeightAndViewFollowTheScrollAndTheShake) {
    const ViewCase cases[] = {
        {876, 167, 0, 0, 0, 272, 167},    {876, 437, 0, 3, -2, 272, 437},  {1200, 300, 1, 3, -2, 275, 298},
        {540, 135, 1, -1, 1, 271, 136},   {540, 135, 1, 0, 0, 272, 135},   {876, 12.5, 0, 9, 9, 272, 12.5},
    };
    StepRun run;
    const int32_t first = 3;
    run.before = [&](int32_t frame) {
        const int32_t n = frame - first;
        if (n < 0 || n >= int32_t(std::size(cases))) return;
        CInstance* self = Controller();
        script::Set(self, var::game_room_height, cases[n].height);
        script::Set(self, var::game_room_yview, cases[n].yview);
        script::SetGlobal(var::screen_shake, cases[n].option);
        // No request: the offsets stay as set.
        script::SetGlobal(var::ss_amp, 0);
        script::Set(self, var::screen_shake_x, cases[n].shakeX);
        script::Set(self, var::screen_shake_y, cases[n].shakeY);
    };
    run.afterStep = [&](int32_t frame, CInstance* self) {
        const int32_t n = frame - first;
        if (n < 0 || n >= int32_t(std::size(cases))) return;
        const ViewCase& c = cases[n];
        const double eyeX = c.option == 1 ? 272 : c.eyeX, eyeY = c.option == 1 ? c.yview : c.eyeY;
        script::Value view, lookAt;
        const double camera = script::Get(self, var::view_camera, 0);
        CallValue(self, "camera_get_view_mat", {camera}, view);
        CallValue(self, "matrix_build_lookat", {eyeX, eyeY, -10, eyeX, eyeY, 0, 0, 1, 0}, lookAt);
        const Room* room = Room_Get(0);
        run.harness.Report("height " + Num(room ? room->height : -1) + (Matrix(view) == Matrix(lookAt) ? " at " : " not at ") +
                           Num(eyeX) + "," + Num(eyeY) + ": " + Matrix(view));
    };
    const std::string report = run.Run(first + int32_t(std::size(cases)) + 1);
    // The shake script puts the offsets of a finished shake to 0 before the
    // view is set, so with the option on the view looks at the scroll position.
    std::string expected;
    for (const ViewCase& c : cases) {
        const double eyeX = c.option == 1 ? 272 : c.eyeX, eyeY = c.option == 1 ? c.yview : c.eyeY;
        expected += "height " + Num(c.height) + " at " + Num(eyeX) + "," + Num(eyeY) + ": ";
        expected += "1 0 0 0 0 1 0 0 0 0 1 0 " + Num(-eyeX) + " " + Num(-eyeY) + " 10 1\n";
    }
    EXPECT_EQ(report, expected);
}

// With the option on and a shake running, the view looks at the scroll
// position moved by the offsets the shake drew in the same step.
TEST(GameControllerView, AShakingViewIsMovedByTheOffsets) {
    StepRun run;
    run.harness.SetSeed(99);
    run.before = [](int32_t frame) {
        if (frame != 3) return;
        script::Set(Controller(), var::game_room_yview, 400);
        script::SetGlobal(var::screen_shake, 1);
        script::SetGlobal(var::ss_amp, 30);
        script::SetGlobal(var::ss_f, 1);
    };
    run.afterStep = [&run](int32_t frame, CInstance* self) {
        if (frame < 3 || frame >= 13) return;
        const double x = 272 + script::Get(self, var::screen_shake_x), y = 400 + script::Get(self, var::screen_shake_y);
        script::Value view, lookAt;
        CallValue(self, "camera_get_view_mat", {script::Get(self, var::view_camera, 0)}, view);
        CallValue(self, "matrix_build_lookat", {x, y, -10, x, y, 0, 0, 1, 0}, lookAt);
        run.harness.Report(Matrix(view) == Matrix(lookAt) ? (x == 272 && y == 400 ? "unmoved" : "moved") : "elsewhere");
    };
    const std::string report = run.Run(14);
    EXPECT_EQ(report.find("elsewhere"), std::string::npos) << report;
    EXPECT_NE(report.find("moved"), std::string::npos) << report;
}

// ---------------------------------------------------------------------------
// Post-Draw

struct PostDrawCase {
    double offsetX, offsetY, scale;
    double viewWidth, viewHeight;  // view 0's camera, set before the frame
    double surfaceWidth, surfaceHeight;
};

// The application surface takes view 0's size (at least 2 by 2) and is drawn
// by the game itself, unblended, at the display offset and scale. Each case
// holds for two frames: the engine gives the surface its new size in the
// frame after the one that asked for it.
TEST(GameControllerView, ThePostDrawDrawsTheSurfaceAtTheOffsetAndScale) {
    const PostDrawCase cases[] = {
        {0, 0, 1, 480, 270, 480, 270},      {40, 12, 2, 480, 270, 480, 270}, {-3.5, 7, 2.5, 320, 180, 320, 180},
        {100, 50, 3, 1, 0, 2, 2},           {0, 0, 1, 0, 5, 2, 5},           {16, 9, 1.5, 300, 1, 300, 2},
    };
    StepRun run;
    const int32_t first = 3;
    const int32_t count = int32_t(std::size(cases));
    run.before = [&](int32_t frame) {
        CInstance* self = Controller();
        const int32_t n = frame - first;
        if (n >= 2 && n % 2 == 0 && n / 2 <= count) {
            // The case before, seen now: the surface's size, the engine's own drawing.
            const double surface = script::Get(self, var::application_surface);
            run.harness.Report("surface " + Num(Call(self, "surface_get_width", {surface})) + " x " +
                               Num(Call(self, "surface_get_height", {surface})) +
                               (Runner_Common().applicationSurfaceAutoDraw ? ", drawn by the engine" : ", drawn by the game"));
            // Its last frame's draw and blend switches, by the controller.
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == frame - 1 && d.function == "draw_surface_ext" && d.instance == self->id) {
                    std::string numbers;
                    for (double v : d.numbers) numbers += " " + Num(v);
                    run.harness.Report("draw_surface_ext" + numbers);
                }
            std::string blends;
            for (const gameharness::BuiltinCall& g : run.harness.gpuCalls)
                if (g.frame == frame - 1 && g.instance == self->id && g.function == "gpu_set_blendenable")
                    blends += " " + Num(g.numbers.empty() ? -1 : g.numbers[0]);
            run.harness.Report("blend" + blends);
        }
        if (n < 0 || n % 2 != 0 || n / 2 >= count) return;
        const PostDrawCase& c = cases[n / 2];
        script::Set(self, var::display_offset_x, c.offsetX);
        script::Set(self, var::display_offset_y, c.offsetY);
        script::Set(self, var::wscale, c.scale);
        Call(self, "camera_set_view_size", {script::Get(self, var::view_camera, 0), c.viewWidth, c.viewHeight});
    };
    const std::string report = run.Run(first + 2 * count + 1);
    std::string expected;
    for (const PostDrawCase& c : cases) {
        expected += "surface " + Num(c.surfaceWidth) + " x " + Num(c.surfaceHeight) + ", drawn by the game\n";
        expected += "draw_surface_ext SURFACE " + Num(c.offsetX) + " " + Num(c.offsetY) + " " + Num(c.scale) + " " +
                    Num(c.scale) + " 0 16777215 1\n";
        expected += "blend 0 1\n";
    }
    // The surface's id is the engine's: put it in place before comparing.
    const std::string shown = std::regex_replace(report, std::regex("draw_surface_ext (-?[0-9]+) "), "draw_surface_ext SURFACE ");
    EXPECT_EQ(shown, expected);
}

// ---------------------------------------------------------------------------
// Mouse lock

// The window's screen rectangle as the system would give it (the harness's
// window has no size of its own).
void WindowX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(30); }
void WindowY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(40); }
void WindowWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(640); }
void WindowHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(360); }
void PlaceWindow() {
    Replace("window_get_x", WindowX);
    Replace("window_get_y", WindowY);
    Replace("window_get_width", WindowWidth);
    Replace("window_get_height", WindowHeight);
}

GameHarness* g_lockHarness = nullptr;
bool RecordPackageCall(int32_t number, int argc, ScriptValue* args, ScriptValue& result) {
    if (!g_lockHarness) return false;
    const int32_t frame = g_lockHarness->FramesStarted() - 1;
    std::string line = std::to_string(frame) + (number == 901 ? ": lock" : number == 902 ? ": unlock" : ": other");
    std::vector<double> numbers;
    for (int i = 0; i < argc; ++i) numbers.push_back(ScriptValue_ToReal(args[i]));
    if (number == 901) {
        line += numbers == std::vector<double>{30, 40, 640, 360} ? " to the window" : " elsewhere";
        for (double v : numbers) line += " " + Num(v);
    }
    else if (argc != 0) line += " with arguments";
    g_lockHarness->Report(line);
    result.SetReal(1);
    return true;
}

// The window gains or loses the keyboard focus, as the system tells it.
void Focus(bool on) {
    WindowMessage message;
    message.kind = on ? WindowMessageKind::kSetFocus : WindowMessageKind::kKillFocus;
    Window_Proc(message);
}

// Focus and fullscreen together lock the cursor to the window, every step;
// losing either frees it at the next step.
TEST(GameControllerView, TheCursorIsLockedToTheWindowOnlyWithFocusInFullscreen) {
    StepRun run;
    g_lockHarness = &run.harness;
    run.harness.beforeFirstRoom = [] {
        // The game's extension package, as the data file would bind it.
        PlaceWindow();
        game::builtin::display_mouse_lock.index = kCallIndexExtensionBase + 901;
        game::builtin::display_mouse_unlock.index = kCallIndexExtensionBase + 902;
        Calls_SetExtensionDispatch(RecordPackageCall);
    };
    // The window starts with the focus, and the default display option makes
    // it fullscreen at creation: frame 0 starts from a windowed window
    // without the focus, 1-2 windowed with it, 3-4 fullscreen with focus,
    // 5 windowed, 6-7 fullscreen again, 8 without the focus, 9 with it.
    run.before = [](int32_t frame) {
        if (frame == 0) {
            Window_SetFullscreen(false);
            Focus(false);
        }
        if (frame == 1) Focus(true);
        if (frame == 3) Window_SetFullscreen(true);
        if (frame == 5) Window_SetFullscreen(false);
        if (frame == 6) Window_SetFullscreen(true);
        if (frame == 8) Focus(false);
        if (frame == 9) Focus(true);
    };
    const std::string report = run.Run(10);
    std::string expected;
    for (int32_t frame = 0; frame < 10; ++frame) {
        const bool locked = (frame >= 3 && frame <= 4) || frame == 6 || frame == 7 || frame == 9;
        expected += std::to_string(frame) + (locked ? ": lock to the window 30 40 640 360\n" : ": unlock\n");
    }
    EXPECT_EQ(report, expected);
}

// Without the package in the data file nothing is called and nothing fails.
TEST(GameControllerView, WithoutThePackageTheLockDoesNothing) {
    StepRun run;
    g_lockHarness = &run.harness;
    run.harness.beforeFirstRoom = [] {
        game::builtin::display_mouse_lock.index = -1;
        game::builtin::display_mouse_unlock.index = -1;
        Calls_SetExtensionDispatch(RecordPackageCall);
    };
    run.before = [](int32_t frame) {
        Focus(true);
        if (frame == 3) Window_SetFullscreen(true);
    };
    EXPECT_EQ(run.Run(6), "");
    EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
}

// The generated data file carries the package: its library beside the data
// file binds both functions at start-up, and the real library's unlock runs
// every step without a window to lock to.
TEST(GameControllerView, TheGamesDataFileBindsThePackageFromItsFolder) {
    StepRun run;
    run.harness.beforeFirstRoom = [&run] {
        const int32_t lock = game::builtin::display_mouse_lock.index;
        const int32_t unlock = game::builtin::display_mouse_unlock.index;
        run.harness.Report(std::string("lock ") + (lock >= kCallIndexExtensionBase ? "bound" : "unbound") +
                           ", unlock " + (unlock >= kCallIndexExtensionBase && unlock != lock ? "bound" : "unbound"));
    };
    EXPECT_EQ(run.Run(4), "lock bound, unlock bound\n");
    EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
}

// ---------------------------------------------------------------------------
// Screenshots

struct Shots {
    bool steam = true;
    std::vector<int32_t> requestFrames;
    int32_t requestsAsked = 0;
    std::string dateBefore;  // the date text at the frame's start
    BuiltinRoutine screenSave = nullptr;
};
Shots g_shots;
GameHarness* g_shotHarness = nullptr;

int32_t FrameNow() { return g_shotHarness ? g_shotHarness->FramesStarted() - 1 : -1; }
std::string DateText() {
    script::Value text;
    script::Script(Controller(), Controller(), text, game::row::GetDateAndTimeString);
    return text->GetStringText() ? text->GetStringText() : "";
}
void FakeInitialised(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_shots.steam ? 1 : 0); }
void FakeRequested(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ++g_shots.requestsAsked;
    bool asked = false;
    for (int32_t f : g_shots.requestFrames) asked = asked || f == FrameNow();
    result.SetReal(asked ? 1 : -1);
}
// The name with its date part checked against the clock around the step.
std::string ShownName(const char* name) {
    std::string text = name ? name : "";
    const std::string now = DateText();
    for (const std::string& date : {g_shots.dateBefore, now}) {
        const std::string head = "Quillfray_Screenshot_" + date + "_";
        if (text.rfind(head, 0) == 0) return "Quillfray_Screenshot_<date>_" + text.substr(head.size());
    }
    return text;
}
void RecordingScreenSave(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_shotHarness->Report(std::to_string(FrameNow()) + ": save " + ShownName(argc > 0 ? args[0].GetStringText() : nullptr));
    g_shots.screenSave(result, self, other, argc, args);
}
void FakeSend(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    std::string line = std::to_string(FrameNow()) + ": send " + ShownName(argc > 0 ? args[0].GetStringText() : nullptr);
    const bool windowSize = argc == 3 && ScriptValue_ToReal(args[1]) == 640 && ScriptValue_ToReal(args[2]) == 360;
    g_shotHarness->Report(line + (windowSize ? " at the window's size" : " at another size"));
    result.SetReal(1);
}

// An empty save area of the test's own for the screenshots.
struct SaveArea {
    std::string folder = gameharness::NewScratchFolder("controller_view");
    bool made = !folder.empty();
    std::string old;
    bool hadOld = false;
    SaveArea() {
        EXPECT_TRUE(made);
        if (const char* o = std::getenv("XDG_DATA_HOME")) old = o, hadOld = true;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~SaveArea() {
        if (hadOld)
            setenv("XDG_DATA_HOME", old.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        const std::string command = std::string("rm -rf '") + folder + "'";
        if (made && std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << folder;
    }
    SaveArea(const SaveArea&) = delete;
    SaveArea& operator=(const SaveArea&) = delete;
};

struct ShotCase {
    const char* name;
    bool steam;
    std::vector<int32_t> requestFrames;
    const char* expected;
};

// Each request saves the screen under the prefix, the date text and the
// count of earlier screenshots, and hands that name to the overlay with the
// window's size; without Steam nothing is asked.
TEST(GameControllerView, AScreenshotRequestSavesTheScreenUnderItsName) {
    const ShotCase cases[] = {
        {"two requests in a row", true, {4, 5},
         "4: save Quillfray_Screenshot_<date>_0.png\n4: send Quillfray_Screenshot_<date>_0.png at the window's size\n"
         "5: save Quillfray_Screenshot_<date>_1.png\n5: send Quillfray_Screenshot_<date>_1.png at the window's size\n"
         "counter 2, asked 8 times\n"},
        {"one request", true, {6},
         "6: save Quillfray_Screenshot_<date>_0.png\n6: send Quillfray_Screenshot_<date>_0.png at the window's size\n"
         "counter 1, asked 8 times\n"},
        {"no request", true, {}, "counter 0, asked 8 times\n"},
        {"no Steam", false, {4, 5}, "counter 0, asked 0 times\n"},
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveArea area;
        StepRun run;
        g_shotHarness = &run.harness;
        g_shots = Shots{};
        g_shots.steam = c.steam;
        g_shots.requestFrames = c.requestFrames;
        run.harness.beforeFirstRoom = [] {
            PlaceWindow();
            Replace("steam_initialised", FakeInitialised);
            Replace("steam_is_screenshot_requested", FakeRequested);
            Replace("steam_send_screenshot", FakeSend);
            Replace("screen_save", RecordingScreenSave, &g_shots.screenSave);
        };
        run.before = [&run](int32_t frame) {
            g_shots.dateBefore = DateText();
            if (frame == 8)
                run.harness.Report("counter " + Num(script::GetGlobal(var::screenshot_counter)) + ", asked " +
                                   std::to_string(g_shots.requestsAsked) + " times");
        };
        EXPECT_EQ(run.Run(8), c.expected);
        // The saved screens lie in the test's own save area, one per screenshot, by their names.
        std::vector<std::string> found;
        // The start-up's own files (the save file, the mods folder) are not the screenshots'.
        const std::string command = std::string("cd '") + area.folder +
                                    "' && find . -type f ! -name gamedata.sav ! -path '*/mods/*' | sort";
        if (std::FILE* p = ::popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, p)) found.push_back(line);
            ::pclose(p);
        }
        std::string files;
        for (const std::string& f : found)
            files += std::regex_replace(f, std::regex("Quillfray_Screenshot_[0-9]+_[0-9]+_"), "Quillfray_Screenshot_<date>_");
        std::string expectedFiles;
        for (size_t n = 0; c.steam && n < c.requestFrames.size(); ++n)
            expectedFiles += "./game/Quillfray_Screenshot_<date>_" + std::to_string(n) + ".png\n";
        EXPECT_EQ(files, expectedFiles);
    }
}

}  // namespace controller_view
