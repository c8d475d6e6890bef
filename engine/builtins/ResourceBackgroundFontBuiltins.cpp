// Resource built-ins: backgrounds and fonts. The routines registered with two
// argument counts tell the 800 and 700 forms apart by the count they get.
#include <cstdint>
#include <cstring>

#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/FontTable.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/Pixels.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/variable/VariableServices.h"

namespace {

using Args = ScriptValue*;

// True from 1 upwards, false for 0 and for negative numbers, so a flag of -1 counts as off. Only
// F_BackgroundCreateFromScreen reads its flags this way; the other routines here use Arg_GetBool,
// so check how negative flags behave before exchanging the two.
bool ArgPositive(const ScriptValue* args, int n) { return Arg_GetInt32(args, n) > 0; }

// ===========================================================================
// Background readers

void F_BackgroundExists(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    result.SetReal(Background_IsValid(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

// Serves both background_name and background_get_name. The index is not checked here, so what a
// script sees for an unknown one is decided by Background_GetName.
void F_BackgroundGetName(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    result.SetString(Background_GetName(Arg_GetInt32(args, 0)));
}

// Shared path of the property getters: the background is looked up and passed to the reader, or
// the result becomes -1 when the lookup gives null. A reader therefore never has to test for a
// missing background. Flag readers answer 1 or 0, which keeps a missing background (-1) distinct
// from a cleared flag (0).
template <typename Read>
void ReadBackground(ScriptValue& result, const ScriptValue* args, Read read) {
    const BackgroundImage* b = Background_Get(Arg_GetInt32(args, 0));
    result.SetReal(b ? read(*b) : -1.0);
}

// The cast gives the reader the same type as the -1.0 it is paired with in ReadBackground.
void F_BackgroundGetWidth(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    ReadBackground(result, args, [](const BackgroundImage& b) { return double(b.GetWidth()); });
}
void F_BackgroundGetHeight(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    ReadBackground(result, args, [](const BackgroundImage& b) { return double(b.GetHeight()); });
}
void F_BackgroundGetTransparent(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    ReadBackground(result, args, [](const BackgroundImage& b) { return b.GetTransparent() ? 1.0 : 0.0; });
}
void F_BackgroundGetSmooth(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    ReadBackground(result, args, [](const BackgroundImage& b) { return b.GetSmooth() ? 1.0 : 0.0; });
}
void F_BackgroundGetPreload(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    ReadBackground(result, args, [](const BackgroundImage& b) { return b.GetPreload() ? 1.0 : 0.0; });
}

// ===========================================================================
// Background creation

void F_BackgroundAdd(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const char* file = Arg_GetString(args, 0);
    const bool transparent = Arg_GetBool(args, 1);
    const bool smooth = Arg_GetBool(args, 2);
    // Four arguments are the 700 form, which carries its own preload flag; with three, preload is
    // taken as true and args[3] is not touched, since it would lie past the arguments. The number
    // tested here has to agree with the count registered in Resource_RegisterBackgrounds.
    const bool preload = argc == 4 ? Arg_GetBool(args, 3) : true;
    result.SetReal(Background_Add(file, transparent, smooth, preload));
}

// Registered for format 700 only; under 800 the same place in the list is held by
// background_add_background.
void F_BackgroundAddAlpha(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const char* file = Arg_GetString(args, 0);
    result.SetReal(Background_AddAlpha(file, Arg_GetBool(args, 1)));
}

// The new background's index, or null (result -1) when memory ran out.
BackgroundImage* NewBackground(ScriptValue& result) {
    const int32_t index = Background_New();
    result.SetReal(index);
    // The result is set before this lookup, so callers only have to test the pointer: on null they
    // can return at once and the script still gets its answer.
    return Background_Get(index);
}

// Reads its arguments first, then makes the table entry and lets the entry build its own image.
// Serves both spellings, background_create_color and background_create_colour.
void F_BackgroundCreateColour(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const int32_t w = Arg_GetInt32(args, 0), h = Arg_GetInt32(args, 1);
    const uint32_t colour = Arg_GetUInt32(args, 2);
    const bool preload = argc == 4 ? Arg_GetBool(args, 3) : true;
    if (BackgroundImage* b = NewBackground(result)) b->CreateBlank(w, h, colour, preload);
}

void F_BackgroundCreateGradient(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const int32_t w = Arg_GetInt32(args, 0), h = Arg_GetInt32(args, 1);
    const uint32_t colour1 = Arg_GetUInt32(args, 2), colour2 = Arg_GetUInt32(args, 3);
    const int32_t kind = Arg_GetInt32(args, 4);
    // Five arguments mean preload is true; six mean the flag is read from args[5]. The kind at
    // args[4] is passed on unchecked.
    const bool preload = argc == 6 ? Arg_GetBool(args, 5) : true;
    if (BackgroundImage* b = NewBackground(result)) b->CreateGradient(w, h, colour1, colour2, kind, preload);
}

// Makes a table entry, copies a rectangle of the screen into a temporary bitmap and builds the
// background from that copy. The two argument forms differ in more than the preload flag, so they
// are told apart once and the answer is used twice.
void F_BackgroundCreateFromScreen(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const int32_t x = Arg_GetInt32(args, 0), y = Arg_GetInt32(args, 1);
    const int32_t w = Arg_GetInt32(args, 2), h = Arg_GetInt32(args, 3);
    const bool transparent = ArgPositive(args, 4);
    const bool smooth = ArgPositive(args, 5);
    const bool form700 = argc == 7;
    // Without the flag preload is false here, whereas the other creation routines take it as true.
    const bool preload = form700 ? ArgPositive(args, 6) : false;
    // Example: six arguments with transparent 0 give keepAlpha true and preload false. Seven
    // arguments with transparent 0 give keepAlpha false, and preload comes from args[6].
    const bool keepAlpha = form700 ? false : !transparent;
    BackgroundImage* b = NewBackground(result);
    if (!b) return;
    CBitmap32* grab = Screen_GrabBitmap(x, y, w, h);
    if (!grab) return;
    b->CreateFromBitmap(grab, transparent, smooth, preload, keepAlpha);
    // The grabbed bitmap belongs to this routine and ends here, so the background must not hold on
    // to a pointer to it after CreateFromBitmap.
    delete grab;
}

// Works like the screen form but reads from a surface, whose index comes first and shifts the
// other arguments by one. The flags go through Arg_GetBool, and a missing preload flag means true.
void F_BackgroundCreateFromSurface(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const int32_t surface = Arg_GetInt32(args, 0);
    const int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    const int32_t w = Arg_GetInt32(args, 3), h = Arg_GetInt32(args, 4);
    const bool transparent = Arg_GetBool(args, 5);
    const bool smooth = Arg_GetBool(args, 6);
    const bool preload = argc == 8 ? Arg_GetBool(args, 7) : true;
    BackgroundImage* b = NewBackground(result);
    if (!b) return;
    TBitmap* grab = Surface_GrabBitmap(surface, x, y, w, h);
    if (!grab) return;
    // The last argument is the opposite of transparent in both argument forms; the screen routine
    // does this only for its 800 form.
    b->CreateFromBitmap(grab, transparent, smooth, preload, !transparent);
    delete grab;
}

void F_BackgroundDuplicate(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Checked before the copy is attempted, so a bad index produces an error report and -1 and the
    // table is left alone.
    if (!Background_IsValid(index)) {
        Error_Report("Trying to duplicate non-existing background.", false);
        result.SetReal(-1);
        return;
    }
    result.SetReal(Background_Duplicate(index));
}

// ===========================================================================
// Background changes

void F_BackgroundReplace(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // The index is tested before the file name and flags are read; a missing background ends the
    // call with 0. From here on the result is a success flag, 1 or 0, and not an index.
    if (!Background_IsValid(index)) {
        Error_Report("Trying to replace non-existing background.", false);
        result.SetReal(0);
        return;
    }
    const char* file = Arg_GetString(args, 1);
    const bool transparent = Arg_GetBool(args, 2);
    const bool smooth = Arg_GetBool(args, 3);
    // The replace form has the index in front, so its preload flag sits at args[4] and the longer
    // form has five arguments, one more than for background_add.
    const bool preload = argc == 5 ? Arg_GetBool(args, 4) : true;
    result.SetReal(Background_LoadFromFileOrURL(index, file, transparent, smooth, preload, !transparent) ? 1 : 0);
}

// Format 700 only, always with three arguments. It goes through Background_ReplaceFromFile, which
// takes no transparent or smooth flag, unlike the loader used by F_BackgroundReplace.
void F_BackgroundReplaceAlpha(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Background_IsValid(index)) {
        Error_Report("Trying to replace non-existing background.", false);
        result.SetReal(0);
        return;
    }
    const char* file = Arg_GetString(args, 1);
    const bool preload = Arg_GetBool(args, 2);
    result.SetReal(Background_ReplaceFromFile(index, file, preload) ? 1 : 0);
}

// The first argument is passed on as the first index and the second as the second. Failure shows
// only as an error report: the result is not written on either path.
void F_BackgroundAssign(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (!Background_Assign(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)))
        Error_Report("Error assigning a background.", false);
}

void F_BackgroundDelete(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // The validity test and the delete routine are passed in as functions, so the checking and
    // reporting are shared with font_delete and only the message differs.
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), Background_IsValid, Background_Delete,
                            "Trying to delete non-existing background.");
}

