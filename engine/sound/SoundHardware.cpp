// The legacy layer's sound hardware: the audio library's opening and closing
// around the audio engine.
#include "engine/sound/SoundHardware.h"

#include "engine/platform/Fatal.h"
#include "engine/sound/AudioMain.h"

namespace {

SoundHardware g_hardware;
bool g_created = false;
ZNOpenAL_RenderDeviceFactory g_hostDevice = nullptr;

}  // namespace

void SoundHardware::Init() {
    if (Audio_IsDisabled()) return;
    initialised = true;
    int argc = 0;
    char* argv[1] = {nullptr};
    ZNOpenAL_Open(&argc, argv);
    SoundHardware_CheckError();
}

void SoundHardware::Tick() {
    if (Audio_IsDisabled()) return;
    Audio_CheckError("SoundHardware::Tick");
}

void SoundHardware::Quit() {
    if (!initialised || Audio_IsDisabled()) return;
    Audio_Quit();
    ZNOpenAL_Close();
    initialised = false;
}

void Sound_SetHostDevice(ZNOpenAL_RenderDeviceFactory factory) { g_hostDevice = factory; }
ZNOpenAL_RenderDeviceFactory Sound_HostDevice() { return g_hostDevice; }

SoundHardware* Sound_StartHardware(bool headless) {
    g_hardware = SoundHardware{};
    g_created = true;
    // The host's device only for this open: a later open decides again.
    const bool useHost = g_hostDevice && !headless;
    const ZNOpenAL_RenderDeviceFactory before = useHost ? ZNOpenAL_SetRenderDeviceFactory(g_hostDevice) : nullptr;
    g_hardware.Init();
    if (useHost) ZNOpenAL_SetRenderDeviceFactory(before);
    Audio_Init(&g_hardware);
    return &g_hardware;
}

SoundHardware* Sound_Hardware() { return g_created ? &g_hardware : nullptr; }

void Sound_TickHardware() {
    if (g_created) g_hardware.Tick();
}

void Sound_QuitHardware() {
    if (!g_created) return;
    g_hardware.Quit();
    g_created = false;
}

int32_t SoundHardware_CheckError() {
    const int32_t code = alGetError();
    if (code != 0) DebugConsole_Output("AL Error : %08x(%d)\n", static_cast<unsigned>(code), code);
    return code;
}
