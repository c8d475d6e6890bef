// Legacy 3D models: commands, the text form, the per-texture recordings and
// the model table.
#include "engine/graphics/Model3D.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/code/IntegerHelpers.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Legacy3D.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Stores a legacy 3D model as a list of commands and turns it into vertex buffers when it is
// drawn. Graphics3DModel::Draw looks for a recording made for the given texture; if there is none,
// Replay runs the commands through the GR_3D_ functions with a capture installed, and the recorder
// gathers the resulting vertices as plain triangles, lines and points. The recorder then uploads
// each list on its first draw and reuses the buffer. Models live in a table by index, and their
// commands can be written as text and read back. These three constants index m_lists and must
// match the order of kTypes in GraphicsRecorder::Draw.
constexpr int32_t kTriangles = 0, kLines = 1, kPoints = 2;

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Drops only the GPU copy. The vertices stay in memory, and the null pointer makes the next
// GraphicsRecorder::Draw build a new buffer from them.
void ReleaseChunk(RecordedList& list) {
    if (!list.buffer) return;
    VertexBuffer_ReleaseGPU(list.buffer);
    MM_FREE(list.buffer);
    list.buffer = nullptr;
}

// Commands whose vertices take the draw colour.
bool UsesDrawColour(int32_t type) {
    return type == kModelCmd_Vertex || type == kModelCmd_VertexTexture || type == kModelCmd_VertexNormal ||
           type == kModelCmd_VertexNormalTexture || (type >= kModelCmd_Block && type <= kModelCmd_Floor);
}

// The capture callback Replay installs; context is the recorder being filled.
void CaptureInto(void* context, int32_t kind, int32_t count, const LitVertex* vertices) {
    static_cast<GraphicsRecorder*>(context)->Record(kind, count, vertices);
}

}  // namespace

// Slots are raw 32-bit words, so the float is copied out bit for bit rather than converted from an
// integer.
float ModelCommand::Float(int32_t i) const {
    float f;
    std::memcpy(&f, &slots[i], sizeof f);
    return f;
}

