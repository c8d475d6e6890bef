// Instance copy, save and load, and the save buffer over a byte stream.
#include "engine/object/InstanceSave.h"

#include <cstdio>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/VariableNames.h"
#include "engine/io/ByteStream.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"

namespace {

// One buffer shared by all loads. LoadFromBuffer empties it at the start, Fail fills it, and
// longer messages are cut to 159 characters. InstanceSave_LastError returns a pointer to it, so
// the text changes with the next load.
char s_lastError[160] = "";

// Flag bits a loaded or copied record never overwrites: the layer and the
// spatial index set them when they really hold the instance.
constexpr uint32_t kPlacementFlags = kInstanceOnLayer | kInstanceInSpatialIndex;

// The plain float fields in record order.
float CInstance::* const kImageFields[6] = {&CInstance::image_index,  &CInstance::image_speed,
                                            &CInstance::image_xscale, &CInstance::image_yscale,
                                            &CInstance::image_angle,  &CInstance::image_alpha};
// This order is part of the record format. Saving, loading and the names in ReadFixedPart all
// index by it, so a reordered or inserted field must change in each of them and makes existing
// records read wrongly.
float CInstance::* const kMotionFields[13] = {
    &CInstance::x,         &CInstance::y,        &CInstance::xstart,   &CInstance::ystart,
    &CInstance::xprevious, &CInstance::yprevious, &CInstance::direction, &CInstance::speed,
    &CInstance::friction,  &CInstance::gravity_direction, &CInstance::gravity, &CInstance::hspeed,
    &CInstance::vspeed};

float ClampUnit(float v) {
    // NaN lands on 0: a path position must be a place on the path.
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// The fixed part of a record, read whole before any of it is applied.
struct SavedInstance {
    int32_t id;
    // Kept as saved; LoadFromBuffer decides which bits are applied.
    uint32_t flags;
    int32_t objectIndex;
    int32_t spriteIndex;
    float image[6];
    uint32_t blend;
    int32_t maskIndex;
    float depth;
    float motion[13];
    int32_t bboxLeft, bboxRight, bboxTop, bboxBottom;
    // Stored a second time beside the same bit in flags; on loading, this field decides.
    int32_t persistent;
    int32_t alarms[kInstanceAlarmCount];
    // Tells whether the path and time-line fields up to timelineSpeed are in the record. When it
    // is 0 they are not read and keep the zeros LoadFromBuffer starts them with.
    int32_t hasPathRecord;
    int32_t pathIndex;
    float pathPosition, pathPositionPrevious, pathSpeed, pathScale, pathOrientation;
    int32_t pathEndAction;
    float pathOriginX, pathOriginY;
    int32_t timelineIndex;
    float timelinePositionPrevious, timelinePosition, timelineSpeed;
    int32_t layerId;
};

// Reads typed values, remembering the first field that was missing.
class RecordReader {
public:
    explicit RecordReader(InstanceSaveBuffer& buffer) : m_buffer(buffer) {}

    // After the first miss each further read does nothing, so a long run of reads needs just one
    // check at its end and the reported name is that of the first field that failed.
    void S32(int32_t& v, const char* field) {
        if (!m_missing && !m_buffer.ReadS32(v)) m_missing = field;
    }
    void U32(uint32_t& v, const char* field) {
        if (!m_missing && !m_buffer.ReadU32(v)) m_missing = field;
    }
    void F32(float& v, const char* field) {
        if (!m_missing && !m_buffer.ReadF32(v)) m_missing = field;
    }
    const char* Missing() const { return m_missing; }

private:
    // Only a reference, so the buffer has to outlive the reader.
    InstanceSaveBuffer& m_buffer;
    const char* m_missing = nullptr;
};

// Returns false so that callers can report and leave in one statement. A format without a %d
// simply ignores the number, which is why the messages about short records pass 0.
bool Fail(const char* format, const char* field, int32_t number) {
    std::snprintf(s_lastError, sizeof s_lastError, format, field, number);
    Console_Debug()->Output("%s\n", s_lastError);
    return false;
}

// Must read in exactly the order SaveToBuffer writes. Nothing but r is written, so a failure here
// cannot disturb the instance.
bool ReadFixedPart(InstanceSaveBuffer& buffer, SavedInstance& r) {
    static const char* const kImageNames[6] = {"image_index", "image_speed", "image_xscale",
                                               "image_yscale", "image_angle", "image_alpha"};
    static const char* const kMotionNames[13] = {"x",        "y",     "xstart",   "ystart",
                                                 "xprevious", "yprevious", "direction", "speed",
                                                 "friction", "gravity_direction", "gravity", "hspeed",
                                                 "vspeed"};
    RecordReader in(buffer);
    in.S32(r.id, "id");
    in.U32(r.flags, "flags");
    in.S32(r.objectIndex, "object index");
    in.S32(r.spriteIndex, "sprite_index");
    for (int i = 0; i < 6; ++i) in.F32(r.image[i], kImageNames[i]);
    in.U32(r.blend, "image_blend");
    in.S32(r.maskIndex, "mask_index");
    in.F32(r.depth, "depth");
    for (int i = 0; i < 13; ++i) in.F32(r.motion[i], kMotionNames[i]);
    in.S32(r.bboxLeft, "bounding box");
    in.S32(r.bboxRight, "bounding box");
    in.S32(r.bboxTop, "bounding box");
    in.S32(r.bboxBottom, "bounding box");
    in.S32(r.persistent, "persistent flag");
    for (int32_t& alarm : r.alarms) in.S32(alarm, "alarms");
    in.S32(r.hasPathRecord, "path record flag");
    // Checked before the flag is used: on a record cut short the flag would still be 0 and would
    // look like an instance without a path.
    if (in.Missing()) return Fail("Instance record ends early (at the %s)", in.Missing(), 0);
    // Any value but 0 or 1 means the data is damaged or out of step, and reading on would assign
    // bytes to the wrong fields.
    if (r.hasPathRecord != 0 && r.hasPathRecord != 1)
        return Fail("Instance record has an invalid %s (%d)", "path record flag", r.hasPathRecord);
    if (r.hasPathRecord) {
        in.S32(r.pathIndex, "path index");
        in.F32(r.pathPosition, "path position");
        in.F32(r.pathPositionPrevious, "previous path position");
        in.F32(r.pathSpeed, "path speed");
        in.F32(r.pathScale, "path scale");
        in.F32(r.pathOrientation, "path orientation");
        in.S32(r.pathEndAction, "path end action");
        in.F32(r.pathOriginX, "path origin");
        in.F32(r.pathOriginY, "path origin");
        in.S32(r.timelineIndex, "time-line index");
        in.F32(r.timelinePositionPrevious, "previous time-line position");
        in.F32(r.timelinePosition, "time-line position");
        in.F32(r.timelineSpeed, "time-line speed");
    }
    // The layer id follows the optional block, so it has no fixed offset in the record.
    in.S32(r.layerId, "layer id");
    if (in.Missing()) return Fail("Instance record ends early (at the %s)", in.Missing(), 0);
    return true;
}

// Frees the first n values of a block of loaded values, and the block.
void FreeValues(ScriptValue* values, int32_t n) {
    // A null block is allowed. Each of the n values must be initialised, since Free is called on
    // every one.
    if (!values) return;
    for (int32_t i = 0; i < n; ++i) values[i].Free();
    MM_FREE(values);
}

}  // namespace

const char* InstanceSave_LastError() { return s_lastError; }

// ---------------------------------------------------------------------------
// Save buffer over a byte stream

ByteStreamSaveBuffer::ByteStreamSaveBuffer(ByteStream& stream, int64_t dataEnd)
    : m_stream(stream), m_end(dataEnd < 0 ? stream.GetSize() : dataEnd) {}

// The write functions return nothing, so a short write is recorded in m_writesOk, and no later
// write sets it back to true.
void ByteStreamSaveBuffer::WriteBytes(const void* bytes, int64_t n) {
    if (m_stream.Write(bytes, n) != n) {
        m_writesOk = false;
        return;
    }
    // The readable end grows with what is written, but writing over earlier bytes does not shrink
    // it.
    if (m_stream.GetPosition() > m_end) m_end = m_stream.GetPosition();
}

// Reads only up to m_end, which may lie before the end of the stream. The test subtracts instead
// of adding n to the position, so a huge n cannot overflow it. A refused request leaves the stream
// position unchanged.
bool ByteStreamSaveBuffer::ReadBytes(void* bytes, int64_t n) {
    const int64_t position = m_stream.GetPosition();
    if (position < 0 || position > m_end || m_end - position < n) return false;
    return m_stream.Read(bytes, n) == n;
}

// A position outside the data counts as nothing left, so the result is never negative and can
// serve directly as a bound.
int64_t ByteStreamSaveBuffer::Remaining() const {
    const int64_t position = m_stream.GetPosition();
    return position < 0 || position > m_end ? 0 : m_end - position;
}

namespace {
template <typename T>
void PutLittle(uint8_t* out, T v) {
    // Lowest byte first, whatever the byte order of the machine: 0x01020304 is stored as 04 03 02
    // 01.
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}
template <typename T>
T GetLittle(const uint8_t* in) {
    uint64_t v = 0;
    // Each byte is widened before the shift; shifting a plain int by 32 or more would be undefined
    // for 8-byte values.
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return static_cast<T>(v);
}
}  // namespace

void ByteStreamSaveBuffer::WriteS32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }

