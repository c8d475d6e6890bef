// RegExp objects over PCRE: the constructor, RegExp.prototype's exec, test and
// toString, and the matcher every pattern operation of the runtime runs.
#include "engine/javascript/RegExp.h"

#include <pcre.h>

#include <cstring>
#include <string>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/Console.h"
#include "engine/code/StringBuilder.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/ValueMakers.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"

using jsrt::OwnedValue;
using jsrt::OwnerScope;

namespace {

// PCRE's blocks (compiled patterns, study data, substring copies) come from
// the memory manager, so the collector frees a RegExp's two blocks with MM_FREE.
void* PcreAlloc(size_t size) { return MM_ALLOC(size, false); }
void PcreFree(void* block) { MM_FREE(block); }

// pcre_malloc and pcre_free are variables shared by the whole PCRE library, so they are set as a
// pair: a block taken through one has to go back through the other. Setting them again is
// harmless, and both the set-up and the constructor do so before any pattern is compiled.
void RoutePcreAllocations() {
    pcre_malloc = PcreAlloc;
    pcre_free = PcreFree;
}

// The compiled pattern sits in aux[0] and its study data in aux[1]. The pointer can be null, which
// JS_RegExpCaptureCount tests for before asking PCRE about it.
const pcre* PatternOf(const ZNObjectBase* regexp) { return static_cast<const pcre*>(regexp->aux[0]); }
const pcre_extra* ExtraOf(const ZNObjectBase* regexp) { return static_cast<const pcre_extra*>(regexp->aux[1]); }

// Returns a reference, either into the caller's args or to one shared undefined value, so the
// result is for reading only and lasts no longer than args.
const ScriptValue& ArgOrUndefined(int argc, const ScriptValue* args, int n) {
    static const ScriptValue undefined = JS_UndefinedValue();
    return (args && n < argc) ? args[n] : undefined;
}

// A property read as the RegExp routines read them; a property that is not
// there (RegExp.prototype has none of them) reads as false and 0.
bool ReadBool(ZNObjectBase* object, const char* name) {
    OwnedValue v;
    JS_Get(object, v.v, name);
    if (v.v.Kind() == kKindUnset) return false;
    return Arg_GetBool(&v.v, 0);
}

int32_t ReadInt32(ZNObjectBase* object, const char* name) {
    OwnedValue v;
    JS_Get(object, v.v, name);
    if (v.v.Kind() == kKindUnset) return 0;
    return Arg_GetInt32(&v.v, 0);
}

// Writes "lastIndex"; false when that threw.
bool PutLastIndex(ZNObjectBase* regexp, int32_t value, bool throwFlag) {
    // A write refused with throwFlag false returns 0 from JS_PutProperty and still counts as
    // success here. Once this returns false an exception is pending and the caller has to leave at
    // once.
    return JS_PutProperty(regexp, JS_NumberValue(value), "lastIndex", throwFlag) != ConversionStatus_Thrown;
}

// The line a matcher result prints and throws (a newline ends the printed copy).
const char* ErrorLine(int code, RegExpErrorWording wording) {
    // Only the fallback line depends on the wording; the named codes read the same for both.
    // PCRE_ERROR_NOMATCH has no case because JS_RegExpRun answers it before coming here.
    switch (code) {
        case PCRE_ERROR_NULL: return "PCRE_ERROR_NULL error";
        case PCRE_ERROR_BADOPTION: return "PCRE_ERROR_BADOPTION error";
        case PCRE_ERROR_BADMAGIC: return "PCRE_ERROR_BADMAGIC error";
        case PCRE_ERROR_UNKNOWN_NODE: return "PCRE_ERROR_UNKNOWN_NODE error";
        case PCRE_ERROR_NOMEMORY: return "PCRE_ERROR_NOMEMORY error";
        case PCRE_ERROR_MATCHLIMIT: return "PCRE_ERROR_MATCHLIMIT error";
        case PCRE_ERROR_RECURSIONLIMIT: return "PCRE_ERROR_RECURSIONLIMIT error";
        default: return wording == RegExpErrorWording::kSearch ? "unknown error" : "unkown error";
    }
}

// The subject of exec and test: the first argument as text. False when it
// did not convert (TypeError thrown) or the conversion threw.
bool SubjectText(int argc, ScriptValue* args, OwnedValue& subject) {
    // A missing argument is converted as undefined rather than refused. The converted text belongs
    // to subject, so pointers taken from it hold only while the caller keeps subject alive and
    // unchanged.
    const int status = JS_ToString(subject.Reset(), ArgOrUndefined(argc, args, 0));
    if (status == ConversionStatus_Thrown) return false;
    if (status != ConversionStatus_Done) {
        JS_ThrowTypeError("Could not convert pattern argument to a string in new RegExp");
        return false;
    }
    return true;
}

const char* TextOf(const ScriptValue& v) {
    const char* text = v.GetStringText();
    return text ? text : "";
}

int32_t ByteLength(const char* text) {
    // PCRE takes its lengths as int, hence the clamp to INT32_MAX. The count ends at the first
    // zero byte.
    const size_t n = std::strlen(text);
    return n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
}

ZNObjectBase* RegExpThis(CInstance* self) {
    ZNObjectBase* target = JS_This(self);
    return JS_HasClass(target, "RegExp") ? target : nullptr;
}

// The start exec and test run from: "lastIndex" for a global regexp, else 0
// (both properties are always read).
int32_t FirstStart(ZNObjectBase* regexp) {
    // A global regexp with lastIndex 5 starts at 5, any other at 0. The value is not range-checked
    // here: a negative one, or one past the end of the subject, becomes "no match" in
    // JS_RegExpRun.
    const int32_t lastIndex = ReadInt32(regexp, "lastIndex");
    const bool global = ReadBool(regexp, "global");
    return global ? lastIndex : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared pieces

void JS_NewStringFromBytes(ScriptValue& raw, const char* bytes, int32_t n) {
    // raw is overwritten without being released, so it must not own anything on entry. The bytes
    // are copied by count and need no terminator; a negative count gives an empty string. If no
    // SharedString could be made, the value is still of string kind with a null str, so readers
    // have to allow for null text.
    if (n < 0) n = 0;
    SharedString* s = SharedString::Create();
    if (s) {
        s->InitWithLength(n);
        if (s->text && n > 0) std::memcpy(s->text, bytes, static_cast<size_t>(n));
    }
    raw.flags = 0;
    raw.kind = kKindString;
    raw.str = s;
}

bool JS_IsRegExp(const ScriptValue& value) {
    return value.Kind() == kKindObject && JS_HasClass(value.obj, "RegExp");
}

// Counts the groups written in the pattern, not those that took part in a match, and leaves out
// the whole match: (a)(b) gives 2.
int JS_RegExpCaptureCount(ZNObjectBase* regexp) {
    if (!regexp || !PatternOf(regexp)) return 0;
    int count = 0;
    if (pcre_fullinfo(PatternOf(regexp), ExtraOf(regexp), PCRE_INFO_CAPTURECOUNT, &count) != 0 || count < 0) return 0;
    return count;
}

unsigned long JS_RegExpRecursionLimit() {
    // PCRE answers these impossible arguments with minus its frame size.
    static const unsigned long limit = [] {
        // The answer is negated to get the frame size: -500 becomes 500, and the limit is then
        // kRegExpStackBytes / 500 nested calls. An answer that is not negative falls back to 1024
        // bytes a frame. The static makes this run once.
        const int frame = -pcre_exec(nullptr, nullptr, nullptr, -999, -999, 0, nullptr, 0);
        return static_cast<unsigned long>(kRegExpStackBytes / (frame > 0 ? frame : 1024));
    }();
    return limit;
}

RegExpOvector::RegExpOvector(ZNObjectBase* regexp) {
    // PCRE wants three ints for each group and for the whole match: two for the start and end
    // offsets, the last third as its own workspace. Two groups need (2 + 1) * 3 = 9 ints, with
    // offsets in 0 to 5. The sum is done in 64 bits so that it cannot overflow before the size
    // test.
    const int64_t ints = (static_cast<int64_t>(JS_RegExpCaptureCount(regexp)) + 1) * 3;
    if (ints <= kInlineInts) {
        data = m_inline;
        size = static_cast<int>(ints);
        return;
    }
    data = static_cast<int*>(MM_ALLOC(static_cast<size_t>(ints) * sizeof(int), false));
    if (data) {
        size = static_cast<int>(ints);
    } else {
        data = m_inline;  // the whole match and the first groups still fit
        size = kInlineInts;
    }
}

RegExpOvector::~RegExpOvector() {
    // data points at m_inline both for small patterns and after a failed allocation; only a block
    // from the memory manager is released.
    if (data != m_inline) MM_FREE(data);
}

int JS_RegExpRun(ZNObjectBase* regexp, const char* subject, int32_t length, int32_t start, RegExpOvector& ovector,
                 RegExpErrorWording wording) {
    // start equal to length is allowed, since an empty match can sit at the very end: for "abc", 3
    // is tried and 4 is not.
    if (start < 0 || start > length) return kRegExpNoMatch;
    // The whole subject goes in with an offset, not a pointer moved forward, so that anchors, word
    // boundaries and lookbehind still see the text before start.
    const int rc = pcre_exec(PatternOf(regexp), ExtraOf(regexp), subject, length, start, 0, ovector.data, ovector.size);
    // A positive result is the number of the highest group that matched plus one, which can be
    // less than the number of groups in the pattern.
    if (rc > 0) return rc;
    if (rc == 0) return ovector.size / 3;  // every slot filled
    // PCRE already searched every later start: nothing to retry.
    if (rc == PCRE_ERROR_NOMATCH) return kRegExpNoMatch;
    const char* line = ErrorLine(rc, wording);
    Console_Debug()->Output("%s\n", line);
    JS_ThrowRangeError(line);
    return kRegExpFailed;
}

// Returns the end offset of the match, -1 for no match and -2 when an exception is pending. An
// empty match at start returns start itself, so a loop over matches has to step forward on its
// own. captureCount is written only on a match, and holds the matcher's count including the whole
// match.
int32_t JS_RegExpExecFrom(ZNObjectBase* regexp, const char* text, int32_t length, RegExpOvector& ovector,
                          int* captureCount, int32_t start) {
    const int rc = JS_RegExpRun(regexp, text, length, start, ovector, RegExpErrorWording::kExec);
    if (rc == kRegExpFailed) return -2;
    // The reset to 0 may be refused quietly, while the write after a match below throws when it is
    // refused.
    if (rc == kRegExpNoMatch) return PutLastIndex(regexp, 0, false) ? -1 : -2;
    const int32_t end = ovector.End(0);
    if (!PutLastIndex(regexp, end, true)) return -2;
    if (captureCount) *captureCount = rc;
    return end;
}

// ---------------------------------------------------------------------------
// The constructor

void JS_RegExp_Construct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 0 || !args) argc = 0;
    RoutePcreAllocations();
    // The object is made only once pattern and flags are known good: the
    // conversions may run script code, and a failed construction leaves the
    // result undefined, so callers see at once that no RegExp came of it.
    result.SetUndefined();