void F_BackgroundSetAlphaFromBackground(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    BackgroundImage* b = Background_Get(Arg_GetInt32(args, 0));
    const BackgroundImage* source = Background_Get(Arg_GetInt32(args, 1));
    // Both backgrounds must exist. If either is missing the call does nothing and reports nothing.
    if (b && source) b->SetAlphaFrom(*source);
}

// Writes the background's bitmap as a PNG from a temporary copy with its colour order changed.
// Each failure ends the call early, and the result is not written in any case.
void F_BackgroundSave(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    const BackgroundImage* b = Background_Get(Arg_GetInt32(args, 0));
    const char* file = argc >= 2 ? Arg_GetString(args, 1) : nullptr;
    // A missing or empty file name is reported with the same message as a missing background, so
    // the message alone does not tell which of them it was.
    if (!b || !file || !*file) {
        Error_Report("Trying to save non-existing background bitmap.", false);
        return;
    }
    const CBitmap32* bitmap = b->bitmap;
    // A background can exist without usable pixel data. That case is logged to the console instead
    // of raised as an error, and no file is written.
    if (!bitmap || !bitmap->IsValid()) {
        Console_Debug()->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    // The file wants red first; the bitmap's words hold blue first in memory.
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    // The swap below works in place, so it needs its own buffer; done on the bitmap's pixels it
    // would exchange red and blue in the loaded background as well.
    auto* rgba = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(bitmap->GetByteSize()), false));
    if (!rgba) return;
    // The copy is sized by GetByteSize, while the swap and the PNG writer go by width and height,
    // so both measures have to describe the same block of pixels.
    std::memcpy(rgba, bitmap->GetPixels(), static_cast<size_t>(bitmap->GetByteSize()));
    // For one pixel, the bytes blue, green, red, alpha become red, green, blue, alpha.
    Pixels_SwapRedBlue(rgba, w, h);
    write_png_file(VariableServices_Runner().SavePrefix(), file, rgba, w, h);
    MM_FREE(rgba);
}

