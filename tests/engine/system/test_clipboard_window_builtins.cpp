// The clipboard and main-window built-ins of the misc module over a fake
// window: the clipboard's text both ways (an empty text empties it, no value
// leaves it alone), the title, the window and device as pointer values, and
// the program priority's nice values (a refused raise is no error).
#include "engine/system/ClipboardWindowBuiltins.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/builtins/EventVariableBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CommandLine.h"
#include "engine/runstate/RunnerHost.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace test_clipboard_window_builtins {

using builtincall::Arg;
using builtincall::Real;
using builtincall::Text;

// Stands in for the host's window. The built-ins reach it through the pointer SetUp hands to
// RunnerHost_SetWindow; the public fields let a test both prepare its state and read back what was
// done to it.
class ClipboardWindow final : public IRunnerWindow {
public:
    char* ClipboardGetText() override {
        ++reads;
        if (!hasText) return nullptr;
        // The text is handed out as a fresh block from the engine's allocator, one byte longer
        // than the text for its terminator, so whoever takes it never holds a pointer into
        // `clipboard`.
        char* copy = static_cast<char*>(MM_ALLOC(clipboard.size() + 1, false));
        std::memcpy(copy, clipboard.c_str(), clipboard.size() + 1);
        return copy;
    }
    bool ClipboardHasText() override { return hasText; }
    bool ClipboardSetText(const char* utf8) override {
        ++writes;
        clipboard = utf8;
        // Whether there is text follows from the text itself: setting "" leaves hasText false, and
        // the next ClipboardGetText then returns null instead of an empty block.
        hasText = !clipboard.empty();
        return true;
    }
    void SetTitle(const char* utf8) override { titles.emplace_back(utf8); }
    void* NativeHandle() override { return handle; }

    std::string clipboard;
    bool hasText = false;
    int reads = 0, writes = 0;
    std::vector<std::string> titles;
    // The window's own address serves as a handle that is not null and that no other object
    // shares; a test may overwrite it with null.
    void* handle = this;
};

// RecordNice is a free function without access to the fixture, so the values it receives and the
// answer it gives live at namespace scope, and SetUp resets them for each test.
std::vector<int32_t> g_nice;
bool g_refuse = false;
bool RecordNice(int32_t nice) {
    g_nice.push_back(nice);
    return !g_refuse;
}

class ClipboardWindowTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        // The table is emptied and sandboxMode cleared before the registration below, so nothing
        // left by an earlier test decides which built-ins are found.
        Function_FreeTable();
        Runner_Settings().sandboxMode = false;
        Function_EventVariable_Init();
        previous_ = RunnerHost_SetWindow(&window);
        ProgramPriority_SetSetter(RecordNice);
        g_nice.clear();
        g_refuse = false;
    }
    void TearDown() override {
        ProgramPriority_SetSetter(nullptr);
        // The fake window is a member of the fixture and dies with it, so the host has to get its
        // former pointer back here.
        RunnerHost_SetWindow(previous_);
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }

    ClipboardWindow window;

private:
    IRunnerWindow* previous_ = nullptr;
};

TEST_F(ClipboardWindowTest, ClipboardTextGoesThereAndBackAndAnEmptyTextEmptiesIt) {
    EXPECT_EQ(Real("clipboard_has_text", {}), 0);
    EXPECT_EQ(Text("clipboard_get_text", {}), "");  // none offered
    builtincall::ExpectUndefined("clipboard_set_text", {"h\xC3\xA9llo \xF0\x9F\x98\x80"});
    EXPECT_EQ(Real("clipboard_has_text", {}), 1);
    EXPECT_EQ(Text("clipboard_get_text", {}), "h\xC3\xA9llo \xF0\x9F\x98\x80");
    builtincall::ExpectUndefined("clipboard_set_text", {42});  // a number is set as its text
    EXPECT_EQ(Text("clipboard_get_text", {}), "42");
    builtincall::ExpectUndefined("clipboard_set_text", {""});
    EXPECT_EQ(Real("clipboard_has_text", {}), 0);
    EXPECT_EQ(Text("clipboard_get_text", {}), "");
    // Three writes: the UTF-8 text, the number and the empty text, which goes to the window like
    // the others.
    EXPECT_EQ(window.writes, 3);
}

