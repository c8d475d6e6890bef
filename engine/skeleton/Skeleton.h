// The engine's skeleton runtime: skeleton data read from skeleton JSON (the
// 3.x layout) over a text atlas, skeletons posed from it with y-down world
// transforms, animation tracks with crossfades and events, bounding polygons
// and clipping. Only what skeleton sprites use is here: IK, transform and path
// constraints, path and point attachments, linked meshes and deform timelines
// are read past and named in SkeletonData::ignored.
//
// Everything is sized at load or on first use: posing, applying animations
// and computing bounds allocate nothing once the scratch buffers have grown.
// Not thread-safe; one thread uses a skeleton at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skel {

struct Colour {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

enum class Blend : int32_t { Normal = 0, Additive = 1, Multiply = 2, Screen = 3 };

// ---------------------------------------------------------------------------
// Atlas

struct AtlasPage {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    int32_t texture = -1;  // set by the page hook; -1 untextured
};

struct AtlasRegion {
    std::string name;
    int32_t page = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t originalWidth = 0, originalHeight = 0;
    float offsetX = 0.0f, offsetY = 0.0f;
    bool rotate = false;  // stored turned a quarter clockwise on the page
    float u = 0.0f, v = 0.0f, u2 = 0.0f, v2 = 0.0f;
};

// Called once per page after its size is known: sets page.texture (and may
// set the size when the text gives none). `path` is directory + page name.
using PageTextureHook = void (*)(void* context, AtlasPage& page, const std::string& path);

class Atlas {
public:
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;

    // The text atlas: pages (name line, then "key: values" lines) each
    // followed by their regions (name line, then property lines), pages
    // separated by blank lines. False with `error` set for malformed text.
    bool Parse(const char* text, size_t length, const std::string& directory, PageTextureHook hook, void* context,
               std::string& error);
    const AtlasRegion* FindRegion(const std::string& name) const;
};

// ---------------------------------------------------------------------------
// Attachments

enum class AttachmentType : int32_t { Region, Mesh, BoundingBox, Clipping };

struct Attachment {
    AttachmentType type = AttachmentType::Region;
    std::string name;
    std::string path;
    Colour colour;
    int32_t texture = -1;  // the page texture of region and mesh attachments

    // Region attachments: placement on the bone and the region's trim.
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f, width = 0.0f, height = 0.0f;
    float regionOffsetX = 0.0f, regionOffsetY = 0.0f;
    float regionWidth = 0.0f, regionHeight = 0.0f, regionOriginalWidth = 0.0f, regionOriginalHeight = 0.0f;
    float offset[8] = {};  // local corners: bottom-left, top-left, top-right, bottom-right
    float quadUVs[8] = {};

    // Mesh, bounding-box and clipping attachments. Unweighted: x, y per
    // vertex. Weighted: `bones` holds per vertex the bone count then the
    // bone indices; `vertices` holds x, y, weight per bone influence.
    std::vector<int32_t> bones;
    std::vector<float> vertices;
    int32_t worldLength = 0;  // 2 x vertex count
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    int32_t endSlot = -1;  // clipping: the last slot clipped

