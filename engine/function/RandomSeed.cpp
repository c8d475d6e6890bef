// WELL512a generator state, its seeding and its draws.
#include "engine/function/RandomSeed.h"

#include <array>

namespace {

// One step of the seeding sequence: 32-bit wrap-around, then an arithmetic
// shift, so a negative product fills bits 16 to 30 with ones before the mask.
constexpr uint32_t SeedStep(uint32_t x) {
    const auto product = static_cast<int32_t>(x * 214013u + 2531011u);
    return static_cast<uint32_t>(product >> 16) & 0x7FFFFFFFu;
}

constexpr std::array<uint32_t, 16> SeededState(uint32_t seed) {
    std::array<uint32_t, 16> state{};
    uint32_t x = seed;
    for (uint32_t& word : state) {
        x = SeedStep(x);
        word = x;
    }
    return state;
}

// The process starts as if seeded with 0, so no draw ever meets an all-zero state.
uint32_t g_seed = 0;
std::array<uint32_t, 16> g_state = SeededState(0);
int32_t g_index = 0;
uint32_t g_mask = kRandomTemperMask;

}  // namespace

uint32_t Random_SetSeed(uint32_t seed) {
    g_seed = seed;
    g_state = SeededState(seed);
    g_index = 0;
    return seed;
}

uint32_t Random_GetSeed() { return g_seed; }

uint32_t Random_Next() {
    uint32_t* s = g_state.data();
    const uint32_t i = static_cast<uint32_t>(g_index) & 15u;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = s[i] = b ^ c;
    const uint32_t d = a ^ ((a << 5) & g_mask);
    const uint32_t j = (i + 15) & 15;
    g_index = static_cast<int32_t>(j);
    a = s[j];
    s[j] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    return s[j];
}

int32_t Random_Below(int32_t n) {
    // |n| as unsigned, so the most negative n is 2^31 rather than overflowing.
    const uint32_t range = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    if (range == 0) return 0;
    return static_cast<int32_t>(Random_Next() % range);
}

double Random_Real(double x) {
    const double unit = static_cast<double>(Random_Next()) * (1.0 / 4294967296.0);
    return x == 1.0 ? unit : unit * x;
}

void Random_SetTemperMask(uint32_t mask) { g_mask = mask; }
uint32_t Random_GetTemperMask() { return g_mask; }

const uint32_t* Random_State() { return g_state.data(); }
int32_t Random_StateIndex() { return g_index; }
