// The vertex_* built-ins.
#include "engine/graphics/VertexBufferBuiltins.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/VertexBuffer.h"

namespace {

using Args = ScriptValue*;

// Serves script calls on vertex buffers, with two forms of the element writers, submit and freeze:
// checked ones that report wrong use, and fast ones that carry on without reports. A writer reads
// the buffer index from argument 0, asks the buffer module for a place in the current vertex, and
// copies its values there unless the place is null. This flag picks the form that AddWriter
// registers and ReplaceWriter installs. Creation, deletion, begin, end and the queries have a
// single form for both settings.
bool g_checks = true;

// Argument readers that never read past the arguments given (missing ones
// read as 0); reals, the common case, are read in place.
inline double Num(int argc, const ScriptValue* args, int n) {
    // The bound has to come first: the fast writers do no argument count check of their own and
    // rely on this to stay inside args.
    if (n >= argc) return 0.0;
    return args[n].Kind() == kKindReal ? args[n].real : Arg_GetReal(args, n);
}
inline float Flt(int argc, const ScriptValue* args, int n) { return static_cast<float>(Num(argc, args, n)); }
inline int32_t Int(int argc, const ScriptValue* args, int n) {
    if (n >= argc) return 0;
    // Reals take a different conversion from other kinds; the fast writers call the same one
    // directly, so both paths give the same integer for a real.
    return args[n].Kind() == kKindReal ? Real_ToInt64Low32(args[n].real) : Arg_GetInt32(args, n);
}
inline uint32_t Word(int argc, const ScriptValue* args, int n) { return n < argc ? Arg_GetUInt32(args, n) : 0u; }
inline int64_t Int64(int argc, const ScriptValue* args, int n) { return n < argc ? Arg_GetInt64(args, n) : 0; }

// A texture argument: a slot, -1, or a texture value the engine handed out
// (read whole: values lie above 2^32; pointer values keep their address).
int64_t TextureArg(int argc, const ScriptValue* args, int n) {
    // A missing texture reads as 0, which is a slot number, and not as the -1 that stands for no
    // texture.
    if (n >= argc) return 0;
    if (args[n].Kind() == kKindPtr) return static_cast<int64_t>(Arg_GetPtr(args, n));
    return Arg_GetInt64(args, n);
}

// ---------------------------------------------------------------------------
// Element values

template <int N>
void PutFloats(uint8_t* place, int argc, const ScriptValue* args) {
    // Argument 0 is the buffer, so component i comes from argument i + 1: for N = 2, arguments 1
    // and 2 fill 8 bytes. The values are gathered first and copied with memcpy because place is a
    // plain byte pointer with no promise of float alignment.
    float v[N];
    for (int i = 0; i < N; ++i) v[i] = Flt(argc, args, i + 1);
    std::memcpy(place, v, sizeof(v));
}

// Stores the word in the machine's own byte order: on a little-endian one 0x80FF0000 lands as the
// bytes 00 00 FF 80.
void PutWord(uint8_t* place, uint32_t word) { std::memcpy(place, &word, sizeof(word)); }

// Joins the colour in argument 1 with the alpha in argument 2. The cast back to unsigned keeps the
// bits of a colour that became negative as an int32_t.
uint32_t ColourOf(int argc, const ScriptValue* args) {
    return Colour_WithAlpha(static_cast<uint32_t>(Int(argc, args, 1)), Flt(argc, args, 2));
}

void PutUByte4(uint8_t* place, int argc, const ScriptValue* args) {
    // The cast keeps the low 8 bits and does not clamp: 300 is stored as 44, and -1 as 255.
    for (int i = 0; i < 4; ++i) place[i] = static_cast<uint8_t>(Int(argc, args, i + 1));
}

// ---------------------------------------------------------------------------
// Checked writers: (argument count with the buffer, usage or 0 for any, type)

template <int N, int32_t Usage, int32_t Type>
uint8_t* Checked(int argc, const ScriptValue* args, const char* name) {
    // N counts the buffer argument too, so a two-float position asks for 3. The index is read
    // before the callee compares argc with N; with no arguments it is simply 0.
    return VertexBuffer_CheckedElement(Int(argc, args, 0), argc, N, Usage, Type, name);
}

// A null place means the check has already reported the problem, so the checked writers just skip
// the write and add no message of their own.
void F_PositionChecked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (uint8_t* p = Checked<3, kVertexUsage_Position, kVertexType_Float2>(argc, args, "vertex_position"))
        PutFloats<2>(p, argc, args);
}
void F_Position3DChecked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (uint8_t* p = Checked<4, kVertexUsage_Position, kVertexType_Float3>(argc, args, "vertex_position_3d"))
        PutFloats<3>(p, argc, args);
}
// Asks for the same usage and type as vertex_argb, so either call can fill a colour element of a
// format.
void F_ColourChecked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (uint8_t* p = Checked<3, kVertexUsage_Colour, kVertexType_Colour>(argc, args, "vertex_colour"))
        PutWord(p, ColourOf(argc, args));
}
// Takes the whole word from one argument, alpha included, where vertex_colour takes alpha
// separately.
void F_ArgbChecked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (uint8_t* p = Checked<2, kVertexUsage_Colour, kVertexType_Colour>(argc, args, "vertex_argb"))
        PutWord(p, Word(argc, args, 1));
}
void F_TexcoordChecked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (uint8_t* p = Checked<3, kVertexUsage_TexCoord, kVertexType_Float2>(argc, args, "vertex_texcoord"))
        PutFloats<2>(p, argc, args);
}
void F_NormalChecked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (uint8_t* p = Checked<4, kVertexUsage_Normal, kVertexType_Float3>(argc, args, "vertex_normal"))
        PutFloats<3>(p, argc, args);
}
template <int N>
void F_FloatChecked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // Usage 0 lets these fill an element of any usage. N is passed as the type as well, which
    // relies on the float types being numbered by their component count. The four variants share
    // one name in the order warning.
    if (uint8_t* p = Checked<N + 1, 0, N>(argc, args, "vertex_float")) PutFloats<N>(p, argc, args);
}
void F_UByte4Checked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // Five arguments are the buffer and four byte values. The usage is free, but the element's
    // type must be UByte4.
    if (uint8_t* p = Checked<5, 0, kVertexType_UByte4>(argc, args, "vertex_ubyte4")) PutUByte4(p, argc, args);
}

