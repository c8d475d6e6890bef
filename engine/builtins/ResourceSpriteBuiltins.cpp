// Resource built-ins: sprites (readers, creation from files, the screen and
// surfaces, changes, saving, prefetch and flush) and texture groups. The work
// itself is CSprite's and the sprite table's; these read the arguments, check
// the sprite and give the messages.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureGroups.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/variable/VariableServices.h"

namespace {

using Args = ScriptValue*;

// The text goes through "%s", so a percent sign in it would be printed as it stands and not taken
// for a format.
void Say(const char* text) { Console_Debug()->Output("%s", text); }

// Only a value above zero sets a flag: 1 is true, while 0 and -1 are both false. A plain test for
// non-zero would turn -1 into true.
bool Flag(const ScriptValue* args, int n) { return Arg_GetInt32(args, n) > 0; }

// Used by the handlers that read or change frame pixels, to refuse both kinds with one message.
// Duplicating and the pair check test the two kinds apart, because there each has its own text.
bool IsVectorOrSkeleton(const CSprite* s) { return s->kind == kSpriteKindVector || s->kind == kSpriteKindSkeleton; }

// A grabbed area as the bitmap the sprite loaders take; null stays null.
TBitmap* ToLoaderBitmap(CBitmap32* grabbed) {
    // Takes ownership of the grab: it is deleted here even when it is not valid and gives no
    // bitmap. The returned bitmap belongs to the caller, who has to delete it.
    if (!grabbed) return nullptr;
    TBitmap* bitmap = grabbed->IsValid() ? grabbed->ToTBitmap() : nullptr;
    delete grabbed;
    return bitmap;
}

// ---------------------------------------------------------------------------
// Readers

template <typename Read>
void ReadSprite(ScriptValue& result, const ScriptValue* args, Read read) {
    // The plain readers all pass through here, so their lambdas never see a missing sprite. A
    // result of -1 does not prove that the sprite is missing, though: an origin set to -1 with
    // sprite_set_offset reads the same.
    const CSprite* s = Sprite_Get(Arg_GetInt32(args, 0));
    result.SetReal(s ? read(*s) : -1.0);
}

void F_SpriteExists(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // Gives 0 for a missing sprite, where the readers below give -1.
    result.SetReal(Sprite_IsValid(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
void F_SpriteGetName(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    result.SetString(Sprite_GetName(Arg_GetInt32(args, 0)));
}
void F_SpriteGetNumber(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    // This is the number of frames, which may be larger than bitmapCount, the number of bitmaps
    // held; the saving code below has to check both.
    ReadSprite(r, a, [](const CSprite& s) { return double(s.frameCount); });
}
void F_SpriteGetWidth(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return double(s.width); });
}
void F_SpriteGetHeight(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return double(s.height); });
}
void F_SpriteGetTransparent(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    // The flag readers have three results: 1 for set, 0 for not set, and -1 from ReadSprite for a
    // missing sprite.
    ReadSprite(r, a, [](const CSprite& s) { return s.transparent ? 1.0 : 0.0; });
}
void F_SpriteGetSmooth(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return s.smooth ? 1.0 : 0.0; });
}
void F_SpriteGetPreload(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return s.preload ? 1.0 : 0.0; });
}
void F_SpriteGetXOffset(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    // The origin is returned as stored and may be negative or lie outside the sprite, since
    // sprite_set_offset takes whatever integers it is given.
    ReadSprite(r, a, [](const CSprite& s) { return double(s.xOrigin); });
}
void F_SpriteGetYOffset(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return double(s.yOrigin); });
}
void F_SpriteGetBBoxMode(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return double(s.bboxMode); });
}
void F_SpriteGetBBoxLeft(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    // The four edge readers return the sprite's own stored box, in the coordinates that
    // sprite_set_bbox takes, and not the box of an instance.
    ReadSprite(r, a, [](const CSprite& s) { return double(s.bbox.left); });
}
void F_SpriteGetBBoxRight(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return double(s.bbox.right); });
}
void F_SpriteGetBBoxTop(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return double(s.bbox.top); });
}
void F_SpriteGetBBoxBottom(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return double(s.bbox.bottom); });
}
void F_SpriteGetPrecise(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSprite(r, a, [](const CSprite& s) { return s.precise ? 1.0 : 0.0; });
}

// The playback readers also name the missing sprite on the console.
template <typename Read>
void ReadSpeed(ScriptValue& result, const ScriptValue* args, Read read) {
    // Keeps the rule of ReadSprite, -1 for a missing sprite, and holds the index in a local
    // because the message needs it as well.
    const int32_t index = Arg_GetInt32(args, 0);
    const CSprite* s = Sprite_Get(index);
    if (!s) {
        Console_Debug()->Output("Sprite id %d not found\n", index);
        result.SetReal(-1.0);
        return;
    }
    result.SetReal(read(*s));
}
void F_SpriteGetSpeed(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSpeed(r, a, [](const CSprite& s) { return double(s.playbackSpeed); });
}
void F_SpriteGetSpeedType(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    ReadSpeed(r, a, [](const CSprite& s) { return double(s.playbackSpeedType); });
}

void F_SpriteSetSpeed(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    CSprite* s = Sprite_Get(index);
    // A missing sprite is named on the console as in ReadSpeed; the speed and its type are then
    // not read.
    if (!s) {
        Console_Debug()->Output("Sprite id %d not found\n", index);
        return;
    }
    s->playbackSpeed = Arg_GetFloat(args, 1);
    s->playbackSpeedType = Arg_GetInt32(args, 2);
}

