// The skeleton JSON reader (3.x layout) over json-c. Every name the text
// refers to must exist and every count and index must fit; the first fault
// ends the read with its text in `error`.
#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/skeleton/Skeleton.h"

namespace skel {

namespace {

// With at most 65535 vertices the highest index is 65534, which fits a uint16_t. ReadVertices
// enforces the limit, and FloatArray derives its own length cap from it.
constexpr size_t kMaxVertices = 65535;  // indices are 16-bit

// Walks the parsed JSON tree once and appends to m_out as it goes. Names are resolved to indices
// against what m_out already holds, so the order of the sections matters. Methods return false
// after a fault, and callers pass that straight up; m_out is then left half filled for
// ReadSkeletonJson to discard. The reader borrows the atlas, the output and the error text, and
// all three must outlive it.
class Reader {
public:
    Reader(const Atlas& atlas, SkeletonData& out, std::string& error) : m_atlas(atlas), m_out(out), m_error(error) {}

    bool Read(json_object* root);

private:
    const Atlas& m_atlas;
    SkeletonData& m_out;
    std::string& m_error;

    bool Fail(const std::string& text) {
        // Only the first message is kept, so a caller that fails again on the way up can't hide
        // the cause. Returning false lets call sites write return Fail(...).
        if (m_error.empty()) m_error = text;
        return false;
    }
    // Records a feature that is skipped rather than rejected. The list is searched first, so a
    // feature met in many animations is named once.
    void Ignore(const char* what) {
        for (const std::string& s : m_out.ignored)
            if (s == what) return;
        m_out.ignored.emplace_back(what);
    }

    static json_object* Get(json_object* o, const char* key) {
        json_object* v = nullptr;
        // json-c represents a JSON null as a null pointer, so a key set to null looks the same as
        // a missing key and takes the fallback. A null or non-object o is accepted too, which lets
        // callers pass on list entries without checking them.
        return o && json_object_is_type(o, json_type_object) && json_object_object_get_ex(o, key, &v) ? v : nullptr;
    }
    // Needed because json_object_get_double also converts texts and booleans. With this test "12"
    // in quotes is a fault instead of 12.
    static bool IsNumber(json_object* v) {
        return v && (json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int));
    }
    bool Number(json_object* o, const char* key, float fallback, float& out) {
        json_object* v = Get(o, key);
        if (!v) {
            out = fallback;
            return true;
        }
        if (!IsNumber(v)) return Fail(std::string("\"") + key + "\" is not a number");
        const double d = json_object_get_double(v);
        // The limit lies well inside the range of float, so the narrowing below can't overflow to
        // infinity. The finite test comes first because a NaN would slip through a plain
        // comparison.
        if (!std::isfinite(d) || std::fabs(d) > 1e30) return Fail(std::string("\"") + key + "\" is out of range");
        out = static_cast<float>(d);
        return true;
    }
    bool Int(json_object* o, const char* key, int32_t fallback, int32_t& out) {
        float f = 0.0f;
        if (!Number(o, key, float(fallback), f)) return false;
        // 2147483520 is the largest float below 2^31. Anything above it would make the cast
        // undefined. The cast drops the fraction, so 2.9 reads as 2.
        if (f < -2147483648.0f || f > 2147483520.0f) return Fail(std::string("\"") + key + "\" is out of range");
        out = static_cast<int32_t>(f);
        return true;
    }
    bool Text(json_object* o, const char* key, const char* fallback, std::string& out) {
        json_object* v = Get(o, key);
        if (!v || json_object_is_type(v, json_type_null)) {
            // The fallback may be null, which means an empty text. Callers use that to tell a
            // missing name from a given one without a separate flag.
            out = fallback ? fallback : "";
            return true;
        }
        if (!json_object_is_type(v, json_type_string)) return Fail(std::string("\"") + key + "\" is not a text");
        // Taking the length from json-c keeps a text that contains a zero character whole.
        out.assign(json_object_get_string(v), size_t(json_object_get_string_len(v)));
        return true;
    }
    bool Bool(json_object* o, const char* key, bool fallback) {
        json_object* v = Get(o, key);
        return v ? json_object_get_boolean(v) != 0 : fallback;
    }
    // Reads two hex digits per channel, so "ff8000" gives 1, 128/255 and 0. Longer texts are
    // accepted and the surplus is ignored. Without alpha, out.a keeps the value the caller put
    // there. On a bad digit out is left untouched, since it is assigned only at the end.
    bool HexColour(const std::string& text, Colour& out, bool withAlpha) {
        const size_t need = withAlpha ? 8 : 6;
        if (text.size() < need) return Fail("bad colour \"" + text + "\"");
        float channels[4] = {1, 1, 1, 1};
        for (size_t c = 0; c < need / 2; ++c) {
            int32_t value = 0;
            for (size_t k = 0; k < 2; ++k) {
                const char ch = text[c * 2 + k];
                int32_t digit = -1;
                if (ch >= '0' && ch <= '9') digit = ch - '0';
                else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
                else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
                if (digit < 0) return Fail("bad colour \"" + text + "\"");
                value = value * 16 + digit;
            }
            channels[c] = float(value) / 255.0f;
        }
        out = Colour{channels[0], channels[1], channels[2], withAlpha ? channels[3] : out.a};
        return true;
    }
    bool ColourField(json_object* o, const char* key, Colour& out, bool withAlpha) {
        std::string text;
        if (!Text(o, key, nullptr, text)) return false;
        // A missing or empty field succeeds and leaves out as it was, so the caller's initial
        // colour serves as the default.
        return text.empty() || HexColour(text, out, withAlpha);
    }
    bool FloatArray(json_object* v, const char* what, std::vector<float>& out) {
        out.clear();
        // A missing list is an empty one, not a fault. Callers that need entries have to check the
        // size themselves.
        if (!v) return true;
        if (!json_object_is_type(v, json_type_array)) return Fail(std::string(what) + " is not a list");
        const size_t n = json_object_array_length(v);
        // Checked before reserve, so an oversized list is refused before memory is set aside for
        // it.
        if (n > kMaxVertices * 16) return Fail(std::string(what) + " is too long");
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            json_object* e = json_object_array_get_idx(v, i);
            if (!IsNumber(e)) return Fail(std::string(what) + " holds a non-number");
            const double d = json_object_get_double(e);
            if (!std::isfinite(d) || std::fabs(d) > 1e30) return Fail(std::string(what) + " holds a bad number");
            out.push_back(static_cast<float>(d));
        }
        return true;
    }

