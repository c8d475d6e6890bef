// The 3D module's built-ins: the GPU state, flushes and the legacy blend switch.
//
// Every value passes through unchanged in the numbering of GPUState.h; the
// device layer gives them their meaning. A refused call reports its text (not
// fatal), changes nothing and leaves the result at its start value.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/builtins/GraphicsArrays.h"
#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/function/DsMap.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Texture.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runstate/RunnerHooks.h"

namespace {

// ApplyStateEntry and F_GpuGetState split kGPUStateKeys at this row: render states before it,
// per-stage sampler states from it on. A row added on the wrong side would be read and written as
// the other kind.
constexpr int32_t kRenderKeyCount = kGPUStateKeyCount - kGPUSamplerStateCount;  // the first 18 rows

// The report is not fatal and control comes back, so each caller has to return by itself after
// refusing.
void Refuse(const char* message) { Error_Report(message, false); }

// Converts the word as a whole number. States that hold a float need StateNumber instead, or the
// script would see the bit pattern.
double RenderValue(int32_t index) { return static_cast<double>(GPUState_GetRenderState(index)); }

// A state word as a script number: a float state as its float, any other as
// an unsigned 32-bit number.
double StateNumber(uint32_t word, bool isFloat) {
    // The same word reads very differently: 0x3F800000 is 1.0 as a float state but 1065353216 as
    // an integer state.
    return isFloat ? static_cast<double>(GPUState_BitsFloat(word)) : static_cast<double>(word);
}

// The values of a multi-value setter: `count` separate arguments, or the first
// row of one array argument (at least `count` elements when atLeast, else
// exactly `count`). Null after the refusal is reported.
const ScriptValue* SetterValues(int argc, const ScriptValue* args, int32_t count, bool atLeast,
                                const char* countText, const char* arrayText) {
    // The array form applies only when the array is the sole argument; an array among several
    // arguments is treated like any other value.
    if (argc == 1 && args[0].Kind() == kKindArray) {
        const ScriptArray* array = args[0].arr;
        // An array without rows leaves row null and length 0, which the length test below refuses,
        // because callers ask for 2 or 4 values.
        const ScriptArrayRow* row = array && array->rowCount > 0 ? &array->rows[0] : nullptr;
        const int32_t length = row ? row->length : 0;
        // For a count of 2 with atLeast set, an array of 3 passes and its last value is ignored;
        // for an exact count of 4, arrays of 3 and of 5 are both refused.
        if (atLeast ? length < count : length != count) {
            Refuse(arrayText);
            return nullptr;
        }
        // Points straight into the array's row, so it is meant for use during the call and not for
        // keeping.
        return row->values;
    }
    if (argc != count) {
        Refuse(countText);
        return nullptr;
    }
    return args;
}

// A getter of one render state that takes no arguments; start value 0.
void GetRender(ScriptValue& result, int argc, int32_t index, bool asFlag, const char* message) {
    // Set before the count is checked, so a refused call still answers 0.
    result.SetReal(0);
    if (argc != 0) {
        Refuse(message);
        return;
    }
    const uint32_t value = GPUState_GetRenderState(index);
    result.SetReal(asFlag ? (value != 0 ? 1.0 : 0.0) : static_cast<double>(value));
}

// A setter of one render state from one argument; the result is always -1.
void SetRender(ScriptValue& result, int argc, const ScriptValue* args, int32_t index, bool asFlag,
               const char* message) {
    // Set first and never changed, so the script cannot tell a refused call from an accepted one
    // by the result.
    result.SetReal(-1);
    if (argc != 1) {
        Refuse(message);
        return;
    }
    // As a flag the argument is reduced to 0 or 1. Otherwise its 32 bits are stored as they are:
    // -1 is kept as 0xFFFFFFFF, and a getter that does not ask for a flag returns it as
    // 4294967295.
    const uint32_t value = asFlag ? (Arg_GetBool(args, 0) ? 1u : 0u) : static_cast<uint32_t>(Arg_GetInt32(args, 0));
    GPUState_SetRenderState(index, value);
}

// What a sampler getter returns for a stage's state word.
enum class SamplerRead { IsOne, IsZero, Integer, Float };

// The filter getters use IsOne and the repeat getters IsZero, matching the values SetSamplerPair
// stores for true. A word other than 0 and 1 gives 0 from both.
double SamplerNumber(uint32_t word, SamplerRead read) {
    switch (read) {
    case SamplerRead::IsOne:
        return word == 1 ? 1.0 : 0.0;
    case SamplerRead::IsZero:
        return word == 0 ? 1.0 : 0.0;
    case SamplerRead::Integer:
        return static_cast<double>(word);
    case SamplerRead::Float:
        return static_cast<double>(GPUState_BitsFloat(word));
    }
    return 0.0;
}

// A sampler getter: the plain form reads stage 0 and takes no argument; the
// _ext form takes the stage and answers its start value for one outside 0..7.
void GetSampler(ScriptValue& result, int argc, const ScriptValue* args, bool ext, int32_t index, SamplerRead read,
                double start, const char* message) {
    result.SetReal(start);
    if (argc != (ext ? 1 : 0)) {
        Refuse(message);
        return;
    }
    const int32_t stage = ext ? Arg_GetInt32(args, 0) : 0;
    // The cast folds both limits into one test: -1 turns into 4294967295 and fails like 8 does.
    // The start value already in the result is then the answer, without an error report.
    if (static_cast<uint32_t>(stage) >= kGPUSamplerStageCount) return;
    result.SetReal(SamplerNumber(GPUState_GetSamplerState(stage, index), read));
}

// A sampler setter of one state: the plain form sets all 8 stages from its
// one argument, the _ext form one stage (ignored outside 0..7) from (stage,
// value). The result is always -1.
void SetSampler(ScriptValue& result, int argc, const ScriptValue* args, bool ext, int32_t index, bool isFloat,
                const char* message) {
    result.SetReal(-1);
    if (argc != (ext ? 2 : 1)) {
        Refuse(message);
        return;
    }
    // In the _ext form the stage comes first, which moves the value to argument 1.
    const int valueArg = ext ? 1 : 0;
    // Float states are stored as their bit pattern in the same 32-bit word, so isFloat has to
    // agree with how the getter reads the state; a mismatch would turn 1.0 into 1065353216.
    const uint32_t value = isFloat ? GPUState_FloatBits(Arg_GetFloat(args, valueArg))
                                   : static_cast<uint32_t>(Arg_GetInt32(args, valueArg));
    // The plain form writes all stages, while the plain getter reads stage 0 alone; after an _ext
    // call on another stage the two need not agree.
    if (!ext) {
        for (int32_t stage = 0; stage < kGPUSamplerStageCount; ++stage) GPUState_SetSamplerState(stage, index, value);
        return;
    }
    const int32_t stage = Arg_GetInt32(args, 0);
    if (static_cast<uint32_t>(stage) < kGPUSamplerStageCount) GPUState_SetSamplerState(stage, index, value);
}

// The stage number after a sampler name in a state map key, read as atoi
// reads it (leading white space, a sign, the digits up to the first other
// character; none gives 0) but refusing a number too long to hold rather
// than overflowing. False when the stage is outside 0..7.
bool ParseStage(const char* text, int32_t* stage) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    // The sign is consumed whether it is plus or minus, but just the minus is remembered.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Tested after each digit, so value stays below 80 and cannot overflow. In "12" the 1
        // passes and 12 is refused, while leading zeros do no harm: "007" gives 7.
        if (value >= kGPUSamplerStageCount) return false;  // no longer digit can bring it back into range
    }
    // "-0" still counts as stage 0; "-1" is refused.
    if (negative && value != 0) return false;
    *stage = static_cast<int32_t>(value);
    return true;
}

