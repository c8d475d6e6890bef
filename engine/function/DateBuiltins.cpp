// Routines of DateBuiltins.h.
#include "engine/function/DateBuiltins.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/Locale.h"
#include "engine/code/RuntimeError.h"
#include "engine/platform/WallClock.h"

bool Date_IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Month lengths (month 1..12), February 29 in a leap year.
static int DaysInMonth(int64_t year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (month == 2 && Date_IsLeapYear(year)) ? 29 : kDays[month - 1];
}

bool Date_IsValid(int32_t day, int32_t month, int32_t year) {
    if (year < 0) return false;
    if (month < 1 || month > 12 || day <= 0) return false;
    return day <= DaysInMonth(year, month) && year >= 1970;
}

// Seconds from January 1 00:00 of the year to the moment (month 1..12).
int64_t Date_SecondsOfYear(int64_t year, int month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    if (year < 0) return 0;
    int64_t days = day - 1;
    for (int m = 1; m < month && m <= 12; ++m) days += DaysInMonth(year, m);
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDay = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
// The supported moments: 1970-01-01 00:00:00 UTC to 3000-12-31 23:59:59 UTC.
// The C library converts far wider ranges (before 1970 too), so both ends are
// enforced here.
constexpr int64_t kLastSecond = 32535215999;

// Calendar fields in UTC rather than local time: the process-wide date
// time-zone setting (local at start), which current_hour and its siblings
// read too.
bool ZoneIsUtc() { return !Date_ZoneIsLocal(); }

bool InRange(int64_t t) { return t >= 0 && t <= kLastSecond; }

double DateOfSeconds(int64_t t) { return (static_cast<double>(t) + 0.5) / kSecondsPerDay + kUnixEpochDay; }

// Seconds to calendar fields, in UTC or local time; false outside the range.
bool SplitSeconds(int64_t t, bool utc, tm& out) {
    if (!InRange(t)) return false;
    const time_t tt = static_cast<time_t>(t);
    return (utc ? gmtime_r(&tt, &out) : localtime_r(&tt, &out)) != nullptr;
}

// A date value to calendar fields. Non-finite values and values outside the
// supported range fail.
bool SplitDate(double value, bool utc, tm& out) {
    const double seconds = (value - kUnixEpochDay) * kSecondsPerDay;
    // Truncation toward zero: anything above -1 second is still second 0.
    if (!(seconds > -1.0 && seconds < static_cast<double>(kLastSecond) + 1.0)) return false;
    return SplitSeconds(static_cast<int64_t>(seconds), utc, out);
}

// Calendar fields (normalised by the library) to seconds; false when the
// result is outside the supported range.
bool JoinFields(tm& fields, bool utc, int64_t& t) {
    fields.tm_isdst = -1;
    const time_t r = utc ? timegm(&fields) : mktime(&fields);
    t = static_cast<int64_t>(r);
    return r != static_cast<time_t>(-1) && InRange(t);
}

// A field plus an offset, when the sum still fits a calendar field.
bool AddToField(int& field, int64_t add) {
    const int64_t v = static_cast<int64_t>(field) + add;
    if (v < INT_MIN || v > INT_MAX) return false;
    field = static_cast<int>(v);
    return true;
}

bool IsValidTime(int32_t hour, int32_t minute, int32_t second) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

int64_t SecondsOfYearOf(const tm& f, int dayOffset) {
    return Date_SecondsOfYear(static_cast<int64_t>(f.tm_year) + 1900, f.tm_mon + 1,
                              static_cast<int64_t>(f.tm_mday) + dayOffset, f.tm_hour, f.tm_min, f.tm_sec);
}

// The first N arguments as integers, read in order so that the first wrong
// one is the one an error names.
template <int N>
void ReadInts(const ScriptValue* args, int32_t (&out)[N]) {
    for (int k = 0; k < N; ++k) out[k] = Arg_GetInt32(args, k);
}

// The two dates of a span or comparison, read in order.
void ReadTwo(const ScriptValue* args, double& a, double& b) {
    a = Arg_GetReal(args, 0);
    b = Arg_GetReal(args, 1);
}

// The fields of argument n with the zone flag; false when the date cannot be split.
bool FieldsOf(const ScriptValue* args, int n, tm& f) { return SplitDate(Arg_GetReal(args, n), ZoneIsUtc(), f); }

// A date value from year..second with the zone flag; the runtime error when
// the moment cannot be made.
void CreateDate(ScriptValue& result, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                int32_t second) {
    tm f{};
    f.tm_sec = second;
    f.tm_min = minute;
    f.tm_hour = hour;
    f.tm_mday = day;
    f.tm_mon = month;
    f.tm_year = year < 1900 ? 0 : year - 1900;
    int64_t t = 0;
    const bool made = AddToField(f.tm_mon, -1) && JoinFields(f, ZoneIsUtc(), t);
    if (!made) {
        Error_Runtime("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    result.SetReal(DateOfSeconds(t));
}

// The date_inc_* rows: the date split in UTC whatever the flag, the field
// stepped and normalised back in UTC; -1 when either way fails.
enum class Step { kYear, kMonth, kDay, kHour, kMinute, kSecond };

void IncDate(ScriptValue& result, const ScriptValue* args, Step step, int64_t scale) {
    const double value = Arg_GetReal(args, 0);
    const int64_t n = static_cast<int64_t>(Arg_GetInt32(args, 1)) * scale;
    tm f{};
    int64_t t = 0;
    bool ok = SplitDate(value, true, f);
    if (ok) {
        switch (step) {
            case Step::kYear: ok = AddToField(f.tm_year, n); break;
            case Step::kMonth: ok = AddToField(f.tm_mon, n); break;
            case Step::kDay: ok = AddToField(f.tm_mday, n); break;
            case Step::kHour: ok = AddToField(f.tm_hour, n); break;
            case Step::kMinute: ok = AddToField(f.tm_min, n); break;
            case Step::kSecond: ok = AddToField(f.tm_sec, n); break;
        }
    }
    // A result the splitting refuses (before 1970, past the range) is a failure
    // too, so a step never yields a date the other built-ins cannot read.
    ok = ok && JoinFields(f, true, t);
    result.SetReal(ok ? DateOfSeconds(t) : -1.0);
}

// A field of the date (zone flag), or the row's failure value.
template <typename Field>
void GetField(ScriptValue& result, const ScriptValue* args, double failure, Field field) {
    tm f{};
    result.SetReal(FieldsOf(args, 0, f) ? static_cast<double>(field(f)) : failure);
}

int Compare(double a, double b) {
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

double FractionOf(double d) { return d - std::trunc(d); }

double Span(const ScriptValue* args) {
    double a, b;
    ReadTwo(args, a, b);
    return std::fabs(a - b);
}

// The date as text in the user's locale; "invalid time" when it cannot be split.
void DateText(ScriptValue& result, const ScriptValue* args, const char* format) {
    tm f{};
    if (!FieldsOf(args, 0, f)) {
        result.SetString("invalid time");
        return;
    }
    // A locale object for this call only: switching the process locale would
    // change number printing on other threads while it is switched.
    char text[1024];
    const size_t n = strftime_l(text, sizeof text, format, &f, Locale_User());
    text[n < sizeof text ? n : 0] = '\0';
    result.SetString(text);
}

}  // namespace

namespace datebuiltins {

BUILTIN_DATE(F_DateCurrentDatetime) {
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(DateOfSeconds(WallClock_Now()));
}

BUILTIN_DATE(F_DateCreateDatetime) {
    (void)self, (void)other, (void)argc;
    int32_t v[6];
    ReadInts(args, v);
    CreateDate(result, v[0], v[1], v[2], v[3], v[4], v[5]);
}

BUILTIN_DATE(F_DateCreateDate) {
    (void)self, (void)other, (void)argc;
    int32_t v[3];
    ReadInts(args, v);
    CreateDate(result, v[0], v[1], v[2], 0, 0, 0);
}

// The time of day on the current day, in the flag's zone: the other built-ins
// read the time from the fraction of a whole date value.
BUILTIN_DATE(F_DateCreateTime) {
    (void)self, (void)other, (void)argc;
    int32_t v[3];
    ReadInts(args, v);
    tm f{};
    int64_t t = 0;
    bool made = SplitSeconds(WallClock_Now(), ZoneIsUtc(), f);
    if (made) {
        f.tm_hour = v[0];
        f.tm_min = v[1];
        f.tm_sec = v[2];
        made = JoinFields(f, ZoneIsUtc(), t);
    }
    if (!made) {
        Error_Runtime("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    result.SetReal(DateOfSeconds(t));
}

BUILTIN_DATE(F_DateValidDatetime) {
    (void)self, (void)other, (void)argc;
    int32_t v[6];
    ReadInts(args, v);
    const bool valid = Date_IsValid(v[2], v[1], v[0]) && IsValidTime(v[3], v[4], v[5]);
    result.SetReal(valid ? 1.0 : 0.0);
}

BUILTIN_DATE(F_DateValidDate) {
    (void)self, (void)other, (void)argc;
    int32_t v[3];
    ReadInts(args, v);
    result.SetReal(Date_IsValid(v[2], v[1], v[0]) ? 1.0 : 0.0);
}

BUILTIN_DATE(F_DateValidTime) {
    (void)self, (void)other, (void)argc;
    int32_t v[3];
    ReadInts(args, v);
    result.SetReal(IsValidTime(v[0], v[1], v[2]) ? 1.0 : 0.0);
}

BUILTIN_DATE(F_DateIncYear) {
    (void)self, (void)other, (void)argc;
    IncDate(result, args, Step::kYear, 1);
}
BUILTIN_DATE(F_DateIncMonth) {
    (void)self, (void)other, (void)argc;
    IncDate(result, args, Step::kMonth, 1);
}
BUILTIN_DATE(F_DateIncWeek) {
    (void)self, (void)other, (void)argc;
    IncDate(result, args, Step::kDay, 7);
}
BUILTIN_DATE(F_DateIncDay) {
    (void)self, (void)other, (void)argc;
    IncDate(result, args, Step::kDay, 1);
}
BUILTIN_DATE(F_DateIncHour) {
    (void)self, (void)other, (void)argc;
    IncDate(result, args, Step::kHour, 1);
}
BUILTIN_DATE(F_DateIncMinute) {
    (void)self, (void)other, (void)argc;
    IncDate(result, args, Step::kMinute, 1);
}
BUILTIN_DATE(F_DateIncSecond) {
    (void)self, (void)other, (void)argc;
    IncDate(result, args, Step::kSecond, 1);
}

BUILTIN_DATE(F_DateGetYear) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, -1.0, [](const tm& f) { return static_cast<int64_t>(f.tm_year) + 1900; });
}
BUILTIN_DATE(F_DateGetMonth) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, -1.0, [](const tm& f) { return f.tm_mon + 1; });
}
// January 1 to 6 are week 0.
BUILTIN_DATE(F_DateGetWeek) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, -1.0, [](const tm& f) { return (f.tm_yday + 1) / 7; });
}
BUILTIN_DATE(F_DateGetDay) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, -1.0, [](const tm& f) { return f.tm_mday; });
}
BUILTIN_DATE(F_DateGetHour) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, -1.0, [](const tm& f) { return f.tm_hour; });
}
BUILTIN_DATE(F_DateGetMinute) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, -1.0, [](const tm& f) { return f.tm_min; });
}
BUILTIN_DATE(F_DateGetSecond) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, -1.0, [](const tm& f) { return f.tm_sec; });
}
BUILTIN_DATE(F_DateGetWeekday) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, -1.0, [](const tm& f) { return f.tm_wday; });
}
// January 1 is day 1.
BUILTIN_DATE(F_DateGetDayOfYear) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, 0.0, [](const tm& f) { return SecondsOfYearOf(f, 1) / 86400; });
}
BUILTIN_DATE(F_DateGetHourOfYear) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, 0.0, [](const tm& f) { return SecondsOfYearOf(f, 0) / 3600; });
}
BUILTIN_DATE(F_DateGetMinuteOfYear) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, 0.0, [](const tm& f) { return SecondsOfYearOf(f, 0) / 60; });
}
BUILTIN_DATE(F_DateGetSecondOfYear) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, 0.0, [](const tm& f) { return SecondsOfYearOf(f, 0); });
}

