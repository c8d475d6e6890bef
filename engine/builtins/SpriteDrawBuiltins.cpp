// The sprite and background drawing built-ins: they read and check their
// arguments, fill in the short forms' defaults and hand everything to the
// sprite and background draw cores, which do the drawing.
#include <cmath>
#include <cstdint>

#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/draw/DrawEntries.h"
#include "engine/graphics/DrawState.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/sprite/SpriteTable.h"

namespace {

// Each routine below wraps its argument block in an Args reader, resolves argument 0 to a sprite
// or background and makes one draw call; when that lookup fails, the error is reported and nothing
// is drawn. Sprite forms carry a frame in argument 1, so their geometry starts at argument 2,
// while background forms have no frame and start at 1. The macro leaves the result and other
// parameters unnamed, so no body can use them. The room, the data version and the current draw
// alpha are read afresh at the time of the call. The two functions at the end register the
// routines under their script names.
#define SPRITE_BUILTIN(name) \
    void name(ScriptValue& /*result*/, CInstance* self, CInstance* /*other*/, int argc, ScriptValue* args)

// Three colour bytes with a zero top byte; opacity travels separately as the alpha argument of the
// draw call.
constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr char kNoSprite[] = "Trying to draw non-existing sprite.";
constexpr char kNoBackground[] = "Trying to draw non-existing background.";

// Arguments past the ones the caller gave read as 0: a short call never
// reads beyond its argument block.
class Args {
public:
    // Keeps the caller's pointer without copying the values, so a reader must not outlive the
    // built-in call that created it.
    Args(int argc, const ScriptValue* args) : m_argc(argc), m_args(args) {}
    float F(int n) const { return Arg_GivenFloat(m_argc, m_args, n); }
    int32_t I(int n) const { return Arg_GivenInt32(m_argc, m_args, n); }
    // Colours go through the signed read and are then reinterpreted bit for bit, so an integer of
    // -1 becomes 0xFFFFFFFF.
    uint32_t C(int n) const { return static_cast<uint32_t>(I(n)); }

private:
    int m_argc;
    const ScriptValue* m_args;
};

// The tiled forms cover the current room whatever view is drawn; with no
// room (global initialisation) the area is empty.
float RoomWidth() { return CurrentRoom ? static_cast<float>(CurrentRoom->width) : 0.0f; }
// The null test has to come before the member access, because CurrentRoom may be unset.
float RoomHeight() { return CurrentRoom ? static_cast<float>(CurrentRoom->height) : 0.0f; }

// The sprite of argument 0 and the frame of argument 1; a negative frame is
// the calling instance's image_index wrapped into the sprite's frames and
// rounded down (0 without an instance). Null after the report when the
// sprite does not exist.
CSprite* ResolveSprite(CInstance* self, const Args& a, int32_t& frame) {
    // Written before the validity check, so the caller's frame is assigned even when null is
    // returned.
    frame = a.I(1);
    const int32_t index = a.I(0);
    // This check guards the frameCount read further down, which uses the sprite without a null
    // test.
    if (!Sprite_IsValid(index)) {
        Error_Report(kNoSprite, false);
        return nullptr;
    }
    CSprite* sprite = Sprite_Get(index);
    // Only negative frames are replaced; one past the last frame goes to the draw call unchanged.
    // An omitted frame argument reads as 0, so it selects frame 0 and not the instance's
    // image_index.
    if (frame < 0) {
        frame = 0;
        // Must pass before self is dereferenced; when it fails, the 0 set above stands.
        if (Instance_IsGame(self)) {
            // With frame -1, an image_index of 5.7 and 4 frames, the wrapped value is 1.7 and the
            // frame drawn is 1.
            const float wrapped = Sprite_WrapFrame(self->GetImageIndex(), static_cast<float>(sprite->frameCount));
            frame = static_cast<int32_t>(std::floor(wrapped));
        }
    }
    return sprite;
}

// The forms that draw only bitmap sprites report the others by their own name.
bool RefusesKind(const CSprite& sprite, const char* vectorText, const char* skeletonText) {
    if (sprite.kind == kSpriteKindVector) {
        Error_Report(vectorText, false);
        return true;
    }
    if (sprite.kind == kSpriteKindSkeleton) {
        Error_Report(skeletonText, false);
        return true;
    }
    // Every kind other than the two tested passes, so a newly added kind is accepted here until it
    // gets its own test.
    return false;
}

// ResolveSprite for the forms that draw only bitmap sprites; null after the
// missing-sprite or refused-kind report.
CSprite* ResolveBitmapSprite(CInstance* self, const Args& a, int32_t& frame, const char* vectorText,
                             const char* skeletonText) {
    CSprite* s = ResolveSprite(self, a, frame);
    // The null test comes first because RefusesKind takes a reference. It also means a missing
    // sprite yields just the one report made by ResolveSprite.
    return s && !RefusesKind(*s, vectorText, skeletonText) ? s : nullptr;
}

// Argument 0 as a background: in version-2 data backgrounds are sprites and
// draw their frame 0 (sprite set); otherwise the background record (image
// set). False after the report when neither exists.
bool ResolveBackground(const Args& a, CSprite*& sprite, const BackgroundImage*& image) {
    // Both outputs are cleared so that at most one is set on return. Callers rely on this: they
    // test the sprite and otherwise use the image without checking it.
    sprite = nullptr;
    image = nullptr;
    const int32_t index = a.I(0);
    // The same index is looked up in one table or the other, never in both; there is no fallback
    // from a missing sprite to a background record.
    if (Version2Mode) sprite = Sprite_Get(index);
    else image = Background_Get(index);
    if (sprite || image) return true;
    Error_Report(kNoBackground, false);
    return false;
}

// ---- sprites ----

SPRITE_BUILTIN(F_DrawSelf) {
    (void)argc;
    (void)args;
    Draw_Self(self);
}

SPRITE_BUILTIN(F_DrawSprite) {
    const Args a(argc, args);
    int32_t frame = 0;
    // No kind check here, so vector and skeleton sprites reach the draw call as well.
    if (CSprite* s = ResolveSprite(self, a, frame)) s->Draw(frame, a.F(2), a.F(3));
}

SPRITE_BUILTIN(F_DrawSpriteExt) {
    const Args a(argc, args);
    int32_t frame = 0;
    // DrawExt takes its frame as a float, but the value is already whole, so no fraction of
    // image_index gets through.
    if (CSprite* s = ResolveSprite(self, a, frame))
        s->DrawExt(static_cast<float>(frame), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.C(7), a.F(8));
}

SPRITE_BUILTIN(F_DrawSpriteGeneral) {
    const Args a(argc, args);
    int32_t frame = 0;
    CSprite* s = ResolveBitmapSprite(self, a, frame, "draw_sprite_general: not supported for vector sprites",
                                     "draw_sprite_general: not supported for skeleton based sprites");
    if (!s) return;
    // Arguments 11 to 14 are four separate colours, and the single alpha comes last.
    s->DrawGeneral(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.F(10), a.C(11), a.C(12),
                   a.C(13), a.C(14), a.F(15));
}

SPRITE_BUILTIN(F_DrawSpritePart) {
    const Args a(argc, args);
    int32_t frame = 0;
    CSprite* s = ResolveBitmapSprite(self, a, frame, "draw_sprite_part: not supported for vector sprites",
                                     "draw_sprite_part: not supported for skeleton based sprites");
    if (!s) return;
    // The short form fills in a scale of 1, white and the current draw alpha, so it follows a
    // change of that alpha; the ext form takes its own from argument 11.
    s->DrawPart(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

SPRITE_BUILTIN(F_DrawSpritePartExt) {
    const Args a(argc, args);
    int32_t frame = 0;
    CSprite* s = ResolveBitmapSprite(self, a, frame, "draw_sprite_part_ext: not supported for vector sprites",
                                     "draw_sprite_part_ext: not supported for skeleton based sprites");
    if (!s) return;
    s->DrawPart(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.C(10), a.F(11));
}

// The free-corner form takes its frame as given: a negative one is wrapped
// by the core, not replaced by the instance's frame.
SPRITE_BUILTIN(F_DrawSpritePos) {
    (void)self;
    const Args a(argc, args);
    // Looked up directly because ResolveSprite would replace a negative frame; the missing-sprite
    // report is therefore repeated here.
    CSprite* s = Sprite_Get(a.I(0));
    if (!s) {
        Error_Report(kNoSprite, false);
        return;
    }
    if (RefusesKind(*s, "draw_sprite_pos: not supported for vector sprites",
                    "draw_sprite_pos: not supported for skeleton based sprites"))
        return;
    // Arguments 2 to 9 are the four corners as coordinate pairs. The colour has all four bytes
    // set, unlike kWhite, and alpha is argument 10.
    s->DrawPos(a.I(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), 0xFFFFFFFFu, a.F(10));
}

SPRITE_BUILTIN(F_DrawSpriteStretched) {
    const Args a(argc, args);
    int32_t frame = 0;
    // Stretched forms accept every sprite kind; colour and alpha are the defaults here and
    // arguments 6 and 7 in the ext form.
    if (CSprite* s = ResolveSprite(self, a, frame))
        s->DrawStretched(frame, a.F(2), a.F(3), a.F(4), a.F(5), kWhite, Draw_GetAlpha());
}

SPRITE_BUILTIN(F_DrawSpriteStretchedExt) {
    const Args a(argc, args);
    int32_t frame = 0;
    if (CSprite* s = ResolveSprite(self, a, frame))
        s->DrawStretched(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.C(6), a.F(7));
}

SPRITE_BUILTIN(F_DrawSpriteTiled) {
    const Args a(argc, args);
    int32_t frame = 0;
    // The area runs from 0, 0 to the room's size, and arguments 2 and 3 only position the pattern
    // within it.
    if (CSprite* s = ResolveSprite(self, a, frame))
        s->DrawTiled(frame, a.F(2), a.F(3), 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), kWhite,
                     Draw_GetAlpha());
}

SPRITE_BUILTIN(F_DrawSpriteTiledExt) {
    const Args a(argc, args);
    int32_t frame = 0;
    if (CSprite* s = ResolveSprite(self, a, frame))
        s->DrawTiled(frame, a.F(2), a.F(3), a.F(4), a.F(5), true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(),
                     a.C(6), a.F(7));
}

// ---- backgrounds (no kind is refused when a background is a sprite) ----

SPRITE_BUILTIN(F_DrawBackground) {
    (void)self;
    const Args a(argc, args);
    CSprite* s = nullptr;
    const BackgroundImage* b = nullptr;
    // Past this return exactly one of s and b is set, which is what makes the unchecked else
    // branch valid.
    if (!ResolveBackground(a, s, b)) return;
    if (s) s->Draw(0, a.F(1), a.F(2));
    else b->Draw(a.F(1), a.F(2));
}

SPRITE_BUILTIN(F_DrawBackgroundExt) {
    (void)self;
    const Args a(argc, args);
    CSprite* s = nullptr;
    const BackgroundImage* b = nullptr;
    if (!ResolveBackground(a, s, b)) return;
    // The sprite branch has the constant frame 0 in front; the remaining arguments are the same in
    // both branches and must stay in step.
    if (s) s->DrawExt(0.0f, a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.C(6), a.F(7));
    else b->DrawExt(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.C(6), a.F(7));
}

SPRITE_BUILTIN(F_DrawBackgroundStretched) {
    (void)self;
    const Args a(argc, args);
    CSprite* s = nullptr;
    const BackgroundImage* b = nullptr;
    if (!ResolveBackground(a, s, b)) return;
    if (s) s->DrawStretched(0, a.F(1), a.F(2), a.F(3), a.F(4), kWhite, Draw_GetAlpha());
    else b->DrawStretched(a.F(1), a.F(2), a.F(3), a.F(4), kWhite, Draw_GetAlpha());
}

SPRITE_BUILTIN(F_DrawBackgroundStretchedExt) {
    (void)self;
    const Args a(argc, args);
    CSprite* s = nullptr;
    const BackgroundImage* b = nullptr;
    if (!ResolveBackground(a, s, b)) return;
    if (s) s->DrawStretched(0, a.F(1), a.F(2), a.F(3), a.F(4), a.C(5), a.F(6));
    else b->DrawStretched(a.F(1), a.F(2), a.F(3), a.F(4), a.C(5), a.F(6));
}

SPRITE_BUILTIN(F_DrawBackgroundPart) {
    (void)self;
    const Args a(argc, args);
    CSprite* s = nullptr;
    const BackgroundImage* b = nullptr;
    if (!ResolveBackground(a, s, b)) return;
    // Reads the same values as draw_sprite_part, each one index lower because there is no frame
    // argument.
    if (s) s->DrawPart(0, a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
    else b->DrawPart(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

SPRITE_BUILTIN(F_DrawBackgroundPartExt) {
    (void)self;
    const Args a(argc, args);
    CSprite* s = nullptr;
    const BackgroundImage* b = nullptr;
    if (!ResolveBackground(a, s, b)) return;
    if (s) s->DrawPart(0, a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.C(9), a.F(10));
    else b->DrawPart(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.C(9), a.F(10));
}

SPRITE_BUILTIN(F_DrawBackgroundGeneral) {
    (void)self;
    const Args a(argc, args);
    CSprite* s = nullptr;
    const BackgroundImage* b = nullptr;
    if (!ResolveBackground(a, s, b)) return;
    // Colours sit at 10 to 13 and alpha at 14, one below their places in draw_sprite_general.
    if (s)
        s->DrawGeneral(0, a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.C(10), a.C(11),
                       a.C(12), a.C(13), a.F(14));
    else
        b->DrawGeneral(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.C(10), a.C(11),
                       a.C(12), a.C(13), a.F(14));
}

SPRITE_BUILTIN(F_DrawBackgroundTiled) {
    (void)self;
    const Args a(argc, args);
    CSprite* s = nullptr;
    const BackgroundImage* b = nullptr;
    if (!ResolveBackground(a, s, b)) return;
    if (s)
        s->DrawTiled(0, a.F(1), a.F(2), 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), kWhite,
                     Draw_GetAlpha());
    else
        b->DrawTiled(a.F(1), a.F(2), 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), kWhite,
                     Draw_GetAlpha());
}

SPRITE_BUILTIN(F_DrawBackgroundTiledExt) {
    (void)self;
    const Args a(argc, args);
    CSprite* s = nullptr;
    const BackgroundImage* b = nullptr;
    if (!ResolveBackground(a, s, b)) return;
    // Scale, colour and alpha come from arguments 3 to 6; the covered area is still the whole room
    // and cannot be set by the script.
    if (s)
        s->DrawTiled(0, a.F(1), a.F(2), a.F(3), a.F(4), true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), a.C(5),
                     a.F(6));
    else
        b->DrawTiled(a.F(1), a.F(2), a.F(3), a.F(4), true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), a.C(5),
                     a.F(6));
}

}  // namespace

