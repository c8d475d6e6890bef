// The buffer_* built-ins: scripts name buffers by table id. The checked ones
// raise "Illegal Buffer Index %d" for an id with no buffer and keep their
// default result.
#include "engine/buffer/BufferBuiltins.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ValueConvert.h"

namespace {

// Unpacks the arguments of script calls, validates them and hands the work to an IBuffer found by
// id in the buffer table. A routine usually stores its failure result first, then looks up the
// buffer, reads the remaining arguments and calls one buffer method, so an early return already
// carries the right answer. Routines that make a buffer fill it before adding it to the table, or
// let the table create it, and return the new id. The vertex routines reach the graphics side only
// through this pointer, which stays null until Buffer_SetVertexLookup installs a lookup.
// Buffer_RegisterBuiltins ties the script names to the routines.
BufferVertexLookup g_vertexLookup = nullptr;

// The buffer named by argument n, or null after the runtime error.
IBuffer* CheckedBuffer(const ScriptValue* args, int n) {
    // The converted id is kept in a variable because the message needs it as well as the look-up.
    // Callers only have to test for null and return, as the error has been raised by then.
    const int32_t id = Arg_GetInt32(args, n);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) Error_Runtime("Illegal Buffer Index %d", id);
    return buffer;
}

// buffer_exists and the two getters: numbers, texts, int32, int64 and bools
// name an id without any error; other kinds (and texts that are no number)
// name no buffer.
IBuffer* QuietBuffer(const ScriptValue& v) {
    int32_t id = -1;
    switch (v.Kind()) {
        case kKindReal:
        case kKindBool:
            // A bool keeps its value in the same real field as a number, so both kinds share one
            // conversion.
            id = Real_ToInt32(v.real);
            break;
        case kKindInt32:
            id = v.i32;
            break;
        case kKindInt64:
            // The range is tested before narrowing, since a cast would keep only the low 32 bits:
            // 4294967297 would turn into 1 and name an unrelated buffer.
            if (v.i64 < INT32_MIN || v.i64 > INT32_MAX) return nullptr;
            id = static_cast<int32_t>(v.i64);
            break;
        case kKindString: {
            const char* text = v.GetStringText();
            // Text that does not parse ends here, so no look-up is made with the starting value of
            // id.
            if (!text || !String_ParseInt32(text, id)) return nullptr;
            break;
        }
        default:
            return nullptr;
    }
    return Buffer_Get(id);
}

// Tests the alignment as the script gave it, before any rounding. Zero and negative values fail on
// the lower bound, so Buffer_RoundAlignment in F_BufferCreate sees only values from 1 to
// kBufferMaxAlignment.
bool ValidAlignment(int32_t alignment) { return alignment >= 1 && alignment <= kBufferMaxAlignment; }

// ---------------------------------------------------------------------------
// Creation and deletion

void F_BufferCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Stored before any check, so that each return below leaves -1, which is the answer for "no
    // buffer made".
    result.SetReal(-1.0);
    const int32_t size = Arg_GetInt32(args, 0);
    const int32_t type = Arg_GetInt32(args, 1);
    const int32_t alignment = Arg_GetInt32(args, 2);
    // Zero passes: an empty buffer is a legal request. Negative sizes must go before the block
    // test below, which reasons about a sum of size and alignment.
    if (size < 0) {
        Error_Runtime("buffer_create: Illegal size %d", size);
        return;
    }
    if (!ValidAlignment(alignment)) {
        Error_Runtime("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    // The block holds size + alignment bytes, which must stay in 32 bits.
    if (!Buffer_BlockFits(size, Buffer_RoundAlignment(alignment))) {
        Error_Runtime("buffer_create: Illegal size %d", size);
        return;
    }
    // The rounded alignment served only the test above; the table receives the alignment as the
    // script wrote it.
    result.SetReal(Buffer_Create(size, type, alignment));
}

// Deletes a buffer unless something still uses it. An id with no buffer is ignored without an
// error, so deleting the same id twice is harmless to the script as long as the id has not been
// given to a new buffer.
void F_BufferDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t id = Arg_GetInt32(args, 0);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) return;
    // A count of 1 or more means that other holders still refer to the buffer, so it must stay in
    // the table; the script has to try again after they let go.
    if (buffer->useCount >= 1) {
        Error_Runtime("Cannot delete buffer, it's in use by %d others", buffer->useCount);
        return;
    }
    Buffer_Free(id);
}

