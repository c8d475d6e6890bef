// RegExp over PCRE: the constructor and its flags, RegExp.prototype's exec,
// test and toString, byte offsets, the matcher's limits and errors, and the
// collector freeing compiled patterns.
#include <pcre.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/object/GarbageCollector.h"
#include "tests/engine/javascript/test_lib_regexp_support.h"

namespace regexp_object_test {

using namespace regexp_test;

// Wraps the three prototype routines so that a test can compare plain strings and bools. The
// wrappers don't look at the pending error, so a test that expects one reads Pending() itself.
class RegExpObjectTest : public RegExpTest {
protected:
    // Gives the result as Spell writes it: "[whole,group1,...]" for a match and "null" for none.
    // Call presets the result to undefined, so a routine that raises without setting a result
    // spells "undefined".
    std::string Exec(ZNObjectBase* regexp, const std::string& subject) {
        Value out;
        Call(JS_RegExp_exec, regexp, {Str(subject.c_str())}, out);
        return Spell(out.v);
    }
    // False covers both a false answer and a result that is not a bool, so EXPECT_FALSE on this
    // alone does not tell a failed match from a raised error.
    bool Test(ZNObjectBase* regexp, const std::string& subject) {
        Value out;
        Call(JS_RegExp_test, regexp, {Str(subject.c_str())}, out);
        return out.v.Kind() == kKindBool && out.v.real != 0;
    }
    std::string ToText(ZNObjectBase* regexp) {
        Value out;
        Call(JS_RegExp_toString, regexp, {}, out);
        return Spell(out.v);
    }
};

namespace {

// The own names of an object, sorted (listing follows the slot map, not insertion).
std::vector<std::string> OwnNames(ZNObjectBase* object) {
    std::vector<std::string> names;
    JS_PropertyIterator it;
    it.Start(object, false);
    Value name;
    while (it.Next(name.Raw())) names.emplace_back(name.v.GetStringText());
    std::sort(names.begin(), names.end());
    return names;
}

// A cell still unset after the lookup means the property is absent. 0xff stands for that, so a
// missing property can't pass a check that expects 0, the value for no attributes.
uint32_t Attributes(ZNObjectBase* object, const char* name) {
    Value cell;
    JS_GetOwnProperty(object, cell.Raw(), name);
    return cell.v.Kind() == kKindUnset ? 0xff : (cell.v.flags & kAttrMask);
}

}  // namespace

TEST_F(RegExpObjectTest, SetUpMakesThePrototypeItsMethodsAndTheConstructor) {
    Value ctor;
    JS_GetOwnProperty(m_global, ctor.Raw(), "RegExp");
    ASSERT_EQ(ctor.v.Kind(), kKindObject);
    EXPECT_EQ(ctor.v.flags & kAttrMask, 0u);
    auto* function = static_cast<CScriptRef*>(ctor.v.obj);
    EXPECT_EQ(function->routine, JS_RegExp_Construct);
    // The same routine serves plain calls and construction.
    EXPECT_EQ(function->constructHook, JS_RegExp_Construct);
    EXPECT_EQ(jstest::GetNumber(function, "length"), 2);
    EXPECT_EQ(Attributes(function, "length"), 0u);
    // The prototype is read straight from the function's reserved slot, not looked up by name.
    const ScriptValue& slot = function->reservedSlots[kReservedPrototypeSlot];
    ASSERT_EQ(slot.Kind(), kKindObject);
    EXPECT_EQ(slot.flags & kAttrMask, static_cast<uint32_t>(kAttrHidden));

    ZNObjectBase* proto = slot.obj;
    EXPECT_EQ(proto, JS_RegExpPrototype);
    EXPECT_TRUE(JS_HasClass(proto, "RegExp"));
    EXPECT_EQ(proto->prototype, JS_ObjectPrototype);
    // The whole sorted list is compared, so an unexpected extra property fails the test just as a
    // missing one does.
    EXPECT_EQ(OwnNames(proto), (std::vector<std::string>{"constructor", "exec", "test", "toString"}));
    const struct {
        const char* name;
        BuiltinRoutine routine;
        double length;
    } methods[] = {{"toString", JS_RegExp_toString, 0}, {"exec", JS_RegExp_exec, 1}, {"test", JS_RegExp_test, 1}};
    for (const auto& m : methods) {
        Value method;
        JS_GetOwnProperty(proto, method.Raw(), m.name);
        ASSERT_EQ(method.v.Kind(), kKindObject) << m.name;
        EXPECT_EQ(method.v.flags & kAttrMask, static_cast<uint32_t>(kAttrHidden)) << m.name;
        EXPECT_EQ(static_cast<CScriptRef*>(method.v.obj)->routine, m.routine) << m.name;
        EXPECT_EQ(jstest::GetNumber(method.v.obj, "length"), m.length) << m.name;
    }
    Value back;
    JS_GetOwnProperty(proto, back.Raw(), "constructor");
    // Closes the circle: the constructor's slot leads to the prototype, and the prototype's
    // "constructor" leads back to the same function.
    EXPECT_EQ(back.v.obj, function);
    EXPECT_EQ(back.v.flags & kAttrMask, 0u);
}

TEST_F(RegExpObjectTest, ConstructorAddsItsPropertiesWithTheirAttributes) {
    ZNObjectBase* re = MakeRegExp("a", "gim");
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->prototype, JS_RegExpPrototype);
    EXPECT_EQ(OwnNames(re), (std::vector<std::string>{"global", "ignoreCase", "lastIndex", "multiline", "source"}));
    EXPECT_EQ(jstest::GetText(re, "source"), "a");
    for (const char* name : {"source", "global", "ignoreCase", "multiline"}) EXPECT_EQ(Attributes(re, name), 0u);
    // An exact comparison: "lastIndex" is writable and carries no other attribute bit, while the
    // four properties above carry none at all.
    EXPECT_EQ(Attributes(re, "lastIndex"), static_cast<uint32_t>(kAttrWritable));
    EXPECT_EQ(jstest::GetNumber(re, "lastIndex"), 0);
    EXPECT_EQ(ToText(re), "/a/gim");
}

