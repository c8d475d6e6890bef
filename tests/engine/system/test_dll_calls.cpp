// The external function table over a real native library copied into a
// scratch game folder: every call shape, argument conversion, shared and
// freed libraries, the definition limits and their messages, the game-folder
// rule for library paths, decorated names, the callback hand-over from a
// library thread, and the external_* built-ins.
#include "engine/system/DllCalls.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/runner/CommandLine.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/RunnerPaths.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

// Declared at global scope, because a declaration inside the namespace below would name a
// different function that nothing defines.
void Function_EventVariable_Init();

namespace test_dll_calls {

namespace fs = std::filesystem;

// The library the tests load, built beside this program.
std::string FixtureLibrary() {
    char exe[4096];
    // readlink adds no terminator, so one byte is kept back for it. On failure the empty path
    // makes the copy in SetUp fail with a message.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    exe[n] = '\0';
    return (fs::path(exe).parent_path() / "ext_fixture" / "libdll_fixture.so").string();
}

// dlopen, counting opens and closes. ELF toolchains read '@' in a symbol as
// a version, so a decorated name is looked up with "_at_" in its place.
class CountingLibraries final : public IDynamicLibraries {
public:
    void* Open(const char* path) override {
        // Recorded before the attempt, so a file that the loader refuses counts as opened too. A
        // path missing from the list never got as far as the loader.
        opened.emplace_back(path);
        return ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    }
    void* Symbol(void* handle, const char* name) override {
        std::string s(name);
        // Runs until no "@" is left, and the replacement contains none, so it ends. "_deco@12" is
        // looked up as "_deco_at_12".
        for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@')) s.replace(at, 1, "_at_");
        return ::dlsym(handle, s.c_str());
    }
    void Close(void* handle) override {
        ++closes;
        ::dlclose(handle);
    }
    const char* LastError() override { return ""; }

    std::vector<std::string> opened;
    int closes = 0;
};

// Gives each test a scratch game folder with its own copy of the library and a counting back-end.
// Define and Invoke wrap the table's two main calls, and AsReal and AsText read a result and free
// it.
class DllCallsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        ASSERT_TRUE(folder.Made());
        game = folder.Path() + "/game/";
        fs::create_directories(game + "ext");
        std::error_code error;
        fs::copy_file(FixtureLibrary(), game + "ext/libfixture.so", error);
        ASSERT_FALSE(error) << FixtureLibrary() << ": " << error.message();
        // The data file need not exist: only its path is set, and its folder becomes the game
        // folder.
        Runner_SetDataFilePath((game + "data.win").c_str());
        // The table is emptied before the back-end changes, here and in TearDown, so that a handle
        // is closed through the back-end that opened it.
        DLL_Reset();
        DLL_SetLibraries(&libs);
    }
    void TearDown() override {
        DLL_Reset();
        DLL_SetLibraries(nullptr);
        Runner_SetDataFilePath(nullptr);
        // Put back here because the setting is global and a test that stops early may leave it on.
        Runner_Settings().externalCallsOff = false;
        QuietErrorsTest::TearDown();
    }

    int32_t Define(const char* function, int32_t n, std::initializer_list<bool> texts = {}, bool returnsText = false,
                   const char* library = "ext/libfixture.so") {
        // Sixteen slots, so `texts` may list at most sixteen kinds; those not listed are reals.
        // The count is passed on separately and may be larger, as in the case with 17, which must
        // be refused.
        bool kinds[16] = {};
        int i = 0;
        for (bool t : texts) kinds[i++] = t;
        return DLL_Define(library, function, 0, n, kinds, returnsText);
    }
    // Calls with the arguments; the result is the caller's to free.
    static ScriptValue Invoke(int32_t id, std::vector<ScriptValue> args) {
        ScriptValue result{};
        result.SetUndefined();
        DLL_Call(id, static_cast<int>(args.size()), args.data(), result);
        // The arguments are freed right after the call, so a string value passed in must not be
        // used again by the test.
        for (ScriptValue& v : args) v.Free();
        return result;
    }
    static ScriptValue Real(double d) {
        ScriptValue v{};
        v.SetReal(d);
        return v;
    }
    static ScriptValue Text(const char* s) {
        ScriptValue v{};
        v.kind = kKindUndefined;
        v.SetString(s);
        return v;
    }
    static double AsReal(ScriptValue r) {
        // A result that is not a real becomes NaN, which equals nothing, so the check fails
        // instead of passing by chance.
        const double d = r.Kind() == kKindReal ? r.real : std::nan("");
        r.Free();
        return d;
    }
    static std::string AsText(ScriptValue r) {
        // The kind is looked at before the text, and a result of another kind gives a marker that
        // no expected list matches.
        std::string s = r.Kind() == kKindString && r.GetStringText() ? r.GetStringText() : "<not a string>";
        r.Free();
        return s;
    }

    filetest::TempFolder folder{"dll_calls"};
    std::string game;
    CountingLibraries libs;
    runnertest::ConsoleCapture consoles;
};