// One map entry applied to the state; keys that match nothing are ignored.
void ApplyStateEntry(const DsMapEntry& entry) {
    // A key without string text cannot name a state, so the entry is skipped without a report.
    const char* key = entry.key.GetStringText();
    if (!key) return;
    for (int32_t i = 0; i < kRenderKeyCount; ++i) {
        const GPUStateKey& row = kGPUStateKeys[i];
        // Render-state names must match the whole key, since they carry no stage number.
        if (std::strcmp(key, row.name) != 0) continue;
        // Undoes what StateNumber did when F_GpuGetState filled the map: a float state goes back
        // to its bit pattern, an integer state to its word.
        GPUState_SetRenderState(row.index, row.isFloat ? GPUState_FloatBits(Arg_GetFloat(&entry.value, 0))
                                                       : static_cast<uint32_t>(Arg_GetInt32(&entry.value, 0)));
        return;
    }
    for (int32_t i = kRenderKeyCount; i < kGPUStateKeyCount; ++i) {
        const GPUStateKey& row = kGPUStateKeys[i];
        const size_t length = std::strlen(row.name);
        // Compares just the name's own length, because the stage number follows it in the key. The
        // first row that fits takes the key, so a sampler name that is the beginning of a later
        // one would catch the later one's keys too.
        if (std::strncmp(key, row.name, length) != 0) continue;
        int32_t stage = 0;
        // A bad stage ends the search and drops the entry; no later row is tried.
        if (!ParseStage(key + length, &stage)) return;
        GPUState_SetSamplerState(stage, row.index, row.isFloat ? GPUState_FloatBits(Arg_GetFloat(&entry.value, 0))
                                                               : static_cast<uint32_t>(Arg_GetInt32(&entry.value, 0)));
        return;
    }
}

}  // namespace

