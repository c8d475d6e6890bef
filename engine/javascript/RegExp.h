// Regular expressions over PCRE, as RegExp.prototype and the String pattern
// methods share them: the RegExp routines, the capture buffer of a pattern
// and the matcher that runs a compiled pattern over the bytes of a text.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/javascript/Library.h"

class CInstance;
class ZNObjectBase;

// Every match stops after this many backtracking steps, and after a nesting
// depth that fits in this much native stack, with a RangeError.
inline constexpr unsigned long kRegExpMatchLimit = 1000000;
inline constexpr int64_t kRegExpStackBytes = 2 * 1024 * 1024;

void JS_RegExp_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_exec(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_test(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_toString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Raw storage becomes a new string value of n bytes of text (n <= 0: empty).
void JS_NewStringFromBytes(ScriptValue& raw, const char* bytes, int32_t n);

// True for an object value whose class name is "RegExp".
bool JS_IsRegExp(const ScriptValue& value);
// The number of capturing groups of the regexp's pattern (0 without one).
int JS_RegExpCaptureCount(ZNObjectBase* regexp);
// The nesting limit the matcher runs with (the native stack allowance over
// PCRE's frame size).
unsigned long JS_RegExpRecursionLimit();

// The offsets one match fills: three ints per capture, the whole match
// included, for every group the pattern has.
class RegExpOvector {
public:
    explicit RegExpOvector(ZNObjectBase* regexp);
    ~RegExpOvector();
    RegExpOvector(const RegExpOvector&) = delete;
    RegExpOvector& operator=(const RegExpOvector&) = delete;

    int* data = nullptr;
    int size = 0;  // ints, a multiple of 3

    // Capture k of the last match (k below its count): start and end byte, -1 when it took no part.
    int Start(int k) const { return data[2 * k]; }
    int End(int k) const { return data[2 * k + 1]; }

private:
    static constexpr int kInlineInts = 99;
    int m_inline[kInlineInts];
};

// Results of one run of the matcher besides a match count (1 or more).
inline constexpr int kRegExpNoMatch = -1;  // no match at or after the start, or a start outside the text
inline constexpr int kRegExpFailed = -2;   // the matcher failed: error line printed, RangeError thrown

// Which wording the catch-all error line has ("unkown error" for exec and
// its kin, "unknown error" for search).
enum class RegExpErrorWording { kExec, kSearch };

// Runs the regexp over subject[0, length) from byte start: the number of
// captures the match set (the whole match included), kRegExpNoMatch, or
// kRegExpFailed. Any other matcher error prints its line on the debug
// console and throws RangeError with it.
int JS_RegExpRun(ZNObjectBase* regexp, const char* subject, int32_t length, int32_t start, RegExpOvector& ovector,
                 RegExpErrorWording wording);

// The matcher from start with "lastIndex" kept: on a match "lastIndex" = its
// end (throw flag set), *captureCount = the captures set, and the end is
// returned; without one "lastIndex" = 0 and -1. -2 when an exception is on
// its way (matcher failure, or "lastIndex" could not be written).
int32_t JS_RegExpExecFrom(ZNObjectBase* regexp, const char* text, int32_t length, RegExpOvector& ovector,
                          int* captureCount, int32_t start);
