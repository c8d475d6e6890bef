// The matrix built-ins: the transform set through arrays of 16, the builders
// and their messages, the product and the vertex transform, the script matrix
// stack and the legacy world-matrix stack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/code/ValueConvert.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"

namespace test_matrix_builtins {

using namespace builtins3d;
using devicebuiltinstest::LastError;
using devicebuiltinstest::RowOf;

using Routine = void (*)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*);

// An argument: a number, or an array of numbers (one row).
struct Value {
    // The constructors are implicit so that one braced argument list can mix numbers, rows and
    // matrices.
    Value(double d) : number(d) {}  // NOLINT(google-explicit-constructor)
    Value(int d) : number(d) {}     // NOLINT(google-explicit-constructor)
    Value(std::vector<double> e) : isArray(true), elements(std::move(e)) {}  // NOLINT(google-explicit-constructor)
    // Widening a float to a double is exact, so a matrix passed this way reaches the routine with
    // the same values.
    Value(const Matrix& m) : isArray(true), elements(m.m, m.m + 16) {}      // NOLINT(google-explicit-constructor)
    // Tells Call which of the two members below counts; the number constructors leave it false.
    bool isArray = false;
    double number = 0.0;
    std::vector<double> elements;
};

Matrix Identity() {
    Matrix m;
    Matrix_Identity(m);
    return m;
}

// Points are row vectors, so the translation sits in the last row, elements 12 to 14.
Matrix Translation(float x, float y, float z) {
    Matrix m = Identity();
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

Matrix Scaling(float x, float y, float z) {
    Matrix m = Identity();
    m.m[0] = x, m.m[5] = y, m.m[10] = z;
    return m;
}

Matrix Get(int32_t index) {
    Matrix m;
    GR_3D_GetMatrix(index, m);
    return m;
}

// Compares bits and not values: 0 and -0 count as different. It suits matrices that came through
// the same arithmetic or were merely copied.
bool Same(const Matrix& a, const Matrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// The row form of a matrix, for comparing with what a built-in returned. The floats widen exactly,
// so plain equality still compares them to the last bit.
std::vector<double> Elements(const Matrix& m) { return std::vector<double>(m.m, m.m + 16); }

// Fixture that calls the F_ routines directly, with no lookup by name. The matrices and both
// stacks are global, so each test starts from identities and empty stacks, and the matrices found
// before are put back afterwards.
class MatrixBuiltinsTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone, so without this check the
        // code below would run on a device that was not set up.
        if (HasFatalFailure()) return;
        for (int32_t i = 0; i < 3; ++i) GR_3D_GetMatrix(i, saved_[i]);
        const Matrix identity = Identity();
        GR_3D_SetMatrices(&identity, &identity, &identity);
        ClearStacks();
    }
    void TearDown() override {
        // Clearing runs two routines, which write result_, so result_ is freed after it and not
        // before.
        ClearStacks();
        result_.Free();
        GR_3D_SetMatrices(&saved_[kMatrix_World], &saved_[kMatrix_View], &saved_[kMatrix_Projection]);
        DeviceBuiltinsTest::TearDown();
    }

    // The script stack and the legacy stack are separate, and clearing one leaves the other as it
    // was.
    void ClearStacks() {
        Call(F_MatrixStackClear, {});
        Call(F_D3dTransformStackClear, {});
    }

    // Runs the routine on the arguments; the result stays the fixture's.
    ScriptValue& Call(Routine routine, const std::vector<Value>& args) {
        std::vector<ScriptValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            values[i].InitUnset();
            if (!args[i].isArray) {
                values[i].SetReal(args[i].number);
                continue;
            }
            // The first element write makes the value an array and later ones extend it.
            for (size_t k = 0; k < args[i].elements.size(); ++k)
                values[i].ArrayElementForWrite(int32_t(k))->SetReal(args[i].elements[k]);
            if (args[i].elements.empty()) values[i].ArrayElementForWrite(0)->SetReal(0);  // an array of one
        }
        // Frees what the call before left; without this a returned array would leak.
        result_.Free();
        result_.InitUnset();
        // Starting from undefined lets ExpectRefused see whether the routine set a result.
        result_.SetUndefined();
        routine(result_, nullptr, nullptr, static_cast<int>(values.size()), values.empty() ? nullptr : values.data());
        // The arguments are freed here on every call, while the result stays until the next Call
        // or TearDown.
        for (ScriptValue& v : values) v.Free();
        return result_;
    }
    std::vector<double> Row(Routine routine, const std::vector<Value>& args) { return RowOf(Call(routine, args)); }
    double Real(Routine routine, const std::vector<Value>& args) { return ScriptValue_ToReal(Call(routine, args)); }

    // The call reports the text (with the fatal prefix when fatal) and sets no result.
    void ExpectRefused(Routine routine, const std::vector<Value>& args, const std::string& text, bool fatal) {
        // Reset before the call so that an old message cannot match, and again at the end so that
        // an expected one does not disturb a later check.
        Error_ResetState();
        EXPECT_EQ(Call(routine, args).Kind(), static_cast<uint32_t>(kKindUndefined));
        const std::string shown = LastError();
        EXPECT_NE(shown.find(text), std::string::npos) << shown;
        // Both sides are booleans, so this fails for a missing prefix as well as for one that
        // should not be there.
        EXPECT_EQ(shown.find("FATAL ") != std::string::npos, fatal) << shown;
        Error_ResetState();
    }

    ScriptValue result_{};