// ---------------------------------------------------------------------------
// Values

void F_BufferWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t type = Arg_GetInt32(args, 1);
    // The value goes on unconverted, because the data type decides how it is encoded. The status
    // that Write returns becomes the script's result, so -1 from the first line stands only when
    // no buffer was found.
    result.SetReal(buffer->Write(type, args[2]));
}

// Reads one value at the buffer's position. Read stores straight into the result, and its return
// code tells whether that result can stand or has to be looked at again below.
void F_BufferRead(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Besides being the default, a plain number leaves nothing to release in the result, which the
    // inline path of IBuffer::Read asks of its output value.
    result.SetReal(0.0);
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t type = Arg_GetInt32(args, 1);
    if (buffer->Read(type, result) != -1) return;
    // The kind is tested first, since the real field means something only for a real. The
    // comparison singles out the marker for a read past the end; other results that come with -1
    // are left as Read stored them.
    if (result.Kind() == kKindReal && result.real == kBufferReadOutside) {
        Error_Runtime("Attempting to read from outside the buffer, returning 0");
        // The marker is internal, so it is replaced by the 0 that the message announces.
        result.SetReal(0.0);
    }
}

void F_BufferPoke(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t type = Arg_GetInt32(args, 2);
    // Unlike buffer_write, the call names its own offset, and the value is the fourth argument. It
    // is passed unconverted for the type to interpret.
    buffer->Poke(offset, type, args[3]);
}

void F_BufferPeek(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t type = Arg_GetInt32(args, 2);
    // Clears the result first, so that if Peek stores nothing the script sees undefined and not an
    // older value. This happens only once the buffer is known; with an illegal id the result is
    // not touched.
    result.SetUndefined();
    buffer->Peek(offset, type, result);
}

void F_BufferSeek(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t base = Arg_GetInt32(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    // The base is passed on as a plain number without a check here; how it is interpreted, and
    // what comes back, is up to Seek.
    result.SetReal(buffer->Seek(base, offset));
}

void F_BufferTell(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (buffer) result.SetReal(buffer->position);
}

void F_BufferGetSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (buffer) result.SetReal(buffer->size);
}

void F_BufferResize(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t newSize = Arg_GetInt32(args, 1);
    if (newSize < 0) return;  // a negative size means nothing; the buffer keeps its bytes
    buffer->Resize(newSize);
}

void F_BufferFill(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t type = Arg_GetInt32(args, 2);
    const int32_t size = Arg_GetInt32(args, 4);
    // The script's order is offset, type, value, size, while Fill takes offset, size, type, value.
    // Keep the two apart when changing either side.
    buffer->Fill(offset, size, type, args[3], -1, true);
}

void F_BufferSizeof(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The argument is a data type and not a buffer id, so no table look-up takes place.
    result.SetReal(Buffer_TypeSize(Arg_GetInt32(args, 0)));
}

void F_BufferGetAddress(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    // Hands out the buffer's own data pointer and not a copy, so bytes stored through it change
    // the buffer itself.
    if (buffer) result.SetPtr(buffer->data);
}

// ---------------------------------------------------------------------------
// Queries that never raise an error

void F_BufferExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetBool(QuietBuffer(args[0]) != nullptr);
}

void F_BufferGetType(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = QuietBuffer(args[0]);
    // A missing buffer gives -1 with no error, so a script can ask about an id without calling
    // buffer_exists first.
    result.SetReal(buffer ? buffer->type : -1);
}

void F_BufferGetAlignment(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = QuietBuffer(args[0]);
    result.SetReal(buffer ? buffer->alignment : -1);
}

// ---------------------------------------------------------------------------
// Files

void F_BufferSave(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(0.0);
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (buffer) buffer->Save(Arg_GetString(args, 1), 0, -1);
}

void F_BufferSaveExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const char* name = Arg_GetString(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    const int32_t size = Arg_GetInt32(args, 3);
    buffer->Save(name, offset, size);
}

void F_BufferLoad(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    const char* name = Arg_GetString(args, 0);
    IBuffer* buffer = new Buffer_Standard();
    if (!buffer) return;
    // Load takes the source offset, the size and then the offset in the buffer. Here it reads from
    // the start of the file to the start of the buffer, with -1 in place of a byte count.
    if (!buffer->Load(name, 0, -1, 0)) {
        // The buffer has not been added to the table yet, so it is deleted directly and not
        // through Buffer_Free. No id is used up by a failed load.
        delete buffer;
        Console_Debug()->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
        return;
    }
    // Adding comes last, so an id never names a buffer whose load failed.
    result.SetReal(Buffer_Add(buffer));
}

