// The host's boxes and forms without a display: where a window of a size
// goes on a display's area, the message box's layout within the room (its
// text wrapped, and scrolled above the buttons when too tall), its keys,
// wheel and clicks, and the file form's list fitting a low screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gl/SDLFileDialog.h"
#include "host/gl/SDLFormWindow.h"
#include "host/gl/SDLMessageBox.h"
#include "tests/host/window/FormEvents.h"

namespace test_sdl_message_box {

using formevents::Key;

// Ten pixels a character.
int Measure(const std::string& text) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and add nothing, so a character of two bytes
    // still measures 10 pixels and not 20.
    for (const unsigned char c : text) n += (c & 0xC0) != 0x80 ? 10 : 0;
    return n;
}

bool Inside(const SDL_Rect& r, const SDL_Rect& area) {
    // The right and bottom edges are exclusive, so a rectangle that exactly fills the area counts
    // as inside.
    return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w && r.y + r.h <= area.y + area.h;
}

TEST(FormPlaceTest, AWindowLiesWhollyOnItsDisplaysAreaWithRoomForAFrame) {
    struct Case {
        const char* what;
        SDL_Rect area;
        int w, h;
        SDL_Rect want;
    };
    // The room is the area less 8 pixels at the left and right and 32 at the top and bottom:
    // 640x480 leaves 624x416. A smaller window is centred, so 400 wide on 1280 starts at (1280 -
    // 400) / 2 = 440. The second display's origin is added to the result, 1280 + (1024 - 300) / 2.
    // On the tiny display the margins are dropped.
    const Case cases[] = {
        {"small: centred in the room", {0, 0, 1280, 800}, 400, 200, {440, 300, 400, 200}},
        {"too tall: the room's height", {0, 0, 640, 480}, 400, 2000, {120, 32, 400, 416}},
        {"too wide and tall", {0, 0, 640, 480}, 5000, 5000, {8, 32, 624, 416}},
        {"a second display", {1280, 0, 1024, 768}, 300, 100, {1280 + 362, 334, 300, 100}},
        {"a tiny display: its whole area", {0, 0, 200, 150}, 500, 500, {0, 0, 200, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SDL_Rect got = SDLForm_FitRect(c.area, c.w, c.h);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.w, c.want.w);
        EXPECT_EQ(got.h, c.want.h);
        EXPECT_TRUE(Inside(got, c.area));
    }
}

SDL_MessageBoxData Data(const char* text, const std::vector<SDL_MessageBoxButtonData>& buttons) {
    // Holds bare pointers to the text and the button array, so both must outlive the returned
    // struct. That is why the tests keep their strings and vectors in named variables while forms
    // are built from it.
    return {SDL_MESSAGEBOX_ERROR, nullptr, "Code Error", text, static_cast<int>(buttons.size()), buttons.data(),
            nullptr};
}

// Each entry is flags, id and label. With no flags set, no button is marked for Return or Escape,
// and the ids differ from the positions, so a test can tell an answer from an index.
const std::vector<SDL_MessageBoxButtonData> kErrorButtons = {
    {0, 3, "Abort"}, {0, 4, "Ignore"}, {0, 1063, "Copy"}, {0, 1064, "Clear"}};

// A script error's text: long lines of '#' and many lines of calls.
std::string LongText(int lines) {
    // At 10 pixels a character this line is 920 wide, more than the 624 of the small room, so
    // there it has to wrap.
    std::string text = std::string(92, '#') + "\n";
    for (int i = 0; i < lines; ++i) text += "called from - tsl_Script_step_" + std::to_string(i) + " (line 12)\n";
    return text + std::string(92, '#');
}

TEST(MessageBoxFormTest, ABoxOfAnyTextFitsTheRoomWithItsButtonsInside) {
    struct Case {
        const char* what;
        std::string text;
        int roomW, roomH;
        bool scrolls;
    };
    // The rooms 1264x736 and 624x416 are what the placement test's margins leave of 1280x800 and
    // 640x480. The last case has no space to break at: 300 letters measure 3000 pixels in a room
    // of 300, so the word itself must be split.
    const Case cases[] = {
        {"short", "Something broke", 1264, 736, false},
        {"long lines wrap", LongText(3), 1264, 736, false},
        {"many lines scroll", LongText(80), 1264, 736, true},
        {"a small screen", LongText(20), 624, 416, true},
        {"one word wider than the room", std::string(300, 'w'), 300, 416, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SDL_MessageBoxData data = Data(c.text.c_str(), kErrorButtons);
        // Measure stands in for a font, which lets the layout run without a renderer and gives the
        // same widths on any machine.
        const MessageBoxForm box(data, c.roomW, c.roomH, Measure);
        EXPECT_LE(box.Width(), c.roomW);
        EXPECT_LE(box.Height(), c.roomH);
        EXPECT_EQ(box.Scrolls(), c.scrolls);
        const FormRect& text = box.TextRect();
        for (const std::string& line : box.Lines()) EXPECT_LE(Measure(line), text.w) << line;
        EXPECT_LE(text.y + text.h, box.Buttons()[0].rect.y) << "the text stays above the buttons";
        ASSERT_EQ(box.Buttons().size(), 4u);
        for (const MessageBoxForm::Button& b : box.Buttons()) {
            EXPECT_GE(b.rect.x, 0) << b.text;
            EXPECT_GE(b.rect.y, 0) << b.text;
            EXPECT_LE(b.rect.x + b.rect.w, box.Width()) << b.text;
            EXPECT_LE(b.rect.y + b.rect.h, box.Height()) << b.text;
        }
        if (c.scrolls) {
            // A scrolling box shows fewer lines than it holds, and its bar must still lie within
            // the box's width.
            EXPECT_LT(box.Shown(), static_cast<int>(box.Lines().size()));
            EXPECT_LE(box.BarRect().x + box.BarRect().w, box.Width());
        }
    }
}

// One box goes through the scrolling and focus steps in turn, so the expected values build on the
// steps before; inserting or moving an event shifts those after it.
TEST(MessageBoxFormTest, KeysTheWheelAndClicksScrollMoveTheFocusAndAnswer) {
    using State = MessageBoxForm::State;
    const std::string text = LongText(60);
    const SDL_MessageBoxData data = Data(text.c_str(), kErrorButtons);
    MessageBoxForm box(data, 624, 416, Measure);
    ASSERT_TRUE(box.Scrolls());
    // The highest value Top can take: the last line then stands at the bottom of the text area.
    const int most = static_cast<int>(box.Lines().size()) - box.Shown();
    EXPECT_EQ(box.Top(), 0);
    EXPECT_EQ(box.HandleEvent(Key(SDLK_DOWN)), State::kOpen);
    EXPECT_EQ(box.Top(), 1);
    box.HandleEvent(Key(SDLK_PAGEDOWN));
    EXPECT_EQ(box.Top(), 1 + box.Shown());
    box.HandleEvent(Key(SDLK_END));
    EXPECT_EQ(box.Top(), most);
    box.HandleEvent(Key(SDLK_DOWN));
    EXPECT_EQ(box.Top(), most) << "no further than the last line";
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;  // away from the player: up
    box.HandleEvent(wheel);
    // One wheel notch moves three lines. Starting from the end leaves room to move up by all
    // three.
    EXPECT_EQ(box.Top(), most - 3);
    box.HandleEvent(Key(SDLK_HOME));
    EXPECT_EQ(box.Top(), 0);
    // A click on the bar below its thumb: a page on.
    const FormRect& bar = box.BarRect();
    // Home has just put the thumb at the top of the bar, so a point 2 pixels above the bar's lower
    // end lies below the thumb. The page is counted from Top 0, hence Shown() exactly.
    EXPECT_EQ(box.Click(bar.x + 2, bar.y + bar.h - 2), State::kOpen);
    EXPECT_EQ(box.Top(), box.Shown());

    // The focus starts on the first button, moves with Tab and the arrows, and Return presses it.
    EXPECT_EQ(box.Focus(), 0u);
    box.HandleEvent(Key(SDLK_TAB));
    box.HandleEvent(Key(SDLK_RIGHT));
    // Focus is a position in the button list: Tab and Right take it from 0 to 2, Left back to 1.
    // Return then answers with the id of the button there, 4 for Ignore, not with the position.
    EXPECT_EQ(box.Focus(), 2u);
    box.HandleEvent(Key(SDLK_LEFT));
    EXPECT_EQ(box.Focus(), 1u);
    EXPECT_EQ(box.HandleEvent(Key(SDLK_RETURN)), State::kAnswered);
    EXPECT_EQ(box.Answer(), 4);

    // A click on a button answers with its id; Escape without a button marked for it closes.
    MessageBoxForm again(data, 624, 416, Measure);
    // The click point is taken from the laid-out rectangle, one pixel inside its corner, so the
    // test does not depend on where the layout puts the button. A fresh form is used because the
    // first has already been answered.
    const FormRect& copy = again.Buttons()[2].rect;
    EXPECT_EQ(again.Click(copy.x + 1, copy.y + 1), State::kAnswered);
    EXPECT_EQ(again.Answer(), 1063);
    MessageBoxForm closed(data, 624, 416, Measure);
    EXPECT_EQ(closed.HandleEvent(Key(SDLK_ESCAPE)), State::kClosed);
    // -1 marks a box closed without a choice. It has to differ from real ids, since 0 is a valid
    // one, as the "No" button in the next test shows.
    EXPECT_EQ(closed.Answer(), -1);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    MessageBoxForm shut(data, 624, 416, Measure);
    EXPECT_EQ(shut.HandleEvent(close), State::kClosed);
}

// Marked buttons change what the keys do: Escape, which closes an unmarked box, here answers with
// id 0 and the state kAnswered. Callers therefore need the state or the -1 to tell "No" from a
// closed box.
TEST(MessageBoxFormTest, TheButtonsMarkedForReturnAndEscapeAnswerThem) {
    const std::vector<SDL_MessageBoxButtonData> buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                                           {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
    const SDL_MessageBoxData data = Data("Quit?", buttons);
    MessageBoxForm yes(data, 1000, 700, Measure);
    EXPECT_FALSE(yes.Scrolls());
    EXPECT_EQ(yes.HandleEvent(Key(SDLK_RETURN)), MessageBoxForm::State::kAnswered);
    EXPECT_EQ(yes.Answer(), 1);
    MessageBoxForm no(data, 1000, 700, Measure);
    no.HandleEvent(Key(SDLK_DOWN));  // nothing to scroll
    EXPECT_EQ(no.Top(), 0);
    EXPECT_EQ(no.HandleEvent(Key(SDLK_ESCAPE)), MessageBoxForm::State::kAnswered);
    EXPECT_EQ(no.Answer(), 0);
    // The second button marked for Return takes the focus.
    const std::vector<SDL_MessageBoxButtonData> later = {{0, 5, "A"}, {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 6, "B"}};
    MessageBoxForm b(Data("x", later), 1000, 700, Measure);
    // The position of the marked button, not its id 6.
    EXPECT_EQ(b.Focus(), 1u);
}

TEST(FileFormFitTest, AScreenTooLowForTheWholeListShowsFewerRows) {
    FileDialogRequest request;
    const FileDialogBrowser whole(request);
    EXPECT_EQ(whole.Rows(), FileDialogBrowser::kRows);
    const FileDialogBrowser fitted(request, 416);
    EXPECT_LT(fitted.Rows(), FileDialogBrowser::kRows);
    EXPECT_LE(fitted.height, 416);
    // The height stays within 416 but less than one row short of it, so one more row would not
    // have fitted. A list that shrank further than needed would fail here.
    EXPECT_GT(fitted.height, 416 - FileDialogBrowser::kRowHeight) << "as many rows as fit";
    EXPECT_LE(fitted.okRect.y + fitted.okRect.h, fitted.height);
    // Ten pixels cannot hold a list, and the count stops at kLeastRows instead of following the
    // height down.
    const FileDialogBrowser least(request, 10);
    EXPECT_EQ(least.Rows(), FileDialogBrowser::kLeastRows);
}

}  // namespace test_sdl_message_box