    bool ReadBones(json_object* list);
    bool ReadSlots(json_object* list);
    bool ReadSkins(json_object* skins);
    bool ReadSkin(const std::string& name, json_object* slotMap);
    bool ReadAttachment(Skin& skin, int32_t slot, const std::string& key, json_object* map);
    bool ReadVertices(json_object* map, int32_t vertexCount, Attachment& a);
    bool ReadEvents(json_object* map);
    bool ReadAnimation(const std::string& name, json_object* map);
    bool ReadCurve(json_object* key, Timeline& t);
    bool ReadBoneTimelines(json_object* bones, Animation& animation);
    bool ReadSlotTimelines(json_object* slots, Animation& animation);
    bool ReadDrawOrder(json_object* list, Animation& animation);
    bool ReadEventTimeline(json_object* list, Animation& animation);
    bool KeyList(json_object* v, const char* what, size_t& count) {
        if (!json_object_is_type(v, json_type_array)) return Fail(std::string(what) + " is not a list");
        count = json_object_array_length(v);
        return true;
    }
    // Has to run before ReadCurve for the same key, because ReadCurve takes the key's position
    // from times.size(). Equal times are allowed; only a step backwards is a fault. After success
    // times is not empty, which the callers rely on when they use times.back().
    bool KeyTime(json_object* key, Timeline& t) {
        float time = 0.0f;
        if (!Number(key, "time", 0.0f, time)) return false;
        if (time < 0.0f) return Fail("a key time is negative");
        if (!t.times.empty() && time < t.times.back()) return Fail("key times go backwards");
        t.times.push_back(time);
        return true;
    }
};

bool Reader::Read(json_object* root) {
    if (!root || !json_object_is_type(root, json_type_object)) return Fail("the skeleton is not a JSON object");
    // Bones come first because slots and weighted vertices refer to them. Slots must precede skins
    // and animations, and events must precede the event timelines. Moving a section ahead of one
    // it refers to would make its names unresolvable.
    if (!ReadBones(Get(root, "bones"))) return false;
    if (!ReadSlots(Get(root, "slots"))) return false;
    if (Get(root, "ik")) Ignore("IK constraints");
    if (Get(root, "transform")) Ignore("transform constraints");
    if (Get(root, "path")) Ignore("path constraints");
    if (!ReadEvents(Get(root, "events"))) return false;
    if (!ReadSkins(Get(root, "skins"))) return false;
    if (json_object* animations = Get(root, "animations")) {
        if (!json_object_is_type(animations, json_type_object)) return Fail("\"animations\" is not an object");
        // An empty animations object is fine. The loop stops at the first animation that fails.
        json_object_object_foreach(animations, name, map) {
            if (!ReadAnimation(name, map)) return false;
        }
    }
    return true;
}

