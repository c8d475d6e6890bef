// Variable names: the global, instance and local name tables, the variable-id
// list of the compiled code, id resolution while loading, and ids back to names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/platform/MemoryManager.h"

namespace variable_names {

// Checks how variable names become ids and slots and how ids become names again: ids below 100000
// index the built-in table, and ids from 100000 up are a slot plus 100000. Most tests size the
// name tables with Variable_InitTables, fill them through VARI_ResolveVariable or the run-time
// slot calls, then read them back by name and by id. Local names come from byte images built in
// memory and passed to the loader through LoadLocals. Tables, hooks and flags outlive a single
// test, so the fixture sets them up before each one and clears them afterwards.
bool GetNothing(CInstance*, int32_t, ScriptValue&) { return false; }

// A data file image: strings first, then a locals section.
class Image {
public:
    // WriteLocals writes offset 0 for a missing name, so a real string must not land there. With
    // this padding the first Text call returns 8.
    Image() : bytes(8, 0) {}  // offset 0 never holds a name
    // Copies the terminator too, since the loader needs one to find the end of a name. In a new
    // image Text("one") returns 8 and leaves Here() at 12.
    uint32_t Text(const char* text) {
        const auto at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return at;
    }
    // Stores the low byte first, whatever the byte order of the machine running the test:
    // 0xDEADBEEF becomes EF BE AD DE.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    size_t Here() const { return bytes.size(); }
    std::vector<uint8_t> bytes;
};

// Writes a locals section: per code entry its name and its local names (null: no name).
size_t WriteLocals(Image& img, const std::vector<std::pair<const char*, std::vector<const char*>>>& entries) {
    // All strings go in before the first word of the section. That keeps the section in one piece,
    // with every name offset known by the time its word is written.
    std::vector<uint32_t> codeNames;
    std::vector<std::vector<uint32_t>> localNames;
    for (const auto& e : entries) {
        codeNames.push_back(e.first ? img.Text(e.first) : 0);
        localNames.emplace_back();
        for (const char* n : e.second) localNames.back().push_back(n ? img.Text(n) : 0);
    }
    // Taken after the last string, so the section runs from here to the end of the image. One
    // entry with two locals takes 4 + 8 + 2 * 8 = 28 bytes.
    const size_t at = img.Here();
    img.U32(static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        img.U32(static_cast<uint32_t>(localNames[i].size()));
        img.U32(codeNames[i]);
        for (uint32_t n : localNames[i]) {
            img.U32(0xDEADBEEF);  // the word before each name is not used
            img.U32(n);
        }
    }
    return at;
}

// Loads the locals section at `at`, running to the end of the image.
bool LoadLocals(const std::vector<uint8_t>& bytes, size_t at, const char** error = nullptr) {
    // For a start past the end the subtraction would wrap to a huge size_t, so the length becomes
    // 0 and the loader itself has to refuse the offset.
    return Variable_LoadLocalNames(bytes.data(), bytes.size(), at, at <= bytes.size() ? bytes.size() - at : 0, error);
}

// The hooks are plain functions without a context argument, so a test changes their answer through
// these globals. SetUp puts both back to null.
const char* g_sameCodeScript = nullptr;
const char* SameCodeScript(const char*) { return g_sameCodeScript; }
const char* g_running = nullptr;
const char* RunningCode() { return g_running; }

// Only the address counts: it tells the global instance from another object. No ZNObjectBase lives
// there, so these pointers may be compared but not read through.
int g_globalInstanceStandIn = 0;
const auto* const kGlobalInstance = reinterpret_cast<const ZNObjectBase*>(&g_globalInstanceStandIn);
int g_otherInstanceStandIn = 0;
const auto* const kInstance = reinterpret_cast<const ZNObjectBase*>(&g_otherInstanceStandIn);

// Gives each test the same start: three built-ins, no names, format version 15, the old runtime
// flag and hooks that answer null.
class VariableNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Variable_BuiltIn_ResetTable();
        // The order fixes the ids the tests expect: x is 0, y is 1 and id is 2.
        for (const char* name : {"x", "y", "id"}) Variable_BuiltIn_Add(name, GetNothing, nullptr);
        Variable_FreeNameTables();
        Variable_SetFormatVersion(15);
        Variable_SetNewRuntime(false);
        Variable_SetGlobalInstance(kGlobalInstance);
        Variable_SetSameCodeScriptHook(SameCodeScript);
        Variable_SetRunningCodeHook(RunningCode);
        g_sameCodeScript = nullptr;
        g_running = nullptr;
    }
    void TearDown() override {
        Variable_FreeNameTables();
        Variable_BuiltIn_FreeTable();
        Variable_SetFormatVersion(0);
        Variable_SetNewRuntime(false);
        Variable_SetGlobalInstance(nullptr);
        Variable_SetSameCodeScriptHook(nullptr);
        Variable_SetRunningCodeHook(nullptr);
    }
};

