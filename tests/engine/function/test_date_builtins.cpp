// The date built-ins: values made from fields and the clock in UTC and in
// local time (zones set through TZ), fields read back, stepping in UTC,
// spans, comparisons, texts, and the failure values of dates that cannot be
// split.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/code/Locale.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DateBuiltins.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace date_builtins {

using namespace datebuiltins;
using Routine = void (*)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*);

// Half a second as a fraction of a day, about 5.8e-6. Adding it puts a value in the middle of its
// second, so a small rounding error in the double cannot push it into the neighbouring second when
// the fields are read back.
constexpr double kHalfSecond = 0.5 / 86400.0;
// 2000-01-01 00:00:00 UTC as a whole day number.
constexpr double kY2K = 36526.0;

// Passes the numbers as an array of reals, or a null pointer with count 0 when there are none. The
// result starts as undefined, so a routine that refuses its input can be told from one that
// returned a number. The caller owns the result and has to call Free on it.
ScriptValue Call(Routine routine, const std::vector<double>& numbers) {
    std::vector<ScriptValue> args(numbers.size());
    for (size_t k = 0; k < numbers.size(); ++k) args[k].SetReal(numbers[k]);
    ScriptValue result{};
    result.SetUndefined();
    routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
    return result;
}

// Checks the kind before reading the number. A wrong kind fails here without stopping the test,
// and the NaN handed back then also fails the caller's comparison, because NaN equals nothing. The
// number is copied out before the value is freed.
double Real(Routine routine, const std::vector<double>& numbers) {
    ScriptValue r = Call(routine, numbers);
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindReal));
    const double d = r.Kind() == kKindReal ? r.real : std::nan("");
    r.Free();
    return d;
}

std::string Text(Routine routine, double date) {
    ScriptValue r = Call(routine, {date});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindString));
    std::string s = r.GetStringText() ? r.GetStringText() : "<none>";
    r.Free();
    return s;
}

// The value of a UTC moment, computed here from the seconds count.
double ValueOfUtc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // The C structure counts years from 1900 and months from 0, so 2000-01-01 is stored as 100, 0,
    // 1. Zeroing it first leaves no field undefined.
    tm f{};
    f.tm_year = year - 1900;
    f.tm_mon = month - 1;
    f.tm_mday = day;
    f.tm_hour = hour;
    f.tm_min = minute;
    f.tm_sec = second;
    // timegm reads the fields as UTC whatever TZ says, which keeps the expected values independent
    // of the zone under test. Seconds become days, and 25569 is the day number of 1970-01-01:
    // 2000-01-01 lies 10957 days later, giving 36526 plus the half second.
    return (static_cast<double>(timegm(&f)) + 0.5) / 86400.0 + 25569.0;
}

// Runs each test in UTC mode with TZ set to UTC; a test switches both as it
// needs. The environment's zone and the mode are restored afterwards.
class DateBuiltins : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        // The old zone has to be copied before SetZone overwrites the variable, because the
        // pointer from getenv may stop being valid after setenv.
        if (const char* tz = std::getenv("TZ")) m_oldTz = tz;
        SetZone("UTC0");
        UseUtc(true);
    }
    void TearDown() override {
        // The mode lives outside the fixture object and would carry over into the next test, so it
        // is put back to local here.
        UseUtc(false);
        // A variable that was absent is removed again rather than set to an empty text, because
        // the C library treats an empty TZ differently from a missing one.
        if (m_oldTz) setenv("TZ", m_oldTz->c_str(), 1);
        else unsetenv("TZ");
        tzset();
        QuietErrorsTest::TearDown();
    }
    // Changing the variable alone is not enough: tzset makes the C library read it again, so the
    // next local conversion uses the new zone.
    static void SetZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Switches the mode through the built-in itself, 1 for UTC and 0 for local time, so the tests
    // depend on the same switch that scripts use.
    static void UseUtc(bool utc) { Call(F_DateSetTimezone, {utc ? 1.0 : 0.0}).Free(); }

    // Without a value when TZ was not set at all, which TearDown distinguishes from a variable set
    // to an empty text.
    std::optional<std::string> m_oldTz;
};

// ---------------------------------------------------------------------------
// Making values