bool Reader::ReadBones(json_object* list) {
    if (!list) return true;
    if (!json_object_is_type(list, json_type_array)) return Fail("\"bones\" is not a list");
    const size_t n = json_object_array_length(list);
    m_out.bones.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        json_object* map = json_object_array_get_idx(list, i);
        BoneData b;
        b.index = int32_t(i);
        std::string parent;
        if (!Text(map, "name", nullptr, b.name) || !Text(map, "parent", nullptr, parent)) return false;
        if (b.name.empty()) return Fail("a bone has no name");
        if (!parent.empty()) {
            // Only bones already appended can be found, so a parent's index is always lower than
            // its child's, and a forward reference or a cycle is a fault. Code that walks the
            // bones in list order therefore meets each parent before its children.
            b.parent = m_out.FindBone(parent);
            if (b.parent < 0) return Fail("Parent bone not found: " + parent);
        } else if (i != 0) {
            // Only the first bone may lack a parent, which leaves the skeleton with exactly one
            // root.
            return Fail("Bone without parent: " + b.name);
        }
        if (!Number(map, "length", 0, b.length) || !Number(map, "x", 0, b.x) || !Number(map, "y", 0, b.y) ||
            !Number(map, "rotation", 0, b.rotation) || !Number(map, "scaleX", 1, b.scaleX) ||
            !Number(map, "scaleY", 1, b.scaleY) || !Number(map, "shearX", 0, b.shearX) ||
            !Number(map, "shearY", 0, b.shearY))
            return false;
        m_out.bones.push_back(std::move(b));
    }
    return true;
}

bool Reader::ReadSlots(json_object* list) {
    if (!list) return true;
    if (!json_object_is_type(list, json_type_array)) return Fail("\"slots\" is not a list");
    const size_t n = json_object_array_length(list);
    for (size_t i = 0; i < n; ++i) {
        json_object* map = json_object_array_get_idx(list, i);
        SlotData s;
        s.index = int32_t(i);
        std::string bone, blend;
        if (!Text(map, "name", nullptr, s.name) || !Text(map, "bone", nullptr, bone) ||
            !Text(map, "attachment", nullptr, s.attachment) || !Text(map, "blend", "normal", blend))
            return false;
        // A slot without a bone fails here as well, since the missing name arrives as an empty
        // text that no bone can have.
        s.bone = m_out.FindBone(bone);
        if (s.bone < 0) return Fail("Slot bone not found: " + bone);
        if (!ColourField(map, "color", s.colour, true)) return false;
        std::string dark;
        if (!Text(map, "dark", nullptr, dark)) return false;
        // hasDark is set only when a dark colour is given and readable. It is how a slot without
        // one differs from a slot whose dark colour happens to be black.
        if (!dark.empty()) {
            if (!HexColour(dark, s.dark, false)) return false;
            s.hasDark = true;
        }
        // "normal" and any unknown name fall through and leave the blend that SlotData starts
        // with.
        if (blend == "additive") s.blend = Blend::Additive;
        else if (blend == "multiply") s.blend = Blend::Multiply;
        else if (blend == "screen") s.blend = Blend::Screen;
        m_out.slots.push_back(std::move(s));
    }
    return true;
}

bool Reader::ReadEvents(json_object* map) {
    if (!map) return true;
    if (!json_object_is_type(map, json_type_object)) return Fail("\"events\" is not an object");
    json_object_object_foreach(map, name, e) {
        EventData d;
        d.name = name;
        // These values become the defaults of each key that fires the event; ReadEventTimeline
        // falls back on them.
        if (!Int(e, "int", 0, d.intValue) || !Number(e, "float", 0, d.floatValue) ||
            !Text(e, "string", "", d.stringValue))
            return false;
        m_out.events.push_back(std::move(d));
    }
    return true;
}

bool Reader::ReadSkins(json_object* skins) {
    if (!skins) return true;
    // Both layouts end in ReadSkin. In the object layout the member name is the skin's name and
    // its value is the slot map directly.
    if (json_object_is_type(skins, json_type_array)) {
        // Newer layout: a list of {name, attachments}.
        const size_t n = json_object_array_length(skins);
        for (size_t i = 0; i < n; ++i) {
            json_object* map = json_object_array_get_idx(skins, i);
            std::string name;
            if (!Text(map, "name", nullptr, name)) return false;
            if (Get(map, "ik") || Get(map, "transform") || Get(map, "path")) Ignore("skin constraints");
            if (!ReadSkin(name, Get(map, "attachments"))) return false;
        }
        return true;
    }
    if (!json_object_is_type(skins, json_type_object)) return Fail("\"skins\" is not an object");
    json_object_object_foreach(skins, name, slotMap) {
        if (!ReadSkin(name, slotMap)) return false;
    }
    return true;
}