namespace builtins3d {

using Args = ScriptValue*;

// ---------------------------------------------------------------------------
// Flushes and the legacy blend switch

void F_DrawEnableAlphablend(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // There is no count check or refusal here, unlike the gpu_set_ routines; argc goes to
    // Arg_GivenInt32 along with the arguments. The result is left untouched.
    GPUState_SetRenderState(kRSAlphaBlendEnable, static_cast<uint32_t>(Arg_GivenInt32(argc, args, 0)));
}

void F_DrawTextureFlush(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    // Draws still waiting in the batch may use textures, so they are sent before the textures are
    // flushed.
    Batch_Flush();
    Texture_FlushAll(false);
    const TransitionHooks& hooks = Runner_TransitionHooks();
    // The message needs all three: Version2Mode set, a header debug byte of 0 and an installed
    // output hook. The hook pointer may be null, so it is tested before the call.
    if (Version2Mode && HeaderDebugByte == 0 && hooks.debuggerOutput) hooks.debuggerOutput("Flushed all textures");
    result.SetReal(0);
}

// Sends the waiting draws without touching the textures, which is the difference from
// F_DrawTextureFlush.
void F_DrawFlush(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Batch_Flush();
    result.SetReal(0);
}

// ---------------------------------------------------------------------------
// Render-state setters

void F_GpuSetBlendenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The value is stored as passed, not reduced to 0 or 1. After a call with 2,
    // F_GpuGetBlendenable answers 1, but the map of F_GpuGetState shows 2.
    SetRender(result, argc, args, kRSAlphaBlendEnable, false,
              "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)");
}
void F_GpuSetZtestenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetRender(result, argc, args, kRSZTestEnable, false,
              "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)");
}
void F_GpuSetZwriteenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Goes through Arg_GetBool, so the state word becomes exactly 0 or 1, unlike the depth test
    // switch above.
    SetRender(result, argc, args, kRSZWriteEnable, true,
              "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)");
}
void F_GpuSetAlphatestenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetRender(result, argc, args, kRSAlphaTestEnable, true,
              "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)");
}
void F_GpuSetZfunc(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The comparison number is not checked here; whatever the script passes reaches the state and
    // comes back from F_GpuGetZfunc.
    SetRender(result, argc, args, kRSZFunc, false, "gpu_set_zfunc() - should be passed a single parameter");
}
void F_GpuSetCullmode(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetRender(result, argc, args, kRSCullMode, false, "gpu_set_cullmode() - should be passed a single parameter");
}
void F_GpuSetAlphatestref(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The 0 to 255 range in the message is not enforced; the message appears for a wrong argument
    // count.
    SetRender(result, argc, args, kRSAlphaRef, false,
              "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)");
}
void F_GpuSetAlphatestfunc(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetRender(result, argc, args, kRSAlphaFunc, false, "gpu_set_alphatestfunc() - should be passed a single parameter");
}

void F_GpuSetBlendmode(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    if (argc != 1) {
        Refuse("gpu_set_blendmode() - should be passed a single parameter");
        return;
    }
    Draw_SetBlendMode(Arg_GetInt32(args, 0));
    // Turns off the separate alpha factors that an earlier F_GpuSetBlendmodeExtSepalpha may have
    // left on, so the chosen mode governs alpha as well.
    GPUState_SetRenderState(kRSSeparateAlphaBlendEnable, 0);
}

