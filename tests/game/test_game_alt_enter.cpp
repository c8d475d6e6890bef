// Alt+Enter in the generated game through the real start-up and controller,
// played as a person plays it from a fresh save: the key events as SDL gives
// them, through the SDL window's translation and the window procedure. On
// the options' Display entry, on the death screen of a story run and on the
// pause menu's Quit in the run its Retry starts, Alt+Enter switches the
// display and does nothing else: the option keeps its value, no new run
// starts, the run goes on. Enter alone there does what the entry says (the
// Display option moves on, Retry starts the run anew), so the keys reach the
// game where they stood.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/runner/MainWindow.h"
#include "engine/system/WindowState.h"
#include "game/GameCodeRefs.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/game/AltEnterSupport.h"
#include "tests/game/PlayedRunSupport.h"

namespace alt_enter_test {

namespace var = game::var;
using played_run_test::kDown;
using played_run_test::kEnter;
using played_run_test::kEscape;
using played_run_test::kUp;
using controllerstep::Num;

SDL_Event KeyEvent(bool down, SDL_Scancode code, Uint16 mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    return e;
}

// Alt+Enter as the keyboard gives it (Alt down, Enter down and up, Alt up),
// each event through the SDL window's translation to the window procedure.
void SendAltEnter() {
    SDLRunnerWindow translation;  // key events need no window of its own
    const SDL_Event events[] = {KeyEvent(true, SDL_SCANCODE_LALT, KMOD_LALT),
                                KeyEvent(true, SDL_SCANCODE_RETURN, KMOD_LALT),
                                KeyEvent(false, SDL_SCANCODE_RETURN, KMOD_LALT),
                                KeyEvent(false, SDL_SCANCODE_LALT, KMOD_NONE)};
    for (const SDL_Event& e : events) {
        WindowMessage messages[kSDLMaxMessagesPerEvent];
        bool quit = false;
        const int32_t n = translation.Translate(e, messages, &quit);
        for (int32_t i = 0; i < n; ++i) Window_Proc(messages[i]);
    }
}

using altentertest::kQuitEntry;
using altentertest::Me;
using altentertest::Playing;
using altentertest::What;
constexpr int32_t kLook = 40;     // frames after a key before its outcome is read

class AltEnterPlay {
public:
    explicit AltEnterPlay(gameharness::GameHarness& h) : h_(h), menus_(h, 0) { menus_.seeded = false; }

