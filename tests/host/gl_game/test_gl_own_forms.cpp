// The game's own forms over its window, through the real start-up on X
// servers of the test's own, without a window manager and under twm: in
// full screen and in a window, each of the five asynchronous built-ins and
// the four modal ones comes up over the game and takes the keyboard while
// the game's window stays up and unminimised and the pause event never
// comes; each is answered by keys, and the keyboard then goes back to the
// window in front of the others. A form's window destroyed by another
// client answers as cancelled, and the game goes on to end in order with
// its save, and a start-up box destroyed so ends nothing either; with
// errors hidden a modal question still waits for its answer. The game's
// window closed or destroyed by another client while a modal question waits
// ends the wait (answered No) and the game at once, in order, with its save,
// as a TERM does; Alt+Enter held and repeated over an asynchronous and then
// a modal question switches the display as it does over the game (where the
// game's option allows it; else nothing) and answers neither, which the
// player's own keys then answer; another client that takes the keyboard and
// gives it back inside one step pauses one frame (and minimises a
// full-screen game, then restores it, where a manager can), while a modal
// form of the game's own doing the same pauses none.
#include "tests/host/gl_game/GameFormsRun.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/function/DsMap.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/Dialogs.h"
#include "host/gl/SDLDialogForms.h"
#include "host/gl/SDLModelessForm.h"
#include "tests/host/DisplayTestSupport.h"
#include "tests/host/gl_game/XServerWatch.h"

namespace test_gl_own_forms {

constexpr int32_t kOtherGameEnd = 3;
constexpr const char* kCaption = "Own forms game";
// Frames an asynchronous form is left up before it is answered, and the most
// frames a form may take to come up or to be answered once acted on.
constexpr int kFramesUpBeforeAnswering = 10;
constexpr int kMostFramesToWait = 1200;
// The most a modal form may take to come up, take the keyboard or go, and
// the keyboard to come back after it (milliseconds; frames are held meanwhile).
constexpr int kModalWaitMs = 20000;
// Frames the keyboard may take to come back to the game after a form.
constexpr int kFramesForTheKeyboard = 300;

enum Ref {
    kMessageAsync, kQuestionAsync, kStringAsync, kIntegerAsync, kLoginAsync,
    kMessage, kQuestion, kString, kInteger, kOpenFile,
    kPaused, kIniOpen, kIniWrite, kIniClose, kRefCount,
    kErrorBox = kRefCount  // no built-in: a script error's box
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"show_message_async", -7}, {"show_question_async", -7}, {"get_string_async", -7}, {"get_integer_async", -7},
    {"get_login_async", -7},    {"show_message", -7},        {"show_question", -7},    {"get_string", -7},
    {"get_integer", -7},        {"get_open_filename", -7},   {"os_is_paused", -7},        {"ini_open", -7},         {"ini_write_real", -7},
    {"ini_close", -7}};
// The forms every mode shows: the five asynchronous ones and the four modal
// ones; the open form and the error box come only where another client
// destroys them.
constexpr int kAsyncCount = 5, kEveryFormCount = 9, kFormCount = 11;
const char* const kFormNames[kFormCount] = {"show_message_async", "show_question_async", "get_string_async",
                                            "get_integer_async",  "get_login_async",     "show_message",
                                            "show_question",      "get_string",          "get_integer",
                                            "get_open_filename",  "a script error's box"};
int FormIndex(int form) { return form == kErrorBox ? kFormCount - 1 : form; }

// What each run does.
enum class Plan {
    kEveryForm,            // every form, answered by keys
    kDestroyed,            // another client destroys a modeless form's window, then two modal ones'
    kErrorsHidden,         // -noerrors: a modal question, answered Yes
    kKeyboardInFront,      // a modeless form answered while a modal one is up
    kGameClosedAsking,     // the game's window asked to close while a modal question waits
    kGameClosedThenABox,   // the same, then a script error's box in the same frame
    kGameDestroyedAsking,  // another client destroys the game's window while a modal question waits
    kTermAsking,           // the game sent a TERM while a modal question waits
    kAltEnterOverForms,    // Alt+Enter held over an asynchronous question, then over a modal one
    kSwitchInsideAStep,    // another client takes the keyboard and gives it back inside one step
};

// One form as the run saw it, its answer among it: the event's map, or the
// modal built-in's result.
struct Seen : formstest::DialogAnswerSeen {
    bool up = false;            // seen viewable on the server
    bool hadKeyboard = false;   // the keyboard's focus on it once up
    bool onTop = false;         // its own grey on the screen at its corner
    bool gameUp = true;         // the game's window viewable on the server while it was up
    bool keyboardBack = false;  // the game's window had the keyboard again after it
    int upAt = -1, actedAt = -1, answeredAt = -1;
    // Alt+Enter over it: the display seen switched while it was up, the
    // form up and on top after it, and its Enter held through all it was to be.
    bool displaySwitched = false, upAfterAltEnter = false, enterHeld = false;
    bool fullscreenAtTheAnswer = false;  // the engine's display mode as the answer came
};

struct RunSeen {
    Plan plan = Plan::kEveryForm;
    int frames = 0;
    int form = 0;   // the asynchronous form being asked
    int modal = 0;  // the modal form asked next, of the run's list
    int waitingSince = 0;
    std::vector<Seen> seen;
    int pausedAt = -1;                  // the first frame os_is_paused gave 1
    int gameDownAt = -1;                // the first frame the game's window was not up
    int framesAfter = 0;                // frames run after the last form
    bool modelessKeyboardToModal = false;  // kKeyboardInFront: the modal had it again
    int pausedFrames = 0;               // the frames os_is_paused gave 1 in
    bool altEnterAllowed = true;        // kAltEnterOverForms: the game's option
    bool startedInFullScreen = false;
    int fullscreenChanges = 0;          // the engine's display mode changing from frame to frame
    bool lastFullscreen = false;
    int altStage = 0;                   // kAltEnterOverForms: where the asynchronous question's keys are
    int altStageSince = 0;
    int switchedAt = -1;                // kSwitchInsideAStep: the frame the other client ran in
    bool otherClientRan = false;
    bool restoredInFullScreen = false;  // seen covering the screen again after coming back
    // The game's window at the run's last frame: viewable, and in the mode it began in.
    bool upAtTheEnd = false, inTheFirstModeAtTheEnd = false;
    std::string failure;
};
RunSeen g_run;
SDLDialogForms* g_forms = nullptr;
SDLRunnerWindow* g_window = nullptr;