    // Region: the corners from placement and trim. Call after changing them.
    void UpdateOffset();
    // Region and mesh: takes the region's trim, coordinates and page texture.
    void SetRegion(const AtlasRegion& region, int32_t pageTexture);
};

struct SkinEntry {
    int32_t slot = 0;
    std::string name;
    std::unique_ptr<Attachment> attachment;
};

struct Skin {
    std::string name;
    std::vector<SkinEntry> entries;
    Attachment* Find(int32_t slot, const std::string& name) const;
    Attachment* Add(int32_t slot, const std::string& name, std::unique_ptr<Attachment> attachment);
};

// ---------------------------------------------------------------------------
// Skeleton data

struct BoneData {
    std::string name;
    int32_t index = 0;
    int32_t parent = -1;
    float length = 0.0f, x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f,
          shearY = 0.0f;
};

struct SlotData {
    std::string name;
    int32_t index = 0;
    int32_t bone = 0;
    Colour colour;
    Colour dark{0.0f, 0.0f, 0.0f, 1.0f};
    bool hasDark = false;
    std::string attachment;  // set-up attachment, "" none
    Blend blend = Blend::Normal;
};

struct EventData {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct Event {
    const EventData* data = nullptr;
    float time = 0.0f;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool hasString = false;
};

enum class TimelineType : int32_t { Rotate, Translate, Scale, Shear, Attachment, Colour, TwoColour, DrawOrder, Event };

enum : uint8_t { kCurveLinear = 0, kCurveStepped = 1, kCurveBezier = 2 };
inline constexpr int32_t kBezierSamples = 10;

struct Timeline {
    TimelineType type = TimelineType::Rotate;
    int32_t target = 0;  // bone or slot index
    int32_t stride = 1;  // values per key
    std::vector<float> times;
    std::vector<float> values;
    std::vector<uint8_t> curves;       // per key: how it eases towards the next
    std::vector<float> curveSamples;   // per key kBezierSamples x (x, y) for bezier keys
    std::vector<std::string> names;    // attachment keys; "" clears
    std::vector<std::vector<int32_t>> orders;  // draw-order keys; empty: set-up order
    std::vector<Event> events;
    // The eased share 0..1 between key `key` and the next at fraction `t`.
    float Ease(int32_t key, float t) const;
    // The key at or before time (-1 before the first).
    int32_t KeyAt(float time) const;
};

struct Animation {
    std::string name;
    float duration = 0.0f;
    std::vector<Timeline> timelines;
};

class Skeleton;

struct SkeletonData {
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<Animation> animations;
    // What the reader skipped, once each (e.g. "IK constraints").
    std::vector<std::string> ignored;

    int32_t FindBone(const std::string& name) const;
    int32_t FindSlot(const std::string& name) const;
    Skin* FindSkin(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;
    const EventData* FindEvent(const std::string& name) const;
};

// Reads skeleton JSON. Region and mesh attachments take their regions from
// the atlas (by path, else name). False with `error` set on any fault: a
// malformed text, a name that refers to nothing, a count or index out of
// range.
bool ReadSkeletonJson(const char* text, size_t length, const Atlas& atlas, SkeletonData& out, std::string& error);

// ---------------------------------------------------------------------------
// Posed skeletons

struct Bone {
    const BoneData* data = nullptr;
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f, shearY = 0.0f;
    // World transform: screen = (a x + b y + worldX, c x + d y + worldY).
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, worldX = 0.0f, worldY = 0.0f;
    // The world angles and scales of the local axes, in degrees and lengths.
    float WorldRotationX() const;
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
};

struct Slot {
    const SlotData* data = nullptr;
    Colour colour;
    Colour dark;
    const Attachment* attachment = nullptr;
};

class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);

    const SkeletonData& data;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int32_t> drawOrder;  // slot indices, back to front
    const Skin* skin = nullptr;
    Colour colour;
    float x = 0.0f, y = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;  // the skeleton's mirror signs

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // Screen coordinates with y growing downwards: the skeleton's own y axis
    // points up the screen; the root bone's rotation turns in screen terms.
    void UpdateWorldTransform();
    // A new skin shows its attachments where the slots' set-up attachments
    // would be. Null: only the default skin.
    void SetSkin(const Skin* newSkin);
    // From the skin, else the default skin.
    const Attachment* GetAttachment(int32_t slot, const std::string& name) const;
    // False for an unknown slot or attachment; "" shows nothing.
    bool SetAttachment(int32_t slot, const std::string& name);
};

// World vertices of an attachment on its slot's bone: 8 floats for a region,
// worldLength floats for the others.
void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, const Attachment& attachment, float* out);

// Applies the animation at `time` (wrapped when looping) with the share
// alpha (1 replaces, less blends from the current values). Events keyed in
// (lastTime, time] are appended to `events` when given.
void Animation_Apply(const Animation& animation, Skeleton& skeleton, float lastTime, float time, bool loop,
                     std::vector<Event>* events, float alpha);

// ---------------------------------------------------------------------------
// Animation state