// Every shape: 0-4 arguments in every real/text pattern and 5-16 reals, each
// with both result kinds; the library reports exactly what it received.
TEST_F(DllCallsTest, EveryCallShapePassesItsArgumentsInOrder) {
    struct Shape {
        std::string name;
        std::vector<bool> texts;
    };
    std::vector<Shape> shapes;
    // Bit i of the mask makes argument i a text, and the name is built to match: two arguments
    // with mask 2 give "mrs", a real and then a text.
    for (int n = 0; n <= 4; ++n)
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            Shape s{"m", {}};
            for (int i = 0; i < n; ++i) {
                const bool text = (mask >> i) & 1u;
                s.name += text ? 's' : 'r';
                s.texts.push_back(text);
            }
            shapes.push_back(s);
        }
    for (int n = 5; n <= 16; ++n) shapes.push_back({"r" + std::to_string(n), std::vector<bool>(n, false)});
    // 1 + 2 + 4 + 8 + 16 patterns for zero to four arguments, and one shape for each count from 5
    // to 16.
    ASSERT_EQ(shapes.size(), 31u + 12u);

    for (const Shape& shape : shapes) {
        const int n = static_cast<int>(shape.texts.size());
        bool kinds[16] = {};
        for (int i = 0; i < n; ++i) kinds[i] = shape.texts[i];
        for (bool returnsText : {false, true}) {
            const std::string function = shape.name + (returnsText ? "_s" : "_r");
            SCOPED_TRACE(function);
            const int32_t id = DLL_Define("ext/libfixture.so", function.c_str(), 0, n, kinds, returnsText);
            ASSERT_GE(id, 0);
            std::vector<ScriptValue> args;
            double fold = 0.0;
            std::string list = "[";
            for (int i = 0; i < n; ++i) {
                // Every argument gets a different value: 1.25, 102.5, 3.75, 105 and so on, so a
                // swapped or repeated one shows.
                const double value = 1.25 * (i + 1) + (i % 2 ? 100.0 : 0.0);
                char piece[64];
                std::snprintf(piece, sizeof piece, "%g", value);
                if (shape.texts[i]) {
                    args.push_back(Text(piece));
                    list += std::string(i ? "," : "") + "'" + piece + "'";
                } else {
                    args.push_back(Real(value));
                    list += std::string(i ? "," : "") + piece;
                }
                // Each value is weighted by its place, so the order counts and not just the sum:
                // 1.25 and 102.5 give 206.25, but swapped they would give 105. A text counts with
                // the number it spells.
                fold += (i + 1) * value;
            }
            list += "]";
            ScriptValue r = Invoke(id, std::move(args));
            if (returnsText) EXPECT_EQ(AsText(r), list);
            else EXPECT_DOUBLE_EQ(AsReal(r), fold);
        }
    }
    // 43 shapes with two result kinds make 86 definitions, and all of them share one handle.
    EXPECT_EQ(libs.opened.size(), 1u);  // one library, loaded once
}

