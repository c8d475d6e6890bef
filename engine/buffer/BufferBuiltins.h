// The buffer_* built-ins, and what they need of vertex buffers, which live in
// the graphics module above this one: the runner installs the lookup.
#pragma once

#include <cstdint>

// What the copies from a vertex buffer need of it.
struct BufferVertexData {
    const uint8_t* data;   // the vertex bytes (null once frozen)
    int64_t bytes;         // bytes of data that hold written vertices
    int32_t vertexCount;
    int32_t format;        // id of the contents' vertex format; -1 for none
    int32_t stride;        // bytes per vertex of that format; -1 when it cannot be found
    bool frozen;
};
// Fills `out` for the vertex buffer with the index; false when there is none.
using BufferVertexLookup = bool (*)(int32_t vertexBuffer, BufferVertexData* out);
// Installs the lookup (null: no vertex buffer exists) and returns the previous one.
BufferVertexLookup Buffer_SetVertexLookup(BufferVertexLookup lookup);

// Adds the 39 buffer built-ins in their order. The asynchronous save, load
// and group names are added without a routine; the asynchronous module puts
// its routines in with Function_Replace.
void Buffer_RegisterBuiltins();
