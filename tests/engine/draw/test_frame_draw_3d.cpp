// The frame draw and 3D mode: the room's Draw runs in the script's 3D mode
// with its depth test, Post-Draw and the GUI are drawn flat, and the end of
// the frame gives back the mode with the script's own perspective and
// hidden-surface settings (switching the mode alone would overwrite them).
#include "tests/engine/draw/DrawTestSupport.h"

#include <string>
#include <vector>

#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Lights.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/ViewPorts.h"

namespace test_frame_draw_3d {

using namespace drawtest;

class Frame3DTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        savedVersion2_ = Version2Mode;
        Version2Mode = 0;
        Drawer();
    }
    void TearDown() override {
        drawEvents.onEvent = nullptr;
        GR_3D_Enable(false);
        Version2Mode = savedVersion2_;
        FrameTest::TearDown();
    }
    // "subtype:mode3D,ztest" at each draw event of the frame.
    std::vector<std::string> Frame() {
        std::vector<std::string> seen;
        drawEvents.onEvent = [&seen](CInstance*, int32_t type, int32_t subtype) {
            if (type != 8 || (subtype != 0 && subtype != 77 && subtype != 64)) return;
            seen.push_back(std::to_string(subtype) + ":" + std::to_string(gpuState.legacy.mode3D) + "," +
                           std::to_string(GPUState_GetRenderState(kRSZTestEnable)));
        };
        Graphics_DrawFrame();
        drawEvents.onEvent = nullptr;
        return seen;
    }

private:
    uint8_t savedVersion2_ = 0;
};

TEST_F(Frame3DTest, TheRoomIsDrawnIn3DAndTheScreenPassesFlat) {
    const struct {
        bool hidden, perspective;
        const char* draw;  // the Draw event's mode and depth test
    } cases[] = {
        {true, true, "0:1,1"},
        {false, true, "0:1,0"},
        {true, false, "0:1,1"},
        {false, false, "0:1,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hidden " << c.hidden << " perspective " << c.perspective);
        GR_3D_Enable(true);
        D3D_SetHidden(c.hidden);
        D3D_SetPerspective(c.perspective);
        EXPECT_EQ(Frame(), (std::vector<std::string>{c.draw, "77:0,0", "64:0,0"}));
        EXPECT_EQ(gpuState.legacy.mode3D, 1);
        EXPECT_EQ(gpuState.legacy.hidden, c.hidden ? 1 : 0) << "the script's setting survives the frame";
        EXPECT_EQ(gpuState.legacy.perspective, c.perspective ? 1 : 0);
        EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), c.hidden ? 1u : 0u);
        GR_3D_Enable(false);
    }
}

TEST_F(Frame3DTest, A2DFrameKeepsItsSettingsAndA3DStartInTheGuiEndsWithTheFrame) {
    // Flat all through: nothing touches the flags or a depth test set by hand.
    D3D_SetHidden(true);
    D3D_SetPerspective(false);
    GPUState_SetRenderState(kRSZTestEnable, 1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"0:0,1", "77:0,1", "64:0,1"}));
    EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), 1u);
    EXPECT_EQ(gpuState.legacy.hidden, 1);
    EXPECT_EQ(gpuState.legacy.perspective, 0);

    // 3D switched on while drawing the GUI is over when the frame is.
    drawEvents.onEvent = [](CInstance*, int32_t type, int32_t subtype) {
        if (type == 8 && subtype == 64) GR_3D_Enable(true);
    };
    Graphics_DrawFrame();
    drawEvents.onEvent = nullptr;
    EXPECT_EQ(gpuState.legacy.mode3D, 0);
    EXPECT_EQ(gpuState.legacy.hidden, 1);
    EXPECT_EQ(gpuState.legacy.perspective, 0);
    EXPECT_EQ(GPUState_GetRenderState(kRSZTestEnable), 0u);
}

}  // namespace test_frame_draw_3d
