// The dialog forms over SDL: the form's edit lines (limits, characters,
// masking, keys and clicks) without a display; messages and questions as
// message boxes answered through the runner seam; nothing shown with errors
// hidden or headless; and a real login form window answered by typed text.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "host/gl/SDLDialogForms.h"
#include "host/gl/SDLErrorDialog.h"
#include "tests/host/DisplayTestSupport.h"
#include "tests/host/window/FormEvents.h"

namespace test_sdl_dialog_forms {

using formevents::Key;
using formevents::Text;

TEST(DialogFormEditsTest, TypingKeepsToTheLimitAndWholeCharacters) {
    struct Case {
        const char* what;
        const char* start;
        std::vector<const char*> typed;
        int backspaces;
        size_t limit;
        std::string want;
    };
    const Case cases[] = {
        {"plain", "", {"ab", "c"}, 0, 10, "abc"},
        {"the default counts", "abcd", {"ef"}, 0, 5, "abcde"},
        {"a character that does not fit", "abc", {"\xC3\xA9"}, 0, 4, "abc"},
        {"a default cut at a boundary", "ab\xC3\xA9", {}, 0, 3, "ab"},
        {"backspace takes a whole character", "a\xE2\x82\xAC", {}, 1, 10, "a"},
        {"backspace on empty", "", {}, 2, 10, ""},
    };
    for (const Case& c : cases) {
        DialogFormEdits edits;
        edits.AddLine(c.start, false, c.limit);
        for (const char* t : c.typed) EXPECT_EQ(edits.HandleEvent(Text(t)), DialogFormEdits::State::kOpen);
        for (int i = 0; i < c.backspaces; ++i) edits.HandleEvent(Key(SDLK_BACKSPACE));
        EXPECT_EQ(edits.Lines()[0].text, c.want) << c.what;
    }
}

TEST(DialogFormWrapTest, PromptLinesWrapAtWordsAndLongWordsBreakBetweenCharacters) {
    // Ten pixels a character (not a byte).
    const auto measure = [](const std::string& text) {
        int n = 0;
        for (const unsigned char c : text) n += (c & 0xC0) != 0x80 ? 10 : 0;
        return n;
    };
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"", 100, {""}},
        {"short", 100, {"short"}},
        {"one two three", 70, {"one two", "three"}},
        {"a\nb", 100, {"a", "b"}},
        {"a\r\n\nb", 100, {"a", "", "b"}},
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
        {"  indented word", 200, {"  indented word"}},
        {"x   ", 100, {"x"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 30, {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
        {"ab", 5, {"a", "b"}},
        {"word averyveryverylongword end", 60, {"word", "averyv", "eryver", "ylongw", "ord", "end"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SDLDialog_WrapText(c.text, c.width, measure), c.want) << c.text;
}

TEST(DialogFormEditsTest, TabMovesBetweenLinesAndPasswordsShowStars) {
    DialogFormEdits edits;
    edits.AddLine("ann", false, 16);
    edits.AddLine("", true, 16);
    EXPECT_EQ(edits.Focus(), 0u);
    edits.HandleEvent(Key(SDLK_TAB));
    edits.HandleEvent(Text("p\xC3\xA9w"));
    EXPECT_EQ(edits.Lines()[1].text, "p\xC3\xA9w");
    EXPECT_EQ(edits.Shown(1), "***");
    EXPECT_EQ(edits.Shown(0), "ann");
    edits.HandleEvent(Key(SDLK_TAB));
    EXPECT_EQ(edits.Focus(), 0u);
}

TEST(DialogFormEditsTest, KeysClicksAndClosingEndTheForm) {
    using State = DialogFormEdits::State;
    DialogFormEdits edits;
    edits.AddLine("", false, 8);
    edits.AddLine("", true, 8);
    edits.lineRects = {{10, 10, 100, 20}, {10, 40, 100, 20}};
    edits.okRect = {10, 80, 40, 20};
    edits.cancelRect = {60, 80, 40, 20};
    EXPECT_EQ(edits.HandleEvent(Key(SDLK_RETURN)), State::kOk);
    EXPECT_EQ(edits.HandleEvent(Key(SDLK_KP_ENTER)), State::kOk);
    EXPECT_EQ(edits.HandleEvent(Key(SDLK_ESCAPE)), State::kCancel);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_EQ(edits.HandleEvent(close), State::kCancel);
    EXPECT_EQ(edits.Click(20, 45), State::kOpen);
    EXPECT_EQ(edits.Focus(), 1u);
    EXPECT_EQ(edits.Click(15, 85), State::kOk);
    EXPECT_EQ(edits.Click(65, 85), State::kCancel);
    EXPECT_EQ(edits.Click(300, 300), State::kOpen);
}

struct Box {
    std::string title, text;
    std::vector<std::string> buttons;
};
std::vector<Box> g_boxes;
std::vector<int> g_answers;

int Answer(const SDL_MessageBoxData* data, int* buttonId) {
    Box box{data->title ? data->title : "", data->message ? data->message : "", {}};
    for (int i = 0; i < data->numbuttons; ++i) box.buttons.push_back(data->buttons[i].text);
    g_boxes.push_back(box);
    if (g_answers.empty()) return -1;
    *buttonId = g_answers.front();
    g_answers.erase(g_answers.begin());
    return 0;
}

class SDLDialogFormsTest : public displaytest::WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        if (!HasWindowSystem()) return;
        g_boxes.clear();
        g_answers.clear();
        oldRunner_ = SDLMessageBox_SetRunner(Answer);
        oldShown_ = g_ErrorsShown;
        oldHeadless_ = g_Headless;
        g_ErrorsShown = true;
        g_Headless = false;
    }
    void TearDown() override {
        if (!HasWindowSystem()) return;
        g_ErrorsShown = oldShown_;
        g_Headless = oldHeadless_;
        SDLMessageBox_SetRunner(oldRunner_);
        WindowSystemTest::TearDown();
    }
    SDLDialogForms forms;

private:
    SDLMessageBoxRunner oldRunner_ = nullptr;
    bool oldShown_ = true, oldHeadless_ = false;
};

TEST_F(SDLDialogFormsTest, MessagesAndQuestionsAreMessageBoxes) {
    g_answers = {1, 1, 0, -1};
    EXPECT_EQ(forms.Message("Cap", "saved"), DialogAnswer::kOk);
    EXPECT_EQ(forms.Question("Cap", "quit?"), DialogAnswer::kOk);
    EXPECT_EQ(forms.Question("Cap", "quit?"), DialogAnswer::kCancel);
    EXPECT_EQ(forms.Question("Cap", "quit?"), DialogAnswer::kCancel);  // closed without a button
    EXPECT_EQ(forms.Message("Cap", "x"), DialogAnswer::kNotShown);    // the box failed
    ASSERT_EQ(g_boxes.size(), 5u);
    EXPECT_EQ(g_boxes[0].title, "Cap");
    EXPECT_EQ(g_boxes[0].text, "saved");
    EXPECT_EQ(g_boxes[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(g_boxes[1].buttons, (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(SDLDialogFormsTest, NothingShowsWithErrorsHiddenOrHeadless) {
    for (int run = 0; run < 2; ++run) {
        g_ErrorsShown = run != 0;
        g_Headless = run != 0;
        std::string text = "kept", user = "kept", password = "kept";
        EXPECT_EQ(forms.Message("c", "t"), DialogAnswer::kNotShown);
        EXPECT_EQ(forms.Question("c", "t"), DialogAnswer::kNotShown);
        EXPECT_EQ(forms.Input("c", "p", "d", 16, &text), DialogAnswer::kNotShown);
        EXPECT_EQ(forms.Login("u", "p", 16, &user, &password), DialogAnswer::kNotShown);
        EXPECT_EQ(text, "kept");
    }
    EXPECT_TRUE(g_boxes.empty());
}

// Once the form's window is up, types into it from SDL's timer thread.
std::atomic<int> g_typed{0}, g_looks{0};
Uint32 TypeIntoForm(Uint32, void*) {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (!w || std::strcmp(SDL_GetWindowTitle(w), "Login") != 0) continue;
        const char* steps[] = {"x", "\t", "s3", "\r"};
        for (const char* s : steps) {
            SDL_Event e{};
            if (s[0] == '\t' || s[0] == '\r') {
                e.type = SDL_KEYDOWN;
                e.key.windowID = id;
                e.key.keysym.sym = s[0] == '\t' ? SDLK_TAB : SDLK_RETURN;
            } else {
                e.type = SDL_TEXTINPUT;
                e.text.windowID = id;
                std::strncpy(e.text.text, s, sizeof e.text.text - 1);
            }
            SDL_PushEvent(&e);
        }
        g_typed = 1;
        return 0;
    }
    if (++g_looks > 100) {
        // The form never came up where it was looked for: end it rather than wait forever.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return 0;
    }
    return 50;  // not up yet: look again
}

TEST_F(SDLDialogFormsTest, TheLoginFormTakesTypedTextIntoBothLines) {
    if (!HasWindowSystem()) return;
    if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) GTEST_SKIP() << SDL_GetError();
    g_typed = 0;
    g_looks = 0;
    const SDL_TimerID timer = SDL_AddTimer(50, TypeIntoForm, nullptr);
    std::string user, password;
    EXPECT_EQ(forms.Login("ann", "", 16, &user, &password), DialogAnswer::kOk);
    SDL_RemoveTimer(timer);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    SDL_FlushEvent(SDL_QUIT);
    EXPECT_EQ(g_typed.load(), 1);
    EXPECT_EQ(user, "annx");
    EXPECT_EQ(password, "s3");
}

}  // namespace test_sdl_dialog_forms
