// Helpers for the game's compiled scripts and events: variables by id (self,
// global, another instance or an object's instances), calls of scripts by
// index and of built-ins through their reference entries, the stack-trace
// record of a running function, the script language's number comparison and
// array element packing, and the engine's exp, log, pow and trigonometry
// (CrMath.h: the C library's round otherwise on another processor, so the
// game calls none of those). They sit in every statement, so nothing here
// allocates per call (a text value only takes a reference).
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/code/Calls.h"
#include "engine/code/CrMath.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueCompare.h"
#include "engine/code/ValueConvert.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/CodeLink.h"
#include "engine/object/VariableAccess.h"
#include "engine/object/WithIterator.h"

class CInstance;

namespace script {

// ---------------------------------------------------------------------------
// Numbers

// Two numbers closer than this are equal; greater and less mean by more.
inline constexpr double kCompareEpsilon = 0.00001;

inline bool Eq(double a, double b) { return std::fabs(a - b) <= kCompareEpsilon; }
inline bool Ne(double a, double b) { return !Eq(a, b); }
inline bool Gt(double a, double b) { return a - b > kCompareEpsilon; }
inline bool Lt(double a, double b) { return b - a > kCompareEpsilon; }
inline bool Ge(double a, double b) { return !Lt(a, b); }
inline bool Le(double a, double b) { return !Gt(a, b); }
// A value tests true when it is greater than 0.5 (an instance id does, -4 does not).
inline bool Truth(double v) { return v > 0.5; }

// Two-index array elements are packed as first * 32000 + second.
inline constexpr int32_t kArrayRowStride = 32000;
inline constexpr int32_t Element(int32_t first, int32_t second) { return first * kArrayRowStride + second; }

// ---------------------------------------------------------------------------
// Values

// A value the function owns for its scope: starts unset, released at the end.
class Value {
public:
    Value() { v_.InitUnset(); }
    explicit Value(double d) {
        v_.InitUnset();
        v_.SetReal(d);
    }
    explicit Value(const char* text) {
        v_.InitUnset();
        v_.SetString(text);
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { v_.Free(); }

    ScriptValue& operator*() { return v_; }
    ScriptValue* operator->() { return &v_; }
    ScriptValue* Ptr() { return &v_; }
    const ScriptValue& Get() const { return v_; }
    double Real() const { return ScriptValue_ToReal(v_); }
    // Releases what the value holds and leaves it unset (a result before a call).
    void Reset() {
        v_.Free();
        v_.InitUnset();
    }
    void SetReal(double d) {
        v_.Free();
        v_.InitUnset();
        v_.SetReal(d);
    }

private:
    ScriptValue v_;
};

// A value equals the number as the script language's == compares them.
inline bool ValueEquals(const ScriptValue& v, double n) {
    Value number(n);
    return Value_CompareWithEpsilon(v, number.Get(), false) == 0;
}

// ---------------------------------------------------------------------------
// Variables by id. Ids are those the link bound into the game's variable
// reference entries: below 10000 a built-in, from 100000 on a game variable
// (global and instance variables share the one table).
//
// How each road reads, as the compiled scripts read:
// - the function's own instance and the globals: a whole value as it
//   stands; an element outside its array is the runtime's error ("first
//   index out of bounds request ...", "second index out of bounds request
//   ..."), as the compiled element read raises it; an element of a variable
//   the instance does not hold reads as the real 0, as a whole read of it
//   does;
// - a game variable of another instance or of an object (`o.v`, `o.a[i]`):
//   the runtime's selector read. The first instance that answers gives its
//   value, an element outside its array the real 0, and neither is an
//   error (an element of a variable that holds no array is: "trying to
//   index a variable which is not an array"). When no instance answers
//   nothing is read and nothing is reported: a number read keeps the real 0
//   its temporary starts with, a value read stays unset;
// - a built-in variable of another instance (`o.x`) is read by its id, and
//   no instance that answers is the runtime's error.

namespace detail {
// Raises the runtime's error for the element outside its array that the
// last read recorded (ArrayIndexFailure).
[[gnu::cold]] void ElementOutsideArray();
// An element read of an own or a global variable: false when the variable
// is missing; an element outside the array ends there with the error.
inline bool ElementRead(bool read) {
    if (!read && ArrayIndexFailure.failed) [[unlikely]] ElementOutsideArray();
    return read;
}
}  // namespace detail

// Reads variable `id` of the instance into `out` (released first). False when
// the instance has no such variable; `out` is then unset.
inline bool Read(CInstance* instance, int32_t id, ScriptValue& out, int32_t element = NoArrayIndex) {
    out.Free();
    if (element == NoArrayIndex) return Variable_GetValue_Direct(instance, id, element, out);
    ArrayIndexFailure.failed = 0;
    return detail::ElementRead(Variable_GetValue_Direct(instance, id, element, out));
}

// The variable as a number; an unset variable reads as 0. A number in the
// instance's own cell is read in place: nearly every read of the game's code
// is one, and it needs no copy of the value.
inline double ReadReal(CInstance* instance, int32_t id, int32_t element = NoArrayIndex) {
    if (element == NoArrayIndex && id >= kVariableIdBase && instance) [[likely]] {
        const ScriptValue* cell = variable_access_detail::ExistingSlot(instance, id);
        if (!cell) return 0.0;
        if (ScriptValue_IsPlainReal(cell->kind)) [[likely]] return cell->real;
    }
    ScriptValue v;
    v.InitUnset();
    ArrayIndexFailure.failed = 0;
    if (!detail::ElementRead(Variable_GetValue_Direct(instance, id, element, v)) || v.Kind() == kKindUnset) return 0.0;
    const double d = ScriptValue_ToReal(v);
    v.Free();
    return d;
}

// The instance variable's own cell, looked at without a copy: good until the
// instance's variables are next written or an event runs; null when the
// instance holds no such variable (a built-in has no cell).
inline const ScriptValue* Peek(CInstance* instance, int32_t id) {
    return instance ? variable_access_detail::ExistingSlot(instance, id) : nullptr;
}

inline void Write(CInstance* instance, int32_t id, const ScriptValue& value, int32_t element = NoArrayIndex) {
    Variable_SetValue_Direct(instance, id, element, value);
}

inline void WriteReal(CInstance* instance, int32_t id, double d, int32_t element = NoArrayIndex) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    Variable_SetValue_Direct(instance, id, element, v);
}

// Globals.
inline bool ReadGlobal(int32_t id, ScriptValue& out, int32_t element = NoArrayIndex) {
    out.Free();
    out.InitUnset();
    ArrayIndexFailure.failed = 0;
    return detail::ElementRead(Variable_Global_Get(id, element, out));
}

inline double GlobalReal(int32_t id, int32_t element = NoArrayIndex) {
    ScriptValue v;
    v.InitUnset();
    ArrayIndexFailure.failed = 0;
    if (!detail::ElementRead(Variable_Global_Get(id, element, v)) || v.Kind() == kKindUnset) return 0.0;
    const double d = ScriptValue_ToReal(v);
    v.Free();
    return d;
}

inline void WriteGlobal(int32_t id, const ScriptValue& value, int32_t element = NoArrayIndex) {
    Variable_Global_SetBySlot(id, element, value);
}

inline void WriteGlobalReal(int32_t id, double d, int32_t element = NoArrayIndex) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    Variable_Global_SetBySlot(id, element, v);
}

