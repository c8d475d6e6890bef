// The start-up splash.
#include "engine/runner/Splash.h"

#include "engine/input/InteractionBuiltins.h"
#include "engine/datafile/GameHeader.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/BuiltinImages.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Texture.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runstate/RunnerHost.h"

namespace {

constexpr int32_t kImageDisplayKind = 16;  // the engine's splash for display kinds 1 and 4
constexpr int32_t kImageHeaderFlag = 17;   // the engine's splash for the header's flag
constexpr float kImage16Width = 1024.0f;
constexpr float kImage16Height = 768.0f;
constexpr float kImage16UsedHeight = 0.75f;  // the rest of that texture is not the picture
constexpr int32_t kSleepAfterFirst = 500;
constexpr int32_t kMatrixView = 0, kMatrixProjection = 1, kMatrixWorld = 2;

int32_t TableFromData(const uint8_t* data, uint64_t size) { return Texture_CreateFromImageData(data, size, false); }
bool TableSize(int32_t texture, int32_t* width, int32_t* height) {
    const TextureSlot* slot = Texture_GetSlot(texture);
    if (!slot || !slot->inUse) return false;
    *width = slot->width;
    *height = slot->height;
    return true;
}

struct SplashState {
    SplashTextures textures;
    int32_t displayKind = 0;
    int32_t builtin[2] = {-1, -1};  // textures of images 16 and 17, made once per splash
    char* fileBytes = nullptr;      // "splash.png"; its texture points into it
    bool fileTried = false;
    int32_t fileTexture = -1;
    int32_t draws = 0;
};
SplashState g;

SplashTextures Defaults() {
    SplashTextures t;
    t.fromBuiltin = Texture_CreateFromBuiltinImage;
    t.fromData = TableFromData;
    t.size = TableSize;
    t.release = Texture_Free;
    return t;
}

int32_t BuiltinTexture(int32_t image) {
    int32_t& texture = g.builtin[image == kImageDisplayKind ? 0 : 1];
    if (texture < 0) texture = g.textures.fromBuiltin(image);
    return texture;
}

// The bundle's image, read and made into a texture once.
int32_t FileTexture() {
    if (g.fileTexture >= 0 || g.fileTried) return g.fileTexture;
    g.fileTried = true;
    size_t length = 0;
    g.fileBytes = LoadSave_ReadBundleFile("splash.png", &length);
    if (!g.fileBytes) return -1;
    g.fileTexture = g.textures.fromData(reinterpret_cast<const uint8_t*>(g.fileBytes), length);
    if (g.fileTexture < 0) {
        MM_FREE(g.fileBytes);
        g.fileBytes = nullptr;
    }
    return g.fileTexture;
}

// The engine's images stay in the texture table; only their slots are
// forgotten, as the table they name is freed at shut-down.
int32_t Release() {
    g.builtin[0] = g.builtin[1] = -1;
    const bool had = g.fileTexture >= 0;
    if (had) g.textures.release(g.fileTexture);
    g.fileTexture = -1;
    MM_FREE(g.fileBytes);
    g.fileBytes = nullptr;
    g.fileTried = false;
    return had ? 1 : 0;
}

}  // namespace

void Splash_SetDisplayKind(int32_t kind) { g.displayKind = kind; }

void Splash_SetTextures(const SplashTextures& textures) {
    const SplashTextures d = Defaults();
    g.textures.fromBuiltin = textures.fromBuiltin ? textures.fromBuiltin : d.fromBuiltin;
    g.textures.fromData = textures.fromData ? textures.fromData : d.fromData;
    g.textures.size = textures.size ? textures.size : d.size;
    g.textures.release = textures.release ? textures.release : d.release;
}

void Splash_Reset() {
    MM_FREE(g.fileBytes);
    const SplashTextures textures = g.textures;
    g = SplashState{};
    g.textures = textures;
}

int32_t Splash_DrawCount() { return g.draws; }

int32_t Splash_Draw(int32_t frame) {
    if (!g.textures.fromBuiltin) Splash_SetTextures(SplashTextures{});
    if (frame < 0) return Release();

    int32_t texture = -1;
    bool partial = false;
    if (g.displayKind == 1 || g.displayKind == 4) {
        texture = BuiltinTexture(kImageDisplayKind);
        partial = true;
    } else if (GameHeader_Get().infoFlags & kInfoSplash) {
        texture = BuiltinTexture(kImageHeaderFlag);
    } else {
        texture = FileTexture();
    }
    if (texture < 0) return 0;

    float imageWidth = kImage16Width, imageHeight = kImage16Height;
    if (!partial) {
        int32_t w = 0, h = 0;
        if (!g.textures.size(texture, &w, &h) || w <= 0 || h <= 0) return 0;
        imageWidth = static_cast<float>(w);
        imageHeight = static_cast<float>(h);
    }
    IRunnerGraphics& graphics = RunnerHost_Graphics();
    int32_t ww = 0, wh = 0;
    RunnerHost_Window().ClientSize(&ww, &wh);
    if (ww <= 0 || wh <= 0) graphics.BackBufferSize(&ww, &wh);
    if (ww <= 0 || wh <= 0) return 0;
    const float width = static_cast<float>(ww), height = static_cast<float>(wh);

    // Fit, keeping the image's shape: margins on the sides of a relatively
    // wider window, above and below in a relatively taller one.
    const float windowRatio = width / height, imageRatio = imageWidth / imageHeight;
    float left = 0.0f, top = 0.0f;
    if (windowRatio > imageRatio) left = (1.0f - imageRatio / windowRatio) / 2.0f * width;
    else if (windowRatio < imageRatio) top = (1.0f - windowRatio / imageRatio) / 2.0f * height;
    const float right = width - left, bottom = height - top;

    // Window pixels, (0, 0) at the top-left corner.
    float identity[16];
    Matrix view, projection;
    Matrix_Identity(view);
    for (int i = 0; i < 16; ++i) identity[i] = view.m[i];
    const float eye[3] = {width / 2.0f, height / 2.0f, -16000.0f};
    const float at[3] = {width / 2.0f, height / 2.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    Matrix_BuildLookAt(view, eye, at, up);
    Matrix_BuildOrtho(projection, width, -height, 1.0f, 32000.0f);
    graphics.SetMatrix(kMatrixWorld, identity);
    graphics.SetMatrix(kMatrixView, view.m);
    graphics.SetMatrix(kMatrixProjection, projection.m);

    if (void* memory = graphics.AllocVertices(kPrim_TriangleFan, texture, kVertexFormat_Batch, 4)) {
        const float vBottom = partial ? kImage16UsedHeight : 1.0f;
        constexpr uint32_t kWhite = 0xFFFFFFFFu;
        BatchVertex* v = static_cast<BatchVertex*>(memory);
        v[0] = BatchVertex{0.0f, 0.0f, kWhite, left, top, 0.0f};
        v[1] = BatchVertex{1.0f, 0.0f, kWhite, right, top, 0.0f};
        v[2] = BatchVertex{1.0f, vBottom, kWhite, right, bottom, 0.0f};
        v[3] = BatchVertex{0.0f, vBottom, kWhite, left, bottom, 0.0f};
    }
    if (g.draws > 0) Interaction_Sleep(kSleepAfterFirst);
    ++g.draws;
    return 1;
}
