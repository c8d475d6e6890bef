// Date: the day arithmetic, the set-up (property order, lengths, attributes),
// construction, now, UTC, parse, toISOString and the unimplemented methods.
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "engine/code/NumberGrammar.h"
#include "engine/javascript/Date.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace lib_date_test {

using namespace jstest;

// Compares unequal to itself, so as an expected value it only marks a NaN case, which the tests
// detect with std::isnan. Its bits also differ from the NaN the Date routines return: only the top
// mantissa bit is set here.
constexpr double kNaN = __builtin_nan("");
constexpr double kInf = __builtin_inf();

class DateTest : public ObjectRuntimeTest {
protected:
    // The Date constructor as the global object holds it.
    CScriptRef* Constructor() {
        // The cell found here is the live one inside the object, not a copy, and the function
        // pointer is borrowed from it. It stays valid as long as something still refers to the
        // constructor.
        ScriptValue* cell = JS_FindOwnCellByName(m_global, "Date");
        if (!cell || !JS_IsObjectOfKind(*cell, kObjectKindFunction)) return nullptr;
        return static_cast<CScriptRef*>(cell->obj);
    }
    // A function-valued property of an object, or null.
    static CScriptRef* Method(ZNObjectBase* object, const char* name) {
        // A null object is accepted, so a failed Constructor() lookup can be passed straight in
        // and surfaces later as a null function.
        ScriptValue* cell = object ? JS_FindOwnCellByName(object, name) : nullptr;
        if (!cell || !JS_IsObjectOfKind(*cell, kObjectKindFunction)) return nullptr;
        return static_cast<CScriptRef*>(cell->obj);
    }
    // Calls a function object with `this`; the arguments are consumed.
    static void CallFunction(CScriptRef* function, ZNObjectBase* self, Value& out, std::vector<ScriptValue> args) {
        // Cleared before the assertion, because ASSERT_NE leaves only this helper and the caller
        // carries on. With a missing function, Static then sees undefined and answers its
        // sentinel.
        out.Raw().SetUndefined();
        ASSERT_NE(function, nullptr);
        JS_CallFunction(self, out.v, function, static_cast<int>(args.size()), args.data());
        // The call borrows the arguments, so they are released here once it has returned. Callers
        // must not free or reuse reference-holding values they passed in.
        for (ScriptValue& a : args) a.Free();
    }
    // Calls one of the constructor's own functions (now, UTC, parse) and gives its number.
    double Static(const char* name, std::vector<ScriptValue> args) {
        Value out;
        CallFunction(Method(Constructor(), name), Constructor(), out, std::move(args));
        // The sentinel cannot be 0, because 0 is a legitimate answer: parse gives it for
        // unreadable text and for the epoch alike.
        return out.v.Kind() == kKindReal ? out.v.real : -12345.0;
    }
    // `new Date(...)` through the constructor's construct hook.
    ZNObjectBase* Construct(std::vector<ScriptValue> args) {
        CScriptRef* ctor = Constructor();
        EXPECT_NE(ctor, nullptr);
        // ASSERT macros need a void function, so the null check is repeated by hand after the
        // EXPECT, and callers get null.
        if (!ctor || !ctor->constructHook) return nullptr;
        Value out;
        out.Raw().SetUndefined();
        // The construct hook is a separate entry from the routine that a plain call runs, so this
        // path covers `new Date` alone. The constructor itself goes in as self and there is no
        // other.
        ctor->constructHook(out.v, JS_AsSelf(ctor), nullptr, static_cast<int>(args.size()), args.data());
        for (ScriptValue& a : args) a.Free();
        if (out.v.Kind() != kKindObject) return nullptr;
        // Makes the new object reachable from the global object, so that a later Collect cannot
        // reclaim it while a test still holds the bare pointer.
        Keep(out.v.obj);
        return out.v.obj;
    }
    // The stored time value of a Date object (-12345 when it holds none).
    static double TimeValue(ZNObjectBase* date) {
        // Reads the internal cell directly, since valueOf and getTime throw as unimplemented and
        // cannot deliver the number.
        const ScriptValue* cell = date ? JS_FindOwnCellByName(date, "[[PrimitiveValue]]") : nullptr;
        return cell && cell->Kind() == kKindReal ? cell->real : -12345.0;
    }
    // toISOString on an object: the text, or "<throw>" when it threw.
    static std::string Iso(ZNObjectBase* self) {
        // Drops an exception left by an earlier call; otherwise the check after the call would
        // report that one as a throw of this call.
        JS_ResetExceptionState();
        Value out;
        out.Raw().SetUndefined();
        // Calls the routine itself instead of looking it up on the object, so self may be null or
        // an object that does not inherit from Date.prototype.
        JS_Date_toISOString(out, JS_AsSelf(self), nullptr, 0, nullptr);
        // The exception stays pending on purpose: PendingName and PendingMessage read it after
        // this returns.
        if (JS_ExceptionPending) return "<throw>";
        return out.v.Kind() == kKindString ? out.v.GetStringText() : "<no text>";
    }
    // Builds the object without the constructor, so the time value is handed over with no argument
    // conversion or component arithmetic in between.
    std::string IsoOf(double t) {
        ScriptValue v;
        v.InitUnset();
        JS_MakeDateObject(v, t);
        EXPECT_EQ(v.Kind(), kKindObject);
        return v.Kind() == kKindObject ? Iso(v.obj) : "<none>";
    }
    // Looks at the stored exception value, not at the pending flag, so reset the exception state
    // before the call under test if an older error could still be there.
    static std::string PendingName() {
        if (JS_PendingException.Kind() != kKindObject) return "<none>";
        return GetText(JS_PendingException.obj, "name");
    }
    static std::string PendingMessage() {
        if (JS_PendingException.Kind() != kKindObject) return "<none>";
        return GetText(JS_PendingException.obj, "message");
    }
    // The counter gives successive objects the names kept0, kept1 and so on, so a later one does
    // not displace an earlier one that a test still uses.
    void Keep(ZNObjectBase* object) {
        const std::string name = "kept" + std::to_string(m_kept++);
        m_global->AddObject(name.c_str(), object, 0);
    }
    // Needed for NaN, which == calls unequal even to itself, while std::isnan would accept a NaN
    // of whatever payload. It also tells -0 from +0.
    static bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

