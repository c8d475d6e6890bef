// The camera_* and view_* built-ins: names and counts, the wrong-count texts,
// unknown cameras, defaults, matrices through arrays and the view forwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/ValueConvert.h"
#include "engine/graphics/Camera.h"
#include "engine/room/Room.h"
#include "engine/variable/BuiltinVariablesRegister.h"
#include "tests/engine/graphics/CameraTestSupport.h"

namespace test_camera_builtins {

// Each test reaches a built-in by its name in the table and calls the routine pointer found there,
// with m_args as the arguments and m_result as the result. Both are reused by later calls in the
// same test, so a call overwrites the numbers and the result of the one before it.
class CameraBuiltinTest : public camera_test_support::CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        // The module's own table, so other tests' registrations stay as they were.
        m_savedTable = g_BuiltinTable;
        // Registration starts from an empty table, so the count afterwards is exactly what
        // Graphics_Support_Init() adds. The struct is copied by value, so m_savedTable keeps the
        // earlier pointer and counts while the global is in use here.
        g_BuiltinTable = {nullptr, 0, 0};
        Graphics_Support_Init();
        Variable_BuiltIn_Init();
        Room_InstallVariableServices();
        // m_args is declared without an initialiser, so its values are put into a defined state
        // before a setter or Free() looks at them.
        for (ScriptValue& v : m_args) v.InitUnset();
    }
    void TearDown() override {
        // A slot may still hold an array built by ArrayArg(), so the arguments are released before
        // the rest is taken down.
        for (ScriptValue& v : m_args) v.Free();
        Room_RemoveVariableServices();
        Variable_BuiltIn_FreeTable();
        // This has to run while g_BuiltinTable still holds this test's table. After the next line
        // the global is the saved table again, and freeing then would hit the other registrations.
        Function_FreeTable();
        g_BuiltinTable = m_savedTable;
        CameraTest::TearDown();
    }

    // Calls the built-in with these numbers; the result as a value (freed by the fixture).
    ScriptValue& Call(const char* name, std::vector<double> numbers) {
        // The leading slots are overwritten and the later ones keep what earlier calls left there,
        // so argc alone tells the routine how many count. There are 12 slots, which is the limit
        // for numbers; the longest call here passes 10.
        for (size_t i = 0; i < numbers.size(); ++i) m_args[i].SetReal(numbers[i]);
        return CallWith(name, static_cast<int>(numbers.size()));
    }
    // Calls it on the first argc values of m_args as they stand.
    ScriptValue& CallWith(const char* name, int argc) {
        int index = -1;
        EXPECT_TRUE(Function_FindIndex(name, &index)) << name;
        // It starts as null and is tested before the call, because a failed EXPECT_TRUE records
        // the failure and carries on.
        BuiltinRoutine routine = nullptr;
        int registered = 0;
        Function_GetEntry(index, nullptr, &routine, &registered);
        // The previous result can be an array, so it is released first. The value is then set to
        // undefined, which lets a test tell a routine that sets no result (still kKindUndefined)
        // from one that answers -1. The returned reference is m_result itself, so it must be read
        // before the next call.
        m_result.Free();
        m_result.InitUnset();
        m_result.SetUndefined();
        if (routine) routine(m_result, nullptr, nullptr, argc, m_args);
        return m_result;
    }
    // The conversion to a number hides the kind of the result, so tests that care whether it was a
    // real or undefined use Call() and look at Kind().
    double Real(const char* name, std::vector<double> numbers) { return ScriptValue_ToReal(Call(name, numbers)); }

    // An array value of these numbers in m_args[n].
    void ArrayArg(int n, const std::vector<double>& numbers) {
        // The slot starts afresh, so the array is as long as numbers and keeps no elements of a
        // longer one used before. With empty numbers nothing is written and the slot stays unset,
        // not an array of length 0.
        m_args[n].Free();
        m_args[n].InitUnset();
        for (size_t i = 0; i < numbers.size(); ++i) m_args[n].ArrayElementForWrite(int32_t(i))->SetReal(numbers[i]);
    }
    // Copies row 0 out, so the numbers outlive the next call, which frees m_result. A result that
    // is no array gives an empty vector, so a size check or comparison fails without a null
    // pointer being followed.
    static std::vector<double> Elements(const ScriptValue& v) {
        std::vector<double> out;
        if (v.Kind() != kKindArray || !v.arr || v.arr->rowCount < 1) return out;
        for (int32_t i = 0; i < v.arr->rows[0].length; ++i) out.push_back(ScriptValue_ToReal(v.arr->rows[0].values[i]));
        return out;
    }
    bool Printed(const std::string& text) const { return console.text.find(text) != std::string::npos; }

    ScriptValue m_args[12];
    ScriptValue m_result{};

