// The registrar of the event and variable family, which also adds the
// external calls, the window and debug names, the GIF writer's, the
// clipboard's and the date built-ins in their fixed order. Names whose
// routines live in modules set up later (extension calls, the GIF writer)
// are added without a routine; those modules fill them in with
// Function_Replace.
#include "engine/builtins/EventVariableBuiltins.h"
#include "engine/code/Calls.h"
#include "engine/datafile/GameHeader.h"
#include "engine/function/DateBuiltins.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/system/ClipboardWindowBuiltins.h"

// Fills the built-in table in one pass, handing over blocks of name, routine and argument count
// rows in a fixed sequence. Two conditions choose the optional blocks: sandbox mode drops the
// external-call and window-handle rows, and the GIF names need debug mode. A skipped block leaves
// no placeholder, so what follows is added directly after the block before it. Settings and game
// header are read here, so both must hold their final values before the call; nothing here adds or
// removes rows if they change later.
void Function_EventVariable_Init() {
    // The last number in a row is the argument count. The row arrays are static, so the rows and
    // their name literals stay valid after this function returns, whatever the table keeps of
    // them.
    static const BuiltinRow kEventRows[] = {
        {"event_inherited", event_variable::F_EventInherited, 0},
        {"event_perform", event_variable::F_EventPerform, 2},
        {"event_user", event_variable::F_EventUser, 1},
        {"event_perform_object", event_variable::F_EventPerformObject, 3},
    };
    Function_AddRows(kEventRows);
    // Held by reference and consulted twice: sandboxMode here and debugMode further down. The game
    // header is asked only when sandboxMode is off, because the || stops at the first true
    // operand.
    const RunnerSettings& settings = Runner_Settings();
    // Sandbox mode (-steam, the header's no-external-libraries bit, a game
    // launched by another) gives the game no native libraries and no native
    // handles of the window.
    const bool sandbox = settings.sandboxMode || GameHeader_Get().noExternalLibraries;
    // With sandbox on, both arrays below are passed over: 21 external rows and 2 window rows, so
    // 23 names are absent from the table rather than present without a routine.
    if (!sandbox) {
        // Here nullptr marks a routine still to be supplied, and the name and count are fixed
        // already. A count of -1 means no fixed number. The numbered calls take one argument more
        // than their number: external_call0 has 1, external_call8 has 9. The numbered defines take
        // three more up to external_define4 with 7, while external_define5 to external_define8 are
        // all entered with 3. Function_Replace finds these entries later, so the names must match
        // the ones used there.
        static const BuiltinRow kExternalRows[] = {
            {"external_define", nullptr, -1},
            {"external_call", nullptr, -1},
            {"external_free", nullptr, 1},
            {"external_define0", nullptr, 3},
            {"external_call0", nullptr, 1},
            {"external_define1", nullptr, 4},
            {"external_call1", nullptr, 2},
            {"external_define2", nullptr, 5},
            {"external_call2", nullptr, 3},
            {"external_define3", nullptr, 6},
            {"external_call3", nullptr, 4},
            {"external_define4", nullptr, 7},
            {"external_call4", nullptr, 5},
            {"external_define5", nullptr, 3},
            {"external_call5", nullptr, 6},
            {"external_define6", nullptr, 3},
            {"external_call6", nullptr, 7},
            {"external_define7", nullptr, 3},
            {"external_call7", nullptr, 8},
            {"external_define8", nullptr, 3},
            {"external_call8", nullptr, 9},
        };
        Function_AddRows(kExternalRows);
        // These two sit inside the sandbox condition with the external calls because they hand out
        // native handles. The other window built-in, set_application_title, is in the debug block
        // and is added in both modes.
        static const BuiltinRow kWindowRows[] = {
            {"window_handle", clipboard_window::F_WindowHandle, 0},
            {"window_device", clipboard_window::F_WindowDevice, 0},
        };
        Function_AddRows(kWindowRows);
    }
    // Added whatever debugMode says, so a game that calls show_debug_message or
    // debug_get_callstack finds the name in a normal run too. Only the GIF block depends on that
    // setting.
    static const BuiltinRow kDebugRows[] = {
        {"show_debug_message", event_variable::F_ShowDebugMessage, 1},
        {"show_debug_overlay", event_variable::F_ShowDebugOverlay, 1},
        {"debug_event", event_variable::F_DebugEvent, 1},
        {"debug_get_callstack", debug_get_callstack, 0},
        {"set_program_priority", clipboard_window::F_SetProgramPriority, 1},
        {"set_application_title", clipboard_window::F_SetApplicationTitle, 1},
    };
    Function_AddRows(kDebugRows);
    // Outside debug mode the four GIF names do not exist at all, so a later Function_Replace for
    // them has no entry from here to fill.
    if (settings.debugMode) {
        static const BuiltinRow kGifRows[] = {
            {"gif_add_surface", nullptr, 3},
            {"gif_save", nullptr, 2},
            {"gif_save_buffer", nullptr, 1},
            {"gif_open", nullptr, -1},
        };
        Function_AddRows(kGifRows);
    }
    // Each variable_instance_ form takes one argument more than its variable_global_ counterpart:
    // exists 2 against 1, get 2 against 1, set 3 against 2. The clipboard rows share this block
    // and are therefore registered in sandbox mode as well.
    static const BuiltinRow kVariableRows[] = {
        {"alarm_set", event_variable::F_AlarmSet, 2},
        {"alarm_get", event_variable::F_AlarmGet, 1},
        {"variable_global_exists", event_variable::F_VariableGlobalExists, 1},
        {"variable_global_get", event_variable::F_VariableGlobalGet, 1},
        {"variable_global_set", event_variable::F_VariableGlobalSet, 2},
        {"variable_instance_exists", event_variable::F_VariableInstanceExists, 2},
        {"variable_instance_get", event_variable::F_VariableInstanceGet, 2},
        {"variable_instance_set", event_variable::F_VariableInstanceSet, 3},
        {"variable_instance_get_names", event_variable::F_VariableInstanceGetNames, 1},
        {"variable_instance_names_count", event_variable::F_VariableInstanceNamesCount, 1},
        {"clipboard_has_text", clipboard_window::F_ClipboardHasText, 0},
        {"clipboard_set_text", clipboard_window::F_ClipboardSetText, 1},
        {"clipboard_get_text", clipboard_window::F_ClipboardGetText, 0},
    };
    Function_AddRows(kVariableRows);
    // The first three names share one routine, so date_current_date and date_current_time give
    // what date_current_datetime gives, date and time together; date_date_of and date_time_of are
    // the separate routines for one part. The full create and valid forms take 6 arguments, the 3
    // of the date form plus the 3 of the time form.
    static const BuiltinRow kDateRows[] = {
        {"date_current_datetime", datebuiltins::F_DateCurrentDatetime, 0},
        {"date_current_date", datebuiltins::F_DateCurrentDatetime, 0},
        {"date_current_time", datebuiltins::F_DateCurrentDatetime, 0},
        {"date_create_datetime", datebuiltins::F_DateCreateDatetime, 6},
        {"date_create_date", datebuiltins::F_DateCreateDate, 3},
        {"date_create_time", datebuiltins::F_DateCreateTime, 3},
        {"date_valid_datetime", datebuiltins::F_DateValidDatetime, 6},
        {"date_valid_date", datebuiltins::F_DateValidDate, 3},
        {"date_valid_time", datebuiltins::F_DateValidTime, 3},
        {"date_inc_year", datebuiltins::F_DateIncYear, 2},
        {"date_inc_month", datebuiltins::F_DateIncMonth, 2},
        {"date_inc_week", datebuiltins::F_DateIncWeek, 2},
        {"date_inc_day", datebuiltins::F_DateIncDay, 2},
        {"date_inc_hour", datebuiltins::F_DateIncHour, 2},
        {"date_inc_minute", datebuiltins::F_DateIncMinute, 2},
        {"date_inc_second", datebuiltins::F_DateIncSecond, 2},
        {"date_get_year", datebuiltins::F_DateGetYear, 1},
        {"date_get_month", datebuiltins::F_DateGetMonth, 1},
        {"date_get_week", datebuiltins::F_DateGetWeek, 1},
        {"date_get_day", datebuiltins::F_DateGetDay, 1},
        {"date_get_hour", datebuiltins::F_DateGetHour, 1},
        {"date_get_minute", datebuiltins::F_DateGetMinute, 1},
        {"date_get_second", datebuiltins::F_DateGetSecond, 1},
        {"date_get_weekday", datebuiltins::F_DateGetWeekday, 1},
        {"date_get_day_of_year", datebuiltins::F_DateGetDayOfYear, 1},
        {"date_get_hour_of_year", datebuiltins::F_DateGetHourOfYear, 1},
        {"date_get_minute_of_year", datebuiltins::F_DateGetMinuteOfYear, 1},
        {"date_get_second_of_year", datebuiltins::F_DateGetSecondOfYear, 1},
        {"date_year_span", datebuiltins::F_DateYearSpan, 2},
        {"date_month_span", datebuiltins::F_DateMonthSpan, 2},
        {"date_week_span", datebuiltins::F_DateWeekSpan, 2},
        {"date_day_span", datebuiltins::F_DateDaySpan, 2},
        {"date_hour_span", datebuiltins::F_DateHourSpan, 2},
        {"date_minute_span", datebuiltins::F_DateMinuteSpan, 2},
        {"date_second_span", datebuiltins::F_DateSecondSpan, 2},
        {"date_compare_datetime", datebuiltins::F_DateCompareDatetime, 2},
        {"date_compare_date", datebuiltins::F_DateCompareDate, 2},
        {"date_compare_time", datebuiltins::F_DateCompareTime, 2},
        {"date_date_of", datebuiltins::F_DateDateOf, 1},
        {"date_time_of", datebuiltins::F_DateTimeOf, 1},
        {"date_datetime_string", datebuiltins::F_DateDatetimeString, 1},
        {"date_date_string", datebuiltins::F_DateDateString, 1},
        {"date_time_string", datebuiltins::F_DateTimeString, 1},
        {"date_days_in_month", datebuiltins::F_DateDaysInMonth, 1},
        {"date_days_in_year", datebuiltins::F_DateDaysInYear, 1},
        {"date_leap_year", datebuiltins::F_DateLeapYear, 1},
        {"date_is_today", datebuiltins::F_DateIsToday, 1},
        {"date_set_timezone", datebuiltins::F_DateSetTimezone, 1},
        {"date_get_timezone", datebuiltins::F_DateGetTimezone, 0},
    };
    Function_AddRows(kDateRows);
    // A separate block because its place is last, after the dates. Moving these rows up to the
    // other event_variable routines would change the order in which all the date names are added.
    static const BuiltinRow kSpeedRows[] = {
        {"game_set_speed", event_variable::F_GameSetSpeed, 2},
        {"game_get_speed", event_variable::F_GameGetSpeed, 1},
        {"extension_get_string", event_variable::F_ExtensionGetString, 2},
    };
    Function_AddRows(kSpeedRows);
}