// The "mig" row shows that toString doesn't echo the flags argument: the letters come out in the
// fixed order g, i, m, giving "/a+b/gim".
TEST_F(RegExpObjectTest, FlagsSetTheirPropertiesAndToStringSpellsThemInOrder) {
    const struct {
        const char* flags;
        bool global, ignoreCase, multiline;
        const char* text;
    } cases[] = {
        {"", false, false, false, "/a+b/"},       {"g", true, false, false, "/a+b/g"},
        {"i", false, true, false, "/a+b/i"},      {"m", false, false, true, "/a+b/m"},
        {"mig", true, true, true, "/a+b/gim"},    {"mg", true, false, true, "/a+b/gm"},
    };
    for (const auto& c : cases) {
        ZNObjectBase* re = MakeRegExp("a+b", c.flags);
        ASSERT_NE(re, nullptr) << c.flags;
        // Bool values keep their truth in the number field, so GetNumber yields 1 or 0 and
        // compares directly with the expected bool.
        EXPECT_EQ(jstest::GetNumber(re, "global"), c.global) << c.flags;
        EXPECT_EQ(jstest::GetNumber(re, "ignoreCase"), c.ignoreCase) << c.flags;
        EXPECT_EQ(jstest::GetNumber(re, "multiline"), c.multiline) << c.flags;
        EXPECT_EQ(ToText(re), c.text);
    }
}

TEST_F(RegExpObjectTest, FlagsChangeHowThePatternMatches) {
    EXPECT_FALSE(Test(MakeRegExp("abc"), "xABC"));
    EXPECT_TRUE(Test(MakeRegExp("abc", "i"), "xABC"));
    // Without "m", ^ holds only at the start of the subject, where the letter is "a". With "m" it
    // also holds after the newline, so the next check finds "b" at offset 2.
    EXPECT_FALSE(Test(MakeRegExp("^b"), "a\nb"));
    EXPECT_TRUE(Test(MakeRegExp("^b", "m"), "a\nb"));
    // The patterns follow the script language's rules: \u escapes are letters.
    EXPECT_TRUE(Test(MakeRegExp("\\u0041"), "A"));
}