private:
    Matrix saved_[3];
};

TEST_F(MatrixBuiltinsTest, SetAndGetTravelAsArraysNarrowedToFloat) {
    // 0.1 and 1e-3 have no exact float, so they come back slightly changed and are compared after
    // the same narrowing. 10000001 lies below 2^24 = 16777216 and survives whole.
    const std::vector<double> values = {0.1, 2, 3, 0, 4, 5.5, 6, 0, 7, 8, 9.25, 0, 1e-3, 1e7 + 1, -3, 1};
    for (int32_t type : {kMatrix_View, kMatrix_Projection, kMatrix_World}) {
        Call(F_MatrixSet, {type, values});
        const std::vector<double> got = Row(F_MatrixGet, {type});
        ASSERT_EQ(got.size(), 16u);
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(got[i], double(float(values[i]))) << type << " element " << i;
    }
    // The products follow.
    Matrix expected;
    // Computed here from the matrices just set, so a stored product that had not been renewed
    // would differ.
    Matrix_Multiply(expected, Get(kMatrix_World), Get(kMatrix_View));
    EXPECT_TRUE(Same(Get(kMatrix_WorldView), expected));

    // The world marks the culling box stale.
    Graphics_UpdateViewBounds();
    ASSERT_FALSE(Graphics_ViewBoundsStale());
    Call(F_MatrixSet, {kMatrix_World, Elements(Translation(5, 0, 0))});
    EXPECT_TRUE(Graphics_ViewBoundsStale());
}

TEST_F(MatrixBuiltinsTest, IllegalTypesAndMatricesAreReportedAndChangeNothing) {
    // A world that is not the identity, so a refused call that cleared it would be noticed as
    // well.
    const Matrix world = Translation(1, 2, 3);
    GR_3D_SetMatrix(kMatrix_World, world);
    // Just below the three legal types, just above them, and further out.
    for (double type : {-1.0, 3.0, 4.0, 99.0}) {
        SCOPED_TRACE(type);
        ExpectRefused(F_MatrixGet, {type}, "Illegal matrix type", true);
        ExpectRefused(F_MatrixSet, {type, Elements(Scaling(2, 2, 2))}, "Illegal matrix type", true);
    }
    const std::vector<Value> notMatrices = {Value(7.0), Value(std::vector<double>(15, 1.0)),
                                            Value(std::vector<double>(17, 1.0)), Value(std::vector<double>{})};
    // matrix_set wants exactly 16 elements, so both 15 and 17 are refused. The empty row reaches
    // it as an array of one.
    for (const Value& bad : notMatrices) ExpectRefused(F_MatrixSet, {kMatrix_World, bad}, "Illegal matrix", true);
    EXPECT_TRUE(Same(Get(kMatrix_World), world));
}