    int m_kept = 0;
};

// ---------------------------------------------------------------------------
// Day arithmetic

TEST(DateArithmetic, YearsAndTheirLengths) {
    // The years cover each branch of the leap rule on both sides of 1970 and of year 0. From -100
    // to -1 there are 25 multiples of 4, less -100 itself, so 24 leap days: 100 * 365 + 24 =
    // 36524, and -719528 - 36524 = -756052.
    const struct {
        double year, days, dayFromYear;
    } cases[] = {
        {1970, 365, 0},        {1971, 365, 365},      {1972, 366, 730},       {1969, 365, -365},
        {1900, 365, -25567},   {2000, 366, 10957},    {2100, 365, 47482},     {1600, 366, -135140},
        {0, 366, -719528},     {-1, 365, -719893},    {-100, 365, -756052},   {-400, 366, -865625},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(Date_DaysInYear(c.year), c.days);
        EXPECT_EQ(Date_DayFromYear(c.year), c.dayFromYear);
        // Exact comparison is sound here: the largest product, 865625 days in milliseconds, is
        // about 7.5e13 and far below 2^53, so no rounding occurs.
        EXPECT_EQ(Date_TimeFromYear(c.year), c.dayFromYear * kMsPerDay);
        // Ties the two functions together: the distance to the next year's first day must be this
        // year's length, for example 1096 - 730 = 366 for 1972.
        EXPECT_EQ(Date_DayFromYear(c.year + 1) - Date_DayFromYear(c.year), c.days);
    }
    // A fractional year is floored, never truncated toward zero.
    EXPECT_EQ(Date_TimeFromYear(-0.5), Date_TimeFromYear(-1));
    // Flooring and truncating agree for this positive year, so it is the -0.5 case above that
    // tells them apart: flooring gives year -1, truncating year 0.
    EXPECT_EQ(Date_TimeFromYear(1970.9), 0);
}

// The fields of a day's first, second and last millisecond agree with the C
// library's calendar, and the fields build the same day back.
void ExpectCalendarDay(int64_t day) {
    // Needs a 64-bit time_t: the sampled days reach 1100000, which is about 9.5e10 seconds.
    const time_t clock = static_cast<time_t>(day * 86400);
    std::tm tm{};
    // The ASSERT checks return from this helper only, which is why the loops calling it test
    // HasFatalFailure before going on.
    ASSERT_NE(gmtime_r(&clock, &tm), nullptr);
    // Before 1970 these offsets catch rounding toward zero. Day -1 with offset 86399999 gives t =
    // -1, which still belongs to 31 December 1969, yet truncating t / kMsPerDay would give day 0.
    for (double inDay : {0.0, 1.0, 86399999.0}) {
        const double t = static_cast<double>(day) * kMsPerDay + inDay;
        SCOPED_TRACE(t);
        // The C library counts years from 1900, hence the sum. Its months start at 0 and its days
        // of the month at 1, just as in Date, so those two compare directly.
        ASSERT_EQ(Date_YearFromTime(t), tm.tm_year + 1900.0);
        ASSERT_EQ(Date_MonthFromTime(t), tm.tm_mon);
        ASSERT_EQ(Date_DateFromTime(t), tm.tm_mday);
    }
    // The reverse direction: the calendar fields must lead back to the day number they came from,
    // which also covers negative years.
    ASSERT_EQ(Date_MakeDay(tm.tm_year + 1900.0, tm.tm_mon, tm.tm_mday), static_cast<double>(day));
}