// 800 only: no such operation on this runner.
void F_BackgroundUnsupported(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Console_Debug()->Output("unsupported function\n");
    result.SetReal(-1);
}

// ===========================================================================
// Prefetch and flush

void UploadOrRelease(const BackgroundImage& b, bool flush) {
    GPUTexture* t = Texture_GetHandle(b.GetTexture());
    // A background without a texture handle is passed over quietly; both callers still count it as
    // handled.
    if (!t) return;
    if (flush) {
        Texture_Flush(t);
    } else {
        Texture_Prefetch(t);
    }
}

// Common body of background_prefetch and background_flush. The -1 set at the start is overwritten
// on both ways out, so a script gets 0 whether or not the background was found; only the console
// message tells the two apart.
void PrefetchOrFlush(ScriptValue& result, const ScriptValue* args, bool flush) {
    result.SetReal(-1);
    const int32_t index = Arg_GetInt32(args, 0);
    const BackgroundImage* b = Background_Get(index);
    if (!b) {
        Console_Debug()->Output(flush ? "background_flush: Background id %d not found\n"
                                  : "background_prefetch: Background id %d not found\n",
                            index);
        result.SetReal(0);
        return;
    }
    // Drawing that is still queued may use this texture, so the batch is sent out before the
    // texture is dropped. Prefetching takes nothing away and needs no such step.
    if (flush) Batch_Flush();
    UploadOrRelease(*b, flush);
    result.SetReal(0);
}

