// The shader built-ins over a started runner device: their order and counts,
// the handle and index refusals, uniform writes from scripts (scalars,
// arrays, matrices) landing in the shader shader_set chose, texture stages
// and texel sizes from every kind of texture value, and a shader that keeps
// drawing with its values after the device is made again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/ShaderBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/runner/RunnerServices.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"
#include "tests/engine/graphics/ShaderTestSupport.h"

namespace test_shader_builtins {

using builtincall::Arg;
using devicebuiltinstest::LastError;
using shadertest::BufferBytes;
using shadertest::FloatsAt;
using shadertest::IntsAt;
using shadertest::PixelStage;
using shadertest::VertexStage;

// A script value for a routine's argument block: a number, a one-row array,
// or a pointer value (as scripts hold texture page entries).
struct Value {
    // The one-argument constructors are implicit so that the test tables can write {2, 5.0} and
    // have each entry become a Value by itself.
    Value(double d) : number(d) {}  // NOLINT(google-explicit-constructor)
    Value(int d) : number(d) {}     // NOLINT(google-explicit-constructor)
    Value(std::vector<double> a) : isArray(true), elements(std::move(a)) {}  // NOLINT(google-explicit-constructor)
    // A named maker is used because an int64_t passed to the constructors would be ambiguous
    // between double and int. It sets isPointer, which is how CallWith tells a pointer value from
    // a number.
    static Value Pointer(int64_t v) {
        Value p(0.0);
        p.isPointer = true;
        p.pointer = v;
        return p;
    }
    // The constructors and Pointer set at most one of the two flags. With neither set, number is
    // the field that counts.
    bool isArray = false;
    bool isPointer = false;
    double number = 0;
    int64_t pointer = 0;
    std::vector<double> elements;
};

// Runs the named built-in on the values; the result is the caller's to free.
ScriptValue CallWith(const char* name, const std::vector<Value>& values) {
    // The vector gets its full size before the loop, because the address of an element is handed
    // to ScriptArray_Create and the whole block goes to the routine. Growing it later would move
    // the elements.
    std::vector<ScriptValue> args(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        ScriptValue& v = args[i];
        v.InitUnset();
        if (values[i].isPointer) {
            // The integer itself becomes the pointer's bits. Slot numbers and -1 travel this way
            // too, so the result is not necessarily an address that can be read.
            v.SetPtr(reinterpret_cast<void*>(static_cast<intptr_t>(values[i].pointer)));
            continue;
        }
        if (!values[i].isArray) {
            v.SetReal(values[i].number);
            continue;
        }
        v.kind = kKindArray;
        v.flags = 0;
        v.arr = ScriptArray_Create(&v);
        const std::vector<double>& e = values[i].elements;
        // An empty list leaves the argument an array that was never grown, which is what the
        // "Illegal array count" cases hand to the routines.
        if (!e.empty()) {
            // The last argument is the highest index wanted, not a count: 15 numbers ask for index
            // 14 of row 0. The values can be written only after the row has grown that far.
            if (!ScriptArray_GrowTo(v.arr, 0, static_cast<int32_t>(e.size()) - 1)) continue;
            for (size_t k = 0; k < e.size(); ++k) v.arr->rows[0].values[k].SetReal(e[k]);
        }
    }
    ScriptValue result{};
    // The result starts as undefined, so a routine that sets no answer is seen by the caller as
    // returning undefined.
    result.SetUndefined();
    BuiltinRoutine routine = builtincall::RoutineOf(name);
    EXPECT_NE(routine, nullptr) << name;
    // EXPECT_NE only records a missing name and carries on, so the pointer is tested again before
    // the call. The arguments are freed below either way.
    if (routine) routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
    for (ScriptValue& v : args) v.Free();
    return result;
}

class ShaderBuiltinsTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    ShaderBuiltinsTest() : DeviceBuiltinsTest(true) {}
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        // The count is read before Function_Shader_Init adds its rows, so first_ is the table
        // index of the first shader built-in, whatever was registered earlier.
        first_ = g_BuiltinTable.count;
        Function_Shader_Init();
    }
    void TearDown() override {
        // The shaders go before the base class takes down what its own SetUp made, the reverse of
        // the order in SetUp.
        Shader_FreeAll();
        DeviceBuiltinsTest::TearDown();
    }

    // A shader with a float4 "tint", an int4 "counts", a float2[2] "pairs" and
    // a 4x4 "m" in its vertex buffer, and "tk_BaseTexture" at stage 2.
    ShaderDef* AddShader(const char* name, int32_t kind = 0) {
        return maker.Add(name,
                         VertexStage(128, {{"tint", 0, 0, 16, 3, 4, 1, 0},
                                           {"counts", 0, 16, 16, 2, 4, 1, 0},
                                           {"pairs", 0, 32, 24, 3, 2, 1, 2},
                                           {"m", 0, 64, 64, 5, 4, 4, 0}}),
                         PixelStage(16, {}, {{"tk_BaseTexture", 2}, {"sampler__mask", 4}}), kind);
    }

    int32_t first_ = 0;
    // As a member of the fixture, the maker is destroyed after TearDown has run, so what it holds
    // outlives Shader_FreeAll.
    shadertest::ShaderMaker maker;
};

