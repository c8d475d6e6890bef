// Buffers reach surface pixels through the runner: with the buffer services
// installed and a started device, a buffer's bytes go into a surface and come
// back out row by row; once removed, no surface exists for buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/buffer/Buffer.h"
#include "engine/code/RunState.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/BufferServices.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"

namespace test_buffer_surface_access {

class SmallWindow final : public IRunnerWindow {
public:
    void ClientSize(int32_t* w, int32_t* h) override {
        *w = 8;
        *h = 8;
    }
};

// Starting a device changes global state, so the fixture saves what it replaces and puts it back,
// letting other tests in the same program run unaffected.
class BufferSurfaceAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        savedState_ = std::make_unique<GPUState>(gpuState);
        savedHeadless_ = g_Headless;
        g_Headless = true;
        // The call hands back the factory it replaces, which TearDown needs in order to restore
        // it.
        savedFactory_ = GPUDevice_SetFactory(nullptr);
        Graphics_Display() = DisplayDevice{};
        previousWindow_ = RunnerHost_SetWindow(&window_);
        Runner_InstallGraphics(true);
        // A failed assertion leaves SetUp at once, but gtest still runs TearDown. started_ then
        // stays false and keeps TearDown from releasing a device that never started.
        ASSERT_TRUE(RunnerHost_Graphics().StartDevice(8, 8, 0));
        started_ = true;
        Runner_InstallBufferServices();
    }
    void TearDown() override {
        Runner_RemoveBufferServices();
        if (started_) {
            // Surfaces are freed while the device they were made on still exists.
            Surface_FreeAll();
            RunnerHost_Graphics().ReleaseDevice();
        }
        Runner_InstallGraphics(false);
        // window_ is a member of the fixture, so the host must let go of its address before the
        // fixture is destroyed.
        RunnerHost_SetWindow(previousWindow_);
        Graphics_Display() = DisplayDevice{};
        GPUDevice_SetFactory(savedFactory_);
        g_Headless = savedHeadless_;
        gpuState = *savedState_;
    }

private:
    SmallWindow window_;
    bool started_ = false;
    std::unique_ptr<GPUState> savedState_;
    bool savedHeadless_ = false;
    GPUDeviceFactory savedFactory_ = nullptr;
    IRunnerWindow* previousWindow_ = nullptr;
};

TEST_F(BufferSurfaceAccessTest, PixelsGoIntoASurfaceAndComeBackWithRowGaps) {
    const int32_t surface = Surface_Create(2, 2, -1);
    ASSERT_GE(surface, 0);
    // One leading byte to skip plus 2 * 2 texels of 4 bytes gives 17. The '#' must not show up in
    // the surface, which proves that the offset of 1 is used.
    Buffer_Standard source(17, kBufferFixed, 1);
    std::memcpy(source.data, "#ABCDEFGHIJKLMNOP", 17);
    source.SetSurface(surface, 1);

    // Straight from the texture: the bytes arrived.
    uint8_t* pixels = Texture_ReadPixels(Texture_GetHandle(Surface_GetTexture(surface)), 0, 0, 2, 2);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pixels), 16), "ABCDEFGHIJKLMNOP");
    // The pixels come back in a block that the caller has to free.
    MM_FREE(pixels);

    // Two rows of 8 bytes, each followed by a gap of 2, fill exactly 20 bytes. The dots show which
    // bytes the read leaves alone.
    Buffer_Standard back(20, kBufferFixed, 1);
    std::memset(back.data, '.', 20);
    back.GetSurface(surface, 0, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.data), 20), "ABCDEFGH..IJKLMNOP..");
    // Reading a surface fills the storage without counting the bytes as used.
    EXPECT_EQ(back.usedSize, 0);

    // A missing surface, and no access at all once the services are removed.
    std::memset(back.data, '.', 20);
    back.GetSurface(surface + 1, 0, 0);
    Runner_RemoveBufferServices();
    // The surface still exists here, so the untouched dots come from the removed access alone.
    back.GetSurface(surface, 0, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.data), 20), std::string(20, '.'));
    EXPECT_EQ(Buffer_SurfaceAccessInstalled().size, nullptr);
}

}  // namespace test_buffer_surface_access