// The first four rows fail on the flags: a repeated letter (also when not adjacent, as in "gig"),
// an unknown one, and a capital, since flags are case-sensitive. The other three have valid flags
// and fail when the pattern is compiled.
TEST_F(RegExpObjectTest, ConstructionErrorsRaiseTheirTypes) {
    const struct {
        const char* pattern;
        const char* flags;
        const char* error;
    } cases[] = {
        {"a", "gg", "SyntaxError: malformed flags in RegExp"},
        {"a", "x", "SyntaxError: malformed flags in RegExp"},
        {"a", "gig", "SyntaxError: malformed flags in RegExp"},
        {"a", "G", "SyntaxError: malformed flags in RegExp"},
        {"(a", "", "SyntaxError: missing )"},
        {"a)", "", "SyntaxError: unmatched parentheses"},
        {"[a", "", "SyntaxError: missing terminating ] for character class"},
    };
    for (const auto& c : cases) {
        // The pending error is global state, so it is cleared before each row; otherwise an error
        // left by the row before could be taken for this one's.
        JS_ResetExceptionState();
        EXPECT_EQ(MakeRegExp(c.pattern, c.flags), nullptr) << c.pattern << " " << c.flags;
        EXPECT_EQ(Pending(), c.error) << c.pattern << " " << c.flags;
    }
}

TEST_F(RegExpObjectTest, ARegExpPatternIsCopiedAndTakesNoFlags) {
    ZNObjectBase* original = MakeRegExp("x(y)", "gm");
    Value copy;
    // Call is used directly because MakeRegExp takes its pattern as text and can't pass a RegExp
    // object.
    Call(JS_RegExp_Construct, nullptr, {Obj(original)}, copy);
    ASSERT_EQ(copy.v.Kind(), kKindObject);
    EXPECT_NE(copy.v.obj, original);
    EXPECT_EQ(ToText(copy.v.obj), "/x(y)/gm");
    EXPECT_EQ(Exec(copy.v.obj, "axy"), "[xy,y]");

    Value undefinedFlags;
    // An explicit undefined counts as no flags argument, so the copy keeps the original's "gm".
    Call(JS_RegExp_Construct, nullptr, {Obj(original), Undef()}, undefinedFlags);
    EXPECT_EQ(ToText(undefinedFlags.v.obj), "/x(y)/gm");

    Value refused;
    // A string in the flags place is refused when the pattern is a RegExp, unlike the undefined
    // above.
    Call(JS_RegExp_Construct, nullptr, {Obj(original), Str("")}, refused);
    EXPECT_NE(refused.v.Kind(), kKindObject);
    EXPECT_EQ(Pending(), "TypeError: flags is not undefined at RegExp construction");
}

TEST_F(RegExpObjectTest, AbsentAndNonTextArgumentsConvert) {
    Value empty;
    Call(JS_RegExp_Construct, nullptr, {}, empty);
    ASSERT_EQ(empty.v.Kind(), kKindObject);
    EXPECT_EQ(ToText(empty.v.obj), "//");
    // An empty pattern matches the empty text at offset 0. The one empty element spells "[]",
    // whereas a failed match would spell "null".
    EXPECT_EQ(Exec(empty.v.obj, "ab"), "[]");

    Value number;
    Call(JS_RegExp_Construct, nullptr, {Num(12)}, number);
    EXPECT_EQ(ToText(number.v.obj), "/12/");
    Value undefinedPattern;
    // An undefined pattern becomes the empty one; it is not converted to the text "undefined".
    Call(JS_RegExp_Construct, nullptr, {Undef(), Str("g")}, undefinedPattern);
    EXPECT_EQ(ToText(undefinedPattern.v.obj), "//g");
}

TEST_F(RegExpObjectTest, ExecGivesTheMatchWithItsIndexInputAndCaptures) {
    ZNObjectBase* re = MakeRegExp("b(c)");
    Value out;
    Call(JS_RegExp_exec, re, {Str("abcd")}, out);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    EXPECT_EQ(Spell(out.v), "[bc,c]");
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "index"), 1);
    EXPECT_EQ(jstest::GetText(out.v.obj, "input"), "abcd");
    EXPECT_EQ(Attributes(out.v.obj, "index"), static_cast<uint32_t>(kAttrAll));
    EXPECT_EQ(Attributes(out.v.obj, "input"), static_cast<uint32_t>(kAttrAll));
    // Element 0 is the whole match and element 1 the single group. The match covers offsets 1 and
    // 2 of "abcd", so the "lastIndex" checked next is 3, the offset just past it.
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "length"), 2);
    // Written also for a regexp that is not global.
    EXPECT_EQ(jstest::GetNumber(re, "lastIndex"), 3);
}