TEST_F(DllCallsTest, ArgumentsConvertByTheirKind) {
    const int32_t reals = Define("mrrrr_s", 4, {}, true);
    const int32_t texts = Define("mssss_s", 4, {true, true, true, true}, true);
    ASSERT_GE(reals, 0);
    ASSERT_GE(texts, 0);
    ScriptValue i32{}, i64{}, yes{};
    i32.SetInt32(-7);
    // Two to the power 40 is 1099511627776, beyond 32 bits; it appears as 1.09951e+12 because the
    // library prints few digits, not because the value was cut.
    i64.SetInt64(int64_t{1} << 40);
    yes.SetBool(true);
    // Integers and booleans read as reals; a text in a real place gives 0.
    EXPECT_EQ(AsText(Invoke(reals, {i32, i64, yes, Text("12")})), "[-7,1.09951e+12,1,0]");
    // Texts pass their text, a ptr value its pointer, numbers a null pointer.
    static const char kRaw[] = "raw";
    ScriptValue ptr{};
    ptr.SetPtr(const_cast<char*>(kRaw));
    // An empty text arrives as a pointer to "", unlike the real, which arrives as null.
    EXPECT_EQ(AsText(Invoke(texts, {Text("a"), ptr, Real(3), Text("")})), "['a','raw',null,'']");
}

TEST_F(DllCallsTest, ANullTextResultIsTheEmptyText) {
    const int32_t id = Define("null_text", 0, {}, true);
    ASSERT_GE(id, 0);
    EXPECT_EQ(AsText(Invoke(id, {})), "");
}

TEST_F(DllCallsTest, CallsThatCannotBeMadeGiveRealZero) {
    const int32_t id = Define("add2", 2);
    ASSERT_EQ(id, 0);
    // The successful call comes first, so the zeros below cannot be blamed on the definition.
    EXPECT_EQ(AsReal(Invoke(id, {Real(2), Real(3)})), 5.0);
    EXPECT_EQ(AsReal(Invoke(id, {Real(2)})), 0.0);                     // wrong count
    EXPECT_EQ(AsReal(Invoke(id, {Real(2), Real(3), Real(4)})), 0.0);  // wrong count
    // A negative id, the first one past the end, and one far beyond it.
    for (int32_t unknown : {-1, 1, 1000}) EXPECT_EQ(AsReal(Invoke(unknown, {Real(2), Real(3)})), 0.0) << unknown;
    // The setting is looked at on each call and not at definition, so turning it off again makes
    // the same id work without defining it anew.
    Runner_Settings().externalCallsOff = true;  // -ext
    EXPECT_EQ(AsReal(Invoke(id, {Real(2), Real(3)})), 0.0);
    Runner_Settings().externalCallsOff = false;
    EXPECT_EQ(AsReal(Invoke(id, {Real(2), Real(3)})), 5.0);
    EXPECT_EQ(consoles.debug.text, "");  // no message for any of these
}

TEST_F(DllCallsTest, FunctionsOfOneLibraryShareItsHandleUntilItIsFreed) {
    const int32_t add = Define("add2", 2);
    const int32_t sub = Define("sub2", 2, {}, false, (game + "ext/libfixture.so").c_str());  // same file, absolute
    ASSERT_GE(add, 0);
    ASSERT_EQ(sub, add + 1);
    ASSERT_EQ(libs.opened.size(), 1u);
    // The library is opened by its resolved path, which is why the relative and the absolute
    // spelling find the same handle.
    EXPECT_EQ(libs.opened[0], fs::canonical(game + "ext/libfixture.so").string());
    EXPECT_EQ(AsReal(Invoke(sub, {Real(9), Real(4)})), 5.0);

    // Frees by path and not by id: the one close detaches both functions, whose ids then give 0.
    DLL_Free("ext/libfixture.so");
    EXPECT_EQ(libs.closes, 1);
    EXPECT_EQ(AsReal(Invoke(add, {Real(2), Real(3)})), 0.0);
    EXPECT_EQ(AsReal(Invoke(sub, {Real(9), Real(4)})), 0.0);
    DLL_Free("ext/libfixture.so");  // nothing left to free
    EXPECT_EQ(libs.closes, 1);

    // Defining again loads it again under a new id; the old ids stay detached.
    const int32_t again = Define("add2", 2);
    // Ids are not handed out again after a free; otherwise an old id held by a script would call
    // the new function.
    EXPECT_EQ(again, sub + 1);
    EXPECT_EQ(libs.opened.size(), 2u);
    EXPECT_EQ(AsReal(Invoke(again, {Real(2), Real(3)})), 5.0);
    EXPECT_EQ(AsReal(Invoke(add, {Real(2), Real(3)})), 0.0);
    DLL_Reset();
    // The second close belongs to the library loaded again; the one freed earlier is not closed
    // twice.
    EXPECT_EQ(libs.closes, 2);
    EXPECT_EQ(DLL_Count(), 0);
}

