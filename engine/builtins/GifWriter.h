// Animated GIF recording from surfaces (the gif_* built-ins of debug runs):
// each open GIF is a giflib file record writing into an engine buffer of its
// own; frames are reduced to 256 colours by the quantiser, or mapped onto the
// fixed 3-3-2 palette, and each carries a local colour table, a loop-forever
// block and its delay. giflib encodes. Main thread only.
#pragma once

#include <cstdint>

struct GifFileType;
struct ScriptValue;
class CInstance;

// Widths and heights a GIF can hold.
inline constexpr int32_t kGifMaxSide = 65535;

// The first empty slot of the open-GIF table; a full table doubles (to 1
// from none) and the first new slot is returned.
int32_t Gif_AllocSlot();
// Slots in the table, and the record in one (null when empty or outside).
int32_t Gif_TableSize();
GifFileType* Gif_Slot(int32_t id);

// The 3-3-2 index of an engine colour (red in the low byte).
uint8_t Gif_FixedIndex(uint32_t colour);
// Entry index of the fixed palette as 0x00BBGGRR.
uint32_t Gif_FixedPaletteColour(int32_t index);

// The sampling factor of a gif_add_surface quality, or 0 for the fixed palette.
int32_t Gif_SampleFactorOf(int32_t quality);

// A new GIF of that size with the background index: its id, or -1 for a size
// outside 1..65535 or when no buffer or record can be made.
int32_t Gif_Open(int32_t width, int32_t height, uint8_t background);
// Appends a frame cut from a source picture of sourceWidth x sourceHeight
// engine pixels at (x, y); outside the source the frame is black (quantised)
// or keeps the background index. 0, or -1 for an unknown id, a refused
// frame (fewer than 503 pixels to quantise) or a failed allocation.
int32_t Gif_AddFrame(int32_t id, const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t delay,
                     int32_t x, int32_t y, int32_t quality);
// giflib writes the whole file into the GIF's buffer and the slot is freed:
// the buffer id (the caller owns it), or -1 for an unknown id or a failed write.
int32_t Gif_Finish(int32_t id);
// Finishes the GIF and writes the buffer to the file (the buffer built-ins'
// path rules), deleting the buffer: 0, or -1 when the id is unknown or the
// file could not be written.
int32_t Gif_Save(int32_t id, const char* fileName);
// Shut-down: GIFs never saved are released with their buffers.
void Gif_FreeAll();

// Start-up (debug runs register the names): the routines of the four built-ins.
void Gif_ReplaceBuiltins();

namespace gifwriter {
void F_GifOpen(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GifAddSurface(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GifSave(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GifSaveBuffer(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
}  // namespace gifwriter