BUILTIN_DATE(F_DateYearSpan) {
    (void)self, (void)other, (void)argc;
    result.SetReal(Span(args) * 0.0027378507871321013);  // 1 / 365.25
}
BUILTIN_DATE(F_DateMonthSpan) {
    (void)self, (void)other, (void)argc;
    result.SetReal(Span(args) * 0.03285420944558522);  // 1 / 30.4375
}
BUILTIN_DATE(F_DateWeekSpan) {
    (void)self, (void)other, (void)argc;
    result.SetReal(Span(args) / 7.0);
}
BUILTIN_DATE(F_DateDaySpan) {
    (void)self, (void)other, (void)argc;
    result.SetReal(Span(args));
}
BUILTIN_DATE(F_DateHourSpan) {
    (void)self, (void)other, (void)argc;
    result.SetReal(Span(args) * 24.0);
}
BUILTIN_DATE(F_DateMinuteSpan) {
    (void)self, (void)other, (void)argc;
    result.SetReal(Span(args) * 1440.0);
}
BUILTIN_DATE(F_DateSecondSpan) {
    (void)self, (void)other, (void)argc;
    result.SetReal(Span(args) * kSecondsPerDay);
}

BUILTIN_DATE(F_DateCompareDatetime) {
    (void)self, (void)other, (void)argc;
    double a, b;
    ReadTwo(args, a, b);
    result.SetReal(Compare(a, b));
}
BUILTIN_DATE(F_DateCompareDate) {
    (void)self, (void)other, (void)argc;
    double a, b;
    ReadTwo(args, a, b);
    result.SetReal(Compare(Real_ToInt32(a), Real_ToInt32(b)));
}
BUILTIN_DATE(F_DateCompareTime) {
    (void)self, (void)other, (void)argc;
    double a, b;
    ReadTwo(args, a, b);
    result.SetReal(Compare(FractionOf(a), FractionOf(b)));
}
BUILTIN_DATE(F_DateDateOf) {
    (void)self, (void)other, (void)argc;
    result.SetReal(Real_ToInt32(Arg_GetReal(args, 0)));
}
BUILTIN_DATE(F_DateTimeOf) {
    (void)self, (void)other, (void)argc;
    result.SetReal(FractionOf(Arg_GetReal(args, 0)));
}

