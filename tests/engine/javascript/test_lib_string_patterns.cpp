// String.prototype's match, replace, search and split, by string and by
// RegExp, on the bytes of the texts; replacement templates and functions;
// long texts and the matcher's errors.
#include <string>
#include <vector>

#include "tests/engine/javascript/StandInInterpreter.h"
#include "tests/engine/javascript/test_lib_regexp_support.h"

namespace string_patterns_test {

using namespace regexp_test;

// How a case gives its pattern argument.
struct Pattern {
    const char* source;
    const char* flags;  // null: the text itself, not a RegExp
};

class StringPatternsTest : public RegExpTest {
protected:
    // A null flags pointer selects the text itself, while empty flags still make a RegExp, so
    // {"b", nullptr} and {"b", ""} take different paths. The value is built anew for each call,
    // which keeps a lastIndex written by one case from reaching the next.
    ScriptValue PatternValue(const Pattern& p) {
        if (!p.flags) return Str(p.source);
        ZNObjectBase* re = MakeRegExp(p.source, p.flags);
        EXPECT_NE(re, nullptr) << p.source;
        return Obj(re);
    }
    // Calls the routine directly, outside the interpreter, and spells what is left in out. A
    // raised error does not show as such here: the result reads "undefined", and Pending() has to
    // be asked for the error itself.
    std::string Run(BuiltinRoutine method, const std::string& text, std::vector<ScriptValue> args) {
        Value out;
        Call(method, TextObject(text), std::move(args), out);
        return Spell(out.v);
    }
};

// ---------------------------------------------------------------------------
// split

TEST_F(StringPatternsTest, SplitByTextOrRegExp) {
    // Limits are taken modulo 2^32: 4294967297 becomes 1 and leaves [a], while 2147483648 stays a
    // large count and cuts nothing off. Captures go between the pieces and count against the
    // limit, so "a1b2c" by (\d) with limit 3 gives a, 1, b. A group that took no part adds an
    // empty piece, as in [a,,1,b].
    const struct {
        const char* text;
        Pattern separator;
        double limit;  // < -1: none given
        const char* result;
    } cases[] = {
        {"aXbX", {"X", nullptr}, -2, "[a,b,]"},
        {"ab", {"", nullptr}, -2, "[a,b]"},
        {"", {"", nullptr}, -2, "[]"},
        {"", {"x", nullptr}, -2, "[]"},
        {"abc", {"b", nullptr}, 1, "[a]"},
        {"abc", {"b", nullptr}, 0, "[]"},
        {"a,b,c", {",", nullptr}, 2, "[a,b]"},
        {"a,b,c", {",", nullptr}, 4294967296.0 + 1, "[a]"},
        {"a,b,c", {",", nullptr}, 2147483648.0, "[a,b,c]"},
        {"a--b--", {"--", nullptr}, -2, "[a,b,]"},
        {"abc", {"abcd", nullptr}, -2, "[abc]"},
        {"a1b2", {"(\\d)", "g"}, -2, "[a,1,b,2,]"},
        {"a1b2", {"\\d", ""}, -2, "[a,b,]"},
        {"", {"x", ""}, -2, "[]"},
        {"", {"x*", ""}, -2, "[]"},
        {"abc", {"x*", ""}, -2, "[a,b,c]"},
        {"abc", {"", ""}, -2, "[a,b,c]"},
        {"a1b2c", {"(\\d)", ""}, 3, "[a,1,b]"},
        {"a1b", {"(x)|(\\d)", ""}, -2, "[a,,1,b]"},
        {"A-b-C", {"-B-", "i"}, -2, "[A,C]"},
        {"abc", {"z", ""}, -2, "[abc]"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptValue> args{PatternValue(c.separator)};
        // Cases without a limit hold -2, which leaves the argument out of the call. A limit that
        // is passed but undefined is a different call, made in the next test.
        if (c.limit >= -1) args.push_back(Num(c.limit));
        EXPECT_EQ(Run(JS_String_split, c.text, std::move(args)), c.result)
            << c.text << " / " << c.separator.source << " / " << c.limit;
    }
}

TEST_F(StringPatternsTest, SplitWithoutASeparatorGivesTheWholeText) {
    EXPECT_EQ(Run(JS_String_split, "a,b", {}), "[a,b]");
    EXPECT_EQ(Run(JS_String_split, "a,b", {Undef()}), "[a,b]");
    // An undefined separator wins over the limit: 0 still gives the whole text here, whereas "abc"
    // split by "b" with limit 0 gives an empty Array.
    EXPECT_EQ(Run(JS_String_split, "a,b", {Undef(), Num(0)}), "[a,b]");
    EXPECT_EQ(Run(JS_String_split, "a,b", {Str(","), Undef()}), "[a,b]");
    // The empty text split by a text that is not in it is one empty piece.
    EXPECT_EQ(Run(JS_String_split, "", {Str("x")}), "[]");
    // An Array of one empty piece and an Array of none are both spelled [], so the length has to
    // tell them apart: 1 for a separator that is not found, 0 for the empty separator.
    Value out;
    Call(JS_String_split, TextObject(""), {Str("x")}, out);
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "length"), 1);
    Call(JS_String_split, TextObject(""), {Str("")}, out);
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "length"), 0);
}