// Tells the text reader and writer which slots hold integers: the colours, a cylinder's or cone's
// closed flag and step count, and an ellipsoid's step count. The slot follows the argument order
// in Replay: after x, y, z, u and v the colour is slot 5. A wrong answer here would make the text
// form misread the bits.
bool ModelCommand_SlotIsInteger(int32_t type, int32_t slot) {
    switch (type) {
        case kModelCmd_VertexColour: return slot == 3;
        case kModelCmd_VertexTextureColour: return slot == 5;
        case kModelCmd_VertexNormalColour: return slot == 6;
        case kModelCmd_VertexNormalTextureColour: return slot == 8;
        case kModelCmd_Cylinder:
        case kModelCmd_Cone: return slot == 8 || slot == 9;
        case kModelCmd_Ellipsoid: return slot == 8;
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// Recordings

void GraphicsRecorder::Reserve(int32_t which, int64_t need) {
    RecordedList& l = m_lists[which];
    if (need <= l.capacity) return;
    // The first request is met exactly and later growth doubles: with a capacity of 36, a need of
    // 40 gives 72.
    int64_t capacity = l.capacity > 0 ? l.capacity : need;
    while (capacity < need) capacity *= 2;
    // A recording past the int range cannot be drawn anyway: it stops growing.
    if (capacity > INT32_MAX / int64_t(sizeof(LitVertex))) capacity = INT32_MAX / int64_t(sizeof(LitVertex));
    l.vertices = static_cast<LitVertex*>(MM_REALLOC(l.vertices, sizeof(LitVertex) * size_t(capacity)));
    l.capacity = int32_t(capacity);
}

void GraphicsRecorder::Append(int32_t which, const LitVertex& v) {
    RecordedList& l = m_lists[which];
    // Vertices beyond a capacity that Reserve has capped are dropped here, so nothing is written
    // past the block.
    if (l.count >= l.capacity) return;
    l.vertices[l.count++] = v;
}

// Unrolls strips and fans into separate lines and triangles, so that primitives submitted one
// after another can share one list and be drawn with one call. The 64-bit sums keep the requested
// size from overflowing.
void GraphicsRecorder::Record(int32_t kind, int32_t count, const LitVertex* v) {
    if (count <= 0 || !v) return;
    switch (kind) {
        case kPrim_LineList:
            Reserve(kLines, int64_t(m_lists[kLines].count) + count);
            for (int32_t i = 0; i < count; ++i) Append(kLines, v[i]);
            break;
        case kPrim_LineStrip:
            if (count < 2) return;
            // A strip of n vertices has n - 1 lines of two vertices each: 4 vertices become 6.
            Reserve(kLines, int64_t(m_lists[kLines].count) + 2 * int64_t(count - 1));
            for (int32_t i = 0; i + 1 < count; ++i) {
                Append(kLines, v[i]);
                Append(kLines, v[i + 1]);
            }
            break;
        case kPrim_TriangleList:
            Reserve(kTriangles, int64_t(m_lists[kTriangles].count) + count);
            for (int32_t i = 0; i < count; ++i) Append(kTriangles, v[i]);
            break;
        case kPrim_TriangleStrip:
            if (count < 3) return;
            Reserve(kTriangles, int64_t(m_lists[kTriangles].count) + 3 * int64_t(count - 2));
            // Vertices 0, 1, 2, 3 become the triangles (0, 1, 2) and (3, 2, 1).
            for (int32_t i = 0; i + 2 < count; ++i) {
                // Every second triangle turns the other way round; reversed it keeps the strip's winding.
                const bool odd = (i & 1) != 0;
                Append(kTriangles, v[odd ? i + 2 : i]);
                Append(kTriangles, v[i + 1]);
                Append(kTriangles, v[odd ? i : i + 2]);
            }
            break;
        case kPrim_TriangleFan:
            if (count < 3) return;
            Reserve(kTriangles, int64_t(m_lists[kTriangles].count) + 3 * int64_t(count - 2));
            // All triangles share vertex 0: a fan of 5 vertices gives (0, 1, 2), (0, 2, 3) and (0,
            // 3, 4), 9 vertices in all.
            for (int32_t i = 1; i + 1 < count; ++i) {
                Append(kTriangles, v[0]);
                Append(kTriangles, v[i]);
                Append(kTriangles, v[i + 1]);
            }
            break;
        default:
            Reserve(kPoints, int64_t(m_lists[kPoints].count) + count);
            for (int32_t i = 0; i < count; ++i) Append(kPoints, v[i]);
            break;
    }
}

// Recolours a recording without replaying the commands. Vertices that took the draw colour carry
// the old key with bit 0 clear, while explicit colours have bit 0 set, so comparing with the key
// picks out just the former.
void GraphicsRecorder::SetColour(uint32_t colour) {
    if (colourKey & 1u) return;
    const uint32_t wanted = colour & ~1u;
    for (RecordedList& l : m_lists) {
        for (int32_t i = 0; i < l.count; ++i)
            if (l.vertices[i].colour == colourKey) l.vertices[i].colour = wanted;
        // The uploaded copy still has the old colours and must be rebuilt at the next draw.
        ReleaseChunk(l);
    }
    colourKey = wanted;
}

void GraphicsRecorder::Draw(float x, float y, float z) {
    Matrix saved, moved, translate;
    GR_3D_GetMatrix(kMatrix_World, saved);
    Matrix_Identity(translate);
    translate.m[12] = x;
    translate.m[13] = y;
    translate.m[14] = z;
    // The translation comes first in the product, so the offset is itself turned and scaled by the
    // current world matrix. The view bounds are invalidated after this change and again after the
    // old matrix is restored.
    Matrix_Multiply(moved, translate, saved);
    GR_3D_SetMatrix(kMatrix_World, moved);
    Graphics_InvalidateViewBounds();
    const bool repeat = Texture_GetRepeat();
    // The shape functions turn repeat on only while they run, which for a model is during
    // recording, so it has to be set again for the real draw.
    Texture_SetRepeat(true);
    static const int32_t kTypes[3] = {kPrim_TriangleList, kPrim_LineList, kPrim_PointList};
    for (int32_t which = 0; which < 3; ++which) {
        RecordedList& l = m_lists[which];
        if (l.count <= 0) continue;
        // Uploaded once, then kept until the colour changes or the GPU copies are released.
        if (!l.buffer) {
            auto* chunk =
                VertexBufferChunk_Init(static_cast<VertexBufferChunk*>(MM_ALLOC(sizeof(VertexBufferChunk), false)));
            // On failure the half-made chunk is released and this list is skipped. l.buffer is
            // still null, so the next draw tries again.
            if (!VertexBufferChunk_Create(chunk, kVertexFormat_Lit, l.count, 0)) {
                VertexBuffer_ReleaseGPU(chunk);
                MM_FREE(chunk);
                continue;
            }
            VertexBufferChunk_Upload(chunk, l.vertices, uint32_t(sizeof(LitVertex)) * uint32_t(l.count));
            l.buffer = chunk;
        }
        Batch_DrawVertexBuffer(kTypes[which], l.count, 0, kVertexFormat_Lit, texture, l.buffer);
    }
    Texture_SetRepeat(repeat);
    GR_3D_SetMatrix(kMatrix_World, saved);
    Graphics_InvalidateViewBounds();
}

void GraphicsRecorder::ReleaseGPU() {
    for (RecordedList& l : m_lists) ReleaseChunk(l);
}

// Releases the vertices as well as the GPU copies and resets the lists, leaving an empty recorder.
void GraphicsRecorder::Free() {
    for (RecordedList& l : m_lists) {
        ReleaseChunk(l);
        MM_FREE(l.vertices);
        l = RecordedList{};
    }
}

// ---------------------------------------------------------------------------
// Models

void* Graphics3DModel::operator new(size_t size) { return MM_ALLOC(size, true); }
// Has to match operator new above, which takes its memory from MM_ALLOC.
void Graphics3DModel::operator delete(void* block) { MM_FREE(block); }

void Graphics3DModel::Clear() {
    MM_FREE(m_commands);
    m_commands = nullptr;
    m_count = m_capacity = 0;
    while (m_first) {
        GraphicsRecorder* r = m_first;
        // Unlinking moves m_first on, which ends the loop, and must come before the delete because
        // it reads the node's links.
        Unlink(r);
        delete r;
    }
}

void Graphics3DModel::Add(int32_t type, const uint32_t slots[10]) {
    if (m_count == m_capacity) {
        // Doubling further would overflow the int, so the command is dropped without notice. Below
        // that limit the capacity goes 32, 64, 128 and so on.
        if (m_capacity >= INT32_MAX / 2) return;
        const int32_t grown = m_capacity ? m_capacity * 2 : 32;
        m_commands = static_cast<ModelCommand*>(MM_REALLOC(m_commands, sizeof(ModelCommand) * size_t(grown)));
        m_capacity = grown;
    }
    ModelCommand& c = m_commands[m_count++];
    c.type = type;
    std::memcpy(c.slots, slots, sizeof c.slots);
}

// Takes a recording out of the list without freeing it; the caller deletes it. A missing neighbour
// means an end of the list, so m_first or m_last is updated in its place.
void Graphics3DModel::Unlink(GraphicsRecorder* r) {
    (r->previous ? r->previous->next : m_first) = r->next;
    (r->next ? r->next->previous : m_last) = r->previous;
    r->previous = r->next = nullptr;
    --m_recordings;
}

// Runs the commands with the capture installed, so what they submit lands in r and not in the
// batch. The texture is the one given to Draw, as the commands hold none.
void Graphics3DModel::Replay(GraphicsRecorder* r, int64_t texture) {
    GR_3D_SetCapture(CaptureInto, r);
    bool drawColour = false;
    for (int32_t i = 0; i < m_count; ++i) {
        const ModelCommand& c = m_commands[i];
        auto f = [&c](int32_t k) { return c.Float(k); };
        drawColour = drawColour || UsesDrawColour(c.type);
        switch (c.type) {
            // The kind is stored as a float like the coordinates and is converted here; the colour
            // slots below are passed on as raw words.
            case kModelCmd_PrimitiveBegin: GR_3D_PrimitiveBegin(Real_ToInt32(f(0)), texture); break;
            case kModelCmd_PrimitiveEnd: GR_3D_PrimitiveEnd(); break;
            case kModelCmd_Vertex: GR_3D_Vertex(f(0), f(1), f(2)); break;
            case kModelCmd_VertexColour: GR_3D_VertexColour(f(0), f(1), f(2), c.slots[3], f(4)); break;
            case kModelCmd_VertexTexture: GR_3D_VertexTexture(f(0), f(1), f(2), f(3), f(4)); break;
            case kModelCmd_VertexTextureColour:
                GR_3D_VertexTextureColour(f(0), f(1), f(2), f(3), f(4), c.slots[5], f(6));
                break;
            case kModelCmd_VertexNormal: GR_3D_VertexNormal(f(0), f(1), f(2), f(3), f(4), f(5)); break;
            case kModelCmd_VertexNormalColour:
                GR_3D_VertexNormalColour(f(0), f(1), f(2), f(3), f(4), f(5), c.slots[6], f(7));
                break;
            case kModelCmd_VertexNormalTexture:
                GR_3D_VertexNormalTexture(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7));
                break;
            case kModelCmd_VertexNormalTextureColour:
                GR_3D_VertexNormalTextureColour(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), c.slots[8], f(9));
                break;
            case kModelCmd_Block: GR_3D_DrawBlock(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7)); break;
            case kModelCmd_Cylinder:
                GR_3D_DrawCylinder(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7), c.Int(8) != 0, c.Int(9));
                break;
            case kModelCmd_Cone:
                GR_3D_DrawCone(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7), c.Int(8) != 0, c.Int(9));
                break;
            case kModelCmd_Ellipsoid:
                GR_3D_DrawEllipsoid(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7), c.Int(8));
                break;
            case kModelCmd_Wall: GR_3D_DrawWall(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7)); break;
            case kModelCmd_Floor: GR_3D_DrawFloor(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7)); break;
            default: break;
        }
    }
    if (!drawColour) r->colourKey = 0;
    // Must run before anything else is drawn, or later primitives would still go into this
    // recording.
    GR_3D_SetCapture(nullptr, nullptr);
}

