// The array and date names through the real start-up, headless: a game's
// step calls them by its reference table (arrays made, grown, read, compared
// and copied; dates made, split, stepped and printed in UTC), the one
// time-zone setting that date_set_timezone writes and current_hour reads, and
// short calls that get the registered count's slots filled with undefined end
// the game with the routine's own runtime error.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/function/DateBuiltins.h"
#include "engine/platform/WallClock.h"

namespace wiring_arrays_dates {

enum Ref {
    kArrayCreate,
    kArraySet,
    kArraySetPost,
    kArrayGet,
    kArrayGet2D,
    kArrayLength1D,
    kArrayEquals,
    kArrayCopy,
    kDateSetTimezone,
    kDateGetTimezone,
    kDateCreateDatetime,
    kDateCreateDate,
    kDateGetWeekday,
    kDateIncMonth,
    kDateDaysInYear,
    kDateDateString,
    kDateCurrentDatetime,
    kDateGetHour,
    kDateGetMinute,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"array_create", -7},         {"array_set", -7},           {"array_set_post", -7},
    {"array_get", -7},            {"array_get_2D", -7},        {"array_length_1d", -7},
    {"array_equals", -7},         {"array_copy", -7},          {"date_set_timezone", -7},
    {"date_get_timezone", -7},    {"date_create_datetime", -7}, {"date_create_date", -7},
    {"date_get_weekday", -7},     {"date_inc_month", -7},      {"date_days_in_year", -7},
    {"date_date_string", -7},     {"date_current_datetime", -7}, {"date_get_hour", -7},
    {"date_get_minute", -7},
};

ScriptValue Num(double d) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    return v;
}

ScriptValue Text(const char* text) {
    ScriptValue v;
    v.InitUnset();
    v.kind = kKindUndefined;
    v.SetString(text);
    return v;
}

ScriptValue Share(const ScriptValue& array) {
    ScriptValue v;
    v.InitUnset();
    v.kind = kKindUndefined;
    v.CopyFrom(array);
    return v;
}

// Calls a bound built-in as compiled code does, with these values as the
// arguments (freed after the call). The result is the caller's.
ScriptValue CallValues(Ref ref, CInstance* self, std::vector<ScriptValue> args) {
    return rungame::CallBoundValues(g_refs[ref], self, std::move(args));
}

double CallReal(Ref ref, CInstance* self, std::vector<ScriptValue> args) {
    ScriptValue r = CallValues(ref, self, std::move(args));
    const double d = r.Kind() == kKindReal || r.Kind() == kKindBool ? r.real : -99.0;
    r.Free();
    return d;
}

std::string CallText(Ref ref, CInstance* self, std::vector<ScriptValue> args) {
    ScriptValue r = CallValues(ref, self, std::move(args));
    std::string s = r.GetStringText() ? r.GetStringText() : "<none>";
    r.Free();
    return s;
}

struct Seen {
    int32_t steps = 0;
    double length = -9, oldElement = -9, element5 = -9, equalSelf = -9, equalOther = -9, lengthAfterCopy = -9;
    double copied = -9, emptyLength = -9;
    std::string element0;
    double utcFlag = -9, y2k = -9, weekday = -9, stepped = -9, daysInYear = -9, flagAfter = -9;
    std::string invalidText;
};
Seen g_seen;

void ArraysAndDatesStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    ScriptValue a = CallValues(kArrayCreate, self, {Num(3), Text("x")});
    CallValues(kArraySet, self, {Share(a), Num(5), Num(7)}).Free();
    g_seen.length = CallReal(kArrayLength1D, self, {Share(a)});
    g_seen.element0 = CallText(kArrayGet, self, {Share(a), Num(0)});
    g_seen.oldElement = CallReal(kArraySetPost, self, {Share(a), Num(4), Num(9)});
    g_seen.element5 = CallReal(kArrayGet, self, {Share(a), Num(5)});
    g_seen.equalSelf = CallReal(kArrayEquals, self, {Share(a), Share(a)});
    ScriptValue b = CallValues(kArrayCreate, self, {Num(6)});
    g_seen.equalOther = CallReal(kArrayEquals, self, {Share(a), Share(b)});
    // Within one array: elements 3..5 land at 6..8 as they were before the copy.
    CallValues(kArrayCopy, self, {Share(a), Num(6), Share(a), Num(3), Num(3)}).Free();
    g_seen.lengthAfterCopy = CallReal(kArrayLength1D, self, {Share(a)});
    g_seen.copied = CallReal(kArrayGet, self, {Share(a), Num(8)});
    // Any count: created with n alone.
    ScriptValue empty = CallValues(kArrayCreate, self, {Num(0)});
    g_seen.emptyLength = CallReal(kArrayLength1D, self, {Share(empty)});
    a.Free();
    b.Free();
    empty.Free();

    CallValues(kDateSetTimezone, self, {Num(1)}).Free();
    g_seen.utcFlag = CallReal(kDateGetTimezone, self, {});
    g_seen.y2k = CallReal(kDateCreateDatetime, self, {Num(2000), Num(1), Num(1), Num(0), Num(0), Num(0)});
    g_seen.weekday = CallReal(kDateGetWeekday, self, {Num(g_seen.y2k)});
    const double jan31 = CallReal(kDateCreateDate, self, {Num(2001), Num(1), Num(31)});
    g_seen.stepped = CallReal(kDateIncMonth, self, {Num(jan31), Num(1)});
    g_seen.daysInYear = CallReal(kDateDaysInYear, self, {Num(25568)});
    g_seen.invalidText = CallText(kDateDateString, self, {Num(25568)});
    CallValues(kDateSetTimezone, self, {Num(0)}).Free();
    g_seen.flagAfter = CallReal(kDateGetTimezone, self, {});
    rungame::EndGame(0);
}

// Short calls: what compiled code passes is argc; the rest reads as undefined.
void ShortArraySet(CInstance* self, CInstance*) {
    ScriptValue a = CallValues(kArrayCreate, self, {Num(2)});
    CallValues(kArraySet, self, {Share(a), Num(1)}).Free();
    a.Free();
    rungame::EndGame(0);
}

void ShortArrayGet2D(CInstance* self, CInstance*) {
    ScriptValue a = CallValues(kArrayCreate, self, {Num(2)});
    CallValues(kArrayGet2D, self, {Share(a), Num(0)}).Free();
    a.Free();
    rungame::EndGame(0);
}

void DateBefore1970(CInstance* self, CInstance*) {
    CallValues(kDateCreateDate, self, {Num(1969), Num(12), Num(31)}).Free();
    rungame::EndGame(0);
}

void ShortDateCreate(CInstance* self, CInstance*) {
    CallValues(kDateCreateDatetime, self, {Num(2000), Num(1), Num(1)}).Free();
    rungame::EndGame(0);
}

// One instant, read by every clock reader: 2021-06-15 20:45:07 UTC.
constexpr int64_t kInstant = 1623789907;
int64_t TheInstant() { return kInstant; }

// The hour and minute current_hour and current_minute give, and those the
// date built-ins split from date_current_datetime(), in each zone setting.
struct ZoneReading {
    double hour = -9, minute = -9, dateHour = -9, dateMinute = -9;
};
struct ZoneSeen {
    ZoneReading local, utc, localAgain;
    double flagUtc = -9;
};
ZoneSeen g_zones;

ZoneReading ReadZone(CInstance* self) {
    ZoneReading r;
    r.hour = rungame::ReadBuiltIn(self, "current_hour");
    r.minute = rungame::ReadBuiltIn(self, "current_minute");
    const double now = CallReal(kDateCurrentDatetime, self, {});
    r.dateHour = CallReal(kDateGetHour, self, {Num(now)});
    r.dateMinute = CallReal(kDateGetMinute, self, {Num(now)});
    return r;
}

void ZoneStep(CInstance* self, CInstance*) {
    g_zones.local = ReadZone(self);
    CallValues(kDateSetTimezone, self, {Num(1)}).Free();  // timezone_utc
    g_zones.flagUtc = CallReal(kDateGetTimezone, self, {});
    g_zones.utc = ReadZone(self);
    CallValues(kDateSetTimezone, self, {Num(0)}).Free();  // timezone_local
    g_zones.localAgain = ReadZone(self);
    rungame::EndGame(0);
}

class ArraysDatesWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        if (const char* tz = std::getenv("TZ")) m_oldTz = tz;
    }
    void TearDown() override {
        // The zone flag is process-wide: back to local whatever the game did.
        ScriptValue local[1];
        local[0].InitUnset();
        local[0].SetReal(0);
        ScriptValue r;
        r.InitUnset();
        datebuiltins::F_DateSetTimezone(r, nullptr, nullptr, 1, local);
        WallClock_SetSource(nullptr);
        if (m_oldTz) setenv("TZ", m_oldTz->c_str(), 1);
        else unsetenv("TZ");
        tzset();
        RunnerGameTest::TearDown();
    }
    void BuildGame(EventFunction step) {
        AddObject("o_probe", {{kEventStep, 0, step}});
        Place(AddRoom("r_probe"), "o_probe", 0, 0);
        desc.header.lastInstanceId += 1;
    }

    std::optional<std::string> m_oldTz;
};

TEST_F(ArraysDatesWiring, AStepCallsTheArrayAndDateNamesThroughItsReferenceTable) {
    setenv("TZ", "XST-9", 1);  // local time differs from UTC, so the flag shows
    tzset();
    BuildGame(ArraysAndDatesStep);
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1);
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_EQ(g_seen.length, 6);
    EXPECT_EQ(g_seen.element0, "x");
    EXPECT_EQ(g_seen.oldElement, 0);
    EXPECT_EQ(g_seen.element5, 7);
    EXPECT_EQ(g_seen.equalSelf, 1);
    EXPECT_EQ(g_seen.equalOther, 0);
    EXPECT_EQ(g_seen.lengthAfterCopy, 9);
    EXPECT_EQ(g_seen.copied, 7);
    EXPECT_EQ(g_seen.emptyLength, 0);

    EXPECT_EQ(g_seen.utcFlag, 1);
    EXPECT_DOUBLE_EQ(g_seen.y2k, 36526.0 + 0.5 / 86400.0);
    EXPECT_EQ(g_seen.weekday, 6);
    tm march3{};
    march3.tm_year = 101;
    march3.tm_mon = 2;
    march3.tm_mday = 3;
    EXPECT_DOUBLE_EQ(g_seen.stepped, (static_cast<double>(timegm(&march3)) + 0.5) / 86400.0 + 25569.0);
    EXPECT_EQ(g_seen.daysInYear, 365);
    EXPECT_EQ(g_seen.invalidText, "invalid time");
    EXPECT_EQ(g_seen.flagAfter, 0);
}

// date_set_timezone writes the setting current_hour reads: both readers give
// the same hour in either zone. A zone half an hour off UTC and one instant
// on the clock make hour and minute tell the two apart.
TEST_F(ArraysDatesWiring, CurrentHourAndTheDateBuiltInsReadTheOneZoneSetting) {
    setenv("TZ", "XST-5:30", 1);  // UTC + 05:30
    tzset();
    WallClock_SetSource(TheInstant);
    g_zones = ZoneSeen{};
    BuildGame(ZoneStep);
    ASSERT_EQ(Run(), 0) << output;
    struct Case {
        const char* name;
        const ZoneReading& seen;
        double hour, minute;
    };
    const Case cases[] = {
        {"local at start", g_zones.local, 2, 15},  // 02:15 the next day
        {"utc", g_zones.utc, 20, 45},
        {"local again", g_zones.localAgain, 2, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.seen.hour, c.hour);
        EXPECT_EQ(c.seen.minute, c.minute);
        EXPECT_EQ(c.seen.dateHour, c.hour);
        EXPECT_EQ(c.seen.dateMinute, c.minute);
    }
    EXPECT_EQ(g_zones.flagUtc, 1);
}

TEST_F(ArraysDatesWiring, ShortCallsAndRefusedDatesEndTheGameWithTheRoutinesError) {
    const FatalStep cases[] = {
        {ShortArraySet, "array_set :: takes 3 arguments"},
        {ShortArrayGet2D, "array_get_2D :: takes 3 arguments"},
        {DateBefore1970, "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"},
        {ShortDateCreate, "date_create_datetime argument 4 incorrect type (undefined)"},
    };
    ExpectEachStepEndsTheGame(cases, g_refs, [this](EventFunction step) { BuildGame(step); });
}

}  // namespace wiring_arrays_dates
