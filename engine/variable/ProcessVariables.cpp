// The process-wide built-in variables: the running script's arguments, the
// constant values, the game's header values and folders, the room's instance
// list, the clock and frame rate, the running event, input, errors and the
// platform values.
#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/Timing.h"
#include "engine/variable/BuiltinVariableDefs.h"
#include "engine/variable/BuiltinVariablesRegister.h"
#include "engine/variable/GameStateVariables.h"
#include "engine/code/ScriptArguments.h"
#include "engine/variable/VariableNarrowing.h"
#include "engine/variable/VariableServices.h"

namespace {

// Bounds the index Set_argument accepts before it falls back to argument 0. The table at the end
// of the file lists argument0 to argument15 by hand, so a change here needs matching ARG entries,
// and the other way round.
inline constexpr int32_t kArgumentVariables = 16;

// ---------------------------------------------------------------------------
// Arguments

// argumentN: argument N of the running script (element `index` of it when
// indexed), undefined when the script was given fewer arguments.
template <int32_t N>
bool Get_argumentN(CInstance*, int32_t index, ScriptValue& result) {
    // The old content of result is released before the count check, so both outcomes start from an
    // unset value. N is one of the constants 0 to 15, so only the upper bound needs a test: with
    // two arguments given, N = 1 is read and N = 2 yields undefined. A missing argument counts as
    // a successful read, unlike in Get_argument, which reports an error.
    result.Free();
    result.InitUnset();
    if (N >= g_ScriptArguments.count) {
        result.SetUndefined();
        return true;
    }
    // The index applies inside the argument, not to the argument list: argument1[3] arrives with N
    // = 1 and index 3.
    return result.GetVariable(*g_ScriptArguments.At(N), index);
}

// Writes only inside the caller's argument array: a write to an argument the
// script was not given is refused.
template <int32_t N>
bool Set_argumentN(CInstance*, int32_t index, const ScriptValue& value) {
    if (N >= g_ScriptArguments.count) return false;
    // The write goes to the argument slot itself, so a later read through argumentN or argument[N]
    // sees the new value.
    g_ScriptArguments.At(N)->SetVariable(value, index);
    return true;
}

bool Get_argument(CInstance*, int32_t index, ScriptValue& result) {
    // The bounds are tested before result is freed, so a refused read leaves result as it was.
    // Here the index picks the argument itself: argument[2] needs a count of at least 3, and with
    // a count of 2 the read is reported and fails.
    if (index < 0 || index >= g_ScriptArguments.count) {
        Error_Report("illegal access of argument, argument is not provided to script", true);
        return false;
    }
    result.Free();
    result.CopyFrom(*g_ScriptArguments.At(index));
    return true;
}

bool Set_argument(CInstance*, int32_t index, const ScriptValue& value) {
    // The unsigned cast folds two tests into one: -1 becomes 4294967295 and takes the same branch
    // as 16 and above. Such an index writes argument 0, while the getter refuses a negative one.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kArgumentVariables)) index = 0;
    // This test has to follow the fallback, because argument 0 may itself be missing: with a count
    // of 0 each write ends here and returns false.
    if (index >= g_ScriptArguments.count) return false;
    // The index has already chosen the argument, so none is passed on and the value is written to
    // the argument as a whole.
    g_ScriptArguments.At(index)->SetVariable(value, NoArrayIndex);
    return true;
}

bool Get_argument_count(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(g_ScriptArguments.count);
    return true;
}

bool Get_argument_relative(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Runner().ActionRelative() ? 1.0 : 0.0);
    return true;
}

// ---------------------------------------------------------------------------
// Constants

