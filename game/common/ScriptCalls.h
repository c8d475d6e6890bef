// What the typed script entries the build writes (game/<Folder>Calls.h, from
// the manifest's script_calls.tsv) stand on: the arguments a caller names,
// each of the type its parameter is declared with, and the call itself,
// which enters through the runtime's call of a script by index as every
// other call does; and the view a script's definition reads its arguments
// through by the same names. The arguments live on the caller's stack.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "game/common/ScriptSupport.h"

namespace script {

// An argument on the caller's stack, released when the call's statement is
// over; one left out of the call is not passed at all. The kinds below
// convert implicitly, so that a call names its arguments plainly.
class CallArg {
public:
    CallArg(const CallArg&) = delete;
    CallArg& operator=(const CallArg&) = delete;
    ~CallArg() {
        if (given_) value_.Free();
    }
    bool Given() const { return given_; }
    ScriptValue* Pointer() const { return &value_; }

protected:
    CallArg() { value_.InitUnset(); }
    template <typename T>
    void Take(T&& v) {
        detail::Fill(&value_, std::forward<T>(v));
        given_ = true;
    }

private:
    mutable ScriptValue value_;
    bool given_ = false;
};

// A number of any of the language's number types (or a plain enum), passed
// as the runtime's real.
template <typename T>
concept CallNumber = std::is_arithmetic_v<std::remove_cvref_t<T>> ||
    (std::is_enum_v<std::remove_cvref_t<T>>&& std::is_convertible_v<std::remove_cvref_t<T>, int>);

// A number: a number and nothing else (a text or a value is refused).
class RealArg : public CallArg {
public:
    template <CallNumber T>
    RealArg(T d) {
        Take(static_cast<double>(d));
    }

protected:
    RealArg() = default;
};
// A text.
class TextArg : public CallArg {
public:
    TextArg(const char* text) { Take(text); }

protected:
    TextArg() = default;
};
// Any value: a number, a text or a value as it is (with its references).
class ValueArg : public CallArg {
public:
    template <CallNumber T>
    ValueArg(T d) {
        Take(static_cast<double>(d));
    }
    ValueArg(const char* text) { Take(text); }
    ValueArg(const ScriptValue& v) { Take(v); }
    ValueArg(const Value& v) { Take(v.Get()); }

protected:
    ValueArg() = default;
};
// The same where the call may leave the argument out: left out, it is not
// passed, as a call with fewer arguments passes none there.
template <typename Arg>
class Optional : public Arg {
public:
    using Arg::Arg;
    Optional() = default;
};

// Runs script `row` with the given arguments, up to the last one given (a
// left-out one before it goes as an unset value, as the runtime reads a
// missing one); the result is released and becomes 0 first.
template <typename... A>
ScriptValue& CallRow(CInstance* self, CInstance* other, Value& result, int32_t row, const A&... args) {
    result.Reset();
    ScriptValue* pointers[sizeof...(A) > 0 ? sizeof...(A) : 1];
    int count = 0, given = 0;
    ((pointers[count++] = args.Pointer(), given = args.Given() ? count : given), ...);
    return CallScriptByIndex(self, other, *result, given, row, pointers);
}
template <typename... A>
double CallRowReal(CInstance* self, CInstance* other, int32_t row, const A&... args) {
    Value result;
    CallRow(self, other, result, row, args...);
    return result->Kind() == kKindUnset ? 0.0 : result.Real();
}

// An argument as a number where it is one; `otherwise` where none was passed
// or it is no number.
inline double NumberOr(const ScriptValue* v, double otherwise) {
    return v && IsNumber(*v) ? ScriptValue_ToReal(*v) : otherwise;
}

// A definition's arguments as the runtime passed them: by position here,
// by name in the view the build writes for the script.
class Params {
public:
    Params(int argc, ScriptValue** args) : argc_(argc), args_(args) {}
    // How many the call passed (argument_count).
    int Count() const { return argc_; }

protected:
    // The argument as passed, or null when the call passed none there.
    const ScriptValue* At(int i) const { return i < argc_ && args_[i] ? args_[i] : nullptr; }
    // As a number; `missing` when the call passed none there.
    double Real(int i, double missing) const {
        const ScriptValue* v = At(i);
        return v ? ScriptValue_ToReal(*v) : missing;
    }
    // As a text; null when none was passed or it is no text.
    const char* Text(int i) const {
        const ScriptValue* v = At(i);
        return v ? v->GetStringText() : nullptr;
    }

private:
    int argc_;
    ScriptValue** args_;
};

}  // namespace script