class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : skeletonData(data) {}
    const SkeletonData& skeletonData;
    float defaultMix = 0.0f;
    struct Mix {
        const Animation* from;
        const Animation* to;
        float duration;
    };
    std::vector<Mix> mixes;
    void SetMix(const Animation* from, const Animation* to, float duration);
    float GetMix(const Animation* from, const Animation* to) const;
};

struct TrackEntry {
    const Animation* animation = nullptr;
    int32_t track = 0;
    bool loop = true;
    float trackTime = 0.0f;
    float trackLast = -1.0f;
    float mixTime = 0.0f;
    float mixDuration = 0.0f;
    std::unique_ptr<TrackEntry> from;  // the entry faded out while this one fades in
};

// Listener kinds.
enum : int32_t { kListenerStart = 0, kListenerInterrupt = 1, kListenerEnd = 2, kListenerComplete = 3,
                 kListenerDispose = 4, kListenerEvent = 5 };
using StateListener = void (*)(void* context, int32_t kind, const TrackEntry& entry, const Event* event);

class AnimationState {
public:
    explicit AnimationState(AnimationStateData& data) : data(data) {}
    AnimationStateData& data;
    std::vector<std::unique_ptr<TrackEntry>> tracks;
    StateListener listener = nullptr;
    void* listenerContext = nullptr;

    // Replaces the track's animation; the old one fades out over the pair's
    // mix time when there is one. Null for a bad track or animation.
    TrackEntry* SetAnimation(int32_t track, const Animation* animation, bool loop);
    void ClearTrack(int32_t track);
    void ClearTracks();
    TrackEntry* GetCurrent(int32_t track) const;
    // Advances every track (backwards for a negative delta).
    void Update(float delta);
    // Poses the skeleton from every track, lowest first; events crossed since
    // the last apply reach the listener (kind 5) after the pose is applied.
    void Apply(Skeleton& skeleton);

private:
    std::vector<Event> m_events;
    std::vector<int32_t> m_eventTracks;
};

// ---------------------------------------------------------------------------
// Bounds

struct BoundsPolygon {
    const Attachment* attachment = nullptr;
    int32_t slot = 0;
    std::vector<float> points;  // x, y pairs
};

class SkeletonBounds {
public:
    std::vector<BoundsPolygon> polygons;  // the first `count` are live
    int32_t count = 0;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;

    // The bounding boxes of every slot that shows one, and their box.
    void Update(const Skeleton& skeleton);
    bool AabbContainsPoint(float x, float y) const;
    bool AabbIntersectsSegment(float x1, float y1, float x2, float y2) const;
    // The first polygon containing the point (even-odd rule), or -1.
    int32_t ContainsPoint(float x, float y) const;
    // The first polygon an edge of which the segment crosses, or -1.
    int32_t IntersectsSegment(float x1, float y1, float x2, float y2) const;
    static bool PolygonContains(const float* points, int32_t pointCount, float x, float y);
    static bool PolygonIntersectsSegment(const float* points, int32_t pointCount, float x1, float y1, float x2,
                                         float y2);
};

// Segment intersection, end points included.
bool Segments_Intersect(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy);

// ---------------------------------------------------------------------------
// Clipping

class SkeletonClipping {
public:
    // Cuts the clip polygon into convex pieces (triangles of an ear-clipping
    // pass merged while they stay convex).
    void Start(const Skeleton& skeleton, const Slot& slot, const Attachment& clip);
    // Ends the clip after the given slot (its end slot) or at once.
    void EndAfter(int32_t slotIndex);
    void End();
    bool Active() const { return m_active; }
    // Clips a triangle list: the results are in vertices, uvs and triangles.
    void ClipTriangles(const float* worldVertices, const float* vertexUVs, const uint16_t* indices,
                       int32_t indexCount);

    std::vector<float> vertices;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;

private:
    bool m_active = false;
    int32_t m_endSlot = -1;
    std::vector<float> m_polygon;
    std::vector<std::vector<float>> m_pieces;
    int32_t m_pieceCount = 0;
    std::vector<float> m_input, m_output;
};

}  // namespace skel
