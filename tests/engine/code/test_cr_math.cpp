// The engine's own exp, log, pow and trigonometry: the correctly rounded
// result on the hard arguments (near 1, near a midpoint, exact midpoints of
// pow, near multiples of pi/2, huge angles, subnormal results, tiny
// arguments) and on sampled ones, as worked out in 500- to 4,000-bit
// arithmetic; pow beside its midpoints over a family of simple arguments
// (tools/crmath/pow_midpoints.py); sine, cosine and tangent beside large
// multiples of pi and pi/2 (tools/crmath/trig_near_multiples.py); the float
// forms' correctly rounded floats; the C library's zeros, infinities and
// NaNs, signalling ones too, bit for bit; within
// one unit of the library's result everywhere; and log10 of each power of
// ten its exponent.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/code/CrMath.h"

namespace cr_math {

// Positive infinity is used both as an argument and as an expected result: pow(2, 1024) in the
// first table is 2^1024, one binade past the largest double, and has to overflow to exactly this
// value.
constexpr double kInf = std::numeric_limits<double>::infinity();
// A NaN is unequal to itself, so a test that expects one has to compare bit patterns and not
// values. Its negation differs in the sign bit, which is why the specials list both kNaN and
// -kNaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The largest double is 2^1024 (1 - 2^-53), so the next step up is infinity. It is an argument
// here for overflow, and for the square root checked at the end of the pow midpoint test.
constexpr double kMax = std::numeric_limits<double>::max();
// Signalling NaNs of either sign (the quiet bit clear) and a quiet one, each
// with a payload of its own.
const double kSignalling = std::bit_cast<double>(uint64_t{0x7FF4000000000001});
// The hex digit after the exponent is 4, binary 0100: its top bit is the quiet bit and is clear,
// and the fraction is not zero, so this is a signalling NaN and not an infinity. It is built from
// its bits because arithmetic that produced a NaN would give a quiet one.
const double kSignallingNegative = std::bit_cast<double>(uint64_t{0xFFF4000000000789});
// Here the digit after the exponent is 8, binary 1000, so the quiet bit is set. The payload 0x123
// differs from the 1 and the 0x789 above, so when pow or atan2 gets two NaNs the bits of the
// result tell which of them came through.
const double kQuietPayload = std::bit_cast<double>(uint64_t{0x7FF8000000000123});

// Picks the engine's function by the name a table row carries, so that one loop can run rows of
// different functions. One-argument functions ignore b, and callers pass 0.0 for it. The names
// must stay the same as in Library, since two tests hand one name to both and compare the results.
double Apply(const std::string& name, double a, double b) {
    if (name == "exp") return CrMath_Exp(a);
    if (name == "log") return CrMath_Log(a);
    if (name == "log10") return CrMath_Log10(a);
    if (name == "sin") return CrMath_Sin(a);
    if (name == "cos") return CrMath_Cos(a);
    if (name == "tan") return CrMath_Tan(a);
    if (name == "asin") return CrMath_Asin(a);
    if (name == "acos") return CrMath_Acos(a);
    if (name == "atan") return CrMath_Atan(a);
    // For atan2, a is the ordinate and b the abscissa, the order std::atan2 has: the table's
    // atan2(1, -0x1.7e43c8800759cp+996) is pi, the angle of a point far out on the negative axis.
    // For pow, a is the base and b the exponent.
    if (name == "atan2") return CrMath_Atan2(a, b);
    if (name == "pow") return CrMath_Pow(a, b);
    // ADD_FAILURE records the failure and lets the function go on. GoogleTest's fatal FAIL()
    // returns without a value, so it can't be used in a function that returns a double. The 0.0
    // that follows only gives the caller something to compare.
    ADD_FAILURE() << "no function " << name;
    return 0.0;
}

// The platform's C library under the same names as Apply. Its results may differ from one platform
// to another, so the tests ask for equal bits only on the list of special values and elsewhere
// allow a distance of one unit. A function added to Apply needs a line here before it can join
// those tests.
double Library(const std::string& name, double a, double b) {
    if (name == "exp") return std::exp(a);
    if (name == "log") return std::log(a);
    if (name == "log10") return std::log10(a);
    if (name == "sin") return std::sin(a);
    if (name == "cos") return std::cos(a);
    if (name == "tan") return std::tan(a);
    if (name == "asin") return std::asin(a);
    if (name == "acos") return std::acos(a);
    if (name == "atan") return std::atan(a);
    if (name == "atan2") return std::atan2(a, b);
    if (name == "pow") return std::pow(a, b);
    ADD_FAILURE() << "no function " << name;
    return 0.0;
}

// Writes a double for a failure message so that nothing is lost: %a gives the exact value in the
// same notation as the tables, so it can be pasted into a row, and the raw bits show what %a may
// not, such as the payload of a NaN.
std::string Hex(double v) {
    char text[64];
    // The cast is needed because uint64_t is unsigned long on some platforms while %llx takes
    // unsigned long long. The longest finite text, such as -0x1.fffffffffffffp+1023 with its bits,
    // takes 43 characters and the terminator, well inside the 64.
    std::snprintf(text, sizeof text, "%a [%016llx]", v, static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
    return text;
}

// Doubles in order as integers: the distance in units of the last place.
int64_t Ordered(double v) {
    // Read as a signed integer, the bits of a positive double already rise with its value, across
    // binades too: infinity is one above the largest double, so a result that overflows where the
    // other just does not is one unit away.
    const auto b = std::bit_cast<int64_t>(v);
    // Doubles below zero are stored as sign and magnitude, so their bits run the wrong way.
    // Subtracting from the minimum turns them into minus the magnitude: -0.0 has the bits of the
    // minimum itself and gives 0, the same as 0.0, and -5e-324 gives -1, two units from 5e-324 at
    // 1. The subtraction can't overflow, since b is negative here.
    return b < 0 ? std::numeric_limits<int64_t>::min() - b : b;
}

// One row of the table below. Rows are filled in by position, so the order of the fields is the
// order of the columns, and swapping two of the doubles would compile and change what each row
// means.
struct Case {
    // This has to be one of the names Apply knows; another one fails the test with a message.
    const char* name;
    double a, b;  // b for the two-argument functions only
    // The exact result rounded to the nearest double, ties to even. It is compared bit for bit, so
    // the sign of a zero is part of it.
    double expected;
};

// Rows are chosen where an evaluation that is only nearly right rounds the wrong way. For
// exp(2^-53) the exact value is 1 + 2^-53 + 2^-107 and a little, just above the midpoint between 1
// and the next double, so 0x1.0000000000001p+0 is expected; adding 1 and 2^-53 in double
// arithmetic would tie and give 1. For log(1 + 2^-52) the square term takes off 2^-105, one whole
// unit below 2^-52, hence 0x1.fffffffffffffp-53.
TEST(CrMath, HardAndSampledArgumentsGiveTheCorrectlyRoundedResult) {
    // Some pow rows are exact ties. 0x1.ffffffcp+26 is 2^27 - 1, and its square 2^54 - 2^28 + 1 is
    // odd where doubles are 2 apart, so it lies halfway and goes to the even neighbour 2^54 -
    // 2^28, written 0x1.ffffff8p+53. An evaluation with any error at all can't decide such a case;
    // it has to be recognised as exact. The row with 2^27 - 3 does the same with a last digit: its
    // square ends in +9 and rounds to +8, not +10.
    const Case cases[] = {
        {"exp", 0x1.0000000000000p-53, 0.0, 0x1.0000000000001p+0},
        {"exp", 0x1.8000000000000p-52, 0.0, 0x1.0000000000002p+0},
        {"exp", -0x1.0000000000000p-53, 0.0, 0x1.fffffffffffffp-1},
        {"exp", 0x1.c000000000000p-28, 0.0, 0x1.0000001c00000p+0},
        {"exp", -0x1.74910d52d3051p+9, 0.0, 0x0.0000000000001p-1022},
        {"exp", -0x1.626c4ad126a61p+9, 0.0, 0x0.a34bb3cd9c3e5p-1022},
        {"exp", 0x1.62e42fefa39efp+9, 0.0, 0x1.fffffffffff2ap+1023},
        {"exp", -0x1.6232bdd7abcd2p+9, 0.0, 0x1.000000000007cp-1022},
        {"exp", 0x1.56e1fc2f8f359p-997, 0.0, 0x1.0000000000000p+0},
        {"exp", 0x1.0000000000000p-1, 0.0, 0x1.a61298e1e069cp+0},
        {"exp", -0x1.0000000000000p-1, 0.0, 0x1.368b2fc6f960ap-1},
        {"exp", -0x1.feb147bf9d186p+8, 0.0, 0x1.2b829c6f3ce22p-737},
        {"exp", -0x1.226787c532f69p+9, 0.0, 0x1.0cb94731e233cp-838},
        {"exp", -0x1.2a97c38923066p+9, 0.0, 0x1.5c10e9cfe2865p-862},
        {"exp", 0x1.3136f57397938p+6, 0.0, 0x1.0f256f89a2333p+110},
        {"exp", 0x1.aba4baa2ebfb0p+7, 0.0, 0x1.64f1f84e39800p+308},
        {"exp", 0x1.8cef7fe8aa760p+8, 0.0, 0x1.93a51b450f571p+572},
        {"exp", 0x1.3ab29d13b1040p+9, 0.0, 0x1.04978fa88a38ap+908},
        {"exp", -0x1.82232ed96eb80p+5, 0.0, 0x1.49bd2334f3163p-70},
        {"exp", -0x1.2856e5b11c238p+9, 0.0, 0x1.ece2ffe76ac33p-856},
        {"exp", -0x1.e0593bd693bc5p+8, 0.0, 0x1.009f3cb8f88fcp-693},
        {"exp", -0x1.e671b2a8e15a8p+6, 0.0, 0x1.776bc84140a70p-176},
        {"exp", 0x1.5ba75d3eb67c0p+9, 0.0, 0x1.159301d73c19cp+1003},
        {"exp", -0x1.e28827a898af2p-5, 0.0, 0x1.e2b67881afb3dp-1},
        {"exp", 0x1.13020aace8422p-39, 0.0, 0x1.0000000002260p+0},
        {"exp", -0x1.b3b286512f620p-19, 0.0, 0x1.ffff93136a01dp-1},
        {"exp", 0x1.edf3939aee362p-10, 0.0, 0x1.007b9ab251bb4p+0},
        {"exp", 0x1.68bd17e821ddep-2, 0.0, 0x1.6c1ca67207dacp+0},
        {"exp", -0x1.065f191e3d554p-27, 0.0, 0x1.ffffffbe6839cp-1},
        {"log", 0x1.0000000000001p+0, 0.0, 0x1.fffffffffffffp-53},
        {"log", 0x1.fffffffffffffp-1, 0.0, -0x1.0000000000000p-53},
        {"log", 0x0.0000000000001p-1022, 0.0, -0x1.74385446d71c3p+9},
        {"log", 0x1.fffffffffffffp+1023, 0.0, 0x1.62e42fefa39efp+9},
        {"log", 0x1.6a09e667f3bcdp-1, 0.0, -0x1.62e42fefa39eep-2},
        {"log", 0x1.6a09e667f3bcdp+0, 0.0, 0x1.62e42fefa39f0p-2},
        {"log", 0x1.6a09e667f3bcep+0, 0.0, 0x1.62e42fefa39f3p-2},
        {"log", 0x1.fffffca501acbp-1, 0.0, -0x1.ad7f2b1049b9fp-24},
        {"log", 0x1.330f40bf1c234p+205, 0.0, 0x1.1c8dd7b63fd10p+7},
        {"log", 0x1.7f6ac899c2099p-966, 0.0, -0x1.4e968eb785e45p+9},
        {"log", 0x1.d5fc9e491a87dp-295, 0.0, -0x1.97bde570e7fb2p+7},
        {"log", 0x1.1833b29e6df05p+40, 0.0, 0x1.bd0f3d1203bc0p+4},
        {"log", 0x1.56b20c396ba16p+943, 0.0, 0x1.46f6f86b07fcdp+9},
        {"log", 0x1.87bf95a25bb62p-895, 0.0, -0x1.35f87c01123a6p+9},
        {"log", 0x1.0e95a4895b541p-65, 0.0, -0x1.67fe47625d620p+5},
        {"log", 0x1.b75f72ce5e0e3p-501, 0.0, -0x1.5aba0043e0fdep+8},
        {"log", 0x1.34cd0355bd512p+102, 0.0, 0x1.1b8ddb329f318p+6},
        {"log", 0x1.a3770b6e24bcbp+368, 0.0, 0x1.ff24d89d37844p+7},
        {"log", 0x1.fffffffffffeep-1, 0.0, -0x1.2000000000005p-49},
        {"log", 0x1.fffff71aebcedp-1, 0.0, -0x1.1ca2889ef2090p-22},
        {"log", 0x1.0028e606efb7cp+0, 0.0, 0x1.4716178297784p-11},
        {"log", 0x1.000001b85d5bbp+0, 0.0, 0x1.b85d5a353f7b1p-24},
        {"log", 0x1.ffffffffffe00p-1, 0.0, -0x1.0000000000080p-44},
        {"log", 0x1.fc8f0e585fde4p-1, 0.0, -0x1.b9f578768ff83p-8},
        {"sin", 0x1.0f0cf064dd592p+73, 0.0, -0x1.b453ab76bf397p-1},
        {"sin", 0x1.0000000000000p+1023, 0.0, 0x1.205248cbdb760p-1},
        {"sin", 0x1.6ac5b262ca1ffp+849, 0.0, 0x1.0000000000000p+0},
        {"sin", 0x1.921fb54442d18p+1, 0.0, 0x1.1a62633145c07p-53},
        {"sin", 0x1.921fb54442d18p+0, 0.0, 0x1.0000000000000p+0},
        {"sin", 0x1.921fb54442d17p+19, 0.0, -0x1.469898cc51702p-33},
        {"sin", 0x1.921fb54442d19p+19, 0.0, 0x1.72cece675d1fdp-34},
        {"sin", 0x1.921fb54442d18p-1, 0.0, 0x1.6a09e667f3bccp-1},
        {"sin", 0x1.921fb54442d19p-1, 0.0, 0x1.6a09e667f3bcdp-1},
        {"sin", 0x1.0000000000000p-27, 0.0, 0x1.0000000000000p-27},
        {"sin", 0x1.6300000000000p+8, 0.0, -0x1.f9bd0307d1de3p-16},
        {"sin", 0x1.da4f4f1cc7434p-2, 0.0, 0x1.c987cbb7050c1p-2},
        {"sin", -0x1.1f5782a096382p+2, 0.0, 0x1.f35bec0e9dcf5p-1},
        {"sin", -0x1.ef52221d82695p+1, 0.0, 0x1.54b655f8ddc6ap-1},
        {"sin", 0x1.17a5dfbb05f06p+3, 0.0, 0x1.443cd51f711fdp-1},
        {"sin", 0x1.6bcdc8b019ca4p+0, 0.0, 0x1.fa4650ef4c0e0p-1},
        {"sin", 0x1.e3a41c64b9ec2p+1, 0.0, -0x1.30785fdfe39c9p-1},
        {"sin", -0x1.097064ab55f71p+673, 0.0, -0x1.48b429a3695b5p-3},
        {"sin", -0x1.6f90fa10282b9p+814, 0.0, -0x1.b18c016b267a9p-4},
        {"sin", -0x1.bfab0f1d1a1dap+213, 0.0, -0x1.fa7c4b0aa75a7p-1},
        {"sin", 0x1.5b1485c744503p+317, 0.0, 0x1.f32cafcf9b683p-1},
        {"cos", 0x1.0f0cf064dd592p+73, 0.0, 0x1.0be2cef01c8f4p-1},
        {"cos", 0x1.0000000000000p+1023, 0.0, -0x1.a719f26c232bfp-1},
        {"cos", 0x1.6ac5b262ca1ffp+849, 0.0, -0x1.14ae72e6ba22fp-61},
        {"cos", 0x1.921fb54442d18p+1, 0.0, -0x1.0000000000000p+0},
        {"cos", 0x1.921fb54442d18p+0, 0.0, 0x1.1a62633145c07p-54},
        {"cos", 0x1.921fb54442d17p+19, 0.0, 0x1.0000000000000p+0},
        {"cos", 0x1.921fb54442d19p+19, 0.0, 0x1.0000000000000p+0},
        {"cos", 0x1.921fb54442d18p-1, 0.0, 0x1.6a09e667f3bcdp-1},
        {"cos", 0x1.921fb54442d19p-1, 0.0, 0x1.6a09e667f3bccp-1},
        {"cos", 0x1.0000000000000p-27, 0.0, 0x1.0000000000000p+0},
        {"cos", 0x1.6300000000000p+8, 0.0, -0x1.fffffffc18e4cp-1},
        {"cos", 0x1.cd4ae506cbb87p+2, 0.0, 0x1.3456da12152acp-1},
        {"cos", -0x1.1b71d46187f86p+3, 0.0, -0x1.afd7fe5cb2f38p-1},
        {"cos", 0x1.5b7376429a72fp+2, 0.0, 0x1.5044bbe3a09f3p-1},
        {"cos", -0x1.576b1743bce68p+2, 0.0, 0x1.374a08da3fc6bp-1},
        {"cos", 0x1.3be9935a875f5p+3, 0.0, -0x1.cd966e8375bf1p-1},
        {"cos", 0x1.1c307e47b1452p+3, 0.0, -0x1.b620beb9763b1p-1},
        {"cos", 0x1.0e46fceb3caccp+613, 0.0, 0x1.ffffcd38546dap-1},
        {"cos", 0x1.0bc46f739ff4fp+498, 0.0, 0x1.9c6fb283bf4fap-1},
        {"cos", 0x1.05ee03e536cdep+139, 0.0, 0x1.9675cb15cb887p-1},
        {"cos", 0x1.e55ee83924e30p+355, 0.0, -0x1.09d26fc363d52p-1},
        {"tan", 0x1.0f0cf064dd592p+73, 0.0, -0x1.a0f79c1b6b257p+0},
        {"tan", 0x1.0000000000000p+1023, 0.0, -0x1.5ce6b4c0d02a3p-1},
        {"tan", 0x1.6ac5b262ca1ffp+849, 0.0, -0x1.d9ba9a7975636p+60},
        {"tan", 0x1.921fb54442d18p+1, 0.0, -0x1.1a62633145c07p-53},
        {"tan", 0x1.921fb54442d18p+0, 0.0, 0x1.d02967c31cdb5p+53},
        {"tan", 0x1.921fb54442d17p+19, 0.0, -0x1.469898cc51702p-33},
        {"tan", 0x1.921fb54442d19p+19, 0.0, 0x1.72cece675d1fdp-34},
        {"tan", 0x1.921fb54442d18p-1, 0.0, 0x1.fffffffffffffp-1},
        {"tan", 0x1.921fb54442d19p-1, 0.0, 0x1.0000000000001p+0},
        {"tan", 0x1.0000000000000p-27, 0.0, 0x1.0000000000000p-27},
        {"tan", 0x1.6300000000000p+8, 0.0, 0x1.f9bd030bacc16p-16},
        {"tan", 0x1.ceb87f2d443bap+1, 0.0, 0x1.0647d21931449p-1},
        {"tan", 0x1.0093a2a500670p+3, 0.0, -0x1.82a46ea9995cdp+2},
        {"tan", -0x1.3c9c8f77c5e0fp+2, 0.0, 0x1.0bb3d89d0ee1ap+2},
        {"tan", -0x1.97f18475638b5p+1, 0.0, -0x1.74b58cd73aa7cp-5},
        {"tan", 0x1.ffaa52088dc10p-1, 0.0, 0x1.8e1fac63f38cdp+0},
        {"tan", -0x1.5d3f58a743630p+2, 0.0, 0x1.15c9d53b7ff3fp+0},
        {"tan", 0x1.acc3bd848cf71p+30, 0.0, 0x1.1ab740401c34bp+0},
        {"tan", 0x1.2cc80df0c0478p+900, 0.0, 0x1.e1b3133d361d3p+2},
        {"tan", 0x1.e23751c474a9bp+381, 0.0, 0x1.bf1db333e04adp-6},
        {"tan", -0x1.4a90d4f22383bp+986, 0.0, -0x1.4b8fb9624c843p-1},
        // 204551 pi and a little: tan is tiny, and the reduction's error as
        // large beside it as beside pi/2.
        {"tan", 0x1.39c6fd67805a7p+19, 0.0, -0x1.988efe18ff83fp-54},
        {"tan", -0x1.39c6fd67805a7p+19, 0.0, 0x1.988efe18ff83fp-54},
        {"asin", 0x1.fffffffffffffp-1, 0.0, 0x1.921fb50442d18p+0},
        {"asin", -0x1.fffffffffffffp-1, 0.0, -0x1.921fb50442d18p+0},
        {"asin", 0x1.0000000000000p-1, 0.0, 0x1.0c152382d7366p-1},
        {"asin", -0x1.0000000000000p-1, 0.0, -0x1.0c152382d7366p-1},
        {"asin", 0x1.0000000000000p-26, 0.0, 0x1.0000000000000p-26},
        {"asin", 0x1.ffffffff24190p-1, 0.0, 0x1.921ec8003f9d8p+0},
        {"asin", 0x1.12e0be826d695p-30, 0.0, 0x1.12e0be826d695p-30},
        {"asin", -0x1.f7c690be8099cp-1, 0.0, -0x1.642d5cfb6f904p+0},
        {"asin", -0x1.0147e5388d832p-1, 0.0, -0x1.0d9013947cd2dp-1},
        {"asin", 0x1.ecedae905a9bcp-1, 0.0, 0x1.4c08130b975acp+0},
        {"asin", 0x1.685b3cd50dee6p-1, 0.0, 0x1.8fc010d772c89p-1},
        {"asin", 0x1.05829b0f97d8cp-1, 0.0, 0x1.1277e4dc09c8bp-1},
        {"asin", 0x1.66544320439d0p-1, 0.0, 0x1.8ce7814e65b01p-1},
        {"acos", 0x1.fffffffffffffp-1, 0.0, 0x1.0000000000000p-26},
        {"acos", -0x1.fffffffffffffp-1, 0.0, 0x1.921fb52442d18p+1},
        {"acos", 0x1.0000000000000p-1, 0.0, 0x1.0c152382d7366p+0},
        {"acos", -0x1.0000000000000p-1, 0.0, 0x1.0c152382d7366p+1},
        {"acos", 0x1.0000000000000p-26, 0.0, 0x1.921fb50442d18p+0},
        {"acos", 0x1.ffffffff24190p-1, 0.0, 0x1.da88066815a95p-17},
        {"acos", 0x1.12e0be826d695p-30, 0.0, 0x1.921fb53ff74e9p+0},
        {"acos", -0x1.071b746fd4640p-2, 0.0, 0x1.d4a5950375b1dp+0},
        {"acos", 0x1.3c36fb792fb70p-1, 0.0, 0x1.cf694260ccf74p-1},
        {"acos", -0x1.3cf5e4fc7a714p-2, 0.0, 0x1.e2afecc038d3cp+0},
        {"acos", -0x1.8e30fc3b655e2p-1, 0.0, 0x1.3b1d034ec6415p+1},
        {"acos", -0x1.166e8a51dacaap-1, 0.0, 0x1.12a891797d0bfp+1},
        {"acos", -0x1.af0ecab6e669ep-1, 0.0, 0x1.492a7ac51790ep+1},
        {"atan", 0x1.0000000000000p+0, 0.0, 0x1.921fb54442d18p-1},
        {"atan", -0x1.0000000000000p+0, 0.0, -0x1.921fb54442d18p-1},
        {"atan", 0x1.0000000000000p-28, 0.0, 0x1.0000000000000p-28},
        {"atan", 0x1.7e43c8800759cp+996, 0.0, 0x1.921fb54442d18p+0},
        {"atan", 0x1.0000000000000p-6, 0.0, 0x1.fff555bbb729bp-7},
        {"atan", 0x1.8000000000000p-6, 0.0, 0x1.7fee0184a5c36p-6},
        {"atan", 0x1.e0483df51857ep-4, 0.0, 0x1.de195a48c830cp-4},
        {"atan", 0x1.7cb8b20667e11p+16, 0.0, 0x1.921f09215b9aep+0},
        {"atan", 0x1.72aa86834cc6dp+15, 0.0, 0x1.921e53a7945c4p+0},
        {"atan", 0x1.f3a54b5d4da6cp-12, 0.0, 0x1.f3a548e2df06bp-12},
        {"atan", -0x1.178d460ffe155p+12, 0.0, -0x1.92110e5954a45p+0},
        {"atan", 0x1.1aa7dc8308a80p+1, 0.0, 0x1.25448467b25d0p+0},
        {"atan2", 0x1.0000000000000p+0, -0x1.7e43c8800759cp+996, 0x1.921fb54442d18p+1},
        {"atan2", 0x1.56e1fc2f8f359p-997, 0x1.7e43c8800759cp+996, 0x0.0p+0},
        {"atan2", 0x1.4b8dab06356bbp-77, 0x1.065a1d41e3fcep+946, 0x0.a1c35079360f5p-1022},
        {"atan2", -0x1.0000000000000p+0, -0x1.0000000000000p+0, -0x1.2d97c7f3321d2p+1},
        {"atan2", 0x1.8000000000000p+1, -0x1.0000000000000p+2, 0x1.3fc176b7a8560p+1},
        {"atan2", 0x1.7e43c8800759cp+996, 0x1.56e1fc2f8f359p-997, 0x1.921fb54442d18p+0},
        {"atan2", -0x1.0000000000000p+1, 0x1.0000000000000p-1, -0x1.5368c951e9cfdp+0},
        {"atan2", 0x1.57e50245c8522p+5, -0x1.8260711ac8f7ep-7, 0x1.9231af4175b1bp+0},
        {"atan2", -0x1.eb51d3d648d9fp+8, -0x1.c450de5226451p+6, -0x1.cc08e287103f5p+0},
        {"atan2", 0x1.4b0e20598c11ep+6, 0x1.d9582d870cca4p+15, 0x1.66172aca781f9p-10},
        {"atan2", 0x1.18fdc70632957p+14, -0x1.4c038b9c2219ep-1, 0x1.9222123c5fc5fp+0},
        {"atan2", -0x1.54429a795bbcfp-16, -0x1.9f2c9610e55c2p-10, -0x1.907c1dc27e34ep+1},
        {"atan2", 0x1.9fb115d3fe523p-4, 0x1.ee4470eb04a01p+13, 0x1.ae9af908914aep-18},
        {"atan2", -0x1.9b6245633c931p-4, -0x1.cfe3c5da4aa0dp-8, -0x1.a422dd8f9d5a7p+0},
        {"atan2", 0x1.69cf91bfb400ap-11, 0x1.36765aa13061cp-10, 0x1.0e2182889c748p-1},
        {"pow", 0x1.fffffffffffffp-1, -0x1.0000000000000p+0, 0x1.0000000000001p+0},
        {"pow", 0x1.fffffffffffffp-1, 0x1.0000000000000p-1, 0x1.fffffffffffffp-1},
        {"pow", 0x1.ffffffc000000p+26, 0x1.0000000000000p+1, 0x1.ffffff8000000p+53},
        {"pow", 0x1.ffffff4000000p+26, 0x1.0000000000000p+1, 0x1.fffffe8000004p+53},
        {"pow", 0x1.ffff000020000p+35, 0x1.8000000000000p+0, 0x1.fffe800060000p+53},
        {"pow", 0x1.0000000000003p+0, 0x1.0000000000000p-1, 0x1.0000000000001p+0},
        {"pow", 0x1.ffffffffffff5p-1, -0x1.3000000000000p+4, 0x1.0000000000069p+0},
        {"pow", 0x1.0000000000005p+0, -0x1.8000000000000p+1, 0x1.fffffffffffe2p-1},
        {"pow", 0x1.0000000000000p+1, -0x1.0c80000000000p+10, 0x0.0000000000001p-1022},
        {"pow", 0x1.0000000000000p+1, -0x1.0cc0000000000p+10, 0x0.0p+0},
        {"pow", 0x1.0000000000000p+1, 0x1.ff80000000000p+9, 0x1.0000000000000p+1023},
        {"pow", 0x1.0000000000000p+1, 0x1.0000000000000p+10, kInf},
        {"pow", 0x1.4000000000000p+3, -0x1.2c00000000000p+8, 0x1.56e1fc2f8f359p-997},
        {"pow", 0x1.8000000000000p+1, 0x1.4000000000000p+4, 0x1.9fa8372200000p+31},
        {"pow", 0x1.ef1a9fbe76c8bp-1, 0x1.fffac1d29dc72p-1, 0x1.ef1acb4c00f5ap-1},
        {"pow", 0x1.ccccccccccccdp-1, 0x1.00029f16b11c7p+0, 0x1.cccc4d876e4e8p-1},
        {"pow", 0x1.3333333333333p+0, 0x1.0000000000000p-1, 0x1.186f174f88472p+0},
        {"pow", -0x1.0000000000000p+1, 0x1.8000000000000p+1, -0x1.0000000000000p+3},
        {"pow", -0x1.0000000000000p+1, -0x1.0cc0000000000p+10, -0x0.0p+0},
        {"pow", 0x1.0000000000000p-1, 0x1.0ca0000000000p+10, 0x0.0000000000001p-1022},
        {"pow", 0x1.5f1dfbef34986p-8, -0x1.891d21ebdbbd1p-9, 0x1.040bf1d630154p+0},
        {"pow", 0x1.d9522dd09cc25p+4, -0x1.3c7dcba750bd5p+2, 0x1.c8841bbf465a5p-25},
        {"pow", 0x1.0fa7ddac0d5b6p-7, 0x1.b1a343eb0acc9p-9, 0x1.f7f21b395b6dbp-1},
        {"pow", 0x1.1bbde27259263p+5, 0x1.f15aba8015d5fp-10, 0x1.01bd391cbaf42p+0},
        {"pow", 0x1.6b70875c55bb8p+5, -0x1.4be39d8bd8f02p-3, 0x1.13dc332cf7a39p-1},
        {"pow", 0x1.d2ef04ad45460p+4, -0x1.97ee10719959bp+2, 0x1.f8287d2be5c25p-32},
        {"pow", 0x1.201852e079c55p+4, -0x1.5f7481b88664ap+4, 0x1.50351722ac073p-92},
        {"pow", 0x1.1a0c9532b350ap-8, -0x1.fd7579ef13a08p-4, 0x1.f820f28b638aep+0},
        {"pow", 0x1.3872b413894bdp+0, 0x1.21e7d155d8054p-7, 0x1.0073a2b150d9fp+0},
        {"pow", 0x1.f000e4a4e630ap-5, -0x1.5616ff538b41ep-4, 0x1.438fc679f81ffp+0},
        {"pow", 0x1.fffffb8b2588ep-1, 0x1.2f6ddb381f4bdp+13, 0x1.ff5714de24aeep-1},
        {"pow", 0x1.ffbf9c50520dap-1, 0x1.f1b72428c8e51p+10, 0x1.80fd5b10dc190p-2},
        {"pow", 0x1.00000000001fep+0, -0x1.71b653410dbd5p+1, 0x1.ffffffffff47ep-1},
        {"pow", 0x1.000dc0dc1ed64p+0, -0x1.ebee102834ca4p+1, 0x1.ff9656fdf8e1ap-1},
        // Tiny arguments, where x itself is no longer the result, and results
        // beside a midpoint.
        {"sin", -0x1.0000000000001p-26, 0.0, -0x1.0000000000001p-26},
        {"sin", 0x1.8000000000000p-26, 0.0, 0x1.7ffffffffffffp-26},
        {"sin", -0x1.fffffffffffffp-26, 0.0, -0x1.ffffffffffffep-26},
        {"sin", 0x1.52e6b43e54e9cp-26, 0.0, 0x1.52e6b43e54e9cp-26},
        {"sin", -0x1.0000000000001p-25, 0.0, -0x1.0000000000000p-25},
        {"sin", 0x1.8000000000000p-25, 0.0, 0x1.7fffffffffffep-25},
        {"sin", -0x1.fffffffffffffp-25, 0.0, -0x1.ffffffffffffap-25},
        {"sin", -0x1.5d9dc9f2a6330p-25, 0.0, -0x1.5d9dc9f2a632ep-25},
        {"sin", -0x1.0000000000001p-24, 0.0, -0x1.ffffffffffffdp-25},
        {"sin", -0x1.8000000000000p-24, 0.0, -0x1.7fffffffffff7p-24},
        {"sin", 0x1.fffffffffffffp-24, 0.0, 0x1.fffffffffffeap-24},
        {"sin", -0x1.11e20b87b382ep-24, 0.0, -0x1.11e20b87b382bp-24},
        {"sin", 0x1.0000000000001p-23, 0.0, 0x1.fffffffffffedp-24},
        {"sin", 0x1.8000000000000p-23, 0.0, 0x1.7ffffffffffdcp-23},
        {"sin", 0x1.fffffffffffffp-23, 0.0, 0x1.fffffffffffaap-23},
        {"sin", -0x1.392630542e166p-23, 0.0, -0x1.392630542e152p-23},
        {"sin", -0x1.0000000000001p-22, 0.0, -0x1.fffffffffffadp-23},
        {"sin", 0x1.8000000000000p-22, 0.0, 0x1.7ffffffffff70p-22},
        {"sin", -0x1.fffffffffffffp-22, 0.0, -0x1.ffffffffffeaap-22},
        {"sin", -0x1.f9ebdac7131a3p-22, 0.0, -0x1.f9ebdac71305ap-22},
        {"sin", -0x1.0000000000001p-21, 0.0, -0x1.ffffffffffeadp-22},
        {"sin", 0x1.8000000000000p-21, 0.0, 0x1.7fffffffffdc0p-21},
        {"sin", -0x1.fffffffffffffp-21, 0.0, -0x1.ffffffffffaaap-21},
        {"sin", 0x1.1e27a1d244eccp-21, 0.0, 0x1.1e27a1d244ddep-21},
        {"sin", -0x1.0000000000001p-20, 0.0, -0x1.ffffffffffaadp-21},
        {"sin", 0x1.8000000000000p-20, 0.0, 0x1.7fffffffff700p-20},
        {"sin", -0x1.fffffffffffffp-20, 0.0, -0x1.fffffffffeaaap-20},
        {"sin", -0x1.a38fd546030a2p-20, 0.0, -0x1.a38fd546024e5p-20},
        {"sin", 0x1.0000000000001p-19, 0.0, 0x1.fffffffffeaadp-20},
        {"sin", -0x1.8000000000000p-19, 0.0, -0x1.7ffffffffdc00p-19},
        {"sin", -0x1.fffffffffffffp-19, 0.0, -0x1.fffffffffaaaap-19},
        {"sin", 0x1.34b9b5cfe2a0ap-19, 0.0, 0x1.34b9b5cfe1755p-19},
        {"sin", -0x1.0000000000001p-18, 0.0, -0x1.fffffffffaaadp-19},
        {"sin", 0x1.8000000000000p-18, 0.0, 0x1.7ffffffff7000p-18},
        {"sin", 0x1.fffffffffffffp-18, 0.0, 0x1.ffffffffeaaaap-18},
        {"sin", -0x1.7403e42b92152p-18, 0.0, -0x1.7403e42b89e63p-18},
        {"sin", 0x1.0000000000001p-17, 0.0, 0x1.ffffffffeaaadp-18},
        {"sin", 0x1.8000000000000p-17, 0.0, 0x1.7fffffffdc000p-17},
        {"sin", 0x1.fffffffffffffp-17, 0.0, 0x1.ffffffffaaaaap-17},
        {"sin", -0x1.930d6ea99ba40p-17, 0.0, -0x1.930d6ea972031p-17},
        {"tan", -0x1.0000000000001p-26, 0.0, -0x1.0000000000001p-26},
        {"tan", -0x1.8000000000000p-26, 0.0, -0x1.8000000000001p-26},
        {"tan", 0x1.fffffffffffffp-26, 0.0, 0x1.0000000000001p-25},
        {"tan", -0x1.faecbd2257a96p-26, 0.0, -0x1.faecbd2257a99p-26},
        {"tan", -0x1.0000000000001p-25, 0.0, -0x1.0000000000002p-25},
        {"tan", 0x1.8000000000000p-25, 0.0, 0x1.8000000000005p-25},
        {"tan", 0x1.fffffffffffffp-25, 0.0, 0x1.0000000000005p-24},
        {"tan", 0x1.7d2caf8d7e8d8p-25, 0.0, 0x1.7d2caf8d7e8dcp-25},
        {"tan", -0x1.0000000000001p-24, 0.0, -0x1.0000000000006p-24},
        {"tan", 0x1.8000000000000p-24, 0.0, 0x1.8000000000012p-24},
        {"tan", 0x1.fffffffffffffp-24, 0.0, 0x1.0000000000015p-23},
        {"tan", 0x1.e01f505a2ff36p-24, 0.0, 0x1.e01f505a2ff59p-24},
        {"tan", 0x1.0000000000001p-23, 0.0, 0x1.0000000000016p-23},
        {"tan", 0x1.8000000000000p-23, 0.0, 0x1.8000000000048p-23},
        {"tan", -0x1.fffffffffffffp-23, 0.0, -0x1.0000000000055p-22},
        {"tan", 0x1.74c9df62334e6p-23, 0.0, 0x1.74c9df6233528p-23},
        {"tan", 0x1.0000000000001p-22, 0.0, 0x1.0000000000056p-22},
        {"tan", 0x1.8000000000000p-22, 0.0, 0x1.8000000000120p-22},
        {"tan", 0x1.fffffffffffffp-22, 0.0, 0x1.0000000000155p-21},
        {"tan", 0x1.0f88081765a84p-22, 0.0, 0x1.0f88081765aeap-22},
        {"tan", -0x1.0000000000001p-21, 0.0, -0x1.0000000000156p-21},
        {"tan", 0x1.8000000000000p-21, 0.0, 0x1.8000000000480p-21},
        {"tan", -0x1.fffffffffffffp-21, 0.0, -0x1.0000000000555p-20},
        {"tan", -0x1.48db40b6ee9d6p-21, 0.0, -0x1.48db40b6eecaap-21},
        {"tan", -0x1.0000000000001p-20, 0.0, -0x1.0000000000556p-20},
        {"tan", -0x1.8000000000000p-20, 0.0, -0x1.8000000001200p-20},
        {"tan", 0x1.fffffffffffffp-20, 0.0, 0x1.0000000001555p-19},
        {"tan", -0x1.2b0537f38ca72p-20, 0.0, -0x1.2b0537f38d2f2p-20},
        {"tan", -0x1.0000000000001p-19, 0.0, -0x1.0000000001556p-19},
        {"tan", 0x1.8000000000000p-19, 0.0, 0x1.8000000004800p-19},
        {"tan", -0x1.fffffffffffffp-19, 0.0, -0x1.0000000005555p-18},
        {"tan", -0x1.3f63af8cbb93ep-19, 0.0, -0x1.3f63af8cbe2acp-19},
        {"tan", 0x1.0000000000001p-18, 0.0, 0x1.0000000005556p-18},
        {"tan", 0x1.8000000000000p-18, 0.0, 0x1.8000000012000p-18},
        {"tan", 0x1.fffffffffffffp-18, 0.0, 0x1.0000000015555p-17},
        {"tan", -0x1.8ca81808e40eep-18, 0.0, -0x1.8ca81808f7e5bp-18},
        {"tan", -0x1.0000000000001p-17, 0.0, -0x1.0000000015556p-17},
        {"tan", 0x1.8000000000000p-17, 0.0, 0x1.8000000048000p-17},
        {"tan", 0x1.fffffffffffffp-17, 0.0, 0x1.0000000055555p-16},
        {"tan", -0x1.6a50df5f91236p-17, 0.0, -0x1.6a50df5fcd9dep-17},
        {"asin", -0x1.0000000000001p-26, 0.0, -0x1.0000000000001p-26},
        {"asin", -0x1.8000000000000p-26, 0.0, -0x1.8000000000001p-26},
        {"asin", -0x1.fffffffffffffp-26, 0.0, -0x1.0000000000000p-25},
        {"asin", 0x1.2d1c9ae4d76fbp-26, 0.0, 0x1.2d1c9ae4d76fbp-26},
        {"asin", -0x1.0000000000001p-25, 0.0, -0x1.0000000000002p-25},
        {"asin", -0x1.8000000000000p-25, 0.0, -0x1.8000000000002p-25},
        {"asin", -0x1.fffffffffffffp-25, 0.0, -0x1.0000000000002p-24},
        {"asin", 0x1.43435cc905939p-25, 0.0, 0x1.43435cc90593ap-25},
        {"asin", 0x1.0000000000001p-24, 0.0, 0x1.0000000000004p-24},
        {"asin", 0x1.8000000000000p-24, 0.0, 0x1.8000000000009p-24},
        {"asin", 0x1.fffffffffffffp-24, 0.0, 0x1.000000000000ap-23},
        {"asin", 0x1.f3fe39c40406cp-24, 0.0, 0x1.f3fe39c404080p-24},
        {"asin", 0x1.0000000000001p-23, 0.0, 0x1.000000000000cp-23},
        {"asin", 0x1.8000000000000p-23, 0.0, 0x1.8000000000024p-23},
        {"asin", 0x1.fffffffffffffp-23, 0.0, 0x1.000000000002ap-22},
        {"asin", 0x1.0dd27a6e9cd34p-23, 0.0, 0x1.0dd27a6e9cd40p-23},
        {"asin", -0x1.0000000000001p-22, 0.0, -0x1.000000000002cp-22},
        {"asin", -0x1.8000000000000p-22, 0.0, -0x1.8000000000090p-22},
        {"asin", 0x1.fffffffffffffp-22, 0.0, 0x1.00000000000aap-21},
        {"asin", -0x1.6472f1acbcfc8p-22, 0.0, -0x1.6472f1acbd03bp-22},
        {"asin", -0x1.0000000000001p-21, 0.0, -0x1.00000000000acp-21},
        {"asin", -0x1.8000000000000p-21, 0.0, -0x1.8000000000240p-21},
        {"asin", -0x1.fffffffffffffp-21, 0.0, -0x1.00000000002aap-20},
        {"asin", -0x1.113db17f8265ap-21, 0.0, -0x1.113db17f8272ap-21},
        {"asin", -0x1.0000000000001p-20, 0.0, -0x1.00000000002acp-20},
        {"asin", -0x1.8000000000000p-20, 0.0, -0x1.8000000000900p-20},
        {"asin", -0x1.fffffffffffffp-20, 0.0, -0x1.0000000000aaap-19},
        {"asin", -0x1.000f49d223176p-20, 0.0, -0x1.000f49d223421p-20},
        {"asin", 0x1.0000000000001p-19, 0.0, 0x1.0000000000aacp-19},
        {"asin", -0x1.8000000000000p-19, 0.0, -0x1.8000000002400p-19},
        {"asin", -0x1.fffffffffffffp-19, 0.0, -0x1.0000000002aaap-18},
        {"asin", -0x1.dfd43f26a78c6p-19, 0.0, -0x1.dfd43f26abf03p-19},
        {"asin", -0x1.0000000000001p-18, 0.0, -0x1.0000000002aacp-18},
        {"asin", 0x1.8000000000000p-18, 0.0, 0x1.8000000009000p-18},
        {"asin", 0x1.fffffffffffffp-18, 0.0, 0x1.000000000aaaap-17},
        {"asin", -0x1.5d39d0af2c3fbp-18, 0.0, -0x1.5d39d0af3304cp-18},
        {"asin", -0x1.0000000000001p-17, 0.0, -0x1.000000000aaacp-17},
        {"asin", -0x1.8000000000000p-17, 0.0, -0x1.8000000024000p-17},
        {"asin", -0x1.fffffffffffffp-17, 0.0, -0x1.000000002aaaap-16},
        {"asin", -0x1.7bdc9689fab1bp-17, 0.0, -0x1.7bdc968a1d8afp-17},
        {"atan", -0x1.0000000000001p-26, 0.0, -0x1.0000000000001p-26},
        {"atan", -0x1.8000000000000p-26, 0.0, -0x1.7ffffffffffffp-26},
        {"atan", 0x1.fffffffffffffp-26, 0.0, 0x1.ffffffffffffcp-26},
        {"atan", 0x1.d42fddb625544p-26, 0.0, 0x1.d42fddb625542p-26},
        {"atan", 0x1.0000000000001p-25, 0.0, 0x1.fffffffffffffp-26},
        {"atan", -0x1.8000000000000p-25, 0.0, -0x1.7fffffffffffcp-25},
        {"atan", 0x1.fffffffffffffp-25, 0.0, 0x1.ffffffffffff4p-25},
        {"atan", 0x1.2587be761508ap-25, 0.0, 0x1.2587be7615088p-25},
        {"atan", 0x1.0000000000001p-24, 0.0, 0x1.ffffffffffff7p-25},
        {"atan", -0x1.8000000000000p-24, 0.0, -0x1.7ffffffffffeep-24},
        {"atan", -0x1.fffffffffffffp-24, 0.0, -0x1.fffffffffffd4p-24},
        {"atan", -0x1.dd02de82e98efp-24, 0.0, -0x1.dd02de82e98ccp-24},
        {"atan", 0x1.0000000000001p-23, 0.0, 0x1.fffffffffffd7p-24},
        {"atan", 0x1.8000000000000p-23, 0.0, 0x1.7ffffffffffb8p-23},
        {"atan", -0x1.fffffffffffffp-23, 0.0, -0x1.fffffffffff54p-23},
        {"atan", -0x1.c59db907211e4p-23, 0.0, -0x1.c59db9072116dp-23},
        {"atan", 0x1.0000000000001p-22, 0.0, 0x1.fffffffffff57p-23},
        {"atan", 0x1.8000000000000p-22, 0.0, 0x1.7fffffffffee0p-22},
        {"atan", 0x1.fffffffffffffp-22, 0.0, 0x1.ffffffffffd54p-22},
        {"atan", 0x1.cfbf33793a911p-22, 0.0, 0x1.cfbf33793a716p-22},
        {"atan", -0x1.0000000000001p-21, 0.0, -0x1.ffffffffffd57p-22},
        {"atan", 0x1.8000000000000p-21, 0.0, 0x1.7fffffffffb80p-21},
        {"atan", -0x1.fffffffffffffp-21, 0.0, -0x1.ffffffffff554p-21},
        {"atan", -0x1.bd685179b4d8ep-21, 0.0, -0x1.bd685179b4688p-21},
        {"atan", -0x1.0000000000001p-20, 0.0, -0x1.ffffffffff557p-21},
        {"atan", -0x1.8000000000000p-20, 0.0, -0x1.7ffffffffee00p-20},
        {"atan", 0x1.fffffffffffffp-20, 0.0, 0x1.fffffffffd554p-20},
        {"atan", 0x1.0726e259489d7p-20, 0.0, 0x1.0726e2594840cp-20},
        {"atan", 0x1.0000000000001p-19, 0.0, 0x1.fffffffffd557p-20},
        {"atan", 0x1.8000000000000p-19, 0.0, 0x1.7ffffffffb800p-19},
        {"atan", 0x1.fffffffffffffp-19, 0.0, 0x1.fffffffff5554p-19},
        {"atan", -0x1.727d8359dfc54p-19, 0.0, -0x1.727d8359dbbaap-19},
        {"atan", -0x1.0000000000001p-18, 0.0, -0x1.fffffffff5557p-19},
        {"atan", -0x1.8000000000000p-18, 0.0, -0x1.7fffffffee000p-18},
        {"atan", -0x1.fffffffffffffp-18, 0.0, -0x1.ffffffffd5554p-18},
        {"atan", 0x1.3870380344df1p-18, 0.0, 0x1.387038033b2d0p-18},
        {"atan", 0x1.0000000000001p-17, 0.0, 0x1.ffffffffd5557p-18},
        {"atan", -0x1.8000000000000p-17, 0.0, -0x1.7fffffffb8000p-17},
        {"atan", 0x1.fffffffffffffp-17, 0.0, 0x1.ffffffff55554p-17},
        {"atan", 0x1.e67a9b7387448p-17, 0.0, 0x1.e67a9b72f4df0p-17},
        {"asin", -0x1.7137449123ef6p-26, 0.0, -0x1.7137449123ef7p-26},
        {"asin", 0x1.7137449123ef6p-26, 0.0, 0x1.7137449123ef7p-26},
        {"atan", 0x1.c74847a112b6ap-25, 0.0, 0x1.c74847a112b63p-25},
        {"log10", 0x1.ffffffffedb3bp-1, 0.0, -0x1.fc97bf9d8359cp-39},
        {"atan2", 0x0.012688b70e62bp-1022, 0x1.0000000000000p+1, 0x0.0093445b87315p-1022},
        {"atan2", 0x0.0000000000003p-1022, 0x1.0000000000000p+1, 0x0.0000000000001p-1022},
        {"atan2", 0x0.0000000000001p-1022, 0x1.fffffffffffffp+1023, 0x0.0p+0},
        {"atan2", 0x0.000000000c000p-1022, 0x1.0000000000000p+14, 0x0.0000000000003p-1022},
    };
    // Two more kinds of row near the end of the table. For sine at 1.5 * 2^-26 the term x^3/6 is
    // 0.5625 of a unit, so the result is one unit below x, while just above 2^-26 it is about a
    // sixth of a unit and x itself is expected. For atan2 of three subnormal units over 2, the
    // ratio is 1.5 units and the angle lies a hair below it, so 1 unit is expected where a tie to
    // even would give 2.
    for (const Case& c : cases) {
        // Rows of every function go through the one call, and the 0.0 that stands in the second
        // column of a one-argument row is not read.
        const double r = Apply(c.name, c.a, c.b);
        // Comparing the bits is stricter than ==, which holds 0.0 and -0.0 equal. The row pow(-2,
        // -1075) needs that: the exact value -2^-1075 is halfway between zero and the smallest
        // subnormal, goes to the even one, zero, and must keep its minus sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(r), std::bit_cast<uint64_t>(c.expected))
            << c.name << "(" << Hex(c.a) << ", " << Hex(c.b) << "): " << Hex(r) << ", not " << Hex(c.expected);
    }
}

// Both sides are worked out at run time, so no table of expected NaNs has to follow the platform.
// The finite arguments are held to equal bits as well, so a value can join the list only if the
// library's result for it is the correctly rounded one in every function and every pair, or if
// that combination is left out as the one below is.
TEST(CrMath, ZerosInfinitiesNaNsAndBadArgumentsAreTheCLibrarys) {
    // Beside the NaNs and infinities the list holds values at which the functions change their
    // behaviour. The whole numbers and halves make pow of a negative base positive, negative or
    // NaN; 2 is outside the domain of asin and acos; exp overflows at 710, past about 709.78, and
    // falls to zero at -746, past about -745.13.
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 3.0, -3.0, 1.5, kInf, -kInf, kNaN, -kNaN,
                               kSignalling, kSignallingNegative, kQuietPayload,
                               5e-324, -5e-324, 1e-310, 1e308, -1e308, 710.0, -746.0, 1e300, -1e300,
                               kMax, -kMax};
    // The two-argument functions are not in this list because they run over all ordered pairs
    // further down.
    const char* unary[] = {"exp", "log", "log10", "sin", "cos", "tan", "asin", "acos", "atan"};
    for (double a : specials) {
        for (const char* name : unary) {
            // The second argument is a placeholder; neither Apply nor Library reads it for these
            // names.
            const double r = Apply(name, a, 0.0), l = Library(name, a, 0.0);
            EXPECT_EQ(std::bit_cast<uint64_t>(r), std::bit_cast<uint64_t>(l))
                << name << "(" << Hex(a) << "): " << Hex(r) << ", the library " << Hex(l);
        }
        // The inner loop runs over the same list, so 29 values make 841 ordered pairs, each value
        // once in either position. That includes a NaN paired with a different NaN and zeros of
        // both signs against each other, where atan2 gives 0, -0, pi or -pi.
        for (double b : specials) {
            // The name is a plain character pointer, and == on two of those would compare
            // addresses, so it is wrapped in a std::string before the test for the one pair left
            // out. In that pair 1e-310 is 0x12688b70e62b subnormal units, an odd number, so half
            // of it ends in .5.
            for (const char* name : {"pow", "atan2"}) {
                // 1e-310 / 2 is a midpoint, which atan lies just below: the
                // library rounds it up (its correct result is in the table above).
                if (std::string(name) == "atan2" && a == 1e-310 && b == 2.0) continue;
                // With two NaNs the bits of the result also show which operand it was taken from,
                // so this comparison holds the engine to the library's choice.
                const double r = Apply(name, a, b), l = Library(name, a, b);
                EXPECT_EQ(std::bit_cast<uint64_t>(r), std::bit_cast<uint64_t>(l))
                    << name << "(" << Hex(a) << ", " << Hex(b) << "): " << Hex(r) << ", the library " << Hex(l);
            }
        }
    }
}

// Random arguments over wide ranges, with the library as the yardstick. This finds gross errors in
// regions the tables don't reach, but it can't tell which of two neighbouring doubles is the right
// one; that is for the tables.
TEST(CrMath, EveryResultIsWithinOneUnitOfTheCLibrarys) {
    // The seed is fixed, so a failure comes back on the next run. All functions draw from this one
    // generator in turn, so a change to the number of draws for one of them changes the arguments
    // of those after it.
    std::mt19937_64 random(194);
    // The generator is captured by reference so that each draw moves it on; a copy taken by the
    // lambda would start again from the seed.
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    // A magnitude spread evenly over the binades between lo and hi, of either sign.
    auto spread = [&](double lo, double hi) {
        // The exponent is drawn evenly and not the value. Between 1e-10 and 1e300 an even draw of
        // values would hardly ever fall below 1e290, and small and medium arguments would go
        // untested. Here spread(1e-10, 1e6) draws a power of two from about -33.2 to 19.9. Both
        // bounds must be above zero; a subnormal one such as 1e-320 is allowed and gives about
        // -1063.
        const double v = std::exp2(uniform(std::log2(lo), std::log2(hi)));
        // The lowest bit of a fresh draw picks the sign. Callers that need a positive value, log,
        // log10 and the base of pow, take the absolute value afterwards.
        return random() & 1 ? -v : v;
    };
    // The loop variable is a std::string so that the comparisons below look at the text and not at
    // pointers.
    for (const std::string name : {"exp", "log", "log10", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "pow"}) {
        // Counts the arguments that are more than one unit off, for each function afresh.
        int far = 0;
        for (int i = 0; i < 4000; ++i) {
            // Both start at zero, so b has a definite value for the functions that have no use for
            // it.
            double a = 0.0, b = 0.0;
            // Each range fits its function. This one runs slightly past both ends of the finite
            // results, to zero and infinity. asin and acos stay in their domain. The base of pow
            // is positive, since a negative one with a fractional exponent gives NaN, and 1e3 to
            // the power 100 is 1e300, still finite. Where both arguments are drawn, the comma
            // joins the two assignments into one statement and fixes their order.
            if (name == "exp") a = uniform(-746.0, 710.0);
            else if (name == "log" || name == "log10") a = std::fabs(spread(1e-320, 1e308));
            else if (name == "tan") a = spread(1e-10, 1e6);
            else if (name == "asin" || name == "acos") a = uniform(-1.0, 1.0);
            else if (name == "atan") a = spread(1e-20, 1e20);
            else if (name == "atan2") a = spread(1e-30, 1e30), b = spread(1e-30, 1e30);
            else if (name == "pow") a = std::fabs(spread(1e-3, 1e3)), b = uniform(-100.0, 100.0);
            else a = spread(1e-10, 1e300);  // sin, cos
            const double r = Apply(name, a, b), l = Library(name, a, b);
            // Ordered turns both results into places on one line, so the difference is the number
            // of doubles between them: 0 for equal results, 1 or -1 for neighbours, also across a
            // power of two or from the largest double to infinity.
            const int64_t d = Ordered(r) - Ordered(l);
            // The order of the conditions matters: far goes up only if the distance is too large,
            // and goes up for each such argument, while the message is written for the first three
            // only. Putting the count first would count good results too.
            if ((d > 1 || d < -1) && ++far <= 3)
                ADD_FAILURE() << name << "(" << Hex(a) << ", " << Hex(b) << "): " << Hex(r) << ", the library " << Hex(l);
        }
        // Gives the full count when some messages were held back, and names the function.
        EXPECT_EQ(far, 0) << name;
    }
}

// x^y for x a simple number a few units off (2^(4k) (1 +- n units)), a
// 27-bit x (whose square is a midpoint, rounded to even) or an x whose square
// lies just beside a midpoint, and y = 2, +-0.5, 1.5, 2.5, +-0.25, 0.75, 1.25,
// 3.5 or -1.5: results on a midpoint or within 2^-100 of one.
TEST(CrMath, PowBesideAMidpointIsCorrectlyRounded) {
    // The rows are pasted in by the preprocessor between the braces, so the included file may hold
    // nothing but initialisers in this order, x, y and the expected result. All three are doubles,
    // so a different order would compile and test something else.
    const struct {
        double x, y, expected;
    } rows[] = {
#include "tests/engine/code/cr_math_pow_near_midpoints.inc"
    };
    // Counts every mismatch; only the first ten are written out, so that one broken step in pow
    // does not flood the log.
    int wrong = 0;
    for (const auto& row : rows) {
        const double r = CrMath_Pow(row.x, row.y);
        // The count stands after the comparison and is reached only when the bits differ.
        if (std::bit_cast<uint64_t>(r) != std::bit_cast<uint64_t>(row.expected) && ++wrong <= 10)
            ADD_FAILURE() << "pow(" << Hex(row.x) << ", " << Hex(row.y) << "): " << Hex(r) << ", not "
                          << Hex(row.expected);
    }
    // The array takes its size from the included rows, so the total in this message follows them
    // by itself.
    EXPECT_EQ(wrong, 0) << "of " << std::size(rows);
    // The three that show it: x * x, sqrt and the largest double's root.
    EXPECT_EQ(CrMath_Pow(0x1.4000000000001p+0, 2.0), 0x1.4000000000001p+0 * 0x1.4000000000001p+0);
    // IEEE multiplication and square root are correctly rounded themselves, so they can serve as
    // the expected value. Here x is 4 (1 + 3 * 2^-52), and its root 2 (1 + 1.5 * 2^-52) less a
    // term near 2^-103 lies just below a midpoint. The result is therefore one unit above 2; taken
    // for a tie, it would go to the even neighbour at two units.
    EXPECT_EQ(CrMath_Pow(0x1.0000000000003p+2, 0.5), std::sqrt(0x1.0000000000003p+2));
    // The exact root is 2^512 times (1 - 2^-54 - 2^-109 and a little). The midpoint between 2^512
    // and the double below it is 2^512 (1 - 2^-54), so the root is under it by a hair and rounds
    // down to 0x1.fffffffffffffp+511; a slip upward would give 2^512.
    EXPECT_EQ(CrMath_Pow(kMax, 0.5), 0x1.fffffffffffffp+511);
}

// Sines and tangents of the doubles nearest k pi and cosines of those nearest
// k pi/2 for an odd k, below 2^19 pi/2 (where the reduction takes pi/2 in
// parts) and in binades up to 2^1023 (where it takes the bits of 2/pi):
// results of 2^-50 and below, beside which an error of the reduction that is
// tiny beside pi/2 is large (tools/crmath/trig_near_multiples.py).
TEST(CrMath, TrigonometryBesideLargeMultiplesOfPiIsCorrectlyRounded) {
    // What such a row asks of the reduction can be seen from the first table's cosine of
    // 0x1.6ac5b262ca1ffp+849, which is about -2^-61. Half a unit of that result is 2^-114, so the
    // angle left after taking off the multiples of pi/2 has to be right to about that absolute
    // size, far finer than a double near pi/2 can hold. The rows come from the included file, in
    // the order name, x, expected.
    const struct {
        const char* name;
        double x, expected;
    } rows[] = {
#include "tests/engine/code/cr_math_trig_near_multiples.inc"
    };
    // As in the pow test, all mismatches are counted and the first ten shown.
    int wrong = 0;
    for (const auto& row : rows) {
        // The name in the row chooses between sine, cosine and tangent, so the three share the
        // loop; the last argument is not used by them.
        const double r = Apply(row.name, row.x, 0.0);
        if (std::bit_cast<uint64_t>(r) != std::bit_cast<uint64_t>(row.expected) && ++wrong <= 10)
            ADD_FAILURE() << row.name << "(" << Hex(row.x) << "): " << Hex(r) << ", not " << Hex(row.expected);
    }
    // Reached after all rows have run, since the failures recorded in the loop don't stop it.
    EXPECT_EQ(wrong, 0) << "of " << std::size(rows);
}

// The counterpart of Hex for floats. The value is widened to double for %a, which changes no
// finite number, but the bits are taken from the float itself: they are the eight digits that the
// comparison looked at, and widening a signalling NaN may alter it.
std::string HexF(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a [%08x]", static_cast<double>(v), std::bit_cast<uint32_t>(v));
    return text;
}

// The float forms round once to float: 9830.3984375's sine as a double lies
// on a midpoint between two floats, so the double's rounding to float is
// the wrong one. Against the correctly rounded floats of 4,000-bit values,
// with the C library's special values.
TEST(CrMath, FloatFormsAreCorrectlyRoundedToFloat) {
    // The row atan2(0x1.8p-148f, 2) shows the double rounding on small numbers. The ratio is 1.5
    // times the smallest float, 2^-149, and the angle is below it by far less than a double can
    // show. A double result would be exactly 1.5 units and then tie to the even 2; rounding once
    // gives 1, the expected 0x1p-149f.
    const struct {
        const char* name;
        float a, b, expected;
    } cases[] = {
        {"sin", 0x1.33333p+13f, 0.0f, -0x1.63f4bap-2f},   {"sin", -0x1.33333p+13f, 0.0f, 0x1.63f4bap-2f},
        {"cos", 0x1.33333p+13f, 0.0f, -0x1.e01216p-1f},   {"sin", 0.5f, 0.0f, 0x1.eaee88p-2f},
        {"cos", 0.5f, 0.0f, 0x1.c1528p-1f},              {"sin", 1e5f, 0.0f, 0x1.24daaap-5f},
        {"cos", 1e5f, 0.0f, -0x1.ffac38p-1f},            {"sin", 3.0f, 0.0f, 0x1.210386p-3f},
        {"cos", 3.0f, 0.0f, -0x1.fae04cp-1f},            {"atan2", 1.0f, 3.0f, 0x1.4978fap-2f},
        {"atan2", -2.5f, 0.75f, -0x1.4782ccp+0f},        {"atan2", 0x1.8p-148f, 2.0f, 0x1p-149f},
        {"atan2", 0x1.4p-100f, -7.0f, 0x1.921fb6p+1f},   {"atan2", 123.0f, -0x1.06p-10f, 0x1.92203ep+0f},
    };
    for (const auto& c : cases) {
        // The copy into a std::string lets the next line compare text.
        const std::string name = c.name;
        // Any name that is not sin or cos goes to atan2, so a row for another function needs a
        // branch of its own here first.
        const float r = name == "sin" ? CrMath_SinF(c.a) : name == "cos" ? CrMath_CosF(c.a) : CrMath_Atan2F(c.a, c.b);
        EXPECT_EQ(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(c.expected))
            << c.name << "(" << HexF(c.a) << ", " << HexF(c.b) << "): " << HexF(r) << ", not " << HexF(c.expected);
    }
    // 2^-12 is a close call for cosine: 1 - x^2/2 is 1 - 2^-25, exactly halfway between 1 and the
    // float below it, and the next term, x^4/24, lifts the value just over the midpoint, so the
    // result is 1. The last two entries are signalling NaNs of either sign, with the float's quiet
    // bit, 0x00400000, clear.
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 0x1p-149f, -0x1p-149f, 0x1p-12f, 1e30f, -1e30f,
                              std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              std::bit_cast<float>(uint32_t{0x7FA00001}), std::bit_cast<float>(uint32_t{0xFFA00789})};
    for (float a : specials) {
        // For a float argument std::sin is the float overload, so the expected value is the
        // library's own float result and the cast leaves it as it is. Bits are compared because
        // the sine of -0 has to be -0 and because the list holds NaNs.
        EXPECT_EQ(std::bit_cast<uint32_t>(CrMath_SinF(a)), std::bit_cast<uint32_t>(static_cast<float>(std::sin(a))))
            << "sin " << HexF(a);
        // Cosine drops the sign of its argument, so 0 and -0 both give 1.
        EXPECT_EQ(std::bit_cast<uint32_t>(CrMath_CosF(a)), std::bit_cast<uint32_t>(static_cast<float>(std::cos(a))))
            << "cos " << HexF(a);
        // All 225 ordered pairs run, with zeros and infinities of both signs on either side. The
        // library's value is worked out in double here and then rounded to float, unlike the sine
        // and cosine above.
        for (float b : specials)
            EXPECT_EQ(std::bit_cast<uint32_t>(CrMath_Atan2F(a, b)),
                      std::bit_cast<uint32_t>(static_cast<float>(std::atan2(double(a), double(b)))))
                << "atan2 " << HexF(a) << ", " << HexF(b);
    }
}