private:
    BuiltinTable m_savedTable{};
};

// Name, registered count, and the count it checks (-2: checks none).
struct Entry {
    const char* name;
    int registered;
};
// The number is the count given at registration; -1 belongs to camera_create_view, which takes
// four arguments or more. Lookups go by name, so the order of the rows does not matter.
const Entry kEntries[] = {
    {"camera_create", 0}, {"camera_create_view", -1}, {"camera_destroy", 1}, {"camera_apply", 1},
    {"camera_get_active", 0}, {"camera_get_default", 0}, {"camera_set_default", 1}, {"camera_set_view_mat", 2},
    {"camera_set_proj_mat", 2}, {"camera_get_view_mat", 1}, {"camera_get_proj_mat", 1}, {"camera_set_view_pos", 3},
    {"camera_set_view_size", 3}, {"camera_set_view_angle", 2}, {"camera_set_view_speed", 3},
    {"camera_set_view_border", 3}, {"camera_set_view_target", 2}, {"camera_set_begin_script", 2},
    {"camera_set_end_script", 2}, {"camera_set_update_script", 2}, {"camera_get_view_x", 1},
    {"camera_get_view_y", 1}, {"camera_get_view_width", 1}, {"camera_get_view_height", 1},
    {"camera_get_view_speed_x", 1}, {"camera_get_view_speed_y", 1}, {"camera_get_view_border_x", 1},
    {"camera_get_view_border_y", 1}, {"camera_get_view_angle", 1}, {"camera_get_view_target", 1},
    {"camera_get_begin_script", 1}, {"camera_get_end_script", 1}, {"camera_get_update_script", 1},
    {"view_get_camera", 1}, {"view_get_visible", 1}, {"view_get_xport", 1}, {"view_get_yport", 1},
    {"view_get_wport", 1}, {"view_get_hport", 1}, {"view_get_surface_id", 1}, {"view_set_camera", 2},
    {"view_set_visible", 2}, {"view_set_xport", 2}, {"view_set_yport", 2}, {"view_set_wport", 2},
    {"view_set_hport", 2}, {"view_set_surface_id", 2},
};

TEST_F(CameraBuiltinTest, All47NamesAreRegisteredWithTheirCounts) {
    ASSERT_EQ(sizeof kEntries / sizeof kEntries[0], 47u);
    // With 47 different names in the list and each found below, an equal count also means that the
    // table holds no further names.
    EXPECT_EQ(g_BuiltinTable.count, 47);
    for (const Entry& e : kEntries) {
        int index = -1;
        // A failed lookup stops the test here, since the index is used right after.
        ASSERT_TRUE(Function_FindIndex(e.name, &index)) << e.name;
        const char* name = nullptr;
        // No row has -5, so an entry lookup that left the count unwritten would show up. Starting
        // from -1 would hide that for camera_create_view.
        int count = -5;
        Function_GetEntry(index, &name, nullptr, &count);
        EXPECT_STREQ(name, e.name);
        EXPECT_EQ(count, e.registered) << e.name;
    }
}

