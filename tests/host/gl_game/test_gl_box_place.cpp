// Every box and form the host opens, as a person sees it on X servers of the
// test's own of 640 x 480 and 1280 x 800, with no window manager and with
// twm: the error dialog, the question box, the start-up box, the input and
// file forms, the four modeless forms, each with a long text and a short one,
// and a script error's box through the real start-up over the game's
// window. Each lies wholly on the screen, its manager's frame too, read back
// from the server before it is closed as a close button would.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/system/FileDialogs.h"
#include "host/gl/SDLDialogForms.h"
#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/host/DisplayTestSupport.h"
#include "tests/host/gl_game/XServerWatch.h"

namespace test_gl_box_place {

// A script error's text: lines of '#' wider than any screen here, and more
// lines of calls than one holds.
std::string LongText() {
    std::string text = std::string(92, '#') + "\nERROR in\naction number 1\nof  Step Event0\nfor object o_probe:\n\n";
    for (int i = 0; i < 60; ++i) text += "called from - tsl_Script_step_" + std::to_string(i) + " (line 12)\n";
    return text + std::string(92, '#');
}

// Opens a box on this thread while another watches the server for it, notes
// where it lies and closes it; what was seen.
xwatch::BoxSeen OpenAndClose(const std::string& title, const std::function<void()>& open) {
    xwatch::BoxSeen seen;
    std::thread closer([&] {
        seen = xwatch::CloseBoxNamed(title, 10000);
        if (!seen.found) {
            // Never seen: end a box of ours that waits all the same.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    open();
    closer.join();
    SDL_FlushEvent(SDL_QUIT);
    return seen;
}

// A modeless form: shown, then its events taken as the game's pump takes
// them, until it is closed.
xwatch::BoxSeen OpenModelessAndClose(SDLDialogForms& forms, const ModelessDialog& dialog) {
    return OpenAndClose(dialog.caption, [&] {
        bool closed = false;
        const auto answered = [&closed](DialogAnswer, const std::string&, const std::string&) { closed = true; };
        if (!forms.ShowModeless(dialog, answered)) return;
        SDL_Event e;
        while (!closed) {
            if (!SDL_PollEvent(&e)) {
                SDL_Delay(5);
                continue;
            }
            if (e.type == SDL_QUIT) {
                forms.CloseModeless();  // never seen: the closer's quit
                break;
            }
            SDLForm_OfferSideEvent(e);
        }
    });
}

void ExpectOnScreen(const xwatch::BoxSeen& seen, const std::string& what) {
    int32_t w = 0, h = 0;
    ASSERT_TRUE(xwatch::ScreenSize(&w, &h));
    ASSERT_TRUE(seen.found) << what << " was never shown";
    for (const int32_t* r : {seen.window, seen.frame}) {
        const char* part = r == seen.window ? " (its window)" : " (its frame)";
        EXPECT_GE(r[0], 0) << what << part;
        EXPECT_GE(r[1], 0) << what << part;
        EXPECT_LE(r[0] + r[2], w) << what << part << " at " << r[0] << "," << r[1] << " " << r[2] << "x" << r[3];
        EXPECT_LE(r[1] + r[3], h) << what << part << " at " << r[0] << "," << r[1] << " " << r[2] << "x" << r[3];
        EXPECT_GT(r[2], 0) << what;
        EXPECT_GT(r[3], 0) << what;
    }
}

// Runs started again on the test's server (below): errors shown, not headless.
class BoxPlaceRun : public ::testing::Test {
protected:
    void SetUp() override {
        displaytest::KeepDisplayDriverLoaded();
        oldShown_ = g_ErrorsShown;
        oldHeadless_ = g_Headless;
        g_ErrorsShown = true;
        g_Headless = false;
    }
    void TearDown() override {
        ErrorForm_ForgetText();
        g_ErrorsShown = oldShown_;
        g_Headless = oldHeadless_;
    }

private:
    bool oldShown_ = true, oldHeadless_ = false;
};

TEST_F(BoxPlaceRun, DISABLED_EveryBox) {
    const std::string longText = LongText();
    SDLRunnerWindow window;
    // The start-up's box comes before the game's window.
    ExpectOnScreen(OpenAndClose("Start-up", [&] { window.ShowMessageBox(longText.c_str(), "Start-up"); }),
                   "the start-up box");

    // The game's window in the screen's lower right, where a box centred on
    // it would run off the screen.
    int32_t w = 0, h = 0;
    ASSERT_TRUE(xwatch::ScreenSize(&w, &h));
    ASSERT_TRUE(window.Create(w / 2, h / 2));
    window.SetTitle("Game");
    window.Show();
    SDL_SetWindowPosition(window.Handle(), w / 2 - 20, h / 2 - 10);
    SDLErrorDialog dialog(&window);
    SDLDialogForms forms(&window);
    for (const std::string& text : {longText, std::string("Something broke")}) {
        const std::string size = text.size() > 100 ? " (long)" : " (short)";
        ErrorForm_SetText(text.c_str(), true);
        ExpectOnScreen(OpenAndClose("Code Error", [&] { EXPECT_EQ(dialog.Run(g_ErrorForm), kErrorDialogIgnore); }),
                       "the error dialog" + size);
        for (const DialogKind kind : {DialogKind::kMessage, DialogKind::kQuestion, DialogKind::kInput}) {
            ModelessDialog dialog;
            dialog.kind = kind;
            dialog.caption = "Modeless";
            dialog.text = text.c_str();
            dialog.first = "name";
            dialog.limit = 64;
            ExpectOnScreen(OpenModelessAndClose(forms, dialog),
                           "the modeless form of kind " + std::to_string(int(kind)) + size);
        }
        ExpectOnScreen(OpenAndClose("Question", [&] { forms.Question("Question", text.c_str()); }),
                       "the question box" + size);
        ExpectOnScreen(OpenAndClose("Notice", [&] { window.ShowMessageBox(text.c_str(), "Notice"); }),
                       "the game's box" + size);
        std::string typed;
        ExpectOnScreen(OpenAndClose("Input", [&] { forms.Input("Input", text.c_str(), "name", 64, &typed); }),
                       "the input form" + size);
    }
    std::string path;
    ModelessDialog login;
    login.kind = DialogKind::kLogin;
    login.caption = "Login";
    login.first = "ann";
    login.limit = 64;
    ExpectOnScreen(OpenModelessAndClose(forms, login), "the login form");
    FileDialogRequest request;
    request.title = "Open a level";
    request.filter = "Levels|*.lvl|All files|*.*";
    ExpectOnScreen(OpenAndClose("Open a level", [&] { forms.File(request, &path); }), "the file form");
    window.Destroy();
}

// A script error in a real run, over the game's window in the screen's lower right.
std::string g_longError;
int g_frames = 0;
xwatch::BoxSeen g_errorBox;
SDLRunnerWindow* g_window = nullptr;

void ErrorStep(CInstance*, CInstance*) {
    ++g_frames;
    if (g_frames == 1) {
        int32_t w = 0, h = 0;
        xwatch::ScreenSize(&w, &h);
        SDL_SetWindowPosition(g_window->Handle(), w / 2 - 20, h / 2 - 10);
    }
    if (g_frames == 3)
        g_errorBox = OpenAndClose("Code Error", [] { Error_Report(g_longError.c_str(), false); });
    if (g_frames == 5) rungame::EndGame(0);
}

void NoGui(CInstance*, CInstance*) {}

class BoxPlaceGameRun : public gltest::GLRunnerGameTest {};

TEST_F(BoxPlaceGameRun, DISABLED_ScriptErrorThroughTheStartUp) {
    if (IsSkipped() || HasFatalFailure()) return;
    // The real box, not the fixture's answers.
    const SDLMessageBoxRunner answers = SDLMessageBox_SetRunner(nullptr);
    g_longError = LongText();
    g_frames = 0;
    g_errorBox = {};
    g_window = &window_;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(xwatch::ScreenSize(&w, &h));
    MakeOneObjectGame(2, w / 2, h / 2, gltest::Rgb{0x20, 0x40, 0x80}, ErrorStep, NoGui);
    const int code = Run({}, false);
    SDLMessageBox_SetRunner(answers);
    g_window = nullptr;
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(g_frames, 5) << "Ignore (the box closed) goes on";
    ExpectOnScreen(g_errorBox, "the script error's box");
    EXPECT_NE(output.find("ERROR!!! :: "), std::string::npos) << output;
}

struct Screen {
    int32_t width, height;
    bool manager;
};

class GLBoxPlaceTest : public ::testing::TestWithParam<Screen> {};

TEST_P(GLBoxPlaceTest, EveryBoxLiesWhollyOnTheScreen) {
    const Screen& screen = GetParam();
    xwatch::PrivateServer server;
    if (!server.Start(screen.manager, screen.width, screen.height)) {
        if (displaytest::RequireGL()) FAIL() << server.failure;
        GTEST_SKIP() << server.failure;
    }
    for (const char* run : {"BoxPlaceRun.DISABLED_EveryBox", "BoxPlaceGameRun.DISABLED_ScriptErrorThroughTheStartUp"}) {
        std::string printed;
        EXPECT_EQ(xwatch::RunThisProgram(run, &printed), 0) << run << ":\n" << printed;
        EXPECT_NE(printed.find("[  PASSED  ] 1 test"), std::string::npos) << run << " ran:\n" << printed;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, GLBoxPlaceTest,
                         ::testing::Values(Screen{640, 480, false}, Screen{1280, 800, false}, Screen{640, 480, true},
                                           Screen{1280, 800, true}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    (info.param.manager ? "UnderTwm" : "WithoutAManager");
                         });

}  // namespace test_gl_box_place