TEST_F(MatrixBuiltinsTest, BuildersGiveTheirMatrices) {
    EXPECT_EQ(Row(F_MatrixBuildIdentity, {}), Elements(Identity()));

    // Turned, scaled and moved: (0, 0, 0, 0, 0, 0, 2, 3, 4) is a plain scale.
    const std::vector<double> scaled = Row(F_MatrixBuild, {0, 0, 0, 0, 0, 0, 2, 3, 4});
    EXPECT_EQ(scaled, Elements(Scaling(2, 3, 4)));
    // matrix_build negates its degrees: 90 about z turns (1, 0, 0) to (0, -1, 0), like the z rotation.
    Matrix rotationZ;
    Matrix_BuildRotationZ(rotationZ, 90.0f);
    const std::vector<double> turned = Row(F_MatrixBuild, {0, 0, 0, 0, 0, 90, 1, 1, 1});
    ASSERT_EQ(turned.size(), 16u);
    // The sine and cosine of 90 degrees are rounded in float, so this allows a small difference,
    // while the plain scale above is compared exactly.
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(turned[i], rotationZ.m[i], 1e-6) << i;
    // The row one built-in returned goes straight into the next, as a script would pass it.
    const std::vector<double> point = Row(F_MatrixTransformVertex, {turned, 1, 0, 0});
    ASSERT_EQ(point.size(), 3u);
    EXPECT_NEAR(point[0], 0.0, 1e-6);
    EXPECT_NEAR(point[1], -1.0, 1e-6);
    EXPECT_NEAR(point[2], 0.0, 1e-6);
    // Moved by 10 in x: (1, 2, 3) becomes (11, 2, 3).
    EXPECT_EQ(Row(F_MatrixTransformVertex, {Row(F_MatrixBuild, {10, 0, 0, 0, 0, 0, 1, 1, 1}), 1, 2, 3}),
              (std::vector<double>{11, 2, 3}));

    Matrix expected;
    const float eye[3] = {1, 2, -30}, target[3] = {4, 5, 6}, up[3] = {0, 1, 0};
    // Each expected matrix comes from the engine's own builder with the same numbers, so what is
    // checked is how the built-in orders and passes on its arguments.
    Matrix_BuildLookAt(expected, eye, target, up);
    EXPECT_EQ(Row(F_MatrixBuildLookat, {1, 2, -30, 4, 5, 6, 0, 1, 0}), Elements(expected));
    Matrix_BuildOrtho(expected, 640, 480, 1, 100);
    EXPECT_EQ(Row(F_MatrixBuildProjectionOrtho, {640, 480, 1, 100}), Elements(expected));
    Matrix_BuildPerspective(expected, 64, 48, 1, 100);
    EXPECT_EQ(Row(F_MatrixBuildProjectionPerspective, {64, 48, 1, 100}), Elements(expected));
    // The script gives degrees and the builder takes radians: 60 * 0.017453292 is about 1.0472.
    // The equality below is exact, so the constant has to give the same float as the built-in's
    // conversion.
    Matrix_BuildPerspectiveFov(expected, 60.0f * 0.017453292f, 1.5f, 1, 100);
    EXPECT_EQ(Row(F_MatrixBuildProjectionPerspectiveFov, {60, 1.5, 1, 100}), Elements(expected));
}