bool Get_pointer_invalid(CInstance*, int32_t, ScriptValue& result) {
    // SetPtr comes first to make the value a pointer; the payload is then overwritten with all
    // ones, which keeps it distinct from pointer_null. In the reverse order SetPtr would wipe the
    // pattern.
    result.SetPtr(nullptr);
    result.bits = ~uint64_t{0};
    return true;
}
bool Get_pointer_null(CInstance*, int32_t, ScriptValue& result) {
    result.SetPtr(nullptr);
    return true;
}
bool Get_undefined(CInstance*, int32_t, ScriptValue& result) {
    result.SetUndefined();
    return true;
}
bool Get_NaN(CInstance*, int32_t, ScriptValue& result) {
    // SetReal makes the value a real, and the payload is then replaced bit by bit: sign set,
    // exponent all ones, top mantissa bit set. Writing the bits fixes one exact pattern instead of
    // leaving it to floating-point arithmetic. Since a NaN is unequal even to itself, code that
    // looks for this value cannot use an equality test.
    result.SetReal(0.0);
    result.bits = 0xFFF8000000000000ull;  // a negative quiet NaN
    return true;
}
bool Get_infinity(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(__builtin_inf());
    return true;
}
bool Get_secure_mode(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(0.0);
    return true;
}
bool Get_webgl_enabled(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(1.0);
    return true;
}
bool Get_iap_data(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(-1.0);  // nothing sets it on this platform
    return true;
}

// ---------------------------------------------------------------------------
// The game's header values and folders

bool Get_debug_mode(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Runner().DebugMode() ? 1.0 : 0.0);
    return true;
}
bool Get_game_id(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Runner().GameId());
    return true;
}
bool Get_game_guid(CInstance*, int32_t, ScriptValue& result) {
    result.SetString("");
    return true;
}
bool Get_game_display_name(CInstance*, int32_t, ScriptValue& result) {
    // The name may be null, in which case the script still gets a string, an empty one.
    // Get_game_project_name follows the same rule.
    const char* name = VariableServices_Runner().DisplayName();
    result.SetString(name ? name : "");
    return true;
}
bool Get_game_project_name(CInstance*, int32_t, ScriptValue& result) {
    const char* name = VariableServices_Runner().ProjectName();
    result.SetString(name ? name : "");
    return true;
}
bool Get_game_save_id(CInstance*, int32_t, ScriptValue& result) {
    // The save, working and temporary folders go through ScriptValue_SetDirectory rather than
    // SetString, so they share one treatment of folder text. A new folder variable belongs on the
    // same route.
    ScriptValue_SetDirectory(result, VariableServices_Runner().SavePrefix());
    return true;
}
bool Get_working_directory(CInstance*, int32_t, ScriptValue& result) {
    ScriptValue_SetDirectory(result, Variable_GetWorkingDirectory());
    return true;
}
bool Get_temp_directory(CInstance*, int32_t, ScriptValue& result) {
    ScriptValue_SetDirectory(result, VariableServices_Platform().TempDirectory());
    return true;
}
bool Get_program_directory(CInstance*, int32_t, ScriptValue& result) {
    // The executable's folder: its path up to and including the last separator.
    const char* path = VariableServices_Platform().ExecutablePath();
    // A null path is replaced before the loop reads path[i]; the loop then ends at once and cut
    // stays 0.
    if (!path) path = "";
    // Ends up as the length of the folder part, one past the last separator seen. In /opt/game/run
    // the last separator is at position 9, so cut is 10 and the part is /opt/game/. Both slash
    // kinds count, and a path without either leaves cut at 0.
    size_t cut = 0;
    for (size_t i = 0; path[i]; ++i)
        if (path[i] == '/' || path[i] == '\\') cut = i + 1;
    ScriptValue_SetDirectoryPart(result, path, cut);
    return true;
}

// ---------------------------------------------------------------------------
// The current room's active instances

bool Get_instance_count(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(CurrentRoom ? CurrentRoom->activeInstances.count : 0);
    return true;
}

// instance_id[i]: the id of the i-th active instance; -4 (noone) outside the list.
bool Get_instance_id(CInstance*, int32_t index, ScriptValue& result) {
    // Uses the same count as instance_count, so a script can loop from 0 to instance_count - 1.
    // Without a current room the count is 0, so the range check returns before CurrentRoom is
    // dereferenced below.
    const int32_t count = CurrentRoom ? CurrentRoom->activeInstances.count : 0;
    if (index < 0 || index >= count) {
        result.SetReal(-4.0);
        return true;
    }
    CInstance* instance = CurrentRoom->activeInstances.first;
    // The instances form a linked list, so entry i costs i steps: reading all of 100 entries one
    // by one takes 4950. The null test stops the walk if the chain is shorter than count, and the
    // read then gives -4 as well. Positions are not stable names for instances, since they shift
    // when an earlier one leaves the list.
    for (int32_t i = 0; i < index && instance; ++i) instance = instance->next;
    result.SetReal(instance ? instance->id : -4);
    return true;
}