// ---------------------------------------------------------------------------
// Fast writers: append only

// True when the first n arguments were given and all are reals (kind 0): the
// common call, read without conversions.
template <int N>
inline bool AllReals(int argc, const ScriptValue* args) {
    // Must precede the loop, which reads N arguments without looking at argc again.
    if (argc < N) return false;
    uint32_t kinds = 0;
    // Real is kind 0, so the OR of the kinds stays 0 under the mask only if each one is real; a
    // single other kind leaves a bit set. This replaces N branches with one comparison.
    for (int i = 0; i < N; ++i) kinds |= args[i].kind;
    return (kinds & kKindMask) == kKindReal;
}

// Any other call goes the general way, kept out of the common one.
template <int N>
__attribute__((noinline)) void FloatsFastGeneral(int argc, const ScriptValue* args) {
    // Gives the same bytes as the direct path, but reads through Int and Flt, so missing arguments
    // become 0 and other kinds are converted.
    if (uint8_t* p = VertexBuffer_FastElement(Int(argc, args, 0), N * 4)) PutFloats<N>(p, argc, args);
}
// Also serves calls with fewer than three arguments; a missing alpha is then 0.
__attribute__((noinline)) void ColourFastGeneral(int argc, const ScriptValue* args) {
    if (uint8_t* p = VertexBuffer_FastElement(Int(argc, args, 0), 4)) PutWord(p, ColourOf(argc, args));
}