void F_GpuSetBlendmodeExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    // The factors may come as two arguments or as one array of at least two values, such as the
    // one F_GpuGetBlendmodeExt returns.
    const ScriptValue* v = SetterValues(argc, args, 2, true, "gpu_set_blendmode_ext() - should be passed two parameters",
                                        "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
    if (!v) return;
    Draw_SetBlendModeExt(static_cast<uint32_t>(Arg_GetInt32(v, 0)), static_cast<uint32_t>(Arg_GetInt32(v, 1)));
    GPUState_SetRenderState(kRSSeparateAlphaBlendEnable, 0);
}

void F_GpuSetBlendmodeExtSepalpha(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    const ScriptValue* v =
        SetterValues(argc, args, 4, false, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                     "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    // SetterValues has already reported the reason, so there is nothing to add and no state has
    // changed yet.
    if (!v) return;
    // Order of the values: source and destination for colour, then source and destination for
    // alpha. F_GpuGetBlendmodeExtSepalpha returns them in the same order, so its array can be
    // passed back here.
    GPUState_SetRenderState(kRSSrcBlend, static_cast<uint32_t>(Arg_GetInt32(v, 0)));
    GPUState_SetRenderState(kRSDestBlend, static_cast<uint32_t>(Arg_GetInt32(v, 1)));
    GPUState_SetRenderState(kRSSrcBlendAlpha, static_cast<uint32_t>(Arg_GetInt32(v, 2)));
    GPUState_SetRenderState(kRSDestBlendAlpha, static_cast<uint32_t>(Arg_GetInt32(v, 3)));
    // Without this switch the two alpha factors would be stored but not used for blending.
    GPUState_SetRenderState(kRSSeparateAlphaBlendEnable, 1);
}

void F_GpuSetColourwriteenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    const ScriptValue* v =
        SetterValues(argc, args, 4, false, "gpu_set_colourwriteenable() - should be passed four parameters",
                     "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
    if (!v) return;
    // Any non-zero number enables a channel. All four are passed in one call, so a script cannot
    // change one and leave the others out.
    Draw_SetColourWriteEnable(Arg_GetInt32(v, 0) != 0, Arg_GetInt32(v, 1) != 0, Arg_GetInt32(v, 2) != 0,
                              Arg_GetInt32(v, 3) != 0);
}

void F_GpuSetFog(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    const ScriptValue* v = SetterValues(
        argc, args, 4, false, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
        "gpu_set_fog() - invalid array (must be 4 values)");
    if (!v) return;
    const int32_t enable = Arg_GetInt32(v, 0);
    // Written before the early return, so switching fog off needs the state set even though the
    // remaining values are ignored. All four values are still required in that case.
    GPUState_SetRenderState(kRSFogEnable, static_cast<uint32_t>(enable));
    if (enable == 0) return;  // colour and range keep what they were
    // The alpha byte is forced to 255, so the colour number F_GpuGetFog returns can differ from
    // the one the script passed.
    GPUState_SetRenderState(kRSFogColour, Colour_WithAlphaByte(static_cast<uint32_t>(Arg_GetInt32(v, 1)), 255));
    // Start and end are float states, stored as bit patterns; F_GpuGetFog decodes them again.
    GPUState_SetRenderState(kRSFogStart, GPUState_FloatBits(Arg_GetFloat(v, 2)));
    GPUState_SetRenderState(kRSFogEnd, GPUState_FloatBits(Arg_GetFloat(v, 3)));
}

// ---------------------------------------------------------------------------
// Sampler-state setters

namespace {
// Filter and repeat each set two sampler states of the same value.
void SetSamplerPair(int argc, const ScriptValue* args, bool ext, int32_t first, int32_t second, uint32_t whenTrue,
                    const char* message) {
    if (argc != (ext ? 2 : 1)) {
        Refuse(message);
        return;
    }
    // whenTrue is 0 or 1, and false stores the other one. Filtering passes 1, so true gives 1 and
    // false 0; repeat passes 0, so true gives 0 and false 1.
    const uint32_t value = Arg_GetBool(args, ext ? 1 : 0) ? whenTrue : 1u - whenTrue;
    const int32_t stage = ext ? Arg_GetInt32(args, 0) : 0;
    // An outside stage is ignored without a message, as in SetSampler; letting it through would
    // write to a stage that does not exist.
    if (ext && static_cast<uint32_t>(stage) >= kGPUSamplerStageCount) return;
    // A half-open range serves both forms: stage 3 gives 3 to 4, one pass, and the plain form
    // gives 0 to 8, all stages.
    const int32_t from = ext ? stage : 0, to = ext ? stage + 1 : kGPUSamplerStageCount;
    for (int32_t s = from; s < to; ++s) {
        GPUState_SetSamplerState(s, first, value);
        GPUState_SetSamplerState(s, second, value);
    }
}
}  // namespace

void F_GpuSetTexFilter(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    // Covers magnification and minification. The filter between mip levels is a state of its own,
    // set by F_GpuSetTexMipFilter.
    SetSamplerPair(argc, args, false, kSSMagFilter, kSSMinFilter, 1,
                   "gpu_set_texfilter() - should be passed a single parameter");
}
void F_GpuSetTexFilterExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    // The message tells the order SetSamplerPair expects: stage as argument 0, the switch as
    // argument 1.
    SetSamplerPair(argc, args, true, kSSMagFilter, kSSMinFilter, 1,
                   "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)");
}
// Repeat is wrap addressing (0); off clamps (1).
void F_GpuSetTexRepeat(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    SetSamplerPair(argc, args, false, kSSAddressU, kSSAddressV, 0,
                   "gpu_set_texrepeat() - should be passed a single parameter");
}
void F_GpuSetTexRepeatExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    // Both texture directions always get the same addressing from here; setting them apart takes a
    // state map through F_GpuSetState.
    SetSamplerPair(argc, args, true, kSSAddressU, kSSAddressV, 0,
                   "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)");
}
void F_GpuSetTexMipFilter(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Taken as an integer, not as a switch, so the script's filter number is stored unchanged on
    // all stages.
    SetSampler(result, argc, args, false, kSSMipFilter, false, "gpu_set_texmipfilter() - should be passed a single parameter");
}
void F_GpuSetTexMipFilterExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetSampler(result, argc, args, true, kSSMipFilter, false,
               "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)");
}
void F_GpuSetTexMipBias(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The bias is a float, so fractions and negative values survive; reading it as an integer
    // would lose them.
    SetSampler(result, argc, args, false, kSSMipBias, true, "gpu_set_texmipbias() - should be passed a single parameter");
}
void F_GpuSetTexMipBiasExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetSampler(result, argc, args, true, kSSMipBias, true,
               "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)");
}
void F_GpuSetTexMinMip(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Kept as a float like the bias. Nothing here compares it with the largest mip level, so a
    // script may set the two in either order.
    SetSampler(result, argc, args, false, kSSMinMip, true, "gpu_set_texminmip() - should be passed a single parameter");
}
void F_GpuSetTexMinMipExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetSampler(result, argc, args, true, kSSMinMip, true,
               "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)");
}
void F_GpuSetTexMaxMip(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetSampler(result, argc, args, false, kSSMaxMip, true, "gpu_set_texmaxmip() - should be passed a single parameter");
}
void F_GpuSetTexMaxMipExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The true passed for isFloat must match SamplerRead::Float in F_GpuGetTexMaxMipExt.
    SetSampler(result, argc, args, true, kSSMaxMip, true,
               "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)");
}
void F_GpuSetTexMipEnable(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Despite the name, the value is an integer and not a flag; F_GpuGetTexMipEnable returns the
    // same number.
    SetSampler(result, argc, args, false, kSSMipEnable, false,
               "gpu_set_texmipenable() - should be passed a single parameter");
}
void F_GpuSetTexMipEnableExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    SetSampler(result, argc, args, true, kSSMipEnable, false,
               "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)");
}

