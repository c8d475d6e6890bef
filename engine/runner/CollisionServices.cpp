// The runner's sprites, room services and collision profiler hooks. It stays
// a wiring file because object and room stand below sprite, draw and the
// profiler: the instances' sprite shapes and skeletons, the room's background
// sizes, cameras and tile sets, and graphics' skeleton atlas pages reach up
// through what is installed here.
#include "engine/runner/CollisionServices.h"

#include "engine/code/RunState.h"
#include "engine/datafile/GameData.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/draw/FrameDraw.h"
#include "engine/draw/TilemapDraw.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/TextureGroups.h"
#include "engine/object/InstanceBounds.h"
#include "engine/object/SpriteMaskInterface.h"
#include "engine/particle/ParticleLayers.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/room/CollisionEvents.h"
#include "engine/room/LayerLoad.h"
#include "engine/room/LayerResources.h"
#include "engine/room/LayerServices.h"
#include "engine/room/Room.h"
#include "engine/runner/Profiler.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/SpriteTable.h"

namespace {

// A sprite of the table is the shape instances read; its stored masks are
// unpacked when a per-pixel test first needs them.
class TableSprites final : public MaskedSprites {
public:
    const SpriteShape* Find(int32_t spriteIndex) override { return Sprite_Get(spriteIndex); }
    bool FrameMask(int32_t spriteIndex, int32_t frame, SpriteFrameMask& out) override {
        CSprite* sprite = Sprite_Get(spriteIndex);
        return sprite && sprite->FrameMask(frame, out);
    }

    // Skeleton states: made from the sprite's skeleton data; one deleted
    // while it is being posed (event code changing sprite_index) goes when
    // the pose returns.
    CSkeletonAnimation* CreateSkeleton(int32_t spriteIndex) override {
        CSprite* sprite = Sprite_Get(spriteIndex);
        if (!sprite || !sprite->skeleton || !sprite->skeleton->IsComplete()) return nullptr;
        return new CSkeletonAnimation(*sprite->skeleton);
    }
    CSkeletonAnimation* CopySkeleton(const CSkeletonAnimation* source) override {
        if (!source) return nullptr;
        auto* copy = new CSkeletonAnimation(source->Sprite());
        copy->CopyFrom(*source);
        return copy;
    }
    void DestroySkeleton(CSkeletonAnimation* state) override { CSkeletonAnimation::Destroy(state); }
    int32_t SkeletonFrameCount(CSkeletonAnimation* state, int32_t spriteIndex) override {
        return state ? static_cast<int32_t>(state->GetAnimationFrames(Sprite_Get(spriteIndex), 0)) : 0;
    }
    float SkeletonCurrentFrame(const CSkeletonAnimation* state) override { return state ? state->GetFrame(0) : 0.0f; }
    void SetSkeletonCurrentFrame(CSkeletonAnimation* state, float frame) override {
        if (state) state->SetAnimationFrame(0, frame);
    }
    bool SkeletonBoundingBox(CSkeletonAnimation* state, CInstance* current, const SpritePlacement& at,
                             InstanceBBox& out) override {
        if (!state) return false;
        CInstance* saved = CurrentDrawInstance;
        CurrentDrawInstance = current;
        const float frames = state->GetAnimationFrames(state->Sprite().Owner(), 0);
        const bool ok = state->GetBoundingBox(out, Sprite_WrapFrame(at.frame, frames), at.x, at.y, at.xscale,
                                              at.yscale, at.angle);
        CurrentDrawInstance = saved;
        return ok;
    }
    bool SkeletonCollidePoint(CSkeletonAnimation* state, const SpritePlacement& at, float px, float py) override {
        return state && state->CollidePoint(at, px, py);
    }
    bool SkeletonCollideRectangle(CSkeletonAnimation* state, const SpritePlacement& at, float x1, float y1, float x2,
                                  float y2) override {
        return state && state->CollideRectangle(at, x1, y1, x2, y2);
    }
    bool SkeletonCollideLine(CSkeletonAnimation* state, const SpritePlacement& at, float x1, float y1, float x2,
                             float y2) override {
        return state && state->CollideLine(at, x1, y1, x2, y2);
    }
    bool SkeletonCollideEllipse(CSkeletonAnimation* state, const SpritePlacement& at, float x1, float y1, float x2,
                                float y2) override {
        return state && state->CollideEllipse(at, x1, y1, x2, y2);
    }
    bool SkeletonCollideSkeleton(CSkeletonAnimation* state, const SpritePlacement& at, CSkeletonAnimation* other,
                                 const SpritePlacement& otherAt) override {
        return state && other && state->CollideSkeleton(at, *other, otherAt);
    }
    bool SkeletonCollideSprite(CSkeletonAnimation* state, const SpritePlacement& at, int32_t sprite,
                               const InstanceBBox& box, const SpritePlacement& spriteAt) override {
        CSprite* s = Sprite_Get(sprite);
        return state && s && state->CollideSprite(at, *s, box, spriteAt);
    }
};

// Skeleton sprites' atlas pages for texture groups, prefetch and flush.
int32_t AtlasPageCount(int32_t sprite) { return Skeleton_SpritePageCount(Sprite_Get(sprite)); }
int32_t AtlasPageSlot(int32_t sprite, int32_t page) { return Skeleton_SpritePageTexture(Sprite_Get(sprite), page); }
const SkeletonAtlasSource kAtlasSource{AtlasPageCount, AtlasPageSlot};

// The layer overrides come from the layer store (LayerRoomServices).
class TableRoomServices final : public LayerRoomServices {
public:
    bool BackgroundSize(int32_t background, int32_t& width, int32_t& height) override {
        const BackgroundImage* image = Background_Get(background);
        if (!image) return false;
        width = image->width;
        height = image->height;
        return true;
    }

