// The image animation shared by background and sprite elements, the per-frame
// step by kind, and the array result of the element built-ins.
#include "engine/room/LayerElements.h"

#include "engine/code/ScriptValue.h"
#include "engine/room/LayerElementTypes.h"
#include "engine/room/Tilemaps.h"

float LayerImage_Advance(float index, float speed, int32_t speedType, double framesPerSecond, int32_t frameCount) {
    if (speedType == 1) index += speed;
    else if (framesPerSecond != 0.0) index = static_cast<float>(static_cast<double>(index) + speed / framesPerSecond);
    // One frame count at most per step: a faster speed keeps the index growing.
    const float n = static_cast<float>(frameCount);
    if (index >= n) index -= n;
    else if (index < 0.0f) index += n;
    return index;
}

void LayerElement_Animate(LayerElement* element) {
    if (!element) return;
    switch (element->kind) {
        case kLayerElementBackground: BackgroundElement_Step(static_cast<BackgroundElement*>(element)); break;
        case kLayerElementSprite: SpriteElement_Step(static_cast<SpriteElement*>(element)); break;
        case kLayerElementTilemap: TilemapElement_Step(static_cast<TilemapElement*>(element)); break;
        default: break;
    }
}

void LayerElements_ReturnNumbers(ScriptValue& result, const double* values, int32_t count) {
    result.Free();
    result.flags = 0;
    result.kind = kKindArray;
    result.arr = ScriptArray_Create(&result);
    if (count <= 0 || !ScriptArray_GrowTo(result.arr, 0, count - 1)) return;
    ScriptValue* row = result.arr->rows[0].values;
    for (int32_t i = 0; i < count; ++i) row[i].SetReal(values[i]);
}