TEST_F(DllCallsTest, DefinitionLimitsAreRefusedBeforeAnyLoad) {
    struct Case {
        const char* function;
        int32_t n;
        std::initializer_list<bool> texts;
        const char* message;
    };
    // Too many parameters is reported first, whatever their kinds. Above four, a single text is
    // enough for a refusal, be it the last of five or the first of sixteen.
    const Case cases[] = {
        {"r16_r", 17, {}, "ERROR :: DLL_Define :: function r16_r has too many parameters (limit 16) - has 17\n"},
        {"r5_r", 5, {false, false, false, false, true},
         "ERROR :: DLL_Define :: function r5_r has more than 4 parameters and they are not all numbers\n"},
        {"r16_r", 16, {true}, "ERROR :: DLL_Define :: function r16_r has more than 4 parameters and they are not all numbers\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        consoles.debug.text.clear();
        EXPECT_EQ(Define(c.function, c.n, c.texts), -1);
        EXPECT_EQ(consoles.debug.text, c.message);
    }
    // The limits are checked before the library is looked at, so a refused definition leaves
    // neither a handle nor a record.
    EXPECT_TRUE(libs.opened.empty());
    EXPECT_EQ(DLL_Count(), 0);
    // Sixteen reals and four texts are within the limits.
    EXPECT_GE(Define("r16_r", 16), 0);
    EXPECT_GE(Define("mssss_r", 4, {true, true, true, true}), 0);
}

TEST_F(DllCallsTest, LibrariesLoadOnlyFromInsideTheGameFolder) {
    // This copy lies beside the game folder, and a link inside the folder points to it. A rule
    // that looked only at the spelling of the path would accept that link.
    const std::string outside = folder.Path() + "/libout.so";
    fs::copy_file(FixtureLibrary(), outside);
    fs::create_symlink(outside, game + "ext/liblink.so");
    // The opposite case: a link whose target lies inside the folder. It resolves to the file
    // already loaded, so it adds no second open.
    fs::create_symlink(game + "ext/libfixture.so", game + "libinside.so");
    struct Case {
        std::string library;
        int32_t code;  // 0: loads
    };
    const Case cases[] = {
        {"ext/libfixture.so", 0},
        {game + "ext/libfixture.so", 0},
        {"ext/../ext/libfixture.so", 0},
        {"libinside.so", 0},  // a link that stays inside
        {"../libout.so", DLL_ErrorOutsideGameFolder},
        {outside, DLL_ErrorOutsideGameFolder},
        {"ext/liblink.so", DLL_ErrorOutsideGameFolder},
        {"ext/missing.so", DLL_ErrorOpenFailed},
        {"libc.so.6", DLL_ErrorOpenFailed},  // never the loader's search path
        {"ext", DLL_ErrorOpenFailed},        // a folder is no library
    };
    // The definitions pile up over the cases, so the four accepted spellings end up sharing a
    // single load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        consoles.debug.text.clear();
        const int32_t id = Define("add2", 2, {}, false, c.library.c_str());
        if (c.code == 0) {
            EXPECT_GE(id, 0);
            EXPECT_EQ(consoles.debug.text, "");
        } else {
            // The error code tells a path that leads out of the folder from one that could not be
            // opened; the definition fails with -1 either way.
            EXPECT_EQ(id, -1);
            EXPECT_EQ(consoles.debug.text, "LoadLibraryA failed with error code " + std::to_string(c.code) + "\n");
        }
    }
    ASSERT_EQ(libs.opened.size(), 2u);  // the folder's library (every spelling), then "ext" (refused by the loader)
    EXPECT_EQ(libs.opened[0], fs::canonical(game + "ext/libfixture.so").string());
    EXPECT_EQ(libs.opened[1], fs::canonical(game + "ext").string());

    // Without a game folder nothing loads.
    Runner_SetDataFilePath(nullptr);
    EXPECT_EQ(Define("add2", 2), -1);
    // Without a back-end neither.
    Runner_SetDataFilePath((game + "data.win").c_str());
    // Reset while the counting back-end is still set, so that it closes its own handle before it
    // is taken away.
    DLL_Reset();
    DLL_SetLibraries(nullptr);
    consoles.debug.text.clear();
    EXPECT_EQ(Define("add2", 2), -1);
    EXPECT_EQ(consoles.debug.text, "LoadLibraryA failed with error code " + std::to_string(DLL_ErrorOpenFailed) + "\n");
}