TEST_F(CameraBuiltinTest, AWrongCountShowsTheBuiltInsTextAndChangesNothing) {
    Camera* c = NewCamera(10, 20, 100, 50);
    // The target differs from the default -1 and from the 0 and 7 passed below, so a refused call
    // that still wrote it would be noticed in the byte comparison at the end.
    c->target = 3;
    const Camera before = *c;
    for (const Entry& e : kEntries) {
        const std::string name = e.name;
        // These are not held to the wrong-count text here. camera_create_view has a minimum
        // instead of an exact count, and camera_set_default and the view built-ins let a short
        // call pass without a message, as later tests show.
        if (name.rfind("view_", 0) == 0 || name == "camera_create_view" || name == "camera_get_active" ||
            name == "camera_get_default" || name == "camera_set_default")
            continue;
        const std::string text = name == "camera_create" ? "camera_create() - doesn't take any arguments"
                                                         : name + "() - wrong number of arguments";
        // Tries one argument too few and one too many: 2 and 4 for camera_set_view_pos, which
        // takes 3. For a count of 0 the lower one would be -1 and is skipped, leaving the call
        // with 1.
        for (int argc : {e.registered - 1, e.registered + 1}) {
            if (argc < 0) continue;
            SCOPED_TRACE(name + " with " + std::to_string(argc));
            console.text.clear();
            std::vector<double> args(size_t(argc), 0.0);  // camera 0 where a camera goes
            // Camera 0 exists and 7 differs from the values it was made with, so a call that was
            // wrongly accepted would leave a visible change. Four arguments become 0, 7, 7, 7.
            for (size_t i = 1; i < args.size(); ++i) args[i] = 7;
            const ScriptValue& result = Call(e.name, args);
            EXPECT_EQ(result.Kind(), kKindReal);
            EXPECT_EQ(result.real, -1.0);
            // The whole text is compared, so a second message would fail this as well as a wrong
            // one.
            EXPECT_EQ(console.text, "ERROR!!! :: " + text + "\n");
        }
    }
    // No camera was made or changed by a refused call.
    EXPECT_EQ(CameraManager_GetCamera(1), nullptr);
    EXPECT_EQ(std::memcmp(c, &before, sizeof before), 0);
}

TEST_F(CameraBuiltinTest, CreateViewNeedsFourArgumentsAndDefaultsTheRest) {
    EXPECT_EQ(Real("camera_create_view", {1, 2, 3}), -1.0);
    EXPECT_EQ(console.text, "ERROR!!! :: camera_create_view() - must have at least 4 arguments\n");
    // The refused call must not have taken a slot.
    EXPECT_EQ(CameraManager_GetCamera(0), nullptr);

    const double id = Real("camera_create_view", {10, 20, 320, 240});
    const Camera* c = CameraManager_GetCamera(int32_t(id));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->angle, 0.0f);
    EXPECT_EQ(c->target, -1);
    EXPECT_EQ(c->speedX, -1.0f);
    EXPECT_EQ(c->speedY, -1.0f);
    EXPECT_EQ(c->borderX, 0.0f);
    EXPECT_EQ(c->borderY, 0.0f);
    EXPECT_TRUE(Camera_IsOrthographic(c));
    // The centre is 10 + 320 / 2 = 170, and the view matrix moves it to the origin, hence -170 in
    // element 12.
    EXPECT_NEAR(c->view.m[12], -170.0f, 1e-3f);  // built at the centre

    // All ten values differ from the defaults where a default exists, and the checks below fix
    // their order: angle, target, the two speeds, then the two borders.
    const double full = Real("camera_create_view", {0, 0, 100, 100, 45, 100001, 3, 4, 5, 6});
    const Camera* d = CameraManager_GetCamera(int32_t(full));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->angle, 45.0f);
    EXPECT_EQ(d->target, 100001);
    EXPECT_EQ(d->speedX, 3.0f);
    EXPECT_EQ(d->speedY, 4.0f);
    EXPECT_EQ(d->borderX, 5.0f);
    EXPECT_EQ(d->borderY, 6.0f);
}

