// Code entries: binding by position, the code table, the live list and
// Code_Execute for compiled rows, constants and bytecode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace code_entry {

// Runs code entries against three table rows and two recording bodies, so a test can tell which
// function was called, for which instances and with how many arguments. The fixture clears the
// shared record, empties the code table and installs the rows; a test then adds entries by row
// position, fetches them by table slot and executes them. The bytecode tests replace that source
// with a reader callback and log a fake interpreter and profiler hooks into one list, which makes
// their order checkable. Teardown resets the source, interpreter, hooks and runtime flag, because
// they are global and would carry over into the next test.
struct Seen {
    int eventCalls = 0;
    int scriptCalls = 0;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // Starts at -1 so that a call with zero arguments differs from no call.
    int argc = -1;
} g_seen;

void EventBody(CInstance* self, CInstance* other) {
    ++g_seen.eventCalls;
    g_seen.self = self;
    g_seen.other = other;
}

// Writes through result without a null test, so a caller that wants no result still has to hand
// this function a real value to fill.
ScriptValue* ScriptBody(CInstance* self, CInstance*, ScriptValue* result, int argc, ScriptValue**) {
    ++g_seen.scriptCalls;
    g_seen.self = self;
    g_seen.argc = argc;
    result->SetReal(11);
    return result;
}

// Position is what binds an entry to its row, so the order matters: row 0 has just a script
// function, row 1 just an event function and row 2 neither.
const ScriptTableEntry kRows[] = {
    {"tsl_Script_Score", ScriptBody, nullptr},
    {"tsl_Object_o_Player_Create_0", nullptr, EventBody},
    {"tsl_Object_o_Player_Step_0", nullptr, nullptr},
};

class CodeEntryTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        g_seen = Seen{};
        QuietErrorsTest::SetUp();
        // Emptied before the source is set, so the first Code_Add of a test gets slot 0.
        Code_FreeTable();
        Code_SetSource({CodeMode::kCompiled, kRows, 3, 3, nullptr});
    }
    void TearDown() override {
        Code_FreeTable();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Code_SetInterpreter(nullptr);
        Code_SetProfilerHooks(nullptr, nullptr);
        Code_SetRuntimeActive(true);
        QuietErrorsTest::TearDown();
    }
};

TEST_F(CodeEntryTest, CompiledEntriesBindTheirRowByPositionAndRunIt) {
    // The argument is the row and the return value is the slot: row 1 lands in slot 0, and the
    // entry keeps 1 as its index.
    EXPECT_EQ(Code_Add(1, false), 0);
    CCode* code = Code_GetByIndex(0);
    ASSERT_NE(code, nullptr);
    EXPECT_STREQ(code->name, "tsl_Object_o_Player_Create_0");
    EXPECT_EQ(code->compiled, &kRows[1]);
    EXPECT_EQ(code->kind, CCode::kKindCode);
    EXPECT_EQ(code->useCount, 1);
    EXPECT_EQ(code->index, 1);
    EXPECT_STREQ(code->sourceText, "");

    // Made-up addresses are enough because EventBody stores the pointers without following them;
    // two different values would expose a swap of self and other.
    auto* self = reinterpret_cast<CInstance*>(0x100);
    auto* other = reinterpret_cast<CInstance*>(0x200);
    ScriptValue result{};
    // A marker value: it must still be there after the run.
    result.SetReal(-1);
    EXPECT_TRUE(Code_Execute(self, other, code, &result, 0));
    EXPECT_EQ(g_seen.eventCalls, 1);
    EXPECT_EQ(g_seen.self, self);
    EXPECT_EQ(g_seen.other, other);
    EXPECT_EQ(result.real, -1);  // event bodies give no result
}

TEST_F(CodeEntryTest, ScriptRowRunAsCodeGetsNoArgumentsAndTheResult) {
    // Passing true is what gives the entry the special kind checked below; the row is bound in the
    // same way as with false.
    EXPECT_EQ(Code_Add(0, true), 0);
    CCode* code = Code_GetByIndex(0);
    EXPECT_EQ(code->kind, CCode::kKindSpecialCode);
    ScriptValue result{};
    EXPECT_TRUE(Code_ExecuteToValue(nullptr, nullptr, code, &result, 0));
    EXPECT_EQ(g_seen.scriptCalls, 1);
    EXPECT_EQ(g_seen.argc, 0);
    EXPECT_EQ(result.real, 11);
    // ScriptBody writes its result unconditionally, so this call also shows that a null result is
    // replaced before the script sees it.
    EXPECT_TRUE(Code_ExecuteWithReport(nullptr, nullptr, code, nullptr, 0));  // no result wanted
    EXPECT_EQ(g_seen.scriptCalls, 2);
}

