// The resource module's frame: the registration values taken from the header,
// the script built-ins (script_execute's argument limit, argument frame,
// result and failures, and its function-value path with the collector on),
// and the two asset lookups with their different orders and the constants.
#include "engine/builtins/ResourceFrameBuiltins.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Constants.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/GCHooks.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptArguments.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameHeader.h"
#include "engine/io/TextAndNumberHelpers.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/datafile/ChunkTestSupport.h"

namespace test_resource_frame {

using namespace resource_frame;

// Gives the reported text only while error_occurred is set, so text still sitting in error_last
// with the flag clear does not count as an error. A null text also becomes "", which lets tests
// compare with "" to mean that nothing was reported.
std::string LastError() {
    const char* text = error_last.GetStringText();
    return error_occurred && text ? text : "";
}

// ---------------------------------------------------------------------------
// Registration values from the header

// Reads a header chunk of the given tag and major version (format version 7:
// nothing beyond the major version is read).
void ReadHeader(const char* tag, uint32_t majorVersion) {
    chunktest::ReadEarlyHeader(tag, 7, {{chunktest::kHeaderMajorVersion, majorVersion}});
}

// Reading a header works on process-wide state, so the fixture notes Version2Mode and the major
// version switch before a test and puts both back afterwards.
class HeaderValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_version2 = Version2Mode;
        m_switch = Support_GetMajorVersionSwitch();
    }
    void TearDown() override {
        // The reset comes before the two restores, so whatever it does to those settings is
        // overwritten by the saved values.
        GameHeader_Reset();
        Version2Mode = m_version2;
        Support_SetMajorVersionSwitch(m_switch);
    }
    uint8_t m_version2 = 0;
    bool m_switch = false;
};

TEST_F(HeaderValuesTest, TheHeaderTagAndMajorVersionChooseTheRegistrationValues) {
    struct Case {
        const char* tag;
        uint32_t major;
        int32_t formatVersion;
        bool version2;
    };
    // The tag alone decides the format version: GEN8 gives 800, GEN7 and GENL give 700. The major
    // version alone decides version2, which is true from 2 upwards: the row with 3 is still true,
    // while 1 and 0 are false.
    const Case cases[] = {
        {"GEN8", 2, 800, true}, {"GEN8", 1, 800, false}, {"GEN8", 0, 800, false}, {"GEN7", 2, 700, true},
        {"GEN7", 1, 700, false}, {"GENL", 3, 700, true}, {"GENL", 1, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " major " + std::to_string(c.major));
        // No reset is made between cases, so each header must replace what the one before it left.
        // The second row, for example, has to turn version2 from true back to false.
        ReadHeader(c.tag, c.major);
        EXPECT_EQ(GameHeader_Get().tagVersion, c.formatVersion);
        // The function takes no arguments: it works from the state that ReadHeader has just left,
        // so the read must come first.
        const ResourceRegistration reg = Resource_RegistrationFromHeader();
        EXPECT_EQ(reg.formatVersion, c.formatVersion);
        EXPECT_EQ(reg.version2, c.version2);
    }
    // The last case left 700 behind (GENL), so 800 here can only come from the reset and not from
    // a leftover header.
    GameHeader_Reset();
    EXPECT_EQ(GameHeader_Get().tagVersion, 800);
}

// ---------------------------------------------------------------------------
// Scripts

struct Call {
    // Starts at -1 so that an unfilled record cannot be mistaken for a call with no arguments.
    int argc = -1;
    int frameCount = -1;             // the argument count the argument variables see
    std::vector<double> args;        // numbers as the script received them
    std::vector<double> frameArgs;   // the same through the argument frame
    std::string firstText;
};
// One entry per script run, in the order they ran. Its size tells a test whether a script was
// reached at all, so it has to be emptied before a new count is begun.
std::vector<Call> g_calls;

// Notes the arguments by both routes a script has to them: the array passed in and the global
// argument frame. It must run while the script is running, since the frame is only in force then.
// Numbers and text are copied out as plain values, so the record stays usable after the arguments
// are released.
void Record(int argc, ScriptValue** args) {
    Call c;
    c.argc = argc;
    c.frameCount = g_ScriptArguments.count;
    for (int i = 0; i < argc; ++i) {
        // An argument that is no number is noted as -1 instead of being skipped, which keeps the
        // later entries at their own positions.
        c.args.push_back(args[i]->Kind() == kKindReal ? args[i]->real : -1.0);
        if (i == 0 && args[i]->GetStringText()) c.firstText = args[i]->GetStringText();
    }
    // Runs to the frame's own count and not to argc, so a frame longer or shorter than the passed
    // array shows up in the record.
    for (int i = 0; i < g_ScriptArguments.count; ++i) {
        const ScriptValue* v = g_ScriptArguments.At(i);
        c.frameArgs.push_back(v->Kind() == kKindReal ? v->real : -1.0);
    }
    g_calls.push_back(c);
}

