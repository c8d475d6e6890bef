// The GIF writer's quantiser: its refusals, the network's start, the sampling
// stride, learning through the vector contest matching the plain one, the
// sorted map and its green index finding the nearest colour, and the
// remembered colours of the pixel mapping.
#include "engine/graphics/GifQuantiser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/platform/Fatal.h"

namespace gif_quantiser {

// Drives the GIF colour quantiser from frame to palette index: preparing the network, learning by
// contests, building the sorted colour map and looking pixels up in it. Fatal messages are
// diverted into this shared list, which the fixture empties before each test and a test empties
// again between cases. Frames come from seeded noise, so a failure repeats with the same pixels.
// The faster paths are judged against the plain ones for exact equality, and the plain search
// against a brute force scan of the map.
std::vector<std::string> g_fatal;
// A plain function because the handler carries no state of its own; a null text is stored as an
// empty string, as building a std::string from null is undefined.
void RecordFatal(const char* text) { g_fatal.emplace_back(text ? text : ""); }

class GifQuantiser : public ::testing::Test {
protected:
    void SetUp() override {
        g_fatal.clear();
        oldFatal_ = Fatal_SetHandler(RecordFatal);
        Error_ResetState();
    }
    // The error state is reset while the recorder is still installed, and the earlier handler goes
    // back last.
    void TearDown() override {
        Error_ResetState();
        Fatal_SetHandler(oldFatal_);
    }
    // Matches a part of the message, so wording around it may vary, and looks through everything
    // recorded since the list was last cleared.
    static bool Raised(const char* text) {
        for (const std::string& f : g_fatal)
            if (f.find(text) != std::string::npos) return true;
        return false;
    }

private:
    FatalHandler oldFatal_ = nullptr;
};

// The standard fixes the output of mt19937, so a seed gives the same pixels on every platform. The
// top byte is forced to 0xFF and the noise fills the other three.
std::vector<uint32_t> NoisyFrame(int32_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(count));
    for (uint32_t& p : pixels) p = random() | 0xFF000000u;
    return pixels;
}

// Sum of the absolute channel differences: (10, 20, 30) against (12, 17, 30) gives 5. The fourth
// value of a map entry, its neuron number, takes no part.
int32_t Distance(const int32_t* entry, int32_t c0, int32_t c1, int32_t c2) {
    return std::abs(entry[0] - c0) + std::abs(entry[1] - c1) + std::abs(entry[2] - c2);
}

TEST_F(GifQuantiser, SampleFactorsOutsideOneToThirtyAreRefused) {
    const struct {
        int32_t factor;
        bool valid;
    } cases[] = {{0, false}, {-3, false}, {31, false}, {1, true}, {10, true}, {30, true}};
    for (const auto& c : cases) {
        // Without this a message left by a refused factor would still be found when a later, valid
        // factor is checked.
        g_fatal.clear();
        Error_ResetState();
        NeuQuant quantiser(c.factor);
        EXPECT_EQ(quantiser.Valid(), c.valid) << c.factor;
        EXPECT_EQ(Raised("Sample must be 1..30"), !c.valid) << c.factor;
    }
    // A refused quantiser takes no frame.
    Error_ResetState();
    NeuQuant refused(31);
    const std::vector<uint32_t> pixels = NoisyFrame(600, 1);
    // 600 pixels are enough for a frame, so the refusal here can come only from the factor.
    EXPECT_FALSE(refused.Prepare(pixels.data(), 30, 20));
}

TEST_F(GifQuantiser, FramesBelow503PixelsAreTooSmall) {
    // 506 pixels, used twice: as 22 x 22 = 484, below the limit of 503, and as 23 x 22 = 506,
    // above it.
    const std::vector<uint32_t> pixels = NoisyFrame(23 * 22, 2);
    NeuQuant small(10);
    EXPECT_FALSE(small.Prepare(pixels.data(), 22, 22));
    EXPECT_TRUE(Raised("Gif too small"));
    g_fatal.clear();
    Error_ResetState();
    NeuQuant enough(10);
    EXPECT_TRUE(enough.Prepare(pixels.data(), 23, 22));
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(GifQuantiser, TheNetworkStartsBlackWhiteAndOnAGreyRamp) {
    const std::vector<uint32_t> pixels = NoisyFrame(600, 3);
    NeuQuant quantiser(10);
    ASSERT_TRUE(quantiser.Prepare(pixels.data(), 30, 20));
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(quantiser.Neuron(0, c), 0.0);
        EXPECT_EQ(quantiser.Neuron(1, c), 255.0);
        // The grey ramp begins at neuron 3 with (i - 3) * 255 / 253, so neuron 255 ends near
        // 253.99 and not at 255. Neuron 2 is left out here because it takes the background colour.
        EXPECT_EQ(quantiser.Neuron(3, c), 0.0);
        EXPECT_EQ(quantiser.Neuron(255, c), 252.0 * 255 / 253);
        EXPECT_EQ(quantiser.Neuron(130, c), 127.0 * 255 / 253);
    }
    for (int32_t i : {0, 2, 3, 255}) {
        EXPECT_EQ(quantiser.Frequency(i), 1.0 / 256) << i;
        EXPECT_EQ(quantiser.Bias(i), 0.0) << i;
    }
}

