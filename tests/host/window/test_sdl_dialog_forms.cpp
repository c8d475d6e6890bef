// The dialog forms over SDL: the form's edit lines (limits, characters,
// masking, keys and clicks) without a display; the modeless forms' layouts;
// questions as message boxes answered through the runner seam; no modal
// form with errors hidden and nothing headless; and a real modeless login
// form answered by typed text while its caller goes on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "host/gl/SDLDialogForms.h"
#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLModelessForm.h"
#include "tests/host/DisplayTestSupport.h"
#include "tests/host/window/FormEvents.h"

namespace test_sdl_dialog_forms {

using formevents::Key;
using formevents::Text;

// Each case builds a fresh form with one line, types its pieces, sends its backspaces and compares
// the text left over.
TEST(DialogFormEditsTest, TypingKeepsToTheLimitAndWholeCharacters) {
    struct Case {
        const char* what;
        const char* start;
        std::vector<const char*> typed;
        int backspaces;
        // Counted in UTF-8 bytes, not characters. With limit 4, "abc" and the two-byte \xC3\xA9
        // would make 5, so the whole character is refused. With limit 3, the four-byte default
        // "ab\xC3\xA9" would be cut inside its last character, so "ab" stays.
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
        // Text that does not fit is dropped without ending the form, so the state is kOpen for
        // each piece.
        for (const char* t : c.typed) EXPECT_EQ(edits.HandleEvent(Text(t)), DialogFormEdits::State::kOpen);
        for (int i = 0; i < c.backspaces; ++i) edits.HandleEvent(Key(SDLK_BACKSPACE));
        EXPECT_EQ(edits.Lines()[0].text, c.want) << c.what;
    }
}

// The measuring function is a parameter, so wrapping can be checked without a font. A line may
// fill the width exactly: "one two" is 7 characters, 70 pixels, and still fits in 70.
TEST(DialogFormWrapTest, PromptLinesWrapAtWordsAndLongWordsBreakBetweenCharacters) {
    // Ten pixels a character (not a byte).
    const auto measure = [](const std::string& text) {
        int n = 0;
        // UTF-8 continuation bytes look like 10xxxxxx, so c & 0xC0 gives 0x80 for them and they
        // add nothing. "\xC3\xA9" therefore measures 10, not 20.
        for (const unsigned char c : text) n += (c & 0xC0) != 0x80 ? 10 : 0;
        return n;
    };
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> want;
    };
    // An empty text still gives one empty line, "\r\n" counts as one break, and spaces are kept at
    // the start but dropped at the end. Where not even one character fits, as in 5 pixels, each
    // line still takes one, so wrapping moves on. At 60 pixels the 21-letter word starts on its
    // own line and breaks into 6, 6, 6 and 3; "ord end" would be 7 characters, so "end" goes
    // below.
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
    // Text goes to the line in focus, now the password. It is three characters in four bytes, and
    // the three stars expected below show that masking counts characters.
    edits.HandleEvent(Text("p\xC3\xA9w"));
    EXPECT_EQ(edits.Lines()[1].text, "p\xC3\xA9w");
    EXPECT_EQ(edits.Shown(1), "***");
    EXPECT_EQ(edits.Shown(0), "ann");
    edits.HandleEvent(Key(SDLK_TAB));
    EXPECT_EQ(edits.Focus(), 0u);
}

// One form serves for all the checks: HandleEvent and Click report a state for the event at hand,
// and a form that has answered kOk or kCancel still takes the next event.
TEST(DialogFormEditsTest, KeysClicksAndClosingEndTheForm) {
    using State = DialogFormEdits::State;
    DialogFormEdits edits;
    edits.AddLine("", false, 8);
    edits.AddLine("", true, 8);
    // Set by hand as x, y, width and height, so Click has areas to hit although no window was laid
    // out.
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
    // (20, 45) lies in the second line's area, 10 to 110 across and 40 to 60 down, so the focus
    // moves there and the form stays open.
    EXPECT_EQ(edits.Click(20, 45), State::kOpen);
    EXPECT_EQ(edits.Focus(), 1u);
    EXPECT_EQ(edits.Click(15, 85), State::kOk);
    EXPECT_EQ(edits.Click(65, 85), State::kCancel);
    EXPECT_EQ(edits.Click(300, 300), State::kOpen);
}

