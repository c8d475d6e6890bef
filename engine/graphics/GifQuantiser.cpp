// The colour quantiser: the network's learning over a sample of a frame's
// pixels, and the palette it leaves behind.
#include "engine/graphics/GifQuantiser.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include <algorithm>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/code/RuntimeError.h"

namespace {

// The starting best distances of the contest: the largest single-precision value.
constexpr double kFarAway = static_cast<double>(FLT_MAX);

// Component 0 is bits 16-23, 1 is bits 8-15 and 2 is bits 0-7, so 0x00112233 gives 0x11, 0x22 and
// 0x33. The top byte is ignored.
int32_t Component(uint32_t pixel, int32_t c) { return static_cast<int32_t>((pixel >> (16 - 8 * c)) & 0xFFu); }

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

// A factor out of range still leaves a built object, but Prepare then refuses before it stores any
// pixels. Learn returns at once without pixels, so its division by the factor never meets 0.
NeuQuant::NeuQuant(int32_t sampleFactor) : m_sampleFactor(sampleFactor) {
    m_valid = sampleFactor >= 1 && sampleFactor <= 30;
    if (!m_valid) Error_Runtime("Sample must be 1..30");
}

bool NeuQuant::Prepare(const uint32_t* pixels, int32_t width, int32_t height) {
    // Widened before the multiplication: 65536 x 65536 would wrap to 0 in 32 bits.
    const int64_t count = static_cast<int64_t>(width) * height;
    // The minimum equals the largest stride SampleStride can give. Learn relies on this: a step is
    // never longer than the frame, so one subtraction brings the position back inside it.
    if (width <= 0 || height <= 0 || count < kGifMinQuantisedPixels) {
        Error_Runtime("Gif too small");
        return false;
    }
    // These refusals raise no message. They come before any member is written, so a refused frame
    // leaves the earlier pixels and network as they were.
    if (!m_valid || !pixels || count > INT32_MAX) return false;
    m_pixels = pixels;
    m_pixelCount = static_cast<int32_t>(count);
    InitNetwork();
    return true;
}

// The learning neurons start as an even ramp of greys: neuron 3 at 0, neuron 4 at 255 / 253 (about
// 1.008), neuron 255 at about 253.99. Neuron 2 is not set here; Learn fills it from the first
// pixel.
void NeuQuant::InitNetwork() {
    SetNeuron(0, 0.0, 0.0, 0.0);
    SetNeuron(1, 255.0, 255.0, 255.0);
    for (int32_t i = 0; i < kGifNetSize; ++i) {
        if (i >= kSpecials) {
            const double grey = static_cast<double>((i - kSpecials) * 255) / kCutNetSize;
            SetNeuron(i, grey, grey, grey);
        }
        // With no bias and equal frequencies, the first contest goes to the plainly nearest
        // neuron.
        m_bias[i] = 0.0;
        m_freq[i] = 1.0 / kGifNetSize;
    }
}

void NeuQuant::SetNeuron(int32_t i, double c0, double c1, double c2) {
    m_net[0][i] = c0;
    m_net[1][i] = c1;
    m_net[2][i] = c2;
}

// A prime that does not divide the pixel count makes the wrapped walk visit every pixel before it
// repeats one. 998 pixels (2 x 499) get 491. A count divisible by all three is a multiple of
// 119319383, and no such 32-bit count is also divisible by 503.
int32_t NeuQuant::SampleStride(int32_t pixelCount) {
    if (pixelCount % 499 != 0) return 499;
    if (pixelCount % 491 != 0) return 491;
    if (pixelCount % 487 != 0) return 487;
    return 503;
}

// Trains the network on one pixel in every m_sampleFactor, shrinking alpha and the radius about
// 100 times on the way. For 640 x 480 at factor 10 there are 30720 samples, a decay every 307 of
// them, and a stride of 499. Prepare must have run first.
void NeuQuant::Learn() {
    if (!m_pixels || m_pixelCount <= 0) return;
    const int32_t samples = m_pixelCount / m_sampleFactor;
    // Fewer than 100 samples would make the interval 0.
    int32_t delta = samples / kCycles;
    if (delta < 1) delta = 1;
    double alpha = kInitAlpha;
    int32_t radius = kInitRadius;
    // The radius is held in 64ths, so 2048 means 32 neurons, which is also the length of
    // m_neighbourFactor. It never grows from here, so the table is never overrun.
    int32_t rad = radius >> kRadiusBiasShift;
    // A radius of 1 would reach no neighbour, as both bounds in MoveNeighbours are exclusive; 0
    // skips the calls.
    if (rad < 2) rad = 0;
    // The divisor of alpha's decay runs from 30 at factor 1 to 39 at factor 30, so a sparser
    // sample loses its learning rate more slowly.
    const int32_t alphaDec = 30 + (m_sampleFactor - 1) / 3;
    const int32_t step = SampleStride(m_pixelCount);
    if (rad > 0) SetNeighbourFactors(rad, alpha / kInitAlpha);

    int32_t pos = 0;
    for (int32_t i = 0; i < samples;) {
        const uint32_t p = m_pixels[pos];
        const int32_t c0 = Component(p, 0), c1 = Component(p, 1), c2 = Component(p, 2);
        // Position 0 is the frame's first pixel. Storing it before the comparison below means the
        // first sample matches a reserved neuron and trains nothing.
        if (i == 0) SetNeuron(kBackground, c0, c1, c2);
        int32_t winner = -1;
        for (int32_t s = 0; s < kSpecials; ++s) {
            // Exact comparison of doubles works because the reserved neurons hold whole numbers
            // that Move never touches. A sample that matches one skips the contest, leaving biases
            // and frequencies alone, but still counts towards the next decay.
            if (m_net[0][s] == c0 && m_net[1][s] == c1 && m_net[2][s] == c2) {
                winner = s;
                break;
            }
        }
        if (winner < 0) {
            winner = Contest(c0, c1, c2);
            // Alpha starts at kInitAlpha, so the factor starts at 1.0 and early winners land right
            // on their pixel. Later ones go only part of the way.
            const double factor = alpha / kInitAlpha;
            Move(winner, factor, c0, c1, c2);
            if (rad > 0) MoveNeighbours(winner, rad, c0, c1, c2);
        }
        pos += step;
        if (pos >= m_pixelCount) pos -= m_pixelCount;
        ++i;
        // Tested after the increment, so the first decay follows a full delta of samples. The
        // first takes 2048 / 30 = 68 from the radius, leaving 1980, or 30 neurons. The factors
        // must be rebuilt here because they depend on both values.
        if (i % delta == 0) {
            radius -= radius / kRadiusDec;
            rad = radius >> kRadiusBiasShift;
            if (rad < 2) rad = 0;
            alpha -= alpha / alphaDec;
            if (rad > 0) SetNeighbourFactors(rad, alpha / kInitAlpha);
        }
    }
}

// Moves the neuron by the given fraction of its distance to the colour: from 100 towards 200 with
// factor 0.25 gives 125. Learn's factors stay within 0 to 1, so components never leave 0..255.
void NeuQuant::Move(int32_t i, double factor, double c0, double c1, double c2) {
    m_net[0][i] -= (m_net[0][i] - c0) * factor;
    m_net[1][i] -= (m_net[1][i] - c1) * factor;
    m_net[2][i] -= (m_net[2][i] - c2) * factor;
}

// The pull falls off as a parabola. With rad 32, entry 0 is the whole factor, entry 16 is 0.75 of
// it and entry 31 about 0.06. Needs rad from 1 to kInitRad, as rad divides and bounds the table.
void NeuQuant::SetNeighbourFactors(int32_t rad, double factor) {
    const double radSquared = static_cast<double>(rad) * rad;
    for (int32_t k = 0; k < rad; ++k) m_neighbourFactor[k] = factor * (radSquared - static_cast<double>(k) * k) / radSquared;
}

// The factors of the current radius and alpha (they change together, every delta samples).
void NeuQuant::MoveNeighbours(int32_t winner, int32_t rad, double c0, double c1, double c2) {
    // Both bounds are exclusive, so the reserved neurons stay put. For winner 5 and rad 32, lo is
    // 2 and hi is 37: neurons 4 and 3 move below it, 6 to 36 above.
    const int32_t lo = winner - rad > kBackground ? winner - rad : kBackground;
    const int32_t hi = winner + rad < kGifNetSize ? winner + rad : kGifNetSize;
    // Each side starts again at entry 0, which goes to the neuron right beside the winner.
    for (int32_t k = 0, up = winner + 1; up < hi; ++k, ++up) Move(up, m_neighbourFactor[k], c0, c1, c2);
    for (int32_t k = 0, down = winner - 1; down > lo; ++k, --down) Move(down, m_neighbourFactor[k], c0, c1, c2);
}


// One pass finds two neurons: the plainly nearest, whose frequency and bias are adjusted, and the
// one nearest after bias, which is returned to be trained. A neuron that is often nearest sinks in
// bias and so looks farther away, which lets neglected neurons win.
int32_t NeuQuant::ContestScalar(double c0, double c1, double c2) {
    double bestDistance = kFarAway, bestBiased = kFarAway;
    int32_t bestPos = -1, bestBiasedPos = -1;
    for (int32_t i = kSpecials; i < kGifNetSize; ++i) {
        const double distance =
            std::fabs(m_net[0][i] - c0) + std::fabs(m_net[1][i] - c1) + std::fabs(m_net[2][i] - c2);
        if (distance < bestDistance) {
            bestDistance = distance;
            bestPos = i;
        }
        // The bias is read before this contest's decay changes it; the vector versions keep the
        // same order so that they pick the same winner.
        const double biased = distance - m_bias[i];
        if (biased < bestBiased) {
            bestBiased = biased;
            bestBiasedPos = i;
        }
        // Each learning neuron loses 1/1024 of its frequency, then gains the reduced frequency as
        // bias, so a neuron that is seldom nearest slowly becomes easier to pick.
        m_freq[i] -= m_freq[i] / 1024.0;
        m_bias[i] += m_freq[i] * kBetaGamma;
    }
    // Adding 1/1024 after the decay draws the frequencies' sum towards 1. The biases together
    // therefore gain about 1 per contest, which balances the 1 taken from the nearest here.
    m_freq[bestPos] += kBeta;
    m_bias[bestPos] -= kBetaGamma;
    return bestBiasedPos;
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

// The contest's arrays, for the routine compiled for wider vectors.
struct ContestArrays {
    const double* net0;
    const double* net1;
    const double* net2;
    // These two are writable because the contest decays them in place, in the quantiser's own
    // rows.
    double* bias;
    double* freq;
};

// The neurons from i on one at a time, after the vector groups (so last in order).
inline void ContestTail(const double* net0, const double* net1, const double* net2, double* biasRow, double* freqRow,
                        int32_t i, double c0, double c1, double c2, double* least, int32_t* nearestPos,
                        double* leastBiased, int32_t* winnerPos) {
    // Carries on from the bests the vector groups found. Strict comparisons let the earlier
    // position keep a tie, as in ContestScalar.
    for (; i < kGifNetSize; ++i) {
        const double distance = std::fabs(net0[i] - c0) + std::fabs(net1[i] - c1) + std::fabs(net2[i] - c2);
        if (distance < *least) {
            *least = distance;
            *nearestPos = i;
        }
        const double biased = distance - biasRow[i];
        if (biased < *leastBiased) {
            *leastBiased = biased;
            *winnerPos = i;
        }
        freqRow[i] -= freqRow[i] / 1024.0;
        biasRow[i] += freqRow[i] * NeuQuant::kBetaGamma;
    }
}

// Per lane, the least value seen and the first position holding it.
struct LaneBest {
    __m256d value, pos;
};

// The comparison is strict, so on equal values a lane keeps the position it met first.
__attribute__((target("avx2"))) inline void Keep(LaneBest& best, __m256d value, __m256d pos) {
    const __m256d less = _mm256_cmp_pd(value, best.value, _CMP_LT_OQ);
    best.value = _mm256_blendv_pd(best.value, value, less);
    best.pos = _mm256_blendv_pd(best.pos, pos, less);
}

// Lane by lane, the better of two bests: the lower value, the lower position on equal values.
__attribute__((target("avx2"), always_inline)) inline LaneBest Better(const LaneBest& a, const LaneBest& b) {
    const __m256d lower = _mm256_cmp_pd(b.value, a.value, _CMP_LT_OQ);
    // Alternate groups are tracked apart, so equal values may meet here in either order. Choosing
    // the lower position restores the order of a plain scan.
    const __m256d tie = _mm256_and_pd(_mm256_cmp_pd(b.value, a.value, _CMP_EQ_OQ), _mm256_cmp_pd(b.pos, a.pos, _CMP_LT_OQ));
    const __m256d take = _mm256_or_pd(lower, tie);
    return {_mm256_blendv_pd(a.value, b.value, take), _mm256_blendv_pd(a.pos, b.pos, take)};
}

// The best of every lane of both, without a branch.
__attribute__((target("avx2"))) inline void Merge(const LaneBest& even, const LaneBest& odd, double* value, int32_t* pos) {
    // Folds eight lanes into one: even against odd groups, then neighbouring lanes, then the two
    // 128-bit halves. Lane 0 ends with the overall best. Positions travel as doubles, which hold
    // 0..255 exactly.
    LaneBest best = Better(even, odd);
    best = Better(best, {_mm256_permute_pd(best.value, 0x5), _mm256_permute_pd(best.pos, 0x5)});
    best = Better(best, {_mm256_permute2f128_pd(best.value, best.value, 1), _mm256_permute2f128_pd(best.pos, best.pos, 1)});
    *value = _mm256_cvtsd_f64(best.value);
    *pos = static_cast<int32_t>(_mm256_cvtsd_f64(best.pos));
}

// One four of neurons from position i: distances and biased distances into
// the bests, then the decays.
__attribute__((target("avx2"), always_inline)) inline void ContestFour(
    const double* net0, const double* net1, const double* net2, double* biasRow, double* freqRow, int32_t i,
    __m256d v0, __m256d v1, __m256d v2, __m256d pos, LaneBest& nearest, LaneBest& winner) {
    // -0.0 has just the sign bit set, so the andnot below clears the sign and gives the absolute
    // value.
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d decay = _mm256_set1_pd(1.0 / 1024.0);  // x * 2^-10 is x / 1024 exactly
    const __m256d d0 = _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_loadu_pd(net0 + i), v0));
    const __m256d d1 = _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_loadu_pd(net1 + i), v1));
    const __m256d d2 = _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_loadu_pd(net2 + i), v2));
    // Summed in the same order as the scalar loop, so rounding agrees to the last bit.
    const __m256d distance = _mm256_add_pd(_mm256_add_pd(d0, d1), d2);
    __m256d bias = _mm256_loadu_pd(biasRow + i);
    Keep(nearest, distance, pos);
    Keep(winner, _mm256_sub_pd(distance, bias), pos);
    __m256d freq = _mm256_loadu_pd(freqRow + i);
    freq = _mm256_sub_pd(freq, _mm256_mul_pd(freq, decay));
    // The multiplication by kBetaGamma is left out because it is 1.0. A change to that constant
    // must be made here and in ContestEight too.
    bias = _mm256_add_pd(bias, freq);  // frequency x 1.0
    _mm256_storeu_pd(freqRow + i, freq);
    _mm256_storeu_pd(biasRow + i, bias);
}