void ByteStreamSaveBuffer::WriteU32(uint32_t v) {
    uint8_t b[4];
    PutLittle(b, v);
    WriteBytes(b, 4);
}

void ByteStreamSaveBuffer::WriteU64(uint64_t v) {
    uint8_t b[8];
    PutLittle(b, v);
    WriteBytes(b, 8);
}

// The bit pattern is written, so NaN, infinities and negative zero come back exactly.
void ByteStreamSaveBuffer::WriteF32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    WriteU32(bits);
}

void ByteStreamSaveBuffer::WriteF64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    WriteU64(bits);
}

// The terminating zero is stored and is the only mark of length: "abc" takes 4 bytes. Null is
// saved like an empty string, as a single zero byte, and reads back as empty, not as null.
void ByteStreamSaveBuffer::WriteString(const char* text) {
    if (!text) text = "";
    WriteBytes(text, static_cast<int64_t>(std::strlen(text)) + 1);
}

bool ByteStreamSaveBuffer::ReadU32(uint32_t& v) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    v = GetLittle<uint32_t>(b);
    return true;
}

// Like the other numeric reads, leaves v untouched on failure, so a caller's default survives.
bool ByteStreamSaveBuffer::ReadS32(int32_t& v) {
    uint32_t u;
    if (!ReadU32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool ByteStreamSaveBuffer::ReadU64(uint64_t& v) {
    uint8_t b[8];
    if (!ReadBytes(b, 8)) return false;
    v = GetLittle<uint64_t>(b);
    return true;
}

bool ByteStreamSaveBuffer::ReadF32(float& v) {
    uint32_t bits;
    if (!ReadU32(bits)) return false;
    std::memcpy(&v, &bits, 4);
    return true;
}

bool ByteStreamSaveBuffer::ReadF64(double& v) {
    uint64_t bits;
    if (!ReadU64(bits)) return false;
    std::memcpy(&v, &bits, 8);
    return true;
}

// On success the caller owns text, which comes from MM_ALLOC; on every failure it is null.
bool ByteStreamSaveBuffer::ReadString(char*& text) {
    text = nullptr;
    const int64_t position = m_stream.GetPosition();
    const int64_t left = Remaining();
    const uint8_t* bytes = m_stream.GetBuffer();
    // The terminator is searched for directly in memory, so the stream must expose its buffer. An
    // invalid position gives no bytes left and ends here, before any pointer is formed from it.
    if (!bytes || left <= 0) return false;
    const void* nul = std::memchr(bytes + position, 0, static_cast<size_t>(left));
    if (!nul) return false;  // no terminator before the end of the data
    const int64_t length = static_cast<const uint8_t*>(nul) - (bytes + position);
    char* copy = static_cast<char*>(MM_ALLOC(static_cast<size_t>(length) + 1, false));
    if (!copy) return false;
    std::memcpy(copy, bytes + position, static_cast<size_t>(length) + 1);
    // Moves past the terminator, and only after the copy has succeeded: a 3-character string at
    // position 10 leaves the stream at 14.
    m_stream.SetPosition(position + length + 1);
    text = copy;
    return true;
}

// ---------------------------------------------------------------------------
// Save

void CInstance::SaveToBuffer(InstanceSaveBuffer& out) {
    // The four box edges are saved as they stand, so a stale box is brought up to date before
    // anything is written.
    if (instanceFlags & kInstanceBBoxDirty) ComputeBoundingBox(true);
    out.WriteS32(id);
    out.WriteU32(instanceFlags);
    out.WriteS32(objectIndex);
    out.WriteS32(sprite_index);
    for (float CInstance::*field : kImageFields) out.WriteF32(this->*field);
    out.WriteU32(image_blend);
    out.WriteS32(mask_index);
    out.WriteF32(depth);
    for (float CInstance::*field : kMotionFields) out.WriteF32(this->*field);
    out.WriteS32(bbox.left);
    out.WriteS32(bbox.right);
    out.WriteS32(bbox.top);
    out.WriteS32(bbox.bottom);
    out.WriteS32((instanceFlags & kInstancePersistent) ? 1 : 0);
    for (int32_t alarm : alarms) out.WriteS32(alarm);
    // The flag has to match the presence of the block after it, because the loader uses it to
    // decide whether to read those thirteen fields.
    out.WriteS32(pathTimeline ? 1 : 0);
    if (const InstancePathTimeline* p = pathTimeline) {
        out.WriteS32(p->path_index);
        out.WriteF32(p->path_position);
        out.WriteF32(p->path_positionprevious);
        out.WriteF32(p->path_speed);
        out.WriteF32(p->path_scale);
        out.WriteF32(p->path_orientation);
        out.WriteS32(p->path_endaction);
        out.WriteF32(p->pathOriginX);
        out.WriteF32(p->pathOriginY);
        out.WriteS32(p->timeline_index);
        out.WriteF32(p->timelinePositionPrevious);
        out.WriteF32(p->timeline_position);
        out.WriteF32(p->timeline_speed);
    }
    out.WriteS32(layerId);
    // Without variable slots not even a count is written. The loader goes by its own slotCount,
    // not by a mark in the record, so both instances must agree on whether they have slots.
    if (slotCount == 0) return;
    // The count covers every known instance variable name, not just those this instance has set,
    // so the position in the list is the variable's index.
    const int32_t n = Variable_InstanceNameCount();
    out.WriteS32(n);
    // A slot never written saves as unset; looking it up creates no cell.
    ScriptValue unset;
    unset.InitUnset();
    // Indexes below the array length live in slots, the rest in slotMap. With a length of 4 and 6
    // names, 0 to 3 come from the array and 4 and 5 are looked up.
    const int32_t arrayLength = slots ? ArrayLength() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const ScriptValue* value = nullptr;
        if (i < arrayLength)
            value = &slots[i];
        else if (slotMap)
            value = slotMap->Lookup(i);
        ScriptValue_Serialise(value ? *value : unset, out);
    }
}

// ---------------------------------------------------------------------------
// Load

bool CInstance::LoadFromBuffer(InstanceSaveBuffer& in, bool joinObjectList) {
    // Loading has two phases: the whole record is read into r and loaded, and only then applied.
    s_lastError[0] = '\0';
    SavedInstance r{};
    if (!ReadFixedPart(in, r)) return false;

    // The variables are read whole before anything is applied, so a corrupt
    // record leaves the instance as it was.
    int32_t n = 0;
    ScriptValue* loaded = nullptr;
    if (slotCount != 0) {
        // The count is limited by the bytes left before memory is requested: with 100 bytes
        // remaining, anything above 25 is refused.
        if (!in.ReadS32(n)) return Fail("Instance record ends early (at the %s)", "variable count", 0);
        // Every saved value takes at least its 4-byte kind.
        if (n < 0 || n > in.Remaining() / 4) return Fail("Instance record has an invalid %s (%d)", "variable count", n);
        if (n > 0) {
            loaded = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(n), false));
            if (!loaded) return Fail("Instance record could not be loaded: no memory for the %s (%d)", "variables", n);
            // All values are initialised before the first is read, so a failure at any index can
            // free the whole block, the unread values included.
            for (int32_t i = 0; i < n; ++i) loaded[i].InitUnset();
            for (int32_t i = 0; i < n; ++i) {
                if (!ScriptValue_Deserialise(loaded[i], in)) {
                    FreeValues(loaded, n);
                    return Fail("Instance record has a corrupt %s %d", "value for variable", i);
                }
            }
        }
    }

    // From here on the load no longer fails, so the instance cannot be left half applied by a bad
    // record.
    id = r.id;
    // The placement bits come from this instance and all the others from the record: an instance
    // that is not in the spatial index stays marked so even if the saved one was in it.
    instanceFlags = (r.flags & ~kPlacementFlags) | (instanceFlags & kPlacementFlags);
    // A deactivated instance is kept out of its object's list even when the caller asks for
    // joining. The test uses the saved flags, which describe the instance being loaded.
    SetObjectIndexInit(r.objectIndex, joinObjectList && (r.flags & kInstanceDeactivated) == 0);
    frameCountSeen = -1.0f;
    // The definition's visible and solid bits must not override the saved ones.
    instanceFlags = (instanceFlags & ~(kInstanceVisible | kInstanceSolid)) | (r.flags & (kInstanceVisible | kInstanceSolid));

    if (r.spriteIndex != sprite_index) {
        // A skeleton state belongs to the sprite it was made for.
        sprite_index = r.spriteIndex;
        ReleaseSkeleton();
        GetSkeleton();
    }
    for (int i = 0; i < 6; ++i) this->*kImageFields[i] = r.image[i];
    image_blend = r.blend;
    mask_index = r.maskIndex;
    depth = r.depth;
    // Written straight into the fields, since the setters would recompute the other form of the
    // motion. An instance at rest facing 90 would lose its heading if hspeed and vspeed went
    // through ComputeSpeedDirection.
    for (int i = 0; i < 13; ++i) this->*kMotionFields[i] = r.motion[i];
    bbox.left = r.bboxLeft;
    bbox.right = r.bboxRight;
    bbox.top = r.bboxTop;
    bbox.bottom = r.bboxBottom;
    if (r.persistent)
        instanceFlags |= kInstancePersistent;
    else
        instanceFlags &= ~kInstancePersistent;
    for (int32_t i = 0; i < kInstanceAlarmCount; ++i) alarms[i] = r.alarms[i];
    if (r.hasPathRecord) {
        if (InstancePathTimeline* p = EnsurePathTimeline()) {
            p->path_index = r.pathIndex;
            // The saved number is not trusted to lie in 0..1; values outside it go to the nearer
            // end and NaN to the start.
            p->path_position = ClampUnit(r.pathPosition);
            p->path_positionprevious = ClampUnit(r.pathPositionPrevious);
            p->path_speed = r.pathSpeed;
            p->path_scale = r.pathScale;
            p->path_orientation = r.pathOrientation;
            p->path_endaction = r.pathEndAction;
            p->pathOriginX = r.pathOriginX;
            p->pathOriginY = r.pathOriginY;
            p->timeline_index = r.timelineIndex;
            p->timelinePositionPrevious = r.timelinePositionPrevious;
            p->timeline_position = r.timelinePosition;
            p->timeline_speed = r.timelineSpeed;
        }
    }
    layerId = r.layerId;

    if (slotCount != 0) {
        // A different count only brings a warning. Values are still assigned by index, so they
        // land on the right variables only if the names have the same order as when the record was
        // saved.
        if (n != Variable_InstanceNameCount())
            Console_Debug()->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
        for (int32_t i = 0; i < n; ++i) {
            ScriptValue* slot = VarSlot(i);
            if (!slot) {
                // Without a slot to take it, the value would leak once the block is released.
                loaded[i].Free();
                continue;
            }
            // Releases what the slot held before it is overwritten. The loaded value then moves in
            // and must not be freed through loaded any more.
            slot->Free();
            *slot = loaded[i];
            // A loaded array names the value that holds it as its writer.
            if (slot->Kind() == kKindArray && slot->arr && slot->arr->owner == &loaded[i]) slot->arr->owner = slot;
        }
        // Frees just the block: each value has by now been moved into a slot or freed, so
        // FreeValues would release the moved ones a second time.
        MM_FREE(loaded);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Copy

void CInstance::CopyFrom(const CInstance* source, bool joinObjectList) {
    // Copying from itself has to stop here, because the next steps clear objectDef, which would
    // then be lost for the source as well.
    if (!source || source == this) return;
    // Leaving comes before the new definition is stored, while objectDef still names the list this
    // instance is in.
    if (objectDef) ObjectInstances_Leave(objectDef, this);
    objectDef = nullptr;
    // A change of object still pending would later enter the instance into a
    // definition's list a second time; the copy replaces that change.
    if (previousObjectDef) {
        ObjectInstances_Leave(previousObjectDef, this);
        previousObjectDef = nullptr;
        ChangedObjectList.RemoveAll(this);
    }
    frameCountSeen = -1.0f;

    id = source->id;
    sprite_index = source->sprite_index;
    for (float CInstance::*field : kImageFields) this->*field = source->*field;
    image_blend = source->image_blend;
    mask_index = source->mask_index;
    depth = source->depth;
    for (float CInstance::*field : kMotionFields) this->*field = source->*field;

    // A stale box is copied together with its stale mark, so it is worked out again later; a valid
    // one can be used at once. The spatial index is told only in the stale case.
    if (source->instanceFlags & kInstanceBBoxDirty) {
        instanceFlags |= kInstanceBBoxDirty;
        SpatialIndex_MarkMoved(this);
    } else {
        instanceFlags &= ~kInstanceBBoxDirty;
    }
    bbox = source->bbox;

    objectIndex = source->objectIndex;
    objectDef = source->objectDef;
    // The definition is assigned directly, so joining its list is a separate step that happens
    // only on request.
    if (joinObjectList && objectDef) ObjectInstances_Join(objectDef, this);

    for (int32_t i = 0; i < kInstanceAlarmCount; ++i) alarms[i] = source->alarms[i];

    if (source->slotMap) CopySlotMap(source);

    // The spatial index bit says whether the index holds this very instance, so it is kept; taking
    // the source's bit would claim a membership the copy may not have.
    instanceFlags = (source->instanceFlags & ~kInstanceInSpatialIndex) | (instanceFlags & kInstanceInSpatialIndex);

    // The fields are copied one by one into a record of this instance's own, so the two can move
    // along the path independently. If no record can be had, the copy goes on without one.
    if (const InstancePathTimeline* from = source->pathTimeline) {
        if (InstancePathTimeline* p = EnsurePathTimeline()) {
            p->path_index = from->path_index;
            p->path_position = ClampUnit(from->path_position);
            p->path_speed = from->path_speed;
            p->path_scale = from->path_scale;
            p->path_orientation = from->path_orientation;
            p->path_endaction = from->path_endaction;
            p->path_positionprevious = from->path_positionprevious;
            // The copy goes on along the same placement of the path.
            p->pathOriginX = from->pathOriginX;
            p->pathOriginY = from->pathOriginY;
            p->timeline_index = from->timeline_index;
            p->timelinePositionPrevious = from->timelinePositionPrevious;
            p->timeline_position = from->timeline_position;
            p->timeline_speed = from->timeline_speed;
        }
    }

    carried[0] = source->carried[0];
    carried[1] = source->carried[1];

    // A skeleton state belongs to one instance and its sprite: take a copy
    // of the source's, and never keep one made for another sprite.
    ReleaseSkeleton();
    if (source->skeleton) {
        if (InstanceSprites* sprites = Instance_Sprites()) skeleton = sprites->CopySkeleton(source->skeleton);
    }

    // Only the number is taken over; nothing here enters the copy into a layer.
    layerId = source->layerId;
}
