// The runner's camera services.
#include "engine/runner/CameraServices.h"

#include "engine/code/ScriptValue.h"
#include "engine/graphics/Camera.h"
#include "engine/object/GarbageCollector.h"
#include "engine/runner/RunnerCode.h"
#include "engine/runner/ScriptTable.h"

namespace {

bool RunCameraScript(int32_t script, CInstance* self, CInstance* other, ScriptValue& result) {
    return Script_Run(script, self, other, 0, nullptr, &result);
}

}  // namespace

void Runner_InstallCameraServices() {
    CameraServices services = Camera_Services();  // the device's hooks stay
    services.runScript = RunCameraScript;
    services.globalInstance = Runner_GlobalInstanceAsSelf;
    services.collectorEnabled = GC_IsEnabled;
    Camera_SetServices(&services);
}