uint64_t GameX() { return xwatch::WindowOf(g_window->Handle()); }
xwatch::MapChanges* g_gameMaps = nullptr;

constexpr int32_t kScreenW = 1024, kScreenH = 768, kGameW = 320, kGameH = 240;
// The game's window as the server has it: covering the screen, or at its own size.
bool CoversTheScreen(uint64_t game) {
    int32_t rect[4] = {};
    bool viewable = false;
    return xwatch::ServerRect(game, rect, &viewable) && viewable && rect[0] == 0 && rect[1] == 0 &&
           rect[2] == kScreenW && rect[3] == kScreenH;
}
bool AtItsOwnSize(uint64_t game) {
    int32_t rect[4] = {};
    bool viewable = false;
    return xwatch::ServerRect(game, rect, &viewable) && viewable && rect[2] == kGameW && rect[3] == kGameH;
}
bool InMode(uint64_t game, bool fullscreen) { return fullscreen ? CoversTheScreen(game) : AtItsOwnSize(game); }

// Waits (at most `ms`) until `look` holds, looking every 20 ms.
bool WaitUntil(const std::function<bool()>& look, int ms) {
    for (int waited = 0;; waited += 20) {
        if (look()) return true;
        if (waited >= ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Return's key-downs on the forms' windows (not the game's), and those of
// them SDL gives as repeats, counted as SDL queues them.
std::atomic<int> g_formEnterDowns{0}, g_formEnterRepeats{0};
std::atomic<uint32_t> g_gameWindowId{0};
int CountFormEnter(void*, SDL_Event* e) {
    if (e->type == SDL_KEYDOWN && e->key.keysym.scancode == SDL_SCANCODE_RETURN && e->key.windowID != g_gameWindowId) {
        ++g_formEnterDowns;
        if (e->key.repeat) ++g_formEnterRepeats;
    }
    return 1;
}

// Waits (at most kModalWaitMs) until `enough` holds; `pump` brings the
// display's events into SDL's queue meanwhile, where the waiting is the
// game's own thread's (no other loop reads them then).
bool WaitFor(const std::function<bool()>& enough, bool pump) {
    return WaitUntil(
        [&] {
            if (pump) SDL_PumpEvents();
            return enough();
        },
        kModalWaitMs);
}

// Alt and Enter go down together over a form.
void AltEnterDown() {
    xwatch::FakeKey("Alt_L", true);
    xwatch::FakeKey("Return", true);
}
// Then Enter held as a person holds it, over the form (given the keyboard
// where the display's switch took it away, as a manager whose focus follows
// the pointer does), until it has repeated; the keyboard taken away to the
// game's window for a moment and given back (SDL then lets the key go, and
// takes its next repeat for a new press), until it has come down over the
// form again; Alt let go, Enter's repeats once more; and Enter let go.
// False where one of them never came.
bool HoldEnterOverTheForm(uint64_t game, uint64_t form, bool pump) {
    const auto focusOn = [](uint64_t window) {
        if (xwatch::SetFocusTo(window)) xwatch::WaitForFocus(window, kModalWaitMs);
    };
    const auto repeated = [pump] {
        const int mark = g_formEnterRepeats;
        return WaitFor([mark] { return g_formEnterRepeats - mark >= 3; }, pump);
    };
    focusOn(form);
    bool ok = repeated();
    focusOn(game);
    focusOn(form);
    const int back = g_formEnterDowns;
    ok = WaitFor([back] { return g_formEnterDowns - back >= 2; }, pump) && ok;
    xwatch::FakeKey("Alt_L", false);
    ok = repeated() && ok;
    xwatch::FakeKey("Return", false);
    return ok;
}

// The game's window as a person sees it: shown, not minimised, viewable.
bool GameUp() {
    const uint32_t flags = SDL_GetWindowFlags(g_window->Handle());
    return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0 &&
           xwatch::Viewable(GameX());
}

void Fail(const std::string& why) {
    if (g_run.failure.empty()) g_run.failure = why;
    rungame::EndGame(9);
}

// What the player presses for each form.
void AnswerByKeys(int form) {
    switch (form) {
        case kStringAsync:
        case kString: formstest::EraseAndType(3, "bob"); break;
        case kIntegerAsync: formstest::EraseAndType(1, "12abc"); break;
        case kInteger: formstest::EraseAndType(1, "42"); break;
        case kLoginAsync:
            xwatch::TapKey("Tab");  // to the password
            xwatch::TypeText("xy");
            break;
        default: break;  // OK; Yes
    }
    xwatch::TapKey("Return");
}

// ---------------------------------------------------------------------------
// The modal forms: played from a thread of their own while the game's frame
// waits in the built-in.

enum class ModalAct {
    kAnswer, kDestroy, kAnswerTheModelessFirst, kCloseTheGame, kDestroyTheGame, kTerm, kAltEnterThenNo
};

class ModalPlayer {
public:
    ModalPlayer(int form, ModalAct act) : form_(form), act_(act), game_(GameX()) {
        uint64_t modeless = 0;
        if (act == ModalAct::kAnswerTheModelessFirst) {
            const ModelessForm* m = g_forms->Modeless();
            modeless = m && m->Window() ? xwatch::WindowOf(m->Window()) : 0;
        }
        thread_ = std::thread([this, modeless] { Play(modeless); });
    }
    ~ModalPlayer() { Join(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    Seen seen;
    bool keyboardToModal = false;
    std::string failure;

private:
    // Ends a form that waits for a player who cannot reach it, so that the run ends.
    void GiveUp(const std::string& why) {
        failure = why;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    void Play(uint64_t modeless) {
        int32_t rect[4] = {};
        const char* title = form_ == kErrorBox ? "Code Error" : form_ == kOpenFile ? "Open" : kCaption;
        const uint64_t box = xwatch::WaitForWindowNamed(title, {game_, modeless}, kModalWaitMs, rect);
        if (!box) return GiveUp(std::string(kFormNames[FormIndex(form_)]) + " never came up");
        seen.up = true;
        seen.hadKeyboard = xwatch::WaitForFocus(box, kModalWaitMs);
        seen.gameUp = xwatch::Viewable(game_);
        seen.onTop = formstest::FormGreyAt(rect);
        if (act_ == ModalAct::kDestroy) {
            xwatch::DestroyWindow(box);
        } else if (act_ == ModalAct::kCloseTheGame) {
            // The manager's close button on the game's window.
            xwatch::AskToClose(game_);
        } else if (act_ == ModalAct::kDestroyTheGame) {
            xwatch::DestroyWindow(game_);
        } else if (act_ == ModalAct::kTerm) {
            ::kill(::getpid(), SIGTERM);
        } else if (act_ == ModalAct::kAltEnterThenNo) {
            const bool fullscreen = CoversTheScreen(game_);
            AltEnterDown();
            // The display switches while the question waits, which stays up over it.
            if (g_run.altEnterAllowed) {
                const auto switched = [this, fullscreen] { return InMode(game_, !fullscreen); };
                seen.displaySwitched = WaitUntil(switched, kModalWaitMs);
            }
            seen.upAfterAltEnter =
                xwatch::Viewable(box) && WaitUntil([&rect] { return formstest::FormGreyAt(rect); }, kModalWaitMs);
            seen.enterHeld = HoldEnterOverTheForm(game_, box, false);
            if (!seen.hadKeyboard) xwatch::SetFocusTo(box);
            xwatch::TapKey("Escape");  // No
        } else {
            if (act_ == ModalAct::kAnswerTheModelessFirst) {
                // The player clicks into the modeless form (its manager gives
                // it the keyboard) and answers it with a key; the modal form,
                // in front of the game, should have the keyboard back.
                if (!xwatch::SetFocusTo(modeless) || !xwatch::WaitForFocus(modeless, kModalWaitMs))
                    return GiveUp("the modeless form could not be given the keyboard");
                xwatch::TapKey("Return");
                if (!xwatch::WaitUntilGone(modeless, kModalWaitMs)) return GiveUp("the modeless form stayed up");
                keyboardToModal = xwatch::WaitForFocus(box, kModalWaitMs);
                if (!keyboardToModal) xwatch::SetFocusTo(box);  // so that the run ends
            }
            if (!seen.hadKeyboard) xwatch::SetFocusTo(box);  // reached all the same, so that the run ends
            AnswerByKeys(form_);
        }
        if (!xwatch::WaitUntilGone(box, kModalWaitMs))
            GiveUp(std::string(kFormNames[FormIndex(form_)]) + " stayed up");
    }

    int form_;
    ModalAct act_;
    uint64_t game_;
    std::thread thread_;
};

// A script error in the frame whose question the game's close ended: its
// box comes up after the game's pump has seen the close, and waits for no
// answer. Should it wait, nobody answers it: the game is asked to quit
// again after a while, and the run fails.
void AnErrorsBoxAfterTheClose() {
    std::atomic<bool> done{false};
    std::thread watch([&done] {
        if (WaitUntil([&done] { return done.load(); }, kModalWaitMs)) return;
        g_run.failure = "the error's box waited for its answer";
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    Error_Report("A script went wrong here.", false);
    done = true;
    watch.join();
}

void AskModal(CInstance* self, int form, ModalAct act) {
    RunSeen& run = g_run;
    Seen& s = run.seen[size_t(FormIndex(form))];
    ModalPlayer player(form, act);
    const Ref ref = static_cast<Ref>(form);
    switch (form) {
        case kMessage: rungame::CallBound(g_refs[ref], self, {"Your progress was saved."}).Free(); break;
        case kQuestion: s.status = rungame::CallBoundReal(g_refs[ref], self, {"Play again?"}); break;
        case kString: s.result = rungame::CallBoundText(g_refs[ref], self, {"Your name?", "Ann"}); break;
        case kOpenFile: s.result = rungame::CallBoundText(g_refs[ref], self, {"Levels|*.dat", "level.dat"}); break;
        case kErrorBox: Error_Report("A script went wrong here.", false); break;
        default: {
            ScriptValue r = rungame::CallBound(g_refs[ref], self, {"How many birds?", 3});
            s.value = r.Kind() == kKindReal ? r.real : r.Kind() == kKindUndefined ? -1 : -99;
            r.Free();
            break;
        }
    }
    s.answeredAt = run.frames;
    s.fullscreenAtTheAnswer = Window_GetFullscreen();
    player.Join();
    const Seen played = player.seen;
    s.up = played.up;
    s.hadKeyboard = played.hadKeyboard;
    s.gameUp = played.gameUp;
    s.onTop = played.onTop;
    s.displaySwitched = played.displaySwitched;
    s.upAfterAltEnter = played.upAfterAltEnter;
    s.enterHeld = played.enterHeld;
    run.modelessKeyboardToModal = player.keyboardToModal;
    if (!player.failure.empty()) Fail(player.failure);
}

// ---------------------------------------------------------------------------
// The asynchronous forms: looked at and answered from the game's frames.

// Looks at the form of the dialog being asked each frame once it is up;
// `act` then answers or destroys it.
void WatchAsync(const std::function<void(uint64_t form)>& act) {
    RunSeen& run = g_run;
    Seen& s = run.seen[size_t(run.form)];
    const ModelessForm* form = g_forms->Modeless();
    SDL_Window* window = form ? form->Window() : nullptr;
    if (!window || s.actedAt >= 0) return;
    int32_t rect[4] = {};
    bool viewable = false;
    if (!xwatch::ServerRect(xwatch::WindowOf(window), rect, &viewable) || !viewable) return;
    if (!s.up) {
        s.up = true;
        s.upAt = run.frames;
    }
    if (run.frames - s.upAt < kFramesUpBeforeAnswering) return;
    s.hadKeyboard = xwatch::FocusedWindow() == xwatch::WindowOf(window);
    s.onTop = formstest::FormGreyAt(rect);
    s.actedAt = run.frames;
    run.waitingSince = run.frames;
    act(xwatch::WindowOf(window));
}

double g_asyncIds[kAsyncCount] = {};

// The asynchronous forms each run asks in its first frame (of the five, from
// the first to before the end), and the modal ones it asks after them, one
// a frame.
int AsyncFirst(Plan plan) { return plan == Plan::kAltEnterOverForms ? kQuestionAsync : kMessageAsync; }
int AsyncEnd(Plan plan) {
    switch (plan) {
        case Plan::kEveryForm: return kAsyncCount;
        case Plan::kDestroyed:
        case Plan::kKeyboardInFront: return kMessageAsync + 1;
        case Plan::kAltEnterOverForms: return kQuestionAsync + 1;
        default: return kMessageAsync;
    }
}
std::vector<int> ModalForms(Plan plan) {
    switch (plan) {
        case Plan::kEveryForm: return {kMessage, kQuestion, kString, kInteger};
        case Plan::kDestroyed: return {kQuestion, kString, kOpenFile, kErrorBox};
        case Plan::kErrorsHidden:
        case Plan::kGameClosedAsking:
        case Plan::kGameClosedThenABox:
        case Plan::kGameDestroyedAsking:
        case Plan::kTermAsking:
        case Plan::kAltEnterOverForms:
        case Plan::kSwitchInsideAStep: return {kQuestion};
        default: return {};
    }
}
ModalAct ModalActOf(Plan plan) {
    switch (plan) {
        case Plan::kDestroyed: return ModalAct::kDestroy;
        case Plan::kGameClosedAsking:
        case Plan::kGameClosedThenABox: return ModalAct::kCloseTheGame;
        case Plan::kGameDestroyedAsking: return ModalAct::kDestroyTheGame;
        case Plan::kTermAsking: return ModalAct::kTerm;
        case Plan::kAltEnterOverForms: return ModalAct::kAltEnterThenNo;
        default: return ModalAct::kAnswer;
    }
}
// Whether the run's game ends of itself after its modal forms (its window
// closed or gone, a quit signal).
bool EndsOfItself(Plan plan) {
    return plan == Plan::kGameClosedAsking || plan == Plan::kGameClosedThenABox || plan == Plan::kGameDestroyedAsking ||
           plan == Plan::kTermAsking;
}

void AskEveryAsync(CInstance* self, int first, int end) {
    const std::pair<Ref, std::vector<builtincall::Arg>> calls[kAsyncCount] = {
        {kMessageAsync, {"Your progress was saved."}}, {kQuestionAsync, {"Play again?"}},
        {kStringAsync, {"Your name?", "Ann"}},         {kIntegerAsync, {"How many birds?", 3}},
        {kLoginAsync, {"guest", ""}}};
    for (int i = first; i < end; ++i)
        g_asyncIds[i] = rungame::CallBoundReal(g_refs[calls[i].first], self, calls[i].second);
}

// kAltEnterOverForms, each frame once the asynchronous question has been up
// a while: Alt+Enter held over it, the display's switch awaited (where the
// option allows one) with the form up over it, then Alt let go, Enter
// repeated and let go, and at last the player's own answer, No.
void AltEnterOverTheAsyncQuestion() {
    RunSeen& run = g_run;
    Seen& s = run.seen[kQuestionAsync];
    const ModelessForm* form = g_forms->Modeless();
    SDL_Window* window = form ? form->Window() : nullptr;
    int32_t rect[4] = {};
    bool viewable = false;
    const bool up = window && xwatch::ServerRect(xwatch::WindowOf(window), rect, &viewable) && viewable;
    const int since = run.frames - run.altStageSince;
    switch (run.altStage) {
        case 0:
            if (s.actedAt < 0) return;
            AltEnterDown();
            break;
        case 1:
            // Where the option allows it, the display switches; the form stays up on top.
            if (run.altEnterAllowed) {
                s.displaySwitched = Window_GetFullscreen() != run.startedInFullScreen &&
                                    InMode(GameX(), !run.startedInFullScreen);
            }
            s.upAfterAltEnter = up && formstest::FormGreyAt(rect);
            if (since < kMostFramesToWait / 2 && !(run.altEnterAllowed ? s.displaySwitched && s.upAfterAltEnter
                                                                       : since >= kFramesUpBeforeAnswering))
                return;
            if (window) s.enterHeld = HoldEnterOverTheForm(GameX(), xwatch::WindowOf(window), true);
            break;
        case 2:
            if (since < kFramesUpBeforeAnswering) return;
            xwatch::TapKey("Escape");  // No
            break;
        default: return;
    }
    ++run.altStage;
    run.altStageSince = run.frames;
}

// Whether the game's window has the keyboard again after `form`, or has
// been waited for long enough.
bool KeyboardBackOrTimedOut(int form) {
    Seen& s = g_run.seen[size_t(FormIndex(form))];
    if (!s.keyboardBack && xwatch::FocusedWindow() == GameX()) s.keyboardBack = true;
    return s.keyboardBack || g_run.frames - g_run.waitingSince >= kFramesForTheKeyboard;
}

void Step(CInstance* self, CInstance*) {
    RunSeen& run = g_run;
    ++run.frames;
    if (rungame::CallBoundReal(g_refs[kPaused], self, {}) != 0) {
        if (run.pausedAt < 0) run.pausedAt = run.frames;
        ++run.pausedFrames;
    }
    if (run.frames > 1 && run.gameDownAt < 0 && !GameUp()) run.gameDownAt = run.frames;
    if (run.frames > 1 && Window_GetFullscreen() != run.lastFullscreen) ++run.fullscreenChanges;
    run.lastFullscreen = Window_GetFullscreen();
    if (g_gameMaps) g_gameMaps->Poll();
    if (!run.failure.empty()) return;
    const int asyncEnd = AsyncEnd(run.plan);
    if (run.frames == 1) {
        run.seen.resize(kFormCount);
        run.waitingSince = 1;
        run.form = AsyncFirst(run.plan);
        run.startedInFullScreen = run.lastFullscreen;
        g_gameWindowId = SDL_GetWindowID(g_window->Handle());
        SDL_AddEventWatch(CountFormEnter, nullptr);
        if (run.plan == Plan::kSwitchInsideAStep) {
            // The player's pointer over the game, its window's changes followed.
            int32_t rect[4] = {};
            bool viewable = false;
            if (xwatch::ServerRect(GameX(), rect, &viewable))
                xwatch::MovePointer(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2);
            if (g_gameMaps) g_gameMaps->Start(GameX());
        }
        AskEveryAsync(self, run.form, asyncEnd);
        return;
    }
    if (run.frames - run.waitingSince > kMostFramesToWait)
        return Fail(std::string(run.form < asyncEnd ? kFormNames[run.form] : "a modal form") + " was never " +
                    (run.form < asyncEnd && !run.seen[size_t(run.form)].up ? "seen" : "answered"));
    // The asynchronous ones, answered as they come up; their events move on.
    if (run.form < asyncEnd) {
        switch (run.plan) {
            case Plan::kDestroyed: WatchAsync([](uint64_t form) { xwatch::DestroyWindow(form); }); break;
            case Plan::kKeyboardInFront:
                WatchAsync([self](uint64_t) { AskModal(self, kQuestion, ModalAct::kAnswerTheModelessFirst); });
                break;
            case Plan::kAltEnterOverForms:
                WatchAsync([](uint64_t) {});
                AltEnterOverTheAsyncQuestion();
                break;
            default: WatchAsync([](uint64_t) { AnswerByKeys(g_run.form); }); break;
        }
        return;
    }
    // kSwitchInsideAStep: once the keyboard is the game's, another client
    // takes it and gives it back inside this one step; the next modal form
    // comes once the game is back up (in full screen, where a manager
    // minimised it, restored).
    if (run.plan == Plan::kSwitchInsideAStep && run.modal == 0) {
        if (run.switchedAt < 0) {
            if (run.frames < kFramesUpBeforeAnswering || xwatch::FocusedWindow() != GameX()) return;
            run.switchedAt = run.frames;
            run.otherClientRan = xwatch::TakeTheFocusAndGiveItBack(GameX(), kModalWaitMs);
            run.waitingSince = run.frames;
            return;
        }
        const bool minimises = run.startedInFullScreen && xwatch::ManagerRuns();
        const bool back = !minimises || (g_gameMaps && g_gameMaps->mapsAfterAnUnmap > 0 && CoversTheScreen(GameX()));
        if (back && minimises) run.restoredInFullScreen = true;
        if (!back || run.frames - run.switchedAt < kFramesUpBeforeAnswering) return;
    }
    // Then the modal ones, each once the keyboard is back after the one before.
    const std::vector<int> modal = ModalForms(run.plan);
    const int previous = run.modal == 0 ? asyncEnd - 1 : modal[run.modal - 1];
    const bool watchKeyboard = run.plan == Plan::kEveryForm || run.plan == Plan::kDestroyed;
    if (watchKeyboard && !KeyboardBackOrTimedOut(previous)) return;
    if (size_t(run.modal) < modal.size()) {
        AskModal(self, modal[size_t(run.modal)], ModalActOf(run.plan));
        if (run.plan == Plan::kGameClosedThenABox) AnErrorsBoxAfterTheClose();
        ++run.modal;
        run.waitingSince = run.frames;
        return;
    }
    // The game ends of itself where it was asked to; it goes on a while
    // after the last form otherwise, then ends in order.
    ++run.framesAfter;
    if (EndsOfItself(run.plan)) {
        if (run.framesAfter >= 300) Fail("the game ran on 300 frames after it was asked to end");
        return;
    }
    if (run.framesAfter < 30) return;
    run.upAtTheEnd = xwatch::Viewable(GameX());
    run.inTheFirstModeAtTheEnd = InMode(GameX(), run.startedInFullScreen);
    rungame::EndGame(0);
}

void OnDialog(CInstance*, CInstance*) {
    RunSeen& run = g_run;
    const CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    if (!map || run.form >= AsyncEnd(run.plan)) return;
    Seen& s = run.seen[size_t(run.form)];
    if (!rungame::MapEntry(map, "id") || rungame::MapReal(map, "id") != g_asyncIds[run.form])
        return Fail(std::string("an event out of order for ") + kFormNames[run.form]);
    s.answeredAt = run.frames;
    s.fullscreenAtTheAnswer = Window_GetFullscreen();
    formstest::ReadDialogMap(map, &s);
    ++run.form;
    run.waitingSince = run.frames;
}

// The game's save, written as it ends.
void OnGameEnd(CInstance* self, CInstance*) {
    rungame::CallBound(g_refs[kIniOpen], self, {"save.ini"}).Free();
    rungame::CallBound(g_refs[kIniWrite], self, {"run", "frames", double(g_run.frames)}).Free();
    rungame::CallBound(g_refs[kIniClose], self, {}).Free();
}

class OwnFormsRun : public formstest::FormsGameRun {
protected:
    void SetUp() override {
        formstest::FormsGameRun::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_run = RunSeen{};
        g_forms = &forms_;
        g_window = &window_;
        g_gameMaps = &gameMaps_;
        dataHome_.Set(dir_);
        // The real boxes, not the fixture's answers.
        boxes_ = SDLMessageBox_SetRunner(nullptr);
        rungame::BindBuiltinRefs(g_refs);
        ObjectDesc& object = MakeFormsGame(kCaption, Step, OnDialog);
        On(object, kEventOther, kOtherGameEnd, Event("tsl_Object_o_probe_Other_3", OnGameEnd));
    }
    void TearDown() override {
        SDL_DelEventWatch(CountFormEnter, nullptr);
        SDLMessageBox_SetRunner(boxes_);
        dataHome_.Restore();
        g_forms = nullptr;
        g_window = nullptr;
        g_gameMaps = nullptr;
        formstest::FormsGameRun::TearDown();
    }
    int RunPlan(Plan plan, bool fullscreen, std::vector<std::string> extra = {}) {
        g_run.plan = plan;
        if (fullscreen) desc.header.infoFlags |= kWindowOptionFullscreen;
        return Run(std::move(extra), false);
    }
    std::string Save() {
        std::ifstream file(dir_ + "/wiring/save.ini");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // What a person saw of the run's forms, its pause events and its window.
    void ExpectEveryFormOverTheGame() {
        ASSERT_EQ(g_run.seen.size(), size_t(kFormCount));
        for (int i = 0; i < kEveryFormCount; ++i) {
            const Seen& s = g_run.seen[size_t(i)];
            const char* const name = kFormNames[i];
            EXPECT_TRUE(s.up) << name << " never came up";
            EXPECT_TRUE(s.hadKeyboard) << name << " came up without the keyboard";
            EXPECT_TRUE(s.onTop) << name << " is not seen over the game's window";
            EXPECT_TRUE(s.gameUp) << "the game's window went while " << name << " was up";
            // The next form takes it at once after the first four.
            if (i >= kAsyncCount - 1) {
                EXPECT_TRUE(s.keyboardBack) << "the keyboard did not come back to the game after " << name;
            }
        }
        const formstest::DialogAnswerWanted wants[kAsyncCount] = {
            {1, -9, "<absent>", "<absent>", "<absent>"}, {1, 1, "1", "<absent>", "<absent>"},
            {1, 0, "bob", "<absent>", "<absent>"},       {1, 12, "12abc", "<absent>", "<absent>"},
            {6, -9, "<absent>", "guest", "xy"}};
        for (int i = 0; i < kAsyncCount; ++i) formstest::ExpectAnswer(g_run.seen[size_t(i)], wants[i], kFormNames[i]);
        EXPECT_EQ(g_run.seen[kQuestion].status, 1) << "show_question: Yes";
        EXPECT_EQ(g_run.seen[kString].result, "bob");
        EXPECT_EQ(g_run.seen[kInteger].value, 42);
        EXPECT_EQ(g_run.pausedAt, -1) << "os_is_paused gave 1";
        EXPECT_EQ(g_run.gameDownAt, -1) << "the game's window was minimised or hidden";
    }

    // Runs the plan: the game must end with `exitCode`, nothing failed on the way.
    void Play(Plan plan, bool fullscreen, int exitCode = 0) {
        EXPECT_EQ(RunPlan(plan, fullscreen), exitCode) << g_run.failure << "\n" << output;
        EXPECT_TRUE(g_run.failure.empty()) << g_run.failure;
    }
    // The game ends at once, in order, with its save, when its window is
    // closed or destroyed while the modal question waits: answered No, no
    // frame after the one that asked.
    void ExpectTheQuestionAndTheGameEnded() {
        EXPECT_TRUE(g_run.seen[kQuestion].up) << "show_question never came up";
        EXPECT_EQ(g_run.seen[kQuestion].status, 0) << "show_question answers No";
        EXPECT_EQ(g_run.framesAfter, 0) << "frames ran after the question";
        EXPECT_NE(Save().find("frames="), std::string::npos) << "the save:\n" << Save();
    }
    // Alt+Enter over each question: where the option allows it, the display
    // switched while the question was up (window to full screen or back over
    // the asynchronous one, and back over the modal one), the form up on top
    // after it; neither answered by it, but No by the player's Escape.
    void ExpectAltEnterOverEachQuestion(bool allowed) {
        for (int form : {int(kQuestionAsync), int(kQuestion)}) {
            const Seen& s = g_run.seen[size_t(form)];
            const char* name = kFormNames[form];
            EXPECT_TRUE(s.up) << name << " never came up";
            EXPECT_EQ(s.displaySwitched, allowed) << name;
            EXPECT_TRUE(s.upAfterAltEnter) << name << " went, or was not on top, after Alt+Enter";
            EXPECT_TRUE(s.enterHeld) << name << ": Enter's repeats never came";
            EXPECT_EQ(s.status, 0) << name << ": Alt+Enter or Enter answered it, not the player's No";
        }
        EXPECT_EQ(g_run.seen[kQuestionAsync].result, "");
        // Each switched the display once: the held Enter switched nothing more.
        const bool start = g_run.startedInFullScreen;
        EXPECT_EQ(g_run.seen[kQuestionAsync].fullscreenAtTheAnswer, allowed ? !start : start);
        EXPECT_EQ(g_run.seen[kQuestion].fullscreenAtTheAnswer, start);
        EXPECT_EQ(g_run.fullscreenChanges, allowed ? 2 : 0) << "the display's changes";
        EXPECT_EQ(g_run.lastFullscreen, g_run.startedInFullScreen);
        EXPECT_TRUE(g_run.inTheFirstModeAtTheEnd) << "the game's window is not where it began";
        EXPECT_EQ(g_run.pausedAt, -1) << "os_is_paused gave 1";
    }
    // Another client's switch inside one step pauses the next frame alone;
    // where a manager can minimise a full-screen game, it did and the game
    // came back, in full screen; a window, or a screen with no manager,
    // stays up. The modal question after it, the game's own, pauses nothing.
    void ExpectOnePauseForTheOtherClient() {
        EXPECT_TRUE(g_run.otherClientRan) << "the other client never had the keyboard";
        EXPECT_EQ(g_run.pausedAt, g_run.switchedAt + 1) << "the other client ran in frame " << g_run.switchedAt;
        EXPECT_EQ(g_run.pausedFrames, 1);
        const bool minimises = g_run.startedInFullScreen && xwatch::ManagerRuns();
        EXPECT_EQ(gameMaps_.unmaps > 0, minimises) << "minimised";
        EXPECT_EQ(gameMaps_.mapsAfterAnUnmap > 0, minimises) << "restored";
        EXPECT_EQ(g_run.restoredInFullScreen, minimises);
        EXPECT_TRUE(g_run.upAtTheEnd) << "the game's window is not up";
        EXPECT_EQ(g_run.seen[kQuestion].status, 1) << "show_question: Yes";
    }

    rungame::DataHomeOverride dataHome_;
    SDLMessageBoxRunner boxes_ = nullptr;
    xwatch::MapChanges gameMaps_;
};

TEST_F(OwnFormsRun, DISABLED_EveryFormInFullScreen) {
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(RunPlan(Plan::kEveryForm, true), 0) << g_run.failure << "\n" << output;
    EXPECT_TRUE(g_run.failure.empty()) << g_run.failure;
    ExpectEveryFormOverTheGame();
}

TEST_F(OwnFormsRun, DISABLED_EveryFormInAWindow) {
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(RunPlan(Plan::kEveryForm, false), 0) << g_run.failure << "\n" << output;
    EXPECT_TRUE(g_run.failure.empty()) << g_run.failure;
    ExpectEveryFormOverTheGame();
}

// Another client destroys the asynchronous message's window, then the
// modal question's, the modal input's, the open form's and a script error's
// box's, in full screen: each answers as cancelled (the error as ignored),
// the keyboard is the game's again, and the game goes on and ends in order,
// writing its save.
TEST_F(OwnFormsRun, DISABLED_FormsDestroyedByAnotherClient) {
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(RunPlan(Plan::kDestroyed, true), 0) << g_run.failure << "\n" << output;
    EXPECT_TRUE(g_run.failure.empty()) << g_run.failure;
    EXPECT_TRUE(g_run.seen[kMessageAsync].up);
    EXPECT_EQ(g_run.seen[kMessageAsync].status, 0) << "the destroyed message answers as cancelled";
    EXPECT_TRUE(g_run.seen[kQuestion].up);
    EXPECT_EQ(g_run.seen[kQuestion].status, 0) << "the destroyed question answers No";
    EXPECT_TRUE(g_run.seen[kString].up);
    EXPECT_EQ(g_run.seen[kString].result, "") << "the destroyed input answers as cancelled";
    EXPECT_TRUE(g_run.seen[kOpenFile].up);
    EXPECT_EQ(g_run.seen[kOpenFile].result, "") << "the destroyed open form answers as cancelled";
    EXPECT_TRUE(g_run.seen[FormIndex(kErrorBox)].up);
    EXPECT_NE(output.find("ERROR!!! :: "), std::string::npos) << "the error, ignored, is on the console";
    for (int form : {int(kMessageAsync), int(kQuestion), int(kString), int(kOpenFile), FormIndex(kErrorBox)})
        EXPECT_TRUE(g_run.seen[size_t(form)].keyboardBack) << "no keyboard for the game after " << kFormNames[form];
    EXPECT_EQ(g_run.framesAfter, 30) << "the game went on after them";
    EXPECT_NE(Save().find("frames="), std::string::npos) << "the save:\n" << Save();
}

// With errors hidden the modal question is shown, and waits for its answer.
TEST_F(OwnFormsRun, DISABLED_AModalQuestionWaitsWithErrorsHidden) {
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(RunPlan(Plan::kErrorsHidden, false, {"-noerrors"}), 0) << g_run.failure << "\n" << output;
    EXPECT_TRUE(g_run.failure.empty()) << g_run.failure;
    EXPECT_TRUE(g_run.seen[kQuestion].up) << "no question came up";
    EXPECT_EQ(g_run.seen[kQuestion].status, 1) << "answered Yes";
}

// The modeless message is up with the keyboard when the modal question comes
// up over it; the player gives the message the keyboard and answers it: the
// keyboard goes to the question, in front, which the next key answers.
TEST_F(OwnFormsRun, DISABLED_TheKeyboardGoesToTheFormInFront) {
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(RunPlan(Plan::kKeyboardInFront, false), 0) << g_run.failure << "\n" << output;
    EXPECT_TRUE(g_run.failure.empty()) << g_run.failure;
    EXPECT_TRUE(g_run.modelessKeyboardToModal) << "the keyboard did not go back to the question";
    EXPECT_EQ(g_run.seen[kMessageAsync].status, 1);
    EXPECT_EQ(g_run.seen[kQuestion].status, 1);
}

// The game's window asked to close, as a manager's close button asks it,
// and destroyed by another client, while show_question waits, in full screen
// and in a window: each ends the wait, and the game, in order.
TEST_F(OwnFormsRun, DISABLED_TheGameClosedWhileAQuestionWaitsInFullScreen) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kGameClosedAsking, true);
    ExpectTheQuestionAndTheGameEnded();
}

TEST_F(OwnFormsRun, DISABLED_TheGameClosedWhileAQuestionWaitsInAWindow) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kGameClosedAsking, false);
    ExpectTheQuestionAndTheGameEnded();
}

// A script error's box in the frame after the close waits for no answer:
// the game ends in order, the error reported (exit code 1).
TEST_F(OwnFormsRun, DISABLED_TheGameClosedWhileAQuestionWaitsThenAnErrorsBox) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kGameClosedThenABox, false, 1);
    ExpectTheQuestionAndTheGameEnded();
    EXPECT_NE(output.find("ERROR!!! :: "), std::string::npos) << "the error, its box closed, is on the console";
}

TEST_F(OwnFormsRun, DISABLED_TheGameDestroyedWhileAQuestionWaitsInFullScreen) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kGameDestroyedAsking, true);
    ExpectTheQuestionAndTheGameEnded();
}

TEST_F(OwnFormsRun, DISABLED_TheGameDestroyedWhileAQuestionWaitsInAWindow) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kGameDestroyedAsking, false);
    ExpectTheQuestionAndTheGameEnded();
}

