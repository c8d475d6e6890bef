// The script-callback queue: entries posted from any thread run on the main
// thread once per frame; values that start no entry are skipped one at a time
// and an absent script is reported without ending the run.
#include "engine/system/ScriptCallbackQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/Calls.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptArguments.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsQueue.h"
#include "engine/function/DsTables.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/RunnerCode.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace scriptcallbackqueuetest {

struct Call {
    int32_t script;
    std::vector<std::string> args;  // numbers as "%g", texts quoted
    int frameCount;
    bool noInstance;
};
std::vector<Call> g_calls;

std::string Describe(const ScriptValue& v) {
    if (const char* t = v.GetStringText()) return std::string("\"") + t + "\"";
    if (v.Kind() == kKindReal) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v.real);
        return buffer;
    }
    return "?";
}

void Record(int32_t script, CInstance* self, CInstance* other, int argc, ScriptValue** args) {
    Call c{script, {}, g_ScriptArguments.count, self == nullptr && other == nullptr};
    for (int i = 0; i < argc; ++i) c.args.push_back(Describe(*args[i]));
    g_calls.push_back(c);
}

ScriptValue* ScriptA(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    Record(0, self, other, argc, args);
    return result;
}
// Posts an entry for script A while it runs: that one waits for the next run.
ScriptValue* ScriptPostsAgain(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    Record(1, self, other, argc, args);
    ScriptValue v;
    v.InitUnset();
    v.SetReal(7);
    ScriptCallbackQueue_Post(0, 1, &v);
    return result;
}
// Destroys the queue it was called from.
ScriptValue* ScriptDestroysQueue(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                 ScriptValue** args) {
    Record(2, self, other, argc, args);
    DataStructures_DestroyAll();
    return result;
}

const ScriptTableEntry kRows[] = {
    {"tsl_Script_a", ScriptA, nullptr},
    {"tsl_Script_posts_again", ScriptPostsAgain, nullptr},
    {"tsl_Script_destroys_queue", ScriptDestroysQueue, nullptr},
    {"tsl_Script_gone", ScriptA, nullptr},
};
constexpr int32_t kA = 0, kPostsAgain = 1, kDestroysQueue = 2, kGone = 3;

ScriptValue Real(double d) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    return v;
}
ScriptValue Text(const char* text) {
    ScriptValue v;
    v.InitUnset();
    v.SetNewString(text);
    return v;
}

class ScriptCallbackQueueTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        DataStructures_DestroyAll();
        Script_FreeAll();
        g_calls.clear();
        Code_SetSource({CodeMode::kCompiled, kRows, 4, 4, nullptr});
        for (int32_t i = 0; i < 4; ++i) {
            ASSERT_EQ(Script_New(), i);
            Script_Get(i)->codeIndex = i;
        }
        ASSERT_TRUE(Script_Prepare());
        ScriptCallbackQueue_Init();
    }
    void TearDown() override {
        ScriptCallbackQueue_Init();
        DataStructures_DestroyAll();
        Script_FreeAll();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        QuietErrorsTest::TearDown();
    }

    // Puts raw values on the queue, as a producer that ignores the format would.
    static void EnqueueRaw(std::vector<ScriptValue> values) {
        CDS_Queue* q = DsQueue_Find(ScriptCallbackQueue_Handle());
        ASSERT_NE(q, nullptr);
        for (ScriptValue& v : values) {
            q->Enqueue(v);
            v.Free();
        }
    }
    static std::string LastError() {
        const char* t = error_last.GetStringText();
        return error_occurred && t ? t : "";
    }
    static int32_t QueueSize() { return DsQueue_SizeDirect(ScriptCallbackQueue_Handle()); }
};

TEST_F(ScriptCallbackQueueTest, WithoutAQueueNothingIsPostedOrRun) {
    EXPECT_EQ(ScriptCallbackQueue_Handle(), -1);
    EXPECT_FALSE(ScriptCallbackQueue_Post(kA, 0, nullptr));
    ScriptCallbackQueue_Run();
    EXPECT_TRUE(g_calls.empty());
    // A handle naming no queue behaves the same.
    ScriptCallbackQueue_SetHandle(5);
    EXPECT_FALSE(ScriptCallbackQueue_Post(kA, 0, nullptr));
    ScriptCallbackQueue_Run();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ScriptCallbackQueueTest, EntriesRunInOrderWithTheirArgumentsAndNoInstance) {
    const int32_t h = ScriptCallbackQueue_Create();
    ASSERT_GE(h, 0);
    EXPECT_EQ(ScriptCallbackQueue_Create(), h);  // one queue only
    ScriptValue args[3] = {Real(1.5), Text("two"), Real(-3)};
    ASSERT_TRUE(ScriptCallbackQueue_Post(kA, 3, args));
    ASSERT_TRUE(ScriptCallbackQueue_Post(kA, 0, nullptr));
    for (ScriptValue& v : args) v.Free();
    ScriptCallbackQueue_Run();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].args, (std::vector<std::string>{"1.5", "\"two\"", "-3"}));
    EXPECT_EQ(g_calls[0].frameCount, 3);
    EXPECT_TRUE(g_calls[0].noInstance);
    EXPECT_TRUE(g_calls[1].args.empty());
    EXPECT_EQ(QueueSize(), 0);
    EXPECT_EQ(LastError(), "");
    ScriptCallbackQueue_Run();  // drained: nothing more
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(ScriptCallbackQueueTest, PostRefusesNegativeIndicesAndCounts) {
    ASSERT_GE(ScriptCallbackQueue_Create(), 0);
    EXPECT_FALSE(ScriptCallbackQueue_Post(-1, 0, nullptr));
    EXPECT_FALSE(ScriptCallbackQueue_Post(kA, -2, nullptr));
    EXPECT_FALSE(ScriptCallbackQueue_Post(kA, 2, nullptr));
    EXPECT_EQ(QueueSize(), 0);
}