TEST_F(StringPatternsTest, SplitPiecesAreBytes) {
    // The empty separator cuts between the bytes of a two-byte letter.
    Value out;
    Call(JS_String_split, TextObject("\xC3\xA9"), {Str("")}, out);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "length"), 2);
    EXPECT_EQ(Spell(out.v), "[\xC3,\xA9]");
    // As a RegExp the two bytes match together, so the letter is taken out whole and neither piece
    // keeps a stray byte of it.
    EXPECT_EQ(Run(JS_String_split, "x\xC3\xA9y", {Obj(MakeRegExp("\xC3\xA9"))}), "[x,y]");
}

TEST_F(StringPatternsTest, SplitHandlesLongTexts) {
    std::string text;
    // The text ends with the separator, so 100000 cuts leave 100001 pieces, the last one empty.
    // The "o" used as a RegExp below also occurs once per word and gives the same count, with "rd
    // " as its last piece.
    for (int i = 0; i < 100000; ++i) text += "word ";
    Value out;
    Call(JS_String_split, TextObject(text), {Str(" ")}, out);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "length"), 100001);
    Value byRegExp;
    Call(JS_String_split, TextObject(text), {Obj(MakeRegExp("o"))}, byRegExp);
    EXPECT_EQ(jstest::GetNumber(byRegExp.v.obj, "length"), 100001);
    const std::string whole(200000, 'q');
    EXPECT_EQ(Run(JS_String_split, whole, {Str(",")}), "[" + whole + "]");
}

// ---------------------------------------------------------------------------
// replace

TEST_F(StringPatternsTest, ReplaceExpandsTemplates) {
    // $` and $' refer to the original text: around the "b" of "abc" they are "a" and "c", which
    // gives a, a, c, c. Empty matches count too: a* on "baa" matches nothing at 0, "aa" at 1 and
    // nothing again at 3, hence -b--. For a text pattern $1 stays as written, while a RegExp with
    // one group turns $2 into nothing and $0 into the whole match.
    const struct {
        const char* text;
        Pattern pattern;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"aaa", {"a", "g"}, "[$&]", "[a][a][a]"},
        {"abc", {"x", "g"}, "y", "abc"},
        {"abc", {"b", nullptr}, "$`$'", "aacc"},
        {"abc", {"", nullptr}, "x", "xabc"},
        {"abc", {"x*", "g"}, "-", "-a-b-c-"},
        {"abc", {"z", nullptr}, "y", "abc"},
        {"abcb", {"b", nullptr}, "[$$|$&|$1|$x]", "a[$|b|$1|$x]cb"},
        {"abcb", {"b", ""}, "<$&>", "a<b>cb"},
        {"abcb", {"b", "g"}, "<$`|$'>", "a<a|cb>c<abc|>"},
        {"john smith", {"(\\w+)\\s(\\w+)", ""}, "$2, $1", "smith, john"},
        {"abc", {"(b)", ""}, "[$0|$1|$2|$$|$z|$]", "a[b|b||$|$z|$]c"},
        {"xay", {"(a)|(b)", ""}, "[$1$2]", "x[a]y"},
        {"AbA", {"a", "gi"}, "_", "_b_"},
        {"baa", {"a*", "g"}, "-", "-b--"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(JS_String_replace, c.text, {PatternValue(c.pattern), Str(c.replacement)}), c.result)
            << c.text << " / " << c.pattern.source << " / " << c.replacement;
    }
    // A final dollar sign stays (the text pattern).
    EXPECT_EQ(Run(JS_String_replace, "abc", {Str("b"), Str("x$")}), "ax$c");
}