// A TERM while show_question waits: the wait ends, and the game in order
// with the signal's exit code.
TEST_F(OwnFormsRun, DISABLED_ATermWhileAQuestionWaits) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kTermAsking, false, 128 + SIGTERM);
    ExpectTheQuestionAndTheGameEnded();
}

// Alt+Enter over the questions from a window and from full screen; and with
// the game's Alt+Enter option off, from a window.
TEST_F(OwnFormsRun, DISABLED_AltEnterOverTheQuestionsFromAWindow) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kAltEnterOverForms, false);
    ExpectAltEnterOverEachQuestion(true);
}

TEST_F(OwnFormsRun, DISABLED_AltEnterOverTheQuestionsFromFullScreen) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kAltEnterOverForms, true);
    ExpectAltEnterOverEachQuestion(true);
}

TEST_F(OwnFormsRun, DISABLED_AltEnterOverTheQuestionsWithTheOptionOff) {
    if (IsSkipped() || HasFatalFailure()) return;
    desc.options = OptionsDesc{};
    desc.options->altEnter = false;
    g_run.altEnterAllowed = false;
    Play(Plan::kAltEnterOverForms, false);
    ExpectAltEnterOverEachQuestion(false);
}

// Another client's switch inside one step, in full screen and in a window.
TEST_F(OwnFormsRun, DISABLED_ASwitchInsideOneStepInFullScreen) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kSwitchInsideAStep, true);
    ExpectOnePauseForTheOtherClient();
}

