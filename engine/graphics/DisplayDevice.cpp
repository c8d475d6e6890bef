// The display record, the device factory and the report of failed device calls.
#include "engine/graphics/DisplayDevice.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/code/Console.h"
#include "engine/code/Constants.h"

namespace {

// Holds the process's one display record, the installed device factory and the last failure note,
// and turns failed device calls into a readable report. The report reads and sets the record's
// lost flag and asks the record's device why it was removed. Nothing here locks, so all of it
// belongs to one thread.
DisplayDevice g_display;
GPUDeviceFactory g_factory = nullptr;
char g_failureNote[512] = "";

}  // namespace

DisplayDevice& Graphics_Display() { return g_display; }

GPUDeviceFactory GPUDevice_SetFactory(GPUDeviceFactory factory) {
    return std::exchange(g_factory, factory);
}

GPUDeviceFactory GPUDevice_Factory() { return g_factory; }

void GPUDevice_NoteFailure(const char* text) {
    std::snprintf(g_failureNote, sizeof g_failureNote, "%s", text ? text : "");
}
// The pointer is to the shared buffer, so the next note changes the text under a caller that kept
// it.
const char* GPUDevice_FailureNote() { return g_failureNote; }

uint32_t GPUFormat_BytesPerTexel(uint32_t format) {
    switch (format) {
    case kFormat_R32G32B32A32_FLOAT:
        return 16;
    case kFormat_R32G32B32_FLOAT:
        return 12;
    case kFormat_R32G32_FLOAT:
        return 8;
    case kFormat_R8G8B8A8_UNORM:
    case kFormat_R8G8B8A8_UINT:
    case kFormat_R32_FLOAT:
    case kFormat_D24_UNORM_S8_UINT:
    case kFormat_B8G8R8A8_UNORM:
        return 4;
    case kFormat_R16_FLOAT:
    case kFormat_B5G6R5_UNORM:
        return 2;
    default:
        return 0;
    }
}

void D3D_CheckResult(GPUResult result, const char* call, const char* file, int32_t line, const char* cause) {
    if (GPU_Succeeded(result) || g_display.deviceLostReported) return;
    const char* name = file ? file : "";
    // Searching for the backslash in what the slash search left handles mixed paths, and the
    // separator stays: "src/gfx\Display.cpp" becomes "\Display.cpp".
    if (const char* slash = std::strrchr(name, '/')) name = slash;
    if (const char* back = std::strrchr(name, '\\')) name = back;
    char text[1024];
    int n = std::snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                          static_cast<uint32_t>(result), call ? call : "", line, name);
    if (n < 0) return;
    if (result == kDXGI_ERROR_DEVICE_REMOVED) {
        g_display.deviceLostReported = true;
        // With no device the result stands in as the reason, which leads to the console-only path
        // below; that path returns before any cause is added.
        GPUResult reason = g_display.device ? g_display.device->GetDeviceRemovedReason() : result;
        // The length is measured again because n counts the untruncated text and can exceed the
        // buffer.
        size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "\nDevice lost - reason: 0x%x\n",
                      static_cast<uint32_t>(reason));
        if (reason == kDXGI_ERROR_DEVICE_REMOVED) {
            Console_Debug()->Output("%s", text);
            return;
        }
    }
    if (cause && *cause) {
        size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "\n\n%s", cause);
    }
    Registry_ShowMessageBox(text);
}