// Appends N floats as one element, whatever element the format has at that point. In a format of a
// Float2 and a colour, the floats go to offset 0 and the colour to offset 8; the second write
// completes the vertex and moves the count from 0 to 1.
template <int N>
void F_FloatsFast(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // N + 1 because the buffer index must be a real too before it is read in place.
    if (!AllReals<N + 1>(argc, args)) return FloatsFastGeneral<N>(argc, args);
    uint8_t* p = VertexBuffer_FastElement(Real_ToInt64Low32(args[0].real), N * 4);
    // An unknown index or a frozen buffer drops the write silently, and no offset or element count
    // moves.
    if (!p) return;
    float v[N];
    for (int i = 0; i < N; ++i) v[i] = static_cast<float>(args[i + 1].real);
    std::memcpy(p, v, sizeof(v));
}
void F_ColourFast(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!AllReals<3>(argc, args)) return ColourFastGeneral(argc, args);
    uint8_t* p = VertexBuffer_FastElement(Real_ToInt64Low32(args[0].real), 4);
    // Must stay in step with ColourOf, which does the same for calls that are not all reals.
    if (p) PutWord(p, Colour_WithAlpha(uint32_t(Real_ToInt64Low32(args[1].real)), float(args[2].real)));
}
void F_ArgbFast(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // Has no separate all-reals path; Int and Word deal with each kind here.
    if (uint8_t* p = VertexBuffer_FastElement(Int(argc, args, 0), 4)) PutWord(p, Word(argc, args, 1));
}
void F_UByte4Fast(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (uint8_t* p = VertexBuffer_FastElement(Int(argc, args, 0), 4)) PutUByte4(p, argc, args);
}

// ---------------------------------------------------------------------------
// Submit and freeze

void F_SubmitFast(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // An unknown index draws nothing and reports nothing. The primitive type goes to the submit as
    // given; only the checked form tests its range.
    if (VertexBuffer* vb = VertexBuffer_Get(Int(argc, args, 0)))
        VertexBuffer_Submit(vb, Int(argc, args, 1), VertexBuffer_ResolveTexture(TextureArg(argc, args, 2)));
}

void F_SubmitChecked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (argc != 3) {
        Error_Report("vertex_submit: Illegal argument count", true);
        return;
    }
    VertexBuffer* vb = VertexBuffer_Get(Int(argc, args, 0));
    if (!vb) {
        Error_Report("vertex_submit: Illegal vertex buffer specified.", true);
        return;
    }
    // The format is -1 until the first successful end, so a buffer never finished has no layout to
    // draw with.
    if (vb->format == -1) {
        Error_Report("vertex_submit: Must finish with vertex_end() before submitting.", true);
        return;
    }
    const int32_t type = Int(argc, args, 1);
    // A frozen buffer takes types up to the triangle strip, while one still in CPU memory also
    // takes the fan. The range test relies on the primitive types being numbered consecutively
    // with the fan last.
    const int32_t last = vb->frozen ? kPrim_TriangleStrip : kPrim_TriangleFan;
    if (type < kPrim_PointList || type > last) {
        Error_Report("vertex_submit: Primitive type error.", true);
        return;
    }
    VertexBuffer_Submit(vb, type, VertexBuffer_ResolveTexture(TextureArg(argc, args, 2)));
}

void F_FreezeFast(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    VertexBuffer* vb = VertexBuffer_Get(Int(argc, args, 0));
    // Skips buffers already frozen, whose CPU copy is gone. Unlike the checked form it does not
    // ask whether the buffer is between begin and end.
    if (vb && !vb->frozen) VertexBuffer_Freeze(vb);
}

void F_FreezeChecked(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (argc != 1) {
        Error_Report("vertex_freeze: Illegal argument count", true);
        return;
    }
    VertexBuffer* vb = VertexBuffer_Get(Int(argc, args, 0));
    // A frozen buffer gets the same message as a missing one, so a second freeze is reported here.
    if (!vb || vb->frozen) {
        Error_Report("vertex_freeze: Illegal vertex buffer specified.", true);
        return;
    }
    // buildingFormat differs from -1 only between begin and end, so this keeps a half-built buffer
    // from losing the CPU copy that its writers still need.
    if (vb->buildingFormat != -1) {
        Error_Report("vertex_freeze: must end the vertex builder first", true);
        return;
    }
    // The result is not passed on to the script: after a failure the buffer is unchanged and can
    // still be submitted from its CPU copy.
    VertexBuffer_Freeze(vb);
}

// ---------------------------------------------------------------------------
// Creation, begin and end, queries

void F_CreateBuffer(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    if (argc != 0) {
        Error_Report("vertex_create_buffer: Illegal argument count", true);
        return;
    }
    // The script holds the buffer as its table index, stored as a real.
    result.SetReal(VertexBuffer_Create(kVertexBufferDefaultSize));
}

void F_CreateBufferExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Raises small requests to the minimum: 100, 0, a negative size or a missing argument all give
    // 256 bytes, while 1000 stays 1000.
    result.SetReal(VertexBuffer_Create(std::max<int64_t>(Int64(argc, args, 0), kVertexBufferMinSize)));
}