// Script 0: the sum of its numeric arguments.
ScriptValue* SumScript(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    Record(argc, args);
    double sum = 0;
    for (int i = 0; i < argc; ++i)
        if (args[i]->Kind() == kKindReal) sum += args[i]->real;
    result->SetReal(sum);
    return result;
}
// Script 1: returns nothing.
ScriptValue* SilentScript(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    Record(argc, args);
    // The result goes back exactly as it came in. Whatever number the caller of script_execute
    // then sees is the built-in's doing, not the script's.
    return result;
}
// Script 2: returns a new array of one element (the array's owner is the result).
ScriptValue* ArrayScript(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    Record(argc, args);
    // Whatever the result held is released before it is made unset; the other way round, the old
    // reference would be lost without being released.
    result->Free();
    result->InitUnset();
    // Asking for element 0 for writing is what turns the unset value into an array, with this
    // result as its owner. No element means no array to fill, hence the test of the pointer.
    if (ScriptValue* element = result->ArrayElementForWrite(0)) element->SetReal(42);
    return result;
}

// A row's position is the code index that scripts refer to, so reordering rows means changing
// kSum, kSilent and kArray as well, and adding one means raising the counts of 3 in SetUp.
const ScriptTableEntry kRows[] = {
    {"tsl_Script_sum", SumScript, nullptr},
    {"tsl_Script_silent", SilentScript, nullptr},
    {"tsl_Script_array", ArrayScript, nullptr},
};
// These serve as script indices in the tests and as row numbers in kRows. The two agree because
// SetUp gives script i the code index i.
constexpr int32_t kSum = 0, kSilent = 1, kArray = 2;

// Gives each test three scripts, 0 to 2, bound to the rows of kRows, with no error pending and an
// empty call record. Scripts, code source and error state are global, so they are cleared on both
// sides of a test.
class ScriptBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Script_FreeAll();
        Error_ResetState();
        g_calls.clear();
        Code_SetSource({CodeMode::kCompiled, kRows, 3, 3, nullptr});
        for (int32_t i = 0; i < 3; ++i) {
            // The tests address scripts by fixed numbers, so setup stops here unless the new
            // scripts are numbered from 0 upwards. That in turn relies on Script_FreeAll having
            // emptied the table first.
            ASSERT_EQ(Script_New(), i);
            Script_Get(i)->codeIndex = i;
        }
        // Comes last because it needs both the code source and the code index of each script to be
        // in place.
        ASSERT_TRUE(Script_Prepare());
    }
    void TearDown() override {
        Script_FreeAll();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Error_ResetState();
        // The exit code and the pending room are process-wide too; a value left there by a
        // reported error would otherwise carry over into later tests.
        g_ExitCode = 0;
        PendingRoom = kPendingRoomNone;
    }

    // Runs a built-in on values; the result starts undefined, as its caller leaves it.
    static ScriptValue Run(Routine* routine, std::vector<ScriptValue>& args) {
        ScriptValue result;
        result.InitUnset();
        result.SetUndefined();
        // Both instance pointers are null, as these built-ins are tested without any instance. For
        // an empty vector argc is 0 and the data pointer may be null, so the built-in has to look
        // at the count before it touches an argument.
        routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        // What the result holds passes to the caller of Run, who has to free it when it is a text
        // or an array.
        return result;
    }
    // Makes arguments that hold only numbers and so own nothing; tests that use just these do not
    // call FreeAll.
    static std::vector<ScriptValue> Numbers(std::vector<double> numbers) {
        std::vector<ScriptValue> values(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) values[i].InitUnset().SetReal(numbers[i]);
        return values;
    }
    // For argument lists that hold a text, whose reference has to be given back.
    static void FreeAll(std::vector<ScriptValue>& values) {
        for (ScriptValue& v : values) v.Free();
    }
};

TEST_F(ScriptBuiltinsTest, ExistsNameAndTextOfEveryKindOfIndex) {
    // Leaves a hole between two live scripts, so that a deleted index is tested as well as one
    // past the end (3) and a negative one.
    ASSERT_TRUE(Script_Delete(1));
    struct Case {
        double index;
        double exists;
        const char* name;
    };
    // The names are the ones Script_New made from the index. Binding a script to a row of kRows
    // does not rename it: script 0 is "__newscript0" and not "tsl_Script_sum".
    const Case cases[] = {
        {0, 1, "__newscript0"}, {2, 1, "__newscript2"}, {1, 0, "<undefined>"},  // deleted
        {3, 0, "<undefined>"},  {-1, 0, "<undefined>"}, {2.7, 1, "__newscript2"},  // truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::vector<ScriptValue> args = Numbers({c.index});
        ScriptValue exists = Run(F_ScriptExists, args);
        EXPECT_EQ(exists.Kind(), uint32_t(kKindReal));
        EXPECT_EQ(exists.real, c.exists);
        ScriptValue name = Run(F_ScriptGetName, args);
        ASSERT_NE(name.GetStringText(), nullptr);
        EXPECT_STREQ(name.GetStringText(), c.name);
        name.Free();
        // Scripts of compiled code keep no text; missing scripts give the same empty text.
        ScriptValue text = Run(F_ScriptGetText, args);
        ASSERT_NE(text.GetStringText(), nullptr);
        EXPECT_STREQ(text.GetStringText(), "");
        text.Free();
    }
    // Asking about a missing script is an ordinary question: it gives 0, "<undefined>" or an empty
    // text without reporting anything. Only executing one is an error.
    EXPECT_EQ(LastError(), "");
}

