// The display's DPI and the graphics adapter, read through SDL and GL for the
// platform layer.
#include "host/gl/SDLPlatformQueries.h"

// Answers three requests from the platform layer. The DPI query needs only SDL's video, while the
// adapter read needs a current GL context, so it runs right after the device factory has
// succeeded. The adapter is built in steps: cleared, named from GL's strings, then refined by
// whichever driver query answers, with sizes passing through one clamping helper. Nothing is
// cached here; the results go straight to the caller or to the platform layer.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <cstring>

#include "engine/system/OSQueries.h"
#include "host/gl/GLGPUDevice.h"

namespace {

// Renderer queries of Mesa's GLX (values from its extension's header).
constexpr int kRendererVendorId = 0x8183;
constexpr int kRendererDeviceId = 0x8184;
constexpr int kRendererVideoMemory = 0x8187;  // megabytes
constexpr int kRendererUnifiedMemory = 0x8188;
using QueryRendererInteger = int (*)(int attribute, unsigned int* value);
// The dedicated video memory of NVIDIA's drivers, in kilobytes.
constexpr GLenum kDedicatedVideoMemoryNVX = 0x9047;

// Multiplies in 64 bits and clamps to the 32-bit maximum instead of wrapping: 4095 units of 1 MB
// give 4293918720, while 4096 would wrap to 0 and give 4294967295.
uint32_t BytesOf(uint64_t units, uint64_t unitSize) {
    const uint64_t bytes = units * unitSize;
    return bytes > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(bytes);
}

// PCI vendor ids of the drivers that name their maker plainly.
uint32_t VendorIdFromName(const char* vendor) {
    if (!vendor) return 0;
    // The match is case-sensitive, so the "ati" in "Corporation" is not taken for ATI.
    if (std::strstr(vendor, "NVIDIA")) return 0x10de;
    if (std::strstr(vendor, "AMD") || std::strstr(vendor, "ATI")) return 0x1002;
    if (std::strstr(vendor, "Intel")) return 0x8086;
    return 0;
}

}  // namespace

double SDLPlatform_Dpi(bool vertical) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0.0;
    SDL_Window* window = GLGPUDevice_Window();
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    // A negative index is SDL's error; the first display stands in for it.
    if (display < 0) display = 0;
    float horizontal = 0.0f, vert = 0.0f;
    if (SDL_GetDisplayDPI(display, nullptr, &horizontal, &vert) != 0) return 0.0;
    return vertical ? double(vert) : double(horizontal);
}

bool GLPlatform_ReadAdapter(OSAdapterInfo* out) {
    // Without a context *out is left untouched.
    if (!SDL_GL_GetCurrentContext()) return false;
    *out = OSAdapterInfo{};
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer) {
        std::strncpy(out->description, renderer, sizeof out->description - 1);
        out->description[sizeof out->description - 1] = '\0';
    }
    out->vendorId = VendorIdFromName(reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    auto query = reinterpret_cast<QueryRendererInteger>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned int value = 0;
    // The vendor query decides the branch; its id replaces the one guessed from the name.
    if (query && query(kRendererVendorId, &value)) {
        out->vendorId = value;
        if (query(kRendererDeviceId, &value)) out->deviceId = value;
        // Stays 0 if the query fails, which counts the memory as dedicated.
        unsigned int unified = 0;
        query(kRendererUnifiedMemory, &unified);
        if (query(kRendererVideoMemory, &value)) {
            if (unified)
                out->sharedSystemMemory = BytesOf(value, 1024u * 1024u);
            else
                out->dedicatedVideoMemory = BytesOf(value, 1024u * 1024u);
        }
    } else if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info")) {
        GLint kilobytes = 0;
        glGetIntegerv(kDedicatedVideoMemoryNVX, &kilobytes);
        // The test also keeps a negative value from becoming a huge unsigned one.
        if (kilobytes > 0) out->dedicatedVideoMemory = BytesOf(uint64_t(kilobytes), 1024u);
    }
    return true;
}

GPUResult GLGPUDevice_FactoryWithAdapter(uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                                         IGPUDevice** device, uint32_t* levelOut) {
    const GPUResult result = GLGPUDevice_Factory(driverType, levels, levelCount, device, levelOut);
    OSAdapterInfo info;
    // A failed adapter read leaves the factory's result unchanged.
    if (result >= 0 && device && *device && GLPlatform_ReadAdapter(&info)) OS_SetAdapterInfo(info);
    return result;
}

void SDLPlatform_InstallQueries(bool on) { OS_SetDpiQuery(on ? SDLPlatform_Dpi : nullptr); }