// Kinds accepted as a background index inside an array. Strings, nested arrays, objects and unset
// values fall under the default and are refused.
bool IsNumber(const ScriptValue& v) {
    switch (v.Kind()) {
        case kKindReal:
        case kKindInt32:
        case kKindInt64:
        case kKindBool:
            return true;
        default:
            return false;
    }
}

// Handles a whole array of indices. A parameter that is not a usable array ends the call with the
// initial -1, while a bad entry is only logged and skipped. Example: for [3, "a", 99], where 3
// exists and 99 does not, 3 is handled, entry 1 is logged as a wrong type, 99 is logged as not
// found, and the result is 0.
void PrefetchOrFlushMulti(ScriptValue& result, const ScriptValue* args, bool flush) {
    result.SetReal(-1);
    const char* name = flush ? "background_flush_multi" : "background_prefetch_multi";
    const ScriptValue& value = args[0];
    if (value.Kind() != kKindArray) {
        Console_Debug()->Output("%s: parameter should be array of sprite indices\n", name);
        return;
    }
    const ScriptArray* array = value.arr;
    // Only arrays with exactly one row pass; an array with two rows is refused as a whole, even if
    // its first row holds valid indices.
    if (!array || array->rowCount != 1 || !array->rows) {
        Console_Debug()->Output("%s: array parameter invalid\n", name);
        return;
    }
    // Once before the loop is enough, because nothing is drawn between the entries.
    if (flush) Batch_Flush();
    const ScriptArrayRow& row = array->rows[0];
    // An empty row skips the loop, and the call still ends with 0.
    for (int32_t i = 0; i < row.length; ++i) {
        const ScriptValue& entry = row.values[i];
        // The kind is tested before the conversion below, so a wrong entry costs one log line and
        // the rest of the array is still handled.
        if (!IsNumber(entry)) {
            Console_Debug()->Output("%s: array entry %d has wrong type\n", name, i);
            continue;
        }
        // The row's values lie side by side like an argument list, so the argument reader can be
        // used with the entry number as its position.
        const int32_t index = Arg_GetInt32(row.values, i);
        const BackgroundImage* b = Background_Get(index);
        if (!b) {
            Console_Debug()->Output("%s: Background id %d not found\n", name, index);
            continue;
        }
        UploadOrRelease(*b, flush);
    }
    result.SetReal(0);
}

void F_BackgroundPrefetch(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    PrefetchOrFlush(result, args, false);
}
void F_BackgroundFlush(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    PrefetchOrFlush(result, args, true);
}
void F_BackgroundPrefetchMulti(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    PrefetchOrFlushMulti(result, args, false);
}
void F_BackgroundFlushMulti(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    PrefetchOrFlushMulti(result, args, true);
}

// ===========================================================================
// Fonts

