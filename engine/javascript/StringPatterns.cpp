// String.prototype's pattern methods: match, replace, search and split, by
// string or by RegExp, all on the UTF-8 bytes of the texts (positions are
// byte offsets).
#include <cstring>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/StringBuilder.h"
#include "engine/code/Utf8.h"
#include "engine/code/ValueConvert.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/IntegerConversions.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/RegExp.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/ValueMakers.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"

using jsrt::OwnedValue;

namespace {

// The old content is released first, because the three stores below overwrite the cell without
// looking at what it holds.
void SetNull(ScriptValue& v) {
    v.Free();
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindNull;
}

// The shared undefined is a static, so the returned reference stays valid after the call; a
// reference to a passed argument lives as long as the caller's args.
const ScriptValue& ArgOrUndefined(int argc, const ScriptValue* args, int n) {
    static const ScriptValue undefined = JS_UndefinedValue();
    return (args && n >= 0 && n < argc) ? args[n] : undefined;
}

// A value holding no text reads as the empty text, so callers can take its length or walk it
// without a null check.
const char* TextOf(const ScriptValue& v) {
    const char* text = v.GetStringText();
    return text ? text : "";
}

// Lengths past INT32_MAX are clamped to it, since every offset in these methods is an int32_t.
int32_t ByteLength(const char* text) {
    const size_t n = std::strlen(text);
    return n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
}

// The scope handed to JS_Call for replacement functions: the library's global object once it is
// set, the collector's until then.
ZNObjectBase* GlobalScope() { return JS_GlobalObject ? JS_GlobalObject : GC_GlobalObject(); }

// Goes through JS_Get, so the property is read as script sees it; an unset result counts as not
// global.
bool ReadGlobal(ZNObjectBase* regexp) {
    OwnedValue v;
    JS_Get(regexp, v.v, "global");
    if (v.v.Kind() == kKindUnset) return false;
    return Arg_GetBool(&v.v, 0);
}

// S, the text of the self object. False when there is no self or it does not
// convert (TypeError "NoMessage" thrown), or the conversion threw.
bool SelfText(CInstance* self, OwnedValue& text) {
    ZNObjectBase* object = JS_This(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    const int status = JS_ToString(text.Reset(), JS_ObjectValue(object));
    // A thrown status returns at once: the exception is already on its way and must not be
    // replaced by the TypeError below.
    if (status == ConversionStatus_Thrown) return false;
    if (status != ConversionStatus_Done) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    return true;
}

// A value's text; false when it does not convert (TypeError "NoMessage") or threw.
bool ValueText(const ScriptValue& value, OwnedValue& text) {
    const int status = JS_ToString(text.Reset(), value);
    if (status == ConversionStatus_Thrown) return false;
    if (status != ConversionStatus_Done) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    return true;
}

// Keeps an object alive across collections while only this frame holds it.
class TempRoot {
public:
    // A null object pushes nothing and leaves slot -1, which the destructor skips.
    explicit TempRoot(ZNObjectBase* object) : m_slot(object ? GC_PushTempRoot(object) : -1) {}
    // Guards in one scope are destroyed in reverse order, so the root pushed last comes off first;
    // a guard must not outlive the ones declared before it.
    ~TempRoot() {
        if (m_slot >= 0) GC_PopTempRoots(m_slot);
    }
    // A copy would pop the same slot a second time.
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

private:
    int32_t m_slot;
};

// The regexp of match and search: the first argument when it is one, else a
// new one made from it. Null when the constructor threw.
ZNObjectBase* RegExpArgument(int argc, ScriptValue* args, OwnedValue& made) {
    // Without arguments the constructor still gets one argument, undefined. A regexp made here is
    // held by the caller's "made", so that must outlive the returned pointer.
    const ScriptValue& first = ArgOrUndefined(argc, args, 0);
    if (JS_IsRegExp(first)) return first.obj;
    ScriptValue pattern = first;  // read only by the constructor
    JS_RegExp_Construct(made.Reset(), nullptr, nullptr, 1, &pattern);
    // After a throw "made" holds no RegExp, so the class check doubles as the failure test.
    return JS_IsRegExp(made.v) ? made.v.obj : nullptr;
}

// Appends bytes [from, to) of the text to the array as its next element.
void AppendPiece(const ScriptValue& array, int32_t& count, const char* text, int32_t from, int32_t to) {
    // The piece starts out unset, which is the raw storage JS_NewStringFromBytes expects. An empty
    // range (from equal to to) gives an empty string element.
    OwnedValue piece;
    JS_NewStringFromBytes(piece.v, text + from, to - from);
    piece.v.flags = kAttrAll;
    JS_PutIndexed(array, JS_NumberValue(count), piece.v);
    ++count;
}

// Appends a whole value as the next element. The attribute bits are replaced on a local cell, so
// the caller's value keeps its own and the element gets the full set, like those of AppendPiece.
void AppendValueElement(const ScriptValue& array, int32_t& count, const ScriptValue& value) {
    ScriptValue cell = value;
    cell.flags = (cell.flags & ~kAttrMask) | kAttrAll;
    JS_PutIndexed(array, JS_NumberValue(count), cell);
    ++count;
}

// ---------------------------------------------------------------------------
// Replace

// One recorded match of a RegExp replace: its captures' byte offsets (the
// whole match first), start -1 for a group that took no part.
struct ReplaceMatch {
    int32_t count = 0;  // captures the matcher set
    // Counted in pairs, not ints: after one match with 3 captures the next match has first = 3,
    // and its capture 1 starts at offsets[(3 + 1) * 2] = offsets[8].
    size_t first = 0;   // index of capture 0's pair in the shared offsets
};

// All matches of one replace, with their offsets packed into one vector. Matching ends before the
// first replacement is built, so a replacement function that touches the regexp cannot change
// which matches are replaced.
struct ReplaceMatches {
    std::vector<ReplaceMatch> matches;
    std::vector<int32_t> offsets;  // start, end per capture

    // The offsets are copied out because the next run of the matcher refills the same ovector. The
    // pair index is taken before the pushes, while the vector's size still marks where this match
    // begins.
    void Record(const RegExpOvector& ovector, int count) {
        matches.push_back(ReplaceMatch{count, offsets.size() / 2});
        for (int k = 0; k < count; ++k) {
            offsets.push_back(ovector.Start(k));
            offsets.push_back(ovector.End(k));
        }
    }
    // k must be below the match's count; past it the index would reach the next match's offsets or
    // the vector's end.
    int32_t Start(const ReplaceMatch& m, int k) const { return offsets[(m.first + static_cast<size_t>(k)) * 2]; }
    int32_t End(const ReplaceMatch& m, int k) const { return offsets[(m.first + static_cast<size_t>(k)) * 2 + 1]; }
};

// Appends nothing for a group the match has no offsets for or one that took no part, so a
// reference to such a group in a template vanishes from the output.
void AppendCapture(StringBuilder& out, const char* subject, const ReplaceMatches& all, const ReplaceMatch& m, int k) {
    if (k < 0 || k >= m.count) return;
    const int32_t start = all.Start(m, k);
    if (start < 0) return;
    out.AppendBytes(subject + start, all.End(m, k) - start);
}

// Expands the $ sequences of a replacement text for one match. With subject "a-b" and the match at
// bytes 1 to 2, "[$&]" gives "[-]", "$`" gives "a" and "$'" gives "b". The text before the match
// is counted from startOffset.
void AppendTemplate(StringBuilder& out, const char* replacement, const char* subject, int32_t length,
                    int32_t startOffset, const ReplaceMatches& all, const ReplaceMatch& m) {
    const int32_t s = all.Start(m, 0);
    const int32_t e = all.End(m, 0);
    for (const char* p = replacement; *p; ++p) {
        // A $ that ends the template has nothing to select and is copied as it stands.
        if (*p != '$' || p[1] == '\0') {
            out.AppendBytes(p, 1);
            continue;
        }
        // From here p is on the character after the $, and the loop's own ++p moves past the
        // sequence.
        const char c = *++p;
        if (c == '$') {
            out.AppendBytes("$", 1);
        } else if (c == '&') {
            AppendCapture(out, subject, all, m, 0);
        } else if (c == '\'') {
            out.AppendBytes(subject + e, length - e);
        } else if (c == '`') {
            out.AppendBytes(subject + startOffset, s - startOffset);
        } else if (c >= '0' && c <= '9') {
            int n = c - '0';
            // A second digit belongs to the number only when the match has ten or more captures,
            // the whole match included. With 3 captures "$12" is group 1 followed by a literal 2;
            // with 13 it is group 12. "$0" gives the whole match.
            if (m.count >= 10 && p[1] >= '0' && p[1] <= '9') n = n * 10 + (*++p - '0');
            AppendCapture(out, subject, all, m, n);
        } else {
            // An unknown sequence keeps both characters, the $ included.
            out.AppendBytes(p - 1, 2);
        }
    }
}

// The replacement function called for one match: the captures' texts, the
// match start and the subject. False when it threw.
bool AppendCallResult(StringBuilder& out, const ScriptValue& function, const ScriptValue& subjectValue,
                      const ReplaceMatches& all, const ReplaceMatch& m) {
    const char* subject = TextOf(subjectValue);
    // One argument per capture of the match, the whole match first, then two more for the position
    // and the subject. For a match with 2 captures the call gets 4 arguments.
    std::vector<ScriptValue> arguments(static_cast<size_t>(m.count) + 2);
    for (int k = 0; k < m.count; ++k) {
        const int32_t start = all.Start(m, k);
        if (start >= 0)
            JS_NewStringFromBytes(arguments[static_cast<size_t>(k)], subject + start, all.End(m, k) - start);
        else
            JS_NewStringFromBytes(arguments[static_cast<size_t>(k)], "", 0);
    }
    // The position is a byte offset into the UTF-8 subject.
    arguments[static_cast<size_t>(m.count)] = JS_NumberValue(all.Start(m, 0));
    arguments[static_cast<size_t>(m.count) + 1].InitUnset();
    arguments[static_cast<size_t>(m.count) + 1].CopyFrom(subjectValue);

    OwnedValue called;
    // Preset to undefined, so the value appended below is a defined one even if the call stores
    // nothing.
    called.v = JS_UndefinedValue();
    const int status = JS_Call(GlobalScope(), called.v, function, m.count + 2, arguments.data());
    // The arguments are released before the status is looked at, so the throwing path frees them
    // too.
    for (ScriptValue& a : arguments) a.Free();
    if (status == ConversionStatus_Thrown) return false;
    out.AppendValue(called.v);
    return true;
}

// Appends the text of a RegExp replace: the subject with every recorded
// match replaced. False when a replacement function threw.
bool JS_BuildReplacement(StringBuilder& out, bool isFunction, const ScriptValue& replacement,
                         const ScriptValue& subjectValue, int32_t startOffset, const ReplaceMatches& all) {
    const char* subject = TextOf(subjectValue);
    const int32_t length = ByteLength(subject);
    // The end of the subject text already dealt with. Matches are recorded from left to right, so
    // each pass adds the gap up to the match, then the replacement, and moves on to the match's
    // end.
    int32_t copied = startOffset;
    for (const ReplaceMatch& m : all.matches) {
        const int32_t s = all.Start(m, 0);
        if (s > copied) out.AppendBytes(subject + copied, s - copied);
        if (isFunction) {
            if (!AppendCallResult(out, replacement, subjectValue, all, m)) return false;
        } else {
            AppendTemplate(out, TextOf(replacement), subject, length, startOffset, all, m);
        }
        copied = all.End(m, 0);
    }
    // The tail after the last match, or nothing when that match ends the subject.
    if (length > copied) out.AppendBytes(subject + copied, length - copied);
    return true;
}

// Ends the builder's life: the text is handed to the result before the buffer is freed, and a
// builder without a buffer gives the empty string.
void SetBuiltText(ScriptValue& result, StringBuilder& text) {
    result.SetString(text.text ? text.text : "");
    text.Free();
}

void JS_String_replaceRegExp(ScriptValue& result, ZNObjectBase* regexp, const ScriptValue& subjectValue,
                             const ScriptValue& replacementArg) {
    const bool global = ReadGlobal(regexp);
    // The kind of replacement is settled before matching. A text is converted once here, so a
    // toString written in script runs before the first match and not between two of them.
    const bool isFunction = JS_IsCallable(replacementArg);
    OwnedValue replacement;
    if (isFunction) {
        replacement.v.CopyFrom(replacementArg);
    } else if (!ValueText(replacementArg, replacement)) {
        return;
    }

    const char* subject = TextOf(subjectValue);
    const int32_t length = ByteLength(subject);
    RegExpOvector ovector(regexp);
    ReplaceMatches all;
    int count = 0;
    if (global) {
        // The property is reset up front, but the loop passes its start explicitly and does not
        // read "lastIndex" back.
        if (JS_PutProperty(regexp, JS_NumberValue(0), "lastIndex", false) == ConversionStatus_Thrown) return;
        int32_t start = 0;
        int32_t previous = 0;
        for (;;) {
            // -2 leaves with the exception on its way and no result written; -1 ends the walk,
            // which is also what a start past the text's end gives after an empty match there.
            const int32_t end = JS_RegExpExecFrom(regexp, subject, length, ovector, &count, start);
            if (end == -2) return;
            if (end == -1) break;
            all.Record(ovector, count);
            // An empty match moves on one byte, so the loop always advances.
            start = previous = end == previous ? end + 1 : end;
        }
    } else {
        // Without "global" a single run from byte 0 is made, whatever "lastIndex" held.
        const int32_t end = JS_RegExpExecFrom(regexp, subject, length, ovector, &count, 0);
        if (end == -2) return;
        if (end >= 0) all.Record(ovector, count);
    }
    if (all.matches.empty()) {
        result.Assign(subjectValue);
        return;
    }
    StringBuilder text;
    // A replacement function that throws discards the text built so far. The builder is freed by
    // hand on both paths, here or in SetBuiltText.
    if (!JS_BuildReplacement(text, isFunction, replacement.v, subjectValue, 0, all)) {
        text.Free();
        return;
    }
    SetBuiltText(result, text);
}

// ---------------------------------------------------------------------------
// Split

// The end of the separator when the text holds it at byte q, else -1.
int32_t JS_SplitMatch(const char* text, int32_t length, int32_t q, const char* separator, int32_t separatorLength) {
    // The sum is taken in 64 bits so that it cannot overflow, and the test keeps the comparison
    // inside the text. An empty separator matches at any q up to the length and returns q itself.
    if (static_cast<int64_t>(q) + separatorLength > length) return -1;
    if (std::memcmp(text + q, separator, static_cast<size_t>(separatorLength)) != 0) return -1;
    return q + separatorLength;
}

// Cuts the text at each separator: p is where the current piece begins, q where the search goes
// on. "a,b" by "," finds 1, appends bytes 0 to 1, sets both to 2, then appends the rest, "b". The
// limit must not be 0 here; a negative one is never reached.
void SplitByString(const ScriptValue& array, const ScriptValue& subjectValue, const char* separator, int32_t limit) {
    const char* text = TextOf(subjectValue);
    const int32_t s = ByteLength(text);
    const int32_t r = ByteLength(separator);
    // An empty text gives an empty array when the separator is empty too, else an array holding
    // just that text.
    if (s == 0) {
        if (JS_SplitMatch(text, s, 0, separator, r) < 0) {
            int32_t count = 0;
            AppendValueElement(array, count, subjectValue);
        }
        return;
    }
    int32_t count = 0;
    int32_t p = 0;
    int32_t q = 0;
    while (q < s) {
        int32_t e = -1;
        if (r > 0) {
            // Jump to the next place the separator starts (the same as trying each byte in turn).
            const void* found = memmem(text + q, static_cast<size_t>(s - q), separator, static_cast<size_t>(r));
            if (!found) break;
            q = static_cast<int32_t>(static_cast<const char*>(found) - text);
            e = q + r;
        } else {
            e = JS_SplitMatch(text, s, q, separator, r);
        }
        // An end equal to the piece's start occurs only with an empty separator, and cutting there
        // would give an empty piece without moving on. So "ab" by "" skips q = 0, cuts at 1 and
        // leaves "b" as the tail.
        if (e < 0 || e == p) {
            ++q;
            continue;
        }
        AppendPiece(array, count, text, p, q);
        if (count == limit) return;
        p = q = e;
    }
    // The tail is appended even when empty: "a," by "," gives "a" and "". The loop returns on
    // reaching the limit, so there is still room for this element.
    AppendPiece(array, count, text, p, s);
}

// False when the matcher failed (an exception is on its way).
bool JS_String_splitRegExp(const ScriptValue& array, ZNObjectBase* regexp, const ScriptValue& subjectValue,
                           int32_t limit) {
    const char* text = TextOf(subjectValue);
    const int32_t s = ByteLength(text);
    RegExpOvector ovector(regexp);
    int32_t count = 0;
    // An empty text is tried once: a pattern that matches it gives an empty array, otherwise the
    // text is the single element.
    if (s == 0) {
        const int rc = JS_RegExpRun(regexp, text, s, 0, ovector, RegExpErrorWording::kExec);
        if (rc == kRegExpFailed) return false;
        if (rc == kRegExpNoMatch) AppendValueElement(array, count, subjectValue);
        return true;
    }
    int32_t start = 0;
    int32_t p = 0;
    for (;;) {
        const int rc = JS_RegExpRun(regexp, text, s, start, ovector, RegExpErrorWording::kExec);
        if (rc == kRegExpFailed) return false;
        // No match at or after this start: the rest is the last piece.
        if (rc == kRegExpNoMatch) break;
        // A provisional step of one byte, kept only if the match ends where the piece begins;
        // otherwise start is set to the match's end below. Without it such an empty match would be
        // found again forever.
        ++start;
        const int32_t b = ovector.Start(0);
        const int32_t e = ovector.End(0);
        // For "ab" and an empty pattern, the match at 0 is skipped, the one at 1 cuts off "a" and
        // moves p to 1, the next one at 1 is skipped, and "b" is left as the tail.
        if (e != p) {
            AppendPiece(array, count, text, p, b);
            if (count == limit) return true;
            start = e;
            // The captures go into the array between the pieces: "a1b" split by /(\d)/ gives "a",
            // "1", "b". rc counts the whole match, so the groups are 1 to rc - 1, and each one
            // counts towards the limit.
            for (int k = 1; k < rc; ++k) {
                // A group that took no part gives the empty text, as the matcher's substring copy does.
                OwnedValue capture;
                const int32_t from = ovector.Start(k) >= 0 ? ovector.Start(k) : 0;
                const int32_t to = ovector.Start(k) >= 0 ? ovector.End(k) : 0;
                JS_NewStringFromBytes(capture.v, text + from, to - from);
                AppendValueElement(array, count, capture.v);
                if (count == limit) return true;
            }
            p = start;
        }
        if (start >= s) break;
    }
    AppendPiece(array, count, text, p, s);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The methods

void JS_String_match(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue subject;
    if (!SelfText(self, subject)) return;
    OwnedValue made;
    ZNObjectBase* regexp = RegExpArgument(argc, args, made);
    if (!regexp) return;
    // The regexp may be held by this frame alone, and the calls below can allocate and run script
    // code.
    TempRoot keep(regexp);
    CInstance* regexpSelf = JS_AsSelf(regexp);

    // Without "global" the result is exactly what exec gives for the subject.
    if (!ReadGlobal(regexp)) {
        JS_RegExp_exec(result, regexpSelf, regexpSelf, 1, &subject.v);
        return;
    }
    // The walk of a global match is driven by the regexp's own "lastIndex", so it has to begin at
    // 0 whatever an earlier use left there.
    if (JS_PutProperty(regexp, JS_NumberValue(0), "lastIndex", false) == ConversionStatus_Thrown) return;
    OwnedValue array;
    JS_ArrayCreate(array.v, 0);
    if (array.v.Kind() != kKindObject) return;
    TempRoot keepArray(array.v.obj);
    int32_t previous = 0;
    int32_t count = 0;
    for (;;) {
        OwnedValue found;
        // Preset to undefined, so that an exec that threw without storing a result can be told
        // from one that returned null.
        found.v = JS_UndefinedValue();
        JS_RegExp_exec(found.v, regexpSelf, regexpSelf, 1, &subject.v);
        if (found.v.Kind() != kKindObject) {
            // null ends the walk; anything else means exec threw.
            if (found.v.Kind() != kKindNull) return;
            break;
        }
        OwnedValue lastIndex;
        JS_Get(regexp, lastIndex.v, "lastIndex");
        const int32_t thisIndex = lastIndex.v.Kind() == kKindUnset ? 0 : ScriptValue_ToInt32(lastIndex.v);
        // With an empty match at 0, thisIndex and previous are both 0, so "lastIndex" and previous
        // become 1. An empty match there then reads 1 against 1 and moves on to 2.
        if (thisIndex == previous) {
            // An empty match: step past it or the walk would find it again.
            if (JS_PutProperty(regexp, JS_NumberValue(static_cast<double>(thisIndex) + 1), "lastIndex", false) ==
                ConversionStatus_Thrown)
                return;
            previous = thisIndex + 1;
        } else {
            previous = thisIndex;
        }
        OwnedValue element;
        // Element 0 of exec's array is the whole match; the groups are not part of a global
        // result.
        JS_GetIndexed(found.v, JS_NumberValue(0), element.v);
        AppendValueElement(array.v, count, element.v);
    }
    // No match at all gives null, not an empty array.
    if (count == 0) {
        SetNull(result);
        return;
    }
    result.Assign(array.v);
}

// Runs the matcher directly from byte 0, so "lastIndex" is neither read nor written here. The
// result is the byte offset of the first match, or -1.
void JS_String_search(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue subject;
    if (!SelfText(self, subject)) return;
    OwnedValue made;
    ZNObjectBase* regexp = RegExpArgument(argc, args, made);
    if (!regexp) return;
    TempRoot keep(regexp);
    const char* text = TextOf(subject.v);
    RegExpOvector ovector(regexp);
    const int rc = JS_RegExpRun(regexp, text, ByteLength(text), 0, ovector, RegExpErrorWording::kSearch);
    if (rc == kRegExpFailed) return;
    result.SetReal(rc > 0 ? ovector.Start(0) : -1);
}

// A RegExp pattern goes to JS_String_replaceRegExp. Any other pattern is converted to text and
// just its first occurrence is replaced.
void JS_String_replace(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue subject;
    if (!SelfText(self, subject)) return;
    const ScriptValue& pattern = ArgOrUndefined(argc, args, 0);
    const ScriptValue& replacementArg = ArgOrUndefined(argc, args, 1);
    if (JS_IsRegExp(pattern)) {
        JS_String_replaceRegExp(result, pattern.obj, subject.v, replacementArg);
        return;
    }

    OwnedValue search;
    if (!ValueText(pattern, search)) return;
    const char* text = TextOf(subject.v);
    const char* needle = TextOf(search.v);
    // An empty search text is found at the very start.
    const char* found = *needle ? UTF8_FindString(text, needle) : text;
    if (!found) {
        result.Assign(subject.v);
        return;
    }
    // For "a-b-c" and "-", position is 1 and after points at "b-c": the output is the first byte,
    // the replacement, then after.
    const int32_t position = static_cast<int32_t>(found - text);
    const int32_t needleLength = ByteLength(needle);
    const char* after = found + needleLength;

    StringBuilder out;
    out.AppendBytes(text, position);
    if (JS_IsCallable(replacementArg)) {
        // The function gets the matched text, its byte position and the subject, as in
        // AppendCallResult with no groups.
        ScriptValue arguments[3];
        arguments[0].InitUnset();
        arguments[0].CopyFrom(search.v);
        arguments[1] = JS_NumberValue(position);
        arguments[2].InitUnset();
        arguments[2].CopyFrom(subject.v);
        OwnedValue called;
        called.v = JS_UndefinedValue();
        const int status = JS_Call(GlobalScope(), called.v, replacementArg, 3, arguments);
        for (ScriptValue& a : arguments) a.Free();
        if (status == ConversionStatus_Thrown) {
            out.Free();
            return;
        }
        out.AppendValue(called.v);
    } else {
        OwnedValue replacement;
        if (!ValueText(replacementArg, replacement)) {
            out.Free();
            return;
        }
        // The same sequences as in AppendTemplate except the digits: a text search has no groups,
        // so "$1" stays as the two characters.
        for (const char* p = TextOf(replacement.v); *p; ++p) {
            if (*p != '$' || p[1] == '\0') {
                out.AppendBytes(p, 1);
                continue;
            }
            const char c = *++p;
            if (c == '$')
                out.AppendBytes("$", 1);
            else if (c == '&')
                out.AppendBytes(needle, needleLength);
            else if (c == '`')
                out.AppendBytes(text, position);
            else if (c == '\'')
                out.Append(after);
            else
                out.AppendBytes(p - 1, 2);
        }
    }
    out.Append(after);
    SetBuiltText(result, out);
}

// Fills a new array that is assigned to the result only once it is complete, so an exception on
// the way leaves the result as it was.
void JS_String_split(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue subject;
    if (!SelfText(self, subject)) return;
    OwnedValue array;
    JS_ArrayCreate(array.v, 0);
    if (array.v.Kind() != kKindObject) return;
    TempRoot keepArray(array.v.obj);

    // -1 stands for no limit: the splitters compare for equality with a count that only grows from
    // 0.
    int32_t limit = -1;
    const ScriptValue& limitArg = ArgOrUndefined(argc, args, 1);
    if (argc >= 2 && limitArg.Kind() != kKindUndefined) {
        OwnedValue converted;
        const int status = JS_ToUint32(converted.v, limitArg);
        if (status == ConversionStatus_Thrown) return;
        if (status != ConversionStatus_Done) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
        // 2^31 and above wrap negative: never reached, so no limit.
        limit = static_cast<int32_t>(static_cast<uint32_t>(converted.v.real));
    }

    const ScriptValue& separator = ArgOrUndefined(argc, args, 0);
    if (separator.Kind() == kKindUndefined) {
        int32_t count = 0;
        AppendValueElement(array.v, count, subject.v);
        result.Assign(array.v);
        return;
    }
    ZNObjectBase* regexp = JS_IsRegExp(separator) ? separator.obj : nullptr;
    OwnedValue separatorText;
    // The separator is converted even when the limit is 0, since the conversion can run script
    // code or throw.
    if (!regexp && !ValueText(separator, separatorText)) return;
    // A limit of 0 has to be caught here: the splitters compare the count after appending an
    // element, so they would run past 0 and never stop on it.
    if (limit != 0) {
        if (regexp) {
            if (!JS_String_splitRegExp(array.v, regexp, subject.v, limit)) return;
        } else {
            SplitByString(array.v, subject.v, TextOf(separatorText.v), limit);
        }
    }
    result.Assign(array.v);
}
