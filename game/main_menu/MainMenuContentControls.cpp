// The controls page (no-mouse mode, vibration, crosshair, the two layouts,
// "back"; consoles have neither mouse nor keyboard layout), and the
// tournament setup and credits pages, whose rows the menu object draws
// itself: they get only their "back" entry.
#include <iterator>

#include "game/main_menu/MainMenuContentParts.h"

namespace menucontent {

namespace {

constexpr int32_t kCrosshairStyles = 8;
constexpr const char* kSwitches[] = {"off", "on"};

double ControlPosition(int32_t option) { return SettingOf(var::menu_controls_index, option); }

void Switch(const ContentRun& run, int32_t element, int32_t option, const char* nameKey) {
    const int32_t k = CaseOf(ControlPosition(option), 2);
    if (k >= 0) Option(run, element, nameKey, kSwitches[k]);
}

// The style itself is a picture beside the text, so the entry has no value.
void Crosshair(const ContentRun& run, int32_t element) {
    if (CaseOf(ControlPosition(2), kCrosshairStyles) >= 0) NameWithColon(run, element, "crosshair");
}

}  // namespace

void ControlsPage(const ContentRun& run) {
    if (run.console) {
        Switch(run, 0, 1, "vibrate");
        Crosshair(run, 1);
        Plain(run, 2, "controller_layout");
        Plain(run, 3, "back");
        LastEntry(run, 3);
        return;
    }
    Switch(run, 0, 0, "no_mouse_mode");
    Switch(run, 1, 1, "vibrate");
    Crosshair(run, 2);
    Plain(run, 3, "keyboard_layout");
    Plain(run, 4, "controller_layout");
    Plain(run, 5, "back");
    LastEntry(run, 5);
}

void TournamentPage(const ContentRun& run) {
    Plain(run, 3, "back");
    LastEntry(run, 3);
}

void CreditsPage(const ContentRun& run) {
    Plain(run, 0, "back");
    LastEntry(run, 0);
}

}  // namespace menucontent