TEST_F(ScriptBuiltinsTest, ExecuteHandsOnAtMostFifteenArgumentsInOrder) {
    struct Case {
        int extra;  // arguments after the index
        int expected;
    };
    // The count reaching the script is the smaller of extra and 15. The pairs 15 and 16 sit on
    // either side of the limit, and 19 shows that going well past it changes nothing more.
    const Case cases[] = {{0, 0}, {1, 1}, {14, 14}, {15, 15}, {16, 15}, {19, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        g_calls.clear();
        std::vector<double> numbers = {kSum};
        // Each argument's value is its position, so a swapped, skipped or repeated argument shows
        // in the recorded lists.
        for (int i = 1; i <= c.extra; ++i) numbers.push_back(i);
        std::vector<ScriptValue> args = Numbers(numbers);
        ScriptValue result = Run(F_ScriptExecute, args);
        // The checks below read g_calls[0], so the test must stop here if the script did not run.
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].argc, c.expected);
        EXPECT_EQ(g_calls[0].frameCount, c.expected);
        std::vector<double> expected;
        for (int i = 1; i <= c.expected; ++i) expected.push_back(i);
        EXPECT_EQ(g_calls[0].args, expected);
        EXPECT_EQ(g_calls[0].frameArgs, expected);
        EXPECT_EQ(result.Kind(), uint32_t(kKindReal));
        // The sum of 1 to n is n * (n + 1) / 2. With 16 extra arguments the script receives 15 and
        // returns 120; had the last one got through, it would be 136.
        EXPECT_EQ(result.real, c.expected * (c.expected + 1) / 2.0);
    }
    EXPECT_EQ(LastError(), "");
}

TEST_F(ScriptBuiltinsTest, ExecuteRestoresTheCallersArgumentFrameAndLeavesItsArgumentsAlone) {
    std::vector<ScriptValue> outer = Numbers({7, 8, 9});
    // Plays the part of a script already running with three arguments of its own. The inner call
    // gets two, so the counts alone tell the two frames apart.
    ScriptArgumentsScope callers(3, outer.data());
    std::vector<ScriptValue> args(3);
    args[0].InitUnset().SetReal(kSilent);
    args[1].InitUnset().SetNewString("text");
    args[2].InitUnset().SetReal(5);
    ScriptValue result = Run(F_ScriptExecute, args);
    ASSERT_EQ(g_calls.size(), 1u);
    // Three values went to the built-in, but the first is the script index and is not handed on.
    EXPECT_EQ(g_calls[0].frameCount, 2);
    EXPECT_EQ(g_calls[0].firstText, "text");
    // The caller's frame is back, and its own arguments keep their values.
    EXPECT_EQ(g_ScriptArguments.count, 3);
    // Compares addresses, not contents: the frame must point at the caller's very array again, not
    // at an equal copy of it.
    EXPECT_EQ(g_ScriptArguments.values, outer.data());
    ASSERT_NE(args[1].GetStringText(), nullptr);
    EXPECT_STREQ(args[1].GetStringText(), "text");
    EXPECT_EQ(args[1].str->refCount, 1) << "the copy handed to the script is released";
    // A script that returns nothing gives 0, not undefined.
    EXPECT_EQ(result.Kind(), uint32_t(kKindReal));
    EXPECT_EQ(result.real, 0.0);
    FreeAll(args);
}

TEST_F(ScriptBuiltinsTest, ExecuteMovesTheScriptsResultIntoItsOwn) {
    std::vector<ScriptValue> args = Numbers({kArray});
    // Called directly and not through Run for two reasons: the result has to start with an old
    // text that must give way, and the owner check below compares with the address of this very
    // value, which a return by value need not keep.
    ScriptValue result;
    result.InitUnset();
    result.SetNewString("old result");
    F_ScriptExecute(result, nullptr, nullptr, 1, args.data());
    ASSERT_EQ(result.Kind(), uint32_t(kKindArray));
    ASSERT_NE(result.arr, nullptr);
    // A count of one means that the temporary value the script wrote into no longer holds the
    // array.
    EXPECT_EQ(result.arr->refCount, 1);
    EXPECT_EQ(result.arr->owner, &result) << "the array follows the value it moved into";
    ScriptValue* element = result.ArrayElementArg(0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->real, 42.0);
    result.Free();
}