    const ScriptValue& patternArg = ArgOrUndefined(argc, args, 0);
    const ScriptValue& flagsArg = ArgOrUndefined(argc, args, 1);
    // Both texts are copied into strings of their own, because the values they come from are
    // released or reused before the pattern is compiled.
    std::string pattern;
    std::string flags;
    if (JS_IsRegExp(patternArg)) {
        // Only undefined counts as "no flags" here; null beside a RegExp pattern is a TypeError as
        // well.
        if (flagsArg.Kind() != kKindUndefined) {
            JS_ThrowTypeError("flags is not undefined at RegExp construction");
            return;
        }
        ZNObjectBase* source = patternArg.obj;
        OwnedValue text;
        JS_Get(source, text.v, "source");
        if (text.v.Kind() != kKindUnset) pattern = Arg_GetString(&text.v, 0);
        // The flags are rebuilt from the properties and go through the same parsing as written
        // ones. The compiled blocks are not shared: each RegExp gets its own, as each is freed
        // with its object.
        if (ReadBool(source, "global")) flags += 'g';
        if (ReadBool(source, "ignoreCase")) flags += 'i';
        if (ReadBool(source, "multiline")) flags += 'm';
    } else {
        OwnedValue text;
        if (patternArg.Kind() != kKindUndefined) {
            const int status = JS_ToString(text.Reset(), patternArg);
            if (status == ConversionStatus_Thrown) return;
            if (status != ConversionStatus_Done) {
                JS_ThrowTypeError("Could not convert pattern argument to a string in new RegExp");
                return;
            }
            pattern = TextOf(text.v);
        }
        if (flagsArg.Kind() != kKindUndefined) {
            // Reset releases the pattern's text, which was copied above, so one holder serves both
            // conversions.
            const int status = JS_ToString(text.Reset(), flagsArg);
            if (status == ConversionStatus_Thrown) return;
            if (status != ConversionStatus_Done) {
                JS_ThrowTypeError("Could not convert flags argument to a string in new RegExp");
                return;
            }
            flags = TextOf(text.v);
        }
    }

