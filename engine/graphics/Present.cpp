// Frames and the present.
#include "engine/graphics/Present.h"

#include "engine/code/Console.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/ScreenClear.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/Timing.h"

namespace {

// Counts calls made to the device's Present, failed ones included. Calls that Display_Present
// drops early are left out.
int64_t g_presents = 0;

// Time in microseconds, from the host's clock when it has one. The waits and drift below are
// differences between two readings.
int64_t Now() {
    const DisplayHost& host = Display_Host();
    return host.now ? host.now() : static_cast<int64_t>(Timing_Time());
}

// The host's hook receives every value, zero included. The platform sleep is reached only for
// positive times.
void Sleep(int64_t microseconds) {
    const DisplayHost& host = Display_Host();
    if (host.sleepMicroseconds) {
        host.sleepMicroseconds(microseconds);
    } else if (microseconds > 0) {
        Timing_SleepMicroseconds(microseconds);
    }
}

// Microseconds per refresh, about 16666.7 at 60 Hz. An unknown rate gives 0 instead of a division
// by zero.
float RefreshPeriod(const DisplayDevice& d) { return d.refreshRate > 0.0f ? 1000000.0f / d.refreshRate : 0.0f; }

// Whole microseconds per game frame, with the fraction dropped: 60 gives 16666. Without a rate it
// is 0.
int64_t GamePeriod(const DisplayDevice& d) { return d.gameFrameRate > 0 ? 1000000 / d.gameFrameRate : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Frames

bool D3D_BeginScene() {
    DisplayDevice& d = Graphics_Display();
    // Depth never passes 1, so a nested begin changes nothing and a single D3D_EndScene closes the
    // frame.
    if (d.sceneDepth > 0) return true;
    GPUTexture* white = Texture_WhiteTexture();
    for (int32_t stage = 0; stage < kTextureStages; ++stage) Texture_SetStage(stage, white);
    RenderTarget_Set(0, Texture_ScreenTexture());
    d.sceneDepth = 1;
    return true;
}

bool Graphics_StartFrame() {
    // The device is tested here because D3D_BeginScene does not test it.
    if (!Graphics_Device()) return false;
    return D3D_BeginScene();
}

void D3D_EndScene() {
    DisplayDevice& d = Graphics_Display();
    if (d.sceneDepth <= 0) return;
    // The overlay runs before the flush so that what it batches still belongs to this frame. The
    // scene counts as open until the last line.
    if (Display_Host().debugOverlay) Display_Host().debugOverlay();
    Batch_Flush();
    Batch_EndFrame();
    d.sceneDepth = 0;
}

bool Graphics_EndFrame(bool present) {
    DisplayDevice& d = Graphics_Display();
    if (!d.device) return false;
    D3D_EndScene();
    if (present) {
        const int64_t start = Now();
        Display_PresentFrame();
        // The vertical-blank wait is taken out, leaving the cost of presenting: 18000 in all with
        // a wait of 15000 gives 3000.
        d.presentTime = Now() - start - d.lastVsyncWait;
        if (d.presentTime < 0) d.presentTime = 0;
    } else {
        // A frame that is not shown still keeps the pace through the wait.
        Display_WaitForVsync();
        d.presentTime = 0;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Present

bool Display_PresentFrame() {
    DisplayDevice& d = Graphics_Display();
    const DisplayHost& host = Display_Host();
    // The reveal hook is asked again each frame until it returns true. Without a hook the window
    // counts as shown.
    if (!d.windowShown) d.windowShown = !host.revealWindow || host.revealWindow();
    // What the window shows: the screen's clear if nothing came after it.
    ScreenClear_Resolve();
    if (host.blitFrame) host.blitFrame();
    Display_Present();
    // The compositor's rate and the window's monitor cannot be read on this
    // platform; the desktop mode's frequency stands in for both when known.
    const int32_t hz = Display_GetFrequency();
    if (hz > 0) {
        const float rate = static_cast<float>(hz);
        // Larger over smaller, so a change either way is seen. 59.94 against 60 gives 1.001 and is
        // kept, while 60 against 144 gives 2.4 and is replaced. A rate of 0 is replaced as well.
        const float ratio = rate > d.refreshRate ? rate / d.refreshRate : d.refreshRate / rate;
        d.compositionRate = rate;
        if (ratio > 1.01f) d.refreshRate = rate;
        if (d.refreshRate > d.compositionRate) d.refreshRate = d.compositionRate;
    }
    return true;
}

void Display_Present() {
    DisplayDevice& d = Graphics_Display();
    // Cleared before the early return, so that Graphics_EndFrame never subtracts an older frame's
    // wait.
    d.lastVsyncWait = 0;
    if (!d.device || d.resetCountdown == 1) return;
    uint32_t interval = 0;
    if (d.sleepTimingChosen || d.vsyncTimingFailed) {
        interval = d.vsync ? 1 : 0;
    } else {
        const int64_t start = Now();
        const bool skipped = Display_WaitForVsync();
        d.lastVsyncWait = Now() - start;
        // Interval 0 needs both a skipped wait and a pacing of 0 vsyncs per frame. A late frame
        // also skips its wait but still goes out with interval 1.
        interval = !skipped ? 1 : (d.vsyncsPerFrame == 0 ? 0 : 1);
    }
    ++g_presents;
    const GPUResult result = d.device->Present(interval, 0);
    // The swap chain is rebuilt only while the host reports an active window. Otherwise the result
    // goes to D3D_CheckResult.
    if (result == kDXGI_ERROR_INVALID_CALL && Display_Host().windowActive && Display_Host().windowActive()) {
        D3D_CreateSwapChain(d.window, d.swapWidth, d.swapHeight, d.creationFlags);
        Texture_CreateScreenTexture();
        Sleep(1000000);
    } else if (result == kDXGI_ERROR_DEVICE_REMOVED || result == kDXGI_ERROR_DEVICE_RESET) {
        D3D_RecreateDevice();
    } else {
        D3D_CheckResult(result, "g_SwapChain->Present", __FILE__, kLinePresent);
    }
}

int64_t Display_PresentCount() { return g_presents; }

void Display_SetVsync(bool on) { Graphics_Display().vsync = on; }
void Display_SetTimingMethod(int32_t method) { Graphics_Display().sleepTimingChosen = method == 0; }
// Reports the method chosen, even after a fallback has set vsyncTimingFailed.
int32_t Display_GetTimingMethod() { return Graphics_Display().sleepTimingChosen ? 0 : 1; }

void Display_SetFramePacing(int32_t gameFrameRate, int32_t vsyncsPerFrame) {
    DisplayDevice& d = Graphics_Display();
    d.gameFrameRate = gameFrameRate;
    d.vsyncsPerFrame = vsyncsPerFrame;
}

// ---------------------------------------------------------------------------
// The counting wait

void VsyncRing_Clear(DisplayDevice& d) {
    // Equal indices mean an empty ring, so the stored durations can stay.
    d.vsyncWrite = 0;
    d.vsyncRead = 0;
    d.longWaits = 0;
}

bool VsyncRing_Add(DisplayDevice& d, int64_t duration) {
    constexpr int32_t kRing = 60;
    const float limit = 1.1f * RefreshPeriod(d);
    // The ring is full when the next write would reach the read index. The oldest wait is dropped
    // first and leaves the long count if it was long, so longWaits covers just the waits still
    // held.
    if ((d.vsyncWrite + 1) % kRing == d.vsyncRead) {
        if (static_cast<float>(d.vsyncWaits[d.vsyncRead]) > limit) --d.longWaits;
        d.vsyncRead = (d.vsyncRead + 1) % kRing;
    }
    d.vsyncWaits[d.vsyncWrite] = duration;
    d.vsyncWrite = (d.vsyncWrite + 1) % kRing;
    if (static_cast<float>(duration) > limit) ++d.longWaits;
    return d.longWaits >= 10;
}

void VsyncDrift_Update(DisplayDevice& d, int64_t previousEnd, int64_t now) {
    d.lastTimingCall = now;
    if (previousEnd < 0) return;
    // A call 17000 after the previous one at 60 frames a second adds -334. The next wait then
    // reads as 334 later and sleeps less.
    d.timingDrift += GamePeriod(d) - (now - previousEnd);
    const int64_t bound = static_cast<int64_t>(RefreshPeriod(d));
    if (d.timingDrift > bound) d.timingDrift = bound;
    if (d.timingDrift < -bound) d.timingDrift = -bound;
}

bool Display_WaitForVsync() {
    DisplayDevice& d = Graphics_Display();
    int64_t now = Now();
    const int64_t previousEnd = d.lastTimingCall;
    // -1 marks that no call was timed yet, and the elapsed time is then 0.
    const int64_t previous = previousEnd == -1 ? now : previousEnd;
    bool skipped = false;
    if (d.resetCountdown == 1) {
        skipped = false;
    } else if (d.vsyncsPerFrame <= 0) {
        skipped = true;
    } else {
        const int64_t late = (now - previous) - d.timingDrift;
        // A full game period has already passed, so neither the sleep nor the blank wait is made.
        if (late >= GamePeriod(d)) {
            ++d.vsyncWaitCount;
            skipped = true;
        } else {
            // Wakes about 0.9 of a refresh before the frame is due and leaves the rest to the
            // blank wait. At 30 frames a second on 60 Hz with late at 5000: 33333 - 15000 - 5000 =
            // 13333.
            int64_t sleep = static_cast<int64_t>(static_cast<float>(GamePeriod(d)) - 0.9f * RefreshPeriod(d) -
                                                 static_cast<float>(late));
            if (sleep < 0) sleep = 0;
            if (sleep > 1000000) sleep = 1000000;
            Sleep(sleep);
            const DisplayHost& host = Display_Host();
            if (!host.waitForVBlank) {
                Console_Debug()->Output(
                    "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
                d.vsyncTimingFailed = true;
                VsyncRing_Clear(d);
            } else {
                const int64_t start = Now();
                host.waitForVBlank();
                // Just the blank wait is measured, without the sleep before it. The tenth long
                // wait held in the ring ends the counting method.
                if (VsyncRing_Add(d, Now() - start)) {
                    Console_Debug()->Output("Vsync wait times out of bounds - reverting to sleep based timing\n");
                    d.vsyncTimingFailed = true;
                    VsyncRing_Clear(d);
                }
            }
            ++d.vsyncWaitCount;
        }
    }
    VsyncDrift_Update(d, previousEnd, now);
    return skipped;
}
