// The texts of the main menu's current page, written on the menu object: one
// text per entry into `menu` and the last entry's position into
// `menu_index_count`. Rerun after every page or option change, so an option
// entry always shows its current value.
#include <cmath>
#include <iterator>
#include <limits>

#include "game/common/GameText.h"
#include "game/main_menu/MainMenuContentParts.h"

namespace menucontent {

double SettingOf(const VariableRefEntry& v, int32_t element) {
    script::Value value;
    if (!script::ReadGlobal(v.slot, *value, element) || !script::IsNumber(value.Get()))
        return std::numeric_limits<double>::quiet_NaN();
    return value.Real();
}

int32_t CaseOf(double value, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (script::Eq(value, k)) return k;
    return -1;
}

void Plain(const ContentRun& run, int32_t element, const char* key) {
    script::Value text;
    script::LanguageText(run.self, run.other, key, text);
    script::Write(run.self, var::menu.slot, text.Get(), element);
}

void Option(const ContentRun& run, int32_t element, const char* nameKey, const char* valueKey, const char* literal) {
    script::Value text, value;
    script::LanguageText(run.self, run.other, nameKey, text);
    script::Join(text, run.separator);
    if (valueKey) {
        script::LanguageText(run.self, run.other, valueKey, value);
        script::Join(text, value.Get());
    }
    if (literal) script::Join(text, literal);
    script::Write(run.self, var::menu.slot, text.Get(), element);
}

void NameWithColon(const ContentRun& run, int32_t element, const char* nameKey) {
    script::Value text;
    script::LanguageText(run.self, run.other, nameKey, text);
    script::Join(text, ":");
    script::Write(run.self, var::menu.slot, text.Get(), element);
}

void LastEntry(const ContentRun& run, double last) { script::Set(run.self, var::menu_index_count, last); }

namespace {

constexpr double kChineseLanguage = 6;  // writes its colon without a blank

// By page number.
using PageWriter = void (*)(const ContentRun&);
constexpr PageWriter kPages[] = {MainPage,       OptionsPage,      VideoAudioPage, ControlsPage, TournamentPage,
                                 CreditsPage,    GameSettingsPage, PlayModePage,   OtherPage,    ChallengesPage};

}  // namespace

}  // namespace menucontent

// No arguments; runs as the menu object. A page number that is no page
// writes nothing, so the texts of the page before stay.
ScriptValue* tsl_Script_MainMenuContent(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    namespace content = menucontent;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const bool chinese = script::Eq(content::SettingOf(game::var::lan_number), content::kChineseLanguage);
    frame.Line(2);
    const bool console = !script::Eq(content::SettingOf(game::var::os_console), 0);
    const content::ContentRun run{self, other, chinese ? ":" : ": ", console};
    frame.Line(3);
    const int32_t page = content::CaseOf(content::SettingOf(game::var::menu_content),
                                         static_cast<int32_t>(std::size(content::kPages)));
    frame.Line(4);
    if (page >= 0) content::kPages[page](run);
    frame.Line(5);
    return result;
}