TEST_F(StringPatternsTest, TwoDigitGroupNumbersNeedTenCaptures) {
    // Groups 1 to 10 all take part: $10 is group 10, $1 before a letter group 1.
    ZNObjectBase* ten = MakeRegExp("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)");
    // Each group holds one letter, so group 10 is "j". In $1x the x ends the number, which leaves
    // group 1 followed by a plain x, and $01 reads as group 1 as well.
    EXPECT_EQ(Run(JS_String_replace, "abcdefghij", {Obj(ten), Str("[$10|$1x|$01]")}), "[j|ax|a]");
    // Only groups up to 9 take part: $10 gives nothing.
    ZNObjectBase* nine = MakeRegExp("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)?");
    EXPECT_EQ(Run(JS_String_replace, "abcdefghi", {Obj(nine), Str("[$10|$9]")}), "[|i]");
    // Fewer than ten captures: one digit only.
    ZNObjectBase* two = MakeRegExp("(a)(b)");
    // With two groups the second digit is ordinary text: $10 is group 1 and then "0", $21 is group
    // 2 and then "1".
    EXPECT_EQ(Run(JS_String_replace, "ab", {Obj(two), Str("$10$21")}), "a0b1");
}

TEST_F(StringPatternsTest, ReplaceKeepsEveryMatchOfALongText) {
    const std::string text(5000, 'a');
    const std::string result = Run(JS_String_replace, text, {Obj(MakeRegExp("a", "g")), Str("bc")});
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += "bc";
    EXPECT_EQ(result, expected);
    // A long replacement and a long text around a text pattern.
    const std::string big(100000, 'x');
    EXPECT_EQ(Run(JS_String_replace, big + "k" + big, {Str("k"), Str(big.c_str())}), big + big + big);
}

TEST_F(StringPatternsTest, ReplaceWritesLastIndex) {
    ZNObjectBase* global = MakeRegExp("b", "g");
    // A search from 2 would miss the "b" at 1. The result axcx shows that a global replace begins
    // at 0 whatever lastIndex holds, and it leaves 0 behind.
    jstest::PutCell(global, "lastIndex", Num(2), kAttrWritable);
    EXPECT_EQ(Run(JS_String_replace, "abcb", {Obj(global), Str("x")}), "axcx");
    EXPECT_EQ(jstest::GetNumber(global, "lastIndex"), 0);
    ZNObjectBase* once = MakeRegExp("b");
    EXPECT_EQ(Run(JS_String_replace, "abcb", {Obj(once), Str("x")}), "axcb");
    // Without the g flag lastIndex is written too: the match covers byte 1, so its end, 2, is left
    // there.
    EXPECT_EQ(jstest::GetNumber(once, "lastIndex"), 2);
}

// What replacement functions were given.
struct ReplacerCall {
    ZNObjectBase* self;
    std::vector<std::string> args;
};
// A built-in routine is a plain function and cannot capture a test's state, so the records lie at
// namespace scope. The list must be cleared before a run whose result is compared, because its
// size also numbers the replacements.
std::vector<ReplacerCall> g_replacerCalls;

// Answers <1>, <2> and so on in the order of the calls, so the finished text shows which call
// filled which place. The arguments are stored as spelled text, which does not depend on the args
// array after the call.
void Replacer(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ReplacerCall call{JS_This(self), {}};
    for (int i = 0; i < argc; ++i) call.args.push_back(Spell(args[i]));
    g_replacerCalls.push_back(call);
    result.SetString(("<" + std::to_string(g_replacerCalls.size()) + ">").c_str());
}