    void Tick(int32_t frame) {
        using namespace script;
        frame_ = frame;
        CInstance* c = controllerstep::Controller();
        if (!c) return;
        if (wait_ > 0) {
            --wait_;
            return;
        }
        const double state = Get(c, var::state);
        const double page = GetGlobal(var::menu_content);
        switch (phase_) {
            case Phase::kToOptions:
                if (played_run_test::MenuTakesKeys(c) && Eq(page, 0)) Press(played_run_test::KeyToMainEntry(c, var::menu_main_options));
                if (Eq(page, 1)) phase_ = Phase::kToVideo;
                return;
            case Phase::kToVideo:
                if (played_run_test::MenuTakesKeys(c) && Eq(page, 1)) Press(played_run_test::KeyToMainEntry(c, var::menu_options_video_audio));
                if (Eq(page, 2)) phase_ = Phase::kToDisplay;
                return;
            case Phase::kToDisplay: {
                if (!played_run_test::MenuTakesKeys(c) || !Eq(page, 2)) return;
                const int32_t key = played_run_test::KeyToMainEntry(c, var::menu_video_audio_display);
                if (key != kEnter) return Press(key);
                Before(c, "display");
                AltEnter();
                phase_ = Phase::kDisplayEnter;
                return;
            }
            case Phase::kDisplayEnter:
                After(c, "display");
                Press(kEnter);
                wait_ = kLook;
                phase_ = Phase::kDisplayEntered;
                return;
            case Phase::kDisplayEntered:
                h_.Report("display enter = value " + Num(GetGlobal(var::menu_general_index, 0)));
                phase_ = Phase::kBack;
                return;
            case Phase::kBack:
                // Escape to the main page, then the driver starts a story run.
                if (!played_run_test::MenuTakesKeys(c)) return;
                if (!Eq(page, 0)) return Press(kEscape, 20);
                phase_ = Phase::kToRun;
                return;
            case Phase::kToRun:
                if (!Eq(state, played_run_test::kGameState)) return menus_.Tick(frame);
                if (!Playing(c)) return;
                wait_ = 60;
                phase_ = Phase::kToDeath;
                return;
            case Phase::kToDeath:
                if (CInstance* me = Me(); me && Gt(Get(me, var::player_lives), 0)) {
                    altentertest::TakeALife(me);
                    wait_ = 30;
                    return;
                }
                if (!Eq(GetGlobal(var::levelend), 1)) return;
                // The unlocks' panel gives way to the scores, as in a lost run.
                if (Eq(GetGlobal(var::show_unlocks), 1)) return Press(kEnter, kLook);
                if (!Eq(GetGlobal(var::show_scores), 1)) return;
                wait_ = 60;
                phase_ = Phase::kDeathScreen;
                return;
            case Phase::kDeathScreen:
                Before(c, "death");
                AltEnter();
                phase_ = Phase::kDeathSeen;
                return;
            case Phase::kDeathSeen:
                After(c, "death");
                Press(kEnter, 0);
                since_ = frame;
                phase_ = Phase::kRetried;
                return;
            case Phase::kRetried:
                // Retry hands the run to the loading state at once.
                if (!Eq(state, played_run_test::kLoadingState) && frame - since_ < kLook) return;
                h_.Report("death enter = state " + Num(state));
                phase_ = Phase::kToNextRun;
                return;
            case Phase::kToNextRun:
                // The run started anew: its first level.
                if (!Playing(c)) return;
                wait_ = 60;
                phase_ = Phase::kPause;
                return;
            case Phase::kPause:
                Press(kEscape);
                wait_ = kLook;
                phase_ = Phase::kToQuit;
                return;
            case Phase::kToQuit: {
                if (!Eq(GetGlobal(var::paused), 1)) return Fail("the pause did not open");
                const double index = GetGlobal(var::popup_index);
                if (!Eq(index, kQuitEntry)) return Press(Lt(index, kQuitEntry) ? kDown : kUp, 12);
                Before(c, "quit");
                AltEnter();
                phase_ = Phase::kQuitSeen;
                return;
            }
            case Phase::kQuitSeen:
                After(c, "quit");
                h_.FinishAfterThisFrame();
                phase_ = Phase::kDone;
                return;
            case Phase::kDone: return;
        }
    }

private:
    enum class Phase {
        kToOptions, kToVideo, kToDisplay, kDisplayEnter, kDisplayEntered, kBack, kToRun, kToDeath, kDeathScreen,
        kDeathSeen, kRetried, kToNextRun, kPause, kToQuit, kQuitSeen, kDone
    };
    // A key pressed in the next frame and let go in the one after.
    void Press(int32_t key, int32_t pause = 8) {
        h_.KeyDown(frame_ + 1, key);
        h_.KeyUp(frame_ + 2, key);
        wait_ = pause;
    }
    void AltEnter() {
        h_.At(frame_ + 1, [] { SendAltEnter(); });
        wait_ = kLook;
    }
    void Before(CInstance* c, const std::string& where) {
        h_.Report(where + " before = " + What(c));
        fullscreen_ = Window_GetFullscreen();
    }
    void After(CInstance* c, const std::string& where) {
        h_.Report(where + " after = " + What(c));
        h_.Report(where + " display = " + std::string(Window_GetFullscreen() != fullscreen_ ? "switched" : "kept"));
    }
    void Fail(const std::string& why) {
        h_.Report("failed = " + why);
        h_.FinishAfterThisFrame();
        phase_ = Phase::kDone;
    }

    gameharness::GameHarness& h_;
    played_run_test::MenuDriver menus_;
    Phase phase_ = Phase::kToOptions;
    int32_t frame_ = 0, wait_ = 0, since_ = 0;
    bool fullscreen_ = false;
};

TEST(GameAltEnter, OnTheDisplayEntryThePauseMenusQuitAndTheDeathScreenItSwitchesOnlyTheDisplay) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    AltEnterPlay play(h);
    h.beforeFrame = [&](int32_t frame) { play.Tick(frame); };
    // The run ends once the pause menu has been looked at; the bound only stops a run that hangs.
    ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), 12000), 0) << h.report << h.output;
    const std::map<std::string, std::string> lines = controllerstep::Lines(h.report);
    ASSERT_EQ(lines.count("failed"), 0u) << h.report;
    for (const char* where : {"display", "quit", "death"}) {
        SCOPED_TRACE(where);
        const std::string key(where);
        ASSERT_EQ(lines.count(key + " after"), 1u) << h.report;
        EXPECT_EQ(lines.at(key + " after"), lines.at(key + " before")) << "Alt+Enter did more than switch the display";
        EXPECT_EQ(lines.at(key + " display"), "switched");
    }
    // Where each stood: the Display entry on page 2, the scores of a lost
    // run, Quit highlighted in the open pause.
    EXPECT_NE(lines.at("display before").find(" page 2 "), std::string::npos) << lines.at("display before");
    EXPECT_NE(lines.at("quit before").find(" paused 1 entry 4 "), std::string::npos) << lines.at("quit before");
    EXPECT_NE(lines.at("death before").find(" results 1"), std::string::npos) << lines.at("death before");
    // Enter alone does what the entry says.
    EXPECT_EQ(lines.at("display enter"), "value 1");
    EXPECT_EQ(lines.at("death enter"), "state " + Num(played_run_test::kLoadingState));
}

}  // namespace alt_enter_test