// Holds copies of the strings, because SDL's data belongs to the caller and the tests look at the
// boxes after the call has returned.
struct Box {
    std::string title, text;
    std::vector<std::string> buttons;
};
std::vector<Box> g_boxes;
// Button ids, used from the front, one for each box; once they run out, the next box fails.
std::vector<int> g_answers;

// Takes the place of SDL's own message box call and keeps its contract: 0 with the button id on
// success, a negative result on failure. An id of -1 with result 0 is something else, a box closed
// without a button.
int Answer(const SDL_MessageBoxData* data, int* buttonId) {
    Box box{data->title ? data->title : "", data->message ? data->message : "", {}};
    for (int i = 0; i < data->numbuttons; ++i) box.buttons.push_back(data->buttons[i].text);
    g_boxes.push_back(box);
    // The box is recorded before this, so a failed one counts too: three answers and four
    // questions give four boxes.
    if (g_answers.empty()) return -1;
    *buttonId = g_answers.front();
    g_answers.erase(g_answers.begin());
    return 0;
}

class SDLDialogFormsTest : public displaytest::WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so this check has to stop
        // the rest. TearDown makes the same check, or it would restore values that were never
        // saved.
        if (!HasWindowSystem()) return;
        g_boxes.clear();
        g_answers.clear();
        // The runner and both flags are global, so the old values are kept and put back for the
        // tests that follow.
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

TEST_F(SDLDialogFormsTest, QuestionsAreMessageBoxes) {
    // Button 1 is Yes and 0 is No. The fourth question finds the list empty, so the runner fails
    // and the answer is kNotShown, which a caller can tell from a No.
    g_answers = {1, 0, -1};
    EXPECT_EQ(forms.Question("Cap", "quit?"), DialogAnswer::kOk);
    EXPECT_EQ(forms.Question("Cap", "quit?"), DialogAnswer::kCancel);
    EXPECT_EQ(forms.Question("Cap", "quit?"), DialogAnswer::kCancel);  // closed without a button
    EXPECT_EQ(forms.Question("Cap", "x"), DialogAnswer::kNotShown);    // the box failed
    ASSERT_EQ(g_boxes.size(), 4u);
    EXPECT_EQ(g_boxes[0].title, "Cap");
    EXPECT_EQ(g_boxes[0].text, "quit?");
    EXPECT_EQ(g_boxes[0].buttons, (std::vector<std::string>{"Yes", "No"}));
}

// The first text is what the first edit starts with, "ann" in the login test, which also looks for
// the caption "Login" as the window's title.
ModelessDialog Dialog(DialogKind kind, const char* first = "", size_t limit = 16) {
    ModelessDialog d;
    d.kind = kind;
    d.caption = kind == DialogKind::kLogin ? "Login" : "Cap";
    d.text = "t";
    d.first = first;
    d.limit = limit;
    return d;
}

TEST_F(SDLDialogFormsTest, ErrorsHiddenHideNoFormAndAHeadlessRunShowsNone) {
    const auto ignore = [](DialogAnswer, const std::string&, const std::string&) {};
    // Errors hidden hide error boxes only: the game's own forms come up.
    g_ErrorsShown = false;
    std::string text = "kept";
    // One answer is enough: the message form shown below is a window of its own and does not go
    // through the runner.
    g_answers = {1};
    EXPECT_EQ(forms.Question("c", "t"), DialogAnswer::kOk);
    ASSERT_EQ(g_boxes.size(), 1u);
    g_boxes.clear();
    ASSERT_TRUE(forms.ShowModeless(Dialog(DialogKind::kMessage), ignore));
    ASSERT_NE(forms.Modeless(), nullptr);
    EXPECT_NE(forms.Modeless()->Window(), nullptr);
    forms.CloseModeless();
    // Closing destroys the window but not the object behind Modeless(), so the pointer can still
    // be asked and gives a null window.
    EXPECT_EQ(forms.Modeless()->Window(), nullptr);
    // Headless: none at all.
    g_ErrorsShown = true;
    g_Headless = true;
    EXPECT_EQ(forms.Question("c", "t"), DialogAnswer::kNotShown);
    EXPECT_EQ(forms.Input("c", "p", "d", 16, &text), DialogAnswer::kNotShown);
    for (const DialogKind kind : {DialogKind::kInput, DialogKind::kQuestion, DialogKind::kMessage, DialogKind::kLogin})
        EXPECT_FALSE(forms.ShowModeless(Dialog(kind), ignore)) << int(kind);
    // Where nothing is shown, the caller's text must stay as it was.
    EXPECT_EQ(text, "kept");
    // kNotShown alone would not prove this: g_answers is empty by now, so a box that was tried
    // would fail with the same answer. The empty list shows that the runner was not called.
    EXPECT_TRUE(g_boxes.empty());
}

