// libFuzzer target: the first byte picks the reader, the rest is its input.
// Even: vector data loaded into a sprite, then every frame drawn (fringe on),
// draw_shape and collision_shape on every item. Odd: a 3D model text read,
// written back in both forms and drawn. The sanitizers catch any read
// outside the input or the tables; bad input must only be refused.
#include <cstddef>
#include <cstdint>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Model3D.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/VectorSprite.h"

namespace {

bool Setup() {
    MemoryManager::Init();
    return true;
}

bool Discard(void*, const char*) { return true; }

void Vector(const uint8_t* data, size_t size) {
    CSprite sprite;
    char error[200];
    if (!sprite.LoadVectorData(data, size, 0, 0, error, sizeof error)) {
        if (sprite.vectorData) __builtin_trap();  // refused data leaves nothing behind
        return;
    }
    Vector_SetAntiAlias(true);
    const VectorData* d = sprite.vectorData;
    for (int32_t f = 0; f < d->frameCount && f < 8; ++f)
        sprite.DrawVectorFrame(f, 1, 1, 10, 10, 1.5f, -1.0f, 30.0f, 0xFFFFFF, 1.0f);
    sprite.DrawShape(-1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
    for (int32_t i = 0; i < d->itemCount && i < 16; ++i) {
        sprite.DrawShape(d->items[i].id, 1, i % 2, 5, 5, 1, 1, 0, 0xFFFFFF, 0, 1);
        sprite.ShapeContainsPoint(d->items[i].id, 0, 0, 45, 1, 1, 3, 3);
    }
    sprite.DrawShape(-2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
    Vector_ResetState();
    Batch_Flush();
}

void Model(const uint8_t* data, size_t size) {
    Graphics3DModel* model = new Graphics3DModel();
    model->ReadText(data, static_cast<int64_t>(size));
    model->WriteText(true, Discard, nullptr);
    model->WriteText(false, Discard, nullptr);
    model->Draw(0, 0, 0, -1);
    delete model;
    Batch_Flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size < 1) return 0;
    if (data[0] % 2 == 0)
        Vector(data + 1, size - 1);
    else
        Model(data + 1, size - 1);
    return 0;
}