bool Reader::ReadSkin(const std::string& name, json_object* slotMap) {
    if (name.empty()) return Fail("a skin has no name");
    if (m_out.FindSkin(name)) return Fail("Skin given twice: " + name);
    // Each skin is allocated on its own, so the reference below and the defaultSkin pointer stay
    // valid when the list of skins grows.
    m_out.skins.push_back(std::make_unique<Skin>());
    Skin& skin = *m_out.skins.back();
    skin.name = name;
    if (name == "default") m_out.defaultSkin = &skin;
    // A skin without attachments is kept as an empty one, so it can still be found by name.
    if (!slotMap) return true;
    if (!json_object_is_type(slotMap, json_type_object)) return Fail("skin " + name + " is not an object");
    json_object_object_foreach(slotMap, slotName, attachments) {
        const int32_t slot = m_out.FindSlot(slotName);
        if (slot < 0) return Fail(std::string("Skin slot not found: ") + slotName);
        if (!json_object_is_type(attachments, json_type_object)) return Fail("skin attachments are not an object");
        json_object_object_foreach(attachments, key, map) {
            if (!ReadAttachment(skin, slot, key, map)) return false;
        }
    }
    return true;
}

// Fills a.vertices, and a.bones when weighted, with the caller's vertexCount deciding how many to
// expect. The length tells the layouts apart: two numbers per vertex means plain x, y pairs, and
// a.bones then stays empty. worldLength counts floats, not points, and is the buffer size that
// ComputeWorldVertices is given in the bounds and clipping code.
bool Reader::ReadVertices(json_object* map, int32_t vertexCount, Attachment& a) {
    std::vector<float> values;
    if (!FloatArray(Get(map, "vertices"), "vertices", values)) return false;
    if (vertexCount < 0 || size_t(vertexCount) > kMaxVertices) return Fail("bad vertex count");
    a.worldLength = vertexCount * 2;
    if (values.size() == size_t(vertexCount) * 2) {
        a.vertices = std::move(values);
        return true;
    }
    // Weighted: per vertex a bone count, then bone, x, y, weight per bone.
    const int32_t boneCount = int32_t(m_out.bones.size());
    size_t i = 0;
    for (int32_t v = 0; v < vertexCount; ++v) {
        if (i >= values.size()) return Fail("weighted vertices end early");
        // For one vertex on two bones the list reads 2, bone, x, y, weight, bone, x, y, weight.
        // That puts 2 and both bone indices into a.bones and six floats into a.vertices, so the
        // two lists have to be walked in step.
        const float countValue = values[i++];
        // The numbers were read as floats, so each count and index must be shown to be whole and
        // in range before the cast. A count may equal boneCount; an index may not.
        if (countValue < 0.0f || countValue > float(boneCount) || countValue != std::floor(countValue))
            return Fail("bad bone count in weighted vertices");
        const int32_t n = int32_t(countValue);
        a.bones.push_back(n);
        for (int32_t k = 0; k < n; ++k) {
            if (i + 4 > values.size()) return Fail("weighted vertices end early");
            const float bone = values[i];
            if (bone < 0.0f || bone >= float(boneCount) || bone != std::floor(bone))
                return Fail("bad bone index in weighted vertices");
            a.bones.push_back(int32_t(bone));
            a.vertices.push_back(values[i + 1]);
            a.vertices.push_back(values[i + 2]);
            a.vertices.push_back(values[i + 3]);
            i += 4;
        }
    }
    // Leftover numbers mean that the list and the vertex count disagree, so the vertices read so
    // far can't be relied on.
    if (i != values.size()) return Fail("weighted vertices are longer than their count");
    return true;
}