// A count of -1 marks a routine that takes a varying number of arguments: the scalar uniform forms
// are called below with two, three, four, five and seven.
TEST_F(ShaderBuiltinsTest, NamesAreRegisteredInOrderWithTheirCounts) {
    static const builtincall::Row kRows[] = {
        {"shader_set", 1},
        {"shader_get_name", 1},
        {"shader_reset", 1},
        {"shader_current", 0},
        {"shader_get_uniform", 2},
        {"shader_get_sampler_index", 2},
        {"shader_set_uniform_i", -1},
        {"shader_set_uniform_i_array", 2},
        {"shader_set_uniform_f", -1},
        {"shader_set_uniform_f_array", 2},
        {"shader_set_uniform_matrix", 1},
        {"shader_set_uniform_matrix_array", 2},
        {"shader_is_compiled", 1},
        {"shaders_are_supported", 0},
        {"texture_set_stage", 2},
        {"texture_get_texel_width", 1},
        {"texture_get_texel_height", 1},
    };
    // The rows are compared from first_ on, so a built-in put in the middle of the registration
    // has to be put at the same place in kRows.
    builtincall::ExpectRegisteredRows(kRows, first_);
}

TEST_F(ShaderBuiltinsTest, LookupsAnswerForAShaderInTheTable) {
    AddShader("sh_first");
    // A stage that carries only an error text plays a shader that failed to compile. It still
    // takes index 1 and keeps its name, but shader_is_compiled answers 0 for it.
    ShaderStageDesc text;
    text.errorText = "failed";
    maker.Add("sh_broken", &text, nullptr);
    EXPECT_EQ(builtincall::Text("shader_get_name", {1}), "sh_broken");
    EXPECT_EQ(builtincall::Real("shader_get_uniform", {0, "counts"}), 1);
    EXPECT_EQ(builtincall::Real("shader_get_uniform", {0, "missing"}), -1);
    // Scripts leave out the "sampler__" prefix: "mask" finds the sampler declared as
    // "sampler__mask" at stage 4. A name declared without the prefix is found as it stands.
    EXPECT_EQ(builtincall::Real("shader_get_sampler_index", {0, "mask"}), 4);
    EXPECT_EQ(builtincall::Real("shader_get_sampler_index", {0, "tk_BaseTexture"}), 2);
    EXPECT_EQ(builtincall::Real("shader_is_compiled", {0}), 1);
    EXPECT_EQ(builtincall::Real("shader_is_compiled", {1}), 0);
    EXPECT_EQ(builtincall::Real("shaders_are_supported", {}), 1);
    EXPECT_EQ(builtincall::Real("shader_current", {}), -1);
    builtincall::ExpectUndefined("shader_set", {0});
    EXPECT_EQ(builtincall::Real("shader_current", {}), 0);
    // shader_reset takes an argument but does not use it as a shader index: 55 is not in the
    // table, and the call still resets without an error.
    builtincall::ExpectUndefined("shader_reset", {55});
    EXPECT_EQ(builtincall::Real("shader_current", {}), -1);
    // The -1 for the unknown uniform name is an ordinary answer, unlike a bad shader index, and
    // leaves no error text.
    EXPECT_EQ(LastError(), "");
}