namespace {
// Out of range is a console line, not an error: scripts often pass a
// device's own limit through unchecked.
bool AnisoInRange(int32_t value) {
    // Both ends are allowed: 1 and 16 pass, 0 and 17 do not and leave the state as it was.
    if (value >= 1 && value <= 16) return true;
    Console_Debug()->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
    return false;
}
}  // namespace

void F_GpuSetTexMaxAniso(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    // The count is checked here before argument 0 is read for the range test; SetSampler's own
    // check would come too late for that.
    if (argc != 1) {
        Refuse("gpu_set_texmaxaniso() - should be passed a single parameter");
        return;
    }
    if (!AnisoInRange(Arg_GetInt32(args, 0))) return;
    // The count is already known to be right, so SetSampler goes straight to storing the value on
    // all stages.
    SetSampler(result, argc, args, false, kSSMaxAniso, false, "");
}
void F_GpuSetTexMaxAnisoExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1);
    if (argc != 2) {
        Refuse("gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)");
        return;
    }
    if (!AnisoInRange(Arg_GetInt32(args, 1))) return;  // the value before the stage
    // The stage is still checked inside: a valid value for stage 9 passes the range test and is
    // then ignored.
    SetSampler(result, argc, args, true, kSSMaxAniso, false, "");
}

