// Window reveal and the final frame blit.
#include "engine/runner/Display.h"

#include "engine/datafile/GameHeader.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/RuntimeHelpers.h"

bool Display_RevealWindow(uint32_t infoFlags) {
    if (g_WindowHidden == 0) return false;
    IRunnerWindow& window = RunnerHost_Window();
    const int times = (infoFlags & kInfoQuickReveal) ? 1 : 10;
    for (int i = 0; i < times; ++i) {
        window.Show();
        window.Repaint();
        ProcessMessages();
    }
    g_WindowHidden = 0;
    return true;
}

bool Display_RevealWindow() { return Display_RevealWindow(GameHeader_Get().infoFlags); }

namespace {
int32_t g_heldPresents = 0;  // presents the hidden window has been held through
}  // namespace

bool Display_RevealWhenSettled(uint32_t infoFlags, int32_t resetCountdown) {
    if (g_WindowHidden == 0) return true;
    if (resetCountdown > 0 && g_heldPresents < kRevealHoldPresents) {
        ++g_heldPresents;
        return false;
    }
    g_heldPresents = 0;
    Display_RevealWindow(infoFlags);
    return true;
}

void Display_BlitFrame() {
    IRunnerGraphics& gr = RunnerHost_Graphics();
    // A frame drawn into the back buffer itself, or one a plain copy takes
    // there, needs no pass of its own; it leaves what the pass would: blending
    // on and the window's viewport.
    if (gr.CopyFrameToBackBuffer()) {
        gr.SetState(12, 1);
        int32_t appWidth = 0, appHeight = 0;
        gr.ApplicationSize(&appWidth, &appHeight);
        gr.SetViewport(0, 0, appWidth, appHeight);
        return;
    }
    gr.RenderTargetPush();
    for (int32_t slot = 0; slot < 4; ++slot) gr.RenderTargetSet(slot, 0);

    // World, view and projection, in that order, saved and set to the identity.
    static constexpr int32_t kKinds[3] = {2, 0, 1};
    float saved[3][16];
    float identity[16];
    Matrix_SetIdentity(identity);
    for (int i = 0; i < 3; ++i) gr.GetMatrix(kKinds[i], saved[i]);
    for (int i = 0; i < 3; ++i) {
        gr.SetMatrix(kKinds[i], identity);
        gr.InvalidateViewBounds();
    }

    // Render states in the graphics layer's numbering: a plain, opaque copy.
    gr.SetState(12, 0);
    gr.BackupStates();
    gr.SetState(24, 15);
    gr.SetState(5, 0);
    gr.SetState(8, 0);
    gr.SetState(1, 0);

    int32_t backWidth = 0, backHeight = 0;
    gr.BackBufferSize(&backWidth, &backHeight);
    gr.SetViewport(0, 0, backWidth, backHeight);

    // Clip-space corners: the texture's top row lands at the top.
    if (void* memory = gr.AllocVertices(kPrimitiveTriangleStrip, gr.FrameTexture(), sizeof(BlitVertex), 4)) {
        BlitVertex* v = static_cast<BlitVertex*>(memory);
        v[0] = BlitVertex{0.0f, 1.0f, 0xffffffffu, -1.0f, -1.0f, 0.0f};
        v[1] = BlitVertex{0.0f, 0.0f, 0xffffffffu, -1.0f, 1.0f, 0.0f};
        v[2] = BlitVertex{1.0f, 1.0f, 0xffffffffu, 1.0f, -1.0f, 0.0f};
        v[3] = BlitVertex{1.0f, 0.0f, 0xffffffffu, 1.0f, 1.0f, 0.0f};
        gr.FlushBatch();
    }

    for (int i = 0; i < 3; ++i) {
        gr.SetMatrix(kKinds[i], saved[i]);
        gr.InvalidateViewBounds();
    }
    gr.RestoreStates();
    gr.SetState(12, 1);
    int32_t appWidth = 0, appHeight = 0;
    gr.ApplicationSize(&appWidth, &appHeight);
    gr.SetViewport(0, 0, appWidth, appHeight);
    gr.RenderTargetPop();
}
