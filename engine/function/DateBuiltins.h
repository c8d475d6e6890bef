// The date built-ins: date values (days since 1899-12-30, the time of day in
// the fraction) made from calendar fields or the clock, split, stepped,
// measured, compared and printed. Registered by Function_EventVariable_Init.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

// Calendar helpers of the date built-ins (months 1..12).
// Divisible by 4 and not by 100 unless by 400.
bool Date_IsLeapYear(int64_t year);
// A day of a month of a year from 1970 on (a negative year is refused first).
bool Date_IsValid(int32_t day, int32_t month, int32_t year);
// Seconds from January 1 00:00 of the year to the moment; 0 for a negative year.
int64_t Date_SecondsOfYear(int64_t year, int month, int64_t day, int64_t hour, int64_t minute, int64_t second);

namespace datebuiltins {

#define BUILTIN_DATE(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

BUILTIN_DATE(F_DateCurrentDatetime);
BUILTIN_DATE(F_DateCreateDatetime);
BUILTIN_DATE(F_DateCreateDate);
BUILTIN_DATE(F_DateCreateTime);
BUILTIN_DATE(F_DateValidDatetime);
BUILTIN_DATE(F_DateValidDate);
BUILTIN_DATE(F_DateValidTime);
BUILTIN_DATE(F_DateIncYear);
BUILTIN_DATE(F_DateIncMonth);
BUILTIN_DATE(F_DateIncWeek);
BUILTIN_DATE(F_DateIncDay);
BUILTIN_DATE(F_DateIncHour);
BUILTIN_DATE(F_DateIncMinute);
BUILTIN_DATE(F_DateIncSecond);
BUILTIN_DATE(F_DateGetYear);
BUILTIN_DATE(F_DateGetMonth);
BUILTIN_DATE(F_DateGetWeek);
BUILTIN_DATE(F_DateGetDay);
BUILTIN_DATE(F_DateGetHour);
BUILTIN_DATE(F_DateGetMinute);
BUILTIN_DATE(F_DateGetSecond);
BUILTIN_DATE(F_DateGetWeekday);
BUILTIN_DATE(F_DateGetDayOfYear);
BUILTIN_DATE(F_DateGetHourOfYear);
BUILTIN_DATE(F_DateGetMinuteOfYear);
BUILTIN_DATE(F_DateGetSecondOfYear);
BUILTIN_DATE(F_DateYearSpan);
BUILTIN_DATE(F_DateMonthSpan);
BUILTIN_DATE(F_DateWeekSpan);
BUILTIN_DATE(F_DateDaySpan);
BUILTIN_DATE(F_DateHourSpan);
BUILTIN_DATE(F_DateMinuteSpan);
BUILTIN_DATE(F_DateSecondSpan);
BUILTIN_DATE(F_DateCompareDatetime);
BUILTIN_DATE(F_DateCompareDate);
BUILTIN_DATE(F_DateCompareTime);
BUILTIN_DATE(F_DateDateOf);
BUILTIN_DATE(F_DateTimeOf);
BUILTIN_DATE(F_DateDatetimeString);
BUILTIN_DATE(F_DateDateString);
BUILTIN_DATE(F_DateTimeString);
BUILTIN_DATE(F_DateDaysInMonth);
BUILTIN_DATE(F_DateDaysInYear);
BUILTIN_DATE(F_DateLeapYear);
BUILTIN_DATE(F_DateIsToday);
BUILTIN_DATE(F_DateSetTimezone);
BUILTIN_DATE(F_DateGetTimezone);

}  // namespace datebuiltins