bool Reader::ReadAttachment(Skin& skin, int32_t slot, const std::string& key, json_object* map) {
    std::string name, type;
    // Three names are in play: key is what the skin files the attachment under, name defaults to
    // key, and path, which is looked up in the atlas, defaults to name.
    if (!Text(map, "name", key.c_str(), name) || !Text(map, "type", "region", type)) return false;
    auto a = std::make_unique<Attachment>();
    a->name = name;
    if (!Text(map, "path", name.c_str(), a->path)) return false;
    if (type == "region") {
        a->type = AttachmentType::Region;
        if (!Number(map, "x", 0, a->x) || !Number(map, "y", 0, a->y) || !Number(map, "scaleX", 1, a->scaleX) ||
            !Number(map, "scaleY", 1, a->scaleY) || !Number(map, "rotation", 0, a->rotation) ||
            !Number(map, "width", 32, a->width) || !Number(map, "height", 32, a->height) ||
            !ColourField(map, "color", a->colour, true))
            return false;
        const AtlasRegion* region = m_atlas.FindRegion(a->path);
        if (!region) return Fail("Region not found in atlas: " + a->path + " (region attachment: " + name + ")");
        a->SetRegion(*region, m_atlas.pages[size_t(region->page)].texture);
        a->UpdateOffset();
    } else if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
        a->type = AttachmentType::Mesh;
        if (!ColourField(map, "color", a->colour, true)) return false;
        if (!FloatArray(Get(map, "uvs"), "uvs", a->regionUVs)) return false;
        if (a->regionUVs.size() % 2 != 0) return Fail("mesh uvs are not pairs");
        const int32_t vertexCount = int32_t(a->regionUVs.size() / 2);
        // Has to come before the triangles: it rejects more than 65535 vertices, which is what
        // makes the uint16_t cast of the indices below lossless.
        if (!ReadVertices(map, vertexCount, *a)) return false;
        std::vector<float> triangles;
        if (!FloatArray(Get(map, "triangles"), "triangles", triangles)) return false;
        if (triangles.size() % 3 != 0) return Fail("mesh triangles are not triples");
        for (float t : triangles) {
            // A NaN can't reach this test because FloatArray refuses it. The highest index let
            // through is vertexCount - 1.
            if (t < 0.0f || t >= float(vertexCount) || t != std::floor(t))
                return Fail("mesh triangle index out of range in " + name);
            a->triangles.push_back(uint16_t(t));
        }
        const AtlasRegion* region = m_atlas.FindRegion(a->path);
        if (!region) return Fail("Region not found in atlas: " + a->path + " (mesh attachment: " + name + ")");
        a->SetRegion(*region, m_atlas.pages[size_t(region->page)].texture);
    } else if (type == "boundingbox") {
        a->type = AttachmentType::BoundingBox;
        int32_t vertexCount = 0;
        if (!Int(map, "vertexCount", 0, vertexCount) || !ReadVertices(map, vertexCount, *a)) return false;
    } else if (type == "clipping") {
        a->type = AttachmentType::Clipping;
        int32_t vertexCount = 0;
        std::string end;
        if (!Int(map, "vertexCount", 0, vertexCount) || !ReadVertices(map, vertexCount, *a) ||
            !Text(map, "end", nullptr, end))
            return false;
        // -1 stands for no end slot. SkeletonClipping takes the value over in Start, and EndAfter
        // then never ends the clip by slot.
        a->endSlot = end.empty() ? -1 : m_out.FindSlot(end);
        if (!end.empty() && a->endSlot < 0) return Fail("Clipping end slot not found: " + end);
    } else if (type == "linkedmesh") {
        Ignore("linked meshes");
        // Success without skin.Add: the attachment is dropped, the rest of the skin loads, and the
        // skipped feature is noted in ignored. An unknown type, by contrast, ends the read.
        return true;
    } else if (type == "path") {
        Ignore("path attachments");
        return true;
    } else if (type == "point") {
        Ignore("point attachments");
        return true;
    } else {
        return Fail("Unknown attachment type: " + type);
    }
    skin.Add(slot, key, std::move(a));
    return true;
}