// ---------------------------------------------------------------------------
// Stubs

void F_ResultZero(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }

// For names that are still registered but do nothing: it tells the user on the console and answers
// -1, while F_ResultZero answers 0 without a word.
void F_Unsupported(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Say("unsupported function\n");
    result.SetReal(-1.0);
}

// ---------------------------------------------------------------------------
// Creation

void F_SpriteAdd(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // This stands when neither form below fits, that is, with fewer than six arguments or more
    // than... eight is handled first.
    result.SetReal(-1.0);
    // The long form has to be tested first, because 8 also satisfies the second test. The short
    // form fixes the third and sixth parameters of Sprite_Add to false, so its flags are at 2 and
    // 3 and the last two numbers move from positions 6 and 7 to 4 and 5.
    if (argc == 8) {
        result.SetReal(Sprite_Add(Arg_GetString(args, 0), Arg_GetInt32(args, 1), Flag(args, 2), Flag(args, 3),
                                  Flag(args, 4), Flag(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7)));
    } else if (argc >= 6) {
        result.SetReal(Sprite_Add(Arg_GetString(args, 0), Arg_GetInt32(args, 1), false, Flag(args, 2), Flag(args, 3),
                                  false, Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)));
    }
}

void F_SpriteAddAlpha(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    result.SetReal(Sprite_AddAlpha(Arg_GetString(args, 0), Arg_GetInt32(args, 1), Flag(args, 2), Arg_GetBool(args, 3),
                                   Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)));
}

// A new sprite whose one frame is the grabbed area (the sprite stays empty
// when nothing was grabbed); `at` is the position of the flags.
struct CreateForm {
    // The script has no flag for keepAlpha in either form; it is derived or set by the handler.
    // Preload comes from the script in the long form only.
    bool precise, removeBackground, smooth, preload, keepAlpha;
    int32_t xOrigin, yOrigin;
};

// Takes ownership of the bitmap and deletes it on every path, so the sprite must not keep the
// pointer after the load. The result is set before the load: the script gets the new index even
// when there was nothing to load.
void CreateFromGrab(ScriptValue& result, TBitmap* bitmap, const CreateForm& form) {
    const int32_t index = Sprite_New();
    result.SetReal(index);
    if (CSprite* s = Sprite_Get(index); s && bitmap) {
        s->CreateFromBitmap(bitmap, form.precise, form.removeBackground, form.smooth, form.preload, form.xOrigin,
                            form.yOrigin, form.keepAlpha);
        s->index = index;  // the load starts the record afresh; the name it keeps
    }
    delete bitmap;
}

// The flags and origins from position `at`: (remove background, smooth,
// x origin, y origin), or with the long form (precise, remove background,
// smooth, preload, x origin, y origin).
CreateForm ReadCreateForm(const ScriptValue* args, int at, bool longForm) {
    // The braces set every field to false or 0. The long form therefore leaves keepAlpha false and
    // the short form leaves preload false until the calling handler decides otherwise.
    CreateForm f{};
    if (longForm) {
        // With `at` = 4, as for the screen, the flags are arguments 4 to 7 and the origins 8 and
        // 9, which makes ten arguments in all.
        f.precise = Flag(args, at);
        f.removeBackground = Flag(args, at + 1);
        f.smooth = Flag(args, at + 2);
        f.preload = Flag(args, at + 3);
        f.xOrigin = Arg_GetInt32(args, at + 4);
        f.yOrigin = Arg_GetInt32(args, at + 5);
    } else {
        // The short form has no flag for precise and fixes it to true.
        f.precise = true;
        f.removeBackground = Flag(args, at);
        f.smooth = Flag(args, at + 1);
        // In the short form the two exclude each other: a set remove flag means the alpha of the
        // grab is not kept, and a cleared one means that it is.
        f.keepAlpha = !f.removeBackground;
        f.xOrigin = Arg_GetInt32(args, at + 2);
        f.yOrigin = Arg_GetInt32(args, at + 3);
    }
    return f;
}

void F_SpriteCreateFromScreen(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    // Four numbers for the area plus four for the short form make 8, plus six for the long form
    // make 10. With another count the result stays -1 and no sprite is made.
    if (argc != 8 && argc != 10) return;
    CreateForm form = ReadCreateForm(args, 4, argc == 10);
    if (argc == 8) form.preload = true;  // the long form reads preload and keeps no alpha
    // The grab is an argument of the call, so it is finished before the new sprite is made. A
    // failed grab arrives as null and still yields a new index, with no frame in it.
    CreateFromGrab(result,
                   ToLoaderBitmap(Screen_GrabBitmap(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1),
                                                    Arg_GetInt32(args, 2), Arg_GetInt32(args, 3))),
                   form);
}

void F_SpriteCreateFromSurface(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    // The surface takes position 0 and moves everything else up by one: 5 + 4 = 9 or 5 + 6 = 11,
    // and the flags start at 5 instead of 4.
    if (argc != 9 && argc != 11) return;
    CreateForm form = ReadCreateForm(args, 5, argc == 11);
    // Both choices differ from the screen version: here the short form does not preload, and the
    // long form keeps the alpha even when the background is removed.
    if (argc == 9) form.preload = false;
    else form.keepAlpha = true;
    // The surface grab already comes as the bitmap type the loader takes, so it needs no
    // ToLoaderBitmap; CreateFromGrab deletes it.
    CreateFromGrab(result,
                   Surface_GrabBitmap(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                      Arg_GetInt32(args, 3), Arg_GetInt32(args, 4)),
                   form);
}