// ---------------------------------------------------------------------------
// Render-state getters

void F_GpuGetBlendenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    // Read as a flag because the setter stores the number unchanged: any non-zero word is reported
    // as 1.
    GetRender(result, argc, kRSAlphaBlendEnable, true, "gpu_get_blendenable() - shouldn't take any arguments");
}
void F_GpuGetZtestenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    GetRender(result, argc, kRSZTestEnable, true, "gpu_get_ztestenable() - shouldn't take any arguments");
}
void F_GpuGetZwriteenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    GetRender(result, argc, kRSZWriteEnable, true, "gpu_get_zwriteenable() - shouldn't take any arguments");
}
void F_GpuGetAlphatestenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    GetRender(result, argc, kRSAlphaTestEnable, true, "gpu_get_alphatestenable() - shouldn't take any arguments");
}
void F_GpuGetZfunc(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    GetRender(result, argc, kRSZFunc, false, "gpu_get_zfunc() - shouldn't take any arguments");
}
void F_GpuGetCullmode(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    // The stored number comes back unchanged, in the same numbering the setter took.
    GetRender(result, argc, kRSCullMode, false, "gpu_get_cullmode() - shouldn't take any arguments");
}
void F_GpuGetAlphatestref(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    GetRender(result, argc, kRSAlphaRef, false, "gpu_get_alphatestref() - shouldn't take any arguments");
}
void F_GpuGetAlphatestfunc(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    GetRender(result, argc, kRSAlphaFunc, false, "gpu_get_alphatestfunc() - shouldn't take any arguments");
}
void F_GpuGetBlendmodeSrc(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    // The colour source factor. The alpha factors have their own getters, and all four read the
    // state directly, whatever function set it.
    GetRender(result, argc, kRSSrcBlend, false, "gpu_get_blendmode_src() - shouldn't take any arguments");
}
void F_GpuGetBlendmodeDest(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    GetRender(result, argc, kRSDestBlend, false, "gpu_get_blendmode_dest() - shouldn't take any arguments");
}
void F_GpuGetBlendmodeSrcalpha(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    // Returned whether or not separate alpha blending is switched on, so the number alone does not
    // tell that it is in use.
    GetRender(result, argc, kRSSrcBlendAlpha, false, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments");
}
void F_GpuGetBlendmodeDestalpha(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    GetRender(result, argc, kRSDestBlendAlpha, false, "gpu_get_blendmode_destalpha() - shouldn't take any arguments");
}

void F_GpuGetBlendmode(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    result.SetReal(-1);
    if (argc != 0) {
        Refuse("gpu_get_blendmode() - shouldn't take any arguments");
        return;
    }
    const uint32_t source = GPUState_GetRenderState(kRSSrcBlend), destination = GPUState_GetRenderState(kRSDestBlend);
    // A named mode uses one pair for colour and alpha. After F_GpuSetBlendmodeExtSepalpha with 5,
    // 6, 1, 1 the colour pair looks normal, but the alpha pair differs and the answer stays -1.
    if (GPUState_GetRenderState(kRSSrcBlendAlpha) != source || GPUState_GetRenderState(kRSDestBlendAlpha) != destination)
        return;
    struct Pair {
        uint32_t source, destination;
    };
    // The position in this table is the mode number returned, so the order must not change. Source
    // 5 with destination 2 sits at position 1 and gives 1.
    static constexpr Pair kModes[] = {{5, 6}, {5, 2}, {5, 4}, {1, 4}};  // normal, add, max, subtract
    for (int32_t mode = 0; mode < 4; ++mode) {
        // Both factors have to match. A pair outside the table, such as 5 and 5, runs through the
        // loop and leaves the -1 in the result.
        if (kModes[mode].source == source && kModes[mode].destination == destination) {
            result.SetReal(mode);
            return;
        }
    }
}

void F_GpuGetBlendmodeExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    result.SetReal(-1);
    if (argc != 0) {
        Refuse("gpu_get_blendmode_ext() - shouldn't take any arguments");
        return;
    }
    const double pair[2] = {RenderValue(kRSSrcBlend), RenderValue(kRSDestBlend)};
    // Replaces the -1 start value with a two-element array, so a script sees a number after a
    // refusal and an array otherwise.
    Graphics_ReturnArray(result, 2, pair);
}