// Keys and typed text keep their window id in different members of the event, and Key and Text
// leave it at 0, which would not name the form's window.
SDL_Event Pushed(SDL_Event e, uint32_t window) {
    if (e.type == SDL_KEYDOWN) e.key.windowID = window;
    if (e.type == SDL_TEXTINPUT) e.text.windowID = window;
    return e;
}

TEST_F(SDLDialogFormsTest, TheModelessLoginFormTakesItsOwnEventsFromThePumpAndAnswersOnce) {
    if (!HasWindowSystem()) return;
    int answers = 0;
    DialogAnswer answer = DialogAnswer::kNotShown;
    std::string user, password;
    // The callback writes to locals by reference, so they have to live as long as the form can
    // still answer.
    ASSERT_TRUE(forms.ShowModeless(Dialog(DialogKind::kLogin, "ann"),
                                   [&](DialogAnswer a, const std::string& u, const std::string& p) {
                                       ++answers;
                                       answer = a;
                                       user = u;
                                       password = p;
                                   }));
    SDL_Window* window = forms.Modeless()->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Login");
    const uint32_t id = SDL_GetWindowID(window);
    // The caller goes on: nothing is answered before the form's events come.
    EXPECT_EQ(answers, 0);
    // Drops what opening the window put in the queue, so that the loop below starts with the
    // pushed events.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // "x" goes after "ann", Tab moves to the password and Return answers. The key a carries
    // another window's id, so the form must leave it to the game.
    std::vector<SDL_Event> events = {Pushed(Text("x"), id), Pushed(Key(SDLK_TAB), id), Pushed(Text("s3"), id),
                                     Pushed(Key(SDLK_a), id + 1000), Pushed(Key(SDLK_RETURN), id)};
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    // The pump as the game's takes them: the form's own go to it, the rest stay the game's.
    std::vector<SDL_Keycode> gamesKeys;
    SDL_Event e;
    // A true result means the form took the event. Return ends the form while this loop still
    // runs, so later events must be handled without its window.
    while (SDL_PollEvent(&e))
        if (!SDLForm_OfferSideEvent(e) && e.type == SDL_KEYDOWN) gamesKeys.push_back(e.key.keysym.sym);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, DialogAnswer::kOk);
    EXPECT_EQ(user, "annx");
    EXPECT_EQ(password, "s3");
    EXPECT_EQ(gamesKeys, (std::vector<SDL_Keycode>{SDLK_a}));
    EXPECT_EQ(forms.Modeless()->Window(), nullptr) << "answered, it went";
    EXPECT_EQ(SDLForm_SideWindow(), nullptr);
    // Closing it again answers nothing more.
    forms.CloseModeless();
    EXPECT_EQ(answers, 1);
}