    bool global = false;
    bool ignoreCase = false;
    bool multiline = false;
    for (char c : flags) {
        bool* flag = c == 'g' ? &global : c == 'i' ? &ignoreCase : c == 'm' ? &multiline : nullptr;
        // An unknown letter has no flag to point at, and a repeated one finds its flag already
        // set: "gx" fails on x, "gg" on the second g.
        if (!flag || *flag) {
            JS_ThrowSyntaxError("malformed flags in RegExp");
            return;
        }
        *flag = true;
    }

    // global has no PCRE option; it only decides where exec and test start.
    int options = PCRE_JAVASCRIPT_COMPAT;
    if (ignoreCase) options |= PCRE_CASELESS;
    if (multiline) options |= PCRE_MULTILINE;
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* code = pcre_compile(pattern.c_str(), options, &error, &errorOffset, nullptr);
    if (!code) {
        // PCRE's message is a static string, so it is not freed.
        JS_ThrowSyntaxError(error ? error : "");
        return;
    }
    const char* studyError = nullptr;
    pcre_extra* extra = pcre_study(code, 0, &studyError);
    // pcre_study returns null when it has nothing to add, yet the limits below need a block to
    // live in. Its flags are or-ed into, which relies on the block starting out zeroed. If this
    // allocation fails too, the pattern runs under PCRE's built-in limits.
    if (!extra) extra = static_cast<pcre_extra*>(MM_ALLOC(sizeof(pcre_extra), true));
    if (extra) {
        // Backtracking-heavy patterns end in a RangeError instead of running
        // for minutes or overflowing the native stack.
        extra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
        extra->match_limit = kRegExpMatchLimit;
        extra->match_limit_recursion = JS_RegExpRecursionLimit();
    }

