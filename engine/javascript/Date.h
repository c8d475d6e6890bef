// Date of the object runtime: time values (milliseconds since 1970 UTC, no
// local zone), the day arithmetic behind them, the Date constructor with now,
// UTC and parse, and Date.prototype, where only toISOString is implemented.
#pragma once

#include "engine/code/ScriptValue.h"
#include "engine/javascript/Library.h"  // JS_DatePrototype, JS_InitDate

class CInstance;
class ZNObjectBase;

// Out (raw storage) becomes a new Date object holding the time value as it
// is (no clipping).
void JS_MakeDateObject(ScriptValue& out, double timeValue);

void JS_Date_call(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_construct(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_now(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_UTC(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_parse(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_toISOString(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ---------------------------------------------------------------------------
// Day arithmetic (years are floored, never truncated toward zero)

inline constexpr double kMsPerDay = 8.64e7;
// Largest magnitude of a valid time value.
inline constexpr double kMaxTimeValue = 8.64e15;

double Date_DayFromYear(double year);
double Date_TimeFromYear(double year);
double Date_DaysInYear(double year);
// The largest whole year whose first instant is at or before t (t finite).
double Date_YearFromTime(double t);
double Date_MonthFromTime(double t);  // 0 to 11
double Date_DateFromTime(double t);   // 1 to 31
double Date_MakeTime(double hours, double minutes, double seconds, double milliseconds);
double Date_MakeDay(double year, double month, double date);
double Date_MakeDate(double day, double time);
double Date_TimeClip(double t);
// The time value a date text gives by Date.parse's rules (0 when nothing matches).
double Date_ParseText(const char* text);