TEST_F(ClipboardWindowTest, NoValueGivesZeroAndLeavesTheClipboardAlone) {
    window.clipboard = "kept";
    window.hasText = true;
    ScriptValue none{};
    none.SetUndefined();
    // The result starts as undefined, so finding a real 0 in it afterwards proves that the
    // function wrote it.
    ScriptValue result{};
    result.SetUndefined();
    clipboard_window::F_ClipboardSetText(result, nullptr, nullptr, 1, &none);
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(result.real, 0.0);
    // With a count of 0 the argument array is null, so the count has to be looked at before any
    // argument is read.
    clipboard_window::F_ClipboardSetText(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 0.0);
    // The write count shows that the window was not called at all; comparing the text alone could
    // not tell that from writing the same text again.
    EXPECT_EQ(window.writes, 0);
    EXPECT_EQ(Text("clipboard_get_text", {}), "kept");
}

TEST_F(ClipboardWindowTest, TheTitleGoesToTheWindow) {
    builtincall::ExpectUndefined("set_application_title", {"My game"});
    builtincall::ExpectUndefined("set_application_title", {7});
    EXPECT_EQ(window.titles, (std::vector<std::string>{"My game", "7"}));
}

TEST_F(ClipboardWindowTest, HandleAndDeviceArePointerValues) {
    ScriptValue r = builtincall::Call("window_handle", {});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindPtr));
    EXPECT_EQ(r.ptr, static_cast<void*>(&window));
    // Without a native window the value is still of the pointer kind and holds null, so scripts
    // see one kind in both cases.
    window.handle = nullptr;
    r = builtincall::Call("window_handle", {});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindPtr));
    EXPECT_EQ(r.ptr, nullptr);
    r = builtincall::Call("window_device", {});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindPtr));
    EXPECT_EQ(r.ptr, static_cast<void*>(Graphics_Device()));
}

TEST_F(ClipboardWindowTest, PriorityValuesBecomeNiceValuesAndOthersAreNormal) {
    const struct {
        int value;
        int32_t nice;
    } cases[] = {{-3, 19}, {-2, 10}, {-1, 5}, {0, 0}, {1, -5}, {2, -10}, {3, -20}, {7, 0}, {-4, 0}, {100, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramPriority_NiceValue(c.value), c.nice) << c.value;
        g_nice.clear();
        builtincall::ExpectUndefined("set_program_priority", {c.value});
        // Comparing the whole list also checks that the setter ran exactly once for the call.
        EXPECT_EQ(g_nice, (std::vector<int32_t>{c.nice})) << c.value;
    }
    g_refuse = true;  // a raise without the right: nothing to report
    builtincall::ExpectUndefined("set_program_priority", {3});
    EXPECT_TRUE(fatalErrors.empty());
}

// The real setter, in a child so the test process keeps its own priority.
TEST_F(ClipboardWindowTest, TheRealSetterLowersTheThreadAndShrugsOffARefusedRaise) {
    ProgramPriority_SetSetter(nullptr);
    const int before = ::getpriority(PRIO_PROCESS, 0);
    // Priority -1 asks for nice 5. From a value above 5 that would be a raise, which an
    // unprivileged process may be refused, so the check below could fail for no fault of the
    // setter.
    if (before > 5) GTEST_SKIP() << "already below the priority asked for";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ScriptValue result{};
        result.SetUndefined();
        ScriptValue arg{};
        arg.SetReal(-1);
        clipboard_window::F_SetProgramPriority(result, nullptr, nullptr, 1, &arg);
        // Read before the second call, because a privileged run really is raised by it and would
        // no longer show 5.
        const int lowered = ::getpriority(PRIO_PROCESS, 0);
        arg.SetReal(3);  // refused unless privileged; either way no failure
        clipboard_window::F_SetProgramPriority(result, nullptr, nullptr, 1, &arg);
        ::_exit(lowered == 5 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this must hold before WEXITSTATUS means
    // anything.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace test_clipboard_window_builtins