// Through a selector: an object index reads its first live instance, an
// instance id that instance, as said above. False when no instance answers
// (`out` then stays unset); for a built-in, the runtime has then raised
// "Unable to find any instance for object index ...".
inline bool ReadOf(int32_t selector, int32_t id, ScriptValue& out, int32_t element = NoArrayIndex) {
    out.Free();
    out.InitUnset();
    if (id >= kVariableIdBase) return Variable_GetValue(selector, id - kVariableIdBase, element, out);
    return Variable_GetValue_OrError(selector, id, element, out);
}

inline double ReadRealOf(int32_t selector, int32_t id, int32_t element = NoArrayIndex) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(0.0);
    const bool read = id >= kVariableIdBase ? Variable_GetValue(selector, id - kVariableIdBase, element, v)
                                            : Variable_GetValue_OrError(selector, id, element, v);
    if (!read || v.Kind() == kKindUnset) return 0.0;
    const double d = ScriptValue_ToReal(v);
    v.Free();
    return d;
}

// Writes every instance an object index chooses (its descendants' too), or
// the one instance of an id; nothing, and no error, when none is chosen.
void WriteTo(int32_t selector, int32_t id, const ScriptValue& value, int32_t element = NoArrayIndex);

inline void WriteRealTo(int32_t selector, int32_t id, double d, int32_t element = NoArrayIndex) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    WriteTo(selector, id, v, element);
}