// Four neurons at a time; alternate fours keep their own bests, so the
// comparisons of one four wait on those of the four before the last only.
// Every operation is the plain loop's per lane, and each lane keeps the
// first of its least values, so the merge gives the plain loop's answer.
__attribute__((target("avx2"))) void ContestAvx2(const ContestArrays& a, double c0, double c1, double c2,
                                                 int32_t* nearestPos, int32_t* winnerPos) {
    const double *net0 = a.net0, *net1 = a.net1, *net2 = a.net2;
    double *biasRow = a.bias, *freqRow = a.freq;
    const __m256d v0 = _mm256_set1_pd(c0), v1 = _mm256_set1_pd(c1), v2 = _mm256_set1_pd(c2);
    const __m256d four = _mm256_set1_pd(4.0), eight = _mm256_set1_pd(8.0);
    const __m256d far = _mm256_set1_pd(kFarAway), none = _mm256_set1_pd(-1.0);
    LaneBest nearestA{far, none}, nearestB{far, none}, winnerA{far, none}, winnerB{far, none};
    // The set intrinsic takes the highest lane first, so lane 0 holds position 3 and matches the
    // order of the loads.
    __m256d pos = _mm256_set_pd(NeuQuant::kSpecials + 3, NeuQuant::kSpecials + 2, NeuQuant::kSpecials + 1,
                                NeuQuant::kSpecials);
    int32_t i = NeuQuant::kSpecials;
    // The 253 learning neurons split into 31 rounds of eight (3 to 250), one four (251 to 254) and
    // neuron 255 for the tail.
    for (; i + 7 < kGifNetSize; i += 8) {
        ContestFour(net0, net1, net2, biasRow, freqRow, i, v0, v1, v2, pos, nearestA, winnerA);
        ContestFour(net0, net1, net2, biasRow, freqRow, i + 4, v0, v1, v2, _mm256_add_pd(pos, four), nearestB,
                    winnerB);
        pos = _mm256_add_pd(pos, eight);
    }
    for (; i + 3 < kGifNetSize; i += 4) {
        ContestFour(net0, net1, net2, biasRow, freqRow, i, v0, v1, v2, pos, nearestA, winnerA);
        pos = _mm256_add_pd(pos, four);
    }
    const LaneBest nearest[2] = {nearestA, nearestB}, winner[2] = {winnerA, winnerB};
    double least = 0.0, leastBiased = 0.0;
    Merge(nearest[0], nearest[1], &least, nearestPos);
    Merge(winner[0], winner[1], &leastBiased, winnerPos);
    ContestTail(net0, net1, net2, biasRow, freqRow, i, c0, c1, c2, &least, nearestPos, &leastBiased, winnerPos);
}