TEST_F(ShaderBuiltinsTest, IndicesOutsideTheTableAreRefused) {
    AddShader("sh_only");
    // With one shader in the table, 1 is the first index past the end, 3 is further out and -1
    // lies below it. The answer is what the script gets along with the report.
    struct Case {
        const char* name;
        std::vector<Arg> args;
        double answer;
    };
    const Case cases[] = {
        {"shader_get_uniform", {1, "tint"}, -1},
        {"shader_get_uniform", {-1, "tint"}, -1},
        {"shader_get_sampler_index", {3, "mask"}, -1},
        {"shader_is_compiled", {1}, 0},
    };
    for (const Case& c : cases) {
        // The error text is cleared for each case, so a message left by the case before cannot
        // satisfy the check.
        Error_ResetState();
        EXPECT_EQ(builtincall::Real(c.name, c.args), c.answer) << c.name;
        EXPECT_NE(LastError().find("Illegal shader handle"), std::string::npos) << c.name;
    }
    Error_ResetState();
    builtincall::ExpectUndefined("shader_set", {4});
    EXPECT_NE(LastError().find("Illegal shader handle"), std::string::npos);
    // A refused shader_set selects nothing, so the current shader is still -1 as at the start.
    EXPECT_EQ(builtincall::Real("shader_current", {}), -1);

    // shader_get_name reports a bad index as a fatal error, which the test support collects in
    // g_fatal. Clearing the list first makes the count of one belong to this call.
    devicebuiltinstest::g_fatal.clear();
    builtincall::ExpectUndefined("shader_get_name", {9});
    ASSERT_EQ(devicebuiltinstest::g_fatal.size(), 1u);
    EXPECT_NE(devicebuiltinstest::g_fatal[0].find("Illegal shader index 9"), std::string::npos);
}

TEST_F(ShaderBuiltinsTest, ScalarFormsWriteTheValuesGivenUpToFour) {
    ShaderDef* def = AddShader("sh_scalars");
    builtincall::ExpectUndefined("shader_set", {def->index});
    builtincall::ExpectUndefined("shader_set_uniform_f", {0, 0.5, 1.5, 2.5});
    // Three values fill the first three floats of tint, and the fourth keeps the 0 the buffer
    // started with.
    EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 0, 4), (std::vector<float>{0.5f, 1.5f, 2.5f, 0.0f}));
    // tint holds four floats, so the values 5 and 6 are dropped.
    builtincall::ExpectUndefined("shader_set_uniform_f", {0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 0, 4), (std::vector<float>{1, 2, 3, 4}));
    // The integer form cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2, not -3. The two
    // components without a value stay 0.
    builtincall::ExpectUndefined("shader_set_uniform_i", {1, 2.9, -2.9});
    EXPECT_EQ(IntsAt(BufferBytes(def, 0), 16, 4), (std::vector<int32_t>{2, -2, 0, 0}));
    // A handle the shader does not have writes nothing and reports nothing.
    builtincall::ExpectUndefined("shader_set_uniform_f", {-1, 7});
    builtincall::ExpectUndefined("shader_set_uniform_f", {99, 7});
    EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 0, 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(LastError(), "");
}