// The four texts of a copy from a binary buffer, by the built-in's name.
struct FromBufferTexts {
    const char* argumentCount;
    const char* noBuffer;
    const char* noFormat;
    const char* notMade;
};
constexpr FromBufferTexts kFromBuffer = {
    "vertex_create_buffer_from_buffer: Illegal argument count",
    "vertex_create_buffer_from_buffer: specified buffer doesn't exists",
    "vertex_create_buffer_from_buffer: specified vertex format doesn't exist",
    "vertex_create_buffer_from_buffer: could not create vertex buffer",
};
constexpr FromBufferTexts kFromBufferExt = {
    "vertex_create_buffer_from_buffer_ext: Illegal argument count",
    "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists",
    "vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist",
    "vertex_create_buffer_from_buffer_ext: could not create vertex buffer",
};

// The source buffer and format of a copy, or false after the report.
bool FromBufferInputs(int argc, Args args, int wantArgs, const FromBufferTexts& texts, VertexBufferSource* source,
                      const VertexFormat** format) {
    // The count is tested first, then the buffer, then the format, so a call with several mistakes
    // reports just the first of them.
    if (argc != wantArgs) {
        Error_Report(texts.argumentCount, true);
        return false;
    }
    if (!VertexBuffer_FindSource(Int(argc, args, 0), source)) {
        Error_Report(texts.noBuffer, true);
        return false;
    }
    *format = VertexFormat_Find(Int(argc, args, 1));
    if (!*format) {
        Error_Report(texts.noFormat, true);
        return false;
    }
    return true;
}

void F_CreateFromBuffer(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    VertexBufferSource source{};
    const VertexFormat* format = nullptr;
    if (!FromBufferInputs(argc, args, 2, kFromBuffer, &source, &format)) return;
    const int32_t index = VertexBuffer_CreateFromSource(source, format);
    // The result is set only on success; after a report it is left untouched.
    if (index < 0) {
        Error_Report(kFromBuffer.notMade, true);
        return;
    }
    result.SetReal(index);
}

void F_CreateFromBufferExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    VertexBufferSource source{};
    const VertexFormat* format = nullptr;
    if (!FromBufferInputs(argc, args, 4, kFromBufferExt, &source, &format)) return;
    // Argument 2 is where reading starts in the source and argument 3 is a number of vertices, not
    // bytes. Both are read as 64-bit values, so a large one is not cut before the range is tested.
    const int32_t index =
        VertexBuffer_CreateFromSourceRange(source, format, Int64(argc, args, 2), Int64(argc, args, 3));
    if (index < 0) {
        Error_Report(kFromBufferExt.notMade, true);
        return;
    }
    result.SetReal(index);
}

void F_DeleteBuffer(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (argc != 1) {
        Error_Report("vertex_delete_buffer: Illegal argument count", true);
        return;
    }
    // Frozen buffers can be deleted as well; only an index without a buffer is refused.
    if (!VertexBuffer_Delete(Int(argc, args, 0))) Error_Report("vertex_delete_buffer: Invalid vertex buffer specified", true);
}

void F_Begin(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    VertexBuffer* vb = VertexBuffer_Get(Int(argc, args, 0));
    // Freezing released the CPU copy, so a frozen buffer has nowhere to write and cannot be begun
    // again.
    if (!vb || vb->frozen) {
        Error_Runtime("Illegal vertex buffer specified");
        return;
    }
    // Looked up before anything changes, so an unknown format leaves the buffer's contents and
    // state as they were.
    const VertexFormat* format = VertexFormat_Find(Int(argc, args, 1));
    if (!format) {
        Error_Runtime("Illegal vertex format specified");
        return;
    }
    VertexBuffer_Begin(vb, format);
}

void F_End(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    VertexBuffer* vb = VertexBuffer_Get(Int(argc, args, 0));
    if (!vb) {
        Error_Runtime("Illegal vertex buffer specified.");
        return;
    }
    // A refused end changes nothing, so the script can write the vertex's remaining elements and
    // end again.
    if (!VertexBuffer_End(vb)) Error_Runtime("Must finish writing vertex before end.");
}

