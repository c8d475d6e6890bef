// The screenshot command.
#include "engine/system/Screenshot.h"

#include <cstdint>

#include "engine/code/ErrorReport.h"
#include "engine/graphics/Pixels.h"
#include "engine/graphics/PngFile.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/variable/VariableServices.h"

void Command_SaveScreenshot(const char* name) {
    if (!name || !*name) {
        Error_Report("Trying to save screen to empty image file name.", false);
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    RunnerHost_Window().ClientSize(&width, &height);
    if (width <= 0 || height <= 0) return;
    uint8_t* pixels = RunnerHost_Graphics().ReadScreenPixels(0, 0, width, height);
    if (!pixels) return;
    // The device reads blue first; the file wants red first. The window shows
    // every pixel opaque whatever alpha the frame left behind, so the file
    // does too (as the screen-save built-ins do).
    Pixels_SwapRedBlue(pixels, width, height);
    Pixels_SetOpaque(pixels, width, height);
    write_png_file(VariableServices_Runner().SavePrefix(), name, pixels, width, height);
    MM_FREE(pixels);
}