void F_GpuGetBlendmodeExtSepalpha(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    result.SetReal(-1);
    if (argc != 0) {
        Refuse("gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments");
        return;
    }
    const double factors[4] = {RenderValue(kRSSrcBlend), RenderValue(kRSDestBlend), RenderValue(kRSSrcBlendAlpha),
                               RenderValue(kRSDestBlendAlpha)};
    // The order matches the setter's arguments: colour source, colour destination, alpha source,
    // alpha destination.
    Graphics_ReturnArray(result, 4, factors);
}

void F_GpuGetColourwriteenable(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    result.SetReal(0);
    if (argc != 0) {
        Refuse("gpu_get_colorwriteenable_r() - shouldn't take any arguments");
        return;
    }
    const uint32_t mask = GPUState_GetRenderState(kRSColourWriteEnable);
    double channels[4];
    // Bit i of the mask becomes element i. A mask of 11, binary 1011, gives 1, 1, 0, 1.
    for (int32_t i = 0; i < 4; ++i) channels[i] = (mask >> i) & 1u;
    Graphics_ReturnArray(result, 4, channels);
}

void F_GpuGetFog(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    // The enable word is reduced to 0 or 1, and the two distances are decoded from their float
    // bits. The order is that of F_GpuSetFog, and no argument count is checked here.
    const double fog[4] = {GPUState_GetRenderState(kRSFogEnable) != 0 ? 1.0 : 0.0, RenderValue(kRSFogColour),
                           StateNumber(GPUState_GetRenderState(kRSFogStart), true),
                           StateNumber(GPUState_GetRenderState(kRSFogEnd), true)};
    Graphics_ReturnArray(result, 4, fog);
}

// ---------------------------------------------------------------------------
// Sampler-state getters

void F_GpuGetTexFilter(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Reading the magnification filter is enough after the filter setters, which store the same
    // value in both states. If a state map set them apart, the minification filter is not seen
    // here.
    GetSampler(result, argc, args, false, kSSMagFilter, SamplerRead::IsOne, 0,
               "gpu_get_texfilter() - shouldn't take any arguments");
}
void F_GpuGetTexFilterExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The start value 0 is also the answer for a stage outside the range, so it looks the same as
    // a filter that is off.
    GetSampler(result, argc, args, true, kSSMagFilter, SamplerRead::IsOne, 0,
               "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index");
}
void F_GpuGetTexRepeat(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Repeat is stored as 0, so the answer is inverted: a word of 0 reads as 1. Only the U
    // direction is looked at.
    GetSampler(result, argc, args, false, kSSAddressU, SamplerRead::IsZero, 0,
               "gpu_get_texrepeat() - shouldn't take any arguments");
}
void F_GpuGetTexRepeatExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GetSampler(result, argc, args, true, kSSAddressU, SamplerRead::IsZero, 0,
               "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index");
}
void F_GpuGetTexMipFilter(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Starts at -1 where the filter and repeat getters start at 0, because here 0 is a possible
    // stored value.
    GetSampler(result, argc, args, false, kSSMipFilter, SamplerRead::Integer, -1,
               "gpu_get_texmipfilter() - shouldn't take any arguments");
}
void F_GpuGetTexMipFilterExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GetSampler(result, argc, args, true, kSSMipFilter, SamplerRead::Integer, -1,
               "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index");
}
void F_GpuGetTexMinMip(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The word holds float bits, as F_GpuSetTexMinMip stored them, and has to be decoded as such.
    GetSampler(result, argc, args, false, kSSMinMip, SamplerRead::Float, -1,
               "gpu_get_texminmip() - shouldn't take any parameters");
}
void F_GpuGetTexMinMipExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GetSampler(result, argc, args, true, kSSMinMip, SamplerRead::Float, -1,
               "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index");
}
void F_GpuGetTexMaxMip(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GetSampler(result, argc, args, false, kSSMaxMip, SamplerRead::Float, -1,
               "gpu_get_texmaxmip() - shouldn't take any parameters");
}
void F_GpuGetTexMaxMipExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GetSampler(result, argc, args, true, kSSMaxMip, SamplerRead::Float, -1,
               "gpu_get_texmaxmip_ext() - should take stage index");
}
void F_GpuGetTexMipBias(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // A bias of -1.0 is a legal stored value, so a result of -1 does not by itself show that the
    // call was refused.
    GetSampler(result, argc, args, false, kSSMipBias, SamplerRead::Float, -1,
               "gpu_get_texmipbias() - shouldn't take any parameters");
}
void F_GpuGetTexMipBiasExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GetSampler(result, argc, args, true, kSSMipBias, SamplerRead::Float, -1,
               "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index");
}
void F_GpuGetTexMaxAniso(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Reads stage 0. The number can lie outside 1 to 16 if it came from a state map, since
    // ApplyStateEntry does no range check.
    GetSampler(result, argc, args, false, kSSMaxAniso, SamplerRead::Integer, -1,
               "gpu_get_texmaxaniso() - shouldn't take any parameters");
}
void F_GpuGetTexMaxAnisoExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GetSampler(result, argc, args, true, kSSMaxAniso, SamplerRead::Integer, -1,
               "gpu_get_texmaxaniso_ext() - should take stage index");
}
void F_GpuGetTexMipEnable(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Gives the stored integer rather than a 0 or 1 flag, which keeps it equal to what the setter
    // received.
    GetSampler(result, argc, args, false, kSSMipEnable, SamplerRead::Integer, -1,
               "gpu_get_texmipenable() - shouldn't take any parameters");
}
void F_GpuGetTexMipEnableExt(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    GetSampler(result, argc, args, true, kSSMipEnable, SamplerRead::Integer, -1,
               "gpu_get_texmipenable_ext() - should take stage index");
}