// Appends one entry to t.curves for the key that KeyTime has just added. A missing curve, or any
// text other than "stepped", means linear.
bool Reader::ReadCurve(json_object* key, Timeline& t) {
    json_object* curve = Get(key, "curve");
    float c[4] = {0, 0, 1, 1};
    bool bezier = false;
    if (!curve) {
        t.curves.push_back(kCurveLinear);
    } else if (json_object_is_type(curve, json_type_string)) {
        t.curves.push_back(std::strcmp(json_object_get_string(curve), "stepped") == 0 ? kCurveStepped : kCurveLinear);
    } else if (json_object_is_type(curve, json_type_array)) {
        std::vector<float> values;
        if (!FloatArray(curve, "curve", values)) return false;
        if (values.size() < 4) return Fail("a curve needs four numbers");
        // Only the first four numbers are used, as x1, y1, x2, y2 of the two control points.
        std::copy(values.begin(), values.begin() + 4, c);
        bezier = true;
    } else if (IsNumber(curve)) {
        // The newer layout: curve, c2, c3, c4.
        if (!Number(key, "curve", 0, c[0]) || !Number(key, "c2", 0, c[1]) || !Number(key, "c3", 1, c[2]) ||
            !Number(key, "c4", 1, c[3]))
            return false;
        bezier = true;
    } else {
        return Fail("bad curve");
    }
    // Each key gets a block of kBezierSamples x, y pairs, zeroed unless it is a Bezier key. That
    // wastes some room but lets a key's block be found from its index alone. The resize must come
    // before out is taken, since it may move the buffer.
    t.curveSamples.resize(t.times.size() * kBezierSamples * 2, 0.0f);
    if (bezier) {
        t.curves.push_back(kCurveBezier);
        float* out = &t.curveSamples[(t.times.size() - 1) * kBezierSamples * 2];
        // With both control x values in 0..1 the curve's x never runs backwards, so each moment
        // between two keys has a single y. The y values are not clamped and may overshoot.
        const float x1 = std::clamp(c[0], 0.0f, 1.0f), x2 = std::clamp(c[2], 0.0f, 1.0f);
        for (int32_t i = 0; i < kBezierSamples; ++i) {
            // Sampling starts after the curve's start at (0,0) and ends exactly on (1,1), since s
            // = 1 leaves only b3. At s = 0.5 the weights are 0.375, 0.375 and 0.125, so control
            // values 0,0,1,1 give the point (0.5, 0.5).
            const float s = float(i + 1) / float(kBezierSamples), u = 1.0f - s;
            const float b1 = 3 * u * u * s, b2 = 3 * u * s * s, b3 = s * s * s;
            out[i * 2] = b1 * x1 + b2 * x2 + b3;
            out[i * 2 + 1] = b1 * c[1] + b2 * c[3] + b3;
        }
    }
    return true;
}

bool Reader::ReadBoneTimelines(json_object* bones, Animation& animation) {
    if (!json_object_is_type(bones, json_type_object)) return Fail("animation bones are not an object");
    json_object_object_foreach(bones, boneName, timelines) {
        const int32_t bone = m_out.FindBone(boneName);
        if (bone < 0) return Fail(std::string("Bone not found: ") + boneName);
        if (!json_object_is_type(timelines, json_type_object)) return Fail("bone timelines are not an object");
        json_object_object_foreach(timelines, kind, keys) {
            Timeline t;
            t.target = bone;
            // stride is the number of floats per key in t.values. Two suits translate, scale and
            // shear; rotate lowers it to one and reads "angle" instead of "x".
            t.stride = 2;
            const char* xName = "x";
            const char* yName = "y";
            float fallback = 0.0f;
            if (std::strcmp(kind, "rotate") == 0) {
                t.type = TimelineType::Rotate;
                t.stride = 1;
                xName = "angle";
            } else if (std::strcmp(kind, "translate") == 0) {
                t.type = TimelineType::Translate;
            } else if (std::strcmp(kind, "scale") == 0) {
                t.type = TimelineType::Scale;
                // A scale left out of a key means unscaled, so its default is 1 where the other
                // kinds use 0.
                fallback = 1.0f;
            } else if (std::strcmp(kind, "shear") == 0) {
                t.type = TimelineType::Shear;
            } else {
                return Fail(std::string("Invalid timeline type for a bone: ") + kind);
            }
            size_t n = 0;
            if (!KeyList(keys, "bone keys", n)) return false;
            for (size_t i = 0; i < n; ++i) {
                json_object* key = json_object_array_get_idx(keys, i);
                float vx = 0, vy = 0;
                // The order within this condition counts: KeyTime first, then the values, then
                // ReadCurve, which needs the new time in place.
                if (!KeyTime(key, t) || !Number(key, xName, fallback, vx) || !Number(key, yName, fallback, vy) ||
                    !ReadCurve(key, t))
                    return false;
                t.values.push_back(vx);
                if (t.stride == 2) t.values.push_back(vy);
            }
            // An empty key list produces no timeline. Besides being useless, it would make
            // times.back() below undefined.
            if (n == 0) continue;
            animation.duration = std::max(animation.duration, t.times.back());
            animation.timelines.push_back(std::move(t));
        }
    }
    return true;
}