// Every map entry's distance at once (components fit in 16 bits), then the
// entry the two-way walk from the green index would settle on: the walk
// always ends on the least distance, at the first entry holding it in its
// order of visits (up from the index, then down below it, alternately).
__attribute__((target("avx2"))) int32_t SearchAvx2(const int16_t (*components)[kGifNetSize], const int32_t* greenIndex,
                                                int32_t c0, int32_t c1, int32_t c2) {
    alignas(32) int16_t distance[kGifNetSize];
    const __m256i v0 = _mm256_set1_epi16(static_cast<int16_t>(c0)), v1 = _mm256_set1_epi16(static_cast<int16_t>(c1)),
                  v2 = _mm256_set1_epi16(static_cast<int16_t>(c2));
    // Higher than any real distance, which is at most 3 x 255 = 765.
    __m256i least = _mm256_set1_epi16(0x7FFF);
    // 256 is a multiple of 16, so there is no remainder. The aligned loads depend on the alignment
    // of m_components and on each row being 512 bytes.
    for (int32_t i = 0; i < kGifNetSize; i += 16) {
        const __m256i* row0 = reinterpret_cast<const __m256i*>(components[0] + i);
        const __m256i* row1 = reinterpret_cast<const __m256i*>(components[1] + i);
        const __m256i* row2 = reinterpret_cast<const __m256i*>(components[2] + i);
        const __m256i d0 = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_load_si256(row0), v0));
        const __m256i d1 = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_load_si256(row1), v1));
        const __m256i d2 = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_load_si256(row2), v2));
        const __m256i d = _mm256_add_epi16(_mm256_add_epi16(d0, d1), d2);
        _mm256_store_si256(reinterpret_cast<__m256i*>(distance + i), d);
        least = _mm256_min_epi16(least, d);
    }
    const __m128i halves = _mm_min_epi16(_mm256_castsi256_si128(least), _mm256_extracti128_si256(least, 1));
    // The instruction puts the least value in the low 16 bits and its lane number above them,
    // hence the mask. Its unsigned comparison suits distances, which are never negative.
    const int16_t smallest = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(halves)) & 0xFFFF);
    // Up is tested before down at each step, which settles ties between equally near entries as
    // Search does.
    for (int32_t up = greenIndex[c1 & 0xFF], down = up - 1;; ++up, --down) {
        if (up < kGifNetSize && distance[up] == smallest) return up;
        if (down >= 0 && distance[down] == smallest) return down;
        if (up >= kGifNetSize && down < 0) return -1;
    }
}

