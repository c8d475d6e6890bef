// The pose and animation state of one instance or draw: frame stepping,
// animation events, skins, slots, attachments made from sprites, bones,
// lists and the collision tests over the bounding polygons.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/graphics/Texture.h"
#include "engine/room/RoomEvents.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/variable/VariableServices.h"

namespace {

// Keeps one pose of a skeleton sprite and carries it from a frame number to world-space polygons.
// A pose request turns the change of frame into seconds on track 0, applies the tracks to the
// skeleton, writes the placement over the root bone, lets game code adjust bones, and then
// recomputes the world transforms and bounding polygons that the collision tests read. Changes to
// the tracks raise dirty so that the next request is not skipped as a repeat. Posing can run game
// code that asks for this object's deletion, so a Use guard must be held while it runs, and the
// last guard to end does the deleting.
constexpr int32_t kEventTypeOther = 7;

int32_t SlotIndex(const skel::SkeletonData& data, const char* name) { return name ? data.FindSlot(name) : -1; }

// The constructor stores the answer, which lets GetBoundingBox give up before posing a skeleton
// that could never yield a polygon.
bool HasBoundingBoxes(const skel::SkeletonData& data) {
    for (const auto& skin : data.skins)
        for (const skel::SkinEntry& e : skin->entries)
            if (e.attachment && e.attachment->type == skel::AttachmentType::BoundingBox) return true;
    return false;
}

// A real stored under a text key, if the map holds one.
bool MapReal(CDS_HashMap* map, const char* key, float& out) {
    ScriptValue k;
    k.SetNewString(key);
    const DsMapEntry* e = map->Find(k);
    // The temporary key is released before the result is tested, so both exits below leave nothing
    // behind.
    k.Free();
    // A missing key leaves out as it was. Callers pass the live field itself, so a map holding
    // only "x" changes x and keeps the other values.
    if (!e) return false;
    out = static_cast<float>(ScriptValue_ToReal(e->value));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

CSkeletonAnimation::CSkeletonAnimation(CSkeletonSprite& sprite) : m_sprite(sprite), m_data(*sprite.Data()) {
    m_skeleton = std::make_unique<skel::Skeleton>(m_data);
    m_hasBoundingBoxes = HasBoundingBoxes(m_data);
    // PoseInUse overwrites the root bone's scale on every new pose, so the set-up scale is kept
    // apart as a factor: a base of 0.5 drawn at xScale 2 gives a root scale of 1.
    if (!m_data.bones.empty()) {
        m_baseScaleX = m_data.bones.front().scaleX;
        m_baseScaleY = m_data.bones.front().scaleY;
    }
    // The mix table must exist before the animation state, which is built on a reference to it.
    m_stateData = std::make_unique<skel::AnimationStateData>(m_data);
    m_state = std::make_unique<skel::AnimationState>(*m_stateData);
    m_state->listener = OnEvent;
    m_state->listenerContext = this;
    // The data's first animation loops on track 0 until another is set. m_current points into the
    // data's vector, so that vector must not be reallocated while this state lives.
    if (!m_data.animations.empty()) {
        m_current = &m_data.animations.front();
        m_state->SetAnimation(0, m_current, true);
        lastFrame = 0.0f;
    }
    if (m_data.defaultSkin) m_skeleton->SetSkin(m_data.defaultSkin);
    m_skeleton->SetSlotsToSetupPose();
}

CSkeletonAnimation::~CSkeletonAnimation() = default;

// Deletes at once when no Use is alive, otherwise only marks the state and leaves the deletion to
// the last guard. This lets game code run by a pose drop the skeleton while PoseInUse is still on
// the stack. Null is accepted, and the caller must treat the pointer as gone in either case.
void CSkeletonAnimation::Destroy(CSkeletonAnimation* state) {
    if (!state) return;
    if (state->m_busy > 0) {
        state->m_deletePending = true;
        return;
    }
    delete state;
}

// Guards nest: a draw holding one while Pose takes another brings m_busy to 2, and only the drop
// to 0 may delete. The state can be gone after this, so code in a guarded method has to work out
// its return value before its locals are destroyed, as a return expression does.
CSkeletonAnimation::Use::~Use() {
    if (--m_state.m_busy == 0 && m_state.m_deletePending) delete &m_state;
}

void CSkeletonAnimation::SetSetupPose() { m_skeleton->SetSlotsToSetupPose(); }

// Rebuilds the other state's look here by name, and the order matters: tracks and skin first, then
// the reset, then the made attachments, then the slots that may show them. Track times are not
// copied. Setting track 0 puts lastFrame back to 0, and the Pose at the end steps from there to
// the source's last frame.
void CSkeletonAnimation::CopyFrom(const CSkeletonAnimation& other) {
    for (const auto& entry : other.m_state->tracks)
        if (entry && entry->animation) SetAnimationOnTrack(entry->animation->name.c_str(), entry->track);
    // A source without a skin falls back to this data's default skin. When there is neither, the
    // skin stays as it is.
    const skel::Skin* skin = other.m_skeleton->skin ? other.m_skeleton->skin : m_data.defaultSkin;
    if (skin) SetSkin(skin->name.c_str());
    m_skeleton->SetToSetupPose();
    // Each state owns the attachments made for it, so they are copied in full. Sharing the
    // source's would leave slots here pointing at freed memory once the source is destroyed.
    m_made.clear();
    for (const MadeAttachment& made : other.m_made) {
        MadeAttachment copy;
        copy.attachment = std::make_unique<skel::Attachment>(*made.attachment);
        copy.name = made.name;
        copy.textureSlot = made.textureSlot;
        m_made.push_back(std::move(copy));
    }
    for (size_t i = 0; i < m_skeleton->slots.size() && i < other.m_skeleton->slots.size(); ++i) {
        const skel::Attachment* a = other.m_skeleton->slots[i].attachment;
        // The name is resolved again because the source's pointer may belong to its own m_made. A
        // name found nowhere empties the slot.
        m_skeleton->slots[i].attachment = a ? FindAttachment(int32_t(i), a->name) : nullptr;
    }
    m_stateData->mixes = other.m_stateData->mixes;
    m_stateData->defaultMix = other.m_stateData->defaultMix;
    drawCollision = other.drawCollision;
    // Without this, Pose could take a matching frame and placement for a repeat and skip the work.
    dirty = true;
    // The stored scale already includes the base, so it is divided out for Pose to multiply in
    // again: base 0.5, stored scale 1 and sign -1 give -2. A zero base cannot be divided by and
    // yields 1. The rotation is stored negated, hence the minus sign in the call below.
    const float xScale = m_baseScaleX != 0.0f ? other.m_lastScaleX * other.m_lastSignX / m_baseScaleX : 1.0f;
    const float yScale = m_baseScaleY != 0.0f ? other.m_lastScaleY * other.m_lastSignY / m_baseScaleY : 1.0f;
    Pose(other.lastFrame, other.m_lastX, other.m_lastY, xScale, yScale, -other.m_lastRotation, nullptr,
         m_sprite.Owner());
}

// ---------------------------------------------------------------------------
// Posing

void CSkeletonAnimation::Pose(float frame, float x, float y, float xScale, float yScale, float angle,
                              CInstance* instance, const CSprite* sprite) {
    // Holds off deletion until PoseInUse has returned, since an event handler run inside it may
    // ask for it.
    const Use use(*this);
    PoseInUse(frame, x, y, xScale, yScale, angle, instance, sprite);
}

// Does the work of Pose in two parts. Tracks and root bone are redone only when the request
// differs from the last one, while the pose event and the bounds also run on a repeat that names
// an instance, because game code may move bones each time. Must be called under a Use: members are
// read after game code has run.
void CSkeletonAnimation::PoseInUse(float frame, float x, float y, float xScale, float yScale, float angle,
                                   CInstance* instance, const CSprite* sprite) {
    const float sx = m_baseScaleX * xScale, sy = m_baseScaleY * yScale;
    // Sign and size go to different places: the sign mirrors the whole skeleton, the size scales
    // the root bone. With base 0.5 and xScale -2, sx is -1, so signX is -1 and the root scale is
    // 1. Zero counts as positive.
    const float signX = sx < 0.0f ? -1.0f : 1.0f, signY = sy < 0.0f ? -1.0f : 1.0f;
    const float rotation = -angle;
    // The comparison is exact, so the smallest change poses again, and a not-a-number value never
    // matches and is posed on every call.
    const bool same = !dirty && frame == lastFrame && x == m_lastX && y == m_lastY && std::fabs(sx) == m_lastScaleX &&
                      std::fabs(sy) == m_lastScaleY && signX == m_lastSignX && signY == m_lastSignY &&
                      rotation == m_lastRotation;
    // A repeat without an instance ends here and leaves m_bounds from the earlier pose in place,
    // which keeps a run of collision tests at one placement cheap.
    if (same && !instance) return;
    if (!same) {
        const CSprite* timing = sprite ? sprite : m_sprite.Owner();
        // The loop length in frames, at the rate of the timing sprite: 2 seconds at 30 frames a
        // second make 60. With no animation on track 0 it is 0 and the time step is skipped,
        // though Apply still runs.
        const float g = GetAnimationFrames(timing, 0);
        const skel::TrackEntry* track0 = m_state->GetCurrent(0);
        if (g > 0.0f && track0) {
            float n = Sprite_WrapFrame(frame, g);
            const float p = Sprite_WrapFrame(lastFrame, g);
            int32_t newDirection = 0;
            // The direction is trusted only for steps shorter than half the loop. In a loop of 60,
            // going from 10 to 20 is forward, while 58 to 2 differs by 56 and leaves the direction
            // at 0.
            if (std::fabs(n - p) < g / 2.0f) newDirection = n > p ? 1 : (n < p ? -1 : 0);
            // A lower frame while playing forward means the loop has wrapped: from 58 to 2 of 60,
            // n becomes 62 and the step is 4 frames instead of -56. This reads the direction of
            // the previous step, so the new one is stored only afterwards.
            if (direction > 0 && n < p) n += g;
            // Catches a wrap when no direction is known yet, if the drop is nearly a whole loop:
            // 59.5 to 0 of 60 becomes a step of 0.5. After the line above has added g, the
            // difference is too small for this to add it again.
            if (p - n >= g - 1.0f) n += g;
            // Turns frames into seconds: 4 frames of 60 in a 2 second animation advance about
            // 0.133 seconds. The step is negative when the frame goes back.
            m_state->Update((n - p) / g * track0->animation->duration);
            direction = newDirection;
        }
        m_state->Apply(*m_skeleton);
        // Applying the tracks can reach OnEvent and so game code. If that asked for deletion, the
        // rest of the pose is pointless.
        if (m_deletePending) return;
        // Kept unwrapped, because the repeat test above compares it with the frame as the caller
        // gives it.
        lastFrame = frame;
        m_skeleton->x = x;
        m_skeleton->y = y;
        m_skeleton->scaleX = signX;
        m_skeleton->scaleY = signY;
        // Written after Apply, so the caller's scale and rotation replace whatever the tracks gave
        // the root bone.
        if (!m_skeleton->bones.empty()) {
            skel::Bone& root = m_skeleton->bones.front();
            root.scaleX = std::fabs(sx);
            root.scaleY = std::fabs(sy);
            root.rotation = rotation;
        }
        m_lastX = x;
        m_lastY = y;
        m_lastScaleX = std::fabs(sx);
        m_lastScaleY = std::fabs(sy);
        m_lastSignX = signX;
        m_lastSignY = signY;
        m_lastRotation = rotation;
        dirty = false;
    }
    if (instance) {
        // Game code may set bones before the world transform.
        RoomEvents_Perform(instance, instance, kEventTypeOther, kOtherEventSkeletonPose);
        if (m_deletePending) return;
    }
    UpdateBounds();
}

// The world transforms come first because the polygons are computed from the bones' world
// positions. GetMinMax calls this on its own to take in bone changes made since the last pose.
void CSkeletonAnimation::UpdateBounds() {
    m_skeleton->UpdateWorldTransform();
    m_bounds.Update(*m_skeleton);
}

void CSkeletonAnimation::PoseAtTime(float time, float x, float y, float xScale, float yScale, float angle) {
    const skel::TrackEntry* track0 = m_state->GetCurrent(0);
    const float g = GetAnimationFrames(m_sprite.Owner(), 0);
    float frame = 0.0f;
    // Rounds to the nearest frame: 0.52 seconds of a 2 second, 60 frame animation is 15.6, plus
    // 0.5 gives 16.1, cut to 16. Times past the end are wrapped later, in PoseInUse. A zero
    // duration keeps frame 0 and avoids the division.
    if (track0 && track0->animation->duration > 0.0f)
        frame = std::trunc(time / track0->animation->duration * g + 0.5f);
    Pose(frame, x, y, xScale, yScale, angle, nullptr, m_sprite.Owner());
}

// Poses for a collision test. It takes no guard of its own, so each caller holds a Use that also
// covers reading m_bounds afterwards. The null instance means no pose event runs.
void CSkeletonAnimation::PoseFromPlacement(const SpritePlacement& at) {
    const float g = GetAnimationFrames(m_sprite.Owner(), 0);
    PoseInUse(Sprite_WrapFrame(at.frame, g), at.x, at.y, at.xscale, at.yscale, at.angle, nullptr, m_sprite.Owner());
}

void CSkeletonAnimation::OnEvent(void* context, int32_t kind, const skel::TrackEntry& entry,
                                 const skel::Event* event) {
    (void)context;
    // The event goes to the instance being drawn, not to an owner of this state, and is dropped
    // when nothing is drawing.
    CInstance* instance = CurrentDrawInstance;
    if (kind != skel::kListenerEvent || !event || !instance) return;
    const char* name = event->data ? event->data->name.c_str() : "";
    // A string set on the event itself wins over the default in its data.
    const char* text = event->hasString ? event->stringValue.c_str()
                                        : (event->data ? event->data->stringValue.c_str() : "");
    // Five entries of three arguments each: a key, a real and a text, with a null text where the
    // real is the value.
    const int32_t map = DsMap_CreateFromPairs(
        5, "name", 0.0, name, "track", double(entry.track), static_cast<const char*>(nullptr), "integer",
        double(event->intValue), static_cast<const char*>(nullptr), "float", double(event->floatValue),
        static_cast<const char*>(nullptr), "string", 0.0, text);
    VariableRunnerServices& runner = VariableServices_Runner();
    // The map is reachable only while the event runs. It is destroyed and the index set to -1
    // right after, so a handler that needs the values later must copy them.
    runner.eventDataMap = map;
    RoomEvents_Perform(instance, instance, kEventTypeOther, kOtherEventSkeletonEvent);
    {
        // The lock covers only the destruction. Held around the event, it would be held while game
        // code runs.
        MutexLock lock(DsMutex);
        DsMap_Destroy(map);
    }
    runner.eventDataMap = -1;
}

// ---------------------------------------------------------------------------
// Animation

bool CSkeletonAnimation::SetAnimation(const char* name) { return SetAnimationOnTrack(name, 0); }

// Plays the animation looped. An unknown name or a refused track returns false and changes nothing
// here.
bool CSkeletonAnimation::SetAnimationOnTrack(const char* name, int32_t track) {
    const skel::Animation* animation = name ? m_data.FindAnimation(name) : nullptr;
    if (!animation || !m_state->SetAnimation(track, animation, true)) return false;
    // Frame stepping follows track 0 alone, so only that track restarts it. Clearing the direction
    // keeps a low first frame from being read as a wrap of the animation played before.
    if (track == 0) {
        m_current = animation;
        lastFrame = 0.0f;
        direction = 0;
    }
    dirty = true;
    return true;
}

// Emptying track 0 also stops time for the other tracks, because PoseInUse calls Update only when
// track 0 has an animation. They are still applied, at the time they had reached.
void CSkeletonAnimation::ClearTrack(int32_t track) {
    m_state->ClearTrack(track);
    if (track == 0) m_current = nullptr;
    dirty = true;
}

bool CSkeletonAnimation::SetMix(const char* from, const char* to, float seconds) {
    const skel::Animation* a = from ? m_data.FindAnimation(from) : nullptr;
    const skel::Animation* b = to ? m_data.FindAnimation(to) : nullptr;
    if (!a || !b) return false;
    m_stateData->SetMix(a, b, seconds);
    return true;
}

// Gives an empty string, never null, for a track without an animation, since callers hand the
// result straight to strcmp. The text belongs to the sprite's data.
const char* CSkeletonAnimation::GetAnimationName(int32_t track) const {
    const skel::TrackEntry* entry = m_state->GetCurrent(track);
    return entry && entry->animation ? entry->animation->name.c_str() : "";
}

float CSkeletonAnimation::GetAnimationDuration(const char* name) const {
    const skel::Animation* animation = name ? m_data.FindAnimation(name) : nullptr;
    if (!animation) {
        Console_Debug()->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0.0f;
    }
    return animation->duration;
}

int32_t CSkeletonAnimation::GetAnimationFrameCount(const char* name) const {
    const skel::Animation* animation = name ? m_data.FindAnimation(name) : nullptr;
    if (!animation) {
        Console_Debug()->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    // Rounds to whole frames at the rate used when no sprite is given: 1.25 seconds at 30 is 37.5,
    // plus 0.5 gives 38. GetAnimationFrames keeps the fraction and uses the rate of the sprite
    // passed to it.
    return Real_ToInt32(std::trunc(Skeleton_FramesPerSecond(nullptr) * animation->duration + 0.5));
}

float CSkeletonAnimation::GetAnimationFrames(const CSprite* sprite, int32_t track) const {
    const skel::TrackEntry* entry = m_state->GetCurrent(track);
    if (!entry || !entry->animation) return 0.0f;
    return float(entry->animation->duration * Skeleton_FramesPerSecond(sprite));
}

float CSkeletonAnimation::GetFrame(int32_t track) const {
    const skel::TrackEntry* entry = m_state->GetCurrent(track);
    if (!entry || !entry->animation) return 0.0f;
    const float fps = float(Skeleton_FramesPerSecond(m_sprite.Owner()));
    // The track time may run past the end of the animation, so it is wrapped: 2.5 seconds at 30 is
    // frame 75, which is 15 in a loop of 60.
    return Sprite_WrapFrame(entry->trackTime * fps, entry->animation->duration * fps);
}

void CSkeletonAnimation::SetAnimationFrame(int32_t track, float frame) {
    skel::TrackEntry* entry = m_state->GetCurrent(track);
    if (!entry || !entry->animation) return;
    const float fps = float(Skeleton_FramesPerSecond(m_sprite.Owner()));
    // The rate is divided by below, so zero must stop here.
    if (fps <= 0.0f) return;
    entry->trackTime = Sprite_WrapFrame(frame, entry->animation->duration * fps) / fps;
    // Both times move together so that the jump does not count as played time. lastFrame stays as
    // it was, so the next Pose adds only its own step from the last posed frame to this new time.
    entry->trackLast = entry->trackTime;
    dirty = true;
}

// ---------------------------------------------------------------------------
// Skins and slots

bool CSkeletonAnimation::SetSkin(const char* name) {
    const skel::Skin* skin = name ? m_data.FindSkin(name) : nullptr;
    // An unknown name keeps the current skin, which is what lets callers pass a name without
    // checking it first.
    if (!skin) return false;
    m_skeleton->SetSkin(skin);
    return true;
}

const char* CSkeletonAnimation::GetSkinName() const {
    return m_skeleton->skin ? m_skeleton->skin->name.c_str() : "";
}

bool CSkeletonAnimation::HasMadeAttachment(const std::string& name) const {
    for (const MadeAttachment& m : m_made)
        if (m.name == name) return true;
    return false;
}

// Searches every skin of the data, not just the current one, because a slot may still show an
// attachment of a skin set earlier. Made attachments come last and match by name alone, whatever
// the slot.
const skel::Attachment* CSkeletonAnimation::FindAttachment(int32_t slot, const std::string& name) const {
    for (const auto& skin : m_data.skins)
        if (const skel::Attachment* a = skin->Find(slot, name)) return a;
    for (const MadeAttachment& m : m_made)
        if (m.name == name) return m.attachment.get();
    return nullptr;
}

// A null or empty name empties the slot and succeeds, while an unknown name fails and leaves the
// slot as it is. The search runs through the current skin, the other skins in order and then the
// made attachments, and the first hit wins. With madeOnly the skins are left out.
bool CSkeletonAnimation::SetAttachment(const char* slotName, const char* name, bool madeOnly) {
    const int32_t slot = SlotIndex(m_data, slotName);
    if (slot < 0) return false;
    skel::Slot& s = m_skeleton->slots[size_t(slot)];
    if (!name || !*name) {
        s.attachment = nullptr;
        return true;
    }
    const std::string wanted(name);
    const skel::Attachment* found = nullptr;
    if (!madeOnly) {
        if (m_skeleton->skin) found = m_skeleton->skin->Find(slot, wanted);
        for (size_t i = 0; !found && i < m_data.skins.size(); ++i)
            if (m_data.skins[i].get() != m_skeleton->skin) found = m_data.skins[i]->Find(slot, wanted);
    }
    for (size_t i = 0; !found && i < m_made.size(); ++i)
        if (m_made[i].name == wanted) found = m_made[i].attachment.get();
    if (!found) return false;
    // The slot only points at the attachment, which the data or m_made owns. That is why replacing
    // a made attachment has to redirect the slots first.
    s.attachment = found;
    return true;
}

const char* CSkeletonAnimation::GetAttachmentName(const char* slotName) const {
    const int32_t slot = SlotIndex(m_data, slotName);
    if (slot < 0) return "";
    const skel::Attachment* a = m_skeleton->slots[size_t(slot)].attachment;
    return a ? a->name.c_str() : "";
}

// Packs red in the low byte, then green, then blue, with the top byte full: red 1, green 0.5, blue
// 0 give 0xFF007FFF. The slot's real alpha is read through GetSlotAlpha. An unknown slot gives -1,
// whose bits are also those of full white.
int32_t CSkeletonAnimation::GetSlotColour(const char* slotName) const {
    const int32_t slot = SlotIndex(m_data, slotName);
    if (slot < 0) return -1;
    const skel::Colour& c = m_skeleton->slots[size_t(slot)].colour;
    const uint32_t r = uint32_t(c.r * 255.0f), g = uint32_t(c.g * 255.0f), b = uint32_t(c.b * 255.0f);
    return static_cast<int32_t>(0xFF000000u + b * 65536u + g * 256u + r);
}

bool CSkeletonAnimation::SetSlotColour(const char* slotName, int32_t colour) {
    const int32_t slot = SlotIndex(m_data, slotName);
    if (slot < 0) return false;
    skel::Colour& c = m_skeleton->slots[size_t(slot)].colour;
    // Only the low 24 bits are used. Alpha changes through SetSlotAlpha alone.
    const auto bits = static_cast<uint32_t>(colour);
    c.r = float(bits & 0xFF) / 255.0f;
    c.g = float((bits >> 8) & 0xFF) / 255.0f;
    c.b = float((bits >> 16) & 0xFF) / 255.0f;
    return true;
}

float CSkeletonAnimation::GetSlotAlpha(const char* slotName) const {
    const int32_t slot = SlotIndex(m_data, slotName);
    return slot < 0 ? 1.0f : m_skeleton->slots[size_t(slot)].colour.a;
}

bool CSkeletonAnimation::SetSlotAlpha(const char* slotName, float alpha) {
    const int32_t slot = SlotIndex(m_data, slotName);
    if (slot < 0) return false;
    // Stored as given, without limits. PackColour brings the final product into range when the
    // slot is drawn.
    m_skeleton->slots[size_t(slot)].colour.a = alpha;
    return true;
}

// ---------------------------------------------------------------------------
// Attachments made from sprites

bool CSkeletonAnimation::CreateAttachmentFromSprite(const char* name, CSprite* sprite, int32_t frame, float x, float y,
                                                    float xScale, float yScale, float rotation, uint32_t colour,
                                                    float alpha) {
    if (!sprite || !name) return false;
    const char* spriteName = sprite->name ? sprite->name : "";
    if (sprite->frameEntryCount <= 0 || !sprite->frameEntries) {
        Console_Output()->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return false;
    }
    const TexturePageEntry* entry = sprite->GetFrameEntry(frame);
    const TextureSlot* page = entry ? Texture_GetSlot(entry->texture) : nullptr;
    // Both the frame's entry and its texture page are needed, the page because its size turns
    // pixels into texture coordinates.
    if (!entry || !page) {
        Console_Output()->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return false;
    }
    // Only a warning: the attachment is still built, from the stored part of the image.
    if (entry->width != entry->fullWidth || entry->height != entry->fullHeight)
        Console_Debug()->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
                                spriteName);
    // A page with no known size counts as 1 by 1, so the divisions below stay defined.
    const float pw = page->width > 0 ? float(page->width) : 1.0f, ph = page->height > 0 ? float(page->height) : 1.0f;
    skel::AtlasRegion region;
    region.name = name;
    region.x = entry->x;
    region.y = entry->y;
    // Original and stored size are set equal, so the region describes an image with no trimmed
    // border.
    region.width = region.originalWidth = entry->width;
    region.height = region.originalHeight = entry->height;
    // Pixels become shares of the page: x 64 and width 32 on a page 256 wide give u 0.25 and u2
    // 0.375.
    region.u = float(entry->x) / pw;
    region.v = float(entry->y) / ph;
    region.u2 = float(entry->x + entry->width) / pw;
    region.v2 = float(entry->y + entry->height) / ph;

    auto a = std::make_unique<skel::Attachment>();
    a->type = skel::AttachmentType::Region;
    a->name = name;
    a->path = name;
    a->SetRegion(region, entry->texture);
    a->width = float(entry->width);
    a->height = float(entry->height);
    a->x = x - float(entry->xOffset);
    a->y = y - float(entry->yOffset);
    a->scaleX = xScale;
    a->scaleY = yScale;
    a->rotation = rotation;
    a->colour = skel::Colour{float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                             float((colour >> 16) & 0xFF) / 255.0f, alpha};
    // Must follow the region, size, position, scale and rotation, since the corner offsets are
    // worked out from them.
    a->UpdateOffset();
    for (MadeAttachment& m : m_made)
        if (m.name == a->name) {
            // Slots showing the old one show the new one.
            for (skel::Slot& s : m_skeleton->slots)
                if (s.attachment == m.attachment.get()) s.attachment = a.get();
            // This destroys the old attachment, so it has to come after the loop that compares
            // slots with the old pointer and redirects them.
            m.attachment = std::move(a);
            m.textureSlot = entry->texture;
            return true;
        }
    MadeAttachment made;
    made.name = name;
    made.textureSlot = entry->texture;
    made.attachment = std::move(a);
    // The list may move its entries as it grows, but each attachment sits behind its own pointer,
    // so slots that show one stay valid.
    m_made.push_back(std::move(made));
    return true;
}

// ---------------------------------------------------------------------------
// Bones

namespace {

// Runs fn(bone index, map) under DsMutex when the bone and the map exist.
template <typename Fn>
bool WithBoneMap(const skel::SkeletonData& data, const char* bone, int32_t map, Fn fn) {
    const int32_t index = bone ? data.FindBone(bone) : -1;
    // Held until fn returns, so that no other thread working under DsMutex can remove the map
    // between the lookup and its use.
    MutexLock lock(DsMutex);
    CDS_HashMap* m = DsMap_Get(map);
    if (index < 0 || !m) return false;
    fn(index, m);
    return true;
}

const char* ParentName(const skel::SkeletonData& data, const skel::BoneData& bone) {
    return bone.parent >= 0 ? data.bones[size_t(bone.parent)].name.c_str() : "";
}

// The local values both maps share, under their map keys.
void ReadLocal(CDS_HashMap* in, float& x, float& y, float& angle, float& xScale, float& yScale) {
    MapReal(in, "x", x);
    MapReal(in, "y", y);
    MapReal(in, "angle", angle);
    MapReal(in, "xscale", xScale);
    MapReal(in, "yscale", yScale);
}

// Writes the same keys ReadLocal reads, so a map filled by GetBoneState can be edited and handed
// back to SetBoneState.
void WriteLocal(CDS_HashMap* out, float x, float y, float angle, float xScale, float yScale) {
    out->AddKeyValue("x", x, nullptr);
    out->AddKeyValue("y", y, nullptr);
    out->AddKeyValue("angle", angle, nullptr);
    out->AddKeyValue("xscale", xScale, nullptr);
    out->AddKeyValue("yscale", yScale, nullptr);
}

}  // namespace

bool CSkeletonAnimation::GetBoneData(const char* bone, int32_t map) const {
    return WithBoneMap(m_data, bone, map, [&](int32_t index, CDS_HashMap* out) {
        const skel::BoneData& b = m_data.bones[size_t(index)];
        // Whatever the script kept in the map before is dropped.
        out->Clear();
        out->AddKeyValue("length", b.length, nullptr);
        WriteLocal(out, b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        out->AddKeyValue("parent", 0.0, ParentName(m_data, b));
    });
}

bool CSkeletonAnimation::SetBoneData(const char* bone, int32_t map) {
    return WithBoneMap(m_data, bone, map, [&](int32_t index, CDS_HashMap* in) {
        // The set-up data is the sprite's own, shared by every pose of it.
        auto& b = const_cast<skel::BoneData&>(m_data.bones[size_t(index)]);
        MapReal(in, "length", b.length);
        // A state that already exists keeps the base scale its constructor read, so a new scale
        // for the root bone counts only for states made later.
        ReadLocal(in, b.x, b.y, b.rotation, b.scaleX, b.scaleY);
    });
}

// The local values are the bone's current ones. The world values date from the last
// UpdateWorldTransform, so after SetBoneState they lag until the bounds or the pose are updated.
bool CSkeletonAnimation::GetBoneState(const char* bone, int32_t map) const {
    return WithBoneMap(m_data, bone, map, [&](int32_t index, CDS_HashMap* out) {
        const skel::Bone& b = m_skeleton->bones[size_t(index)];
        out->Clear();
        WriteLocal(out, b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        out->AddKeyValue("worldX", b.worldX, nullptr);
        out->AddKeyValue("worldY", b.worldY, nullptr);
        out->AddKeyValue("worldAngleX", b.WorldRotationX(), nullptr);
        out->AddKeyValue("worldAngleY", b.WorldRotationY(), nullptr);
        out->AddKeyValue("worldScaleX", b.WorldScaleX(), nullptr);
        out->AddKeyValue("worldScaleY", b.WorldScaleY(), nullptr);
        out->AddKeyValue("appliedAngle", b.rotation, nullptr);
        out->AddKeyValue("parent", 0.0, ParentName(m_data, *b.data));
    });
}

// Writes the live bone directly. PoseInUse raises the pose event after Apply and before the world
// transform, so values set there shape the pose at hand. Set at another time, they can be replaced
// when the tracks are next applied.
bool CSkeletonAnimation::SetBoneState(const char* bone, int32_t map) {
    return WithBoneMap(m_data, bone, map, [&](int32_t index, CDS_HashMap* in) {
        skel::Bone& b = m_skeleton->bones[size_t(index)];
        ReadLocal(in, b.x, b.y, b.rotation, b.scaleX, b.scaleY);
    });
}

// ---------------------------------------------------------------------------
// Lists

namespace {

void AddText(CDS_List* list, const std::string& text) {
    ScriptValue v;
    v.SetNewString(text.c_str());
    list->Add(v);
    v.Free();
}

void AddSlotMaps(int32_t list, const skel::Skeleton& skeleton, bool current) {
    // Checked before the loop so that no maps are created for a list that does not exist.
    if (!DsList_Find(list)) return;
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        const skel::Slot& slot = skeleton.slots[i];
        const skel::SlotData& d = *slot.data;
        // The same loop serves both listings: the attachment shown now, or the one named in the
        // set-up data. An empty name is reported as "(none)" in either case.
        std::string attachment = current ? (slot.attachment ? slot.attachment->name : "") : d.attachment;
        if (attachment.empty()) attachment = "(none)";
        const int32_t map = DsMap_CreateFromPairs(3, "name", 0.0, d.name.c_str(), "bone", 0.0,
                                                  skeleton.data.bones[size_t(d.bone)].name.c_str(), "attachment", 0.0,
                                                  attachment.c_str());
        DsList_AddMapDirect(list, map);
    }
}

}  // namespace

void CSkeletonAnimation::ListAnimations(int32_t list) const {
    if (CDS_List* out = DsList_Find(list))
        for (const skel::Animation& a : m_data.animations) AddText(out, a.name);
}

void CSkeletonAnimation::ListBones(int32_t list) const {
    if (CDS_List* out = DsList_Find(list))
        for (const skel::BoneData& b : m_data.bones) AddText(out, b.name);
}

void CSkeletonAnimation::ListSkins(int32_t list) const {
    if (CDS_List* out = DsList_Find(list))
        for (const auto& s : m_data.skins) AddText(out, s->name);
}

void CSkeletonAnimation::ListSlots(int32_t list) const {
    if (CDS_List* out = DsList_Find(list))
        for (const skel::SlotData& s : m_data.slots) AddText(out, s.name);
}

void CSkeletonAnimation::ListSlotData(int32_t list) const {
    // A throwaway skeleton lets AddSlotMaps run over the set-up data without touching the live
    // pose.
    skel::Skeleton setup(m_data);
    AddSlotMaps(list, setup, false);
}

void CSkeletonAnimation::ListSlotState(int32_t list) const { AddSlotMaps(list, *m_skeleton, true); }

// ---------------------------------------------------------------------------
// Bounds and collisions

bool CSkeletonAnimation::GetBoundingBox(InstanceBBox& out, float frame, float x, float y, float xScale, float yScale,
                                        float angle) {
    if (!m_hasBoundingBoxes) return false;
    const Use use(*this);
    // Unlike the collision tests this passes the drawing instance, so its pose event may run and
    // move bones before the box is read.
    PoseInUse(frame, x, y, xScale, yScale, angle, CurrentDrawInstance, m_sprite.Owner());
    if (m_deletePending || m_bounds.count == 0) return false;
    // Rounds by adding a half and cutting: 10.6 becomes 11.1 and then 11, while 10.4 becomes 10.9
    // and then 10.
    out.left = Real_ToInt32(std::trunc(m_bounds.minX + 0.5f));
    out.top = Real_ToInt32(std::trunc(m_bounds.minY + 0.5f));
    out.right = Real_ToInt32(std::trunc(m_bounds.maxX + 0.5f));
    out.bottom = Real_ToInt32(std::trunc(m_bounds.maxY + 0.5f));
    return true;
}

// Measures the bones as they stand, without stepping the animation. With no polygons it returns
// false and leaves the outputs alone.
bool CSkeletonAnimation::GetMinMax(float& minX, float& minY, float& maxX, float& maxY) {
    UpdateBounds();
    if (m_bounds.count == 0) return false;
    minX = m_bounds.minX;
    minY = m_bounds.minY;
    maxX = m_bounds.maxX;
    maxY = m_bounds.maxY;
    return true;
}

// Reads the polygons of the last bounds update and does not pose. The points are x and y pairs, so
// 8 floats are 4 points, and the pointer leads into m_bounds and holds only until the next update.
bool CSkeletonAnimation::GetBounds(int32_t index, const char*& name, int32_t& pointCount, const float*& points) const {
    if (index < 0 || index >= m_bounds.count) return false;
    const skel::BoundsPolygon& p = m_bounds.polygons[size_t(index)];
    name = p.attachment ? p.attachment->name.c_str() : "";
    pointCount = int32_t(p.points.size() / 2);
    points = p.points.data();
    return true;
}

bool CSkeletonAnimation::CollidePoint(const SpritePlacement& at, float px, float py) {
    const Use use(*this);
    PoseFromPlacement(at);
    // The cheap test against the overall box spares the polygon search for far points.
    // ContainsPoint gives a polygon index, so anything from 0 up is a hit.
    return m_bounds.AabbContainsPoint(px, py) && m_bounds.ContainsPoint(px, py) >= 0;
}

bool CSkeletonAnimation::CollideLine(const SpritePlacement& at, float x1, float y1, float x2, float y2) {
    const Use use(*this);
    PoseFromPlacement(at);
    if (!m_bounds.AabbIntersectsSegment(x1, y1, x2, y2)) return false;
    // A segment lying wholly inside a polygon crosses no edge. With no crossing both ends are on
    // the same side, so testing one end is enough.
    return m_bounds.IntersectsSegment(x1, y1, x2, y2) >= 0 || m_bounds.ContainsPoint(x1, y1) >= 0;
}

bool CSkeletonAnimation::CollideRectangle(const SpritePlacement& at, float x1, float y1, float x2, float y2) {
    const Use use(*this);
    PoseFromPlacement(at);
    // Tries a diagonal first and then the four sides. The diagonal finds a polygon that lies
    // across it without reaching any side.
    return m_bounds.IntersectsSegment(x1, y1, x2, y2) >= 0 || m_bounds.IntersectsSegment(x1, y1, x2, y1) >= 0 ||
           m_bounds.IntersectsSegment(x2, y1, x2, y2) >= 0 || m_bounds.IntersectsSegment(x2, y2, x1, y2) >= 0 ||
           m_bounds.IntersectsSegment(x1, y2, x1, y1) >= 0;
}

bool CSkeletonAnimation::CollideEllipse(const SpritePlacement& at, float x1, float y1, float x2, float y2) {
    const Use use(*this);
    PoseFromPlacement(at);
    if (m_bounds.count == 0) return false;
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float rx = std::fabs(x2 - x1) / 2.0f, ry = std::fabs(y2 - y1) / 2.0f;
    // Only whole pixels where the ellipse's box and the polygons' box overlap are visited. With no
    // overlap left ends up above right and the loops do not run. The counters are 64 bits wide so
    // that stepping past the largest 32 bit value cannot overflow.
    const int64_t left = Real_ToInt32(std::max(std::min(x1, x2), m_bounds.minX));
    const int64_t right = Real_ToInt32(std::min(std::max(x1, x2), m_bounds.maxX));
    const int64_t top = Real_ToInt32(std::max(std::min(y1, y2), m_bounds.minY));
    const int64_t bottom = Real_ToInt32(std::min(std::max(y1, y2), m_bounds.maxY));
    for (int64_t py = top; py <= bottom; ++py)
        for (int64_t px = left; px <= right; ++px) {
            // Distances are scaled to a unit circle. For x from 0 to 10 the centre and radius are
            // 5, so px 9 gives 0.8, and with dy also 0.8 the sum 1.28 is outside. A zero radius
            // gives 0, which turns the ellipse into a line.
            const float dx = rx > 0.0f ? (float(px) - cx) / rx : 0.0f, dy = ry > 0.0f ? (float(py) - cy) / ry : 0.0f;
            if (dx * dx + dy * dy > 1.0f) continue;
            if (m_bounds.ContainsPoint(float(px), float(py)) >= 0) return true;
        }
    return false;
}

bool CSkeletonAnimation::CollideSkeleton(const SpritePlacement& at, CSkeletonAnimation& other,
                                         const SpritePlacement& otherAt) {
    const Use use(*this);
    // Posing either skeleton can run game code that destroys either one, so both are held for the
    // whole test.
    const Use useOther(other);
    PoseFromPlacement(at);
    other.PoseFromPlacement(otherAt);
    const skel::SkeletonBounds& theirs = other.m_bounds;
    for (int32_t i = 0; i < theirs.count; ++i) {
        const std::vector<float>& p = theirs.polygons[size_t(i)].points;
        const size_t n = p.size() / 2;
        // j starts at the last point, so the closing edge is tested too: four points give edges
        // 3-0, 0-1, 1-2 and 2-3. With no points j is out of range, but the loop ends before using
        // it.
        for (size_t k = 0, j = n - 1; k < n; j = k++)
            if (m_bounds.IntersectsSegment(p[j * 2], p[j * 2 + 1], p[k * 2], p[k * 2 + 1]) >= 0) return true;
    }
    return false;
}

// Walks the whole pixels shared by the sprite's box and the polygons' box. A pixel counts only
// when the sprite's own point test and one of the polygons both hold it, and the first such pixel
// ends the search.
bool CSkeletonAnimation::CollideSprite(const SpritePlacement& at, CSprite& sprite, const InstanceBBox& box,
                                       const SpritePlacement& spriteAt) {
    const Use use(*this);
    PoseFromPlacement(at);
    InstanceSprites* sprites = Instance_Sprites();
    // Checked after posing, because only the pose fills m_bounds.
    if (m_bounds.count == 0 || !sprites) return false;
    const int64_t left = std::max(box.left, Real_ToInt32(m_bounds.minX));
    const int64_t right = std::min(box.right, Real_ToInt32(m_bounds.maxX));
    const int64_t top = std::max(box.top, Real_ToInt32(m_bounds.minY));
    const int64_t bottom = std::min(box.bottom, Real_ToInt32(m_bounds.maxY));
    for (int64_t py = top; py <= bottom; ++py)
        for (int64_t px = left; px <= right; ++px)
            if (sprites->CollidePoint(sprite.index, box, spriteAt, float(px), float(py)) &&
                m_bounds.ContainsPoint(float(px), float(py)) >= 0)
                return true;
    return false;
}