void F_BufferLoadExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const char* name = Arg_GetString(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    // The script's offset is where the bytes land in the buffer, not where reading starts in the
    // file; the file is read from 0. Only buffer_load_partial can choose both.
    buffer->Load(name, 0, -1, offset);
}

void F_BufferLoadPartial(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const char* name = Arg_GetString(args, 1);
    const int32_t sourceOffset = Arg_GetInt32(args, 2);
    const int32_t size = Arg_GetInt32(args, 3);
    const int32_t offset = Arg_GetInt32(args, 4);
    buffer->Load(name, sourceOffset, size, offset);
}

// ---------------------------------------------------------------------------
// Ranges

void F_BufferCopy(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(0.0);
    // All five arguments are read before either look-up. The source is then checked before the
    // destination, so when both ids are illegal the script hears about the source.
    const int32_t sourceId = Arg_GetInt32(args, 0);
    const int32_t sourceOffset = Arg_GetInt32(args, 1);
    const int32_t size = Arg_GetInt32(args, 2);
    const int32_t destinationId = Arg_GetInt32(args, 3);
    const int32_t destinationOffset = Arg_GetInt32(args, 4);
    IBuffer* source = Buffer_Get(sourceId);
    if (!source) {
        Error_Runtime("Illegal Source Buffer Index %d", sourceId);
        return;
    }
    IBuffer* destination = Buffer_Get(destinationId);
    if (!destination) {
        Error_Runtime("Illegal Destination Buffer Index %d", destinationId);
        return;
    }
    // Compares the buffers themselves, after both are known to exist. The copy is refused even
    // when the two ranges would not overlap.
    if (source == destination) {
        Error_Runtime("Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(sourceOffset, size, destination, destinationOffset);
}

// The three range readers share their arguments: buffer, offset, size.
template <void (IBuffer::*kOperation)(ScriptValue&, int32_t, int32_t)>
void F_BufferRangeText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The buffer method is a template argument, so each instance is an ordinary function with the
    // signature the built-in table needs, and buffer_md5, buffer_sha1 and buffer_base64_encode
    // differ only in their row.
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t size = Arg_GetInt32(args, 2);
    (buffer->*kOperation)(result, offset, size);
}

void F_BufferBase64Decode(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    const char* text = Arg_GetString(args, 0);
    IBuffer* buffer = new Buffer_Standard();
    if (!buffer) return;
    // Follows the pattern of buffer_load: decode into a buffer that is not in the table, and add
    // it only on success. Text that fails to decode gives -1 without a message.
    if (!buffer->Base64Decode(text, 0, -1)) {
        delete buffer;
        return;
    }
    result.SetReal(Buffer_Add(buffer));
}

void F_BufferBase64DecodeExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const char* text = Arg_GetString(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    // Decodes into an existing buffer at the script's offset, so no id is created and none is
    // returned.
    buffer->Base64Decode(text, offset, -1);
}

void F_BufferCompress(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    // Uses Buffer_Get and not CheckedBuffer because this routine words its own error and sends it
    // through Error_Report.
    IBuffer* buffer = Buffer_Get(Arg_GetInt32(args, 0));
    if (!buffer) {
        Error_Report("Error in buffer_compress(): Illegal Buffer Index", false);
        return;
    }
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t size = Arg_GetInt32(args, 2);
    int32_t length = 0;
    uint8_t* block = buffer->Compress(offset, size, length);
    // A null block leaves the -1 stored above, with no report from here. Otherwise length holds
    // the size of the block, which Compress set.
    if (!block) return;
    result.SetReal(Buffer_CreateFromData(block, length, true));
}

void F_BufferDecompress(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    IBuffer* buffer = Buffer_Get(Arg_GetInt32(args, 0));
    if (!buffer) {
        Error_Report("Error in buffer_decompress(): Illegal Buffer Index", false);
        return;
    }
    int32_t length = 0;
    uint8_t* block = buffer->Decompress(length);
    if (!block) return;
    // As in buffer_compress, the output becomes a new buffer with its own id, and the source
    // buffer stays in the table under its old one.
    result.SetReal(Buffer_CreateFromData(block, length, true));
}

// ---------------------------------------------------------------------------
// Surfaces

bool SurfaceExists(int32_t surface) {
    const BufferSurfaceAccess& access = Buffer_SurfaceAccessInstalled();
    int32_t w = 0;
    int32_t h = 0;
    // With no size routine installed, every surface counts as missing, so the surface built-ins
    // raise their error and go no further. The width and height are fetched only because the call
    // demands somewhere to put them.
    return access.size && access.size(surface, &w, &h);
}

void F_BufferGetSurface(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t surface = Arg_GetInt32(args, 1);
    // Comes after the buffer check, so an illegal buffer id is reported before a missing surface.
    if (!SurfaceExists(surface)) {
        Error_Runtime("surface does not exist %d", surface);
        return;
    }
    const int32_t offset = Arg_GetInt32(args, 3);
    const int32_t rowGap = Arg_GetInt32(args, 4);
    buffer->GetSurface(surface, offset, rowGap);
}

void F_BufferSetSurface(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    IBuffer* buffer = CheckedBuffer(args, 0);
    if (!buffer) return;
    const int32_t surface = Arg_GetInt32(args, 1);
    if (!SurfaceExists(surface)) {
        Error_Runtime("surface does not exist %d", surface);
        return;
    }
    buffer->SetSurface(surface, Arg_GetInt32(args, 3));
}

// ---------------------------------------------------------------------------
// Vertex buffers

bool FindVertexBuffer(int32_t index, BufferVertexData& out) {
    // Gives every field a defined value before the look-up, so callers may carry vb around even
    // when nothing was found. The defaults describe an empty vertex buffer without a format.
    out = BufferVertexData{nullptr, 0, 0, -1, -1, false};
    return g_vertexLookup && g_vertexLookup(index, &out);
}

// Reports "<name>: <text>" as a non-fatal error.
void ReportVertex(const char* name, const char* text) {
    // Long enough for the names and texts used below: the longest pair takes 36 + 2 + 46 = 84
    // characters. Anything above 159 would be cut off by snprintf, not written past the end.
    char message[160];
    std::snprintf(message, sizeof message, "%s: %s", name, text);
    Error_Report(message, false);
}

// The checks the two creating built-ins share; false after the report.
bool CheckVertexSource(const char* name, const BufferVertexData& vb, bool found, int32_t alignment) {
    // Must come first, because without a vertex buffer the other fields hold only the defaults
    // from FindVertexBuffer, and the script would be told that the buffer is empty.
    if (!found) {
        ReportVertex(name, "Specified vertex buffer doesn't exist.");
        return false;
    }
    // A frozen vertex buffer has no data pointer any more, so it has to be turned away before a
    // copy is tried.
    if (vb.frozen) {
        ReportVertex(name, "Can't create buffer from frozen vertex buffer.");
        return false;
    }
    if (vb.vertexCount <= 0 || vb.format < 0) {
        ReportVertex(name, "Can't create buffer from empty vertex buffer.");
        return false;
    }
    if (!ValidAlignment(alignment)) {
        ReportVertex(name, "Illegal alignment size");
        return false;
    }
    return true;
}

// The vertex bytes [first, first + count) of a vertex buffer as a new buffer:
// its id, or -1 after the report. The copy never reads past the bytes the
// vertex buffer holds.
int32_t CreateFromVertices(const char* name, const BufferVertexData& vb, int32_t type, int32_t alignment,
                           int32_t first, int32_t count) {
    // Multiplied in 64 bits, as the product can exceed an int32: a stride of 24 and 100,000,000
    // vertices give 2,400,000,000 bytes.
    const int64_t size = static_cast<int64_t>(vb.stride) * count;
    int32_t id = -1;
    // A size that is too large skips creation and leaves id at -1, so the null test below reports
    // both this case and a failed creation.
    if (size <= INT32_MAX) id = Buffer_Create(static_cast<int32_t>(size), type, alignment);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        ReportVertex(name, "Error occurred created buffer");
        return -1;
    }
    const int64_t total = static_cast<int64_t>(vb.stride) * vb.vertexCount;
    // The vertex count may promise more than has been written, so the smaller figure limits the
    // source. With a stride of 20, 10 vertices and 160 written bytes, total is 200 and
    // sourceLength is 160.
    const int64_t sourceLength = total < vb.bytes ? total : vb.bytes;
    const int64_t sourceOffset = static_cast<int64_t>(vb.stride) * first;
    // A start at or beyond the written bytes copies nothing, yet the new buffer's id is still
    // returned. In the example above, vertex 8 starts at byte 160 and is skipped this way. The
    // upper limit keeps the casts to int32 exact.
    if (sourceOffset < sourceLength && sourceLength <= INT32_MAX)
        IBuffer::CopyFromMemory(buffer, vb.data, static_cast<int32_t>(sourceLength), static_cast<int32_t>(sourceOffset),
                                static_cast<int32_t>(size), 0, false, false, false);
    return id;
}