// ---------------------------------------------------------------------------
// Clock and frame rate

bool Get_fps(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Runner().FramesLastSecond());
    return true;
}
bool Get_fps_real(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Runner().FpsReal());
    return true;
}
bool Get_delta_time(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(static_cast<double>(VariableServices_Runner().DeltaTime()));
    return true;
}
bool Get_current_time(CInstance*, int32_t, ScriptValue& result) {
    // The division is on integers and happens before the conversion, so the part below a
    // millisecond is dropped: 1234567 gives 1234, not 1234.567.
    result.SetReal(static_cast<double>(Timing_Time() / 1000u));  // milliseconds
    return true;
}

// The fields of the current broken-down time (0 when the clock cannot be read).
enum class DateField { Year, Month, Day, Weekday, Hour, Minute, Second };
// The field is a template argument, so one body serves all seven date variables. Each read asks
// the runner for the time again, and nothing here ties two reads to the same moment: a script that
// reads the hour at 10:59 and the minute just after may combine 10 with 0.
template <DateField F>
bool Get_date(CInstance*, int32_t, ScriptValue& result) {
    std::tm t{};
    // A failed call may have filled some fields, so all are cleared again. The offsets below are
    // still added, so the year then reads 1900 and the month 1, while the other fields read 0.
    if (!VariableServices_Runner().CurrentTm(t)) t = std::tm{};
    int32_t v = 0;
    switch (F) {
        // tm_year counts from 1900, so 124 becomes 2024. tm_mon counts from 0, hence the 1 added
        // to the month.
        case DateField::Year: v = t.tm_year + 1900; break;
        case DateField::Month: v = t.tm_mon + 1; break;
        case DateField::Day: v = t.tm_mday; break;
        // Passed on as the C library numbers it: 0 is Sunday and 6 is Saturday.
        case DateField::Weekday: v = t.tm_wday; break;
        case DateField::Hour: v = t.tm_hour; break;
        case DateField::Minute: v = t.tm_min; break;
        case DateField::Second: v = t.tm_sec; break;
    }
    result.SetReal(v);
    return true;
}

// ---------------------------------------------------------------------------
// The running event

bool Get_event_type(CInstance*, int32_t, ScriptValue& result) {
    // The type, number and object getters look into the shared EventContext at the moment of the
    // read and keep no copy, so they follow any change made to the context while a script runs.
    result.SetReal(EventContext.type);
    return true;
}
bool Get_event_number(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(EventContext.subtype);
    return true;
}
bool Get_event_object(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(EventContext.objectIndex);
    return true;
}
bool Get_event_action(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Runner().EventActionNumber());
    return true;
}
bool Get_async_load(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Runner().AsyncLoadMap());
    return true;
}
bool Get_event_data(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Runner().EventDataMap());
    return true;
}

// ---------------------------------------------------------------------------
// Graphics

bool Get_display_aa(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Graphics().DisplayAA());
    return true;
}
bool Get_application_surface(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Graphics().ApplicationSurface());
    return true;
}
bool Get_font_texture_page_size(CInstance*, int32_t, ScriptValue& result) {
    // Handed out as a 64-bit integer, whereas the other number getters in this file return reals.
    result.SetInt64(g_FontTexturePageSize);
    return true;
}
bool Set_font_texture_page_size(CInstance*, int32_t, const ScriptValue& value) {
    // Arg_GetInt32 reads from an argument list, so the single value is passed as a list of one and
    // read at position 0.
    g_FontTexturePageSize = Arg_GetInt32(&value, 0);
    return true;
}
bool Get_cursor_sprite(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(g_CursorSprite);
    return true;
}
bool Set_cursor_sprite(CInstance*, int32_t, const ScriptValue& value) {
    // The index is not compared with the existing sprites here. GameState_Init puts the variable
    // back to -1.
    g_CursorSprite = Narrow_Nearest(Variable_ToReal(value));
    return true;
}

