// The GIF recorder: the open-GIF table, frames quantised or mapped onto the
// fixed palette, giflib writing into each GIF's buffer, and the gif_* routines.
#include "engine/builtins/GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/graphics/GifQuantiser.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"

namespace {

// giflib's records; the table grows by doubling and never shrinks.
GifFileType** g_slots = nullptr;
// Capacity of g_slots, not the number of open GIFs: entries below it may be null, so code walking
// the table has to test each one.
int32_t g_slotCount = 0;

// Starting size only; the buffer is created as a growing one, so a longer GIF is not cut off here.
constexpr int32_t kGifBufferSize = 16384;

// UserData holds the buffer's id itself, cast to a pointer by Gif_Open, and not an address, so it
// must never be dereferenced.
int32_t BufferIdOf(const GifFileType* gif) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(gif->UserData)); }

// giflib's output: the bytes go on the end of the GIF's buffer. A short count
// makes giflib fail the write.
int Gif_WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int count) {
    // The buffer is looked up by id on each write instead of being kept as a pointer; if the id no
    // longer finds one, returning 0 makes giflib report a failed write.
    IBuffer* buffer = Buffer_Get(BufferIdOf(gif));
    if (!buffer || count < 0) return 0;
    return buffer->WriteBytes(kBufferU8, bytes, count) == kBufferOk ? count : 0;
}

// Gif_FixedPaletteColour packs red in the low byte, so the channels are peeled off from the bottom
// up. Entry i has to be the colour Gif_FixedIndex means by i, or fixed-palette frames show wrong
// colours.
void FillFixedPalette(GifColorType* colours) {
    for (int32_t i = 0; i < 256; ++i) {
        const uint32_t c = Gif_FixedPaletteColour(i);
        colours[i].Red = static_cast<GifByteType>(c & 0xFF);
        colours[i].Green = static_cast<GifByteType>((c >> 8) & 0xFF);
        colours[i].Blue = static_cast<GifByteType>((c >> 16) & 0xFF);
    }
}

// The three blocks every frame carries: loop forever, then its delay.
bool AddFrameBlocks(SavedImage* image, int32_t delay) {
    // The 11 passed below is the length of this identifier without its terminator. In the data
    // that follows it, 1 is the sub-block id and the two zero bytes are a little-endian loop
    // count, where 0 means repeat without end.
    static const char kApplication[] = "NETSCAPE2.0";
    static const unsigned char kLoopForever[3] = {1, 0, 0};
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    // The file stores the delay as 16 bits, in hundredths of a second, so it is clamped: -5
    // becomes 0 and 70000 becomes 65535.
    control.DelayTime = delay < 0 ? 0 : (delay > 0xFFFF ? 0xFFFF : delay);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4];
    const size_t controlSize = EGifGCBToExtension(&control, controlBytes);
    int* count = &image->ExtensionBlockCount;
    ExtensionBlock** blocks = &image->ExtensionBlocks;
    // The order matters: the continuation block belongs to the application block directly before
    // it, and WriteAndClose depends on that adjacency. giflib copies the bytes, so the local array
    // may go out of scope. The first failure stops the chain and the caller drops the image.
    return GifAddExtensionBlock(count, blocks, APPLICATION_EXT_FUNC_CODE, 11,
                                reinterpret_cast<unsigned char*>(const_cast<char*>(kApplication))) == GIF_OK &&
           GifAddExtensionBlock(count, blocks, CONTINUE_EXT_FUNC_CODE, 3, const_cast<unsigned char*>(kLoopForever)) ==
               GIF_OK &&
           GifAddExtensionBlock(count, blocks, GRAPHICS_EXT_FUNC_CODE, static_cast<unsigned int>(controlSize),
                                controlBytes) == GIF_OK;
}