void F_BufferCreateFromVertexBuffer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    static const char kName[] = "buffer_create_from_vertex_buffer";
    result.SetReal(-1.0);
    BufferVertexData vb;
    const bool found = FindVertexBuffer(Arg_GetInt32(args, 0), vb);
    const int32_t type = Arg_GetInt32(args, 1);
    const int32_t alignment = Arg_GetInt32(args, 2);
    // Needs to run before the stride test: a vertex buffer that is missing also has a stride of -1
    // and would get the wrong message.
    if (!CheckVertexSource(kName, vb, found, alignment)) return;
    // A format that has gone leaves no stride to size the copy by: as no format.
    if (vb.stride <= 0) {
        ReportVertex(kName, "Can't create buffer from empty vertex buffer.");
        return;
    }
    // Asks for the whole vertex buffer. The new buffer is sized by the vertex count even if fewer
    // bytes have been written.
    result.SetReal(CreateFromVertices(kName, vb, type, alignment, 0, vb.vertexCount));
}

void F_BufferCreateFromVertexBufferExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    static const char kName[] = "buffer_create_from_vertex_buffer_ext";
    result.SetReal(-1.0);
    BufferVertexData vb;
    const bool found = FindVertexBuffer(Arg_GetInt32(args, 0), vb);
    const int32_t type = Arg_GetInt32(args, 1);
    const int32_t alignment = Arg_GetInt32(args, 2);
    const int32_t first = Arg_GetInt32(args, 3);
    int32_t count = Arg_GetInt32(args, 4);
    if (!CheckVertexSource(kName, vb, found, alignment)) return;
    if (count <= 0) {
        ReportVertex(kName, "Specified number of verts invalid.");
        return;
    }
    // After this test vertexCount - first is at least 1, which the clamp below relies on.
    if (first < 0 || first >= vb.vertexCount) {
        ReportVertex(kName, "Specified start vertex out of range.");
        return;
    }
    // A count that runs past the end is shortened, not refused: with 10 vertices, first 8 and
    // count 5 it becomes 2. Subtracting avoids first + count, which could overflow for a huge
    // count.
    if (count > vb.vertexCount - first) count = vb.vertexCount - first;
    if (vb.stride <= 0) {
        ReportVertex(kName, "vertex format is invalid.");
        return;
    }
    result.SetReal(CreateFromVertices(kName, vb, type, alignment, first, count));
}