void Graphics3DModel::Draw(float x, float y, float z, int64_t texture) {
    // The texture value and what it resolves to are both compared: the same value can come to
    // stand for another texture, and texture coordinates recorded for the old one may then be
    // wrong.
    GPUTexture* gpu = VertexBuffer_ResolveTexture(texture);
    GraphicsRecorder* r = m_first;
    while (r && r->textureKey != texture) r = r->next;
    // Bit 0 is cleared to match what the vertex functions store for the draw colour.
    const uint32_t current = Draw_GetColour() & ~1u;
    if (r && r->texture == gpu) {
        if (r->colourKey != 1u && r->colourKey != current) r->SetColour(current);
        r->Draw(x, y, z);
        return;
    }
    if (r) {
        // The value's texture changed since it was recorded.
        Unlink(r);
        delete r;
    }
    r = new GraphicsRecorder();
    // Set before the replay, because the replayed vertices pick up this same draw colour and
    // SetColour later finds them by it.
    r->colourKey = current;
    r->textureKey = texture;
    r->texture = gpu;
    r->previous = m_last;
    (m_last ? m_last->next : m_first) = r;
    m_last = r;
    ++m_recordings;
    Replay(r, texture);
    r->Draw(x, y, z);
}

// ---------------------------------------------------------------------------
// Text form