TEST_F(DateBuiltins, CreateInUtcGivesTheDayNumberPlusHalfASecond) {
    // Compared with literal day numbers rather than ValueOfUtc, so a mistake shared by the helper
    // and the built-in would still show.
    EXPECT_DOUBLE_EQ(Real(F_DateCreateDatetime, {2000, 1, 1, 0, 0, 0}), kY2K + kHalfSecond);
    EXPECT_DOUBLE_EQ(Real(F_DateCreateDate, {2000, 1, 1}), kY2K + kHalfSecond);
    EXPECT_DOUBLE_EQ(Real(F_DateCreateDatetime, {1970, 1, 1, 0, 0, 0}), 25569.0 + kHalfSecond);
    EXPECT_DOUBLE_EQ(Real(F_DateCreateDatetime, {2024, 2, 29, 13, 45, 10}), ValueOfUtc(2024, 2, 29, 13, 45, 10));
    // Fields are normalised: February 30 is March 1, second 60 the next minute.
    EXPECT_DOUBLE_EQ(Real(F_DateCreateDate, {2001, 2, 30}), ValueOfUtc(2001, 3, 2));
    EXPECT_DOUBLE_EQ(Real(F_DateCreateDatetime, {2001, 1, 1, 0, 0, 60}), ValueOfUtc(2001, 1, 1, 0, 1, 0));
    // Reading the fields back drops the half second: the hour is 0, not a rounding leftover from
    // the day before. Weekdays count from Sunday as 0, so this Saturday gives 6.
    const double d = Real(F_DateCreateDatetime, {2000, 1, 1, 0, 0, 0});
    EXPECT_EQ(Real(F_DateGetHour, {d}), 0.0);
    EXPECT_EQ(Real(F_DateGetWeekday, {d}), 6.0);
    EXPECT_EQ(Real(F_DateGetYear, {d}), 2000.0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(DateBuiltins, CreateRefusesMomentsOutsideTheRange) {
    const char* kText = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";
    // The rows lie on both sides of the range: 1969-12-31 23:59:59 is one second before it and
    // 3001-01-01 one second after. The rows with extreme 32-bit numbers check that adjusting the
    // year or month does not wrap round into an acceptable date.
    const std::vector<std::vector<double>> refused = {
        {1969, 12, 31, 23, 59, 59}, {1900, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0},   {-5, 1, 1, 0, 0, 0},
        {3001, 1, 1, 0, 0, 0},      {2000, -2147483648.0, 1, 0, 0, 0},          {2147483647.0, 1, 1, 0, 0, 0},
    };
    for (const std::vector<double>& fields : refused) {
        // Errors pile up in the list, so it is emptied per row; the size check then proves that
        // one call raises exactly one error.
        fatalErrors.clear();
        ScriptValue r = Call(F_DateCreateDatetime, fields);
        ASSERT_EQ(fatalErrors.size(), 1u) << fields[0];
        EXPECT_EQ(fatalErrors[0], kText);
        // Still the undefined value that Call started with: a refused moment yields no number a
        // script could go on calculating with.
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
        r.Free();
    }
    fatalErrors.clear();
    Call(F_DateCreateDate, {1969, 1, 1}).Free();
    EXPECT_EQ(fatalErrors, std::vector<std::string>{kText});
    // The last supported second still converts.
    fatalErrors.clear();
    EXPECT_DOUBLE_EQ(Real(F_DateCreateDatetime, {3000, 12, 31, 23, 59, 59}), ValueOfUtc(3000, 12, 31, 23, 59, 59));
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(DateBuiltins, LocalModeUsesTheZoneWithAndWithoutDaylightSaving) {
    UseUtc(false);
    EXPECT_EQ(Real(F_DateGetTimezone, {}), 0.0);
    SetZone("XST-9");  // nine hours east of UTC, no daylight saving
    // 09:00 in a zone nine hours east is 00:00 UTC, so local fields and UTC fields lead to the
    // same value. The value itself carries no zone; only making and reading depend on the mode.
    const double d = Real(F_DateCreateDatetime, {2000, 1, 1, 9, 0, 0});
    EXPECT_DOUBLE_EQ(d, kY2K + kHalfSecond);
    EXPECT_EQ(Real(F_DateGetHour, {d}), 9.0);
    EXPECT_EQ(Real(F_DateGetDay, {d}), 1.0);
    UseUtc(true);
    EXPECT_EQ(Real(F_DateGetTimezone, {}), 1.0);
    EXPECT_EQ(Real(F_DateGetHour, {d}), 0.0);
    // The zone's own late evening is the previous UTC day.
    UseUtc(false);
    // 03:00 minus nine hours is 18:00 UTC on 1999-12-31, so the day, month and year all differ
    // between the two readings of one value.
    const double evening = Real(F_DateCreateDatetime, {2000, 1, 1, 3, 0, 0});
    UseUtc(true);
    EXPECT_EQ(Real(F_DateGetDay, {evening}), 31.0);
    EXPECT_EQ(Real(F_DateGetYear, {evening}), 1999.0);

    // Five hours west, four in summer.
    UseUtc(false);
    // The rule starts summer time on the second Sunday of March and ends it on the first Sunday of
    // November. January 12:00 is therefore 17:00 UTC, while July 12:00 is 16:00 UTC.
    SetZone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_DOUBLE_EQ(Real(F_DateCreateDatetime, {2020, 1, 15, 12, 0, 0}), ValueOfUtc(2020, 1, 15, 17, 0, 0));
    const double summer = Real(F_DateCreateDatetime, {2020, 7, 1, 12, 0, 0});
    EXPECT_DOUBLE_EQ(summer, ValueOfUtc(2020, 7, 1, 16, 0, 0));
    EXPECT_EQ(Real(F_DateGetHour, {summer}), 12.0);
    // Midnight local on 1970-01-01 is before the first supported moment.
    Call(F_DateCreateDate, {1970, 1, 1}).Free();
    SetZone("XST-9");
    // The call above ran while the western zone was still set: midnight there is 05:00 UTC on
    // 1970-01-01, inside the range, so nothing was raised.
    EXPECT_EQ(fatalErrors.size(), 0u);
    fatalErrors.clear();
    // Nine hours east, the same local midnight is 15:00 UTC on 1969-12-31, which is refused. The
    // range applies to the UTC moment, not to the local fields.
    Call(F_DateCreateDate, {1970, 1, 1}).Free();
    EXPECT_EQ(fatalErrors.size(), 1u);
}

TEST_F(DateBuiltins, CurrentMomentAndCreateTimeOnTheCurrentDay) {
    // The clock may tick during the call, so the result is only bracketed. Both bounds use the
    // built-in's own form, half second included, so the comparison holds exactly even when all
    // three readings fall in the same second.
    const double before = (static_cast<double>(time(nullptr)) + 0.5) / 86400.0 + 25569.0;
    const double now = Real(F_DateCurrentDatetime, {});
    const double after = (static_cast<double>(time(nullptr)) + 0.5) / 86400.0 + 25569.0;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_EQ(Real(F_DateIsToday, {now}), 1.0);
    EXPECT_EQ(Real(F_DateIsToday, {now - 1}), 0.0);
    // If the next February 29 lies within the span, 366 days ahead is the same month and day of
    // the next year, so this row needs the year to be compared as well.
    EXPECT_EQ(Real(F_DateIsToday, {now + 366}), 0.0);
    EXPECT_EQ(Real(F_DateIsToday, {-5}), 0.0);

    // Nine hours east, the local day is often not the UTC day. Creating a time and asking whether
    // it is today must take the current day from the same mode, or the last check would fail for
    // part of the day.
    for (bool utc : {true, false}) {
        UseUtc(utc);
        SetZone("XST-9");
        const double t = Real(F_DateCreateTime, {7, 8, 9});
        EXPECT_EQ(Real(F_DateGetHour, {t}), 7.0) << utc;
        EXPECT_EQ(Real(F_DateGetMinute, {t}), 8.0) << utc;
        EXPECT_EQ(Real(F_DateGetSecond, {t}), 9.0) << utc;
        EXPECT_EQ(Real(F_DateIsToday, {t}), 1.0) << utc;
    }
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// Validity

TEST_F(DateBuiltins, ValidityOfDatesAndTimes) {
    struct Case {
        double year, month, day;
        double valid;
    };
    // The rows fail for different reasons: 1969-12-31 is a real date but before the range,
    // 2023-04-31 exceeds its month, and months 0 and 13 and day 0 are outside their fields.
    // Validity does not normalise, unlike creation.
    for (const Case& c : {Case{2000, 2, 29, 1}, Case{1900, 2, 29, 0}, Case{1969, 12, 31, 0}, Case{2001, 2, 29, 0},
                          Case{2004, 2, 29, 1}, Case{1970, 1, 1, 1}, Case{2023, 4, 31, 0}, Case{2023, 12, 31, 1},
                          Case{2023, 13, 1, 0}, Case{2023, 0, 1, 0}, Case{2023, 1, 0, 0}, Case{-1, 1, 1, 0}}) {
        EXPECT_EQ(Real(F_DateValidDate, {c.year, c.month, c.day}), c.valid) << c.year << "-" << c.month << "-" << c.day;
        // The time part is a valid one, so the date alone decides the result.
        EXPECT_EQ(Real(F_DateValidDatetime, {c.year, c.month, c.day, 12, 30, 30}), c.valid) << c.year;
    }
    struct Time {
        double h, m, s;
        double valid;
    };
    // Hours end at 23 and seconds at 59: second 60 is invalid here, although creating a date with
    // it rolls over into the next minute.
    for (const Time& t : {Time{0, 0, 0, 1}, Time{23, 59, 59, 1}, Time{24, 0, 0, 0}, Time{0, 60, 0, 0},
                          Time{0, 0, 60, 0}, Time{-1, 0, 0, 0}, Time{0, -1, 0, 0}, Time{0, 0, -1, 0}}) {
        EXPECT_EQ(Real(F_DateValidTime, {t.h, t.m, t.s}), t.valid) << t.h << ":" << t.m << ":" << t.s;
        EXPECT_EQ(Real(F_DateValidDatetime, {2000, 1, 1, t.h, t.m, t.s}), t.valid) << t.h;
    }
}

TEST(DateHelpers, LeapYearsValidDaysAndSecondsOfTheYear) {
    // Divisible by 4 makes a leap year, except for centuries not divisible by 400: 2000 and 2400
    // pass, while 1900, 2100 and 3000 in the next line do not.
    for (int64_t y : {2000, 2004, 2400, 1972, 0}) EXPECT_TRUE(Date_IsLeapYear(y)) << y;
    for (int64_t y : {1900, 2100, 2001, 1970, 3000}) EXPECT_FALSE(Date_IsLeapYear(y)) << y;
    // The arguments run day, month, year, the reverse of the built-ins.
    EXPECT_TRUE(Date_IsValid(29, 2, 2000));
    EXPECT_FALSE(Date_IsValid(29, 2, 2100));
    EXPECT_FALSE(Date_IsValid(1, 1, -1));
    EXPECT_FALSE(Date_IsValid(31, 12, 1969));
    EXPECT_TRUE(Date_IsValid(31, 12, 3000));
    struct Case {
        int64_t year;
        int month;
        int64_t day, hour, minute, second;
        int64_t expected;
    };
    // 01:30:07 is 3600 + 1800 + 7 = 5407 seconds. March 1 follows 31 + 28 = 59 days, or 60 in a
    // leap year, and the last second of 2000 is one short of 366 whole days. A negative year gives
    // 0.
    for (const Case& c : {Case{2001, 1, 1, 0, 0, 0, 0}, Case{2001, 1, 1, 1, 30, 7, 5407},
                          Case{2001, 3, 1, 0, 0, 0, 59 * 86400}, Case{2000, 3, 1, 0, 0, 0, 60 * 86400},
                          Case{2000, 12, 31, 23, 59, 59, 366 * 86400 - 1}, Case{-1, 5, 5, 5, 5, 5, 0}}) {
        EXPECT_EQ(Date_SecondsOfYear(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

// ---------------------------------------------------------------------------
// Fields

TEST_F(DateBuiltins, FieldsAndCountsWithinTheYear) {
    struct Case {
        int year, month, day, hour, minute, second;
        Routine routine;
        double expected;
    };
    // The day of the year counts from 1, while hours, minutes and seconds of the year count from
    // 0. Weeks start on Sunday: 2001-01-06 is a Saturday and still in week 0, and the Sunday after
    // it opens week 1.
    const std::vector<Case> cases = {
        {2001, 1, 1, 0, 0, 0, F_DateGetDayOfYear, 1},       {2001, 12, 31, 0, 0, 0, F_DateGetDayOfYear, 365},
        {2000, 12, 31, 23, 0, 0, F_DateGetDayOfYear, 366},  {2001, 3, 1, 0, 0, 0, F_DateGetDayOfYear, 60},
        {2001, 1, 1, 1, 30, 0, F_DateGetHourOfYear, 1},     {2001, 1, 2, 0, 0, 0, F_DateGetHourOfYear, 24},
        {2001, 1, 1, 1, 30, 0, F_DateGetMinuteOfYear, 90},  {2001, 1, 1, 1, 30, 7, F_DateGetSecondOfYear, 5407},
        {2001, 1, 6, 0, 0, 0, F_DateGetWeek, 0},            {2001, 1, 7, 0, 0, 0, F_DateGetWeek, 1},
        {2001, 12, 31, 0, 0, 0, F_DateGetWeek, 52},         {2001, 2, 10, 0, 0, 0, F_DateGetMonth, 2},
        {2001, 2, 10, 0, 0, 0, F_DateGetDay, 10},           {2001, 2, 10, 4, 5, 6, F_DateGetMinute, 5},
        {2001, 2, 10, 4, 5, 6, F_DateGetSecond, 6},         {2024, 6, 3, 0, 0, 0, F_DateGetWeekday, 1},
        {2000, 2, 1, 0, 0, 0, F_DateDaysInMonth, 29},       {2100, 2, 1, 0, 0, 0, F_DateDaysInMonth, 28},
        {2001, 4, 9, 0, 0, 0, F_DateDaysInMonth, 30},       {2000, 5, 1, 0, 0, 0, F_DateDaysInYear, 366},
        {2100, 5, 1, 0, 0, 0, F_DateDaysInYear, 365},       {2400, 5, 1, 0, 0, 0, F_DateLeapYear, 1},
        {2100, 5, 1, 0, 0, 0, F_DateLeapYear, 0},           {1970, 1, 1, 0, 0, 0, F_DateGetYear, 1970},
    };
    for (const Case& c : cases) {
        const double d = ValueOfUtc(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(Real(c.routine, {d}), c.expected) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
    }
    // Around 1970-01-01 00:00 the value is a plain subtraction: still 1970.
    EXPECT_EQ(Real(F_DateGetYear, {25569.00005}), 1970.0);
    // 0.00005 of a day is 4.32 seconds, read as second 4.
    EXPECT_EQ(Real(F_DateGetSecond, {25569.00005}), 4.0);
    EXPECT_EQ(Real(F_DateGetYear, {25569.0}), 1970.0);
}

TEST_F(DateBuiltins, DatesThatCannotBeSplitGiveEachRowsFailureValue) {
    struct Case {
        Routine routine;
        double failure;
    };
    // Fields that can really be 0, such as the hour, fail with -1. The counts within the year fail
    // with 0, and the length of the year falls back to 365, that of a common year.
    const std::vector<Case> cases = {
        {F_DateGetYear, -1},        {F_DateGetMonth, -1},         {F_DateGetDay, -1},
        {F_DateGetWeekday, -1},     {F_DateGetHour, -1},          {F_DateGetMinute, -1},
        {F_DateGetSecond, -1},      {F_DateGetWeek, -1},          {F_DateGetDayOfYear, 0},
        {F_DateGetHourOfYear, 0},   {F_DateGetMinuteOfYear, 0},   {F_DateGetSecondOfYear, 0},
        {F_DateDaysInMonth, 0},     {F_DateDaysInYear, 365},      {F_DateLeapYear, 0},
        {F_DateIsToday, 0},
    };
    // A day before 1970, one past the year 3000, and values that are no moment at all.
    const double kInf = HUGE_VAL;
    // The second value lies just over a second before 1970. Infinities, NaN and 1e300 fit no
    // integer seconds count, so they have to be caught before any conversion to one.
    for (double bad : {25568.0, 25569.0 - 1.0 / 86400.0 - 1e-9, ValueOfUtc(3001, 1, 1), 1e300, -kInf, kInf,
                       std::nan("")}) {
        for (bool utc : {true, false}) {
            UseUtc(utc);
            for (const Case& c : cases) EXPECT_EQ(Real(c.routine, {bad}), c.failure) << bad;
            EXPECT_EQ(Text(F_DateDateString, bad), "invalid time") << bad;
            EXPECT_EQ(Text(F_DateDatetimeString, bad), "invalid time") << bad;
            EXPECT_EQ(Text(F_DateTimeString, bad), "invalid time") << bad;
        }
    }
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// Stepping

TEST_F(DateBuiltins, SteppingWorksOnUtcFieldsWhateverTheMode) {
    struct Case {
        Routine routine;
        double n;
        int year, month, day, hour, minute, second;  // the result; year 0 for -1
    };
    // From 2001-01-31 10:20:30 UTC.
    const std::vector<Case> cases = {
        {F_DateIncMonth, 1, 2001, 3, 3, 10, 20, 30},     {F_DateIncYear, 1, 2002, 1, 31, 10, 20, 30},
        {F_DateIncYear, -31, 1970, 1, 31, 10, 20, 30},   {F_DateIncYear, -32, 0, 0, 0, 0, 0, 0},
        {F_DateIncYear, 1000, 0, 0, 0, 0, 0, 0},         {F_DateIncWeek, 2, 2001, 2, 14, 10, 20, 30},
        {F_DateIncDay, -31, 2000, 12, 31, 10, 20, 30},   {F_DateIncHour, 14, 2001, 2, 1, 0, 20, 30},
        {F_DateIncMinute, -21, 2001, 1, 31, 9, 59, 30},  {F_DateIncSecond, 30, 2001, 1, 31, 10, 21, 0},
        {F_DateIncMonth, 2147483647.0, 0, 0, 0, 0, 0, 0}, {F_DateIncWeek, 2147483647.0, 0, 0, 0, 0, 0, 0},
        {F_DateIncSecond, -2147483648.0, 0, 0, 0, 0, 0, 0},
    };
    // One month on gives February 31, which rolls over to March 3 in 2001. Going back 31 years
    // reaches 1970 and succeeds; 32 reaches 1969 and gives -1. The largest negative step in
    // seconds goes back about 68 years, also too far.
    const double start = ValueOfUtc(2001, 1, 31, 10, 20, 30);
    // The zone has summer time on purpose: if stepping went through local fields, the results of
    // the two passes would part wherever the offset changes.
    for (bool utc : {true, false}) {
        UseUtc(utc);
        SetZone("EST5EDT,M3.2.0,M11.1.0");
        for (const Case& c : cases) {
            const double expected = c.year ? ValueOfUtc(c.year, c.month, c.day, c.hour, c.minute, c.second) : -1.0;
            EXPECT_DOUBLE_EQ(Real(c.routine, {start, c.n}), expected) << c.n << " utc " << utc;
        }
    }
    // January 31 plus a month in a leap year: March 2.
    EXPECT_DOUBLE_EQ(Real(F_DateIncMonth, {ValueOfUtc(2000, 1, 31), 1}), ValueOfUtc(2000, 3, 2));
    // A day keeps the UTC wall-clock time across the zone's daylight-saving change.
    EXPECT_DOUBLE_EQ(Real(F_DateIncDay, {ValueOfUtc(2020, 3, 7, 12), 2}), ValueOfUtc(2020, 3, 9, 12));
    // A start value that cannot be split gives -1 as well, without a fatal error, so a script has
    // to test for -1 itself.
    for (double bad : {-3.0, std::nan(""), HUGE_VAL}) EXPECT_EQ(Real(F_DateIncDay, {bad, 1}), -1.0) << bad;
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// Spans, comparisons, parts of a value

TEST_F(DateBuiltins, SpansAreNeverNegative) {
    struct Case {
        Routine routine;
        double a, b;
        double expected;
    };
    // A month counts as 365.25 / 12 = 30.4375 days and a year as 365.25, so 730.5 days make 2
    // years. Spans work on the plain difference without looking at the calendar, and swapping the
    // operands gives the same result.
    for (const Case& c : {Case{F_DateMonthSpan, 100, 130.4375, 1}, Case{F_DateMonthSpan, 130.4375, 100, 1},
                          Case{F_DateYearSpan, 0, 730.5, 2}, Case{F_DateWeekSpan, 3, 17, 2},
                          Case{F_DateDaySpan, 10.25, 10, 0.25}, Case{F_DateHourSpan, 10, 10.25, 6},
                          Case{F_DateHourSpan, 10.25, 10, 6}, Case{F_DateMinuteSpan, 1, 2, 1440},
                          Case{F_DateSecondSpan, 2, 1, 86400}}) {
        EXPECT_NEAR(Real(c.routine, {c.a, c.b}), c.expected, 1e-12) << c.a << " " << c.b;
    }
}

TEST_F(DateBuiltins, ComparisonsAndPartsOfAValue) {
    struct Case {
        Routine routine;
        double a, b;
        double expected;
    };
    // The date comparison looks at whole days, so 10.9 and 10.1 are equal. The time comparison
    // looks at fractions only: 30.1 against 3.2 compares 0.1 with 0.2 and gives -1, although the
    // first day is later.
    for (const Case& c : {Case{F_DateCompareDate, 10.9, 10.1, 0}, Case{F_DateCompareDatetime, 10.9, 10.1, 1},
                          Case{F_DateCompareDatetime, 10.1, 10.9, -1}, Case{F_DateCompareDatetime, 5, 5, 0},
                          Case{F_DateCompareDate, 11.1, 10.9, 1}, Case{F_DateCompareDate, 9.9, 10.1, -1},
                          Case{F_DateCompareTime, 3.25, 10.25, 0}, Case{F_DateCompareTime, 3.5, 10.25, 1},
                          Case{F_DateCompareTime, 30.1, 3.2, -1}}) {
        EXPECT_EQ(Real(c.routine, {c.a, c.b}), c.expected) << c.a << " " << c.b;
    }
    EXPECT_EQ(Real(F_DateDateOf, {36526.75}), 36526.0);
    EXPECT_DOUBLE_EQ(Real(F_DateTimeOf, {36526.75}), 0.75);
    // Through a 32-bit integer: what does not fit gives its most negative value.
    EXPECT_EQ(Real(F_DateDateOf, {1e12}), -2147483648.0);
}

// ---------------------------------------------------------------------------
// Texts

TEST_F(DateBuiltins, TextsUseTheUsersLocaleFormsOfTheFields) {
    const double d = ValueOfUtc(2003, 4, 5, 6, 7, 8);
    // Filled by hand so that the expectation does not rest on the split being tested. The day of
    // the year counts from 0: 31 + 28 + 31 + 4 = 94 for April 5.
    tm f{};
    f.tm_year = 103;
    f.tm_mon = 3;
    f.tm_mday = 5;
    f.tm_hour = 6;
    f.tm_min = 7;
    f.tm_sec = 8;
    f.tm_wday = 6;
    f.tm_yday = 94;
    // Captures the fields by reference, so the later change of the hour to 15 is seen by the next
    // call. Using the same locale as the built-ins keeps the test independent of the machine's
    // settings.
    const auto expected = [&f](const char* format) {
        char text[256];
        const size_t n = strftime_l(text, sizeof text, format, &f, Locale_User());
        return std::string(text, n);
    };
    EXPECT_EQ(Text(F_DateDatetimeString, d), expected("%c"));
    EXPECT_EQ(Text(F_DateDateString, d), expected("%x"));
    EXPECT_EQ(Text(F_DateTimeString, d), expected("%X"));
    // Two empty texts would also compare equal; finding the minute "07" proves that something was
    // formatted.
    EXPECT_NE(Text(F_DateTimeString, d).find("07"), std::string::npos);
    // Local mode: the zone's fields.
    UseUtc(false);
    SetZone("XST-9");
    // 06:07:08 UTC plus nine hours is 15:07:08, still the same day, so only the hour has to
    // change.
    f.tm_hour = 15;
    EXPECT_EQ(Text(F_DateTimeString, d), expected("%X"));
}

}  // namespace date_builtins