// ---------------------------------------------------------------------------
// Mouse and keyboard

bool Get_mouse_x(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Graphics().MouseRoomX());
    return true;
}
bool Get_mouse_y(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Graphics().MouseRoomY());
    return true;
}
bool Get_mouse_button(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Input().MouseGetButton(0));
    return true;
}
bool Set_mouse_button(CInstance*, int32_t, const ScriptValue& value) {
    VariableServices_Input().MouseSetButton(Narrow_Nearest(Variable_ToReal(value)), 0);
    return true;
}
bool Get_mouse_lastbutton(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Input().MouseGetLastButton(0));
    return true;
}
bool Set_mouse_lastbutton(CInstance*, int32_t, const ScriptValue& value) {
    VariableServices_Input().MouseSetLastButton(Narrow_Nearest(Variable_ToReal(value)), 0);
    return true;
}
bool Get_keyboard_key(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Input().KeyboardGetKey());
    return true;
}
bool Set_keyboard_key(CInstance*, int32_t, const ScriptValue& value) {
    // A negative key is taken as unsigned, so it is out of range like 256 and above.
    VariableServices_Input().KeyboardSetKey(static_cast<uint32_t>(Narrow_Nearest(Variable_ToReal(value))));
    return true;
}
bool Get_keyboard_lastkey(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Input().KeyboardGetLastKey());
    return true;
}
bool Set_keyboard_lastkey(CInstance*, int32_t, const ScriptValue& value) {
    VariableServices_Input().KeyboardSetLastKey(Narrow_Nearest(Variable_ToReal(value)));
    return true;
}
bool Get_keyboard_lastchar(CInstance*, int32_t, ScriptValue& result) {
    // UTF-8 needs at most four bytes for a character, and the fifth holds the terminator. The
    // encoder returns the length, which is where the terminator goes: character 0xE9 fills two
    // bytes, so text[2] becomes zero.
    char text[5];
    text[Variable_EncodeUtf8(VariableServices_Input().KeyboardGetLastChar(), text)] = '\0';
    result.SetString(text);
    return true;
}
bool Set_keyboard_lastchar(CInstance*, int32_t, const ScriptValue& value) {
    // Only a string's first byte counts; any other value changes nothing.
    const char* text = value.GetStringText();
    // An empty string is still a string: its first byte is the terminator, so the last character
    // becomes 0. The cast keeps bytes above 127 from turning negative.
    if (text) VariableServices_Input().KeyboardSetLastChar(static_cast<uint8_t>(text[0]));
    return true;
}
bool Get_keyboard_string(CInstance*, int32_t, ScriptValue& result) {
    const char* text = VariableServices_Input().KeyboardGetString();
    result.SetString(text ? text : "");
    return true;
}
bool Set_keyboard_string(CInstance*, int32_t, const ScriptValue& value) {
    const char* text = value.GetStringText();
    // A value that is not a string clears the text here, while keyboard_lastchar ignores such a
    // value.
    VariableServices_Input().KeyboardSetString(text ? text : "");
    return true;
}

// ---------------------------------------------------------------------------
// Errors

bool Get_error_occurred(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(error_occurred ? 1.0 : 0.0);
    return true;
}
// The flag becomes 1 from 0.5 upward and 0 below it, so 0.49 and -3 both clear it.
bool Set_error_occurred(CInstance*, int32_t, const ScriptValue& value) {
    // The ordinary number conversion: a string's payload is a pointer, not a number.
    error_occurred = Variable_ToReal(value) >= 0.5 ? 1 : 0;
    return true;
}
bool Get_error_last(CInstance*, int32_t, ScriptValue& result) {
    // Whatever result held is released first, because both branches then give it new content.
    result.Free();
    if (error_last.Kind() == kKindString) {
        result.CopyFrom(error_last);  // shared, not copied
    } else {
        // Freeing alone does not make the value ready for reuse, so it is reset to unset before
        // SetString fills it.
        result.InitUnset();
        result.SetString("");
    }
    return true;
}
bool Set_error_last(CInstance*, int32_t, const ScriptValue& value) {
    // Only a string becomes the last error text; other values leave it as
    // it is, and the write still succeeds, as keyboard_lastchar's does.
    if (value.Kind() == kKindString) error_last.Assign(value);
    return true;
}