// Kept apart from the larger group below, so the caller can place these two names separately in
// the order of registration.
void GraphicsRows_DrawSelfSprite() {
    // Static storage keeps the rows alive after the function returns.
    static const BuiltinRow kRows[] = {
        {"draw_self", F_DrawSelf, 0},
        {"draw_sprite", F_DrawSprite, 4},
    };
    Function_AddRows(kRows);
}

void GraphicsRows_SpriteBackgroundDraws() {
    // Each count is the highest argument index the routine reads plus one: draw_sprite_general
    // reads up to 15 and is listed with 16. A background row has one fewer than the matching
    // sprite row, so changing a routine's arguments means changing its count here too.
    static const BuiltinRow kRows[] = {
        {"draw_sprite_ext", F_DrawSpriteExt, 9},
        {"draw_sprite_general", F_DrawSpriteGeneral, 16},
        {"draw_sprite_part", F_DrawSpritePart, 8},
        {"draw_sprite_part_ext", F_DrawSpritePartExt, 12},
        {"draw_sprite_pos", F_DrawSpritePos, 11},
        {"draw_sprite_stretched", F_DrawSpriteStretched, 6},
        {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8},
        {"draw_sprite_tiled", F_DrawSpriteTiled, 4},
        {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8},
        {"draw_background", F_DrawBackground, 3},
        {"draw_background_ext", F_DrawBackgroundExt, 8},
        {"draw_background_stretched", F_DrawBackgroundStretched, 5},
        {"draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7},
        {"draw_background_part", F_DrawBackgroundPart, 7},
        {"draw_background_part_ext", F_DrawBackgroundPartExt, 11},
        {"draw_background_general", F_DrawBackgroundGeneral, 15},
        {"draw_background_tiled", F_DrawBackgroundTiled, 3},
        {"draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7},
    };
    Function_AddRows(kRows);
}