TEST_F(ScriptBuiltinsTest, ExecuteOfNoScriptReportsAndLeavesTheResultUndefined) {
    ASSERT_TRUE(Script_Delete(kSilent));
    // In turn: the script just deleted, an index past the end with further arguments behind it, a
    // negative index, and no index at all.
    const std::vector<std::vector<double>> calls = {{kSilent}, {3, 1, 2}, {-1}, {}};
    for (const std::vector<double>& numbers : calls) {
        SCOPED_TRACE(numbers.empty() ? std::string("no arguments") : std::to_string(numbers[0]));
        // Cleared in each round, so the message found below must come from this call and not from
        // the one before.
        Error_ResetState();
        std::vector<ScriptValue> args = Numbers(numbers);
        ScriptValue result = Run(F_ScriptExecute, args);
        // Run hands in an undefined result and a failed call leaves it so. This sets failure apart
        // from a script that ran and returned nothing, which gives 0.
        EXPECT_EQ(result.Kind(), uint32_t(kKindUndefined));
        EXPECT_NE(LastError().find("Trying to execute non-existing script."), std::string::npos) << LastError();
    }
    EXPECT_TRUE(g_calls.empty());
    // No argument frame stays in force after the failed calls.
    EXPECT_EQ(g_ScriptArguments.count, 0);
}

// The collector's hooks as they were, put back afterwards.
class CollectorOn {
public:
    // The hooks are reached here through setters that return the previous hook, so each one is
    // read by setting null and then putting the old hook straight back. All three are noted before
    // the collector is switched on, so the saved ones are those from before any change by the
    // switch.
    CollectorOn() {
        m_barrier = GCHooks_SetWriteBarrier(nullptr);
        GCHooks_SetWriteBarrier(m_barrier);
        m_owner = GCHooks_SetCurrentOwner(nullptr);
        GCHooks_SetCurrentOwner(m_owner);
        m_isFunction = GCHooks_SetIsFunctionObject(nullptr);
        GCHooks_SetIsFunctionObject(m_isFunction);
        GC_SetEnabled(true);
    }
    ~CollectorOn() {
        // Switched off before the hooks go back, so that the saved hooks have the last word
        // whatever the switch does to them. The collector is left off.
        GC_SetEnabled(false);
        GCHooks_SetWriteBarrier(m_barrier);
        GCHooks_SetCurrentOwner(m_owner);
        GCHooks_SetIsFunctionObject(m_isFunction);
    }

private:
    GCWriteBarrierHook m_barrier;
    GCCurrentOwnerHook m_owner;
    JSIsFunctionObjectHook m_isFunction;
};

TEST_F(ScriptBuiltinsTest, WithTheCollectorOnAFunctionValueIsCalledWithEveryArgument) {
    // Declared first, so it is destroyed last: the collector stays on until the function object
    // has been deleted.
    CollectorOn collector;
    CScriptRef* function = new CScriptRef(0, kKindUnset);
    function->scriptIndex = kSum;
    // The leading 0 only keeps a place for the function value that is put there below.
    std::vector<double> numbers = {0};
    for (int i = 1; i <= 19; ++i) numbers.push_back(i);
    std::vector<ScriptValue> args = Numbers(numbers);
    // The kind and the pointer are written directly over a number, which holds nothing that would
    // need releasing. Both must be set, since the kind says which member is valid.
    args[0].kind = kKindObject;
    args[0].obj = function;
    ScriptValue result = Run(F_ScriptExecute, args);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].argc, 19) << "no limit of fifteen on this path";
    // 1 to 19 add up to 19 * 20 / 2 = 190; cut off at fifteen arguments the sum would be 120.
    EXPECT_EQ(result.real, 190.0);
    // The argument is made undefined before the object is deleted, so that no value still points
    // at it. The test created the function and deletes it itself.
    args[0].SetUndefined();
    delete function;
}

// ---------------------------------------------------------------------------
// Asset lookups

// Per lookup kind, the names its table holds and their indices.
std::map<std::string, int32_t> g_tables[kAssetLookupKindCount];

// A lookup receives nothing but the name, so the table to search is fixed by the template
// argument, giving one separate function per kind. A miss returns -1, which leaves index 0 free to
// be a real result.
template <int K>
int32_t FindIn(const char* name) {
    const auto it = g_tables[K].find(name);
    return it == g_tables[K].end() ? -1 : it->second;
}

// Expands the numbers 0 to count - 1 into an array whose element k is FindIn<k>.
template <int... K>
constexpr auto MakeFinders(std::integer_sequence<int, K...>) {
    return std::array<AssetNameLookup, sizeof...(K)>{FindIn<K>...};
}
// Its length follows kAssetLookupKindCount, so a further kind gets its finder without a change
// here.
constexpr auto kLookups = MakeFinders(std::make_integer_sequence<int, kAssetLookupKindCount>{});

