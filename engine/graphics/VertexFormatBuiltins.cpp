// The vertex_format_* built-ins over the vertex format table. Every refusal
// is reported without the fatal flag and changes nothing; the adders leave
// their result unset.
#include <cstdint>

#include "engine/graphics/ShaderBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/VertexFormats.h"

namespace {

using Args = ScriptValue*;

// Lets scripts describe a vertex layout: begin opens the single format under construction, the
// adders append elements to it, and end turns it into an id that vertex_begin can look up. There
// is only one such format at a time, so a second begin is refused until the first has been ended.
// The -1 set on success is not an id; the id comes from end.
void F_VertexFormatBegin(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    if (argc != 0) {
        Error_Report("vertex_format_begin(): Illegal argument count", false);
        return;
    }
    if (!VertexFormat_Begin()) {
        Error_Report("vertex_format_begin(): Can't start a new format, still creating another one.", false);
        return;
    }
    result.SetReal(-1.0);
}

// The fixed adders differ only in their element and their messages.
struct Adder {
    int32_t type;
    int32_t usage;
    const char* notStarted;
    const char* tooMany;
};

// Taking the Adder as a template argument gives each fixed adder its own plain routine to
// register, with no lookup at run time. The arguments, if there are any, are ignored.
template <const Adder& A>
void F_VertexFormatAdd(ScriptValue&, CInstance*, CInstance*, int, Args) {
    // VertexFormat_AddElement returns false both with no format open and with a full one. Testing
    // for the first case here leaves "too many elements" as the only meaning of a failure below.
    if (!VertexFormat_Building()) {
        Error_Report(A.notStarted, false);
        return;
    }
    if (!VertexFormat_AddElement(A.type, A.usage)) Error_Report(A.tooMany, false);
}

constexpr Adder kAddPosition{kVertexType_Float2, kVertexUsage_Position,
                             "vertex_format_add_position(): haven't started a new format.",
                             "vertex_format_add_position(): Too many elements"};
constexpr Adder kAddPosition3d{kVertexType_Float3, kVertexUsage_Position,
                               "vertex_format_add_position_3d(): haven't started a new format.",
                               "vertex_format_add_position_3d(): Too many elements"};
constexpr Adder kAddColour{kVertexType_Colour, kVertexUsage_Colour,
                           "vertex_format_add_colour(): haven't started a new format.",
                           "vertex_format_add_colour(): Too many elements"};
constexpr Adder kAddNormal{kVertexType_Float3, kVertexUsage_Normal,
                           "vertex_format_add_normal(): haven't started a new format.",
                           "vertex_format_add_normal(): Too many elements"};
constexpr Adder kAddTexcoord{kVertexType_Float2, kVertexUsage_TexCoord,
                             "vertex_format_add_textcoord(): haven't started a new format.",
                             "vertex_format_add_textcoord(): Too many elements"};

// With no format begun, or 32 elements already, it adds nothing and says
// nothing: no message exists for those cases.
void F_VertexFormatAddCustom(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // Argument 0 is the type and argument 1 the usage, the reverse of how one might read a layout.
    // The type is tested first, so a call with both wrong reports the type.
    const int32_t type = Arg_GivenInt32(argc, args, 0);
    int32_t usage = Arg_GivenInt32(argc, args, 1);
    if (type < kVertexType_Float1 || type > kVertexType_UByte4) {
        Error_Report("vertex_format_add_custom(): illegal types", false);
        return;
    }
    if (usage < 1 || usage > 14) {
        Error_Report("vertex_format_add_custom(): illegal usage", false);
        return;
    }
    // Usages 5 and 6 are accepted by the range test and then stored as texture coordinates, so
    // type Float2 with usage 6 gives the same element as vertex_format_add_texcoord.
    if (usage == 5 || usage == 6) usage = kVertexUsage_TexCoord;
    VertexFormat_AddElement(type, usage);
}

void F_VertexFormatEnd(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    if (!VertexFormat_Building()) {
        Error_Report("vertex_format_end(): Can't end format, you haven't started one yet.", false);
        return;
    }
    // Closes the format, after which begin is allowed again. A format with no elements is accepted
    // and gets an id too.
    result.SetReal(static_cast<double>(VertexFormat_End()));
}

void F_VertexFormatDelete(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // A call without arguments asks for id 0. An id that names no format is passed over without a
    // report.
    VertexFormat_Delete(argc > 0 ? Arg_GetUInt32(args, 0) : 0u);
}

}  // namespace

void ShaderRows_VertexFormats() {
    // The alternative spellings of colour and texcoord point to the same routine, so their
    // messages name the colour and textcoord forms whichever name the script called.
    static const BuiltinRow kRows[] = {
        {"vertex_format_begin", F_VertexFormatBegin, 0},
        {"vertex_format_delete", F_VertexFormatDelete, 1},
        {"vertex_format_end", F_VertexFormatEnd, 0},
        {"vertex_format_add_position", F_VertexFormatAdd<kAddPosition>, 0},
        {"vertex_format_add_position_3d", F_VertexFormatAdd<kAddPosition3d>, 0},
        {"vertex_format_add_colour", F_VertexFormatAdd<kAddColour>, 0},
        {"vertex_format_add_color", F_VertexFormatAdd<kAddColour>, 0},
        {"vertex_format_add_normal", F_VertexFormatAdd<kAddNormal>, 0},
        {"vertex_format_add_textcoord", F_VertexFormatAdd<kAddTexcoord>, 0},
        {"vertex_format_add_texcoord", F_VertexFormatAdd<kAddTexcoord>, 0},
        {"vertex_format_add_custom", F_VertexFormatAddCustom, 2},
    };
    Function_AddRows(kRows);
}