bool Reader::ReadSlotTimelines(json_object* slots, Animation& animation) {
    if (!json_object_is_type(slots, json_type_object)) return Fail("animation slots are not an object");
    json_object_object_foreach(slots, slotName, timelines) {
        const int32_t slot = m_out.FindSlot(slotName);
        if (slot < 0) return Fail(std::string("Slot not found: ") + slotName);
        if (!json_object_is_type(timelines, json_type_object)) return Fail("slot timelines are not an object");
        json_object_object_foreach(timelines, kind, keys) {
            Timeline t;
            t.target = slot;
            size_t n = 0;
            if (!KeyList(keys, "slot keys", n)) return false;
            for (size_t i = 0; i < n; ++i) {
                json_object* key = json_object_array_get_idx(keys, i);
                if (!KeyTime(key, t)) return false;
                if (std::strcmp(kind, "attachment") == 0) {
                    t.type = TimelineType::Attachment;
                    std::string name;
                    if (!Text(key, "name", nullptr, name)) return false;
                    // A missing or null name is stored as an empty text, so names keeps one entry
                    // per key. Attachment changes can't be blended, hence the stepped curve.
                    t.names.push_back(std::move(name));
                    t.curves.push_back(kCurveStepped);
                } else if (std::strcmp(kind, "color") == 0) {
                    t.type = TimelineType::Colour;
                    t.stride = 4;
                    Colour c;
                    if (!ColourField(key, "color", c, true) || !ReadCurve(key, t)) return false;
                    t.values.insert(t.values.end(), {c.r, c.g, c.b, c.a});
                } else if (std::strcmp(kind, "twoColor") == 0) {
                    t.type = TimelineType::TwoColour;
                    t.stride = 7;
                    // Black is the dark colour of a key that gives none. Its alpha is never
                    // stored, which is why the stride is 7: four floats of light and three of
                    // dark.
                    Colour light, dark{0, 0, 0, 1};
                    std::string darkText;
                    if (!ColourField(key, "light", light, true) || !Text(key, "dark", nullptr, darkText) ||
                        (!darkText.empty() && !HexColour(darkText, dark, false)) || !ReadCurve(key, t))
                        return false;
                    t.values.insert(t.values.end(), {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b});
                } else {
                    return Fail(std::string("Invalid timeline type for a slot: ") + kind);
                }
            }
            if (n == 0) continue;
            animation.duration = std::max(animation.duration, t.times.back());
            animation.timelines.push_back(std::move(t));
        }
    }
    return true;
}

// Turns sparse offsets into a full order per key, where order[place] is a slot index. With four
// slots and slot 0 moved by +2, order[2] becomes 0, slots 1, 2 and 3 are unchanged, and the result
// is 1, 2, 0, 3.
bool Reader::ReadDrawOrder(json_object* list, Animation& animation) {
    Timeline t;
    t.type = TimelineType::DrawOrder;
    size_t n = 0;
    if (!KeyList(list, "draw order", n)) return false;
    const int32_t slotCount = int32_t(m_out.slots.size());
    for (size_t i = 0; i < n; ++i) {
        json_object* key = json_object_array_get_idx(list, i);
        if (!KeyTime(key, t)) return false;
        t.curves.push_back(kCurveStepped);
        std::vector<int32_t> order;
        json_object* offsets = Get(key, "offsets");
        if (offsets) {
            size_t m = 0;
            if (!KeyList(offsets, "draw order offsets", m)) return false;
            // -1 marks a free place, both for the collision test and for the filling pass below.
            order.assign(size_t(slotCount), -1);
            std::vector<int32_t> unchanged;
            unchanged.reserve(size_t(slotCount));
            int32_t original = 0;
            for (size_t k = 0; k < m; ++k) {
                json_object* entry = json_object_array_get_idx(offsets, k);
                std::string slotName;
                int32_t offset = 0;
                if (!Text(entry, "slot", nullptr, slotName) || !Int(entry, "offset", 0, offset)) return false;
                const int32_t slot = m_out.FindSlot(slotName);
                if (slot < 0) return Fail("Slot not found: " + slotName);
                // Entries must name slots in rising order, each at most once. Otherwise the loop
                // below, which stops only on equality, would start beyond slot and run on past it.
                if (slot < original) return Fail("draw order offsets are out of order");
                while (original != slot) unchanged.push_back(original++);
                // Computed in 64 bits because a large offset from the text could overflow 32.
                const int64_t place = int64_t(original) + offset;
                if (place < 0 || place >= slotCount || order[size_t(place)] != -1)
                    return Fail("draw order offset out of range");
                order[size_t(place)] = original++;
            }
            while (original < slotCount) unchanged.push_back(original++);
            // Fills the free places from the back while taking unchanged slots from the back, so
            // the slots that did not move keep their relative order.
            for (int32_t k = slotCount - 1; k >= 0; --k)
                if (order[size_t(k)] == -1) {
                    if (unchanged.empty()) return Fail("draw order offset out of range");
                    order[size_t(k)] = unchanged.back();
                    unchanged.pop_back();
                }
        }
        // A key without offsets stores an empty order, which keeps orders and times the same
        // length.
        t.orders.push_back(std::move(order));
    }
    if (n == 0) return true;
    animation.duration = std::max(animation.duration, t.times.back());
    animation.timelines.push_back(std::move(t));
    return true;
}

