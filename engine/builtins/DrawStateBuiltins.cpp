// Draw state, colour, pixel and screenshot built-ins.
#include <cstdint>

#include "engine/builtins/DrawBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Pixels.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ViewPorts.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runstate/CommonServices.h"
#include "engine/sprite/VectorSprite.h"
#include "engine/system/WindowState.h"
#include "engine/variable/VariableServices.h"

namespace {

// The cast keeps the bit pattern, so -1 becomes 0xFFFFFFFF, and later right shifts bring in zeros
// instead of copies of the sign. It also serves for plain unsigned arguments such as blend factors
// and the alpha-test reference.
uint32_t ArgColour(const ScriptValue* args, int n) { return static_cast<uint32_t>(Arg_GetInt32(args, n)); }

// A double holds every 32-bit unsigned value exactly, so 0xFFFFFFFF reaches the script as
// 4294967295 and not as -1.
void SetUnsigned(ScriptValue& result, uint32_t value) { result.SetReal(static_cast<double>(value)); }

// The texture the draws go to now: the surface on target slot 0, else the
// screen.
GPUTexture* CurrentTargetTexture() {
    // A negative id means no surface is set. Slot 0 itself is a valid surface id, hence the >=
    // test.
    const int32_t surface = Surface_GetTarget();
    if (surface >= 0) return Texture_GetHandle(Surface_GetTexture(surface));
    return Texture_ScreenTexture();
}

// The pixel under a room position in the view being drawn; 0 when nothing
// can be read there. `alpha` false: its colour alone is read.
uint32_t PixelAt(float x, float y, bool alpha) {
    int32_t px = 0;
    int32_t py = 0;
    // The mapping depends on the view being drawn, so the same room position can read a different
    // pixel in another view.
    View_RoomToPort(Window_ViewSpace(), Frame_State().currentView, x, y, &px, &py);
    GPUTexture* target = CurrentTargetTexture();
    if (!target) return 0;
    uint8_t* p = Texture_ReadPixels(target, px, py, 1, 1, alpha);
    // A failed read gives 0, which a script cannot tell from a black pixel with zero alpha.
    if (!p) return 0;
    // Built byte by byte so that red lands in the low bits whatever the byte order of the machine:
    // bytes 10, 20, 30, FF in hex give 0xFF302010.
    const uint32_t pixel = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    // The read-back buffer belongs to this function and is freed only after its four bytes have
    // been copied out.
    MM_FREE(p);
    return pixel;
}

// Reads the window rectangle back and writes it, made opaque, as a PNG file
// of the save area. The read-back is red first already, as the file wants.
void SaveScreenRect(const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Both screenshot built-ins end here, and F_ScreenSave does no size check of its own, so an
    // empty draw rectangle stops at this line and writes no file.
    if (width <= 0 || height <= 0) return;
    uint8_t* pixels = Screen_ReadPixels(x, y, width, height, false);
    if (!pixels) return;
    // Has to come before the write, since the alpha read back from the screen would otherwise go
    // into the PNG file.
    Pixels_SetOpaque(pixels, width, height);
    write_png_file(VariableServices_Runner().SavePrefix(), name, pixels, width, height);
    MM_FREE(pixels);
}

}  // namespace

