// Date: time values in milliseconds since 1970 UTC (there is no local zone),
// the day arithmetic, the constructor and Date.prototype.
#include "engine/javascript/Date.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/NumberGrammar.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"

using jsrt::OwnedValue;
using jsrt::OwnerScope;

namespace {

// The NaN every Date routine produces: all mantissa bits set, as the number parser's.
constexpr double kDateNaN = std::bit_cast<double>(kParserNaNBits);

constexpr const char* kPrimitiveValueName = "[[PrimitiveValue]]";

// Days before the first of each month in a common year.
constexpr double kMonthStartDay[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsLeapYear(double year) { return Date_DaysInYear(year) == 366.0; }

// The remainder of a by b between 0 and b.
double PositiveModulo(double a, double b) {
    const double r = std::fmod(a, b);
    return r < 0 ? r + b : r;
}

// The clock in whole seconds, as milliseconds.
double ClockTimeValue() { return static_cast<double>(std::time(nullptr)) * 1000.0; }

void SetObjectCell(ScriptValue& cell, ZNObjectBase* container, ZNObjectBase* object, uint32_t attributes) {
    cell.Free();
    cell.bits = 0;
    cell.obj = object;
    cell.flags = attributes;
    cell.kind = kKindObject;
    GC_WriteBarrierStore(container, object);
}

// Arguments past argc take their defaults.
double ArgOr(int argc, ScriptValue* args, int n, double fallback) {
    return n < argc && args ? Arg_GetReal(args, n) : fallback;
}

// Years 0 to 99 given as components mean 1900 to 1999.
double FullYear(double year) { return !std::isnan(year) && year >= 0 && year <= 99 ? year + 1900 : year; }

// The time value of the components year, month, date, hours, minutes,
// seconds and milliseconds in args (not clipped).
double ComponentTime(int argc, ScriptValue* args, double defaultYear) {
    const double year = FullYear(ArgOr(argc, args, 0, defaultYear));
    const double month = ArgOr(argc, args, 1, 0);
    const double date = ArgOr(argc, args, 2, 1);
    const double hours = ArgOr(argc, args, 3, 0);
    const double minutes = ArgOr(argc, args, 4, 0);
    const double seconds = ArgOr(argc, args, 5, 0);
    const double ms = ArgOr(argc, args, 6, 0);
    return Date_MakeDate(Date_MakeDay(year, month, date), Date_MakeTime(hours, minutes, seconds, ms));
}

// The time value a construction with these arguments gives.
double ConstructedTime(int argc, ScriptValue* args) {
    if (argc <= 0 || !args) return ClockTimeValue();
    if (argc == 1) {
        if (args[0].Kind() == kKindString) return Date_ParseText(args[0].GetStringText());
        return Arg_GetReal(args, 0);
    }
    const double t = ComponentTime(argc, args, 0);
    if (JS_ExceptionPending) return 0;
    return Date_TimeClip(t);
}

// The text reader of Date.parse. Only ASCII characters ever match, so the
// bytes of a multi-byte character (and the terminator) match nothing.
class DateTextReader {
public:
    explicit DateTextReader(const char* text) : m_p(text ? text : "") {}

    // Reads n digits as a number; nothing is consumed when they are not all digits.
    bool Digits(int n, double& value) {
        double v = 0;
        for (int i = 0; i < n; ++i) {
            const char c = m_p[i];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        m_p += n;
        value = v;
        return true;
    }
    // The character c followed by n digits; nothing is consumed unless all match.
    bool Field(char c, int n, double& value) {
        if (*m_p != c) return false;
        ++m_p;
        if (Digits(n, value)) return true;
        --m_p;
        return false;
    }
    // "+" or "-": its sign, consumed; 0 and nothing consumed otherwise.
    int Sign() {
        if (*m_p != '+' && *m_p != '-') return 0;
        return *m_p++ == '+' ? 1 : -1;
    }

private:
    const char* m_p;
};

}  // namespace

// ---------------------------------------------------------------------------
// Day arithmetic

double Date_DayFromYear(double y) {
    return 365.0 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double Date_TimeFromYear(double y) { return kMsPerDay * Date_DayFromYear(std::floor(y)); }

double Date_DaysInYear(double y) {
    if (std::fmod(y, 4) != 0) return 365;
    if (std::fmod(y, 100) == 0 && std::fmod(y, 400) != 0) return 365;
    return 366;
}

double Date_YearFromTime(double t) {
    // An estimate from the mean year length is off by a year at most within
    // the valid range; the steps are bounded so that huge values cannot loop
    // where whole years are below the doubles' resolution.
    double y = std::floor(t / (kMsPerDay * 365.2425)) + 1970;
    for (int i = 0; i < 4 && Date_TimeFromYear(y) > t; ++i) y -= 1;
    for (int i = 0; i < 4 && Date_TimeFromYear(y + 1) <= t; ++i) y += 1;
    return y;
}

double Date_MonthFromTime(double t) {
    const double d = std::floor(t / kMsPerDay) - Date_DayFromYear(Date_YearFromTime(t));
    const double leap = IsLeapYear(Date_YearFromTime(t)) ? 1 : 0;
    if (d < 31) return 0;
    for (int month = 1; month < 12; ++month) {
        const double nextStart = month == 11 ? 365 : kMonthStartDay[month + 1];
        if (d < nextStart + leap) return month;
    }
    return 11;
}

double Date_DateFromTime(double t) {
    const double d = std::floor(t / kMsPerDay) - Date_DayFromYear(Date_YearFromTime(t));
    const int month = static_cast<int>(Date_MonthFromTime(t));
    if (month == 0) return d + 1;
    const double leap = month >= 2 && IsLeapYear(Date_YearFromTime(t)) ? 1 : 0;
    return d - kMonthStartDay[month] + 1 - leap;
}

double Date_MakeTime(double hours, double minutes, double seconds, double milliseconds) {
    if (!std::isfinite(hours) || !std::isfinite(minutes) || !std::isfinite(seconds) || !std::isfinite(milliseconds))
        return kDateNaN;
    return std::floor(hours) * 3600000.0 + std::floor(minutes) * 60000.0 + std::floor(seconds) * 1000.0 +
           std::floor(milliseconds);
}

double Date_MakeDay(double year, double month, double date) {
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return kDateNaN;
    const double m = std::floor(month);
    const double ym = std::floor(year) + std::floor(m / 12);
    const double mn = m - 12 * std::floor(m / 12);
    const int monthIndex = mn >= 0 && mn < 12 ? static_cast<int>(mn) : 0;
    double day = Date_DayFromYear(ym) + kMonthStartDay[monthIndex];
    if (monthIndex >= 2 && IsLeapYear(ym)) day += 1;
    return day + std::floor(date) - 1;
}

double Date_MakeDate(double day, double time) {
    if (!std::isfinite(day) || !std::isfinite(time)) return kDateNaN;
    return day * kMsPerDay + time;
}

double Date_TimeClip(double t) {
    if (!std::isfinite(t) || std::fabs(t) > kMaxTimeValue) return kDateNaN;
    return std::floor(t);
}

double Date_ParseText(const char* text) {
    DateTextReader in(text);
    double year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0;
    double offset = 0;
    // Each part is read only when all before it were; the milliseconds alone
    // may be left out before an offset.
    if (in.Digits(4, year) && in.Field('-', 2, month) && in.Field('-', 2, day) && in.Field('T', 2, hours) &&
        in.Field(':', 2, minutes) && in.Field(':', 2, seconds)) {
        in.Field('.', 3, ms);
        if (const int sign = in.Sign()) {
            double offsetHours = 0, offsetMinutes = 0;
            if (in.Digits(2, offsetHours)) {
                in.Field(':', 2, offsetMinutes);
                offset = sign * Date_MakeTime(offsetHours, offsetMinutes, 0, 0);
            }
        }
    }
    return Date_MakeDate(Date_MakeDay(year, month - 1, day), Date_MakeTime(hours, minutes, seconds, ms)) - offset;
}

// ---------------------------------------------------------------------------
// Date objects and routines

void JS_MakeDateObject(ScriptValue& out, double timeValue) {
    JS_InitOrdinaryObject(out);
    if (out.Kind() != kKindObject || !out.obj) return;
    ZNObjectBase* date = out.obj;
    OwnerScope owner(date);
    date->prototype = JS_DatePrototype;
    if (JS_DatePrototype) GC_WriteBarrierStore(date, JS_DatePrototype);
    date->className = "Date";
    date->AddReal(kPrimitiveValueName, timeValue, 0);
}

void JS_Date_construct(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const double t = ConstructedTime(argc, args);
    out.Free();
    JS_MakeDateObject(out, t);
}

void JS_Date_call(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    OwnedValue date;
    JS_MakeDateObject(date.v, ConstructedTime(argc, args));
    if (date.v.Kind() != kKindObject || !date.v.obj) return;
    // The conversion runs script code that may collect: the new object is held meanwhile.
    const int slot = GC_PushTempRoot(date.v.obj);
    OwnedValue text;
    const int status = JS_ToString(text.v, date.v);
    if (slot >= 0) GC_PopTempRoots(slot);
    if (status == ConversionStatus_Thrown) return;
    if (status != ConversionStatus_Done) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    out.Free();
    out = text.v;
    text.v.InitUnset();
}

void JS_Date_now(ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) { out.SetReal(ClockTimeValue()); }

void JS_Date_UTC(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.SetReal(Date_TimeClip(ComponentTime(argc, args, 0)));
}

void JS_Date_parse(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Without an argument the text is empty.
    const char* text = argc > 0 && args ? Arg_GetString(args, 0) : "";
    out.SetReal(Date_ParseText(text));
}

void JS_Date_toISOString(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* thisObject = JS_This(self);
    const ScriptValue* cell = thisObject ? JS_FindOwnCellByName(thisObject, kPrimitiveValueName) : nullptr;
    double t = kDateNaN;
    if (cell) {
        switch (cell->Kind()) {
            case kKindReal: t = cell->real; break;
            case kKindInt32:
            case kKindInt64: t = static_cast<double>(cell->i64); break;
            default: break;
        }
    }
    // Beyond the valid range the year no longer fits the text.
    if (!std::isfinite(t) || std::fabs(t) > kMaxTimeValue) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const int milliseconds = static_cast<int>(PositiveModulo(std::floor(t), 1000));
    const int seconds = static_cast<int>(PositiveModulo(std::floor(t / 1000), 60));
    const int minutes = static_cast<int>(PositiveModulo(std::floor(t / 60000), 60));
    const int hours = static_cast<int>(PositiveModulo(std::floor(t / 3600000), 24));
    const int year = static_cast<int>(Date_YearFromTime(t));
    const int month = static_cast<int>(Date_MonthFromTime(t)) + 1;
    const int day = static_cast<int>(Date_DateFromTime(t));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day, hours, minutes, seconds,
                  milliseconds);
    out.SetString(text);
}

// ---------------------------------------------------------------------------
// Set-up

void JS_InitDate() {
    static constexpr const char* kMethods[] = {
        "toString",           "toDateString",       "toTimeString",      "toLocaleString",     "toLocaleDateString",
        "toLocaleTimeString", "valueOf",            "getTime",           "getFullYear",        "getUTCFullYear",
        "getMonth",           "getUTCMonth",        "getDate",           "getUTCDate",         "getDay",
        "getUTCDay",          "getHours",           "getUTCHours",       "getMinutes",         "getUTCMinutes",
        "getSeconds",         "getUTCSeconds",      "getMilliseconds",   "getUTCMilliseconds", "getTimezoneOffset",
        "setTime",            "setMilliseconds",    "setUTCMilliseconds", "setSeconds",        "setUTCSeconds",
        "setMinutes",         "setUTCMinutes",      "setHours",          "setUTCHours",        "setDate",
        "setUTCDate",         "setMonth",           "setUTCMonth",       "setFullYear",        "setUTCFullYear",
        "toUTCString",        "toISOString",        "toJSON",
    };
    static_assert(sizeof kMethods / sizeof kMethods[0] == 43);

    ScriptValue protoValue;
    protoValue.InitUnset();
    JS_InitOrdinaryObject(protoValue);
    if (protoValue.Kind() != kKindObject || !protoValue.obj) return;
    ZNObjectBase* proto = protoValue.obj;
    JS_DatePrototype = proto;
    proto->className = "Date";
    OwnerScope ownerProto(proto);
    for (const char* name : kMethods) {
        const bool implemented = std::strcmp(name, "toISOString") == 0;
        JS_AddNativeFunction(proto, name, implemented ? JS_Date_toISOString : JS_Unimplemented, 0, kAttrHidden);
    }

    ScriptValue ctorValue;
    ctorValue.InitUnset();
    JS_MakeNativeFunction(ctorValue, JS_Date_call, 7);
    if (ctorValue.Kind() != kKindObject || !ctorValue.obj || ctorValue.obj->objectKind != kObjectKindFunction) return;
    auto* ctor = static_cast<CScriptRef*>(ctorValue.obj);
    ctor->constructHook = JS_Date_construct;
    {
        OwnerScope ownerCtor(ctor);
        JS_AddNativeFunction(ctor, "now", JS_Date_now, 0, 0);
        JS_AddNativeFunction(ctor, "UTC", JS_Date_UTC, 7, 0);
        JS_AddNativeFunction(ctor, "parse", JS_Date_parse, 0, 0);
    }
    proto->AddObject("constructor", ctor, 0);
    SetObjectCell(ctor->reservedSlots[kReservedPrototypeSlot], ctor, proto, kAttrHidden);
    if (JS_GlobalObject) JS_GlobalObject->AddObject("Date", ctor, 0);
}