void F_FontExists(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    result.SetReal(Font_IsValid(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_FontGetName(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    result.SetString(Font_GetName(Arg_GetInt32(args, 0)));
}

void F_FontGetFontName(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const CFontTK* f = Font_Get(Arg_GetInt32(args, 0));
    // A missing font and a font without a name both give an empty string, so scripts need
    // font_exists to tell them apart.
    result.SetString(f && f->name ? f->name : "");
}

void F_FontGetSize(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const CFontTK* f = Font_Get(Arg_GetInt32(args, 0));
    // A missing font gives size 0 here, but -1 from font_get_first and font_get_last.
    result.SetReal(f ? double(f->size) : 0.0);
}

void F_FontGetBold(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const CFontTK* f = Font_Get(Arg_GetInt32(args, 0));
    // A missing font reads as not bold; the italic getter follows the same rule.
    result.SetReal(f && f->bold ? 1.0 : 0.0);
}

void F_FontGetItalic(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const CFontTK* f = Font_Get(Arg_GetInt32(args, 0));
    result.SetReal(f && f->italic ? 1.0 : 0.0);
}

void F_FontGetFirst(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const CFontTK* f = Font_Get(Arg_GetInt32(args, 0));
    result.SetReal(f ? f->first : -1);
}

void F_FontGetLast(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const CFontTK* f = Font_Get(Arg_GetInt32(args, 0));
    result.SetReal(f ? f->last : -1);
}

void F_FontAdd(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const char* name = Arg_GetString(args, 0);
    const float size = Arg_GetFloat(args, 1);
    const bool bold = Arg_GetBool(args, 2), italic = Arg_GetBool(args, 3);
    const int32_t first = Arg_GetInt32(args, 4), last = Arg_GetInt32(args, 5);
    // The antialias flag is read at the moment the font is added, so a script has to call
    // font_add_enable_aa before font_add for it to count.
    result.SetReal(Font_Add(name, size, bold, italic, first, last, Font_GetAddAntialias() ? 3 : 0));
}

void F_FontAddSprite(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t sprite = Arg_GetInt32(args, 0);
    // The sprite is checked before the remaining arguments are read; without it there is nothing
    // to take glyphs from, and the script gets -1 instead of a font index.
    if (!Sprite_IsValid(sprite)) {
        Error_Report("Trying to create font from non-existing sprite.", false);
        result.SetReal(-1);
        return;
    }
    const int32_t first = Arg_GetInt32(args, 1);
    const bool proportional = Arg_GetBool(args, 2);
    result.SetReal(Font_AddSprite(sprite, first, proportional, Arg_GetInt32(args, 3)));
}

void F_FontAddSpriteExt(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t sprite = Arg_GetInt32(args, 0);
    if (!Sprite_IsValid(sprite)) {
        Error_Report("Trying to create font from non-existing sprite.", false);
        result.SetReal(-1);
        return;
    }
    // Here the characters come from a string, where font_add_sprite takes the number of the first
    // character. The other arguments keep their places.
    const char* map = Arg_GetString(args, 1);
    const bool proportional = Arg_GetBool(args, 2);
    result.SetReal(Font_AddSpriteExt(sprite, map, proportional, Arg_GetInt32(args, 3)));
}

// Steps 1 and 2 of both replace forms: false when the call ends with result 0.
bool ReplaceChecks(ScriptValue& result, int32_t font, int32_t sprite) {
    if (!Font_IsValid(font)) Error_Report("Trying to replace non-existing font.", false);
    if (!Sprite_IsValid(sprite)) {
        Error_Report("Trying to replace font from non-existing sprite.", false);
        result.SetReal(0);
        return false;
    }
    return true;
}

void F_FontReplaceSprite(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t font = Arg_GetInt32(args, 0), sprite = Arg_GetInt32(args, 1);
    // On false the result already holds 0, so the routine must return without writing it again.
    if (!ReplaceChecks(result, font, sprite)) return;
    const int32_t first = Arg_GetInt32(args, 2);
    const bool proportional = Arg_GetBool(args, 3);
    result.SetReal(Font_ReplaceSprite(font, sprite, first, proportional, Arg_GetInt32(args, 4)) ? 1 : 0);
}

void F_FontReplaceSpriteExt(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t font = Arg_GetInt32(args, 0), sprite = Arg_GetInt32(args, 1);
    if (!ReplaceChecks(result, font, sprite)) return;
    // The map is at args[2] because the font index comes first; in font_add_sprite_ext it is at
    // args[1].
    const char* map = Arg_GetString(args, 2);
    const bool proportional = Arg_GetBool(args, 3);
    result.SetReal(Font_ReplaceSpriteExt(font, sprite, map, proportional, Arg_GetInt32(args, 4)) ? 1 : 0);
}

void F_FontDelete(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), Font_IsValid, Font_Delete,
                            "Trying to delete non-existing font.");
}

void F_FontAddEnableAA(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    // Shared state: the flag set here is the one F_FontAdd reads and font_add_get_enable_aa
    // reports.
    Font_SetAddAntialias(Arg_GetBool(args, 0));
}

void F_FontAddGetEnableAA(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Font_GetAddAntialias() ? 1.0 : 0.0);
}

void F_FontSetDynamicTextureSize(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Font_SetDynamicTextureSize(Arg_GetInt32(args, 0));
}

void F_FontGetDynamicTextureSize(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Font_GetDynamicTextureSize());
}

}  // namespace