// The same contest eight neurons at a time where the processor has the wider
// vectors. (GCC 12's own inline functions for them trip its uninitialised
// warning on their "undefined" operands.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
struct LaneBest8 {
    __m512d value, pos;
};

__attribute__((target("avx512f"), always_inline)) inline void Keep8(LaneBest8& best, __m512d value, __m512d pos) {
    const __mmask8 less = _mm512_cmp_pd_mask(value, best.value, _CMP_LT_OQ);
    best.value = _mm512_mask_mov_pd(best.value, less, value);
    best.pos = _mm512_mask_mov_pd(best.pos, less, pos);
}

__attribute__((target("avx512f"), always_inline)) inline void ContestEight(
    const double* net0, const double* net1, const double* net2, double* biasRow, double* freqRow, int32_t i,
    __m512d v0, __m512d v1, __m512d v2, __m512d pos, LaneBest8& nearest, LaneBest8& winner) {
    const __m512d decay = _mm512_set1_pd(1.0 / 1024.0);  // x * 2^-10 is x / 1024 exactly
    const __m512d d0 = _mm512_abs_pd(_mm512_sub_pd(_mm512_loadu_pd(net0 + i), v0));
    const __m512d d1 = _mm512_abs_pd(_mm512_sub_pd(_mm512_loadu_pd(net1 + i), v1));
    const __m512d d2 = _mm512_abs_pd(_mm512_sub_pd(_mm512_loadu_pd(net2 + i), v2));
    const __m512d distance = _mm512_add_pd(_mm512_add_pd(d0, d1), d2);
    __m512d bias = _mm512_loadu_pd(biasRow + i);
    Keep8(nearest, distance, pos);
    Keep8(winner, _mm512_sub_pd(distance, bias), pos);
    __m512d freq = _mm512_loadu_pd(freqRow + i);
    freq = _mm512_sub_pd(freq, _mm512_mul_pd(freq, decay));
    // As in ContestFour, this holds only while kBetaGamma is 1.0.
    bias = _mm512_add_pd(bias, freq);  // frequency x 1.0
    _mm512_storeu_pd(freqRow + i, freq);
    _mm512_storeu_pd(biasRow + i, bias);
}