void F_BufferCopyFromVertexBuffer(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    static const char kName[] = "buffer_copy_from_vertex_buffer";
    BufferVertexData vb;
    const bool found = FindVertexBuffer(Arg_GetInt32(args, 0), vb);
    const int32_t first = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    const int32_t destinationId = Arg_GetInt32(args, 3);
    const int32_t offset = Arg_GetInt32(args, 4);
    // The checks return the void call itself, which reports and leaves in one statement. Their
    // order matters as in CheckVertexSource, with the destination looked up only once the source
    // is known to be usable.
    if (!found) return ReportVertex(kName, "Illegal Vertex Buffer Index");
    if (vb.frozen) return ReportVertex(kName, "Can't copy from frozen vertex buffer.");
    if (vb.vertexCount <= 0 || vb.format < 0) return ReportVertex(kName, "Can't copy from empty vertex buffer.");
    if (count <= 0) return ReportVertex(kName, "Specified number of verts invalid.");
    if (first < 0 || first >= vb.vertexCount) return ReportVertex(kName, "Specified start vertex out of range.");
    if (count > vb.vertexCount - first) count = vb.vertexCount - first;
    if (vb.stride <= 0) return ReportVertex(kName, "vertex format is invalid.");
    IBuffer* destination = Buffer_Get(destinationId);
    if (!destination) return ReportVertex(kName, "Illegal Destination Buffer Index");
    const int64_t total = static_cast<int64_t>(vb.stride) * vb.vertexCount;
    // The same limit as in CreateFromVertices: never more than the bytes that hold written
    // vertices.
    const int64_t sourceLength = total < vb.bytes ? total : vb.bytes;
    const int64_t sourceOffset = static_cast<int64_t>(vb.stride) * first;
    const int64_t size = static_cast<int64_t>(vb.stride) * count;
    // Leaves the destination unchanged and reports nothing when the start lies beyond the written
    // bytes or the length does not fit the int32 parameters.
    if (sourceOffset >= sourceLength || sourceLength > INT32_MAX) return;
    // The flags depend on the destination here, since it already exists with its own kind and
    // size: the first is set for a growing or an empty buffer, the second for a wrapping one.
    // CreateFromVertices passes false for them because its buffer was just sized for the copy.
    IBuffer::CopyFromMemory(destination, vb.data, static_cast<int32_t>(sourceLength),
                            static_cast<int32_t>(sourceOffset), static_cast<int32_t>(size), offset,
                            destination->type == kBufferGrow || destination->size == 0,
                            destination->type == kBufferWrap, false);
}

}  // namespace