TEST_F(ShaderBuiltinsTest, ArrayFormsNeedAnArrayOfEnoughElements) {
    // Kind 1 is chosen for the matrix check at the end, where the stored order differs from the
    // order in the script's array.
    ShaderDef* def = AddShader("sh_arrays", 1);
    builtincall::ExpectUndefined("shader_set", {def->index});
    // A plain number is refused by its type and an empty array by its count. A matrix needs 16
    // numbers, so the 15 in the last row are one too few.
    struct Refusal {
        const char* name;
        std::vector<Value> args;
        const char* text;
    };
    const Refusal refusals[] = {
        {"shader_set_uniform_f_array", {2, 5.0}, "Illegal argument type"},
        {"shader_set_uniform_i_array", {1, 5.0}, "Illegal argument type"},
        {"shader_set_uniform_matrix_array", {3, 5.0}, "Illegal argument type"},
        {"shader_set_uniform_f_array", {2, std::vector<double>{}}, "Illegal array count"},
        {"shader_set_uniform_i_array", {1, std::vector<double>{}}, "Illegal array count"},
        {"shader_set_uniform_matrix_array", {3, std::vector<double>(15, 1.0)}, "Illegal array count"},
    };
    for (const Refusal& r : refusals) {
        Error_ResetState();
        // CallWith is used because the argument has to be a real script array. The result is freed
        // at once, since only the error text is checked.
        ScriptValue result = CallWith(r.name, r.args);
        result.Free();
        EXPECT_NE(LastError().find(r.text), std::string::npos) << r.name << " " << r.text;
    }
    // The untouched buffer also gives the later checks their starting point: the zeros they expect
    // in the gaps are the ones seen here.
    EXPECT_EQ(BufferBytes(def, 0), std::vector<uint8_t>(128, 0)) << "refused writes change nothing";

    ScriptValue r = CallWith("shader_set_uniform_f_array", {2, std::vector<double>{1, 2, 3}});
    r.Free();
    // Each element of a float2 array starts on its own 16 bytes. So 1 and 2 go to bytes 32 and 36,
    // two floats are skipped, and 3 goes to byte 48. The second element's other half was not given
    // and stays 0.
    EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 32, 8), (std::vector<float>{1, 2, 0, 0, 3, 0, 0, 0}));
    r = CallWith("shader_set_uniform_i_array", {1, std::vector<double>{7.8, -1.5}});
    r.Free();
    EXPECT_EQ(IntsAt(BufferBytes(def, 0), 16, 4), (std::vector<int32_t>{7, -1, 0, 0}));

    // Twenty numbers are one matrix; kind 1 stores it transposed.
    std::vector<double> twenty(20);
    // Each number equals its position, so a stored float tells which array element it came from.
    // Elements 16 to 19 go beyond the one matrix.
    for (size_t i = 0; i < twenty.size(); ++i) twenty[i] = double(i);
    r = CallWith("shader_set_uniform_matrix_array", {3, twenty});
    r.Free();
    const std::vector<float> m = FloatsAt(BufferBytes(def, 0), 64, 16);
    // Stored element 4 * row + col must hold source element 4 * col + row: float 1 of the buffer
    // holds 4, and float 4 holds 1.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t col = 0; col < 4; ++col) EXPECT_EQ(m[size_t(4 * row + col)], float(4 * col + row));
}

TEST_F(ShaderBuiltinsTest, TheMatrixFormTakesTheWorldMatrix) {
    ShaderDef* def = AddShader("sh_world");
    Matrix world;
    // Halves up to 7.5 are exact as floats and all sixteen differ, so the comparison can be exact
    // and a swapped or transposed element shows.
    for (int32_t i = 0; i < 16; ++i) world.m[i] = float(i) * 0.5f;
    Matrix saved;
    // The world matrix is global state, so it is kept here and put back right after the uniform
    // call, before the check.
    GR_3D_GetMatrix(kMatrix_World, saved);
    GR_3D_SetMatrix(kMatrix_World, world);
    builtincall::ExpectUndefined("shader_set", {def->index});
    // The script passes just the handle, and the values come from the world matrix in force at the
    // time of the call. This shader has kind 0, so they are stored in the order they are held, not
    // transposed.
    builtincall::ExpectUndefined("shader_set_uniform_matrix", {3});
    GR_3D_SetMatrix(kMatrix_World, saved);
    EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 64, 16), std::vector<float>(world.m, world.m + 16));
}