TEST_F(CameraBuiltinTest, AnUnknownCameraDoesNothingAndGivesMinusOne) {
    // One camera exists, so the ids below have to miss in a manager that is not empty.
    NewCamera(0, 0, 10, 10);
    struct Case {
        const char* name;
        std::vector<double> args;
    };
    // The argument counts are right, so it is the lookup of the camera that ends these calls, and
    // it does so without a message. Both an id that is too high and a negative one are tried.
    const Case cases[] = {
        {"camera_destroy", {99}},          {"camera_apply", {99}},
        {"camera_get_view_mat", {99}},     {"camera_get_proj_mat", {99}},
        {"camera_set_view_pos", {99, 1, 2}}, {"camera_set_view_size", {99, 1, 2}},
        {"camera_set_view_angle", {99, 1}}, {"camera_set_view_speed", {99, 1, 2}},
        {"camera_set_view_border", {99, 1, 2}}, {"camera_set_view_target", {99, 1}},
        {"camera_set_begin_script", {-1, 1}}, {"camera_set_end_script", {99, 1}},
        {"camera_set_update_script", {99, 1}}, {"camera_get_view_x", {99}},
        {"camera_get_view_width", {-1}},   {"camera_get_view_target", {99}},
        {"camera_get_update_script", {99}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ScriptValue& r = Call(k.name, k.args);
        EXPECT_EQ(r.Kind(), kKindReal);
        EXPECT_EQ(r.real, -1.0);
    }
    EXPECT_TRUE(console.text.empty()) << console.text;
    // camera_apply on an unknown camera must not reach the device, and destroying camera 99 must
    // leave camera 0 in place.
    EXPECT_EQ(camera_test_support::g_recorded.areas, 0);
    EXPECT_NE(CameraManager_GetCamera(0), nullptr);
}

TEST_F(CameraBuiltinTest, SettersAndGettersRoundTripThroughTheCamera) {
    const double id = Real("camera_create", {});
    // The calls below use id 0 as a literal, so the test stops if the camera got another one.
    ASSERT_EQ(id, 0.0);
    struct Case {
        const char* setter;
        std::vector<double> values;
        const char* getter[2];
        // True for the position, size and angle, from which the view matrix is built. The other
        // setters must leave the flag alone.
        bool marksDirty;
    };
    const Case cases[] = {
        {"camera_set_view_pos", {12, 34}, {"camera_get_view_x", "camera_get_view_y"}, true},
        {"camera_set_view_size", {640, 360}, {"camera_get_view_width", "camera_get_view_height"}, true},
        {"camera_set_view_angle", {30}, {"camera_get_view_angle", nullptr}, true},
        {"camera_set_view_speed", {5, -1}, {"camera_get_view_speed_x", "camera_get_view_speed_y"}, false},
        {"camera_set_view_border", {16, 24}, {"camera_get_view_border_x", "camera_get_view_border_y"}, false},
        {"camera_set_view_target", {100005}, {"camera_get_view_target", nullptr}, false},
        {"camera_set_begin_script", {3}, {"camera_get_begin_script", nullptr}, false},
        {"camera_set_end_script", {4}, {"camera_get_end_script", nullptr}, false},
        {"camera_set_update_script", {5}, {"camera_get_update_script", nullptr}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setter);
        // Cleared for each case; otherwise the flag set by camera_set_view_pos would still stand
        // when camera_set_view_speed is checked.
        CameraManager_GetCamera(0)->dirty = 0;
        std::vector<double> args = {0};
        args.insert(args.end(), k.values.begin(), k.values.end());
        // A setter answers -1 on success too, so its result does not tell whether the camera was
        // found.
        EXPECT_EQ(Real(k.setter, args), -1.0);
        // The loop runs over the values, so the null second getter of a one-value case is not
        // touched.
        for (size_t i = 0; i < k.values.size(); ++i) EXPECT_EQ(Real(k.getter[i], {0}), k.values[i]);
        EXPECT_EQ(Camera_IsDirty(CameraManager_GetCamera(0)), k.marksDirty);
    }
}

TEST_F(CameraBuiltinTest, TheViewMatrixOfAMovedCameraIsRebuiltBeforeItIsRead) {
    const double id = Real("camera_create_view", {0, 0, 200, 100});
    // The move only marks the camera as dirty. Without a rebuild on reading, element 12 would
    // still be -100, from the old centre (100, 50).
    Call("camera_set_view_pos", {id, 300, 400});
    const std::vector<double> m = Elements(Call("camera_get_view_mat", {id}));
    ASSERT_EQ(m.size(), 16u);
    EXPECT_NEAR(m[12], -400.0, 1e-3);  // centre (400, 450)
    EXPECT_NEAR(m[13], -450.0, 1e-3);
    EXPECT_FALSE(Camera_IsDirty(CameraManager_GetCamera(int32_t(id))));
}

TEST_F(CameraBuiltinTest, MatricesTravelAsArraysOfSixteen) {
    const double id = Real("camera_create_view", {0, 0, 200, 100});
    std::vector<double> perspective(16, 0.0);
    // Element 11 is 1 and element 15 stays 0, so w is taken from z as in a perspective projection,
    // and the camera stops counting as orthographic.
    perspective[0] = 2, perspective[5] = 3, perspective[10] = 1, perspective[11] = 1, perspective[14] = -1;
    m_args[0].SetReal(id);
    ArrayArg(1, perspective);
    EXPECT_EQ(ScriptValue_ToReal(CallWith("camera_set_proj_mat", 2)), -1.0);
    const Camera* c = CameraManager_GetCamera(int32_t(id));
    EXPECT_EQ(c->projection.m[5], 3.0f);
    EXPECT_FALSE(Camera_IsOrthographic(c));

    // Read back with the device's Y flip: element 5 negated.
    std::vector<double> flipped = perspective;
    flipped[5] = -3;
    // The camera keeps 3 in element 5; the sign is applied on each read from the current
    // yDirection, which is why changing that alone changes the next answer. Zeros are no trouble
    // here, as 0 and -0 compare equal.
    EXPECT_EQ(Elements(Call("camera_get_proj_mat", {id})), flipped);
    camera_test_support::g_recorded.yDirection = -1.0f;
    EXPECT_EQ(Elements(Call("camera_get_proj_mat", {id})), perspective);

    std::vector<double> view(16, 0.0);
    view[0] = view[5] = view[10] = view[15] = 1;
    // The matrix must come back as given. A rebuild from the camera's rectangle would put -100 in
    // element 12 instead of -7. The setter also refreshes the inverse, which moves by +7.
    view[12] = -7;
    m_args[0].SetReal(id);
    ArrayArg(1, view);
    CallWith("camera_set_view_mat", 2);
    EXPECT_EQ(Elements(Call("camera_get_view_mat", {id})), view);
    EXPECT_NEAR(c->inverseView.m[12], 7.0f, 1e-6f);
}

TEST_F(CameraBuiltinTest, ABadMatrixArrayIsReportedAndLeavesTheCameraAlone) {
    const double id = Real("camera_create_view", {0, 0, 200, 100});
    const Camera before = *CameraManager_GetCamera(int32_t(id));
    struct Case {
        const char* name;
        std::vector<double> elements;  // empty: a number instead of an array
        const char* text;
    };
    const Case cases[] = {
        {"camera_set_view_mat", {}, "camera_set_view_mat() - array invalid (has it been created properly?)"},
        {"camera_set_view_mat", std::vector<double>(15, 1.0), "camera_set_view_mat() - must be 16 entries in array"},
        {"camera_set_view_mat", std::vector<double>(17, 1.0), "camera_set_view_mat() - must be 16 entries in array"},
        {"camera_set_proj_mat", {}, "camera_set_proj_mat() - array invalid (has it been created properly?)"},
        {"camera_set_proj_mat", std::vector<double>(3, 1.0), "camera_set_proj_mat() - must be 16 entries in array"},
    };
    // Lengths 15 and 17 sit on either side of the valid 16, so both a short and a long array are
    // refused.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        console.text.clear();
        m_args[0].SetReal(id);
        if (k.elements.empty()) {
            m_args[1].SetReal(5);
        } else {
            ArrayArg(1, k.elements);
        }
        EXPECT_EQ(ScriptValue_ToReal(CallWith(k.name, 2)), -1.0);
        EXPECT_TRUE(Printed(k.text)) << console.text;
        // The bad array is reported on the console as a message and must not raise a fatal error.
        EXPECT_EQ(consoletest::g_fatalErrors.size(), 0u);
    }
    EXPECT_EQ(std::memcmp(CameraManager_GetCamera(int32_t(id)), &before, sizeof before), 0);
}

