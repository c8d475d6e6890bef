// The asynchronous dialogs in a real run on the SDL window, on X servers of
// the test's own (without a window manager and under twm): each of the five
// kinds comes up as a form of its own while the game's frames go on, takes
// the keyboard, and is answered by keys and clicks through the server's test
// extension as a person gives them; each answer arrives as the dialog event
// with its map, the forms one at a time in call order, and the keyboard goes
// back to the game's window. The Return that answers the first is held on,
// repeating, while the next ones come up, and answers none of them. With
// errors hidden a form still comes up.
#include "tests/host/gl_game/GameFormsRun.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/function/DsMap.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/Dialogs.h"
#include "host/gl/SDLDialogForms.h"
#include "host/gl/SDLModelessForm.h"
#include "tests/host/DisplayTestSupport.h"
#include "tests/host/gl_game/XServerWatch.h"

namespace test_gl_modeless_dialogs {

// Frames a form is left up before the player answers it, and the most a
// form may take to come up or to be answered once acted on.
constexpr int kFramesUpBeforeAnswering = 20;
constexpr int kMostFramesToWait = 1200;
// Frames the Return that answers the message is held for: a second and a half.
constexpr int kFramesReturnHeld = 90;

enum Ref { kMessage, kQuestion, kString, kInteger, kLogin, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"show_message_async", -7},
                                     {"show_question_async", -7},
                                     {"get_string_async", -7},
                                     {"get_integer_async", -7},
                                     {"get_login_async", -7}};

// One dialog as the run saw it, its answer's map among it.
struct Seen : formstest::DialogAnswerSeen {
    double id = -1;
    std::string title;
    int upAt = -1;        // the frame its form was first seen viewable on the server
    int actedAt = -1;     // the frame the player's keys and clicks went to it
    int answeredAt = -1;  // the frame its event came
    bool hadKeyboard = false, onTop = false;
};

struct RunSeen {
    int frames = 0;
    size_t current = 0;  // the dialog being answered
    int waitingSince = 0;
    std::vector<Seen> seen;
    int formsUpAtOnce = 0;  // the most forms seen up in one frame
    bool keyboardBackToGame = false;
    bool oneKindOnly = false;  // the -noerrors run: a message alone
    bool returnHeld = false;   // the message's Return, not let go yet
    std::string failure;
};
RunSeen g_run;
SDLDialogForms* g_forms = nullptr;
SDLRunnerWindow* g_window = nullptr;

// The form's part as a person sees it on the screen: its centre.
void ClickOn(const int32_t origin[2], const FormRect& r) { xwatch::ClickAt(origin[0] + r.x + r.w / 2, origin[1] + r.y + r.h / 2); }

// What the player does to each form, in call order.
void Act(size_t which, const ModelessLayout& layout, const int32_t origin[2]) {
    switch (which) {
        case kMessage:
            // Held on into the next form's coming up, as a person's press may be.
            xwatch::FakeKey("Return", true);
            g_run.returnHeld = true;
            break;
        case kQuestion: ClickOn(origin, layout.cancel); break;  // No
        case kString:
            ClickOn(origin, layout.edits[0]);
            formstest::EraseAndType(3, "bob");
            ClickOn(origin, layout.ok);
            break;
        case kInteger:
            formstest::EraseAndType(1, "12abc");
            xwatch::TapKey("Return");
            break;
        default:
            xwatch::TapKey("Tab");  // to the password
            xwatch::TypeText("xy");
            ClickOn(origin, layout.ok);
            break;
    }
}

int FormsUp() {
    int up = 0;
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (w && w != g_window->Handle() && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) ++up;
    }
    return up;
}

void Step(CInstance* self, CInstance*) {
    RunSeen& run = g_run;
    ++run.frames;
    if (run.frames == 1) {
        run.seen.resize(run.oneKindOnly ? 1 : kRefCount);
        run.seen[kMessage].id = rungame::CallBoundReal(g_refs[kMessage], self, {"Your progress was saved."});
        if (!run.oneKindOnly) {
            run.seen[kQuestion].id = rungame::CallBoundReal(g_refs[kQuestion], self, {"Play again?"});
            run.seen[kString].id = rungame::CallBoundReal(g_refs[kString], self, {"Your name?", "Ann"});
            run.seen[kInteger].id = rungame::CallBoundReal(g_refs[kInteger], self, {"How many birds?", 3});
            run.seen[kLogin].id = rungame::CallBoundReal(g_refs[kLogin], self, {"guest", ""});
        }
        run.waitingSince = run.frames;
        return;
    }
    run.formsUpAtOnce = std::max(run.formsUpAtOnce, FormsUp());
    // The Return that answered the message is let go a second and a half
    // later, the server's key repeat begun (its delay is below a second),
    // the question and the string answered meanwhile and the integer's form
    // up: a held key answers none of them.
    if (run.returnHeld && run.current > kMessage &&
        (run.current >= run.seen.size() ||
         (run.current >= kInteger && run.frames - run.seen[kMessage].answeredAt >= kFramesReturnHeld))) {
        xwatch::FakeKey("Return", false);
        run.returnHeld = false;
    }
    if (run.current >= run.seen.size()) {
        // Every answer came: the keyboard is the game's again.
        run.keyboardBackToGame = xwatch::FocusedWindow() == xwatch::WindowOf(g_window->Handle());
        rungame::EndGame(0);
        return;
    }
    if (run.frames - run.waitingSince > kMostFramesToWait) {
        run.failure = "dialog " + std::to_string(run.current) + " was never " +
                      (run.seen[run.current].upAt < 0 ? "seen" : "answered");
        rungame::EndGame(9);
        return;
    }
    Seen& s = run.seen[run.current];
    const ModelessForm* form = g_forms->Modeless();
    SDL_Window* window = form ? form->Window() : nullptr;
    if (!window || s.actedAt >= 0) return;
    int32_t rect[4] = {};
    bool viewable = false;
    if (!xwatch::ServerRect(xwatch::WindowOf(window), rect, &viewable) || !viewable) return;
    if (s.upAt < 0) {
        s.upAt = run.frames;
        s.title = SDL_GetWindowTitle(window);
        return;
    }
    // The frames go on while it is up; then the player answers it (the
    // integer with a Return of its own, once the first is let go).
    if (run.frames - s.upAt < kFramesUpBeforeAnswering) return;
    if (run.current == kInteger && run.returnHeld) return;
    s.hadKeyboard = xwatch::FocusedWindow() == xwatch::WindowOf(window);
    s.onTop = formstest::FormGreyAt(rect);
    s.actedAt = run.frames;
    run.waitingSince = run.frames;
    Act(run.current, form->Layout(), rect);
}