TEST_F(ShaderBuiltinsTest, AWriteAfterAPendingChangeLandsInTheNewShader) {
    ShaderDef* a = AddShader("sh_a");
    ShaderDef* b = AddShader("sh_b");
    builtincall::ExpectUndefined("shader_set", {a->index});
    // A clear of a target puts a shader back as pending without applying it.
    Shader_SetPending(b);
    // The pending shader is not yet the current one. Without this state the write below would not
    // show which of the two it goes to.
    ASSERT_EQ(Shader_Current(), a);
    builtincall::ExpectUndefined("shader_set_uniform_f", {0, 4, 3, 2, 1});
    // The uniform write applies the pending shader first and then writes, so b is current and
    // holds the values. Handle 0 is tint in both shaders, as they share one layout.
    EXPECT_EQ(Shader_Current(), b);
    EXPECT_EQ(FloatsAt(BufferBytes(b, 0), 0, 4), (std::vector<float>{4, 3, 2, 1}));
    // The zeros in a show that the values did not also reach the shader that was current when the
    // call began.
    EXPECT_EQ(FloatsAt(BufferBytes(a, 0), 0, 4), std::vector<float>(4, 0.0f));
}

TEST_F(ShaderBuiltinsTest, TextureStagesAndTexelSizesFollowTheTextureValue) {
    // Thirty-two pixels cover both larger pictures, 4 by 8 and 16 by 2. The 2 by 2 ones use the
    // first four, and the last argument of each call is the picture's size in bytes.
    const std::vector<uint32_t> white(32, ~0u);
    const int32_t slot = Texture_CreateFromPixels(4, 8, white.data(), 32 * 4);
    const int32_t other = Texture_CreateFromPixels(16, 2, white.data(), 32 * 4);
    const int32_t marker = Texture_CreateFromPixels(2, 2, white.data(), 4 * 4);
    const int32_t freed = Texture_CreateFromPixels(2, 2, white.data(), 4 * 4);
    ASSERT_GE(slot, 0);
    ASSERT_GE(other, 0);
    ASSERT_GE(marker, 0);
    ASSERT_GE(freed, 0);
    Texture_Free(freed);
    // The freed slot's number must still lie below the slot count, or the "free slot" case would
    // be testing a number out of range instead.
    ASSERT_LT(freed, TextureSlot_Count());
    TexturePageEntry entry{};
    entry.texture = static_cast<int16_t>(other);
    // The entry is a local, so its value has to be forgotten before the test returns, which the
    // last line does.
    const int64_t held = TextureValue_Of(&entry);
    TexturePageEntry stale{};
    stale.texture = static_cast<int16_t>(slot);
    const int64_t forgotten = TextureValue_Of(&stale);
    // The entry names a real texture, so if its value were still honoured the stage would change
    // and the texel width would be 0.25 instead of 1.
    TextureValue_Forget(&stale, 1);

    GPUTexture* slotTexture = Texture_GetHandle(slot);
    GPUTexture* otherTexture = Texture_GetHandle(other);
    GPUTexture* markerTexture = Texture_GetHandle(marker);
    // changes tells whether the call alters the stage at all. bound is looked at only when it
    // does, and there a null means unbound. The texel sizes are 1 / width and 1 / height, and 1
    // when the value leads to no texture.
    struct Case {
        const char* what;
        int64_t value;
        bool changes;
        GPUTexture* bound;
        double texelWidth, texelHeight;
    };
    const Case cases[] = {
        {"a slot", slot, true, slotTexture, 0.25, 0.125},
        {"a held page entry", held, true, otherTexture, 1.0 / 16, 0.5},
        {"-1 unbinds", -1, true, nullptr, 1, 1},
        {"a free slot below the count unbinds", freed, true, nullptr, 1, 1},
        {"a page entry no longer held", forgotten, false, nullptr, 1, 1},
        {"a value the engine never handed out", 123456789, false, nullptr, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Another texture at stage 5 first, so an unbind and a refusal differ.
        Texture_SetStage(5, markerTexture);
        const Value value = Value::Pointer(c.value);
        ScriptValue r = CallWith("texture_set_stage", {5, value});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
        r.Free();
        // For -1 the stage must be empty, while for a refused value it must still hold the marker
        // put there at the top of the loop.
        EXPECT_EQ(Texture_GetStage(5), c.changes ? c.bound : markerTexture);
        r = CallWith("texture_get_texel_width", {value});
        EXPECT_DOUBLE_EQ(builtincall::TakeReal(r, "texture_get_texel_width"), c.texelWidth);
        r = CallWith("texture_get_texel_height", {value});
        EXPECT_DOUBLE_EQ(builtincall::TakeReal(r, "texture_get_texel_height"), c.texelHeight);
    }
    // A slot given as a real number, as surface textures are.
    builtincall::ExpectUndefined("texture_set_stage", {5, slot});
    EXPECT_EQ(Texture_GetStage(5), slotTexture);
    EXPECT_DOUBLE_EQ(builtincall::Real("texture_get_texel_width", {slot}), 0.25);
    // The stage is emptied so that no texture of this test stays bound.
    Texture_SetStage(5, nullptr);
    TextureValue_Forget(&entry, 1);
}

TEST_F(ShaderBuiltinsTest, AShaderDrawsWithItsValuesAfterTheDeviceIsMadeAgain) {
    ShaderDef* def = AddShader("sh_kept");
    builtincall::ExpectUndefined("shader_set", {def->index});
    builtincall::ExpectUndefined("shader_set_uniform_f", {0, 0.25, 0.5, 0.75, 1});
    ASSERT_TRUE(D3D_RecreateDevice());
    // The device is asked for after it was made again, because a pointer taken earlier need not be
    // the one now in use.
    RecordingGPUDevice* dev = device();
    ASSERT_NE(dev, nullptr);
    const DeviceShader* ds = DeviceShader_Get(def->deviceShader);
    ASSERT_NE(ds, nullptr);
    ASSERT_NE(ds->vertex, nullptr);
    // Clearing the records makes draw 0 the quad below, whatever was drawn while the device was
    // being made.
    dev->ClearRecords();
    const float corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    const float uv[4] = {0, 0, 1, 1};
    const uint32_t colours[4] = {~0u, ~0u, ~0u, ~0u};
    ASSERT_TRUE(Graphics_WriteQuad4(nullptr, corners, uv, colours));
    // The quad waits in the batch, so the device records no draw until the flush.
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawAt(0).draw.vertexShader, ds->vertex);
    // The uniforms were set once, before the device was made again, and the script does not set
    // them a second time. The values in the draw's constants must therefore have been kept and
    // uploaded anew.
    EXPECT_EQ(FloatsAt(dev->DrawVSConstants(0, 0), 0, 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(ShaderBuiltinsTest, TheRunnersReportNamesAFailedShader) {
    ShaderStageDesc text;
    text.errorText = "0:1: syntax error";
    // The error text is in the second stage, the pixel stage, which the report calls the Fragment
    // Shader.
    ShaderDef* def = maker.Add("sh_bad", nullptr, &text);
    Runner_InstallServices(true);
    // The state is cleared after the shader is added and the services are in, so the text checked
    // below comes from shader_set.
    Error_ResetState();
    builtincall::ExpectUndefined("shader_set", {def->index});
    // The services are taken out again before the check, so they are gone whether or not the text
    // matches.
    Runner_InstallServices(false);
    const std::string shown = LastError();
    EXPECT_NE(shown.find("FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_bad\n\n\n0:1: syntax error"),
              std::string::npos)
        << shown;
}

}  // namespace test_shader_builtins