void F_SpriteDuplicate(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // The sprite is fetched only to test its kind. A missing one passes both tests, and
    // Sprite_Duplicate then decides the result.
    const CSprite* s = Sprite_Get(index);
    if (s && s->kind == kSpriteKindVector) {
        Error_Report("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (s && s->kind == kSpriteKindSkeleton) {
        Error_Report("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    result.SetReal(Sprite_Duplicate(index));
}

// ---------------------------------------------------------------------------
// Changes

void F_SpriteReplace(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    const int32_t index = Arg_GetInt32(args, 0);
    // An unknown index leaves the -1 and returns before the file name is read.
    if (!Sprite_IsValid(index)) return;
    // The short form fixes the fourth and seventh parameters of the load to true, whereas the
    // short form of sprite_add fills the matching places with false. Its last two numbers are at 5
    // and 6 instead of 7 and 8. A count other than 7 or 9 loads nothing and leaves -1.
    if (argc == 7) {
        result.SetReal(Sprite_LoadFromFileOrURL(index, Arg_GetString(args, 1), Arg_GetInt32(args, 2), true,
                                                Flag(args, 3), Flag(args, 4), true, Arg_GetInt32(args, 5),
                                                Arg_GetInt32(args, 6)));
    } else if (argc == 9) {
        result.SetReal(Sprite_LoadFromFileOrURL(index, Arg_GetString(args, 1), Arg_GetInt32(args, 2), Flag(args, 3),
                                                Flag(args, 4), Flag(args, 5), Flag(args, 6), Arg_GetInt32(args, 7),
                                                Arg_GetInt32(args, 8)));
    }
}

void F_SpriteReplaceAlpha(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Sprite_ReplaceAlpha(Arg_GetInt32(args, 0), Arg_GetString(args, 1), Arg_GetInt32(args, 2), Flag(args, 3),
                        Flag(args, 4), Arg_GetInt32(args, 5), Arg_GetInt32(args, 6));
    result.SetReal(-1.0);
}

// A new last frame from a grabbed area. The short registration of the old
// format leaves out the two flags: they read as false.
void AddGrabbedFrame(CSprite* s, TBitmap* bitmap, const ScriptValue* args, int argc, int at) {
    // The count is tested before the argument is read, so no position beyond the passed arguments
    // is touched. For the screen `at` is 5: with five arguments both flags are false and the alpha
    // is kept, with seven they come from positions 5 and 6.
    const bool removeBackground = argc > at && Flag(args, at);
    const bool smooth = argc > at + 1 && Flag(args, at + 1);
    // The bitmap belongs to this function. It is deleted after the frame is added, and deleting
    // null has no effect, so a failed grab needs no branch of its own.
    if (bitmap) s->AddFrameFromBitmap(bitmap, removeBackground, smooth, !removeBackground);
    delete bitmap;
}

void F_SpriteAddFromScreen(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // Positions 0 to 4 are required, the sprite and the area; the two flags after them may be
    // absent.
    if (argc < 5) return;
    CSprite* s = Sprite_Get(Arg_GetInt32(args, 0));
    if (!s) return;
    // The refusals stand before the grab, so there is no bitmap yet that an early return would
    // have to delete.
    if (IsVectorOrSkeleton(s)) {
        Error_Report("sprite_add_from_screen: not supported with vector sprites", false);
        return;
    }
    AddGrabbedFrame(s,
                    ToLoaderBitmap(Screen_GrabBitmap(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                                     Arg_GetInt32(args, 3), Arg_GetInt32(args, 4))),
                    args, argc, 5);
}

void F_SpriteAddFromSurface(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (argc < 6) return;
    CSprite* s = Sprite_Get(Arg_GetInt32(args, 0));
    if (!s) return;
    if (IsVectorOrSkeleton(s)) {
        Error_Report("sprite_add_from_surface: not supported with vector sprites", false);
        return;
    }
    // A sprite may have frames and yet hold no bitmaps. Such a sprite is refused here, again
    // before the grab, and the message sends the user to duplicating it first.
    if (s->bitmapCount == 0) {
        Error_Report("sprite_add_from_surface() requires the destination sprite to have been duplicated", false);
        return;
    }
    // The surface is at position 1, so the flags start at 6 here, one further than for the screen.
    AddGrabbedFrame(s,
                    Surface_GrabBitmap(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                                       Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)),
                    args, argc, 6);
}

// The refusals shared by sprite_assign and sprite_merge, in their order; the
// two sprites when none applies.
bool CheckPair(const ScriptValue* args, const char* prefix, const char* missing, CSprite*& destination,
               CSprite*& source) {
    // Both outputs are written before anything is checked and may be null when the function
    // returns false. Callers may use them only after true, which also means that both are neither
    // vector nor skeleton sprites.
    destination = Sprite_Get(Arg_GetInt32(args, 0));
    source = Sprite_Get(Arg_GetInt32(args, 1));
    const char* refusal = nullptr;
    // The test for missing sprites has to come first, because the branches after it read through
    // both pointers. Only the first reason is given: a skeleton destination with a vector source
    // is reported for its vector source.
    if (!destination || !source) refusal = missing;
    else if (destination->kind == kSpriteKindVector)
        refusal = "not supported for vector sprites - destination sprite is a vector sprite";
    else if (source->kind == kSpriteKindVector) refusal = "not supported for vector sprites - source sprite is a vector sprite";
    else if (destination->kind == kSpriteKindSkeleton)
        refusal = "not supported for skeleton based sprites - destination sprite is a skeleton sprite";
    else if (source->kind == kSpriteKindSkeleton)
        refusal = "not supported for skeleton based sprites - source sprite is a skeleton sprite";
    if (!refusal) return true;
    // Compares the pointers, not the texts: the two are equal only in the first case above. That
    // message is a full sentence, while the others still need the name of the built-in in front.
    if (refusal == missing) {
        Error_Report(missing, false);
    } else {
        char text[160];
        // snprintf writes at most 159 characters and the closing zero, so a longer prefix would
        // shorten the message and not run past the buffer.
        std::snprintf(text, sizeof text, "%s %s", prefix, refusal);
        Error_Report(text, false);
    }
    return false;
}

void F_SpriteAssign(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    CSprite* destination = nullptr;
    CSprite* source = nullptr;
    if (!CheckPair(args, "sprite_assign:", "Cannot assign to or from non-existing sprite", destination, source)) return;
    // Sprite_Assign works on indexes, so the two pointers serve only the check here; F_SpriteMerge
    // uses them directly.
    if (!Sprite_Assign(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1))) Error_Report("Error assigning a sprite.", false);
}

void F_SpriteMerge(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    CSprite* destination = nullptr;
    CSprite* source = nullptr;
    if (!CheckPair(args, "sprite_merge:", "Cannot merge to or from non-existing sprite", destination, source)) return;
    destination->Merge(*source);
}

void F_SpriteDelete(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // A delete that did not work is told by -1 and not by 0, and no message is given here, unlike
    // for sounds and time lines.
    result.SetReal(Sprite_Delete(Arg_GetInt32(args, 0)) ? 1.0 : -1.0);
}

void F_SpriteSetOffset(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    s->xOrigin = Arg_GetInt32(args, 1);
    s->yOrigin = Arg_GetInt32(args, 2);
    // Culling measures from the origin: a radius kept from the old origin
    // would drop frames that are on view.
    if (s->kind == kSpriteKindBitmap) s->cullRadius = CSprite::CullRadius(s->width, s->height, s->xOrigin, s->yOrigin);
    // Instances hold boxes worked out from the sprite. The mark comes after the change; without it
    // they could go on using the box of the old origin.
    Sprite_MarkInstancesBBoxDirty(index);
}

void F_SpriteSetBBoxMode(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    // A change of mode can change the box itself, so the instances are marked afterwards, as for
    // the origin.
    s->SetBoundingBoxMode(Arg_GetInt32(args, 1));
    Sprite_MarkInstancesBBoxDirty(index);
}

void F_SpriteSetBBox(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    // The script passes left, top, right, bottom. The fields are filled by name, so the order
    // inside InstanceBBox does not matter.
    InstanceBBox box;
    box.left = Arg_GetInt32(args, 1);
    box.top = Arg_GetInt32(args, 2);
    box.right = Arg_GetInt32(args, 3);
    box.bottom = Arg_GetInt32(args, 4);
    s->SetBoundingBox(box);
    Sprite_MarkInstancesBBoxDirty(index);
}

// Masks that are in use and masks that are only stored both count; one of the two is enough.
bool HasMasks(const CSprite* s) { return s->maskCount > 0 || s->storedMaskCount > 0; }

void F_SpriteSetPrecise(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    const bool precise = Flag(args, 1);
    // Only switching on is refused, and only for a vector or skeleton sprite without masks, since
    // a precise test would have nothing to look at. Switching off goes through for every kind.
    if (precise && IsVectorOrSkeleton(s) && !HasMasks(s)) {
        Error_Report("sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated",
                     false);
        return;
    }
    s->SetPrecise(precise);
    Sprite_MarkInstancesBBoxDirty(index);
}

void F_SpriteCollisionMask(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    CSprite* s = Sprite_Get(Arg_GetInt32(args, 0));
    // Without a frame there is nothing to make a mask from. This comes before the test of the
    // kind, so an empty vector sprite is passed over without a message.
    if (!s || s->frameCount <= 0) return;
    // Only vector sprites are refused here; a skeleton sprite goes on to SetCollisionMask.
    if (s->kind == kSpriteKindVector) {
        Error_Report("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    const bool separate = Flag(args, 1);
    const int32_t mode = Arg_GetInt32(args, 2);
    InstanceBBox box;
    box.left = Arg_GetInt32(args, 3);
    box.top = Arg_GetInt32(args, 4);
    box.right = Arg_GetInt32(args, 5);
    box.bottom = Arg_GetInt32(args, 6);
    const int32_t kind = Arg_GetInt32(args, 7);
    // Moves the tolerance into the top byte of a 32-bit value: 128 becomes 0x80000000. The cast
    // comes before the shift so that the shift works on unsigned bits. Bits above the low eight
    // fall off, so 255 gives 0xFF000000 but 256 gives 0.
    const uint32_t tolerance = static_cast<uint32_t>(Arg_GetInt32(args, 8)) << 24;
    s->precise = true;
    s->SetCollisionMask(separate, mode, box, kind, tolerance);
}

void F_SpriteSetAlphaFromSprite(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    CSprite* s = Sprite_Get(Arg_GetInt32(args, 0));
    const CSprite* source = Sprite_Get(Arg_GetInt32(args, 1));
    // If either sprite is missing the call ends without a message; the tests below read through
    // both pointers and rely on this.
    if (!s || !source) return;
    // The sprite to change is tested first, so when neither sprite is fit the message names that
    // one.
    if (IsVectorOrSkeleton(s)) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite",
                     false);
        return;
    }
    if (IsVectorOrSkeleton(source)) {
        Error_Report(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
            "vector sprite",
            false);
        return;
    }
    s->SetAlphaFromSprite(*source);
}

// ---------------------------------------------------------------------------
// Saving

// Copies what the bitmap holds into a width-pixel-wide image at column x;
// a bitmap smaller than the place keeps the image's pixels beyond it.
void CopyBitmap(const CBitmap32* bitmap, uint32_t* image, int64_t imageWidth, int64_t x, int32_t width,
                int32_t height) {
    // Nothing is copied from a null or invalid bitmap; the image keeps the fill it was made with.
    if (!bitmap || !bitmap->IsValid()) return;
    // The smaller of the two sizes bounds the copy, so a large bitmap does not spill into the next
    // frame of a strip and a small one is not read past its end.
    const int32_t w = std::min(width, bitmap->GetWidth());
    const int32_t h = std::min(height, bitmap->GetHeight());
    const uint32_t* from = bitmap->GetPixels();
    // Copies row by row because the two row lengths differ. In a strip of three frames of 32
    // pixels imageWidth is 96; row 2 of frame 1 (x = 32) goes to 2 * 96 + 32 = 224 and comes from
    // 2 * 32 = 64 of a bitmap 32 wide.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(image + y * imageWidth + x, from + static_cast<int64_t>(y) * bitmap->GetWidth(),
                    sizeof(uint32_t) * static_cast<size_t>(w));
}