bool Graphics3DModel::WriteText(bool fileForm, bool (*out)(void*, const char*), void* context) const {
    // Writes a header line, the command count, then one line per command with its type and all ten
    // slots. Values keep four decimals, so 1/3 is written as 0.3333 and reads back slightly
    // different. Stops with false as soon as out refuses a line.
    const NumericLocaleScope cLocale;  // a point, never a comma, which ReadText reads back
    char line[1024];
    std::snprintf(line, sizeof line, "%d\n", 100);
    if (!out(context, line)) return false;
    std::snprintf(line, sizeof line, "%d\n", m_count);
    if (!out(context, line)) return false;
    for (int32_t i = 0; i < m_count; ++i) {
        const ModelCommand& c = m_commands[i];
        int n = std::snprintf(line, sizeof line, "%d", c.type);
        for (int32_t k = 0; k < 10 && n > 0 && size_t(n) < sizeof line; ++k) {
            // Integer slots are printed by value, not as float bits: a step count of 24 becomes
            // 24.0000. A double holds any 32-bit integer exactly.
            const double value = ModelCommand_SlotIsInteger(c.type, k) ? double(c.Int(k)) : double(c.Float(k));
            n += std::snprintf(line + n, sizeof line - size_t(n), fileForm ? " %10.4f" : " %.4f", value);
        }
        if (n > 0 && size_t(n) < sizeof line - 1) {
            line[n] = '\n';
            line[n + 1] = 0;
        }
        if (!out(context, line)) return false;
    }
    return true;
}

namespace {

// Lines of a model text: NUL, CR and LF before a line are skipped; a line
// ends at LF, CR, NUL or the end. Long lines are cut to the buffer.
class LineReader {
public:
    // A null pointer or a size of zero or less gives an empty range, so Next returns false at
    // once.
    LineReader(const uint8_t* bytes, int64_t size) : m_p(bytes), m_end(bytes ? bytes + (size > 0 ? size : 0) : bytes) {}

