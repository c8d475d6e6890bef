// CrMath_Hypot: the correctly rounded sqrt(x^2 + y^2) on the arguments that
// are hard to round (beside a midpoint, exact midpoints, subnormal and
// overflowing results, where the C library's hypot misrounds), as worked
// out offline in exact arithmetic; results a hair from a midpoint in every
// binade (tools/crmath/hypot_near_midpoints.py); exact midpoints built here,
// whose even neighbour is known; and the C standard's special values, NaNs
// and infinities as the C library gives them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "engine/code/CrMath.h"

namespace cr_math_hypot {

// Serves both as an argument and as the expected result of rows whose exact root rounds past the
// largest double. With rounding to nearest that happens from 2^1024 - 2^970 upward, half a step
// above the largest double, and not only from 2^1024.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Used only as an argument. No table here holds it as an expected result, because NaN results are
// checked either with isnan or against the library's own bits.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of a table: two arguments and the one double that counts as right. It is a plain
// aggregate, so rows are written as bare braces, both in kCases and in the rows pulled in by the
// #include further down. Changing the order or number of the fields silently changes the meaning
// of both sets of rows.
struct Case {
    // The expected value is written as a hexadecimal literal, so no decimal conversion can shift
    // it. An example from the subnormal rows, in units of 2^-1074: x is about 6.04e13 and y is
    // 15360616, so y^2 / (2x) is about 1.95. The root therefore lies 1.95 units above x and rounds
    // to x + 2, which is why the last digits go from 8e0 to 8e2.
    double x, y, expected;
};

// Correctly rounded results from a 53-bit hypot rounded to nearest with
// the doubles' exponent range and subnormals.
constexpr Case kCases[] = {
    // where the C library's hypot misrounds
    {-0x1.be7810624dd3p+8, 0x1.49a9db22d0e56p+9, 0x1.8e229ec0269efp+9},
    {-0x1.052e978d4fdf4p+8, -0x1.39d0624dd2f1cp+7, 0x1.30b093753ad76p+8},
    {-0x1.87b4395810628p+6, 0x1.1a50624dd2f1cp+8, 0x1.2ad0c3d8077c2p+8},
    {-0x1.cb44189374bc8p+7, 0x1.aa1e353f7ced8p+7, 0x1.393ff4757114ap+8},
    {0x1.1153f7ced917p+6, -0x1.3719999999998p+6, 0x1.9e1d7e4744004p+6},
    {0x1.4eb4bc6a7efap+7, 0x1.1e0bc6a7ef9d8p+7, 0x1.b848d37980349p+7},
    {0x1.f9410624dd2fp+8, 0x1.b992b020c49bcp+8, 0x1.4f829b0abf1p+9},
    {-0x1.9d1083126e979p+9, 0x1.8057ef9db22dp+9, 0x1.1a1beed8d80bap+10},
    {-0x1.301cccccccccdp+9, 0x1.1dc7ef9db22dp+9, 0x1.a151ad8191615p+9},
    {0x1.530147ae147bp+8, -0x1.b36e147ae147cp+7, 0x1.92e510e976799p+8},
    {-0x1.14a20c49ba5e4p+9, -0x1.3c81eb851eb85p+9, 0x1.a45c3f2612bdbp+9},
    {-0x1.b01e353f7ced9p+9, -0x1.0558f5c28f5c2p+9, 0x1.f900e1ea5bd01p+9},
    {-0x1.3d310624dd2f2p+9, 0x1.bc449ba5e354p+8, 0x1.833d28354729bp+9},
    {-0x1.30d999999999ap+9, 0x1.9ddcac083127p+7, 0x1.41edf6afaa6e7p+9},
    {-0x1.813a7ef9db22dp+9, 0x1.7a3439581062p+6, 0x1.841e56059d461p+9},
    {-0x1.7143126e978d5p+9, 0x1.2b8189374bc6ap+9, 0x1.db74b2d18fc8ap+9},
    {0x1.40ee560418938p+9, 0x1.6223b645a1cacp+9, 0x1.ddec9507cee9ep+9},
    {-0x1.5e276c8b43958p+7, -0x1.102f1a9fbe76cp+8, 0x1.43a12a344477bp+8},
    {0x1.a41f5c28f5c28p+9, -0x1.f3bdf3b645a1dp+8, 0x1.e8d033b7b2ef6p+9},
    {0x1.36216872b020cp+9, -0x1.6d22d0e560418p+8, 0x1.67e0b4d5bb856p+9},
    {0x1.498a5e353f7cep+9, 0x1.4e91a9fbe76c8p+9, 0x1.d59c1b56f04d8p+9},
    {0x1.18df3b645a1c8p+7, -0x1.f1efdf3b645a2p+8, 0x1.02ae58c59569bp+9},
    {0x1.9bc8b43958106p+9, -0x1.dcb0c49ba5e35p+9, 0x1.3af5d47b5a387p+10},
    {-0x1.51f1a9fbe76dp+5, -0x1.a6f0a3d70a3d8p+8, 0x1.a90b5bb12921ep+8},
    {-0x1.a45f3b645a1c8p+6, -0x1.f2d916872b02p+5, 0x1.e8ccabf656ef3p+6},
    {-0x1.1a1f3b645a1cbp+9, 0x1.873e147ae147ap+9, 0x1.e25a2112bb9d4p+9},
    {0x1.0f916872b020cp+9, 0x1.2574bc6a7ef9ep+9, 0x1.8fd4fbd945d2ap+9},
    {0x1.11b3126e978d4p+9, -0x1.3949fbe76c8b4p+9, 0x1.a001aa706f6dbp+9},
    {-0x1.54753f7ced918p+7, 0x1.8305c28f5c29p+9, 0x1.8c456fd0ff347p+9},
    {-0x1.0fca5e353f7cfp+9, 0x1.c453b645a1cacp+8, 0x1.6194e8ff8809p+9},
    {-0x1.be7a3d70a3d71p+9, 0x1.bc16e978d4fep+9, 0x1.3add3699107dcp+10},
    {-0x1.0330a3d70a3d7p+9, 0x1.8c86666666668p+8, 0x1.4652fdeaf0553p+9},
    {0x1.afab439581062p+9, 0x1.29ca5e353f7cep+9, 0x1.0635e0e5cecafp+10},
    {-0x1.eacp+7, -0x1.bb20e56041894p+9, 0x1.cbcc891c051b4p+9},
    {-0x1.589c6a7ef9db2p+8, 0x1.efb22d0e5604p+5, 0x1.5e231ce9ccbf3p+8},
    {0x1.e7b95810624ep+6, -0x1.032353f7ced9p+7, 0x1.63d6b4d4237ecp+7},
    {-0x1.ac2c083126e98p+6, 0x1.ce9db22d0e56p+7, 0x1.fdc0549e4787fp+7},
    {-0x1.4af999999999ap+9, -0x1.8c604189374bcp+8, 0x1.81c697f31913p+9},
    {-0x1.ab804189374bcp+9, 0x1.d2b0624dd2f1ap+9, 0x1.3c728636c27edp+10},
    {-0x1.18de147ae147bp+9, 0x1.3cf3f7ced9168p+9, 0x1.a77e0996118b5p+9},
    {-0x1.b38dd2f1a9fbep+8, 0x1.ea5c28f5c28f8p+7, 0x1.f3d20b712721ap+8},
    {-0x1.0aa4fdf3b645ap+9, -0x1.4362d0e560418p+9, 0x1.a323ac6a338edp+9},
    {-0x1.14570a3d70a3ep+9, -0x1.c2d70a3d70a3cp+7, 0x1.2a710753ce359p+9},
    {0x1.e8d53f7ced916p+9, 0x1.d7483126e978ep+9, 0x1.5382353d1cdp+10},
    {0x1.ef7df3b645a1cp+8, 0x1.513e353f7ced8p+8, 0x1.2baf711acdddbp+9},
    {0x1.4924fdf3b645ap+9, 0x1.7d7fbe76c8b44p+9, 0x1.f7dcd7daa570ap+9},
    {0x1.13dfbe76c8b44p+9, -0x1.651p+9, 0x1.c3387dcf8d1dep+9},
    {-0x1.0556c8b439581p+9, -0x1.9ec6a7ef9db23p+9, 0x1.ea3df2ad9d1d2p+9},
    {0x1.2a420c49ba5ep+7, 0x1.34ef9db22d0e8p+7, 0x1.ad6ad9728010ap+7},
    {-0x1.6126666666668p+7, -0x1.b496c8b439582p+8, 0x1.d6f1c835c0b0dp+8},
    {0x1.9b0a7ef9db22cp+8, -0x1.e2e6666666668p+6, 0x1.ac6732928fa92p+8},
    {0x1.8699db22d0e56p+9, 0x1.0622b020c49bap+9, 0x1.d66893c85a631p+9},
    {-0x1.50f5c28f5c29p+9, 0x1.728872b020c4ap+9, 0x1.f4d6072852621p+9},
    {-0x1.c8845a1cac084p+8, 0x1.6407ced916872p+9, 0x1.a6eb03fcbae2ep+9},
    {0x1.bf7604189374cp+9, -0x1.aeb810624dd2fp+9, 0x1.368a39246a42fp+10},
    {0x1.dc83126e978cp+4, -0x1.52dba5e353f7cp+7, 0x1.580d9f738ec0bp+7},
    {0x1.d46dd2f1a9fbep+9, 0x1.e074dd2f1a9fcp+9, 0x1.4f8235e5fa8fcp+10},
    {0x1.cd98d4fdf3b64p+9, -0x1.4f96c8b439582p+8, 0x1.eb25ffcc6de11p+9},
    {-0x1.04bd2f1a9fbe8p+8, 0x1.7b4810624dd3p+9, 0x1.910fd9ea5b6dfp+9},
    {0x1.feb0e56041894p+8, -0x1.2e95810624dd3p+9, 0x1.8bed616cfd6a8p+9},
    // beside a midpoint: (3q, 4q) a few units off, 5q a midpoint
    {0x1.61edaa843fb44p+3, 0x1.d7e78e05aa45ap+3, 0x1.26f0b8c38a6b8p+4},
    {0x1.877d0bcd05b9ap-147, 0x1.04fe07de03d12p-146, 0x1.463d89d584c56p-146},
    {0x1.87e4eb1b14cfep+136, 0x1.0543476763354p+137, 0x1.469419413c029p+137},
    {0x1.3ea4538d9ace3p-240, 0x1.a8db1a1223bdcp-240, 0x1.0988f04b56569p-239},
    {0x1.5a1d56204d1a6p+169, 0x1.cd7c72d5bc235p+169, 0x1.206dc7c595961p+170},
    {0x1.e1ca74330f91bp+304, 0x1.4131a2ccb50bep+305, 0x1.917e0b7fe24edp+305},
    {0x1.94d2ce50796dbp-122, 0x1.0de1dee050f3cp-121, 0x1.515a56986530bp-121},
    {0x1.76058abadb737p-104, 0x1.f2b20e4e79ef5p-104, 0x1.37af48f10c359p-103},
    {0x1.b169fe90909dep+225, 0x1.20f1546060693p+226, 0x1.692da97878838p+226},
    {0x1.9f400e3c3d8bcp+172, 0x1.14d55ed2d3b2ap+173, 0x1.5a0ab687889f4p+173},
    {0x1.3a4cbd944d834p+201, 0x1.a310fcc5bcaeap+201, 0x1.05ea9dfb95ed4p+202},
    {0x1.7530f49f3b0e5p+280, 0x1.f1969b7ef9685p+280, 0x1.36fe212f5be14p+281},
    {0x1.b51e1553e395ep+199, 0x1.2369638d4263ep+200, 0x1.6c43bc7092fcep+200},
    {0x1.af44d19465a3ep-113, 0x1.1f833662ee6d3p-112, 0x1.676403fbaa088p-112},
    {0x1.d6a3a61787724p-246, 0x1.39c26eba5a4c2p-245, 0x1.88330a68f0df3p-245},
    {0x1.bbe46b841600ap+29, 0x1.27ed9d02b956p+30, 0x1.71e9044367ab6p+30},
    {0x1.ac3e9c7c72521p-140, 0x1.1d7f12fda18c3p-139, 0x1.64ded7bd09ef3p-139},
    {0x1.540de669126d3p+21, 0x1.c567dde16de6cp+21, 0x1.1b60eaace4b04p+22},
    {0x1.f567f30adbfd8p-161, 0x1.4e454cb1e7fe8p-160, 0x1.a1d69fde61fe1p-160},
    {0x1.f2509657896e1p+191, 0x1.4c35b98fb0f42p+192, 0x1.9f4327f39d312p+192},
    {0x1.ff54bada6868p-107, 0x1.54e3273c459a8p-106, 0x1.aa1bf10b57013p-106},
    {0x1.c8b646f23ce37p-207, 0x1.307984a17decfp-206, 0x1.7c97e5c9dd683p-206},
    {0x1.bc0f7281bce44p+52, 0x1.280a4c567dedcp+53, 0x1.720cdf6c1d691p+53},
    {0x1.528d995ad689ap+80, 0x1.c3677723c8b7ap+80, 0x1.1a20aa765d72cp+81},
    {0x1.fca60c33acd68p+312, 0x1.53195d77c88edp+313, 0x1.a7dfb4d5bab2ap+313},
    {0x1.8b97913f9b43fp+157, 0x1.07ba60d5122d5p+158, 0x1.49a8f90a56b8ap+158},
    {0x1.3b21df7af834p-154, 0x1.a42d29f94af05p-154, 0x1.069c3a3bced62p-153},
    {0x1.37a6bc026b515p-148, 0x1.9f88faade46c5p-148, 0x1.03b59cacaec3cp-147},
    {0x1.af9d2a568146cp+71, 0x1.1fbe1c39ab847p+72, 0x1.67ada34816659p+72},
    {0x1.4c83cb5286c4fp-73, 0x1.bb5a646e0906ep-73, 0x1.15187ec4c5a44p-72},
    {0x1.37a07a0570b3p-141, 0x1.9f80a2b1eb993p-141, 0x1.03b065af333fcp-140},
    {0x1.4682ccaa306fbp-80, 0x1.b35910e2eb3fbp-80, 0x1.1017aa8dd307dp-79},
    {0x1.b49a482890e78p+39, 0x1.23118570609a4p+40, 0x1.6bd5e6cc78c0ep+40},
    {0x1.7492352d14db7p-56, 0x1.f0c2f1917124dp-56, 0x1.3679d6fae6b6fp-55},
    {0x1.b5915b1969a3cp+48, 0x1.23b63cbb9bc29p+49, 0x1.6ca3cbea82b33p+49},
    {0x1.ac262b3d4c286p-62, 0x1.1d6ec77e32c59p-61, 0x1.64ca795dbf76fp-61},
    {0x1.ba54d13b4b617p-134, 0x1.26e3362787968p-133, 0x1.709c03b1697c1p-133},
    {0x1.f70ea91eb7dc7p-49, 0x1.4f5f1b69cfe86p-48, 0x1.a336e24443e27p-48},
    {0x1.e2f7d0ead5301p-241, 0x1.41fa8b4738cacp-240, 0x1.92792e1906fd7p-240},
    {0x1.a6110acbadeadp-126, 0x1.1960b1dd1e9c8p-125, 0x1.5fb8de546643ap-125},
    {0x1.38550d46576abp+280, 0x1.a0716708748e2p+280, 0x1.0446e06548d8ep+281},
    {0x1.7aada8929fd28p+13, 0x1.f8e78b6e2a6e3p+13, 0x1.3b90b724da84dp+14},
    {0x1.d58e63f6db43p-67, 0x1.390997f9e781fp-66, 0x1.874bfdf861627p-66},
    {0x1.a42f7121a03efp+117, 0x1.181fa0c1157f4p+118, 0x1.5e2788f15adf1p+118},
    {0x1.627644e61d09cp+61, 0x1.d89db132d1624p+61, 0x1.27628ebfc2dd7p+62},
    {0x1.fd31e5568d32ap+313, 0x1.537698e45e218p+314, 0x1.a8543f1d75aap+314},
    {0x1.424d9aba547e2p+208, 0x1.adbcce4dc5fdap+208, 0x1.0c9600f09bbe8p+209},
    {0x1.f09b818711671p+130, 0x1.4b12565a0b9a4p+131, 0x1.9dd6ebf08e80cp+131},
    {0x1.d75f1125495eep+313, 0x1.3a3f60c3863fp+314, 0x1.88cf38f467ceep+314},
    {0x1.e30a881b0b6eep-76, 0x1.420705675cf49p-75, 0x1.9288c6c13431bp-75},
    {0x1.bbc594d777689p+288, 0x1.27d90de4fa458p+289, 0x1.71cf515e38d7p+289},
    {0x1.5a0ae017beb62p+6, 0x1.cd63d574fe482p+6, 0x1.205e65691eed1p+7},
    {0x1.ba27fb9dbb078p-172, 0x1.26c55269275a8p-171, 0x1.7076a70371311p-171},
    {0x1.7677983ce1d5cp-43, 0x1.f34a20512d1cdp-43, 0x1.380e5432bc321p-42},
    {0x1.5fe3bb0d87fc8p-17, 0x1.d52fa4120aa5ap-17, 0x1.253dc68b46a7ap-16},
    {0x1.3691dded5a78cp-18, 0x1.9e17d291cdf64p-18, 0x1.02cee39b20b9fp-17},
    {0x1.6aa8f09c66b65p+148, 0x1.e38beb7b339dep+148, 0x1.2e37732d0042ap+149},
    {0x1.ab9c75dac9e4dp+92, 0x1.1d12f93c86988p+93, 0x1.6457b78ba83eap+93},
    {0x1.34c425162416p+160, 0x1.9bb03172dac86p+160, 0x1.014e1ee7c8bd2p+161},
    {0x1.3bcd466d1c014p-234, 0x1.a511b33c2556bp-234, 0x1.072b100597564p-233},
    {0x1.c7b130d686d18p-47, 0x1.2fcb75e459e12p-46, 0x1.7bbe535d70596p-46},
    {0x1.cf6294a008e11p-195, 0x1.34ec63155b409p-194, 0x1.82277bdab210cp-194},
    {0x1.3dc9117e4679cp+310, 0x1.a7b6c1fdb34d4p+310, 0x1.08d2393e90104p+311},
    {0x1.e865aac35abc5p-89, 0x1.45991c823c7d9p-88, 0x1.96ff63a2cb9cfp-88},
    {0x1.951e355689203p+105, 0x1.0e14238f06155p+106, 0x1.51992c72c79abp+106},
    {0x1.c931412082687p+169, 0x1.30cb80c056f07p+170, 0x1.7cfe60f06cac8p+170},
    {0x1.51a13adfff252p+129, 0x1.c22c4e7ffedc5p+129, 0x1.195bb10fff49bp+130},
    {0x1.92ce5eb88402ep+284, 0x1.0c89947b02accp+285, 0x1.4fabf999c357ep+285},
    {0x1.98e2ca66e0f6ep-106, 0x1.10973199eb4f4p-105, 0x1.54bcfe0066231p-105},
    {0x1.336645cc87fe1p+214, 0x1.99ddb2660aa82p+214, 0x1.002a8f7fc6a91p+215},
    {0x1.65e09ee0c8493p-221, 0x1.dd2b7e810b0c3p-221, 0x1.2a3b2f10a6e7ap-220},
    {0x1.76783f64cadebp-157, 0x1.f34aff310e7e5p-157, 0x1.380edf7ea90efp-156},
    {0x1.b4c705e597ba7p+12, 0x1.232f5943ba7c4p+13, 0x1.6bfb2f94a91b5p+13},
    {0x1.4f4baba1c1fe1p-39, 0x1.bf0f8f8257fd5p-39, 0x1.1769b9b176fe6p-38},
    {0x1.e33c1ff299968p+320, 0x1.4228154c66645p+321, 0x1.92b21a9f7ffd6p+321},
    {0x1.e8f8b9ccc18fp-33, 0x1.45fb2688810ap-32, 0x1.9779f02aa14c8p-32},
    {0x1.9a09543c3a2fcp+311, 0x1.115b8d7d7c2p+312, 0x1.55b270dcdb27fp+312},
    {0x1.fac3a5891e297p+323, 0x1.51d7c3b0bec68p+324, 0x1.a64db49cee781p+324},
    {0x1.50d12bc991845p-135, 0x1.c116e50cc205ap-135, 0x1.18ae4f27f9439p-134},
    {0x1.7a9e3790fcb43p-37, 0x1.f8d2f4c150f06p-37, 0x1.3b83d8f8d2963p-36},
    {0x1.d63301106cfe9p+256, 0x1.3977560af3548p+257, 0x1.87d52b8db0299p+257},
    {0x1.ccc0f93a0f736p+315, 0x1.332b50d15fa25p+316, 0x1.7ff62505b78aep+316},
    {0x1.9443af42f916ep+181, 0x1.0d8274d750b9cp+182, 0x1.50e3120d24e84p+182},
    {0x1.c6e749b94a4fep-85, 0x1.2f44dbd0dc354p-84, 0x1.7b1612c513429p-84},
    {0x1.8187558499279p+228, 0x1.0104e3adbb6f9p+229, 0x1.41461c992a4b8p+229},
    {0x1.e2e220b3ab9a4p+207, 0x1.41ec15cd1d118p+208, 0x1.92671b406455ep+208},
    {0x1.46987fded4027p+87, 0x1.b375ffd3c558bp+87, 0x1.1029bfe45b577p+88},
    {0x1.d55975394f236p+344, 0x1.38e64e2634c25p+345, 0x1.871fe1afc1f2ep+345},
    {0x1.e2eeb3aabdfdfp-184, 0x1.41f477c72953dp-183, 0x1.927195b8f3a8dp-183},
    {0x1.70e2f2cd8816fp-160, 0x1.ebd943bcb573ap-160, 0x1.3367ca55f1685p-159},
    {0x1.5bbe4fb572652p-214, 0x1.cfa86a4743312p-214, 0x1.21c9426c89fedp-213},
    {0x1.fe70adc1a6d92p-48, 0x1.544b1e8119e63p-47, 0x1.a95de621605fbp-47},
    {0x1.8d467cfa80ec9p-190, 0x1.08d9a8a7009dcp-189, 0x1.4b1012d0c0c53p-189},
    {0x1.7eedff347a559p+282, 0x1.fe92a99b4dc73p+282, 0x1.3f1baa01109c9p+283},
    {0x1.860a2eeba5e46p+123, 0x1.0406c9f26e983p+124, 0x1.45087c6f0a3e4p+124},
    {0x1.6ed2afc22c643p+102, 0x1.e918ea583b303p+102, 0x1.31af927724fe2p+103},
    {0x1.8cc4fa14cbf69p+26, 0x1.0883516332a48p+27, 0x1.4aa425bbff4d9p+27},
    {0x1.8519c8f31582cp+256, 0x1.036685f763ac6p+257, 0x1.444027753c978p+257},
    {0x1.9df75fb0a1db1p+81, 0x1.13fa3fcb1692p+82, 0x1.58f8cfbddc368p+82},
    {0x1.8399cfe7e7426p+168, 0x1.02668a9a9a2c2p+169, 0x1.43002d4140b73p+169},
    {0x1.9ee5ec0ff3012p-236, 0x1.1499480aa201p-235, 0x1.59bf9a0d4a812p-235},
    {0x1.64727ac617bdcp+109, 0x1.db434e5d74fd3p+109, 0x1.290a10fa691e3p+110},
    {0x1.cd54e22bd60d5p+204, 0x1.338dec1d395e2p+205, 0x1.8071672487b5bp+205},
    {0x1.98827f9b201f3p+171, 0x1.1056ffbcc014cp+172, 0x1.546cbfabf019fp+172},
    {0x1.a87c86ca24c9dp-139, 0x1.1afdaf316ddbfp-138, 0x1.61bd1afdc952ep-138},
    {0x1.4122b0836fc31p+225, 0x1.ac2e40af3faeap+225, 0x1.0b9ce86d87cd3p+226},
    {0x1.49b6183f109c4p-164, 0x1.b79d75a96b7aep-164, 0x1.12c26989e32cdp-163},
    {0x1.6e292f7fbb7ccp-203, 0x1.e836e9ffa4a63p-203, 0x1.3122523fc6e7ep-202},
    {0x1.47dfbd1874e93p+163, 0x1.b52a5175f136ep+163, 0x1.113a72e9b6c25p+164},
    {0x1.b362cc99ff0e8p+56, 0x1.2241ddbbff5fp+57, 0x1.6ad2552aff36cp+57},
    {0x1.63a3e76e22155p+146, 0x1.da2fdf3d82c74p+146, 0x1.285deb8671bc8p+147},
    {0x1.9fc6a90df013fp-24, 0x1.152f1b5ea00d8p-23, 0x1.5a7ae2364810dp-23},
    {0x1.ade746db6127ep+48, 0x1.1e9a2f3ceb6fep+49, 0x1.6640bb0c264bep+49},
    {0x1.dfb05e0205bf7p-215, 0x1.3fcae956ae7f8p-214, 0x1.8fbda3ac5a1f7p-214},
    {0x1.e9ed3445548e9p-223, 0x1.469e22d8e3098p-222, 0x1.9845ab8f1bccp-222},
    {0x1.c2fc504c94a8ep+225, 0x1.2ca83588631b8p+226, 0x1.77d242ea7be24p+226},
    {0x1.5b8228f13f2bp-212, 0x1.cf583696fee43p-212, 0x1.2197221e5f4e9p-211},
    {0x1.5736ae1c0b315p+22, 0x1.c99e3d7ab9972p+22, 0x1.1e02e66cb3fe7p+23},
    {0x1.ff93c8e574881p+204, 0x1.550d3098f85abp+205, 0x1.aa507cbf36716p+205},
    {0x1.468debfcd03b2p-177, 0x1.b367e55115a42p-177, 0x1.1020ef52ad869p-176},
    // subnormal arguments
    {0x0.de82815636d4cp-1022, 0x0.00000000017bfp-1022, 0x0.de82815636d4cp-1022},
    {0x0.52c21fa01854p-1022, 0x0.00000000c8758p-1022, 0x0.52c21fa01854p-1022},
    {0x0.f2b7bbc376a4cp-1022, 0x0.00a2b217f909dp-1022, 0x0.f2b7f24aa3ccep-1022},
    {0x0.63e19b2675e24p-1022, 0x0.0e2c9c8c98041p-1022, 0x0.64e1caf70aa9cp-1022},
    {0x0.b93ca602ab316p-1022, 0x0.00000000007b6p-1022, 0x0.b93ca602ab316p-1022},
    {0x0.e7aeb711e9cdbp-1022, 0x0.09b6fd560dd84p-1022, 0x0.e7e2d5786e0c1p-1022},
    {0x0.f00592f7499ap-1022, 0x0.000000323ef2ep-1022, 0x0.f00592f7499ap-1022},
    {0x0.6ceab71a52c22p-1022, 0x0.00000000b9d72p-1022, 0x0.6ceab71a52c22p-1022},
    {0x0.afa73f7a0d5b3p-1022, 0x0.0000000008c62p-1022, 0x0.afa73f7a0d5b3p-1022},
    {0x0.d8d6912afe706p-1022, 0x0.36b6a8517940ep-1022, 0x0.dfa2691ab3403p-1022},
    {0x0.76713ab805762p-1022, 0x0.14879d06be2dbp-1022, 0x0.783556e7fa2f5p-1022},
    {0x0.7b213e428b6b1p-1022, 0x0.00000019e91b6p-1022, 0x0.7b213e428b6b1p-1022},
    {0x0.68b4c7a6fa01fp-1022, 0x0.000000029e6dp-1022, 0x0.68b4c7a6fa01fp-1022},
    {0x0.c16885a64266ap-1022, 0x0.000000018510dp-1022, 0x0.c16885a64266ap-1022},
    {0x0.1e197fa4f9855p-1022, 0x0.00000060c2992p-1022, 0x0.1e197fa4f985fp-1022},
    {0x0.433855f0cab01p-1022, 0x0.0000001d6bcadp-1022, 0x0.433855f0cab01p-1022},
    {0x0.20aff5c647485p-1022, 0x0.01d6b0404d3c2p-1022, 0x0.20bd2ffd0ea8cp-1022},
    {0x0.ffedd9c97921ep-1022, 0x0.0000000122b44p-1022, 0x0.ffedd9c97921ep-1022},
    {0x0.4f051ddcf7ddp-1022, 0x0.000000010b409p-1022, 0x0.4f051ddcf7ddp-1022},
    {0x0.036e6784708ep-1022, 0x0.0000000ea6268p-1022, 0x0.036e6784708e2p-1022},
    {0x0.a5eba855d64a7p-1022, 0x0.1f94119c9263p-1022, 0x0.a8e61aabccc04p-1022},
    {0x0.de90f79586b21p-1022, 0x0.00003c8cc7805p-1022, 0x0.de90f7958eee9p-1022},
    {0x0.e5ad6ba806084p-1022, 0x0.00daede6cc72ep-1022, 0x0.e5add3ff80cd1p-1022},
    {0x0.16dcfa4fb79f8p-1022, 0x0.004eca6e62c42p-1022, 0x0.16dd8211a39cfp-1022},
    {0x0.e6eb3c043c6d9p-1022, 0x0.000038e656515p-1022, 0x0.e6eb3c0443703p-1022},
    {0x0.1d20599a5fd19p-1022, 0x0.225ab2d9b9433p-1022, 0x0.2d0a2113d5969p-1022},
    {0x0.b42d9999c7441p-1022, 0x0.000092a2577d3p-1022, 0x0.b42d999a02eefp-1022},
    {0x0.41b5bc4d35d3cp-1022, 0x0.0000000000174p-1022, 0x0.41b5bc4d35d3cp-1022},
    {0x0.f312bd326fd9dp-1022, 0x0.0000bc3e7ac17p-1022, 0x0.f312bd32b8bep-1022},
    {0x0.02afa48b6cdb4p-1022, 0x0.0000000004369p-1022, 0x0.02afa48b6cdb4p-1022},
    {0x0.0e61337102b09p-1022, 0x0.0000000578532p-1022, 0x0.0e61337102b09p-1022},
    {0x0.19f883fd6227fp-1022, 0x0.00000000a2544p-1022, 0x0.19f883fd6227fp-1022},
    {0x0.3f54648f9c965p-1022, 0x0.0000000049638p-1022, 0x0.3f54648f9c965p-1022},
    {0x0.db2b6a5536f0fp-1022, 0x0.0000000643459p-1022, 0x0.db2b6a5536f0fp-1022},
    {0x0.34fb59dfc7e5ep-1022, 0x0.000000009fe23p-1022, 0x0.34fb59dfc7e5ep-1022},
    {0x0.1e2ecbe1368ecp-1022, 0x0.00000001effe6p-1022, 0x0.1e2ecbe1368ecp-1022},
    {0x0.81650c5d4e528p-1022, 0x0.000000000137ep-1022, 0x0.81650c5d4e528p-1022},
    {0x0.2839945ae824fp-1022, 0x0.002f9ee478e57p-1022, 0x0.2839b08b05f0ep-1022},
    {0x0.d1f72c49c0124p-1022, 0x0.00008225b4359p-1022, 0x0.d1f72c49e8684p-1022},
    {0x0.ccf85a54b1842p-1022, 0x0.01fc37f88a445p-1022, 0x0.ccfad05fc94dp-1022},
    {0x0.952e1ded156e4p-1022, 0x0.1c1b1c84432efp-1022, 0x0.97cdfeb970b75p-1022},
    {0x0.c322b492b66f2p-1022, 0x0.00000000017c4p-1022, 0x0.c322b492b66f2p-1022},
    {0x0.13e330b1c2863p-1022, 0x0.000000000d3dcp-1022, 0x0.13e330b1c2863p-1022},
    {0x0.1e4e8bbbf37a3p-1022, 0x0.000087dfb66f8p-1022, 0x0.1e4e8bbd240ebp-1022},
    {0x0.b65ea8b96bdadp-1022, 0x0.0000006fc4c0ep-1022, 0x0.b65ea8b96bdafp-1022},
    {0x0.91c35f911d4cp-1022, 0x0.000001d1fb089p-1022, 0x0.91c35f911d4efp-1022},
    {0x0.28b33239b5a6ep-1022, 0x0.026adf610a6f3p-1022, 0x0.28c58f48c1e1ep-1022},
    {0x0.3c2f885c4ca3bp-1022, 0x0.00000007f2bb9p-1022, 0x0.3c2f885c4ca3bp-1022},
    {0x0.9793452f48b0ap-1022, 0x0.000004ade5054p-1022, 0x0.9793452f48c32p-1022},
    {0x0.52c4d63850f39p-1022, 0x0.003b2e5578379p-1022, 0x0.52c4eb60a9aedp-1022},
    // the top binade, past the largest double
    {0x1.e2e025e5efa37p+1023, 0x1.fff3118059374p+1022, kInf},
    {0x1.57ef8c4655eb2p+1023, 0x1.ffffe4f500e7fp+1022, 0x1.acc055aeacabp+1023},
    {0x1.cc84f6c7baa81p+1023, 0x1.fff55c3123eefp+1022, kInf},
    {0x1.4cc966108ac59p+1023, 0x1.fffffe0ede3cfp+1022, 0x1.a3dc5569c9c8cp+1023},
    {0x1.3b01cd9d0e483p+1023, 0x1.fb7a8a28dbe11p+1022, 0x1.947dbbcc207b3p+1023},
    {0x1.b69a9a814ac77p+1023, 0x1.fffffcfb9420cp+1022, 0x1.fbd9095a3af46p+1023},
    {0x1.fe86dfef283e5p+1023, 0x1.ff9bac5fa2a4cp+1022, kInf},
    {0x1.aa00ea786b96fp+1023, 0x1.ffde3bf95f1b1p+1022, 0x1.f0f8dcc719bc2p+1023},
    {0x1.3e20f9d038f73p+1023, 0x1.fc07bb06c9648p+1022, 0x1.971959507410dp+1023},
    {0x1.8c018e2b79643p+1023, 0x1.c1b5032dd83fcp+1022, 0x1.c763cdfce9df9p+1023},
    {0x1.2a3c21eb87e7cp+1023, 0x1.ffffff68ff791p+1022, 0x1.890a1cb228ebfp+1023},
    {0x1.20bec5cb1fcd4p+1023, 0x1.ffec9dc1ebe79p+1022, 0x1.81dcfadf1062bp+1023},
    {0x1.4b2e90f961ba7p+1023, 0x1.fffffff4f12a5p+1022, 0x1.a296ff776373p+1023},
    {0x1.4e6f34f108514p+1023, 0x1.ff40707fa9034p+1022, 0x1.a4f0c8056a48p+1023},
    {0x1.728bfb1770a54p+1023, 0x1.54af85e86fe21p+1022, 0x1.97d3516e8afffp+1023},
    {0x1.55dcfb7572917p+1023, 0x1.fffffdd2ea70cp+1022, 0x1.ab1736ab7e82dp+1023},
    {0x1.5253f74b604abp+1023, 0x1.fffedcf5f575dp+1022, 0x1.a843cf9017b28p+1023},
    {0x1.20d666b0b0cefp+1023, 0x1.fffffae0b6b8p+1022, 0x1.81f515903c441p+1023},
    {0x1.4b87150fe6712p+1023, 0x1.fffffff8c38bbp+1022, 0x1.a2dd0b49118cp+1023},
    {0x1.80590ca61be02p+1023, 0x1.e8b90fd7e02cbp+1022, 0x1.c773813987aa2p+1023},
    {0x1.430060539a8dbp+1023, 0x1.0e2c423a97298p+1022, 0x1.5e1ca12ca3db5p+1023},
    {0x1.904e55f16dcb5p+1023, 0x1.fffffdd53932ep+1022, 0x1.db29ffdc7d04bp+1023},
    {0x1.2e7f039f8b32fp+1023, 0x1.ffffff6b22658p+1022, 0x1.8c485a0834a6bp+1023},
    {0x1.5ec47fa61188cp+1023, 0x1.ff56cc4b56c25p+1022, 0x1.b20e6412b0baep+1023},
    {0x1.82252ec876802p+1023, 0x1.ffe0160fca36ep+1022, 0x1.cf433a0619c49p+1023},
    {0x1.28a75b3924e7bp+1023, 0x1.ffff481286992p+1022, 0x1.87d7158430838p+1023},
    {0x1.ecefefc17a66ap+1023, 0x1.eef381a6f50f2p+1022, kInf},
    {0x1.2dbd1799c6028p+1023, 0x1.ffffd8659d084p+1022, 0x1.8bb45a402d292p+1023},
    {0x1.ff07b6f33aa55p+1023, 0x1.fffffda9bf1e2p+1022, kInf},
    {0x1.f398bd3bd7f1ep+1023, 0x1.fff66ab69c88p+1022, kInf},
    {0x1.47c49189f8bc8p+1023, 0x1.ffffd506309c5p+1022, 0x1.9fe4cb5886109p+1023},
    {0x1.cce657fddaf1dp+1023, 0x1.fffffaf1808fcp+1022, kInf},
    {0x1.f5c2d4ab89173p+1023, 0x1.fff51e98720ebp+1022, kInf},
    {0x1.7559fafb13ccep+1023, 0x1.ffffe6749015p+1022, 0x1.c4b05b2d151fcp+1023},
    {0x1.3c24d22e561b6p+1023, 0x1.fffff520e76bfp+1022, 0x1.96cbbe28572aap+1023},
    {0x1.898e3d14d2b1fp+1023, 0x1.ffffef1fad5f5p+1022, 0x1.d57dbd6399117p+1023},
    {0x1.3f47faab6a39fp+1023, 0x1.fff84ebea542p+1022, 0x1.993abf9dcf635p+1023},
    {0x1.a0b8707f39f37p+1023, 0x1.f192e6caad291p+1022, 0x1.e555f998229f5p+1023},
    {0x1.76fd3a167ea1p+1023, 0x1.ffffe16be3619p+1022, 0x1.c60a5cd13a0f7p+1023},
    {0x1.18c2600c668bp+1023, 0x1.fffffaf264ce8p+1022, 0x1.7bf31da3723cfp+1023},
    // one argument far the smaller
    {0x1.5dd0c28cb8636p+3, 0x1.eaca85b07043cp-22, 0x1.5dd0c28cb863bp+3},
    {0x1.b76505e9b2a2p+5, 0x1.9a6502f66f08fp-45, 0x1.b76505e9b2a2p+5},
    {0x1.aa50229c13a94p-22, 0x1.0554736c799edp-42, 0x1.aa50229c13f96p-22},
    {0x1.13c41b17faf92p-18, 0x1.1759daef137bdp-64, 0x1.13c41b17faf92p-18},
    {0x1.8055059c41992p-22, 0x1.5d8cd0c029bddp-53, 0x1.8055059c41992p-22},
    {0x1.33c45d26084bdp+13, 0x1.d1a6cb65d4be7p-34, 0x1.33c45d26084bdp+13},
    {0x1.b41486df2a2e6p-4, 0x1.231561b4f6656p-27, 0x1.b41486df2a2fep-4},
    {0x1.4a99899c764a7p+15, 0x1.8fb1f2676713ep-43, 0x1.4a99899c764a7p+15},
    {0x1.f9741a84f6ba2p+14, 0x1.be50c26cb3f8dp-35, 0x1.f9741a84f6ba2p+14},
    {0x1.9e86cd42bd241p-10, 0x1.0c32dd61322eap-65, 0x1.9e86cd42bd241p-10},
    {0x1.421e9e233ebf9p+15, 0x1.aefefb8632ad6p-47, 0x1.421e9e233ebf9p+15},
    {0x1.fb2130f045b46p-15, 0x1.c1511e8f3fce7p-78, 0x1.fb2130f045b46p-15},
    {0x1.39f4d6b1f8439p-22, 0x1.1602260c70b3ap-51, 0x1.39f4d6b1f8439p-22},
    {0x1.f4ae59a7f3177p-18, 0x1.1e63ba7385edap-52, 0x1.f4ae59a7f3177p-18},
    {0x1.24236bc086eb5p-7, 0x1.7a06ec32fc68dp-61, 0x1.24236bc086eb5p-7},
    {0x1.ccf3e77f72c8cp-10, 0x1.fbf84d72560b6p-46, 0x1.ccf3e77f72c8cp-10},
    {0x1.e0608d2e8eeep+14, 0x1.e5a94b269f598p-22, 0x1.e0608d2e8eeep+14},
    {0x1.037e27712511fp+6, 0x1.e1e0cbcdc205fp-39, 0x1.037e27712511fp+6},
    {0x1.bec90a1a36efbp+7, 0x1.121a504f508d3p-34, 0x1.bec90a1a36efbp+7},
    {0x1.29496b7215071p+2, 0x1.44a31e4a66d59p-32, 0x1.29496b7215071p+2},
    {0x1.4df34724ae279p+14, 0x1.06d1a2bde4321p-17, 0x1.4df34724ae279p+14},
    {0x1.f37b91569384cp-3, 0x1.2133525bdb0b9p-38, 0x1.f37b91569384cp-3},
    {0x1.c150c9ccad14cp+15, 0x1.6d11a3f64ca0ep-25, 0x1.c150c9ccad14cp+15},
    {0x1.d87576ab11296p-4, 0x1.94a9372ce30d1p-28, 0x1.d87576ab112a1p-4},
    {0x1.fcea7174ee4a1p+9, 0x1.b21aec8dfb638p-43, 0x1.fcea7174ee4a1p+9},
    {0x1.87bc7d7d9890fp-2, 0x1.f7c5dab994959p-32, 0x1.87bc7d7d9890fp-2},
    {0x1.c05031b585f64p+11, 0x1.4f1d39a3356abp-17, 0x1.c05031b585f64p+11},
    {0x1.5b5d53306906p+1, 0x1.cb37479374502p-30, 0x1.5b5d53306906p+1},
    {0x1.e66010a70cbbap+6, 0x1.079d8a0cb78a9p-23, 0x1.e66010a70cbbap+6},
    {0x1.f64d494c18ee9p+5, 0x1.605d6264decd4p-29, 0x1.f64d494c18ee9p+5},
    // uniform bit patterns
    {0x1.2365d90c90cap+393, 0x1.2365caf38bb23p+393, 0x1.9c193fcc44574p+393},
    {0x1.97186b9267296p+958, 0x1.9713f1c88158bp+958, 0x1.1fda8e1730042p+959},
    {0x1.f5a7c847c1ab3p+444, 0x1.f5a7c84b5ad47p+444, 0x1.62b953cf3fe81p+445},
    {0x1.9fed67b4bd3fcp-413, 0x1.4d15da3568c77p-413, 0x1.0a6e47357b029p-412},
    {0x1.2b10613f565fdp+123, 0x1.2b00ff1e0527bp+123, 0x1.a6e5d9b73f0fdp+123},
    {0x1.b04c1da9171adp+722, 0x1.b05401c30de6fp+722, 0x1.31b0f7130116fp+723},
    {0x1.341141787991p-643, 0x1.33579593bd65cp-643, 0x1.b3291a229c6b4p-643},
    {0x1.0ccb43386e99bp+945, 0x1.2f48848e3fd55p+944, 0x1.349e58027abd2p+945},
    {0x1.4481c92d27bd7p-159, 0x1.44846d2bbbcd2p-159, 0x1.caedf11b56812p-159},
    {0x1.1dfbeb1970efcp+165, 0x1.0babbc574c647p+166, 0x1.2f7878b3a48d8p+166},
    {0x1.2b7765cff9ec3p+409, 0x1.2b7765c330b47p+409, 0x1.a7826aa880d61p+409},
    {0x1.81b7266b1f901p+529, 0x1.81b77a4466475p+529, 0x1.10be111aa10edp+530},
    {0x1.6ee7205799654p-1008, 0x1.6ee720587bddcp-1008, 0x1.0370820aa2c0fp-1007},
    {0x1.af551a6a61ca7p-859, 0x1.0e76938bf4012p-859, 0x1.fd1d6ba22410cp-859},
    {0x1.8e8a89ecb9f24p-508, 0x1.8e8b8746775d5p-508, 0x1.19d001dfad6d3p-507},
    {0x1.3b92b20016981p-717, 0x1.4f40487ed193fp-716, 0x1.7286c8cceafeep-716},
    {0x1.299367c49a0f8p-511, 0x1.2993b7ab0d96bp-511, 0x1.a4d62b3d6b9a5p-511},
    {0x1.b0a3e39301035p-750, 0x1.7666f3b05df6cp-749, 0x1.b066df81eb97bp-749},
    {0x1.328a8d56b0a59p+465, 0x1.328a53d4525ap+465, 0x1.b1839df63afd9p+465},
    {0x1.f4eccb8f2105ep+410, 0x1.f4e09bccc52a4p+410, 0x1.6230cc8830778p+411},
    {0x1.465f0192c9f6cp+854, 0x1.47d60cd526abcp+854, 0x1.ce987588eddecp+854},
    {0x1.b22cdbeec4fe4p-379, 0x1.b22cdbee557dep-379, 0x1.33021cabd5112p-378},
    {0x1.3070143f4023p+172, 0x1.3072f81b59955p+172, 0x1.ae8c4dbca235ap+172},
    {0x1.2c6bb390e5cf6p+901, 0x1.2c6bb6625a563p+901, 0x1.a8dbec151b184p+901},
    {0x1.52c592617c7f4p-311, 0x1.52c592617c6f2p-311, 0x1.df187ad710facp-311},
    {0x1.0d953e00553e3p-595, 0x1.3e0292e18d2a3p-595, 0x1.a0e65400929a4p-595},
    {0x1.a9f629e979889p-660, 0x1.a9f2d60119ec8p-660, 0x1.2d321af4947b1p-659},
    {0x1.6d11ccf144f24p-60, 0x1.b11dfa1d12f7p-59, 0x1.d6028ca8c40c1p-59},
    {0x1.29d67f296421p+294, 0x1.3199bfa770e01p+294, 0x1.aabb1127cbb76p+294},
    {0x1.26e8c491acc6bp-517, 0x1.26f3076f94e44p-517, 0x1.a117cf1ba0a38p-517},
    {0x1.97407899865e1p-866, 0x1.974078992aa2fp-866, 0x1.1ff8752b2fc95p-865},
    {0x1.002a1d8567376p+509, 0x1.002a189103f27p+509, 0x1.6a457246a64fap+509},
    {0x1.206cdd45e8364p+591, 0x1.1fdc3d1eccebep+591, 0x1.977ee11d1a241p+591},
    {0x1.91dc3ea4ac038p-209, 0x1.91dc3ea4b4675p-209, 0x1.1c287d8111bbap-208},
    {0x1.ac840309b5ebbp-218, 0x1.ab7e303c7f359p-218, 0x1.2ea51be8cae5bp-217},
    {0x1.56cac598886ap+607, 0x1.a5c9223ad6875p+596, 0x1.56cac9a67f889p+607},
    {0x1.1d62bf0a6cd24p-446, 0x1.1d62ac03b226cp-446, 0x1.93989e03ef648p-446},
    {0x1.8c5ab7771ecb8p-177, 0x1.8c5ab7766d5e3p-177, 0x1.1843cdac6cfcbp-176},
    {0x1.d89fe9f95ff7dp-930, 0x1.d89ff28898de3p-930, 0x1.4e3236f36fd16p-929},
    {0x1.74c2894bbd529p-203, 0x1.5f4258f1b3366p-203, 0x1.00179d6753c7p-202},
};

// Turns a double into text for failure messages. Decimal output at the default stream precision
// would print neighbouring doubles alike, and the errors looked for here are often a single unit
// in the last place.
std::string Hex(double v) {
    // The longest finite text, such as -0x1.fffffffffffffp+1023, takes 24 characters, so 64 leaves
    // ample room, and snprintf would cut the text short instead of running past the end.
    char text[64];
    // Without a precision, %a writes as many hexadecimal digits as the value needs to be exact, so
    // the printed number can be pasted back as a literal and gives the same double. A NaN may
    // print without its payload, so two different NaNs can look the same in a message.
    std::snprintf(text, sizeof text, "%a", v);
    // The text is returned as its own string, which lets one failure message call Hex several
    // times without one result overwriting another.
    return text;
}

// Each case in every sign and order: the result is the same.
TEST(CrMathHypot, HardArgumentsGiveTheCorrectlyRoundedResult) {
    // Counts the failing calls, not the failing rows: a bad row can add up to eight, one for each
    // mix of signs and order.
    int wrong = 0;
    // A row is expanded into 2 * 2 * 2 = 8 calls. A row may already hold negative arguments;
    // listing the value and its negation covers both signs whichever one the table has. The
    // expected value is shared by the eight calls because squaring drops the signs and the sum
    // does not depend on the order.
    for (const Case& c : kCases)
        for (const double x : {c.x, -c.x})
            for (const double y : {c.y, -c.y})
                for (const bool swapped : {false, true}) {
                    // The swapped call matters because an implementation has to find out which
                    // argument is larger, and many rows have one argument far smaller than the
                    // other. A mistake in that ordering would show in only one of the two calls.
                    const double got = swapped ? CrMath_Hypot(y, x) : CrMath_Hypot(x, y);
                    // Comparing bits allows no tolerance: a result one unit in the last place away
                    // is a failure. The expected values in this table are positive numbers or
                    // infinity, so a NaN result can never match and is reported too.
                    if (std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(c.expected)) continue;
                    // The increment is part of the condition, so failures go on being counted
                    // after the first 20 have been printed. A broken implementation then gives a
                    // readable log instead of thousands of messages, and the check after the loops
                    // still shows the full count.
                    if (++wrong <= 20)
                        ADD_FAILURE() << "hypot(" << Hex(swapped ? y : x) << ", " << Hex(swapped ? x : y) << ") gave "
                                      << Hex(got) << ", correctly rounded " << Hex(c.expected);
                }
    // Reports the total, which is the only place where failures beyond the 20 printed ones appear.
    EXPECT_EQ(wrong, 0);
}

// x and the doubles y nearest sqrt(x ulp(x)): the result lies within about
// 2^-104 of it of the midpoint after x, on either side, in every binade
// (tools/crmath/hypot_near_midpoints.py): where a first estimate of it
// cannot tell the side, the exact test must.
TEST(CrMathHypot, ResultsAHairFromAMidpointAreCorrectlyRounded) {
    // The rows come from the included file, which has to contain nothing but comma separated
    // initialisers in the field order x, y, expected. Why such y land near a midpoint: for small y
    // the root is about x + y^2 / (2x), and y^2 = x ulp(x) makes the second term half an ulp. With
    // x = 1 and y = 2^-26 the root is 1 + 2^-53 - 2^-107 to leading terms, just below the midpoint
    // 1 + 2^-53, so it rounds to 1.
    const Case rows[] = {
#include "tests/engine/code/cr_math_hypot_near_midpoints.inc"
    };
    // Here one row makes one call, so this is also the number of failing rows.
    int wrong = 0;
    // The array takes its length from the included rows, so rows can be added or removed there
    // without touching this loop.
    for (const Case& c : rows) {
        // The arguments are passed exactly as the row gives them. Unlike the loop over kCases,
        // this one does not try other signs or the swapped order.
        const double got = CrMath_Hypot(c.x, c.y);
        // The two candidates on either side of a midpoint are neighbouring doubles, so picking the
        // wrong side differs by a single unit in the last place. Only an exact comparison can see
        // that; any tolerance would let the very error sought here pass.
        if (std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(c.expected)) continue;
        // Prints at most ten rows but goes on counting, since an error in the side test would
        // probably hit rows in many binades at once.
        if (++wrong <= 10)
            ADD_FAILURE() << "hypot(" << Hex(c.x) << ", " << Hex(c.y) << ") gave " << Hex(got) << ", correctly rounded "
                          << Hex(c.expected);
    }
    // The number of rows is printed beside the count, so a reader can tell a few odd rows from a
    // general failure.
    EXPECT_EQ(wrong, 0) << "of " << std::size(rows);
}

// x = 3q, y = 4q for an odd q with 5q between 2^53 and 2^54: the result 5q
// is exactly a midpoint between the even integers 5q - 1 and 5q + 1, and
// rounds to the one of them that is a multiple of four. Scaled by powers of
// two over the whole range, and near 2^-1022 where the scaled arguments
// turn subnormal.
TEST(CrMathHypot, ExactMidpointsRoundToEven) {
    // A fixed seed makes the run repeatable. The standard prescribes the exact output of this
    // generator, and the values are reduced with % below instead of going through a distribution,
    // whose results may differ between libraries. A failure therefore comes back with the same
    // numbers on another platform.
    std::mt19937_64 random(203);
    // The lower bound makes 5q exceed 2^53: the smallest q is 1801439850948199, and five times
    // that is 2^53 + 3. The upper bound keeps 3q below 2^53, so that it converts to double
    // exactly. It also holds 5q under 5/3 * 2^53, hence below 2^54, inside the binade where
    // doubles are two apart.
    const uint64_t low = (uint64_t(1) << 53) / 5 + 1, high = (uint64_t(1) << 53) / 3;
    // Counted over the random cases only; the subnormal checks at the end of the test report for
    // themselves.
    int wrong = 0;
    // The expected value follows from integer arithmetic on q, so this loop needs neither a stored
    // table nor a second implementation to compare with, and the number of rounds can be changed
    // freely.
    for (int i = 0; i < 20000; ++i) {
        // Setting the lowest bit makes q odd, and with it 5q. An even q would give an even 5q,
        // which is itself a double in this range, so there would be no tie to break. The bit
        // cannot push q out of range: the largest value drawn is high - 1 = 3002399751580329,
        // which is already odd.
        const uint64_t q = (low + random() % (high - low)) | 1;
        // The exact root, since (3q)^2 + (4q)^2 = (5q)^2. It is kept as an integer because, being
        // odd and above 2^53, it has no double of its own; converting it would round it before the
        // test could say which way is right.
        const uint64_t m = 5 * q;
        // Of the neighbours m - 1 and m + 1 exactly one is divisible by four, and that one has an
        // even significand, as its significand is the value divided by two. For the smallest q, m
        // = 2^53 + 3: m - 1 = 2^53 + 2 leaves remainder 2, so the choice is m + 1 = 2^53 + 4.
        const uint64_t even = (m - 1) % 4 == 0 ? m - 1 : m + 1;
        // Gives -1000 to 999. The remainder is cast to int before 1000 is subtracted, because in
        // unsigned arithmetic a negative scale would wrap around to a huge number. At the lower
        // end x is still about 2^-948, a normal number, so no bits are lost in scaling down.
        const int scale = int(random() % 2000) - 1000;
        // Both conversions are exact: 3q is below 2^53, and 4q, though it may exceed 2^53, is q
        // shifted by two bits. Scaling by a power of two then changes only the exponent, so the
        // tie survives. From scale 972 upward both arguments overflow to infinity.
        const double x = std::ldexp(double(3 * q), scale), y = std::ldexp(double(4 * q), scale);
        // Even is a multiple of four below 2^54, so it converts exactly, and ldexp adds no
        // rounding of its own. From scale 971 upward the product is at least 2^1024 and the
        // expected value becomes infinity, which is also the right result for the arguments at
        // that scale.
        const double expected = std::ldexp(double(even), scale);
        // Depending on the scale, this exercises the tie at ordinary sizes, with squares that
        // would overflow or underflow if formed directly, and with results that are infinite.
        const double got = CrMath_Hypot(x, y);
        // Plain equality is enough here: the expected value is positive or infinite, so the sign
        // of zero does not come up, infinity equals infinity, and a NaN result compares unequal
        // and is reported.
        if (got == expected) continue;
        // The printed x and y reproduce a failure on their own; q and the scale need not be
        // recovered.
        if (++wrong <= 10)
            ADD_FAILURE() << "hypot(" << Hex(x) << ", " << Hex(y) << ") gave " << Hex(got) << ", expected " << Hex(expected);
    }
    // Checked before the subnormal cases so that the total for the random ties is reported apart
    // from them.
    EXPECT_EQ(wrong, 0);
    // Below 2^-1022 the grid is 2^-1074 and (3k, 4k) gives 5k exactly.
    for (const uint64_t k : {uint64_t(1), uint64_t(7), uint64_t(1) << 40, (uint64_t(1) << 50) - 3}) {
        // Multiplying an integer below 2^53 by the smallest positive double is exact, so integers
        // can be used to count steps of the subnormal grid.
        const double unit = std::numeric_limits<double>::denorm_min();
        // No rounding happens anywhere in this check, so plain equality is right. For k = 1 it
        // reads 3, 4 and 5 units. For the largest k, 2^50 - 3, the longer argument is 2^52 - 12
        // units, just below the smallest normal double, while the result, about 1.25 * 2^52 units,
        // is normal; that case crosses the border between the two formats.
        EXPECT_EQ(CrMath_Hypot(double(3 * k) * unit, double(4 * k) * unit), double(5 * k) * unit) << k;
    }
}

// Besides the special values proper, the rows probe the edges where rounding changes its answer:
// the step to infinity, the smallest subnormals, and the midpoint just above 1. Each row is called
// once as written, so where order or sign matters the variant has a row of its own, as with
// infinity and NaN in both orders.
TEST(CrMathHypot, SpecialValuesAreTheCStandards) {
    // The overflow edge, worked out: a small y adds about y^2 / (2 max), and half a step above max
    // is 2^970. With y = 2^997 the addition is about 2^1994 / 2^1025 = 2^969, which rounds back to
    // max; with y = 2^998 it is about 2^971, which goes to infinity.
    const double max = std::numeric_limits<double>::max();
    // One step of the subnormal grid. The root for (tiny, tiny) is 1.414 steps and rounds to 1;
    // for (tiny, 2 tiny) it is 2.236 steps and rounds to 2.
    const double tiny = std::numeric_limits<double>::denorm_min();
    // The rows with equal arguments near 2^1023.5 sit on both sides of overflow. The significand
    // ending in bcc is just below the square root of two, so the result stays under 2^1024 and
    // rounds to max; the next double, ending in bcd, is just above it and gives infinity.
    struct Special {
        // The last three rows bracket the midpoint 1 + 2^-53. y = 2^-27 adds only about 2^-55; y =
        // 2^-26 falls short of the midpoint by about 2^-107; the next double after 2^-26 adds
        // about 2^-104 more and passes it, so the result becomes the double after 1.
        double x, y, expected;
    } const specials[] = {
        {kInf, kNaN, kInf},   {kNaN, -kInf, kInf},  {-kInf, 0.0, kInf},   {3.0, kInf, kInf},
        {0.0, 0.0, 0.0},      {-0.0, -0.0, 0.0},    {-5.0, 0.0, 5.0},     {0.0, -0x1p-1074, 0x1p-1074},
        {3.0, 4.0, 5.0},      {-3e300, 4e300, 5e300}, {max, max, kInf},   {max, 1.0, max},
        {max, 0x1p997, max},  {max, 0x1p998, kInf}, {0x1.6a09e667f3bccp+1023, 0x1.6a09e667f3bccp+1023, max},
        {0x1.6a09e667f3bcdp+1023, 0x1.6a09e667f3bcdp+1023, kInf},
        {tiny, tiny, tiny},   {tiny, 2 * tiny, 2 * tiny}, {0x1p-1022, 0x1p-1022, 0x1.6a09e667f3bcdp-1022},
        {1.0, 0x1p-27, 1.0},  {1.0, 0x1p-26, 1.0}, {1.0, 0x1.0000000000001p-26, 0x1.0000000000001p+0},
    };
    // The bits are compared because the row of two negative zeros expects positive zero, and as
    // doubles the two zeros are equal, so a wrong sign would go unnoticed.
    for (const Special& s : specials)
        EXPECT_EQ(std::bit_cast<uint64_t>(CrMath_Hypot(s.x, s.y)), std::bit_cast<uint64_t>(s.expected))
            << "hypot(" << Hex(s.x) << ", " << Hex(s.y) << ") gave " << Hex(CrMath_Hypot(s.x, s.y));
    // With no infinity among the arguments a NaN must come through. Only its being a NaN is asked
    // for here, since a comparison with == would fail even for the right result; the sign and
    // payload are left to the next test.
    EXPECT_TRUE(std::isnan(CrMath_Hypot(kNaN, 1.0)));
    // The NaN is now second and the other argument is zero, so a shortcut that returns early when
    // one argument is zero must still look at the other.
    EXPECT_TRUE(std::isnan(CrMath_Hypot(0.0, kNaN)));
}

// Where an argument is a NaN or an infinity the result is the C library's,
// bit for bit: an infinity wins over a quiet NaN but not over a signalling
// one, and of two NaNs the first comes back, quieted.
TEST(CrMathHypot, NaNsAndInfinitiesAreTheCLibrarys) {
    // The NaNs differ in sign and payload so that the result's bits show which argument it came
    // from. Bit 51 is clear in the first two written as integers, which makes them signalling, and
    // set in the third. They are built with bit_cast because arithmetic on a signalling NaN would
    // quiet it. Quieting sets that bit, turning 0xFFF4000000000789 into 0xFFFC000000000789.
    const double values[] = {kInf, -kInf, kNaN, -kNaN, std::bit_cast<double>(uint64_t{0x7FF4000000000001}),
                             std::bit_cast<double>(uint64_t{0xFFF4000000000789}),
                             std::bit_cast<double>(uint64_t{0x7FF8000000000123}), 0.0, -0.0, 3.0, -1e300, 5e-324};
    // Seven of the twelve values are NaNs or infinities and five are finite. The loops run through
    // both orders and also pair a value with itself, 144 pairs in total, of which 119 are
    // compared. The order matters because the result for two NaNs depends on which comes first.
    for (double x : values)
        for (double y : values) {
            // Skips the 25 pairs in which both arguments are finite. There the library is no
            // reference, since it does not always round correctly; those arguments belong to the
            // tests above, which know the exact answer.
            if (!std::isnan(x) && !std::isnan(y) && !std::isinf(x) && !std::isinf(y)) continue;
            // The expected bits are computed at run time by the C library the test is built with,
            // so this check ties CrMath_Hypot to that library's treatment of NaNs and not to a
            // fixed table. Comparing as integers is necessary: a NaN is unequal even to itself,
            // and its sign and payload are part of what is compared.
            EXPECT_EQ(std::bit_cast<uint64_t>(CrMath_Hypot(x, y)), std::bit_cast<uint64_t>(std::hypot(x, y)))
                << "hypot(" << Hex(x) << ", " << Hex(y) << ") gave " << Hex(CrMath_Hypot(x, y)) << ", the library "
                << Hex(std::hypot(x, y));
        }
}

}  // namespace cr_math_hypot