TEST_F(CameraBuiltinTest, ActiveAndDefaultCameras) {
    EXPECT_EQ(Real("camera_get_active", {}), -1.0);
    EXPECT_EQ(Real("camera_get_default", {}), -1.0);
    const double a = Real("camera_create", {});
    const double b = Real("camera_create", {});
    // The active camera is set directly through the manager, and the built-in only reads it back.
    CameraManager_SetActive(int32_t(b));
    EXPECT_EQ(Real("camera_get_active", {}), b);

    // Only an existing camera becomes the default; the call sets no result.
    const ScriptValue& r = Call("camera_set_default", {a});
    EXPECT_EQ(r.Kind(), kKindUndefined);
    EXPECT_EQ(Real("camera_get_default", {}), a);
    // No camera 55 exists, so the earlier default must stay.
    Call("camera_set_default", {55});
    EXPECT_EQ(Real("camera_get_default", {}), a);
    Call("camera_set_default", {});  // nothing to read: no change
    EXPECT_EQ(Real("camera_get_default", {}), a);
    // Destroying the default camera also clears the default, so the getter goes back to -1 and
    // does not return a dead id.
    Call("camera_destroy", {a});
    EXPECT_EQ(Real("camera_get_default", {}), -1.0);
    EXPECT_TRUE(console.text.empty()) << console.text;

    // camera_apply hands the camera to the device.
    Call("camera_set_view_size", {b, 100, 100});
    Call("camera_apply", {b});
    // Exactly one area was recorded, so making b active earlier did not itself send anything to
    // the device.
    EXPECT_EQ(camera_test_support::g_recorded.areas, 1);
    EXPECT_NEAR(camera_test_support::g_recorded.area[2], 100.0f, 1e-3f);
}

