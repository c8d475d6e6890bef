// The transform set and the drawing depth.
#include "tests/engine/graphics/StateManagerTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_transform {

using namespace statemanagertest;

// Feeds small matrices to the transform set through GR_3D_SetMatrix and GR_3D_SetMatrices, then
// reads them back with GR_3D_GetMatrix and checks the products derived from them, the dirty bits,
// the depth and the light reset. The set, the depth and the lights are state shared across tests,
// so each test first writes the values it relies on or takes a copy to compare with. The batch
// fixture at the end queues vertices on a recording device and looks at the constants a draw
// received when a matrix changed under it.
Matrix Translation(float x, float y, float z) {
    Matrix m;
    Matrix_Identity(m);
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Element 15 stays 1 from the identity, so a later translation is added unscaled.
Matrix Scaling(float s) {
    Matrix m;
    Matrix_Identity(m);
    m.m[0] = m.m[5] = m.m[10] = s;
    return m;
}

// An index outside the set leaves m unwritten, so the out-of-range test calls GR_3D_GetMatrix
// itself on a matrix with known contents.
Matrix Get(int32_t index) {
    Matrix m;
    GR_3D_GetMatrix(index, m);
    return m;
}

// Compares bits, not values within a tolerance, so an expected product has to be built by the same
// multiplications in the same order as the set uses.
bool Same(const Matrix& a, const Matrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix out;
    Matrix_Multiply(out, a, b);
    return out;
}

TEST_F(StateManagerTest, SetMatrixRecomputesBothProductsAndMarksTheTransforms) {
    GR_3D_SetMatrices(nullptr, nullptr, nullptr);
    const Matrix world = Translation(1, 2, 3);
    const Matrix view = Scaling(2);
    const Matrix projection = Translation(0, 0, 10);
    GR_3D_SetMatrix(kMatrix_World, world);
    GR_3D_SetMatrix(kMatrix_View, view);
    // Cleared after the world and view are in place, so the bits checked below come from the
    // projection call alone.
    Dirty() = 0;
    GR_3D_SetMatrix(kMatrix_Projection, projection);
    EXPECT_EQ(Dirty(), static_cast<uint32_t>(kSMDirty_Transforms));
    EXPECT_TRUE(Same(Get(kMatrix_World), world));
    EXPECT_TRUE(Same(Get(kMatrix_View), view));
    EXPECT_TRUE(Same(Get(kMatrix_Projection), projection));
    EXPECT_TRUE(Same(Get(kMatrix_WorldView), Product(world, view)));
    EXPECT_TRUE(Same(Get(kMatrix_WorldViewProjection), Product(Product(world, view), projection)));
    // Translation first, then the scale: (1, 2, 3) becomes (2, 4, 6), then z + 10.
    EXPECT_EQ(Get(kMatrix_WorldViewProjection).m[12], 2.0f);
    // Applying the projection before the view's scale would give (3 + 10) * 2 = 26, so 16 pins the
    // order world, view, projection.
    EXPECT_EQ(Get(kMatrix_WorldViewProjection).m[14], 16.0f);
}

TEST_F(StateManagerTest, SetMatricesSetsOnlyTheGivenOnes) {
    const Matrix world = Translation(4, 0, 0);
    const Matrix view = Scaling(3);
    const Matrix projection = Scaling(0.5f);
    GR_3D_SetMatrices(&world, &view, &projection);
    const Matrix other = Translation(0, 1, 0);
    // A null pointer means "keep this matrix"; the products must still be rebuilt from the kept
    // and the new ones.
    GR_3D_SetMatrices(nullptr, nullptr, &other);
    EXPECT_TRUE(Same(Get(kMatrix_World), world));
    EXPECT_TRUE(Same(Get(kMatrix_View), view));
    EXPECT_TRUE(Same(Get(kMatrix_Projection), other));
    EXPECT_TRUE(Same(Get(kMatrix_WorldViewProjection), Product(Product(world, view), other)));
    GR_3D_SetMatrices(&other, nullptr, nullptr);
    EXPECT_TRUE(Same(Get(kMatrix_WorldView), Product(other, view)));
}

TEST_F(StateManagerTest, MatricesOutsideTheSetAreLeftAlone) {
    const Matrix world = Translation(7, 7, 7);
    GR_3D_SetMatrix(kMatrix_World, world);
    const Matrix before = Get(kMatrix_WorldView);
    GR_3D_SetMatrix(kMatrix_WorldView, Scaling(9));  // products are not settable
    GR_3D_SetMatrix(-1, Scaling(9));
    // The set has five matrices, so 5 is the first index past its end.
    GR_3D_SetMatrix(5, Scaling(9));
    EXPECT_TRUE(Same(Get(kMatrix_WorldView), before));
    // Filled beforehand so that a read with a bad index would show if it wrote anything.
    Matrix out = Scaling(5);
    GR_3D_GetMatrix(5, out);
    GR_3D_GetMatrix(-1, out);
    EXPECT_TRUE(Same(out, Scaling(5)));
}

TEST_F(StateManagerTest, NoMatrixChangesWithoutADevice) {
    const Matrix before = Get(kMatrix_World);
    // Both setters run while the device is missing, and the fixture's device goes back before the
    // checks.
    Graphics_Display().device = nullptr;
    Dirty() = 0;
    const Matrix world = Translation(9, 9, 9);
    GR_3D_SetMatrix(kMatrix_World, world);
    GR_3D_SetMatrices(&world, nullptr, nullptr);
    Graphics_Display().device = device;
    EXPECT_TRUE(Same(Get(kMatrix_World), before));
    EXPECT_EQ(Dirty(), 0u);
}

TEST_F(StateManagerTest, DepthIsClampedInVersionTwoOr3DModeAndZeroOtherwise) {
    struct Case {
        uint8_t version2;
        uint8_t mode3D;
        float depth;
        float stored;
    };
    // With either flag set the depth is clamped to -16000..16000, so 16000.5 becomes 16000 and
    // 123.5 passes through. With both flags zero it is stored as 0, whatever was asked for.
    const Case cases[] = {
        {0, 0, 20000.0f, 0.0f},     {0, 0, -5.0f, 0.0f},        {0, 1, 20000.0f, 16000.0f},
        {0, 1, -20000.0f, -16000.0f}, {1, 0, 123.5f, 123.5f},    {1, 0, 16000.5f, 16000.0f},
        {1, 1, -15999.0f, -15999.0f},
    };
    for (const Case& c : cases) {
        Version2Mode = c.version2;
        gpuState.legacy.mode3D = c.mode3D;
        // In the clamping modes this leaves 777 behind, which no case expects, so a second call
        // that stored nothing would fail.
        GR_3D_SetDepth(777.0f);
        GR_3D_SetDepth(c.depth);
        EXPECT_EQ(GR_3D_GetDepth(), c.stored) << int(c.version2) << int(c.mode3D) << " " << c.depth;
    }
    GR_3D_SetDepth(0.0f);
}

TEST_F(StateManagerTest, LightsResetToNoLightAndWhiteAmbient) {
    // One light and one ambient channel are moved off their reset values so that the reset has
    // something to undo.
    Graphics_Lights().enable[3] = 1.0f;
    Graphics_Lights().ambientColour[0] = 0.0f;
    Dirty() = 0;
    Lights_Reset();
    EXPECT_EQ(Dirty(), static_cast<uint32_t>(kSMDirty_Lights));
    for (float e : Graphics_Lights().enable) EXPECT_EQ(e, 0.0f);
    for (float a : Graphics_Lights().ambientColour) EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(Graphics_Lights().ambient, 0xFFFFFFFFu);
}

// Vertices queued before a matrix change are drawn with the matrices they were
// written for.
class TransformBatchTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        for (int32_t i = 0; i < 3; ++i) GR_3D_GetMatrix(i, saved_[i]);
    }
    void TearDown() override {
        // The setters do nothing without a device, so the restore comes before the base class
        // tears down.
        GR_3D_SetMatrices(&saved_[kMatrix_World], &saved_[kMatrix_View], &saved_[kMatrix_Projection]);
        DeviceTest::TearDown();
    }