// giflib frees a saved image's parts with free(); the last one is dropped
// again when a frame could not be completed.
void DropLastImage(GifFileType* gif) {
    // Called after GifMakeSavedImage has already counted the new image, so the unfinished frame is
    // the last entry.
    if (gif->ImageCount <= 0) return;
    SavedImage& image = gif->SavedImages[gif->ImageCount - 1];
    GifFreeExtensions(&image.ExtensionBlockCount, &image.ExtensionBlocks);
    if (image.ImageDesc.ColorMap) GifFreeMapObject(image.ImageDesc.ColorMap);
    std::free(image.RasterBits);
    // Cleared so that no freed pointer stays behind in the entry. Lowering the count then lets the
    // next GifMakeSavedImage use the same position again.
    std::memset(&image, 0, sizeof image);
    --gif->ImageCount;
}

// Forgets the record without freeing it, so callers fetch the pointer and the buffer id first.
void ClearSlot(int32_t id) { g_slots[id] = nullptr; }

// giflib's frames of a record, freed and forgotten so closing it frees nothing twice.
void FreeFrames(GifFileType* gif) {
    // giflib walks ImageCount entries here, so the count may be reset only after this call.
    if (gif->SavedImages) GifFreeSavedImages(gif);
    gif->SavedImages = nullptr;
    gif->ImageCount = 0;
}

// Writes the screen, every frame with its blocks, and the trailer into the
// record's buffer through giflib's part writers, then releases the record:
// true when giflib wrote it all. The record is gone either way. (The
// library's one-call writer leaves the frames allocated.)
bool WriteAndClose(GifFileType* gif) {
    // Selects the 89a signature, which extension blocks need. It has to come before the screen
    // descriptor, because that call writes the signature.
    EGifSetGifVersion(gif, true);
    // The screen writer keeps its own copy of the table it is given.
    ColorMapObject* global = gif->SColorMap;
    // Detached first because EGifPutScreenDesc puts its own copy in SColorMap; the original is
    // then freed here, exactly once, whether or not the write succeeded.
    gif->SColorMap = nullptr;
    bool ok = EGifPutScreenDesc(gif, gif->SWidth, gif->SHeight, gif->SColorResolution, gif->SBackGroundColor,
                                global) == GIF_OK;
    if (global) GifFreeMapObject(global);
    // Once ok turns false nothing more of the frames is written, but control still reaches the
    // release code below.
    for (int i = 0; ok && i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int j = 0; ok && j < image.ExtensionBlockCount; ++j) {
            const ExtensionBlock& block = image.ExtensionBlocks[j];
            // A continuation is a further sub-block of the extension already begun, so it gets no
            // leader of its own.
            if (block.Function != CONTINUE_EXT_FUNC_CODE) ok = EGifPutExtensionLeader(gif, block.Function) == GIF_OK;
            ok = ok && EGifPutExtensionBlock(gif, block.ByteCount, block.Bytes) == GIF_OK;
            // The trailer ends an extension and is due when the next block is not a continuation.
            // For the blocks of AddFrameBlocks this gives leader, 11 bytes, 3 bytes, trailer, then
            // leader, 4 bytes, trailer.
            const bool last = j + 1 == image.ExtensionBlockCount ||
                              image.ExtensionBlocks[j + 1].Function != CONTINUE_EXT_FUNC_CODE;
            if (ok && last) ok = EGifPutExtensionTrailer(gif) == GIF_OK;
        }
        const GifImageDesc& desc = image.ImageDesc;
        ok = ok && EGifPutImageDesc(gif, desc.Left, desc.Top, desc.Width, desc.Height, desc.Interlace,
                                    desc.ColorMap) == GIF_OK;
        // The raster is stored row by row without gaps, one index per byte, so row r starts at r *
        // Width.
        for (int row = 0; ok && row < desc.Height; ++row)
            ok = EGifPutLine(gif, image.RasterBits + static_cast<size_t>(row) * static_cast<size_t>(desc.Width),
                             desc.Width) == GIF_OK;
    }
    FreeFrames(gif);
    int error = 0;
    // The close call stands on the left so that it runs even when ok is already false; swapping
    // the operands would leak the record after a failed write. It also writes the GIF's trailer
    // byte, so the buffer must still exist.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// For blocks from malloc and calloc. The raster ends up with giflib, which releases it with
// free(), so new[] would not match.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