TEST_F(DllCallsTest, AMissingFunctionLeavesNoRecordAndNoLoadedLibrary) {
    EXPECT_EQ(Define("no_such_function", 0), -1);
    EXPECT_EQ(DLL_Count(), 0);
    EXPECT_EQ(libs.opened.size(), 1u);
    // The library had to be loaded to look for the name. With no other function using it, it is
    // closed again at once.
    EXPECT_EQ(libs.closes, 1);
    // With the library already in use, the failure keeps it loaded.
    ASSERT_EQ(Define("add2", 2), 0);
    EXPECT_EQ(Define("no_such_function", 0), -1);
    EXPECT_EQ(libs.closes, 1);
    // The second function gets id 1: the two failed definitions used up no id.
    EXPECT_EQ(Define("sub2", 2), 1);  // ids are never skipped
}

// The number in a decorated name is the total size of the arguments, 8 bytes for a real and 4 for
// a text. Two reals would ask for "_deco@16", which is not found, so the kinds given in the
// definition decide whether the entry is found.
TEST_F(DllCallsTest, AnEntryFoundOnlyUnderItsDecoratedNameIsCalled) {
    // One real (8 bytes) and one text (4 bytes): "_deco@12".
    const int32_t id = Define("deco", 2, {false, true});
    ASSERT_GE(id, 0);
    EXPECT_TRUE(DLL_IsDecorated(id));
    EXPECT_EQ(AsReal(Invoke(id, {Real(2), Text("3")})), 203.0);
    // Counted differently, the decorated name is another one.
    EXPECT_EQ(Define("deco", 2), -1);
    const int32_t plain = Define("add2", 2);
    EXPECT_FALSE(DLL_IsDecorated(plain));
}

TEST_F(DllCallsTest, RegisterCallbacksHandsOverOperationsALibraryThreadMayCall) {
    const int32_t count = Define("registered_count", 0);
    ASSERT_GE(count, 0);
    EXPECT_EQ(AsReal(Invoke(count, {})), 0.0);
    ASSERT_GE(Define("fixture_RegisterCallbacks", 0), 0);  // called once, right at definition
    // The count went from 0 to 1 without any Invoke of the function just defined.
    EXPECT_EQ(AsReal(Invoke(count, {})), 1.0);

    const int32_t before = Async_RequestCount();
    const int32_t post = Define("post_from_thread", 1);
    ASSERT_GE(post, 0);
    // The library returns the id of the map it made. The event must already be queued by then,
    // because the count is checked straight after the call.
    const double map = AsReal(Invoke(post, {Real(70)}));
    ASSERT_GE(map, 0.0);
    EXPECT_EQ(Async_RequestCount(), before + 1);
    CDS_HashMap* m = DsMap_Get(static_cast<int32_t>(map));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Size(), 4);
    Async_FreeRequests();  // the undelivered event takes its map along
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(map)), nullptr);
}