void F_GetNumber(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (argc != 1) {
        Error_Report("vertex_get_number: Illegal argument count", true);
        return;
    }
    const VertexBuffer* vb = VertexBuffer_Get(Int(argc, args, 0));
    if (!vb) {
        Error_Report("vertex_get_number: specified vertex buffer doesn't exists", true);
        return;
    }
    // Counts completed vertices; elements of a vertex still being written do not show up here.
    result.SetReal(vb->vertexCount);
}

void F_GetBufferSize(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const VertexBuffer* vb = VertexBuffer_Get(Int(argc, args, 0));
    if (!vb) {
        Error_Runtime("Vertex Buffer index is out of range");
        // Unlike the other queries' refusals, this one also gives the script a value, -1, which no
        // real capacity can equal.
        result.SetReal(-1);
        return;
    }
    // This is the space allocated, not the bytes written, so it can rise when a write makes the
    // buffer grow.
    result.SetReal(static_cast<double>(vb->capacity));
}

// ---------------------------------------------------------------------------
// The two sets

struct WriterRow {
    const char* name;
    BuiltinRoutine checked;
    BuiltinRoutine fast;
    // Counts the buffer argument, and must match the count that the checked form demands. It is
    // handed over only at registration; a later switch replaces the routine alone.
    int argCount;
};
// Both spellings of colour share their routines. Fast forms depend only on the number of floats,
// so position, texcoord and float2 use the same one, while their checked forms differ in the usage
// they require.
constexpr WriterRow kWriters[] = {
    {"vertex_position", F_PositionChecked, F_FloatsFast<2>, 3},
    {"vertex_position_3d", F_Position3DChecked, F_FloatsFast<3>, 4},
    {"vertex_colour", F_ColourChecked, F_ColourFast, 3},
    {"vertex_color", F_ColourChecked, F_ColourFast, 3},
    {"vertex_argb", F_ArgbChecked, F_ArgbFast, 2},
    {"vertex_texcoord", F_TexcoordChecked, F_FloatsFast<2>, 3},
    {"vertex_normal", F_NormalChecked, F_FloatsFast<3>, 4},
    {"vertex_float1", F_FloatChecked<1>, F_FloatsFast<1>, 2},
    {"vertex_float2", F_FloatChecked<2>, F_FloatsFast<2>, 3},
    {"vertex_float3", F_FloatChecked<3>, F_FloatsFast<3>, 4},
    {"vertex_float4", F_FloatChecked<4>, F_FloatsFast<4>, 5},
    {"vertex_ubyte4", F_UByte4Checked, F_UByte4Fast, 5},
};
constexpr WriterRow kSubmit = {"vertex_submit", F_SubmitChecked, F_SubmitFast, 3};
constexpr WriterRow kFreeze = {"vertex_freeze", F_FreezeChecked, F_FreezeFast, 1};

void AddWriter(const WriterRow& row) { Function_Add(row.name, g_checks ? row.checked : row.fast, row.argCount); }
void ReplaceWriter(const WriterRow& row) { Function_Replace(row.name, g_checks ? row.checked : row.fast); }

}  // namespace

void Function_VertexBuffer_Init() {
    Function_Add("vertex_create_buffer", F_CreateBuffer, 0);
    Function_Add("vertex_create_buffer_ext", F_CreateBufferExt, 1);
    Function_Add("vertex_create_buffer_from_buffer", F_CreateFromBuffer, 2);
    Function_Add("vertex_create_buffer_from_buffer_ext", F_CreateFromBufferExt, 4);
    Function_Add("vertex_delete_buffer", F_DeleteBuffer, 1);
    Function_Add("vertex_begin", F_Begin, 2);
    Function_Add("vertex_end", F_End, 1);
    // Goes through g_checks, so a choice made before registration is honoured.
    for (const WriterRow& row : kWriters) AddWriter(row);
    AddWriter(kSubmit);
    AddWriter(kFreeze);
    Function_Add("vertex_get_number", F_GetNumber, 1);
    Function_Add("vertex_get_buffer_size", F_GetBufferSize, 1);
}

void VertexBuffer_SelectWriters(bool checks) {
    // Has to be set before the loop, because ReplaceWriter reads it to choose each routine.
    g_checks = checks;
    for (const WriterRow& row : kWriters) ReplaceWriter(row);
    ReplaceWriter(kSubmit);
    ReplaceWriter(kFreeze);
}
