// The game's seeded generator: what must repeat for a run seed (layouts,
// loot, offers, enemy decisions) draws from a generator each instance keeps
// in its own variables, seeded from the run seed and a stream number. The
// step is the 64-bit linear congruential step with the XSH-RR output, on a
// signed state whose right shifts copy the sign bit in, as the game's saved
// runs have always drawn it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/GameCodeRefs.h"
#include "game/RunCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr double kBoundLimit = 2147483647;  // 2^31 - 1
constexpr size_t kSeedTextWidth = 9;

int64_t ReadInt64(CInstance* self, const VariableRefEntry& v) {
    ScriptValue value;
    value.InitUnset();
    script::Read(self, v.slot, value);
    // An unset state is the caller's error (a draw before any seeding): the
    // conversion reports it.
    const int64_t n = ScriptValue_ToInt64(value);
    value.Free();
    return n;
}

void WriteInt64(CInstance* self, const VariableRefEntry& v, int64_t n) {
    ScriptValue value;
    value.InitUnset();
    value.SetInt64(n);
    script::Write(self, v.slot, value);
}

// One step of self's generator: 0 to 4294967295.
int64_t Step(CInstance* self) {
    const int64_t s = ReadInt64(self, var::rnd_set);
    WriteInt64(self, var::old_rnd_set, s);
    const uint64_t inc = static_cast<uint64_t>(ReadInt64(self, var::inc));
    WriteInt64(self, var::rnd_set, static_cast<int64_t>(static_cast<uint64_t>(s) * kMultiplier + inc));
    // Signed shifts: the sign bit comes in from the left.
    const uint32_t xorshifted = static_cast<uint32_t>(((s >> 18) ^ s) >> 27);
    const uint32_t rot = static_cast<uint32_t>(static_cast<uint64_t>(s) >> 59);
    return static_cast<int64_t>((xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u)));
}

// A whole number as the game passes streams and seeds: through its text and
// back, so a stream with a fraction is cut at its second decimal's rounding.
int64_t WholeThroughText(CInstance* self, CInstance* other, const ScriptValue& v) {
    script::Value text, whole;
    script::Builtin(self, other, text, builtin::string, v);
    script::Builtin(self, other, whole, builtin::int64, text);
    return ScriptValue_ToInt64(*whole);
}

// Draws 0 to n inclusive, rejecting the raw outputs that would favour the
// low values.
double Bounded(CInstance* self, double n) {
    script::Set(self, var::max_value, kBoundLimit);
    const double upper = n + 1;
    script::Set(self, var::upper_bound, upper);
    if (upper == 0) {
        Error_Runtime("unable to mod by 0");
        return 0;
    }
    const double threshold = std::fmod(kBoundLimit - upper + 1, upper);
    if (script::Eq(upper, kBoundLimit)) return static_cast<double>(Step(self));
    double r;
    do {
        r = static_cast<double>(Step(self));
    } while (r < threshold);
    return std::fmod(r, upper);
}

}  // namespace

ScriptValue* tsl_Script_GeneratorProcessing(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetInt64(Step(self));
    return result;
}

ScriptValue* tsl_Script_InitiateGenerator(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    const run::InitiateGeneratorParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Value none(0.0);
    const int64_t k = WholeThroughText(self, other, params.seed() ? *params.seed() : *none);
    WriteInt64(self, var::seed_mp, k);
    frame.Line(2);
    WriteInt64(self, var::inc, static_cast<int64_t>((static_cast<uint64_t>(k) << 1) | 1u));
    frame.Line(3);
    WriteInt64(self, var::rnd_set, 0);
    frame.Line(4);
    Step(self);
    frame.Line(5);
    ScriptValue seed;
    seed.InitUnset();
    script::ReadGlobal(var::seed.slot, seed);
    const int64_t runSeed = ScriptValue_ToInt64(seed);
    seed.Free();
    WriteInt64(self, var::rnd_set,
               static_cast<int64_t>(static_cast<uint64_t>(ReadInt64(self, var::rnd_set)) + static_cast<uint64_t>(runSeed)));
    frame.Line(6);
    Step(self);
    return result;
}

ScriptValue* tsl_Script_irand(CInstance* self, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const run::irandParams params(argc, args);
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(Bounded(self, params.n()));
    return result;
}

ScriptValue* tsl_Script_irand_range(CInstance* self, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const run::irand_rangeParams params(argc, args);
    script::Frame frame(__func__);
    frame.Line(1);
    const double a = params.low();
    const double b = params.high();
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    result->SetReal(Bounded(self, std::fabs(hi - lo)) + lo);
    return result;
}

ScriptValue* tsl_Script_ConvertSeedToText(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    const run::ConvertSeedToTextParams params(argc, args);
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value text;
    if (params.seed())
        script::Builtin(self, other, text, builtin::string, *params.seed());
    else
        script::Builtin(self, other, text, builtin::string, 0);
    const char* digits = text->Kind() == kKindString && text->GetStringText() ? text->GetStringText() : "";
    std::string padded(digits);
    if (padded.size() < kSeedTextWidth) padded.insert(0, kSeedTextWidth - padded.size(), '0');
    result->SetString(padded.c_str());
    return result;
}

ScriptValue* tsl_Script_ConvertTextToSeed(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    ScriptValue textValue;
    textValue.InitUnset();
    script::ReadGlobal(var::seed_text.slot, textValue);
    const std::string text =
        textValue.Kind() == kKindString && textValue.GetStringText() ? textValue.GetStringText() : "";
    textValue.Free();
    if (text == "000000000") {
        ScriptValue zero;
        zero.InitUnset();
        zero.SetInt64(0);
        script::WriteGlobal(var::seed_use.slot, zero);
        return result;
    }
    frame.Line(2);
    for (size_t i = 0; i < kSeedTextWidth && i < text.size(); ++i) {
        if (text[i] == '0') continue;
        script::Value whole;
        script::Builtin(self, other, whole, builtin::int64, text.substr(i).c_str());
        script::WriteGlobal(var::seed_use.slot, *whole);
        return result;
    }
    return result;
}
