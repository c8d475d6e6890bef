// Skeleton sprites: the engine's layer over the skeleton runtime
// (engine/skeleton). CSkeletonSprite is a sprite's shared skeleton data and
// atlas; CSkeletonAnimation is the pose and animation state of one instance
// (or of one draw). Frame numbers become animation time here, poses follow an
// instance's position, scale and angle, attachments draw through the batcher,
// animation events reach the instance as other event 59 and the bounding
// polygons answer collision queries. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/skeleton/Skeleton.h"

class CSprite;
class CSkeletonAnimation;

// The instance whose skeleton skeleton-sprite draws use; set by the instance
// draws, the room draw around draw events, draw_self and the collision tests.
inline CInstance* CurrentDrawInstance = nullptr;
// draw_enable_skeleton_blendmodes (off at start).
inline bool Skeleton_BlendModesEnabled = false;

// Other events performed on the posed instance.
inline constexpr int32_t kOtherEventSkeletonPose = 58;
inline constexpr int32_t kOtherEventSkeletonEvent = 59;

// The last text of a skeleton that failed to load ("" none).
const char* Skeleton_LastError();
// The banner of a sprite record whose skeleton data is incomplete (output
// console); its line becomes the last error text, and the load errors count it.
void Skeleton_ReportIncomplete(const char* spriteName);
// The sprite records whose skeleton failed to load since the last reset (the
// start of each run): start-up ends a run that has any.
int32_t Skeleton_LoadErrorCount();
void Skeleton_ResetLoadErrors();

// One encoded image of a sprite record (data inside the loaded data file).
struct SkeletonEmbeddedTexture {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t byteSize = 0;
    const uint8_t* data = nullptr;
};

class CSkeletonSprite {
public:
    explicit CSkeletonSprite(CSprite* owner) : m_owner(owner) {}
    ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // "<folder><base>.json" with "<folder><base>.atlas" beside it.
    bool LoadFromFile(const char* path);
    bool LoadFromText(const std::string& baseName, const std::string& folder);
    // The scrambled texts of a sprite record with its embedded page images.
    bool LoadFromChunk(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlasText, uint32_t atlasLength,
                       const SkeletonEmbeddedTexture* textures, int32_t textureCount);
    bool IsComplete() const { return m_data && m_atlas; }

    void DrawFrame(float frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                   float alpha);
    void DrawAnimation(const char* animation, const char* skin, float frame, float x, float y, float xScale,
                       float yScale, float angle, uint32_t colour, float alpha, CInstance* instance);
    void DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xScale,
                    float yScale, float angle, uint32_t colour, float alpha);
    void DrawInstanceCopy(CInstance* instance, const char* animation, const char* skin, float frame, float x, float y,
                          float xScale, float yScale, float angle, uint32_t colour, float alpha);
    void DrawCollision(const char* animation, float frame, float x, float y, float xScale, float yScale, float angle,
                       uint32_t colour);
    // The slots under the point, topmost first, into the list; their count.
    int32_t FindSlotsAtPoint(CInstance* instance, const char* animation, const char* skin, float frame, float x,
                             float y, float xScale, float yScale, float angle, float px, float py, int32_t list);

    int32_t GetAtlasPageCount() const;
    int32_t GetAtlasPageTexture(int32_t page) const;  // -1 without atlas or texture

    void Render(const skel::Skeleton& skeleton, uint32_t colour, float alpha);
    void DrawBoundsOutline(const skel::SkeletonBounds& bounds);

    const skel::SkeletonData* Data() const { return m_data.get(); }
    CSprite* Owner() const { return m_owner; }
    const std::string& ErrorText() const { return m_error; }

private:
    // The skeleton data from JSON over the atlas already read.
    bool ReadData(const char* jsonText, size_t jsonLength);

    CSprite* m_owner;
    std::unique_ptr<skel::Atlas> m_atlas;
    std::unique_ptr<skel::SkeletonData> m_data;
    std::unique_ptr<skel::SkeletonClipping> m_clipper;
    std::string m_error;
    std::vector<float> m_scratch;  // world vertices, grown by powers of two
    std::vector<float> m_regionUVs;
};

class CSkeletonAnimation {
public:
    explicit CSkeletonAnimation(CSkeletonSprite& sprite);
    ~CSkeletonAnimation();
    CSkeletonAnimation(const CSkeletonAnimation&) = delete;
    CSkeletonAnimation& operator=(const CSkeletonAnimation&) = delete;

    void CopyFrom(const CSkeletonAnimation& other);
    void Pose(float frame, float x, float y, float xScale, float yScale, float angle, CInstance* instance,
              const CSprite* sprite);
    void PoseAtTime(float time, float x, float y, float xScale, float yScale, float angle);

    // ---- animation ----
    bool SetAnimation(const char* name);
    bool SetAnimationOnTrack(const char* name, int32_t track);
    void ClearTrack(int32_t track);
    bool SetMix(const char* from, const char* to, float seconds);
    const char* GetAnimationName(int32_t track) const;  // "" none
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrameCount(const char* name) const;
    float GetAnimationFrames(const CSprite* sprite, int32_t track) const;
    float GetFrame(int32_t track) const;
    void SetAnimationFrame(int32_t track, float frame);

