// The table of vertex formats that scripts build element by element: the
// builder state (one format under construction at a time), the ended formats
// keyed by id in a chained table of 128 buckets with a one-entry lookup cache,
// and the byte-order swap of vertex data laid out by a format. The record and
// element types and VertexFormat_Find live in Batch.h, which the batcher and
// the vertex buffers use. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Batch.h"

// Ids are 0x1000000 | n, n counting the formats ended in this run from 0.
constexpr int32_t kVertexFormatFirstId = kVertexFormatUserBit;
// A format holds at most this many elements (the element bits fill a word).
constexpr int32_t kVertexFormatMaxElements = 32;

// Bytes of an element type 1..6; 0 for any other.
int32_t VertexFormat_TypeSize(int32_t type);

// True while a format is under construction.
bool VertexFormat_Building();
// Starts a new format; false (nothing changed) while another one is being built.
bool VertexFormat_Begin();
// Appends an element to the format under construction; false (nothing
// changed) when none is being built or it already holds 32 elements.
bool VertexFormat_AddElement(int32_t type, int32_t usage);
// Ends the format under construction: gives it the next id, enters it in the
// table, builds its device input elements and returns the id; -1 (nothing
// changed) when none is being built.
int32_t VertexFormat_End();
// Flushes the batch, then removes and frees the format with the id; an
// unknown id does nothing.
void VertexFormat_Delete(uint32_t id);
// Number of formats in the table.
int32_t VertexFormat_Count();
// Shut-down: flushes the batch, frees every format (and one left under
// construction) and empties the table and the cache; ids start again from
// 0x1000000 for the next run.
void VertexFormat_FreeAll();

// Reverses the byte order of every 4-byte component of `count` vertices laid
// out by the format, in place, from byte `start` of `data` (of `size` bytes; a
// negative size is unknown and bounds nothing unless `wrap` is set, which
// refuses it). Without wrap the count is cut to the vertices that fit after
// start; with wrap to the vertices that fit in the buffer, and positions past
// the end continue at its beginning.
void VertexFormat_ByteSwap(const VertexFormat* format, void* data, int32_t count, int32_t start, int32_t size,
                           bool wrap);