    // Cameras of the views (layer model).
    int32_t CreateViewCamera(const RoomView& view) override {
        const Camera* camera = CameraManager_CreateFromView(view);
        return camera ? camera->id : -1;
    }
    bool CameraExists(int32_t cameraId) override { return CameraManager_GetCamera(cameraId) != nullptr; }
    void RoomEnding(Room* room, bool persistent) override {
        for (const RoomView& view : room->views)
            if (Camera* camera = CameraManager_GetCamera(view.camera)) camera->keepWithRoom = persistent ? 1 : 0;
        if (Version2Mode) CameraManager_EndRoom();
    }
    void RoomStarting(Room*) override { CameraManager_StartRoom(); }
    // Particle systems leave their layers with the room and rejoin the next
    // room's (layered games only).
    void RoomEnded(Room*) override {
        if (Version2Mode) ParticleSystem_BeforeRoomChange();
    }
    void LayersBuilt(Room*) override {
        if (Version2Mode) ParticleSystem_AttachAfterRoomStart();
    }
    // The drawable area follows the room's view ports (or the room) at room start and game load.
    void ResizeForRoom(Room*) override { Graphics_ResizeForRoom(); }

    // A room starting from its source takes copies of the source's layers.
    void CopyLayers(Room* destination, const Room* source) override { Room_CopyLayers(destination, source); }

    // The room owns its physics world; physics makes, copies and frees it.
    PhysicsWorld* CreatePhysicsWorld(float pixelsToMetres, int32_t framesPerSecond) override {
        return PhysicsRoom_CreateWorld(pixelsToMetres, framesPerSecond);
    }
    void SetPhysicsGravity(PhysicsWorld* world, float gravityX, float gravityY) override {
        PhysicsRoom_SetGravity(world, gravityX, gravityY);
    }
    PhysicsWorld* CopyPhysicsWorld(const PhysicsWorld* source) override { return PhysicsRoom_CopyWorld(source); }
    void DestroyPhysicsWorld(PhysicsWorld* world) override { PhysicsRoom_DestroyWorld(world); }
};

// Tilesets for tilemaps: the background table's tile geometry, its tile id
// table read in place from the loaded data file (the loader checked its bounds).
class TableTilesets final : public TilesetSource {
public:
    bool Find(int32_t background, TilesetInfo& out) override {
        const BackgroundImage* image = Background_Get(background);
        if (!image) return false;
        out.tileWidth = image->tileWidth;
        out.tileHeight = image->tileHeight;
        out.borderX = image->borderX;
        out.borderY = image->borderY;
        out.columns = image->columns;
        out.framesPerTile = image->framesPerTile;
        out.tileCount = image->tileCount;
        out.frameTime = image->frameTime;
        const uint8_t* data = GameData_Image();
        out.tileIds = image->tileIds != 0 && data ? data + image->tileIds : nullptr;
        return true;
    }
};

// A tileset's pixels: the texture of a background made while the game runs,
// else its page entry in the loaded data file.
bool TilesetImageOf(int32_t background, TilesetImage& out) {
    const BackgroundImage* image = Background_Get(background);
    if (!image) return false;
    out = TilesetImage{};
    if (image->texture >= 0) {
        out.slot = image->texture;
        return true;
    }
    out.onPage = image->GetPageEntry(out.entry);
    return out.onPage;
}

void ProfilerPush(int32_t group, int32_t id) { Profiler_PushIfActive(group, id); }
void ProfilerPop() { Profiler_PopIfActive(); }
void SpriteDrawPush(bool simple) { Profiler::Push(kProfilerGroupSection, simple ? kProfSpriteDrawSimple : kProfSpriteDraw); }
void SpritePop() { Profiler::Pop(); }
const SpriteDrawProfiler kSpriteDrawProfiler{&Profiler_Recording, SpriteDrawPush, SpritePop};

TableSprites g_sprites;
TableRoomServices g_roomServices;
TableTilesets g_tilesets;

}  // namespace

void Runner_InstallCollisionServices(bool on) {
    Instance_SetSprites(on ? &g_sprites : nullptr);
    Room_SetServices(on ? &g_roomServices : nullptr);
    Tilesets_SetSource(on ? &g_tilesets : nullptr);
    TilemapDraw_SetImageSource(on ? TilesetImageOf : nullptr);
    TilemapDraw_InstallDrawer(on);
    Collision_SetProfilerHooks(on ? ProfilerPush : nullptr, on ? ProfilerPop : nullptr);
    CollisionPass_SetProfilerHooks(on ? ProfilerPush : nullptr, on ? ProfilerPop : nullptr);
    Sprite_SetDrawProfiler(on ? &kSpriteDrawProfiler : nullptr);
    TextureGroup_SetAtlasSource(on ? &kAtlasSource : nullptr);
}