TEST_F(GifQuantiser, TheStrideIsAPrimeThatDoesNotDivideThePixelCount) {
    const struct {
        int32_t count;
        int32_t stride;
    } cases[] = {
        {480 * 270, 499}, {499, 491}, {499 * 3, 491}, {499 * 491, 487}, {499 * 491 * 2, 487}, {499 * 491 * 487, 503},
    };
    // 499, 491 and 487 are tried in that order and 503 is the answer once all three divide the
    // count. A prime that does not divide the count shares no factor with it, so steps of that
    // size, wrapped at the count, reach every pixel before one repeats.
    for (const auto& c : cases) EXPECT_EQ(NeuQuant::SampleStride(c.count), c.stride) << c.count;
}

TEST_F(GifQuantiser, TheFirstPixelIsTheBackgroundAndFlatColoursAreLearnt) {
    // Four flat quadrants: every one ends up in the map almost exactly.
    const int32_t w = 64, h = 64;
    const uint32_t quadrants[4] = {0xFF2040E0u, 0xFF10C030u, 0xFFE08010u, 0xFF707070u};
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    // The quadrant is row half * 2 + column half: pixel (40, 10) falls in quadrant 0 * 2 + 1 = 1,
    // and pixel (0, 0) in quadrant 0, whose colour the background neuron must take.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) pixels[static_cast<size_t>(y * w + x)] = quadrants[(y / 32) * 2 + x / 32];
    NeuQuant quantiser(1);
    ASSERT_TRUE(quantiser.Quantise(pixels.data(), w, h));
    // Bits 16-23 first: the background neuron holds the first pixel's colour.
    EXPECT_EQ(quantiser.Neuron(2, 0), 0x20);
    EXPECT_EQ(quantiser.Neuron(2, 1), 0x40);
    EXPECT_EQ(quantiser.Neuron(2, 2), 0xE0);
    for (uint32_t q : quadrants) {
        const int32_t c0 = (q >> 16) & 0xFF, c1 = (q >> 8) & 0xFF, c2 = q & 0xFF;
        const int32_t at = quantiser.Search(c0, c1, c2);
        ASSERT_GE(at, 0);
        // The allowance of 3 is for the three channels together, since learning moves neurons
        // towards a colour and the map holds whole numbers.
        EXPECT_LE(Distance(quantiser.MapEntry(at), c0, c1, c2), 3) << std::hex << q;
    }
}

// The vector paths this processor has (none but the plain loops elsewhere).
std::vector<NeuQuant::VectorLevel> VectorPaths() {
    std::vector<NeuQuant::VectorLevel> levels;
    // The comparison relies on the levels being ordered from narrow to wide.
    for (const NeuQuant::VectorLevel level : {NeuQuant::kAvx2, NeuQuant::kAvx512})
        if (level <= NeuQuant::WidestVectors()) levels.push_back(level);
    // The list is empty where neither level is available, and a loop over it alone then checks
    // nothing; a test that must run everywhere has to add kPlain itself.
    return levels;
}

TEST_F(GifQuantiser, EveryVectorContestLearnsTheSameNetworkAsThePlainOne) {
    for (const NeuQuant::VectorLevel level : VectorPaths()) {
        for (const int32_t factor : {1, 10, 30}) {
            const std::vector<uint32_t> pixels = NoisyFrame(97 * 53, 7u + static_cast<uint32_t>(factor));
            NeuQuant vector(factor), plain(factor);
            // The level is chosen before Quantise, as learning is where the two paths could part.
            vector.UseVectors(level);
            plain.UseVectors(NeuQuant::kPlain);
            // Makes sure the requested level is really in use; otherwise the plain path might be
            // compared with itself.
            ASSERT_EQ(vector.Vectors(), level);
            ASSERT_TRUE(vector.Quantise(pixels.data(), 97, 53));
            ASSERT_TRUE(plain.Quantise(pixels.data(), 97, 53));
            for (int32_t i = 0; i < kGifNetSize; ++i) {
                // Exact equality of doubles, not a tolerance: a rounding difference in one contest
                // could change a later winner and send the networks apart.
                for (int32_t c = 0; c < 3; ++c)
                    ASSERT_EQ(vector.Neuron(i, c), plain.Neuron(i, c)) << level << " " << factor << " " << i;
                // Bias and frequency are compared too because they carry over from one contest to
                // the next.
                ASSERT_EQ(vector.Bias(i), plain.Bias(i)) << level << " " << factor << " " << i;
                ASSERT_EQ(vector.Frequency(i), plain.Frequency(i)) << level << " " << factor << " " << i;
            }
        }
    }
}