TEST_F(RegExpObjectTest, GlobalExecWalksFromLastIndexAndStartsOverAfterTheEnd) {
    ZNObjectBase* re = MakeRegExp("a", "g");
    const struct {
        const char* result;
        double index;
        double lastIndex;
    } steps[] = {{"[a]", 0, 1}, {"[a]", 1, 2}, {"null", -1, 0}, {"[a]", 0, 1}};
    // The same regexp is used throughout, so each row starts from the "lastIndex" the previous one
    // left. On "aa" the matches are at 0 and 1; the third call starts at 2, finds nothing and sets
    // "lastIndex" back to 0, and the fourth matches at 0 again.
    for (const auto& s : steps) {
        Value out;
        Call(JS_RegExp_exec, re, {Str("aa")}, out);
        EXPECT_EQ(Spell(out.v), s.result);
        // A null result has no "index", so the -1 in that row is a filler and is not compared.
        if (out.v.Kind() == kKindObject) {
            EXPECT_EQ(jstest::GetNumber(out.v.obj, "index"), s.index);
        }
        EXPECT_EQ(jstest::GetNumber(re, "lastIndex"), s.lastIndex);
    }
}

TEST_F(RegExpObjectTest, ExecOutsideTheTextFindsNothing) {
    ZNObjectBase* re = MakeRegExp("a", "g");
    // The text has two bytes, so -1 lies before it, and 3 and 100 lie past its end. "lastIndex" is
    // set anew each time because the failed exec resets it to 0.
    for (double start : {-1.0, 3.0, 100.0}) {
        jstest::PutCell(re, "lastIndex", Num(start), kAttrWritable);
        EXPECT_EQ(Exec(re, "aa"), "null") << start;
        EXPECT_EQ(jstest::GetNumber(re, "lastIndex"), 0) << start;
    }
    // A non-global regexp ignores "lastIndex".
    ZNObjectBase* plain = MakeRegExp("a");
    jstest::PutCell(plain, "lastIndex", Num(100), kAttrWritable);
    EXPECT_EQ(Exec(plain, "ba"), "[a]");
}

TEST_F(RegExpObjectTest, TestAnswersWithoutTouchingLastIndex) {
    ZNObjectBase* re = MakeRegExp("b", "g");
    // Repeating the call matters: if test moved "lastIndex" to 2 after the first match, the second
    // call would search only "c" and answer false.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Test(re, "abc"));
        EXPECT_EQ(jstest::GetNumber(re, "lastIndex"), 0);
    }
    // A global regexp's test still starts at "lastIndex": from 2 only "c" is left, so "b" isn't
    // found. Unlike exec, the failure leaves the value at 2.
    jstest::PutCell(re, "lastIndex", Num(2), kAttrWritable);
    EXPECT_FALSE(Test(re, "abc"));
    EXPECT_EQ(jstest::GetNumber(re, "lastIndex"), 2);
    EXPECT_FALSE(Test(MakeRegExp("z"), "abc"));
}