// ---------------------------------------------------------------------------
// The variable-id list of the compiled code

// Lookups by name may remember the caller's text; a buffer that later holds
// another name, or a name table built anew, must still give the right slot.
TEST_F(VariableNamesTest, SlotLookupsFollowTheTextNotTheBufferItLivesIn) {
    // With no reserved slots, each name asked for through Variable_GetSlotIndex has to be added at
    // run time.
    Variable_InitTables(0, 0, 0);
    const int32_t alpha = Variable_GetSlotIndex(kInstance, "alpha");
    const int32_t beta = Variable_GetSlotIndex(kInstance, "beta");
    ASSERT_GE(alpha, 0);
    ASSERT_NE(alpha, beta);
    // The array keeps one address for the whole test while its text changes, so an answer
    // remembered by pointer alone would be wrong.
    char buffer[16] = "alpha";
    EXPECT_EQ(Variable_FindSlotIndex(kInstance, buffer), alpha);
    // The repeated call gives any remembered result a chance to be used before the text under the
    // same pointer changes.
    EXPECT_EQ(Variable_FindSlotIndex(kInstance, buffer), alpha);
    std::strcpy(buffer, "beta");
    EXPECT_EQ(Variable_FindSlotIndex(kInstance, buffer), beta);
    std::strcpy(buffer, "gamma");
    // Variable_FindSlotIndex only looks up. A miss gives -1 and adds nothing, unlike
    // Variable_GetSlotIndex.
    EXPECT_EQ(Variable_FindSlotIndex(kInstance, buffer), -1);
    std::strcpy(buffer, "alpha");
    EXPECT_EQ(Variable_FindSlotIndex(kInstance, buffer), alpha);

    // A new table: the same text names nothing until it is registered again.
    Variable_InitTables(0, 0, 0);
    // Pointer and text are both the same as in the last successful lookup, so only forgetting
    // results when the tables are rebuilt gives -1 here.
    EXPECT_EQ(Variable_FindSlotIndex(kInstance, buffer), -1);
    const int32_t again = Variable_GetSlotIndex(kInstance, "beta");
    EXPECT_EQ(Variable_FindSlotIndex(kInstance, "beta"), again);
}

TEST_F(VariableNamesTest, GlobalFindGivesBuiltinIndicesAndAppendsNewNamesOnce) {
    // Built-in names return their own index and take no place in the id list, which is why the
    // count below is 2 after five calls.
    EXPECT_EQ(Variable_GlobalFind("y"), 1);
    EXPECT_EQ(Variable_GlobalFind("player_hp"), 100000);
    EXPECT_EQ(Variable_GlobalFind("enemy_count"), 100001);
    EXPECT_EQ(Variable_GlobalFind("player_hp"), 100000);
    EXPECT_EQ(Variable_GlobalFind("id"), 2);
    EXPECT_EQ(Variable_IdListCount(), 2);
    EXPECT_EQ(Variable_GlobalFind("Player_hp"), 100002);  // exact text
    EXPECT_EQ(Variable_GlobalFind(nullptr), -1);
    EXPECT_EQ(Variable_IdListCount(), 3);
}

TEST_F(VariableNamesTest, GlobalFindIdsFollowTheOrderNamesAreMet) {
    // Each string dies at the end of its statement, so the list has to hold the text itself for
    // the lookups below to succeed.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Variable_GlobalFind(("v" + std::to_string(i)).c_str()), 100000 + i);
    // Walks back in steps of 37 from 999 down to 0. The count of 1000 afterwards shows that no
    // lookup added a second entry.
    for (int i = 999; i >= 0; i -= 37) EXPECT_EQ(Variable_GlobalFind(("v" + std::to_string(i)).c_str()), 100000 + i);
    EXPECT_EQ(Variable_IdListCount(), 1000);
}

TEST_F(VariableNamesTest, OldFormatNamesEveryIdFromTheIdList) {
    // At version 14 the kind plays no part in naming: every id from 100000 up is looked up in the
    // list that Variable_GlobalFind fills.
    Variable_SetFormatVersion(14);
    Variable_GlobalFind("alpha");
    Variable_GlobalFind("beta");
    Variable_InitTables(2, 2);
    // Puts gamma in instance slot 1, the slot behind id 100001. The name reported must still be
    // beta, the second entry of the id list.
    VARI_ResolveVariable("gamma", kVarKindSelf, 1);
    for (int32_t kind : {kVarKindSelf, kVarKindOther, kVarKindGlobal, kVarKindLocal, 100005}) {
        EXPECT_STREQ(Variable_GetName("code", kind, 100001), "beta") << kind;
        EXPECT_STREQ(Variable_GetName("code", kind, 100002), "<unknown variable>") << kind;
        EXPECT_STREQ(Variable_GetName("code", kind, 0), "x") << kind;
    }
}