namespace draw_builtins {

DRAW_BUILTIN(F_DrawEnableDrawEvent) { Runner_Common().automaticDrawing = Arg_GetBool(args, 0); }

DRAW_BUILTIN(F_ScreenSave) {
    const char* name = Arg_GetString(args, 0);
    const WindowDrawRect rect = Window_GetDrawRect();
    // Right and bottom are exclusive edges: left 10 and right 650 make a width of 640.
    SaveScreenRect(name, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

DRAW_BUILTIN(F_ScreenSavePart) {
    const char* name = Arg_GetString(args, 0);
    int32_t x = Arg_GetInt32(args, 1);
    int32_t y = Arg_GetInt32(args, 2);
    // 64-bit: a huge size or offset must not wrap.
    int64_t width = Arg_GetInt32(args, 3);
    int64_t height = Arg_GetInt32(args, 4);
    // Cuts off the part left of the window without shifting the rest: x -10 with width 100 becomes
    // x 0 with width 90. The width must be changed before x is reset, as it needs the old x.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    // Trims at the right edge: in a window 640 wide, x 600 with width 100 leaves 40. An x beyond
    // the window makes the width negative, which the test below turns into no file at all.
    if (width > int64_t(Window_GetWidth()) - x) width = int64_t(Window_GetWidth()) - x;
    if (height > int64_t(Window_GetHeight()) - y) height = int64_t(Window_GetHeight()) - y;
    if (width <= 0 || height <= 0) return;
    // Both sizes now lie between 1 and the window's own size, so narrowing them to 32 bits loses
    // nothing.
    SaveScreenRect(name, x, y, static_cast<int32_t>(width), static_cast<int32_t>(height));
}

DRAW_BUILTIN(F_DrawGetPixel) {
    // The mask drops the top byte, so the result can be compared directly with a colour from
    // F_MakeColour.
    SetUnsigned(result, PixelAt(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), false) & 0xFFFFFFu);
}

DRAW_BUILTIN(F_DrawGetPixelExt) {
    // Keeps alpha in the top byte: an opaque black pixel gives 4278190080, not 0.
    SetUnsigned(result, PixelAt(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), true));
}

DRAW_BUILTIN(F_DrawSetColour) { Draw_SetColour(ArgColour(args, 0)); }

DRAW_BUILTIN(F_DrawSetAlpha) { Draw_SetAlpha(Arg_GetFloat(args, 0)); }

// The current colour and alpha share one 32-bit value, with alpha in the top byte; this getter
// masks it away and F_DrawGetAlpha shifts it down.
DRAW_BUILTIN(F_DrawGetColour) { SetUnsigned(result, Draw_GetColour() & 0xFFFFFFu); }

// Alpha comes back from a single byte, so it is a multiple of 1/255 and 0.5 cannot be read back
// exactly.
DRAW_BUILTIN(F_DrawGetAlpha) { result.SetReal(static_cast<double>(Draw_GetColour() >> 24) / 255.0); }

DRAW_BUILTIN(F_MakeColour) {
    const uint32_t colour = Colour_MakeRGB(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
    // A signed 32-bit result: a negative channel gives a negative colour.
    result.SetReal(static_cast<double>(static_cast<int32_t>(colour)));
}

DRAW_BUILTIN(F_MakeColourHSV) {
    ColourRGB hsv{};
    // The ColourRGB only carries three floats here: hue, saturation and value sit in its fields
    // until Colour_FromHSV reads them.
    ColourRGB_Set(&hsv, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
    SetUnsigned(result, Colour_FromHSV(hsv));
}

// Red is the lowest byte, then green, then blue: 0x302010 gives 16, 32 and 48 from these three
// getters. The shift binds tighter than the mask, so each byte is moved down first and then cut
// out.
DRAW_BUILTIN(F_ColourGetRed) { SetUnsigned(result, ArgColour(args, 0) & 0xFFu); }
DRAW_BUILTIN(F_ColourGetGreen) { SetUnsigned(result, ArgColour(args, 0) >> 8 & 0xFFu); }
DRAW_BUILTIN(F_ColourGetBlue) { SetUnsigned(result, ArgColour(args, 0) >> 16 & 0xFFu); }
DRAW_BUILTIN(F_ColourGetHue) { result.SetReal(Colour_ToHSV(ArgColour(args, 0)).h); }
DRAW_BUILTIN(F_ColourGetSaturation) { result.SetReal(Colour_ToHSV(ArgColour(args, 0)).s); }
DRAW_BUILTIN(F_ColourGetValue) { result.SetReal(Colour_ToHSV(ArgColour(args, 0)).v); }

DRAW_BUILTIN(F_MergeColour) {
    SetUnsigned(result, Colour_Merge(ArgColour(args, 0), ArgColour(args, 1), Arg_GetFloat(args, 2)));
}

DRAW_BUILTIN(F_DrawSetBlendMode) { Draw_SetBlendMode(Arg_GetInt32(args, 0)); }

// The two factors are fetched through ArgColour just for its unsigned cast; they are not colours.
DRAW_BUILTIN(F_DrawSetBlendModeExt) { Draw_SetBlendModeExt(ArgColour(args, 0), ArgColour(args, 1)); }

DRAW_BUILTIN(F_DrawSetColourWriteEnable) {
    Draw_SetColourWriteEnable(Arg_GetBool(args, 0), Arg_GetBool(args, 1), Arg_GetBool(args, 2),
                              Arg_GetBool(args, 3));
}

DRAW_BUILTIN(F_DrawSetAlphaTest) { Draw_SetAlphaTest(Arg_GetBool(args, 0)); }

DRAW_BUILTIN(F_DrawSetAlphaTestRefValue) { Draw_SetAlphaTestRef(ArgColour(args, 0)); }

DRAW_BUILTIN(F_DrawGetAlphaTest) { result.SetReal(Draw_GetAlphaTest() ? 1.0 : 0.0); }

DRAW_BUILTIN(F_DrawGetAlphaTestRefValue) { SetUnsigned(result, Draw_GetAlphaTestRef()); }

// The alpha bits of the argument never reach the target: it is cleared opaque.
DRAW_BUILTIN(F_DrawClear) { Draw_Clear(ArgColour(args, 0) | 0xFF000000u); }

// Alpha comes from the second argument, where F_DrawClear forces it to full.
DRAW_BUILTIN(F_DrawClearAlpha) { Draw_ClearAlpha(ArgColour(args, 0), Arg_GetFloat(args, 1)); }

DRAW_BUILTIN(F_DrawGetCirclePrecision) { result.SetReal(Draw_GetCirclePrecision()); }

DRAW_BUILTIN(F_DrawSetCirclePrecision) { Draw_SetCirclePrecision(Arg_GetInt32(args, 0)); }

DRAW_BUILTIN(F_ShaderEnableCornerId) { Draw_SetCornerId(Arg_GetBool(args, 0)); }

DRAW_BUILTIN(F_DrawEnableSkeletonBlendModes) {
    // The name is a reference to Skeleton_BlendModesEnabled, so this write is seen by the skeleton
    // draw with no further call, and it holds until a script changes it again.
    g_DrawSkeletonBlendModes = Arg_GetBool(args, 0);
    result.SetReal(-1.0);
}

DRAW_BUILTIN(F_DrawGetEnableSkeletonBlendModes) { result.SetReal(g_DrawSkeletonBlendModes ? 1.0 : 0.0); }

DRAW_BUILTIN(F_DrawEnableSwfAA) { Vector_SetAntiAlias(Arg_GetBool(args, 0)); }

// NaN compares false both ways and is kept out as 0.
DRAW_BUILTIN(F_DrawSetSwfAALevel) { Vector_SetAntiAliasLevel(Arg_GetFloat(args, 0)); }

DRAW_BUILTIN(F_DrawGetSwfAALevel) { result.SetReal(Vector_GetAntiAliasLevel()); }

}  // namespace draw_builtins