TEST_F(CodeEntryTest, EntryWithNothingToRunLeavesTheResultUntouched) {
    Code_Add(2, false);  // a row without a function
    ScriptValue result{};
    result.SetReal(3);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_GetByIndex(0), &result, 0));
    EXPECT_EQ(result.real, 3);
    EXPECT_EQ(g_seen.eventCalls + g_seen.scriptCalls, 0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(CodeEntryTest, IndicesOutsideTheCompiledTableBindToNothing) {
    // 3 is the first index past the three rows, 1000 one far beyond. The entries live on the
    // stack, since running one needs no slot in the table.
    for (int32_t index : {3, 1000}) {
        CCode code(index, false);
        EXPECT_EQ(code.compiled, nullptr) << index;
        EXPECT_EQ(code.name, nullptr) << index;
        EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, nullptr, 0));
    }
    CCode negative(-7, false);
    EXPECT_EQ(negative.compiled, nullptr);
    EXPECT_EQ(g_seen.eventCalls + g_seen.scriptCalls, 0);
}

TEST_F(CodeEntryTest, CodeTableLookupsAndNullEntries) {
    // The empty slot still counts, so the next entry gets slot 1 and later positions stay in step
    // with the order of adding.
    EXPECT_EQ(Code_Add(-1, false), 0);  // no code index: an empty slot
    EXPECT_EQ(Code_GetByIndex(0), nullptr);
    EXPECT_EQ(Code_Add(1, false), 1);
    EXPECT_NE(Code_GetByIndex(1), nullptr);
    EXPECT_EQ(Code_Count(), 2);
    // The count is one past the last slot, so this and -1 probe both ends of the range.
    EXPECT_EQ(Code_GetByIndex(Code_Count()), nullptr);
    EXPECT_EQ(Code_GetByIndex(-1), nullptr);

    // The table is not freed here, so numbering goes on at slot 2.
    Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
    EXPECT_EQ(Code_Add(0, false), 2);
    EXPECT_EQ(Code_GetByIndex(2), nullptr);  // a game without code stores nothing
}

TEST_F(CodeEntryTest, TableGrowsFromTheCodeListCountThenByHalf) {
    // The code list count of 2 is smaller than the four additions, which forces growth. The
    // fourth, i = 3, binds row 3 % 3 = 0 again, so a row may be used twice.
    Code_SetSource({CodeMode::kCompiled, kRows, 3, 2, nullptr});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Code_Add(i % 3, false), i);
    // Names are read after the last addition, so slots filled before the table grew are checked
    // too.
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(Code_GetByIndex(i)->name, kRows[i % 3].name);

    // With an empty code list the table still makes room.
    Code_FreeTable();
    // Half of zero is zero, so growth by half alone would never make room from this count.
    Code_SetSource({CodeMode::kCompiled, kRows, 3, 0, nullptr});
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Code_Add(1, false), i);
    EXPECT_STREQ(Code_GetByIndex(39)->name, "tsl_Object_o_Player_Create_0");
}

TEST_F(CodeEntryTest, LiveListHoldsEntriesWithACodeIndex) {
    // Later counts are compared with this one, so entries that already exist do not disturb the
    // test.
    const int32_t before = Code_LiveCount();
    Code_Add(0, false);
    Code_Add(1, false);
    EXPECT_EQ(Code_LiveCount(), before + 2);
    // New entries go to the front: the one added last is the head and leads to the one before it.
    EXPECT_EQ(Code_LiveHead(), Code_GetByIndex(1));
    EXPECT_EQ(Code_LiveHead()->next, Code_GetByIndex(0));

    CCode* unlisted = new CCode(-1, false);
    EXPECT_EQ(Code_LiveCount(), before + 2);
    delete unlisted;

    // The next Code_Add puts a newer entry in front of this one, leaving it with neighbours on
    // both sides.
    CCode* middle = new CCode(2, false);
    Code_Add(1, false);
    EXPECT_EQ(Code_LiveCount(), before + 4);
    // Kept as a number so that the walk below does not have to use a pointer to a deleted object.
    const uintptr_t middleAddress = reinterpret_cast<uintptr_t>(middle);
    delete middle;  // unlinks from the middle of the list
    EXPECT_EQ(Code_LiveCount(), before + 3);
    int32_t walked = 0;
    for (CCode* c = Code_LiveHead(); c; c = c->next) {
        EXPECT_NE(reinterpret_cast<uintptr_t>(c), middleAddress);
        ++walked;
    }
    // The links must agree with the counter; a chain cut at the removed entry would give a shorter
    // walk.
    EXPECT_EQ(walked, before + 3);
}

TEST_F(CodeEntryTest, ConstantEntryGivesTheResultANewReference) {
    CCode constant(-1, false);
    // With index -1 the entry has no row, so the kind and value set by hand decide what a run
    // does.
    constant.kind = CCode::kKindConstant;
    constant.value.SetNewString("hello");
    ScriptValue result{};
    result.SetNewString("old");
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &constant, &result, 0));
    ASSERT_EQ(result.Kind(), static_cast<uint32_t>(kKindString));
    // Same string record, not a copy of the text: its count goes from 1 to 2, and back to 1 once
    // the result is freed.
    EXPECT_EQ(result.str, constant.value.str);
    EXPECT_EQ(constant.value.str->refCount, 2);
    result.Free();
    EXPECT_EQ(constant.value.str->refCount, 1);
}