TEST(DateArithmetic, FieldsFromTimeMatchTheCalendarAndRoundTrip) {
    // Every day of 1899 to 1904 (a century that is no leap year) and of 1999
    // to 2004 (one that is), then a sample across six thousand years.
    for (int64_t first : {-25932, 10592}) {
        // Day -25932 is 1 January 1899 (-25567 - 365) and 10592 is 1 January 1999 (10957 - 365).
        // Counting 366 days a year overshoots slightly: 1899 to 1904 has 2191 days and the loop
        // runs 2196. The loop stops at the first mismatch, so one error does not repeat thousands
        // of times.
        for (int64_t day = first; day < first + 6 * 366 && !HasFatalFailure(); ++day) ExpectCalendarDay(day);
    }
    // 97 is prime and divides neither a year's length nor the 146097 days of the 400-year cycle,
    // so the samples drift over the days of the year instead of hitting the same few.
    for (int64_t day = -1100000; day <= 1100000 && !HasFatalFailure(); day += 97) ExpectCalendarDay(day);
}

// At 1e300 a year number is so large that adding 1 does not change it, so a search stepping year
// by year would never arrive. The last two calls therefore demand only that the function returns
// and ignore the result.
TEST(DateArithmetic, YearFromTimeAtTheEdgesOfTheValidRange) {
    EXPECT_EQ(Date_YearFromTime(kMaxTimeValue), 275760);
    EXPECT_EQ(Date_YearFromTime(-kMaxTimeValue), -271821);
    // One millisecond before New Year must still count to the old year; an estimate from the
    // average year length alone could miss this by one.
    EXPECT_EQ(Date_YearFromTime(Date_TimeFromYear(275760) - 1), 275759);
    // Far outside it, the search ends all the same.
    (void)Date_YearFromTime(1e300);
    (void)Date_YearFromTime(-1e300);
}

TEST(DateArithmetic, MakeTimeDayDateAndClip) {
    // 1 hour, 2 minutes, 3 seconds and 4 milliseconds: 3600000 + 120000 + 3000 + 4 = 3723004.
    EXPECT_EQ(Date_MakeTime(1, 2, 3, 4), 3723004);
    // The fractions are dropped from each component before multiplying. Were they kept, 0.9 of an
    // hour alone would add 3240000.
    EXPECT_EQ(Date_MakeTime(1.9, 2.9, 3.9, 4.9), 3723004);
    EXPECT_EQ(Date_MakeTime(-0.5, 0, 0, 0), -3600000);  // floor, not truncation
    // A month outside 0 to 11 carries into the year. Month 12 is January of the next one, and
    // month -13 is -2 * 12 + 11, so December two years earlier; a plain remainder would give -1
    // there.
    EXPECT_EQ(Date_MakeDay(2020, 12, 1), Date_MakeDay(2021, 0, 1));
    EXPECT_EQ(Date_MakeDay(2020, -1, 1), Date_MakeDay(2019, 11, 1));
    EXPECT_EQ(Date_MakeDay(2020, -13, 1), Date_MakeDay(2018, 11, 1));
    EXPECT_EQ(Date_MakeDay(2020, 1, 30), Date_MakeDay(2020, 2, 1));  // 30 February 2020 is 1 March
    // Day 0 is the day before the first, so month 2 (March) with day 0 gives the last day of
    // February.
    EXPECT_EQ(Date_MakeDay(2021, 2, 0), Date_MakeDay(2021, 1, 28));
    EXPECT_EQ(Date_MakeDate(2, 5), 2 * kMsPerDay + 5);
    // An input that is not finite must turn the whole result into NaN from whichever of these
    // positions it comes, instead of reaching the integer arithmetic.
    for (double bad : {kNaN, kInf, -kInf}) {
        EXPECT_TRUE(std::isnan(Date_MakeTime(bad, 0, 0, 0)));
        EXPECT_TRUE(std::isnan(Date_MakeTime(0, 0, 0, bad)));
        EXPECT_TRUE(std::isnan(Date_MakeDay(2020, bad, 1)));
        EXPECT_TRUE(std::isnan(Date_MakeDay(bad, 0, 1)));
        EXPECT_TRUE(std::isnan(Date_MakeDate(bad, 0)));
        EXPECT_TRUE(std::isnan(Date_MakeDate(0, bad)));
        EXPECT_TRUE(std::isnan(Date_TimeClip(bad)));
    }
    EXPECT_EQ(Date_TimeClip(kMaxTimeValue), kMaxTimeValue);
    EXPECT_EQ(Date_TimeClip(-kMaxTimeValue), -kMaxTimeValue);
    // The limit lies below 2^53, so adding 1 really gives the next millisecond, and the bound is
    // checked to the exact value.
    EXPECT_TRUE(std::isnan(Date_TimeClip(kMaxTimeValue + 1)));
    EXPECT_TRUE(std::isnan(Date_TimeClip(-kMaxTimeValue - 1)));
    // The clip rounds down as Date_MakeTime does; truncation would give -1.
    EXPECT_EQ(Date_TimeClip(-1.5), -2);
    // The NaN of the Date routines has every mantissa bit set.
    EXPECT_EQ(std::bit_cast<uint64_t>(Date_TimeClip(kNaN)), kParserNaNBits);
}