bool Reader::ReadEventTimeline(json_object* list, Animation& animation) {
    Timeline t;
    t.type = TimelineType::Event;
    size_t n = 0;
    if (!KeyList(list, "events", n)) return false;
    for (size_t i = 0; i < n; ++i) {
        json_object* key = json_object_array_get_idx(list, i);
        if (!KeyTime(key, t)) return false;
        t.curves.push_back(kCurveStepped);
        std::string name;
        if (!Text(key, "name", nullptr, name)) return false;
        // The event keeps this pointer, so m_out.events must not be changed once animations are
        // being read. Read finishes the events before it starts on them.
        const EventData* data = m_out.FindEvent(name);
        if (!data) return Fail("Event not found: " + name);
        Event e;
        e.data = data;
        e.time = t.times.back();
        // Each value a key leaves out comes from the event's own definition.
        if (!Int(key, "int", data->intValue, e.intValue) || !Number(key, "float", data->floatValue, e.floatValue))
            return false;
        // The text has no such fallback copied in: hasString stays unset, and the definition
        // remains reachable through data.
        if (json_object* s = Get(key, "string"); s && json_object_is_type(s, json_type_string)) {
            e.stringValue = json_object_get_string(s);
            e.hasString = true;
        }
        t.events.push_back(std::move(e));
    }
    if (n == 0) return true;
    animation.duration = std::max(animation.duration, t.times.back());
    animation.timelines.push_back(std::move(t));
    return true;
}

bool Reader::ReadAnimation(const std::string& name, json_object* map) {
    if (!json_object_is_type(map, json_type_object)) return Fail("animation " + name + " is not an object");
    // Built locally and moved into m_out only when each part has been read. Its duration grows to
    // the latest key time among its timelines; the timeline readers raise it themselves.
    Animation animation;
    animation.name = name;
    if (json_object* bones = Get(map, "bones"); bones && !ReadBoneTimelines(bones, animation)) return false;
    if (json_object* slots = Get(map, "slots"); slots && !ReadSlotTimelines(slots, animation)) return false;
    json_object* order = Get(map, "drawOrder");
    // Both spellings are accepted, with "drawOrder" preferred when both are present.
    if (!order) order = Get(map, "draworder");
    if (order && !ReadDrawOrder(order, animation)) return false;
    if (json_object* events = Get(map, "events"); events && !ReadEventTimeline(events, animation)) return false;
    if (Get(map, "ik")) Ignore("IK constraints");
    if (Get(map, "transform")) Ignore("transform constraints");
    if (Get(map, "paths") || Get(map, "path")) Ignore("path constraints");
    if (Get(map, "deform") || Get(map, "ffd")) Ignore("deform timelines");
    m_out.animations.push_back(std::move(animation));
    return true;
}

}  // namespace

// On success out holds the whole skeleton and error is empty. On failure out is reset to an empty
// skeleton and error holds the reason. Whatever out held before is lost either way.
bool ReadSkeletonJson(const char* text, size_t length, const Atlas& atlas, SkeletonData& out, std::string& error) {
    error.clear();
    // The reader appends to out and looks names up in it, so old bones, slots or skins would mix
    // with the new ones.
    out = SkeletonData{};
    // json-c takes the length as an int, hence the upper limit. The text need not end in a zero,
    // since the length is passed along.
    if (!text || length > size_t(INT32_MAX)) {
        error = "no skeleton text";
        return false;
    }
    json_tokener* tokener = json_tokener_new();
    if (!tokener) {
        error = "out of memory";
        return false;
    }
    json_object* root = json_tokener_parse_ex(tokener, text, int(length));
    // The state has to be fetched before the tokener is freed. Text that breaks off midway leaves
    // root null and a state other than success, so it is reported as invalid JSON too.
    const json_tokener_error state = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    if (!root || state != json_tokener_success) {
        if (root) json_object_put(root);
        error = std::string("Invalid JSON: ") + json_tokener_error_desc(state);
        return false;
    }
    Reader reader(atlas, out, error);
    const bool ok = reader.Read(root);
    // Frees the whole tree, including the strings json-c handed out. The reader must therefore
    // copy each text it keeps and never store a pointer into the tree.
    json_object_put(root);
    if (!ok) out = SkeletonData{};
    return ok;
}

}  // namespace skel