// Each layout is checked by how its parts lie to each other, not by fixed positions, so spacing
// can change as long as nothing overlaps or leaves the form.
TEST(ModelessLayoutTest, TheTextGrowsTheFormAndScrollsWhereItWouldNotFit) {
    struct Case {
        DialogKind kind;
        int lines, maxHeight;
        int wantRows;
    };
    // Rows follow the lines until the height runs out: 60 lines in 416 pixels leave 16 rows for a
    // message but 14 for an input, whose edit needs room too. No lines at all, or a height of 10,
    // still give one row.
    const Case cases[] = {
        {DialogKind::kInput, 1, 2000, 1},    {DialogKind::kInput, 6, 2000, 6},   {DialogKind::kQuestion, 1, 2000, 1},
        {DialogKind::kQuestion, 3, 2000, 3}, {DialogKind::kMessage, 1, 2000, 1}, {DialogKind::kMessage, 60, 2000, 60},
        {DialogKind::kMessage, 60, 416, 16}, {DialogKind::kInput, 60, 416, 14},  {DialogKind::kQuestion, 0, 2000, 1},
        {DialogKind::kMessage, 60, 10, 1},
    };
    const auto inside = [](const FormRect& r, const ModelessLayout& l) {
        return r.x >= 0 && r.y >= 0 && r.x + r.w <= l.width && r.y + r.h <= l.height;
    };
    for (const Case& c : cases) {
        const std::string what = "kind " + std::to_string(int(c.kind)) + ", " + std::to_string(c.lines) + " lines in " +
                                 std::to_string(c.maxHeight);
        const ModelessLayout l = SDLModeless_Layout(c.kind, c.lines, c.maxHeight);
        EXPECT_EQ(l.view.rows, c.wantRows) << what;
        EXPECT_EQ(l.text.h, c.wantRows * kFormTextLine) << what;
        // Leaves out the case of height 10, where the single row that is kept can make the form
        // taller than allowed.
        if (c.wantRows > 1 || c.maxHeight > 100) { EXPECT_LE(l.height, c.maxHeight) << what; }
        EXPECT_TRUE(inside(l.text, l) && inside(l.ok, l)) << what;
        // Below the text: the edit, then the buttons, all of them inside the form.
        for (const FormRect& edit : l.edits) {
            EXPECT_TRUE(inside(edit, l)) << what;
            EXPECT_GE(edit.y, l.text.y + l.text.h) << what;
            EXPECT_GE(l.ok.y, edit.y + edit.h) << what;
        }
        EXPECT_GE(l.ok.y, l.text.y + l.text.h) << what;
        EXPECT_EQ(l.ok.y + l.ok.h + 14, l.height) << what;  // the designs keep 7 units below the buttons
        if (c.kind == DialogKind::kMessage) {
            // A width of 0 marks a part the form does not have; a message has no second button.
            EXPECT_EQ(l.cancel.w, 0) << what;
        } else {
            EXPECT_TRUE(inside(l.cancel, l)) << what;
            EXPECT_EQ(l.cancel.y, l.ok.y) << what;
            EXPECT_LT(l.ok.x + l.ok.w, l.cancel.x) << what << ": OK or Yes on the left";
        }
        EXPECT_EQ(l.centred, c.kind == DialogKind::kQuestion) << what;
    }
    // A fitted form fitted again is the same.
    const ModelessLayout once = SDLModeless_Layout(DialogKind::kMessage, 4, 2000);
    // Feeds the fitted row count back in as the line count; the height must not grow with each
    // pass.
    const ModelessLayout again = SDLModeless_Layout(DialogKind::kMessage, once.view.rows, 2000);
    EXPECT_EQ(once.height, again.height);
    // The login form: its labels beside their edits, on the left; no text.
    const ModelessLayout login = SDLModeless_Layout(DialogKind::kLogin, 0, 2000);
    EXPECT_EQ(login.text.w, 0);
    ASSERT_EQ(login.edits.size(), 2u);
    ASSERT_EQ(login.labels.size(), 2u);
    EXPECT_EQ(login.labelTexts, (std::vector<std::string>{"Username", "Password"}));
    for (size_t i = 0; i < 2; ++i) {
        // Beside means that the label ends no later than its edit begins, and that their tops
        // differ by less than the edit's height.
        EXPECT_LE(login.labels[i].x + login.labels[i].w, login.edits[i].x);
        EXPECT_LT(std::abs(login.labels[i].y - login.edits[i].y), login.edits[i].h);
    }
    EXPECT_GT(login.edits[1].y, login.edits[0].y);
    EXPECT_GT(login.ok.y, login.edits[1].y + login.edits[1].h);
}

}  // namespace test_sdl_dialog_forms