TEST_F(MatrixBuiltinsTest, BuilderMessagesAndDegenerateInput) {
    struct Case {
        Routine routine;
        std::vector<Value> args;
        const char* text;
    };
    // matrix_build takes nine arguments, so eight and ten are both refused. The projections refuse
    // a zero in either of their first two arguments.
    const Case refused[] = {
        {F_MatrixBuild, {0, 0, 0, 0, 0, 0, 1, 1}, "Illegal argument count or type"},
        {F_MatrixBuild, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, "Illegal argument count or type"},
        {F_MatrixBuildProjectionPerspective, {0, 48, 1, 100},
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {F_MatrixBuildProjectionPerspective, {64, 0, 1, 100},
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {F_MatrixBuildProjectionPerspectiveFov, {0, 1.5, 1, 100},
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {F_MatrixBuildProjectionPerspectiveFov, {60, 0, 1, 100},
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        ExpectRefused(c.routine, c.args, c.text, true);
    }
    // Input a builder cannot use but does not refuse gives the identity, quietly.
    const Case quiet[] = {
        {F_MatrixBuildProjectionOrtho, {0, 480, 1, 100}, "ortho width 0"},
        {F_MatrixBuildProjectionOrtho, {640, 480, 5, 5}, "ortho near = far"},
        {F_MatrixBuildProjectionPerspective, {64, 48, 7, 7}, "perspective near = far"},
        {F_MatrixBuildProjectionPerspectiveFov, {60, 1.5, 3, 3}, "fov near = far"},
    };
    // Each of these inputs would divide by zero, through a width of 0 or a depth range of 0. The
    // text in these cases is a label for the trace, not an expected message.
    for (const Case& c : quiet) {
        SCOPED_TRACE(c.text);
        Error_ResetState();
        EXPECT_EQ(Row(c.routine, c.args), Elements(Identity()));
        EXPECT_EQ(LastError(), "");
    }
}

TEST_F(MatrixBuiltinsTest, MultiplyAppliesTheFirstThenTheSecond) {
    const std::vector<double> product =
        Row(F_MatrixMultiply, {Elements(Translation(1, 2, 3)), Elements(Scaling(2, 2, 2))});
    ASSERT_EQ(product.size(), 16u);
    // The translation (1, 2, 3) is itself scaled to (2, 4, 6) because the scale comes second. In
    // the other order it would have stayed (1, 2, 3).
    EXPECT_EQ(product[12], 2.0);
    EXPECT_EQ(product[13], 4.0);
    EXPECT_EQ(product[14], 6.0);
    EXPECT_EQ(product[0], 2.0);
    // Shows that a valid product reports nothing fatal; the misuse test below relies on this list
    // for its count.
    EXPECT_TRUE(devicebuiltinstest::g_fatal.empty());
}

TEST_F(MatrixBuiltinsTest, MultiplyMisuseIsARuntimeError) {
    const std::vector<double> m = Elements(Identity());
    struct Case {
        std::vector<Value> args;
        const char* text;
    };
    // Each kind of misuse has a message of its own: a wrong count, an argument that is no array,
    // and an array without exactly 16 elements. The last two are tried on either side.
    const Case cases[] = {
        {{m}, "Illegal argument count expected 2 got 1"},
        {{m, m, m}, "Illegal argument count expected 2 got 3"},
        {{m, 5.0}, "Illegal argument type expected array"},
        {{5.0, m}, "Illegal argument type expected array"},
        {{m, std::vector<double>(15, 1.0)}, "Illegal matrix expected array with 16 elements"},
        {{std::vector<double>(17, 1.0), m}, "Illegal matrix expected array with 16 elements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each case, so a size of 1 afterwards means that this call reported exactly
        // once.
        devicebuiltinstest::g_fatal.clear();
        ExpectRefused(F_MatrixMultiply, c.args, c.text, true);
        ASSERT_EQ(devicebuiltinstest::g_fatal.size(), 1u);
        EXPECT_NE(devicebuiltinstest::g_fatal[0].find(c.text), std::string::npos) << devicebuiltinstest::g_fatal[0];
    }
}

TEST_F(MatrixBuiltinsTest, TransformVertexRefusesWhatIsNoMatrix) {
    // Here too the empty row arrives as an array of one, so it is refused for being short.
    for (const Value& bad : {Value(3.0), Value(std::vector<double>(15, 1.0)), Value(std::vector<double>{})}) {
        ExpectRefused(F_MatrixTransformVertex, {bad, 1, 2, 3}, "Illegal argument type", true);
    }
    // A longer row is read for its first 16.
    std::vector<double> longer = Elements(Translation(0, 0, 5));
    longer.push_back(99);
    // With 17 elements accepted, (1, 2, 3) moved by 5 in z gives (1, 2, 8), and the extra 99 has
    // no effect.
    EXPECT_EQ(Row(F_MatrixTransformVertex, {longer, 1, 2, 3}), (std::vector<double>{1, 2, 8}));
}

TEST_F(MatrixBuiltinsTest, ScriptStackHoldsFiftyOneEntries) {
    EXPECT_EQ(Call(F_MatrixStackIsEmpty, {}).Kind(), static_cast<uint32_t>(kKindBool));
    EXPECT_EQ(Real(F_MatrixStackIsEmpty, {}), 1.0);
    // Sets the base itself, which does not make the stack count as filled.
    Call(F_MatrixStackSet, {Elements(Translation(1, 0, 0))});
    // The base is one entry and fifty pushes fill the rest, 51 in all. Each push is checked so
    // that a limit reached early is reported at its number.
    for (int32_t i = 0; i < 50; ++i) {
        Error_ResetState();
        Call(F_MatrixStackPush, {});
        ASSERT_EQ(LastError(), "") << "push " << i + 1;
    }
    EXPECT_EQ(Real(F_MatrixStackIsEmpty, {}), 0.0);
    // Each plain push copied the entry below: the top is still the base's translation.
    EXPECT_EQ(Row(F_MatrixStackTop, {}), Elements(Translation(1, 0, 0)));
    // Changes the top alone, which makes it differ from the entries below. A refused push must
    // leave this scale in place.
    Call(F_MatrixStackSet, {Elements(Scaling(3, 3, 3))});
    ExpectRefused(F_MatrixStackPush, {}, "matrix_stack_push() - stack is full", true);
    ExpectRefused(F_MatrixStackPush, {Elements(Identity())}, "matrix_stack_push() - stack is full", true);
    EXPECT_EQ(Row(F_MatrixStackTop, {}), Elements(Scaling(3, 3, 3)));
    for (int32_t i = 0; i < 50; ++i) Call(F_MatrixStackPop, {});
    EXPECT_EQ(Real(F_MatrixStackIsEmpty, {}), 1.0);
    // Fifty pops bring back the base with its own translation, untouched by the set at the top.
    EXPECT_EQ(Row(F_MatrixStackTop, {}), Elements(Translation(1, 0, 0)));
    // Popping the base keeps top 0 and makes the base the identity again.
    Call(F_MatrixStackPop, {});
    EXPECT_EQ(Real(F_MatrixStackIsEmpty, {}), 1.0);
    EXPECT_EQ(Row(F_MatrixStackTop, {}), Elements(Identity()));
}

TEST_F(MatrixBuiltinsTest, PushingAMatrixAppliesItBeforeTheEntryBelow) {
    Call(F_MatrixStackSet, {Elements(Scaling(2, 2, 2))});
    Call(F_MatrixStackPush, {Elements(Translation(1, 2, 3))});
    std::vector<double> top = Row(F_MatrixStackTop, {});
    ASSERT_EQ(top.size(), 16u);
    // The pushed translation is multiplied by the scale below it: (1, 2, 3) becomes (2, 4, 6).
    EXPECT_EQ(top[12], 2.0);
    EXPECT_EQ(top[13], 4.0);
    EXPECT_EQ(top[14], 6.0);
    EXPECT_EQ(top[0], 2.0);
    // The transform set is not touched by the stack.
    EXPECT_TRUE(Same(Get(kMatrix_World), Identity()));
    Call(F_MatrixStackPop, {});
    EXPECT_EQ(Row(F_MatrixStackTop, {}), Elements(Scaling(2, 2, 2)));
}

TEST_F(MatrixBuiltinsTest, RefusedStackArgumentsLeaveTheStackAsItWas) {
    // One entry above the base, so a refused call that pushed or popped would change how many pops
    // reach the base.
    Call(F_MatrixStackPush, {Elements(Translation(4, 0, 0))});
    struct Case {
        Routine routine;
        Value arg;
        const char* text;
        bool fatal;
    };
    const Case cases[] = {
        {F_MatrixStackPush, Value(1.0), "matrix_stack_push() - argument must be matrix", false},
        {F_MatrixStackPush, Value(std::vector<double>(15, 1.0)), "matrix_stack_multiply() - matrix not valid", true},
        {F_MatrixStackPush, Value(std::vector<double>(17, 1.0)), "matrix_stack_multiply() - matrix not valid", true},
        {F_MatrixStackSet, Value(1.0), "matrix_stack_set() - expects matrix", false},
        {F_MatrixStackSet, Value(std::vector<double>(3, 1.0)), "matrix_stack_set() - Illegal matrix", true},
    };
    // An argument that is no array is reported without the fatal prefix, while an array of the
    // wrong length is fatal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectRefused(c.routine, {c.arg}, c.text, c.fatal);
        EXPECT_EQ(Row(F_MatrixStackTop, {}), Elements(Translation(4, 0, 0)));
        // One pop still reaches the base: the top did not move.
        Call(F_MatrixStackPop, {});
        EXPECT_EQ(Real(F_MatrixStackIsEmpty, {}), 1.0);
        // Puts back the entry the check has just popped, so the next case starts from the same
        // depth.
        Call(F_MatrixStackPush, {Elements(Translation(4, 0, 0))});
    }
    // A missing argument is treated like one that is no matrix: the same message, again not fatal.
    ExpectRefused(F_MatrixStackSet, {}, "matrix_stack_set() - expects matrix", false);
}

TEST_F(MatrixBuiltinsTest, ClearAndTheBaseResetGiveAnIdentityBase) {
    Call(F_MatrixStackSet, {Elements(Scaling(5, 5, 5))});
    Call(F_MatrixStackPush, {});
    Call(F_MatrixStackClear, {});
    EXPECT_EQ(Real(F_MatrixStackIsEmpty, {}), 1.0);
    EXPECT_EQ(Row(F_MatrixStackTop, {}), Elements(Identity()));
    Call(F_MatrixStackSet, {Elements(Scaling(5, 5, 5))});
    // Nothing was pushed since the clear, so the base is also the top and its reset can be read
    // there.
    MatrixStack_ResetBase();
    EXPECT_EQ(Row(F_MatrixStackTop, {}), Elements(Identity()));
}

TEST_F(MatrixBuiltinsTest, LegacyStackSavesFiftyOneWorldMatrices) {
    EXPECT_EQ(Call(F_D3dTransformStackEmpty, {}).Kind(), static_cast<uint32_t>(kKindBool));
    EXPECT_EQ(Real(F_D3dTransformStackEmpty, {}), 1.0);
    // This stack has no base entry: it starts with nothing saved and takes 51 pushes. Each world
    // carries its own number in x, so a later restore shows which entry it came from.
    for (int32_t i = 0; i < 51; ++i) {
        GR_3D_SetMatrix(kMatrix_World, Translation(float(i), 0, 0));
        ASSERT_EQ(Real(F_D3dTransformStackPush, {}), 1.0) << "push " << i + 1;
    }
    // The 52nd push answers false and reports through its result, not with a message as the script
    // stack does.
    EXPECT_EQ(Real(F_D3dTransformStackPush, {}), 0.0);
    EXPECT_EQ(Real(F_D3dTransformStackEmpty, {}), 0.0);

    // top sets the world from the last saved entry and keeps it; pop also drops it.
    GR_3D_SetMatrix(kMatrix_World, Scaling(9, 9, 9));
    Graphics_UpdateViewBounds();
    EXPECT_EQ(Real(F_D3dTransformStackTop, {}), 1.0);
    EXPECT_TRUE(Same(Get(kMatrix_World), Translation(50, 0, 0)));
    EXPECT_TRUE(Graphics_ViewBoundsStale());
    // Gives 50 again because top had kept that entry; the next pop gives 49.
    EXPECT_EQ(Real(F_D3dTransformStackPop, {}), 1.0);
    EXPECT_TRUE(Same(Get(kMatrix_World), Translation(50, 0, 0)));
    EXPECT_EQ(Real(F_D3dTransformStackPop, {}), 1.0);
    EXPECT_TRUE(Same(Get(kMatrix_World), Translation(49, 0, 0)));
    // discard drops one without touching the world.
    EXPECT_EQ(Real(F_D3dTransformStackDiscard, {}), 1.0);
    EXPECT_EQ(Real(F_D3dTransformStackPop, {}), 1.0);
    EXPECT_TRUE(Same(Get(kMatrix_World), Translation(47, 0, 0)));

    Call(F_D3dTransformStackClear, {});
    EXPECT_EQ(Real(F_D3dTransformStackEmpty, {}), 1.0);
    // On an empty stack all three answer false, and the world keeps the matrix of the last
    // successful pop.
    for (Routine r : {F_D3dTransformStackPop, F_D3dTransformStackTop, F_D3dTransformStackDiscard}) {
        EXPECT_EQ(Real(r, {}), 0.0);
        EXPECT_TRUE(Same(Get(kMatrix_World), Translation(47, 0, 0)));
    }
}

}  // namespace test_matrix_builtins