TEST_F(GifQuantiser, TheVectorSearchSettlesWhereTheWalkDoesEvenOnTies) {
    // A network of few distinct colours, each held by several neurons: the
    // least distance is shared, and the walk's order of visits decides.
    const std::vector<uint32_t> pixels = NoisyFrame(600, 12);
    for (const NeuQuant::VectorLevel level : VectorPaths()) {
        NeuQuant quantiser(10);
        quantiser.UseVectors(level);
        ASSERT_TRUE(quantiser.Prepare(pixels.data(), 30, 20));
        std::mt19937 random(13);
        for (int32_t i = 0; i < kGifNetSize; ++i) {
            // Nine shades from 0 to 240 for the whole network, so each is shared by many neurons.
            // Shade 60 becomes (420 % 256, 60, 195) = (164, 60, 195).
            const int32_t shade = static_cast<int32_t>(random() % 9) * 30;
            quantiser.SetNeuron(i, (shade * 7) % 256, shade, 255 - shade);
        }
        // The searches read the map, so it has to be built after the last SetNeuron.
        quantiser.BuildColourMap();
        // The steps 5, 3 and 17 all divide 255, so each channel is tried at both 0 and 255 as well
        // as between.
        for (int32_t c0 = 0; c0 < 256; c0 += 5)
            for (int32_t c1 = 0; c1 < 256; c1 += 3)
                for (int32_t c2 = 0; c2 < 256; c2 += 17)
                    ASSERT_EQ(quantiser.SearchFast(c0, c1, c2), quantiser.Search(c0, c1, c2))
                        << level << ": " << c0 << " " << c1 << " " << c2;
        // And on a learnt map.
        const std::vector<uint32_t> frame = NoisyFrame(120 * 90, 14);
        // The same object is used again, so this also shows that a new frame replaces the network
        // set by hand.
        ASSERT_TRUE(quantiser.Quantise(frame.data(), 120, 90));
        for (int32_t n = 0; n < 20000; ++n) {
            const int32_t c0 = int32_t(random() & 255), c1 = int32_t(random() & 255), c2 = int32_t(random() & 255);
            ASSERT_EQ(quantiser.SearchFast(c0, c1, c2), quantiser.Search(c0, c1, c2)) << c0 << " " << c1 << " " << c2;
        }
    }
}

TEST_F(GifQuantiser, TheContestWinsByBiasedDistanceAndFirstOnTies) {
    const std::vector<uint32_t> pixels = NoisyFrame(600, 4);
    std::vector<NeuQuant::VectorLevel> levels = VectorPaths();
    // Added so that the loop runs at least once on a processor without the vector paths.
    levels.push_back(NeuQuant::kPlain);
    for (const NeuQuant::VectorLevel scalar : levels) {
        NeuQuant quantiser(10);
        quantiser.UseVectors(scalar);
        ASSERT_TRUE(quantiser.Prepare(pixels.data(), 30, 20));
        // Neurons 3 and 4 are both black: the first wins and is the one whose bias falls.
        quantiser.SetNeuron(4, 0, 0, 0);
        // Neuron 0 is black as well, so the answer 3 also shows that the first three neurons stay
        // out of the contest. Each Contest call changes biases and frequencies, which makes the
        // order of the calls below part of the test.
        EXPECT_EQ(quantiser.Contest(0, 0, 0), 3) << scalar;
        // Frequencies fade by 1/1024 and the faded value is added to the bias, about 0.0039; the
        // winner then loses 1 and stands near -0.9961. The fractions are exact in binary, so
        // EXPECT_EQ is sound.
        EXPECT_EQ(quantiser.Bias(3), 1.0 / 256 * 1023 / 1024 - 1.0) << scalar;
        EXPECT_EQ(quantiser.Bias(4), 1.0 / 256 * 1023 / 1024) << scalar;
        EXPECT_EQ(quantiser.Frequency(3), 1.0 / 256 * 1023 / 1024 + 1.0 / 1024) << scalar;
        // Now neuron 3's bias counts against it: the next black goes to 4.
        EXPECT_EQ(quantiser.Contest(0, 0, 0), 4) << scalar;
        // The last neuron (the odd one out of the pairs) can win too.
        quantiser.SetNeuron(255, 1, 2, 3);
        EXPECT_EQ(quantiser.Contest(1, 2, 3), 255) << scalar;
    }
}

