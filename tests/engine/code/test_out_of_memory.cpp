// The allocation-failure report: box, text and exit code, through replaced hooks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/code/OutOfMemory.h"
#include "engine/code/RunState.h"
#include "engine/platform/MemoryManager.h"

namespace out_of_memory {

// The replacement hooks capture nothing, so they leave what they were given in these globals for
// the test bodies to read.
std::string g_box;
int g_exitCode = 0;
bool g_exited = false;

class OutOfMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_box.clear();
        // g_exitCode keeps its old value here, so it means something only once g_exited is true.
        g_exited = false;
        m_oldBox = OutOfMemory_SetBoxHook([](const char* text, const char* caption) { g_box = std::string(caption) + "|" + text; });
        // This replacement returns instead of ending the process, so control comes back from the
        // report and Alloc can still return null to the test.
        m_oldExit = OutOfMemory_SetExitHook([](int code) {
            g_exitCode = code;
            g_exited = true;
        });
        m_headless = g_Headless;
    }
    void TearDown() override {
        OutOfMemory_SetBoxHook(m_oldBox);
        OutOfMemory_SetExitHook(m_oldExit);
        // No handler stays installed for later tests, whether or not this one installed any.
        MemoryManager::SetOutOfMemoryHandler(nullptr);
        g_Headless = m_headless;
    }
    OutOfMemoryBoxHook m_oldBox = nullptr;
    OutOfMemoryExitHook m_oldExit = nullptr;
    bool m_headless = false;
};

TEST_F(OutOfMemoryTest, FailedManagerAllocationReportsItsSizeAndExits) {
    Runtime_InstallNewHandler();
    // The box is shown only outside headless mode, so the flag is set here and put back in
    // TearDown.
    g_Headless = false;
    testing::internal::CaptureStdout();
    const size_t huge = SIZE_MAX - 8;  // cannot carry a header: refused before the heap is asked
    EXPECT_EQ(MemoryManager::Alloc(huge, __FILE__, __LINE__, false), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Out of Memory allocating " + std::to_string(huge) + " bytes\n");
    // The box hook joins caption and text with a bar, so one comparison checks both.
    EXPECT_EQ(g_box, "Fatal Memory Error|Out of Memory!");
    EXPECT_TRUE(g_exited);
    EXPECT_EQ(g_exitCode, -1);
}

TEST_F(OutOfMemoryTest, HeadlessShowsNoBox) {
    g_Headless = true;
    testing::internal::CaptureStdout();
    OutOfMemory_Report(64);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Out of Memory allocating 64 bytes\n");
    EXPECT_TRUE(g_box.empty());
    EXPECT_TRUE(g_exited);
}

}  // namespace out_of_memory
