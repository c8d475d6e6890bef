// The runner's input interface and the built-in variables' input services
// over the engine-side keyboard and mouse state.
#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "engine/runner/InputServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/variable/VariableServices.h"

namespace test_input_services {

// Feeds key, character and mouse events into the engine-side input state and reads them back
// through the runner's input interface and the built-in variables' services. A key press shows
// only after the next Update, so tests send events and then update before checking. The fixture
// notes the addresses of both default services before installing the real ones, so tests can tell
// that installing swaps them and removing brings them back.
class InputServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        nullRunnerInput = &RunnerHost_Input();
        standInVariables = &VariableServices_Input();
        Runner_InstallInput(true);
    }
    void TearDown() override { Runner_InstallInput(false); }

    IRunnerInput* nullRunnerInput = nullptr;
    VariableInputServices* standInVariables = nullptr;
};

}  // namespace test_input_services

using namespace test_input_services;

TEST_F(InputServicesTest, RunnerInterfaceDrivesTheState) {
    IRunnerInput& input = RunnerHost_Input();
    ASSERT_NE(&input, nullRunnerInput);
    input.Init();
    input.Update();
    Input_OnKeyDown(65, false);
    Input_OnChar('w');
    EXPECT_FALSE(IO_KeyIsDown(65));
    input.Update();
    EXPECT_TRUE(IO_KeyPressed(65));
    EXPECT_STREQ(IO_GetKeyboardString(), "w");
    // Clearing acts at once, with no Update needed, on held keys and typed text alike.
    input.ClearState();
    EXPECT_FALSE(IO_KeyIsDown(65));
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputServicesTest, VariablesReadAndWriteTheFrameState) {
    VariableInputServices& vars = VariableServices_Input();
    ASSERT_NE(&vars, standInVariables);
    RunnerHost_Input().Init();
    RunnerHost_Input().Update();
    Input_OnKeyDown(66, false);
    Input_OnMouseDown(2, 0, 0);
    RunnerHost_Input().Update();
    EXPECT_EQ(vars.KeyboardGetKey(), 66);
    EXPECT_EQ(vars.KeyboardGetLastKey(), 66);
    EXPECT_EQ(vars.MouseGetButton(0), 2);
    EXPECT_EQ(vars.MouseGetLastButton(0), 2);

    // Out-of-range keys, negative ones taken as unsigned, change nothing.
    vars.KeyboardSetKey(300);
    vars.KeyboardSetKey(static_cast<uint32_t>(-1));
    EXPECT_EQ(vars.KeyboardGetKey(), 66);
    // An in-range write reaches the shared state directly, without waiting for an Update.
    vars.KeyboardSetKey(70);
    EXPECT_EQ(IO_GetKeyboardKey(), 70);

    // The last two bytes encode one UTF-8 character, so four bytes count as 3.
    vars.KeyboardSetString("ab\xC3\xA9");
    EXPECT_STREQ(vars.KeyboardGetString(), "ab\xC3\xA9");
    EXPECT_EQ(IO_GetKeyboardStringCount(), 3);
    // 0xC3 is above 127, so a detour through a signed char would change the value read back.
    vars.KeyboardSetLastChar(0xC3);
    EXPECT_EQ(vars.KeyboardGetLastChar(), 0xC3u);
    vars.KeyboardSetLastKey(12);
    vars.MouseSetButton(3, 0);
    // The second argument selects the mouse: the write to 4 is read back from 4.
    vars.MouseSetLastButton(1, 4);
    EXPECT_EQ(IO_GetLastKey(), 12);
    EXPECT_EQ(Mouse_GetButton(0), 3);
    EXPECT_EQ(Mouse_GetLastButton(4), 1);
}

TEST_F(InputServicesTest, RemovingRestoresTheDefaultsAndResetsTheState) {
    RunnerHost_Input().Init();
    RunnerHost_Input().Update();
    // A held key gives the removal something to reset.
    Input_OnKeyDown(65, false);
    RunnerHost_Input().Update();
    ASSERT_TRUE(IO_KeyIsDown(65));
    Runner_InstallInput(false);
    EXPECT_EQ(&RunnerHost_Input(), nullRunnerInput);
    EXPECT_EQ(&VariableServices_Input(), standInVariables);
    EXPECT_FALSE(IO_KeyIsDown(65));
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
    // Installing twice is once; a second removal changes nothing.
    Runner_InstallInput(true);
    // If a second install saved the current services as the defaults, the single removal below
    // would bring back the wrong ones.
    Runner_InstallInput(true);
    Runner_InstallInput(false);
    EXPECT_EQ(&RunnerHost_Input(), nullRunnerInput);
    Runner_InstallInput(true);
}