// Replaces every asset lookup by a search in g_tables, so a test decides which names exist just by
// filling maps. The earlier lookups are put back afterwards, and constants are cleared on both
// sides because asset_get_index falls back on them.
class AssetBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Constant_FreeAll();
        for (int k = 0; k < kAssetLookupKindCount; ++k) {
            g_tables[k].clear();
            // The cast relies on the kinds being numbered from 0 without gaps, the same numbering
            // that indexes g_tables and kLookups.
            m_saved[k] = Asset_SetNameLookup(AssetLookupKind(k), kLookups[size_t(k)]);
        }
    }
    void TearDown() override {
        for (int k = 0; k < kAssetLookupKindCount; ++k) {
            Asset_SetNameLookup(AssetLookupKind(k), m_saved[k]);
            g_tables[k].clear();
        }
        Constant_FreeAll();
    }

    static ScriptValue Ask(Routine* routine, const char* name) { return builtincall::CallRoutine(routine, {name}); }
    static double Index(const char* name) {
        ScriptValue r = Ask(F_AssetGetIndex, name);
        // An EXPECT and not an ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(r.Kind(), uint32_t(kKindReal)) << name;
        return r.real;
    }
    static double Type(const char* name) {
        ScriptValue r = Ask(F_AssetGetType, name);
        EXPECT_EQ(r.Kind(), uint32_t(kKindReal)) << name;
        return r.real;
    }

    AssetNameLookup m_saved[kAssetLookupKindCount] = {};
};

// asset_get_index's order, with the index each table gives for the shared names.
constexpr AssetLookupKind kIndexOrder[] = {
    kAssetSprite, kAssetLegacySound, kAssetObject, kAssetSound, kAssetBackground, kAssetPath,
    kAssetFont,   kAssetTimeLine,    kAssetScript, kAssetRoom,  kAssetShader,
};
// asset_get_type's order and the code of each table.
struct TypeStep {
    AssetLookupKind kind;
    double code;
};
// The rows are in search order, which is not the order of the codes: scripts (6) are asked after
// time lines (8), and rooms (3) near the end. Both sound tables answer with the same code, 2.
constexpr TypeStep kTypeOrder[] = {
    {kAssetObject, 0},     {kAssetSprite, 1}, {kAssetLegacySound, 2}, {kAssetSound, 2},
    {kAssetBackground, 4}, {kAssetPath, 5},   {kAssetFont, 7},        {kAssetTimeLine, 8},
    {kAssetScript, 6},     {kAssetRoom, 3},   {kAssetShader, 10},
};

TEST_F(AssetBuiltinsTest, EachLookupStopsAtTheFirstTableOfItsOwnOrder) {
    // Name "s<k>" is held by every table from position k of an order on, each
    // table giving its own index (10 + its kind), so the first table asked wins.
    for (size_t k = 0; k < std::size(kIndexOrder); ++k)
        for (size_t j = k; j < std::size(kIndexOrder); ++j)
            g_tables[kIndexOrder[j]]["i" + std::to_string(k)] = 10 + kIndexOrder[j];
    // The "t" names are kept apart from the "i" names, so filling the tables for one order cannot
    // disturb the other. Their index is 0 throughout, as the type depends only on which table has
    // the name.
    for (size_t k = 0; k < std::size(kTypeOrder); ++k)
        for (size_t j = k; j < std::size(kTypeOrder); ++j)
            g_tables[kTypeOrder[j].kind]["t" + std::to_string(k)] = 0;
    for (size_t k = 0; k < std::size(kIndexOrder); ++k) {
        const std::string name = "i" + std::to_string(k);
        // For example, "i1" is missing from the sprites and present from the legacy sounds on, so
        // the answer must be 10 + kAssetLegacySound. A table asked too early would give its own
        // number instead.
        EXPECT_EQ(Index(name.c_str()), 10 + kIndexOrder[k]) << name;
    }
    for (size_t k = 0; k < std::size(kTypeOrder); ++k) {
        const std::string name = "t" + std::to_string(k);
        // "t0" is in every table and must give 0, the object's code; "t1" is no longer an object
        // and gives 1 for the sprite. "t2" and "t3" both expect 2.
        EXPECT_EQ(Type(name.c_str()), kTypeOrder[k].code) << name;
    }
}

TEST_F(AssetBuiltinsTest, ANameOfASpriteAndAnObjectIsTheSpritesIndexButAnObjectsType) {
    // One name with two answers: the index search asks sprites first and gives 3, while the type
    // search asks objects first and gives 0.
    g_tables[kAssetSprite]["hero"] = 3;
    g_tables[kAssetObject]["hero"] = 5;
    EXPECT_EQ(Index("hero"), 3);
    EXPECT_EQ(Type("hero"), 0);
    // Index 0 is found like any other.
    g_tables[kAssetRoom]["first_room"] = 0;
    EXPECT_EQ(Index("first_room"), 0);
    EXPECT_EQ(Type("first_room"), 3);
}