// Every lane becomes the least of the eight.
__attribute__((target("avx512f"), always_inline)) inline __m512d SpreadMin(__m512d x) {
    // Takes the minimum with the 256-bit halves swapped, then with the 128-bit parts of each half
    // swapped, then with neighbouring lanes swapped. After three steps each lane has seen all
    // eight.
    x = _mm512_min_pd(x, _mm512_shuffle_f64x2(x, x, 0x4E));
    x = _mm512_min_pd(x, _mm512_permutex_pd(x, 0x4E));
    return _mm512_min_pd(x, _mm512_permute_pd(x, 0x55));
}

// The least value of all sixteen lanes and the lowest position holding it.
__attribute__((target("avx512f"))) inline void Merge8(const LaneBest8& a, const LaneBest8& b, double* value,
                                                      int32_t* pos) {
    const __m512d least = SpreadMin(_mm512_min_pd(a.value, b.value));
    // Lanes that do not hold the least value get 256, above any real position, so the final
    // minimum picks the lowest position among the ties.
    const __m512d none = _mm512_set1_pd(kGifNetSize);
    const __m512d inA = _mm512_mask_mov_pd(none, _mm512_cmp_pd_mask(a.value, least, _CMP_EQ_OQ), a.pos);
    const __m512d inB = _mm512_mask_mov_pd(none, _mm512_cmp_pd_mask(b.value, least, _CMP_EQ_OQ), b.pos);
    *value = _mm512_cvtsd_f64(least);
    *pos = static_cast<int32_t>(_mm512_cvtsd_f64(SpreadMin(_mm512_min_pd(inA, inB))));
}