// Swaps the pointer in one step, so the caller can keep the old lookup and put it back later.
// FindVertexBuffer reads the pointer on each call, so the change applies from the next vertex
// built-in on.
BufferVertexLookup Buffer_SetVertexLookup(BufferVertexLookup lookup) {
    return std::exchange(g_vertexLookup, lookup);
}

// Builds the table of name, routine and argument count and adds it in one call. The count has to
// cover the highest index the routine reads: F_BufferFill uses args[4], so its row says 5. Rows
// with a null routine hold the place of the asynchronous names, which keeps the order of the list
// intact.
void Buffer_RegisterBuiltins() {
    static const BuiltinRow kRows[] = {
        {"buffer_create", F_BufferCreate, 3},
        {"buffer_delete", F_BufferDelete, 1},
        {"buffer_write", F_BufferWrite, 3},
        {"buffer_read", F_BufferRead, 2},
        {"buffer_poke", F_BufferPoke, 4},
        {"buffer_peek", F_BufferPeek, 3},
        {"buffer_seek", F_BufferSeek, 3},
        {"buffer_save", F_BufferSave, 2},
        {"buffer_save_ext", F_BufferSaveExt, 4},
        {"buffer_load", F_BufferLoad, 1},
        {"buffer_load_ext", F_BufferLoadExt, 3},
        {"buffer_load_partial", F_BufferLoadPartial, 5},
        {"buffer_save_async", nullptr, 4},
        {"buffer_load_async", nullptr, 4},
        {"buffer_async_group_begin", nullptr, 1},
        {"buffer_async_group_end", nullptr, 0},
        {"buffer_async_group_option", nullptr, 2},
        {"buffer_copy", F_BufferCopy, 5},
        {"buffer_exists", F_BufferExists, 1},
        {"buffer_get_type", F_BufferGetType, 1},
        {"buffer_get_alignment", F_BufferGetAlignment, 1},
        {"buffer_fill", F_BufferFill, 5},
        {"buffer_get_size", F_BufferGetSize, 1},
        {"buffer_tell", F_BufferTell, 1},
        {"buffer_resize", F_BufferResize, 2},
        {"buffer_md5", F_BufferRangeText<&IBuffer::MD5>, 3},
        {"buffer_sha1", F_BufferRangeText<&IBuffer::SHA1>, 3},
        {"buffer_base64_encode", F_BufferRangeText<&IBuffer::Base64Encode>, 3},
        {"buffer_base64_decode", F_BufferBase64Decode, 1},
        {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
        {"buffer_sizeof", F_BufferSizeof, 1},
        {"buffer_get_address", F_BufferGetAddress, 1},
        {"buffer_get_surface", F_BufferGetSurface, 5},
        {"buffer_set_surface", F_BufferSetSurface, 5},
        {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
        {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
        {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
        {"buffer_compress", F_BufferCompress, 3},
        {"buffer_decompress", F_BufferDecompress, 1},
    };
    // Stops the build when a row is added or lost by accident. A deliberate change has to update
    // this number, along with the count given in the header.
    static_assert(sizeof kRows / sizeof kRows[0] == 39);
    Function_AddRows(kRows);
}