private:
    Matrix saved_[3];
};

TEST_F(TransformBatchTest, AMatrixChangeDrawsThePendingBatchFirst) {
    const Matrix first = Translation(1, 0, 0);
    GR_3D_SetMatrix(kMatrix_World, first);
    // Round 0 changes the world through GR_3D_SetMatrix and round 1 through GR_3D_SetMatrices, as
    // both must flush the batch.
    for (int32_t round = 0; round < 2; ++round) {
        dev->ClearRecords();
        auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(kPrim_TriangleList, nullptr, kVertexFormat_Colour, 3));
        ASSERT_NE(v, nullptr);
        for (int32_t k = 0; k < 3; ++k) v[k] = ColourVertex{static_cast<float>(k), 0.0f, 0.0f, 0xFFFFFFFFu};
        const Matrix next = Translation(2, 0, 0);
        const Matrix* world = &next;
        if (round == 0) {
            GR_3D_SetMatrix(kMatrix_World, next);
        } else {
            GR_3D_SetMatrices(world, nullptr, nullptr);
        }
        ASSERT_EQ(dev->DrawCount(), 1) << round;
        const std::vector<uint8_t>& transforms = dev->DrawVSConstants(0, 0);
        ASSERT_EQ(transforms.size(), kSMTransformBytes);
        float drawnX = 0.0f;
        // Byte 48 is element 12 of the first matrix in the constants, the x translation. Reading 1
        // and not 2 shows that the draw went out before the new world was stored.
        std::memcpy(&drawnX, transforms.data() + 12 * 4, 4);
        EXPECT_EQ(drawnX, 1.0f) << "the world translation the vertices were written for";
        EXPECT_TRUE(Same(Get(kMatrix_World), next));
        GR_3D_SetMatrix(kMatrix_World, first);
    }
}

}  // namespace test_transform