// ---------------------------------------------------------------------------
// Set-up

TEST_F(DateTest, PrototypeHoldsTheMethodsAndTheConstructor) {
    ZNObjectBase* proto = JS_DatePrototype;
    ASSERT_NE(proto, nullptr);
    EXPECT_TRUE(JS_HasClass(proto, "Date"));
    EXPECT_EQ(proto->prototype, JS_ObjectPrototype);
    EXPECT_TRUE(proto->flags & kObjectFlagExtensible);
    // The prototype is of class Date but holds no time value, which is why toISOString called on
    // it throws a RangeError in a later test.
    EXPECT_EQ(JS_FindOwnCellByName(proto, "[[PrimitiveValue]]"), nullptr);

    const std::vector<std::string> methods = {
        "toString",           "toDateString",       "toTimeString",      "toLocaleString",     "toLocaleDateString",
        "toLocaleTimeString", "valueOf",            "getTime",           "getFullYear",        "getUTCFullYear",
        "getMonth",           "getUTCMonth",        "getDate",           "getUTCDate",         "getDay",
        "getUTCDay",          "getHours",           "getUTCHours",       "getMinutes",         "getUTCMinutes",
        "getSeconds",         "getUTCSeconds",      "getMilliseconds",   "getUTCMilliseconds", "getTimezoneOffset",
        "setTime",            "setMilliseconds",    "setUTCMilliseconds", "setSeconds",        "setUTCSeconds",
        "setMinutes",         "setUTCMinutes",      "setHours",          "setUTCHours",        "setDate",
        "setUTCDate",         "setMonth",           "setUTCMonth",       "setFullYear",        "setUTCFullYear",
        "toUTCString",        "toISOString",        "toJSON"};
    // Listing goes by slot-map order, not by insertion: compare the sets.
    std::multiset<std::string> names;
    JS_PropertyIterator it;
    it.Start(proto, false);
    // The methods are hidden and are still expected in this listing, so a walk started with false
    // does not leave hidden properties out.
    for (Value name; it.Next(name.Raw());) names.emplace(name.v.GetStringText());
    std::multiset<std::string> expected(methods.begin(), methods.end());
    expected.emplace("constructor");
    // Multisets keep repeats, so a name listed twice fails here, where a plain set would swallow
    // it.
    EXPECT_EQ(names, expected);

    for (const std::string& name : methods) {
        SCOPED_TRACE(name);
        CScriptRef* f = Method(proto, name.c_str());
        ASSERT_NE(f, nullptr);
        // The attributes sit on the property's cell, not on the function object, so they are read
        // from the cell.
        EXPECT_EQ(JS_FindOwnCellByName(proto, name.c_str())->flags & kAttrMask, kAttrHidden);
        // All methods but one share a single routine. Implementing another one means changing this
        // line, the skip list and the count in EveryOtherMethodThrowsUnimplemented.
        EXPECT_EQ(f->routine, name == "toISOString" ? JS_Date_toISOString : JS_Unimplemented);
        EXPECT_EQ(GetNumber(f, "length"), 0);
        EXPECT_EQ(f->prototype, JS_FunctionPrototype);
    }
    const ScriptValue* constructor = JS_FindOwnCellByName(proto, "constructor");
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(constructor->flags & kAttrMask, 0u);
    // The back link must be the very object that the global property holds, not an equal copy.
    EXPECT_EQ(constructor->obj, Constructor());
}

TEST_F(DateTest, ConstructorIsAGlobalWithNowUtcParseAndThePrototypeSlot) {
    const ScriptValue* global = JS_FindOwnCellByName(m_global, "Date");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->flags & kAttrMask, 0u);
    CScriptRef* ctor = Constructor();
    ASSERT_NE(ctor, nullptr);
    // A plain call and `new` enter through two different functions: the routine throws, while the
    // hook builds the object.
    EXPECT_EQ(ctor->routine, JS_Date_call);
    EXPECT_EQ(ctor->constructHook, JS_Date_construct);
    EXPECT_EQ(GetNumber(ctor, "length"), 7);
    // The prototype is kept in a reserved slot, not as a named property, which is why the listing
    // at the end of this test has no "prototype" entry.
    const ScriptValue& slot = ctor->reservedSlots[kReservedPrototypeSlot];
    ASSERT_EQ(slot.Kind(), kKindObject);
    EXPECT_EQ(slot.obj, JS_DatePrototype);
    EXPECT_EQ(slot.flags & kAttrMask, kAttrHidden);

    // The lengths are the declared ones and do not limit what is read: parse declares 0 and still
    // reads its first argument.
    const struct {
        const char* name;
        BuiltinRoutine routine;
        double length;
    } functions[] = {{"now", JS_Date_now, 0}, {"UTC", JS_Date_UTC, 7}, {"parse", JS_Date_parse, 0}};
    for (const auto& f : functions) {
        SCOPED_TRACE(f.name);
        CScriptRef* function = Method(ctor, f.name);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->routine, f.routine);
        EXPECT_EQ(GetNumber(function, "length"), f.length);
        EXPECT_EQ(JS_FindOwnCellByName(ctor, f.name)->flags & kAttrMask, 0u);
    }
    std::multiset<std::string> names;
    JS_PropertyIterator it;
    it.Start(ctor, false);
    for (Value name; it.Next(name.Raw());) names.emplace(name.v.GetStringText());
    EXPECT_EQ(names, (std::multiset<std::string>{"length", "now", "UTC", "parse"}));
}

