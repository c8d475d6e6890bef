// The seeded generator and the seed texts, on an instance of the generated
// game in its real start-up: the known sequences for two seeds and streams,
// the bounded and range draws, and the seed's text in both directions.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "engine/code/ValueConvert.h"
#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace seeded_generator {

using settingsgame::SettingsRun;
namespace var = game::var;
namespace row = game::row;

constexpr int32_t kPlainObject = game::object::o_shop_lamp_right;  // no events of its own

std::string Int(int64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, v);
    return text;
}

// A script's result as the test reads it: an int64 as its digits, a real as
// a whole number, a text in quotes.
std::string Shown(const ScriptValue& v) {
    if (v.Kind() == kKindInt64) return Int(ScriptValue_ToInt64(v)) + "L";
    if (v.Kind() == kKindString) return std::string("\"") + (v.GetStringText() ? v.GetStringText() : "") + "\"";
    return settingsgame::Num(ScriptValue_ToReal(v));
}

using gametest::SetSeed;

int64_t ReadInt64(CInstance* self, const VariableRefEntry& v) {
    ScriptValue value;
    value.InitUnset();
    script::Read(self, v.slot, value);
    const int64_t n = ScriptValue_ToInt64(value);
    value.Free();
    return n;
}

// Runs the body in frame 1 with self a new instance of no events of its own
// (its generator the one drawn from), other the controller's other.
void OnAPlainInstance(SettingsRun& run, const std::function<void(CInstance* s, CInstance* o)>& body) {
    run.each = [body](int32_t frame, CInstance* controller, CInstance* other) {
        if (frame != 1) return;
        const double id =
            script::BuiltinReal(controller, other, game::builtin::instance_create_depth, 0, 0, 0, kPlainObject);
        CInstance* s = controller;
        CInstance* o = other;
        script::With(s, o, int32_t(id), [&] { body(s, o); });
    };
}