// e^x rounded once to float: arguments where the C library's expf rounds the
// other way, arguments whose double evaluation lies too near a midpoint for
// its rounding test (e^x near 1 + 2^-24 among them), the last finite result
// and the first infinity, subnormal results down to the last one that is not
// zero, against the correctly rounded floats of MPFR; the special values are
// the C library's. (Every float was checked against MPFR offline.)
TEST(CrMath, ExpFloatIsCorrectlyRoundedToFloat) {
    // Near zero the rows sit on both sides of a midpoint. For x = 2^-24, e^x is 1 + 2^-24 + 2^-49,
    // just above the midpoint between 1 and 1 + 2^-23, so 0x1.000002p+0 is expected. The float
    // before it is 2^-24 - 2^-47; the square term adds back only 2^-49, the sum stays below the
    // midpoint, and 1 is expected. The rows for -2^-25 and the float next to it do the same below
    // 1.
    const struct {
        float x, expected;
    } cases[] = {
        {0x1.00001cp+1f, 0x1.d8e6b2p+2f},   {-0x1.0003e8p+1f, 0x1.152234p-3f}, {0x1.000ae6p+1f, 0x1.d90e9p+2f},
        {-0x1.00167ap+1f, 0x1.14fa02p-3f},  {0x1.fffffcp-25f, 0x1p+0f},        {0x1p-24f, 0x1.000002p+0f},
        {0x1.7ffffep-23f, 0x1.000004p+0f},  {0x1.43ad06p+0f, 0x1.c539a8p+1f},  {0x1.036492p+1f, 0x1.e59a28p+2f},
        {0x1.97f0f6p+4f, 0x1.b8a17cp+36f},  {0x1.f12cdcp+3f, 0x1.554462p+22f}, {-0x1p-25f, 0x1p+0f},
        {-0x1.000002p-25f, 0x1.fffffep-1f}, {0x1p-126f, 0x1p+0f},              {1.0f, 0x1.5bf0a8p+1f},
        {-1.0f, 0x1.78b564p-2f},            {0.5f, 0x1.a61298p+0f},            {10.0f, 0x1.5829dcp+14f},
        {0x1.62e42ep+6f, 0x1.ffff08p+127f}, {0x1.62e43p+6f, HUGE_VALF},        {-0x1.5d589ep+6f, 0x1.00004cp-126f},
        {-0x1.5d58ap+6f, 0x1.ffff98p-127f}, {-90.0f, 0x1.1d85p-130f},          {-100.0f, 0x1.bp-145f},
        {-0x1.9fe366p+6f, 0x1p-149f},       {-0x1.9fe368p+6f, 0x1p-149f},      {-0x1.9fe36ap+6f, 0.0f},
    };
    // At the lower end a result becomes zero once it is under 2^-150, half the smallest float,
    // which happens at x of about -103.972077. The argument -0x1.9fe368p+6 is about -103.972076
    // and still gives 2^-149; the next float down, about -103.972084, gives zero. At the upper end
    // two neighbouring floats part the last finite result from infinity in the same way.
    for (const auto& c : cases) {
        const float r = CrMath_ExpF(c.x);
        EXPECT_EQ(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(c.expected))
            << "exp(" << HexF(c.x) << "): " << HexF(r) << ", not " << HexF(c.expected);
    }
    // The finite arguments here leave nothing to rounding: each gives 1, 0 or infinity, so the
    // library's float result can be asked for bit by bit. -104 is just past the point where the
    // result falls to zero.
    const float specials[] = {0.0f, -0.0f, 0x1p-149f, -0x1p-149f, 1e30f, -1e30f, -104.0f,
                              std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
    // With a float argument std::exp is the float overload, so both sides are floats. The two NaNs
    // must come back with the sign the library gives them.
    for (float a : specials)
        EXPECT_EQ(std::bit_cast<uint32_t>(CrMath_ExpF(a)), std::bit_cast<uint32_t>(std::exp(a))) << "exp " << HexF(a);
}

// The one reduction for both gives the single calls' results, bit for bit:
// on a million floats spread over every bit pattern (NaNs, infinities,
// subnormals, huge angles and those too near a midpoint for the first
// rounding among them) and on the hard sine and cosine above.
TEST(CrMath, SinCosFIsSinFAndCosF) {
    // Shared by both loops below through the lambda, which captures it by reference, so the limit
    // of ten messages holds for the whole test.
    int wrong = 0;
    const auto check = [&](float x) {
        // Set to zero first, so that an output left unwritten shows up as a mismatch at most
        // arguments and not as a chance value.
        float s = 0.0f, c = 0.0f;
        CrMath_SinCosF(x, &s, &c);
        // The single calls are the reference here. They are held to correctly rounded floats in
        // the test before last, so equal bits carry that over to the pair.
        const float ws = CrMath_SinF(x), wc = CrMath_CosF(x);
        // The inner parentheses keep the two comparisons together, so an argument counts once even
        // if both its sine and its cosine are off, and && keeps the count from moving when both
        // agree.
        if ((std::bit_cast<uint32_t>(s) != std::bit_cast<uint32_t>(ws) ||
             std::bit_cast<uint32_t>(c) != std::bit_cast<uint32_t>(wc)) &&
            ++wrong <= 10)
            ADD_FAILURE() << "sincos(" << HexF(x) << "): " << HexF(s) << ", " << HexF(c) << ", not " << HexF(ws)
                          << ", " << HexF(wc);
    };
    // The counter has 64 bits because a 32-bit one would wrap before reaching 2^32 and the loop
    // would never end. The step makes 1,049,345 arguments. It is odd, so the low bits of the
    // pattern change from one to the next; a step of 4096 would leave the last twelve bits zero
    // throughout.
    for (uint64_t bits = 0; bits < (uint64_t(1) << 32); bits += 4093) check(std::bit_cast<float>(uint32_t(bits)));
    // The steps above pass over some values that matter, -0 among them: its bits are 2^31, which
    // an odd step greater than 1 can't hit when it starts from zero. 0x1.fffffep-13f is the float
    // just below 2^-12, so the two stand on either side of that power of two.
    for (float x : {0x1.33333p+13f, -0x1.33333p+13f, 0x1p-12f, -0x1p-12f, 0x1.fffffep-13f, 0.0f, -0.0f})
        check(x);
    EXPECT_EQ(wrong, 0);
}

// Exact equality is a fair demand. The double nearest 10^k is off by a relative 2^-53 at most,
// which moves its logarithm by at most 4.8e-17, while half the spacing of doubles just below 1 is
// already 5.6e-17 and is wider for larger exponents. So k is the nearest double to the true
// logarithm, and a correctly rounded result equals it.
TEST(CrMath, Log10OfAPowerOfTenIsItsExponent) {
    // From the smallest power of ten that is a normal double to the largest that is finite. 1e309
    // would make std::stod throw and end the test instead of checking anything.
    for (int k = -307; k <= 308; ++k) {
        // The power is read from its decimal text, such as "1e-307", and not worked out with pow,
        // which would bring a second function and its rounding into the test.
        const double x = std::stod("1e" + std::to_string(k));
        // The int converts to double without loss, so this == asks for the whole number itself. At
        // k = 0 a zero of either sign passes.
        EXPECT_EQ(CrMath_Log10(x), k) << "1e" << k;
    }
}

}  // namespace cr_math