__attribute__((target("avx512f"))) void ContestAvx512(const ContestArrays& a, double c0, double c1, double c2,
                                                      int32_t* nearestPos, int32_t* winnerPos) {
    const double *net0 = a.net0, *net1 = a.net1, *net2 = a.net2;
    double *biasRow = a.bias, *freqRow = a.freq;
    const __m512d v0 = _mm512_set1_pd(c0), v1 = _mm512_set1_pd(c1), v2 = _mm512_set1_pd(c2);
    const __m512d eight = _mm512_set1_pd(8.0), sixteen = _mm512_set1_pd(16.0);
    const __m512d far = _mm512_set1_pd(kFarAway), none = _mm512_set1_pd(kGifNetSize);
    LaneBest8 nearestA{far, none}, nearestB{far, none}, winnerA{far, none}, winnerB{far, none};
    constexpr int32_t k = NeuQuant::kSpecials;
    __m512d pos = _mm512_set_pd(k + 7, k + 6, k + 5, k + 4, k + 3, k + 2, k + 1, k);
    int32_t i = k;
    // Here 15 rounds of sixteen cover neurons 3 to 242, one eight covers 243 to 250, and the tail
    // takes the last five.
    for (; i + 15 < kGifNetSize; i += 16) {
        ContestEight(net0, net1, net2, biasRow, freqRow, i, v0, v1, v2, pos, nearestA, winnerA);
        ContestEight(net0, net1, net2, biasRow, freqRow, i + 8, v0, v1, v2, _mm512_add_pd(pos, eight), nearestB,
                     winnerB);
        pos = _mm512_add_pd(pos, sixteen);
    }
    for (; i + 7 < kGifNetSize; i += 8) {
        ContestEight(net0, net1, net2, biasRow, freqRow, i, v0, v1, v2, pos, nearestA, winnerA);
        pos = _mm512_add_pd(pos, eight);
    }
    double least = 0.0, leastBiased = 0.0;
    Merge8(nearestA, nearestB, &least, nearestPos);
    Merge8(winnerA, winnerB, &leastBiased, winnerPos);
    ContestTail(net0, net1, net2, biasRow, freqRow, i, c0, c1, c2, &least, nearestPos, &leastBiased, winnerPos);
}
#pragma GCC diagnostic pop