// ---------------------------------------------------------------------------
// Resolution while the variable chunk is read

TEST_F(VariableNamesTest, ResolveRecordsGlobalAndInstanceNames) {
    // The first length is for global slots and the second for instance slots.
    Variable_InitTables(4, 3);
    EXPECT_EQ(VARI_ResolveVariable("score", kVarKindGlobal, 2), 100002);
    EXPECT_EQ(VARI_ResolveVariable("hp", kVarKindSelf, 0), 100000);
    EXPECT_EQ(VARI_ResolveVariable("speed_boost", kVarKindSelf, 2), 100002);

    EXPECT_STREQ(Variable_GlobalName(2), "score");
    EXPECT_EQ(Variable_GlobalName(0), nullptr);
    // The count is the highest named slot plus one, not the number of names: only slot 2 is named,
    // yet the count is 3.
    EXPECT_EQ(Variable_GlobalNameCount(), 3);
    EXPECT_EQ(Variable_FindGlobalIndex("score"), 2);
    EXPECT_EQ(Variable_InstanceNameCount(), 3);
    // Gives the bare slot without the 100000 that VARI_ResolveVariable adds to its result.
    EXPECT_EQ(Variable_FindInstanceId("hp"), 0);
    EXPECT_EQ(Variable_FindInstanceId("speed_boost"), 2);
    EXPECT_EQ(Variable_FindInstanceId("score"), -1);
}

TEST_F(VariableNamesTest, ResolveLocalAndOtherKindsRecordNothing) {
    Variable_InitTables(2, 2);
    // These kinds still get slot + 100000 as their id, but the name is stored in neither table.
    for (int32_t kind : {kVarKindLocal, kVarKindLocalChain, kVarKindOther, kVarKindStackTop, 7}) {
        EXPECT_EQ(VARI_ResolveVariable("tmp", kind, 1), 100001) << kind;
    }
    EXPECT_EQ(Variable_FindInstanceId("tmp"), -1);
    EXPECT_EQ(Variable_FindGlobalIndex("tmp"), -1);
    EXPECT_EQ(Variable_GlobalNameCount(), 0);
    EXPECT_EQ(Variable_InstanceNameCount(), 0);
}

TEST_F(VariableNamesTest, ResolveByNameTriesGlobalsInstancesThenBuiltins) {
    // The name "both" sits in global slot 2 and instance slot 1, so the result 100002 shows that
    // globals are tried first.
    Variable_InitTables(3, 3);
    VARI_ResolveVariable("both", kVarKindGlobal, 2);
    VARI_ResolveVariable("both", kVarKindSelf, 1);
    VARI_ResolveVariable("inst", kVarKindSelf, 0);
    VARI_ResolveVariable("x", kVarKindSelf, 2);  // an instance name shadows the built-in
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {{"both", 100002}, {"inst", 100000}, {"x", 100002}, {"y", 1}, {"nowhere", -1}};
    // With kVarKindEither the slot argument is ignored: 12345 shows up in no result, and an
    // unknown name gives -1.
    for (const auto& c : cases) EXPECT_EQ(VARI_ResolveVariable(c.name, kVarKindEither, 12345), c.id) << c.name;
}

TEST_F(VariableNamesTest, ResolveInstanceSlotBeyondTheListStillMapsTheName) {
    Variable_InitTables(0, 2);
    // The slot is far past the two allocated, so the list neither grows nor counts it. The name is
    // kept in a separate mapping, which serves lookups in both directions.
    EXPECT_EQ(VARI_ResolveVariable("arguments", kVarKindSelf, 10000000), 10100000);
    EXPECT_EQ(Variable_InstanceNameCount(), 0);
    EXPECT_EQ(Variable_FindInstanceId("arguments"), 10000000);
    EXPECT_STREQ(Variable_GetName("", kVarKindSelf, 10100000), "arguments");
    EXPECT_STREQ(Variable_GetName("", kVarKindStackTop, 10100000), "arguments");
}

TEST_F(VariableNamesTest, ResolveGlobalSlotBeyondTheListIsNotWritten) {
    Variable_InitTables(2, 0);
    // The id is still slot + 100000, but globals have no mapping beside their list, so a name past
    // its end cannot be found again in either direction.
    EXPECT_EQ(VARI_ResolveVariable("far", kVarKindGlobal, 5), 100005);
    EXPECT_EQ(Variable_GlobalNameCount(), 0);
    EXPECT_EQ(Variable_FindGlobalIndex("far"), -1);
    EXPECT_STREQ(Variable_GetName("", kVarKindGlobal, 100005), "<unknown variable>");
}

