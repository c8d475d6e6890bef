// The runner's side of the frame draw. It stays a wiring file because draw
// stands below the shaders, particles, the runner's global instance, the
// window and the profiler it calls; sprites, backgrounds and fonts are the
// draw's own tables (or below it) and are not installed, and layer scripts
// run through the code module's call of a script by index.
#include "engine/runner/FrameDrawServices.h"

#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/debugger/Debugger.h"
#include "engine/draw/FrameDraw.h"
#include "engine/draw/LayerDraw.h"
#include "engine/font/Text.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Surface.h"
#include "engine/object/GarbageCollector.h"
#include "engine/particle/ParticleDraw.h"
#include "engine/platform/Timing.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/RunnerCode.h"
#include "engine/runner/StepPasses.h"
#include "engine/runstate/CommonServices.h"
#include "engine/system/WindowState.h"

namespace {

void MousePosition(int32_t* x, int32_t* y) {
    *x = Window_GetMouseX();
    *y = Window_GetMouseY();
}

int32_t FrameCounter() { return Runner_Common().frameCounter; }

bool DrawAppSurface() { return Runner_Common().applicationSurfaceAutoDraw; }

// Hands over a pending resize once: the request is cleared as it is read, so the next call answers
// false until a new one is made. On false the width and height are not written.
bool TakeAppSurfaceResize(int32_t* width, int32_t* height) {
    RunCommon& common = Runner_Common();
    if (!common.applicationSurfaceResizePending) return false;
    common.applicationSurfaceResizePending = false;
    *width = common.applicationSurfaceResizeWidth;
    *height = common.applicationSurfaceResizeHeight;
    return true;
}

// ProfilePush passes the draw's section numbers to the profiler unconverted. If the two sets
// drifted apart, times would be booked under the wrong section, so a mismatch stops the build.
static_assert(kFrameProfileDrawFrame == kProfDrawRoom && kFrameProfileDrawRoomView == kProfDrawTheRoom,
              "the frame draw's markers name the profiler's draw sections");
void ProfilePush(int32_t section) { Profiler::Push(kProfilerGroupSection, section); }
void ProfilePop() { Profiler::Pop(); }
// Has static storage, so the address handed over at installation stays valid for as long as it is
// installed. The text profiler below relies on the same.
const FrameDrawProfiler kFrameDrawProfiler{&Profiler_Recording, ProfilePush, ProfilePop, Timing_Time};

// Text draws show as "Text" among the frame's timing markers.
void TextMarkerBegin() { TimingMarker_Begin(0xFFFF00u, "Text"); }
const TextDrawProfiler kTextDrawProfiler{nullptr, TextMarkerBegin, TimingMarker_End};

}  // namespace

// Both branches must stay matched: whatever is installed under true has to be taken away under
// false.
void Runner_InstallFrameDraw(bool on) {
    if (on) {
        DrawServices draw;
        draw.globalInstance = Runner_GlobalInstanceAsSelf;
        draw.collectorEnabled = GC_IsEnabled;
        draw.setShader = Shader_Set;
        draw.resetShader = Shader_Reset;
        draw.clearToWindowColour = Frame_ClearToWindowColour;
        draw.drawParticleSystem = ParticleSystem_DrawIfAutomatic;
        draw.particleMaxDepth = ParticleSystem_MaxDepth;
        draw.particleNextDepthBelow = ParticleSystem_NextDepthBelow;
        draw.drawParticlesAtDepth = ParticleSystem_DrawAtDepth;
        Draw_SetServices(&draw);
        FrameServices frame;
        frame.windowColour = Window_GetClearColour;
        frame.mousePosition = MousePosition;
        frame.frameCounter = FrameCounter;
        frame.drawAppSurface = DrawAppSurface;
        frame.takeAppSurfaceResize = TakeAppSurfaceResize;
        frame.debugPickRequested = Debug_TakePickRequest;
        frame.debugPickResult = Debug_SetPickedInstance;
        Frame_SetServices(&frame);
        Frame_SetDrawProfiler(&kFrameDrawProfiler);
        Text_SetDrawProfiler(&kTextDrawProfiler);
        // Runs on installation and on removal, so frame state from one period of use does not
        // reach the next.
        Frame_ResetState();
        RunCommon& common = Runner_Common();
        // Passes the addresses of the run defaults' own fields, so the surface code and the runner
        // work on one copy of the application surface and its size.
        Surface_SetApplicationStorage(&common.applicationSurface, &common.applicationSurfaceWidth,
                                      &common.applicationSurfaceHeight);
        Frame_InstallViewHooks(true);
        // Set last, so the hook cannot start a frame draw before the services, surface storage and
        // view hooks are in place.
        Runner_SetDrawHook(Graphics_DrawFrame);
    } else {
        // Taken away first, for the same reason in reverse: no frame may be drawn through the hook
        // while the services below are being removed.
        Runner_SetDrawHook(nullptr);
        Frame_InstallViewHooks(false);
        // Drops the pointers into the run defaults that installation handed over.
        Surface_SetApplicationStorage(nullptr, nullptr, nullptr);
        Frame_SetServices(nullptr);
        Frame_SetDrawProfiler(nullptr);
        Text_SetDrawProfiler(nullptr);
        Draw_SetServices(nullptr);
        Frame_ResetState();
    }
}