// ---------------------------------------------------------------------------
// The built-ins

class ExternalBuiltinsTest : public DllCallsTest {
protected:
    // The base comes first, since the built-ins need its folder and back-end. sandboxMode has to
    // be off before the registration, which leaves the external built-ins out when it is on.
    void SetUp() override {
        DllCallsTest::SetUp();
        Function_FreeTable();
        Runner_Settings().sandboxMode = false;
        Function_EventVariable_Init();
        Function_External_Init();
    }
    void TearDown() override {
        Function_FreeTable();
        DllCallsTest::TearDown();
    }
    std::string LastError() const {
        const char* t = error_last.GetStringText();
        // The text counts only while an error is flagged, so a call without one gives "".
        return error_occurred && t ? t : "";
    }
    double Run(const char* name, const std::vector<builtincall::Arg>& args) {
        // Cleared before each call, so LastError speaks of this call and not of an earlier one.
        Error_ResetState();
        return builtincall::Real(name, args);
    }
};

TEST_F(ExternalBuiltinsTest, DefineChecksItsArgumentsWithTheirMessages) {
    const std::string lib = "ext/libfixture.so";
    struct Case {
        std::vector<builtincall::Arg> args;
        const char* error;
    };
    // The arguments are the library, the name, a number, the result kind, the count, and then one
    // kind per argument, so five plus the count in all. A count of 2147483647 must be refused
    // without adding five to it in 32 bits, which would overflow. A kind of 2 is treated as a text
    // like 1.
    const std::vector<Case> cases = {
        {{lib, "add2", 0, 0}, "Wrong number of arguments to external_define()"},
        {{lib, "add2", 0, 0, 2, 0}, "Wrong number of arguments to external_define()"},
        {{lib, "add2", 0, 0, 1, 0, 0}, "Wrong number of arguments to external_define()"},
        {{lib, "add2", 0, 0, 2147483647}, "Wrong number of arguments to external_define()"},
        {{lib, "add2", 0, 0, -1}, "Wrong number of arguments to external_define()"},
        {{lib, "r16_r", 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "DLL functions can have at most 16 arguments"},
        {{lib, "r5_r", 0, 0, 5, 0, 0, 1, 0, 0}, "DLL functions with more than 4 arguments cannot have string arguments"},
        {{lib, "r5_r", 0, 0, 5, 0, 0, 2, 0, 0}, "DLL functions with more than 4 arguments cannot have string arguments"},
        {{lib, "missing", 0, 0, 0}, "Error defining an external function."},
        {{"../elsewhere.so", "add2", 0, 0, 2, 0, 0}, "Error defining an external function."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A failed definition both returns -1 and reports an error, and a script may rely on
        // either.
        EXPECT_EQ(Run("external_define", c.args), -1.0);
        EXPECT_NE(LastError().find(c.error), std::string::npos) << LastError();
    }
    EXPECT_EQ(libs.opened.size(), 1u);  // only the "missing" case reached the library
    EXPECT_EQ(DLL_Count(), 0);

    // Result kind 1 asks for a text; the two argument kinds are a real and a text, which fits
    // "mrs_s". It gets id 0, as the failed cases took none.
    const double id = Run("external_define", {lib, "mrs_s", 0, 1, 2, 0, 1});
    EXPECT_EQ(id, 0.0);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(builtincall::Text("external_call", {id, 1.5, "x"}), "[1.5,'x']");
}

TEST_F(ExternalBuiltinsTest, FixedFormsDefineTheirShapes) {
    const std::string lib = "ext/libfixture.so";
    // The short forms take no count: after the name come the result kind and one kind per
    // argument. From five arguments on, only the result kind is given, since all of them must be
    // reals.
    const double d0 = Run("external_define0", {lib, "m_s", 1});
    const double d1 = Run("external_define1", {lib, "ms_r", 1, 0});
    const double d2 = Run("external_define2", {lib, "mrs_s", 0, 1, 1});
    const double d3 = Run("external_define3", {lib, "msrs_s", 1, 0, 1, 1});
    const double d4 = Run("external_define4", {lib, "mrrrr_r", 0, 0, 0, 0, 0});
    const double d5 = Run("external_define5", {lib, "r5_r", 0});
    const double d8 = Run("external_define8", {lib, "r8_s", 1});
    EXPECT_EQ((std::vector<double>{d0, d1, d2, d3, d4, d5, d8}), (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(builtincall::Text("external_call0", {d0}), "[]");
    // The text "2.5" is the only argument, so the weighted sum is 1 * 2.5.
    EXPECT_EQ(Run("external_call1", {d1, "2.5"}), 2.5);
    EXPECT_EQ(builtincall::Text("external_call2", {d2, 1, "b"}), "[1,'b']");
    EXPECT_EQ(builtincall::Text("external_call3", {d3, "a", 2, "c"}), "['a',2,'c']");
    // Ones in every place make the weighted sum 1 + 2 + 3 + 4 = 10, and 15 with five arguments.
    EXPECT_EQ(Run("external_call4", {d4, 1, 1, 1, 1}), 10.0);
    EXPECT_EQ(Run("external_call5", {d5, 1, 1, 1, 1, 1}), 15.0);
    EXPECT_EQ(builtincall::Text("external_call8", {d8, 1, 2, 3, 4, 5, 6, 7, 8}), "[1,2,3,4,5,6,7,8]");
    // A fixed call of the wrong count gives 0.
    EXPECT_EQ(Run("external_call2", {d4, 1, 1}), 0.0);
    // The short forms fail like the general one, with -1 and the same message.
    EXPECT_EQ(Run("external_define1", {lib, "missing", 0, 0}), -1.0);
    EXPECT_EQ(LastError().find("Error defining an external function.") != std::string::npos, true);
}

TEST_F(ExternalBuiltinsTest, CallAndFreeThroughTheBuiltins) {
    const std::string lib = "ext/libfixture.so";
    const double add = Run("external_define", {lib, "add2", 0, 0, 2, 0, 0});
    const double sub = Run("external_define2", {lib, "sub2", 0, 0, 0});
    ASSERT_EQ(add, 0.0);
    ASSERT_EQ(sub, 1.0);
    // The built-in answers -1 for the id that a failed definition returns, where DLL_Call itself
    // gives 0.
    EXPECT_EQ(Run("external_call", {-1, 2, 3}), -1.0);
    EXPECT_EQ(Run("external_call", {add, 2, 3}), 5.0);
    EXPECT_EQ(Run("external_call", {add, 2}), 0.0);
    std::vector<builtincall::Arg> many = {add};
    // Seventeen arguments are more than any function can have, so the call has to give 0 without
    // passing them on.
    for (int i = 0; i < 17; ++i) many.emplace_back(1);
    EXPECT_EQ(Run("external_call", many), 0.0);
    Runner_Settings().externalCallsOff = true;
    EXPECT_EQ(Run("external_call2", {sub, 9, 4}), 0.0);
    Runner_Settings().externalCallsOff = false;
    EXPECT_EQ(Run("external_call2", {sub, 9, 4}), 5.0);
    // Freeing by the path used in the definitions detaches both functions with one close.
    builtincall::Call("external_free", {lib}).Free();
    EXPECT_EQ(Run("external_call", {add, 2, 3}), 0.0);
    EXPECT_EQ(Run("external_call2", {sub, 9, 4}), 0.0);
    EXPECT_EQ(libs.closes, 1);
}

TEST_F(ExternalBuiltinsTest, RestrictedModeHasNone) {
    // SetUp has already registered the built-ins with the mode off, so the table is emptied and
    // filled again with it on.
    Function_FreeTable();
    Runner_Settings().sandboxMode = true;
    Function_EventVariable_Init();
    Function_External_Init();
    for (const char* name : {"external_define", "external_call", "external_free", "external_call8"})
        EXPECT_EQ(builtincall::RoutineOf(name), nullptr) << name;
    // The setting is global and TearDown does not touch it, so it is put back here for the tests
    // that follow.
    Runner_Settings().sandboxMode = false;
}

}  // namespace test_dll_calls