// Finding a slot does not reserve it: until the caller stores a record there, a second call
// returns the same index.
int32_t Gif_AllocSlot() {
    for (int32_t i = 0; i < g_slotCount; ++i)
        if (!g_slots[i]) return i;
    const int32_t first = g_slotCount;
    const int32_t grown = g_slotCount == 0 ? 1 : g_slotCount * 2;
    // The result goes into a local first, so that a failed growth leaves g_slots and g_slotCount
    // as they were and the open GIFs reachable.
    auto** slots = static_cast<GifFileType**>(MM_REALLOC(g_slots, sizeof(GifFileType*) * static_cast<size_t>(grown)));
    if (!slots) return -1;
    // Just the new half needs clearing; the lower entries keep their records. Growth runs 0, 1, 2,
    // 4, 8 and so on.
    for (int32_t i = first; i < grown; ++i) slots[i] = nullptr;
    g_slots = slots;
    g_slotCount = grown;
    return first;
}

int32_t Gif_TableSize() { return g_slotCount; }

GifFileType* Gif_Slot(int32_t id) { return id >= 0 && id < g_slotCount ? g_slots[id] : nullptr; }

// Red keeps its top three bits, green its top three and blue its top two. For red 255, green 128,
// blue 64 this is 7 * 32 + 4 * 4 + 1 = 241.
uint8_t Gif_FixedIndex(uint32_t colour) {
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return static_cast<uint8_t>((r * 8 / 256) * 32 + (g * 8 / 256) * 4 + b * 4 / 256);
}

// Gives the middle of the colour range that shares an index. Index 241 splits into 7, 4 and 1,
// which become red 239, green 143 and blue 95; Gif_FixedIndex maps that colour back to 241.
uint32_t Gif_FixedPaletteColour(int32_t index) {
    const uint32_t r = static_cast<uint32_t>((index >> 5) & 7), g = static_cast<uint32_t>((index >> 2) & 7),
                   b = static_cast<uint32_t>(index & 3);
    // floor((v + 0.5) * 255 / levels), in integers
    const uint32_t red = (2 * r + 1) * 255 / 16, green = (2 * g + 1) * 255 / 16, blue = (2 * b + 1) * 255 / 8;
    return red | (green << 8) | (blue << 16);
}

// A lower factor makes the quantiser sample more pixels, so 3 is the slowest and finest choice.
// Quality 2, negative numbers and unknown values fall to the default of 10.
int32_t Gif_SampleFactorOf(int32_t quality) {
    switch (quality) {
        case 0: return 0;
        case 1: return 30;
        case 3: return 1;
        default: return 10;
    }
}

int32_t Gif_Open(int32_t width, int32_t height, uint8_t background) {
    if (width < 1 || width > kGifMaxSide || height < 1 || height > kGifMaxSide) return -1;
    // The slot is not filled until the record is complete, so the failures below have no table
    // entry to undo.
    const int32_t id = Gif_AllocSlot();
    if (id < 0) return -1;
    // This buffer receives the encoded file and is later handed over by Gif_Finish; until then it
    // belongs to the open GIF.
    const int32_t buffer = Buffer_Create(kGifBufferSize, kBufferGrow, 1);
    if (buffer < 0) return -1;
    int error = 0;
    GifFileType* gif = EGifOpen(reinterpret_cast<void*>(static_cast<intptr_t>(buffer)), Gif_WriteToBuffer, &error);
    GifColorType palette[256];
    FillFixedPalette(palette);
    ColorMapObject* map = gif ? GifMakeMapObject(256, palette) : nullptr;
    // Covers both a failed open and a failed colour map. The record is closed before its buffer is
    // freed, because closing still writes through Gif_WriteToBuffer.
    if (!map) {
        if (gif) EGifCloseFile(gif, &error);
        Buffer_Free(buffer);
        return -1;
    }
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = 8;
    gif->SBackGroundColor = background;
    gif->AspectByte = 0;
    gif->SColorMap = map;
    g_slots[id] = gif;
    return id;
}