// A pixel block of width x height filled with `fill`; null for a size that is
// empty or beyond what an image file of the decoders may hold.
uint32_t* NewImage(int64_t width, int64_t height, uint32_t fill) {
    // The bound on the product keeps the size in bytes, four to a pixel, within an int32: at most
    // 536870911 pixels. Each side is bounded first, so the 64-bit product cannot overflow.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX || width * height > INT32_MAX / 4)
        return nullptr;
    const auto count = static_cast<size_t>(width * height);
    auto* image = static_cast<uint32_t*>(MM_ALLOC(count * sizeof(uint32_t), false));
    // A failed allocation is passed on as null, the same answer as for a refused size. Otherwise
    // the caller owns the block and has to release it with MM_FREE.
    if (image) std::fill(image, image + count, fill);
    return image;
}

void WriteImage(const char* fileName, const uint32_t* image, int64_t width, int64_t height) {
    // The narrowing casts lose nothing as long as the sizes are those that NewImage accepted,
    // since it refuses sides above INT32_MAX.
    write_png_file(VariableServices_Runner().SavePrefix(), fileName, reinterpret_cast<const uint8_t*>(image),
                   static_cast<int32_t>(width), static_cast<int32_t>(height));
}

void F_SpriteSave(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const CSprite* s = Sprite_Get(Arg_GetInt32(args, 0));
    if (!s) return;
    if (IsVectorOrSkeleton(s)) {
        Error_Report("sprite_save: not supported for vector sprites", false);
        return;
    }
    const int32_t frame = Arg_GetInt32(args, 1);
    const char* fileName = Arg_GetString(args, 2);
    // The frame has to lie within both counts, because a sprite may have more frames than bitmaps:
    // frame 2 of a sprite with four frames and two bitmaps gives null here and ends in the message
    // below.
    const CBitmap32* bitmap =
        frame >= 0 && frame < s->frameCount && frame < s->bitmapCount ? s->bitmaps[frame] : nullptr;
    // The image starts as zeros, which remain wherever the bitmap is smaller than the sprite. Null
    // covers a missing bitmap, a refused size and a failed allocation alike, so one message serves
    // all three.
    uint32_t* image = bitmap ? NewImage(s->width, s->height, 0) : nullptr;
    if (!image) {
        Say("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The image is exactly one frame wide, so its row length is the sprite's width and the frame
    // starts at column 0.
    CopyBitmap(bitmap, image, s->width, 0, s->width, s->height);
    WriteImage(fileName, image, s->width, s->height);
    MM_FREE(image);
}

void F_SpriteSaveStrip(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const CSprite* s = Sprite_Get(Arg_GetInt32(args, 0));
    const char* fileName = Arg_GetString(args, 1);
    // An empty file name is treated like a missing sprite: the call ends without a message and no
    // file is written.
    if (!s || !fileName || !*fileName) return;
    if (IsVectorOrSkeleton(s)) {
        Error_Report("sprite_save_strip: not supported for vector sprites", false);
        return;
    }
    if (s->frameCount <= 0) return;
    // Multiplied in 64 bits: 100000 frames of 50000 pixels are 5000000000, which an int32 cannot
    // hold. NewImage can then refuse the true width.
    const int64_t stripWidth = static_cast<int64_t>(s->frameCount) * s->width;
    // The strip starts as 0xFF000000 and not as 0 as in F_SpriteSave, so places that a small
    // bitmap leaves uncovered differ between the two files.
    uint32_t* strip = NewImage(stripWidth, s->height, 0xFF000000u);
    if (!strip) return;
    for (int32_t i = 0; i < s->frameCount; ++i) {
        // The strip is written whole or not at all: the first frame without a bitmap releases the
        // block and ends the call before WriteImage.
        if (i >= s->bitmapCount || !s->bitmaps[i]) {
            Say("sprite_save_strip() failed - Missing bitmap data\n");
            MM_FREE(strip);
            return;
        }
        // Each frame gets a place as wide as the sprite: at a width of 32, frame 2 starts at
        // column 64. The frames stand side by side in one row.
        CopyBitmap(s->bitmaps[i], strip, stripWidth, static_cast<int64_t>(i) * s->width, s->width, s->height);
    }
    WriteImage(fileName, strip, stripWidth, s->height);
    MM_FREE(strip);
}

// ---------------------------------------------------------------------------
// Prefetch and flush

void Upload(int32_t slot, bool flush) {
    GPUTexture* texture = Texture_GetHandle(slot);
    // A slot without a texture is passed over in silence, so the loops below need no check of
    // their own.
    if (!texture) return;
    if (flush) Texture_Flush(texture);
    else Texture_Prefetch(texture);
}

void UploadFrames(const CSprite* s, bool flush) {
    // The frames are asked for their texture one by one; each slot goes through Upload, so one
    // missing texture does not stop the rest.
    for (int32_t f = 0; f < s->frameCount; ++f) Upload(s->GetTexture(f), flush);
}

// A skeleton sprite's atlas pages. `prefix` names the built-in in the lines.
void UploadAtlas(int32_t index, const char* prefix, bool flush) {
    const SkeletonAtlasSource& atlas = TextureGroup_AtlasSource();
    // Both callbacks have to be set before either is used. If one is missing the count becomes -1,
    // which gives the same message as a sprite without a skeleton. A count of 0 is no error: the
    // loop just does not run.
    const int32_t pages = atlas.pageCount && atlas.pageSlot ? atlas.pageCount(index) : -1;
    if (pages < 0) {
        Console_Debug()->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", prefix, index);
        return;
    }
    for (int32_t p = 0; p < pages; ++p) {
        const int32_t slot = atlas.pageSlot(index, p);
        // A page without a slot is reported and the other pages are still handled.
        if (slot == -1) Console_Debug()->Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", prefix, index);
        else Upload(slot, flush);
    }
}

void PrefetchOrFlush(ScriptValue& result, const ScriptValue* args, bool flush) {
    const char* prefix = flush ? "sprite_flush" : "sprite_prefetch";
    // The -1 stands for vector and skeleton sprites, even when the pages of a skeleton were
    // handled. A bitmap sprite sets 0 below, and so does an index without a sprite.
    result.SetReal(-1.0);
    const int32_t index = Arg_GetInt32(args, 0);
    const CSprite* s = Sprite_Get(index);
    if (!s) {
        Console_Debug()->Output("%s: Sprite id %d not found\n", prefix, index);
        result.SetReal(0.0);
        return;
    }
    // Drawing that is still collected in the batch may use these textures, so it is sent off
    // before they are flushed. Prefetching takes nothing away and needs no such step.
    if (flush) Batch_Flush();
    if (s->kind == kSpriteKindVector) {
        Console_Debug()->Output("%s: not supported for vector sprites (sprite id %d)\n", prefix, index);
    } else if (s->kind == kSpriteKindSkeleton) {
        UploadAtlas(index, prefix, flush);
    } else {
        UploadFrames(s, flush);
        result.SetReal(0.0);
    }
}

void F_SpritePrefetch(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    PrefetchOrFlush(result, args, false);
}
void F_SpriteFlush(ScriptValue& result, CInstance*, CInstance*, int, Args args) { PrefetchOrFlush(result, args, true); }

bool IsNumber(const ScriptValue& v) {
    // Lets the list functions test an entry before they convert it, so that a string in the array
    // costs one console line and the rest of the list goes on.
    const uint32_t k = v.Kind();
    return k == kKindReal || k == kKindInt32 || k == kKindInt64 || k == kKindBool;
}

void PrefetchOrFlushMulti(ScriptValue& result, const ScriptValue* args, bool flush) {
    const char* prefix = flush ? "sprite_flush_multi" : "sprite_prefetch_multi";
    result.SetReal(-1.0);
    // The kind is tested before `arr` is read, because the value holds an array pointer only when
    // it is of the array kind.
    if (args[0].Kind() != kKindArray) {
        Console_Debug()->Output("%s: parameter should be array of sprite indices\n", prefix);
        return;
    }
    const ScriptArray* array = args[0].arr;
    // Exactly one row is accepted, so a two-dimensional array with more rows is refused. One row
    // of length 0 passes, and the result is then 0.
    if (!array || !array->rows || array->rowCount != 1) {
        Console_Debug()->Output("%s: array parameter invalid\n", prefix);
        return;
    }
    // Once for the whole list, before the first texture goes, and only after the array was
    // accepted.
    if (flush) Batch_Flush();
    const ScriptArrayRow& row = array->rows[0];
    for (int32_t i = 0; i < row.length; ++i) {
        if (!IsNumber(row.values[i])) {
            Console_Debug()->Output("%s: array entry %d has wrong type\n", prefix, i);
            continue;
        }
        // The row is laid out like an argument list, so the argument reader can convert entry i as
        // if it were argument i.
        const int32_t index = Arg_GetInt32(row.values, i);
        const CSprite* s = Sprite_Get(index);
        if (!s) {
            Console_Debug()->Output("%s: Sprite id %d not found\n", prefix, index);
            continue;
        }
        // Entries of a wrong type and unknown sprites are skipped, but a vector or skeleton sprite
        // ends the call with -1. For a bitmap, a skeleton and another bitmap sprite, the first two
        // are handled and the third is not reached.
        if (s->kind == kSpriteKindVector) {
            Console_Debug()->Output("%s: not supported for vector sprites (sprite id %d)\n", prefix, index);
            return;
        }
        if (s->kind == kSpriteKindSkeleton) {
            UploadAtlas(index, prefix, flush);
            return;
        }
        UploadFrames(s, flush);
    }
    // Reached when no vector or skeleton sprite ended the loop; skipped entries do not change this
    // 0.
    result.SetReal(0.0);
}

void F_SpritePrefetchMulti(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    PrefetchOrFlushMulti(result, args, false);
}
void F_SpriteFlushMulti(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    PrefetchOrFlushMulti(result, args, true);
}

// ---------------------------------------------------------------------------
// Textures and texture groups

bool Resident(int32_t slot) {
    // The slot has to exist, hold a texture and have that texture marked as on the GPU; if one of
    // these fails, the answer is false.
    const TextureSlot* s = Texture_GetSlot(slot);
    return s && s->texture && (s->texture->flags & kTexFlag_OnGPU) != 0;
}

void TextureUploadOrFlush(ScriptValue& result, const ScriptValue* args, bool flush) {
    result.SetReal(-1.0);
    // A string names a texture group and a value of another kind is read as one texture slot. The
    // result is -1 on every path, so it does not tell whether something was found.
    if (args[0].Kind() != kKindString) {
        Upload(Arg_GetInt32(args, 0), flush);
        return;
    }
    const char* name = Arg_GetString(args, 0);
    const TextureGroup* group = TextureGroup_FindByName(name);
    if (!group) {
        // Both formats take the one string argument that follows, so the choice between them and
        // the argument have to stay in step.
        Console_Debug()->Output(flush ? "texture_flush(): Texture group %s not found\n"
                                      : "texture_prefetch(): Texture group %s not found\n",
                                name);
        return;
    }
    for (int32_t i = 0; i < group->textureCount; ++i) Upload(group->textures[i], flush);
}

void F_TexturePrefetch(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    TextureUploadOrFlush(result, args, false);
}
void F_TextureFlush(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    TextureUploadOrFlush(result, args, true);
}

void F_TextureIsReady(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // The answer "not ready" is set first, so the early returns for an unknown group and for a
    // texture that is not resident need no assignment.
    result.SetReal(0.0);
    if (args[0].Kind() != kKindString) {
        result.SetReal(Resident(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
        return;
    }
    const char* name = Arg_GetString(args, 0);
    const TextureGroup* group = TextureGroup_FindByName(name);
    if (!group) {
        Console_Debug()->Output("texture_is_ready(): Texture group %s not found\n", name);
        return;
    }
    // The first texture that is not on the GPU settles the answer. A group with no textures runs
    // through the loop at once and counts as ready.
    for (int32_t i = 0; i < group->textureCount; ++i)
        if (!Resident(group->textures[i])) return;
    result.SetReal(1.0);
}

void F_TextureDebugMessages(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Texture_SetDebugLevel(Arg_GetInt32(args, 0));
    result.SetReal(-1.0);
}

// A new one-row array of a group's list (empty for an unknown group); the
// message and -1 for a call without exactly one argument.
template <typename Each>
void GroupList(ScriptValue& result, int argc, const ScriptValue* args, const char* message, Each each) {
    if (argc != 1) {
        Error_ShowMessage(message, false);
        result.SetReal(-1.0);
        return;
    }
    const TextureGroup* group = TextureGroup_FindByName(Arg_GetString(args, 0));
    // The old value of the result is released before its fields are overwritten, as the reference
    // to it would be lost otherwise. Kind and flags are set before the array is made, because the
    // result itself is passed to that call.
    result.Free();
    result.flags = 0;
    result.kind = kKindArray;
    result.arr = ScriptArray_Create(&result);
    // Asking for entry -1 gives the length. An unknown group counts as 0, so the script gets an
    // empty array that it can loop over.
    const int32_t count = group ? each(*group, -1) : 0;
    // ScriptArray_GrowTo takes the last index and not the count: for five entries it is given 4.
    // The row's values are fetched only after this, since growing may put them elsewhere.
    if (!result.arr || count <= 0 || !ScriptArray_GrowTo(result.arr, 0, count - 1)) return;
    ScriptValue* row = result.arr->rows[0].values;
    for (int32_t i = 0; i < count; ++i) row[i].SetReal(each(*group, i));
}

// Each list: its length for i = -1, else entry i.
void F_TextureGroupGetTextures(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The entries are the slot numbers as stored, the same that Upload takes, so a script can pass
    // them to texture_prefetch. The other three lists get their ids through TextureGroup_ListId.
    GroupList(result, argc, args, "texturegroup_get_textures() - needs the name of the texture group",
              [](const TextureGroup& g, int32_t i) { return i < 0 ? g.textureCount : g.textures[i]; });
}
void F_TextureGroupGetSprites(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GroupList(result, argc, args, "texturegroup_get_sprites() - needs the name of the texture group",
              [](const TextureGroup& g, int32_t i) { return i < 0 ? g.spriteCount : TextureGroup_ListId(g.sprites, i); });
}
void F_TextureGroupGetFonts(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GroupList(result, argc, args, "texturegroup_get_fonts() - needs the name of the texture group",
              [](const TextureGroup& g, int32_t i) { return i < 0 ? g.fontCount : TextureGroup_ListId(g.fonts, i); });
}
void F_TextureGroupGetTilesets(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GroupList(result, argc, args, "texturegroup_get_tilesets() - needs the name of the texture group",
              [](const TextureGroup& g, int32_t i) {
                  return i < 0 ? g.tilesetCount : TextureGroup_ListId(g.tilesets, i);
              });
}

}  // namespace

void Resource_RegisterSprites(const ResourceRegistration& reg) {
    // The format decides the argument counts below, and the handlers pick their form from the
    // count they receive. The two have to change together: sprite_create_from_screen gets 8 for
    // format 800 and reads the short form, and 10 otherwise for the long one.
    const bool v800 = reg.formatVersion == 800;
    const BuiltinRow readers[] = {
        {"sprite_name", F_SpriteGetName, 1},
        {"sprite_exists", F_SpriteExists, 1},
        {"sprite_get_name", F_SpriteGetName, 1},
        {"sprite_get_number", F_SpriteGetNumber, 1},
        {"sprite_get_width", F_SpriteGetWidth, 1},
        {"sprite_get_height", F_SpriteGetHeight, 1},
        {"sprite_get_transparent", F_SpriteGetTransparent, 1},
        {"sprite_get_smooth", F_SpriteGetSmooth, 1},
        {"sprite_get_preload", F_SpriteGetPreload, 1},
        {"sprite_get_xoffset", F_SpriteGetXOffset, 1},
        {"sprite_get_yoffset", F_SpriteGetYOffset, 1},
        {"sprite_get_bbox_mode", F_SpriteGetBBoxMode, 1},
        {"sprite_get_bbox_left", F_SpriteGetBBoxLeft, 1},
        {"sprite_get_bbox_right", F_SpriteGetBBoxRight, 1},
        {"sprite_get_bbox_top", F_SpriteGetBBoxTop, 1},
        {"sprite_get_bbox_bottom", F_SpriteGetBBoxBottom, 1},
        {"sprite_get_precise", F_SpriteGetPrecise, 1},
        {"sprite_collision_mask", F_SpriteCollisionMask, 9},
        {"sprite_set_cache_size", F_ResultZero, 2},
        {"sprite_set_cache_size_ext", F_ResultZero, 3},
        {"font_set_cache_size", F_ResultZero, 2},
        {"sprite_get_tpe", F_ResultZero, 2},
        {"sprite_set_offset", F_SpriteSetOffset, 3},
        {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2},
        {"sprite_set_bbox", F_SpriteSetBBox, 5},
        {"sprite_set_precise", F_SpriteSetPrecise, 2},
        {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
    };
    Function_AddRows(readers);
    Function_Add("sprite_add", F_SpriteAdd, v800 ? 6 : 8);
    Function_Add("sprite_create_from_screen", F_SpriteCreateFromScreen, v800 ? 8 : 10);
    // Here format 800 has the longer call: 7 is the sprite, the area and the two flags that
    // AddGrabbedFrame finds at positions 5 and 6, while 5 leaves the flags out. The surface
    // version follows with 8 and 6.
    Function_Add("sprite_add_from_screen", F_SpriteAddFromScreen, v800 ? 7 : 5);
    Function_Add("sprite_create_from_surface", F_SpriteCreateFromSurface, v800 ? 9 : 11);
    Function_Add("sprite_add_from_surface", F_SpriteAddFromSurface, v800 ? 8 : 6);
    Function_Add("sprite_replace", F_SpriteReplace, v800 ? 7 : 9);
    // These names depend on the format as a whole: the two unsupported ones and the strip are
    // added for 800 only, the two alpha versions for the others only.
    if (v800) {
        Function_Add("sprite_add_sprite", F_Unsupported, 1);
        Function_Add("sprite_replace_sprite", F_Unsupported, 2);
        Function_Add("sprite_save_strip", F_SpriteSaveStrip, 2);
    } else {
        Function_Add("sprite_add_alpha", F_SpriteAddAlpha, 6);
        Function_Add("sprite_replace_alpha", F_SpriteReplaceAlpha, 7);
    }
    const BuiltinRow changes[] = {
        {"sprite_delete", F_SpriteDelete, 1},
        {"sprite_duplicate", F_SpriteDuplicate, 1},
        {"sprite_assign", F_SpriteAssign, 2},
        {"sprite_merge", F_SpriteMerge, 2},
        {"sprite_save", F_SpriteSave, 3},
        {"sprite_prefetch", F_SpritePrefetch, 1},
        {"sprite_prefetch_multi", F_SpritePrefetchMulti, 1},
        {"sprite_flush", F_SpriteFlush, 1},
        {"sprite_flush_multi", F_SpriteFlushMulti, 1},
    };
    Function_AddRows(changes);
    // The playback speed is offered to scripts of version 2 only; without it these three names are
    // not added.
    if (reg.version2) {
        Function_Add("sprite_set_speed", F_SpriteSetSpeed, 3);
        Function_Add("sprite_get_speed_type", F_SpriteGetSpeedType, 1);
        Function_Add("sprite_get_speed", F_SpriteGetSpeed, 1);
    }
}

void Resource_RegisterTextures(const ResourceRegistration& reg) {
    // Without version 2 none of the texture and texture group names is added.
    if (!reg.version2) return;
    const BuiltinRow rows[] = {
        {"texture_is_ready", F_TextureIsReady, 1},
        {"texture_prefetch", F_TexturePrefetch, 1},
        {"texture_flush", F_TextureFlush, 1},
        {"texturegroup_get_textures", F_TextureGroupGetTextures, 1},
        {"texturegroup_get_sprites", F_TextureGroupGetSprites, 1},
        {"texturegroup_get_fonts", F_TextureGroupGetFonts, 1},
        {"texturegroup_get_tilesets", F_TextureGroupGetTilesets, 1},
        {"texture_debug_messages", F_TextureDebugMessages, 1},
    };
    // The rows for the group lists promise one argument, and GroupList tests the count again and
    // gives its own message.
    Function_AddRows(rows);
}
