// The check letter sent with a daily score: the digit sum of the score,
// summed again until one digit is left, picks a group of the letter table and
// a letter is chosen in it; a score below 100 takes a random group.
#include <cstdint>
#include <string>

#include "game/OnlineCalls.h"
#include "game/online/OnlineSupport.h"
#include "game/online/ScoreCheckLetters.h"

ScriptValue* tsl_Script_ServerDailyScoreCheck(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                              ScriptValue** args) {
    const online::ServerDailyScoreCheckParams params(argc, args);
    using namespace script;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value score;
    if (params.score()) score->CopyFrom(*params.score());
    frame.Line(1);
    std::string s = runtexts::TextOf(self, other, score.Get());
    double digit = 0;
    frame.Line(2);
    if (s.size() > 2) {
        double sum = 0;
        do {
            sum = 0;
            // Each character's value as real() reads it: a score that is no
            // whole number stops here with the runtime's conversion error.
            for (const char c : s) {
                const char one[2] = {c, 0};
                sum += BuiltinReal(self, other, builtin::real, one);
            }
            const Value total(sum);
            s = runtexts::TextOf(self, other, total.Get());
        } while (s.size() > 1);
        digit = sum;
    } else {
        frame.Line(3);
        digit = BuiltinReal(self, other, builtin::irandom, 9.0);
    }
    frame.Line(4);
    int32_t group = 0;
    for (int32_t d = 1; d <= 9; ++d)
        if (Eq(digit, d)) group = d;
    const int32_t first = scorecheck::kGroupStart[group];
    const int32_t count = scorecheck::kGroupStart[group + 1] - first;
    const char a[2] = {scorecheck::kLetters[first], 0};
    const char b[2] = {scorecheck::kLetters[first + 1], 0};
    const char c[2] = {count > 2 ? scorecheck::kLetters[first + 2] : char(0), 0};
    Value letter;
    if (count > 2)
        Builtin(self, other, letter, builtin::choose, a, b, c);
    else
        Builtin(self, other, letter, builtin::choose, a, b);
    result->CopyFrom(letter.Get());
    return result;
}