int32_t Gif_AddFrame(int32_t id, const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t delay,
                     int32_t x, int32_t y, int32_t quality) {
    GifFileType* gif = Gif_Slot(id);
    // A source of zero width or height passes: the column or row range below comes out empty and
    // the frame is all filler.
    if (!gif || !source || sourceWidth < 0 || sourceHeight < 0) return -1;
    const int32_t width = gif->SWidth, height = gif->SHeight;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The frame's source columns and rows that lie inside the picture.
    const int64_t left = x < 0 ? -static_cast<int64_t>(x) : 0;
    // Widened to 64 bits before negating, since the lowest 32-bit value has no positive
    // counterpart.
    const int64_t top = y < 0 ? -static_cast<int64_t>(y) : 0;
    // With x = -10, a GIF 100 wide and a source 50 wide, left is 10 and right is min(100, 60) =
    // 60, so frame columns 10 to 59 show source columns 0 to 49.
    const int64_t right = std::min<int64_t>(width, static_cast<int64_t>(sourceWidth) - x);
    const int64_t bottom = std::min<int64_t>(height, static_cast<int64_t>(sourceHeight) - y);
    // Has no bounds check of its own; it may be called only for positions inside the left, top,
    // right and bottom limits.
    const auto sourceAt = [&](int64_t column, int64_t row) {
        return source[static_cast<size_t>(row + y) * static_cast<size_t>(sourceWidth) + static_cast<size_t>(column + x)];
    };

    const int32_t sampleFactor = Gif_SampleFactorOf(quality);
    std::unique_ptr<uint8_t, FreeDeleter> raster(static_cast<uint8_t*>(std::malloc(count)));
    if (!raster) return -1;
    GifColorType colours[256];
    if (sampleFactor > 0) {
        // Zeroed memory supplies the black for the parts of the frame that the source does not
        // cover.
        std::unique_ptr<uint32_t, FreeDeleter> pixels(static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t))));
        if (!pixels) return -1;
        for (int64_t row = top; row < bottom; ++row)
            for (int64_t column = left; column < right; ++column)
                pixels.get()[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
                    sourceAt(column, row);
        auto quantiser = std::make_unique<NeuQuant>(sampleFactor);
        // Runs before an image is added to the record, so a refused frame leaves the GIF unchanged
        // and the smart pointers free the memory.
        if (!quantiser->Quantise(pixels.get(), width, height)) return -1;
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t* entry = quantiser->MapEntry(i);
            // The map entries hold blue first and red last, the reverse of GifColorType's field
            // order.
            colours[i].Red = static_cast<GifByteType>(entry[2]);
            colours[i].Green = static_cast<GifByteType>(entry[1]);
            colours[i].Blue = static_cast<GifByteType>(entry[0]);
        }
        quantiser->MapPixels(pixels.get(), static_cast<int32_t>(count), raster.get());
    } else {
        // The background index is laid down first and then overwritten where the source covers the
        // frame.
        std::memset(raster.get(), gif->SBackGroundColor, count);
        for (int64_t row = top; row < bottom; ++row) {
            uint8_t* out = raster.get() + static_cast<size_t>(row) * static_cast<size_t>(width);
            for (int64_t column = left; column < right; ++column)
                out[column] = Gif_FixedIndex(sourceAt(column, row));
        }
        // The screen's table was built from 256 fixed colours in Gif_Open, so it fills the local
        // table exactly.
        std::memcpy(colours, gif->SColorMap->Colors, sizeof colours);
    }

    // A null template appends a blank image and raises ImageCount. Any failure from here on has to
    // go through DropLastImage, or a half-built frame would be written later.
    SavedImage* image = GifMakeSavedImage(gif, nullptr);
    if (!image) return -1;
    image->ImageDesc.Left = 0;
    image->ImageDesc.Top = 0;
    image->ImageDesc.Width = width;
    image->ImageDesc.Height = height;
    image->ImageDesc.Interlace = false;
    image->ImageDesc.ColorMap = GifMakeMapObject(256, colours);
    // Ownership moves to the image before the colour map is checked, so DropLastImage frees the
    // raster exactly once on failure.
    image->RasterBits = raster.release();
    if (!image->ImageDesc.ColorMap || !AddFrameBlocks(image, delay)) {
        DropLastImage(gif);
        return -1;
    }
    return 0;
}

int32_t Gif_Finish(int32_t id) {
    GifFileType* gif = Gif_Slot(id);
    if (!gif) return -1;
    // Read now because WriteAndClose releases the record, whatever its outcome.
    const int32_t buffer = BufferIdOf(gif);
    ClearSlot(id);
    if (!WriteAndClose(gif)) {
        Buffer_Free(buffer);
        return -1;
    }
    return buffer;
}