    JS_InitOrdinaryObject(result);
    if (result.Kind() != kKindObject || !result.obj) {
        // No object owns the two blocks yet, so this path has to release them itself.
        MM_FREE(extra);
        pcre_free(code);
        result.SetUndefined();
        return;
    }
    ZNObjectBase* regexp = result.obj;
    regexp->className = "RegExp";
    regexp->prototype = JS_RegExpPrototype;
    // The prototype is stored by plain assignment, so the collector has to be told of the new
    // reference separately.
    if (JS_RegExpPrototype) GC_WriteBarrierStore(regexp, JS_RegExpPrototype);
    // From here the blocks belong to the object and are freed with it.
    regexp->aux[0] = code;
    regexp->aux[1] = extra;

    OwnerScope owner(regexp);
    // Attributes of 0 make these properties read-only and fixed: JS_CanPut refuses assignments and
    // a delete fails, so they stay in step with the compiled pattern. lastIndex alone is writable,
    // as exec stores into it.
    regexp->AddString("source", pattern.c_str(), 0);
    regexp->AddBool("global", global, 0);
    regexp->AddBool("ignoreCase", ignoreCase, 0);
    regexp->AddBool("multiline", multiline, 0);
    regexp->AddReal("lastIndex", 0.0, kAttrWritable);
}

// ---------------------------------------------------------------------------
// RegExp.prototype

void JS_RegExp_exec(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* regexp = RegExpThis(self);
    if (!regexp) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue subject;
    // The conversion comes before lastIndex is read, because it may run script code that changes
    // lastIndex.
    if (!SubjectText(argc, args, subject)) return;
    const char* text = TextOf(subject.v);
    const int32_t length = ByteLength(text);
    const int32_t start = FirstStart(regexp);

    RegExpOvector ovector(regexp);
    const int rc = JS_RegExpRun(regexp, text, length, start, ovector, RegExpErrorWording::kExec);
    if (rc == kRegExpFailed) return;
    if (rc == kRegExpNoMatch) {
        if (!PutLastIndex(regexp, 0, false)) return;
        result.Free();
        result.bits = 0;
        result.flags = 0;
        result.kind = kKindNull;
        return;
    }
    // The array is sized by the pattern's groups, not by rc. For (a)|(b) on "a", rc is 2 but
    // captures is 2 as well, so the length is 3 and element 2 is still made, as undefined.
    const int captures = JS_RegExpCaptureCount(regexp);
    // Done before the array is built, so a refused write throws with result not yet touched.
    if (!PutLastIndex(regexp, ovector.End(0), true)) return;

    result.Free();
    result.InitUnset();
    JS_ArrayCreate(result, 0);
    if (result.Kind() != kKindObject || !result.obj) return;
    ZNObjectBase* array = result.obj;
    {
        OwnerScope owner(array);
        array->AddReal("index", ovector.Start(0), kAttrAll);
        // "input" holds the converted text, not the argument as it was passed.
        array->AddValue("input", subject.v, kAttrAll);
    }
    JS_PutProperty(array, JS_NumberValue(captures + 1), "length", false);
    for (int k = 0; k <= captures; ++k) {
        OwnedValue element;
        const char* capture = nullptr;
        // Element 0 is the whole match. PCRE allocates the copy through pcre_malloc, and it is
        // given back as soon as the element has taken its text. A group number at or above rc
        // yields an error code and ends in the else branch.
        if (pcre_get_substring(text, ovector.data, rc, k, &capture) >= 0 && capture) {
            element.v.SetNewString(capture);
            pcre_free_substring(capture);
        } else {
            element.v = JS_UndefinedValue();
        }
        // Set after either branch, since both replace the value; the elements are thus writable,
        // enumerable and deletable like those of any script array.
        element.v.flags = kAttrAll;
        JS_PutIndexed(result, JS_NumberValue(k), element.v);
    }
}

