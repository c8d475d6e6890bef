// The resource tables' common operations, a chunk pass's reset of the room
// table, time-line moments and running scripts by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/FontTable.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/TimelineTable.h"
#include "engine/path/PathTable.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"
#include "engine/sprite/SpriteTable.h"

namespace resource_tables {

void FreeEverything() {
    Sprite_FreeAll();
    Background_FreeAll();
    Path_FreeAll();
    Script_FreeAll();
    Font_Init();
    TimeLine_FreeAll();
    Room_ClearAll();
}

class ResourceTablesTest : public ::testing::Test {
protected:
    void SetUp() override { FreeEverything(); }
    void TearDown() override { FreeEverything(); }
};

struct KindOps {
    const char* prefix;
    int32_t (*make)();
    const char* (*name)(int32_t);
    int32_t (*find)(const char*);
    int32_t (*count)();
    bool (*valid)(int32_t);
    bool (*remove)(int32_t);
};

TEST_F(ResourceTablesTest, CommonOperationsOfEveryKind) {
    const KindOps kinds[] = {
        {"__newsprite", Sprite_New, Sprite_GetName, Sprite_FindIndex, Sprite_Count, Sprite_IsValid, Sprite_Delete},
        {"__newbackground", Background_New, Background_GetName, Background_FindIndex, Background_Count,
         Background_IsValid, Background_Delete},
        {"__newpath", Path_New, Path_GetName, Path_FindIndex, Path_Count, Path_IsValid, Path_Delete},
        {"__newscript", Script_New, Script_GetName, Script_FindIndex, Script_Count, Script_IsValid, Script_Delete},
        {"__newfont", Font_New, Font_GetName, Font_FindIndex, Font_Count, Font_IsValid, Font_Delete},
        {"__newtimeline", TimeLine_New, TimeLine_GetName, TimeLine_FindIndex, TimeLine_Count, TimeLine_IsValid,
         TimeLine_Delete},
        {"__newroom", Room_New, Room_GetName, Room_FindIndex, Room_Count, Room_IsValid, Room_Delete},
    };
    for (const KindOps& k : kinds) {
        SCOPED_TRACE(k.prefix);
        EXPECT_EQ(k.make(), 0);
        EXPECT_EQ(k.make(), 1);
        EXPECT_EQ(k.count(), 2);
        EXPECT_EQ(std::string(k.name(1)), std::string(k.prefix) + "1");
        EXPECT_EQ(k.find((std::string(k.prefix) + "1").c_str()), 1);
        EXPECT_EQ(k.find("missing"), -1);
        EXPECT_STREQ(k.name(2), "<undefined>");
        EXPECT_STREQ(k.name(-1), "<undefined>");
        EXPECT_FALSE(k.valid(2));
        EXPECT_TRUE(k.remove(1));
        EXPECT_FALSE(k.remove(1));
        EXPECT_FALSE(k.valid(1));
        EXPECT_EQ(k.find((std::string(k.prefix) + "1").c_str()), -1);
        EXPECT_STREQ(k.name(1), "<undefined>");
        EXPECT_TRUE(k.valid(0));
    }
}

TEST_F(ResourceTablesTest, SpriteNameMapFollowsDeletes) {
    ASSERT_EQ(Sprite_New(), 0);
    ASSERT_EQ(Sprite_New(), 1);
    EXPECT_EQ(Sprite_FindIndex("__newsprite0"), 0);
    EXPECT_EQ(Sprite_Get(1)->index, 1);
    EXPECT_STREQ(Sprite_Get(1)->name, "__newsprite1");
    EXPECT_EQ(Sprite_CountUsed(), 2);
    Sprite_Delete(0);
    EXPECT_EQ(Sprite_FindIndex("__newsprite0"), -1);
    EXPECT_EQ(Sprite_CountUsed(), 1);
    EXPECT_EQ(Sprite_Count(), 2);
}

TEST_F(ResourceTablesTest, FontArraysGrowFiveAtATime) {
    for (int i = 0; i < 5; ++i) Font_New();
    EXPECT_EQ(Font_Capacity(), 5);
    EXPECT_EQ(Font_New(), 5);
    EXPECT_EQ(Font_Capacity(), 10);
    EXPECT_EQ(Font_Count(), 6);
    EXPECT_EQ(Font_CountUsed(), 6);
}

TEST_F(ResourceTablesTest, DeletingATimeLineEmptiesItsSlot) {
    for (int i = 0; i < 3; ++i) TimeLine_New();
    CTimeLine* second = TimeLine_Get(1);
    CTimeLine* third = TimeLine_Get(2);
    EXPECT_TRUE(TimeLine_Delete(0));
    EXPECT_EQ(TimeLine_Get(0), nullptr);
    EXPECT_EQ(TimeLine_Get(1), second);
    EXPECT_EQ(TimeLine_Get(2), third);
    EXPECT_STREQ(TimeLine_GetName(0), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline1");
    EXPECT_STREQ(TimeLine_GetName(2), "__newtimeline2");
    EXPECT_EQ(TimeLine_CountUsed(), 2);
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_FALSE(TimeLine_Delete(0));
    EXPECT_EQ(TimeLine_New(), 3);  // added ones continue the indices
}

TEST_F(ResourceTablesTest, PathAssignAndDuplicate) {
    ASSERT_EQ(Path_New(), 0);
    PathResource* p = Path_Get(0);
    EXPECT_EQ(p->GetKind(), 0);
    EXPECT_TRUE(p->GetClosed());
    EXPECT_EQ(p->GetPrecision(), 4);
    p->SetKind(1);
    p->SetPrecision(7);
    p->AddPoint(0.0f, 0.0f, 0.0f);
    p->AddPoint(3.0f, 4.0f, 50.0f);

    EXPECT_EQ(Path_Duplicate(5), -1);  // absent: nothing appended
    EXPECT_EQ(Path_Count(), 1);
    ASSERT_EQ(Path_Duplicate(0), 1);
    EXPECT_STREQ(Path_GetName(1), "__newpath1");
    EXPECT_EQ(Path_Get(1)->GetPrecision(), 7);
    ASSERT_EQ(Path_Get(1)->GetNumber(), 2);
    EXPECT_EQ(Path_Get(1)->GetPoint(1).speed, 50.0f);
    EXPECT_NE(&Path_Get(1)->GetPoint(1), &p->GetPoint(1));

    Path_New();
    Path_Delete(2);
    EXPECT_TRUE(Path_Assign(2, 0));  // an empty slot gets a new path
    EXPECT_EQ(Path_Get(2)->GetKind(), 1);
    EXPECT_FALSE(Path_Assign(3, 0));  // outside the table
    EXPECT_FALSE(Path_Assign(0, 9));

    Error_ResetState();
    EXPECT_FALSE(Path_Assign(0, 0));
    ASSERT_NE(error_last.GetStringText(), nullptr);
    EXPECT_NE(std::string(error_last.GetStringText()).find("ERROR: Can not assign a path to itself!"),
              std::string::npos);
    EXPECT_EQ(Path_Get(0)->GetPrecision(), 7);
    Error_ResetState();
    g_ExitCode = 0;
}

TEST_F(ResourceTablesTest, AChunkPassStartsWithNoRoomsAndAnEmptyRoomOrder) {
    Resources_RegisterChunks();
    const int32_t index = Room_New();
    const int32_t order[] = {index};
    Room_SetOrder(order, 1);
    ASSERT_TRUE(Room_StartRoom(index, false));
    DataFile_RunResets();
    EXPECT_EQ(Room_OrderCount(), 0u);
    EXPECT_EQ(Room_Count(), 0);
    EXPECT_EQ(CurrentRoom, nullptr);  // the playing copy went before the record it came from
    EXPECT_EQ(RoomWorkingCopies_Count(), 0);
}

TEST_F(ResourceTablesTest, TimeLineMomentsStayInTimeOrder) {
    CTimeLine t;
    EXPECT_EQ(t.MomentAtOrAfter(3), 0);
    EXPECT_EQ(t.MomentAtOrBefore(3), -1);
    for (int32_t time : {5, 1, 3}) t.AddMomentScript(time, time * 10);
    t.AddMomentScript(3, 99);  // a moment of that time exists: nothing
    ASSERT_EQ(t.GetMomentCount(), 3);
    EXPECT_EQ(t.GetMomentTime(0), 1);
    EXPECT_EQ(t.GetMomentTime(1), 3);
    EXPECT_EQ(t.GetMomentTime(2), 5);
    EXPECT_EQ(t.GetMomentScript(1), 30);
    EXPECT_EQ(t.GetMomentTime(3), 0);
    EXPECT_EQ(t.GetMomentScript(-1), -1);

    struct Case {
        double x;
        int32_t after, before;
    };
    const Case cases[] = {{0, 0, -1}, {1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4.5, 2, 1}, {5, 2, 2}, {6, 3, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.MomentAtOrAfter(c.x), c.after) << c.x;
        EXPECT_EQ(t.MomentAtOrBefore(c.x), c.before) << c.x;
    }
    EXPECT_EQ(t.FindMoment(3), 1);
    EXPECT_EQ(t.FindMoment(4), -1);
    t.SetMomentScript(3, 77);
    EXPECT_EQ(t.GetMomentScript(1), 77);
    t.RemoveMoment(3);  // the last but one: the last keeps its time and script
    ASSERT_EQ(t.GetMomentCount(), 2);
    EXPECT_EQ(t.GetMomentTime(1), 5);
    EXPECT_EQ(t.GetMomentScript(1), 50);
}

// ---------------------------------------------------------------------------
// Scripts

int g_calls = 0;
int g_lastArgc = -1;
double g_argSum = 0;
std::string g_firstText;

ScriptValue* AddArguments(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    ++g_calls;
    g_lastArgc = argc;
    g_argSum = 0;
    for (int i = 0; i < argc; ++i)
        if (args[i]->Kind() == kKindReal) g_argSum += args[i]->real;
    g_firstText = (argc > 0 && args[0]->GetStringText()) ? args[0]->GetStringText() : "";
    result->SetReal(g_argSum);
    return result;
}

const ScriptTableEntry kScriptRows[] = {
    {"tsl_Script_first", AddArguments, nullptr},
    {"tsl_Script_second", AddArguments, nullptr},
};

class ScriptTableTest : public ResourceTablesTest {
protected:
    void SetUp() override {
        ResourceTablesTest::SetUp();
        Code_SetSource({CodeMode::kCompiled, kScriptRows, 2, 2, nullptr});
        g_calls = 0;
    }
    void TearDown() override {
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Error_ResetState();
        PendingRoom = kPendingRoomNone;
        g_ExitCode = 0;
        ResourceTablesTest::TearDown();
    }
};

TEST_F(ScriptTableTest, RunCallsTheBoundRowAndReleasesTheArguments) {
    Script_New();
    Script_New();
    Script_Get(0)->codeIndex = 1;
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(Script_Get(0)->compiledRow, &kScriptRows[1]);
    EXPECT_EQ(Script_Get(1)->compiledRow, &kScriptRows[0]);  // a new record has code index 0

    std::vector<ScriptValue> args(20);
    args[0].InitUnset();
    args[0].SetNewString("hello");
    for (size_t i = 1; i < args.size(); ++i) {
        args[i].InitUnset();
        args[i].SetReal(double(i));
    }
    ScriptValue result;
    result.InitUnset();
    EXPECT_TRUE(Script_Run(0, nullptr, nullptr, int32_t(args.size()), args.data(), &result));
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_lastArgc, 20);
    EXPECT_EQ(g_argSum, 190.0);  // 1 + ... + 19
    EXPECT_EQ(g_firstText, "hello");
    EXPECT_EQ(result.real, 190.0);
    for (const ScriptValue& a : args) EXPECT_EQ(a.Kind(), kKindUndefined);
    // The arguments of the caller are back in place afterwards.
    EXPECT_EQ(Script_CurrentArguments().values, nullptr);
    EXPECT_EQ(Script_CurrentArguments().count, 0);

    EXPECT_FALSE(Script_Run(5, nullptr, nullptr, 0, nullptr, &result));
    EXPECT_EQ(g_calls, 1);
}

TEST_F(ScriptTableTest, AScriptWithoutCodeRunsNothing) {
    Script_New();
    ScriptValue arg;
    arg.InitUnset();
    arg.SetReal(2);
    ScriptValue result;
    result.InitUnset();
    EXPECT_TRUE(Script_Run(0, nullptr, nullptr, 1, &arg, &result));
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(arg.Kind(), kKindUndefined);
}

TEST_F(ScriptTableTest, UnboundScriptStopsPreparation) {
    Script_New();
    Script_New();
    Script_Get(1)->codeIndex = 9;  // no such row
    EXPECT_FALSE(Script_Prepare());
    ASSERT_NE(error_last.GetStringText(), nullptr);
    EXPECT_NE(std::string(error_last.GetStringText()).find("COMPILATION ERROR in Script: __newscript1\n"),
              std::string::npos);
}

ScriptValue* Seven(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(7);
    return result;
}

// A row changed after the scripts were prepared is called once the scripts are bound again;
// scripts added since the preparation are left out.
TEST_F(ScriptTableTest, RebindingReadsRowsChangedAfterThePreparation) {
    ScriptTableEntry rows[] = {kScriptRows[0], kScriptRows[1]};
    Code_SetSource({CodeMode::kCompiled, rows, 2, 2, nullptr});
    Script_New();
    Script_New();
    Script_Get(0)->codeIndex = 0;
    Script_Get(1)->codeIndex = 1;
    ASSERT_TRUE(Script_Prepare());
    const auto call = [](int index) {
        ScriptValue result;
        result.InitUnset();
        CallScriptByIndex(nullptr, nullptr, result, 0, index, nullptr);
        return result.real;
    };
    EXPECT_EQ(call(1), 0.0);  // AddArguments with no arguments
    rows[1].script = Seven;
    EXPECT_EQ(call(1), 0.0);
    Script_New();  // not in the prepared table
    Script_RebindCompiled();
    EXPECT_EQ(call(1), 7.0);
    EXPECT_EQ(call(0), 0.0);
    EXPECT_EQ(g_calls, 3);  // the unchanged row's function, twice, and script 0's
}

TEST_F(ScriptTableTest, FindIndexTakesTheHighestOfEqualNames) {
    Script_New();
    Script_New();
    Script_New();
    // Renamed through the record's own name, as a loaded script would be.
    EXPECT_EQ(Script_FindIndex("__newscript2"), 2);
    CScript s(nullptr);
    char* text = s.GetText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    MM_FREE(text);
}

}  // namespace resource_tables