int32_t Gif_Save(int32_t id, const char* fileName) {
    const int32_t buffer = Gif_Finish(id);
    if (buffer < 0) return -1;
    IBuffer* b = Buffer_Get(buffer);
    const bool saved = b && fileName && b->Save(fileName, 0, -1);
    // The buffer is deleted whether or not the save worked, and the slot is already empty, so a
    // failed save cannot be tried again with the same id.
    Buffer_Free(buffer);
    return saved ? 0 : -1;
}

void Gif_FreeAll() {
    for (int32_t id = 0; id < g_slotCount; ++id) {
        GifFileType* gif = g_slots[id];
        if (!gif) continue;
        const int32_t buffer = BufferIdOf(gif);
        // Unlike Gif_Finish, this drops the frames without encoding them; the buffer goes last
        // because closing the record still writes to it.
        ClearSlot(id);
        FreeFrames(gif);
        int error = 0;
        EGifCloseFile(gif, &error);
        Buffer_Free(buffer);
    }
    MM_FREE(g_slots);
    // Resetting the pointer and the count together lets a later Gif_AllocSlot start again from an
    // empty table.
    g_slots = nullptr;
    g_slotCount = 0;
}

namespace gifwriter {

void F_GifOpen(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (argc < 2) {
        Error_Report("gif_open: must specify dimensions for gif", false);
        return;
    }
    // The script's colour becomes an index into the fixed palette. Without the argument it is
    // index 0, whose entry is the near-black red 15, green 15, blue 31.
    const uint8_t background = argc > 2 ? Gif_FixedIndex(static_cast<uint32_t>(Arg_GetInt32(args, 2))) : 0;
    result.SetReal(Gif_Open(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), background));
}

void F_GifAddSurface(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    const int32_t id = Arg_GetInt32(args, 0);
    const int32_t surface = Arg_GetInt32(args, 1);
    // Checked before the read-back, so an unknown GIF or surface costs no flush or pixel copy.
    if (!Gif_Slot(id) || !Surface_Exists(surface)) return;
    const Surface* s = Surface_Get(surface);
    GPUTexture* texture = s && Graphics_Device() ? Texture_GetHandle(s->texture) : nullptr;
    if (!texture || s->width <= 0 || s->height <= 0) return;
    Batch_Flush();  // draws still queued for the surface belong in the frame
    uint8_t* pixels = Texture_ReadPixels(texture, 0, 0, s->width, s->height);
    if (!pixels) return;
    // The offset counts only when both parts are given; with four arguments the lone x is ignored
    // and the frame starts at 0, 0.
    const int32_t x = argc >= 5 ? Arg_GetInt32(args, 3) : 0;
    const int32_t y = argc >= 5 ? Arg_GetInt32(args, 4) : 0;
    // -1 is no named quality, so Gif_SampleFactorOf answers with its default factor of 10.
    const int32_t quality = argc >= 6 ? Arg_GetInt32(args, 5) : -1;
    result.SetReal(Gif_AddFrame(id, reinterpret_cast<const uint32_t*>(pixels), s->width, s->height,
                                Arg_GetInt32(args, 2), x, y, quality));
    // Gif_AddFrame works on its own copies, so the read-back memory is released here on success
    // and failure alike.
    MM_FREE(pixels);
}

void F_GifSave(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(Gif_Save(Arg_GetInt32(args, 0), Arg_GetString(args, 1)));
}

void F_GifSaveBuffer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // On success the script receives the buffer id and with it the duty to delete the buffer.
    result.SetReal(Gif_Finish(Arg_GetInt32(args, 0)));
}

}  // namespace gifwriter

void Gif_ReplaceBuiltins() {
    Function_Replace("gif_open", gifwriter::F_GifOpen);
    Function_Replace("gif_add_surface", gifwriter::F_GifAddSurface);
    Function_Replace("gif_save", gifwriter::F_GifSave);
    Function_Replace("gif_save_buffer", gifwriter::F_GifSaveBuffer);
}