void JS_RegExp_test(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* regexp = RegExpThis(self);
    if (!regexp) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue subject;
    if (!SubjectText(argc, args, subject)) return;
    const char* text = TextOf(subject.v);
    const int32_t start = FirstStart(regexp);
    RegExpOvector ovector(regexp);
    const int rc = JS_RegExpRun(regexp, text, ByteLength(text), start, ovector, RegExpErrorWording::kExec);
    if (rc == kRegExpFailed) return;
    // With failure handled above, rc is either a count of at least 1 or kRegExpNoMatch.
    result.SetBool(rc > 0);
}

void JS_RegExp_toString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* regexp = RegExpThis(self);
    if (!regexp) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    StringBuilder text;
    text.Append("/");
    {
        OwnedValue source;
        JS_Get(regexp, source.v, "source");
        if (source.v.Kind() != kKindUnset) text.Append(Arg_GetString(&source.v, 0));
    }
    text.Append("/");
    if (ReadBool(regexp, "global")) text.Append("g");
    if (ReadBool(regexp, "ignoreCase")) text.Append("i");
    if (ReadBool(regexp, "multiline")) text.Append("m");
    result.SetString(text.text ? text.text : "");
    // The builder's buffer is released by hand, and only after the result has been set from it.
    text.Free();
}

// ---------------------------------------------------------------------------
// Set-up

void JS_RegExp_Init() {
    RoutePcreAllocations();
    ScriptValue protoValue;
    protoValue.InitUnset();
    JS_InitOrdinaryObject(protoValue);
    if (protoValue.Kind() != kKindObject || !protoValue.obj) return;
    ZNObjectBase* proto = protoValue.obj;
    proto->className = "RegExp";
    // Published before the constructor is made. If the set-up stops before this point,
    // JS_RegExp_Construct still works and skips the barrier for a null prototype.
    JS_RegExpPrototype = proto;
    OwnerScope ownerProto(proto);

    JS_AddNativeFunction(proto, "toString", JS_RegExp_toString, 0, kAttrHidden);
    JS_AddNativeFunction(proto, "exec", JS_RegExp_exec, 1, kAttrHidden);
    JS_AddNativeFunction(proto, "test", JS_RegExp_test, 1, kAttrHidden);

    ScriptValue ctorValue;
    ctorValue.InitUnset();
    JS_MakeNativeFunction(ctorValue, JS_RegExp_Construct, 2);
    // The kind is checked before the cast below, since only a function object may be treated as a
    // CScriptRef.
    if (ctorValue.Kind() != kKindObject || !ctorValue.obj || ctorValue.obj->objectKind != kObjectKindFunction) return;
    auto* ctor = static_cast<CScriptRef*>(ctorValue.obj);
    // The same routine serves as call and construct hook, so RegExp("a") makes a new object just
    // as new RegExp("a") does.
    ctor->constructHook = JS_RegExp_Construct;
    {
        OwnerScope ownerCtor(ctor);
        // The prototype goes straight into its reserved slot, bypassing the property routines, so
        // the old content is freed and the write barrier raised by hand.
        ScriptValue& cell = ctor->reservedSlots[kReservedPrototypeSlot];
        cell.Free();
        cell.bits = 0;
        cell.obj = proto;
        cell.flags = kAttrHidden;
        cell.kind = kKindObject;
        GC_WriteBarrierStore(ctor, proto);
    }
    proto->AddObject("constructor", ctor, 0);
    if (JS_GlobalObject) JS_GlobalObject->AddObject("RegExp", ctor, 0);
}
