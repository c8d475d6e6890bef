// The main page and the options page of the main menu: plain entries only.
// Consoles cannot end the game, and one console keeps its save reset off
// the options page.
#include "game/main_menu/MainMenuContentParts.h"

namespace menucontent {

namespace {
constexpr double kSwitchConsole = 21;  // os_type of the console without a save reset entry
}  // namespace

void MainPage(const ContentRun& run) {
    Plain(run, 0, "story");
    Plain(run, 1, "tournament");
    Plain(run, 2, "log");
    Plain(run, 3, "options");
    if (run.console) {
        LastEntry(run, 3);
        return;
    }
    Plain(run, 4, "quit");
    LastEntry(run, 4);
}

void OptionsPage(const ContentRun& run) {
    Plain(run, 0, "video_audio");
    Plain(run, 1, "controls");
    Plain(run, 2, "game");
    Plain(run, 3, "credits");
    if (run.console && script::Eq(script::Get(run.self, var::os_type), kSwitchConsole)) {
        Plain(run, 4, "back");
        LastEntry(run, 4);
        return;
    }
    // Builds without the store's save handling rename and reset from a page
    // of their own.
    const bool other = !run.console && script::Eq(SettingOf(var::drm_free), 1);
    Plain(run, 4, other ? "other" : "reset_save");
    Plain(run, 5, "back");
    LastEntry(run, 5);
}

}  // namespace menucontent