// The same by the game's reference entries, whose slot the link bound to the
// variable's id: Get(self, var::dtr) reads like the script it comes from.
//
// These carry the game's arithmetic as doubles: a statement forms its sums,
// differences, products and quotients of what they read in C++, where the
// script runtime calls its value operators (ScriptValue_Add_VV,
// ScriptValue_Mul_VV, ScriptValue::AddAssign, ...). On two reals each of
// those is the one IEEE double operation, so the result is the same to the
// bit; the doubles leave out only the operators' rules for the other kinds
// (a bool or an int32 that stays one, a text's concatenation or repetition,
// the type error of an operand that is no number). So a statement is formed
// here when every variable it reads holds a real: one the game writes only
// through Set, SetOf and SetGlobal, or by a built-in that gives a number. A
// value the game hands on as it stands (a gun's value copied to its
// bullet, a text) is read with Read/ReadOf and combined by the operators
// themselves.
inline double Get(CInstance* instance, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    return ReadReal(instance, v.slot, element);
}
inline void Set(CInstance* instance, const VariableRefEntry& v, double d, int32_t element = NoArrayIndex) {
    WriteReal(instance, v.slot, d, element);
}
inline double GetGlobal(const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    return GlobalReal(v.slot, element);
}
inline void SetGlobal(const VariableRefEntry& v, double d, int32_t element = NoArrayIndex) {
    WriteGlobalReal(v.slot, d, element);
}
inline double GetOf(int32_t selector, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    return ReadRealOf(selector, v.slot, element);
}
inline void SetOf(int32_t selector, const VariableRefEntry& v, double d, int32_t element = NoArrayIndex) {
    WriteRealTo(selector, v.slot, d, element);
}

// A `with` block: runs the body once for each instance the selector chooses
// (an object index: its instances and its descendants'; an instance id: that
// one), with self the visited instance and other the self outside; self and
// other are restored afterwards. No instance: the body does not run.
template <typename Body>
void With(CInstance*& self, CInstance*& other, int32_t selector, Body&& body) {
    WithIterator it;
    if (With_Begin(it, self, other, selector) > 0) {
        do {
            body();
        } while (With_Next(it, self));
    }
    With_End(it, self, other);
}

// ---------------------------------------------------------------------------
// Calls

namespace detail {
inline void Fill(ScriptValue* v, double d) {
    v->InitUnset();
    v->SetReal(d);
}
inline void Fill(ScriptValue* v, int d) { Fill(v, static_cast<double>(d)); }
inline void Fill(ScriptValue* v, const char* text) {
    v->InitUnset();
    v->SetString(text);
}
// A value argument is copied with its references.
inline void Fill(ScriptValue* v, const ScriptValue& value) {
    v->InitUnset();
    v->CopyFrom(value);
}
inline void Fill(ScriptValue* v, const Value& value) { Fill(v, value.Get()); }

// Arguments on the caller's stack, released when the call is over.
template <int N>
struct Args {
    ScriptValue values[N > 0 ? N : 1];
    ScriptValue* pointers[N > 0 ? N : 1];
    template <typename... A>
    explicit Args(A&&... args) {
        int i = 0;
        ((pointers[i] = &values[i], Fill(&values[i], std::forward<A>(args)), ++i), ...);
    }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    ~Args() {
        for (int i = 0; i < N; ++i) values[i].Free();
    }
};
}  // namespace detail

// Runs script `index` (the result is released and becomes 0 first; a row
// without code leaves it 0). Arguments: numbers, texts or values.
template <typename... A>
ScriptValue& Script(CInstance* self, CInstance* other, Value& result, int32_t index, A&&... args) {
    result.Reset();
    detail::Args<sizeof...(A)> a(std::forward<A>(args)...);
    return CallScriptByIndex(self, other, *result, static_cast<int>(sizeof...(A)), index, a.pointers);
}

