// The error dialog and message boxes over SDL: when a box may block, the
// dialog's buttons and answers (the box itself is answered through the
// runner seam, so no test waits for a click), the display platform's
// install of the dialog, and the start-up's boxes for a game that cannot load.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/host/DisplayTestSupport.h"
#include "tests/host/gl_game/GLRunnerGameTest.h"

namespace test_sdl_error_dialog {


struct Box {
    std::string title, text;
    std::vector<int> buttons;
    bool parented;
};

std::vector<Box> g_boxes;
std::vector<int> g_answers;  // button ids in turn; runs out: the box failed
int g_result = 0;

int Answer(const SDL_MessageBoxData* data, int* buttonId) {
    Box box{data->title ? data->title : "", data->message ? data->message : "", {}, data->window != nullptr};
    for (int i = 0; i < data->numbuttons; ++i) box.buttons.push_back(data->buttons[i].buttonid);
    g_boxes.push_back(box);
    if (g_answers.empty()) return -1;
    *buttonId = g_answers.front();
    g_answers.erase(g_answers.begin());
    return g_result;
}

class SDLErrorDialogTest : public displaytest::WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        if (!HasWindowSystem()) return;
        g_boxes.clear();
        g_answers.clear();
        g_result = 0;
        m_oldRunner = SDLMessageBox_SetRunner(Answer);
        m_oldShown = g_ErrorsShown;
        m_oldHeadless = g_Headless;
        g_ErrorsShown = true;
        g_Headless = false;
        m_oldOutput = Console_SetOutput(&m_console);
        ErrorForm_SetText("line one\r\nline two", true);
    }
    void TearDown() override {
        if (!HasWindowSystem()) return;
        ErrorForm_ForgetText();
        Console_SetOutput(m_oldOutput);
        g_ErrorsShown = m_oldShown;
        g_Headless = m_oldHeadless;
        SDLMessageBox_SetRunner(m_oldRunner);
        window.Destroy();
        WindowSystemTest::TearDown();
    }

    SDLRunnerWindow window;
    SDLErrorDialog dialog{&window};
    TErrStreamConsole m_console;

private:
    bool m_oldShown = true, m_oldHeadless = false;
    SDLMessageBoxRunner m_oldRunner = nullptr;
    tagIConsole* m_oldOutput = nullptr;
};

TEST_F(SDLErrorDialogTest, HiddenErrorsAndHeadlessRunsNeverShowABox) {
    for (int headless = 0; headless < 2; ++headless) {
        g_ErrorsShown = headless != 0;  // a headless run shows none even so
        g_Headless = headless != 0;
        g_answers = {kErrorButtonAbort};
        EXPECT_FALSE(SDLDialog_MayBlock());
        EXPECT_EQ(kErrorDialogIgnore, dialog.Run(g_ErrorForm));
        EXPECT_TRUE(g_boxes.empty());
    }
}

TEST_F(SDLErrorDialogTest, AMessageBoxWithErrorsHiddenGoesToTheConsoleAtOnce) {
    ASSERT_TRUE(window.Create(64, 48));
    g_ErrorsShown = false;
    window.ShowMessageBox("Hello there");
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_STREQ("Hello there\n", m_console.Text());

    g_ErrorsShown = true;
    window.SetTitle("My Game");
    window.Show();
    g_answers = {1};
    window.ShowMessageBox("Shown");
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ("My Game", g_boxes[0].title);
    EXPECT_EQ("Shown", g_boxes[0].text);
    EXPECT_TRUE(g_boxes[0].parented);
    EXPECT_STREQ("Hello there\n", m_console.Text());  // nothing more on the console
}

// Start-up errors come before the window exists, and a box over a hidden
// window could stay out of sight: both get a box of their own.
TEST_F(SDLErrorDialogTest, AMessageBoxShowsWithoutTheWindowOrOverAHiddenOne) {
    g_answers = {1, 1, 1};
    window.ShowMessageBox("Unable to find game!!: /nowhere/data.win");
    window.ShowMessageBox("tsl_Script_deep", "Stack overflow...");
    ASSERT_TRUE(window.Create(64, 48));
    window.SetTitle("My Game");
    window.ShowMessageBox("Failed to load the game");
    ASSERT_EQ(3u, g_boxes.size());
    EXPECT_EQ("", g_boxes[0].title);
    EXPECT_EQ("Unable to find game!!: /nowhere/data.win", g_boxes[0].text);
    EXPECT_EQ("Stack overflow...", g_boxes[1].title);
    EXPECT_EQ("tsl_Script_deep", g_boxes[1].text);
    EXPECT_EQ("My Game", g_boxes[2].title);
    for (const Box& box : g_boxes) EXPECT_FALSE(box.parented) << box.text;
    EXPECT_STREQ("", m_console.Text());

    // Where none can show, the caption leads the text on the console.
    window.ShowMessageBox("tsl_Script_deep", "Stack overflow...");
    EXPECT_STREQ("Stack overflow...\ntsl_Script_deep\n", m_console.Text());
}