BUILTIN_DATE(F_DateDatetimeString) {
    (void)self, (void)other, (void)argc;
    DateText(result, args, "%c");
}
BUILTIN_DATE(F_DateDateString) {
    (void)self, (void)other, (void)argc;
    DateText(result, args, "%x");
}
BUILTIN_DATE(F_DateTimeString) {
    (void)self, (void)other, (void)argc;
    DateText(result, args, "%X");
}

BUILTIN_DATE(F_DateDaysInMonth) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, 0.0,
             [](const tm& f) { return DaysInMonth(static_cast<int64_t>(f.tm_year) + 1900, f.tm_mon + 1); });
}
BUILTIN_DATE(F_DateDaysInYear) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, 365.0,
             [](const tm& f) { return Date_IsLeapYear(static_cast<int64_t>(f.tm_year) + 1900) ? 366 : 365; });
}
BUILTIN_DATE(F_DateLeapYear) {
    (void)self, (void)other, (void)argc;
    GetField(result, args, 0.0,
             [](const tm& f) { return Date_IsLeapYear(static_cast<int64_t>(f.tm_year) + 1900) ? 1 : 0; });
}
BUILTIN_DATE(F_DateIsToday) {
    (void)self, (void)other, (void)argc;
    tm d{};
    tm now{};
    const bool same = FieldsOf(args, 0, d) && SplitSeconds(WallClock_Now(), ZoneIsUtc(), now) &&
                      d.tm_year == now.tm_year && d.tm_mon == now.tm_mon && d.tm_yday == now.tm_yday;
    result.SetReal(same ? 1.0 : 0.0);
}

BUILTIN_DATE(F_DateSetTimezone) {
    (void)self, (void)other, (void)argc;
    g_DateTimeZone = Arg_GetInt32(args, 0) == 0 ? 1 : 0;
    result.SetReal(0.0);
}
BUILTIN_DATE(F_DateGetTimezone) {
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(ZoneIsUtc() ? 1.0 : 0.0);
}

}  // namespace datebuiltins