TEST_F(DateTest, AFullCollectionKeepsThePrototypeAndDates) {
    // 86400000 is exactly one day, so after the collection the text must show 2 January 1970.
    ZNObjectBase* date = Construct({Num(86400000)});
    ASSERT_NE(date, nullptr);
    Collect();
    ASSERT_NE(JS_DatePrototype, nullptr);
    EXPECT_EQ(Method(JS_DatePrototype, "toISOString")->routine, JS_Date_toISOString);
    EXPECT_EQ(date->prototype, JS_DatePrototype);
    EXPECT_EQ(Iso(date), "1970-01-02T00:00:00.000Z");
}

TEST_F(DateTest, ThePrototypeOutlivesTheConstructorsGlobal) {
    ZNObjectBase* proto = JS_DatePrototype;
    // Only the runtime's own reference holds it after this.
    ScriptValue* cell = JS_FindOwnCellByName(m_global, "Date");
    ASSERT_NE(cell, nullptr);
    // Releases the reference and then overwrites the cell, so that neither the collector nor the
    // teardown meets a stale object in it.
    cell->Free();
    cell->SetUndefined();
    Collect();
    // An equal pointer alone does not show that the object is still alive, so the steps below
    // build a new Date on it and run a method found through it.
    ASSERT_EQ(JS_DatePrototype, proto);
    Value date;
    JS_MakeDateObject(date.Raw(), 0);
    ASSERT_EQ(date.v.Kind(), kKindObject);
    Keep(date.v.obj);
    Value out;
    CallFunction(Method(date.v.obj->prototype, "toISOString"), date.v.obj, out, {});
    ASSERT_EQ(out.v.Kind(), kKindString);
    EXPECT_STREQ(out.v.GetStringText(), "1970-01-01T00:00:00.000Z");
}

// ---------------------------------------------------------------------------
// Date.UTC, Date.now, Date.parse

