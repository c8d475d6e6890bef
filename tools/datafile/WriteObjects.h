// Writer section for the OBJT chunk: object definitions with their events,
// parents and physics settings, laid out as the loader reads them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/datafile/DataWriter.h"

// A reference to another resource: by name (a declared index of its kind) or,
// when the name is empty, by the raw index as it stands (-1: none).
struct ResourceRef {
    std::string name;
    int32_t index = -1;

    ResourceRef() = default;
    ResourceRef(const char* n) : name(n) {}  // NOLINT: names are the usual form
    ResourceRef(std::string n) : name(std::move(n)) {}  // NOLINT
    static ResourceRef Index(int32_t i) {
        ResourceRef r;
        r.index = i;
        return r;
    }
    int32_t Resolve(DataWriter& w, const char* kind) const { return name.empty() ? index : w.IndexOf(kind, name); }
};

// A reference to game code: a compiled function's name (kind "code") or a raw
// code index; -1 and no name is no code.
using CodeRef = ResourceRef;

struct ObjectEventDesc {
    int32_t type = 0;
    int32_t subtype = 0;
    // Collision events (type 4): the other object by name; overrides subtype.
    std::string other;
    // No code: the event is written without actions.
    CodeRef code;
};

struct ObjectDesc {
    std::string name;
    bool absent = false;  // an empty slot in the list
    ResourceRef sprite;   // kind "sprite"
    bool spriteMark = false;  // sets the mark bit (31) of the sprite field
    bool visible = true, solid = false, persistent = false;
    int32_t depth = 0;
    ResourceRef parent;   // kind "object"
    ResourceRef mask;     // kind "sprite"
    // Physics (format version 6 and above; friction, awake, kinematic and the
    // points from version 9).
    bool usesPhysics = false, isSensor = false;
    int32_t shapeKind = 0;
    float density = 0.5f, restitution = 0.1f;
    int32_t collisionGroup = 0;
    float linearDamping = 0.1f, angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true, kinematic = false;
    std::vector<std::pair<float, float>> shapePoints;
    std::vector<ObjectEventDesc> events;
};

// Declares the object names (kind "object") under their list positions.
void DeclareObjects(DataWriter& w, const std::vector<ObjectDesc>& objects);
// Writes the OBJT chunk data for a file of that format version.
void WriteObjects(DataWriter& w, ChunkWriter& c, const std::vector<ObjectDesc>& objects, uint8_t formatVersion);

// An event's action list: u32 count, then the offsets of the action records,
// each with its code index at +32. A code index below 0 writes no actions.
// Shared with the time-line section.
void WriteActionList(ChunkWriter& c, int32_t codeIndex);