TEST_F(OwnFormsRun, DISABLED_ASwitchInsideOneStepInAWindow) {
    if (IsSkipped() || HasFatalFailure()) return;
    Play(Plan::kSwitchInsideAStep, false);
    ExpectOnePauseForTheOtherClient();
}

// Before the game's window exists: a start-up box another client destroys
// answers as closed (its text goes to the console), and the process goes on.
TEST(OwnFormsBeforeTheWindow, DISABLED_AStartUpBoxDestroyedByAnotherClient) {
    displaytest::KeepDisplayDriverLoaded();
    const bool oldShown = g_ErrorsShown, oldHeadless = g_Headless;
    g_ErrorsShown = true;
    g_Headless = false;
    bool found = false;
    std::thread destroyer([&found] {
        int32_t rect[4] = {};
        const uint64_t box = xwatch::WaitForWindowNamed("Start-up", {}, kModalWaitMs, rect);
        found = box != 0;
        if (found) {
            xwatch::DestroyWindow(box);
            return;
        }
        SDL_Event quit{};  // never seen: end the box that waits all the same
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    SDLRunnerWindow window;
    window.ShowMessageBox("The game's file is damaged.", "Start-up");
    destroyer.join();
    SDL_FlushEvent(SDL_QUIT);
    g_ErrorsShown = oldShown;
    g_Headless = oldHeadless;
    EXPECT_TRUE(found) << "the box never came up";
}

class GLOwnFormsTest : public ::testing::TestWithParam<bool> {};

TEST_P(GLOwnFormsTest, EveryFormComesUpOverTheGameInEachModeAndIsAnsweredByKeys) {
    formstest::RunEachOnAPrivateServer(
        GetParam(), {"OwnFormsRun.DISABLED_EveryFormInFullScreen", "OwnFormsRun.DISABLED_EveryFormInAWindow",
                     "OwnFormsRun.DISABLED_FormsDestroyedByAnotherClient",
                     "OwnFormsRun.DISABLED_AModalQuestionWaitsWithErrorsHidden",
                     "OwnFormsRun.DISABLED_TheKeyboardGoesToTheFormInFront",
                     "OwnFormsBeforeTheWindow.DISABLED_AStartUpBoxDestroyedByAnotherClient"});
}

TEST_P(GLOwnFormsTest, TheGamesCloseItsAltEnterAndAnotherApplicationReachItOverItsForms) {
    formstest::RunEachOnAPrivateServer(
        GetParam(), {"OwnFormsRun.DISABLED_TheGameClosedWhileAQuestionWaitsInFullScreen",
                     "OwnFormsRun.DISABLED_TheGameClosedWhileAQuestionWaitsInAWindow",
                     "OwnFormsRun.DISABLED_TheGameClosedWhileAQuestionWaitsThenAnErrorsBox",
                     "OwnFormsRun.DISABLED_TheGameDestroyedWhileAQuestionWaitsInFullScreen",
                     "OwnFormsRun.DISABLED_TheGameDestroyedWhileAQuestionWaitsInAWindow",
                     "OwnFormsRun.DISABLED_ATermWhileAQuestionWaits",
                     "OwnFormsRun.DISABLED_AltEnterOverTheQuestionsFromAWindow",
                     "OwnFormsRun.DISABLED_AltEnterOverTheQuestionsFromFullScreen",
                     "OwnFormsRun.DISABLED_AltEnterOverTheQuestionsWithTheOptionOff",
                     "OwnFormsRun.DISABLED_ASwitchInsideOneStepInFullScreen",
                     "OwnFormsRun.DISABLED_ASwitchInsideOneStepInAWindow"});
}

INSTANTIATE_TEST_SUITE_P(Servers, GLOwnFormsTest, ::testing::Bool(), formstest::ServerName);

}  // namespace test_gl_own_forms