    // ---- skins and slots ----
    bool SetSkin(const char* name);
    const char* GetSkinName() const;  // "" none
    bool SetAttachment(const char* slot, const char* name, bool madeOnly);
    const skel::Attachment* FindAttachment(int32_t slot, const std::string& name) const;
    const char* GetAttachmentName(const char* slot) const;  // "" none
    int32_t GetSlotColour(const char* slot) const;
    bool SetSlotColour(const char* slot, int32_t colour);
    float GetSlotAlpha(const char* slot) const;
    bool SetSlotAlpha(const char* slot, float alpha);

    // ---- attachments made from sprites ----
    bool CreateAttachmentFromSprite(const char* name, CSprite* sprite, int32_t frame, float x, float y, float xScale,
                                    float yScale, float rotation, uint32_t colour, float alpha);
    bool HasMadeAttachment(const std::string& name) const;

    // ---- bones (ds_map handles) ----
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map) const;
    bool SetBoneState(const char* bone, int32_t map);

    // ---- lists (ds_list handles) ----
    void ListAnimations(int32_t list) const;
    void ListBones(int32_t list) const;
    void ListSkins(int32_t list) const;
    void ListSlots(int32_t list) const;
    void ListSlotData(int32_t list) const;
    void ListSlotState(int32_t list) const;

    // ---- bounds and collisions (each collision poses first) ----
    bool GetBoundingBox(InstanceBBox& out, float frame, float x, float y, float xScale, float yScale, float angle);
    bool GetMinMax(float& minX, float& minY, float& maxX, float& maxY);
    bool GetBounds(int32_t index, const char*& name, int32_t& pointCount, const float*& points) const;
    int32_t GetBoundsCount() const { return m_bounds.count; }
    bool CollidePoint(const SpritePlacement& at, float px, float py);
    bool CollideLine(const SpritePlacement& at, float x1, float y1, float x2, float y2);
    bool CollideRectangle(const SpritePlacement& at, float x1, float y1, float x2, float y2);
    bool CollideEllipse(const SpritePlacement& at, float x1, float y1, float x2, float y2);
    bool CollideSkeleton(const SpritePlacement& at, CSkeletonAnimation& other, const SpritePlacement& otherAt);
    bool CollideSprite(const SpritePlacement& at, CSprite& sprite, const InstanceBBox& box,
                       const SpritePlacement& spriteAt);

    // An instance's state deleted while it is being posed goes when the pose ends.
    static void Destroy(CSkeletonAnimation* state);
    // True once deletion is pending: the state should no longer be drawn.
    bool DeletePending() const { return m_deletePending; }

    skel::Skeleton& Skeleton() { return *m_skeleton; }
    const skel::Skeleton& Skeleton() const { return *m_skeleton; }
    const skel::SkeletonBounds& Bounds() const { return m_bounds; }
    CSkeletonSprite& Sprite() const { return m_sprite; }
    void SetSetupPose();

    float lastFrame = 0.0f;
    int32_t direction = 0;
    bool drawCollision = false;
    bool dirty = true;

    // Keeps the state alive while a draw or query uses it.
    class Use {
    public:
        explicit Use(CSkeletonAnimation& state) : m_state(state) { ++state.m_busy; }
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        CSkeletonAnimation& m_state;
    };

private:
    struct MadeAttachment {
        std::unique_ptr<skel::Attachment> attachment;
        std::string name;
        int32_t textureSlot = -1;  // the sprite's texture: never freed here
    };

    // Pose's work, for callers that already hold a Use: the state is deleted
    // only when the outermost Use ends, after the caller's last read of it.
    void PoseInUse(float frame, float x, float y, float xScale, float yScale, float angle, CInstance* instance,
                   const CSprite* sprite);
    // The caller holds a Use.
    void PoseFromPlacement(const SpritePlacement& at);
    void UpdateBounds();
    static void OnEvent(void* context, int32_t kind, const skel::TrackEntry& entry, const skel::Event* event);

    CSkeletonSprite& m_sprite;
    const skel::SkeletonData& m_data;
    std::unique_ptr<skel::Skeleton> m_skeleton;
    std::unique_ptr<skel::AnimationStateData> m_stateData;
    std::unique_ptr<skel::AnimationState> m_state;
    skel::SkeletonBounds m_bounds;
    const skel::Animation* m_current = nullptr;
    std::vector<MadeAttachment> m_made;
    float m_baseScaleX = 1.0f, m_baseScaleY = 1.0f;
    // The inputs of the last pose.
    float m_lastX = 0.0f, m_lastY = 0.0f, m_lastScaleX = 0.0f, m_lastScaleY = 0.0f, m_lastRotation = 0.0f;
    float m_lastSignX = 0.0f, m_lastSignY = 0.0f;
    int32_t m_busy = 0;
    bool m_deletePending = false;
    bool m_hasBoundingBoxes = false;  // some skin holds one: boxes are asked for often
};

// Frames per second of the frame timing for a sprite (null: none given).
double Skeleton_FramesPerSecond(const CSprite* sprite);

// The atlas pages of skeleton sprites, for texture groups, prefetch and flush.
int32_t Skeleton_SpritePageCount(const CSprite* sprite);
int32_t Skeleton_SpritePageTexture(const CSprite* sprite, int32_t page);
