// Legacy 3D models: the model table, each model's list of recorded drawing
// commands, its "100" text form, and the recordings that turn a model into
// GPU vertex buffers once per texture it is drawn with. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Batch.h"

struct GPUTexture;

// Command types, in the order of the model built-ins.
enum : int32_t {
    kModelCmd_PrimitiveBegin = 0,
    kModelCmd_PrimitiveEnd = 1,
    kModelCmd_Vertex = 2,
    kModelCmd_VertexColour = 3,
    kModelCmd_VertexTexture = 4,
    kModelCmd_VertexTextureColour = 5,
    kModelCmd_VertexNormal = 6,
    kModelCmd_VertexNormalColour = 7,
    kModelCmd_VertexNormalTexture = 8,
    kModelCmd_VertexNormalTextureColour = 9,
    kModelCmd_Block = 10,
    kModelCmd_Cylinder = 11,
    kModelCmd_Cone = 12,
    kModelCmd_Ellipsoid = 13,
    kModelCmd_Wall = 14,
    kModelCmd_Floor = 15,
    kModelCmdCount = 16,
};

// One command: its type and ten 32-bit slots, floats except the slots
// ModelCommand_SlotIsInteger names, unused slots 0.
struct ModelCommand {
    int32_t type;
    uint32_t slots[10];
    float Float(int32_t i) const;
    int32_t Int(int32_t i) const { return static_cast<int32_t>(slots[i]); }
};
static_assert(sizeof(ModelCommand) == 44);

// True for the colour of types 3, 5, 7 and 9, closed and steps of 11 and 12,
// steps of 13.
bool ModelCommand_SlotIsInteger(int32_t type, int32_t slot);

// One triangle, line or point list of a recording.
struct RecordedList {
    LitVertex* vertices = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    struct VertexBufferChunk* buffer = nullptr;  // made from the vertices on demand
};

// One model drawn with one texture value: its primitives as lists.
class GraphicsRecorder {
public:
    GraphicsRecorder() = default;
    ~GraphicsRecorder() { Free(); }
    GraphicsRecorder(const GraphicsRecorder&) = delete;
    GraphicsRecorder& operator=(const GraphicsRecorder&) = delete;

    // Appends a submitted primitive in list form: line strips as pairs,
    // triangle strips (every odd triangle reversed) and fans as triangles;
    // kinds other than 2..6 are points.
    void Record(int32_t kind, int32_t count, const LitVertex* vertices);
    // Recolours the vertices that took the draw colour (those of the colour
    // key) to colour with bit 0 cleared; nothing when the key has bit 0 set.
    void SetColour(uint32_t colour);
    // Draws the lists translated by (x, y, z) and then by the world matrix,
    // with texture repeat on.
    void Draw(float x, float y, float z);
    void Free();
    void ReleaseGPU();

    const RecordedList& List(int32_t which) const { return m_lists[which]; }  // 0 triangles, 1 lines, 2 points

    GraphicsRecorder* previous = nullptr;
    GraphicsRecorder* next = nullptr;
    uint32_t colourKey = 0;
    int64_t textureKey = -1;
    GPUTexture* texture = nullptr;

private:
    void Append(int32_t which, const LitVertex& v);
    void Reserve(int32_t which, int64_t need);
    RecordedList m_lists[3];
};

class Graphics3DModel {
public:
    Graphics3DModel() = default;
    ~Graphics3DModel() { Clear(); }
    Graphics3DModel(const Graphics3DModel&) = delete;
    Graphics3DModel& operator=(const Graphics3DModel&) = delete;
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Every command and every recording.
    void Clear();
    // Appends a command (slots it does not use are passed as 0).
    void Add(int32_t type, const uint32_t slots[10]);
    // The draw: the recording for the texture (remade when its texture
    // changed, recoloured when the draw colour did), drawn at (x, y, z).
    void Draw(float x, float y, float z, int64_t texture);

    // The text form, "%d\n" for the first two lines; file lines are
    // "%d" + ten " %10.4f", buffer lines "%d %.4f ... %.4f". Calls out(text)
    // per line; false when out refuses one.
    bool WriteText(bool fileForm, bool (*out)(void* context, const char* line), void* context) const;
    // Clears the model, then reads the text form from bytes. False (model
    // empty) when the first line is not "100". A text with fewer lines than
    // its count keeps what was read; missing numbers are 0; unknown types are
    // skipped.
    bool ReadText(const uint8_t* bytes, int64_t size);

    int32_t CommandCount() const { return m_count; }
    const ModelCommand& Command(int32_t i) const { return m_commands[i]; }
    int32_t RecordingCount() const { return m_recordings; }
    GraphicsRecorder* FirstRecording() const { return m_first; }

private:
    void Unlink(GraphicsRecorder* r);
    void Replay(GraphicsRecorder* r, int64_t texture);

    ModelCommand* m_commands = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    GraphicsRecorder* m_first = nullptr;
    GraphicsRecorder* m_last = nullptr;
    int32_t m_recordings = 0;
};

// The model table: a new model takes the first empty slot, else one at the end.
int32_t Model3D_Create();
// The model in the slot, or null for an index outside the table or an empty slot.
Graphics3DModel* Model3D_Get(int32_t index);
bool Model3D_Destroy(int32_t index);
// Every model and the table (shut-down, tests).
void Model3D_FreeAll();
int32_t Model3D_TableSize();
// Graphics shut-down: every recording lets go of its GPU buffers (they are
// made again at the next draw).
void Model3D_ReleaseAllGPU();