// ---------------------------------------------------------------------------
// Platform

bool Get_os_type(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(0.0);
    return true;
}
bool Get_os_device(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Platform().OsDevice());
    return true;
}
bool Get_os_version(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Platform().OsVersion());
    return true;
}
bool Get_os_browser(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(-1.0);  // not a browser
    return true;
}
bool Get_browser_width(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Platform().BrowserWidth());
    return true;
}
bool Get_browser_height(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Platform().BrowserHeight());
    return true;
}

// The macro argument serves as the script's name for the variable and as the tail of the function
// names, so RW(argument) needs both Get_argument and Set_argument. Renaming a function therefore
// means renaming the script variable or writing the entry out.
#define RW(name) {#name, Get_##name, Set_##name}
// The null setter marks a variable that scripts can read but not write.
#define RO(name) {#name, Get_##name, nullptr}
// ARG(3) gives the name argument3 and the two templates instantiated for 3, so the number in the
// name and the slot used cannot drift apart.
#define ARG(n) {"argument" #n, Get_argumentN<n>, Set_argumentN<n>}

// A getter or setter is reachable by name only through its entry here. The date entries are
// written out because their getters are template instances that the macros cannot name.
const BuiltinVariableDef kDefs[] = {
    RO(async_load),
    RO(event_data),
    RO(iap_data),
    RO(display_aa),
    RO(delta_time),
    RO(webgl_enabled),
    RO(argument_relative),
    RW(argument),
    ARG(0),
    ARG(1),
    ARG(2),
    ARG(3),
    ARG(4),
    ARG(5),
    ARG(6),
    ARG(7),
    ARG(8),
    ARG(9),
    ARG(10),
    ARG(11),
    ARG(12),
    ARG(13),
    ARG(14),
    ARG(15),
    RO(argument_count),
    RO(debug_mode),
    RO(pointer_invalid),
    RO(pointer_null),
    RO(undefined),
    RO(NaN),
    RO(infinity),
    RO(game_id),
    RO(game_guid),
    RO(game_display_name),
    RO(game_project_name),
    RO(game_save_id),
    RO(working_directory),
    RO(temp_directory),
    RO(program_directory),
    RO(instance_count),
    RO(instance_id),
    RO(mouse_x),
    RO(mouse_y),
    RW(mouse_button),
    RW(mouse_lastbutton),
    RW(keyboard_key),
    RW(keyboard_lastkey),
    RW(keyboard_lastchar),
    RW(keyboard_string),
    RW(cursor_sprite),
    RO(fps),
    RO(fps_real),
    RO(current_time),
    {"current_year", Get_date<DateField::Year>, nullptr},
    {"current_month", Get_date<DateField::Month>, nullptr},
    {"current_day", Get_date<DateField::Day>, nullptr},
    {"current_weekday", Get_date<DateField::Weekday>, nullptr},
    {"current_hour", Get_date<DateField::Hour>, nullptr},
    {"current_minute", Get_date<DateField::Minute>, nullptr},
    {"current_second", Get_date<DateField::Second>, nullptr},
    RO(event_type),
    RO(event_number),
    RO(event_object),
    RO(event_action),
    RO(secure_mode),
    RW(error_occurred),
    RW(error_last),
    RO(application_surface),
    RW(font_texture_page_size),
    RO(os_type),
    RO(os_device),
    RO(os_version),
    RO(os_browser),
    RO(browser_width),
    RO(browser_height),
};

}  // namespace

BuiltinVariableDefTable ProcessVariables_Defs() {
    // The count comes from the array itself, so adding an entry needs no other change. The result
    // points at the static table, which the caller must not free.
    return {kDefs, static_cast<int32_t>(sizeof kDefs / sizeof kDefs[0])};
}
