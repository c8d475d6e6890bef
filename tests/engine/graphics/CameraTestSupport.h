// Shared by the camera tests: a fixture that starts each test with no cameras,
// a current room of known size, recording camera services and a quiet error
// console, and puts everything back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Camera.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/code/ScriptTableTestSupport.h"

namespace camera_test_support {

// What the recording services saw.
struct Recorded {
    std::vector<int32_t> scriptsRun;        // script indices in order
    std::vector<int32_t> cameraDuringRun;   // currentCameraId while each ran
    std::vector<CInstance*> selves;
    int32_t destroyDuringScript = -2;       // a camera id the next script destroys (-2 none)
    bool createDuringScript = false;        // the script makes a new camera after destroying
    bool collectorOn = false;
    CInstance* global = nullptr;
    float yDirection = 1.0f;
    int32_t areas = 0;
    float area[5] = {};
    int32_t matrixSets = 0;
    Matrix view{}, projection{};
};
inline Recorded g_recorded;

inline void RecordScript(int32_t script, CInstance* self, CInstance*, ScriptValue* result) {
    g_recorded.scriptsRun.push_back(script);
    g_recorded.cameraDuringRun.push_back(currentCameraId);
    g_recorded.selves.push_back(self);
    if (g_recorded.destroyDuringScript != -2) {
        CameraManager_DestroyCamera(g_recorded.destroyDuringScript);
        g_recorded.destroyDuringScript = -2;
        if (g_recorded.createDuringScript) CameraManager_CreateCamera();
    }
    result->SetString("released by the caller");
}
inline CInstance* RecordedGlobal() { return g_recorded.global; }
inline bool RecordedCollector() { return g_recorded.collectorOn; }
inline void RecordArea(float x, float y, float w, float h, float angle) {
    ++g_recorded.areas;
    const float values[5] = {x, y, w, h, angle};
    for (int32_t i = 0; i < 5; ++i) g_recorded.area[i] = values[i];
}
inline void RecordMatrices(const Matrix& view, const Matrix& projection) {
    ++g_recorded.matrixSets;
    g_recorded.view = view;
    g_recorded.projection = projection;
}
inline float RecordedYDirection() { return g_recorded.yDirection; }

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        g_recorded = Recorded{};
        CameraManager_Clear();
        CameraServices services;
        services.globalInstance = RecordedGlobal;
        services.collectorEnabled = RecordedCollector;
        services.setViewArea = RecordArea;
        services.setMatrices = RecordMatrices;
        services.yDirection = RecordedYDirection;
        Camera_SetServices(&services);
        scripttest::PutRecordedScripts(RecordScript);
        m_oldRoom = CurrentRoom;
        room.width = 1000;
        room.height = 800;
        CurrentRoom = &room;
        m_oldFatal = Fatal_SetHandler(consoletest::RecordFatal);
        m_oldOutput = Console_SetOutput(&console);
        m_oldExitCode = g_ExitCode;
        Error_ResetState();
        g_Headless = true;
    }
    void TearDown() override {
        for (CInstance* i : m_instances) {
            InstanceHash::Remove(i->id);
            delete i;
        }
        m_instances.clear();
        CameraManager_Clear();
        Camera_SetServices(nullptr);
        scripttest::FreeRecordedScripts();
        CurrentRoom = m_oldRoom;
        Console_SetOutput(m_oldOutput);
        Fatal_SetHandler(m_oldFatal);
        Error_ResetState();
        g_ExitCode = m_oldExitCode;
        g_Headless = false;
    }

    // A live instance with that id at (x, y), found by id.
    CInstance* AddInstance(int32_t id, float x, float y) {
        auto* i = new CInstance(x, y, id, -1, false);
        i->instanceFlags &= ~kInstanceBBoxDirty;
        InstanceHash::Insert(id, i);
        m_instances.push_back(i);
        return i;
    }

    // A camera over (x, y, w, h) built at its centre.
    static Camera* NewCamera(float x, float y, float w, float h, float angle = 0.0f) {
        Camera* c = CameraManager_CreateCamera();
        c->viewX = x, c->viewY = y, c->viewWidth = w, c->viewHeight = h, c->angle = angle;
        Camera_RebuildMatrices(c);
        return c;
    }

    Room room;
    consoletest::CaptureConsole console;

private:
    std::vector<CInstance*> m_instances;
    Room* m_oldRoom = nullptr;
    FatalHandler m_oldFatal = nullptr;
    tagIConsole* m_oldOutput = nullptr;
    int m_oldExitCode = 0;
};

}  // namespace camera_test_support
