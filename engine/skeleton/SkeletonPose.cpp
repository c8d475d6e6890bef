// Posed skeletons: set-up pose, y-down world transforms, world vertices,
// timelines and the animation state's tracks.
#include <algorithm>
#include <cmath>

#include "engine/code/CrMath.h"
#include "engine/skeleton/Skeleton.h"

namespace skel {

namespace {

// Turns timeline keys into local bone and slot values, those into world matrices, and the matrices
// into screen vertices. A frame needs a fixed order: AnimationState::Update moves the track times,
// Apply blends the animations into the skeleton, UpdateWorldTransform rebuilds the matrices, and
// ComputeWorldVertices reads them. Blending works in place on what bones and slots already hold,
// so a value no timeline touches stays as it was until SetToSetupPose or a caller changes it.
// Events are gathered while the tracks are applied and reach the listener once all tracks are
// done.
constexpr float kDegRad = 3.14159265358979f / 180.0f;
constexpr float kRadDeg = 180.0f / 3.14159265358979f;

// The angle brought into -180..180.
float Wrap180(float degrees) {
    // After fmod the angle lies within one turn, so a single correction is enough: 270 gives -90
    // and -190 gives 170. Both 180 and -180 stay as they are.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) degrees -= 360.0f;
    else if (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

float PositiveMod(float value, float length) {
    // fmod keeps the sign of its first argument, so a negative time needs one length added: -0.25
    // over a length of 2 gives 1.75.
    const float r = std::fmod(value, length);
    return r < 0.0f ? r + length : r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Bones

// The engine's own, as scripts read the bones' state.
float Bone::WorldRotationX() const { return CrMath_Atan2F(c, a) * kRadDeg; }
float Bone::WorldRotationY() const { return CrMath_Atan2F(d, b) * kRadDeg; }
// The length of the matrix column a, c, so it is never negative: a mirrored bone reports the size
// of its scale without the sign.
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

Skeleton::Skeleton(const SkeletonData& skeletonData) : data(skeletonData) {
    bones.resize(data.bones.size());
    // Bones and slots point into the skeleton data, so its vectors must neither move nor shrink
    // while the skeleton lives.
    for (size_t i = 0; i < bones.size(); ++i) bones[i].data = &data.bones[i];
    slots.resize(data.slots.size());
    for (size_t i = 0; i < slots.size(); ++i) slots[i].data = &data.slots[i];
    // Sized before the set-up pose is taken, which writes one draw order entry per slot.
    drawOrder.resize(slots.size());
    SetToSetupPose();
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Resets the local values alone; the world matrices keep the old pose until UpdateWorldTransform
// runs.
void Skeleton::SetBonesToSetupPose() {
    for (Bone& b : bones) {
        const BoneData& d = *b.data;
        b.x = d.x;
        b.y = d.y;
        b.rotation = d.rotation;
        b.scaleX = d.scaleX;
        b.scaleY = d.scaleY;
        b.shearX = d.shearX;
        b.shearY = d.shearY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        // The set-up draw order is the slot order itself.
        drawOrder[i] = int32_t(i);
        s.colour = s.data->colour;
        s.dark = s.data->dark;
        // Goes through GetAttachment, so the skin now worn decides which attachment the set-up
        // name stands for. A name found in no skin leaves the slot empty.
        s.attachment = s.data->attachment.empty() ? nullptr : GetAttachment(int32_t(i), s.data->attachment);
    }
}

void Skeleton::UpdateWorldTransform() {
    // One forward pass: a child reads its parent's finished matrix, so parents must come before
    // their children in the list.
    for (Bone& b : bones) {
        const BoneData& d = *b.data;
        // The directions of the bone's two axes before rotation, the Y axis 90 degrees ahead of X.
        // Rotation is left out because a root applies it after the mirroring, while a child adds
        // it to both angles.
        const float rx = (b.shearX) * kDegRad, ry = (90.0f + b.shearY) * kDegRad;
        if (d.parent < 0) {
            // Scale and shear in the skeleton's y-up frame, mirrored onto the
            // screen, then the root's own rotation in screen terms.
            const float la = CrMath_CosF(rx) * b.scaleX, lb = CrMath_CosF(ry) * b.scaleY;
            const float lc = CrMath_SinF(rx) * b.scaleX, ld = CrMath_SinF(ry) * b.scaleY;
            // The minus sign turns y-up into y-down. With both scales 1 and an unrotated,
            // unsheared, unscaled root, the matrix is a = 1, d = -1 and b = c = 0, so children
            // inherit the flip through their parent.
            const float fx = scaleX, fy = -scaleY;
            const float ma = la * fx, mb = lb * fx, mc = lc * fy, md = ld * fy;
            const float r = b.rotation * kDegRad, cs = CrMath_CosF(r), sn = CrMath_SinF(r);
            b.a = cs * ma - sn * mc;
            b.b = cs * mb - sn * md;
            b.c = sn * ma + cs * mc;
            b.d = sn * mb + cs * md;
            // The root's offset is scaled, mirrored and then turned by the root's own rotation
            // before the skeleton's position is added. An offset of (10, 20) with no rotation and
            // scales of 1 lands at (x + 10, y - 20).
            const float px = b.x * fx, py = b.y * fy;
            b.worldX = cs * px - sn * py + x;
            b.worldY = sn * px + cs * py + y;
            continue;
        }
        const Bone& p = bones[size_t(d.parent)];
        const float r = b.rotation * kDegRad;
        const float la = CrMath_CosF(r + rx) * b.scaleX, lb = CrMath_CosF(r + ry) * b.scaleY;
        const float lc = CrMath_SinF(r + rx) * b.scaleX, ld = CrMath_SinF(r + ry) * b.scaleY;
        // The offset is measured along the parent's axes, so the parent's scale and shear stretch
        // it as well.
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
        // The parent's matrix times the local one, in that order; swapping them would apply the
        // child's scale in world directions.
        b.a = p.a * la + p.b * lc;
        b.b = p.a * lb + p.b * ld;
        b.c = p.c * la + p.d * lc;
        b.d = p.c * lb + p.d * ld;
    }
}

const Attachment* Skeleton::GetAttachment(int32_t slot, const std::string& name) const {
    if (skin)
        if (const Attachment* a = skin->Find(slot, name)) return a;
    // The default skin fills in for names the worn skin lacks. It isn't searched a second time
    // when it is the worn skin.
    return data.defaultSkin && data.defaultSkin != skin ? data.defaultSkin->Find(slot, name) : nullptr;
}

// An empty name clears the slot and counts as success. A name that no skin knows returns false and
// leaves the present attachment in place.
bool Skeleton::SetAttachment(int32_t slot, const std::string& name) {
    if (slot < 0 || size_t(slot) >= slots.size()) return false;
    if (name.empty()) {
        slots[size_t(slot)].attachment = nullptr;
        return true;
    }
    const Attachment* a = GetAttachment(slot, name);
    if (!a) return false;
    slots[size_t(slot)].attachment = a;
    return true;
}

void Skeleton::SetSkin(const Skin* newSkin) {
    // Only a real change of skin touches the slots; null or the same skin is just stored.
    if (newSkin && newSkin != skin) {
        for (size_t i = 0; i < slots.size(); ++i) {
            const std::string& setup = slots[i].data->attachment;
            if (setup.empty()) continue;
            // Searches the new skin alone, without the default one, for the set-up name. Where it
            // has that name the slot is switched, even if an animation had put something else
            // there; other slots keep what they show.
            if (const Attachment* a = newSkin->Find(int32_t(i), setup)) slots[i].attachment = a;
        }
    }
    skin = newSkin;
}

// The caller provides room in out: 8 floats for a region, worldLength floats for the other types.
// The bones' world matrices must be up to date.
void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, const Attachment& attachment, float* out) {
    const Bone& bone = skeleton.bones[size_t(slot.data->bone)];
    if (attachment.type == AttachmentType::Region) {
        for (int32_t i = 0; i < 8; i += 2) {
            const float lx = attachment.offset[i], ly = attachment.offset[i + 1];
            out[i] = bone.a * lx + bone.b * ly + bone.worldX;
            out[i + 1] = bone.c * lx + bone.d * ly + bone.worldY;
        }
        return;
    }
    const float* v = attachment.vertices.data();
    // Without a bone list all vertices follow the slot's own bone, and vertices holds plain x, y
    // pairs.
    if (attachment.bones.empty()) {
        for (int32_t i = 0; i < attachment.worldLength; i += 2) {
            const float lx = v[i], ly = v[i + 1];
            out[i] = bone.a * lx + bone.b * ly + bone.worldX;
            out[i + 1] = bone.c * lx + bone.d * ly + bone.worldY;
        }
        return;
    }
    const int32_t* b = attachment.bones.data();
    // Two cursors walk lists of different layout: bones holds a count and then that many indices
    // per vertex, vertices an x, y, weight triple per influence. With bones {2, 3, 5, 1, 3}, the
    // first vertex uses bones 3 and 5 with v[0] to v[5], the second bone 3 with v[6] to v[8].
    size_t bi = 0, vi = 0;
    for (int32_t i = 0; i < attachment.worldLength; i += 2) {
        float wx = 0.0f, wy = 0.0f;
        const int32_t n = b[bi++];
        for (int32_t k = 0; k < n; ++k, vi += 3) {
            const Bone& w = skeleton.bones[size_t(b[bi++])];
            const float lx = v[vi], ly = v[vi + 1], weight = v[vi + 2];
            // Each influence has its own x, y in that bone's space. The sum isn't divided by the
            // total weight, so the weights must add up to 1 in the data.
            wx += (w.a * lx + w.b * ly + w.worldX) * weight;
            wy += (w.c * lx + w.d * ly + w.worldY) * weight;
        }
        out[i] = wx;
        out[i + 1] = wy;
    }
}

// ---------------------------------------------------------------------------
// Timelines

int32_t Timeline::KeyAt(float time) const {
    // The last key whose time is <= time.
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    // Gives -1 before the first key. Of keys with equal times the last wins: with times {0, 0.5,
    // 0.5, 1}, time 0.5 gives key 2.
    return int32_t(it - times.begin()) - 1;
}

// Maps the linear share t between a key and the next to the eased share. A stepped key gives 0,
// which holds its value until the next key is reached.
float Timeline::Ease(int32_t key, float t) const {
    switch (curves[size_t(key)]) {
    case kCurveStepped:
        return 0.0f;
    case kCurveBezier: {
        // Each key owns a block of kBezierSamples x, y pairs, even if its own curve isn't a
        // Bezier. The curve's ends (0, 0) and (1, 1) aren't stored; they are implied below.
        const float* s = &curveSamples[size_t(key) * kBezierSamples * 2];
        float px = 0.0f, py = 0.0f;
        for (int32_t i = 0; i < kBezierSamples; ++i) {
            const float x = s[i * 2], y = s[i * 2 + 1];
            // Interpolates within the first stretch that reaches t; the samples must rise in x. A
            // stretch of no width takes y directly, as the division would fail.
            if (x >= t) return x > px ? py + (y - py) * (t - px) / (x - px) : y;
            px = x;
            py = y;
        }
        // Past the last sample the curve runs straight to (1, 1): from (0.9, 0.95), t = 0.95 gives
        // 0.975.
        return py + (1.0f - py) * (t - px) / (1.0f - px > 0.0f ? 1.0f - px : 1.0f);
    }
    default:
        return t;
    }
}

namespace {

// Values of the key pair around time, eased; out gets stride values.
void Sample(const Timeline& t, float time, float* out) {
    const int32_t key = t.KeyAt(time);
    const int32_t last = int32_t(t.times.size()) - 1;
    const int32_t s = t.stride;
    // Outside the keys the nearest end key holds. There must be at least one key, which
    // Animation_Apply checks first.
    if (key < 0 || key >= last) {
        const int32_t k = key < 0 ? 0 : last;
        for (int32_t i = 0; i < s; ++i) out[i] = t.values[size_t(k * s + i)];
        return;
    }
    const float t0 = t.times[size_t(key)], t1 = t.times[size_t(key + 1)];
    // With keys at 1 and 3, time 1.5 gives a linear share of 0.25, so values 10 and 30 yield 15.
    const float share = t.Ease(key, t1 > t0 ? (time - t0) / (t1 - t0) : 0.0f);
    for (int32_t i = 0; i < s; ++i) {
        const float a = t.values[size_t(key * s + i)], b = t.values[size_t((key + 1) * s + i)];
        out[i] = a + (b - a) * share;
    }
}

// Rotation keys: the shortest way between neighbouring angles.
float SampleAngle(const Timeline& t, float time) {
    const int32_t key = t.KeyAt(time);
    const int32_t last = int32_t(t.times.size()) - 1;
    if (key < 0) return t.values[0];
    if (key >= last) return t.values[size_t(last)];
    const float t0 = t.times[size_t(key)], t1 = t.times[size_t(key + 1)];
    const float share = t.Ease(key, t1 > t0 ? (time - t0) / (t1 - t0) : 0.0f);
    const float a = t.values[size_t(key)];
    // From 170 to -170 the raw difference is -340, which wraps to 20: halfway is 180, not 0. The
    // result may pass 180, so the caller wraps its own difference again.
    return a + Wrap180(t.values[size_t(key + 1)] - a) * share;
}

void Mix(float& value, float target, float alpha) { value += (target - value) * alpha; }
void MixPair(float& x, float& y, float targetX, float targetY, float alpha) {
    Mix(x, targetX, alpha);
    Mix(y, targetY, alpha);
}

void BlendColour(Colour& c, const float* v, float alpha) {
    Mix(c.r, v[0], alpha);
    Mix(c.g, v[1], alpha);
    Mix(c.b, v[2], alpha);
    Mix(c.a, v[3], alpha);
}

void CollectEvents(const Timeline& t, float lastTime, float time, float duration, bool loop,
                   std::vector<Event>& events) {
    // Time standing still or running backwards fires nothing.
    if (!(time > lastTime) || t.times.empty()) return;
    auto addRange = [&](float from, float to, bool includeFrom) {
        // The range is open at its start and closed at its end, so an event on the border of two
        // updates fires once. includeFrom is for the start of a loop, where an event at 0 would
        // otherwise be lost.
        for (const Event& e : t.events)
            if ((includeFrom ? e.time >= from : e.time > from) && e.time <= to) events.push_back(e);
    };
    if (!loop || duration <= 0.0f) {
        addRange(lastTime, std::min(time, std::max(duration, 0.0f)), false);
        return;
    }
    // Wrapped positions; a wrap fires the end of the loop, then its start.
    const bool first = lastTime < 0.0f;
    const float lastCycle = first ? 0.0f : std::floor(lastTime / duration);
    const float cycle = std::floor(time / duration);
    // A negative lastTime means nothing has played yet; starting from -1 lets events at time 0
    // fire.
    const float from = first ? -1.0f : lastTime - lastCycle * duration;
    const float to = time - cycle * duration;
    if (cycle == lastCycle) {
        addRange(from, to, false);
        return;
    }
    // With a duration of 2, going from 1.8 to 2.3 fires the events after 1.8 up to 2, then those
    // from 0 to 0.3.
    addRange(from, duration, false);
    addRange(0.0f, to, true);
}

}  // namespace

void Animation_Apply(const Animation& animation, Skeleton& skeleton, float lastTime, float time, bool loop,
                     std::vector<Event>* events, float alpha) {
    const float duration = animation.duration;
    float at = time;
    // A looping time exactly at the duration wraps to 0, whereas one that doesn't loop stops on
    // the duration and holds the last pose.
    if (loop && duration > 0.0f) at = PositiveMod(time, duration);
    else if (duration >= 0.0f) at = std::clamp(time, 0.0f, duration);
    // Room for the widest keys, those of two colours: four values and then three. A timeline's
    // stride must not exceed 7.
    float v[7];
    for (const Timeline& t : animation.timelines) {
        if (t.type == TimelineType::Event) {
            // Events take the unwrapped times, since CollectEvents needs them to see that a loop
            // was crossed. A null list, as passed for an outgoing animation, keeps them silent.
            if (events) CollectEvents(t, lastTime, time, duration, loop, *events);
            continue;
        }
        // Before its first key a timeline leaves the skeleton alone. This also ensures that KeyAt
        // gives a valid index in the cases below.
        if (t.times.empty() || at < t.times[0]) continue;
        switch (t.type) {
        case TimelineType::Rotate: {
            Bone& b = skeleton.bones[size_t(t.target)];
            const float target = b.data->rotation + SampleAngle(t, at);
            // Blends the short way round: from 350 towards 10 the difference becomes 20, so half
            // alpha gives 360 and full alpha 370, the same direction as 10.
            b.rotation += Wrap180(target - b.rotation) * alpha;
            break;
        }
        case TimelineType::Translate:
        case TimelineType::Scale:
        case TimelineType::Shear: {
            // Keys are offsets from the set-up values (factors for scale).
            Bone& b = skeleton.bones[size_t(t.target)];
            const BoneData& d = *b.data;
            Sample(t, at, v);
            // Scale multiplies where the others add: a set-up scale of 2 with a key of 1.5 aims at
            // 3, and half alpha from 2 reaches 2.5.
            if (t.type == TimelineType::Translate) MixPair(b.x, b.y, d.x + v[0], d.y + v[1], alpha);
            else if (t.type == TimelineType::Scale) MixPair(b.scaleX, b.scaleY, d.scaleX * v[0], d.scaleY * v[1], alpha);
            else MixPair(b.shearX, b.shearY, d.shearX + v[0], d.shearY + v[1], alpha);
            break;
        }
        case TimelineType::Colour: {
            Sample(t, at, v);
            // Colour keys are absolute and don't build on the set-up colour.
            BlendColour(skeleton.slots[size_t(t.target)].colour, v, alpha);
            break;
        }
        case TimelineType::TwoColour: {
            Sample(t, at, v);
            Slot& s = skeleton.slots[size_t(t.target)];
            BlendColour(s.colour, v, alpha);
            Mix(s.dark.r, v[4], alpha);
            Mix(s.dark.g, v[5], alpha);
            Mix(s.dark.b, v[6], alpha);
            break;
        }
        case TimelineType::Attachment: {
            // Switches happen wholly, once the incoming side has the larger share.
            if (alpha < 0.5f) break;
            const std::string& name = t.names[size_t(t.KeyAt(at))];
            skeleton.slots[size_t(t.target)].attachment =
                name.empty() ? nullptr : skeleton.GetAttachment(t.target, name);
            break;
        }
        case TimelineType::DrawOrder: {
            if (alpha < 0.5f) break;
            const std::vector<int32_t>& order = t.orders[size_t(t.KeyAt(at))];
            // An empty order stands for the slot order. One of the wrong length is treated alike,
            // so that drawOrder keeps its size.
            if (order.empty() || order.size() != skeleton.drawOrder.size()) {
                for (size_t i = 0; i < skeleton.drawOrder.size(); ++i) skeleton.drawOrder[i] = int32_t(i);
            } else {
                std::copy(order.begin(), order.end(), skeleton.drawOrder.begin());
            }
            break;
        }
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Animation state

void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration) {
    if (!from || !to) return;
    for (Mix& m : mixes)
        if (m.from == from && m.to == to) {
            m.duration = duration;
            return;
        }
    mixes.push_back(Mix{from, to, duration});
}

// A pair stored with 0 overrides the default and makes a hard cut; only unlisted pairs get
// defaultMix.
float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
    for (const Mix& m : mixes)
        if (m.from == from && m.to == to) return m.duration;
    return defaultMix;
}

// The returned entry belongs to the track. Once replaced it lives on as the outgoing side of a
// crossfade, if there is one, and is freed when that ends or is itself replaced.
TrackEntry* AnimationState::SetAnimation(int32_t track, const Animation* animation, bool loop) {
    if (track < 0 || track > 1000 || !animation) return nullptr;
    if (size_t(track) >= tracks.size()) tracks.resize(size_t(track) + 1);
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->track = track;
    entry->loop = loop;
    // Taken after the resize, which may move the list and leave an earlier reference dangling.
    std::unique_ptr<TrackEntry>& current = tracks[size_t(track)];
    if (current) {
        const float mix = data.GetMix(current->animation, animation);
        if (mix > 0.0f) {
            current->from.reset();  // only the latest pair crossfades
            entry->mixDuration = mix;
            entry->from = std::move(current);
        }
    }
    // Without a mix this frees the old entry; with one, the old entry has already moved into the
    // new one.
    current = std::move(entry);
    return current.get();
}

// Frees the entry together with any outgoing one. The skeleton keeps the pose last applied.
void AnimationState::ClearTrack(int32_t track) {
    if (track >= 0 && size_t(track) < tracks.size()) tracks[size_t(track)].reset();
}

void AnimationState::ClearTracks() { tracks.clear(); }

TrackEntry* AnimationState::GetCurrent(int32_t track) const {
    return track >= 0 && size_t(track) < tracks.size() ? tracks[size_t(track)].get() : nullptr;
}

void AnimationState::Update(float delta) {
    for (auto& entry : tracks) {
        if (!entry) continue;
        entry->trackTime += delta;
        if (TrackEntry* from = entry->from.get()) {
            // The outgoing animation keeps playing while it fades.
            from->trackTime += delta;
            entry->mixTime += delta;
            // Once the mix has run its length the old entry is dropped, and Apply then gives the
            // new one full weight.
            if (entry->mixTime >= entry->mixDuration) entry->from.reset();
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton) {
    m_events.clear();
    m_eventTracks.clear();
    // Tracks are applied in index order, so a higher track writes over the lower ones where both
    // key the same value.
    for (auto& entry : tracks) {
        if (!entry) continue;
        if (TrackEntry* from = entry->from.get()) {
            // The outgoing side goes in at full weight and the incoming one is blended over it:
            // 0.1 into a mix of 0.4 gives the new animation a share of 0.25.
            Animation_Apply(*from->animation, skeleton, from->trackLast, from->trackTime, from->loop, nullptr, 1.0f);
            from->trackLast = from->trackTime;
        }
        const float mix = entry->from && entry->mixDuration > 0.0f
                              ? std::min(1.0f, std::max(0.0f, entry->mixTime / entry->mixDuration))
                              : 1.0f;
        Animation_Apply(*entry->animation, skeleton, entry->trackLast, entry->trackTime, entry->loop, &m_events, mix);
        // Only the added places take this track's number: two events from track 0 and one from
        // track 1 leave {0, 0, 1}.
        m_eventTracks.resize(m_events.size(), entry->track);
        entry->trackLast = entry->trackTime;
    }
    if (!listener) return;
    // Runs after all tracks are applied, so a listener may change tracks without disturbing that
    // loop. It must not call Apply on this state, which would clear the lists being walked.
    for (size_t i = 0; i < m_events.size(); ++i) {
        // The listener may clear tracks: look the entry up again each time.
        TrackEntry* entry = GetCurrent(m_eventTracks[i]);
        // Used when the track is empty by now, so the listener still learns which track the event
        // came from.
        TrackEntry stand;
        stand.track = m_eventTracks[i];
        listener(listenerContext, kListenerEvent, entry ? *entry : stand, &m_events[i]);
    }
}

}  // namespace skel