TEST_F(AssetBuiltinsTest, ConstantsAreAskedLastFromTheNewestAndOnlyByTheIndex) {
    Constant_RegisterPlatform();  // asset_unknown .. asset_timeline among them
    // The same name is added twice with different values; the lookup must give 2, the later one.
    Constant_AddReal("twice", 1);
    Constant_AddReal("twice", 2);
    ScriptValue text;
    text.InitUnset();
    text.SetNewString("a text");
    Constant_Add("greeting", text);
    // The local reference is given up here, so the lookup of "greeting" at the end depends on the
    // constant having its own hold on the text.
    text.Free();
    g_tables[kAssetScript]["asset_room"] = 4;  // a resource of a constant's name

    struct Case {
        const char* name;
        double index;
        double type;
    };
    // The type is -1 for every name that is only a constant, since asset_get_type does not ask the
    // constants. "asset_room" is also a script here, so it gives that script's index 4 and the
    // script code 6, not the constant. Names must match exactly: a different case or a trailing
    // space finds nothing.
    const Case cases[] = {
        {"asset_unknown", -1, -1}, {"asset_object", 0, -1}, {"asset_sprite", 1, -1}, {"asset_sound", 2, -1},
        {"asset_background", 4, -1}, {"asset_path", 5, -1}, {"asset_script", 6, -1}, {"asset_font", 7, -1},
        {"asset_timeline", 8, -1}, {"asset_room", 4, 6}, {"twice", 2, -1}, {"Asset_Sprite", -1, -1},
        {"asset_sprite ", -1, -1}, {"nothing at all", -1, -1}, {"", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Index(c.name), c.index) << c.name;
        EXPECT_EQ(Type(c.name), c.type) << c.name;
    }
    // A constant's value is copied whatever its kind.
    ScriptValue r = Ask(F_AssetGetIndex, "greeting");
    // Ask is used for this name because Index expects a number. The text that comes back belongs
    // to the test, which frees it.
    ASSERT_NE(r.GetStringText(), nullptr);
    EXPECT_STREQ(r.GetStringText(), "a text");
    r.Free();
}

