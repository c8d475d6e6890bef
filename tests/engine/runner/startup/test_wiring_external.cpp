// The external_* names through the real start-up, headless: a game's step
// defines functions of a native library in its own folder, calls them, frees
// the library and is refused one outside the folder; "-ext" makes every call
// answer 0; each run starts its ids afresh.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace wiring_external {

// The values index g_refs, so the two lists must keep the same order.
enum Ref { kDefine, kDefine2, kCall, kCall2, kFree, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"external_define", -7}, {"external_define2", -7}, {"external_call", -7}, {"external_call2", -7},
    {"external_free", -7},
};

// The numbers start at -9, a value no check below accepts, so a call the step did not reach fails
// its check.
struct Seen {
    int32_t steps = 0;
    double add = -9, sum = -9, text = -9, afterFree = -9, outside = -9, wrongCount = -9;
    std::string list;
};
Seen g_seen;

const char* const kLibrary = "ext/libfixture.so";
std::string g_outside;  // "../<a library beside the game's folder>"

void ExternalStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    // The 2 is the argument count and the two zeros after it the argument types; the id that comes
    // back is what the calls below pass first.
    g_seen.add = rungame::CallBoundReal(g_refs[kDefine], self, {kLibrary, "add2", 0, 0, 2, 0, 0});
    g_seen.sum = rungame::CallBoundReal(g_refs[kCall], self, {g_seen.add, 2, 3.5});
    // One argument for a function defined with two: the test expects 0 here, not a sum.
    g_seen.wrongCount = rungame::CallBoundReal(g_refs[kCall], self, {g_seen.add, 2});
    g_seen.text = rungame::CallBoundReal(g_refs[kDefine2], self, {kLibrary, "mrs_s", 0, 1, 1});
    ScriptValue r = rungame::CallBound(g_refs[kCall2], self, {g_seen.text, 1.5, "x"});
    // A text result is kept as it is and a real one gets the prefix "real ", so the two tests can
    // tell which kind came back. The text is copied before r is freed.
    g_seen.list = r.GetStringText() ? r.GetStringText() : r.Kind() == kKindReal ? "real " + std::to_string(r.real) : "?";
    r.Free();
    rungame::CallBound(g_refs[kFree], self, {kLibrary}).Free();
    // Uses the id from before the free on purpose; the same arguments gave 5.5 above and must now
    // give 0.
    g_seen.afterFree = rungame::CallBoundReal(g_refs[kCall], self, {g_seen.add, 2, 3.5});
    g_seen.outside = rungame::CallBoundReal(g_refs[kDefine], self, {g_outside, "add2", 0, 0, 2, 0, 0});
    rungame::EndGame(0);
}

class ExternalWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        // The globals outlive the fixture, so each test has to clear what the one before it left.
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        char exe[4096];
        // readlink writes no terminator; the size less one leaves room for the '\0' set below.
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        ASSERT_GT(n, 0);
        exe[n] = '\0';
        namespace fs = std::filesystem;
        // Found from the test binary's own path, so the working directory does not matter.
        const fs::path fixture = fs::path(exe).parent_path() / "../../system/ext_fixture/libdll_fixture.so";
        fs::create_directories(dir_ + "/ext");
        std::error_code error;
        fs::copy_file(fixture, dir_ + "/ext/libfixture.so", error);
        ASSERT_FALSE(error) << fixture << ": " << error.message();
        // A copy beside the game's folder, which the game must not reach.
        outside_ = fs::path(dir_).parent_path() / ("libout_" + fs::path(dir_).filename().string() + ".so");
        fs::copy_file(fixture, outside_, error);
        // For a game folder /tmp/abc the copy is /tmp/libout_abc.so and the game asks for
        // "../libout_abc.so".
        g_outside = "../" + outside_.filename().string();
        ASSERT_FALSE(error) << error.message();
        Place(AddRoom("r_external"), AddObject("o_external", {{kEventStep, 0, ExternalStep}}).name, 0, 0);
        desc.header.lastInstanceId += 1;
    }
    void TearDown() override {
        std::error_code error;
        // With an error code the call does not throw, even when SetUp stopped before the copy was
        // made.
        std::filesystem::remove(outside_, error);
        RunnerGameTest::TearDown();
    }
    std::filesystem::path outside_;
};

TEST_F(ExternalWiring, AGameDefinesCallsAndFreesALibraryOfItsFolder) {
    EXPECT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1) << output;
    for (const BuiltinRefEntry& ref : g_refs) EXPECT_GE(ref.index, 0) << ref.name;
    EXPECT_EQ(g_seen.add, 0);  // ids start afresh in every run
    EXPECT_EQ(g_seen.sum, 5.5);
    EXPECT_EQ(g_seen.wrongCount, 0);
    EXPECT_EQ(g_seen.text, 1);
    EXPECT_EQ(g_seen.list, "[1.5,'x']");
    EXPECT_EQ(g_seen.afterFree, 0);
    EXPECT_EQ(g_seen.outside, -1);
    EXPECT_NE(debugLog.find("LoadLibraryA failed with error code " + std::to_string(DLL_ErrorOutsideGameFolder)),
              std::string::npos)
        << debugLog;
    EXPECT_NE(output.find("Error defining an external function."), std::string::npos) << output;
}

TEST_F(ExternalWiring, WithExtOnTheCommandLineEveryCallAnswersZero) {
    EXPECT_EQ(Run({"-ext"}), 0) << output;
    ASSERT_EQ(g_seen.steps, 1) << output;
    EXPECT_EQ(g_seen.add, 0);  // defined as before
    EXPECT_EQ(g_seen.sum, 0);
    // The call gives a real 0 instead of the text, so the step recorded "real 0.000000".
    EXPECT_EQ(g_seen.list, "real " + std::to_string(0.0));
}

}  // namespace wiring_external
