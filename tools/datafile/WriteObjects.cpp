// The OBJT writer.
#include "tools/datafile/WriteObjects.h"

#include <algorithm>

// Turns object descriptions into a list of records, each reached through an offset. Names are
// declared in a pass of their own, which has to run before writing, because parents and collision
// events look objects up by name and may point at one later in the list. A record is a run of
// fixed fields, physics fields chosen by format version, then a nested table of event types,
// events and action lists. Offset slots are reserved first and patched once the position of their
// target is reached.
void DeclareObjects(DataWriter& w, const std::vector<ObjectDesc>& objects) {
    for (size_t i = 0; i < objects.size(); ++i) {
        const ObjectDesc& o = objects[i];
        // With two objects of one name, references take the first.
        if (!o.absent && !w.HasIndex("object", o.name)) w.DeclareIndex("object", o.name, int32_t(i));
    }
}

void WriteActionList(ChunkWriter& c, int32_t codeIndex) {
    if (codeIndex < 0) {
        c.U32(0);
        return;
    }
    const uint32_t slot = c.BeginList(1);
    // The single record directly follows its own offset slot, so the current position is where it
    // starts.
    c.PatchOffset(slot, c.Here());
    // The runner reads only the code index; the words before it are left 0.
    c.Zeros(32);
    c.I32(codeIndex);
}

namespace {

void WriteObject(DataWriter& w, ChunkWriter& c, const ObjectDesc& o, uint8_t v) {
    c.String(o.name);
    uint32_t sprite = static_cast<uint32_t>(o.sprite.Resolve(w, "sprite"));
    if (o.spriteMark) {
        // An index of -1 is 0xFFFFFFFF here and is refused, as is any value using the top four
        // bits; sprite 5 passes and becomes 0x80000005.
        if (sprite & 0xF0000000u) w.Error("object %s: the sprite mark needs a sprite index", o.name.c_str());
        sprite |= 0x80000000u;
    }
    c.U32(sprite);
    c.Bool32(o.visible);
    c.Bool32(o.solid);
    c.I32(o.depth);
    c.Bool32(o.persistent);
    c.I32(o.parent.Resolve(w, "object"));
    c.I32(o.mask.Resolve(w, "sprite"));
    if (v >= 6) {
        c.Bool32(o.usesPhysics);
        c.Bool32(o.isSensor);
        c.I32(o.shapeKind);
        c.F32(o.density);
        c.F32(o.restitution);
        c.I32(o.collisionGroup);
        c.F32(o.linearDamping);
        c.F32(o.angularDamping);
        // The point count goes before the version 9 fields, while the points themselves go after
        // them.
        c.I32(static_cast<int32_t>(o.shapePoints.size()));
        if (v >= 9) {
            c.F32(o.friction);
            c.Bool32(o.awake);
            c.Bool32(o.kinematic);
        }
        for (const auto& p : o.shapePoints) {
            c.F32(p.first);
            c.F32(p.second);
        }
    } else if (o.usesPhysics || !o.shapePoints.empty()) {
        w.Error("object %s: format version %u has no physics fields", o.name.c_str(), unsigned(v));
    }

    // Event table: one list per event type up to the highest type used.
    int32_t typeCount = 0;
    for (const ObjectEventDesc& e : o.events) {
        if (e.type < 0) w.Error("object %s: event type %d is negative", o.name.c_str(), e.type);
        // One event of type 4 gives a count of 5: lists 0 to 3 are still written, each with no
        // events.
        typeCount = std::max(typeCount, e.type + 1);
    }
    const uint32_t types = c.BeginList(uint32_t(typeCount));
    for (int32_t t = 0; t < typeCount; ++t) {
        std::vector<const ObjectEventDesc*> ofType;
        for (const ObjectEventDesc& e : o.events)
            if (e.type == t) ofType.push_back(&e);
        c.PatchOffset(types + 4 * uint32_t(t), c.Here());
        const uint32_t slots = c.BeginList(uint32_t(ofType.size()));
        for (size_t k = 0; k < ofType.size(); ++k) {
            const ObjectEventDesc& e = *ofType[k];
            c.PatchOffset(slots + 4 * uint32_t(k), c.Here());
            c.I32(e.other.empty() ? e.subtype : w.IndexOf("object", e.other));
            WriteActionList(c, e.code.Resolve(w, "code"));
        }
    }
}

}  // namespace

void WriteObjects(DataWriter& w, ChunkWriter& c, const std::vector<ObjectDesc>& objects, uint8_t formatVersion) {
    const uint32_t slots = c.BeginList(uint32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        // An absent object writes no record but keeps its slot, so the indices declared for later
        // objects still match.
        if (objects[i].absent) continue;
        c.PatchOffset(slots + 4 * uint32_t(i), c.Here());
        WriteObject(w, c, objects[i], formatVersion);
    }
}