TEST_F(GifQuantiser, TheMapIsSortedByGreenAndTheSearchFindsTheNearestColour) {
    const std::vector<uint32_t> pixels = NoisyFrame(120 * 90, 5);
    NeuQuant quantiser(3);
    ASSERT_TRUE(quantiser.Quantise(pixels.data(), 120, 90));
    std::vector<bool> seen(kGifNetSize, false);
    for (int32_t i = 0; i < kGifNetSize; ++i) {
        const int32_t* e = quantiser.MapEntry(i);
        if (i > 0) {
            // Equal greens may stand side by side, so the order is non-decreasing rather than
            // strict.
            EXPECT_LE(quantiser.MapEntry(i - 1)[1], e[1]) << i;
        }
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_GE(e[c], 0);
            EXPECT_LE(e[c], 255);
        }
        ASSERT_GE(e[3], 0);
        ASSERT_LT(e[3], kGifNetSize);
        // As many entries as neurons, each with a different number in range, means the sort moved
        // whole entries and neither lost nor doubled one.
        EXPECT_FALSE(seen[static_cast<size_t>(e[3])]) << "neuron " << e[3] << " twice";
        seen[static_cast<size_t>(e[3])] = true;
    }
    std::mt19937 random(11);
    for (int n = 0; n < 3000; ++n) {
        const int32_t c0 = int32_t(random() & 255), c1 = int32_t(random() & 255), c2 = int32_t(random() & 255);
        // Above the largest possible distance, 3 * 255 = 765, so the first entry always replaces
        // it.
        int32_t nearest = 1000;
        for (int32_t i = 0; i < kGifNetSize; ++i)
            nearest = std::min(nearest, Distance(quantiser.MapEntry(i), c0, c1, c2));
        const int32_t at = quantiser.Search(c0, c1, c2);
        ASSERT_GE(at, 0);
        // Distances are compared and not positions, since two entries can be equally near.
        ASSERT_EQ(Distance(quantiser.MapEntry(at), c0, c1, c2), nearest) << c0 << " " << c1 << " " << c2;
    }
}

TEST_F(GifQuantiser, MappedPixelsAreTheSearchOfEachColourThoughColoursShareMemorySlots) {
    const std::vector<uint32_t> frame = NoisyFrame(100 * 100, 6);
    NeuQuant quantiser(10);
    ASSERT_TRUE(quantiser.Quantise(frame.data(), 100, 100));
    // Far more colours than remembered slots, each repeated, alpha ignored.
    std::vector<uint32_t> pixels = NoisyFrame(40000, 8);
    // The second half repeats the first with the alpha byte cleared, so pixel 20000 must map as
    // pixel 0 does.
    for (size_t i = 20000; i < pixels.size(); ++i) pixels[i] = pixels[i - 20000] & 0x00FFFFFFu;
    std::vector<uint8_t> out(pixels.size());
    quantiser.MapPixels(pixels.data(), static_cast<int32_t>(pixels.size()), out.data());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        // Should two colours share a slot, a lookup that trusted the slot without comparing the
        // colour would return the other colour's index here.
        ASSERT_EQ(out[i], quantiser.Search((p >> 16) & 255, (p >> 8) & 255, p & 255)) << i;
    }
}

TEST_F(GifQuantiser, TheSmallestFrameAtTheLargestFactorLearnsWithoutAZeroInterval) {
    // 503 pixels / 30 is 16 samples: fewer than the 100 cycles.
    const std::vector<uint32_t> pixels = NoisyFrame(503, 9);
    NeuQuant quantiser(30);
    ASSERT_TRUE(quantiser.Quantise(pixels.data(), 503, 1));
    EXPECT_TRUE(g_fatal.empty());
    bool moved = false;
    // Starts at 3 because the background neuron may have unequal channels without any learning.
    // Ramp neurons begin with three equal channels, so a difference proves that one was moved.
    for (int32_t i = 3; i < kGifNetSize; ++i) {
        if (quantiser.Neuron(i, 0) != quantiser.Neuron(i, 1) || quantiser.Neuron(i, 1) != quantiser.Neuron(i, 2))
            moved = true;
    }
    EXPECT_TRUE(moved) << "some neuron left the grey ramp";
}

}  // namespace gif_quantiser
