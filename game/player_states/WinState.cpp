// The player's win state (script 293): a player still alive when the rift
// boss falls writes, once, the winner's end-of-run summary and its entry of
// the controller's run-statistics record, where the die state writes the
// killer and the place of death. Later steps do nothing.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/CustomHero.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/GameText.h"

namespace win_state {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kWinnerSprite = game::sprite::s_win_state_winner;  // drawn where a killer would stand
constexpr double kRiftArea = 5;
constexpr double kMicrosPerSecond = 1000000;


// The controller's value as the compiled code reads it: cleared first, so
// a controller that is not there reads as 0.
void ControllerValue(const VariableRefEntry& v, int32_t element, script::Value& out) {
    out.SetReal(0);
    Variable_GetValue(kMainController, v.slot - kVariableIdBase, element, *out);
}

using script::Join;
using script::LanguageText;
using script::NumberText;

// Two digits below ten get a leading "0"; the values are whole numbers.
void TwoDigits(CInstance* self, CInstance* other, double n, script::Value& out) {
    script::Value digits;
    NumberText(self, other, n, digits);
    if (script::Lt(n, 10)) {
        out->SetString("0");
        Join(out, digits.Get());
    } else {
        out->CopyFrom(digits.Get());
    }
}

// hours:minutes:seconds of a whole number of seconds; the hours unpadded.
void RunTime(CInstance* self, CInstance* other, double t, script::Value& out) {
    script::Value seconds, minutes, hours;
    TwoDigits(self, other, std::fmod(t, 60), seconds);
    const int64_t m = Int64_Div(Real_ToInt64(std::fmod(t, 3600)), 60);
    TwoDigits(self, other, double(m), minutes);
    const int64_t h = Int64_Div(Real_ToInt64(t), 3600);
    NumberText(self, other, double(h), out);
    Join(out, ":");
    Join(out, minutes.Get());
    Join(out, ":");
    Join(out, seconds.Get());
}

const char* LocationText(double location) {
    using script::Eq;
    if (Eq(location, 1)) return "boss";
    if (Eq(location, 2)) return "shop";
    if (Eq(location, 3)) return "locked_secret";
    return "";
}

void WriteController(const VariableRefEntry& v, int32_t k, const ScriptValue& value) {
    script::WriteTo(kMainController, v.slot, value, k);
}

}  // namespace win_state

ScriptValue* tsl_Script_PlayerWinState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace win_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Ne(Get(self, var::win_first_frame), 1)) return result;
    frame.Line(2);
    Set(self, var::win_first_frame, 0);

    frame.Line(3);
    const auto p = static_cast<int32_t>(std::trunc(Get(self, var::player_number)));
    {
        Value blank(" ");
        WriteGlobal(var::killed_by_name.slot, blank.Get(), p);
        SetGlobal(var::killed_by_sprite, kWinnerSprite, p);
    }

    frame.Line(4);
    {
        Value place, boss;
        LanguageText(self, other, "rift_short", place);
        Join(place, " ");
        SetGlobal(var::killed_in_area_sprite, kRiftArea, p);
        LanguageText(self, other, "boss", boss);
        Join(place, boss.Get());
        WriteGlobal(var::killed_in_area.slot, place.Get(), p);
    }

    frame.Line(5);
    const double now = BuiltinReal(self, other, builtin::get_timer);
    const double t = std::floor(
        (now - GetGlobal(var::game_time_start) + GetGlobal(var::game_time_ongoing)) / kMicrosPerSecond);
    frame.Line(6);
    {
        Value clock;
        RunTime(self, other, t, clock);
        frame.Line(8);
        WriteGlobal(var::new_run_time.slot, clock.Get(), p);
    }

    frame.Line(9);
    Value hero;
    custom_hero::DisplayName(self, other, Get(self, var::skin), hero);
    frame.Line(10);
    Value location(LocationText(GetGlobal(var::level_location)));

    frame.Line(11);
    Value first;
    ControllerValue(var::story_ui_text, 0, first);
    const int32_t k = IsNumber(first.Get()) && Eq(double(self->id), first.Real()) ? 0 : 1;
    Value none(""), time, loop, area, level;
    NumberText(self, other, t, time);
    NumberText(self, other, GetGlobal(var::loop_number), loop);
    NumberText(self, other, GetGlobal(var::world_number) + 1, area);
    NumberText(self, other, GetGlobal(var::level_number) + 1, level);
    WriteController(var::an_char_name, k, hero.Get());
    WriteController(var::an_killed_by, k, none.Get());
    WriteController(var::an_lvl_location, k, location.Get());
    WriteController(var::an_time, k, time.Get());
    WriteController(var::an_loop, k, loop.Get());
    WriteController(var::an_area, k, area.Get());
    WriteController(var::an_level, k, level.Get());
    return result;
}