TEST_F(SDLErrorDialogTest, AMessageBoxThatCannotShowFallsBackToTheConsole) {
    ASSERT_TRUE(window.Create(64, 48));
    window.ShowMessageBox("Lost?");  // no answer: the box fails
    EXPECT_EQ(1u, g_boxes.size());
    EXPECT_STREQ("Lost?\n", m_console.Text());
}

struct AnswerCase {
    bool ignoreAllowed;
    std::vector<int> answers;
    int result;  // of the box runner
    int expected;
    size_t boxes;
};

class SDLErrorDialogAnswers : public SDLErrorDialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SDLErrorDialogAnswers, EndWithTheEnginesAnswer) {
    const AnswerCase& c = GetParam();
    ErrorForm_SetText("boom", c.ignoreAllowed);
    g_answers = c.answers;
    g_result = c.result;
    EXPECT_EQ(c.expected, dialog.Run(g_ErrorForm));
    EXPECT_EQ(c.boxes, g_boxes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SDLErrorDialogAnswers,
    ::testing::Values(AnswerCase{true, {kErrorButtonAbort}, 0, kErrorDialogAbort, 1},
                      AnswerCase{true, {kErrorButtonIgnore}, 0, kErrorDialogIgnore, 1},
                      // Copy and Clear leave the dialog up.
                      AnswerCase{true, {kErrorButtonCopy, kErrorButtonClear, kErrorButtonAbort}, 0,
                                 kErrorDialogAbort, 3},
                      // Closed without a button.
                      AnswerCase{true, {-1}, 0, kErrorDialogIgnore, 1},
                      AnswerCase{false, {-1}, 0, kErrorDialogAbort, 1},
                      // A box that cannot show answers as no dialog does.
                      AnswerCase{false, {kErrorButtonAbort}, -1, kErrorDialogIgnore, 1},
                      AnswerCase{false, {}, 0, kErrorDialogIgnore, 1}));

TEST_F(SDLErrorDialogTest, OffersIgnoreOnlyWhenAllowedAndShowsTheTextWithPlainLineBreaks) {
    ASSERT_TRUE(window.Create(64, 48));
    g_answers = {kErrorButtonIgnore};
    dialog.Run(g_ErrorForm);
    ErrorForm_SetText("fatal\r\n", false);
    g_answers = {kErrorButtonAbort};
    dialog.Run(g_ErrorForm);
    ASSERT_EQ(2u, g_boxes.size());
    EXPECT_EQ("Code Error", g_boxes[0].title);
    EXPECT_EQ("line one\nline two", g_boxes[0].text);
    EXPECT_TRUE(g_boxes[0].parented);
    EXPECT_EQ((std::vector<int>{kErrorButtonAbort, kErrorButtonIgnore, kErrorButtonCopy, kErrorButtonClear}),
              g_boxes[0].buttons);
    EXPECT_EQ((std::vector<int>{kErrorButtonAbort, kErrorButtonCopy, kErrorButtonClear}), g_boxes[1].buttons);
}

TEST_F(SDLErrorDialogTest, CopyPutsTheTextOnTheClipboardAndClearForgetsIt) {
    ASSERT_TRUE(window.Create(64, 48));  // the clipboard needs the video subsystem up
    g_answers = {kErrorButtonCopy, kErrorButtonClear, kErrorButtonIgnore};
    EXPECT_EQ(kErrorDialogIgnore, dialog.Run(g_ErrorForm));
    char* copied = SDL_GetClipboardText();
    EXPECT_STREQ("line one\r\nline two", copied);
    SDL_free(copied);
    EXPECT_EQ(nullptr, g_ErrorForm.text);
    ASSERT_EQ(3u, g_boxes.size());
    EXPECT_EQ("line one\nline two", g_boxes[1].text);
    EXPECT_EQ(" ", g_boxes[2].text);  // cleared: a blank
}

TEST_F(SDLErrorDialogTest, AnErrorShownThroughTheEngineAbortsWhenTheUserSaysSo) {
    IErrorDialog* old = ErrorDialog_SetHandler(&dialog);
    g_answers = {kErrorButtonAbort};
    EXPECT_EQ(1, Error_ShowMessage("Something broke", false));
    ErrorDialog_SetHandler(old);
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_NE(std::string::npos, g_boxes[0].text.find("Something broke"));
    Error_ResetState();
    PendingRoom = kPendingRoomNone;
}

TEST_F(SDLErrorDialogTest, TheDisplayPlatformInstallsTheDialogForRunsWithTheWindow) {
    RunnerDisplayPlatform platform;
    platform.window = &window;
    platform.errorDialog = &dialog;
    Runner_SetDisplayPlatform(&platform);
    IErrorDialog* before = ErrorDialog_SetHandler(nullptr);
    Runner_ApplyDisplayPlatform(false);
    EXPECT_EQ(&dialog, ErrorDialog_SetHandler(nullptr));
    EXPECT_EQ(&window, &RunnerHost_Window());

    ErrorDialog_SetHandler(&dialog);
    Runner_ApplyDisplayPlatform(true);
    EXPECT_EQ(nullptr, ErrorDialog_SetHandler(nullptr));
    EXPECT_NE(&window, &RunnerHost_Window());

    // Someone else's dialog stays when the run goes headless.
    SDLErrorDialog other;
    ErrorDialog_SetHandler(&other);
    Runner_ApplyDisplayPlatform(true);
    EXPECT_EQ(&other, ErrorDialog_SetHandler(before));
    Runner_SetDisplayPlatform(nullptr);
}

// The real start-up on the SDL window, with a game file that is missing or
// cut short: a player sees the box (answered by the fixture) with the text,
// while a headless run or hidden errors print it and nothing waits.
class StartUpBoxTest : public gltest::GLRunnerGameTest {
protected:
    // A start-up that stops posts its quit, which would end the next test's forms at once.
    void TearDown() override {
        SDL_FlushEvent(SDL_QUIT);
        gltest::GLRunnerGameTest::TearDown();
    }
    // A game written whole, then cut by its last 9 bytes.
    std::string CutGame() {
        AddRoom("r_one", 64, 48);
        GameDescription full = desc;
        AddResourceSections(full, resources);
        const std::string whole = dir_ + "/whole.win";
        std::string errors;
        EXPECT_TRUE(WriteGameDataFile(full, whole, &errors)) << errors;
        const std::string bytes = e2e::ReadFile(whole);
        const std::string cut = dir_ + "/cut.win";
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 9);
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length |= uint32_t(uint8_t(bytes[4 + size_t(i)])) << (8 * i);
        cutMessage = "Failed to load the game\nData file chunk FORM: the container length " + std::to_string(length) +
                     " plus 8 does not match the file size " + std::to_string(bytes.size() - 9);
        return cut;
    }
    std::string cutMessage;
};