TEST_F(VariableNamesTest, ResolveRefusesSlotsThatGiveNoValidId) {
    Variable_InitTables(2, 2);
    for (int32_t kind : {kVarKindGlobal, kVarKindSelf, kVarKindLocal}) {
        EXPECT_EQ(VARI_ResolveVariable("neg", kind, -1), -1) << kind;
        EXPECT_EQ(VARI_ResolveVariable("neg", kind, INT32_MIN), -1) << kind;
        EXPECT_EQ(VARI_ResolveVariable("big", kind, INT32_MAX), -1) << kind;
        // The largest slot that still works: 2147383647 + 100000 is exactly INT32_MAX. One more
        // would overflow, so larger slots give -1.
        EXPECT_EQ(VARI_ResolveVariable("top", kind, INT32_MAX - 100000), INT32_MAX) << kind;
    }
    // A refused slot must not leave its name behind in the instance mapping either.
    EXPECT_EQ(Variable_FindInstanceId("neg"), -1);
    EXPECT_EQ(Variable_FindInstanceId("big"), -1);
}

TEST_F(VariableNamesTest, FirstInstanceMappingOfANameWins) {
    Variable_InitTables(0, 4);
    VARI_ResolveVariable("dup", kVarKindSelf, 1);
    // The second call still names slot 3 in the list but leaves the mapping from name to slot
    // alone.
    VARI_ResolveVariable("dup", kVarKindSelf, 3);
    EXPECT_EQ(Variable_FindInstanceId("dup"), 1);
    EXPECT_STREQ(Variable_GetName("", kVarKindSelf, 100003), "dup");  // the list keeps both slots named
}

TEST_F(VariableNamesTest, InitTablesStartsTheNameTablesAgain) {
    Variable_InitTables(2, 2);
    VARI_ResolveVariable("g", kVarKindGlobal, 0);
    VARI_ResolveVariable("i", kVarKindSelf, 0);
    // Slot 50 is outside the list of two, so this name lives only in the mapping. It shows that
    // Variable_InitTables clears the mapping along with the lists.
    VARI_ResolveVariable("far", kVarKindSelf, 50);
    Variable_InitTables(1, 1);
    EXPECT_EQ(Variable_FindGlobalIndex("g"), -1);
    EXPECT_EQ(Variable_FindInstanceId("i"), -1);
    EXPECT_EQ(Variable_FindInstanceId("far"), -1);
    EXPECT_EQ(Variable_GlobalNameCount(), 0);
    EXPECT_EQ(Variable_InstanceNameCount(), 0);
    Variable_InitTables(-5, -1);  // negative lengths count as 0
    // An empty instance table hands out slot 0 first, which shows that -1 was not taken as a
    // length.
    EXPECT_EQ(Variable_GetSlotIndex(kInstance, "fresh"), 0);
}

TEST_F(VariableNamesTest, AddGlobalNameTakesTheFirstFreeSlot) {
    Variable_InitTables(3, 0);
    // Slot 1 is named by the file, so the free slots of the three are 0 and 2. Once those are
    // filled, "d" makes the table grow to slot 3.
    VARI_ResolveVariable("b", kVarKindGlobal, 1);
    EXPECT_EQ(Variable_AddGlobalName("a"), 0);
    EXPECT_EQ(Variable_AddGlobalName("c"), 2);
    EXPECT_EQ(Variable_AddGlobalName("d"), 3);
    EXPECT_EQ(Variable_AddGlobalName(nullptr), -1);
    EXPECT_EQ(Variable_FindGlobalIndex("d"), 3);
    EXPECT_EQ(Variable_GlobalNameCount(), 4);
    // A slot the file names after some were taken is still skipped; a fresh
    // table starts from slot 0 again.
    Variable_InitTables(4, 0);
    EXPECT_EQ(Variable_AddGlobalName("a"), 0);
    // Takes slot 2 after slot 0 was handed out, so the search for a free slot has to test slots as
    // it reaches them: "b" gets 1 and "c" steps over 2 to 3.
    VARI_ResolveVariable("x", kVarKindGlobal, 2);
    EXPECT_EQ(Variable_AddGlobalName("b"), 1);
    EXPECT_EQ(Variable_AddGlobalName("c"), 3);
    EXPECT_EQ(Variable_AddGlobalName("e"), 4);
    Variable_InitTables(2, 0);
    // A search position kept from the former table would skip slot 0 here.
    EXPECT_EQ(Variable_AddGlobalName("f"), 0);
}

// ---------------------------------------------------------------------------
// Slots by name at run time