TEST_F(AssetBuiltinsTest, ANumberArgumentIsLookedUpAsItsText) {
    // The number 12 must become the text "12", without decimals, for this key to be found.
    g_tables[kAssetPath]["12"] = 1;
    ScriptValue arg;
    arg.InitUnset();
    arg.SetReal(12);
    ScriptValue result;
    result.InitUnset();
    // Called directly because the argument has to be a real number, while Ask passes its name as
    // text.
    F_AssetGetIndex(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(result.real, 1);
    F_AssetGetType(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(result.real, 5);
}

// ---------------------------------------------------------------------------
// The whole module's registration

namespace registration {

// Must differ from -1, which is a genuine count in this table: script_execute is registered with
// it.
constexpr int kNot = -99;  // not registered in that format
// A condition on version2 alone, separate from the two count columns, which depend on the format
// version.
enum When { kAny, kVersion2, kNotVersion2 };

struct Row {
    const char* name;
    int count800;
    int count700;
    When when = kAny;
};

// Every name of the module in its order, with its count in each format.
const Row kRows[] = {
    // Sprites
    {"sprite_name", 1, 1}, {"sprite_exists", 1, 1}, {"sprite_get_name", 1, 1}, {"sprite_get_number", 1, 1},
    {"sprite_get_width", 1, 1}, {"sprite_get_height", 1, 1}, {"sprite_get_transparent", 1, 1},
    {"sprite_get_smooth", 1, 1}, {"sprite_get_preload", 1, 1}, {"sprite_get_xoffset", 1, 1},
    {"sprite_get_yoffset", 1, 1}, {"sprite_get_bbox_mode", 1, 1}, {"sprite_get_bbox_left", 1, 1},
    {"sprite_get_bbox_right", 1, 1}, {"sprite_get_bbox_top", 1, 1}, {"sprite_get_bbox_bottom", 1, 1},
    {"sprite_get_precise", 1, 1}, {"sprite_collision_mask", 9, 9}, {"sprite_set_cache_size", 2, 2},
    {"sprite_set_cache_size_ext", 3, 3}, {"font_set_cache_size", 2, 2}, {"sprite_get_tpe", 2, 2},
    {"sprite_set_offset", 3, 3}, {"sprite_set_bbox_mode", 2, 2}, {"sprite_set_bbox", 5, 5},
    {"sprite_set_precise", 2, 2}, {"sprite_set_alpha_from_sprite", 2, 2}, {"sprite_add", 6, 8},
    {"sprite_create_from_screen", 8, 10}, {"sprite_add_from_screen", 7, 5}, {"sprite_create_from_surface", 9, 11},
    {"sprite_add_from_surface", 8, 6}, {"sprite_replace", 7, 9}, {"sprite_add_sprite", 1, kNot},
    {"sprite_replace_sprite", 2, kNot}, {"sprite_save_strip", 2, kNot}, {"sprite_add_alpha", kNot, 6},
    {"sprite_replace_alpha", kNot, 7}, {"sprite_delete", 1, 1}, {"sprite_duplicate", 1, 1},
    {"sprite_assign", 2, 2}, {"sprite_merge", 2, 2}, {"sprite_save", 3, 3}, {"sprite_prefetch", 1, 1},
    {"sprite_prefetch_multi", 1, 1}, {"sprite_flush", 1, 1}, {"sprite_flush_multi", 1, 1},
    {"sprite_set_speed", 3, 3, kVersion2}, {"sprite_get_speed_type", 1, 1, kVersion2},
    {"sprite_get_speed", 1, 1, kVersion2},
    // Backgrounds
    {"background_name", 1, 1}, {"background_exists", 1, 1}, {"background_get_name", 1, 1},
    {"background_get_width", 1, 1}, {"background_get_height", 1, 1}, {"background_get_transparent", 1, 1},
    {"background_get_smooth", 1, 1}, {"background_get_preload", 1, 1},
    {"background_set_alpha_from_background", 2, 2}, {"background_create_color", 3, 4},
    {"background_create_colour", 3, 4}, {"background_replace", 4, 5}, {"background_create_from_screen", 6, 7},
    {"background_create_from_surface", 7, 8}, {"background_create_gradient", 5, 6}, {"background_add", 3, 4},
    {"background_add_background", 1, kNot}, {"background_add_alpha", kNot, 2},
    {"background_replace_background", 2, kNot}, {"background_replace_alpha", kNot, 3},
    {"background_delete", 1, 1}, {"background_duplicate", 1, 1}, {"background_assign", 2, 2},
    {"background_save", 2, 2}, {"background_prefetch", 1, 1}, {"background_prefetch_multi", 1, 1},
    {"background_flush", 1, 1}, {"background_flush_multi", 1, 1},
    // Textures
    {"texture_is_ready", 1, 1, kVersion2}, {"texture_prefetch", 1, 1, kVersion2},
    {"texture_flush", 1, 1, kVersion2}, {"texturegroup_get_textures", 1, 1, kVersion2},
    {"texturegroup_get_sprites", 1, 1, kVersion2}, {"texturegroup_get_fonts", 1, 1, kVersion2},
    {"texturegroup_get_tilesets", 1, 1, kVersion2}, {"texture_debug_messages", 1, 1, kVersion2},
    // Legacy sounds
    {"sound_name", 1, 1}, {"sound_exists", 1, 1}, {"sound_get_name", 1, 1}, {"sound_get_kind", 1, 1},
    {"sound_get_preload", 1, 1}, {"sound_discard", 1, 1}, {"sound_restore", 1, 1}, {"sound_add", 3, 3},
    {"sound_replace", 4, 4}, {"sound_delete", 1, 1}, {"audio_delete", 1, 1},
    // Fonts
    {"font_name", 1, 1}, {"font_exists", 1, 1}, {"font_get_name", 1, 1}, {"font_get_fontname", 1, 1},
    {"font_get_size", 1, 1}, {"font_get_bold", 1, 1}, {"font_get_italic", 1, 1}, {"font_get_first", 1, 1},
    {"font_get_last", 1, 1}, {"font_add_enable_aa", 1, 1}, {"font_add_get_enable_aa", 0, 0}, {"font_add", 6, 6},
    {"font_add_sprite", 4, 4}, {"font_add_sprite_ext", 4, 4}, {"font_replace_sprite", 5, 5},
    {"font_replace_sprite_ext", 5, 5}, {"font_delete", 1, 1}, {"font_set_dynamic_texture_size", 1, 1},
    {"font_get_dynamic_texture_size", 0, 0},
    // Scripts
    {"script_exists", 1, 1}, {"script_get_name", 1, 1}, {"script_get_text", 1, 1}, {"script_execute", -1, -1},
    // Paths
    {"path_name", 1, 1}, {"path_exists", 1, 1}, {"path_get_name", 1, 1}, {"path_get_length", 1, 1},
    {"path_get_time", 2, 2}, {"path_get_kind", 1, 1}, {"path_get_closed", 1, 1}, {"path_get_precision", 1, 1},
    {"path_get_number", 1, 1}, {"path_get_point_x", 2, 2}, {"path_get_point_y", 2, 2},
    {"path_get_point_speed", 2, 2}, {"path_get_x", 2, 2}, {"path_get_y", 2, 2}, {"path_get_speed", 2, 2},
    {"path_set_kind", 2, 2}, {"path_set_closed", 2, 2}, {"path_set_precision", 2, 2}, {"path_add", 0, 0},
    {"path_duplicate", 1, 1}, {"path_assign", 2, 2}, {"path_append", 2, 2}, {"path_delete", 1, 1},
    {"path_add_point", 4, 4}, {"path_insert_point", 5, 5}, {"path_change_point", 5, 5},
    {"path_delete_point", 2, 2}, {"path_clear_points", 1, 1}, {"path_reverse", 1, 1}, {"path_mirror", 1, 1},
    {"path_flip", 1, 1}, {"path_rotate", 2, 2}, {"path_rescale", 3, 3}, {"path_shift", 3, 3},
    // Time lines
    {"timeline_name", 1, 1}, {"timeline_exists", 1, 1}, {"timeline_get_name", 1, 1}, {"timeline_add", 0, 0},
    {"timeline_delete", 1, 1}, {"timeline_moment_clear", 2, 2}, {"timeline_clear", 1, 1},
    {"timeline_moment_add", 3, 3}, {"timeline_moment_add_script", 3, 3}, {"timeline_size", 1, 1},
    {"timeline_max_moment", 1, 1},
    // Objects
    {"object_name", 1, 1}, {"object_exists", 1, 1}, {"object_get_name", 1, 1}, {"object_get_sprite", 1, 1},
    {"object_get_solid", 1, 1}, {"object_get_visible", 1, 1}, {"object_get_depth", 1, 1, kNotVersion2},
    {"object_set_depth", 2, 2, kNotVersion2}, {"object_get_persistent", 1, 1}, {"object_get_mask", 1, 1},
    {"object_get_parent", 1, 1}, {"object_get_physics", 1, 1}, {"object_is_ancestor", 2, 2},
    {"object_set_sprite", 2, 2}, {"object_set_solid", 2, 2}, {"object_set_visible", 2, 2},
    {"object_set_persistent", 2, 2}, {"object_set_mask", 2, 2}, {"object_set_parent", 2, 2},
    {"object_set_collisions", 2, 2}, {"object_add", 0, 0}, {"object_delete", 1, 1}, {"object_event_clear", 3, 3},
    {"object_event_add", 4, 4},
    // Rooms
    {"room_name", 1, 1}, {"room_exists", 1, 1}, {"room_get_name", 1, 1}, {"room_set_width", 2, 2},
    {"room_set_height", 2, 2}, {"room_set_caption", 2, 2}, {"room_set_persistent", 2, 2}, {"room_set_code", 2, 2},
    {"room_set_background_color", 3, 3}, {"room_set_background_colour", 3, 3}, {"room_set_background", 12, 12},
    {"room_set_view", 16, 16, kNotVersion2}, {"room_set_viewport", 7, 7, kVersion2},
    {"room_get_viewport", 2, 2, kVersion2}, {"room_set_view_enabled", 2, 2}, {"room_add", 0, 0},
    {"room_duplicate", 1, 1}, {"room_assign", 2, 2}, {"room_instance_add", 4, 4}, {"room_instance_clear", 1, 1},
    {"room_tile_add", 9, 9}, {"room_tile_add_ext", 12, 12}, {"room_tile_clear", 1, 1},
    {"room_get_camera", 2, 2, kVersion2}, {"room_set_camera", 3, 3, kVersion2},
    // Assets
    {"asset_get_index", 1, 1}, {"asset_get_type", 1, 1},
};

// Names that share one routine.
const std::pair<const char*, const char*> kShared[] = {
    {"sprite_name", "sprite_get_name"},       {"background_name", "background_get_name"},
    {"background_create_color", "background_create_colour"}, {"sound_name", "sound_get_name"},
    {"sound_delete", "audio_delete"},         {"font_name", "font_get_name"},
    {"path_name", "path_get_name"},           {"timeline_name", "timeline_get_name"},
    {"object_name", "object_get_name"},       {"room_name", "room_get_name"},
    {"room_set_background_color", "room_set_background_colour"},
};

using builtincall::RoutineOf;

// Registration fills a global table, so it is emptied before and after the test to keep other
// registrations out of the count.
class ModuleRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override { Function_FreeTable(); }
    void TearDown() override { Function_FreeTable(); }
};

TEST_F(ModuleRegistrationTest, EveryNameInItsOrderWithTheCountsOfEachFormat) {
    // The expected list is built from kRows itself, so a row lost from it by accident is caught by
    // this fixed number.
    ASSERT_EQ(std::size(kRows), 216u);
    struct Form {
        int32_t formatVersion;
        bool version2;
    };
    // The two settings are independent, so all four combinations are tried, including format 800
    // without version2 and format 700 with it.
    for (const Form form : {Form{800, true}, Form{800, false}, Form{700, true}, Form{700, false}}) {
        SCOPED_TRACE(std::to_string(form.formatVersion) + (form.version2 ? " version 2" : " version 1"));
        Function_FreeTable();
        ResourceRegistration reg;
        reg.formatVersion = form.formatVersion;
        reg.version2 = form.version2;
        // The values are passed in directly, so no header has to be read for the combination under
        // test.
        Function_Resource_InitFor(reg);

        std::vector<builtincall::Row> expected;
        for (const Row& row : kRows) {
            // sprite_add, for example, is expected with 6 arguments in format 800 and 8 in format
            // 700.
            const int count = form.formatVersion == 800 ? row.count800 : row.count700;
            // Leaving rows out keeps the rest in their order, which is the order of registration.
            // sprite_add_alpha drops out in format 800, sprite_set_speed without version2, and
            // object_get_depth with it.
            if (count == kNot) continue;
            if (row.when == kVersion2 && !form.version2) continue;
            if (row.when == kNotVersion2 && form.version2) continue;
            expected.push_back({row.name, count});
        }
        // Checked before the rows are compared, so that names registered beyond the expected list
        // are noticed too.
        ASSERT_EQ(g_BuiltinTable.count, static_cast<int32_t>(expected.size()));
        builtincall::ExpectRegisteredRows(expected);
        for (const auto& [a, b] : kShared) EXPECT_EQ(RoutineOf(a), RoutineOf(b)) << a << " and " << b;
        // If RoutineOf gave the same answer for every name, the shared pairs above would pass
        // without proving anything. These two checks show that it tells names apart.
        EXPECT_NE(RoutineOf("script_exists"), RoutineOf("script_get_name"));
        EXPECT_NE(RoutineOf("asset_get_index"), RoutineOf("asset_get_type"));
    }
}

}  // namespace registration

}  // namespace test_resource_frame