TEST_F(DateTest, UtcBuildsTimeValuesFromComponents) {
    // Missing parts take defaults: no year reads as 0 and so becomes 1900, no month is January, no
    // day is the 1st. The year shift stops at 99, so 100 stays the year 100. One millisecond past
    // the last valid instant gives NaN.
    const struct {
        std::vector<double> args;
        double expected;
    } cases[] = {
        {{2000, 0, 1}, 946684800000},
        {{2020, 2, 1}, 1583020800000},  // counts 29 February
        {{2021, 10, 1}, 1635724800000},  // day 304 of a common year
        {{99, 0}, 915148800000},         // two-digit years are 1900s
        {{0}, -2208988800000},
        {{100, 0}, -59011459200000},
        {{}, -2208988800000},
        {{2020, -1, 1}, 1575158400000},
        {{2020, 12, 1}, 1609459200000},
        {{2020, 4, 17, 10, 20, 30, 400}, 1589710830400},
        {{2020, 4, 17.9, 10.9, 20.9, 30.9, 400.9}, 1589710830400},
        {{2020}, 1577836800000},
        {{275760, 8, 13}, kMaxTimeValue},
        {{-271821, 3, 20}, -kMaxTimeValue},
        {{275760, 8, 13, 0, 0, 0, 1}, kNaN},
        {{2020, kNaN}, kNaN},
        {{kInf, 0}, kNaN},
        {{2020, 0, 1, 0, 0, 0, -kInf}, kNaN},
    };
    for (const auto& c : cases) {
        std::vector<ScriptValue> args;
        std::string trace;
        for (double a : c.args) {
            args.push_back(Num(a));
            trace += std::to_string(a) + " ";
        }
        SCOPED_TRACE(trace);
        // Passes a copy of the vector; the values are plain numbers, so releasing the copy leaves
        // nothing behind in this one.
        const double t = Static("UTC", args);
        if (std::isnan(c.expected)) {
            // Asks for the exact NaN pattern of the Date routines, so a NaN that merely slipped
            // through from an argument would fail.
            EXPECT_TRUE(SameBits(t, std::bit_cast<double>(kParserNaNBits)));
        } else {
            EXPECT_EQ(t, c.expected);
        }
    }
    // Argument errors are collected in g_fatal, so an empty list shows that all these numbers were
    // accepted.
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(DateTest, UtcReadsIntegersAndBoolsAsNumbers) {
    ScriptValue year;
    year.InitUnset();
    year.SetInt32(2000);
    ScriptValue month;
    month.InitUnset();
    month.SetInt64(1);
    // The month comes from a 64-bit integer and the day from true, which counts as 1. January's 31
    // days give 946684800000 + 31 * 86400000 = 949363200000.
    EXPECT_EQ(Static("UTC", {year, month, Bool(true)}), 949363200000);  // 1 February 2000
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(DateTest, UtcRaisesTheArgumentErrorForOtherKinds) {
    const auto make = [](int which) {
        switch (which) {
            case 0: return Str("May");
            case 1: return Undef();
            default: {
                ScriptValue v;
                v.InitUnset();
                v.kind = kKindNull;
                return v;
            }
        }
    };
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        // Emptied for each kind, so the size check below counts the errors of this one call.
        g_fatal.clear();
        Static("UTC", {Num(2020), make(which)});
        ASSERT_EQ(g_fatal.size(), 1u);
        // The message counts arguments from 1, so the bad value at index 1 is reported as argument
        // 2.
        EXPECT_NE(g_fatal[0].find("argument 2 incorrect type"), std::string::npos) << g_fatal[0];
        EXPECT_NE(g_fatal[0].find("expecting a Number (ZNGR)"), std::string::npos) << g_fatal[0];
    }
}

TEST_F(DateTest, NowIsTheClockInWholeSeconds) {
    const double before = static_cast<double>(std::time(nullptr)) * 1000;
    const double now = Static("now", {});
    const double after = static_cast<double>(std::time(nullptr)) * 1000;
    EXPECT_GE(now, before);
    // Holds because both sides are cut to whole seconds. With milliseconds, a reading of 5400
    // could exceed an upper bound of 5000 taken in the same second.
    EXPECT_LE(now, after);
    EXPECT_EQ(std::fmod(now, 1000), 0);
}

TEST_F(DateTest, ParseReadsTheLeadingIsoParts) {
    const double noon = 1589710830000;  // 2020-05-17T10:20:30Z
    // The parts have fixed widths and are read from the left; the first one that does not fit ends
    // the reading, and what was read so far counts. "2020-5-17" stops after the year, and "T1"
    // leaves midnight. An offset is subtracted: +02:00 takes off 7200000, -05:30 adds 19800000.
    // Without four leading digits the result is 0.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"2020-05-17T10:20:30.400Z", noon + 400},
        {"2020-05-17T10:20:30.400", noon + 400},
        {"2020-05-17T10:20:30Z", noon},
        {"2020-05-17T10:20:30+02:00", noon - 7200000},
        {"2020-05-17T10:20:30.400+02:00", noon + 400 - 7200000},
        {"2020-05-17T10:20:30-05:30", noon + 19800000},
        {"2020-05-17T10:20:30+02", noon - 7200000},    // offset minutes default to 0
        {"2020-05-17T10:20:30+2:00", noon},            // no two digits: no offset
        {"2020-05-17T10:20:30.4+02:00", noon},         // a short fraction ends the reading
        {"2020-05-17T10:20", noon - 30000},
        {"2020-05-17T10", noon - 20 * 60000 - 30000},
        {"2020-05-17T1", 1589673600000},
        {"2020-05-17+02:00", 1589673600000},  // the offset follows a time only
        {"2020-05-17", 1589673600000},
        {"2020-05", 1588291200000},
        {"2020-5-17", 1577836800000},
        {"2020", 1577836800000},
        {"2020xyz", 1577836800000},
        {"2020-13-01", 1609459200000},  // month 13 is January of the next year
        {"2020-00-01", 1575158400000},
        {"0000-01-01", -62167219200000},
        {"202", 0},
        {"x", 0},
        {"", 0},
        {" 2020", 0},
        {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x90", 0},  // full-width digits are no digits
        {"2020-05-17T10:20:30.\xd9\xa4\xd9\xa0\xd9\xa0", noon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Static("parse", {Str(c.text)}), c.expected);
    }
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(DateTest, ParseWithoutTextOrWithANumber) {
    EXPECT_EQ(Static("parse", {}), 0);
    // The number goes through its text, so 2020 is read as the year 2020 and not as 2020
    // milliseconds.
    EXPECT_EQ(Static("parse", {Num(2020)}), 1577836800000);
    EXPECT_EQ(Static("parse", {Str("2020-05-17T10:20:30+02:00")}), Static("parse", {Str("2020-05-17T08:20:30")}));
    EXPECT_TRUE(g_fatal.empty());
    // A value with no text at all raises the string argument error and parses nothing.
    EXPECT_EQ(Static("parse", {Undef()}), 0);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_NE(g_fatal[0].find("expecting a String (ZNGS)"), std::string::npos) << g_fatal[0];
}

// ---------------------------------------------------------------------------
// Construction and calls

TEST_F(DateTest, ConstructedDatesHoldTheirTimeValue) {
    // One number is taken as the time value itself, while two or more are treated as components
    // from the year down, with the same 1900s rule as Date.UTC: 99, 11, 31 is 31 December 1999.
    const struct {
        std::vector<double> args;
        double expected;
    } cases[] = {
        {{0}, 0},
        {{-1}, -1},
        {{1e20}, 1e20},  // a single number is stored unclipped
        {{0.5}, 0.5},
        {{2020, 0}, 1577836800000},
        {{99, 11, 31}, 946598400000},
        {{2020, 4, 17, 10, 20, 30, 400}, 1589710830400},
        {{8.64e15 + 1, 0}, kNaN},  // components go through the clip
        {{kNaN, 0}, kNaN},
    };
    for (const auto& c : cases) {
        std::vector<ScriptValue> args;
        std::string trace;
        for (double a : c.args) {
            args.push_back(Num(a));
            trace += std::to_string(a) + " ";
        }
        SCOPED_TRACE(trace);
        ZNObjectBase* date = Construct(args);
        ASSERT_NE(date, nullptr);
        EXPECT_TRUE(JS_HasClass(date, "Date"));
        EXPECT_EQ(date->prototype, JS_DatePrototype);
        EXPECT_TRUE(date->flags & kObjectFlagExtensible);
        const ScriptValue* cell = JS_FindOwnCellByName(date, "[[PrimitiveValue]]");
        ASSERT_NE(cell, nullptr);
        // The time value is an own cell with no attribute bits set.
        EXPECT_EQ(cell->flags & kAttrMask, 0u);
        if (std::isnan(c.expected))
            EXPECT_TRUE(SameBits(TimeValue(date), std::bit_cast<double>(kParserNaNBits)));
        else
            EXPECT_EQ(TimeValue(date), c.expected);
    }
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(DateTest, ConstructedFromTextOrTheClock) {
    EXPECT_EQ(TimeValue(Construct({Str("2020-05-17T10:20:30.400Z")})), 1589710830400);
    // Unreadable text gives the epoch, as in Date.parse, not NaN.
    EXPECT_EQ(TimeValue(Construct({Str("nonsense")})), 0);
    const double before = static_cast<double>(std::time(nullptr)) * 1000;
    const double now = TimeValue(Construct({}));
    const double after = static_cast<double>(std::time(nullptr)) * 1000;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_EQ(std::fmod(now, 1000), 0);
}

TEST_F(DateTest, ComponentsReadWhileAnExceptionIsPendingGiveZero) {
    // As inside a catch block that has not finished yet.
    JS_ExceptionPending = 1;
    // The arguments are ordinary numbers, so it is the pending flag alone that makes the component
    // reading give 0. The same call after the reset below yields the real date.
    EXPECT_EQ(TimeValue(Construct({Num(2020), Num(0), Num(1)})), 0);
    // A single value is stored as it is.
    EXPECT_EQ(TimeValue(Construct({Num(5)})), 5);
    JS_ResetExceptionState();
    EXPECT_EQ(TimeValue(Construct({Num(2020), Num(0), Num(1)})), 1577836800000);
}

TEST_F(DateTest, AComponentWhoseConversionThrowsLeavesZero) {
    // An object whose valueOf throws a TypeError stands in for the month, so the failure happens
    // between two components that would read without trouble.
    ZNObjectBase* month = NewObject();
    Keep(month);
    CScriptRef* thrower = NativeFunction(JS_ThrowTypeErrorFunction);
    ASSERT_NE(thrower, nullptr);
    month->AddObject("valueOf", thrower, kAttrHidden);
    ZNObjectBase* date = Construct({Num(2020), Obj(month), Num(1)});
    // The constructor still hands back an object after the throw. A caller has to look at the
    // pending flag, since the value 0 looks like a valid date.
    EXPECT_EQ(JS_ExceptionPending, 1);
    EXPECT_EQ(PendingName(), "TypeError");
    EXPECT_EQ(TimeValue(date), 0);
}

TEST_F(DateTest, CalledAsAFunctionThrowsThroughTheMissingToString) {
    for (int argc : {0, 1, 3}) {
        SCOPED_TRACE(argc);
        JS_ResetExceptionState();
        std::vector<ScriptValue> args;
        for (int i = 0; i < argc; ++i) args.push_back(Num(2000 + i));
        std::string caught = "<nothing caught>";
        uint32_t resultKind = 0;
        standin::Interpreter vm;
        // The steps are numbered from 0, so the 2 in TryHook points at the second Do step, which
        // receives the thrown value.
        CCode* code = vm.MakeCode({standin::TryHook(2, -1), standin::Do([&](standin::Run&) {
                                       Value out;
                                       CallFunction(Constructor(), m_global, out, args);
                                       // Runs after the throw: the native call returns normally
                                       // with an exception pending, and the interpreter enters the
                                       // handler once this step ends. The check for undefined
                                       // below relies on that.
                                       resultKind = out.v.Kind();
                                   }),
                                   standin::Do([&](standin::Run& r) {
                                       ScriptValue e = r.Pop();
                                       if (e.Kind() == kKindObject && e.obj)
                                           caught = GetText(e.obj, "name") + ": " + GetText(e.obj, "message");
                                       // Popping took the value off the stack, so the handler owns
                                       // it and must release it.
                                       e.Free();
                                   }),
                                   standin::FinishCatch()});
        Value result;
        result.Raw().SetUndefined();
        vm.Run(code, result);
        EXPECT_EQ(caught, "ReferenceError: unimplemented function");
        EXPECT_EQ(resultKind, kKindUndefined);
    }
    EXPECT_TRUE(g_fatal.empty());
}

// ---------------------------------------------------------------------------
// Date.prototype

TEST_F(DateTest, ToIsoStringPrintsUtcFields) {
    // Fractions round down, so -0.5 prints as the millisecond before the epoch. The year is padded
    // to four characters with the sign included, hence "-001" for year -1, and years with more
    // digits are printed in full without a plus sign.
    const struct {
        double t;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {0.5, "1970-01-01T00:00:00.000Z"},
        {-0.5, "1969-12-31T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
        {1589710830400, "2020-05-17T10:20:30.400Z"},
        {1609459199999, "2020-12-31T23:59:59.999Z"},
        {-2208988800000, "1900-01-01T00:00:00.000Z"},
        {-59011459200000, "0100-01-01T00:00:00.000Z"},
        {-62167219200000, "0000-01-01T00:00:00.000Z"},
        {-62167219200001, "-001-12-31T23:59:59.999Z"},
        {kMaxTimeValue, "275760-09-13T00:00:00.000Z"},
        {-kMaxTimeValue, "-271821-04-20T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsoOf(c.t), c.text);
    }
    // Through the method of a constructed Date.
    ZNObjectBase* date = Construct({Num(2021), Num(10), Num(1)});
    Value out;
    CallFunction(Method(JS_DatePrototype, "toISOString"), date, out, {});
    ASSERT_EQ(out.v.Kind(), kKindString);
    EXPECT_STREQ(out.v.GetStringText(), "2021-11-01T00:00:00.000Z");
}

TEST_F(DateTest, ToIsoStringThrowsRangeErrorWithoutAValidTime) {
    // Covers values that are not finite, the first millisecond beyond either end of the range, and
    // magnitudes far outside it.
    for (double t : {kNaN, kInf, -kInf, kMaxTimeValue + 1, -kMaxTimeValue - 1, 1e20, -1e300}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(IsoOf(t), "<throw>");
        EXPECT_EQ(PendingName(), "RangeError");
        EXPECT_EQ(PendingMessage(), "NoMessage");
    }
    ZNObjectBase* plain = NewObject();
    ZNObjectBase* text = NewObject();
    // Has the right cell name but a string in it. The text is not converted to a number; it counts
    // as no time value.
    text->AddString("[[PrimitiveValue]]", "2020", 0);
    for (ZNObjectBase* self : {JS_DatePrototype, plain, text, static_cast<ZNObjectBase*>(nullptr)}) {
        EXPECT_EQ(Iso(self), "<throw>");
        EXPECT_EQ(PendingName(), "RangeError");
        EXPECT_EQ(PendingMessage(), "NoMessage");
    }
}

TEST_F(DateTest, EveryOtherMethodThrowsUnimplemented) {
    ZNObjectBase* date = Construct({Num(0)});
    int checked = 0;
    JS_PropertyIterator it;
    // Walks the real prototype instead of a fixed list, so a method added later is checked as
    // well.
    it.Start(JS_DatePrototype, false);
    for (Value name; it.Next(name.Raw());) {
        const std::string n = name.v.GetStringText();
        if (n == "toISOString" || n == "constructor") continue;
        SCOPED_TRACE(n);
        // PendingName would otherwise still see the previous method's error, and a method that
        // does not throw would pass.
        JS_ResetExceptionState();
        Value out;
        CallFunction(Method(JS_DatePrototype, n.c_str()), date, out, {Num(1)});
        EXPECT_EQ(PendingName(), "ReferenceError");
        EXPECT_EQ(PendingMessage(), "unimplemented function");
        ++checked;
    }
    // The 43 methods less toISOString. Without this count, a walk that listed nothing would pass
    // with no check made.
    EXPECT_EQ(checked, 42);
}

}  // namespace lib_date_test