// The first line of each such box.
const std::string kAdvice = "The game's data files are missing or damaged. Please install the game again.\n";

TEST_F(StartUpBoxTest, AMissingOrCutGameShowsItsBoxWhereADisplayIsAndPrintsItElsewhere) {
    const std::string missing = dir_ + "/absent/data.win";
    const std::string cut = CutGame();
    const std::string missingMessage = "Unable to find game!!: " + missing;
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::string> extra;
        bool headless;
        std::string message;
        bool boxed;
    };
    const Case cases[] = {
        {"missing", missing, {}, false, missingMessage, true},
        {"cut short", cut, {}, false, cutMessage, true},
        {"missing, headless", missing, {}, true, missingMessage, false},
        {"cut short, headless", cut, {}, true, cutMessage, false},
        {"missing, errors hidden", missing, {"-noerrors"}, false, missingMessage, false},
        {"cut short, errors hidden", cut, {"-noerrors"}, false, cutMessage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gltest::g_shownBoxes.clear();
        EXPECT_EQ(1, RunFile(c.path, c.extra, c.headless)) << output;
        if (c.boxed) {
            ASSERT_EQ(1u, gltest::g_shownBoxes.size());
            // What a player can do comes first.
            EXPECT_EQ(kAdvice + c.message, gltest::g_shownBoxes[0].text);
            EXPECT_EQ(std::vector<int>{1}, gltest::g_shownBoxes[0].buttons);
        } else {
            EXPECT_TRUE(gltest::g_shownBoxes.empty());
        }
        // The load's failure is on the console as well; the missing game and
        // the player's line only where no box showed.
        const bool printed = !c.boxed || c.path == cut;
        EXPECT_EQ(printed, output.find(c.message + "\n") != std::string::npos) << output;
        EXPECT_EQ(!c.boxed, output.find(kAdvice) != std::string::npos) << output;
    }
}

}  // namespace test_sdl_error_dialog
