// The error dialog and message boxes over SDL: when a box may block, the
// dialog's buttons and answers (the box itself is answered through the
// runner seam, so no test waits for a click), and the display platform's
// install of the dialog.
#include <SDL.h>
#include <gtest/gtest.h>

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
    g_answers = {1};
    window.ShowMessageBox("Shown");
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ("My Game", g_boxes[0].title);
    EXPECT_EQ("Shown", g_boxes[0].text);
    EXPECT_TRUE(g_boxes[0].parented);
    EXPECT_STREQ("Hello there\n", m_console.Text());  // nothing more on the console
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

}  // namespace test_sdl_error_dialog
