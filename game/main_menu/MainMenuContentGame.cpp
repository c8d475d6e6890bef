// The game settings page: the language, each player's aim assist and the
// item effect level, shown from the settings themselves, then "back". The
// same on every platform.
#include <iterator>

#include "game/main_menu/MainMenuContentParts.h"

namespace menucontent {

namespace {

// Language codes by lan_number; never translated.
constexpr const char* kLanguages[] = {"EN", "RU", "DE", "TR", "PT-BR", "PL", "ZH-HANS", "ES", "FR", "KO", "JP"};
// Aim assist levels 0 to 10, ten percent a step.
constexpr const char* kAimAssist[] = {"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"};
constexpr const char* kAimKeys[] = {"p1_aim_assist", "p2_aim_assist", "p3_aim_assist", "p4_aim_assist"};
// Item effect levels 1 to 4; level 0 is the language's "off".
constexpr const char* kItemEffects[] = {nullptr, "30%", "50%", "70%", "100%"};

}  // namespace

void GameSettingsPage(const ContentRun& run) {
    if (const int32_t k = CaseOf(SettingOf(var::lan_number), static_cast<int32_t>(std::size(kLanguages))); k >= 0)
        Option(run, 0, "language", nullptr, kLanguages[k]);
    for (int32_t p = 0; p < static_cast<int32_t>(std::size(kAimKeys)); ++p) {
        const int32_t k = CaseOf(SettingOf(var::autoaim, p), static_cast<int32_t>(std::size(kAimAssist)));
        if (k >= 0) Option(run, p + 1, kAimKeys[p], nullptr, kAimAssist[k]);
    }
    if (const int32_t k = CaseOf(SettingOf(var::items_effect), static_cast<int32_t>(std::size(kItemEffects)));
        k == 0) {
        Option(run, 5, "items_effect", "off");
    } else if (k > 0) {
        Option(run, 5, "items_effect", nullptr, kItemEffects[k]);
    }
    Plain(run, 6, "back");
    LastEntry(run, 6);
}

}  // namespace menucontent