// Adds 26 names for either format. The order belongs to the call numbering of compiled code, so a
// name may not be moved, dropped or inserted, and a change of argument count must be matched by
// the argc tests in the routines above.
void Resource_RegisterBackgrounds(const ResourceRegistration& reg) {
    // Every format other than 700 takes the 800 forms.
    const bool v800 = reg.formatVersion != 700;
    Function_Add("background_name", F_BackgroundGetName, 1);
    Function_Add("background_exists", F_BackgroundExists, 1);
    Function_Add("background_get_name", F_BackgroundGetName, 1);
    Function_Add("background_get_width", F_BackgroundGetWidth, 1);
    Function_Add("background_get_height", F_BackgroundGetHeight, 1);
    Function_Add("background_get_transparent", F_BackgroundGetTransparent, 1);
    Function_Add("background_get_smooth", F_BackgroundGetSmooth, 1);
    Function_Add("background_get_preload", F_BackgroundGetPreload, 1);
    Function_Add("background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2);
    // The 700 form has one argument more, the preload flag, as in the other rows where the count
    // depends on v800.
    Function_Add("background_create_color", F_BackgroundCreateColour, v800 ? 3 : 4);
    Function_Add("background_create_colour", F_BackgroundCreateColour, v800 ? 3 : 4);
    Function_Add("background_replace", F_BackgroundReplace, v800 ? 4 : 5);
    Function_Add("background_create_from_screen", F_BackgroundCreateFromScreen, v800 ? 6 : 7);
    Function_Add("background_create_from_surface", F_BackgroundCreateFromSurface, v800 ? 7 : 8);
    Function_Add("background_create_gradient", F_BackgroundCreateGradient, v800 ? 5 : 6);
    Function_Add("background_add", F_BackgroundAdd, v800 ? 3 : 4);
    // Exactly one of this line and the next adds a name, and the same holds for the replace pair
    // below. Both formats thus use up the same number of places and the later names keep their
    // numbers. The 800 names lead to a routine that only logs and returns -1.
    if (v800) Function_Add("background_add_background", F_BackgroundUnsupported, 1);
    if (!v800) Function_Add("background_add_alpha", F_BackgroundAddAlpha, 2);
    if (v800) Function_Add("background_replace_background", F_BackgroundUnsupported, 2);
    if (!v800) Function_Add("background_replace_alpha", F_BackgroundReplaceAlpha, 3);
    Function_Add("background_delete", F_BackgroundDelete, 1);
    Function_Add("background_duplicate", F_BackgroundDuplicate, 1);
    Function_Add("background_assign", F_BackgroundAssign, 2);
    Function_Add("background_save", F_BackgroundSave, 2);
    Function_Add("background_prefetch", F_BackgroundPrefetch, 1);
    Function_Add("background_prefetch_multi", F_BackgroundPrefetchMulti, 1);
    Function_Add("background_flush", F_BackgroundFlush, 1);
    Function_Add("background_flush_multi", F_BackgroundFlushMulti, 1);
}

// Fonts have the same names and argument counts in both formats, so the registration data is not
// used and a fixed table is enough. The order of its rows is part of the call numbering too.
void Resource_RegisterFonts(const ResourceRegistration&) {
    static const BuiltinRow kRows[] = {
        {"font_name", F_FontGetName, 1},
        {"font_exists", F_FontExists, 1},
        {"font_get_name", F_FontGetName, 1},
        {"font_get_fontname", F_FontGetFontName, 1},
        {"font_get_size", F_FontGetSize, 1},
        {"font_get_bold", F_FontGetBold, 1},
        {"font_get_italic", F_FontGetItalic, 1},
        {"font_get_first", F_FontGetFirst, 1},
        {"font_get_last", F_FontGetLast, 1},
        {"font_add_enable_aa", F_FontAddEnableAA, 1},
        {"font_add_get_enable_aa", F_FontAddGetEnableAA, 0},
        {"font_add", F_FontAdd, 6},
        {"font_add_sprite", F_FontAddSprite, 4},
        {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
        {"font_replace_sprite", F_FontReplaceSprite, 5},
        {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5},
        {"font_delete", F_FontDelete, 1},
        {"font_set_dynamic_texture_size", F_FontSetDynamicTextureSize, 1},
        {"font_get_dynamic_texture_size", F_FontGetDynamicTextureSize, 0},
    };
    Function_AddRows(kRows);
}