NeuQuant::VectorLevel ProbeVectors() {
    __builtin_cpu_init();
    // The widest set is asked for first, since a processor with AVX-512 also reports AVX2.
    if (__builtin_cpu_supports("avx512f")) return NeuQuant::kAvx512;
    if (__builtin_cpu_supports("avx2")) return NeuQuant::kAvx2;
    return NeuQuant::kPlain;
}

}  // namespace
#endif

NeuQuant::VectorLevel NeuQuant::WidestVectors() {
#if defined(__x86_64__) || defined(__i386__)
    // A local static, so the processor is probed once, on the first call.
    static const VectorLevel widest = ProbeVectors();
    return widest;
#else
    return kPlain;
#endif
}

int32_t NeuQuant::Contest(double c0, double c1, double c2) {
#if defined(__x86_64__) || defined(__i386__)
    // UseVectors caps the level at what the processor has, so these routines are not entered
    // without their instructions.
    if (m_vectors != kPlain) {
        const ContestArrays arrays{m_net[0], m_net[1], m_net[2], m_bias, m_freq};
        int32_t nearest = -1, winner = -1;
        if (m_vectors == kAvx512)
            ContestAvx512(arrays, c0, c1, c2, &nearest, &winner);
        else
            ContestAvx2(arrays, c0, c1, c2, &nearest, &winner);
        // The same closing update as in ContestScalar. It must follow the whole pass, so that the
        // nearest neuron is decayed before it is rewarded.
        m_freq[nearest] += kBeta;
        m_bias[nearest] -= kBetaGamma;
        return winner;
    }
#endif
    return ContestScalar(c0, c1, c2);
}

int32_t NeuQuant::SearchFast(int32_t c0, int32_t c1, int32_t c2) const {
#if defined(__x86_64__) || defined(__i386__)
    // Both vector levels share the AVX2 search. It reads m_components rather than m_map, and
    // BuildColourMap fills both.
    if (m_vectors != kPlain) return SearchAvx2(m_components, m_greenIndex, c0, c1, c2);
#endif
    return Search(c0, c1, c2);
}

void NeuQuant::BuildColourMap() {
    for (int32_t i = 0; i < kGifNetSize; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            // Adding 0.5 before truncation rounds to the nearest: 127.5 becomes 128, 127.4 becomes
            // 127.
            int32_t v = static_cast<int32_t>(m_net[c][i] + 0.5);
            if (v < 0) v = 0;
            if (v > 255) v = 255;
            m_map[i][c] = v;
        }
        // The sort below moves entries, so each keeps the number of the neuron it came from.
        m_map[i][3] = i;
    }
    // A selection sort by green that fills the green index as it goes: when entry i is settled,
    // every entry before it is final, so a change of green closes the previous run.
    int32_t previous = 0, start = 0;
    for (int32_t i = 0; i < kGifNetSize; ++i) {
        int32_t smallPos = i, smallValue = m_map[i][1];
        for (int32_t j = i + 1; j < kGifNetSize; ++j) {
            if (m_map[j][1] < smallValue) {
                smallPos = j;
                smallValue = m_map[j][1];
            }
        }
        if (smallPos != i) {
            int32_t swap[4];
            std::memcpy(swap, m_map[i], sizeof swap);
            std::memcpy(m_map[i], m_map[smallPos], sizeof swap);
            std::memcpy(m_map[smallPos], swap, sizeof swap);
        }
        if (smallValue != previous) {
            // A green that occurs points to the middle of its run, and missing greens point to the
            // next run's start. If green 10 fills entries 4 to 7 and green 13 begins at 8, then
            // index 10 is 6, and 11 and 12 are 8.
            m_greenIndex[previous] = (start + i) / 2;
            for (int32_t j = previous + 1; j < smallValue; ++j) m_greenIndex[j] = i;
            previous = smallValue;
            start = i;
        }
    }
    // No later green closes the last run, so it is closed here; any greens above it point to the
    // last entry.
    m_greenIndex[previous] = (start + kMaxNetPos) / 2;
    for (int32_t j = previous + 1; j < kGifNetSize; ++j) m_greenIndex[j] = kMaxNetPos;
    // Copied after the sort, so that a position means the same entry in both tables.
    for (int32_t i = 0; i < kGifNetSize; ++i)
        for (int32_t c = 0; c < 3; ++c) m_components[c][i] = static_cast<int16_t>(m_map[i][c]);
}

