// Sprite draws called straight from compiled game code.
#include "engine/draw/DrawEntries.h"

#include <cmath>

#include "engine/code/ErrorReport.h"
#include "engine/code/RuntimeError.h"
#include "engine/draw/LayerDraw.h"
#include "engine/object/Instance.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"

namespace {

// Draws sprites for compiled game code, either an instance's own sprite or one named by index.
// Each entry looks the sprite up with Sprite_Get and gives up with an error when there is none.
// Only Draw_Self publishes its instance, in g_drawing and CurrentDrawInstance, while the sprite
// draws; the other two leave both as they were and use the instance just to resolve a negative
// subimage.
CInstance* g_drawing = nullptr;

// Set for the length of one Draw_Self, put back after (a draw may nest).
class DrawingScope {
public:
    explicit DrawingScope(CInstance* instance) : m_saved(g_drawing), m_savedSkeleton(CurrentDrawInstance) {
        g_drawing = instance;
        CurrentDrawInstance = instance;
    }
    ~DrawingScope() {
        g_drawing = m_saved;
        // Both pointers go back to their old values, not to null, so an outer Draw_Self still
        // finds its own instance after a nested one ends.
        CurrentDrawInstance = m_savedSkeleton;
    }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    CInstance* m_saved;
    CInstance* m_savedSkeleton;
};

// A negative subimage is the instance's image_index, wrapped into the
// sprite's frames before it is cut to a whole frame.
int32_t InstanceFrame(CInstance* instance, int32_t subimage, const CSprite& sprite) {
    if (subimage >= 0) return subimage;
    if (!Instance_IsGame(instance)) return 0;
    // Wrapping has to come first: with 4 frames, -0.5 wraps to 3.5 and gives frame 3, while
    // cutting first would give 0.
    return int32_t(std::trunc(Sprite_WrapFrame(instance->GetImageIndex(), float(sprite.frameCount))));
}

}  // namespace

void Draw_Self(CInstance* instance) {
    if (!Instance_IsGame(instance)) return;
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (!sprite) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    const DrawingScope scope(instance);
    sprite->DrawInstance(*instance);
}

void Draw_Sprite(CInstance* instance, int32_t sprite, int32_t subimage, float x, float y) {
    CSprite* s = Sprite_Get(sprite);
    if (!s) {
        Error_Runtime("Unable to render sprite %d\n", sprite);
        return;
    }
    s->Draw(InstanceFrame(instance, subimage, *s), x, y);
}

void Draw_SpriteExt(CInstance* instance, int32_t sprite, int32_t subimage, float x, float y, float xScale,
                    float yScale, float angle, uint32_t colour, float alpha) {
    CSprite* s = Sprite_Get(sprite);
    if (!s) {
        Error_Runtime("Unable to render sprite %d\n", sprite);
        return;
    }
    // The top byte of the colour is dropped because alpha travels separately: 0xFF112233 becomes
    // 0x112233.
    s->DrawExt(float(InstanceFrame(instance, subimage, *s)), x, y, xScale, yScale, angle, colour & 0xFFFFFFu, alpha);
}

CInstance* Draw_CurrentInstance() { return g_drawing; }