int g_throwingCalls = 0;
void ThrowingReplacer(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    ++g_throwingCalls;
    JS_ThrowRangeError("from the replacer");
}

TEST_F(StringPatternsTest, ReplaceCallsAFunctionForEachMatch) {
    g_replacerCalls.clear();
    ScriptValue f = Obj(jstest::NativeFunction(Replacer, 0));
    Keep(f.obj);
    EXPECT_EQ(Run(JS_String_replace, "xaby", {Str("ab"), f}), "x<1>y");
    ASSERT_EQ(g_replacerCalls.size(), 1u);
    EXPECT_EQ(g_replacerCalls[0].self, m_global);
    EXPECT_EQ(g_replacerCalls[0].args, (std::vector<std::string>{"ab", "1", "xaby"}));

    g_replacerCalls.clear();
    // The literal is cut after \xA9 because the "a" that follows is a hexadecimal digit and would
    // be read into the escape. The first match starts at byte 2, behind the two-byte letter, and
    // the second at byte 5.
    EXPECT_EQ(Run(JS_String_replace, "\xC3\xA9" "a1-b2", {Obj(MakeRegExp("([a-z])(\\d)|(q)", "g")), f}),
              "\xC3\xA9<1>-<2>");
    ASSERT_EQ(g_replacerCalls.size(), 2u);
    // Captures up to the last that took part, the byte offset, the subject.
    EXPECT_EQ(g_replacerCalls[0].args, (std::vector<std::string>{"a1", "a", "1", "2", "\xC3\xA9" "a1-b2"}));
    EXPECT_EQ(g_replacerCalls[1].args, (std::vector<std::string>{"b2", "b", "2", "5", "\xC3\xA9" "a1-b2"}));
    EXPECT_EQ(g_replacerCalls[1].self, m_global);

    g_replacerCalls.clear();
    EXPECT_EQ(Run(JS_String_replace, "q", {Obj(MakeRegExp("([a-z])(\\d)|(q)", "g")), f}), "<1>");
    // Groups 1 and 2 took no part but group 3 did, so they hold their places as empty texts.
    // Without them "q" would arrive as the first capture instead of the third.
    EXPECT_EQ(g_replacerCalls[0].args, (std::vector<std::string>{"q", "", "", "q", "0", "q"}));
}

TEST_F(StringPatternsTest, AThrowingReplacementFunctionEndsTheCallAndReachesTheCatch) {
    standin::Interpreter vm;
    ScriptValue f = Obj(jstest::NativeFunction(ThrowingReplacer, 0));
    Keep(f.obj);
    ZNObjectBase* global = MakeRegExp("b", "g");
    for (bool byRegExp : {true, false}) {
        JS_ResetExceptionState();
        g_throwingCalls = 0;
        // Start values that neither step stores, so a step that did not run shows up in the
        // comparisons below.
        std::string result = "<not run>";
        std::string caught = "<nothing>";
        // TryHook names the catch block by its step index, so a step inserted before that block
        // means changing the 3 as well.
        CCode* code = vm.MakeCode({
            standin::TryHook(3, -1),  // 0
            standin::Do([&](standin::Run&) {  // 1
                Value out;
                Call(JS_String_replace, TextObject("abcb"), {byRegExp ? Obj(global) : Str("b"), f}, out);
                result = Spell(out.v);
            }),
            standin::Return(),  // 2
            standin::Do([&](standin::Run& r) {  // 3: the catch block
                ScriptValue thrown = r.Pop();
                caught = thrown.Kind() == kKindObject ? jstest::GetText(thrown.obj, "message") : "<no object>";
                thrown.Free();
            }),
            standin::FinishCatch(),  // 4
            standin::Return(),
        });
        Value out;
        out.Raw().SetUndefined();
        vm.Run(code, out.v);
        // The native step still finishes after the throw: replace hands it an undefined result,
        // and the catch block runs afterwards. The global pattern has two matches in "abcb", so a
        // single call shows that the first throw ends the replacing.
        EXPECT_EQ(result, "undefined");
        EXPECT_EQ(caught, "from the replacer");
        EXPECT_EQ(g_throwingCalls, 1);
        EXPECT_TRUE(jstest::g_fatal.empty());
    }
}