bool NeuQuant::Quantise(const uint32_t* pixels, int32_t width, int32_t height) {
    // The order matters: Prepare resets the network and stores the pixels, Learn trains on them,
    // and the map is built from the trained neurons.
    if (!Prepare(pixels, width, height)) return false;
    Learn();
    BuildColourMap();
    return true;
}

int32_t NeuQuant::Search(int32_t c0, int32_t c1, int32_t c2) const {
    // 1000 exceeds the greatest distance of 765, so for components in 0..255 the first entry
    // visited is taken.
    int32_t bestDistance = 1000, best = -1;
    int32_t up = m_greenIndex[c1 & 0xFF], down = up - 1;
    while (up < kGifNetSize || down >= 0) {
        if (up < kGifNetSize) {
            const int32_t* p = m_map[up];
            int32_t distance = p[1] - c1;
            // Entries are sorted by green, so once the green difference alone reaches the best
            // distance nothing further up can beat it. The difference is still signed here:
            // entries with less green than the target give a negative value and do not stop the
            // walk.
            if (distance >= bestDistance) {
                up = kGifNetSize;
            } else {
                distance = Abs(distance) + Abs(p[0] - c0);
                // The third component is added only if the first two leave a chance: with a best
                // of 20, differences of 5 and 16 already rule the entry out.
                if (distance < bestDistance) {
                    distance += Abs(p[2] - c2);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = up;
                    }
                }
                ++up;
            }
        }
        if (down >= 0) {
            const int32_t* p = m_map[down];
            // The sign is reversed because green falls in this direction.
            int32_t distance = c1 - p[1];
            if (distance >= bestDistance) {
                down = -1;
            } else {
                distance = Abs(distance) + Abs(p[0] - c0);
                if (distance < bestDistance) {
                    distance += Abs(p[2] - c2);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = down;
                    }
                }
                --down;
            }
        }
    }
    // This is a position in the sorted map, not a neuron's number; that is in the entry's fourth
    // value.
    return best;
}

void NeuQuant::MapPixels(const uint32_t* pixels, int32_t count, uint8_t* out) const {
    // A direct-mapped memory of searched colours; the key is colour + 1 so 0 is empty.
    constexpr int32_t kBits = 12;
    struct Remembered {
        uint32_t key;
        uint32_t index;
    };
    // Each thread has its own table, so concurrent calls do not disturb each other, and its 32 KiB
    // stay off the stack.
    static thread_local Remembered memory[1 << kBits];
    // The table outlives the call and serves every quantiser on the thread, so indexes left from
    // another map must be cleared.
    std::memset(memory, 0, sizeof memory);
    for (int32_t i = 0; i < count; ++i) {
        // Dropping the top byte lets pixels that differ only there share a slot, and keeps colour
        // + 1 from wrapping round to 0, the empty key.
        const uint32_t colour = pixels[i] & 0xFFFFFFu;
        // The top 12 bits of the 32-bit product choose one of 4096 slots.
        Remembered& slot = memory[(colour * 2654435761u) >> (32 - kBits)];
        // Two colours that share a slot push each other out; this costs a repeated search but
        // cannot give a wrong index, as the whole colour is compared.
        if (slot.key != colour + 1) {
            slot.key = colour + 1;
            slot.index = static_cast<uint32_t>(
                SearchFast(Component(colour, 0), Component(colour, 1), Component(colour, 2)));
        }
        out[i] = static_cast<uint8_t>(slot.index);
    }
}