// ---------------------------------------------------------------------------
// The state stack and the state as a map

void F_GpuPushState(ScriptValue&, CInstance*, CInstance*, int, Args) { GPUState_Push(); }
void F_GpuPopState(ScriptValue&, CInstance*, CInstance*, int, Args) { GPUState_Pop(); }

void F_GpuGetState(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    // Held until the function returns, so other code that takes the same lock does not see or
    // remove the map while it is being filled.
    MutexLock lock(DsMutex);
    // Each call makes a new map that nothing in this function deletes again; the script receives
    // the handle.
    const int32_t handle = DsMap_Create();
    CDS_HashMap* map = DsMap_Get(handle);
    if (map) {
        for (int32_t i = 0; i < kRenderKeyCount; ++i) {
            const GPUStateKey& row = kGPUStateKeys[i];
            // Stored under the name that ApplyStateEntry compares keys with, as a float or an
            // integer according to the row.
            map->AddKeyValue(row.name, StateNumber(GPUState_GetRenderState(row.index), row.isFloat), nullptr);
        }
        char key[256];
        for (int32_t i = kRenderKeyCount; i < kGPUStateKeyCount; ++i) {
            const GPUStateKey& row = kGPUStateKeys[i];
            for (int32_t stage = 0; stage < kGPUSamplerStageCount; ++stage) {
                // The stage number is put directly after the name with no separator, one key per
                // stage. ApplyStateEntry relies on this form: it skips the name's length and
                // parses the rest.
                std::snprintf(key, sizeof key, "%s%d", row.name, stage);
                map->AddKeyValue(key, StateNumber(GPUState_GetSamplerState(stage, row.index), row.isFloat), nullptr);
            }
        }
    }
    result.SetReal(handle);
}

void F_GpuSetState(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (argc != 1) {
        Refuse("gpu_set_state() - wrong number of arguments - should take ds_map");
        return;
    }
    // Covers both the lookup and the walk, since the map must not change or disappear while its
    // nodes are followed.
    MutexLock lock(DsMutex);
    const CDS_HashMap* map = DsMap_Get(Arg_GetInt32(args, 0));
    if (!map) {
        Refuse("gpu_set_state() - ds_map index is invalid");
        return;
    }
    // Entries are applied one by one over the current state, with no reset first: states the map
    // does not name keep their values, so a map with a single key changes just that state.
    for (const DsMapNode* node = map->FirstNode(); node; node = map->NextNode(node)) ApplyStateEntry(node->entry);
}

}  // namespace builtins3d