// The fixture does not reset these three, so a test that checks them has to clear them first.
int g_interpreterCalls = 0;
int32_t g_interpreterArgument = 0;
std::vector<std::string> g_profile;
void FakeInterpreter(CCode* code, CInstance*, CInstance*, ScriptValue* result, int32_t argument) {
    ++g_interpreterCalls;
    g_interpreterArgument = argument;
    g_profile.push_back("run " + std::string(code->name));
    // Returning the size shows which entry's bytecode arrived: 24 can come just from index 0 of
    // ReadEntry.
    if (result) result->SetReal(code->bytecode->size);
}
void ProfilerPush(int32_t group, int32_t index) {
    g_profile.push_back("push " + std::to_string(group) + " " + std::to_string(index));
}
void ProfilerPop() { g_profile.push_back("pop"); }

// Fills in an entry while it is being built. It writes through code.bytecode, so the buffer must
// exist before the callback is called.
void ReadEntry(int32_t index, CCode& code) {
    code.name = index == 0 ? "tsl_Script_one" : "tsl_Object_two";
    code.bytecode->size = index == 0 ? 24 : 0;
}

TEST_F(CodeEntryTest, BytecodeWithoutAnInterpreterFailsClearly) {
    Code_SetSource({CodeMode::kBytecode, nullptr, 0, 2, ReadEntry});
    Code_Add(0, false);
    CCode* code = Code_GetByIndex(0);
    ASSERT_NE(code->bytecode, nullptr);
    EXPECT_STREQ(code->name, "tsl_Script_one");
    ScriptValue result{};
    result.SetReal(1);
    // The call still returns true; the failure shows in the reported error and in the result
    // keeping its 1.
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, code, &result, 0));
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_EQ(fatalErrors[0], "Code_Execute: tsl_Script_one is bytecode and this runner has no bytecode interpreter");
    EXPECT_EQ(result.real, 1);
}

TEST_F(CodeEntryTest, BytecodeRunsThroughTheInstalledInterpreterAndProfiler) {
    Code_SetSource({CodeMode::kBytecode, nullptr, 0, 2, ReadEntry});
    Code_Add(0, false);
    Code_Add(1, false);  // empty bytecode: nothing runs
    Code_Add(2, false);  // outside the code list: no buffer at all
    EXPECT_EQ(Code_GetByIndex(2)->bytecode, nullptr);
    Code_SetInterpreter(FakeInterpreter);
    Code_SetProfilerHooks(ProfilerPush, ProfilerPop);
    g_interpreterCalls = 0;
    g_profile.clear();
    ScriptValue result{};
    // Only entry 0 has bytes to run. The result is still 24 after the other two, so they leave it
    // alone.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_GetByIndex(i), &result, 77));
    EXPECT_EQ(g_interpreterCalls, 1);
    EXPECT_EQ(g_interpreterArgument, 77);
    // One push and one pop enclose the run, and the entries with nothing to run reach neither
    // hook.
    EXPECT_EQ(g_profile, (std::vector<std::string>{"push 1 0", "run tsl_Script_one", "pop"}));
    EXPECT_EQ(result.real, 24);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(CodeEntryTest, InactiveRuntimeRunsNothingAndActiveRunClearsTheErrorFlag) {
    Code_Add(1, false);
    Code_SetRuntimeActive(false);
    // Raised by hand: the inactive run must leave it set, and the active one must clear it.
    g_ErrorRaised = true;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_GetByIndex(0), nullptr, 0));
    EXPECT_EQ(g_seen.eventCalls, 0);
    EXPECT_TRUE(g_ErrorRaised);
    Code_SetRuntimeActive(true);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_GetByIndex(0), nullptr, 0));
    EXPECT_EQ(g_seen.eventCalls, 1);
    EXPECT_FALSE(g_ErrorRaised);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, nullptr, nullptr, 0));  // no entry: nothing to run
}

TEST_F(CodeEntryTest, BufferFreesOwnedCodeButNotTheDataImage) {
    uint8_t image[64] = {};
    // Registers the address range of the image; offset 8 lies inside its 64 bytes, which marks
    // that code pointer as not owned by the buffer.
    VMBuffer::SetDataImage(image, sizeof image);
    auto* inImage = new VMBuffer;
    inImage->code = image + 8;
    delete inImage;  // must not free the image (the sanitizer build would catch it)
    auto* owned = new VMBuffer;
    owned->code = static_cast<uint8_t*>(MM_ALLOC(16, true));
    owned->ordinals = static_cast<int32_t*>(MM_ALLOC(16, true));
    delete owned;  // frees its blocks (a leak would show in the sanitizer build)
    // The image is a local array, so its range must be withdrawn before the array goes out of
    // scope.
    VMBuffer::SetDataImage(nullptr, 0);
    EXPECT_EQ(image[8], 0);
}

}  // namespace code_entry
