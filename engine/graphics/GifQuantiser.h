// The GIF writer's colour quantiser: a floating-point neural network of 256
// colours that learns a frame's palette from a sample of its pixels. Neurons
// 0 (black), 1 (white) and 2 (the frame's first pixel) are reserved and never
// learn. Components are kept in the order of the pixel's bits 16-23, 8-15 and
// 0-7, which for engine pixels (red in the low byte) is blue, green, red.
#pragma once

#include <cstdint>

inline constexpr int32_t kGifNetSize = 256;
inline constexpr int32_t kGifMinQuantisedPixels = 503;

class NeuQuant {
public:
    // The parameters, in the order the quantiser keeps them.
    static constexpr int32_t kCycles = 100;
    static constexpr int32_t kSpecials = 3;
    static constexpr int32_t kBackground = 2;
    static constexpr int32_t kCutNetSize = 253;
    static constexpr int32_t kMaxNetPos = 255;
    static constexpr int32_t kInitRad = 32;
    static constexpr int32_t kRadiusBiasShift = 6;
    static constexpr int32_t kRadiusBias = 64;
    static constexpr int32_t kInitRadius = 2048;
    static constexpr int32_t kRadiusDec = 30;
    static constexpr int32_t kAlphaBiasShift = 10;
    static constexpr int32_t kInitAlpha = 1024;
    static constexpr double kGamma = 1024.0;
    static constexpr double kBeta = 0.0009765625;
    static constexpr double kBetaGamma = 1.0;

    // A sample factor outside 1..30 raises "Sample must be 1..30"; such a
    // quantiser refuses to prepare.
    explicit NeuQuant(int32_t sampleFactor);

    int32_t SampleFactor() const { return m_sampleFactor; }
    bool Valid() const { return m_valid; }

    // Takes the frame (kept by pointer: the pixels must outlive Learn) and
    // initialises the network; below 503 pixels raises "Gif too small" and
    // gives false.
    bool Prepare(const uint32_t* pixels, int32_t width, int32_t height);
    void InitNetwork();
    void Learn();
    // The colour map from the network, sorted by green, with its index.
    void BuildColourMap();
    // Prepare, learn and build the map: false when the frame was refused.
    bool Quantise(const uint32_t* pixels, int32_t width, int32_t height);

    // The sorted colour-map position nearest to the colour: the two-way walk
    // from the green index, and the same answer from all distances at once
    // where the processor has the vectors for it.
    int32_t Search(int32_t c0, int32_t c1, int32_t c2) const;
    int32_t SearchFast(int32_t c0, int32_t c1, int32_t c2) const;
    // Search for every pixel, remembering recent colours (frames repeat them).
    void MapPixels(const uint32_t* pixels, int32_t count, uint8_t* out) const;

    // The prime stride through the pixels for a frame of that many.
    static int32_t SampleStride(int32_t pixelCount);

    double Neuron(int32_t i, int32_t component) const { return m_net[component][i]; }
    void SetNeuron(int32_t i, double c0, double c1, double c2);
    double Bias(int32_t i) const { return m_bias[i]; }
    double Frequency(int32_t i) const { return m_freq[i]; }
    // Entry i of the sorted map: three components and the neuron's number.
    const int32_t* MapEntry(int32_t i) const { return m_map[i]; }
    int32_t GreenIndex(int32_t green) const { return m_greenIndex[green]; }

    // The vector paths of the contest and the search: each must give the
    // plain loops' network and entries (the checks compare them). A quantiser
    // starts on the widest this processor has; asking for more gives that.
    enum VectorLevel : int32_t { kPlain = 0, kAvx2 = 1, kAvx512 = 2 };
    static VectorLevel WidestVectors();
    void UseVectors(VectorLevel level) { m_vectors = level < WidestVectors() ? level : WidestVectors(); }
    VectorLevel Vectors() const { return m_vectors; }
    int32_t Contest(double c0, double c1, double c2);

private:
    int32_t ContestScalar(double c0, double c1, double c2);
    void Move(int32_t i, double factor, double c0, double c1, double c2);
    void SetNeighbourFactors(int32_t rad, double factor);
    void MoveNeighbours(int32_t winner, int32_t rad, double c0, double c1, double c2);

    // Components as three rows of 256 so the contest reads them in pairs.
    alignas(32) double m_net[3][kGifNetSize] = {};
    alignas(32) double m_bias[kGifNetSize] = {};
    alignas(32) double m_freq[kGifNetSize] = {};
    // What a neighbour k steps from the winner moves by, for the current radius.
    double m_neighbourFactor[kInitRad] = {};
    int32_t m_map[kGifNetSize][4] = {};
    // The map's components by row, for the search over every entry at once.
    alignas(32) int16_t m_components[3][kGifNetSize] = {};
    int32_t m_greenIndex[kGifNetSize] = {};
    const uint32_t* m_pixels = nullptr;
    int32_t m_pixelCount = 0;
    int32_t m_sampleFactor = 0;
    bool m_valid = false;
    VectorLevel m_vectors = WidestVectors();
};