TEST_F(CameraBuiltinTest, TheViewBuiltInsReadAndWriteTheCurrentRoomsViews) {
    struct Case {
        const char* setter;
        const char* getter;
        double value;
    };
    // No camera is made in this test, so view_set_camera stores 4 without asking whether such a
    // camera exists.
    const Case cases[] = {
        {"view_set_camera", "view_get_camera", 4},     {"view_set_visible", "view_get_visible", 1},
        {"view_set_xport", "view_get_xport", 16},      {"view_set_yport", "view_get_yport", 32},
        {"view_set_wport", "view_get_wport", 320},     {"view_set_hport", "view_get_hport", 240},
        {"view_set_surface_id", "view_get_surface_id", 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setter);
        Call(k.setter, {3, k.value});
        EXPECT_EQ(Real(k.getter, {3}), k.value);
    }
    // Read from the room itself once all the setters have run, so a later setter that wrote into
    // one of these two fields would be caught.
    EXPECT_EQ(room.views[3].camera, 4);
    EXPECT_EQ(room.views[3].wport, 320);
    // An index outside 0..7 addresses view 0.
    Call("view_set_camera", {8, 9});
    EXPECT_EQ(room.views[0].camera, 9);
    EXPECT_EQ(Real("view_get_camera", {-1}), 9.0);
    // Too few arguments read nothing and change nothing.
    Call("view_set_camera", {2});
    EXPECT_EQ(room.views[2].camera, -1);
    EXPECT_EQ(Call("view_get_camera", {}).Kind(), kKindUndefined);
}

}  // namespace test_camera_builtins