// PCRE's match count reaches only up to the highest group that took part. In "(a)|(b)" on "b" that
// is group 2, so the unused group 1 lies below it and is empty: "[b,,b]". In "(a)|b" no group took
// part, so group 1 lies above the last one and is undefined: "[b,u]".
TEST_F(RegExpObjectTest, GroupsThatTookNoPartAreEmptyBelowTheLastAndUndefinedAbove) {
    const struct {
        const char* pattern;
        const char* subject;
        const char* result;
    } cases[] = {
        {"(a)|(b)", "b", "[b,,b]"},
        {"(a)|b", "b", "[b,u]"},
        {"(x)?(y)?(z)", "z", "[z,,,z]"},
        {"(x)?(y)?z", "z", "[z,u,u]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Exec(MakeRegExp(c.pattern), c.subject), c.result) << c.pattern;
}

// The subject's \xC3\xA9 is one character in UTF-8 but two bytes. The dot therefore returns the
// first byte alone, and a "z" after the pair has index 2 and leaves "lastIndex" at 3.
TEST_F(RegExpObjectTest, PositionsCountBytesAndDotMatchesOneByte) {
    Value out;
    Call(JS_RegExp_exec, MakeRegExp("."), {Str("\xC3\xA9")}, out);
    EXPECT_EQ(Spell(out.v), "[\xC3]");
    Value z;
    Call(JS_RegExp_exec, MakeRegExp("z"), {Str("\xC3\xA9z")}, z);
    EXPECT_EQ(jstest::GetNumber(z.v.obj, "index"), 2);
    ZNObjectBase* global = MakeRegExp("z", "g");
    Exec(global, "\xC3\xA9z");
    EXPECT_EQ(jstest::GetNumber(global, "lastIndex"), 3);
}

// PCRE needs three ints of offset space for the whole match and for each group, here 41 * 3 = 123.
// With less room pcre_exec reports 0 instead of the count of groups, so both exec and test are
// tried on a pattern this large.
TEST_F(RegExpObjectTest, ManyGroupsAreAllReported) {
    std::string pattern;
    std::string subject;
    std::string expected = "[";
    std::string groups;
    for (int i = 0; i < 40; ++i) {
        // The letters wrap after "z", so group 27 captures "a" again.
        const char letter = static_cast<char>('a' + i % 26);
        pattern += std::string("(") + letter + ")";
        subject += letter;
        groups += std::string(",") + letter;
    }
    expected += subject + groups + "]";
    EXPECT_EQ(Exec(MakeRegExp(pattern.c_str()), subject), expected);
    EXPECT_TRUE(Test(MakeRegExp(pattern.c_str()), subject));
}

TEST_F(RegExpObjectTest, MethodsOnOtherObjectsRaiseTypeError) {
    ZNObjectBase* plain = jstest::NewObject();
    Keep(plain);
    for (BuiltinRoutine method : {JS_RegExp_exec, JS_RegExp_test, JS_RegExp_toString}) {
        // Two kinds of wrong receiver: an object of another class, and no object at all.
        for (ZNObjectBase* self : {plain, static_cast<ZNObjectBase*>(nullptr)}) {
            JS_ResetExceptionState();
            Value out;
            Call(method, self, {Str("a")}, out);
            EXPECT_EQ(Pending(), "TypeError: NoMessage");
            // Call set the result to undefined beforehand, so this shows that the raising routine
            // left no other value there.
            EXPECT_EQ(out.v.Kind(), kKindUndefined);
        }
    }
}

// The prototype has the class "RegExp" and so gets past the check that stops other objects, but it
// holds no compiled pattern. The failure comes from the matcher instead, as a RangeError and not a
// TypeError.
TEST_F(RegExpObjectTest, ThePrototypeHasNoPatternAndMeetsTheNullError) {
    for (BuiltinRoutine method : {JS_RegExp_exec, JS_RegExp_test}) {
        JS_ResetExceptionState();
        Value out;
        Call(method, JS_RegExpPrototype, {Str("a")}, out);
        EXPECT_EQ(Pending(), "RangeError: PCRE_ERROR_NULL error");
    }
    // Resetting the exception state doesn't clear the console, so the lines of both calls have
    // piled up.
    EXPECT_EQ(DebugText(), "PCRE_ERROR_NULL error\nPCRE_ERROR_NULL error\n");
    // toString runs no match, so it works without a compiled pattern.
    EXPECT_EQ(ToText(JS_RegExpPrototype), "//");
}

TEST_F(RegExpObjectTest, TheMatcherRunsWithItsLimits) {
    ZNObjectBase* re = MakeRegExp("a");
    // The regexp's second aux slot holds the pcre_extra block that is checked here.
    const auto* extra = static_cast<const pcre_extra*>(re->aux[1]);
    ASSERT_NE(extra, nullptr);
    // PCRE reads each limit field only when its flag bit is set; a limit without its flag would
    // have no effect.
    EXPECT_TRUE(extra->flags & PCRE_EXTRA_MATCH_LIMIT);
    EXPECT_TRUE(extra->flags & PCRE_EXTRA_MATCH_LIMIT_RECURSION);
    EXPECT_EQ(extra->match_limit, kRegExpMatchLimit);
    // With these null arguments and -999 twice, PCRE runs no match but returns the negated size of
    // one match frame, hence the minus sign.
    const int frame = -pcre_exec(nullptr, nullptr, nullptr, -999, -999, 0, nullptr, 0);
    ASSERT_GT(frame, 0);
    // The depth allowed is the stack budget divided by the frame size. For example, a budget of
    // 100000 bytes with frames of 500 would allow 200 levels. The size is asked from PCRE because
    // it depends on how the library was built.
    EXPECT_EQ(extra->match_limit_recursion, static_cast<unsigned long>(kRegExpStackBytes / frame));
    // Study data or not, every regexp has its limits.
    ZNObjectBase* studied = MakeRegExp("(abc|abd)x");
    EXPECT_EQ(static_cast<const pcre_extra*>(studied->aux[1])->match_limit, kRegExpMatchLimit);
}

namespace {

// Patterns that backtrack without end, or nest deeper than the native stack
// allows at the matcher's defaults.
struct Hostile {
    const char* pattern;
    std::string subject;
};
// In most rows a final character makes $ fail, so the matcher tries every way of dividing the run
// among the repeats. A run of n letters divides in 2^(n-1) ways: "aaa" in 4, and the 26 letters of
// the first row in 2^25, over 33 million. The last row is hostile by depth instead, with one more
// repeat of the group per letter.
std::vector<Hostile> HostileCases() {
    std::string words;
    // Since \s? may match nothing, a repeat can also end inside a word: "word" alone divides in 8
    // ways, and twelve of them multiply.
    for (int i = 0; i < 12; ++i) words += "word ";
    // Grows by two letters to exactly 1048576 and contains no "c", so "(a|b)*c" can't match.
    std::string ab;
    ab.reserve(1 << 20);
    while (ab.size() < (1u << 20)) ab += "ab";
    return {
        {"(a+)+$", std::string(26, 'a') + "!"},
        {"(a|aa)+$", std::string(40, 'a') + "!"},
        {"(x+x+)+$", std::string(30, 'x') + "!"},
        {"^(a|a?)+$", std::string(30, 'a') + "b"},
        {"^(\\w+\\s?)*$", words + "!"},
        {"(a|b)*c", ab},
    };
}

}  // namespace

TEST_F(RegExpObjectTest, HostilePatternsEndInTheLimitRangeError) {
    for (const Hostile& h : HostileCases()) {
        for (BuiltinRoutine method : {JS_RegExp_test, JS_RegExp_exec}) {
            JS_ResetExceptionState();
            // The console text grows over the whole test; the mark lets the check below look only
            // at what this call added.
            const size_t mark = DebugText().size();
            Value out;
            Call(method, MakeRegExp(h.pattern), {Str(h.subject.c_str())}, out);
            const std::string pending = Pending();
            // Which limit is reached first depends on the pattern and on PCRE's frame size, so
            // either one is accepted.
            EXPECT_TRUE(pending == "RangeError: PCRE_ERROR_MATCHLIMIT error" ||
                        pending == "RangeError: PCRE_ERROR_RECURSIONLIMIT error")
                << h.pattern << ": " << pending;
            // The console gets the same message as the error, without the type name and with a
            // newline: exactly one line per failed match.
            EXPECT_EQ(DebugText().substr(mark), pending.substr(std::string("RangeError: ").size()) + "\n") << h.pattern;
        }
    }
}

// Unlike the test above, this one demands the recursion limit: the nesting over a megabyte of text
// has to be stopped by depth, before the native stack runs out.
TEST_F(RegExpObjectTest, DeepNestingEndsInTheRecursionLimit) {
    std::string ab;
    while (ab.size() < (1u << 20)) ab += "ab";
    Value out;
    Call(JS_RegExp_test, MakeRegExp("(a|b)*c"), {Str(ab.c_str())}, out);
    EXPECT_EQ(Pending(), "RangeError: PCRE_ERROR_RECURSIONLIMIT error");
}

TEST_F(RegExpObjectTest, CollectedRegExpsGiveBackTheirPatternsAndKeptOnesStillMatch) {
    ZNObjectBase* kept = MakeRegExp("k(e)pt", "g");
    for (int i = 0; i < 50; ++i) {
        Value dropped;
        // Constructed through Call because MakeRegExp would attach each regexp to the global
        // object and keep it alive. Here nothing refers to them once the loop is done.
        Call(JS_RegExp_Construct, nullptr, {Str("(dropped)+x"), Str("i")}, dropped);
        ASSERT_EQ(dropped.v.Kind(), kKindObject);
    }
    const int32_t before = GC_LiveCount();
    Collect();
    // Only a drop is required, not an exact number, so the test doesn't depend on what else the
    // collector frees.
    EXPECT_LT(GC_LiveCount(), before);
    // The kept regexp is reachable from the global object. A match with its capture shows that its
    // compiled pattern outlived the collection.
    EXPECT_EQ(Exec(kept, "a kept"), "[kept,e]");
    // The prototype stays: new regexps still get it.
    ZNObjectBase* fresh = MakeRegExp("f");
    EXPECT_EQ(fresh->prototype, JS_RegExpPrototype);
    EXPECT_TRUE(JS_HasClass(JS_RegExpPrototype, "RegExp"));
}

}  // namespace regexp_object_test