// ---------------------------------------------------------------------------
// match and search

TEST_F(StringPatternsTest, MatchAndSearch) {
    // Positions are byte offsets: "z" behind a two-byte letter is found at 2. A global x* on "abc"
    // matches nothing at 0, 1, 2 and 3, which is spelled as four empty elements. The text "[" is
    // compiled as a pattern and fails, so both methods leave undefined.
    const struct {
        const char* text;
        Pattern pattern;
        const char* match;
        const char* search;
    } cases[] = {
        {"aaa", {"a", "g"}, "[a,a,a]", "0"},
        {"abc", {"x", "g"}, "null", "-1"},
        {"abc", {"x", nullptr}, "null", "-1"},
        {"xyz", {"z", nullptr}, "[z]", "2"},
        {"\xC3\xA9z", {"z", nullptr}, "[z]", "2"},
        {"a1b22", {"\\d+", "g"}, "[1,22]", "1"},
        {"a1b22", {"(\\d)(\\d)?", ""}, "[1,1,u]", "1"},
        {"abc", {"x*", "g"}, "[,,,]", "0"},
        {"ABC", {"b", "i"}, "[B]", "1"},
        {"abc", {"[", nullptr}, "undefined", "undefined"},
    };
    for (const auto& c : cases) {
        JS_ResetExceptionState();
        EXPECT_EQ(Run(JS_String_match, c.text, {PatternValue(c.pattern)}), c.match) << c.text << " " << c.pattern.source;
        JS_ResetExceptionState();
        EXPECT_EQ(Run(JS_String_search, c.text, {PatternValue(c.pattern)}), c.search) << c.text << " " << c.pattern.source;
    }
    // A bad pattern text raises what the constructor raises.
    EXPECT_EQ(Pending(), "SyntaxError: missing terminating ] for character class");
}

TEST_F(StringPatternsTest, MatchOfAGlobalRegExpStartsAtZeroAndSearchIgnoresLastIndex) {
    ZNObjectBase* global = MakeRegExp("a", "g");
    jstest::PutCell(global, "lastIndex", Num(2), kAttrWritable);
    EXPECT_EQ(Run(JS_String_match, "aXa", {Obj(global)}), "[a,a]");
    EXPECT_EQ(jstest::GetNumber(global, "lastIndex"), 0);
    jstest::PutCell(global, "lastIndex", Num(2), kAttrWritable);
    // The stored 2 is neither used nor changed: the "a" at 0 is found, and the index reads 2
    // afterwards, while match has just set it to 0.
    EXPECT_EQ(Run(JS_String_search, "aXa", {Obj(global)}), "0");
    EXPECT_EQ(jstest::GetNumber(global, "lastIndex"), 2);
    // Without an argument both look for the empty pattern (undefined gives no pattern text).
    EXPECT_EQ(Run(JS_String_search, "abc", {}), "0");
    EXPECT_EQ(Run(JS_String_match, "abc", {}), "[]");
}

TEST_F(StringPatternsTest, MatchOfANonGlobalRegExpIsExec) {
    Value out;
    Call(JS_String_match, TextObject("abcd"), {Obj(MakeRegExp("b(c)"))}, out);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    EXPECT_EQ(Spell(out.v), "[bc,c]");
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "index"), 1);
    EXPECT_EQ(jstest::GetText(out.v.obj, "input"), "abcd");
}

TEST_F(StringPatternsTest, StringPrototypeCallsThemOnBoxedTexts) {
    const struct {
        const char* name;
        BuiltinRoutine routine;
    } methods[] = {{"match", JS_String_match}, {"replace", JS_String_replace}, {"search", JS_String_search},
                   {"split", JS_String_split}};
    ASSERT_NE(JS_StringPrototype, nullptr);
    for (const auto& m : methods) {
        Value method;
        JS_GetOwnProperty(JS_StringPrototype, method.Raw(), m.name);
        ASSERT_EQ(method.v.Kind(), kKindObject) << m.name;
        EXPECT_EQ(static_cast<CScriptRef*>(method.v.obj)->routine, m.routine) << m.name;
    }
    Value boxed;
    ScriptValue text = Str("a1b2");
    ASSERT_EQ(F_JS_ToObject(boxed.Raw(), text), ConversionStatus_Done);
    text.Free();
    Keep(boxed.v.obj);
    Value out;
    Call(JS_String_split, boxed.v.obj, {Obj(MakeRegExp("\\d"))}, out);
    EXPECT_EQ(Spell(out.v), "[a,b,]");
    Call(JS_String_replace, boxed.v.obj, {Obj(MakeRegExp("\\d", "g")), Str("<$&>")}, out);
    EXPECT_EQ(Spell(out.v), "a<1>b<2>");
}