TEST_F(ScriptCallbackQueueTest, ValuesThatStartNoEntryAreSkippedOneAtATime) {
    struct Case {
        const char* name;
        std::vector<double> numbers;  // NaN marks a text value
        std::vector<std::vector<std::string>> calls;
    };
    const double kText = std::nan("");
    const Case cases[] = {
        {"leading junk", {-1, kText, -0.5, kA, 1, 9}, {{"9"}}},
        {"text in the index place between entries", {kA, 0, kText, kA, 2, 4, 5}, {{}, {"4", "5"}}},
        // A count beyond what is queued loses its count; what follows is read afresh.
        {"count past the end", {kA, 5, kA, 0}, {{}}},
        {"count past the end, nothing left", {kA, 3, 1, 2}, {}},
        {"negative count", {kA, -1, kA, 1, 8}, {{"8"}}},
        {"text count", {kA, kText, kA, 0}, {{}}},
        {"index cut to a whole number", {0.9, 1, 3}, {{"3"}}},
        {"index alone at the end", {kA}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        DataStructures_DestroyAll();
        ScriptCallbackQueue_Init();
        ASSERT_GE(ScriptCallbackQueue_Create(), 0);
        std::vector<ScriptValue> values;
        for (double d : c.numbers) values.push_back(std::isnan(d) ? Text("junk") : Real(d));
        EnqueueRaw(std::move(values));
        ScriptCallbackQueue_Run();
        std::vector<std::vector<std::string>> seen;
        for (const Call& call : g_calls) seen.push_back(call.args);
        EXPECT_EQ(seen, c.calls);
        EXPECT_EQ(QueueSize(), 0);
    }
}

TEST_F(ScriptCallbackQueueTest, AnAbsentScriptIsReportedAndTheNextEntryStillRuns) {
    ASSERT_GE(ScriptCallbackQueue_Create(), 0);
    ASSERT_TRUE(Script_Delete(kGone));
    ScriptValue arg = Text("freed with the entry");
    ASSERT_TRUE(ScriptCallbackQueue_Post(kGone, 1, &arg));
    ASSERT_TRUE(ScriptCallbackQueue_Post(1000, 0, nullptr));
    arg.Free();
    ASSERT_TRUE(ScriptCallbackQueue_Post(kA, 0, nullptr));
    ScriptCallbackQueue_Run();
    EXPECT_NE(LastError().find("Trying to execute non-existing script."), std::string::npos) << LastError();
    EXPECT_TRUE(fatalErrors.empty());
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].script, kA);
}

TEST_F(ScriptCallbackQueueTest, AnEntryPostedByACallbackWaitsForTheNextRun) {
    ASSERT_GE(ScriptCallbackQueue_Create(), 0);
    ASSERT_TRUE(ScriptCallbackQueue_Post(kPostsAgain, 0, nullptr));
    ScriptCallbackQueue_Run();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(QueueSize(), 3);
    ScriptCallbackQueue_Run();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].script, kA);
    EXPECT_EQ(g_calls[1].args, std::vector<std::string>{"7"});
}

TEST_F(ScriptCallbackQueueTest, ACallbackThatDestroysTheQueueEndsTheRun) {
    ASSERT_GE(ScriptCallbackQueue_Create(), 0);
    ASSERT_TRUE(ScriptCallbackQueue_Post(kDestroysQueue, 0, nullptr));
    ASSERT_TRUE(ScriptCallbackQueue_Post(kA, 0, nullptr));
    ScriptCallbackQueue_Run();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].script, kDestroysQueue);
    EXPECT_FALSE(ScriptCallbackQueue_Post(kA, 0, nullptr));
}

TEST_F(ScriptCallbackQueueTest, EntriesPostedFromManyThreadsStayWhole) {
    ASSERT_GE(ScriptCallbackQueue_Create(), 0);
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                ScriptValue args[2];
                args[0].InitUnset().SetReal(t);
                args[1].InitUnset().SetReal(i);
                ScriptCallbackQueue_Post(kA, 2, args);
            }
        });
    }
    // The main thread drains while the others post.
    const size_t total = size_t(kThreads * kEach);
    for (int spins = 0; g_calls.size() < total && spins < 1000000; ++spins) {
        ScriptCallbackQueue_Run();
        std::this_thread::yield();
    }
    for (std::thread& th : threads) th.join();
    ScriptCallbackQueue_Run();
    ASSERT_EQ(g_calls.size(), size_t(kThreads * kEach));
    // Each thread's entries arrive whole and in the order it posted them.
    std::vector<int> next(kThreads, 0);
    for (const Call& c : g_calls) {
        ASSERT_EQ(c.args.size(), 2u);
        const int t = std::stoi(c.args[0]);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(std::stoi(c.args[1]), next[size_t(t)]++);
    }
}

}  // namespace scriptcallbackqueuetest