// The same when only the number of the result matters, or none at all.
template <typename... A>
double ScriptReal(CInstance* self, CInstance* other, int32_t index, A&&... args) {
    Value result;
    Script(self, other, result, index, std::forward<A>(args)...);
    return result->Kind() == kKindUnset ? 0.0 : result.Real();
}

// Runs the built-in the reference entry was bound to at load (an unbound
// entry, index -1, raises the runtime's error and leaves the result undefined).
template <typename... A>
ScriptValue& Builtin(CInstance* self, CInstance* other, Value& result, const BuiltinRefEntry& ref, A&&... args) {
    result.Reset();
    detail::Args<sizeof...(A)> a(std::forward<A>(args)...);
    return CallBuiltinByIndex(self, other, *result, static_cast<int>(sizeof...(A)), ref.index, a.pointers);
}

// A value the runtime reads as a number: a real, a bool or an integer.
inline bool IsNumber(const ScriptValue& v) {
    const int kind = v.Kind();
    return kind == kKindReal || kind == kKindBool || kind == kKindInt32 || kind == kKindInt64;
}

template <typename... A>
double BuiltinReal(CInstance* self, CInstance* other, const BuiltinRefEntry& ref, A&&... args) {
    Value result;
    Builtin(self, other, result, ref, std::forward<A>(args)...);
    return IsNumber(*result) ? result.Real() : 0.0;
}

// ---------------------------------------------------------------------------
// Stack trace: one frame per running compiled function, pushed on entry and
// popped on every way out; Line marks the statement about to run, so an error
// report names it. A script or an event names itself by __func__ (its row's
// function name); a helper that runs part of one names that script.
class Frame {
public:
    explicit Frame(const char* name) { StackTrace_Push(record_, name); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame() { StackTrace_Restore(&record_); }
    void Line(int32_t line) { record_.line = line; }
    const StackTraceRecord& Record() const { return record_; }

private:
    StackTraceRecord record_;
};

// ---------------------------------------------------------------------------
// Frame time, delta-time alarms and the pause protocol

// The frame-time factor: (steps per second / 1000000) x delta_time, in that
// order, at most 3; no lower bound.
inline double FrameFactor(double stepsPerSecond, double deltaTimeMicros) {
    const double f = (stepsPerSecond / 1000000.0) * deltaTimeMicros;
    return f < 3.0 ? f : 3.0;
}

inline constexpr int32_t kDeltaAlarmCount = 12;
inline constexpr int32_t kAlarmEventType = 2;

// The variable ids the delta-time and pause scripts use, bound once from the
// game's reference entries.
struct DeltaIds {
    int32_t deltaAlarm = -1;       // delta_alarm (instance array of 12)
    int32_t deltaAlarms = -1;      // delta_alarms (how many are counted)
    int32_t deltaImageSpeed = -1;  // delta_image_speed
    int32_t pauseStarted = -1;     // pause_started
    int32_t pauseAlarm[kDeltaAlarmCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // pause_alarm0..11
    int32_t pauseImageSpeed = -1;  // pause_image_speed
    int32_t imageSpeed = -1;       // image_speed (built-in)
    int32_t dtr = -1;              // global dtr
    int32_t paused = -1;           // global paused
};

// The delta-time object's Create: delta_image_speed, delta_alarms and the
// twelve delta_alarm entries all 0.
void Delta_Create(CInstance* self, const DeltaIds& ids);
// The delta-time object's End Step: image_speed := delta_image_speed x dtr;
// each of the first delta_alarms entries above 0 is lowered by dtr, and one
// that reaches 0 or below is set to 0 and the instance's Alarm event of that
// number runs at once.
void Delta_EndStep(CInstance* self, const DeltaIds& ids);
// Freezes the instance once per pause: saves the twelve entries and the
// animation speed, holds the entries at -1 and the speed at 0.
void Pause_Freeze(CInstance* self, const DeltaIds& ids);
// Puts back what Pause_Freeze saved, once, when the instance is frozen.
void Pause_Thaw(CInstance* self, const DeltaIds& ids);
// The step head of pausing objects: freezes while global paused is not 0,
// else thaws. True when the game is paused (the step then does nothing else).
bool Pause_Step(CInstance* self, const DeltaIds& ids);

}  // namespace script