TEST(GameSeededGenerator, KnownSequencesBoundsRangesAndSeedTexts) {
    SettingsRun run;
    OnAPlainInstance(run, [&](CInstance* s, CInstance* o) {
        script::Value r;
        auto call = [&](int32_t script, auto... args) {
            script::Script(s, o, r, script, args...);
            return Shown(*r);
        };
        std::string line;
        // Seed 0, stream 0: four raw steps, then six draws of 0 to 9 from a fresh seeding.
        SetSeed(0);
        call(row::InitiateGenerator, 0);
        line = "seed 0:";
        for (int i = 0; i < 4; ++i) line += " " + call(row::GeneratorProcessing);
        line += "; irand 9:";
        call(row::InitiateGenerator, 0);
        for (int i = 0; i < 6; ++i) line += " " + call(row::irand, 9);
        run.harness.Report(line);
        // Seed 42, stream 54: the state after seeding, then four raw steps; the
        // last two were drawn with the state's top bit set.
        SetSeed(42);
        call(row::InitiateGenerator, 54);
        line = "seed 42 stream 54: state " + Int(ReadInt64(s, var::rnd_set)) + ", inc " +
               Int(ReadInt64(s, var::inc)) + ":";
        for (int i = 0; i < 4; ++i) line += " " + call(row::GeneratorProcessing);
        run.harness.Report(line);
        // A stream with a fraction seeds as its whole part through its text.
        call(row::InitiateGenerator, 12.5);
        // Two draws, one statement each: the operands of + run in no set order.
        std::string half = call(row::GeneratorProcessing);
        half += " " + call(row::GeneratorProcessing);
        call(row::InitiateGenerator, 12);
        std::string whole = call(row::GeneratorProcessing);
        whole += " " + call(row::GeneratorProcessing);
        run.harness.Report(std::string("stream 12.5 as 12: ") + (half == whole ? "same" : half + " vs " + whole) +
                           ", seed_mp " + Int(ReadInt64(s, var::seed_mp)));
        // irand(0) is 0 and takes exactly one step.
        call(row::InitiateGenerator, 7);
        const int64_t before = ReadInt64(s, var::rnd_set);
        const std::string zero = call(row::irand, 0);
        const int64_t after = ReadInt64(s, var::rnd_set);
        call(row::InitiateGenerator, 7);
        call(row::GeneratorProcessing);
        run.harness.Report("irand 0: " + zero + (ReadInt64(s, var::old_rnd_set) == before &&
                                                            ReadInt64(s, var::rnd_set) == after
                                                        ? ", one step"
                                                        : ", not one step") +
                           ", bound " + settingsgame::Num(script::Get(s, var::upper_bound)) + " of " +
                           Int(int64_t(script::Get(s, var::max_value))));
        // A range in either order draws the same from the same state.
        int agree = 0, within = 0;
        bool seen[4] = {};
        for (int i = 0; i < 40; ++i) {
            call(row::InitiateGenerator, 100 + i);
            const double down = script::ScriptReal(s, o, row::irand_range, 5, 2);
            call(row::InitiateGenerator, 100 + i);
            const double up = script::ScriptReal(s, o, row::irand_range, 2, 5);
            agree += down == up ? 1 : 0;
            if (down >= 2 && down <= 5 && down == std::floor(down)) {
                ++within;
                seen[int(down) - 2] = true;
            }
        }
        run.harness.Report("ranges: " + std::to_string(agree) + " agree, " + std::to_string(within) +
                           " within 2..5, every value " +
                           (seen[0] && seen[1] && seen[2] && seen[3] ? "drawn" : "not drawn") + "; 7..7 " +
                           call(row::irand_range, 7, 7));
        // The seed's text, and back.
        run.harness.Report("texts: " + call(row::ConvertSeedToText, 123) + " " + call(row::ConvertSeedToText, 0) +
                           " " + call(row::ConvertSeedToText, 1234567890));
        line = "seeds:";
        for (const char* text : {"000012345", "000000000", "900000000"}) {
            script::Value t(text);
            script::WriteGlobal(var::seed_text.slot, *t);
            call(row::ConvertTextToSeed);
            ScriptValue use;
            use.InitUnset();
            script::ReadGlobal(var::seed_use.slot, use);
            line += " " + Shown(use);
            use.Free();
        }
        run.harness.Report(line);
    });
    EXPECT_EQ(run.Run(3),
              "seed 0: 3837872008L 3483133417L 2689250244L 2552046367L; irand 9: 8 7 4 7 2 2\n"
              "seed 42 stream 54: state 1753877967969059832, inc 109: 2707161783L 2068313097L 3122482380L 2083713680L\n"
              "stream 12.5 as 12: same, seed_mp 12\n"
              "irand 0: 0, one step, bound 1 of 2147483647\n"
              "ranges: 40 agree, 40 within 2..5, every value drawn; 7..7 7\n"
              "texts: \"000000123\" \"000000000\" \"1234567890\"\n"
              "seeds: 12345L 0L 900000000L\n");
}

// The range draw takes its bounds by the built-ins min(a, b) and max(a, b),
// which keep the first argument where the second is no number and give no
// number where the first is none: (NaN, 5) draws no number, (5, NaN) draws
// from 5 to 5. Either takes one step of the generator.
TEST(GameSeededGenerator, ARangeWithABoundOfNoNumberTakesTheBuiltInsMinimumAndMaximum) {
    SettingsRun run;
    OnAPlainInstance(run, [&](CInstance* s, CInstance* o) {
        script::Value r;
        const double nan = std::nan("");
        std::string line = "ranges of no number:";
        for (const auto& [a, b] : {std::pair{nan, 5.0}, std::pair{5.0, nan}}) {
            script::Script(s, o, r, row::InitiateGenerator, 3);
            const double drawn = script::ScriptReal(s, o, row::irand_range, a, b);
            const int64_t after = ReadInt64(s, var::rnd_set);
            script::Script(s, o, r, row::InitiateGenerator, 3);
            script::Script(s, o, r, row::GeneratorProcessing);
            line += std::string(" ") + (std::isnan(drawn) ? "NaN" : settingsgame::Num(drawn)) +
                    (ReadInt64(s, var::rnd_set) == after ? " (one step)" : " (not one step)");
        }
        run.harness.Report(line);
    });
    EXPECT_EQ(run.Run(3), "ranges of no number: NaN (one step) 5 (one step)\n");
}

}  // namespace seeded_generator
