// What the page writers of the main menu's texts share: the run they fill
// (the menu object, the value separator, the platform's variant) and the
// three kinds of entry they write into the menu object's `menu`.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace menucontent {

namespace var = game::var;

// One run of the page texts: who writes (always the menu object) and what was
// chosen at the start of the run.
struct ContentRun {
    CInstance* self;
    CInstance* other;
    const char* separator;  // between an option's name and its value
    bool console;           // the console variant leaves entries out
};

// A setting as the page tables compare it: its number, or NaN for anything
// that is not a number (undefined, a text), which then equals no value.
double SettingOf(const VariableRefEntry& v, int32_t element = NoArrayIndex);

// The index k (0 .. count-1) the value equals within the script's
// tolerance, as the tables test their values in turn; -1 for none.
int32_t CaseOf(double value, int32_t count);

// Element `element` of `menu` becomes the language's text of the key.
void Plain(const ContentRun& run, int32_t element, const char* key);
// Element `element` becomes the name's text, the separator, then the value:
// the value key's text (when given) followed by the literal (when given).
void Option(const ContentRun& run, int32_t element, const char* nameKey, const char* valueKey,
            const char* literal = nullptr);
// The name's text followed by a colon alone, whatever the language.
void NameWithColon(const ContentRun& run, int32_t element, const char* nameKey);
// The position of the page's last entry.
void LastEntry(const ContentRun& run, double last);

// One writer per page, by the page's number.
void MainPage(const ContentRun& run);          // 0
void OptionsPage(const ContentRun& run);       // 1
void VideoAudioPage(const ContentRun& run);    // 2
void ControlsPage(const ContentRun& run);      // 3
void TournamentPage(const ContentRun& run);    // 4
void CreditsPage(const ContentRun& run);       // 5
void GameSettingsPage(const ContentRun& run);  // 6
void PlayModePage(const ContentRun& run);      // 7
void OtherPage(const ContentRun& run);         // 8
void ChallengesPage(const ContentRun& run);    // 9

}  // namespace menucontent