TEST_F(VariableNamesTest, GlobalInstanceUsesTheGlobalNames) {
    Variable_InitTables(2, 2);
    VARI_ResolveVariable("lives_g", kVarKindGlobal, 0);
    EXPECT_EQ(Variable_GetSlotIndex(kGlobalInstance, "lives_g"), 0);
    // Looking up a missing name must not create it, or the append below would not be the first
    // use.
    EXPECT_EQ(Variable_FindSlotIndex(kGlobalInstance, "new_global"), -1);
    // New names append after the allocated length, past slots the file reserved.
    EXPECT_EQ(Variable_GetSlotIndex(kGlobalInstance, "new_global"), 2);
    // Asking again returns the slot already given instead of appending a second one.
    EXPECT_EQ(Variable_GetSlotIndex(kGlobalInstance, "new_global"), 2);
    EXPECT_EQ(Variable_FindSlotIndex(kGlobalInstance, "new_global"), 2);
    // The name went into the global table only. The instance table does not know it.
    EXPECT_EQ(Variable_FindInstanceId("new_global"), -1);
    EXPECT_STREQ(Variable_GetName("", kVarKindGlobal, 100002), "new_global");
}

TEST_F(VariableNamesTest, OtherObjectsUseTheInstanceNames) {
    Variable_InitTables(2, 2);
    VARI_ResolveVariable("hp", kVarKindSelf, 1);
    EXPECT_EQ(Variable_GetSlotIndex(kInstance, "hp"), 1);
    // A null object is treated like any object other than the global instance, so it searches the
    // instance names.
    EXPECT_EQ(Variable_FindSlotIndex(nullptr, "mana"), -1);
    // Slot 0 is allocated but has no name. The new name still goes after the allocated length of
    // 2, leaving slot 0 to whatever the file reserved it for.
    EXPECT_EQ(Variable_GetSlotIndex(kInstance, "mana"), 2);
    EXPECT_EQ(Variable_GetSlotIndex(nullptr, "mana"), 2);
    EXPECT_EQ(Variable_FindSlotIndex(kInstance, "mana"), 2);
    EXPECT_EQ(Variable_FindInstanceId("mana"), 2);
    EXPECT_STREQ(Variable_GetName("", kVarKindSelf, 100002), "mana");
    EXPECT_EQ(Variable_FindGlobalIndex("mana"), -1);
    EXPECT_EQ(Variable_GetSlotIndex(kInstance, nullptr), -1);
    EXPECT_EQ(Variable_FindSlotIndex(kInstance, nullptr), -1);
}

TEST_F(VariableNamesTest, NewRuntimeNamesGlobalsLikeInstanceVariables) {
    // With this flag set, the global instance shares the instance names. "hp", recorded as an
    // instance variable, is found through it, and "shared" gets the same slot 1 from both objects.
    Variable_SetNewRuntime(true);
    Variable_InitTables(1, 1);
    VARI_ResolveVariable("hp", kVarKindSelf, 0);
    EXPECT_EQ(Variable_GetSlotIndex(kGlobalInstance, "hp"), 0);
    EXPECT_EQ(Variable_GetSlotIndex(kGlobalInstance, "shared"), 1);
    EXPECT_EQ(Variable_GetSlotIndex(kInstance, "shared"), 1);
    EXPECT_EQ(Variable_FindGlobalIndex("shared"), -1);
    EXPECT_EQ(Variable_GlobalNameCount(), 0);
}

TEST_F(VariableNamesTest, FindGlobalIndexComparesExactTextAndSkipsEmptySlots) {
    Variable_InitTables(4, 0);
    // Names only the last of four slots, so the search has to pass three null entries. Looking for
    // an empty string must not match them.
    VARI_ResolveVariable("score", kVarKindGlobal, 3);
    EXPECT_EQ(Variable_FindGlobalIndex("score"), 3);
    EXPECT_EQ(Variable_FindGlobalIndex("Score"), -1);
    EXPECT_EQ(Variable_FindGlobalIndex("scor"), -1);
    EXPECT_EQ(Variable_FindGlobalIndex(""), -1);
    EXPECT_EQ(Variable_FindGlobalIndex(nullptr), -1);
}

// ---------------------------------------------------------------------------
// Ids back to names