void OnDialog(CInstance*, CInstance*) {
    RunSeen& run = g_run;
    const CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    if (!map || run.current >= run.seen.size()) return;
    Seen& s = run.seen[run.current];
    const DsMapEntry* id = rungame::MapEntry(map, "id");
    if (!id || rungame::MapReal(map, "id") != s.id) {
        run.failure = "an event out of order for dialog " + std::to_string(run.current);
        rungame::EndGame(9);
        return;
    }
    s.answeredAt = run.frames;
    formstest::ReadDialogMap(map, &s);
    ++run.current;
    run.waitingSince = run.frames;
}

class ModelessRun : public formstest::FormsGameRun {
protected:
    void SetUp() override {
        formstest::FormsGameRun::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_run = RunSeen{};
        g_forms = &forms_;
        g_window = &window_;
        rungame::BindBuiltinRefs(g_refs);
        MakeFormsGame("Modeless game", Step, OnDialog);
    }
    void TearDown() override {
        g_forms = nullptr;
        g_window = nullptr;
        formstest::FormsGameRun::TearDown();
    }
};

TEST_F(ModelessRun, DISABLED_EveryKindAnsweredByKeysAndClicks) {
    if (IsSkipped() || HasFatalFailure()) return;
    const int code = Run({}, false);
    EXPECT_EQ(code, 0) << g_run.failure << "\n" << output;
    ASSERT_EQ(g_run.seen.size(), size_t(kRefCount));
    // What each answer's map holds (-9: no number; "<absent>": no such key).
    const char* const names[] = {"message", "question", "string", "integer", "login"};
    const formstest::DialogAnswerWanted wants[] = {
        {1, -9, "<absent>", "<absent>", "<absent>"},  // id and status only
        {0, 0, "", "<absent>", "<absent>"},          // No
        {1, 0, "bob", "<absent>", "<absent>"},
        {1, 12, "12abc", "<absent>", "<absent>"},
        {6, -9, "<absent>", "guest", "xy"},  // status: "guest" and one
    };
    for (size_t i = 0; i < g_run.seen.size(); ++i) {
        const Seen& s = g_run.seen[i];
        const char* const name = names[i];
        formstest::ExpectAnswer(s, wants[i], name);
        EXPECT_GE(s.upAt, 0) << name << " never came up";
        EXPECT_GE(s.actedAt - s.upAt, kFramesUpBeforeAnswering) << name;
        EXPECT_GT(s.answeredAt, s.actedAt) << name << ": the answer came before the player gave it";
        EXPECT_TRUE(s.hadKeyboard) << name << " came up without the keyboard";
        EXPECT_TRUE(s.onTop) << name << " is not seen over the game's window";
        EXPECT_EQ(s.title, i == kLogin ? "Login" : "Modeless game") << name;
        if (i > 0) {
            EXPECT_GE(s.upAt, g_run.seen[i - 1].answeredAt) << name << " came up before the one before it went";
        }
    }
    EXPECT_EQ(g_run.formsUpAtOnce, 1);
    EXPECT_TRUE(g_run.keyboardBackToGame);
    EXPECT_TRUE(gltest::g_shownBoxes.empty()) << "a modal box came up";
}

TEST_F(ModelessRun, DISABLED_WithErrorsHiddenAFormStillComesUp) {
    if (IsSkipped() || HasFatalFailure()) return;
    g_run.oneKindOnly = true;
    const int code = Run({"-noerrors"}, false);
    EXPECT_EQ(code, 0) << g_run.failure << "\n" << output;
    ASSERT_EQ(g_run.seen.size(), 1u);
    EXPECT_GE(g_run.seen[0].upAt, 0);
    EXPECT_EQ(g_run.seen[0].status, 1);
}

class GLModelessDialogTest : public ::testing::TestWithParam<bool> {};

TEST_P(GLModelessDialogTest, EachKindComesUpBesideTheGameAndIsAnsweredAsAPersonWould) {
    formstest::RunEachOnAPrivateServer(GetParam(), {"ModelessRun.DISABLED_EveryKindAnsweredByKeysAndClicks",
                                                    "ModelessRun.DISABLED_WithErrorsHiddenAFormStillComesUp"});
}

INSTANTIATE_TEST_SUITE_P(Servers, GLModelessDialogTest, ::testing::Bool(), formstest::ServerName);

}  // namespace test_gl_modeless_dialogs