    bool Next(char* out, size_t room) {
        while (m_p < m_end && (*m_p == 0 || *m_p == '\r' || *m_p == '\n')) ++m_p;
        if (m_p >= m_end) return false;
        size_t n = 0;
        while (m_p < m_end && *m_p != 0 && *m_p != '\r' && *m_p != '\n') {
            // Leaves room for the closing NUL. The rest of a long line is still consumed, so it is
            // not taken for a line of its own.
            if (n + 1 < room) out[n++] = static_cast<char>(*m_p);
            ++m_p;
        }
        out[n] = 0;
        return true;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

}  // namespace

bool Graphics3DModel::ReadText(const uint8_t* bytes, int64_t size) {
    // The old content goes first, so a text with a bad header leaves the model empty.
    Clear();
    LineReader reader(bytes, size);
    char line[1024];
    if (!reader.Next(line, sizeof line) || std::strcmp(line, "100") != 0) return false;
    // A header with nothing after it is a valid, empty model.
    if (!reader.Next(line, sizeof line)) return true;
    const long count = std::strtol(line, nullptr, 10);
    // The count is an upper limit on lines read: fewer lines end the loop early, further ones are
    // ignored, and a skipped line still counts.
    for (long i = 0; i < count && reader.Next(line, sizeof line); ++i) {
        char* p = line;
        char* end = nullptr;
        const long type = std::strtol(p, &end, 10);
        if (end == p || type < 0 || type >= kModelCmdCount) continue;  // no such command: skipped
        p = end;
        uint32_t slots[10] = {};
        for (int32_t k = 0; k < 10; ++k) {
            const float value = String_ToFloat(p, &end);
            if (end == p) break;  // the rest stay 0
            p = end;
            // The reverse of WriteText: 24.0000 in an integer slot is stored as 24, while 1.0000
            // in a float slot is stored as the bits 0x3F800000.
            slots[k] = ModelCommand_SlotIsInteger(int32_t(type), k) ? uint32_t(Real_ToInt32(double(value)))
                                                                     : Bits(value);
        }
        Add(int32_t(type), slots);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The table

namespace {

struct ModelTable {
    Graphics3DModel** slots = nullptr;
    int32_t count = 0;  // slots in use (live or empty)
    int32_t capacity = 0;
};
ModelTable g_models;

}  // namespace

int32_t Model3D_Create() {
    int32_t index = 0;
    while (index < g_models.count && g_models.slots[index]) ++index;
    if (index == g_models.count) {
        if (g_models.count == g_models.capacity) {
            const int32_t grown = g_models.capacity + 16;
            g_models.slots =
                static_cast<Graphics3DModel**>(MM_REALLOC(g_models.slots, sizeof(Graphics3DModel*) * size_t(grown)));
            // A null marks a slot as empty, so the new ones must be cleared before they are looked
            // at.
            for (int32_t i = g_models.capacity; i < grown; ++i) g_models.slots[i] = nullptr;
            g_models.capacity = grown;
        }
        ++g_models.count;
    }
    g_models.slots[index] = new Graphics3DModel();
    return index;
}

Graphics3DModel* Model3D_Get(int32_t index) {
    // The unsigned comparison also refuses negative indices, as -1 becomes 4294967295. A destroyed
    // model's slot gives null.
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(g_models.count) ? g_models.slots[index] : nullptr;
}

bool Model3D_Destroy(int32_t index) {
    Graphics3DModel* m = Model3D_Get(index);
    if (!m) return false;
    delete m;
    // Makes the index invalid for Model3D_Get and free for the next Model3D_Create. The table
    // itself does not shrink.
    g_models.slots[index] = nullptr;
    return true;
}

void Model3D_FreeAll() {
    for (int32_t i = 0; i < g_models.count; ++i) delete g_models.slots[i];
    MM_FREE(g_models.slots);
    // Forgets the freed array, so that the next model starts a new table at index 0.
    g_models = ModelTable{};
}

// Counts emptied slots too, so it is a bound for looping over indices and not the number of live
// models.
int32_t Model3D_TableSize() { return g_models.count; }

// Releases the GPU buffers of every recording but keeps its vertices, so the next draw uploads
// them again without a replay.
void Model3D_ReleaseAllGPU() {
    for (int32_t i = 0; i < g_models.count; ++i)
        if (Graphics3DModel* m = g_models.slots[i])
            for (GraphicsRecorder* r = m->FirstRecording(); r; r = r->next) r->ReleaseGPU();
}