// ---------------------------------------------------------------------------
// Errors

TEST_F(StringPatternsTest, MethodsWithoutATextSelfRaiseTypeError) {
    ZNObjectBase* noText = jstest::NewObject();
    noText->prototype = nullptr;  // no toString, no valueOf anywhere
    Keep(noText);
    for (BuiltinRoutine method : {JS_String_match, JS_String_replace, JS_String_search, JS_String_split}) {
        for (ZNObjectBase* self : {static_cast<ZNObjectBase*>(nullptr), noText}) {
            JS_ResetExceptionState();
            Value out;
            Call(method, self, {Str("a"), Str("b")}, out);
            EXPECT_EQ(Pending(), "TypeError: NoMessage");
            EXPECT_EQ(out.v.Kind(), kKindUndefined);
        }
    }
}

TEST_F(StringPatternsTest, HostilePatternsEndEveryMethodInTheLimitRangeError) {
    // The 26 letters can be shared out among the repeats of (a+)+ in 2^25 ways, and the "!" makes
    // the $ fail after each of them. That drives the matcher into its limit long before it could
    // answer "no match".
    std::string subject(26, 'a');
    subject += "!";
    struct Method {
        const char* name;
        BuiltinRoutine routine;
        bool replacement;  // replace takes a second argument
    };
    const Method methods[] = {
        {"match", JS_String_match, false},
        {"search", JS_String_search, false},
        {"replace", JS_String_replace, true},
        {"split", JS_String_split, false},
    };
    const std::string line = "PCRE_ERROR_MATCHLIMIT error";
    for (const Method& m : methods) {
        for (const char* flags : {"", "g"}) {
            JS_ResetExceptionState();
            // The debug text grows from one call to the next, so only the part added after this
            // mark is compared.
            const size_t mark = DebugText().size();
            Value out;
            std::vector<ScriptValue> args{Obj(MakeRegExp("(a+)+$", flags))};
            if (m.replacement) args.push_back(Str("x"));
            Call(m.routine, TextObject(subject), std::move(args), out);
            EXPECT_EQ(Pending(), "RangeError: " + line) << m.name << " " << flags;
            EXPECT_EQ(DebugText().substr(mark), line + "\n") << m.name << " " << flags;
            EXPECT_EQ(out.v.Kind(), kKindUndefined) << m.name;
        }
    }
    // A pattern made from the text argument is limited as well.
    JS_ResetExceptionState();
    EXPECT_EQ(Run(JS_String_match, subject, {Str("(a+)+$")}), "undefined");
    EXPECT_EQ(Pending(), "RangeError: PCRE_ERROR_MATCHLIMIT error");
}

TEST_F(StringPatternsTest, ThePrototypeAsPatternMeetsTheNullError) {
    JS_ResetExceptionState();
    Run(JS_String_search, "abc", {Obj(JS_RegExpPrototype)});
    EXPECT_EQ(Pending(), "RangeError: PCRE_ERROR_NULL error");
    JS_ResetExceptionState();
    Run(JS_String_replace, "abc", {Obj(JS_RegExpPrototype), Str("x")});
    EXPECT_EQ(Pending(), "RangeError: PCRE_ERROR_NULL error");
    // Compared from the very start of the debug text, one line for search and one for replace, so
    // nothing else may write to it earlier in this test.
    EXPECT_EQ(DebugText(), "PCRE_ERROR_NULL error\nPCRE_ERROR_NULL error\n");
}

}  // namespace string_patterns_test