TEST_F(VariableNamesTest, GetNameByKind) {
    Variable_InitTables(3, 3);
    // Names global slot 0 alone, so the global count is 1 although three slots are allocated, and
    // id 100001 is already out of range.
    VARI_ResolveVariable("g0", kVarKindGlobal, 0);
    VARI_ResolveVariable("i1", kVarKindSelf, 1);
    VARI_ResolveVariable("i0", kVarKindSelf, 0);
    // Ids below 100000 go to the built-ins whatever the kind. Above that, the kind picks the
    // table: the global kind uses the global names; self, stack top, scope chain and kinds from
    // 100000 up use the instance names; the other kinds listed give the placeholder.
    const struct {
        int32_t kind;
        int32_t id;
        const char* name;
    } cases[] = {
        {kVarKindSelf, 0, "x"},
        {kVarKindOther, 2, "id"},
        {kVarKindSelf, 3, "<unknown built-in variable>"},
        {kVarKindSelf, 99999, "<unknown built-in variable>"},
        {kVarKindSelf, -1, "<unknown built-in variable>"},
        {kVarKindGlobal, 100000, "g0"},
        {kVarKindGlobal, 100001, "<unknown variable>"},  // beyond the global count
        {kVarKindSelf, 100001, "i1"},
        {kVarKindStackTop, 100000, "i0"},
        {kVarKindScopeChain, 100001, "i1"},
        {100000, 100001, "i1"},
        {100123, 100000, "i0"},
        {kVarKindSelf, 100003, "<unknown variable>"},
        {kVarKindOther, 100001, "<unknown variable>"},
        {kVarKindAll, 100001, "<unknown variable>"},
        {kVarKindEither, 100001, "<unknown variable>"},
        {5, 100001, "<unknown variable>"},  // an object index
        {kVarKindLocal, 100000, "<unknown variable>"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Variable_GetName("code", c.kind, c.id), c.name) << c.kind << " " << c.id;
}

TEST_F(VariableNamesTest, GetNameOfAnUnnamedSlotInsideTheCountIsEmpty) {
    // Naming slot 2 makes both counts 3, so the unnamed slot 1 lies inside them and gives an empty
    // string. The placeholder is for ids outside the count.
    Variable_InitTables(3, 3);
    VARI_ResolveVariable("g2", kVarKindGlobal, 2);
    VARI_ResolveVariable("i2", kVarKindSelf, 2);
    EXPECT_STREQ(Variable_GetName("", kVarKindGlobal, 100001), "");
    EXPECT_STREQ(Variable_GetName("", kVarKindSelf, 100001), "");
}

// ---------------------------------------------------------------------------
// Local names

TEST_F(VariableNamesTest, LocalNamesByCodeEntry) {
    Image img;
    // Two entries share the name player_step, and the first one answers. The null local keeps its
    // place, so index 2 exists and reads as an empty string.
    const size_t at = WriteLocals(img, {{"player_step", {"i", "j", nullptr}},
                                        {"helper_code", {"tmp"}},
                                        {"player_step", {"shadowed"}}});
    // Starts as a non-null text so that the check below proves success writes null and does not
    // just leave the pointer alone.
    const char* error = "unset";
    ASSERT_TRUE(LoadLocals(img.bytes, at, &error));
    EXPECT_EQ(error, nullptr);
    for (int32_t kind : {kVarKindLocal, kVarKindLocalChain}) {
        EXPECT_STREQ(Variable_GetName("player_step", kind, 100000), "i");
        EXPECT_STREQ(Variable_GetName("player_step", kind, 100001), "j");
        EXPECT_STREQ(Variable_GetName("player_step", kind, 100002), "");
        EXPECT_STREQ(Variable_GetName("player_step", kind, 100003), "<unknown variable>");
        EXPECT_STREQ(Variable_GetName("helper_code", kind, 100000), "tmp");
        EXPECT_STREQ(Variable_GetName("other_code", kind, 100000), "<unknown variable>");
        EXPECT_STREQ(Variable_GetName(nullptr, kind, 100000), "<unknown variable>");
    }
}

TEST_F(VariableNamesTest, LocalNameRetryUnderTheScriptSharingTheCode) {
    Image img;
    // The entry carries the prefix tsl_Script_ while the hook returns plain "move", so the retry
    // has to build the prefixed name before it searches.
    const size_t at = WriteLocals(img, {{"tsl_Script_move", {"dx", "dy"}}});
    ASSERT_TRUE(LoadLocals(img.bytes, at));
    g_sameCodeScript = "move";

    EXPECT_STREQ(Variable_GetName("anon_function_12", kVarKindLocal, 100001), "<unknown variable>");
    // The retry depends on this flag. The code name and the hook's answer stay the same, but now
    // the lookup reaches the script's entry.
    Variable_SetNewRuntime(true);
    EXPECT_STREQ(Variable_GetName("anon_function_12", kVarKindLocal, 100001), "dy");
    EXPECT_STREQ(Variable_GetName("anon_function_12", kVarKindLocalChain, 100000), "dx");
    g_sameCodeScript = nullptr;
    EXPECT_STREQ(Variable_GetName("anon_function_12", kVarKindLocal, 100001), "<unknown variable>");
    // The hook gives a script, but no entry exists under its prefixed name, so the retry ends in
    // the placeholder too.
    g_sameCodeScript = "other";
    EXPECT_STREQ(Variable_GetName("anon_function_12", kVarKindLocal, 100001), "<unknown variable>");
}

TEST_F(VariableNamesTest, LocalNamesReplaceThePreviousSet) {
    Image first;
    const size_t a = WriteLocals(first, {{"code_a", {"one"}}});
    ASSERT_TRUE(LoadLocals(first.bytes, a));
    Image second;
    const size_t b = WriteLocals(second, {{"code_b", {"two"}}});
    ASSERT_TRUE(LoadLocals(second.bytes, b));
    EXPECT_STREQ(Variable_GetName("code_a", kVarKindLocal, 100000), "<unknown variable>");
    EXPECT_STREQ(Variable_GetName("code_b", kVarKindLocal, 100000), "two");
    // An empty section is a valid one.
    Image empty;
    // Four zero bytes make up the whole section. Loading it succeeds and drops the names of the
    // set before.
    const size_t c = WriteLocals(empty, {});
    ASSERT_TRUE(LoadLocals(empty.bytes, c));
    EXPECT_STREQ(Variable_GetName("code_b", kVarKindLocal, 100000), "<unknown variable>");
}

TEST_F(VariableNamesTest, MalformedLocalSectionsAreRefused) {
    Image good;
    // Loaded first as a marker: after each refused section, "two" must still be found.
    const size_t at = WriteLocals(good, {{"code_a", {"one", "two"}}});
    ASSERT_TRUE(LoadLocals(good.bytes, at));

    struct Case {
        const char* what;
        // Each case owns a copy of its bytes, so the images built in the blocks below may go out
        // of scope before the loop runs.
        std::vector<uint8_t> bytes;
        size_t offset;
    };
    std::vector<Case> cases;
    {
        Image img;
        const size_t s = WriteLocals(img, {{"c", {"l"}}});
        // Two bytes are missing from the last name offset: the section needs 4 + 8 + 8 = 20 bytes
        // and has 18.
        cases.push_back({"section cut short", std::vector<uint8_t>(img.bytes.begin(), img.bytes.end() - 2), s});
        cases.push_back({"section starts past the end", img.bytes, img.bytes.size() + 1});
        cases.push_back({"section starts at the end", img.bytes, img.bytes.size()});
    }
    {
        Image img;
        const size_t s = img.Here();
        // At 8 bytes for each entry header, this count needs 0x200000000 bytes. In 32 bits that
        // product wraps to 0 and would look as if it fits.
        img.U32(0x40000000);  // entry count far beyond the file
        img.U32(0);
        cases.push_back({"entry count too large", img.bytes, s});
    }
    {
        Image img;
        const uint32_t name = img.Text("c");
        const size_t s = img.Here();
        img.U32(1);
        // All bits set: read as a signed 32-bit value this would be -1 and could slip under an
        // upper limit.
        img.U32(0xFFFFFFFF);  // local count
        img.U32(name);
        cases.push_back({"local count too large", img.bytes, s});
    }
    {
        Image img;
        const size_t s = img.Here();
        img.U32(1);
        img.U32(0);
        img.U32(0x7FFFFFF0);  // name offset outside the file
        cases.push_back({"name outside the file", img.bytes, s});
    }
    {
        Image img;
        const size_t s = img.Here();
        img.U32(1);
        img.U32(1);
        img.U32(0);
        img.U32(0);
        // The section is five words long, so s + 20 is the first byte after it, where 'a' and 'b'
        // end the image without a zero.
        img.U32(static_cast<uint32_t>(s + 20));  // points at the last bytes, which hold no terminator
        img.bytes.push_back('a');
        img.bytes.push_back('b');
        cases.push_back({"name without terminator", img.bytes, s});
    }
    for (const Case& c : cases) {
        const char* error = nullptr;
        EXPECT_FALSE(LoadLocals(c.bytes, c.offset, &error)) << c.what;
        EXPECT_NE(error, nullptr) << c.what;
        // The set loaded before stays in place.
        EXPECT_STREQ(Variable_GetName("code_a", kVarKindLocal, 100001), "two") << c.what;
    }
    // A null image is refused even though offset 0 and length 8 would fit in the stated 100 bytes.
    // The error argument may be left out.
    EXPECT_FALSE(Variable_LoadLocalNames(nullptr, 100, 0, 8));
}

// The section's length bounds the table: bytes after it (the next chunk's)
// are never read as part of it, however well they would fit.
TEST_F(VariableNamesTest, LocalTableStaysInsideItsSection) {
    Image img;
    const size_t at = WriteLocals(img, {{"code_a", {"one", "two"}}});
    // Measured before more bytes are added, so it covers the table alone.
    const size_t length = img.Here() - at;
    ASSERT_EQ(length, 4u + 8u + 2u * 8u);
    // What follows could pass for more of the table.
    const uint32_t extra = img.Text("three");
    img.U32(0);
    img.U32(extra);
    // The shortened lengths stop at different steps: 2 bytes cannot hold the entry count, 4 hold
    // it but no entry header, 12 hold the header but no local, and 24 leave room for one of the
    // two locals. The last two cases leave the file itself, one by a single byte and one by its
    // start offset, even with length 0.
    const struct {
        size_t offset;
        size_t length;
        const char* error;  // null: accepted
    } cases[] = {
        {at, length, nullptr},
        {at, length - 4, "A code entry counts more local variables than the local variable table holds"},
        {at, 2, "The local variable table runs past the end of its section"},
        {at, 0, "The local variable table runs past the end of its section"},
        {at, 4, "The local variable table counts more code entries than its section holds"},
        {at, 12, "A code entry counts more local variables than the local variable table holds"},
        {at, img.bytes.size() - at + 1, "The local variable table runs past the end of the data file"},
        {img.bytes.size() + 4, 0, "The local variable table runs past the end of the data file"},
    };
    for (const auto& c : cases) {
        const char* error = "unset";
        EXPECT_EQ(Variable_LoadLocalNames(img.bytes.data(), img.bytes.size(), c.offset, c.length, &error),
                  c.error == nullptr)
            << c.length;
        if (c.error) {
            EXPECT_STREQ(error, c.error) << c.length;
        } else {
            EXPECT_EQ(error, nullptr);
        }
        // The accepted table is the one still loaded.
        EXPECT_STREQ(Variable_GetName("code_a", kVarKindLocal, 100001), "two") << c.length;
    }
}

// ---------------------------------------------------------------------------
// The debugger's lookup

TEST_F(VariableNamesTest, DebuggerLookupBySearchType) {
    Variable_InitTables(2, 2);
    VARI_ResolveVariable("g_only", kVarKindGlobal, 1);
    VARI_ResolveVariable("i_only", kVarKindSelf, 0);
    // The two slots differ on purpose, global 0 and instance 1, so the id tells which table
    // answered.
    VARI_ResolveVariable("both", kVarKindGlobal, 0);
    VARI_ResolveVariable("both", kVarKindSelf, 1);
    Image img;
    const size_t at = WriteLocals(img, {{"running_code", {"a", "l_only"}}});
    ASSERT_TRUE(LoadLocals(img.bytes, at));
    // Local names are looked up under the code the hook reports as running, so this has to match
    // the entry name written above.
    g_running = "running_code";

    // Built-ins answer for the global and the local search alike. For "both" the any-search gives
    // 100001, the instance slot, so instance names come before global ones. Type 7 is no known
    // search and gives -1.
    const struct {
        const char* name;
        int32_t type;
        int32_t id;
    } cases[] = {
        {"y", kVarSearchGlobal, 1},         {"y", kVarSearchLocal, 1},
        {"g_only", kVarSearchGlobal, 100001}, {"g_only", kVarSearchInstance, -1},
        {"g_only", kVarSearchAny, 100001},  {"i_only", kVarSearchInstance, 100000},
        {"i_only", kVarSearchGlobal, -1},   {"both", kVarSearchAny, 100001},
        {"both", kVarSearchGlobal, 100000}, {"l_only", kVarSearchLocal, 100001},
        {"l_only", kVarSearchAny, 100001},  {"l_only", kVarSearchInstance, -1},
        {"nothing", kVarSearchAny, -1},     {"g_only", 7, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Variable_FindForDebugger(c.name, c.type), c.id) << c.name << " " << c.type;

    g_running = nullptr;  // no script running: no locals
    EXPECT_EQ(Variable_FindForDebugger("l_only", kVarSearchLocal), -1);
    EXPECT_EQ(Variable_FindForDebugger(nullptr, kVarSearchAny), -1);
}

// ---------------------------------------------------------------------------
// Name lists

TEST_F(VariableNamesTest, NameListLengthAndItems) {
    NameList list;
    // A new list has no items, so even index 0 has to be refused.
    EXPECT_EQ(NameList_Get(&list, 0), nullptr);
    NameList_SetLength(&list, 4);
    EXPECT_EQ(list.length, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(NameList_Get(&list, i), nullptr);
    // The list frees its items when it shrinks, so it must be given a heap copy and not the
    // literal itself.
    list.items[3] = String_Duplicate("last");
    // Writing to items directly does not update the count, so the test sets it by hand.
    list.count = 4;
    NameList_SetLength(&list, 8);
    EXPECT_STREQ(NameList_Get(&list, 3), "last");
    EXPECT_EQ(NameList_Get(&list, 7), nullptr);
    EXPECT_EQ(NameList_Get(&list, 8), nullptr);
    EXPECT_EQ(NameList_Get(&list, -1), nullptr);
    // Dropping to 3 also lowers the count from 4, so it does not reach past the array.
    NameList_SetLength(&list, 3);  // frees "last"
    EXPECT_EQ(list.count, 3);
    NameList_SetLength(&list, 4);
    // Growing again must show an empty slot, not the pointer that was freed.
    EXPECT_EQ(NameList_Get(&list, 3), nullptr);
    NameList_SetLength(&list, 0);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(list.length, 0);
    EXPECT_EQ(NameList_Get(nullptr, 0), nullptr);
}

}  // namespace variable_names
